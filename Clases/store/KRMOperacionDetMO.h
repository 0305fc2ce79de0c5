#pragma once

#include "kit/data/Object.h"

// One line of a sale document.
class KRMOperacionDetMO : public kit::data::Object {};
