#pragma once

#include "kit/data/Object.h"

// A record of the model that the program itself neither makes nor reads.
class KRMVivoMO : public kit::data::Object {};
