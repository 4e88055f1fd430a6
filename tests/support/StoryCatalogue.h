#pragma once
#include "TwoDAWriter.h"

namespace qeltest {

// A global-variable catalogue ("globalcat": Name, Type) declaring the story
// numbers the engine itself reads and sets.
TwoDATable EngineGlobalCatalogue();

}  // namespace qeltest
