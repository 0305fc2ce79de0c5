#pragma once

#include "kit/controllers/ArrayController.h"

// The array controller of records that carry photo files: adding and deleting name their undo
// action after the record kind.
class KRMContrladorMatrizConFotos : public kit::controllers::ArrayController {
    Q_OBJECT
public:
    using ArrayController::ArrayController;
};
