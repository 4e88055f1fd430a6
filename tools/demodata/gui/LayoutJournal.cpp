// The journal screen: the quest list on the left, the description list on
// the right, the swap and exit buttons, the three sort buttons, the
// messages button and the frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteJournalLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        {
            CResStruct c;
            // Under the top menu's tabs, right of its name.
            qeltest::AddGuiControl(gff, controls, &c, "LBL_TITLE", id++, {420, 52, 300, 24});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Journal");
        }
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {40, 120, 330, 400}, 6, 24);
        DemoScrollList(gff, controls, "LBL_ITEM_DESCRIPTION", id++, {400, 120, 360, 400}, 4, 40);
        // Wide enough for "Show completed quests" on one line.
        DemoButton(gff, controls, "BTN_SWAPTEXT", id++, {40, 540, 280, 32}, "Completed");
        DemoButton(gff, controls, "BTN_EXIT", id++, {620, 540, 120, 32}, "Back");
        // The sort buttons clear of the top menu's portrait.
        DemoButton(gff, controls, "BTN_FILTER_TIME", id++, {90, 80, 110, 28}, "Date");
        DemoButton(gff, controls, "BTN_FILTER_NAME", id++, {210, 80, 110, 28}, "Name");
        DemoButton(gff, controls, "BTN_FILTER_PLANET", id++, {330, 80, 110, 28}, "Planet");
        DemoButton(gff, controls, "BTN_MESSAGES", id++, {400, 540, 200, 32}, "Messages");
        for (int i = 1; i <= 5; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++, DemoFrameBarRect(i));
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_brdr_16bet", 2);
        }
    });
}

}  // namespace demodata
