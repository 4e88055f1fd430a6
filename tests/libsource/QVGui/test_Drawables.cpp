/*
 * Checks what the GUI's drawable classes send to the renderer and the state they keep between
 * draws: borders, fills, pulsing, text, the 3D scene and a whole panel. The drawing tests set
 * texture sizes on the recorder m_rec, build a drawable, clear the recorder, draw, and compare the
 * recorded lines of text with worked pixel values. The clear comes just before the draw, because
 * the lines pile up in one shared list. The pulse is static state of CQVGuiDrawable, so a test
 * that advances it changes it for every drawable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "COzmObject.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiLayer.h"
#include "CResGFF.h"
#include "GuiFixture.h"

namespace {

using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

class DrawableTest : public GuiTest {
protected:
    // The lengths of the top edge tiles and the corner widths of a border
    // width pixels wide.
    struct Sides {
        std::vector<int> tiles;
        // These stay 0 when no matching corner quad is recorded, so a missing corner fails the
        // comparison.
        int leftCorner = 0, rightCorner = 0;
    };
    // Draws a border at the origin, 40 high, and picks its top row out of the recorded quads. The
    // caller sets the sizes of crn and edg first, since they decide the layout.
    Sides Draw(int width) {
        CQVGuiBorder border;
        border.m_cParams.SetCornerImage(CResRef("crn"), 0);
        border.m_cParams.SetEdgeImage(CResRef("edg"), 0);
        border.SetExtent(CQVGuiExtent(0, 0, width, 40));
        m_rec.Clear();
        border.Draw(0.0f);
        Sides sides;
        for (const std::string& line : m_rec.Only("Quad")) {
            int x, y, w, h, flip;
            char tex[16];
            float rot;
            // All seven fields must parse or the line is skipped; %15s leaves room in tex for the
            // terminator.
            if (std::sscanf(line.c_str(), "Quad %15s %d %d %d %d flip %d rot %f", tex, &x, &y, &w, &h, &flip, &rot) != 7)
                continue;
            const std::string t = tex;
            // The bottom edge is recorded with rot 180 and the sides with 90 and 270, so y 0 and
            // rot 0 single out the top tiles, kept in drawing order.
            if (t == "edg" && y == 0 && rot == 0.0f)
                sides.tiles.push_back(w);
            if (t == "crn" && x == 0 && y == 0)
                sides.leftCorner = w;
            // Flip 8 marks the top right corner. Its x changes with the border's width, so the
            // flip is the simpler key.
            if (t == "crn" && flip == 8)
                sides.rightCorner = w;
        }
        return sides;
    }
};

// Edge tiles exactly fill the inner length; with none the corners meet.
TEST_F(DrawableTest, BorderArithmetic) {
    m_rec.SetTexture("crn", 16, 16);
    m_rec.SetTexture("edg", 16, 16);
    struct Case {
        int width;
        std::vector<int> tiles;
        int left, right;
    };
    // Two 16 pixel corners leave 68 of 100, cut into four tiles of 17, and 70 of 102, where the
    // two pixels left over go to the first two tiles. At 33 the single inner pixel gets no tile
    // and the right corner grows to 17 to cover it; at 30 both corners shrink to 15.
    for (const Case& c : {Case{100, {17, 17, 17, 17}, 16, 16}, Case{40, {8}, 16, 16}, Case{30, {}, 15, 15},
                          Case{33, {}, 16, 17}, Case{102, {18, 18, 17, 17}, 16, 16}}) {
        const Sides s = Draw(c.width);
        EXPECT_EQ(s.tiles, c.tiles) << c.width;
        EXPECT_EQ(s.leftCorner, c.left) << c.width;
        EXPECT_EQ(s.rightCorner, c.right) << c.width;
    }
    // The inner extent: between the corners, widened by the offset.
    CQVGuiBorder border;
    border.m_cParams.SetCornerImage(CResRef("crn"), 0);
    border.m_cParams.SetEdgeImage(CResRef("edg"), 0);
    // Down the border, the corner's 16 less the offset 3 gives a top of 20 + 13 = 33 and a height
    // of 60 - 2 * 13 = 34. Across, an offset of 40 would reach 24 pixels past each side, so the
    // result is held to the border's own left 10 and width 100.
    border.m_cParams.m_nInnerOffset = 40;
    border.m_cParams.m_nInnerOffsetY = 3;
    border.SetExtent(CQVGuiExtent(10, 20, 100, 60));
    EXPECT_EQ(border.GetInnerExtent(), CQVGuiExtent(10, 33, 100, 34));
    // Narrower than its two 16 pixel corners, the border still reports 32, their sum, as its inner
    // width.
    border.SetExtent(CQVGuiExtent(10, 20, 30, 60));
    EXPECT_EQ(border.GetInnerExtent().m_nWidth, 32);
}

// Fill styles: centred at its own size, stretched, tiled with the leftover
// spread; a border without corners fills its whole extent.
TEST_F(DrawableTest, FillStyles) {
    m_rec.SetTexture("fil", 64, 64);
    struct Case {
        int style;
        std::vector<std::string> images;
    };
    // Style 1 puts the 64 wide image at (100 - 64) / 2 = 18 and cuts its height to the 40 there
    // are. In style 0 one tile is all that fits each way, so it grows to the full 100 by 40 and
    // gives the same line as stretching.
    for (const Case& c : {Case{1, {"Image fil 18 0 64 40"}}, Case{2, {"Image fil 0 0 100 40"}},
                          Case{3, {"Image fil 0 0 100 40"}},
                          Case{0, {"Image fil 0 0 100 40"}}}) {
        CQVGuiBorder border;
        border.m_cParams.SetFillImage(CResRef("fil"), 0);
        border.m_cParams.SetFillStyle(c.style);
        border.SetExtent(CQVGuiExtent(0, 0, 100, 40));
        m_rec.Clear();
        border.Draw(0.0f);
        std::vector<std::string> images;
        // Only position and size matter here, so the flip, rotation and colour behind them are cut
        // off.
        for (const std::string& line : m_rec.Only("Image"))
            images.push_back(line.substr(0, line.find(" flip")));
        EXPECT_EQ(images, c.images) << c.style;
    }
    m_rec.SetTexture("fil", 30, 16);
    CQVGuiBorder border;
    // No fill style is set, so this also pins tiling as the default. Three 30 pixel columns fit in
    // 100 and two 16 pixel rows in 40; the columns become 34, 33 and 33 wide and the rows 20 high,
    // recorded row by row.
    border.m_cParams.SetFillImage(CResRef("fil"), 0);
    border.SetExtent(CQVGuiExtent(0, 0, 100, 40));
    m_rec.Clear();
    border.Draw(0.0f);
    std::vector<std::string> images;
    for (const std::string& line : m_rec.Only("Image"))
        images.push_back(line.substr(0, line.find(" flip")));
    EXPECT_EQ(images, (std::vector<std::string>{"Image fil 0 0 34 20", "Image fil 34 0 33 20", "Image fil 67 0 33 20",
                                                "Image fil 0 20 34 20", "Image fil 34 20 33 20",
                                                "Image fil 67 20 33 20"}));
}

// The shared pulse: from 1.0 down to 0.4 in 0.75 s, then back up.
TEST_F(DrawableTest, Pulse) {
    struct Step {
        float dt;
        float alpha;
    };
    // 0.375 s is half a swing, so the alpha moves by 0.3. A step of 0 at the bottom must leave it
    // alone, and the last step brings it back to 1.0. Each expected value builds on the steps
    // before it, so their order matters.
    for (const Step& s : {Step{0.375f, 0.7f}, Step{0.375f, 0.4f}, Step{0.0f, 0.4f}, Step{0.375f, 0.7f},
                          Step{0.375f, 1.0f}}) {
        CQVGuiDrawable::UpdatePulsing(s.dt);
        EXPECT_NEAR(CQVGuiDrawable::m_fPulsingAlpha, s.alpha, 1e-5) << s.dt;
    }
}

// A highlighted button's text throbs with the pulse but stays readable: its
// alpha keeps to the top of the swing (at 0.4 the highlight colour fades to
// about 2:1 against its fill), while a pulsing fill keeps the whole swing.
TEST_F(DrawableTest, PulsingTextStaysReadable) {
    m_rec.SetTexture("fil", 16, 16);
    CQVGuiButton button;
    CQVGuiTextParams text(CQelString("New Game"), CResRef("fnt_d16x16"), Vector(1.0f, 1.0f, 1.0f), 18, 1.0f);
    CQVGuiBorderParams border, hilight;
    hilight.SetFillImage(CResRef("fil"), 2);
    hilight.SetPulsingAlpha(1, 0, 1);
    button.Initialize(CQVGuiExtent(0, 0, 200, 40), text, border, hilight);
    // Activation puts the highlight, and with it the pulsing flag, on the text; without the flag
    // the loop below would measure a steady alpha.
    button.SetActive(1);
    ASSERT_TRUE(button.m_cText.m_cParams.m_nFlags & CQVGuiTextParams::kPulsing);
    // Returns the alpha of the first recorded line of a kind, or -1 when there is none, which the
    // ASSERT_GE on the text alpha catches. The 7 is the length of " alpha ".
    const auto alphaOf = [&](const char* kind) {
        for (const std::string& line : m_rec.Only(kind))
            return std::stof(line.substr(line.rfind(" alpha ") + 7));
        return -1.0f;
    };
    // The start values lie outside the range of an alpha, so the first sample replaces them.
    float lowestText = 2.0f, highestText = -1.0f, lowestFill = 2.0f;
    // Forty steps of 0.05 s make 2 s, more than the 1.5 s of a full swing down and up, so both
    // ends are sampled. The time goes in through UpdatePulsing, and the draw itself is given 0.
    for (int step = 0; step < 40; ++step) {
        CQVGuiDrawable::UpdatePulsing(0.05f);
        m_rec.Clear();
        button.Draw(0.0f);
        const float textAlpha = alphaOf("String"), fillAlpha = alphaOf("Image");
        ASSERT_GE(textAlpha, 0.0f) << step;
        lowestText = std::min(lowestText, textAlpha);
        highestText = std::max(highestText, textAlpha);
        lowestFill = std::min(lowestFill, fillAlpha);
    }
    EXPECT_GE(lowestText, CQVGuiDrawable::kTextPulseFloor - 1e-4f);
    EXPECT_LT(lowestText, 0.95f);  // it still throbs
    EXPECT_NEAR(highestText, 1.0f, 0.02f);
    // One step moves the pulse by 0.04, so at least one sample lands close enough to 0.4 to fall
    // under 0.45.
    EXPECT_LT(lowestFill, 0.45f);
}

// An outside font can measure a text at the end of the int range: the text's
// heights stop where the controls laying it out can still add a border and
// a row to them (the small font's extra pixel included).
TEST_F(DrawableTest, TextHeightsStopShortOfTheIntRange) {
    CQVGuiLabel label;
    label.Initialize(CQVGuiExtent(0, 0, 100, 100),
                     CQVGuiTextParams(CQelString("tall"), CResRef("fnt_d16x16"), Vector(1, 1, 1), 9, 1.0f),
                     CQVGuiBorderParams(), 1.0f);
    const struct {
        int font;
        int ideal;
        int height;
    } cases[] = {{16, 48, 48}, {10, 48, 49}, {16, INT_MAX, CQVGuiText::kMostIdealHeight},
                 {10, INT_MAX, CQVGuiText::kMostIdealHeight + 1}};
    // One label serves all the cases while the recorder's metrics change beneath it, so a height
    // kept from an earlier case would fail. A font 10 pixels high gains one pixel, 48 to 49, and
    // the gain comes after the limit, hence kMostIdealHeight + 1.
    for (const auto& c : cases) {
        m_rec.m_nFontPixelHeight = c.font;
        m_rec.m_nIdealPixelHeight = c.ideal;
        EXPECT_EQ(label.m_cText.GetIdealHeight(), c.height) << c.font << " " << c.ideal;
        int width = 0, height = 0;
        label.m_cText.GetIdealWidthAndHeight(&width, &height);
        EXPECT_EQ(height, c.height) << c.font << " " << c.ideal;
    }
}

// Edit text: the caret shows as "_", the maximum length holds.
TEST_F(DrawableTest, EditText) {
    CQVGuiEditText edit;
    edit.m_nMaxLength = 3;
    edit.SetCaretVisible(1);
    // The fourth character is dropped. The caret does not count towards the length: the shown text
    // has four characters while the value has three.
    for (const char* c : {"a", "b", "c", "d"})
        edit.AddNewChar(c);
    EXPECT_STREQ(edit.GetValue().CStr(), "abc");
    EXPECT_STREQ(edit.m_cParams.m_sText.CStr(), "abc_");
    // This takes the c off the value, although the shown text ends in the caret at that moment.
    edit.RemoveLastChar();
    edit.SetCaretVisible(0);
    EXPECT_STREQ(edit.m_cParams.m_sText.CStr(), "ab");
}

// The scene owns its models: inserted at an index or appended, removed
// with or without deleting; it draws in a cleared viewport of its own.
TEST_F(DrawableTest, SceneModels) {
    // Static, because a member function of a local class cannot use the automatic variables of the
    // function around it.
    static int s_deleted = 0;
    class Model : public COzmObject {
    public:
        ~Model() override { ++s_deleted; }
    };
    {
        CQVGuiScene scene;
        ASSERT_NE(scene.m_pScene, nullptr);
        ASSERT_NE(scene.m_pCamera, nullptr);
        auto* a = new Model();
        auto* b = new Model();
        auto* c = new Model();
        // The null model is refused and takes no place. An index past the end or below 0 appends
        // and 0 inserts at the front, so the order becomes b, a, c.
        EXPECT_EQ(scene.AddModel(static_cast<COzmObject*>(nullptr), 0, 0), 0);
        EXPECT_EQ(scene.AddModel(a, 5, 0), 1);
        EXPECT_EQ(scene.AddModel(b, 0, 0), 1);
        EXPECT_EQ(scene.AddModel(c, -1, 0), 1);
        EXPECT_EQ(scene.GetModel(0), b);
        EXPECT_EQ(scene.GetModel(1), a);
        EXPECT_EQ(scene.GetModel(2), c);
        EXPECT_EQ(scene.GetModel(3), nullptr);
        // Index 7 names no model, so nothing happens. Removing with 0 as the second argument hands
        // b back to the test, which then has to delete it; the later removal with 1 deletes a and
        // brings the count to 2.
        scene.RemoveModel(7, 1);
        scene.RemoveModel(0, 0);
        EXPECT_EQ(s_deleted, 0);
        delete b;
        scene.RemoveModel(0, 1);
        EXPECT_EQ(s_deleted, 2);
        EXPECT_EQ(scene.GetModel(0), c);
        scene.SetExtent(CQVGuiExtent(5, 6, 70, 80));
        // The clear colour comes back as the fill of the recorded viewport.
        scene.m_vClearColor = Vector(0.0f, 0.0f, 1.0f);
        m_rec.Clear();
        g_cQVGuiLayer.StartLayer();
        scene.Draw(0.1f);
        g_cQVGuiLayer.StopLayer();
        EXPECT_EQ(m_rec.Lines(), (std::vector<std::string>{"Viewport 5 6 70 80 fill 0 0 1 alpha 1", "Close"}));
    }
    // c was still in the scene and was deleted with it.
    EXPECT_EQ(s_deleted, 3);
}

// A layout with a bordered panel, a button and a label loads, links its
// controls, answers pad moves and draws as this list.
TEST_F(DrawableTest, GoldenDrawList) {
    m_source.Put("golden_p", qeltest::GuiLayoutBytes({10, 20, 100, 60}, [](CResGFF& gff, CResStruct& top,
                                                                              CResList& controls) {
        qeltest::WriteGuiBorder(gff, top, "BORDER", "", "", "pnl", 2);
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "BTN_OK", 0, {10, 10, 20, 12});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "");
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "OK", 0xFFFFFFFF, 18);
        // The four links are control IDs in the order up, left, down, right, with -1 for none.
        // BTN_OK points down to ID 1, a control that is initialised after it.
        qeltest::WriteGuiMoveTo(gff, c, -1, -1, 1, -1);
        // The call makes c stand for the new control, so the fields of the one before must be
        // written by now.
        qeltest::AddGuiControl(gff, controls, &c, "BTN_CANCEL", 1, {60, 10, 30, 20});
        qeltest::WriteGuiMoveTo(gff, c, 0, -1, -1, -1);
        qeltest::AddGuiControl(gff, controls, &c, "LBL_NAME", 2, {10, 40, 80, 16});
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "Hi");
    }));
    m_rec.SetTexture("crn", 4, 4);
    m_rec.SetTexture("edg", 16, 4);
    m_rec.SetTexture("pnl", 8, 8);
    class Screen : public CQVGuiPanel {
    public:
        explicit Screen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
            // The layout is open from the start call to the stop call, so the controls are bound
            // by tag between the two.
            StartLoadFromLayout(CResRef("golden_p"), 1, 1);
            InitControl(ok, CQelString("BTN_OK"), 1, 1);
            InitControl(cancel, CQelString("BTN_CANCEL"), 1, 1);
            InitControl(name, CQelString("LBL_NAME"), 1, 1);
            StopLoadFromLayout();
        }
        CQVGuiButton ok, cancel;
        CQVGuiLabel name;
    } screen(&m_man);
    Target target;
    screen.cancel.AddEvent(39, &target, OnFn());
    EXPECT_EQ(screen.ok.GetMoveToControl(CQVGuiNavigable::kDown), &screen.cancel);
    EXPECT_EQ(screen.cancel.GetMoveToControl(CQVGuiNavigable::kUp), &screen.ok);
    screen.SetActiveControl(&screen.ok);
    // Event 62 moves down, as 49 below moves up, each along a link checked above.
    screen.HandleInputEvent(62, 1);
    EXPECT_EQ(screen.GetActiveControl(), &screen.cancel);
    screen.HandleInputEvent(39, 1);
    ASSERT_EQ(target.calls.size(), 1u);
    screen.HandleInputEvent(49, 1);
    EXPECT_EQ(screen.GetActiveControl(), &screen.ok);
    // An active button shows its text in the pulsing highlight colour, so the focus is dropped to
    // get the plain white of the list.
    screen.SetActiveControl(nullptr);

    m_rec.Clear();
    screen.Draw(0.0f);
    const std::string white = " colour 1 1 1 alpha 1";
    // Inside the viewport, coordinates count from the panel's corner. The 20 by 12 button gives 4
    // pixels on each side to its corners, leaving 12 by 4: three edge tiles of 4 across, one down,
    // and the text rectangle 14 14 12 4. BTN_CANCEL has neither border nor text and leaves no
    // line.
    const std::vector<std::string> expected = {
        "Viewport 10 20 100 60 fill -1 -1 -1 alpha 1",
        "Image pnl 0 0 100 60 flip 0 rot 0" + white,
        "Flush",
        "Quad crn 10 10 4 4 flip 0 rot 0" + white,
        "Quad crn 10 18 4 4 flip 4 rot 0" + white,
        "Quad crn 26 18 4 4 flip 0 rot 180" + white,
        "Quad crn 26 10 4 4 flip 8 rot 0" + white,
        "Quad edg 14 10 4 4 flip 0 rot 0" + white,
        "Quad edg 14 18 4 4 flip 0 rot 180" + white,
        "Quad edg 18 10 4 4 flip 0 rot 0" + white,
        "Quad edg 18 18 4 4 flip 0 rot 180" + white,
        "Quad edg 22 10 4 4 flip 0 rot 0" + white,
        "Quad edg 22 18 4 4 flip 0 rot 180" + white,
        "Quad edg 10 14 4 4 flip 0 rot 90" + white,
        "Quad edg 26 14 4 4 flip 0 rot 270" + white,
        "Flush",
        "String 'OK' font fnt_d16x16a rect 14 14 12 4 align 18" + white,
        "String 'Hi' font dialogfont16x16a rect 10 40 80 16 align 9" + white,
        "Close",
    };
    EXPECT_EQ(m_rec.Lines(), expected);
}

}  // namespace
