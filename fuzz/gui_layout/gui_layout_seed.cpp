// Writes the seed corpus of the GUI layout fuzzer into the folder named by
// argv[1]: layouts of the fuzzed screen with borders, texts, links and
// parents, and one with IDs and extents at their limits.
#include <string>
#include <vector>

#include "LayoutWriter.h"
#include "SeedCorpus.h"

namespace {

using qeltest::AddGuiControl;

// Covers the two buttons and three labels of FuzzScreen; ValueControls covers the other five tags.
// Each AddGuiControl points c at the new control, so the writes that follow belong to that control
// and cannot be moved past the next AddGuiControl.
std::string Plain() {
    return qeltest::GuiLayoutBytes({100, 100, 600, 400}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        gff.WriteFieldFLOAT(&top, 0.5f, "ALPHA");
        qeltest::WriteGuiBorder(gff, top, "BORDER", "crn", "edg", "fil", 1);
        CResStruct c;
        AddGuiControl(gff, controls, &c, "BTN_OK", 0, {10, 10, 100, 30});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil");
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "crn", "edg", "", 2, 4);
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "OK");
        // The last two links lead to ID 1, BTN_CANCEL, whose first two lead back to ID 0, so moves
        // can go both ways. No control here has ID -1.
        qeltest::WriteGuiMoveTo(gff, c, -1, -1, 1, 1);
        AddGuiControl(gff, controls, &c, "BTN_CANCEL", 1, {120, 10, 100, 30});
        qeltest::WriteGuiMoveTo(gff, c, 0, 0, -1, -1);
        AddGuiControl(gff, controls, &c, "LBL_TITLE", 2, {10, 50, 300, 20});
        // Makes BTN_OK, which has ID 0, the parent of this label.
        gff.WriteFieldINT(&c, 0, "Obj_ParentID");
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "Title", 12);
        AddGuiControl(gff, controls, &c, "LBL_BAR", 3, {10, 80, 300, 10});
        // Only the fill texture is named, so this border comes without corners and edges.
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "fil", 0);
        AddGuiControl(gff, controls, &c, "LBL_HILIGHT", 4, {10, 100, 30, 30});
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "crn", "", "fil", 3);
    });
}

// Numbers at or beyond what a sensible layout holds: large and sparse IDs, a negative position, a
// huge width, and links and parents that lead nowhere.
std::string Limits() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        // The right edge is -5 + 2000000000 = 1999999995, still within int, but adding a second
        // such width would overflow.
        AddGuiControl(gff, controls, &c, "BTN_OK", 1023, {-5, -5, 2000000000, 7});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil", 0, 1);
        // The first two links lead back to BTN_OK itself, the third to BTN_CANCEL by its huge ID,
        // and the last to an ID that no control has.
        qeltest::WriteGuiMoveTo(gff, c, 1023, 1023, 2000000000, -7);
        AddGuiControl(gff, controls, &c, "BTN_CANCEL", 2000000000, {0, 0, 10, 10});
        gff.WriteFieldINT(&c, 1023, "Obj_ParentID");
        AddGuiControl(gff, controls, &c, "LBL_TITLE", 5, {0, 0, 10, 10});
        // No control has ID 4, so this parent cannot be found. The parent of BTN_CANCEL above,
        // 1023, does exist.
        gff.WriteFieldINT(&c, 4, "Obj_ParentID");
        qeltest::WriteGuiText(gff, c, "abcdefghijklmnop", "x", 0xFFFFFFFF, 63);
    });
}

// The screen's value controls: a list with its bar and prototype row, a
// slider, both progress bars and an edit box.
std::string ValueControls() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // These handles are reused: sub is first the scroll bar and then the prototype row, so the
        // bar's fields must all be written before sub is pointed at PROTOITEM.
        CResStruct c, sub, image;
        AddGuiControl(gff, controls, &c, "LB_LIST", 0, {100, 100, 216, 200});
        gff.WriteFieldINT(&c, 3, "PADDING");
        gff.WriteFieldBYTE(&c, 1, "LOOPING");
        gff.WriteFieldBYTE(&c, 0, "LEFTSCROLLBAR");
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil");
        // The bar is a struct nested in the list's own struct, not an entry of the controls list,
        // so it has no tag or ID here.
        gff.AddStructToStruct(&sub, &c, "SCROLLBAR", 0);
        qeltest::WriteGuiExtent(gff, sub, {0, 0, 16, 200});
        qeltest::WriteGuiBorder(gff, sub, "BORDER", "", "", "fil");
        gff.AddStructToStruct(&image, &sub, "DIR", 0);
        gff.WriteFieldCResRef(&image, CResRef("crn"), "IMAGE");
        gff.AddStructToStruct(&image, &sub, "THUMB", 0);
        gff.WriteFieldCResRef(&image, CResRef("fil"), "IMAGE");
        // The current value 3 and the 5 visible add up to exactly the maximum of 8.
        gff.WriteFieldINT(&sub, 8, "MAXVALUE");
        gff.WriteFieldINT(&sub, 3, "CURVALUE");
        gff.WriteFieldINT(&sub, 5, "VISIBLEVALUE");
        gff.WriteFieldBYTE(&sub, 1, "DRAWMODE");
        gff.AddStructToStruct(&sub, &c, "PROTOITEM", 0);
        gff.WriteFieldINT(&sub, 6, "CONTROLTYPE");
        // The fuzzer makes its rows as tall as the prototype, so this gives rows of 24 instead of
        // its fallback of 20. Five of them take 120 of the list's 200.
        qeltest::WriteGuiExtent(gff, sub, {0, 0, 200, 24});
        qeltest::WriteGuiText(gff, sub, "fnt_d16x16", "row");
        AddGuiControl(gff, controls, &c, "SLD_VALUE", 1, {100, 320, 200, 12});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "fil");
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "edg");
        gff.AddStructToStruct(&image, &c, "THUMB", 0);
        gff.WriteFieldCResRef(&image, CResRef("crn"), "IMAGE");
        gff.WriteFieldINT(&c, 10, "MAXVALUE");
        gff.WriteFieldINT(&c, 4, "CURVALUE");
        AddGuiControl(gff, controls, &c, "PB_BAR", 2, {100, 340, 200, 12});
        qeltest::WriteGuiBorder(gff, c, "PROGRESS", "", "", "fil");
        // A quarter full; the fuzzer later sets the bar to half its maximum, 50.
        gff.WriteFieldINT(&c, 100, "MAXVALUE");
        gff.WriteFieldINT(&c, 25, "CURVALUE");
        gff.WriteFieldBYTE(&c, 0, "STARTFROMLEFT");
        AddGuiControl(gff, controls, &c, "PB_REVEAL", 3, {100, 360, 12, 200});
        qeltest::WriteGuiBorder(gff, c, "PROGRESS", "", "", "fil");
        // A share that gives no whole number along either side: 200 * 3 / 7 is about 85.7 and 12 *
        // 3 / 7 about 5.1.
        gff.WriteFieldINT(&c, 7, "MAXVALUE");
        gff.WriteFieldINT(&c, 3, "CURVALUE");
        AddGuiControl(gff, controls, &c, "EDT_NAME", 4, {320, 320, 200, 20});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil");
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds({Plain(), Limits(), ValueControls()}, ".gui"));
}
