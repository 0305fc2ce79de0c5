#pragma once

#include "kit/data/Object.h"

// A payment type.
class KRMTipoPagoMO : public kit::data::Object {};
