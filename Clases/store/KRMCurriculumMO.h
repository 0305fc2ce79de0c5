#pragma once

#include "kit/data/Object.h"

// One entry of a contact's CV.
class KRMCurriculumMO : public kit::data::Object {};
