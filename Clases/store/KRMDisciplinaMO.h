#pragma once

#include "kit/data/Object.h"

// An art discipline.
class KRMDisciplinaMO : public kit::data::Object {};
