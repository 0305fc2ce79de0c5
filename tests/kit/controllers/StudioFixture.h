#pragma once

#include "kit/data/Context.h"
#include "kit/data/Model.h"
#include "kit/data/Object.h"
#include "kit/undo/UndoManager.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A small model of collections holding works by artists, in a context without a store file and with
// an undo manager. Works are of a record class with a derived "label" (from "title" and "year") and
// an in-memory "version".
class StudioFixture : public ::testing::Test {
protected:
    StudioFixture();

    kit::data::Object* work(const QString& title, qint64 year = 0, kit::data::Object* collection = nullptr);
    kit::data::Object* collection(const QString& name);
    kit::data::Object* artist(const QString& name);
    // The titles (or names) of the objects, in order.
    static QStringList names(const kit::data::ObjectList& objects);
    // What the end of one user action does: pending changes registered, the undo group closed.
    void endEvent();

    std::shared_ptr<const kit::data::Model> model;
    std::unique_ptr<kit::data::Context> context;
    kit::undo::UndoManager* undoManager = nullptr;
};
