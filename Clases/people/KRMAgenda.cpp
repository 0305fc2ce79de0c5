#include "people/KRMAgenda.h"

#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/contacts/ContactKeys.h"
#include "kit/contacts/ContactLabels.h"
#include "kit/core/Diagnostic.h"
#include "kit/data/Context.h"
#include "kit/image/Decoding.h"

#include <QBuffer>
#include <QImageReader>

namespace keys = kit::contacts::keys;
namespace labels = kit::contacts::labels;
using kit::contacts::LabeledValue;

namespace {

// A card whose type was not fetched counts as a person.
bool esOrganizacion(const KRMAgenda::Tarjeta& contacto) {
    return contacto.isKeyAvailable(keys::ContactType) &&
           contacto.contactType() == kit::contacts::ContactType::Organization;
}

// A text the card holds is stored as text, an empty one too.
QString texto(const QString& valor) {
    return valor.isNull() ? QStringLiteral("") : valor;
}

QVariant valorOpcional(const std::optional<QString>& valor) {
    // No choice becomes an invalid QVariant, while a chosen but empty text is still stored as
    // text.
    return valor ? QVariant(texto(*valor)) : QVariant();
}

// One field of the chosen address, when the card carries that field.
std::optional<QString> campoDe(const KRMAgenda::Tarjeta& contacto,
                               const std::optional<KRMAgenda::Direccion>& direccion, const QString& clave,
                               KRMAgenda::PropiedadDireccion propiedad) {
    // `propiedad` points to one of the address's getters, so the same function serves street,
    // city, state, code and country.
    if (!direccion || !contacto.isKeyAvailable(clave)) return std::nullopt;
    return texto(((*direccion).*propiedad)());
}

// The last entry labelled `casa` and the last labelled `trabajo`: a later entry replaces an earlier
// one of the same label.
template <typename T> struct CasaYTrabajo {
    std::optional<T> casa;
    std::optional<T> trabajo;
};

// For home A, home B, work C the result is home B and work C. Entries with other labels are passed
// over, and a side with no match stays empty.
template <typename T>
CasaYTrabajo<T> ultimasDeCasaYTrabajo(const QList<LabeledValue<T>>& lista, const QString& casa,
                                      const QString& trabajo) {
    CasaYTrabajo<T> elegidas;
    for (const LabeledValue<T>& entrada : lista) {
        if (entrada.label == casa) elegidas.casa = entrada.value;
        if (entrada.label == trabajo) elegidas.trabajo = entrada.value;
    }
    return elegidas;
}

// Takes the first entry whatever its label; the callers use it as the last resort.
template <typename T> std::optional<T> primera(const QList<LabeledValue<T>>& lista) {
    if (lista.isEmpty()) return std::nullopt;
    return lista.first().value;
}

// A card's photo is outside input: one that claims more pixels than this is refused from its header,
// before any memory is taken for it.
constexpr qint64 kPixelesMaximosFoto = 64'000'000;
// The longest side of the full-size photo made from a card.
constexpr int kLadoMaximoFoto = 8000;

// The card's photo as the record's full-size photo; a photo that is no readable picture, or too large
// a one, leaves the record without one.
void grabarFoto(KRMContactoMO* registro, const KRMAgenda::Tarjeta& contacto) {
    if (!contacto.isKeyAvailable(keys::ImageData) || contacto.imageData().isEmpty()) return;
    // The buffer reads from this array without copying it, so the local must outlive `origen`.
    QByteArray datos = contacto.imageData();
    QBuffer origen(&datos);
    origen.open(QIODevice::ReadOnly);
    const QSize medida = QImageReader(&origen).size();
    // The product is widened to qint64 first: 50000 x 50000 would overflow an int and could slip
    // under the limit. A header that gives no size is refused too.
    if (!medida.isValid() || qint64(medida.width()) * medida.height() > kPixelesMaximosFoto) return;
    // Reading the size may have moved the buffer's position, so decoding has to start again from
    // the beginning.
    origen.seek(0);
    // The pixel limit does not bound a single side: 16000x4000 passes it, and is brought down to
    // 8000 on its longest side here.
    const QImage imagen = kit::image::decodeBounded(&origen, kLadoMaximoFoto);
    if (imagen.isNull()) return;
    registro->generarYGrabarImagenOriginal(imagen, QVariantMap());
}

// A card named only by its formatted name (FN) keeps that name: in the first name of a person, in the
// company name of an organisation that names no company.
std::optional<QString> nombreCompleto(const KRMAgenda::Tarjeta& tarjeta) {
    if (!tarjeta.isKeyAvailable(keys::FullName) || tarjeta.fullName().isEmpty()) return std::nullopt;
    // One name part is enough to make the formatted name unnecessary, so a card with just a family
    // name gets no substitute first name.
    if (!tarjeta.givenName().isEmpty() || !tarjeta.familyName().isEmpty()) return std::nullopt;
    return tarjeta.fullName();
}

} // namespace

// The readers test isKeyAvailable before using most fields, so a newly imported field needs its
// key in this list as well, or it would be treated as absent.
KRMAgenda::KRMAgenda(QObject* parent)
    : QObject(parent)
    , camposParaFetch{
          keys::FamilyName,      keys::GivenName,    keys::ContactType,        keys::OrganizationName,
          keys::PostalAddresses, keys::PostalStreet, keys::PostalCity,         keys::PostalState,
          keys::PostalCountry,   keys::PostalCode,   keys::PhoneNumbers,       keys::EmailAddresses,
          keys::UrlAddresses,    keys::ImageData,    keys::ThumbnailImageData, keys::FullName} {}

std::optional<KRMAgenda::Tarjeta> KRMAgenda::contactoYo() {
    std::optional<Tarjeta> yo = store.meCard({keys::FamilyName, keys::GivenName});
    if (!yo) kit::writeDiagnostic(QStringLiteral("No hay Yo elegido o no hubo permiso"));
    return yo;
}

void KRMAgenda::importarContacto(const Tarjeta& contacto, KRMContrladorMatrizConFotos* matriz) {
    const std::optional<Tarjeta> leido = store.card(contacto.identifier(), descriptoresParaFetch());
    if (!leido) {
        kit::writeDiagnostic(QStringLiteral("No pudo acceder al contacto que deberia"));
        return;
    }
    const Tarjeta& tarjeta = *leido;

    kit::data::Context* contexto = matriz ? matriz->managedObjectContext() : nullptr;
    if (!contexto) {
        kit::writeDiagnostic(QStringLiteral("No hay contexto para importar el contacto"));
        return;
    }

    // Every contact of the store counts, also one the controller's filter hides: a card is never
    // imported twice.
    for (kit::data::Object* existente : contexto->objects(QStringLiteral("Contactos"))) {
        const QVariant id = existente->value("agendaUniqueId");
        if (id.isValid() && id.toString() == tarjeta.identifier()) return;
    }

    auto* registro = dynamic_cast<KRMContactoMO*>(contexto->insertNewObject(QStringLiteral("Contactos")));
    if (!registro) return;

    const auto siDisponible = [&](const QString& clave, const QString& valor) {
        return tarjeta.isKeyAvailable(clave) ? QVariant(texto(valor)) : QVariant();
    };
    const std::optional<QString> completo = nombreCompleto(tarjeta);
    const bool empresa = esOrganizacion(tarjeta);
    QVariant nombre = siDisponible(keys::GivenName, tarjeta.givenName());
    QVariant empresaNombre = siDisponible(keys::OrganizationName, tarjeta.organizationName());
    // A formatted name that only repeats the company is no person's name.
    if (completo && !empresa && nombre.isValid() && *completo != tarjeta.organizationName())
        nombre = *completo;
    if (completo && empresa && empresaNombre.isValid() && tarjeta.organizationName().isEmpty())
        empresaNombre = *completo;
    registro->setValue("nombre", nombre);
    registro->setValue("apellido", siDisponible(keys::FamilyName, tarjeta.familyName()));
    registro->setValue("empresaNombre", empresaNombre);
    registro->setValue("esEmpresa", empresa);
    // The address is chosen once for its five fields.
    const std::optional<Direccion> direccion = elegirDireccion(tarjeta);
    const auto campo = [&](const QString& clave, PropiedadDireccion propiedad) {
        return valorOpcional(campoDe(tarjeta, direccion, clave, propiedad));
    };
    registro->setValue("calle", campo(keys::PostalStreet, &Direccion::street));
    registro->setValue("ciudad", campo(keys::PostalCity, &Direccion::city));
    registro->setValue("estado", campo(keys::PostalState, &Direccion::state));
    registro->setValue("postal", campo(keys::PostalCode, &Direccion::postalCode));
    registro->setValue("pais", campo(keys::PostalCountry, &Direccion::country));
    registro->setValue("email", valorOpcional(elegirEmail(tarjeta)));
    registro->setValue("telefono", valorOpcional(elegirTelefono(tarjeta)));
    registro->setValue("fax", valorOpcional(elegirFax(tarjeta)));
    registro->setValue("celular", valorOpcional(elegirCelular(tarjeta)));
    registro->setValue("webpage", valorOpcional(elegirWebpage(tarjeta)));
    registro->setValue("agendaUniqueId", tarjeta.identifier());

    matriz->addObject(registro);

    grabarFoto(registro, tarjeta);
}

QStringList KRMAgenda::descriptoresParaFetch() const {
    return camposParaFetch;
}

// An organisation prefers its last work address and a person the last home one. Failing that, the
// first entry is taken, so a person with only a work address gets that one.
std::optional<KRMAgenda::Direccion> KRMAgenda::elegirDireccion(const Tarjeta& contacto) const {
    if (!contacto.isKeyAvailable(keys::PostalAddresses)) return std::nullopt;
    const auto lista = contacto.postalAddresses();
    const auto elegidas = ultimasDeCasaYTrabajo(lista, labels::Home, labels::Work);
    const auto preferida = esOrganizacion(contacto) ? elegidas.trabajo : elegidas.casa;
    return preferida ? preferida : primera(lista);
}

// Chooses the address anew on each call, whereas importarContacto chooses once and reads five
// fields from it.
std::optional<QString> KRMAgenda::campoDireccion(const Tarjeta& contacto, const QString& clave,
                                                 PropiedadDireccion propiedad) const {
    if (!contacto.isKeyAvailable(clave)) return std::nullopt;
    return campoDe(contacto, elegirDireccion(contacto), clave, propiedad);
}

// The preference runs opposite to elegirDireccion: home for an organisation, work for a person,
// then the first entry.
std::optional<QString> KRMAgenda::elegirEmail(const Tarjeta& contacto) const {
    if (!contacto.isKeyAvailable(keys::EmailAddresses)) return std::nullopt;
    const auto lista = contacto.emailAddresses();
    const auto elegidas = ultimasDeCasaYTrabajo(lista, labels::Home, labels::Work);
    const auto preferida = esOrganizacion(contacto) ? elegidas.casa : elegidas.trabajo;
    return preferida ? preferida : primera(lista);
}

// Tries both labels before the first entry, unlike the address and the email. A person whose list
// is an unlabelled number followed by a work number gets the work number.
std::optional<QString> KRMAgenda::elegirTelefono(const Tarjeta& contacto) const {
    if (!contacto.isKeyAvailable(keys::PhoneNumbers)) return std::nullopt;
    const auto lista = contacto.phoneNumbers();
    const auto elegidas = ultimasDeCasaYTrabajo(lista, labels::Home, labels::Work);
    if (esOrganizacion(contacto)) {
        if (elegidas.trabajo) return elegidas.trabajo;
        if (elegidas.casa) return elegidas.casa;
    } else {
        if (elegidas.casa) return elegidas.casa;
        if (elegidas.trabajo) return elegidas.trabajo;
    }
    return primera(lista);
}

// There is no fallback to the first entry, because the list mixes all phone numbers and a voice
// number would end up as the fax. Without a match the result is an empty text; only an unavailable
// key gives no value.
std::optional<QString> KRMAgenda::elegirFax(const Tarjeta& contacto) const {
    if (!contacto.isKeyAvailable(keys::PhoneNumbers)) return std::nullopt;
    const auto elegidas = ultimasDeCasaYTrabajo(contacto.phoneNumbers(), labels::HomeFax, labels::WorkFax);
    const auto preferida = esOrganizacion(contacto) ? elegidas.casa : elegidas.trabajo;
    return preferida ? preferida : QStringLiteral("");
}

std::optional<QString> KRMAgenda::elegirCelular(const Tarjeta& contacto) const {
    if (!contacto.isKeyAvailable(keys::PhoneNumbers)) return std::nullopt;
    const auto movil =
        kit::contacts::firstWithLabel(contacto.phoneNumbers(), {labels::IPhone, labels::Mobile});
    // Without a matching label there is no value at all, where elegirFax would give an empty text.
    if (!movil) return std::nullopt;
    return movil->value;
}

std::optional<QString> KRMAgenda::elegirWebpage(const Tarjeta& contacto) const {
    // Labels play no part here: the first address is taken, and an empty list gives no value.
    if (!contacto.isKeyAvailable(keys::UrlAddresses)) return std::nullopt;
    return primera(contacto.urlAddresses());
}
