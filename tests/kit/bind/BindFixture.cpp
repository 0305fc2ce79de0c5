/*
 * Builds the small data store on which the binding tests run: a model read from JSON, a context
 * with an undo manager, and one sorted controller each for works and artists. The two helpers
 * insert an object, fill it in and rearrange its controller, so that it is in its sorted place
 * when a test selects it.
 */
#include "BindFixture.h"

#include "kit/data/Object.h"

using kit::data::Object;

namespace {

const char kModel[] = R"({
  "name": "Bind",
  "entities": [
    {"name": "Artist", "class": "Artist",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "works", "destination": "Work", "inverse": "artist", "toMany": true,
                        "deleteRule": "nullify"}]},
    {"name": "Work", "class": "BindWork",
     "attributes": [{"name": "title", "type": "string"}, {"name": "year", "type": "integer"},
                    {"name": "rate", "type": "decimal"}, {"name": "sold", "type": "boolean"},
                    {"name": "unit", "type": "string"}, {"name": "notes", "type": "attributedText"},
                    {"name": "made", "type": "date"}],
     "relationships": [{"name": "artist", "destination": "Artist", "inverse": "works", "toMany": false,
                        "deleteRule": "nullify"}]}
  ]
})";

// A work with a derived value, as the record classes have.
class BindWork : public Object {
public:
    // Only label is computed, for example "Alba (2001)"; the other keys go to the base class. The
    // parts are read through Object::value as well.
    QVariant value(const QString& key) const override {
        if (key == QLatin1String("label"))
            return Object::value("title").toString() + " (" + Object::value("year").toString() + ")";
        return Object::value(key);
    }
    // Says that label changes with title and year. Without it, a view bound to label would not
    // learn that one of them was set.
    KeyDependencies keyDependencies() const override { return {{"label", {"title", "year"}}}; }
};

} // namespace

BindFixture::BindFixture() {
    // The model names the class as text, so the factory must know it before the first work is
    // inserted.
    kit::data::ObjectFactory::registerClass("BindWork", [] { return new BindWork; });
    kit::Error error;
    model = kit::data::Model::fromJson(kModel, &error);
    EXPECT_TRUE(model) << error.description.toStdString();
    context = std::make_unique<kit::data::Context>(model);
    undoManager = new kit::undo::UndoManager;
    context->setUndoManager(undoManager);
    works = std::make_unique<kit::controllers::ArrayController>();
    works->setEntityName("Work");
    works->setSortDescriptors({{"title", true}});
    works->setManagedObjectContext(context.get());
    artists = std::make_unique<kit::controllers::ArrayController>();
    artists->setEntityName("Artist");
    artists->setSortDescriptors({{"name", true}});
    artists->setManagedObjectContext(context.get());
}

// Members are destroyed in reverse order of declaration, so the controllers go before the context
// they point to.
BindFixture::~BindFixture() = default;

Object* BindFixture::work(const QString& title, qint64 year) {
    Object* made = context->insertNewObject("Work");
    made->setValue("title", title);
    // A year of 0 stands for none and leaves the attribute unset.
    if (year) made->setValue("year", year);
    works->rearrangeObjects();
    return made;
}

Object* BindFixture::artist(const QString& name) {
    Object* made = context->insertNewObject("Artist");
    made->setValue("name", name);
    artists->rearrangeObjects();
    return made;
}
