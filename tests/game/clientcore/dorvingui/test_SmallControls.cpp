// The small controls of the character sheet and the card game's wager
// pop-up: the outlined label, the repeating button and the slider the
// mouse cannot move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../libsource/QVGui/GuiFixture.h"
#include "CGuiInGame.h"
#include "CQVGuiBlackenedLabel.h"
#include "CQVGuiLayer.h"
#include "CQVGuiSliderReadOnly.h"
#include "CQVGuiSpeedButton.h"

namespace {

using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

class SmallControlTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_panel.SetExtent(CQVGuiExtent(0, 0, 800, 600));
        m_rec.SetTexture("thm", 10, 10);
    }
    CQVGuiPanel m_panel{&m_man};
};

// The text is drawn four times in black, one pixel off on each diagonal,
// then once in its own colour, which it keeps.
TEST_F(SmallControlTest, BlackenedLabelOutlinesItsText) {
    CQVGuiBlackenedLabel label;
    label.Initialize(
        CQVGuiExtent(100, 50, 80, 16),
        CQVGuiTextParams(CQelString("Hi"), CResRef("fnt_d16x16"), Vector(1.0f, 0.5f, 0.25f), 9, 1.0f),
        CQVGuiBorderParams(), 1.0f);
    m_rec.Clear();
    g_cQVGuiLayer.StartLayer();
    label.Draw(0.0f);
    g_cQVGuiLayer.StopLayer();
    const std::string text = "String 'Hi' font fnt_d16x16a rect ";
    const std::string tail = " 80 16 align 9 colour ";
    EXPECT_EQ(m_rec.Only("String"), (std::vector<std::string>{
                                        text + "99 51" + tail + "0 0 0 alpha 1",
                                        text + "101 51" + tail + "0 0 0 alpha 1",
                                        text + "101 49" + tail + "0 0 0 alpha 1",
                                        text + "99 49" + tail + "0 0 0 alpha 1",
                                        text + "100 50" + tail + "1 0.5 0.25 alpha 1",
                                    }));
    EXPECT_EQ(label.m_cText.GetExtent(), CQVGuiExtent(100, 50, 80, 16));
}

class SpeedButtonTest : public SmallControlTest {
protected:
    void SetUp() override {
        SmallControlTest::SetUp();
        m_button.Initialize(CQVGuiExtent(10, 10, 40, 20), CQVGuiTextParams(), CQVGuiBorderParams(),
                            CQVGuiBorderParams());
        m_panel.AddControl(&m_button);
        m_man.AddPanel(&m_panel, 0, 0);
        m_button.AddEvent(CQVGuiSpeedButton::kEventRepeatLeft, &m_target, OnFn());
        m_button.AddEvent(CQVGuiSpeedButton::kEventRepeatRight, &m_target, OnFn());
        m_man.HandleMouseMove(20, 20);
    }
    void TearDown() override {
        m_man.RemovePanel(&m_panel);
        SmallControlTest::TearDown();
    }
    // The events fired by one frame of dt.
    std::vector<int> Frame(float dt) {
        const size_t before = m_target.calls.size();
        g_cQVGuiLayer.StartLayer();
        m_button.Draw(dt);
        g_cQVGuiLayer.StopLayer();
        std::vector<int> events;
        for (size_t i = before; i < m_target.calls.size(); ++i)
            events.push_back(m_target.calls[i].event);
        return events;
    }
    CQVGuiSpeedButton m_button;
    Target m_target;
};

// Held, the button fires at once, after the first delay, then once per
// interval (several in a long frame) until it is released; the right
// button likewise with its own event.
TEST_F(SpeedButtonTest, RepeatsWhileHeld) {
    m_button.m_fFirstDelay = 0.5f;
    m_button.m_fRepeatInterval = 0.25f;
    const int left = CQVGuiSpeedButton::kEventRepeatLeft;
    const int right = CQVGuiSpeedButton::kEventRepeatRight;
    m_man.HandleLMouseDown(0);
    ASSERT_EQ(m_target.calls.size(), 1u);
    EXPECT_EQ(m_target.calls[0].event, left);
    EXPECT_EQ(Frame(0.25f), std::vector<int>{});
    EXPECT_EQ(Frame(0.25f), std::vector<int>{}) << "exactly the delay";
    EXPECT_EQ(Frame(0.125f), std::vector<int>{left});
    EXPECT_EQ(Frame(0.125f), std::vector<int>{});
    EXPECT_EQ(Frame(0.0625f), std::vector<int>{left});
    EXPECT_EQ(Frame(1.0f), (std::vector<int>{left, left, left, left}));
    m_man.HandleLMouseUp();
    EXPECT_EQ(Frame(1.0f), std::vector<int>{});

    m_man.HandleRMouseDown();
    ASSERT_EQ(m_target.calls.back().event, right);
    EXPECT_EQ(Frame(0.875f), (std::vector<int>{right, right}));
    m_man.HandleRMouseUp();
    EXPECT_EQ(Frame(1.0f), std::vector<int>{});
}

// An interval of 0 or less, or one too small to count down, does not
// repeat (and does not hang).
TEST_F(SpeedButtonTest, NoRepeatWithoutAnInterval) {
    for (float interval : {0.0f, -1.0f, 1e-30f}) {
        m_button.m_fRepeatInterval = interval;
        m_man.HandleLMouseDown(0);
        const size_t pressed = m_target.calls.size();
        const std::vector<int> events = Frame(2.0f);
        EXPECT_LE(events.size(), 1u) << interval;
        m_man.HandleLMouseUp();
        EXPECT_GE(pressed, 1u);
    }
}

// Clicks and drags move a slider, but not a read-only one.
TEST_F(SmallControlTest, ReadOnlySliderIgnoresTheMouse) {
    CQVGuiSlider plain;
    CQVGuiSliderReadOnly fixed;
    plain.Initialize(CQVGuiExtent(0, 100, 100, 10), CQVGuiBorderParams(), CQVGuiBorderParams(),
                     CResRef("thm"));
    fixed.Initialize(CQVGuiExtent(0, 200, 100, 10), CQVGuiBorderParams(), CQVGuiBorderParams(),
                     CResRef("thm"));
    m_panel.AddControl(&plain);
    m_panel.AddControl(&fixed);
    for (CQVGuiSlider* slider : {static_cast<CQVGuiSlider*>(&plain), static_cast<CQVGuiSlider*>(&fixed)}) {
        slider->SetMaxValue(10);
        slider->SetCurValue(5);
    }
    m_man.AddPanel(&m_panel, 0, 0);
    for (CQVGuiSlider* slider : {static_cast<CQVGuiSlider*>(&plain), static_cast<CQVGuiSlider*>(&fixed)}) {
        const CQVGuiExtent thumb = slider->m_cThumb.GetExtent();
        const int y = slider->GetExtent().m_nTop + 5;
        m_man.HandleMouseMove(thumb.m_nLeft + thumb.m_nWidth / 2, y);  // a drag of the thumb
        m_man.HandleLMouseDown(0);
        m_man.HandleMouseMove(2, y);
        m_man.HandleLMouseUp();
        m_man.HandleMouseMove(95, y);  // a click on the track after the thumb
        m_man.HandleLMouseDown(0);
        m_man.HandleLMouseUp();
    }
    EXPECT_EQ(plain.GetCurValue(), 1);
    EXPECT_EQ(fixed.GetCurValue(), 5);
    fixed.SetCurValue(8);
    EXPECT_EQ(fixed.GetCurValue(), 8);
    m_man.RemovePanel(&m_panel);
}

}  // namespace
