// The HUD's controller quick menu and help overlay.
#include <cstdio>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CQVPlayerControl.h"
#include "CResRef.h"
#include "OrvekLocalizedStrings.h"
#include "QVScreenServices.h"

// Set to kFloatingHelpSeconds when the floating help is shown; HideHelp puts back -1, which stands
// for no floating help.
float s_helpPanelDisplayTime = -1.0f;
int32_t s_helpCount = 0;
int32_t s_showAllHelp = 0;
// The input class and pause state that HideHelp restores. PopHelpGui records them, and the quick
// menu's help item overwrites them afterwards.
int32_t m_oldGui = 0;
int32_t m_bWasHelpPaused = 0;

namespace {

constexpr int kQuickMenuInputClass = 2;
constexpr int kQuickMenuPlayClass = 0;
constexpr int kQuickMenuFill = 2;
constexpr int kQuickMenuCaptionAlign = 36;
constexpr uint8_t kHelpPauseReason = 13;
constexpr float kFloatingHelpSeconds = 5.0f;
constexpr int kQuickMenuLastFreePage = 3;
const Vector kQuickMenuCaptionColour(0.0f, 0.66f, 0.98f);

struct QuickMenuImages {
    const char* normal;
    const char* highlight;
};
// Indexed by menu item. The entry with null names has no icon of its own, and the first layout
// pass skips it.
const QuickMenuImages kQuickMenuImages[CQVGuiMainInterface::CQVGamepadMenuIos::kItems] = {
    {"cus_gpad_map", "cus_gpad_map2"},   {nullptr, nullptr},
    {"cus_gpad_solo", "cus_gpad_solo2"}, {"cus_gpad_ste", "cus_gpad_ste2"},
    {"cus_gpad_save", "cus_gpad_save2"}, {"cus_gpad_fper", "cus_gpad_fper2"},
    {"cus_gpad_hand", "cus_gpad_hand2"}, {"cus_gpad_help", "cus_gpad_help2"}};

const CQVGuiMainInterfaceServices& QuickMenuServices() {
    return g_cQVGuiMainInterfaceServices;
}

void QuickMenuSetImages(CQVGuiButton& button, const char* normal, const char* highlight) {
    button.m_cBorder.m_cParams.SetFillImage(CResRef(normal), 1);
    button.m_cBorder.m_cParams.SetFillStyle(kQuickMenuFill);
    button.m_cHilight.m_cParams.SetFillImage(CResRef(highlight), 1);
    button.m_cHilight.m_cParams.SetFillStyle(kQuickMenuFill);
}

// Border and highlight share one image here, so the button looks the same with or without the
// highlight. Party portraits and help pictures use this form.
void QuickMenuSetImages(CQVGuiButton& button, const CResRef& image) {
    button.m_cBorder.m_cParams.SetFillImage(image, 1);
    button.m_cBorder.m_cParams.SetFillStyle(kQuickMenuFill);
    button.m_cHilight.m_cParams.SetFillImage(image, 1);
    button.m_cHilight.m_cParams.SetFillStyle(kQuickMenuFill);
}

// Without a client the game counts as not paused.
int QuickMenuPaused() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->GetPausedByCombat() : 0;
}

void QuickMenuPause(int on, uint8_t reason) {
    if (CClientQelAppInternal* client = QVScreenClient())
        client->SetPausedByCombat(on, reason, 0);
}

void QuickMenuInputClass(int inputClass) {
    if (CClientQelAppInternal* client = QVScreenClient())
        client->SetInputClass(inputClass, 0);
}

}  // namespace

// ---- The quick menu ----

CQVGuiMainInterface::CQVGamepadMenuIos::CQVGamepadMenuIos(CQVGuiManager* manager, CQVGuiMainInterface* hud)
    : CQVGuiPanel(manager), m_pHud(hud) {
    if (manager != nullptr)
        SetExtent(CQVGuiExtent(0, 0, manager->GetWidth(), manager->GetHeight()));
    // The game shows around the backdrop.
    m_vColor = CGuiInGame::COLOR_TRANSPARENT;
}

void CQVGuiMainInterface::CQVGamepadMenuIos::Update(float dt) {
    UpdateStealth();
    CQVGuiPanel::Update(dt);
}

// Reads the capability again from the current player; a missing service or a failed call counts as
// not capable. The incapable icon is the same for border and highlight. The selection is not
// moved, so it can rest on the stealth row when the capability goes away.
void CQVGuiMainInterface::CQVGamepadMenuIos::UpdateStealth() {
    CQVGuiHudPlayer player;
    const CQVGuiMainInterfaceServices& s = QuickMenuServices();
    m_bStealthCapable = s.GetPlayer != nullptr && s.GetPlayer(&player) ? player.m_bStealthCapable : 0;
    if (m_bStealthCapable)
        QuickMenuSetImages(m_aItems[kItemStealth], "cus_gpad_ste", "cus_gpad_ste2");
    else
        QuickMenuSetImages(m_aItems[kItemStealth], "cus_gpad_ste3", "cus_gpad_ste3");
}

void CQVGuiMainInterface::CQVGamepadMenuIos::InitGamepadMenu() {
    // The pause state must be read before the menu takes its own pause. Read afterwards, it would
    // show the menu's pause as an earlier one, and CloseMenu would leave the game paused.
    m_bPausedAtOpening = QuickMenuPaused();
    if (!m_bPausedAtOpening)
        QuickMenuPause(1, 0);
    m_nSelected = 0;
    m_nPartyPosition = 0;
    const CQVGuiMainInterfaceServices& s = QuickMenuServices();
    const int solo = s.GetSoloMode != nullptr ? s.GetSoloMode() : 0;
    if (solo)
        QuickMenuSetImages(m_aItems[kItemSolo], "cus_gpad_solox", "cus_gpad_solox2");
    else
        QuickMenuSetImages(m_aItems[kItemSolo], "cus_gpad_solo", "cus_gpad_solo2");
    UpdateStealth();
    const int count = s.GetPartyCount != nullptr ? s.GetPartyCount() : 0;
    // Ends as the index of the last portrait present, which limits how far right the party row can
    // move. With a count of 2 and both members found it is 1; with an empty party it stays 0.
    m_nLastMember = 0;
    for (int j = 0; j < kPortraits; ++j) {
        CQVGuiHudMember member;
        const int present = j < count && s.GetMember != nullptr && s.GetMember(j, &member);
        m_aPortraits[j].SetFlag(CQVGuiControl::kVisible, present);
        m_aFrames[j].SetFlag(CQVGuiControl::kVisible, present);
        if (!present)
            continue;
        m_nLastMember = j;
        QuickMenuSetImages(m_aPortraits[j], member.m_cPortrait);
    }
    // The layout marks the active item and frame from m_nSelected and m_nPartyPosition, so it runs
    // after both are reset.
    LayoutGamepadMenu(0);
}

// Places every control from the current screen size and selection. A nonzero first also sets the
// fixed images and captions and adds the controls to the panel; the other calls in the menu pass 0
// and only lay out again.
void CQVGuiMainInterface::CQVGamepadMenuIos::LayoutGamepadMenu(int first) {
    const float w = m_pManager != nullptr ? static_cast<float>(m_pManager->GetWidth()) : 1024.0f;
    const float h = m_pManager != nullptr ? static_cast<float>(m_pManager->GetHeight()) : 768.0f;
    // Positions are written for a 1024 by 768 screen and scaled separately in each direction.
    // Icons, captions and row steps take a further three quarters through a2 and b2.
    const float a = w / 1024.0f, b = h / 768.0f;
    const float a2 = 0.75f * a, b2 = 0.75f * b;
    if (first) {
        QuickMenuSetImages(m_cBackdrop, "cus_gpad_bg", "cus_gpad_bg");
        AddControl(&m_cBackdrop);
        for (int i = 0; i < kItems; ++i) {
            if (kQuickMenuImages[i].normal != nullptr)
                QuickMenuSetImages(m_aItems[i], kQuickMenuImages[i].normal, kQuickMenuImages[i].highlight);
            AddControl(&m_aItems[i]);
        }
        for (int j = 0; j < kPortraits; ++j) {
            QuickMenuSetImages(m_aFrames[j], "cus_gpad_gen", "cus_gpad_gen2");
            AddControl(&m_aFrames[j]);
            AddControl(&m_aPortraits[j]);
            // Frames go behind the portraits they surround, so the portrait is not covered.
            SendControlToBack(&m_aFrames[j]);
        }
        for (int i = 0; i < kItems; ++i) {
            CQVGuiTextParams& text = m_aCaptions[i].m_cText.m_cParams;
            text.SetBaseFont(CResRef("fnt_d16x16"));
            text.SetColor(kQuickMenuCaptionColour);
            text.SetDefaultColor(kQuickMenuCaptionColour);
            text.SetText(CQelString(GetLocalizedGamepadString(i)));
            text.SetAlignment(kQuickMenuCaptionAlign);
            AddControl(&m_aCaptions[i]);
        }
    }
    const int x0 = static_cast<int>(500.0f * a);
    const int top = static_cast<int>(87.0f * b);
    m_cBackdrop.SetExtent(CQVGuiExtent(static_cast<int>(static_cast<float>(x0) - 225.0f * a),
                                       static_cast<int>(static_cast<float>(top) - 2.0f * b),
                                       static_cast<int>(600.0f * a), static_cast<int>(597.0f * b)));
    // At 1024 by 768 the step and icon height are 73 (73.5 cut down), the icon width 64 and the
    // caption width 187. Item 3 then starts at y = 87 + 3 * 73 = 306.
    const int step = static_cast<int>(98.0f * b2);
    const int iconWidth = static_cast<int>(86.0f * a2);
    const int iconHeight = static_cast<int>(98.0f * b2);
    const int captionWidth = static_cast<int>(250.0f * a2);
    for (int i = 0; i < kItems; ++i) {
        const int y = top + i * step;
        int itemX = x0;
        // The party row is drawn by the frames and portraits, so its own button is hidden with no
        // size. At 1024 by 768 the frames start at x = 500, 575 and 650: the spacing of 75.25 is
        // multiplied before the cut to whole pixels, so rounding does not build up.
        if (i == kItemParty) {
            m_aItems[i].SetExtent(CQVGuiExtent(x0, y, 0, 0));
            m_aItems[i].SetFlag(CQVGuiControl::kVisible, 0);
            for (int j = 0; j < kPortraits; ++j) {
                const int frameX = static_cast<int>(static_cast<float>(x0) + j * (15.0f * a2 + iconWidth));
                m_aFrames[j].SetExtent(CQVGuiExtent(frameX, y, iconWidth, iconHeight));
                m_aPortraits[j].SetExtent(CQVGuiExtent(frameX + static_cast<int>(11.0f * a2),
                                                       y + static_cast<int>(20.0f * b2),
                                                       static_cast<int>(66.0f * a2), static_cast<int>(66.0f * b2)));
                // A frame is lit only while the party row is selected, and then only the one at
                // the party position.
                m_aFrames[j].SetActive(m_nSelected == kItemParty && j == m_nPartyPosition);
            }
            itemX = m_aFrames[0].GetExtent().m_nLeft;
        } else {
            m_aItems[i].SetExtent(CQVGuiExtent(x0, y, iconWidth, iconHeight));
            m_aItems[i].SetActive(m_nSelected == i);
        }
        // The caption ends 7 * a2 left of the icon. Its drop below the row's top shrinks with each
        // row: at 1024 by 768 it is 35.6 pixels for item 0 and 30 for item 3.
        m_aCaptions[i].SetExtent(
            CQVGuiExtent(static_cast<int>(static_cast<float>(itemX) - (7.0f * a2 + captionWidth)),
                         static_cast<int>(static_cast<float>(y) + (40.0f + 2.5f * (3 - i)) * b2), captionWidth,
                         static_cast<int>(40.0f * b2)));
    }
    // Sent back last, so that the backdrop ends up behind the frames that were sent back earlier.
    SendControlToBack(&m_cBackdrop);
}

// Lifts the pause only if the menu took it, so a game paused before the menu opened stays paused.
// The panel is marked for removal here, and PopupGamepadMenu can take it up again while that is
// pending.
void CQVGuiMainInterface::CQVGamepadMenuIos::CloseMenu() {
    if (!m_bPausedAtOpening)
        QuickMenuPause(0, 0);
    QuickMenuInputClass(kQuickMenuPlayClass);
    MarkForRemoval(0);
}

int CQVGuiMainInterface::CQVGamepadMenuIos::HandleInputEvent(int event, int value) {
    // Events with value zero are consumed without effect, as is any event the menu does not know:
    // each path returns 1.
    if (value == 0)
        return 1;
    CClientQelAppInternal* client = QVScreenClient();
    switch (event) {
    case CQVGuiControl::kEventUp:
    case CQVGuiControl::kEventStickUp:
    case CQVGuiControl::kEventDown:
    case CQVGuiControl::kEventStickDown: {
        const int step = event == CQVGuiControl::kEventUp || event == CQVGuiControl::kEventStickUp ? -1 : 1;
        int next = m_nSelected + step;
        // A step that lands on the stealth row goes one further in the same direction when the
        // player cannot use it.
        if (!m_bStealthCapable && next == kItemStealth)
            next += step;
        // The remainder of a negative number is negative in C++, hence the added kItems: up from
        // item 0 gives -1, which becomes kItems - 1.
        next = ((next % kItems) + kItems) % kItems;
        if (next != m_nSelected) {
            m_nSelected = next;
            LayoutGamepadMenu(0);
        }
        return 1;
    }
    case CQVGuiControl::kEventLeft:
    case CQVGuiControl::kEventStickLeft:
        if (m_nPartyPosition > 0) {
            --m_nPartyPosition;
            // Right passes 1; left passes 2 when the last member index is 2 and otherwise 1. With
            // no gaps in the party, a right and a left thus add up to its size: 1 + 2 for three
            // members, 1 + 1 for two.
            if (client != nullptr)
                client->ChangeCharacter(m_nLastMember == 2 ? 2 : 1, 1);
        }
        // Another character may differ in stealth, so the capability is read again before the
        // layout.
        UpdateStealth();
        LayoutGamepadMenu(0);
        return 1;
    case CQVGuiControl::kEventRight:
    case CQVGuiControl::kEventStickRight:
        if (m_nPartyPosition < m_nLastMember) {
            ++m_nPartyPosition;
            if (client != nullptr)
                client->ChangeCharacter(1, 1);
        }
        UpdateStealth();
        LayoutGamepadMenu(0);
        return 1;
    case CQVGuiControl::kEventAccept:
        break;
    // Asks for the map from any row, without regard to the selection. While m_nDeferredMapOpen is
    // above zero, PopupGamepadMenu refuses to open the menu again.
    case 11:
        g_gameMenuCancelledActivateInGameGuiButton = 1;
        if (m_pHud != nullptr)
            m_pHud->m_nDeferredMapOpen = 2;
        CloseMenu();
        return 1;
    case CQVGuiControl::kEventBack:
    case 42:
        CloseMenu();
        return 1;
    default:
        return 1;
    }
    const CQVGuiMainInterfaceServices& s = QuickMenuServices();
    // Reached only by accept. Each known item except help falls out to CloseMenu below.
    switch (m_nSelected) {
    case kItemMap:
        if (m_pHud != nullptr)
            m_pHud->m_nDeferredMapOpen = 2;
        break;
    // Left and right have already changed the character, so accept just closes the menu.
    case kItemParty:
        break;
    case kItemSolo:
        if (client != nullptr)
            client->TogglePartyFollow();
        break;
    case kItemStealth:
        // The capability is checked again because it can change while this row is selected.
        if (m_bStealthCapable && s.RunStealthAction != nullptr)
            s.RunStealthAction();
        break;
    case kItemSave:
        if (client != nullptr)
            client->DoQuickSave();
        break;
    case kItemFreeLook:
        if (client != nullptr && client->m_pPlayerControl != nullptr)
            client->m_pPlayerControl->ResetDriveAcceleration();
        g_bFreeLook = 1;
        break;
    case kItemWeapons:
        if (m_pHud != nullptr)
            m_pHud->SwapWeapons();
        break;
    case kItemHelp: {
        // CloseMenu is not used here, since it would lift the pause and return input to play
        // beneath the help. PopHelpGui finds the menu's pause and input class in force and records
        // those, so the two saved values must be overwritten after the call. If play was running
        // before the menu, m_bWasHelpPaused becomes 0 and HideHelp resumes it.
        const int paused = m_bPausedAtOpening;
        MarkForRemoval(0);
        if (m_pHud != nullptr)
            m_pHud->PopHelpGui(0, 0);
        // The help keeps the menu's pause; closing it restores the state
        // from before the menu, and play's input class.
        m_bWasHelpPaused = paused;
        m_oldGui = kQuickMenuPlayClass;
        return 1;
    }
    default:
        return 1;
    }
    CloseMenu();
    return 1;
}

// Opens the menu unless a map opening is pending, a dialog is in progress or the menu is already
// up. A menu still held by the manager but marked for removal does not count as up.
void CQVGuiMainInterface::PopupGamepadMenu() {
    if (m_pQuickMenu == nullptr || m_pManager == nullptr || m_nDeferredMapOpen > 0)
        return;
    if (m_pInGameGui != nullptr && m_pInGameGui->GetGlobalDialogState() != 0)
        return;
    if (m_pManager->PanelExists(m_pQuickMenu) && !m_pQuickMenu->GetFlag(kRemovePending))
        return;
    // Clearing the mark keeps a menu that was just closed; AddPanel is then needed only if the
    // manager no longer holds it.
    m_pQuickMenu->SetFlag(kRemovePending, 0);
    if (!m_pManager->PanelExists(m_pQuickMenu))
        m_pManager->AddPanel(m_pQuickMenu, 1, 1);
    QuickMenuInputClass(kQuickMenuInputClass);
    m_pQuickMenu->InitGamepadMenu();
}

// ---- The help overlay ----

CQVGuiMainInterface::CQVGuiHelpPanel::CQVGuiHelpPanel(CQVGuiManager* manager, CQVGuiMainInterface* hud)
    : CQVGuiPanel(manager), m_pHud(hud) {
    if (manager != nullptr)
        SetExtent(CQVGuiExtent(0, 0, manager->GetWidth(), manager->GetHeight()));
    AddControl(&m_cPicture);
    // These events on the picture and the same ones reaching the panel's HandleInputEvent both end
    // in HideHelp.
    for (int event : {CQVGuiControl::kEventAccept, CQVGuiControl::kEventBack, 46})
        m_cPicture.AddEvent(event, this, &CQVGuiHelpPanel::OnPictureEvent);
}

void CQVGuiMainInterface::CQVGuiHelpPanel::OnPictureEvent(void* target, CQVGuiControl* control) {
    auto* panel = static_cast<CQVGuiHelpPanel*>(target);
    // An event value of zero is ignored, as in HandleInputEvent; a call without a control goes
    // through.
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (panel->m_pHud != nullptr)
        panel->m_pHud->HideHelp(control);
}

int CQVGuiMainInterface::CQVGuiHelpPanel::HandleInputEvent(int event, int value) {
    if (value == 0)
        return 1;
    if (event == 46)
        s_showAllHelp = 0;
    if ((event == CQVGuiControl::kEventAccept || event == CQVGuiControl::kEventBack || event == 46) &&
        m_pHud != nullptr)
        m_pHud->HideHelp(nullptr);
    return 1;
}

CQelString CQVGuiMainInterface::HelpPictureName() {
    static const char* const kLanguages[] = {"eng", "fre", "ita", "ger", "spa"};
    const int language = OrvekCurrentLanguage();
    // A language outside 0 to 4 falls back to English. The longest name, such as cntrl_xb360_eng,
    // has 15 characters and fits the buffer with its terminator.
    const char* code = language >= 0 && language < 5 ? kLanguages[language] : "eng";
    char name[32];
    std::snprintf(name, sizeof name, IsPsButtonIcons() ? "cntrl_ps3_%s" : "cntrl_xb360_%s", code);
    return CQelString(name);
}

// Shows the help either as a floating picture, which leaves pause and input alone, or as a panel
// that pauses the game and takes over input until HideHelp.
void CQVGuiMainInterface::PopHelpGui(int page, int floating) {
    CClientQelAppInternal* client = QVScreenClient();
    // The game option of the tutorial pop-ups opens the pages past the
    // first four.
    const int allHelp =
        client != nullptr && client->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS);
    // Without a client the option reads as off, so page 4 is refused while page 3 still opens.
    if (page > kQuickMenuLastFreePage && !allHelp)
        return;
    s_helpCount = page;
    if (floating) {
        AddHelpPanel(page, 1);
        return;
    }
    // A panel already up must not be opened again: the second pass would record the help's own
    // pause and input class as the ones to restore.
    if (m_pHelpPanel == nullptr || m_pManager == nullptr ||
        (m_pManager->PanelExists(m_pHelpPanel) && !m_pHelpPanel->GetFlag(kRemovePending)))
        return;
    AddHelpPanel(page, 0);
    // Both saved values are read before the help changes them, so that HideHelp can put back what
    // was there.
    m_bWasHelpPaused = QuickMenuPaused();
    if (!m_bWasHelpPaused)
        QuickMenuPause(1, kHelpPauseReason);
    m_oldGui = client != nullptr ? client->GetInputClass() : kQuickMenuPlayClass;
    QuickMenuInputClass(kQuickMenuInputClass);
}

void CQVGuiMainInterface::AddHelpPanel(int, int floating) {
    const int w = m_pManager != nullptr ? m_pManager->GetWidth() : 0;
    const int h = m_pManager != nullptr ? m_pManager->GetHeight() : 0;
    const CQelString name = HelpPictureName();
    int pictureWidth = 0, pictureHeight = 0;
    {
        // The picture is loaded into a temporary image only to learn its size.
        CQVGuiImage probe;
        probe.m_cParams.SetImage(CResRef(name.CStr()), 1);
        probe.GetImageExtent(&pictureWidth, &pictureHeight);
    }
    // If the picture reports no size, the help fills the full screen height and the top offset is
    // 0.
    int height = h;
    if (pictureWidth > 0 && pictureHeight > 0)
        height = (w / pictureWidth) * pictureHeight;
    // Centres the picture vertically: on a screen 768 high, a height of 512 leaves 256 over and
    // puts the top at 128.
    const CQVGuiExtent extent(0, static_cast<int>(static_cast<float>(h - height) * 0.5f), w, height);
    // The floating form uses the HUD's own control, so it needs no help panel and returns before
    // the panel checks.
    if (floating) {
        s_helpPanelDisplayTime = kFloatingHelpSeconds;
        QuickMenuSetImages(m_cFloatingHelp, CResRef(name.CStr()));
        m_cFloatingHelp.SetExtent(extent);
        m_cFloatingHelp.SetFlag(CQVGuiControl::kVisible, 1);
        return;
    }
    if (m_pHelpPanel == nullptr || m_pManager == nullptr)
        return;
    QuickMenuSetImages(m_pHelpPanel->m_cPicture, CResRef(name.CStr()));
    m_pHelpPanel->m_cPicture.SetExtent(extent);
    // As with the quick menu, a panel waiting for removal is kept by clearing the mark and is not
    // added twice.
    m_pHelpPanel->SetFlag(kRemovePending, 0);
    if (!m_pManager->PanelExists(m_pHelpPanel))
        m_pManager->AddPanel(m_pHelpPanel, 1, 1);
}

void CQVGuiMainInterface::HideHelp(CQVGuiControl*) {
    // Worked out before the panel is marked for removal, because the mark itself would make this
    // test fail.
    const int overlay = m_pHelpPanel != nullptr && m_pManager != nullptr && m_pManager->PanelExists(m_pHelpPanel) &&
                        !m_pHelpPanel->GetFlag(kRemovePending);
    if (overlay) {
        m_pHelpPanel->MarkForRemoval(0);
        QuickMenuSetImages(m_pHelpPanel->m_cPicture, CResRef());
    }
    m_cFloatingHelp.SetFlag(CQVGuiControl::kVisible, 0);
    s_helpPanelDisplayTime = -1.0f;
    s_helpCount = 0;
    s_showAllHelp = 0;
    // Floating help changed neither input nor pause, so with no overlay up there is nothing to
    // restore, and the saved values may be left from an earlier help.
    if (!overlay)
        return;
    QuickMenuInputClass(m_oldGui);
    // The pause is lifted only if the game was running before the help, or before the quick menu
    // that led to it.
    if (!m_bWasHelpPaused)
        QuickMenuPause(0, 0);
}
