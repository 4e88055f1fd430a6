// Writes the seed corpus of the status panels fuzzer into the folder named by
// argv[1]: the demo data's four layouts, and one whose controls sit at the
// limits of the int range.
#include <string>
#include <vector>

#include "DemoGui.h"
#include "LayoutWriter.h"
#include "SeedCorpus.h"

namespace {

std::string StatusPanelLimits() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        int id = 0;
        const char* const tags[] = {"LBL_JOURNAL_DESC", "LBL_RECEIVED_DESC", "BTN_OK",   "LBL_BARKTEXT",
                                    "LBL_DESCRIPTION",  "LBL_ICON",          "BTN_QUIT", "LBL_NETSHIFT"};
        for (const char* tag : tags) {
            const bool low = (id & 1) != 0;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++,
                                   {low ? -2147483647 : 2147483000, low ? 2147483000 : -2147483647, 2147483647,
                                    low ? -2147483647 : 2147483647});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "fil", 2, 2147483647);
            qeltest::WriteGuiText(gff, c, "dialogfont16x16", "text", 0xFFFFFFFF, 18);
        }
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({demodata::DemoGuiLayoutBytes("statussummary_p"), demodata::DemoGuiLayoutBytes("barkbubble_p"),
                                demodata::DemoGuiLayoutBytes("areatrans_p"), demodata::DemoGuiLayoutBytes("gameover_p"),
                                StatusPanelLimits()},
                               ".gui"));
}
