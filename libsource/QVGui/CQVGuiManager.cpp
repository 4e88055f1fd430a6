/*
 * Holds the lists of open GUI panels and routes mouse, key, pad and wheel input to them, then
 * updates and draws them each frame. A panel sits in m_lPanels from back to front, and a modal one
 * also sits in m_lModalStack, whose top alone receives input while the stack is not empty. Panels
 * marked for removal or deletion stay until ProcessPendingRemovals runs with no input handling
 * under way. The rest serves the panels: tool tips, a software mouse cursor, GUI sounds, font
 * names and rescaling. Calls out to the host go through g_cQVGuiHostCalls, whose entries are
 * tested for null before use.
 */
#include "CQVGuiManager.h"

#include <cstring>

#include "C2DA.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiLabel.h"
#include "CQVGuiLayer.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiToolTipPanel.h"
#include "CQelDebug.h"
#include "CQelResMan.h"
#include "CQelSoundSource.h"
#include "CQelTimers.h"
#include "OzmFramePass.h"
#include "OzmGlobals.h"

const Vector CQVGuiManager::DISABLED_TEXT(0.13f, 0.9f, 0.7f);
const Vector CQVGuiManager::COLOR_YELLOW(0.98f, 1.0f, 0.0f);

CQVGuiManager* g_pGuiMan = nullptr;
int g_bDrawSafeRegion = 0;

// Indexed by the cursor number given to SetSoftwareMouseCursor, which can move an odd index up to
// the next even entry. Inserting or dropping a name shifts every later index and can break that
// pairing.
const char* const g_asMouseCursorNames[kQVGuiMouseCursorCount] = {
    "gui_mp_defaultu",  "gui_mp_defaultd",  "gui_mp_walku",      "gui_mp_walkd",      "gui_mp_invalidu",
    "gui_mp_invalid",   "gui_mp_bashu",     "gui_mp_bashd",      "gui_mp_bashup",     "gui_mp_bashdp",
    "gui_mp_talku",     "gui_mp_talkd",     "gui_mp_notalku",    "gui_mp_notalkd",    "gui_mp_followu",
    "gui_mp_followd",   "gui_mp_examineu",  "gui_mp_examined",   "gui_mp_noexamu",    "gui_mp_noexamd",
    "gui_mp_transu",    "gui_mp_transd",    "gui_mp_dooru",      "gui_mp_doord",      "gui_mp_useu",
    "gui_mp_used",      "gui_mp_useup",     "gui_mp_usedp",      "gui_mp_magicu",     "gui_mp_magicd",
    "gui_mp_nomagicu",  "gui_mp_nomagicd",  "gui_mp_dismineu",   "gui_mp_dismined",   "gui_mp_dismineup",
    "gui_mp_disminedp", "gui_mp_recmineu",  "gui_mp_recmined",   "gui_mp_recmineup",  "gui_mp_recminedp",
    "gui_mp_locku",     "gui_mp_lockd",     "gui_mp_doorup",     "gui_mp_doordp",     "gui_mp_selectu",
    "gui_mp_selectd",   "gui_mp_createu",   "gui_mp_created",    "gui_mp_nocreatu",   "gui_mp_nocreatd",
    "gui_mp_killu",     "gui_mp_killd",     "gui_mp_nokillu",    "gui_mp_nokilld",    "gui_mp_healu",
    "gui_mp_heald",     "gui_mp_nohealu",   "gui_mp_noheald",    "gui_mp_pickupu",    "gui_mp_pickupd",
    "gui_mp_arrun00",   "gui_mp_arrun01",   "gui_mp_arrun02",    "gui_mp_arrun03",    "gui_mp_arrun04",
    "gui_mp_arrun05",   "gui_mp_arrun06",   "gui_mp_arrun07",    "gui_mp_arrun08",    "gui_mp_arrun09",
    "gui_mp_arrun10",   "gui_mp_arrun11",   "gui_mp_arrun12",    "gui_mp_arrun13",    "gui_mp_arrun14",
    "gui_mp_arrun15",   "gui_mp_arwalk00",  "gui_mp_arwalk01",   "gui_mp_arwalk02",   "gui_mp_arwalk03",
    "gui_mp_arwalk04",  "gui_mp_arwalk05",  "gui_mp_arwalk06",   "gui_mp_arwalk07",   "gui_mp_arwalk08",
    "gui_mp_arwalk09",  "gui_mp_arwalk10",  "gui_mp_arwalk11",   "gui_mp_arwalk12",   "gui_mp_arwalk13",
    "gui_mp_arwalk14",  "gui_mp_arwalk15",  nullptr,
};

namespace {

constexpr uint8_t kGuiSoundPriorityGroup = 11;

// The timer is a function static, made on the first call, so the times compared by the navigation
// filter come from one and the same clock.
uint32_t GuiNowMs() {
    static CQelTimers timers;
    return timers.GetLowResolutionTimer();
}

int IsNavigationCode(int code) {
    return code >= 47 && code <= 50;
}

// 47/48 horizontal, 49/50 vertical.
int NavigationPair(int code) {
    // Meaningful only for codes that passed IsNavigationCode: 47 and 48 give 0, 49 and 50 give 1,
    // and any other code would still be put in one of the two groups.
    return code <= 48 ? 0 : 1;
}

// Axis codes with a value become move codes.
int AxisToMove(int code, int value) {
    // Only a full deflection of exactly 1 or -1 is translated, so code 51 with value 1 becomes 62
    // and with -1 becomes 61. Any other value leaves the code alone, and so does a release,
    // because the caller skips this function when the value is 0.
    if (value == 1 || value == -1) {
        const bool up = value == 1;
        switch (code) {
            case 51: return up ? 62 : 61;
            case 52: return up ? 64 : 63;
            case 55: return up ? 58 : 57;
            case 56: return up ? 60 : 59;
            default: break;
        }
    }
    return code;
}

// System codes as the panels know them.
int RemapCode(int code, int value) {
    switch (code) {
        case 180:
        // These two codes turn into 40 on a press only. Their release reaches the panels under the
        // original code, so a panel that waits for the release of 40 does not get it from here.
        case 223: return value != 0 ? 40 : code;
        case 181:
        case 187: return 39;
        case 182: return 61;
        case 183: return 62;
        case 184: return 63;
        case 185: return 64;
        default: return code;
    }
}

int IsRadioOrEdit(CQVGuiControl* c) {
    return c != nullptr && (c->AsRadioButton() != nullptr || c->AsEditBox() != nullptr) ? 1 : 0;
}

int TakesFocusAndEnabled(CQVGuiControl* c) {
    return c->GetFlag(CQVGuiControl::kTakesFocus) && c->IsEnabled() ? 1 : 0;
}

// Such a control shows the mouse through HandleMouseOver alone, as it does not take focus. The
// highlight code uses this test to decide which controls must be told that the mouse has left.
int ActiveWithoutFocus(CQVGuiControl* c) {
    return c->IsActive() && !c->GetFlag(CQVGuiControl::kTakesFocus) ? 1 : 0;
}

// The panel a captured object belongs to: itself, or a control's panel.
CQVGuiPanel* PanelOf(CQVGuiObject* object) {
    if (object == nullptr)
        return nullptr;
    if (CQVGuiPanel* panel = object->AsQVGuiPanel())
        return panel;
    const CQVGuiControl* control = object->AsQVGuiControl();
    return control != nullptr ? control->GetParentPanel() : nullptr;
}

// Counts a handling of input under way while it lasts.
struct GuiHandlingScope {
    explicit GuiHandlingScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~GuiHandlingScope() { --m_depth; }
    // Copying is ruled out because a copy would lower the counter a second time when it ends, and
    // pending removals could then run in the middle of a callback.
    GuiHandlingScope(const GuiHandlingScope&) = delete;
    GuiHandlingScope& operator=(const GuiHandlingScope&) = delete;
    int& m_depth;
};

}  // namespace

CQVGuiManager::CQVGuiManager() {
    // Set before the tool-tip panel is built below, so code reached from that constructor already
    // finds this manager through the global.
    g_pGuiMan = this;
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    if (host.GetToolTipDelay != nullptr)
        m_fToolTipDelay = host.GetToolTipDelay();
    // Gives "800x600back", the background in force until DetermineNeedToDraw meets a visible
    // full-screen panel and takes that panel's own name.
    m_sFullScreenBG.Format("%s%s", "800x600", "back");
    m_pToolTipPanel = new CQVGuiToolTipPanel(this);
}

CQVGuiManager::~CQVGuiManager() {
    delete m_pSafeRegionLabel;
    m_pSafeRegionLabel = nullptr;
    delete m_pSafeRegionPanel;
    m_pSafeRegionPanel = nullptr;
    DeactivateSoftwareMouse();
    delete m_pToolTipPanel;
    m_pToolTipPanel = nullptr;
    UnloadGuiSounds();
    // What is still listed goes with the manager: the lists are emptied
    // first, so a panel's end finds itself unlisted. A panel that owns
    // another listed one (a screen and its message box) deletes it itself:
    // its RemovePanel takes it off the closing list.
    m_lClosing = m_lPanels;
    m_lPanels.SetSize(0);
    m_lModalStack.SetSize(0);
    // These pointers go to null before any panel is deleted, so nothing called from a panel's
    // destructor can reach a dead control through the manager.
    m_pControlUnderMouse = nullptr;
    m_pCapturedObject = nullptr;
    m_pKeyboardFocus = nullptr;
    // Panels waiting for deletion go first: one may own a listed panel.
    DeleteHeldPanels();
    // The count is read again on each turn and the panel leaves the list before its delete,
    // because its destructor may call RemovePanel for others and shorten the list. Walking by a
    // fixed index would skip entries or delete one twice.
    while (m_lClosing.m_nCount > 0) {
        CQVGuiPanel* panel = m_lClosing[0];
        m_lClosing.DelIndex(0);
        delete panel;
    }
    // A second pass, since the destructors run by the loop above may have queued further panels
    // with DeletePanelAtNextUpdate.
    DeleteHeldPanels();
    // The global is cleared only while it still names this manager. If another one was constructed
    // in the meantime, its pointer stays.
    if (g_pGuiMan == this)
        g_pGuiMan = nullptr;
}

// ---- Panel list and modal stack ----

void CQVGuiManager::AddPanel(CQVGuiPanel* panel, int flags, int playSound) {
    if (panel == nullptr)
        return;
    if (playSound)
        PlayGuiSound(panel->m_nOpenSound);
    // A panel queued for deletion and then shown again must leave the queue, or the next
    // DeleteHeldPanels would delete it while it is listed.
    m_lDeleteLater.Remove(panel);
    if (PanelExists(panel)) {
        // A listed panel with no pending mark is left as it is, so adding it twice neither lists
        // it twice nor calls OnPanelAdded again. One waiting to go is revived in place: its marks
        // are cleared, and the full-screen flag and count stay as they were set when it was first
        // added.
        const int pending = panel->GetFlags() & (CQVGuiPanel::kRemovePending | CQVGuiPanel::kDeletePending);
        if (!pending)
            return;
        panel->SetFlag(CQVGuiPanel::kRemovePending | CQVGuiPanel::kDeletePending | CQVGuiPanel::kHoldPastUpdate,
                       0);
        if (flags & kAddModal)
            PushModalPanel(panel);
        panel->OnPanelAdded();
        DetermineNeedToDraw();
        return;
    }
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    if (panel->ShouldFreeMouseOnAdd() && host.EnableMouseCameraRotateToggle != nullptr)
        host.EnableMouseCameraRotateToggle(0, 0);
    // The flag is written either way, so a panel that was full-screen in an earlier showing does
    // not carry that over. RemovePanel reads the same flag to lower m_nFullScreenCount, so the two
    // must agree.
    panel->SetFlag(CQVGuiPanel::kFullScreen, (flags & kAddFullScreen) != 0);
    if (flags & kAddFullScreen)
        ++m_nFullScreenCount;
    m_lPanels.Add(panel);
    // The panel has to be in m_lPanels by now. PushModalPanel calls AddPanel for an unlisted
    // panel, which would add it from inside its own adding.
    if (flags & kAddModal)
        PushModalPanel(panel);
    panel->OnPanelAdded();
    DetermineNeedToDraw();
}

// Returns 1 when the panel went on the stack, and 0 for null or for one already there. An unlisted
// panel is first added with its opening sound, which keeps the rule that a modal panel is also in
// m_lPanels.
int CQVGuiManager::PushModalPanel(CQVGuiPanel* panel) {
    if (panel == nullptr)
        return 0;
    if (m_pControlUnderMouse != nullptr)
        m_pControlUnderMouse->HandleMouseOver(0);
    if (!PanelExists(panel))
        AddPanel(panel, 0, 1);
    if (m_lModalStack.Contains(panel))
        return 0;
    // The control with the keyboard is told that it loses focus before the new panel covers it.
    // PopModalPanel gives focus back to the active control of the panel that comes to the top.
    if (m_pKeyboardFocus != nullptr)
        m_pKeyboardFocus->HandleFocusChange(0);
    m_lModalStack.Add(panel);
    return 1;
}

// Takes the top panel off the stack only. It stays in m_lPanels, so it goes on being drawn and
// updated as an ordinary panel unless the caller also removes it.
CQVGuiPanel* CQVGuiManager::PopModalPanel() {
    if (m_lModalStack.m_nCount == 0)
        return nullptr;
    CQVGuiPanel* top = m_lModalStack[m_lModalStack.m_nCount - 1];
    m_lModalStack.DelIndex(m_lModalStack.m_nCount - 1);
    DetermineNeedToDraw();
    CQVGuiPanel* next = GetTopModalPanel();
    if (next != nullptr) {
        if (CQVGuiControl* active = next->GetActiveControl())
            active->HandleFocusChange(1);
    }
    return top;
}

int CQVGuiManager::RemovePanel(CQVGuiPanel* panel) {
    // m_lClosing is filled only by the destructor. A panel that deletes another listed one during
    // shutdown gets here through RemovePanel, and dropping the entry keeps the destructor's loop
    // from deleting it again.
    if (panel != nullptr && m_lClosing.Contains(panel)) {
        m_lClosing.Remove(panel);
        return 1;
    }
    if (panel == nullptr || !PanelExists(panel))
        return 0;
    // The top modal panel goes through PopModalPanel so that the one below regains focus. A panel
    // lower in the stack is just taken out, since focus does not change hands.
    if (GetTopModalPanel() == panel)
        PopModalPanel();
    else
        m_lModalStack.Remove(panel);
    // Called while the panel is still in m_lPanels but already off the modal stack, so PanelExists
    // still answers 1 for it inside this callback.
    panel->OnPanelRemoved();
    m_lPanels.Remove(panel);
    if (panel->GetFlag(CQVGuiPanel::kFullScreen) && m_nFullScreenCount > 0)
        --m_nFullScreenCount;
    DetermineNeedToDraw();
    // The host's mouse toggle is called again only when the HUD panel is listed, no title menu
    // exists and no modal panel is left. With a modal panel still open nothing is switched.
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    CQVGuiPanel* hud = host.GetHudPanel != nullptr ? host.GetHudPanel() : nullptr;
    if (hud != nullptr && PanelExists(hud) && !(host.GetTitleMenuExists != nullptr && host.GetTitleMenuExists()) &&
        IsModalStackEmpty() && host.EnableMouseCameraRotateToggle != nullptr)
        host.EnableMouseCameraRotateToggle(0, -1);
    // The control may belong to the panel just removed, so it is forgotten without being told.
    // HandleMouseMove then starts with no previous control and finds what now lies under the
    // resting mouse.
    m_pControlUnderMouse = nullptr;
    HandleMouseMove(m_nMouseX, m_nMouseY);
    // A press held on a control of a panel that stays keeps its capture:
    // else its release, a frame later, finds nothing to release and the
    // click is lost.
    const CQVGuiPanel* holder = PanelOf(m_pCapturedObject);
    // PanelOf gives null for no capture or for a control without a panel, and PanelExists answers
    // 0 for null, so those cases clear the capture too.
    if (holder == panel || !PanelExists(holder)) {
        m_pCapturedObject = nullptr;
        m_nCaptureKind = kCaptureNone;
    }
    return 1;
}

void CQVGuiManager::ProcessPendingRemovals(int honourHold) {
    // Inside a control's callback nothing goes: the control and its panel
    // are still in use until the handling returns.
    if (m_nHandlingDepth > 0)
        return;
    // Walks backwards because RemovePanel takes entries out. Its callbacks may remove more than
    // one panel, hence the second test of the index against the current count.
    for (int i = m_lPanels.m_nCount - 1; i >= 0; --i) {
        if (i >= m_lPanels.m_nCount)
            continue;
        CQVGuiPanel* panel = m_lPanels[i];
        if (panel == nullptr)
            continue;
        const int flags = panel->GetFlags();
        const int pending = flags & (CQVGuiPanel::kRemovePending | CQVGuiPanel::kDeletePending);
        // Update passes honourHold, so a panel with kHoldPastUpdate outlives that call. The calls
        // at the end of Draw and after an input event pass 0 and take it out, whichever comes
        // first.
        if (pending == 0 || (honourHold && (flags & CQVGuiPanel::kHoldPastUpdate)))
            continue;
        // Deletes only when the delete mark stands alone. If kRemovePending is set as well,
        // removal wins: the marks are cleared and the panel object lives on for its owner.
        if (pending == CQVGuiPanel::kDeletePending) {
            RemovePanel(panel);
            delete panel;
        } else {
            panel->SetFlag(CQVGuiPanel::kHoldPastUpdate | CQVGuiPanel::kRemovePending | CQVGuiPanel::kDeletePending,
                           0);
            RemovePanel(panel);
        }
    }
    DeleteHeldPanels();
}

void CQVGuiManager::DeleteHeldPanels() {
    // A panel's end may hold another: the list is taken before deleting.
    while (m_lDeleteLater.m_nCount > 0) {
        // Works on a copy with the member list emptied, so panels queued by these destructors land
        // in a fresh list and are taken by the next turn of the outer loop.
        CQelArrayList<CQVGuiPanel*> held = m_lDeleteLater;
        m_lDeleteLater.SetSize(0);
        for (int i = 0; i < held.m_nCount; ++i)
            delete held[i];
    }
}

// A listed panel is marked and goes through ProcessPendingRemovals, which unlists it first. An
// unlisted one waits in m_lDeleteLater, at most once, so it cannot be deleted twice.
void CQVGuiManager::DeletePanelAtNextUpdate(CQVGuiPanel* panel) {
    if (panel == nullptr)
        return;
    if (PanelExists(panel))
        panel->MarkForDeletion(0);
    else if (!m_lDeleteLater.Contains(panel))
        m_lDeleteLater.Add(panel);
}

void CQVGuiManager::RemoveAndDeletePanel(CQVGuiManager* manager, CQVGuiPanel* panel) {
    if (panel == nullptr)
        return;
    if (manager == nullptr) {
        delete panel;
        return;
    }
    // Removal comes first and at once, so the panel is unlisted when DeletePanelAtNextUpdate looks
    // at it and is queued rather than marked. The object thus survives the callback that may be
    // running on it. Without a manager there is no queue and it is deleted immediately.
    manager->RemovePanel(panel);
    manager->DeletePanelAtNextUpdate(panel);
}

void CQVGuiManager::SendPanelToBack(CQVGuiPanel* panel) {
    if (panel == nullptr || m_lModalStack.Contains(panel) || !PanelExists(panel))
        return;
    m_lPanels.Remove(panel);
    // Index 0 is drawn first and asked last in the mouse hit test, so the panel ends up behind all
    // the others. Modal panels are refused, as their order comes from the stack.
    m_lPanels.Insert(panel, 0);
    DetermineNeedToDraw();
}

int CQVGuiManager::PanelExists(const CQVGuiPanel* panel) const {
    if (panel == nullptr)
        return 0;
    for (int i = 0; i < m_lPanels.m_nCount; ++i)
        if (m_lPanels[i] == panel)
            return 1;
    return 0;
}

// The topmost panel is the last modal one not waiting to go, or failing that the last listed one.
// Pending panels are passed over, so a screen counts as on top as soon as the one above it is
// marked. Visibility plays no part here.
int CQVGuiManager::IsOnTop(const CQVGuiPanel* panel) const {
    const uint16_t pending = CQVGuiPanel::kRemovePending | CQVGuiPanel::kDeletePending;
    for (int i = m_lModalStack.m_nCount - 1; i >= 0; --i) {
        const CQVGuiPanel* p = m_lModalStack[i];
        if (p != nullptr && (p->GetFlags() & pending) == 0)
            return p == panel ? 1 : 0;
    }
    for (int i = m_lPanels.m_nCount - 1; i >= 0; --i) {
        const CQVGuiPanel* p = m_lPanels[i];
        if (p != nullptr && (p->GetFlags() & pending) == 0)
            return p == panel ? 1 : 0;
    }
    return 0;
}

void CQVGuiManager::HideAllPanels() {
    for (int i = 0; i < m_lPanels.m_nCount; ++i) {
        if (m_lPanels[i] != nullptr) {
            m_lPanels[i]->SetFlag(CQVGuiPanel::kVisible, 0);
            DetermineNeedToDraw();
        }
    }
}

// Sets kDrawn from front to back: modal stack first, then the other panels. Everything behind the
// first visible full-screen panel is switched off. With panels H, S and M from back to front, S
// full-screen and none modal, M and S are drawn and H is not. Hidden panels are skipped and keep
// their old kDrawn value, so this must run again whenever order or visibility changes.
void CQVGuiManager::DetermineNeedToDraw() {
    bool fullScreenMet = false;
    for (int i = m_lModalStack.m_nCount - 1; i >= 0; --i) {
        CQVGuiPanel* panel = m_lModalStack[i];
        if (panel == nullptr || !panel->GetFlag(CQVGuiPanel::kVisible))
            continue;
        panel->SetFlag(CQVGuiPanel::kDrawn, !fullScreenMet);
        if (!fullScreenMet && panel->GetFlag(CQVGuiPanel::kFullScreen)) {
            fullScreenMet = true;
            m_sFullScreenBG = panel->GetFullScreenBG();
        }
    }
    for (int i = m_lPanels.m_nCount - 1; i >= 0; --i) {
        CQVGuiPanel* panel = m_lPanels[i];
        if (panel == nullptr || !panel->GetFlag(CQVGuiPanel::kVisible) || m_lModalStack.Contains(panel))
            continue;
        panel->SetFlag(CQVGuiPanel::kDrawn, !fullScreenMet);
        if (!fullScreenMet && panel->GetFlag(CQVGuiPanel::kFullScreen)) {
            fullScreenMet = true;
            m_sFullScreenBG = panel->GetFullScreenBG();
        }
    }
}

// The outputs are cleared first and either pointer may be null. While a modal panel is open only
// the top one is asked, and a miss there returns 0 without trying the panels behind it.
int CQVGuiManager::HitCheckMouse(int x, int y, CQVGuiPanel** panel, CQVGuiControl** control, int) {
    if (panel != nullptr)
        *panel = nullptr;
    if (control != nullptr)
        *control = nullptr;
    if (m_lModalStack.m_nCount > 0) {
        CQVGuiPanel* top = GetTopModalPanel();
        CQVGuiControl* hit = top != nullptr ? top->HitCheckMouse(x, y) : nullptr;
        if (hit == nullptr)
            return 0;
        if (panel != nullptr)
            *panel = top;
        if (control != nullptr)
            *control = hit;
        return 1;
    }
    for (int i = m_lPanels.m_nCount - 1; i >= 0; --i) {
        CQVGuiPanel* p = m_lPanels[i];
        CQVGuiControl* hit = p != nullptr ? p->HitCheckMouse(x, y) : nullptr;
        if (hit != nullptr) {
            if (panel != nullptr)
                *panel = p;
            if (control != nullptr)
                *control = hit;
            return 1;
        }
    }
    return 0;
}

// Drops the manager's pointers to a control, for use before that control goes away. The control
// itself is not called: even a capture ends without HandleLoseMouseFocus.
void CQVGuiManager::ForgetControl(const CQVGuiControl* control) {
    if (control == nullptr)
        return;
    if (m_pControlUnderMouse == control)
        m_pControlUnderMouse = nullptr;
    if (m_pCapturedObject == static_cast<const CQVGuiObject*>(control)) {
        m_pCapturedObject = nullptr;
        m_nCaptureKind = kCaptureNone;
    }
    if (m_pLastPressed == control)
        m_pLastPressed = nullptr;
    if (m_pKeyboardFocus == control)
        m_pKeyboardFocus = nullptr;
    if (m_pSuppressedControl == control)
        m_pSuppressedControl = nullptr;
    if (m_pDragControl == control)
        m_pDragControl = nullptr;
    if (m_pToolTipControl == control) {
        // Cleared before RemoveToolTip, which would otherwise set a flag on the very control being
        // forgotten.
        m_pToolTipControl = nullptr;
        RemoveToolTip();
    }
}

void CQVGuiManager::RemoveNulls(CQelArrayList<CQVGuiPanel*>& list) {
    for (int i = list.m_nCount - 1; i >= 0; --i)
        if (list[i] == nullptr)
            list.DelIndex(i);
}

// ---- Input ----

int CQVGuiManager::HandleInputEvent(int code, int value) {
    int used = 0;
    {
        // The inner block ends this scope before ProcessPendingRemovals runs. With the count still
        // raised, that call would return at once and marked panels would stay. If this event
        // arrived inside another handler the count is still above zero, and the outermost call
        // does the removing.
        GuiHandlingScope handling(m_nHandlingDepth);
        used = DispatchInputEvent(code, value);
    }
    ProcessPendingRemovals(0);
    if (m_nHandlingDepth == 0 && g_pQelResMan != nullptr)
        g_pQelResMan->ServeImageUnloadRequests();
    return used;
}

int CQVGuiManager::DispatchInputEvent(int code, int value) {
    m_nLastEventCode = code;
    if (value != 0)
        code = AxisToMove(code, value);
    // Only presses of codes 47 to 50 pass through this filter. Axis moves were already turned into
    // codes 57 to 64 above and are not held back.
    if (value != 0 && IsNavigationCode(code)) {
        const uint32_t now = GuiNowMs();
        // Zero means no move has been seen yet, so the first one always passes. A repeat on the
        // same axis is let through and renews the time. A change from 47 to 49 sooner than
        // kNavigationRepeatMs after the last accepted move returns 0, and as the time is not
        // renewed, the same turn is accepted once the interval is over.
        if (m_nLastNavigationCode == 0) {
            m_nLastNavigationCode = static_cast<uint8_t>(code);
        } else if (NavigationPair(m_nLastNavigationCode) != NavigationPair(code)) {
            // A turn to the other axis right after a move is a stick's
            // wobble: dropped.
            if (now - m_nLastNavigationTime < kNavigationRepeatMs)
                return 0;
            m_nLastNavigationCode = static_cast<uint8_t>(code);
        }
        m_nLastNavigationTime = now;
    }
    code = RemapCode(code, value);
    // Panels receive 1 or 0 only. The size and sign of the original value were used up by the
    // translation steps above.
    const int pressed = value != 0 ? 1 : 0;
    int used = 0;
    if (m_lModalStack.m_nCount > 0) {
        if (CQVGuiPanel* top = GetTopModalPanel())
            used = top->HandleInputEvent(code, pressed);
    } else {
        // Callbacks may add, remove or mark panels: the walk goes over a
        // copy and passes over what has left the list since.
        CQelArrayList<CQVGuiPanel*> nested;
        // The outermost dispatch reuses the member list, and one started from inside a callback
        // gets its own local list, so the copy still being walked is not overwritten.
        CQelArrayList<CQVGuiPanel*>& copy = m_nDispatchDepth == 0 ? m_lDispatch : nested;
        copy.m_nCount = 0;
        for (int i = 0; i < m_lPanels.m_nCount; ++i)
            copy.Add(m_lPanels[i]);
        ++m_nDispatchDepth;
        // Each panel gets the event, from back to front, even after an earlier one has used it.
        // The result is 1 if at least one did.
        for (int i = 0; i < copy.m_nCount; ++i) {
            CQVGuiPanel* panel = copy[i];
            if (panel != nullptr && PanelExists(panel) && panel->HandleInputEvent(code, pressed))
                used = 1;
        }
        --m_nDispatchDepth;
        copy.m_nCount = 0;
    }
    return used;
}

void CQVGuiManager::ClearSuppression() {
    m_bToolTipSuppressed = 0;
    m_pSuppressedControl = nullptr;
}

void CQVGuiManager::HandleMouseMove(int x, int y) {
    m_nMouseX = x;
    m_nMouseY = y;
    if (m_pMouseModel != nullptr)
        PlaceSoftwareMouse();
    // A captured object sees the movement before any hit test. When it answers nonzero, as during
    // a drag, hover, focus and tool tips stay as they are.
    if (m_pCapturedObject != nullptr && m_pCapturedObject->HandleMouseCapturedMovement(x, y))
        return;
    CQVGuiPanel* panel = nullptr;
    CQVGuiControl* control = nullptr;
    HitCheckMouse(x, y, &panel, &control);
    CQVGuiControl* previous = m_pControlUnderMouse;
    // The suppression ends before the timer restarts: a press's
    // suppression lasts until the mouse reaches another control.
    if (control != previous) {
        if (IsToolTipShown())
            RemoveToolTip();
        ClearSuppression();
        ResetToolTipTimer();
    }
    if (control == nullptr) {
        if (previous != nullptr) {
            CQVGuiControl* parent = previous->GetSelectableParent();
            // With the mouse over nothing, an active control that takes no focus is told that the
            // mouse has left, and its selectable parent with it. A control that takes focus is not
            // told here, so the selection remains when the mouse moves into empty space.
            if (ActiveWithoutFocus(previous)) {
                previous->HandleMouseOver(0);
                if (parent != nullptr)
                    parent->HandleMouseOver(0);
            } else if (parent != nullptr && parent->IsActive() && !previous->GetFlag(CQVGuiControl::kTakesFocus)) {
                parent->HandleMouseOver(0);
            }
        }
        m_pControlUnderMouse = nullptr;
        ClearSuppression();
        ResetToolTipTimer();
        return;
    }
    CQVGuiControl* list = control->AsListBox() != nullptr ? control : nullptr;
    // A suppression holds for the control that was pressed. Lists are left out because theirs is
    // held per row, which the block at the end of this function checks.
    if (m_bToolTipSuppressed && list == nullptr && control != m_pSuppressedControl) {
        ClearSuppression();
        ResetToolTipTimer();
    }
    m_pControlUnderMouse = control;
    // Focus follows the mouse.
    CQVGuiControl* active = panel != nullptr ? panel->GetActiveControl() : nullptr;
    // Radio buttons and edit boxes do not gain focus by hovering. For a control that cannot take
    // focus itself, its selectable parent is tried instead: highlighted if it is enabled and takes
    // no focus, focused if it does and is not already active.
    if (!IsRadioOrEdit(control) && control != active) {
        if (!control->GetIsSelectable() || !TakesFocusAndEnabled(control)) {
            CQVGuiControl* s = control->GetSelectableParent();
            if (s != nullptr && !IsRadioOrEdit(s)) {
                if (s->IsEnabled() && !s->GetFlag(CQVGuiControl::kTakesFocus))
                    s->HandleMouseOver(1);
                else if (TakesFocusAndEnabled(s) && s != active)
                    s->HandleFocusChange(1);
            }
        } else {
            // The old active control loses focus before the new one gains it, so at no point are
            // both told that they hold it.
            if (active != nullptr)
                active->HandleFocusChange(0);
            control->HandleFocusChange(1);
        }
    }
    if (control != previous)
        MoveHighlight(panel, control, previous);
    if (list != nullptr) {
        if (m_bToolTipSuppressed) {
            // The list stays the control under the mouse while the pointer crosses its rows, so
            // the row hit now is compared with the one remembered at the press. Reaching another
            // row ends the suppression and restarts the delay.
            int row = -1;
            if (list->HitCheckMouseLocal(&row) != m_pSuppressedControl) {
                ClearSuppression();
                ResetToolTipTimer();
            }
        }
        list->HandleMouseMove();
    }
}

void CQVGuiManager::MoveHighlight(CQVGuiPanel*, CQVGuiControl* control, CQVGuiControl* previous) {
    // Becomes 1 when the new control, or one of its selectable ancestors other than the previous
    // control, is enabled and takes focus. It decides which of the two rules below ends the old
    // highlight.
    int keep = 0;
    if (control->GetIsSelectable()) {
        control->HandleMouseOver(1);
        keep = TakesFocusAndEnabled(control);
    }
    // Parent links come from layouts: the walk is bounded.
    CQVGuiControl* a = control->m_pParent;
    for (int steps = 0; a != nullptr && steps < 1024; ++steps, a = a->m_pParent) {
        if (a == previous || !a->GetIsSelectable())
            continue;
        a->HandleMouseOver(1);
        if (TakesFocusAndEnabled(a))
            keep = 1;
    }
    if (previous == nullptr)
        return;
    CQVGuiControl* previousParent = previous->GetSelectableParent();
    // The old highlight ends on the previous control, or on its selectable parent if that carried
    // it. It stays when that is the new control or its selectable parent: going from one child of
    // a row to another does not make the row flicker.
    if (!keep) {
        CQVGuiControl* reached = previous;
        if (ActiveWithoutFocus(previous)) {
            previous->HandleMouseOver(0);
            reached = previousParent;
        } else if (previousParent != nullptr && ActiveWithoutFocus(previousParent)) {
            reached = previousParent;
        }
        if (reached != nullptr && reached != control && reached != control->GetSelectableParent())
            reached->HandleMouseOver(0);
    } else {
        if (previous->m_pParent == nullptr && !previous->GetIsChild(control))
            previous->HandleMouseOver(0);
        if (previousParent != nullptr)
            previous->HandleMouseOver(0);
    }
}

int CQVGuiManager::HandleLMouseDown(int doubleClick) {
    GuiHandlingScope handling(m_nHandlingDepth);
    // Set before UpdateMouseOverControl, which takes it back when this press lands on another
    // control than the last one. Two quick clicks on different controls therefore count as single
    // clicks.
    SetFlag(kDoubleClick, doubleClick);
    if (IsToolTipShown())
        RemoveToolTip();
    if (m_nCaptureKind == kCaptureLeft)
        return 0;
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    if (host.GetInputClass != nullptr && host.GetInputClass() == 3) {
        for (int i = m_lPanels.m_nCount - 1; i >= 0; --i) {
            // The index is tested again because a panel's handler may remove panels while this
            // backward walk is under way.
            if (i < m_lPanels.m_nCount && m_lPanels[i] != nullptr)
                m_lPanels[i]->HandleInputEvent(CQVGuiControl::kEventDoubleClick, 1);
        }
    }
    UpdateMouseOverControl();
    // Comes after the update above, since it remembers the control now under the mouse, or the row
    // of a list, as the one whose tool tip stays away.
    SetTemporarilyDisableToolTip(1);
    if (m_pControlUnderMouse == nullptr)
        return 0;
    m_pControlUnderMouse->HandleLMouseDown();
    return 1;
}

int CQVGuiManager::HandleLMouseUp() {
    GuiHandlingScope handling(m_nHandlingDepth);
    int served = 0;
    // The release goes to whatever holds the left capture, wherever the mouse is now. A press that
    // captured nothing returns 0 here.
    if (m_nCaptureKind == kCaptureLeft && m_pCapturedObject != nullptr) {
        m_pCapturedObject->HandleLMouseUp();
        served = 1;
    }
    SetFlag(kDoubleClick, 0);
    return served;
}

int CQVGuiManager::HandleRMouseDown() {
    GuiHandlingScope handling(m_nHandlingDepth);
    if (IsToolTipShown())
        RemoveToolTip();
    // Any capture blocks a right press, even a left one, while HandleLMouseDown refuses only when
    // the left button already holds the capture.
    if (m_nCaptureKind != kCaptureNone)
        return 0;
    UpdateMouseOverControl();
    SetTemporarilyDisableToolTip(1);
    if (m_pControlUnderMouse == nullptr)
        return 0;
    m_pControlUnderMouse->HandleRMouseDown();
    return 1;
}

int CQVGuiManager::HandleRMouseUp() {
    GuiHandlingScope handling(m_nHandlingDepth);
    if (m_nCaptureKind != kCaptureRight || m_pCapturedObject == nullptr)
        return 0;
    m_pCapturedObject->HandleRMouseUp();
    return 1;
}

// Refreshes the control under the mouse just before a press, as panels may have changed since the
// last movement. It also records the result as the last pressed control, so it belongs to presses
// and not to plain movement.
void CQVGuiManager::UpdateMouseOverControl() {
    CQVGuiControl* found = nullptr;
    HitCheckMouse(m_nMouseX, m_nMouseY, nullptr, &found);
    if (found != m_pControlUnderMouse) {
        if (m_pControlUnderMouse != nullptr)
            m_pControlUnderMouse->HandleMouseOver(0);
        m_pControlUnderMouse = found;
    }
    if (found != m_pLastPressed)
        SetFlag(kDoubleClick, 0);
    m_pLastPressed = found;
}

void CQVGuiManager::CaptureMouse(CQVGuiObject* object, int kind) {
    // An earlier holder hears that it lost the mouse before the new one is recorded. An object
    // capturing again only changes the kind and gets no such call.
    if (m_pCapturedObject != nullptr && m_pCapturedObject != object)
        m_pCapturedObject->HandleLoseMouseFocus();
    m_pCapturedObject = object;
    m_nCaptureKind = kind;
}

void CQVGuiManager::ReleaseMouse(CQVGuiObject* object) {
    if (object != nullptr && m_pCapturedObject == object) {
        // Cleared before the callback, so code run from HandleLoseMouseFocus no longer finds this
        // object as the holder.
        m_pCapturedObject = nullptr;
        object->HandleLoseMouseFocus();
    }
    m_nCaptureKind = kCaptureNone;
}

int CQVGuiManager::HandleZMouse(int delta) {
    GuiHandlingScope handling(m_nHandlingDepth);
    if (IsToolTipShown())
        RemoveToolTip();
    CQVGuiControl* control = nullptr;
    HitCheckMouse(m_nMouseX, m_nMouseY, nullptr, &control);
    m_pControlUnderMouse = control;
    if (control == nullptr)
        return 0;
    if (control->AsListBox() != nullptr) {
        CQVGuiControl* list = control;
        const int event = delta > 0 ? 500 : 501;
        // Widened to 64 bits because negating the lowest int would overflow.
        const int64_t units = delta > 0 ? int64_t{delta} : -int64_t{delta};
        // Rounds up to whole steps: a delta of 1 gives one event, kWheelStep still one, and
        // kWheelStep + 1 two. A delta of 0 gives none.
        const int64_t count = (units + kWheelStep - 1) / kWheelStep;
        for (int64_t i = 0; i < count; ++i)
            list->HandleInputEvent(event, 1);
        // Scrolling moves other rows under a mouse that stands still. The old suppression no
        // longer fits, and the list must work out its hovered row again.
        ClearSuppression();
        list->HandleMouseMove();
        return 1;
    }
    if (!control->GetIsSelectable())
        control = control->GetSelectableParent();
    // A button gets one event per call however large the delta is, while a list gets one for each
    // step. The numbers are those of kEventWheelUp and kEventWheelDown in CQVGuiListBox.
    if (control != nullptr && control->AsButton() != nullptr && delta != 0)
        control->HandleInputEvent(delta > 0 ? 500 : 501, 1);
    return 1;
}

int CQVGuiManager::HandleKeyPress(int key) {
    GuiHandlingScope handling(m_nHandlingDepth);
    if (m_lModalStack.m_nCount > 0) {
        CQVGuiPanel* top = GetTopModalPanel();
        // Under a modal panel the key is delivered only if the focused control is that panel's
        // active one. This keeps typing out of an edit box left focused in a panel behind.
        if (m_pKeyboardFocus != nullptr && top != nullptr && top->GetActiveControl() == m_pKeyboardFocus)
            m_pKeyboardFocus->HandleKeyPress(key);
        return 0;
    }
    if (m_pKeyboardFocus == nullptr)
        return 0;
    m_pKeyboardFocus->HandleKeyPress(key);
    return 1;
}

void CQVGuiManager::StoreCurrentMousePosition() {
    m_nStoredMouseX = m_nMouseX;
    m_nStoredMouseY = m_nMouseY;
}

void CQVGuiManager::RestoreOldMousePosition() {
    if (m_nStoredMouseX < 0)
        return;
    const int x = m_nStoredMouseX;
    const int y = m_nStoredMouseY;
    // A negative x means that nothing is stored. Clearing it before the move makes each stored
    // position good for one restore, so a second call does nothing.
    m_nStoredMouseX = -1;
    m_nStoredMouseY = -1;
    MoveMouseToPosition(x, y);
}

void CQVGuiManager::MoveMouseToPosition(int x, int y) {
    m_nMouseX = x;
    m_nMouseY = y;
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    if (host.RestoreMousePositionTo != nullptr)
        host.RestoreMousePositionTo(x, y);
    // The new position is handled at once as a movement, so hover and focus follow without waiting
    // for a mouse event from the host.
    HandleMouseMove(x, y);
}

// ---- Tool tips ----

static int ManagerToolTipsEnabled() {
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    // A host that supplies no such call counts as having tool tips on.
    return host.GetToolTipsEnabled == nullptr || host.GetToolTipsEnabled() ? 1 : 0;
}

void CQVGuiManager::DisplayToolTip(const CQelString& text) {
    if (m_bToolTipSuppressed || !ManagerToolTipsEnabled() || m_pToolTipPanel == nullptr)
        return;
    SetFlag(kToolTipShownFlag, 1);
    m_pToolTipPanel->SetToolTipText(text);
    m_pToolTipPanel->PositionToolTip();
}

void CQVGuiManager::ChangeToolTipText(const CQelString& text) {
    if (m_pToolTipPanel != nullptr)
        m_pToolTipPanel->SetToolTipText(text);
}

const CQelString& CQVGuiManager::GetToolTipText() const {
    // A static empty string lets the function return a reference that stays valid even when there
    // is no tool-tip panel.
    static const CQelString kNone;
    return m_pToolTipPanel != nullptr ? m_pToolTipPanel->m_cLabel.GetText() : kNone;
}

// Takes the tool tip off by clearing the flag that Draw tests; the panel and its text stay.
// Returns the control it belonged to, or null.
CQVGuiControl* CQVGuiManager::RemoveToolTip() {
    SetFlag(kToolTipShownFlag, 0);
    ResetToolTipTimer();
    CQVGuiControl* control = m_pToolTipControl;
    if (control != nullptr)
        control->SetFlag(CQVGuiControl::kToolTipShown, 0);
    m_pToolTipControl = nullptr;
    return control;
}

void CQVGuiManager::ResetToolTipTimer() {
    // Zero starts the delay afresh. During a suppression the timer is left alone, so callers that
    // end one must clear it first or the delay would not restart.
    if (!m_bToolTipSuppressed && ManagerToolTipsEnabled())
        m_fToolTipTimer = 0.0f;
}

// Switching it on stops the timer with a negative value and remembers what was pressed. For a list
// that is the row's control and not the list itself, so moving to the next row can end the
// suppression.
void CQVGuiManager::SetTemporarilyDisableToolTip(int on) {
    if (on) {
        m_fToolTipTimer = -1.0f;
        m_bToolTipSuppressed = 1;
        m_pSuppressedControl = m_pControlUnderMouse;
        if (m_pControlUnderMouse != nullptr && m_pControlUnderMouse->AsListBox() != nullptr) {
            int row = -1;
            m_pSuppressedControl = m_pControlUnderMouse->HitCheckMouseLocal(&row);
        }
    } else {
        m_bToolTipSuppressed = 0;
        m_pSuppressedControl = nullptr;
        ResetToolTipTimer();
    }
}

float CQVGuiManager::ToolTipStep(float dt) {
    // A paused game's frames take no time, and the pointer rests on a
    // control as long as it likes then: the delay runs on the pause timer,
    // which goes on.
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    const uint64_t now = host.GetPauseTimeUs != nullptr ? host.GetPauseTimeUs() : 0;
    const uint64_t last = m_nToolTipPauseUs;
    // Recorded on every call, running or paused, so the first paused frame counts only the time
    // since the frame before it and not the whole span since the last pause.
    m_nToolTipPauseUs = now;
    // With dt 0, a last reading of 5,000,000 and a new one of 5,016,000 microseconds, the step is
    // 0.016 seconds. A first reading, a missing host timer or a clock that has not advanced falls
    // back to dt.
    if (dt > 0.0f || last == 0 || now <= last)
        return dt;
    return static_cast<float>(static_cast<double>(now - last) / 1000000.0);
}

void CQVGuiManager::AdvanceToolTipTimer(float dt) {
    // A negative timer is stopped, and ResetToolTipTimer starts it again.
    if (m_fToolTipTimer < 0.0f)
        return;
    m_fToolTipTimer += dt;
    if (m_fToolTipTimer <= m_fToolTipDelay)
        return;
    if (m_pControlUnderMouse != nullptr && m_pControlUnderMouse->DisplayToolTip())
        m_pToolTipControl = m_pControlUnderMouse;
    // Stopped after one try whether or not the control had a tool tip to show, so a control
    // without one is not asked again every frame.
    m_fToolTipTimer = -1.0f;
}

// ---- Frame ----

void CQVGuiManager::Update(float dt) {
    for (int i = 0; i < m_lPanels.m_nCount; ++i) {
        CQVGuiPanel* panel = m_lPanels[i];
        // Modal panels are in both lists. Passing over them here and serving them in the second
        // loop updates each visible panel once.
        if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible) && !m_lModalStack.Contains(panel))
            panel->Update(dt);
    }
    for (int i = 0; i < m_lModalStack.m_nCount; ++i) {
        CQVGuiPanel* panel = m_lModalStack[i];
        if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible))
            panel->Update(dt);
    }
    RemoveNulls(m_lPanels);
    RemoveNulls(m_lModalStack);
    // Runs after both loops, so a panel marked during its own Update is not deleted while that
    // call is still on the stack.
    ProcessPendingRemovals(1);
}

void CQVGuiManager::DrawBlackBars() {
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    const int type = host.GetMiniGamePlayingType != nullptr ? host.GetMiniGamePlayingType() : 0;
    if (type == 0)
        return;
    g_cQVGuiLayer.StartLayer();
    const double w = g_nScreenWidth;
    const double h = g_nScreenHeight;
    const bool loadScreen = host.IsLoadScreenVisible != nullptr && host.IsLoadScreenVisible();
    if (!loadScreen && h > 0.0 && w / h > 1.3333 && type == 2) {
        // Finds the width left over beside a 4:3 picture and halves it. On 1920 by 1080 the ratio
        // is 1.7778, so 1 - 1.3333 / 1.7778 is about 0.25, and 1920 times that, halved, gives bars
        // of 240 on each side of a 1440 wide picture.
        const int bar = static_cast<int>(w * (1.0 - 1.3333 / (w / h)) * 0.5);
        const Vector black(0.0f, 0.0f, 0.0f);
        // Each bar is a viewport cleared black.
        if (g_cQVGuiLayer.SetupViewport(0, 0, bar, static_cast<int>(h), black, false, 1.0f))
            g_cQVGuiLayer.CloseViewport();
        if (g_cQVGuiLayer.SetupViewport(static_cast<int>(w) - bar, 0, bar, static_cast<int>(h), black, false, 1.0f))
            g_cQVGuiLayer.CloseViewport();
    }
    g_cQVGuiLayer.StopLayer();
}

void CQVGuiManager::Draw(float dt) {
    const OzmFramePass pass(kOzmPassGui);
    // The two pulses are shared by all drawables and lists, so they advance once per frame here
    // and not in each control's Draw.
    CQVGuiDrawable::UpdatePulsing(dt);
    CQVGuiListBox::UpdateArrowPulsing(dt);
    DrawBlackBars();
    // Later drawing lies over earlier: ordinary panels from back to front, then modal ones, the
    // dragged control, the tool tip and the software cursor. Moving one of these blocks changes
    // what covers what.
    for (int i = 0; i < m_lPanels.m_nCount; ++i) {
        CQVGuiPanel* panel = m_lPanels[i];
        if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible) && !m_lModalStack.Contains(panel))
            panel->Draw(dt);
    }
    RemoveNulls(m_lPanels);
    for (int i = 0; i < m_lModalStack.m_nCount; ++i) {
        CQVGuiPanel* panel = m_lModalStack[i];
        if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible))
            panel->Draw(dt);
    }
    RemoveNulls(m_lModalStack);
    if (m_pDragControl != nullptr) {
        g_cQVGuiLayer.StartLayer();
        if (g_cQVGuiLayer.SetupViewport(0, 0, m_nScreenWidth, m_nScreenHeight, Vector(-1.0f, -1.0f, -1.0f), false,
                                        1.0f)) {
            m_pDragControl->DrawDragDrop(m_nMouseX, m_nMouseY);
            g_cQVGuiLayer.CloseViewport();
        }
        g_cQVGuiLayer.StopLayer();
    }
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    // In free look the tool tip is neither drawn nor timed, so its delay does not run out while
    // the mouse steers the view.
    if (host.IsFreeLook == nullptr || !host.IsFreeLook()) {
        if (IsToolTipShown() && m_pToolTipPanel != nullptr)
            m_pToolTipPanel->Draw(dt);
        AdvanceToolTipTimer(ToolTipStep(dt));
    }
    if (m_pMouseScene != nullptr) {
        g_cQVGuiLayer.StartLayer();
        m_pMouseScene->Draw(dt);
        g_cQVGuiLayer.StopLayer();
    }
    ProcessPendingRemovals(0);
    if (g_bDrawSafeRegion)
        DrawSafeRegion(dt);
}

// ---- Services: software mouse ----

void CQVGuiManager::PlaceSoftwareMouse() {
    // The scene uses a hundredth of a unit per pixel with y upwards, while the mouse counts y from
    // the top. At 400, 150 on an 800 by 600 screen the model goes to 4.0, 4.5. The caller must
    // make sure that the model exists.
    m_pMouseModel->SetPosition(Vector(static_cast<float>(m_nMouseX) * 0.01f,
                                      static_cast<float>(m_nScreenHeight - m_nMouseY) * 0.01f, 0.0f));
}

void CQVGuiManager::PlayMouseAnimation(const char* name) {
    m_pMouseModel->PlayAnimation(name, 1.0f, 0, 0.0f);
    m_pMouseModel->AnimateExternal(1.0f);
    m_pMouseModel->PlayAnimation("", 0.0f, 128, 0.0f);
}

int CQVGuiManager::ActivateSoftwareMouse() {
    DeactivateSoftwareMouse();
    m_pMouseScene = new CQVGuiScene();
    m_pMouseScene->SetExtent(CQVGuiExtent(0, 0, m_nScreenWidth, m_nScreenHeight));
    m_pMouseModel = m_pMouseScene->AddModel(CQelString("gui_mouse"), -1);
    // The scene stays when the model could not be made. With the model pointer null, the next
    // ShowSoftwareMouse starts again, and the first line of this function frees the old scene.
    if (m_pMouseModel == nullptr)
        return 0;
    // Room for a name of 16 characters and its end, zeroed so that a shorter name is terminated
    // too.
    char texture[17] = {};
    m_cCursorTexture.CopyToString(texture);
    m_pMouseModel->ReplaceTexture("", texture);
    // The camera stands over the middle of the screen in the model's units, and its height grows
    // with the width. For 800 by 600 that is 4.0, 3.0 and a height of 800 * 5.8 / 640 = 7.25.
    if (m_pMouseScene->m_pCamera != nullptr)
        m_pMouseScene->m_pCamera->SetPosition(Vector(static_cast<float>(m_nScreenWidth) * 0.5f * 0.01f,
                                                     static_cast<float>(m_nScreenHeight) * 0.5f * 0.01f,
                                                     static_cast<float>(m_nScreenWidth) * 5.8f / 640.0f));
    PlaceSoftwareMouse();
    if (m_nFlags & kCursorCentred)
        PlayMouseAnimation("center");
    m_pMouseModel->SetIllumination(Vector(1.0f, 1.0f, 1.0f), 1);
    return 1;
}

void CQVGuiManager::DeactivateSoftwareMouse() {
    // The model was made by the scene and goes with it, so it is only set to null and not deleted.
    delete m_pMouseScene;
    m_pMouseScene = nullptr;
    m_pMouseModel = nullptr;
}

void CQVGuiManager::ShowSoftwareMouse() {
    if (m_pMouseModel == nullptr)
        ActivateSoftwareMouse();
}

void CQVGuiManager::SetSoftwareMouseCursor(int index, int centred, int roundUp) {
    m_nSoftwareCursor = index;
    // With roundUp an odd index moves to the next even one: 5 becomes 6 and 4 stays 4. Index 91,
    // the last name, becomes 92, the empty slot, and so ends with an empty texture name. An index
    // outside the table does the same.
    int pick = roundUp ? index + index % 2 : index;
    // The table's last slot has no name.
    if (pick >= 0 && pick < kQVGuiMouseCursorCount && g_asMouseCursorNames[pick] != nullptr)
        m_cCursorTexture = CResRef(g_asMouseCursorNames[pick]);
    else
        m_cCursorTexture = CResRef();
    if (m_pMouseModel != nullptr) {
        char texture[17] = {};
        m_cCursorTexture.CopyToString(texture);
        m_pMouseModel->ReplaceTexture("", texture);
    }
    const int was = (m_nFlags & kCursorCentred) != 0 ? 1 : 0;
    const int now = centred ? 1 : 0;
    // The animation is played only when the state changes, so a new texture alone does not restart
    // it. The flag is stored even without a model, and ActivateSoftwareMouse reads it when the
    // model is made later.
    if (now != was && m_pMouseModel != nullptr)
        PlayMouseAnimation(now ? "center" : "default");
    SetFlag(kCursorCentred, now);
}

// ---- Services: GUI sounds ----

int CQVGuiManager::LoadGuiSounds() {
    UnloadGuiSounds();
    C2DA table{CResRef("guisounds")};
    if (!table.Load2DArray())
        return 0;
    int rows = table.GetNumRows();
    // The count is kept in a signed 8-bit field, so the rows are cut to the limit before the cast.
    if (rows > kMaxGuiSounds) {
        CQelDebug::DataWarning(__LINE__, __FILE__, "guisounds.2da", "row 127",
                               "the table has more rows than the game has sounds for its screens; the first 127 are "
                               "used");
        rows = kMaxGuiSounds;
    }
    if (rows <= 0)
        return 1;
    // The empty parentheses set the entries to null. A row without a name stays null, which keeps
    // the later rows at their own index, and GetGuiSound returns null for it.
    m_pGuiSounds = new CQelSoundSource*[rows]();
    m_nSoundCount = static_cast<int8_t>(rows);
    const CQelString column("SoundResRef");
    for (int row = 0; row < rows; ++row) {
        CQelString name;
        if (!table.GetCQelStringEntry(row, column, &name) || name == "")
            continue;
        m_pGuiSounds[row] = new CQelSoundSource(CResRef(name.CStr()));
        m_pGuiSounds[row]->SetPriorityGroup(kGuiSoundPriorityGroup);
    }
    return 1;
}

void CQVGuiManager::UnloadGuiSounds() {
    if (m_pGuiSounds != nullptr) {
        for (int i = 0; i < m_nSoundCount; ++i)
            delete m_pGuiSounds[i];
        delete[] m_pGuiSounds;
    }
    m_pGuiSounds = nullptr;
    m_nSoundCount = 0;
}

CQelSoundSource* CQVGuiManager::GetGuiSound(int index) const {
    return index >= 0 && index < m_nSoundCount && m_pGuiSounds != nullptr ? m_pGuiSounds[index] : nullptr;
}

void CQVGuiManager::PlayGuiSound(int index) {
    // The index is recorded even when it has no sound, while the counter below goes up only when
    // one was actually started.
    m_nLastGuiSound = index;
    CQelSoundSource* sound = GetGuiSound(index);
    if (sound == nullptr)
        return;
    sound->Play();
    ++m_nGuiSoundsPlayed;
}

// ---- Services: fonts, size, safe region ----

void CQVGuiManager::GetUpdatedFontName(char* name, size_t size) {
    if (name == nullptr || std::strcmp(name, "fnt_console") == 0)
        return;
    const size_t length = strnlen(name, size);
    // Needs room for the letter and the terminator. A name of 5 characters fits in 7 bytes, while
    // in 6 it is left as it was.
    if (length + 2 > size)
        return;
    const int option = g_cQVGuiHostCalls.GetFontSizeOption != nullptr ? g_cQVGuiHostCalls.GetFontSizeOption() : 0;
    // Option 2 forces the large font and option 1 the small one. Any other value decides by the
    // screen, large from a width of 1280 upwards.
    const bool large = option == 2 || (option != 1 && g_nScreenWidth >= 1280);
    name[length] = large ? 'b' : 'a';
    name[length + 1] = 0;
}

void CQVGuiManager::UpdateAllFonts() {
    for (int i = 0; i < m_lPanels.m_nCount; ++i) {
        CQVGuiPanel* panel = m_lPanels[i];
        if (panel != nullptr && panel->m_bResetFont)
            panel->ResetFont();
    }
    if (m_pToolTipPanel != nullptr)
        m_pToolTipPanel->ResetFont();
    if (g_cQVGuiHostCalls.UpdateInterfaceFont != nullptr)
        g_cQVGuiHostCalls.UpdateInterfaceFont();
}

void CQVGuiManager::SetSize(int width, int height) {
    // An unchanged size returns early, which spares the rebuilding of the tool-tip panel and a
    // reset of all fonts.
    if (width == m_nScreenWidth && height == m_nScreenHeight)
        return;
    m_nScreenWidth = width;
    m_nScreenHeight = height;
    // The tool-tip panel's layout is scaled to the size it was made at:
    // made before the first size (as the client makes the manager), it has
    // none and draws nothing. It is made again at the new size, a tool tip
    // shown put away first.
    if (IsToolTipShown())
        RemoveToolTip();
    ReloadToolTipPanel();
    UpdateAllFonts();
}

namespace {

int ManagerScaleEdge(int value, double factor) {
    const double v = static_cast<double>(value) * factor;
    // Limits the result to the int range, since casting a double beyond it is undefined. Within
    // the range the fraction is cut off, so 33 * 1.6 = 52.8 gives 52.
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(v);
}

void ManagerScalePanel(CQVGuiPanel* panel, int width, int height) {
    const CQVGuiExtent e = panel->GetExtent();
    // An empty extent would divide by zero, and a panel that already has the target size needs no
    // scaling.
    if (e.m_nWidth <= 0 || e.m_nHeight <= 0 || (e.m_nWidth == width && e.m_nHeight == height))
        return;
    // The factors come from the panel's present size and not from the old screen size. From 800 by
    // 600 to 1280 by 960 both are 1.6, and a control at left 100 with width 250 goes to 160 and
    // 400. Repeated scaling starts from values already cut to whole pixels, so small errors can
    // add up.
    const double sx = static_cast<double>(width) / e.m_nWidth;
    const double sy = static_cast<double>(height) / e.m_nHeight;
    const CQVGuiExtent scaled(ManagerScaleEdge(e.m_nLeft, sx), ManagerScaleEdge(e.m_nTop, sy), ManagerScaleEdge(e.m_nWidth, sx),
                              ManagerScaleEdge(e.m_nHeight, sy));
    // The panel's border lies inside its viewport: SetExtent gives it the
    // new size at (0, 0).
    panel->SetExtent(scaled);
    for (int i = 0; i < panel->GetControlCount(); ++i) {
        CQVGuiControl* control = panel->GetControl(i);
        if (control == nullptr)
            continue;
        const CQVGuiExtent c = control->GetExtent();
        control->SetExtent(CQVGuiExtent(ManagerScaleEdge(c.m_nLeft, sx), ManagerScaleEdge(c.m_nTop, sy), ManagerScaleEdge(c.m_nWidth, sx),
                                        ManagerScaleEdge(c.m_nHeight, sy)));
    }
}

}  // namespace

void CQVGuiManager::ReloadPanels(int width, int height) {
    for (int i = 0; i < m_lPanels.m_nCount; ++i)
        if (m_lPanels[i] != nullptr)
            ManagerScalePanel(m_lPanels[i], width, height);
    // Modal panels are listed too: each is scaled once. The in-game screens
    // follow, shown or not (a shown one is of the new size already).
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    for (int i = 0; host.GetInGameScreen != nullptr && i < kInGameScreens; ++i)
        if (CQVGuiPanel* screen = host.GetInGameScreen(i))
            ManagerScalePanel(screen, width, height);
}

void CQVGuiManager::ReloadToolTipPanel() {
    // The old panel's text is lost with it, so a tool tip on show should be put away first, as
    // SetSize does.
    delete m_pToolTipPanel;
    m_pToolTipPanel = new CQVGuiToolTipPanel(this);
}

void CQVGuiManager::DrawSafeRegion(float dt) {
    // Built on the first call and kept until the destructor, which deletes the label before the
    // panel. Later calls only set the extents again, so the frame follows a change of screen size.
    if (m_pSafeRegionPanel == nullptr) {
        m_pSafeRegionPanel = new CQVGuiPanel(this);
        m_pSafeRegionPanel->m_vColor = Vector(-1.0f, -1.0f, -1.0f);
        m_pSafeRegionLabel = new CQVGuiLabel();
        CQVGuiBorderParams border;
        border.m_cCorner = CResRef("border2b");
        border.m_cEdge = CResRef("border1b");
        border.SetFillStyle(0);
        border.m_nDimension = 0;
        border.m_fAlpha = 1.0f;
        border.m_vColor = Vector(1.0f, 1.0f, 1.0f);
        CQVGuiTextParams text;
        m_pSafeRegionLabel->Initialize(CQVGuiExtent(), text, border, 1.0f);
        m_pSafeRegionPanel->AddControl(m_pSafeRegionLabel);
    }
    m_pSafeRegionPanel->SetExtent(CQVGuiExtent(0, 0, m_nScreenWidth, m_nScreenHeight));
    const int d = m_pSafeRegionLabel->m_cBorder.m_cParams.GetBorderDim();
    int mx = 0, my = 0;
    GetSafeMargin(mx, my);
    // Widens the label by the border's thickness on each side, so that the border's inner edge
    // marks the safe region. With 1280 by 720, margins of 64 and 36 and a border of 8, the label
    // starts at 56, 28 and measures 1168 by 664, leaving 64 to 1216 across inside the border.
    m_pSafeRegionLabel->SetExtent(
        CQVGuiExtent(mx - d, my - d, m_nScreenWidth + 2 * d - 2 * mx, m_nScreenHeight + 2 * d - 2 * my));
    m_pSafeRegionPanel->Draw(dt);
}
