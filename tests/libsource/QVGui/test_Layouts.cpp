/*
 * Checks how panels and controls take their values from GUI layouts, and how scaling, the control
 * array, hit tests and the draw limits work on them. The loading tests write a layout as GFF bytes
 * into m_source, build a panel from it and read the fields back. A panel opens the layout, binds
 * its member controls by tag and closes it again; IDs then place the controls in an array and link
 * them, and parent IDs nest them. Control extents count from the panel's corner. The window size
 * and the talk table are shared state, so tests set them before building a panel.
 */
#include <gtest/gtest.h>

#include <string>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CTlkTable.h"
#include "GffWriter.h"
#include "GuiFixture.h"
#include "TlkWriter.h"

namespace {

using guitest::GuiTest;
using qeltest::AddGuiControl;
using qeltest::GuiRect;

// Binds three controls by tag. A tag the layout lacks leaves its control with the ID -1, so small
// layouts can be used with the same class.
class Panel : public CQVGuiPanel {
public:
    using CQVGuiPanel::CQVGuiPanel;
    // The two flags switch the scaling of the panel's position and of its size separately. The
    // controls must be initialised while the layout is open, between the start and stop calls.
    void Build(const char* layout, int scalePosition = 1, int scaleSize = 1) {
        StartLoadFromLayout(CResRef(layout), scalePosition, scaleSize);
        InitControl(a, CQelString("BTN_A"), 1, 1);
        InitControl(b, CQelString("BTN_B"), 1, 1);
        InitControl(label, CQelString("LBL_TEXT"), 1, 1);
        StopLoadFromLayout();
    }
    CQVGuiButton a, b;
    CQVGuiLabel label;
};

class LayoutTest : public GuiTest {};

// A layout that cannot be found: the panel keeps its extent, is scaled and
// positioned, has no controls, and holds no resource.
TEST_F(LayoutTest, MissingLayoutStillScalesAndHoldsNothing) {
    // This is twice the 800 x 600 base each way, so every number of the panel's extent doubles.
    Resize(1600, 1200);
    Panel panel(&m_man);
    panel.SetExtent(CQVGuiExtent(100, 50, 200, 100));
    // Cleared first, so that the check below proves the load sets it.
    panel.SetFlag(CQVGuiPanel::kPositioned, 0);
    panel.Build("nosuch_p");
    EXPECT_EQ(panel.GetExtent(), CQVGuiExtent(200, 100, 400, 200));
    EXPECT_TRUE(panel.GetFlag(CQVGuiPanel::kPositioned));
    EXPECT_FALSE(panel.GetFlag(CQVGuiPanel::kLayoutOpen));
    EXPECT_EQ(panel.GetControlCount(), 0);
    EXPECT_EQ(panel.a.GetId(), -1);
    EXPECT_EQ(g_pQelResMan->GetResObject(CResRef("nosuch_p"), 2047), nullptr);
}

// The fields each reader takes, with their defaults and bounds.
TEST_F(LayoutTest, FieldTable) {
    m_source.Put("fields_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [](CResGFF& gff, CResStruct& top,
                                                                               CResList& controls) {
        gff.WriteFieldFLOAT(&top, 1.5f, "ALPHA");
        CResStruct c;
        AddGuiControl(gff, controls, &c, "BTN_A", 0, {10, 10, 50, 20});
        // No MOVETO: every link goes to ID 0.
        CResStruct border;
        gff.AddStructToStruct(&border, &c, "BORDER", 0);
        // 3 turns on every bit of the mask 0x1C that is checked below. The struct has to be added
        // to its control before a field can be written to it.
        gff.WriteFieldBYTE(&border, 3, "PULSING");
        AddGuiControl(gff, controls, &c, "BTN_B", 1, {70, 10, 50, 20});
        // The links run up, left, down, right: 0 is BTN_A and -1 means none.
        qeltest::WriteGuiMoveTo(gff, c, -1, 0, 7, -1);
        // A second BTN_B: the first one wins.
        AddGuiControl(gff, controls, &c, "BTN_B", 2, {99, 99, 9, 9});
        AddGuiControl(gff, controls, &c, "LBL_TEXT", 2, {10, 40, 100, 20});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Literal");
    }));
    Panel panel(&m_man);
    panel.Build("fields_p");
    EXPECT_FLOAT_EQ(panel.m_fAlpha, 1.0f);
    // The layout gives the panel no colour, and the field then holds -1.
    EXPECT_EQ(panel.m_vColor.x, -1.0f);
    EXPECT_EQ(panel.b.GetExtent(), CQVGuiExtent(70, 10, 50, 20));
    EXPECT_EQ(panel.b.GetId(), 1);
    // BTN_A has the ID 0 itself, so its missing links lead back to it.
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(panel.a.GetMoveToControl(d), &panel.a) << d;
    EXPECT_EQ(panel.b.GetMoveToControl(CQVGuiNavigable::kUp), nullptr);
    EXPECT_EQ(panel.b.GetMoveToControl(CQVGuiNavigable::kLeft), &panel.a);
    EXPECT_EQ(panel.b.GetMoveToControl(CQVGuiNavigable::kDown), nullptr);  // 7 is past the array
    EXPECT_EQ(panel.b.GetMoveToControl(CQVGuiNavigable::kRight), nullptr);
    EXPECT_EQ(panel.a.m_cBorder.m_cParams.m_nFlags & 0x1C, 0x1C);
    EXPECT_EQ(panel.a.m_cBorder.m_cParams.m_fAlpha, 1.0f);
    EXPECT_STREQ(panel.label.GetText().CStr(), "Literal");
    EXPECT_STREQ(panel.label.m_cText.m_cParams.GetBaseFont(), "fnt_d16x16");
    // The base font keeps the name from the layout, while the font resource has an a added to it.
    EXPECT_STREQ(panel.label.m_cText.m_cParams.m_cFont.GetResRefStr(), "fnt_d16x16a");
    EXPECT_EQ(panel.label.m_cText.m_cParams.GetAlignment(), 9);
}

TEST_F(LayoutTest, AlphaIsClampedAndPulsingSetsItsBits) {
    struct Case {
        float alpha;
        float expected;
    };
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}}) {
        // Every pass puts new bytes under the same name, so a layout kept from the pass before
        // would show up as a wrong alpha.
        m_source.Put("alpha_p", qeltest::GuiLayoutBytes({0, 0, 10, 10}, [&](CResGFF& gff, CResStruct& top,
                                                                                 CResList&) {
            gff.WriteFieldFLOAT(&top, c.alpha, "ALPHA");
        }));
        Panel panel(&m_man);
        panel.Build("alpha_p");
        EXPECT_FLOAT_EQ(panel.m_fAlpha, c.expected) << c.alpha;
    }
    struct Pulse {
        int value;
        int bits;
    };
    // In this table a value other than 0 sets 0x04, its lowest bit adds 0x08 and the next one
    // 0x10. So 1 gives 0x04 + 0x08 = 0x0C, 2 gives 0x04 + 0x10 = 0x14, 3 gives both, and 4, which
    // has neither bit, gives 0x04 alone.
    for (const Pulse& p : {Pulse{0, 0}, Pulse{1, 0x0C}, Pulse{2, 0x14}, Pulse{3, 0x1C}, Pulse{4, 0x04}}) {
        std::string bytes = qeltest::WriteGffBytes("GUI ", [&](CResGFF& gff, CResStruct& top) {
            CResStruct border;
            gff.AddStructToStruct(&border, &top, "BORDER", 0);
            gff.WriteFieldBYTE(&border, static_cast<uint8_t>(p.value), "PULSING");
        });
        // bytes is declared before gff and so outlives it, which matters should gff read from the
        // buffer in place.
        CResGFF gff;
        ASSERT_TRUE(gff.LoadGFFFromMemory("GUI ", bytes.data(), static_cast<uint32_t>(bytes.size())));
        CResStruct top;
        gff.GetTopLevelStruct(&top);
        CQVGuiBorder border;
        border.Load(&gff, top, CQelString("BORDER"));
        EXPECT_EQ(border.m_cParams.m_nFlags & 0x1C, p.bits) << p.value;
    }
}

// ROTATESTYLE counts only without ROTATE; other styles give no rotation.
TEST_F(LayoutTest, ImageRotation) {
    struct Case {
        bool rotate;
        float rotation;
        int style;
        float expected;
    };
    // Styles 2 and 3 count quarter turns, 180 and 270 degrees, while 7 and -1 are out of range.
    // With ROTATE present, its 45 degrees win over the 180 of style 2.
    for (const Case& c : {Case{false, 0, 2, 180.0f}, Case{true, 45.0f, 2, 45.0f}, Case{false, 0, 3, 270.0f},
                          Case{false, 0, 7, 0.0f}, Case{false, 0, -1, 0.0f}}) {
        std::string bytes = qeltest::WriteGffBytes("GUI ", [&](CResGFF& gff, CResStruct& top) {
            CResStruct image;
            gff.AddStructToStruct(&image, &top, "THUMB", 0);
            gff.WriteFieldCResRef(&image, CResRef("thumb"), "IMAGE");
            if (c.rotate)
                gff.WriteFieldFLOAT(&image, c.rotation, "ROTATE");
            gff.WriteFieldINT(&image, c.style, "ROTATESTYLE");
        });
        CResGFF gff;
        ASSERT_TRUE(gff.LoadGFFFromMemory("GUI ", bytes.data(), static_cast<uint32_t>(bytes.size())));
        CResStruct top;
        gff.GetTopLevelStruct(&top);
        CQVGuiImage image;
        image.Load(&gff, top, CQelString("THUMB"));
        EXPECT_EQ(image.m_cParams.m_fRotation, c.expected) << c.style;
        // The layout names no alignment, so this is the default.
        EXPECT_EQ(image.m_cParams.GetAlignment(), 18);
        EXPECT_NE(image.m_pImage, nullptr);
    }
}

// STRREF 0xFFFFFFFF keeps the literal text; any other reference replaces
// it with the talk table's text.
TEST_F(LayoutTest, StrRefReplacesText) {
    qeltest::TlkFile file;
    file.entries = {qeltest::TlkEntry("zero"), qeltest::TlkEntry("From the table")};
    ASSERT_TRUE(m_source.PutFile("dialog.tlk", qeltest::WriteTlk(file)));
    CTlkTable talk;
    ASSERT_EQ(talk.AddFile(CQelString("GUITEST:dialog"), 0), 1);
    // talk lives in this function, so the global must be put back before it returns. The ASSERTs,
    // which return early, stand before the swap; the EXPECT after it carries on after a failure
    // and so cannot skip the restore.
    CTlkTable* saved = g_pTlkTable;
    g_pTlkTable = &talk;
    struct Case {
        uint32_t strRef;
        const char* text;
    };
    // Both cases write the same literal, so the reference alone decides which text is shown.
    for (const Case& c : {Case{0xFFFFFFFF, "Literal"}, Case{1, "From the table"}}) {
        m_source.Put("text_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [&](CResGFF& gff, CResStruct&,
                                                                                CResList& controls) {
            CResStruct s;
            AddGuiControl(gff, controls, &s, "LBL_TEXT", 0, {0, 0, 100, 20});
            qeltest::WriteGuiText(gff, s, "fnt_d16x16", "Literal", c.strRef);
        }));
        Panel panel(&m_man);
        panel.Build("text_p");
        EXPECT_STREQ(panel.label.GetText().CStr(), c.text);
    }
    g_pTlkTable = saved;
}

// Panels scale from 800 x 600; the edge-anchoring mode corrects controls
// for a wide window.
TEST_F(LayoutTest, Scaling) {
    m_source.Put("scale_p", qeltest::GuiLayoutBytes({100, 50, 200, 100}, [](CResGFF& gff, CResStruct&,
                                                                              CResList& controls) {
        CResStruct c;
        AddGuiControl(gff, controls, &c, "BTN_A", 0, {750, 10, 25, 10});
        AddGuiControl(gff, controls, &c, "BTN_B", 1, {380, 400, 40, 10});
        AddGuiControl(gff, controls, &c, "LBL_BAR_HP", 2, {0, 0, 10, 10});
        AddGuiControl(gff, controls, &c, "LBL_BAR_XP", 3, {0, 0, 10, 10});
    }));
    Resize(1600, 1200);
    struct Case {
        int position, size;
        CQVGuiExtent expected;
    };
    // At twice the base size, position 1 doubles left and top and size 1 doubles width and height;
    // a 0 leaves its pair as the layout has it.
    for (const Case& c : {Case{1, 1, {200, 100, 400, 200}}, Case{0, 1, {100, 50, 400, 200}},
                          Case{1, 0, {200, 100, 200, 100}}}) {
        Panel panel(&m_man);
        panel.Build("scale_p", c.position, c.size);
        EXPECT_EQ(panel.GetExtent(), c.expected) << c.position << c.size;
        // The border is laid out within the panel, so it starts at 0, 0 wherever the panel stands
        // and follows the scaled size.
        EXPECT_EQ(panel.m_cBorder.GetExtent(), CQVGuiExtent(0, 0, c.expected.m_nWidth, c.expected.m_nHeight));
    }

    // Now the factors differ: 1920 / 800 = 2.4 across and 1080 / 600 = 1.8 down, a ratio of 0.75.
    // That ratio is what the mode switched on next applies to widths and to distances from the
    // right edge.
    Resize(1920, 1080);
    g_scaleMipc = 1;
    class Hud : public CQVGuiPanel {
    public:
        using CQVGuiPanel::CQVGuiPanel;
        CQVGuiButton right, centre;
        CQVGuiLabel bar;
        // A button bound to a LBL_BAR_ tag, for comparison with the label above.
        CQVGuiButton notLabel;
    } hud(&m_man);
    hud.StartLoadFromLayout(CResRef("scale_p"), 1, 1);
    hud.InitControl(hud.right, CQelString("BTN_A"), 1, 1);
    hud.InitControl(hud.centre, CQelString("BTN_B"), 1, 1);
    hud.InitControl(hud.bar, CQelString("LBL_BAR_HP"), 1, 1);
    hud.InitControl(hud.notLabel, CQelString("LBL_BAR_XP"), 1, 1);
    hud.StopLoadFromLayout();
    // 750 * 2.4 = 1800 becomes 1920 - 120 * 0.75.
    EXPECT_EQ(hud.right.GetExtent().m_nLeft, 1830);
    // 380 * 2.4 = 912 and 40 * 2.4 = 96 put the button's middle at 960, half of 1920. The width
    // shrinks to 96 * 0.75 = 72 about that middle, so the button stays centred.
    const CQVGuiExtent& centre = hud.centre.GetExtent();
    EXPECT_EQ(centre.m_nLeft + centre.m_nWidth / 2, 960);
    EXPECT_EQ(centre.m_nWidth, 72);
    // Both tags begin with LBL_BAR_, but the one bound to a label has its fill switched to
    // stretching and the one bound to a button keeps tiling.
    EXPECT_EQ(hud.bar.m_cBorder.m_cParams.GetFillStyle(), CQVGuiBorderParams::kFillStretch);
    EXPECT_EQ(hud.notLabel.m_cBorder.m_cParams.GetFillStyle(), CQVGuiBorderParams::kFillTile);
}

// IDs place controls in the array; parent IDs that name nothing give no
// parent; IDs from 1024 on are refused.
TEST_F(LayoutTest, ControlArrayAndParents) {
    m_source.Put("array_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [](CResGFF& gff, CResStruct&,
                                                                            CResList& controls) {
        CResStruct c;
        AddGuiControl(gff, controls, &c, "BTN_A", 5, {0, 0, 10, 10});
        AddGuiControl(gff, controls, &c, "BTN_B", 2000000000, {0, 0, 10, 10});
        // c still stands for BTN_B, the last control added, so the parent ID belongs to it.
        gff.WriteFieldINT(&c, 5, "Obj_ParentID");
        AddGuiControl(gff, controls, &c, "LBL_TEXT", 1, {0, 0, 10, 10});
        gff.WriteFieldINT(&c, -5, "Obj_ParentID");
    }));
    Panel panel(&m_man);
    panel.Build("array_p");
    // The highest ID accepted is 5, so the array has six places, with null in those no control
    // claims.
    ASSERT_EQ(panel.GetControlCount(), 6);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(panel.GetControl(i), nullptr) << i;
    EXPECT_EQ(panel.GetControl(5), &panel.a);
    EXPECT_EQ(panel.GetControl(1), &panel.label);
    // BTN_B gets no place in the array, its ID being far too high, but it is still linked to its
    // parent.
    EXPECT_EQ(panel.b.GetParent(), &panel.a);
    EXPECT_TRUE(panel.a.GetIsChild(&panel.b));
    EXPECT_EQ(panel.label.GetParent(), nullptr);

    // A parent ID naming no control (negative, past the array, an empty
    // slot) gives no parent.
    for (int parent : {-5, 999, 3, 5}) {
        m_source.Put("parent_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [&](CResGFF& gff, CResStruct&,
                                                                                  CResList& controls) {
            CResStruct c;
            AddGuiControl(gff, controls, &c, "BTN_A", 5, {0, 0, 10, 10});
            AddGuiControl(gff, controls, &c, "LBL_TEXT", 6, {0, 0, 10, 10});
            gff.WriteFieldINT(&c, parent, "Obj_ParentID");
        }));
        Panel other(&m_man);
        other.Build("parent_p");
        EXPECT_EQ(other.label.GetParent(), parent == 5 ? &other.a : nullptr) << parent;
    }
}

// Numbered controls take the tags the format makes of 1, 2, ... in array
// order, each at its own ID; the tags the layout lacks are counted and
// leave their control unbound.
TEST_F(LayoutTest, NumberedControls) {
    m_source.Put("bars_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [](CResGFF& gff, CResStruct&,
                                                                           CResList& controls) {
        CResStruct c;
        // The tags stand out of numeric order and the IDs differ from their numbers, so binding by
        // position or by ID would fail the checks. LBL_BAR10 begins like LBL_BAR1 and must not be
        // taken for it.
        AddGuiControl(gff, controls, &c, "LBL_BAR3", 0, {0, 30, 40, 10});
        AddGuiControl(gff, controls, &c, "LBL_BAR1", 1, {0, 10, 20, 10});
        AddGuiControl(gff, controls, &c, "LBL_BAR10", 2, {0, 40, 50, 10});
    }));
    class Bars : public CQVGuiPanel {
    public:
        using CQVGuiPanel::CQVGuiPanel;
        int Build() {
            StartLoadFromLayout(CResRef("bars_p"), 0, 0);
            // Three elements ask for the numbers 1 to 3. LBL_BAR2 is the one absent, which gives
            // the result 1.
            const int unfound = InitNumberedControls(bars, "LBL_BAR%d");
            StopLoadFromLayout();
            return unfound;
        }
        CQVGuiLabel bars[3];
    };
    Bars panel(&m_man);
    EXPECT_EQ(panel.Build(), 1);
    EXPECT_EQ(panel.bars[0].GetTag(), CQelString("LBL_BAR1"));
    EXPECT_EQ(panel.bars[0].GetId(), 1);
    EXPECT_EQ(panel.bars[1].GetId(), -1);
    EXPECT_EQ(panel.bars[2].GetTag(), CQelString("LBL_BAR3"));
    EXPECT_EQ(panel.bars[2].GetId(), 0);
    // The panel's array follows the IDs in the layout, not the order of bars: LBL_BAR3 has the ID
    // 0 and so comes first.
    EXPECT_EQ(panel.GetControl(0), &panel.bars[2]);
    EXPECT_EQ(panel.GetControl(1), &panel.bars[0]);
}

TEST_F(LayoutTest, HitTests) {
    Panel panel(&m_man);
    panel.SetExtent(CQVGuiExtent(100, 100, 200, 100));
    panel.a.SetExtent(CQVGuiExtent(0, 0, 50, 50));
    panel.b.SetExtent(CQVGuiExtent(40, 40, 50, 50));
    panel.AddControl(&panel.a);
    panel.AddControl(&panel.b);
    // Adding a again must neither count twice nor bring it to the front; otherwise the point 145,
    // 145 below would hit a instead of b.
    panel.AddControl(&panel.a);
    EXPECT_EQ(panel.GetControlCount(), 2);
    struct Case {
        int x, y;
        CQVGuiControl* expected;
    };
    // With the panel at 100, 100, a covers 100 to 150 and b covers 140 to 190 each way. Where they
    // overlap, the control later in the array wins. The far edge counts as inside, so 190 hits b
    // while 191 hits nothing.
    for (const Case& c : {Case{100, 100, &panel.a}, Case{139, 139, &panel.a}, Case{145, 145, &panel.b},
                          Case{190, 190, &panel.b}, Case{191, 150, nullptr}, Case{300, 200, nullptr},
                          Case{301, 200, nullptr}}) {
        EXPECT_EQ(panel.HitCheckMouse(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // A control with this flag is passed over rather than blocking the hit, so the one beneath it
    // is found.
    panel.b.SetFlag(CQVGuiControl::kNoHitTest, 1);
    EXPECT_EQ(panel.HitCheckMouse(145, 145), &panel.a);
    // The front is the end of the array, which is index 1 of two controls.
    panel.BringControlToFront(&panel.a);
    EXPECT_EQ(panel.GetControl(1), &panel.a);

    panel.SetFlag(CQVGuiPanel::kPositioned, 0);
    // Without kPositioned the panel is hit 80 pixels to the right of its extent and 60 below it.
    // Its corner then counts as 180, 160, so 100, 100 misses and a point 5 pixels in from the new
    // corner finds a.
    EXPECT_EQ(panel.HitCheckMouse(100, 100), nullptr);
    EXPECT_EQ(panel.HitCheckMouse(180 + 5, 160 + 5), &panel.a);
}

// A panel reaching one pixel past the GUI's width is not drawn at all.
TEST_F(LayoutTest, PanelsPastTheScreenAreNotDrawn) {
    struct Case {
        CQVGuiExtent extent;
        bool drawn;
    };
    // 700 + 100 = 800 just fits and 801 does not; downwards, 550 + 51 = 601 is one over the 600. A
    // left of -1 or a width of 0 stops the draw as well.
    for (const Case& c : {Case{{700, 0, 100, 50}, true}, Case{{700, 0, 101, 50}, false},
                          Case{{0, 550, 10, 51}, false}, Case{{-1, 0, 10, 10}, false}, Case{{0, 0, 0, 10}, false}}) {
        Panel panel(&m_man);
        panel.SetExtent(c.extent);
        m_rec.Clear();
        panel.Draw(0.0f);
        // A panel that draws opens a viewport, so the lack of one shows that it was skipped.
        EXPECT_EQ(!m_rec.Only("Viewport").empty(), c.drawn) << c.extent.m_nLeft << " " << c.extent.m_nWidth;
    }
}

// The full-screen background name by screen height and kind; kinds past
// the table take the plain background.
TEST_F(LayoutTest, FullScreenBackground) {
    struct Case {
        int height;
        uint8_t kind;
        const char* name;
    };
    for (const Case& c : {Case{768, 3, "1024x768map"}, Case{1200, 0, "1600x1200back"}, Case{600, 4, "800x600comp"},
                          Case{960, 200, "1280x960back"}}) {
        // The width stays 1024 in every case, so the height alone picks the size in the name: 1200
        // gives 1600x1200.
        Resize(1024, c.height);
        Panel panel(&m_man);
        panel.m_nFullScreenBG = c.kind;
        EXPECT_STREQ(panel.GetFullScreenBG().CStr(), c.name);
    }
}

// Hostile layouts: huge IDs, 10^5 controls, a 16-character font name.
TEST_F(LayoutTest, HostileLayouts) {
    m_source.Put("many_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [](CResGFF& gff, CResStruct&,
                                                                           CResList& controls) {
        CResStruct c;
        // Untagged fillers (tags make the writer slow): every lookup still
        // walks them all.
        for (int i = 0; i < 100000; ++i) {
            gff.AddListElement(&c, &controls, 0);
            gff.WriteFieldINT(&c, i, "ID");
        }
        // 1023 is the highest ID the array takes, which makes its count 1024. The huge extent,
        // together with one-pixel textures, puts the tiling of edges and fill to the test.
        AddGuiControl(gff, controls, &c, "LBL_TEXT", 1023, {0, 0, 2000000000, 2000000000});
        qeltest::WriteGuiText(gff, c, "abcdefghijklmnop", "x");
        qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil", 0, 1);
        // One past the last accepted ID.
        AddGuiControl(gff, controls, &c, "BTN_A", 1024, {0, 0, 10, 10});
    }));
    m_rec.SetTexture("crn", 1, 1);
    m_rec.SetTexture("edg", 1, 1);
    m_rec.SetTexture("fil", 1, 1);
    Panel panel(&m_man);
    panel.SetExtent(CQVGuiExtent(0, 0, 100, 100));
    panel.Build("many_p", 0, 0);
    EXPECT_EQ(panel.GetControlCount(), 1024);
    EXPECT_EQ(panel.GetControl(1023), &panel.label);
    // The refused control keeps the ID it read although the array has no place for it.
    EXPECT_EQ(panel.a.GetId(), 1024);
    EXPECT_STREQ(panel.label.m_cText.m_cParams.GetBaseFont(), "abcdefghijklmnop");
    // At 16 characters the font name is used as it stands, without the a that fnt_d16x16 is given.
    EXPECT_STREQ(panel.label.m_cText.m_cParams.m_cFont.GetResRefStr(), "abcdefghijklmnop");
    // With recording off the quads are counted without keeping a line for each. One-pixel tiles
    // along sides of 2000000000 would need billions of quads, so the bound holds only if the
    // drawing limits the number of tiles.
    m_rec.m_bRecord = false;
    panel.label.Draw(0.0f);
    EXPECT_LT(m_rec.m_nQuads, 300000);
}

}  // namespace
