#pragma once

#include "kit/data/Object.h"

// A freight carrier.
class KRMFleteMO : public kit::data::Object {};
