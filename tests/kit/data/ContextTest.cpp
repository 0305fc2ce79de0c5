/*
 * Exercises a data context from insertion to reload: undo and redo, delete rules, fetching with
 * unsaved changes, editors and a replaced undo manager. Most tests build a small graph, save it,
 * clear the undo stack so that only the tested step can be undone, and then act. Results are
 * checked twice, on the live objects and in a second context opened on the same store file. A call
 * to endEvent() closes the current undo group, so where it stands decides what one undo takes
 * back.
 */
#include "StudioModel.h"
#include "TempHome.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDateTime>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using kit::data::Context;
using kit::data::FetchRequest;
using kit::data::Object;
using kit::data::ObjectList;
using kit::data::Predicate;
using kit::undo::UndoManager;

namespace {

// The payments' record class, counting its hooks.
class CountedPayment : public Object {
public:
    // The counters are shared by all payments in the process and are not reset, so tests note a
    // value first and check the difference.
    static inline int inserted = 0;
    static inline int fetched = 0;
    static inline int prepared = 0;
    void awakeFromInsert() override {
        ++inserted;
        // A fixed moment set only by the insert hook. After a redo it can come only from the
        // restored values, since the hook must not run again.
        setValue("fecha", QDateTime::fromMSecsSinceEpoch(1700000000000));
    }
    void awakeFromFetch() override { ++fetched; }
    void prepareForDeletion() override { ++prepared; }
};

// Initialising this constant runs the registration before the tests start, so payments are created
// as the counting class from the first context on. The value itself carries no information.
const bool paymentRegistered = [] {
    kit::data::ObjectFactory::registerClass("KRMPagoMO", [] { return new CountedPayment; });
    return true;
}();

// The path stays the same while the current home does, so a second openStore() in a test reads
// what the first context saved.
QString storePath() {
    return testing_support::currentHome().path() + "/Quirelo.krmrdb";
}

std::unique_ptr<Context> openStore() {
    auto context = std::make_unique<Context>(data_tests::studioModel());
    kit::Error error;
    // EXPECT is used because an ASSERT cannot return from a function with a result. The test goes
    // on and reports the store's error.
    EXPECT_TRUE(context->addStore(storePath(), &error)) << qPrintable(error.description + " " + error.reason);
    return context;
}

// Whatever was registered since the last call becomes one undo step.
void endEvent(Context& context) {
    context.undoManager()->closeEventGroup();
}

void saveOrFail(Context& context) {
    kit::Error error;
    ASSERT_TRUE(context.save(&error)) << qPrintable(error.description + " " + error.reason);
}

Object* only(Context& context, const char* entity) {
    const QList<Object*> objects = context.objects(entity);
    EXPECT_EQ(objects.size(), 1) << entity;
    // Gives null when there are no objects, after the size check has already reported the failure.
    return objects.value(0);
}

// Returns the first object with that name, or null if there is none.
Object* named(Context& context, const char* entity, const QString& name) {
    for (Object* object : context.objects(entity))
        if (object->value("nombre") == name) return object;
    return nullptr;
}

// Collects the objects from all signals into one list for each kind, so the number of signals does
// not matter but an object announced twice would show in the size.
struct GraphSignals {
    explicit GraphSignals(Context& context) {
        QObject::connect(&context, &Context::objectsInserted,
                         [this](const QList<Object*>& o) { inserted << o; });
        QObject::connect(&context, &Context::objectsDeleted,
                         [this](const QList<Object*>& o) { deleted << o; });
    }
    QList<Object*> inserted;
    QList<Object*> deleted;
};

TEST(ContextUndo, TakesBackAnInsertionAndRedoBringsTheSameObjects) {
    auto context = openStore();
    UndoManager* undo = context->undoManager();
    Object* cash = context->insertNewObject("Tipo_pago");
    cash->setValue("nombre", "Cash");
    endEvent(*context);
    saveOrFail(*context);
    // The payment type is saved and its undo step dropped, so a single undo takes back the sale
    // and leaves Cash in place.
    undo->removeAllActions();
    const int awakened = CountedPayment::inserted;
    GraphSignals graph(*context);

    Object* sale = context->insertNewObject("Operacion_enc");
    Object* line = context->insertNewObject("Operacion_det");
    line->setToOne("operacion_enc_rel", sale);
    Object* payment = context->insertNewObject("Pagos");
    payment->setToOne("operacion_enc_rel", sale);
    payment->setToOne("tipo_pago_rel", cash);
    // Named before the group is closed, so the name belongs to the step holding the sale, its line
    // and its payment.
    undo->setActionName("Add Sale");
    endEvent(*context);
    EXPECT_EQ(undo->undoMenuItemTitle(), "Undo Add Sale");
    EXPECT_EQ(CountedPayment::inserted, awakened + 1);
    EXPECT_EQ(graph.inserted, (QList<Object*>{sale, line, payment}));

    undo->undo();
    EXPECT_TRUE(context->objects("Operacion_enc").isEmpty());
    EXPECT_TRUE(context->objects("Pagos").isEmpty());
    EXPECT_TRUE(sale->isDeleted() && line->isDeleted() && payment->isDeleted());
    // Cash was not inserted in this step and survives, but its inverse list must lose the payment.
    EXPECT_TRUE(cash->toMany("pagos_rel").isEmpty());
    // Compared as sets because undo may remove the objects in another order than they were
    // inserted.
    EXPECT_EQ(QSet<Object*>(graph.deleted.begin(), graph.deleted.end()),
              (QSet<Object*>{sale, line, payment}));
    // Undoing insertions that were not saved leaves nothing to write, so the context counts as
    // unchanged again.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(undo->redoMenuItemTitle(), "Redo Add Sale");

    graph.inserted.clear();
    undo->redo();
    // Pointers are compared: redo has to revive the same objects and not make copies, or pointers
    // held elsewhere would refer to dead records.
    EXPECT_EQ(context->objects("Operacion_enc"), QList<Object*>{sale});
    EXPECT_EQ(sale->toMany("operacion_det_rel"), ObjectList{line});
    EXPECT_EQ(cash->toMany("pagos_rel"), ObjectList{payment});
    EXPECT_EQ(payment->value("fecha"), QDateTime::fromMSecsSinceEpoch(1700000000000));
    EXPECT_EQ(CountedPayment::inserted, awakened + 1); // not run again on redo
    EXPECT_EQ(QSet<Object*>(graph.inserted.begin(), graph.inserted.end()),
              (QSet<Object*>{sale, line, payment}));
    saveOrFail(*context);
    // The context is destroyed before the file is opened again, so the following checks can rely
    // only on what was saved.
    context.reset();

    // Read before opening, so fetch hooks are counted whether they run while the store is added or
    // later.
    const int fetched = CountedPayment::fetched;
    auto reopened = openStore();
    Object* loadedSale = only(*reopened, "Operacion_enc");
    Object* loadedPayment = only(*reopened, "Pagos");
    EXPECT_EQ(loadedSale->toMany("operacion_det_rel").size(), 1);
    EXPECT_EQ(loadedPayment->toOne("tipo_pago_rel"), named(*reopened, "Tipo_pago", "Cash"));
    EXPECT_EQ(CountedPayment::fetched, fetched + 1);
    EXPECT_EQ(CountedPayment::inserted, awakened + 1); // nor on load
}

TEST(ContextUndo, UndoesAnEventAtOnceAndSavesWhatUndoLeaves) {
    auto context = openStore();
    UndoManager* undo = context->undoManager();
    Object* ana = context->insertNewObject("Contactos");
    ana->setValue("nombre", "Ana");
    Object* eva = context->insertNewObject("Contactos");
    eva->setValue("nombre", "Eva");
    Object* artwork = context->insertNewObject("Obras");
    artwork->setValue("nombre", "Old");
    artwork->setValue("precio", 100);
    artwork->setToOne("autor_rel", ana);
    endEvent(*context);
    saveOrFail(*context);
    undo->removeAllActions();

    // The edits, the new author and the new collection form the first step, and the number of
    // copies forms the second. Two undos must therefore take them back in reverse.
    artwork->setValue("nombre", "New");
    artwork->setValue("precio", 250.5);
    artwork->setToOne("autor_rel", eva);
    Object* collection = context->insertNewObject("Colecciones");
    collection->setValue("nombre", "Blue");
    // Added from the collection's side. The artwork's own link is set through the inverse, which
    // the undo checks below rely on.
    collection->addToMany("obras_rel", artwork);
    endEvent(*context);
    artwork->setValue("copias", 3);
    endEvent(*context);

    // Only the number of copies goes. It returns to unset, not to zero, and the new name stays.
    undo->undo();
    EXPECT_FALSE(artwork->value("copias").isValid());
    EXPECT_EQ(artwork->value("nombre"), "New");
    undo->undo();
    EXPECT_EQ(artwork->value("nombre"), "Old");
    EXPECT_EQ(artwork->value("precio"), 100.0);
    EXPECT_EQ(artwork->toOne("autor_rel"), ana);
    // Both ends of the relationship are checked: the artwork is back in Ana's list and gone from
    // Eva's.
    EXPECT_EQ(ana->toMany("autoria_rel"), ObjectList{artwork});
    EXPECT_TRUE(eva->toMany("autoria_rel").isEmpty());
    EXPECT_TRUE(context->objects("Colecciones").isEmpty());
    EXPECT_EQ(artwork->toOne("coleccion_rel"), nullptr);
    EXPECT_FALSE(context->hasChanges()); // everything is as saved
    saveOrFail(*context);
    {
        // This second context lives only in the inner block, so it is closed before the redo and
        // the next save.
        auto reopened = openStore();
        Object* loaded = only(*reopened, "Obras");
        EXPECT_EQ(loaded->value("nombre"), "Old");
        EXPECT_EQ(loaded->valueForKeyPath("autor_rel.nombre"), "Ana");
        EXPECT_TRUE(reopened->objects("Colecciones").isEmpty());
    }

    // The first redo restores the edits and the collection, the second the number of copies. The
    // save then has to write both.
    undo->redo();
    undo->redo();
    EXPECT_EQ(artwork->value("copias"), QVariant::fromValue(qint64(3)));
    saveOrFail(*context);
    auto reopened = openStore();
    Object* loaded = only(*reopened, "Obras");
    EXPECT_EQ(loaded->value("nombre"), "New");
    EXPECT_EQ(loaded->value("precio"), 250.5);
    EXPECT_EQ(loaded->value("copias"), QVariant::fromValue(qint64(3)));
    EXPECT_EQ(loaded->valueForKeyPath("autor_rel.nombre"), "Eva");
    EXPECT_EQ(loaded->valueForKeyPath("coleccion_rel.nombre"), "Blue");
}

TEST(ContextUndo, StepsOfTheSameEventRunWithTheRestoredValues) {
    Context context(data_tests::studioModel());
    UndoManager* undo = context.undoManager();
    Object* line = context.insertNewObject("Operacion_det");
    endEvent(context);
    undo->removeAllActions();

    // A refresh step, registered right after the change, that registers itself again when run.
    QVariantList seen;
    // Registering itself while it runs puts the step on the opposite stack, so it takes part in
    // each later undo and redo.
    std::function<void()> refresh = [&] {
        seen << line->value("cantidad");
        undo->registerUndo(line, refresh);
    };
    line->setValue("cantidad", 3.0);
    // Registered after the change, so plain reverse order would run it first on undo, while the
    // quantity is still 3.0. The test demands that values are restored before such steps run.
    undo->registerUndo(line, refresh);
    endEvent(context);

    undo->undo();
    // On undo the step sees the unset value, on redo 3.0, and on the second undo the unset value
    // again, which makes three entries in all.
    EXPECT_EQ(seen, QVariantList{QVariant()});
    undo->redo();
    EXPECT_EQ(seen, (QVariantList{QVariant(), 3.0}));
    undo->undo();
    EXPECT_EQ(seen, (QVariantList{QVariant(), 3.0, QVariant()}));
}

TEST(ContextDelete, ADocumentTakesItsLinesAndUndoBringsThemBack) {
    auto context = openStore();
    UndoManager* undo = context->undoManager();
    Object* cash = context->insertNewObject("Tipo_pago");
    Object* artwork = context->insertNewObject("Obras");
    Object* sale = context->insertNewObject("Operacion_enc");
    ObjectList lines;
    for (int i = 0; i < 2; ++i) {
        Object* line = context->insertNewObject("Operacion_det");
        line->setToOne("operacion_enc_rel", sale);
        line->setToOne("obra_rel", artwork);
        lines << line;
    }
    Object* tax = context->insertNewObject("Impuestos");
    tax->setToOne("operacion_enc_rel", sale);
    Object* payment = context->insertNewObject("Pagos");
    payment->setToOne("operacion_enc_rel", sale);
    payment->setToOne("tipo_pago_rel", cash);
    endEvent(*context);
    saveOrFail(*context);
    undo->removeAllActions();
    // Taken before the deletion, since earlier tests may have raised the counter.
    const int prepared = CountedPayment::prepared;
    GraphSignals graph(*context);

    context->deleteObject(sale);
    undo->setActionName("Delete Sale");
    endEvent(*context);
    EXPECT_TRUE(sale->isDeleted() && lines[0]->isDeleted() && lines[1]->isDeleted() && tax->isDeleted() &&
                payment->isDeleted());
    // Only the payment is of the counting class, so one call shows that the hook also runs for
    // records deleted through the sale.
    EXPECT_EQ(CountedPayment::prepared, prepared + 1);
    // One sale, two lines, one tax and one payment make 5. The artwork and the payment type are
    // merely unlinked.
    EXPECT_EQ(graph.deleted.size(), 5);
    EXPECT_TRUE(artwork->toMany("operacion_det_rel").isEmpty());
    EXPECT_TRUE(cash->toMany("pagos_rel").isEmpty());
    EXPECT_FALSE(cash->isDeleted());
    EXPECT_EQ(context->deletedObjects().size(), 5);
    // The deletion is written to the file before it is undone, so the undo below has to bring back
    // records whose rows are already gone.
    saveOrFail(*context);
    {
        auto reopened = openStore();
        for (const char* entity : {"Operacion_enc", "Operacion_det", "Impuestos", "Pagos"})
            EXPECT_TRUE(reopened->objects(entity).isEmpty()) << entity;
        EXPECT_EQ(reopened->objects("Tipo_pago").size(), 1);
        EXPECT_EQ(reopened->objects("Obras").size(), 1);
    }

    // Saving must leave the undo stack alone, or the deletion could no longer be taken back.
    EXPECT_EQ(undo->undoActionName(), "Delete Sale");
    undo->undo();
    EXPECT_FALSE(sale->isDeleted() || payment->isDeleted());
    const ObjectList restored = sale->toMany("operacion_det_rel");
    // The same objects must return, but their order in the relationship is not part of the check.
    EXPECT_EQ(QSet<Object*>(restored.begin(), restored.end()), QSet<Object*>(lines.begin(), lines.end()));
    EXPECT_EQ(artwork->toMany("operacion_det_rel").size(), 2);
    EXPECT_EQ(payment->toOne("tipo_pago_rel"), cash);
    EXPECT_EQ(tax->toOne("operacion_enc_rel"), sale);
    saveOrFail(*context);
    {
        auto reopened = openStore();
        Object* loadedSale = only(*reopened, "Operacion_enc");
        EXPECT_EQ(loadedSale->toMany("operacion_det_rel").size(), 2);
        EXPECT_EQ(loadedSale->toMany("impuestos_rel").size(), 1);
        // A key path through a to-many relationship gives a list, here with one entry for the
        // single payment.
        EXPECT_EQ(loadedSale->valueForKeyPath("pagos_rel.tipo_pago_rel").toList().size(), 1);
        EXPECT_EQ(only(*reopened, "Obras")->toMany("operacion_det_rel").size(), 2);
    }

    undo->redo();
    EXPECT_TRUE(sale->isDeleted() && payment->isDeleted());
    saveOrFail(*context);
    auto reopened = openStore();
    EXPECT_TRUE(reopened->objects("Operacion_det").isEmpty());
    EXPECT_TRUE(reopened->objects("Pagos").isEmpty());
}

TEST(ContextDelete, NullifiesWhatOutlivesTheDeletedRecord) {
    auto context = openStore();
    Object* cash = context->insertNewObject("Tipo_pago");
    Object* payment = context->insertNewObject("Pagos");
    payment->setToOne("tipo_pago_rel", cash);
    Object* sale = context->insertNewObject("Operacion_enc");
    // The payment hangs from two records. Deleting the payment type must clear that link only and
    // leave the sale's intact.
    sale->addToMany("pagos_rel", payment);
    Object* author = context->insertNewObject("Contactos");
    Object* artwork = context->insertNewObject("Obras");
    artwork->setToOne("autor_rel", author);
    Object* show = context->insertNewObject("Muestras_enc");
    Object* photo = context->insertNewObject("Fotos_varias");
    show->addToMany("fotosVarias_rel", photo); // one-sided: the photo knows nothing of it
    saveOrFail(*context);

    context->deleteObject(cash);
    context->deleteObject(author);
    // The photo has no inverse leading to the show, so the context has to find the holder by other
    // means and remove the entry.
    context->deleteObject(photo);
    // These checks come before any save or closed event, so links must already be cleared when
    // deleteObject() returns.
    EXPECT_FALSE(payment->isDeleted());
    EXPECT_EQ(payment->toOne("tipo_pago_rel"), nullptr);
    EXPECT_EQ(sale->toMany("pagos_rel"), ObjectList{payment});
    EXPECT_FALSE(artwork->isDeleted());
    EXPECT_EQ(artwork->toOne("autor_rel"), nullptr);
    EXPECT_TRUE(show->toMany("fotosVarias_rel").isEmpty());
    saveOrFail(*context);

    // The cleared links must also reach the file: a stale reference would show up here after
    // loading.
    auto reopened = openStore();
    Object* loaded = only(*reopened, "Pagos");
    EXPECT_EQ(loaded->toOne("tipo_pago_rel"), nullptr);
    EXPECT_EQ(loaded->toOne("operacion_enc_rel"), only(*reopened, "Operacion_enc"));
    EXPECT_EQ(only(*reopened, "Obras")->toOne("autor_rel"), nullptr);
    EXPECT_TRUE(only(*reopened, "Muestras_enc")->toMany("fotosVarias_rel").isEmpty());
}

TEST(ContextDelete, DenyRefusesWhileTheRelationshipHoldsSomething) {
    // A small model of its own supplies the deny rule. Owner refuses deletion while items holds
    // something, and Item states no delete rule.
    Context context(data_tests::modelFromJson(R"({"entities": [
        {"name": "Owner", "relationships": [{"name": "items", "destination": "Item", "inverse": "owner",
                                             "toMany": true, "deleteRule": "deny"}]},
        {"name": "Item", "relationships": [{"name": "owner", "destination": "Owner", "inverse": "items"}]}]})"));
    Object* owner = context.insertNewObject("Owner");
    Object* item = context.insertNewObject("Item");
    item->setToOne("owner", owner);

    // Standard output is captured to check that a refusal writes exactly one line, counted by its
    // newline.
    testing::internal::CaptureStdout();
    kit::Error error;
    EXPECT_FALSE(context.deleteObject(owner, &error));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(error.code, Context::DeleteDenied);
    EXPECT_TRUE(error.reason.contains("items")) << error.reason.toStdString();
    // A refused deletion must change nothing: the owner is alive and the item still points to it.
    EXPECT_FALSE(owner->isDeleted());
    EXPECT_EQ(item->toOne("owner"), owner);

    // Deleting the item empties the relationship at once, so the owner can follow without a save
    // in between.
    EXPECT_TRUE(context.deleteObject(item));
    EXPECT_TRUE(context.deleteObject(owner));
    EXPECT_TRUE(owner->isDeleted());
    EXPECT_FALSE(context.deleteObject(owner)); // gone already
}

TEST(ContextFetch, SeesPendingInsertsAndHidesDeletedObjects) {
    auto context = openStore();
    for (const char* name : {"Beatriz", "ana", "Carla"})
        context->insertNewObject("Contactos")->setValue("nombre", name);
    saveOrFail(*context);
    // Left unsaved, like the deletion below. The file still holds Beatriz, ana and Carla, and the
    // fetch has to combine it with both changes.
    context->insertNewObject("Contactos")->setValue("nombre", "Alba");
    context->deleteObject(named(*context, "Contactos", "Carla"));

    FetchRequest request;
    request.entityName = "Contactos";
    // Carla is named in the predicate on purpose: her saved row matches, so only her pending
    // deletion can keep her out of the result.
    request.predicate = Predicate::parse("nombre beginswith[c] %@ or nombre == %@", {"a", "Carla"});
    request.sortDescriptors = {{"nombre", true}};
    const auto names = [&](const QList<Object*>& objects) {
        QStringList result;
        for (Object* object : objects)
            result << object->value("nombre").toString();
        return result;
    };
    // The [c] option ignores case, so both ana and the unsaved Alba match, while Beatriz does not.
    EXPECT_EQ(names(context->fetch(request)), (QStringList{"Alba", "ana"}));
    // The limit must apply after unsaved objects are merged and sorted. Applied to the saved rows
    // alone, it could give ana in place of Alba.
    request.fetchLimit = 1;
    EXPECT_EQ(names(context->fetch(request)), QStringList{"Alba"});
    // Three remain: Beatriz, ana and Alba.
    EXPECT_EQ(context->objects("Contactos").size(), 3);

    kit::Error error;
    request.entityName = "Nadie";
    EXPECT_TRUE(context->fetch(request, &error).isEmpty());
    EXPECT_EQ(error.code, Context::UnknownEntity);
    request.entityName = "Contactos";
    // The incomplete text is accepted when the predicate is built, and the failure is reported by
    // the fetch, as an empty result with its own code.
    request.predicate = Predicate::parse("nombre ==");
    EXPECT_TRUE(context->fetch(request, &error).isEmpty());
    EXPECT_EQ(error.code, Context::InvalidPredicate);
}

TEST(ContextEditing, CommitEditingAsksEveryEditor) {
    struct FakeEditor : kit::data::Editor {
        bool accepts = true;
        int asked = 0;
        Context* context = nullptr;
        bool commitEditing() override {
            ++asked;
            // The editor signs off while the context is still asking its editors, so the context
            // has to cope with its list changing during the round.
            context->objectDidEndEditing(this); // committing ends the edit
            return accepts;
        }
    };
    Context context(data_tests::studioModel());
    FakeEditor good, bad;
    good.context = bad.context = &context;
    bad.accepts = false;
    // The refusing editor is registered first, so a round that stopped at the first refusal would
    // leave the other one unasked.
    context.objectDidBeginEditing(&bad);
    context.objectDidBeginEditing(&good);
    EXPECT_FALSE(context.commitEditing());
    EXPECT_EQ(bad.asked, 1);
    EXPECT_EQ(good.asked, 1);
    // With no editor left there is nothing to refuse, so the result is true even though one editor
    // would still say no.
    EXPECT_TRUE(context.commitEditing()); // both have ended editing
}

TEST(ContextUndo, FollowsTheManagerItIsGiven) {
    Context context(data_tests::studioModel());
    // A QPointer shows whether the context's own manager is destroyed when another takes its
    // place.
    QPointer<UndoManager> first = context.undoManager();
    ASSERT_TRUE(first);
    auto* second = new UndoManager;
    context.setUndoManager(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(context.undoManager(), second);

    second->disableUndoRegistration();
    // Changes made while registration is off leave no step behind, so closing the group gives
    // nothing to undo.
    context.insertNewObject("Obras")->setValue("nombre", "Quiet");
    second->enableUndoRegistration();
    second->closeEventGroup();
    EXPECT_FALSE(second->canUndo());

    // The same kind of insertion with registration on does give an undo step, which shows that the
    // context records into the second manager.
    Object* artwork = context.insertNewObject("Obras");
    second->closeEventGroup();
    EXPECT_TRUE(second->canUndo());
    context.setUndoManager(nullptr);
    artwork->setValue("nombre", "Unrecorded"); // no manager: nothing to register with
    EXPECT_EQ(artwork->value("nombre"), "Unrecorded");
}

} // namespace
