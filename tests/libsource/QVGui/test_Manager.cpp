// The GUI manager on a two-panel harness: routing, the panel list and modal
// stack, the mouse, tool tips, the fade panel and the manager's services.
#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <string>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiFade.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiStateDump.h"
#include "COzmGUIString.h"
#include "CQVGuiToolTipPanel.h"
#include "GuiFixture.h"
#include "PVXPerformanceCounter.h"
#include "CQelResMan.h"
#include "CTlkTable.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"

namespace {

using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

// A button that counts the focus it gains.
class FocusButton : public CQVGuiButton {
public:
    void HandleFocusChange(int gain) override {
        if (gain)
            ++gains;
        CQVGuiButton::HandleFocusChange(gain);
    }
    int gains = 0;
};

// A panel with two buttons and a label inside the second, recording the
// events it is handed.
class Screen : public CQVGuiPanel {
public:
    Screen(CQVGuiManager* manager, int left) : CQVGuiPanel(manager) {
        SetExtent(CQVGuiExtent(left, 0, 200, 100));
        a.SetExtent(CQVGuiExtent(0, 0, 90, 40));
        b.SetExtent(CQVGuiExtent(100, 0, 90, 40));
        label.SetExtent(CQVGuiExtent(110, 10, 20, 20));
        AddControl(&a);
        AddControl(&b);
        AddControl(&label);
        label.m_pParent = &b;
        b.AddChildControl(&label);
    }
    ~Screen() override { ++s_nDeleted; }
    int HandleInputEvent(int event, int value) override {
        events.push_back({event, value});
        if (markOnEvent)
            MarkForDeletion(0);
        return CQVGuiPanel::HandleInputEvent(event, value);
    }
    void ResetFont() override {
        ++fontResets;
        CQVGuiPanel::ResetFont();
    }
    struct Event {
        int event, value;
        bool operator==(const Event& o) const { return event == o.event && value == o.value; }
    };
    std::vector<Event> events;
    bool markOnEvent = false;
    int fontResets = 0;
    CQVGuiButton a;
    FocusButton b;
    CQVGuiLabel label;
    static int s_nDeleted;
};
int Screen::s_nDeleted = 0;

// A list box that records the events it gets.
class RecordingList : public CQVGuiListBox {
public:
    int HandleInputEvent(int event, int value) override {
        events.push_back(event);
        return CQVGuiListBox::HandleInputEvent(event, value);
    }
    std::vector<int> events;
};

uint64_t s_nClockUs = 0;
uint64_t ClockUs() {
    return s_nClockUs;
}

class ManagerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Screen::s_nDeleted = 0;
        s_nClockUs = 1000000;
        PVX::SetPerformanceCounterSource(ClockUs, 1000000);
    }
    void TearDown() override {
        PVX::SetPerformanceCounterSource(nullptr, 0);
        GuiTest::TearDown();
    }
    void AdvanceMs(int ms) { s_nClockUs += static_cast<uint64_t>(ms) * 1000; }
    // Serves the table as "guisounds", dropping any copy loaded before.
    void PutGuiSounds(const qeltest::TwoDATable& table) {
        ASSERT_TRUE(m_source.PutFile("guisounds.2da", qeltest::WriteTwoDAText(table)));
        g_pQelResMan->UpdateResourceDirectory("GUITEST:");
        if (CRes* res = g_pQelResMan->GetResObject(CResRef("guisounds"), 2017))
            res->Dump();
    }
};

// A modal panel takes every event, also those that miss its controls; axis
// codes become moves, system codes are mapped, a quick turn to the other
// axis is dropped.
TEST_F(ManagerTest, Routing) {
    Screen back(&m_man, 0), front(&m_man, 300);
    m_man.AddPanel(&back, 0, 0);
    m_man.HandleInputEvent(39, 1);
    EXPECT_EQ(back.events, (std::vector<Screen::Event>{{39, 1}}));
    m_man.AddPanel(&front, 1, 0);
    back.events.clear();

    struct Case {
        int code, value;
        Screen::Event seen;
    };
    for (const Case& c : {Case{51, 1, {62, 1}}, Case{51, -1, {61, 1}}, Case{52, 1, {64, 1}}, Case{55, -1, {57, 1}},
                          Case{180, 1, {40, 1}}, Case{180, 0, {180, 0}}, Case{181, 0, {39, 0}},
                          Case{223, -1, {40, 1}}, Case{12345, 1, {12345, 1}}}) {
        front.events.clear();
        m_man.HandleInputEvent(c.code, c.value);
        ASSERT_EQ(front.events.size(), 1u) << c.code;
        EXPECT_EQ(front.events[0], c.seen) << c.code << " " << c.value;
    }
    EXPECT_TRUE(back.events.empty()) << "nothing reaches beneath a modal panel";

    // Up, then right 100 ms later: dropped; at 200 ms it passes, and a second
    // right 10 ms after that passes too.
    front.events.clear();
    m_man.HandleInputEvent(49, 1);
    AdvanceMs(100);
    m_man.HandleInputEvent(48, 1);
    EXPECT_EQ(front.events.size(), 1u);
    AdvanceMs(100);
    m_man.HandleInputEvent(48, 1);
    AdvanceMs(10);
    m_man.HandleInputEvent(48, 1);
    EXPECT_EQ(front.events, (std::vector<Screen::Event>{{49, 1}, {48, 1}, {48, 1}}));
    m_man.RemovePanel(&front);
    m_man.RemovePanel(&back);
}

// Flags 3 make a panel modal and full screen: nothing beneath is drawn and
// the background is its own; re-adding a panel marked for removal keeps
// one entry; a pop gives the focus to the new top's active control.
TEST_F(ManagerTest, PanelLists) {
    Screen back(&m_man, 0), middle(&m_man, 300), top(&m_man, 500);
    m_man.AddPanel(&back, 0, 0);
    m_man.AddPanel(&middle, 1, 0);
    top.m_nFullScreenBG = 3;
    m_man.AddPanel(&top, 3, 0);
    EXPECT_EQ(m_man.GetTopModalPanel(), &top);
    EXPECT_EQ(m_man.GetFullScreenPanelCount(), 1);
    EXPECT_TRUE(top.GetFlag(CQVGuiPanel::kFullScreen));
    EXPECT_TRUE(top.GetFlag(CQVGuiPanel::kDrawn));
    EXPECT_FALSE(middle.GetFlag(CQVGuiPanel::kDrawn));
    EXPECT_FALSE(back.GetFlag(CQVGuiPanel::kDrawn));
    EXPECT_STREQ(m_man.GetFullScreenBGName().CStr(), "800x600map");
    m_rec.Clear();
    m_man.Draw(0.0f);
    const std::vector<std::string> viewports = m_rec.Only("Viewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].rfind("Viewport 500 0 200 100", 0), 0u) << viewports[0];

    // Marked for removal and added again: the mark goes, the entry stays one.
    top.MarkForRemoval(0);
    m_man.AddPanel(&top, 0, 0);
    EXPECT_FALSE(top.GetFlag(CQVGuiPanel::kRemovePending));
    EXPECT_EQ(m_man.GetPanelCount(), 3);
    m_man.Update(0.0f);
    EXPECT_TRUE(m_man.PanelExists(&top));

    // The pop refocuses the middle panel's active control.
    middle.SetActiveControl(&middle.b);
    const int gains = middle.b.gains;
    EXPECT_EQ(m_man.PopModalPanel(), &top);
    EXPECT_EQ(middle.b.gains, gains + 1);
    EXPECT_EQ(m_man.GetTopModalPanel(), &middle);
    // Still listed, the full-screen panel hides the one beneath it.
    EXPECT_TRUE(middle.GetFlag(CQVGuiPanel::kDrawn));
    EXPECT_TRUE(top.GetFlag(CQVGuiPanel::kDrawn));
    EXPECT_FALSE(back.GetFlag(CQVGuiPanel::kDrawn));
    EXPECT_EQ(m_man.RemovePanel(&top), 1);
    EXPECT_EQ(m_man.GetFullScreenPanelCount(), 0);
    EXPECT_EQ(m_man.RemovePanel(&top), 0);
    m_man.RemovePanel(&middle);
    m_man.RemovePanel(&back);
}

// A panel marking itself for deletion in its own callback is deleted after
// the event has reached every panel; a panel held past the update is kept
// until the next draw.
TEST_F(ManagerTest, DeferredDeletion) {
    auto* first = new Screen(&m_man, 0);
    auto* second = new Screen(&m_man, 300);
    m_man.AddPanel(first, 0, 0);
    m_man.AddPanel(second, 0, 0);
    first->markOnEvent = true;
    m_man.HandleInputEvent(41, 1);
    EXPECT_EQ(second->events.size(), 1u) << "the event reached the panel after the deleted one";
    EXPECT_EQ(Screen::s_nDeleted, 1);
    EXPECT_FALSE(m_man.PanelExists(first));

    second->MarkForDeletion(1);
    m_man.Update(0.0f);
    EXPECT_TRUE(m_man.PanelExists(second));
    m_man.Draw(0.0f);
    EXPECT_EQ(Screen::s_nDeleted, 2);
    EXPECT_EQ(m_man.GetPanelCount(), 0);
}

// Mouse: a press on a label inside a button captures for the button and
// its release fires 39; a double click fires 505 then 39; the wheel gives a
// list one event per 120 units.
TEST_F(ManagerTest, Mouse) {
    Screen screen(&m_man, 0);
    m_man.AddPanel(&screen, 0, 0);
    Target target;
    screen.b.AddEvent(39, &target, OnFn());
    screen.b.AddEvent(505, &target, OnFn());
    m_man.HandleMouseMove(115, 15);
    EXPECT_EQ(m_man.GetControlUnderMouse(), &screen.label);
    EXPECT_EQ(screen.GetActiveControl(), &screen.b);
    EXPECT_EQ(m_man.HandleLMouseDown(0), 1);
    EXPECT_EQ(m_man.GetCapturedObject(), &screen.b);
    EXPECT_EQ(m_man.HandleLMouseUp(), 1);
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].event, 39);
    m_man.HandleLMouseDown(1);
    m_man.HandleLMouseUp();
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[1].event, 505);
    EXPECT_EQ(target.calls[2].event, 39);
    // A second press on another control is no double click.
    m_man.HandleMouseMove(10, 10);
    m_man.HandleLMouseDown(1);
    EXPECT_EQ(m_man.GetDoubleClick(), 0);
    m_man.HandleLMouseUp();

    RecordingList list;
    list.SetExtent(CQVGuiExtent(0, 50, 190, 40));
    screen.AddControl(&list);
    m_man.HandleMouseMove(50, 60);
    struct Case {
        int delta;
        std::vector<int> events;
    };
    for (const Case& c : {Case{240, {500, 500}}, Case{241, {500, 500, 500}}, Case{-1, {501}}, Case{0, {}}}) {
        list.events.clear();
        EXPECT_EQ(m_man.HandleZMouse(c.delta), 1);
        EXPECT_EQ(list.events, c.events) << c.delta;
    }
    // A button turns the wheel into one event either way.
    Target wheel;
    screen.a.AddEvent(500, &wheel, OnFn());
    m_man.HandleMouseMove(10, 10);
    m_man.HandleZMouse(480);
    EXPECT_EQ(wheel.calls.size(), 1u);
    m_man.HandleMouseMove(700, 500);
    EXPECT_EQ(m_man.HandleZMouse(120), 0);
    m_man.RemovePanel(&screen);
}

// A panel that goes between a button's press and its release (a prompt the
// player's walk takes down, at once or at the frame's update) leaves the
// click to the button; the button's own panel going takes the click with
// it.
TEST_F(ManagerTest, APanelGoingMidClickLeavesTheClickToItsButton) {
    enum Gone { kOtherNow, kOtherAtUpdate, kOwnPanel };
    struct Case {
        Gone gone;
        const char* what;
        int served;
        size_t accepts;
    };
    const Case cases[] = {{kOtherNow, "another panel removed", 1, 1},
                          {kOtherAtUpdate, "another panel removed at the update", 1, 1},
                          {kOwnPanel, "the button's own panel removed", 0, 0}};
    for (const Case& c : cases) {
        Screen screen(&m_man, 0), prompt(&m_man, 300);
        m_man.AddPanel(&prompt, 0, 0);
        m_man.AddPanel(&screen, 0, 0);
        Target target;
        screen.b.AddEvent(39, &target, OnFn());
        m_man.HandleMouseMove(150, 30);
        ASSERT_EQ(m_man.HandleLMouseDown(0), 1) << c.what;
        if (c.gone == kOtherNow) {
            m_man.RemovePanel(&prompt);
        } else if (c.gone == kOtherAtUpdate) {
            prompt.MarkForRemoval(0);
            m_man.Update(0.0f);
            ASSERT_FALSE(m_man.PanelExists(&prompt)) << c.what;
        } else {
            m_man.RemovePanel(&screen);
        }
        EXPECT_EQ(m_man.HandleLMouseUp(), c.served) << c.what;
        EXPECT_EQ(target.calls.size(), c.accepts) << c.what;
        EXPECT_EQ(m_man.GetCapturedObject(), nullptr) << c.what;
        m_man.RemovePanel(&screen);
        m_man.RemovePanel(&prompt);
    }
}

// A button inside a list plays its click through the list's panel; a
// label never takes the focus from the mouse.
TEST_F(ManagerTest, ButtonInAListClicksThroughItsPanel) {
    Screen screen(&m_man, 0);
    auto* list = new CQVGuiListBox();
    screen.AddControl(list);
    auto* button = new CQVGuiButton();
    button->m_nClickSound = 9;
    CQVGuiControl* items[] = {button};
    list->AddControls(items, 1, 1, 0, 0);
    button->HandleInputEvent(39, 1);
    EXPECT_EQ(m_man.m_nLastGuiSound, 9);
    screen.label.HandleMouseOver(1);
    EXPECT_FALSE(screen.label.IsActive());
    delete list;
}

// The tool tip shows after the delay by the control under the mouse, near
// the mouse or, near the bottom-right corner, 10 pixels inside the screen;
// a press suppresses it until the mouse reaches another control.
TEST_F(ManagerTest, ToolTips) {
    m_source.Put("tooltip8x6_p", qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&,
                                                                                CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "tooltip", 0, {0, 0, 100, 20});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
    }));
    m_man.ReloadToolTipPanel();
    Screen screen(&m_man, 0);
    screen.a.m_sToolTipText = "Open";
    m_man.AddPanel(&screen, 0, 0);
    m_man.HandleMouseMove(10, 10);
    m_man.Draw(0.6f);
    EXPECT_FALSE(m_man.IsToolTipShown());
    m_man.Draw(0.6f);
    ASSERT_TRUE(m_man.IsToolTipShown());
    EXPECT_EQ(m_man.GetToolTipControl(), &screen.a);
    EXPECT_STREQ(m_man.GetToolTipText().CStr(), "Open");
    const CQVGuiExtent beside = m_man.GetToolTipPanel()->m_cLabel.GetExtent();
    EXPECT_EQ(beside.m_nLeft, 25);
    EXPECT_EQ(beside.m_nTop, 25);

    m_man.m_nMouseX = 795;
    m_man.m_nMouseY = 595;
    m_man.GetToolTipPanel()->PositionToolTip();
    const CQVGuiExtent corner = m_man.GetToolTipPanel()->m_cLabel.GetExtent();
    EXPECT_EQ(corner.m_nLeft, 800 - (corner.m_nWidth - 8) - 10);
    EXPECT_EQ(corner.m_nTop, 600 - (corner.m_nHeight - 8) - 10);
    EXPECT_GT(corner.m_nWidth, 8);

    // A press takes the tip down and keeps it down over the same control.
    m_man.HandleMouseMove(10, 10);
    m_man.HandleLMouseDown(0);
    m_man.HandleLMouseUp();
    EXPECT_FALSE(m_man.IsToolTipShown());
    m_man.Draw(2.0f);
    EXPECT_FALSE(m_man.IsToolTipShown());
    screen.b.m_sToolTipText = "Close";
    m_man.HandleMouseMove(150, 30);
    m_man.Draw(2.0f);
    EXPECT_TRUE(m_man.IsToolTipShown());
    EXPECT_STREQ(m_man.GetToolTipText().CStr(), "Close");
    m_man.RemovePanel(&screen);
    EXPECT_FALSE(m_man.IsToolTipShown());
}

// The client makes its manager before it knows the window's size and sizes
// it afterwards: the tool-tip panel is then of the window's size, and a tool
// tip that shows draws its text beside the mouse.
TEST_F(ManagerTest, AToolTipDrawsOnAManagerSizedAfterItWasMade) {
    m_source.Put("tooltip8x6_p", qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&,
                                                                                CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "tooltip", 0, {0, 0, 200, 24});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
    }));
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    const CQVGuiExtent panel = manager.GetToolTipPanel()->GetExtent();
    EXPECT_EQ(panel.m_nWidth, 800);
    EXPECT_EQ(panel.m_nHeight, 600);

    Screen screen(&manager, 0);
    screen.a.m_sToolTipText = "Swap weapons";
    manager.AddPanel(&screen, 0, 0);
    manager.HandleMouseMove(10, 10);
    manager.Draw(0.6f);
    manager.Draw(0.6f);
    ASSERT_TRUE(manager.IsToolTipShown());
    m_rec.Clear();
    manager.Draw(0.0f);
    int drawn = 0;
    for (const std::string& line : m_rec.Only("String"))
        drawn += line.find("'Swap weapons'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(drawn, 1) << "the tool tip's text is drawn";
    manager.RemovePanel(&screen);
}

uint64_t s_nToolTipPauseUs = 0;

// While the game is paused its frames take no time; the pointer at rest
// on a control brings the tool tip all the same, after the delay on the
// pause timer.
TEST_F(ManagerTest, AToolTipShowsWhileTheGameIsPaused) {
    CQVGuiHostCalls calls{};
    calls.GetPauseTimeUs = [] { return s_nToolTipPauseUs; };
    QVGuiInstallHostCalls(&calls);
    s_nToolTipPauseUs = 7000000;
    m_source.Put("tooltip8x6_p", qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&,
                                                                                CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "tooltip", 0, {0, 0, 200, 24});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
    }));
    m_man.ReloadToolTipPanel();
    Screen screen(&m_man, 0);
    screen.a.m_sToolTipText = "Pause";
    m_man.AddPanel(&screen, 0, 0);
    m_man.HandleMouseMove(10, 10);
    for (int frame = 0; frame < 4 && !m_man.IsToolTipShown(); ++frame) {
        s_nToolTipPauseUs += 400000;
        m_man.Draw(0.0f);
    }
    EXPECT_TRUE(m_man.IsToolTipShown()) << "1.6 s of pause time";
    m_man.RemovePanel(&screen);
}

uint64_t s_nPauseUs = 0;

// The fade's alpha by its pause-timer clock: clear until the delay, linear
// to the end; a 6 s gap does not advance it; a duration of 0 jumps.
TEST_F(ManagerTest, Fade) {
    CQVGuiHostCalls calls{};
    calls.GetPauseTimeUs = [] { return s_nPauseUs; };
    QVGuiInstallHostCalls(&calls);
    s_nPauseUs = 50000000;
    CQVGuiFade fade(nullptr);
    EXPECT_EQ(fade.GetManager(), &m_man);
    EXPECT_EQ(fade.GetExtent(), CQVGuiExtent(0, 0, 800, 600));
    EXPECT_TRUE(fade.IsFadeDone());
    EXPECT_EQ(fade.HitCheckMouse(10, 10), nullptr);
    auto at = [&](float seconds) {
        s_nPauseUs += static_cast<uint64_t>(seconds * 1e6f);
        fade.Draw(0.0f);
        return fade.m_fAlpha;
    };
    fade.SetFade(0, 1.0f, 2.0f, Vector(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(at(0.8f), 0.0f);
    // While clear it draws nothing.
    EXPECT_EQ(m_rec.m_nViewports, 0);
    // The fade counts 0.1 s from its start.
    EXPECT_NEAR(at(1.2f), 0.55f, 1e-3f);
    EXPECT_EQ(m_rec.m_nViewports, 1);
    EXPECT_FALSE(fade.IsFadeDone());
    EXPECT_NEAR(at(1.0f), 1.0f, 1e-3f);
    EXPECT_TRUE(fade.IsFadeDone());

    fade.SetFade(1, 0.0f, 0.5f, Vector(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(fade.m_fAlpha, 1.0f);
    EXPECT_NEAR(at(6.0f), 0.8f, 1e-3f) << "a 6 s gap does not advance the fade";
    EXPECT_NEAR(at(0.15f), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(at(0.5f), 0.0f);

    for (const float duration : {0.0f, -1.0f}) {
        fade.SetFade(0, 0.5f, duration, Vector(0.0f, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(at(0.3f), 0.0f);
        const float alpha = at(0.3f);
        EXPECT_FALSE(std::isnan(alpha));
        EXPECT_FLOAT_EQ(alpha, 1.0f) << duration;
    }
    fade.ResetFade();
    EXPECT_FLOAT_EQ(fade.m_fAlpha, 0.0f);
    EXPECT_TRUE(fade.IsFadeDone());

    // A clear fade with a message draws the message, without a fill.
    m_rec.Clear();
    fade.m_cMessage.SetText(CQelString("Three days later"));
    fade.Draw(0.0f);
    const std::vector<std::string> strings = m_rec.Only("String");
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_NE(strings[0].find("'Three days later'"), std::string::npos) << strings[0];
    EXPECT_EQ(strings[0].find("alpha 0 "), std::string::npos) << strings[0];
    for (const std::string& viewport : m_rec.Only("Viewport"))
        EXPECT_NE(viewport.find("fill -1 -1 -1"), std::string::npos) << viewport;
}

// The fade's message is the talk-table text with its tokens expanded; a
// reference of 0 clears it.
TEST_F(ManagerTest, FadeMessageExpandsTokens) {
    qeltest::TlkFile file;
    file.entries = {qeltest::TlkEntry(""), qeltest::TlkEntry("Day <CUSTOM12> begins")};
    ASSERT_TRUE(m_source.PutFile("dialog.tlk", qeltest::WriteTlk(file)));
    CTlkTable talk;
    ASSERT_EQ(talk.AddFile(CQelString("GUITEST:dialog"), 0), 1);
    talk.SetCustomToken(12, CQelString("three"));
    CTlkTable* saved = g_pTlkTable;
    g_pTlkTable = &talk;
    CQVGuiFade fade(nullptr);
    fade.SetMsg(1);
    EXPECT_STREQ(fade.m_cMessage.GetText().CStr(), "Day three begins");
    fade.SetMsg(0);
    EXPECT_STREQ(fade.m_cMessage.GetText().CStr(), "");
    g_pTlkTable = saved;
}

// The cursor texture by index (an odd index rounded up), font names by
// size, SetSize without a change, and rescaling.
TEST_F(ManagerTest, CursorsFontsAndSizes) {
    struct CursorCase {
        int index, roundUp;
        const char* texture;
    };
    for (const CursorCase& c : {CursorCase{3, 1, "gui_mp_invalidu"}, CursorCase{3, 0, "gui_mp_walkd"},
                                CursorCase{91, 0, "gui_mp_arwalk15"}, CursorCase{92, 0, ""}, CursorCase{0, 1, "gui_mp_defaultu"},
                                CursorCase{93, 0, ""}, CursorCase{-1, 0, ""}}) {
        m_man.SetSoftwareMouseCursor(c.index, 0, c.roundUp);
        char name[17] = {};
        m_man.GetCursorTextureName().CopyToString(name);
        EXPECT_STREQ(name, c.texture) << c.index;
        EXPECT_EQ(m_man.m_nSoftwareCursor, c.index);
    }
    // Without the model the mouse draws nothing but its scene exists.
    EXPECT_EQ(m_man.ActivateSoftwareMouse(), 0);
    EXPECT_NE(m_man.GetSoftwareMouseScene(), nullptr);
    m_man.HideSoftwareMouse();
    EXPECT_EQ(m_man.GetSoftwareMouseScene(), nullptr);

    static int s_option = 0;
    CQVGuiHostCalls calls{};
    calls.GetFontSizeOption = [] { return s_option; };
    QVGuiInstallHostCalls(&calls);
    struct FontCase {
        int option, width;
        const char* base;
        const char* name;
    };
    for (const FontCase& c : {FontCase{0, 1280, "dialogfont16x16", "dialogfont16x16b"},
                              FontCase{0, 1024, "fnt_d16x16", "fnt_d16x16a"}, FontCase{1, 1600, "x", "xa"},
                              FontCase{2, 800, "x", "xb"}, FontCase{0, 1280, "fnt_console", "fnt_console"}}) {
        s_option = c.option;
        g_nScreenWidth = static_cast<unsigned>(c.width);
        char name[18] = {};
        std::snprintf(name, sizeof name, "%s", c.base);
        CQVGuiManager::GetUpdatedFontName(name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }

    Screen screen(&m_man, 100);
    m_man.AddPanel(&screen, 0, 0);
    const int resets = screen.fontResets;
    m_man.SetSize(800, 600);
    EXPECT_EQ(screen.fontResets, resets) << "the same size does nothing";
    m_man.SetSize(1600, 1200);
    EXPECT_EQ(screen.fontResets, resets + 1);

    // Rescaling: the panel's size becomes the new one, its controls follow.
    screen.SetExtent(CQVGuiExtent(100, 50, 800, 600));
    m_man.ReloadPanels(1600, 1200);
    EXPECT_EQ(screen.GetExtent(), CQVGuiExtent(200, 100, 1600, 1200));
    EXPECT_EQ(screen.b.GetExtent(), CQVGuiExtent(200, 0, 180, 80));
    m_man.ReloadPanels(1600, 1200);
    EXPECT_EQ(screen.b.GetExtent(), CQVGuiExtent(200, 0, 180, 80)) << "a panel of the new size is unchanged";
    int x = 0, y = 0;
    CQVGuiManager::GetSafeMargin(x, y);
    EXPECT_EQ(x, 48);
    EXPECT_EQ(y, 36);
    m_man.RemovePanel(&screen);
}

// Rescaling reaches the in-game screens the host names whether shown or
// not.
CQVGuiPanel* s_pHiddenScreen = nullptr;

TEST_F(ManagerTest, RescalingReachesHiddenInGameScreens) {
    CQVGuiHostCalls calls{};
    calls.GetInGameScreen = [](int index) { return index == 3 ? s_pHiddenScreen : nullptr; };
    QVGuiInstallHostCalls(&calls);
    Screen shown(&m_man, 100);
    Screen hidden(&m_man, 200);
    s_pHiddenScreen = &hidden;
    m_man.AddPanel(&shown, 0, 0);
    shown.SetExtent(CQVGuiExtent(0, 0, 800, 600));
    hidden.SetExtent(CQVGuiExtent(100, 50, 800, 600));
    m_man.ReloadPanels(1600, 1200);
    EXPECT_EQ(shown.GetExtent(), CQVGuiExtent(0, 0, 1600, 1200));
    EXPECT_EQ(hidden.GetExtent(), CQVGuiExtent(200, 100, 1600, 1200));
    EXPECT_FALSE(m_man.PanelExists(&hidden)) << "rescaled, still hidden";
    m_man.RemovePanel(&shown);
    s_pHiddenScreen = nullptr;
    QVGuiInstallHostCalls(nullptr);
}

// A size takes more than 16 bits.
TEST_F(ManagerTest, SizesKeepTheirBits) {
    for (const auto& size : {std::pair<int, int>{40000, 33000}, {70000, 1}, {800, 600}}) {
        m_man.SetSize(size.first, size.second);
        EXPECT_EQ(m_man.GetWidth(), size.first);
        EXPECT_EQ(m_man.GetHeight(), size.second);
    }
}

// GUI sounds from "guisounds": rows without a sound, index -1 and indices
// past the table are silent; more than 127 rows use the first 127.
TEST_F(ManagerTest, GuiSounds) {
    EXPECT_EQ(m_man.LoadGuiSounds(), 0) << "no table";
    EXPECT_EQ(m_man.GetGuiSoundCount(), 0);
    qeltest::TwoDATable table;
    table.columns = {"Label", "SoundResRef"};
    for (int i = 0; i < 5; ++i) {
        table.rowLabels.push_back(std::to_string(i));
        table.cells.push_back({"row" + std::to_string(i), i == 2 ? "" : "gui_snd" + std::to_string(i)});
    }
    PutGuiSounds(table);
    ASSERT_EQ(m_man.LoadGuiSounds(), 1);
    EXPECT_EQ(m_man.GetGuiSoundCount(), 5);
    EXPECT_NE(m_man.GetGuiSound(0), nullptr);
    EXPECT_EQ(m_man.GetGuiSound(2), nullptr);
    for (const int silent : {-1, 2, 5, 127, 255}) {
        const long played = m_man.m_nGuiSoundsPlayed;
        m_man.PlayGuiSound(silent);
        EXPECT_EQ(m_man.m_nGuiSoundsPlayed, played) << silent;
    }
    m_man.PlayGuiSound(4);
    EXPECT_EQ(m_man.m_nGuiSoundsPlayed, 1);

    for (int i = 5; i < 200; ++i) {
        table.rowLabels.push_back(std::to_string(i));
        table.cells.push_back({"row", "gui_snd"});
    }
    PutGuiSounds(table);
    ASSERT_EQ(m_man.LoadGuiSounds(), 1);
    EXPECT_EQ(m_man.GetGuiSoundCount(), 127);
    m_man.UnloadGuiSounds();
    EXPECT_EQ(m_man.GetGuiSoundCount(), 0);
    EXPECT_EQ(m_man.GetGuiSound(0), nullptr);
}

// A control that takes typed keys.
class KeyControl : public CQVGuiButton {
public:
    int HandleKeyPress(int key) override {
        keys.push_back(key);
        return 1;
    }
    std::vector<int> keys;
};

int s_nRestoredX = -1, s_nRestoredY = -1;

// Keys reach the focus control, under a modal panel only as its top's
// active control; the top panel is the last without a pending mark; a
// panel sent back draws first; a stored mouse position comes back once.
TEST_F(ManagerTest, KeysTopPanelAndMousePosition) {
    Screen back(&m_man, 0), front(&m_man, 300);
    KeyControl edit;
    back.AddControl(&edit);
    m_man.AddPanel(&back, 0, 0);
    m_man.SetKeyboardFocusControl(&edit);
    EXPECT_EQ(m_man.HandleKeyPress('a'), 1);
    m_man.AddPanel(&front, 1, 0);
    EXPECT_EQ(m_man.HandleKeyPress('b'), 0);
    front.AddControl(&edit);
    front.SetActiveControl(&edit);
    m_man.SetKeyboardFocusControl(&edit);
    EXPECT_EQ(m_man.HandleKeyPress('c'), 0);
    EXPECT_EQ(edit.keys, (std::vector<int>{'a', 'c'}));
    m_man.SetKeyboardFocusControl(nullptr);
    front.SetActiveControl(nullptr);

    EXPECT_TRUE(m_man.IsOnTop(&front));
    front.MarkForRemoval(0);
    EXPECT_TRUE(m_man.IsOnTop(&back)) << "a panel leaving is not on top";
    front.SetFlag(CQVGuiPanel::kRemovePending, 0);
    m_man.PopModalPanel();
    m_man.SendPanelToBack(&front);
    EXPECT_EQ(m_man.GetPanel(0), &front);
    EXPECT_TRUE(m_man.IsOnTop(&back));

    CQVGuiHostCalls calls{};
    calls.RestoreMousePositionTo = [](int x, int y) {
        s_nRestoredX = x;
        s_nRestoredY = y;
    };
    QVGuiInstallHostCalls(&calls);
    m_man.HandleMouseMove(10, 20);
    m_man.StoreCurrentMousePosition();
    m_man.HandleMouseMove(400, 500);
    m_man.RestoreOldMousePosition();
    EXPECT_EQ(m_man.m_nMouseX, 10);
    EXPECT_EQ(m_man.m_nMouseY, 20);
    EXPECT_EQ(s_nRestoredX, 10);
    EXPECT_EQ(s_nRestoredY, 20);
    EXPECT_EQ(m_man.GetControlUnderMouse(), &back.a);
    s_nRestoredX = -1;
    m_man.RestoreOldMousePosition();
    EXPECT_EQ(s_nRestoredX, -1) << "restored once";
    m_man.RemovePanel(&front);
    m_man.RemovePanel(&back);
}

// The state dump writes a text as the screen shows it: a controller glyph
// and the space after it are not drawn without a game pad, and drawn as the
// button's letter with one.
TEST_F(ManagerTest, TheStateDumpWritesButtonGlyphsAsDrawn) {
    Screen screen(&m_man, 0);
    m_man.AddPanel(&screen, 0, 0);
    const struct {
        const char* text;
        bool pad;
        const char* dumped;
    } cases[] = {
        {"\x10 Take", false, "'Take'"},         {"\x10 Take", true, "'[A] Take'"},
        {"\x11 Back\nNow", true, "'[B] Back\\nNow'"}, {"Press \x12 now", false, "'Press now'"},
        {"abcdefgh\x13 late", true, "'abcdefghlate'"},
    };
    for (const auto& c : cases) {
        screen.a.SetText(CQelString(c.text));
        OzmSetControllerQueries(c.pad ? +[] { return true; } : nullptr, nullptr);
        const std::string dump = CQVGuiStateDump::Write(m_man, CQVGuiStateDump::kLooks);
        OzmSetControllerQueries(nullptr, nullptr);
        EXPECT_NE(dump.find(c.dumped), std::string::npos) << c.text << "\n" << dump;
    }
    m_man.RemovePanel(&screen);
}

}  // namespace
