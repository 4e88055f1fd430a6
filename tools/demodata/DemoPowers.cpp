#include "DemoPowers.h"

#include <string>

#include "TwoDAWriter.h"

namespace demodata {

std::vector<DemoModuleFile> DemoPowerFiles() {
    std::vector<DemoModuleFile> files;
    // Row 0, the demo's one power: a flare on one creature, free of cost.
    files.push_back(
        {"override/spells.2da",
         qeltest::WriteTwoDAText(qeltest::NumberedTable(
             {"Label", "Name", "SpellDesc", "UserType", "PsiPoints", "Range", "TargetType", "HostileSetting",
              "ImpactScript", "ConjTime", "CastTime", "CatchTime", "Inate"},
             {{"Demo_Flare", "0", "0", "1", "0", "L", "0x3f", "0", "demo_flare", "300", "300", "0", "1"}}))});
    return files;
}

}  // namespace demodata
