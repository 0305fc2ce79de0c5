#pragma once

#include "kit/data/Object.h"

// A tax type. Its "default" flag is read and written by key only.
class KRMTipoImpuestoMO : public kit::data::Object {};
