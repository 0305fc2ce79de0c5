#pragma once

#include "kit/data/Object.h"

// A guest of an exhibition.
class KRMMuestraDetInvitadoMO : public kit::data::Object {};
