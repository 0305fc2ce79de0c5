/*
 * Checks what a contact derives from its own fields and from its links: two forms of its name, the
 * balance of documents bought, the sales of its artworks, and its exhibitions and prizes by date.
 * Names run from one table through two tests, first with a new contact for each case and then with
 * a single contact whose fields keep changing. Sales, exhibitions and prizes are reached through
 * the contact's artworks.
 */
#include "Registros.h"

#include "store/KRMContactoMO.h"

#include "kit/data/Decimal.h"

#include <QDateTime>

#include <optional>
#include <vector>

using kit::data::Object;
using kit::data::ObjectList;
using records_tests::Registros;

namespace {

using ContactoTest = Registros;

// An absent optional stands for an invalid variant, which is not the same as an empty text. This
// holds for the fields written as well as for the two names expected.
struct CasoNombre {
    std::optional<QString> nombre, apellido, empresa;
    std::optional<bool> esEmpresa;
    std::optional<QString> completo, comun;
};

// These must stay above casosNombre, which copies them at start-up: objects in one file are
// initialised in the order they are defined.
const QString ana = QStringLiteral("Ana");
const QString paz = QStringLiteral("Paz");
const QString acme = QStringLiteral("Acme");
const QString vacio;

// When both a person and a company are given, esEmpresa decides which leads: true gives "Acme(Paz,
// Ana)", false gives "Paz, Ana(Acme)", and absent gives neither form. With only one of them the
// flag is not needed. An empty first name still counts for the common form, so "" and "Paz" join
// with a space as " Paz", and two empty names beside "Acme" leave that form undecided.
const CasoNombre casosNombre[] = {
    {ana, paz, {}, {}, QStringLiteral("Paz, Ana"), QStringLiteral("Ana Paz")},
    {ana, {}, {}, {}, ana, ana},
    {{}, paz, {}, {}, paz, paz},
    {{}, {}, acme, {}, acme, acme},
    {ana, paz, acme, true, QStringLiteral("Acme(Paz, Ana)"), acme},
    {ana, paz, acme, false, QStringLiteral("Paz, Ana(Acme)"), QStringLiteral("Ana Paz")},
    {ana, paz, acme, {}, {}, {}},
    {ana, {}, acme, false, QStringLiteral("Ana(Acme)"), ana},
    {{}, paz, acme, true, QStringLiteral("Acme(Paz)"), acme},
    // An empty text is missing for the full name and present for the common one.
    {QString(""), paz, {}, {}, paz, QStringLiteral(" Paz")},
    {QString(""), QString(""), acme, {}, acme, {}},
    {QString(""), {}, {}, {}, {}, QString("")},
    {{}, {}, {}, true, {}, {}},
};

TEST_F(ContactoTest, NameFormsFollowWhatIsGiven) {
    for (const CasoNombre& caso : casosNombre) {
        SCOPED_TRACE(caso.nombre.value_or("-").toStdString() + "|" +
                     caso.apellido.value_or("-").toStdString() + "|" +
                     caso.empresa.value_or("-").toStdString() + "|" +
                     (caso.esEmpresa ? (*caso.esEmpresa ? "true" : "false") : "absent"));
        Object* contacto = nuevo("Contactos");
        const auto poner = [&](const char* key, const std::optional<QString>& v) {
            contacto->setValue(key, v ? QVariant(*v) : QVariant());
        };
        poner("nombre", caso.nombre);
        poner("apellido", caso.apellido);
        poner("empresaNombre", caso.empresa);
        contacto->setValue("esEmpresa", caso.esEmpresa ? QVariant(*caso.esEmpresa) : QVariant());
        const QVariant completo = contacto->value("nombreCompleto");
        const QVariant comun = contacto->value("nombreComun");
        // Validity is compared apart from the text because an invalid variant also converts to an
        // empty string; the case with only an empty first name expects a common name that is valid
        // and empty.
        EXPECT_EQ(completo.isValid(), caso.completo.has_value());
        EXPECT_EQ(comun.isValid(), caso.comun.has_value());
        EXPECT_EQ(completo.toString(), caso.completo.value_or(QString()));
        EXPECT_EQ(comun.toString(), caso.comun.value_or(QString()));
    }
}

// The full name is kept between readings: one contact taken through every case in turn, forwards
// and back, must still give each case's name.
TEST_F(ContactoTest, TheKeptFullNameFollowsEveryChange) {
    Object* contacto = nuevo("Contactos");
    const auto poner = [&](const char* key, const std::optional<QString>& v) {
        // A missing value is written as an invalid variant rather than skipped, otherwise the
        // previous case's text would remain in this shared contact.
        contacto->setValue(key, v ? QVariant(*v) : QVariant());
    };
    std::vector<const CasoNombre*> orden;
    for (const CasoNombre& caso : casosNombre)
        orden.push_back(&caso);
    // Going back gives the cases a different predecessor, so a kept name that misses one kind of
    // change is more likely to be exposed.
    for (auto it = std::rbegin(casosNombre); it != std::rend(casosNombre); ++it)
        orden.push_back(&*it);
    for (const CasoNombre* caso : orden) {
        SCOPED_TRACE(caso->completo.value_or("-").toStdString());
        poner("nombre", caso->nombre);
        poner("apellido", caso->apellido);
        poner("empresaNombre", caso->empresa);
        contacto->setValue("esEmpresa", caso->esEmpresa ? QVariant(*caso->esEmpresa) : QVariant());
        // The first reading follows the changes and the second follows no change, so both a fresh
        // name and a kept one are compared, including when there is none.
        for (int vez = 0; vez < 2; ++vez) {
            const QVariant completo = contacto->value("nombreCompleto");
            EXPECT_EQ(completo.isValid(), caso->completo.has_value());
            EXPECT_EQ(completo.toString(), caso->completo.value_or(QString()));
        }
    }
}

TEST_F(ContactoTest, NameChangesAreAnnouncedToBothForms) {
    Object* contacto = nuevo("Contactos");
    records_tests::Anuncios anuncios(contacto);
    for (const char* key : {"nombre", "apellido", "empresaNombre"})
        contacto->setValue(key, QStringLiteral("x"));
    contacto->setValue("esEmpresa", true);
    // Four fields are written, and each write announces each form exactly once.
    EXPECT_EQ(anuncios.veces("nombreCompleto"), 4);
    EXPECT_EQ(anuncios.veces("nombreComun"), 4);
}

TEST_F(ContactoTest, BalanceAddsTheDocumentsBoughtAndSalesAddTheAuthorsLines) {
    Object* comprador = nuevo("Contactos");
    Object* artista = nuevo("Contactos");
    EXPECT_DOUBLE_EQ(comprador->value("saldo").toDouble(), 0.0);
    // The balance adds neto less total_pagos: 100 − 40 = 60, plus 150000.01, is 150060.01. Single
    // precision moves in steps of 1/64 at this size and would turn the .01 into .015625, so the
    // cents show whether precision was kept.
    for (const auto& [neto, pagos] : {std::pair{100.0, 40.0}, std::pair{150000.01, 0.0}}) {
        Object* documento = nuevo("Operacion_enc");
        documento->setValue("neto", neto);
        documento->setValue("total_pagos", pagos);
        documento->setToOne("destino_rel", comprador);
    }
    EXPECT_EQ(comprador->value("saldo").value<kit::data::Decimal>().rounded(2).toString(),
              QStringLiteral("150060.01"));
    Object* obra = this->obra(artista);
    linea(obra, 99.99, 1);
    linea(obra, 50.5, 1);
    linea(this->obra(artista), 10, 2.7, 1);
    // Lines are cut to whole units one by one: 99.99 gives 99, 50.5 gives 50, and the last, 10 ×
    // 2.7 = 27 lowered by its fourth argument, gives 26. The quantity 2.7 likewise counts as 2
    // copies.
    EXPECT_EQ(artista->value("ventasImporte").toLongLong(), 99 + 50 + 26);
    EXPECT_EQ(artista->value("obrasVendidas").toLongLong(), 1 + 1 + 2);
    // Buying does not count as selling: the figures belong to the author of the artworks.
    EXPECT_EQ(comprador->value("ventasImporte").toLongLong(), 0);
    EXPECT_EQ(comprador->value("obrasVendidas").toLongLong(), 0);
}

TEST_F(ContactoTest, ExhibitionsAndPrizesOfTheArtworksGoByDateWithUndatedLast) {
    Object* artista = nuevo("Contactos");
    Object* primera = this->obra(artista);
    Object* segunda = this->obra(artista);
    const QDateTime enero(QDate(2021, 1, 10), QTime(12, 0));
    const auto muestra = [&](const QVariant& fecha) {
        Object* m = nuevo("Muestras_enc");
        m->setValue("fecha", fecha);
        return m;
    };
    Object* reciente = muestra(enero.addYears(2));
    Object* sinFecha = muestra(QVariant());
    Object* antigua = muestra(enero);
    // Linked out of date order, so the sorted result cannot come from the order of creation.
    for (Object* m : {reciente, sinFecha, antigua})
        for (Object* o : {primera, segunda}) { // both artworks in each: listed once
            Object* mostrada = nuevo("Muestras_det_obras");
            mostrada->setToOne("muestra_enc_rel", m);
            mostrada->setToOne("obra_rel", o);
        }
    muestra(enero.addYears(-5)); // no artwork of the contact in it
    // Six rows lead to three exhibitions, as each is reached through both artworks.
    EXPECT_EQ(artista->value("muestras").value<ObjectList>().size(), 3);
    EXPECT_EQ(artista->value("muestrasOrdenadas").value<ObjectList>(),
              (ObjectList{antigua, reciente, sinFecha}));

    const auto premio = [&](Object* o, const QVariant& fecha) {
        Object* p = nuevo("Premios");
        p->setValue("fecha", fecha);
        p->setToOne("obra_rel", o);
        return p;
    };
    Object* p1 = premio(segunda, QVariant());
    Object* p2 = premio(primera, enero);
    Object* p3 = premio(segunda, enero);
    Object* p4 = premio(primera, enero.addDays(-1));
    // Tied to the contact directly but to no artwork, so it must not be among the four prizes
    // found below.
    Object* soloDelContacto = premio(nullptr, enero);
    soloDelContacto->setToOne("contacto_rel", artista);
    const ObjectList ordenados = artista->value("premiosOrdenados").value<ObjectList>();
    ASSERT_EQ(ordenados.size(), 4);
    EXPECT_EQ(ordenados.front(), p4);
    // p2 and p3 share a date, so either order is accepted here; the next test checks ties on a
    // list whose order is known.
    EXPECT_EQ(QSet<Object*>({ordenados[1], ordenados[2]}), QSet<Object*>({p2, p3}));
    EXPECT_EQ(ordenados.back(), p1);
}

TEST_F(ContactoTest, DateOrderIsStableForEqualAndMissingDates) {
    const QDateTime dia(QDate(2022, 5, 1), QTime(9, 0));
    ObjectList registros;
    for (const QVariant& fecha :
         {QVariant(), QVariant(dia), QVariant(), QVariant(dia), QVariant(dia.addDays(-1))}) {
        Object* p = nuevo("Premios");
        p->setValue("fecha", fecha);
        registros << p;
    }
    // Index 4 is a day earlier and comes first, 1 and 3 share a date, and 0 and 2 have none and go
    // last. Within each pair the input order is kept, which an unstable sort would not guarantee.
    EXPECT_EQ(KRMContactoMO::ordenadosPorFecha(registros),
              (ObjectList{registros[4], registros[1], registros[3], registros[0], registros[2]}));
}

} // namespace
