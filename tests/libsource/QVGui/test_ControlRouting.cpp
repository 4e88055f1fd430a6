// The value controls, lists and edit boxes as the GUI manager drives them:
// keys, mouse moves, the wheel, drags and the frame's arrow pulse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiEditbox.h"
#include "CQVGuiListBox.h"
#include "CQVGuiSlider.h"
#include "GuiFixture.h"
#include "GuiInputRecorder.h"

namespace {

using guitest::GuiTest;

// A panel at (left, top) that records the events it is handed.
class RoutedPanel : public CQVGuiPanel {
public:
    RoutedPanel(CQVGuiManager* manager, int left, int top) : CQVGuiPanel(manager) {
        SetExtent(CQVGuiExtent(left, top, 400, 300));
    }
    int HandleInputEvent(int event, int value) override {
        events.push_back(event);
        return CQVGuiPanel::HandleInputEvent(event, value);
    }
    std::vector<int> events;
};

class RoutingTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_rec.SetTexture("arw", 16, 16);
        m_rec.SetTexture("thm", 10, 10);
        ResetPulse();
    }
    void TearDown() override {
        ResetPulse();
        GuiTest::TearDown();
    }
    static void ResetPulse() {
        CQVGuiListBox::m_fArrowAlpha = 1.0f;
        CQVGuiListBox::m_fArrowAlphaPulseTime = CQVGuiListBox::kArrowPulsePeriod;
        CQVGuiListBox::m_bArrowAlphaPulseUp = false;
    }
    static void MakeBox(CQVGuiEditbox& box, CQVGuiPanel& panel) {
        box.Initialize(CQVGuiExtent(10, 10, 200, 20),
                       CQVGuiTextParams(CQelString(""), CResRef("fnt_d16x16"), Vector(1, 1, 1), 9, 1.0f),
                       CQVGuiBorderParams());
        panel.AddControl(&box);
    }
    static std::string Value(const CQVGuiEditbox& box) { return box.GetValue().CStr(); }

    qeltest::GuiInputRecorder m_input;
};

// Typed keys go to the focused edit box only while its panel is the top of
// the modal stack; return then accepts that panel alone.
TEST_F(RoutingTest, KeysReachOnlyTheTopModalPanelsFocus) {
    RoutedPanel lower(&m_man, 0, 0), upper(&m_man, 0, 300);
    CQVGuiEditbox below, above;
    MakeBox(below, lower);
    MakeBox(above, upper);
    m_man.AddPanel(&lower, CQVGuiManager::kAddModal, 0);
    below.SetFocus();
    m_man.HandleKeyPress('a');
    m_man.AddPanel(&upper, CQVGuiManager::kAddModal, 0);
    m_man.HandleKeyPress('b');
    EXPECT_EQ(Value(below), "a") << "the focus is beneath the top panel";
    EXPECT_EQ(Value(above), "");
    above.SetFocus();
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), &above);
    m_man.HandleKeyPress('c');
    lower.events.clear();
    upper.events.clear();
    m_man.HandleKeyPress(13);
    EXPECT_EQ(Value(above), "c");
    EXPECT_EQ(Value(below), "a");
    EXPECT_EQ(upper.events, (std::vector<int>{39}));
    EXPECT_TRUE(lower.events.empty());
    // Taking the top panel away gives the focus back to the box beneath.
    m_man.RemovePanel(&upper);
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), &below);
    EXPECT_EQ(m_input.Lines().back(), "KeyboardModeOn");
    m_man.HandleKeyPress('d');
    EXPECT_EQ(Value(below), "ad");
    m_man.RemovePanel(&lower);
}

// A list in a panel away from the screen's corner: hovering selects, the
// wheel scrolls, the thumb drags with the manager's screen points, and the
// manager's frame pulses the arrows.
TEST_F(RoutingTest, ListThroughTheManager) {
    RoutedPanel panel(&m_man, 50, 40);
    CQVGuiListBox list;
    panel.AddControl(&list);
    list.Initialize(CQVGuiExtent(0, 0, 116, 100), CQVGuiBorderParams(), 0);
    CQVGuiExtent bar(0, 0, 16, 0);
    list.InitializeScrollBar(bar, CQVGuiBorderParams(), CResRef("arw"), CResRef("thm"), 1);
    std::vector<CQVGuiControl*> rows;
    for (int i = 0; i < 12; ++i) {
        rows.push_back(new CQVGuiButton());
        rows.back()->SetExtent(CQVGuiExtent(0, 0, 50, 20));
    }
    list.AddControls(rows.data(), 12, 1, 0, 0);
    m_man.AddPanel(&panel, 0, 0);

    m_man.HandleMouseMove(100, 70);  // row 1
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // The wheel scrolls two rows; the row now under the mouse is hovered.
    EXPECT_EQ(m_man.HandleZMouse(-240), 1);
    EXPECT_EQ(list.GetTopIndex(), 2);
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    // Top 2 of 8: the thumb (26 of a 68-pixel track) stands at y 28.
    ASSERT_EQ(list.m_cScrollBar.GetThumbExtent(), CQVGuiExtent(0, 28, 16, 26));
    m_man.HandleMouseMove(58, 40 + 30);
    EXPECT_EQ(m_man.HandleLMouseDown(0), 1);
    ASSERT_EQ(list.m_nPressedPart, CQVGuiScrollBar::kPartThumb);
    m_man.HandleMouseMove(58, 40 + 30 + 21);  // half the travel: 3.5 positions
    EXPECT_EQ(list.GetTopIndex(), 6);
    m_man.HandleLMouseUp();
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
    EXPECT_EQ(list.GetSelectedIndex(), 3) << "a drag selects nothing";

    // The pulse runs down from 1.0 to 0.2 in 0.75 s, then up again.
    struct Step {
        float dt, alpha;
    };
    for (const Step& s : {Step{0.375f, 0.6f}, Step{0.375f, 0.2f}, Step{0.375f, 0.6f}, Step{0.75f, 1.0f}}) {
        m_man.Draw(s.dt);
        EXPECT_NEAR(CQVGuiListBox::m_fArrowAlpha, s.alpha, 1e-5f) << s.dt;
    }
    m_man.RemovePanel(&panel);
}

// A slider's thumb follows the manager's screen points in its panel's
// coordinates.
TEST_F(RoutingTest, SliderDragThroughTheManager) {
    RoutedPanel panel(&m_man, 50, 40);
    CQVGuiSlider slider;
    panel.AddControl(&slider);
    slider.Initialize(CQVGuiExtent(0, 200, 100, 10), CQVGuiBorderParams(), CQVGuiBorderParams(), CResRef("thm"));
    slider.SetMaxValue(10);
    m_man.AddPanel(&panel, 0, 0);
    m_man.HandleMouseMove(55, 245);
    EXPECT_EQ(m_man.HandleLMouseDown(0), 1);
    ASSERT_EQ(slider.m_nPressedPart, CQVGuiSlider::kPartThumb);
    m_man.HandleMouseMove(100, 245);
    EXPECT_EQ(slider.GetCurValue(), 5);
    m_man.HandleMouseMove(20, 245);
    EXPECT_EQ(slider.GetCurValue(), 0);
    m_man.HandleLMouseUp();
    m_man.HandleMouseMove(140, 245);
    EXPECT_EQ(slider.GetCurValue(), 0) << "released";
    m_man.RemovePanel(&panel);
}

}  // namespace
