#pragma once

#include "StudioModel.h"
#include "TempHome.h"

#include "kit/data/Context.h"

#include <gtest/gtest.h>

#include <memory>

namespace data_tests {

// The store of the case being run.
inline QString& storePath() {
    static QString path;
    return path;
}

// A home of its own for one case of a table, with the store in it.
struct CaseHome {
    CaseHome() { storePath() = home.path() + "/Quirelo.krmrdb"; }
    testing_support::TempHome home;
};

// A context of the studio's model on the case's store.
inline std::unique_ptr<kit::data::Context> openContext() {
    auto context = std::make_unique<kit::data::Context>(studioModel());
    kit::Error error;
    EXPECT_TRUE(context->addStore(storePath(), &error)) << error.description.toStdString();
    return context;
}

inline void save(kit::data::Context& context) {
    kit::Error error;
    ASSERT_TRUE(context.save(&error)) << error.description.toStdString() << error.reason.toStdString();
}

} // namespace data_tests
