#pragma once

#include "kit/data/Model.h"

#include <memory>

namespace data_tests {

// The program's own data model, read from the source tree.
std::shared_ptr<const kit::data::Model> studioModel();

// A model made from JSON in a test; fails the test when it does not load.
std::shared_ptr<const kit::data::Model> modelFromJson(const char* json);

} // namespace data_tests
