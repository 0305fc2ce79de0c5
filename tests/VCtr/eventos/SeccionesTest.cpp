/*
 * Checks what the user sees when a selected record may or may not be deleted. Duenos supplies a
 * context holding one owner and one item joined to it, with the owner selected in an array
 * controller, and Vista is a bare view controller to present from. The first test leaves the item
 * in place, so the deny rule refuses; the second deletes the item first, so nothing stands in the
 * way.
 */
#include "Answers.h"

#include "VCtr/Secciones.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/data/Model.h"
#include "kit/ui/ViewController.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Kind = testing_support::Answers::Step::Kind;

class Vista : public kit::ui::ViewController {
protected:
    QWidget* loadView() override { return new QWidget; }
};

// An owner whose items refuse its deletion, selected in a controller of owners.
struct Duenos {
    kit::data::Context context{kit::data::Model::fromJson(R"({"entities": [
        {"name": "Owner", "relationships": [{"name": "items", "destination": "Item", "inverse": "owner",
                                             "toMany": true, "deleteRule": "deny"}]},
        {"name": "Item", "relationships": [{"name": "owner", "destination": "Owner", "inverse": "items"}]}]})")};
    // Declared after the context it points to, so it is destroyed before it.
    kit::controllers::ArrayController duenos;
    kit::data::Object* dueno = nullptr;
    kit::data::Object* item = nullptr;

    Duenos() {
        duenos.setEntityName("Owner");
        duenos.setManagedObjectContext(&context);
        dueno = context.insertNewObject("Owner");
        item = context.insertNewObject("Item");
        item->setToOne("owner", dueno);
        duenos.setSelectedObjects({dueno});
    }
};

TEST(Secciones, ARefusedRemovalIsPresentedAndKeepsTheRecord) {
    Duenos d;
    Vista seccion;
    testing_support::Answers answers;
    // Queued before the removal, because the alert opens and wants its answer inside that call.
    answers.pressButton("OK");

    testing::internal::CaptureStdout();
    secciones::quitarElegidos(&d.duenos, "Remove Owner", &seccion);
    testing::internal::GetCapturedStdout();

    const auto alertas = answers.shown(Kind::Alert);
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas.front().message, "The record cannot be deleted.");
    EXPECT_TRUE(alertas.front().informative.contains("items")) << alertas.front().informative.toStdString();
    EXPECT_FALSE(d.dueno->isDeleted());
    // A refusal must also leave the owner listed in the controller.
    EXPECT_EQ(d.duenos.arrangedObjects(), kit::data::ObjectList{d.dueno});
}

TEST(Secciones, AnAcceptedRemovalShowsNothing) {
    Duenos d;
    ASSERT_TRUE(d.context.deleteObject(d.item));
    Vista seccion;
    // No answer is queued: this removal should ask nothing.
    testing_support::Answers answers;

    EXPECT_TRUE(secciones::quitarSeleccion(&d.duenos, &seccion));
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_TRUE(d.dueno->isDeleted());
}

} // namespace
