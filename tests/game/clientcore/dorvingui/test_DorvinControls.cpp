// The card game's controls as the GUI manager drives them: cards that show
// their card and are dragged and dropped, the flashing button and the help
// box that pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../../libsource/QVGui/GuiFixture.h"
#include "CGuiInGame.h"
#include "CQVGuiActivatedButton.h"
#include "CQVGuiDorvinCard.h"
#include "CQVGuiLayer.h"
#include "CQVGuiTutorial.h"
#include "DemoGui.h"

namespace {

using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

// A panel at (left, top).
class TablePanel : public CQVGuiPanel {
public:
    TablePanel(CQVGuiManager* manager, int left, int top) : CQVGuiPanel(manager) {
        SetExtent(CQVGuiExtent(left, top, 400, 300));
    }
};

class DorvinControlTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_rec.SetTexture("dcards_pos_p", 32, 64);
        // The help box is a message box on the game's layout.
        ASSERT_TRUE(m_source.Put("confirm_p", demodata::DemoGuiLayoutBytes("confirm_p")));
    }
    // A card at the panel-local extent with its picture stretched over it
    // and its inner label inside it.
    static void MakeCard(CQVGuiDorvinCard& card, CQVGuiPanel& panel, const CQVGuiExtent& extent) {
        CQVGuiBorderParams border;
        border.SetFillStyle(CQVGuiBorderParams::kFillStretch);
        card.Initialize(extent,
                        CQVGuiTextParams(CQelString(""), CResRef("fnt_d16x16"), Vector(1, 1, 1), 18, 1.0f),
                        border, CQVGuiBorderParams());
        card.m_cLabel.Initialize(
            CQVGuiExtent(extent.m_nLeft + 5, extent.m_nTop + 10, 30, 16),
            CQVGuiTextParams(CQelString(""), CResRef("fnt_d16x16"), Vector(1, 1, 1), 18, 1.0f),
            CQVGuiBorderParams(), 1.0f);
        card.m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        panel.AddControl(&card);
        panel.AddControl(&card.m_cLabel);
    }
};

// Each card shows its picture by type and its text by type, sign and value.
TEST_F(DorvinControlTest, CardShowsItsPictureAndText) {
    struct Case {
        CDorvinCard card;
        const char* text;
        const char* image;
    };
    const Case cases[] = {
        {{-1, 0, 0}, "", ""},
        {{-2, 0, 0}, "", "DCARDS_BACK_P"},
        {{40, 0, 0}, "", "DCARDS_BACK_P"},
        {{0, 0, 0}, "+1", "DCARDS_POS_P"},
        {{5, 0, 0}, "+6", "DCARDS_POS_P"},
        {{7, 0, 0}, "-2", "DCARDS_NEG_P"},
        {{14, 0, 0}, "+3", "DCARDS_DBLPOS_P"},
        {{14, 1, 0}, "-3", "DCARDS_DBLNEG_P"},
        {{17, 1, 0}, "-6", "DCARDS_DBLNEG_P"},
        {{18, 0, 0}, "+1T", "DCARDS_GOLD_P"},
        {{18, 1, 0}, "-1T", "DCARDS_GOLD_P"},
        {{19, 0, 0}, "D", "DCARDS_GOLD_P"},
        {{19, 0, -4}, "-4", "DCARDS_GOLD_P"},
        {{20, 0, 0}, "2&4", "DCARDS_GOLD_P"},
        {{20, 0, 1}, "0", "DCARDS_GOLD_P"},
        {{21, 0, 0}, "3&6", "DCARDS_GOLD_P"},
        {{21, 0, 1}, "0", "DCARDS_GOLD_P"},
        {{22, 0, 0}, "1", "DCARDS_GOLD_P"},
        {{22, 1, 0}, "-1", "DCARDS_GOLD_P"},
        {{22, 1, 2}, "-2", "DCARDS_GOLD_P"},
        {{23, 0, 0}, "1", "DCARDS_GENERIC_P"},
        {{32, 0, 0}, "10", "DCARDS_GENERIC_P"},
        {{26, 0, -4}, "-4", "DCARDS_GENERIC_P"},  // a flipped main-deck 4
        {{2, 0, -3}, "-3", "DCARDS_POS_P"},
    };
    for (const Case& c : cases) {
        CQVGuiDorvinCard card;
        card.SetCard(c.card);
        EXPECT_STREQ(card.m_cLabel.GetText().CStr(), c.text) << c.card.m_nType << " " << c.card.m_nValue;
        EXPECT_TRUE(card.m_cBorder.m_cParams.m_cFill == c.image) << c.card.m_nType;
        EXPECT_EQ(card.HasPicture(), c.image[0] != '\0' ? 1 : 0) << c.card.m_nType;
        EXPECT_EQ(card.GetCard().m_nValue, c.card.m_nValue) << "the shown card is kept as given";
    }
}

// A held card starts a drag at 13 pixels from the press, not at 12; the
// release then drops it: the drop event with the target under the mouse,
// no click, the mouse free.
TEST_F(DorvinControlTest, DragStartsAtThirteenPixelsAndDrops) {
    TablePanel panel(&m_man, 100, 50);
    CQVGuiDorvinCard card, target;
    MakeCard(card, panel, CQVGuiExtent(10, 10, 40, 60));
    MakeCard(target, panel, CQVGuiExtent(200, 10, 40, 60));
    card.SetCard(CDorvinCard(3, 0, 0));
    m_man.AddPanel(&panel, 0, 0);
    Target recorder;
    card.AddEvent(CQVGuiDorvinCard::kEventDrop, &recorder, OnFn());
    card.AddEvent(CQVGuiControl::kEventAccept, &recorder, OnFn());
    CQVGuiControl* dropTarget = nullptr;
    struct Drop {
        CQVGuiControl** out;
        CQVGuiManager* man;
    } drop{&dropTarget, &m_man};
    card.AddEvent(CQVGuiDorvinCard::kEventDrop, &drop, [](void* t, CQVGuiControl*) {
        auto* d = static_cast<Drop*>(t);
        *d->out = d->man->GetControlUnderMouse();
    });

    m_man.HandleMouseMove(130, 90);
    ASSERT_EQ(m_man.HandleLMouseDown(0), 1);
    m_man.HandleMouseMove(142, 90);
    m_man.HandleMouseMove(118, 102);
    EXPECT_EQ(m_man.GetDragControl(), nullptr) << "12 pixels each way";
    m_man.HandleMouseMove(130, 103);
    EXPECT_EQ(m_man.GetDragControl(), &card) << "13 pixels";
    m_man.HandleMouseMove(320, 100);
    EXPECT_EQ(m_man.GetControlUnderMouse(), &target);
    EXPECT_EQ(m_man.HandleLMouseUp(), 1);
    EXPECT_EQ(dropTarget, &target);
    EXPECT_EQ(m_man.GetDragControl(), nullptr);
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
    EXPECT_TRUE(recorder.calls.empty()) << "the drop replaced the record of the drop event; no click";

    // A press and release without a drag is a click.
    m_man.HandleMouseMove(130, 90);
    m_man.HandleLMouseDown(0);
    m_man.HandleMouseMove(135, 95);
    m_man.HandleLMouseUp();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].event, CQVGuiControl::kEventAccept);
    m_man.RemovePanel(&panel);
}

// Without a picture, or with dragging off, a card stays where it is.
TEST_F(DorvinControlTest, CardsWithoutPictureOrDragFlagStay) {
    TablePanel panel(&m_man, 0, 0);
    CQVGuiDorvinCard empty, fixed;
    MakeCard(empty, panel, CQVGuiExtent(10, 10, 40, 60));
    MakeCard(fixed, panel, CQVGuiExtent(100, 10, 40, 60));
    empty.SetCard(CDorvinCard());
    fixed.SetCard(CDorvinCard(25, 0, 0));
    fixed.m_bDragEnabled = 0;
    m_man.AddPanel(&panel, 0, 0);
    for (int x : {30, 120}) {
        m_man.HandleMouseMove(x, 30);
        m_man.HandleLMouseDown(0);
        m_man.HandleMouseMove(x + 50, 80);
        EXPECT_EQ(m_man.GetDragControl(), nullptr) << x;
        m_man.HandleLMouseUp();
    }
    m_man.RemovePanel(&panel);
}

// While dragged, the manager draws the card's picture and text centred on
// the mouse, and the card keeps its own place; a drag without the held
// button is dropped at the next drawing.
TEST_F(DorvinControlTest, DraggedCardDrawsAtTheMouse) {
    TablePanel panel(&m_man, 100, 50);
    CQVGuiDorvinCard card;
    MakeCard(card, panel, CQVGuiExtent(10, 10, 40, 60));
    card.SetCard(CDorvinCard(3, 0, 0));
    m_man.AddPanel(&panel, 0, 0);
    m_man.HandleMouseMove(130, 90);
    m_man.HandleLMouseDown(0);
    m_man.HandleMouseMove(300, 200);
    ASSERT_EQ(m_man.GetDragControl(), &card);
    m_rec.Clear();
    m_man.Draw(0.0f);
    const std::vector<std::string> images = m_rec.Only("Image dcards_pos_p");
    ASSERT_EQ(images.size(), 2u) << testing::PrintToString(m_rec.Lines());
    EXPECT_EQ(images[0].substr(0, 33), "Image dcards_pos_p 10 10 40 60 fl");
    EXPECT_EQ(images[1].substr(0, 35), "Image dcards_pos_p 280 170 40 60 fl");
    const std::vector<std::string> texts = m_rec.Only("String '+4'");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("rect 285 180 30 16"), std::string::npos) << texts[1];
    EXPECT_EQ(card.m_cBorder.GetExtent(), CQVGuiExtent(10, 10, 40, 60));
    EXPECT_EQ(card.m_cLabel.GetExtent(), CQVGuiExtent(15, 20, 30, 16));
    m_man.HandleLMouseUp();

    m_man.SetDragControl(&card);
    m_rec.Clear();
    m_man.Draw(0.0f);
    EXPECT_EQ(m_man.GetDragControl(), nullptr);
    EXPECT_EQ(m_rec.Only("Image dcards_pos_p").size(), 1u);
    m_man.RemovePanel(&panel);
}

// An active card draws its picture and highlight without the button's
// text; activation fires its callback without the click sound; it is
// selectable only while enabled and selectable.
TEST_F(DorvinControlTest, ActiveCardActivationAndSelection) {
    TablePanel panel(&m_man, 0, 0);
    CQVGuiDorvinCard card;
    MakeCard(card, panel, CQVGuiExtent(10, 10, 40, 60));
    card.SetText(CQelString("X"));
    card.SetCard(CDorvinCard(0, 0, 0));
    m_rec.Clear();
    g_cQVGuiLayer.StartLayer();
    card.Draw(0.0f);
    card.SetActive(1);
    card.Draw(0.0f);
    g_cQVGuiLayer.StopLayer();
    EXPECT_EQ(m_rec.Only("String 'X'").size(), 1u) << "only the inactive card draws its text";
    EXPECT_EQ(m_rec.Only("Image dcards_pos_p").size(), 2u);

    Target recorder;
    card.AddEvent(CQVGuiControl::kEventAccept, &recorder, OnFn());
    m_man.m_nLastGuiSound = -1;
    card.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(m_man.m_nLastGuiSound, -1);

    EXPECT_EQ(card.GetIsSelectable(), 1);
    card.m_bSelectable = 0;
    EXPECT_EQ(card.GetIsSelectable(), 0);
    card.m_bSelectable = 1;
    card.SetEnabled(0);
    EXPECT_EQ(card.GetIsSelectable(), 0);
}

// Loaded from a layout, a card's highlight pulses its fill, not its edges.
TEST_F(DorvinControlTest, LoadedCardPulsesItsHighlightFill) {
    m_source.Put("cards_p",
                 qeltest::GuiLayoutBytes({0, 0, 200, 100}, [](CResGFF& gff, CResStruct&, CResList& controls) {
                     CResStruct c;
                     qeltest::AddGuiControl(gff, controls, &c, "BTN_CARD", 0, {10, 10, 40, 60});
                     qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "hl");
                 }));
    class Screen : public CQVGuiPanel {
    public:
        explicit Screen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
            StartLoadFromLayout(CResRef("cards_p"), 1, 1);
            InitControl(card, CQelString("BTN_CARD"), 1, 1);
            StopLoadFromLayout();
        }
        CQVGuiDorvinCard card;
    } screen(&m_man);
    const uint8_t flags = screen.card.m_cHilight.m_cParams.m_nFlags;
    EXPECT_TRUE(flags & CQVGuiBorderParams::kPulsing);
    EXPECT_FALSE(flags & CQVGuiBorderParams::kPulseEdges);
    EXPECT_TRUE(flags & CQVGuiBorderParams::kPulseFill);
    EXPECT_EQ(screen.card.GetExtent(), CQVGuiExtent(10, 10, 40, 60));
}

bool Near(const Vector& a, const Vector& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// A flash pulses three times between the disabled colour and the flash
// colour in 0.8 s, then settles on gold when enabled and on the disabled
// colour when not; text and border alike.
TEST_F(DorvinControlTest, ActivatedButtonFlashes) {
    const Vector red(1.0f, 0.0f, 0.0f);
    for (int enabled : {1, 0}) {
        SCOPED_TRACE(enabled);
        CQVGuiActivatedButton button;
        EXPECT_EQ(button.IsEnabled(), 1);
        button.SetEnabled(enabled);
        button.m_fFlashTime = CQVGuiActivatedButton::kFlashSeconds;
        button.m_vFlashColour = red;
        g_cQVGuiLayer.StartLayer();
        button.Draw(0.2f);  // 0.6 s left: the top of the first pulse
        EXPECT_TRUE(Near(button.m_cText.m_cParams.m_vColor, red));
        EXPECT_TRUE(Near(button.m_cBorder.m_cParams.m_vColor, red));
        button.Draw(0.4f);  // 0.2 s left: the bottom of the third
        EXPECT_TRUE(Near(button.m_cText.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT));
        button.Draw(0.5f);
        g_cQVGuiLayer.StopLayer();
        EXPECT_LT(button.m_fFlashTime, 0.0f);
        const Vector& settled = enabled ? CGuiInGame::COLOR_DORVIN_GOLD : CGuiInGame::DISABLED_TEXT;
        EXPECT_TRUE(Near(button.m_cText.m_cParams.m_vColor, settled));
        EXPECT_TRUE(Near(button.m_cBorder.m_cParams.m_vColor, settled));
    }
}

// Enabling colours the button gold, disabling in the disabled colour,
// except while it flashes; it lights up only under the mouse.
TEST_F(DorvinControlTest, ActivatedButtonEnabling) {
    TablePanel panel(&m_man, 0, 0);
    CQVGuiActivatedButton button;
    button.Initialize(CQVGuiExtent(10, 10, 80, 20), CQVGuiTextParams(), CQVGuiBorderParams(),
                      CQVGuiBorderParams());
    panel.AddControl(&button);
    m_man.AddPanel(&panel, 0, 0);
    button.SetEnabled(0);
    EXPECT_TRUE(Near(button.m_cText.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT));
    EXPECT_TRUE(Near(button.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT));
    button.SetEnabled(1);
    EXPECT_TRUE(Near(button.m_cText.m_cParams.m_vColor, CGuiInGame::COLOR_DORVIN_GOLD));
    EXPECT_EQ(button.IsActive(), 0);
    button.SetActive(0);
    EXPECT_TRUE(Near(button.m_cText.m_cParams.m_vColor, CGuiInGame::COLOR_DORVIN_GOLD))
        << "kept without highlight";
    m_man.SetControlUnderMouse(&button);
    button.SetEnabled(1);
    EXPECT_EQ(button.IsActive(), 1);
    button.SetEnabled(0);
    EXPECT_EQ(button.IsActive(), 0);
    button.m_fFlashTime = 0.5f;
    button.m_cBorder.m_cParams.m_vColor = Vector(0.1f, 0.2f, 0.3f);
    button.SetEnabled(1);
    EXPECT_TRUE(Near(button.m_cBorder.m_cParams.m_vColor, Vector(0.1f, 0.2f, 0.3f))) << "flashing";
    m_man.SetControlUnderMouse(nullptr);
    m_man.RemovePanel(&panel);
}

// A help box pages forward with OK and back with cancel, with the texts
// "next" and "back" on its buttons; cancelling is forbidden on the first
// page. The last page's OK and the first page's cancel go to the message
// box, which closes (a cancel it does not allow counts as OK), runs the
// callback and gives the next caller its usual button texts.
TEST_F(DorvinControlTest, HelpBoxPages) {
    struct Closes {
        int calls = 0;
        int ok = -1;
    } closes;
    auto onClose = [](void* target, CQVGuiControl* control) {
        auto* c = static_cast<Closes*>(target);
        ++c->calls;
        c->ok = static_cast<CQVGuiMessageBox*>(control->GetParentPanel())->m_bAccepted;
    };
    CQVGuiTutorial help(&m_man);
    const uint32_t pages[] = {38627, 38628, 38629};
    help.m_bEnabled = 0;
    help.ShowMultipleHelp(pages, 3);
    EXPECT_EQ(help.GetPageCount(), 0);
    EXPECT_EQ(m_man.PanelExists(&help), 0);

    auto expectShownWith = [&](int pageCount, int allowCancel, uint32_t okText, uint32_t cancelText) {
        EXPECT_EQ(m_man.GetTopModalPanel(), &help);
        EXPECT_EQ(help.GetPageCount(), pageCount);
        EXPECT_EQ(help.m_nPage, 0);
        EXPECT_EQ(help.GetAllowCancel(), allowCancel);
        EXPECT_EQ(help.m_cCancelButton.IsVisible(), allowCancel);
        EXPECT_EQ(help.m_cOkButton.m_cText.m_cParams.m_nStrRef, okText);
        EXPECT_EQ(help.m_cCancelButton.m_cText.m_cParams.m_nStrRef, cancelText);
    };
    help.m_bEnabled = 1;
    help.ShowMultipleHelp(pages, 3);
    help.SetCallback(onClose, &closes);
    expectShownWith(3, 0, CQVGuiTutorial::kNextText, CQVGuiTutorial::kBackText);
    struct Step {
        int event, down;
        int page, allowCancel, sound, open;
    };
    const Step steps[] = {
        {39, 0, 0, 0, -1, 1},  // a release
        {39, 1, 1, 1, 0, 1},   {39, 0, 1, 1, -1, 1},  // the key's release turns no page
        {503, 1, 0, 0, 0, 1},  {502, 1, 1, 1, 0, 1},  {502, 1, 2, 1, 0, 1},
        {46, 1, 1, 1, 0, 1},   {502, 1, 2, 1, 0, 1},
        {41, 1, 2, 1, -1, 1},  // not a paging event
        {502, 1, 2, 1, 0, 0},  // last page: the message box closes
    };
    for (const Step& s : steps) {
        m_man.m_nLastGuiSound = -1;
        help.HandleInputEvent(s.event, s.down);
        EXPECT_EQ(help.m_nPage, s.page) << s.event;
        EXPECT_EQ(help.GetAllowCancel(), s.allowCancel) << s.event;
        EXPECT_EQ(help.m_cCancelButton.IsVisible(), s.allowCancel) << s.event;
        EXPECT_EQ(m_man.m_nLastGuiSound, s.sound) << s.event;
        EXPECT_EQ(m_man.GetTopModalPanel() == &help, s.open != 0) << s.event;
        EXPECT_EQ(closes.calls, s.open ? 0 : 1) << s.event;
    }
    EXPECT_EQ(closes.ok, 1);
    EXPECT_EQ(help.m_cOkButton.m_cText.m_cParams.m_nStrRef, CQVGuiMessageBox::kOkText);
    EXPECT_EQ(help.m_cCancelButton.m_cText.m_cParams.m_nStrRef, CQVGuiMessageBox::kCancelText);

    // Shown again before the manager removed it: cancel on the first page
    // closes the box as OK.
    closes = Closes();
    help.ShowMultipleHelp(pages, 3);
    help.SetCallback(onClose, &closes);
    expectShownWith(3, 0, CQVGuiTutorial::kNextText, CQVGuiTutorial::kBackText);
    // Clicking the buttons pages as well, on the press only.
    help.m_cOkButton.HandleInputEvent(39, 1);
    help.m_cOkButton.HandleInputEvent(39, 0);
    EXPECT_EQ(help.m_nPage, 1);
    help.m_cCancelButton.HandleInputEvent(39, 1);
    help.m_cCancelButton.HandleInputEvent(39, 0);
    EXPECT_EQ(help.m_nPage, 0);
    EXPECT_EQ(closes.calls, 0);
    help.HandleInputEvent(40, 1);
    EXPECT_EQ(help.m_nPage, 0);
    EXPECT_NE(m_man.GetTopModalPanel(), &help);
    EXPECT_EQ(closes.calls, 1);
    EXPECT_EQ(closes.ok, 1);

    // One page with its own texts; cancelling allowed, and a cancel is one.
    closes = Closes();
    help.ShowHelp(128418, 100, 101);
    help.SetCallback(onClose, &closes);
    expectShownWith(1, 1, 100u, 101u);
    help.HandleInputEvent(503, 1);
    EXPECT_NE(m_man.GetTopModalPanel(), &help);
    EXPECT_EQ(closes.calls, 1);
    EXPECT_EQ(closes.ok, 0);
    m_man.RemovePanel(&help);
}

// A box still marked for deletion from its last showing is shown again, not
// deleted by the next update.
TEST_F(DorvinControlTest, HelpBoxShownAgainAfterClosing) {
    auto* help = new CQVGuiTutorial(&m_man);
    help->ShowHelp(1, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
    help->MarkForDeletion(0);
    help->ShowHelp(2, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
    EXPECT_EQ(help->GetFlag(CQVGuiPanel::kDeletePending), 0);
    m_man.Update(0.0f);
    ASSERT_EQ(m_man.PanelExists(help), 1);
    EXPECT_EQ(m_man.GetTopModalPanel(), help);
    EXPECT_EQ(help->m_lPages[0], 2u);
    m_man.RemovePanel(help);
    delete help;
}

// Placed above a control the box stands on its top edge; right of it, it
// is centred on it; both in screen coordinates. The box keeps the size it
// fitted itself to; paging refits it (the second page shows the back
// button) and puts it above its anchor again.
TEST_F(DorvinControlTest, HelpBoxPlacement) {
    TablePanel panel(&m_man, 100, 50);
    CQVGuiButton anchor;
    anchor.Initialize(CQVGuiExtent(10, 200, 50, 20), CQVGuiTextParams(), CQVGuiBorderParams(),
                      CQVGuiBorderParams());
    panel.AddControl(&anchor);
    CQVGuiTutorial help(&m_man);
    const uint32_t pages[] = {1, 2};
    help.ShowMultipleHelp(pages, 2);
    const CQVGuiExtent first = help.GetExtent();
    ASSERT_GT(first.m_nWidth, 0);
    ASSERT_GT(first.m_nHeight, 0);
    help.PlaceAbove(&anchor);
    EXPECT_EQ(help.GetExtent(), CQVGuiExtent(110, 250 - first.m_nHeight, first.m_nWidth, first.m_nHeight));

    // A plain message box with the second page's buttons and text.
    CQVGuiMessageBox fitted(&m_man);
    fitted.SetAllowCancel(1);
    fitted.SetOkButtonMessage(CQVGuiTutorial::kNextText);
    fitted.SetCancelButtonMessage(CQVGuiTutorial::kBackText);
    fitted.SetMessage(2u);
    const int w = fitted.GetExtent().m_nWidth;
    const int h = fitted.GetExtent().m_nHeight;
    EXPECT_GT(h, first.m_nHeight) << "the back button takes room";

    anchor.SetExtent(CQVGuiExtent(20, 220, 50, 20));
    help.HandleInputEvent(39, 1);
    ASSERT_EQ(help.m_nPage, 1);
    EXPECT_EQ(help.GetExtent(), CQVGuiExtent(120, 270 - h, w, h));
    help.PlaceRightOf(&anchor);
    EXPECT_EQ(help.GetExtent(), CQVGuiExtent(170, 280 - h / 2, w, h));
    EXPECT_EQ(help.m_pAnchor, &anchor);
    m_man.RemovePanel(&help);
}

}  // namespace
