// The name screen: the name's edit box under the titles, and the random,
// back and accept buttons, over the left column of character generation
// (its statistics on the right stay in view); and the name generator's letter tables for the
// player's race (human first names of each gender and last names).
#include <tuple>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"
#include "LtrWriter.h"

namespace demodata {

std::string WriteNameLayout() {
    // Below the figure's view (which ends at 480), which stays in sight,
    // and left of the path panels under the statistics. The sub-title
    // says what a name may hold: the letters the game's code page has
    // (the font draws them all) and the 18 the edit box takes.
    return qeltest::GuiLayoutBytes({20, 484, 390, 112}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        DemoButton(gff, controls, "END_BTN", 0, {264, 76, 116, 32}, "Accept");
        for (const auto& [tag, id, left, width, text] :
             {std::tuple{"MAIN_TITLE_LBL", 1, 10, 120, "Name"}, std::tuple{"SUB_TITLE_LBL", 2, 140, 240, "Latin letters, up to 18"}}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id, {left, 4, width, 24});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
        }
        DemoButton(gff, controls, "BTN_RANDOM", 3, {137, 76, 116, 32}, "Random");
        DemoButton(gff, controls, "BTN_BACK", 4, {10, 76, 116, 32}, "Back");
        CResStruct edit;
        qeltest::AddGuiControl(gff, controls, &edit, "NAME_BOX_EDIT", 5, {10, 34, 370, 36});
        qeltest::WriteGuiBorder(gff, edit, "BORDER", "", "", "uibit_fill_2bt", 2);
        qeltest::WriteGuiText(gff, edit, "fnt_d16x16", "");
        qeltest::WriteGuiMoveTo(gff, edit, -1, -1, -1, -1);
    });
}

std::vector<DemoModuleFile> NameGeneratorFiles() {
    // Every letter equally likely in every place, but the apostrophe and
    // the hyphen (the last two of the 28) only inside a name: a name's
    // first three letters come from the start runs and its last from the
    // end runs, which give them no share.
    qeltest::LtrTable table = qeltest::MakeEvenLtr(28);
    constexpr size_t kLetters = 26;
    for (const int part : {0, 2})
        for (std::vector<float>* run : {&table.single[part], &table.pairs[part], &table.triples[part]})
            for (size_t k = 0; k < run->size(); ++k) {
                const size_t i = k % table.letters;
                (*run)[k] = i < kLetters ? static_cast<float>(i + 1) / static_cast<float>(kLetters) : 1.0f;
            }
    const std::string letters = qeltest::WriteLtr(table);
    return {{"override/humanm.ltr", letters}, {"override/humanf.ltr", letters}, {"override/humanl.ltr", letters}};
}

}  // namespace demodata
