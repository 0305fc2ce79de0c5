#pragma once

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/data/Model.h"
#include "kit/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>

// A context of works by artists, and a controller of all the works sorted by title.
class BindFixture : public ::testing::Test {
protected:
    BindFixture();
    ~BindFixture() override;

    kit::data::Object* work(const QString& title, qint64 year = 0);
    kit::data::Object* artist(const QString& name);
    // Closes the undo group as the event loop does between two user actions.
    void endEvent() { undoManager->closeEventGroup(); }

    std::shared_ptr<const kit::data::Model> model;
    std::unique_ptr<kit::data::Context> context;
    kit::undo::UndoManager* undoManager = nullptr;
    std::unique_ptr<kit::controllers::ArrayController> works;
    std::unique_ptr<kit::controllers::ArrayController> artists;
};
