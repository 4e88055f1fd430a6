#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVGuiLayer.h"
#include "CResGFF.h"
#include "CQVGuiProgressBar.h"
#include "CQVGuiScrollBar.h"
#include "CQVGuiSlider.h"
#include "GuiFixture.h"

namespace {

using guitest::GuiTest;

class ValueControlTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_rec.SetTexture("arw", 16, 16);
        m_rec.SetTexture("thm", 10, 10);
        m_panel.SetExtent(CQVGuiExtent(0, 0, 800, 600));
    }
    // A bar with no border images, so its track's inner extent is the
    // track itself.
    void MakeBar(CQVGuiScrollBar& bar, const CQVGuiExtent& extent, const char* arrow) {
        CQVGuiBorderParams border;
        bar.Initialize(extent, border, CResRef(arrow), CResRef("thm"));
    }
    // Which arrows a draw shows, "first second" as 0 or 1 each.
    std::string ArrowsDrawn(CQVGuiScrollBar& bar) {
        m_rec.Clear();
        g_cQVGuiLayer.StartLayer();
        bar.Draw(0.0f);
        g_cQVGuiLayer.StopLayer();
        int first = 0, second = 0;
        for (const std::string& line : m_rec.Lines()) {
            if (line.find(" arw ") == std::string::npos)
                continue;
            if (line.find(" flip 4 ") != std::string::npos)
                ++second;
            else
                ++first;
        }
        return std::to_string(first) + " " + std::to_string(second);
    }

    CQVGuiPanel m_panel{&m_man};
};

// The thumb's size is the visible share of the track (at least 4 pixels)
// and it travels over the rest: maximum 8, visible 5 on 100 pixels is 38
// high with 62 of travel over positions 0 to 7 (vertical) or 0 to 8
// (horizontal). A maximum below 2 (vertical) or of 0 (horizontal) fills
// the track.
TEST_F(ValueControlTest, ScrollBarThumbLayout) {
    struct Case {
        CQVGuiExtent bar;
        int max, visible, current;
        CQVGuiExtent thumb;
    };
    const Case cases[] = {
        {{0, 0, 16, 100}, 8, 5, 0, {0, 0, 16, 38}},   {{0, 0, 16, 100}, 8, 5, 7, {0, 62, 16, 38}},
        {{0, 0, 16, 100}, 8, 5, 3, {0, 26, 16, 38}},  {{0, 0, 16, 100}, 1, 1, 1, {0, 0, 16, 100}},
        {{0, 0, 16, 100}, 8, 0, 0, {0, 0, 16, 4}},   {{0, 0, 16, 100}, 200, 1, 0, {0, 0, 16, 4}},
        {{0, 0, 100, 16}, 8, 5, 0, {0, 0, 38, 16}},   {{0, 0, 100, 16}, 8, 5, 8, {62, 0, 38, 16}},
        {{0, 0, 100, 16}, 8, 5, 4, {31, 0, 38, 16}},  {{0, 0, 100, 16}, 0, 0, 0, {0, 0, 100, 16}},
        {{5, 7, 16, 100}, 8, 5, 7, {5, 69, 16, 38}},
    };
    int i = 0;
    for (const Case& c : cases) {
        CQVGuiScrollBar bar;
        MakeBar(bar, c.bar, "");
        bar.SetMaxValue(c.max, 0);
        bar.SetVisibleValue(c.visible);
        bar.SetCurValue(c.current);
        EXPECT_EQ(bar.GetThumbExtent(), c.thumb) << "case " << i;
        ++i;
    }
}

// Arrows-only: the first arrow shows once the bar has scrolled; with
// visible 1 and maximum 8 the second shows until position 6 when the
// lower arrow is tested against the maximum (a list that only scrolls),
// until position 7 when not.
TEST_F(ValueControlTest, ArrowsOnlyShowWhileTheyCanScroll) {
    for (int lowerAtMax : {1, 0}) {
        CQVGuiScrollBar bar;
        MakeBar(bar, CQVGuiExtent(0, 0, 16, 100), "arw");
        bar.m_bArrowsOnly = 1;
        bar.SetMaxValue(8, lowerAtMax);
        bar.SetVisibleValue(1);
        std::string shown;
        for (int position = 0; position <= 8; ++position) {
            bar.SetCurValue(position);
            shown += ArrowsDrawn(bar) + (position < 8 ? "," : "");
        }
        const char* want = lowerAtMax ? "0 1,1 1,1 1,1 1,1 1,1 1,1 1,1 0,1 0" : "0 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 0";
        EXPECT_EQ(shown, want) << "lower arrow at maximum " << lowerAtMax;
    }
    // Off: track, thumb and both arrows whatever the values.
    CQVGuiScrollBar bar;
    MakeBar(bar, CQVGuiExtent(0, 0, 16, 100), "arw");
    EXPECT_EQ(ArrowsDrawn(bar), "1 1");
}

// The parts of a vertical bar with 16-pixel arrows, and of a horizontal
// one, at points of each.
TEST_F(ValueControlTest, ScrollBarHitCheck) {
    CQVGuiScrollBar bar;
    MakeBar(bar, CQVGuiExtent(0, 0, 16, 100), "arw");
    bar.SetMaxValue(8, 0);
    bar.SetVisibleValue(5);
    bar.SetCurValue(4);  // track 16..84, thumb 26 high at y 40
    ASSERT_EQ(bar.GetThumbExtent(), CQVGuiExtent(0, 40, 16, 26));
    struct Case {
        int x, y, part;
    };
    const Case vertical[] = {{8, 8, 1}, {8, 16, 1}, {8, 95, 2}, {8, 84, 2}, {8, 40, 3}, {8, 20, 4},
                             {8, 70, 5}, {0, 8, 0},  {8, 0, 0},  {16, 95, 0}, {8, 100, 0}};
    for (const Case& c : vertical)
        EXPECT_EQ(bar.HitCheckScrollbar(c.x, c.y), c.part) << c.x << "," << c.y;
    CQVGuiScrollBar across;
    MakeBar(across, CQVGuiExtent(0, 0, 100, 16), "arw");
    across.SetMaxValue(8, 0);
    across.SetVisibleValue(5);
    across.SetCurValue(0);  // track 16..84, thumb 26 wide at x 16
    const Case horizontal[] = {{8, 8, 1}, {95, 8, 2}, {20, 8, 3}, {60, 8, 5}, {8, 0, 0}};
    for (const Case& c : horizontal)
        EXPECT_EQ(across.HitCheckScrollbar(c.x, c.y), c.part) << c.x << "," << c.y;
}

// Each orientation takes its own pair of direction events and both the
// wheel (500 up); a change plays the change sound, a step past an end
// does not.
TEST_F(ValueControlTest, SliderSteps) {
    struct Case {
        bool vertical;
        int start, event, want;
    };
    const Case cases[] = {
        {false, 5, 49, 5},  {false, 5, 50, 5},   {false, 5, 47, 4},  {false, 5, 48, 6},
        {false, 5, 63, 4},  {false, 5, 64, 6},   {false, 5, 500, 6}, {false, 5, 501, 4},
        {true, 5, 49, 4},   {true, 5, 50, 6},    {true, 5, 61, 4},   {true, 5, 62, 6},
        {true, 5, 47, 5},   {true, 5, 48, 5},    {true, 5, 500, 6},  {true, 5, 501, 4},
        {false, 10, 48, 10}, {false, 0, 47, 0},  {true, 10, 500, 10},
    };
    for (const Case& c : cases) {
        CQVGuiSlider slider;
        slider.Initialize(c.vertical ? CQVGuiExtent(0, 0, 10, 100) : CQVGuiExtent(0, 0, 100, 10),
                          CQVGuiBorderParams(), CQVGuiBorderParams(), CResRef("thm"));
        slider.SetOwner(&m_panel);
        slider.SetMaxValue(10);
        slider.SetCurValue(c.start);
        m_man.m_nLastGuiSound = -1;
        slider.HandleInputEvent(c.event, 1);
        EXPECT_EQ(slider.GetCurValue(), c.want) << (c.vertical ? "vertical " : "horizontal ") << c.event;
        EXPECT_EQ(m_man.m_nLastGuiSound, c.want != c.start ? 1 : -1) << c.event << " from " << c.start;
        slider.HandleInputEvent(c.event, 0);
        EXPECT_EQ(slider.GetCurValue(), c.want) << "a release changes nothing";
    }
}

// A press on the track steps once towards it; a press on the thumb drags
// it: the value follows the mouse over the slider's length, held at both
// ends. A slider of no length only has its ends.
TEST_F(ValueControlTest, SliderMouse) {
    CQVGuiSlider slider;
    slider.Initialize(CQVGuiExtent(0, 0, 100, 10), CQVGuiBorderParams(), CQVGuiBorderParams(), CResRef("thm"));
    slider.SetOwner(&m_panel);
    slider.SetMaxValue(10);
    slider.SetCurValue(5);
    EXPECT_EQ(slider.m_cThumb.GetExtent(), CQVGuiExtent(45, 0, 10, 10));
    m_man.HandleMouseMove(80, 5);
    slider.HandleLMouseDown();
    EXPECT_EQ(slider.m_nPressedPart, CQVGuiSlider::kPartAfter);
    EXPECT_EQ(slider.GetCurValue(), 6);
    EXPECT_EQ(m_man.GetCapturedObject(), &slider);
    EXPECT_EQ(slider.HandleMouseCapturedMovement(20, 5), 0) << "only the thumb drags";
    m_man.HandleMouseMove(10, 5);
    slider.HandleLMouseDown();
    EXPECT_EQ(slider.GetCurValue(), 5);
    m_man.HandleMouseMove(50, 5);
    slider.HandleLMouseDown();
    ASSERT_EQ(slider.m_nPressedPart, CQVGuiSlider::kPartThumb);
    struct Step {
        int x, want;
    };
    for (const Step& s : {Step{-5, 0}, Step{0, 0}, Step{50, 5}, Step{99, 9}, Step{100, 10}, Step{150, 10}}) {
        EXPECT_EQ(slider.HandleMouseCapturedMovement(s.x, 5), 1);
        EXPECT_EQ(slider.GetCurValue(), s.want) << "x " << s.x;
    }
    m_man.ReleaseMouse(&slider);
    EXPECT_EQ(slider.HandleMouseCapturedMovement(0, 5), 0);

    CQVGuiSlider flat;
    flat.Initialize(CQVGuiExtent(0, 0, 0, 0), CQVGuiBorderParams(), CQVGuiBorderParams(), CResRef("thm"));
    flat.SetOwner(&m_panel);
    flat.SetMaxValue(10);
    m_man.HandleMouseMove(0, 0);
    flat.HandleLMouseDown();
    ASSERT_EQ(flat.m_nPressedPart, CQVGuiSlider::kPartThumb);
    for (const Step& s : {Step{0, 0}, Step{5, 10}, Step{-1, 0}}) {
        flat.HandleMouseCapturedMovement(s.x, s.x);
        EXPECT_EQ(flat.GetCurValue(), s.want) << "x " << s.x;
    }
    m_man.ReleaseMouse(&flat);
}

// The fill is current / maximum of the inner extent, from the left or top
// edge or, with start-from-left off, from the right or bottom; a maximum
// of 0 fills it all.
TEST_F(ValueControlTest, ProgressBarFill) {
    struct Case {
        CQVGuiExtent extent;
        bool fromLeft;
        int max, current;
        CQVGuiExtent fill;
    };
    const Case cases[] = {
        {{0, 0, 100, 10}, false, 100, 25, {75, 0, 25, 10}}, {{0, 0, 100, 10}, true, 100, 25, {0, 0, 25, 10}},
        {{0, 0, 10, 100}, false, 100, 25, {0, 75, 10, 25}}, {{0, 0, 10, 100}, true, 100, 25, {0, 0, 10, 25}},
        {{0, 0, 100, 10}, true, 0, 0, {0, 0, 100, 10}},     {{0, 0, 100, 10}, true, 3, 9, {0, 0, 100, 10}},
        {{0, 0, 100, 10}, false, 3, 1, {67, 0, 33, 10}},
    };
    for (const Case& c : cases) {
        CQVGuiProgressBar bar;
        bar.m_bStartFromLeft = c.fromLeft ? 1 : 0;
        bar.Initialize(c.extent, CQVGuiBorderParams(), CQVGuiBorderParams());
        bar.SetMaxValue(c.max);
        bar.SetCurValue(c.current);
        EXPECT_EQ(bar.m_cProgress.GetExtent(), c.fill) << c.current << "/" << c.max << " from left " << c.fromLeft;
    }
    CQVGuiProgressBar bar;
    bar.Initialize(CQVGuiExtent(0, 0, 100, 10), CQVGuiBorderParams(), CQVGuiBorderParams());
    bar.SetMaxValue(100);
    bar.SetMaxValue(-4);
    EXPECT_EQ(bar.GetMaxValue(), 100) << "a negative maximum is ignored";
}

// The reveal bar uncovers its progress border: a viewport on the revealed
// part, the border at full size inside it, shifted so that its far end
// shows when the fill starts from the right.
TEST_F(ValueControlTest, RevealBarUncovers) {
    m_rec.SetTexture("pfill", 4, 4);
    CQVGuiBorderParams progress;
    progress.SetFillImage(CResRef("pfill"), 0);
    CQVGuiProgressBarReveal bar;
    bar.m_bStartFromLeft = 0;
    bar.Initialize(CQVGuiExtent(10, 20, 100, 10), CQVGuiBorderParams(), progress);
    bar.SetMaxValue(100);
    bar.SetCurValue(25);
    EXPECT_EQ(bar.m_cReveal, CQVGuiExtent(85, 20, 25, 10));
    EXPECT_EQ(bar.m_cProgress.GetExtent(), CQVGuiExtent(-75, 0, 100, 10));
    m_rec.Clear();
    g_cQVGuiLayer.StartLayer();
    bar.Draw(0.0f);
    g_cQVGuiLayer.StopLayer();
    ASSERT_FALSE(m_rec.Lines().empty());
    EXPECT_EQ(m_rec.Lines().front(), "Viewport 85 20 25 10 fill -1 -1 -1 alpha 1");
    EXPECT_EQ(m_rec.Lines().back(), "Close");
    bar.m_bStartFromLeft = 1;
    bar.SetExtent(bar.GetExtent());
    EXPECT_EQ(bar.m_cReveal, CQVGuiExtent(10, 20, 25, 10));
    EXPECT_EQ(bar.m_cProgress.GetExtent(), CQVGuiExtent(0, 0, 100, 10));
}

// The layout fields of the three: values clamped into range, a negative
// maximum ignored, the fill side and the arrows-only mode read.
TEST_F(ValueControlTest, LoadFromLayout) {
    m_source.Put("values_p", qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&,
                                                                         CResList& controls) {
        CResStruct c, image;
        qeltest::AddGuiControl(gff, controls, &c, "SLD_VOLUME", 0, {10, 10, 100, 10});
        gff.AddStructToStruct(&image, &c, "THUMB", 0);
        gff.WriteFieldCResRef(&image, CResRef("thm"), "IMAGE");
        gff.WriteFieldINT(&c, 20, "MAXVALUE");
        gff.WriteFieldINT(&c, 30, "CURVALUE");
        qeltest::WriteGuiMoveTo(gff, c, -1, -1, 1, -1);
        qeltest::AddGuiControl(gff, controls, &c, "PB_HEALTH", 1, {10, 30, 100, 10});
        gff.WriteFieldINT(&c, -5, "MAXVALUE");
        gff.WriteFieldINT(&c, 3, "CURVALUE");
        gff.WriteFieldBYTE(&c, 0, "STARTFROMLEFT");
        qeltest::AddGuiControl(gff, controls, &c, "PB_XP", 2, {10, 50, 100, 10});
        gff.WriteFieldINT(&c, 4, "MAXVALUE");
        gff.WriteFieldINT(&c, 1, "CURVALUE");
        qeltest::AddGuiControl(gff, controls, &c, "SB_TEXT", 3, {200, 10, 16, 100});
        gff.WriteFieldINT(&c, 8, "MAXVALUE");
        gff.WriteFieldINT(&c, -2, "CURVALUE");
        gff.WriteFieldINT(&c, 5, "VISIBLEVALUE");
        gff.WriteFieldBYTE(&c, 3, "DRAWMODE");
    }));
    class Screen : public CQVGuiPanel {
    public:
        explicit Screen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
            StartLoadFromLayout(CResRef("values_p"), 1, 1);
            InitControl(slider, CQelString("SLD_VOLUME"), 1, 1);
            InitControl(health, CQelString("PB_HEALTH"), 1, 1);
            InitControl(xp, CQelString("PB_XP"), 1, 1);
            InitControl(bar, CQelString("SB_TEXT"), 1, 1);
            StopLoadFromLayout();
        }
        CQVGuiSlider slider;
        CQVGuiProgressBar health, xp;
        CQVGuiScrollBar bar;
    };
    Screen screen(&m_man);
    EXPECT_EQ(screen.slider.GetMaxValue(), 20);
    EXPECT_EQ(screen.slider.GetCurValue(), 20);
    EXPECT_EQ(screen.slider.m_cThumb.GetExtent(), CQVGuiExtent(100, 10, 10, 10));
    EXPECT_EQ(screen.slider.GetMoveToControl(CQVGuiNavigable::kDown), &screen.health);
    EXPECT_EQ(screen.health.GetMaxValue(), 0);
    EXPECT_EQ(screen.health.GetCurValue(), 0);
    EXPECT_EQ(screen.health.m_bStartFromLeft, 0u);
    EXPECT_EQ(screen.health.m_cProgress.GetExtent(), CQVGuiExtent(10, 30, 100, 10));
    EXPECT_EQ(screen.xp.m_bStartFromLeft, 1u);
    EXPECT_EQ(screen.xp.m_cProgress.GetExtent(), CQVGuiExtent(10, 50, 25, 10));
    EXPECT_EQ(screen.bar.GetMaxValue(), 8);
    EXPECT_EQ(screen.bar.GetCurValue(), 0);
    EXPECT_EQ(screen.bar.GetVisibleValue(), 5);
    EXPECT_EQ(screen.bar.m_bArrowsOnly, 1u);
    EXPECT_EQ(screen.bar.GetThumbExtent(), CQVGuiExtent(200, 10, 16, 38));
    EXPECT_EQ(screen.GetControl(3), &screen.bar);
}

}  // namespace
