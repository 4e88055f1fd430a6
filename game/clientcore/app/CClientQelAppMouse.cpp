// What the mouse means in the world: the cursor over objects, selecting a
// target with a first click and acting on it with the second, the right
// button's camera rotation, the default actions of the current target, and
// the reasons that keep the cursor hidden.
#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCDoor.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCPlaceable.h"
#include "CQVCTrigger.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQelInput.h"
#include "CServerQelApp.h"
#include "CTwoDimArrays.h"
#include "WinEventTranslation.h"

namespace {

// The same value as the module code's "no object" id; the two must stay equal, since ids pass
// between both.
constexpr uint64_t kMouseNoObject = 0x7F000000;
constexpr int kCursorNormal = 1;
constexpr int kCursorSelectable = 45;
constexpr int kMouseGuiSoundClick = 6;
// Bits 1, 3 and 6. The immediate group below is bits 2 and 4, so the two do not overlap, and a
// reason in neither group follows ShowMouse's third path.
constexpr unsigned kDelayedShowReasons = 0x4A;
constexpr unsigned kImmediateShowReasons = 0x14;
constexpr float kMouseShowDelay = 0.5f;
constexpr int kReasonPartyMemberDown = 6;
constexpr int kEffectFactionModifier = 115;

int CursorForAction(uint32_t action) {
    // The top four bits are masked off before the match, so 0x100003EA is treated as 1002 and
    // gives cursor 11. Ids without a case, such as 1028, get cursor 5.
    switch (action & 0x0FFFFFFF) {
        case 1001:
        case 1015:
            return 25;
        case 1002:
            return 11;
        case 1003:
            return 51;
        case 1010:
            return 23;
        case 1012:
            return 33;
        case 1013:
            return 7;
        case 1026:
            return 37;
        default:
            return 5;
    }
}

// The handler may be null, which makes an entry that can be shown but has nothing to call.
CQVGuiInterfaceAction MakeAction(CClientQelAppInternal* client, uint32_t id, unsigned long text,
                                 CQVGuiActionCallback handler, uint64_t target, const char* icon) {
    CQVGuiInterfaceAction action;
    action.m_sText = client->GetGUIString(text);
    action.m_nActionId = id;
    action.m_pCallback = handler;
    action.m_oidTarget = target;
    action.m_cIcon = CResRef(icon);
    return action;
}

template <class T>
CQVGuiActionCallback Handler(void (T::*handler)(uint32_t, CQVCCreature*)) {
    // Turns a member pointer of a derived class into the common callback type. The cast checks
    // nothing at run time, so a handler of T must be paired with a target that really is a T;
    // GetDefaultActions does this by adding entries inside the matching As... branch.
    return static_cast<CQVGuiActionCallback>(handler);
}

// The player's area restricts what may be attacked or broken.
int RestrictMode(CQVCObject* anyInArea) {
    // The mode is read from the server's twin of the object. Without a twin or an area the result
    // is 0, the value that permits attacking and bashing.
    CQVSObject* server = anyInArea != nullptr ? anyInArea->GetServerObject() : nullptr;
    CQVSArea* area = server != nullptr ? server->GetArea() : nullptr;
    return area != nullptr ? area->m_nRestrictMode : 0;
}

// A borrowed pointer that gives the free functions below access to the client; they must cope with
// it being null.
CClientQelAppInternal* s_pMouseOwner = nullptr;

}  // namespace

void SetMouseActionsOwner(CClientQelAppInternal* client, int on) {
    if (on)
        s_pMouseOwner = client;
    else if (s_pMouseOwner == client)
        s_pMouseOwner = nullptr;
}

bool AllowMouseLookToggle() {
    // The mouse-look toggle is allowed while no modal panel is up.
    return s_pMouseOwner != nullptr && s_pMouseOwner->m_pGuiManager != nullptr &&
           s_pMouseOwner->m_pGuiManager->IsModalStackEmpty();
}

// A capture of 0 or more decides directly. A negative one derives it from the mouse-look option:
// rotating captures the mouse when mouse look is off and frees it when mouse look is on, and
// ending the rotation does the opposite.
void EnableMouseCameraRotateToggle(bool on, int capture) {
    g_bMouseCameraRotateToggle = on;
    int mouseLook = 0;
    if (s_pMouseOwner != nullptr)
        mouseLook = s_pMouseOwner->m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK);
    if (capture >= 0)
        MSG_Mac::CaptureMouse(capture != 0);
    else
        MSG_Mac::CaptureMouse(on != (mouseLook != 0));
}

void EnableMouseCameraRotateToggle(bool on) {
    EnableMouseCameraRotateToggle(on, -1);
}

// Both the input layer's cursor and the GUI's software cursor are set, so they agree whichever one
// is being shown.
void CClientQelAppInternal::SetMouseCursor(int cursor, int flag, int pressed) {
    if (g_pQelInput != nullptr)
        g_pQelInput->SetMouseCursor(cursor, flag, pressed);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->SetSoftwareMouseCursor(cursor, flag, pressed);
}

void CClientQelAppInternal::HandleMouseOver(uint64_t id, const Vector& point, int menuHover) {
    // Stored before any early return, because HandleMouseClickInWorld later compares the clicked
    // target with it.
    m_oidMouseOver = id;
    m_vMouseOver = point;
    CGuiInGame* gui = m_pInGameGui;
    if (gui != nullptr && (gui->GetQVGuiStatus() == 3 || gui->GetGlobalDialogState() != 0 ||
                           m_cOptions.m_nCameraMode == QV_CAMERA_MODE_FREELOOK)) {
        SetMouseCursor(kCursorNormal, 0, 0);
        return;
    }
    // Having no GUI manager counts as having no control under the mouse, so the world still
    // reacts.
    const int noControl = m_pGuiManager == nullptr || m_pGuiManager->GetControlUnderMouse() == nullptr;
    // The action cursor is for a target already selected, or for hovering over the menu. Any other
    // object can at most show the selectable cursor further down.
    if (menuHover || (id != kMouseNoObject && m_oidLastTarget != kMouseNoObject &&
                      id != m_oidPlayerCreature && noControl && id == m_oidLastTarget)) {
        // Rebuilds the list whose first entry supplies the cursor here and is what a click on the
        // target performs.
        GetDefaultActions();
        const uint64_t current = gui != nullptr ? gui->GetMainInterfaceTarget() : kMouseNoObject;
        // The list describes the menu's target, so an object under the mouse that is not that
        // target gets the selectable cursor and not the target's action.
        if (m_oidMouseOver != kMouseNoObject && m_oidMouseOver != current)
            SetMouseCursor(kCursorSelectable, 0, 0);
        else if (m_aDefaultActions.m_nCount == 0)
            SetMouseCursor(kCursorNormal, 0, g_bLeftMouseDown);
        else
            SetMouseCursor(CursorForAction(m_aDefaultActions[0].m_nActionId), 0, g_bLeftMouseDown);
        return;
    }
    // An object that is not selected is marked selectable only if it has an entry in the passive
    // list and no control covers it.
    if (id != kMouseNoObject && FindPassiveEntry(id) >= 0 && noControl) {
        SetMouseCursor(kCursorSelectable, 0, 0);
        return;
    }
    SetMouseCursor(kCursorNormal, 0, g_pQelInput != nullptr ? g_pQelInput->GetLastSetMouseDownState() : 0);
}

// Rebuilds the list of actions for the menu's target. The order of the Add calls matters: entry 0
// is the one that sets the cursor and that a second click performs. The list is left untouched
// when the actor, the GUI or the target cannot be found.
void CClientQelAppInternal::GetDefaultActions() {
    CQVCCreature* actor = m_pParty != nullptr ? m_pParty->GetPlayerCharacter() : nullptr;
    if (actor == nullptr || m_pInGameGui == nullptr)
        return;
    const uint64_t targetId = m_pInGameGui->GetMainInterfaceTarget();
    CQVCObject* target = ClientObjectOf(m_pGameObjectArray, targetId);
    if (target == nullptr)
        return;
    for (int i = 0; i < m_aDefaultActions.m_nCount; ++i)
        m_aDefaultActions[i].Clear();
    m_aDefaultActions.SetSize(0);
    const int restrict = RestrictMode(actor);
    switch (actor->GetInterfaceTargetType(target)) {
        case 0:
            // A lone entry with neither handler nor target: the count is 1, so a cursor is still
            // chosen from it, but a click has nothing to call.
            m_aDefaultActions.Add(MakeAction(this, 1028, 32236, nullptr, kMouseNoObject, "i_noaction"));
            return;
        case 1:
        case 3:
            if (CQVCCreature* creature = target->AsQVCCreature()) {
                CQVSCreature* server = creature->GetServerCreature();
                // Talking is offered unless the server's creature carries the effect; a creature
                // without a server twin can be talked to as well.
                if (server == nullptr || !server->HasEffect(kEffectFactionModifier)) {
                    m_aDefaultActions.Add(MakeAction(this, 1002, 371, Handler(&CQVCCreature::ActionInitiateDialog),
                                                     targetId, "i_dialog"));
                }
            } else if (CQVCPlaceable* placeable = target->AsQVCPlaceable()) {
                CQVSObject* server = placeable->GetServerPlaceable();
                CQVSPlaceable* p = server != nullptr ? server->AsQVSPlaceable() : nullptr;
                // Covers placeables without an inventory and those without a server twin. Using
                // one requires the twin, so without it only bashing can be offered.
                if (p == nullptr || !p->m_bHasInventory) {
                    if (placeable->m_bUsable && p != nullptr && !p->m_bIsCorpse)
                        m_aDefaultActions.Add(MakeAction(
                            this, 1015, 366, Handler(&CQVCPlaceable::UsePlaceable), targetId, "i_useplace"));
                    if (restrict == 0 && !placeable->m_bPlot)
                        m_aDefaultActions.Add(MakeAction(
                            this, 1013, 368, Handler(&CQVCPlaceable::BashPlaceable), targetId, "i_attack"));
                } else {
                    const int first = m_aDefaultActions.m_nCount;
                    if (placeable->m_bUsable) {
                        int search = 0;
                        C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                                          ? g_pRules->m_p2DArrays->m_pPlaceablesTable
                                          : nullptr;
                        // The appearance's table cell chooses between the two texts. If the table
                        // is missing or the cell cannot be read, the body-bag flag decides
                        // instead.
                        if (table == nullptr ||
                            !table->GetINTEntry(placeable->m_nAppearance, CQelString("UseSearch"), &search))
                            search = p->m_bIsBodyBag;
                        m_aDefaultActions.Add(MakeAction(this, 1015, search ? 48182 : 365,
                                                         Handler(&CQVCPlaceable::UsePlaceable), targetId,
                                                         "i_openplace"));
                    }
                    // Bashing a container is offered only while it is locked, and after opening,
                    // so opening stays the default whenever the placeable is usable.
                    if (restrict == 0 && !placeable->m_bPlot && placeable->m_bLocked)
                        m_aDefaultActions.Add(MakeAction(
                            this, 1013, 368, Handler(&CQVCPlaceable::BashPlaceable), targetId, "i_attack"));
                    CQVCCreature* controlled = GetPlayerCreature();
                    CQVSCreature* controlledServer =
                        controlled != nullptr ? controlled->GetServerCreature() : nullptr;
                    // Applies when the controlled creature is not the party's player character but
                    // a party member with 0 or fewer hit points. Unless the placeable permits
                    // party interaction, its entries stay in the list but are marked unavailable
                    // with reason 6.
                    if (controlled != nullptr && controlled != actor &&
                        m_pParty->IsPartyMember(controlled->m_idSelf) && controlledServer != nullptr &&
                        controlledServer->m_bPartyMember && controlledServer->GetCurrentHitPoints(0) <= 0 &&
                        !p->m_bPartyInteract) {
                        for (int i = first; i < m_aDefaultActions.m_nCount; ++i)
                            m_aDefaultActions[i].SetAvailable(0, kReasonPartyMemberDown);
                    }
                }
            } else if (CQVCDoor* door = target->AsQVCDoor()) {
                const uint16_t animation = door->GetCurrentAnimation();
                // A door in either of these two animations, or a static one, gets no actions at
                // all, so the list stays empty.
                if (animation != 10050 && animation != 10051 && !door->m_bStatic) {
                    m_aDefaultActions.Add(MakeAction(this, 1010, 365, Handler(&CQVCDoor::ToggleDoorState),
                                                     targetId, "i_opendoor"));
                    // Added after opening, so a click on a locked door still tries to open it
                    // first and bashing is the alternative.
                    if (restrict == 0 && !door->m_bPlot && door->m_bLocked)
                        m_aDefaultActions.Add(MakeAction(this, 1013, 368, Handler(&CQVCDoor::MenuActionBash),
                                                         targetId, "i_attack"));
                }
            }
            return;
        case 2:
            if (CQVCTrigger* trigger = target->AsQVCTrigger()) {
                // Both mine actions need skill 1. For a hostile mine disabling comes first and is
                // the default; for any other mine recovering is the only entry.
                const int demolitions = actor->m_pStats != nullptr && actor->m_pStats->GetCanUseSkill(1);
                if (demolitions && trigger->IsHostile())
                    m_aDefaultActions.Add(MakeAction(this, 1012, 370,
                                                     Handler(&CQVCTrigger::ActionMenuDisableMine), targetId,
                                                     "i_disablemine"));
                if (demolitions)
                    m_aDefaultActions.Add(MakeAction(this, 1026, 1531,
                                                     Handler(&CQVCTrigger::ActionMenuRecoverMine), targetId,
                                                     "i_recovermine"));
            }
            return;
        case 4:
            // The restriction is read from the target here, while the placeable and door cases use
            // the actor's. In a restricted area the list stays empty and the cursor over the
            // target is the normal one.
            if (CQVCCreature* creature = target->AsQVCCreature();
                creature != nullptr && RestrictMode(creature) == 0) {
                m_aDefaultActions.Add(
                    MakeAction(this, 1003, 375, Handler(&CQVCCreature::ActionMenuAttack), targetId, "i_attack"));
            }
            return;
        default:
            return;
    }
}

// The pressed state and both cursors are updated before the early returns, so the cursor shows the
// press even when the click itself is ignored.
void CClientQelAppInternal::PerformLButtonDownAction(int doubleClick) {
    g_bLeftMouseDown = 1;
    if (g_pQelInput != nullptr)
        g_pQelInput->RefreshMouseCursor(1);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->SetSoftwareMouseCursor(m_pGuiManager->m_nSoftwareCursor, 0, 1);
    const int rotating = IsRotating(0);
    // While the camera rotates, only input classes 2 and 3 take clicks; without rotation, class 4
    // refuses them. The button-up handler applies the same two tests, so press and release are
    // filtered alike.
    if (rotating && m_nInputClass != 2 && m_nInputClass != 3)
        return;
    if (!rotating && m_nInputClass == 4)
        return;
    // Remembers what was selected when the button went down, for the release to compare. A
    // double-click's second press keeps the earlier value, so it cannot arm an action on a target
    // that the first click has only just selected.
    if (!doubleClick)
        m_oidLButtonDownTarget = m_oidLastTarget;
    if (m_pGuiManager != nullptr)
        m_pGuiManager->HandleLMouseDown(doubleClick);
}

void CClientQelAppInternal::PerformLButtonUpAction() {
    g_bLeftMouseDown = 0;
    if (g_pQelInput != nullptr)
        g_pQelInput->RefreshMouseCursor(0);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->SetSoftwareMouseCursor(m_pGuiManager->m_nSoftwareCursor, 0, 0);
    const int rotating = IsRotating(0);
    if (rotating && m_nInputClass != 2 && m_nInputClass != 3)
        return;
    if (!rotating && m_nInputClass == 4)
        return;
    // A release over the target menu's name or health bar acts on the
    // target as a click on it in the world does; over one of the menu's
    // action icons it belongs to the icon (the GUI performs its entry), and
    // never reaches the world: else a click on an icon drawn over the
    // target acted on the target instead (an attack for a power).
    CQVGuiControl* underMouse = m_pGuiManager != nullptr ? m_pGuiManager->GetControlUnderMouse() : nullptr;
    // A result of 1 skips the GUI's release handling and goes on to the world. For 2 the GUI gets
    // the release and the world never does. For 0 the world gets it only if the GUI did not use
    // it.
    const int menuControl = m_pInGameGui != nullptr ? m_pInGameGui->IsTargetActionMenuControl(underMouse) : 0;
    if (menuControl != 1 && m_pGuiManager != nullptr && m_pGuiManager->HandleLMouseUp())
        return;
    if (menuControl == 2)
        return;
    // World clicks need a running server; without one the release ends here.
    if (Server() != nullptr)
        HandleMouseClickInWorld();
}

// Without a GUI manager there can be no box, so the world is open to clicks.
int CClientQelAppInternal::WorldBehindABox() const {
    return m_pGuiManager != nullptr && !m_pGuiManager->IsModalStackEmpty();
}

void CClientQelAppInternal::HandleMouseClickInWorld() {
    CGuiInGame* gui = m_pInGameGui;
    if (gui != nullptr && (gui->GetGlobalDialogState() != 0 || gui->GetQVGuiStatus() == 3))
        return;
    // A click beside a box that holds the input (a summary of gains, a
    // question) is the box's, not the world's behind it.
    if (WorldBehindABox())
        return;
    if (m_cOptions.m_nCameraMode == QV_CAMERA_MODE_FREELOOK)
        return;
    // All three ids must agree: the target was already selected at the press, is still selected,
    // and is still under the mouse. Pressing on one object and releasing over another therefore
    // falls through to selecting.
    if (m_oidLButtonDownTarget != kMouseNoObject && m_oidLButtonDownTarget == m_oidLastTarget &&
        m_oidLButtonDownTarget == m_oidMouseOver) {
        // The second click on the selected target acts on it.
        m_oidLButtonDownTarget = kMouseNoObject;
        if (m_aDefaultActions.m_nCount > 0) {
            CQVGuiInterfaceAction& action = m_aDefaultActions[0];
            // The target is looked up again by id, since the object may have gone after the list
            // was built. If it has, the click does nothing, not even a sound.
            CQVCObject* target = ClientObjectOf(m_pGameObjectArray, action.m_oidTarget);
            if (target != nullptr) {
                if (m_pGuiManager != nullptr)
                    m_pGuiManager->PlayGuiSound(kMouseGuiSoundClick);
                // The handler runs as a member of the target, with the party's player character as
                // the acting creature, or null when there is no party.
                if (action.m_pCallback != nullptr)
                    (target->*action.m_pCallback)(
                        action.m_nActionId, m_pParty != nullptr ? m_pParty->GetPlayerCharacter() : nullptr);
            }
        }
        return;
    }
    // A first click selects what is under the mouse. A click on empty ground keeps the current
    // selection, and the menus are refreshed in both cases.
    if (m_oidMouseOver != kMouseNoObject) {
        m_oidChosenTarget = m_oidMouseOver;
        SetLastTarget(m_oidMouseOver, 0);
    }
    if (gui != nullptr)
        gui->PopulateMenus(1);
}

void CClientQelAppInternal::PerformRButtonDownAction() {
    g_bMouseCameraRotateToggle = true;
    // Holding the button reverses the mouse-look option: with the option off the mouse is captured
    // for rotating, with it on the mouse is freed.
    if (!m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK))
        MSG_Mac::CaptureMouse(true);
    else
        MSG_Mac::CaptureMouse(false);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->HandleRMouseDown();
}

void CClientQelAppInternal::PerformRButtonUpAction() {
    g_bMouseCameraRotateToggle = false;
    // Puts capture back to what the option alone asks for, undoing the reversal made when the
    // button went down.
    MSG_Mac::CaptureMouse(m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK) != 0);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->HandleRMouseUp();
}

void CClientQelAppInternal::HideMouse(int reasons) {
    // Each bit is a separate reason and they add up, so the cursor returns only after ShowMouse
    // has removed them all. A call with 0 hides the cursor only if some reason is already set.
    m_nMouseHideReasons |= static_cast<unsigned>(reasons);
    if (m_nMouseHideReasons == 0)
        return;
    if (g_pQelInput != nullptr)
        g_pQelInput->HideMouse();
    if (m_pGuiManager != nullptr)
        m_pGuiManager->HideSoftwareMouse();
}

void CClientQelAppInternal::ShowMouse(int reasons) {
    const unsigned removed = static_cast<unsigned>(reasons);
    // With reasons 0x0A set, removing 0x02 leaves 0x08 and the cursor stays hidden. Removing 0x08
    // then reaches zero, and as that bit is in the delayed group the 0.5 delay starts instead of
    // the cursor appearing.
    m_nMouseHideReasons &= ~removed;
    if (m_nMouseHideReasons != 0)
        return;
    if ((removed & kDelayedShowReasons) != 0) {
        m_fMouseShowDelay = kMouseShowDelay;
        return;
    }
    // An immediate reason cancels a delay that is still running. Any other reason respects it, so
    // the cursor stays hidden while the delay is above zero.
    if ((removed & kImmediateShowReasons) != 0)
        m_fMouseShowDelay = -1.0f;
    else if (m_fMouseShowDelay > 0.0f)
        return;
    if (g_pQelInput != nullptr)
        g_pQelInput->ShowMouse();
    // The software cursor is brought back only when the hardware-mouse option is off, although
    // HideMouse hides both without asking.
    if (m_pGuiManager != nullptr && !m_cOptions.GetGeneralFlag(CClientOptions::GENERAL_HARDWARE_MOUSE))
        m_pGuiManager->ShowSoftwareMouse();
    // The button may have changed while the cursor was hidden, so the pressed look is refreshed
    // from the current state.
    if (g_pQelInput != nullptr)
        g_pQelInput->RefreshMouseCursor(g_bLeftMouseDown);
}
