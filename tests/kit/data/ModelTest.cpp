/*
 * Checks the data model at three levels: the layout of the studio model, the refusal of faulty
 * JSON descriptions, and the fingerprint. The studio tests pin exact names, types, delete rules
 * and counts, so a deliberate change to that model has to be repeated here. The other tests use
 * small descriptions written inline, each differing from a sound one in a known way.
 */
#include "StudioModel.h"

#include "kit/data/Model.h"

#include <gtest/gtest.h>

using kit::data::AttributeType;
using kit::data::DeleteRule;
using kit::data::Model;

namespace {

// Answers null when either the entity or the attribute is absent, so callers can tell a missing
// key from a wrong type. The pointer leads into the model and is valid only while the model lives.
const AttributeType* typeOf(const Model& model, const char* entity, const char* attribute) {
    const auto* e = model.entity(QString::fromLatin1(entity));
    const auto* a = e ? e->attribute(QString::fromLatin1(attribute)) : nullptr;
    return a ? &a->type : nullptr;
}

TEST(DataModel, PairsEveryRelationshipButTheExhibitionPhotos) {
    const auto model = data_tests::studioModel();
    EXPECT_EQ(model->name(), "Quirelo");
    EXPECT_EQ(model->entities().size(), 22u);
    QStringList unpaired;
    for (const auto& entity : model->entities()) {
        EXPECT_FALSE(entity->className.isEmpty()) << qPrintable(entity->name);
        // Taken by reference because its address is compared with inverse->inverse below; a copy
        // would never match.
        for (const auto& relationship : entity->relationships) {
            if (relationship.inverse)
                EXPECT_EQ(relationship.inverse->inverse, &relationship) << qPrintable(relationship.name);
            else
                unpaired << entity->name + u'.' + relationship.name;
        }
    }
    // Comparing the whole list catches both a new relationship left without an inverse and this
    // one gaining an inverse.
    EXPECT_EQ(unpaired, QStringList{"Muestras_enc.fotosVarias_rel"});
}

TEST(DataModel, KeepsTheTypesTheRecordsAreReadAs) {
    const auto model = data_tests::studioModel();
    struct Case {
        const char* entity;
        const char* attribute;
        AttributeType type;
    };
    // The same key can have different types in different entities: notas is plain text in
    // Operacion_det and Pagos but attributed text in Obras. Each pair is therefore listed with its
    // entity.
    const Case cases[] = {
        {"Impuestos", "tasa", AttributeType::Decimal},
        {"Impuestos", "importeFijo", AttributeType::Decimal},
        {"Tipo_impuesto", "importe_fijo", AttributeType::Decimal},
        {"Tipo_impuesto", "default", AttributeType::Boolean},
        {"Obras", "precio", AttributeType::Double},
        {"Obras", "ancho", AttributeType::Double},
        {"Operacion_enc", "neto", AttributeType::Double},
        {"Obras", "codigoNumerico", AttributeType::Integer},
        {"Contactos", "esEmpresa", AttributeType::Boolean},
        {"Operacion_det", "notas", AttributeType::String},
        {"Pagos", "notas", AttributeType::String},
        {"Obras", "notas", AttributeType::AttributedText},
        {"Vivo", "foto", AttributeType::Binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "." + c.attribute);
        const AttributeType* type = typeOf(*model, c.entity, c.attribute);
        // Stops the test on a missing attribute, since the next line dereferences the pointer.
        ASSERT_TRUE(type);
        EXPECT_EQ(*type, c.type);
    }
    // An invalid variant means that the model gives no default at all, which is not the same as a
    // default of false.
    EXPECT_FALSE(model->entity("Contactos")->attribute("esEmpresa")->defaultValue.isValid());

    int photoBearing = 0;
    for (const auto& entity : model->entities()) {
        // Having registroId is what marks an entity as photo-bearing here; such an entity must
        // then carry the file name and the filter dictionary too, with these types.
        const AttributeType* registro = typeOf(*model, qPrintable(entity->name), "registroId");
        if (!registro) continue;
        ++photoBearing;
        EXPECT_EQ(*registro, AttributeType::Integer);
        EXPECT_EQ(*typeOf(*model, qPrintable(entity->name), "fotoNombre"), AttributeType::String);
        EXPECT_EQ(*typeOf(*model, qPrintable(entity->name), "fotoFiltroDiccionario"),
                  AttributeType::Dictionary);
    }
    // Guards the loop above, which would pass without checking anything if registroId disappeared
    // from every entity.
    EXPECT_EQ(photoBearing, 8);

    // Cascade deletes the related records together with their owner; Nullify, expected for the
    // last two, keeps them and only clears the link.
    EXPECT_EQ(model->entity("Operacion_enc")->relationship("operacion_det_rel")->deleteRule,
              DeleteRule::Cascade);
    EXPECT_EQ(model->entity("Muestras_enc")->relationship("muestra_det_invitados_rel")->deleteRule,
              DeleteRule::Cascade);
    EXPECT_EQ(model->entity("Tipo_pago")->relationship("pagos_rel")->deleteRule, DeleteRule::Nullify);
    EXPECT_EQ(model->entity("Contactos")->relationship("autoria_rel")->deleteRule, DeleteRule::Nullify);
}

TEST(DataModel, RefusesDescriptionsThatDoNotHoldTogether) {
    struct Case {
        const char* what;
        const char* json;
        int code;
    };
    // Text that cannot be parsed gives Unreadable, while JSON that parses but contradicts itself
    // gives Invalid. In the "pointing elsewhere" case, for example, A.b names B.a as its inverse,
    // but B.a names A.c.
    const Case cases[] = {
        {"not JSON", "{\"entities\": [", Model::Unreadable},
        {"unknown type", R"({"entities": [{"name": "A", "attributes": [{"name": "x", "type": "float"}]}]})",
         Model::Invalid},
        {"unknown destination",
         R"({"entities": [{"name": "A", "relationships": [{"name": "b", "destination": "B"}]}]})",
         Model::Invalid},
        {"inverse missing",
         R"({"entities": [{"name": "A", "relationships": [{"name": "b", "destination": "B", "inverse": "a"}]},
                          {"name": "B"}]})",
         Model::Invalid},
        {"inverse pointing elsewhere",
         R"({"entities": [{"name": "A", "relationships": [{"name": "b", "destination": "B", "inverse": "a"},
                                                          {"name": "c", "destination": "B", "inverse": "a"}]},
                          {"name": "B", "relationships": [{"name": "a", "destination": "A", "inverse": "c"}]}]})",
         Model::Invalid},
        {"key used twice",
         R"({"entities": [{"name": "A", "attributes": [{"name": "x", "type": "string"}, {"name": "x", "type": "integer"}]}]})",
         Model::Invalid},
        {"key named as the key column",
         R"({"entities": [{"name": "A", "attributes": [{"name": "pk", "type": "integer"}]}]})",
         Model::Invalid},
        {"unknown delete rule",
         R"({"entities": [{"name": "A", "relationships": [{"name": "a", "destination": "A", "deleteRule": "drop"}]}]})",
         Model::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so an error left by the previous one cannot satisfy the checks.
        kit::Error error;
        EXPECT_FALSE(Model::fromJson(c.json, &error));
        EXPECT_EQ(error.domain, Model::errorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.description.isEmpty());
    }
    kit::Error error;
    EXPECT_FALSE(Model::load("/nonexistent/model.json", &error));
    // A file that cannot be opened shares its code with malformed JSON.
    EXPECT_EQ(error.code, Model::Unreadable);
}

TEST(DataModel, FingerprintFollowsTheLayoutOnly) {
    // The three descriptions differ in controlled ways. The second swaps the entities and the
    // attributes and also changes the class of A from X to Y; the third changes only the type of
    // y, from double to decimal.
    const char* base = R"({"entities": [
        {"name": "A", "class": "X", "attributes": [{"name": "x", "type": "string"}, {"name": "y", "type": "double"}]},
        {"name": "B", "attributes": [{"name": "z", "type": "integer"}]}]})";
    const char* reordered = R"({"entities": [
        {"name": "B", "attributes": [{"name": "z", "type": "integer"}]},
        {"name": "A", "class": "Y", "attributes": [{"name": "y", "type": "double"}, {"name": "x", "type": "string"}]}]})";
    const char* retyped = R"({"entities": [
        {"name": "A", "class": "X", "attributes": [{"name": "x", "type": "string"}, {"name": "y", "type": "decimal"}]},
        {"name": "B", "attributes": [{"name": "z", "type": "integer"}]}]})";
    const QByteArray print = data_tests::modelFromJson(base)->fingerprint();
    EXPECT_EQ(print.size(), 64); // SHA-256, in hex
    // Neither order nor class name counts, so moving entries around or renaming a record class
    // keeps the fingerprint.
    EXPECT_EQ(data_tests::modelFromJson(reordered)->fingerprint(), print);
    EXPECT_NE(data_tests::modelFromJson(retyped)->fingerprint(), print);
}

} // namespace
