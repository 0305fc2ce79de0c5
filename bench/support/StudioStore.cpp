/*
 * Fills a context with an invented studio whose values all derive from loop counters, so the same
 * arguments give the same records. Objects are made in order of dependence: payment types,
 * contacts and collections come first, then the artworks that point to them, and in a full studio
 * the documents, lines and payments. Lists of the objects already made let later loops pick their
 * targets by index. Nothing is saved here; that is left to the caller. The artworks can be fetched
 * back in the order they were made, through their record numbers.
 */
#include "StudioStore.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"

#include <QDateTime>

#include <algorithm>

namespace bench_support {

namespace {

// Days are counted from a fixed moment, not from today, so dates do not change between runs; one
// day is 86,400,000 milliseconds.
QVariant date(int days) {
    return QDateTime::fromMSecsSinceEpoch(1600000000000LL + qint64(days) * 86400000LL);
}

// The plain text goes into the HTML unescaped, so it must hold no markup characters such as < or
// &.
QVariant text(const QString& plain) {
    return QVariant::fromValue(kit::AttributedText::fromHtml(QStringLiteral("<p>%1</p>").arg(plain), plain));
}

} // namespace

// Record numbers run on from the first one through contacts, collections and artworks. A full
// studio starting at 1 gives contacts 1 to 5000, collections 5001 to 6000 and artworks from 6001.
// A second call on the same store needs a first number beyond those already used.
void fillStudio(kit::data::Context& context, int artworks, bool full, int firstRecordId) {
    using kit::data::Object;
    const int contactCount = full ? 5000 : 10;
    const int collectionCount = full ? 1000 : 5;
    QList<Object*> contacts, collections, works, documents, paymentTypes;
    for (int i = 0; i < 5; ++i) {
        Object* type = context.insertNewObject("Tipo_pago");
        type->setValue("nombre", QStringLiteral("Payment type %1").arg(i));
        paymentTypes << type;
    }
    for (int i = 0; i < contactCount; ++i) {
        Object* contact = context.insertNewObject("Contactos");
        contact->setValue("registroId", firstRecordId + i);
        contact->setValue("nombre", QStringLiteral("Nombre %1").arg(i));
        contact->setValue("apellido", QStringLiteral("Apellido %1").arg(i));
        contact->setValue("email", QStringLiteral("persona%1@example.com").arg(i));
        contact->setValue("ciudad", QStringLiteral("Ciudad %1").arg(i % 300));
        contact->setValue("pais", "Argentina");
        // The counter is padded with zeros to seven digits, so contact 42 gets +54 11 40000042.
        contact->setValue("telefono", QStringLiteral("+54 11 4%1").arg(i, 7, 10, QChar(u'0')));
        contact->setValue("artista", i % 5 == 0);
        contact->setValue("galeria", i % 11 == 0);
        contact->setValue("descuento", double(i % 20));
        if (i % 7 == 0) {
            contact->setValue("esEmpresa", true);
            contact->setValue("empresaNombre", QStringLiteral("Galeria %1 S.A.").arg(i));
        }
        if (i % 5 == 0)
            contact->setValue(
                "biografia", text(QStringLiteral("Born in %1; works in oil and bronze.").arg(1950 + i % 60)));
        contacts << contact;
    }
    for (int i = 0; i < collectionCount; ++i) {
        Object* collection = context.insertNewObject("Colecciones");
        collection->setValue("registroId", firstRecordId + contactCount + i);
        collection->setValue("nombre", QStringLiteral("Collection %1").arg(i));
        collection->setValue("iniciada", date(i));
        // Every tenth collection is a root and the nine after it are its children: 37 / 10 * 10
        // gives 30. The parent has a lower index, so it is already in the list.
        if (i % 10 != 0) collection->setToOne("padre_rel", collections[i / 10 * 10]);
        collections << collection;
    }
    for (int i = 0; i < artworks; ++i) {
        Object* work = context.insertNewObject("Obras");
        work->setValue("registroId", firstRecordId + contactCount + collectionCount + i);
        work->setValue("codigoNumerico", i + 1);
        work->setValue("nombre", QStringLiteral("Artwork number %1").arg(i));
        work->setValue("tecnica", i % 2 ? "Oil on canvas" : "Bronze");
        work->setValue("ancho", 40.0 + i % 100);
        work->setValue("alto", 30.0 + i % 70);
        work->setValue("profundo", 2.5);
        for (const char* unit : {"anchoUnidad", "altoUnidad", "profundoUnidad"})
            work->setValue(unit, "cm");
        work->setValue("peso", 3.25);
        work->setValue("pesoUnidad", "kg");
        work->setValue("precio", 1500.0 + i);
        work->setValue("costo", 300.0 + i % 50);
        work->setValue("copias", 1);
        work->setValue("copiasALaVenta", 1);
        work->setValue("fecha_realizacion", date(i % 3000));
        work->setValue("fecha_incorporacion", date(i % 3000 + 10));
        work->setValue("descripcion",
                       text(QStringLiteral("A work of the series %1, signed at the back.").arg(i % 40)));
        work->setValue("fotoFiltroDiccionario", QVariantMap{{"brillo", 0.05}, {"contraste", 1.1}});
        // Steps of five land only on contacts marked as artists, because both contact counts are
        // multiples of five. In a full studio artwork 1001 wraps round to contact 5.
        work->setToOne("autor_rel", contacts[(i * 5) % contactCount]);
        work->setToOne("coleccion_rel", collections[i % collectionCount]);
        works << work;
    }
    if (full) {
        for (int i = 0; i < 10000; ++i) {
            Object* document = context.insertNewObject("Operacion_enc");
            document->setValue("numero_comprobante", i + 1);
            document->setValue("fecha", date(i % 3000));
            document->setValue("vencimiento", date(i % 3000 + 30));
            document->setValue("neto", 4500.0 + i);
            document->setValue("descuento", 0.0);
            document->setValue("total_impuestos", 945.0);
            // Net plus taxes, with no discount, equals the amount paid: 4500 + 945 = 5445 for the
            // first document. The payment made below for the same index carries the same amount.
            document->setValue("total_pagos", 5445.0 + i);
            document->setToOne("destino_rel", contacts[i % contactCount]);
            documents << document;
        }
        for (int i = 0; i < 30000; ++i) {
            Object* line = context.insertNewObject("Operacion_det");
            line->setValue("precio", 1500.0 + i % 100);
            line->setValue("cantidad", 1.0);
            line->setValue("descuento", 0.0);
            // A full studio needs at least one artwork, or this remainder divides by zero. With
            // 20,000 artworks the step of seven reaches each of them before any repeats.
            line->setToOne("obra_rel", works[(i * 7) % artworks]);
            line->setToOne("operacion_enc_rel", documents[i / 3]);
        }
        for (int i = 0; i < 10000; ++i) {
            Object* payment = context.insertNewObject("Pagos");
            payment->setValue("importe", 5445.0 + i);
            payment->setValue("fecha", date(i % 3000 + 5));
            payment->setValue("notas", QStringLiteral("Transfer %1").arg(i));
            // Documents and payments are equal in number, so each document gets exactly one
            // payment, dated five days after it.
            payment->setToOne("operacion_enc_rel", documents[i]);
            payment->setToOne("tipo_pago_rel", paymentTypes[i % 5]);
        }
    }
}

kit::data::ObjectList artworksInOrder(kit::data::Context& context) {
    kit::data::FetchRequest request;
    request.entityName = QStringLiteral("Obras");
    kit::data::ObjectList artworks = context.fetch(request);
    // The request names no order, so it is imposed here. Numbers are compared as integers, since
    // as text 10000 would come before 6001.
    std::sort(artworks.begin(), artworks.end(), [](const kit::data::Object* a, const kit::data::Object* b) {
        return a->value("registroId").toLongLong() < b->value("registroId").toLongLong();
    });
    return artworks;
}

} // namespace bench_support
