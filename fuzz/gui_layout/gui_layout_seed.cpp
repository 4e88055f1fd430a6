// Writes the seed corpus of the GUI layout fuzzer into the folder named by
// argv[1]: layouts of the fuzzed screen with borders, texts, links and
// parents, and one with IDs and extents at their limits.
#include <string>
#include <vector>

#include "LayoutWriter.h"
#include "SeedCorpus.h"

namespace {

using qeltest::AddGuiControl;

std::string Plain() {
    return qeltest::GuiLayoutBytes({100, 100, 600, 400}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        gff.WriteFieldFLOAT(&top, 0.5f, "ALPHA");
        qeltest::WriteGuiBorder(gff, top, "BORDER", "crn", "edg", "fil", 1);
        CResStruct c;
        AddGuiControl(gff, controls, &c, "BTN_OK", 0, {10, 10, 100, 30});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil");
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "crn", "edg", "", 2, 4);
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "OK");
        qeltest::WriteGuiMoveTo(gff, c, -1, -1, 1, 1);
        AddGuiControl(gff, controls, &c, "BTN_CANCEL", 1, {120, 10, 100, 30});
        qeltest::WriteGuiMoveTo(gff, c, 0, 0, -1, -1);
        AddGuiControl(gff, controls, &c, "LBL_TITLE", 2, {10, 50, 300, 20});
        gff.WriteFieldINT(&c, 0, "Obj_ParentID");
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "Title", 12);
        AddGuiControl(gff, controls, &c, "LBL_BAR", 3, {10, 80, 300, 10});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "fil", 0);
        AddGuiControl(gff, controls, &c, "LBL_HILIGHT", 4, {10, 100, 30, 30});
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "crn", "", "fil", 3);
    });
}

std::string Limits() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        AddGuiControl(gff, controls, &c, "BTN_OK", 1023, {-5, -5, 2000000000, 7});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil", 0, 1);
        qeltest::WriteGuiMoveTo(gff, c, 1023, 1023, 2000000000, -7);
        AddGuiControl(gff, controls, &c, "BTN_CANCEL", 2000000000, {0, 0, 10, 10});
        gff.WriteFieldINT(&c, 1023, "Obj_ParentID");
        AddGuiControl(gff, controls, &c, "LBL_TITLE", 5, {0, 0, 10, 10});
        gff.WriteFieldINT(&c, 4, "Obj_ParentID");
        qeltest::WriteGuiText(gff, c, "abcdefghijklmnop", "x", 0xFFFFFFFF, 63);
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds({Plain(), Limits()}, ".gui"));
}
