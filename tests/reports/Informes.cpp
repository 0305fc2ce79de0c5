/*
 * Sets up the program for the report tests and gives them tools to build records and inspect
 * results. SetUp() pins whatever would change a printed page from one machine or day to another,
 * then launches the program. The record helpers insert into that program's context, and the
 * controllers made over those records are kept by the fixture. On the output side, PDF text is
 * compared with golden files, pages are rendered to images whose coloured pixels can be counted,
 * and composed text is flattened into a list of table cells.
 */
#include "Informes.h"

#include "TempHome.h"

#include "store/KRMConfiguracionMO.h"

#include "kit/core/Clock.h"
#include "kit/data/Context.h"
#include "kit/text/PrintInfo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

namespace reports_tests {

// Locale, font, clock and paper are set before the launch, so that nothing the program reads while
// starting or seeding comes from the machine. The shared PrintInfo outlives a test, so paper and
// orientation are set again each time.
void Informes::SetUp() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QFont fuente("DejaVu Sans");
    fuente.setPointSize(10);
    QGuiApplication::setFont(fuente);
    kit::Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    kit::text::PrintInfo::shared().setPaper(QPageSize(QPageSize::A4));
    kit::text::PrintInfo::shared().setOrientation(QPageLayout::Portrait);
    app.launchAndSeed();
}

void Informes::TearDown() {
    // An invalid date replaces the fixed one, so the pinned time does not reach tests outside this
    // fixture.
    kit::Clock::setNow(QDateTime());
}

kit::data::Object* Informes::nuevo(const char* entidad) {
    return app.context().insertNewObject(QString::fromLatin1(entidad));
}

KRMObraMO* Informes::obra(const QString& nombre) {
    // The cast relies on the context creating a KRMObraMO for the entity "Obras".
    auto* registro = static_cast<KRMObraMO*>(nuevo("Obras"));
    // Without the units and the date a new artwork takes from the settings and the clock.
    for (const char* clave :
         {"anchoUnidad", "altoUnidad", "profundoUnidad", "pesoUnidad", "fecha_realizacion"})
        registro->setValue(QString::fromLatin1(clave), QVariant());
    registro->setValue("nombre", nombre);
    return registro;
}

KRMContrladorMatrizConFotos* Informes::matriz(const char* entidad, const kit::data::ObjectList& registros,
                                              int elegidos) {
    auto controlador = std::make_unique<KRMContrladorMatrizConFotos>();
    controlador->setEntityName(QString::fromLatin1(entidad));
    controlador->setManagedObjectContext(&app.context());
    controlador->setContent(registros);
    // Selects by position: 2 gives {0, 1} and 0 gives an empty selection. `elegidos` must not
    // exceed the number of records.
    QList<int> indices;
    for (int i = 0; i < elegidos; ++i)
        indices << i;
    controlador->setSelectionIndexes(indices);
    // The fixture owns the controllers, so the returned pointer is good until the test ends.
    // Growth of the vector moves the unique_ptrs, not the controllers. The vector is declared
    // after `app` and so is destroyed first, while the context the controllers point to still
    // exists.
    matrices.push_back(std::move(controlador));
    return matrices.back().get();
}

void Informes::vender(KRMObraMO* obra, double copias) {
    kit::data::Object* linea = nuevo("Operacion_det");
    linea->setValue("cantidad", copias);
    linea->setToOne("obra_rel", obra);
    // Set last, when the line already has its quantity and its artwork, so whatever reacts to it
    // finds the sale complete.
    obra->setValue("actualizador", true);
}

void Informes::conFoto(KRMMO* registro, const QSize& tamano, const QColor& color) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    // A failed ASSERT leaves only this function, not the calling test, and it compiles only in a
    // function that returns void.
    ASSERT_TRUE(registro->generarYGrabarImagenOriginal(imagen, {}));
}

kit::data::Object* Informes::yo() {
    // Needs the settings record to be selected, as first() is taken without a check.
    auto* configuracion =
        static_cast<KRMConfiguracionMO*>(app.delegado().matrizConfiguracion()->selectedObjects().first());
    kit::data::Object* contacto = configuracion->toOne("soy_yo_rel");
    // Null values, not empty strings, clear what seeding may have left, so a test sees only the
    // fields it sets itself.
    for (const char* clave : {"nombre", "nombreMedio", "apellido", "empresaNombre", "calle", "ciudad",
                              "estado", "postal", "pais", "telefono", "email", "webpage"})
        contacto->setValue(QString::fromLatin1(clave), QVariant());
    contacto->setValue("esEmpresa", false);
    return contacto;
}

// These values print as the footer's three lines: "Estudio Paz", "Defensa 1200 - Buenos Aires" and
// the e-mail.
void Informes::estudio() {
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    estudio->setValue("apellido", "Paz");
    estudio->setValue("calle", "Defensa 1200");
    estudio->setValue("ciudad", "Buenos Aires");
    estudio->setValue("email", "estudio@example.com");
}

// The path depends only on the name, so two prints in one test need different names.
QString Informes::pdf(const char* nombre) {
    return testing_support::currentHome().tempFolder() + "/" + QString::fromLatin1(nombre) + ".pdf";
}

void Informes::compararConPatron(const QStringList& paginas, const char* nombre) {
    // The page headings become part of the compared text, so a line that moves to another page is
    // a difference even when the words stay the same.
    QStringList partes;
    for (int i = 0; i < paginas.size(); ++i)
        partes << QStringLiteral("=== page %1 ===\n").arg(i + 1) + paginas[i] + u'\n';
    const QString texto = partes.join(QString());
    const QString ruta = QStringLiteral(QUIRELO_GOLDEN_DIR "/") + QString::fromLatin1(nombre) + ".txt";
    // Returns before the comparison: a run in this mode rewrites the golden files and does not
    // check them.
    if (qEnvironmentVariableIsSet("QUIRELO_UPDATE_GOLDEN")) {
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(texto.toUtf8());
        return;
    }
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << ruta.toStdString();
    // Compared as std::string, for which GoogleTest prints a line by line difference.
    EXPECT_EQ(texto.toStdString(), QString::fromUtf8(archivo.readAll()).toStdString());
}

QList<QImage> Informes::renderizar(const QString& ruta, const char* nombre) {
    const QString carpeta = testing_support::currentHome().tempFolder() + "/png";
    QDir().mkpath(carpeta);
    const QString prefijo = carpeta + "/" + QString::fromLatin1(nombre);
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-png", "-r", "72", ruta, prefijo});
    // Waits up to two minutes. If the tool cannot start, no images are found and the result is an
    // empty list, which is why callers check its size first.
    pdftoppm.waitForFinished(120000);
    QList<QImage> paginas;
    // pdftoppm names its files prefix-number.png and pads the number to the same width, so sorting
    // by name gives page order.
    QStringList archivos =
        QDir(carpeta).entryList({QString::fromLatin1(nombre) + "-*.png"}, QDir::Files, QDir::Name);
    for (const QString& archivo : archivos) {
        paginas << QImage(carpeta + "/" + archivo);
        const QString fotos = qEnvironmentVariable("QUIRELO_SHOTS");
        if (!fotos.isEmpty()) {
            QDir().mkpath(fotos);
            QFile::copy(carpeta + "/" + archivo, fotos + "/" + archivo);
        }
    }
    return paginas;
}

// White, gray and black have saturation 0, and more than 100 of 255 also leaves out faint tints.
// QRect's right() and bottom() are inclusive: a zone 72 wide from x = 36 covers 36 to 107. The
// zone is clipped at the page's right and bottom edges only, so it must not start at a negative
// coordinate.
int coloreados(const QImage& pagina, const QRect& zona) {
    int cuenta = 0;
    for (int y = zona.top(); y <= zona.bottom() && y < pagina.height(); ++y)
        for (int x = zona.left(); x <= zona.right() && x < pagina.width(); ++x)
            if (pagina.pixelColor(x, y).hsvSaturation() > 100) ++cuenta;
    return cuenta;
}

// A cell may span several runs, for instance when its font changes. Runs that follow each other
// with the same TableBlock object are joined into one entry, and text outside tables is skipped.
QList<CeldaCompleta> celdasCompletas(const kit::text::AttributedString& texto) {
    QList<CeldaCompleta> resultado;
    const kit::text::TableBlock* ultimo = nullptr;
    for (const auto& tramo : texto.runs()) {
        const auto& estilo = tramo.attributes.paragraphStyle;
        const kit::text::TableBlock* bloque = estilo ? estilo->tableBlock() : nullptr;
        if (!bloque) continue;
        QString parte = tramo.text;
        // Carriage returns separate lines inside a cell and the line feed ends it: "Dawn\rPaz,
        // Ana\r\n" becomes "Dawn|Paz, Ana|".
        parte.replace(u'\r', u'|');
        parte.remove(u'\n');
        if (tramo.attributes.attachment)
            parte = QStringLiteral("[picture %1x%2]")
                        .arg(tramo.attributes.attachment->size().width())
                        .arg(tramo.attributes.attachment->size().height());
        if (bloque == ultimo) {
            // Only the text grows; font, alignment, width and background stay those of the cell's
            // first run.
            resultado.last().texto += parte;
        } else {
            resultado.append({bloque->startingRow, bloque->rowSpan, bloque->startingColumn,
                              bloque->columnSpan, parte, tramo.attributes.font, estilo->alignment,
                              bloque->width ? std::optional<double>(bloque->width->value) : std::nullopt,
                              bloque->backgroundColor});
        }
        ultimo = bloque;
    }
    return resultado;
}

QList<Celda> celdas(const kit::text::AttributedString& texto) {
    QList<Celda> resultado;
    for (const CeldaCompleta& celda : celdasCompletas(texto))
        resultado.append({celda.fila, celda.columna, celda.texto});
    return resultado;
}

} // namespace reports_tests
