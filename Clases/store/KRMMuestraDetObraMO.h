#pragma once

#include "kit/data/Object.h"

// An artwork shown in an exhibition.
class KRMMuestraDetObraMO : public kit::data::Object {};
