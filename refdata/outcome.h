#pragma once

#include "platform/outcome.h"

namespace lum::refdata {

// The maintenance windows' checks and stores end with the program's one
// result type.
using lum::Outcome;
using lum::showOutcome;

} // namespace lum::refdata
