/*
 * Gives the tests their data models and ends the whole process, with the error on stderr, when one
 * does not load, so a caller never gets null. The program's own model is loaded on the first call
 * and shared from then on, while a JSON model is built afresh on each call.
 */
#include "StudioModel.h"

#include <cstdio>
#include <cstdlib>

namespace data_tests {

namespace {

std::shared_ptr<const kit::data::Model> loadedOrAbort(std::shared_ptr<const kit::data::Model> model,
                                                      const kit::Error& error) {
    if (!model) {
        std::fprintf(stderr, "model: %s %s\n", qPrintable(error.description), qPrintable(error.reason));
        std::abort();
    }
    return model;
}

} // namespace

std::shared_ptr<const kit::data::Model> studioModel() {
    static std::shared_ptr<const kit::data::Model> model = [] {
        kit::Error error;
        auto loaded = kit::data::Model::load(QStringLiteral(QUIRELO_DATA_MODEL), &error);
        return loadedOrAbort(loaded, error);
    }();
    return model;
}

std::shared_ptr<const kit::data::Model> modelFromJson(const char* json) {
    kit::Error error;
    auto model = kit::data::Model::fromJson(QByteArray(json), &error);
    return loadedOrAbort(model, error);
}

} // namespace data_tests
