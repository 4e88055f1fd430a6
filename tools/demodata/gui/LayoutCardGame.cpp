// The card game's screens: the set-up screen ("dorvinsetup_p") with the
// grid of the 23 side-card types (4 rows of 6, the last place empty), their
// counts and the ten side-deck places in two columns of five; the wager
// pop-up ("dorvinwager_p"); the table ("dorvingame_p") with both boards of
// nine places, both hands, the flip and change buttons, the turn and set
// lights and the end-turn, stand and forfeit buttons. The card pictures and
// lights are flat-colour textures.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"
#include "ImageWriter.h"

namespace demodata {

namespace {

// Shared by the grid, side deck, boards and hands; the spacing of their places is written out as
// numbers, so a larger card also needs wider steps: the grid's columns are 66 apart, which leaves
// 10 between cards.
constexpr int kCardWidth = 56;
constexpr int kCardHeight = 76;

// The picture and text of each side-card type as the grid shows it.
struct CardFace {
    // A texture name without folder or extension; CardGameTextures writes the file of that name.
    const char* image;
    const char* text;
};
// Indexed by grid slot, row * 6 + column, so the order here is the order on screen: slots 0 to 5
// fill the first row and the five gold cards, 18 to 22, the fourth.
constexpr CardFace kCardFaces[23] = {
    {"dcards_pos_p", "+1"},     {"dcards_pos_p", "+2"},     {"dcards_pos_p", "+3"},
    {"dcards_pos_p", "+4"},     {"dcards_pos_p", "+5"},     {"dcards_pos_p", "+6"},
    {"dcards_neg_p", "-1"},     {"dcards_neg_p", "-2"},     {"dcards_neg_p", "-3"},
    {"dcards_neg_p", "-4"},     {"dcards_neg_p", "-5"},     {"dcards_neg_p", "-6"},
    {"dcards_dblpos_p", "+-1"}, {"dcards_dblpos_p", "+-2"}, {"dcards_dblpos_p", "+-3"},
    {"dcards_dblpos_p", "+-4"}, {"dcards_dblpos_p", "+-5"}, {"dcards_dblpos_p", "+-6"},
    {"dcards_gold_p", "+-1T"},  {"dcards_gold_p", "D"},     {"dcards_gold_p", "2&4"},
    {"dcards_gold_p", "3&6"},   {"dcards_gold_p", "1+-2"},
};

// A card: its picture stretched over it, a highlight frame; then its inner
// label for the text.
void CardControl(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                 const char* image) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", image, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "uibit_brdr_16bct", "uibit_brdr_16bet", "", 0, 4);
    // All four move targets are -1: the layout itself names no neighbour for a card.
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

// Takes the whole card's rectangle and works out the label's from it: 4 in from each side and 28
// down, which centres a height of 20 in the card's 76. A card at 30, 50 gets its label at 34, 78,
// 48 wide.
void CardLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect card,
               const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, {card.left + 4, card.top + 28, card.width - 8, 20});
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text, 0xFFFFFFFF, 18);
}

// Writes the button before the label, so that the text draws over the picture. The id comes by
// reference and moves on by two, so a caller must not advance it again for the card.
void Card(CResGFF& gff, const CResList& controls, const char* buttonTag, const char* labelTag, int& id,
          qeltest::GuiRect rect, const char* image, const char* text) {
    CardControl(gff, controls, buttonTag, id++, rect, image);
    CardLabel(gff, controls, labelTag, id++, rect, text);
}

}  // namespace

// The grid takes three ids a slot, from 1 to 72, and the side deck two a place, from 73 to 92; the
// remaining controls follow. Each tag carries its row and column or its place number, so the tags
// stay in step with the loops.
std::string WriteCardSetupLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {250, 10, 300, 24}, "Build your side deck");
        char button[16], label[16], count[20];
        // Runs over all 24 places although there are 23 faces, so that the empty last one still
        // gets its button, label and count.
        for (int slot = 0; slot < 24; ++slot) {
            const int row = slot / 6, column = slot % 6;
            const qeltest::GuiRect rect{30 + column * 66, 50 + row * 100, kCardWidth, kCardHeight};
            // The two digits stand side by side with no separator, which is unambiguous only while
            // rows and columns stay below ten. Slot 13 is row 2, column 1 and gives "BTN_AVAIL21".
            std::snprintf(button, sizeof button, "BTN_AVAIL%d%d", row, column);
            std::snprintf(label, sizeof label, "LBL_AVAIL%d%d", row, column);
            std::snprintf(count, sizeof count, "LBL_AVAILNUM%d%d", row, column);
            // Keeps slot 23 from reading past the end of kCardFaces; it gets an empty picture and
            // text instead.
            const bool face = slot < 23;
            Card(gff, controls, button, label, id, rect, face ? kCardFaces[slot].image : "",
                 face ? kCardFaces[slot].text : "");
            // Sits 2 below the card and ends 94 below its top, inside the row step of 100.
            DemoLabel(gff, controls, count, id++, {rect.left, rect.top + 78, kCardWidth, 16}, "0");
        }
        for (int slot = 0; slot < 10; ++slot) {
            // Even places in the left column, next to the grid, odd ones in
            // the right: the arrows walk a row from the grid over both.
            const qeltest::GuiRect rect{slot % 2 == 0 ? 470 : 536, 50 + (slot / 2) * 90, kCardWidth,
                                        kCardHeight};
            std::snprintf(button, sizeof button, "BTN_CHOSEN%d", slot);
            std::snprintf(label, sizeof label, "LBL_CHOSEN%d", slot);
            Card(gff, controls, button, label, id, rect, "", "");
        }
        DemoButton(gff, controls, "BTN_ATEXT", id++, {620, 530, 150, 32}, "Accept");
        DemoButton(gff, controls, "BTN_CLEARCARDS", id++, {620, 480, 150, 32}, "Clear");
        DemoLabel(gff, controls, "LBL_LTEXT", id++, {30, 28, 200, 20}, "Your cards");
        DemoLabel(gff, controls, "LBL_RTEXT", id++, {470, 28, 200, 20}, "Side deck");
        DemoLabel(gff, controls, "LBL_HELP", id++, {30, 500, 560, 60}, "");
    });
}

// The control rectangles are relative to the pop-up, which is centred on an 800 by 600 screen: the
// background at 0, 0 covers it whole, and comes first so that the rest draws over it.
std::string WriteCardWagerLayout() {
    return qeltest::GuiLayoutBytes({200, 150, 400, 300}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_BG", id++, {0, 0, 400, 300}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_TITLE", id++, {50, 10, 300, 24}, "Wager");
        DemoLabel(gff, controls, "LBL_MAXIMUM", id++, {20, 50, 360, 40}, "");
        DemoLabel(gff, controls, "LBL_WAGERVAL", id++, {150, 120, 100, 30}, "0");
        DemoButton(gff, controls, "BTN_LESS", id++, {80, 120, 50, 30}, "<");
        DemoButton(gff, controls, "BTN_MORE", id++, {270, 120, 50, 30}, ">");
        DemoLabel(gff, controls, "LBL_BAR1", id++, {20, 200, 360, 2}, nullptr, "uibit_brdr_16bet");
        DemoButton(gff, controls, "BTN_WAGER", id++, {40, 230, 140, 32}, "Wager");
        DemoButton(gff, controls, "BTN_QUIT", id++, {220, 230, 140, 32}, "Quit");
    });
}

// Keeps the player's side on the left and the opponent's on the right, with the buttons and
// legends between the hands. The loops write both sides in turn, so their ids alternate: board
// place i starts at 18 + 4 * i and hand place i at 54 + 6 * i.
std::string WriteCardTableLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_PLRNAME", id++, {30, 10, 280, 24}, "Player");
        DemoLabel(gff, controls, "LBL_NPCNAME", id++, {490, 10, 280, 24}, "Opponent");
        DemoLabel(gff, controls, "LBL_PLRTOTAL", id++, {320, 10, 70, 24}, "0");
        DemoLabel(gff, controls, "LBL_NPCTOTAL", id++, {410, 10, 70, 24}, "0");
        DemoLabel(gff, controls, "LBL_PLRSIDEDECK", id++, {30, 352, 200, 20}, "Your hand");
        DemoLabel(gff, controls, "LBL_NPCSIDEDECK", id++, {500, 352, 200, 20}, "Opponent's hand");
        // Both turn lights, like the set lights below, start with their unlit texture.
        DemoLabel(gff, controls, "LBL_PLRTURN", id++, {30, 42, 24, 24}, nullptr, "dv_playerliteoff");
        DemoLabel(gff, controls, "LBL_NPCTURN", id++, {746, 42, 24, 24}, nullptr, "dv_playerliteoff");
        char button[16], label[16];
        for (int i = 0; i < 3; ++i) {
            std::snprintf(label, sizeof label, "LBL_PLRSCORE%d", i);
            DemoLabel(gff, controls, label, id++, {70 + i * 30, 42, 24, 24}, nullptr, "dv_rounds_off");
            std::snprintf(label, sizeof label, "LBL_NPCSCORE%d", i);
            DemoLabel(gff, controls, label, id++, {646 + i * 30, 42, 24, 24}, nullptr, "dv_rounds_off");
        }
        // The legend icons borrow the pictures of the card kinds they explain, and stand level
        // with the rows of flip and change buttons under the player's hand.
        DemoLabel(gff, controls, "LBL_FLIPICON", id++, {320, 470, 20, 20}, nullptr, "dcards_dblpos_p");
        DemoLabel(gff, controls, "LBL_FLIPLEGEND", id++, {345, 470, 130, 20}, "Flip a sign");
        DemoLabel(gff, controls, "LBL_CHANGEICON", id++, {320, 494, 20, 20}, nullptr, "dcards_gold_p");
        DemoLabel(gff, controls, "LBL_CHANGELEGEND", id++, {345, 494, 130, 20}, "1 or 2");
        for (int i = 0; i < 9; ++i) {
            // Place 5 is row 1, column 2: the player's card lies at 200, 170 and the opponent's at
            // 670, 170.
            const int row = i / 3, column = i % 3;
            std::snprintf(button, sizeof button, "BTN_PLR%d", i);
            std::snprintf(label, sizeof label, "LBL_PLR%d", i);
            Card(gff, controls, button, label, id, {60 + column * 70, 80 + row * 90, kCardWidth, kCardHeight},
                 "", "");
            std::snprintf(button, sizeof button, "BTN_NPC%d", i);
            std::snprintf(label, sizeof label, "LBL_NPC%d", i);
            Card(gff, controls, button, label, id,
                 {530 + column * 70, 80 + row * 90, kCardWidth, kCardHeight}, "", "");
        }
        for (int i = 0; i < 4; ++i) {
            // Shared by the player's card and the two buttons under it, so that they stay in one
            // column; the opponent's cards get no such buttons.
            const int left = 30 + i * 70;
            std::snprintf(button, sizeof button, "BTN_PLRSIDE%d", i);
            std::snprintf(label, sizeof label, "LBL_PLRSIDE%d", i);
            Card(gff, controls, button, label, id, {left, 380, kCardWidth, kCardHeight}, "", "");
            std::snprintf(button, sizeof button, "BTN_NPCSIDE%d", i);
            std::snprintf(label, sizeof label, "LBL_NPCSIDE%d", i);
            Card(gff, controls, button, label, id, {500 + i * 70, 380, kCardWidth, kCardHeight}, "", "");
            std::snprintf(button, sizeof button, "BTN_FLIP%d", i);
            DemoButton(gff, controls, button, id++, {left, 462, kCardWidth, 20}, "+/-");
            std::snprintf(button, sizeof button, "BTN_CHANGE%d", i);
            DemoButton(gff, controls, button, id++, {left, 486, kCardWidth, 20}, "1/2");
        }
        DemoButton(gff, controls, "BTN_XTEXT", id++, {320, 385, 150, 32}, "End turn");
        DemoButton(gff, controls, "BTN_YTEXT", id++, {320, 425, 150, 32}, "Stand");
        DemoButton(gff, controls, "BTN_FORFEITGAME", id++, {620, 540, 150, 32}, "Forfeit");
    });
}

// Builds one small uncompressed colour block for each name. The names have to match the ones the
// layouts above give their borders and labels.
std::vector<DemoModuleFile> CardGameTextures() {
    const struct {
        const char* name;
        // Blue comes first, the order in which TGA stores a pixel, so 60, 250, 250 is yellow and
        // not cyan.
        uint8_t b, g, r;
    } kTextures[] = {
        // The cards dark enough for their values (white, or grey on the
        // cards not yet chosen) to read on them.
        {"dcards_pos_p", 110, 45, 15},     {"dcards_neg_p", 15, 15, 110},
        {"dcards_dblpos_p", 100, 20, 80},  {"dcards_dblneg_p", 85, 15, 80},
        {"dcards_gold_p", 10, 45, 70},     {"dcards_generic_p", 15, 55, 15},
        {"dcards_back_p", 90, 70, 60},     {"dv_playerliteon", 60, 250, 250},
        {"dv_playerliteoff", 30, 60, 60},  {"dv_rounds_on", 40, 230, 250},
        {"dv_rounds_off", 40, 50, 60},
    };
    std::vector<DemoModuleFile> files;
    for (const auto& t : kTextures) {
        qeltest::TgaImage image;
        image.width = 8;
        image.height = 8;
        // One turn for each of the 8 * 8 pixels, three bytes each, 192 in all; the count has to
        // change with the width or height.
        for (int i = 0; i < 64; ++i) {
            // Values above 127 turn negative where char is signed, but the stored byte keeps its
            // bits.
            image.pixels.push_back(static_cast<char>(t.b));
            image.pixels.push_back(static_cast<char>(t.g));
            image.pixels.push_back(static_cast<char>(t.r));
        }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
