/*
 * Builds a fresh model, context and undo manager for each test and offers short helpers that
 * insert linked records. Works are made through a registered record class that computes one key
 * and declares another as transient, so tests can watch keys the model does not list. The class
 * has to be registered before the first work is inserted, which is why the constructor does it
 * first.
 */
#include "StudioFixture.h"

using kit::data::Object;

namespace {

// Both ends of each relationship name the other as inverse, so setting a work's artist or
// collection also updates the list on the other side. The label and version keys are missing here
// on purpose: the record class supplies them.
const char kModel[] = R"({
  "name": "Studio",
  "entities": [
    {"name": "Collection", "class": "Collection",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "works", "destination": "Work", "inverse": "collection", "toMany": true,
                        "deleteRule": "nullify"}]},
    {"name": "Artist", "class": "Artist",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "works", "destination": "Work", "inverse": "artist", "toMany": true,
                        "deleteRule": "nullify"}]},
    {"name": "Work", "class": "WorkRecord",
     "attributes": [{"name": "title", "type": "string"}, {"name": "year", "type": "integer"},
                    {"name": "price", "type": "double"}],
     "relationships": [{"name": "collection", "destination": "Collection", "inverse": "works", "toMany": false,
                        "deleteRule": "nullify"},
                       {"name": "artist", "destination": "Artist", "inverse": "works", "toMany": false,
                        "deleteRule": "nullify"}]}
  ]
})";

class WorkRecord : public Object {
public:
    QVariant value(const QString& key) const override {
        // Computed on each read and not stored. Title A with year 1999 gives "A (1999)", and
        // without a year the parentheses stay empty: "A ()".
        if (key == QLatin1String("label"))
            return Object::value("title").toString() + " (" + Object::value("year").toString() + ")";
        return Object::value(key);
    }
    // Tells observers that a change of title or year is also a change of label. Without it an
    // observation of selection.label would miss a new year.
    KeyDependencies keyDependencies() const override { return {{"label", {"title", "year"}}}; }
    QStringList transientKeys() const override { return {"version"}; }
};

} // namespace

StudioFixture::StudioFixture() {
    kit::data::ObjectFactory::registerClass("WorkRecord", [] { return new WorkRecord; });
    kit::Error error;
    model = kit::data::Model::fromJson(kModel, &error);
    // A model that fails to parse is reported with the parser's description, which points at the
    // JSON and not at the test using it.
    EXPECT_TRUE(model) << error.description.toStdString();
    context = std::make_unique<kit::data::Context>(model);
    // The fixture keeps a plain pointer for endEvent() and does not delete the manager itself.
    undoManager = new kit::undo::UndoManager;
    context->setUndoManager(undoManager);
}

Object* StudioFixture::work(const QString& title, qint64 year, Object* collection) {
    Object* work = context->insertNewObject("Work");
    work->setValue("title", title);
    // A year of 0 means none: the attribute stays unset and is not stored as zero.
    if (year) work->setValue("year", year);
    // Linked last, so whoever hears of the collection's new member finds its title already set.
    if (collection) work->setToOne("collection", collection);
    return work;
}

Object* StudioFixture::collection(const QString& name) {
    Object* collection = context->insertNewObject("Collection");
    collection->setValue("name", name);
    return collection;
}

Object* StudioFixture::artist(const QString& name) {
    Object* artist = context->insertNewObject("Artist");
    artist->setValue("name", name);
    return artist;
}

QStringList StudioFixture::names(const kit::data::ObjectList& objects) {
    QStringList names;
    // Works have a title and no name, so the key to read depends on the entity. This lets one list
    // mix works with artists or collections.
    for (const Object* object : objects)
        names << (object->entity().name == QLatin1String("Work") ? object->value("title")
                                                                 : object->value("name"))
                     .toString();
    return names;
}

void StudioFixture::endEvent() {
    undoManager->closeEventGroup();
}
