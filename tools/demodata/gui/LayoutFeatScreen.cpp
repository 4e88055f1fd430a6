// The feat screen of character creation and level-up (and, with its own
// tags, the power screen of level-up): the chart list, the description
// list, the name, the picks left and four buttons.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// The title names what the screen picks; level-up puts "Level Up" in the
// title, and the subtitle still says what is picked.
std::string ChoiceScreenLayout(const char* title, const char* subtitle, const char* list, const char* name,
                               const char* remaining, const char* caption, const char* const (&buttons)[4]) {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [&](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "MAIN_TITLE_LBL", id++, {250, 20, 300, 28}, title);
        DemoLabel(gff, controls, "SUB_TITLE_LBL", id++, {250, 50, 300, 20}, subtitle);
        DemoLabel(gff, controls, "REMAINING_BOX_LBL", id++, {440, 90, 310, 40}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, caption, id++, {450, 96, 200, 20}, "Picks left");
        DemoLabel(gff, controls, remaining, id++, {660, 96, 80, 20}, "");
        DemoScrollList(gff, controls, list, id++, {40, 90, 360, 420}, 5, 44);
        DemoScrollList(gff, controls, "LB_DESC", id++, {440, 180, 310, 320}, 4, 20);
        DemoLabel(gff, controls, name, id++, {440, 140, 310, 28}, "");
        DemoButton(gff, controls, buttons[0], id++, {600, 540, 150, 32}, "Accept");
        DemoButton(gff, controls, buttons[1], id++, {40, 540, 150, 32}, "Back");
        DemoButton(gff, controls, buttons[2], id++, {420, 540, 170, 32}, "Recommended");
        DemoButton(gff, controls, buttons[3], id++, {210, 540, 190, 32}, "Select");
        DemoFrameBars(gff, controls, id, 2);
    });
}

}  // namespace

std::string WriteFeatScreenLayout() {
    static const char* const kButtons[4] = {"BTN_ACCEPT", "BTN_BACK", "BTN_RECOMMENDED", "BTN_SELECT"};
    return ChoiceScreenLayout("Feats", "Choose the feats to learn", "LB_FEATS", "LBL_NAME",
                              "STD_REMAINING_SELECTIONS_LBL", "STD_SELECTIONS_REMAINING_LBL", kButtons);
}

std::string WritePowerScreenLayout() {
    static const char* const kButtons[4] = {"ACCEPT_BTN", "BACK_BTN", "RECOMMENDED_BTN", "SELECT_BTN"};
    return ChoiceScreenLayout("Powers", "Choose the powers to learn", "LB_POWERS", "LBL_POWER",
                              "REMAINING_SELECTIONS_LBL", "SELECTIONS_REMAINING_LBL", kButtons);
}

}  // namespace demodata
