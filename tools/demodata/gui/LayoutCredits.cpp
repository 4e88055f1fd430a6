// The end credits: one list over most of the screen whose prototype row is
// the credits' text label; and the "credits" table of their texts (two
// fading texts and the scrolling last one).
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"
#include "TwoDAWriter.h"

namespace demodata {

std::string WriteCreditsLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        DemoScrollList(gff, controls, "LB_CREDITS", 0, {40, 40, 720, 520}, 4, 40);
    });
}

std::vector<DemoModuleFile> CreditsFiles() {
    return {{"override/credits.2da",
             qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "Name"},
                                                            {{"Studio", "1508"}, {"Team", "1508"}, {"Roll", "1508"}}))}};
}

}  // namespace demodata
