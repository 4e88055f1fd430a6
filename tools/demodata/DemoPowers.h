#pragma once
// The demo's powers: the "spells" rule table, the impact scripts and what
// their effects show.
#include <string>
#include <vector>

#include "DemoModule.h"

namespace demodata {

// "override/spells.2da" and the powers' scripts and visual effects.
std::vector<DemoModuleFile> DemoPowerFiles();
// The row of the power a datapad casts to be read.
int DemoReadPower();
// The row of the power a lesson pad casts to teach its reader.
int DemoLessonPower();
// The rows of the powers the medical pack and the stim pack cast on their
// user.
int DemoHealPower();
int DemoQuickenPower();
// The module enter script's lines that give the entering player the demo's
// powers.
std::string DemoPowerGrants();

}  // namespace demodata
