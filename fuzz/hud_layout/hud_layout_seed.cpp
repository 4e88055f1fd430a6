// Writes the seed corpus of the HUD layout fuzzer into the folder named by
// argv[1]: the demo data's HUD layout, and one whose backgrounds, map and
// description sit at the limits of the int range.
#include <string>
#include <vector>

#include "DemoGui.h"
#include "LayoutWriter.h"
#include "SeedCorpus.h"

namespace {

std::string HudLimits() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        int id = 0;
        const char* const tags[] = {"LBL_MENUBG", "LBL_ARROW_MARGIN", "TB_PAUSE",  "LBL_MAPVIEW",    "LBL_ARROW",
                                    "LBL_CHAR1",  "LBL_CMBTEFCTINC1", "BTN_EQU",   "LBL_ACTIONDESC", "LBL_CMBTEFCTRED1"};
        for (const char* tag : tags) {
            const bool low = (id & 1) != 0;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++,
                                   {low ? -2147483647 : 2147483000, low ? 2147483000 : -2147483647, 2147483647,
                                    low ? -2147483647 : 2147483647});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "fil", 2);
        }
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv, qeltest::NumberedSeeds({demodata::DemoGuiLayoutBytes("mipc28x6_p"), HudLimits()}, ".gui"));
}
