#pragma once

#include "people/KRMAgenda.h"
#include "shell/KRMSeccionConForm.h"

#include "kit/contacts/AddressBook.h"

#include "ui_Contactos.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

class KRMCargador;
class KRMContactoMO;
class KRMContrladorMatrizConFotos;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTableView;
class QToolBar;
class QWidget;
namespace kit::contacts {
class AddressBook;
class Contact;
class ContactPicker;
} // namespace kit::contacts
namespace kit::controllers {
class ArrayController;
}

// The contacts section: the list of people and companies with its kind filter and search, and
// beside it the tabs of the selected contact: its data, the user's own record, the biography, its
// artworks, exhibitions, prizes, contracts, purchases, sales, balance and address-book link. It
// imports cards from the address book, opens the contact's web page and starts an e-mail to it,
// prints its card and CV and saves the CV as a document.
class KRMContactosVCtr : public KRMSeccionConForm<Ui::Contactos> {
    Q_OBJECT
public:
    enum class TipoFiltroContactos { todos, soloArtistas, soloYo };

    explicit KRMContactosVCtr(KRMDelegado& programa, const QString& nibName = QStringLiteral("Contactos"),
                              QObject* parent = nullptr);

    // Observation contexts: a handler is told which one by its address.
    int cambioAgendaUniqueIdSeleccion = 0;
    int cambioContactoArranged = 1;
    int cambioContactoSeleccion = 2;
    int cambioContratosArranged = 3;
    int cambioComprasEncArranged = 4;
    int cambioComprasDetArranged = 5;
    int cambioVentasDetArranged = 6;

    // Made with the view, on the shared context.
    kit::controllers::ArrayController* matrizComprasEnc = nullptr;
    kit::controllers::ArrayController* matrizComprasDet = nullptr;
    kit::controllers::ArrayController* matrizVentasDet = nullptr;
    kit::controllers::ArrayController* matrizContratos = nullptr;
    KRMContrladorMatrizConFotos* matrizContactos = nullptr;
    KRMContrladorMatrizConFotos* matrizPrensa = nullptr;
    kit::controllers::ArrayController* matrizConcursos = nullptr;
    KRMContrladorMatrizConFotos* matrizMuestrasEnc = nullptr;
    kit::controllers::ArrayController* matrizMuestrasDet = nullptr;
    kit::controllers::ArrayController* matrizDisciplinasMae = nullptr;
    KRMContrladorMatrizConFotos* matrizObras = nullptr;
    KRMContrladorMatrizConFotos* matrizConfiguracion = nullptr;

    // Outlets.
    QPointer<QTabWidget> panel;
    QPointer<QToolBar> barraTool;
    QPointer<QTableView> contactosTV;
    QPointer<QTableView> contratosTV;
    QPointer<QTableView> comprasEncTV;
    QPointer<QTableView> comprasDetTV;
    QPointer<QTableView> ventasDetTV;
    QPointer<KRMAgenda> agenda;
    // The studio's logo (the settings record's photo) and the selected contact's photo.
    QPointer<KRMCargador> cargadorLogo;
    QPointer<KRMCargador> cargadorcontacto;
    QPointer<QAbstractButton> copiarAAgendaBtn;
    QPointer<QAbstractButton> copiarDeAgendaBtn;
    QPointer<QWidget> vistaAccesoriaAgenda;
    QPointer<QWidget> vistaScrollerContactos;
    QPointer<QLineEdit> contactosSF;
    QPointer<QAbstractButton> generalBtn;
    QPointer<QAbstractButton> contratosBtn;
    QPointer<QAbstractButton> comprasBtn;
    QPointer<QAbstractButton> ventasBtn;
    QPointer<QAbstractButton> balanceBtn;
    QPointer<QAbstractButton> agregarBtn;
    QPointer<QAbstractButton> yoBtn;
    QPointer<QAbstractButton> artistasBtn;
    QPointer<QAbstractButton> todosBtn;
    QPointer<QMenu> menuAgregar;

    // Made on first use.
    kit::contacts::AddressBook* contactStore();
    kit::contacts::ContactPicker* contactPicker();

    TipoFiltroContactos tipoFiltroContactos = TipoFiltroContactos::soloYo;

    void observeValueForKeyPath(const QString& keyPath, QObject* object, const int* context);
    // The data source of the five tables: a row count, and the record of a row ("nada" for any other
    // table).
    int numberOfRowsInTableView(const QTableView* tableView) const;
    QVariant tableView(const QTableView* tableView, int column, int row) const;

    void actualizarFiltrosDetalles();
    void ponerFiltroTodos();
    void ponerFiltroSoloArtistas();
    void ponerFiltroSoloYo();
    void ponerFiltro(TipoFiltroContactos tipo);
    void ponerImagenesFiltro();
    void actualizarFiltroContactos();
    void filtrarConSearch();

    void mostrarGeneral();
    void mostrarSoyYo();
    void mostrarBiografia();
    void mostrarObras();
    void mostrarMuestras();
    void mostrarPremios();
    void mostrarRepresentaciones();
    void mostrarCompras();
    void mostrarVentas();
    void mostrarBalance();
    void mostrarAgenda();
    void mostrarPanel(const QString& identificador);
    void seleccionarContacto();
    void ajustarPanelSiEsNecesario();
    void tabView(QTabWidget* tabView, QWidget* tabViewItem);

    // The add menu, the address book and its picker.
    void abrirMenuAgregarContacto();
    void abrirAgenda();
    // The same, and the picker then asks for a .vcf file to list.
    void abrirArchivoVCard();
    void mostrarSelectorAgenda(kit::contacts::ContactPicker* picker, QAbstractButton* boton);
    void contactPickerDidSelectContact(kit::contacts::ContactPicker* picker,
                                       const kit::contacts::Contact& contacto);
    void importarContactoDeAgenda(const kit::contacts::Contact& contacto);
    void agregarContacto();
    void quitarContacto();

    // The outside links of the selected contact.
    void irAWebPage();
    void mandarEmail();
    // The page to open for what a contact's web-page field holds: "http://" in front of a text with
    // no scheme; nothing but http and https pages.
    static std::optional<QUrl> urlWebPage(const QString& texto);
    // A new message to the address, which stays the whole address: nothing after it can add
    // headers or attachments. Nothing for an address with control characters or none.
    static std::optional<QUrl> urlEmail(const QString& direccion);

    // The record of the table's row `fila` (whose open button was clicked), selected in the
    // section that edits it, which the console shows: a contract, a purchase document, or the
    // document of a purchase or sales line with that line selected. A row that is not there opens
    // nothing.
    void abrirEditorContrato(int fila);
    void abrirEditorFacturaParaOpEnc(int fila);
    void abrirEditorFacturaParaComprasDet(int fila);
    void abrirEditorFacturaParaVentasDet(int fila);
    void abrirEditorFacturaParaDetalle(int fila, kit::controllers::ArrayController* matriz);

    // Printing and saving.
    void imprimir();
    void imprimirCurriculum();
    void exportarCurriculum();
    // "Curriculum <common name>.doc" for the first selected contact, "Curriculum.doc" without one.
    QString nombreArchivoCurriculum() const;
    // Writes the document's bytes in place of `ruta` in one step; on failure the old file stays and
    // the user is told.
    bool grabarCurriculumDoc(const QByteArray& datos, const QString& ruta);

signals:
    void valueChanged(const QString& key);

protected:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;
    void viewDidLoad() override;

private:
    class FuenteContactos;

    void seguirSeleccionLista();
    void mostrarSeleccionLista();
    void enlazarTablas();
    void enlazarDetalles();
    void recargar(QTableView* tabla);
    // The table's last column draws an open button in each row, which sends the action with its row.
    void ponerBotonesAbrir(QTableView* tabla, void (KRMContactosVCtr::*accion)(int), const QString& ayuda);
    kit::controllers::ArrayController* matrizDe(const QTableView* tabla) const;
    QWidget* ventana() const;

    std::unique_ptr<kit::contacts::AddressBook> contactStore_;
    QPointer<kit::contacts::ContactPicker> contactPicker_;
    std::unique_ptr<KRMAgenda> agendaPropia_;
    bool abrirArchivoAlMostrar_ = false;
    // Set while the program, not the user, changes the list's rows or selection.
    bool mostrandoLista_ = false;
    QPointer<KRMContactoMO> contactoFiltrado_;
    bool filtradoSinContacto_ = false;
    KRMVistaPrimero vistaPrimero_{this};
};
