// The end credits: one list over most of the screen whose prototype row is
// the credits' text label; and the "credits" table of their texts (two
// fading texts and the scrolling last one). The screen's click catcher is
// made from the same prototype and covers the whole screen above the list,
// so the prototype has no fill: the texts show through it.
#include "DemoGuiScreens.h"
#include "DemoSecondRoom.h"
#include "LayoutWriter.h"
#include "TwoDAWriter.h"

namespace demodata {

namespace {

// The credits' list: a dark fill of its own, drawn before the texts; its
// prototype row white text without a fill.
void CreditsList(CResGFF& gff, const CResList& controls, qeltest::GuiRect rect) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, "LB_CREDITS", 0, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 0, 4);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    CResStruct bar;
    gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
    qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, rect.height});
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, 4, "CONTROLTYPE");
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, 40});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
}

}  // namespace

std::string WriteCreditsLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CreditsList(gff, controls, {40, 40, 720, 520});
    });
}

std::vector<DemoModuleFile> CreditsFiles() {
    const uint32_t first = kCreditsText;
    return {{"override/credits.2da",
             qeltest::WriteTwoDAText(qeltest::NumberedTable(
                 {"Label", "Name"}, {{"Studio", std::to_string(first)},
                                     {"Team", std::to_string(first + 1)},
                                     {"Roll", std::to_string(first + 2)}}))}};
}

}  // namespace demodata
