// The title menu's music gallery: the song list, the play, loop, stop,
// next and back buttons, the track name and number, the unlocked caption,
// the music volume slider and the frame bars.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteTitleMusicLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_MUSIC_TITLE", id++, {40, 30, 720, 32}, "Music");
        DemoFrameBars(gff, controls, id, 3);
        DemoScrollList(gff, controls, "LB_MUSIC", id++, {40, 120, 400, 360}, 6, 36);
        const char* const buttons[4][2] = {
            {"BTN_PLAY", "Play"}, {"BTN_LOOP", "Loop"}, {"BTN_STOP", "Stop"}, {"BTN_NEXT", "Next"}};
        for (int i = 0; i < 4; ++i)
            DemoButton(gff, controls, buttons[i][0], id++, {480, 120 + i * 56, 160, 40}, buttons[i][1]);
        DemoLabel(gff, controls, "LBL_TRACKNAME", id++, {480, 360, 280, 24}, "");
        DemoLabel(gff, controls, "LBL_TRACKNUM", id++, {480, 390, 280, 24}, "");
        DemoLabel(gff, controls, "LBL_UNLOCKED", id++, {40, 500, 400, 24}, "");
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "SLI_VOLUME", id++, {480, 440, 280, 24});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            CResStruct thumb;
            gff.AddStructToStruct(&thumb, &c, "THUMB", 0);
            gff.WriteFieldCResRef(&thumb, CResRef("uibit_brdr_16bct"), "IMAGE");
            gff.WriteFieldINT(&c, 100, "MAXVALUE");
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        }
        DemoButton(gff, controls, "BTN_BACK", id++, {40, 540, 160, 40}, "Back");
    });
}

}  // namespace demodata
