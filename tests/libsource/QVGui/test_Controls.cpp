#include <gtest/gtest.h>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CResGFF.h"
#include "CTlkTable.h"
#include "GuiFixture.h"
#include "TlkWriter.h"

namespace {

using guitest::Call;
using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

class ControlTest : public GuiTest {};

class Row : public CQVGuiPanel {
public:
    explicit Row(CQVGuiManager* manager) : CQVGuiPanel(manager) {
        SetExtent(CQVGuiExtent(0, 0, 400, 100));
        CQVGuiButton* buttons[] = {&a, &b, &c, &d};
        for (int i = 0; i < 4; ++i) {
            buttons[i]->SetExtent(CQVGuiExtent(i * 100, 0, 90, 50));
            AddControl(buttons[i]);
        }
    }
    // Each button links right to the next, the last back to the first.
    void Chain() {
        a.SetMoveToControl(CQVGuiNavigable::kRight, &b);
        b.SetMoveToControl(CQVGuiNavigable::kRight, &c);
        c.SetMoveToControl(CQVGuiNavigable::kRight, &d);
        d.SetMoveToControl(CQVGuiNavigable::kRight, &a);
    }
    CQVGuiButton a, b, c, d;
    CQVGuiLabel label;
};

// At most one record per event: a null function removes only an existing
// record, a second registration replaces the first.
TEST_F(ControlTest, EventTable) {
    Target first, second;
    CQVGuiButton button;
    button.AddEvent(39, &first, nullptr);
    EXPECT_EQ(button.GetEventCount(), 0);
    button.AddEvent(39, &first, OnFn());
    button.AddEvent(40, &first, OnFn());
    button.AddEvent(39, &second, static_cast<CQVGuiEventFn>(&Target::Other));
    EXPECT_EQ(button.GetEventCount(), 2);
    CQVGuiObject* target = nullptr;
    CQVGuiEventFn fn = nullptr;
    ASSERT_EQ(button.GetEvent(39, &target, &fn), 1);
    EXPECT_EQ(target, &second);
    EXPECT_EQ(button.HandleInputEvent(39, 1), 1);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.others.size(), 1u);
    button.AddEvent(39, &first, nullptr);
    EXPECT_EQ(button.GetEventCount(), 1);
    EXPECT_EQ(button.GetEvent(39, &target, nullptr), 0);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(button.HandleInputEvent(40, 0), 1);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].value, 0);
}

// Moves skip disabled controls, stop at null links, end a disabled cycle
// without moving, and a release moves nothing but runs its callback.
TEST_F(ControlTest, PadMovesWalkTheLinks) {
    Row row(&m_man);
    row.Chain();
    Target target;
    row.a.AddEvent(48, &target, OnFn());
    row.SetActiveControl(&row.a);
    EXPECT_TRUE(row.a.IsActive());

    row.b.SetEnabled(0);
    row.HandleInputEvent(48, 1);
    EXPECT_EQ(row.GetActiveControl(), &row.c);
    EXPECT_FALSE(row.a.IsActive());
    EXPECT_TRUE(row.c.IsActive());
    EXPECT_EQ(m_man.m_nLastGuiSound, 1);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].event, 48);

    // The stick's move, and a release that only runs the callback.
    row.c.AddEvent(64, &target, OnFn());
    row.HandleInputEvent(64, 0);
    EXPECT_EQ(row.GetActiveControl(), &row.c);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[1].value, 0);

    // A cycle of disabled controls that never comes back ends the walk.
    row.SetActiveControl(&row.a);
    row.b.SetMoveToControl(CQVGuiNavigable::kRight, &row.c);
    row.c.SetMoveToControl(CQVGuiNavigable::kRight, &row.b);
    row.c.SetEnabled(0);
    row.HandleInputEvent(48, 1);
    EXPECT_EQ(row.GetActiveControl(), &row.a);

    // A null link does not move; a chain back to the start stays put.
    row.HandleInputEvent(47, 1);
    EXPECT_EQ(row.GetActiveControl(), &row.a);
    row.a.SetMoveToControl(CQVGuiNavigable::kDown, &row.d);
    row.d.SetMoveToControl(CQVGuiNavigable::kDown, &row.a);
    row.d.SetEnabled(0);
    row.HandleInputEvent(50, 1);
    EXPECT_EQ(row.GetActiveControl(), &row.a);

    // A plain control ends the walk, enabled or not.
    row.a.SetMoveToControl(CQVGuiNavigable::kUp, &row.label);
    row.label.SetEnabled(0);
    row.HandleInputEvent(49, 1);
    EXPECT_EQ(row.GetActiveControl(), &row.label);
}

// A press captures the mouse; the release over the control fires 39 (and
// 505 first on a double click); a press on a label inside a button goes to
// the button, which the mouse gave the focus as it came over the label.
TEST_F(ControlTest, MouseClicks) {
    Row row(&m_man);
    row.label.SetExtent(CQVGuiExtent(110, 10, 20, 20));
    row.AddControl(&row.label);
    row.label.m_pParent = &row.b;
    row.b.AddChildControl(&row.label);
    Target target;
    row.b.AddEvent(39, &target, OnFn());
    row.b.AddEvent(505, &target, OnFn());
    row.SetActiveControl(&row.a);
    // The panel takes itself off the manager's list when it goes.
    m_man.AddPanel(&row, 0, 0);

    m_man.HandleMouseMove(115, 15);
    m_man.UpdateMouseOverControl();
    ASSERT_EQ(m_man.GetControlUnderMouse(), &row.label);
    row.label.HandleLMouseDown();
    EXPECT_EQ(m_man.GetCapturedObject(), &row.b);
    EXPECT_EQ(m_man.GetCaptureKind(), 1);
    row.b.HandleLMouseUp();
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].event, 39);
    EXPECT_EQ(row.GetActiveControl(), &row.b);

    // A double click on the disabled button itself fires 505 only.
    m_man.HandleMouseMove(180, 40);
    m_man.UpdateMouseOverControl();
    m_man.SetDoubleClick(1);
    row.b.SetEnabled(0);
    row.b.HandleLMouseUp();
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[1].event, 505);

    // Released away from the control: nothing fires.
    m_man.HandleMouseMove(390, 90);
    m_man.UpdateMouseOverControl();
    row.b.SetEnabled(1);
    row.b.HandleLMouseUp();
    EXPECT_EQ(target.calls.size(), 2u);
}

// A tool tip names the key bound to its action: "text : Key", the key's
// name read from row (key - 6).
TEST_F(ControlTest, KeyActionToolTip) {
    qeltest::TlkFile file;
    file.entries = {qeltest::TlkEntry(""), qeltest::TlkEntry("Open the map"), qeltest::TlkEntry("M")};
    ASSERT_TRUE(m_source.PutFile("dialog.tlk", qeltest::WriteTlk(file)));
    CTlkTable talk;
    ASSERT_EQ(talk.AddFile(CQelString("GUITEST:dialog"), 0), 1);
    CTlkTable* saved = g_pTlkTable;
    g_pTlkTable = &talk;
    static int s_row = -1;
    CQVGuiHostCalls calls{};
    calls.GetBoundKeyCode = [](uint32_t action, int* key) {
        *key = 50;
        return action == 209 ? 1 : 0;
    };
    calls.GetBindableKeyName = [](int row, uint32_t* strRef) {
        s_row = row;
        *strRef = 2;
        return row == 44 ? 1 : 0;
    };
    QVGuiInstallHostCalls(&calls);

    Row row(&m_man);
    struct Case {
        uint32_t strRef;
        const char* text;
        uint32_t action;
        const char* shown;
    };
    for (const Case& c : {Case{1, "", 209, "Open the map : M"}, Case{0, "Plain", 0, "Plain"},
                          Case{0, "Unbound", 210, "Unbound"}}) {
        row.a.m_nToolTipStrRef = c.strRef;
        row.a.m_sToolTipText = c.text;
        row.a.m_nToolTipKeyAction = c.action;
        EXPECT_EQ(row.a.DisplayToolTip(), 1);
        EXPECT_STREQ(m_man.GetToolTipText().CStr(), c.shown);
        EXPECT_TRUE(row.a.GetFlag(CQVGuiControl::kToolTipShown));
    }
    EXPECT_EQ(s_row, 44);
    // Without a tip of its own the control shows its parent's.
    row.a.m_sToolTipText = "";
    row.a.m_nToolTipStrRef = 0;
    EXPECT_EQ(row.a.DisplayToolTip(), 0);
    row.a.m_pParent = &row.b;
    row.b.m_sToolTipText = "Parent";
    EXPECT_EQ(row.a.DisplayToolTip(), 1);
    EXPECT_STREQ(m_man.GetToolTipText().CStr(), "Parent");
    row.a.HandleMouseOver(0);
    EXPECT_FALSE(m_man.IsToolTipShown());
    g_pTlkTable = saved;
}

// Buttons: enter highlights with the pulsing highlight colour, disabling
// takes the highlight away and greys the text, activation clicks.
TEST_F(ControlTest, ButtonHighlightAndClick) {
    Row row(&m_man);
    row.a.m_cText.m_cParams.SetDefaultColor(Vector(1.0f, 0.0f, 0.0f));
    row.a.HandleMouseOver(1);
    EXPECT_TRUE(row.a.IsActive());
    EXPECT_EQ(row.a.m_cText.m_cParams.m_vColor.x, 0.7f);
    EXPECT_TRUE(row.a.m_cText.m_cParams.m_nFlags & CQVGuiTextParams::kPulsing);
    row.a.SetEnabled(0);
    EXPECT_FALSE(row.a.IsActive());
    EXPECT_EQ(row.a.m_cText.m_cParams.m_vColor.x, 0.13f);
    EXPECT_EQ(row.a.m_cText.m_cParams.m_vColor.y, 0.9f);
    EXPECT_EQ(row.a.m_cText.m_cParams.m_vColor.z, 0.7f);
    row.a.SetEnabled(1);
    EXPECT_EQ(row.a.m_cText.m_cParams.m_vColor.x, 1.0f);
    row.a.m_nClickSound = 7;
    row.a.HandleInputEvent(39, 1);
    EXPECT_EQ(m_man.m_nLastGuiSound, 7);
    EXPECT_EQ(row.label.GetFlag(CQVGuiControl::kTakesFocus), 0);
}

// Toggle: loaded selected it shows the selected border, highlighted the
// highlighted-selected one; its event flips it with sound 3. Radio: one
// click selects without firing, a double click fires 39 then 505.
TEST_F(ControlTest, ToggleAndRadioButtons) {
    m_source.Put("toggle_p", qeltest::GuiLayoutBytes({0, 0, 400, 300}, [](CResGFF& gff, CResStruct&,
                                                                             CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "BTN_TOGGLE", 0, {10, 10, 50, 20});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "nrm", 2);
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "hil", 2);
        qeltest::WriteGuiBorder(gff, c, "SELECTED", "", "", "sel", 2);
        qeltest::WriteGuiBorder(gff, c, "HILIGHTSELECTED", "", "", "hsl", 2);
        gff.WriteFieldBYTE(&c, 1, "ISSELECTED");
    }));
    class Screen : public CQVGuiPanel {
    public:
        explicit Screen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
            StartLoadFromLayout(CResRef("toggle_p"), 1, 1);
            InitControl(toggle, CQelString("BTN_TOGGLE"), 1, 1);
            StopLoadFromLayout();
            radio.SetExtent(CQVGuiExtent(100, 100, 50, 20));
            AddControl(&radio);
        }
        CQVGuiButtonToggle toggle;
        CQVGuiRadioButton radio;
    } screen(&m_man);
    auto drawn = [&] {
        m_rec.Clear();
        screen.toggle.Draw(0.0f);
        const std::vector<std::string> images = m_rec.Only("Image");
        return images.empty() ? std::string() : images[0].substr(6, 3);
    };
    EXPECT_EQ(drawn(), "sel");
    screen.SetActiveControl(&screen.toggle);
    EXPECT_EQ(drawn(), "hsl");
    Target target;
    screen.toggle.AddEvent(39, &target, OnFn());
    screen.HandleInputEvent(39, 1);
    EXPECT_FALSE(screen.toggle.GetSelected());
    EXPECT_EQ(m_man.m_nLastGuiSound, 3);
    EXPECT_EQ(drawn(), "hil");
    screen.SetActiveControl(nullptr);
    EXPECT_EQ(drawn(), "nrm");
    // The text spans the whole toggle, whatever its borders' inner offsets.
    screen.toggle.m_cBorder.m_cParams.m_nInnerOffset = 4;
    screen.toggle.m_cSelected.m_cParams.m_nInnerOffset = 6;
    screen.toggle.SetExtent(CQVGuiExtent(10, 10, 50, 20));
    EXPECT_EQ(screen.toggle.m_cText.GetExtent(), CQVGuiExtent(10, 10, 50, 20));

    m_man.AddPanel(&screen, 0, 0);
    screen.radio.AddEvent(39, &target, OnFn());
    screen.radio.AddEvent(505, &target, OnFn());
    m_man.HandleMouseMove(110, 110);
    m_man.UpdateMouseOverControl();
    target.calls.clear();
    screen.radio.HandleMouseOver(1);
    EXPECT_FALSE(screen.radio.IsActive());
    screen.radio.HandleLMouseDown();
    screen.radio.HandleLMouseUp();
    EXPECT_TRUE(screen.radio.IsActive());
    EXPECT_EQ(screen.GetActiveControl(), &screen.radio);
    EXPECT_TRUE(target.calls.empty());
    m_man.SetDoubleClick(1);
    screen.radio.HandleLMouseDown();
    screen.radio.HandleLMouseUp();
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].event, 39);
    EXPECT_EQ(target.calls[1].event, 505);
}

}  // namespace
