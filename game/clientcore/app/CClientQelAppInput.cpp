// The client's input step of a frame: the frame's input events go to the
// game's actions or the GUI, the object under the mouse is found and
// reported, and the movement axes steer the player's character and the
// free-look and navigate cameras.
#include <cfloat>
#include <cmath>
#include <strings.h>

#include <vector>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CHitInfo.h"
#include "COzmCamera.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCModule.h"
#include "CQVMiniGame.h"
#include "CQVCObject.h"
#include "CQVCPlaceable.h"
#include "CQVCTrigger.h"
#include "CQVCameraOnAStick.h"
#include "CQVGuiControl.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQelInput.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

int g_bFreeLook = 0;
// Read here in two ways: held while the mouse rotates the view, it makes the character walk
// forward, and it also keeps the free-look tilt limits from being applied.
int g_bLeftMouseDown = 0;
int g_bShowIndicator = 1;
int g_bShiftActionState = 0;
int g_gameMenuCancelledActivateInGameGuiButton = 0;
int g_nHSMode = 0;
// Divisor for the mouse polls of the mini-game, so it must not be zero. At 20, a poll of 10 gives
// 0.5, and 20 or more reaches the clamp at 1.
float g_fMouseSensitivity = 20.0f;

namespace {

// The id that stands for no object. Hover, last target, corpse and equipped-by ids are all
// compared with it, so clearing one means storing this value and not 0.
constexpr uint64_t kInputNoObject = 0x7F000000;
// Upper bound on the hit checks of one search, so a row of see-through placeables cannot keep the
// loop in HitCheckUnderMouse going.
constexpr int kMaxHitChecks = 8;
// The input event of the left mouse button.
constexpr int kLeftButtonEvent = 67;
constexpr float kHoverRange = 10.0f;
constexpr float kHostileHoverRange = 30.0f;
constexpr uint64_t kMovingCombatMessage = 42476;
constexpr uint64_t kNoCombatMessage = 111303;

float Clamp1(float v) {
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// FilterInputEvents lets through one press from this whole group per frame, whichever comes first
// in the list.
int IsPadButton(int id) {
    return id == 1 || id == 2 || id == 10 || id == 11 || (id >= 39 && id <= 46) || id == 53 || id == 54;
}

// Ids 39 to 64 go to the GUI whether or not the HUD is shown. The second group does so only while
// the HUD is hidden: 180 is a GUI event then, but with the HUD up it goes to HandleInputEvent.
int IsGuiRouted(int id, int hudShown) {
    if (id >= 39 && id <= 64)
        return 1;
    if (hudShown)
        return 0;
    return (id >= 180 && id <= 187) || id == 206 || id == 223 || id == 243 || id == 244 ||
           (id >= 254 && id <= 262);
}

// An event without a description gives -1, which matches no range in IsPadButton or IsGuiRouted
// and so ends up in HandleInputEvent.
int EventId(const CQelInputEvent& event) {
    return event.m_pDesc != nullptr ? event.m_pDesc->m_nEventId : -1;
}

// Reads row 0 of the camera style table. With no rules or no table loaded the result is 0, so
// callers get a zero limit or speed and need no check of their own.
float StyleValue(const char* column) {
    float value = 0.0f;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pCameraStyleTable
                      : nullptr;
    if (table != nullptr)
        table->GetFLOATEntry(0, CQelString(column), &value);
    return value;
}

// The horizontal distance and the side test: the object lies on the
// player's side of the camera.
int InHoverRange(CQVCObject* object, CQVCObject* player) {
    // Height is left out and squares are compared, so no root is needed. An object 18 and 24 away
    // on the two axes gives 900: just in range if hostile (30 squared), out of range otherwise (10
    // squared).
    const float dx = object->m_vPosition.x - player->m_vPosition.x;
    const float dy = object->m_vPosition.y - player->m_vPosition.y;
    const float range = object->IsHostile() ? kHostileHoverRange : kHoverRange;
    return dx * dx + dy * dy <= range * range;
}

// Sign of the dot product, in the ground plane, of the directions from the camera to the player
// and to the object. With the camera at (0,0), the player at (0,5) and the object at (3,-1) it is
// -5, so the object is rejected. A right angle still counts as the player's side.
int OnPlayerSide(CQVCObject* object, CQVCObject* player, const Vector& camera) {
    const float px = player->m_vPosition.x - camera.x, py = player->m_vPosition.y - camera.y;
    const float ox = object->m_vPosition.x - camera.x, oy = object->m_vPosition.y - camera.y;
    return px * ox + py * oy >= 0.0f;
}

}  // namespace

// ---- Filter and dispatch ----

void CClientQelAppInternal::FilterInputEvents(CQelArrayList<CQelInputEvent>& events) {
    int padButtonSeen = 0;
    for (int i = 0; i < events.m_nCount; ++i) {
        // Only presses are filtered. Releases, which carry the value 0, stay where they are, so a
        // button whose press got through is still let go.
        if (events[i].m_nValue == 0)
            continue;
        const int id = EventId(events[i]);
        if (IsPadButton(id)) {
            if (padButtonSeen) {
                events.DelIndex(i);
                // Deleting moves the next event into this slot, so the index steps back to visit
                // it.
                --i;
                continue;
            }
            padButtonSeen = 1;
        }
        // Presses of 49 and 50 are put behind the last press of 47 or 48 in the same frame, so
        // those are handled first.
        if (id == 49 || id == 50) {
            int lastSide = -1;
            for (int j = i + 1; j < events.m_nCount; ++j) {
                const int other = EventId(events[j]);
                if (events[j].m_nValue != 0 && (other == 47 || other == 48))
                    lastSide = j;
            }
            if (lastSide >= 0) {
                // Copied before the deletion. The index found earlier still fits after it, because
                // the list has closed up by one: with 49, 47, 48 the last side press is at 2,
                // deleting leaves 47, 48, and inserting at 2 gives 47, 48, 49.
                const CQelInputEvent moved = events[i];
                events.DelIndex(i);
                events.Insert(moved, lastSide);
                // The event now at i is not examined again in this pass.
            }
        }
    }
}

// The mouse-look option inverts the toggle. With the option on and the toggle off the mouse
// rotates; switching the toggle on then frees the pointer. In input classes 2 and 3 the option has
// no effect unless ignoreClass is set.
int CClientQelAppInternal::IsRotating(int ignoreClass) const {
    int rotating = g_bMouseCameraRotateToggle ? 1 : 0;
    if (m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK) &&
        (ignoreClass || (m_nInputClass != 2 && m_nInputClass != 3)))
        rotating = !rotating;
    return rotating;
}

// Sends one event to exactly one place at most: the game's actions, the exit from free look, or
// the GUI. After that the pointer position is passed to the GUI, whichever way the event went.
void CClientQelAppInternal::DispatchInputEvent(int id, int value, int hudShown, int rotating) {
    if (!IsGuiRouted(id, hudShown)) {
        m_nLastActionResult = HandleInputEvent(id, value);
    } else if (value != 0 && m_cOptions.m_nCameraMode == QV_CAMERA_MODE_FREELOOK &&
               (m_pInGameGui == nullptr || !m_pInGameGui->GetControllerPauseState())) {
        // In free look a GUI press is used up by leaving that mode: the camera is restored and the
        // input class goes back to 0, and the GUI never receives the press. A controller pause
        // turns this off.
        g_bShowIndicator = 1;
        if (m_pModule != nullptr)
            m_pModule->RestoreCamera();
        SetInputClass(0, 1);
    } else if (m_pGuiManager != nullptr && (hudShown || m_nInputClass == 2 || m_nInputClass == 3)) {
        m_pGuiManager->HandleInputEvent(id, value);
    }
    // The GUI follows the pointer only while the cursor is visible and the mouse is not steering
    // the view. Class 2 is the exception and gets pointer moves even while rotating, and class 4
    // gets none.
    if (m_pGuiManager != nullptr && IsCursorCurrentlyVisible() &&
        ((!rotating && m_nInputClass != 4) || (rotating && m_nInputClass == 2))) {
        m_pGuiManager->HandleMouseMove(m_nMouseX, m_nMouseY);
        m_nLastActionResult = 0;
    } else if (m_nLastActionResult != 0 && m_pGuiManager != nullptr) {
        m_pGuiManager->ResetToolTipTimer();
    }
}

// Finds the object in two stages, an exact hit check through the camera and then the nearest
// reticle among the passive selection. Each outcome is reported twice, to HandleMouseOver and to
// the in-game GUI's hover target, and the two may differ: the GUI is told of an object only when
// it should be shown.
void CClientQelAppInternal::UpdateMouseOver(int rotating) {
    // The object under the mouse.
    CQVCObject* hover = nullptr;
    Vector hit;
    CQVGuiControl* underMouse =
        m_pGuiManager != nullptr ? m_pGuiManager->GetControlUnderMouse() : nullptr;
    COzmCamera* camera = m_pModule != nullptr ? m_pModule->Camera() : nullptr;
    if (m_pModule == nullptr || camera == nullptr || rotating) {
        // A rotating mouse points at nothing, so the previous hover is cleared rather than left
        // standing.
        if (m_pInGameGui != nullptr) {
            HandleMouseOver(kInputNoObject, Vector(), 0);
            m_pInGameGui->SetHoverTarget(kInputNoObject);
        }
    } else if (underMouse != nullptr && m_pInGameGui != nullptr &&
               m_pInGameGui->IsTargetActionMenuControl(underMouse)) {
        // While the pointer is on the target's action menu the last target stays the hovered
        // object; otherwise moving onto the menu would pick whatever lies behind it.
        HandleMouseOver(m_oidLastTarget, Vector(), 1);
        m_pInGameGui->SetHoverTarget(m_oidLastTarget);
    } else {
        hover = HitCheckUnderMouse(&hit);
        CQVCObject* player = GetPlayerCreature();
        // Without a player creature the distances are measured from the party's first character.
        if (player == nullptr && m_pParty != nullptr)
            player = ClientObjectOf(m_pGameObjectArray, m_pParty->GetCharacter(0));
        const Vector cameraPosition = camera->GetPosition();
        CQVCArea* area = m_pModule->m_pArea;
        if (hover != nullptr && player != nullptr) {
            // Range, side and a covering control decide only what the GUI shows. HandleMouseOver
            // below still gets the object that was hit.
            const int shown = InHoverRange(hover, player) &&
                              OnPlayerSide(hover, player, cameraPosition) && underMouse == nullptr;
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetHoverTarget(shown ? hover->m_idSelf : kInputNoObject);
            HandleMouseOver(hover->m_idSelf, hit, 0);
        } else if (area != nullptr && m_pModule->GetMiniGame() == nullptr && player != nullptr) {
            CQVCObject* best = nullptr;
            float bestDistance = FLT_MAX;
            for (int i = 0; i < m_aPassiveSelection.m_nCount; ++i) {
                CQVCObject* object =
                    ClientObjectOf(m_pGameObjectArray, m_aPassiveSelection[i].m_oidObject);
                if (object == nullptr || !IsPassiveEntryVisible(m_aPassiveSelection[i]))
                    continue;
                Vector r;
                object->GetReticlePoint(r);
                const float ry = r.y - static_cast<float>(m_nMouseY),
                            rx = r.x - static_cast<float>(m_nMouseX);
                // Squared distance from the pointer to the reticle point, with its z counted in.
                // The object's threshold is compared with this square: a reticle 10 pixels to the
                // side with z at 0 gives 100, so the threshold must be at least 100.
                const float d = r.z * r.z + ry * ry + rx * rx;
                // The strict comparison with the best distance means that of two equally near
                // objects the earlier one in the list is kept.
                if (d <= object->GetStickyMouseThreshhold() &&
                    OnPlayerSide(object, player, cameraPosition) && d < bestDistance &&
                    InHoverRange(object, player)) {
                    best = object;
                    bestDistance = d;
                }
            }
            uint64_t shown = kInputNoObject;
            // The current last target is not shown as a hover again unless the GUI has target
            // actions for it. HandleMouseOver is still told about it.
            if (best != nullptr && underMouse == nullptr &&
                (best->m_idSelf != m_oidLastTarget ||
                 (m_pInGameGui != nullptr && m_pInGameGui->GetTargetActionCount() > 0)))
                shown = best->m_idSelf;
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetHoverTarget(shown);
            HandleMouseOver(best != nullptr ? best->m_idSelf : kInputNoObject, hit, 0);
        } else {
            HandleMouseOver(kInputNoObject, hit, 0);
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetHoverTarget(kInputNoObject);
        }
    }
}

void CClientQelAppInternal::ProcessInput(float dt) {
    // A pending request is turned into event 1 and cleared first, so it is carried out even on a
    // frame where the checks below stop all other input.
    if (g_bFreeLook) {
        g_bFreeLook = 0;
        HandleInputEvent(1, 128);
    }
    // The frame that uses up the remaining time is still skipped: with 0.05 left and a step of
    // 0.1, input resumes on the following call.
    if (g_inputDisabledTime > 0.0f) {
        g_inputDisabledTime -= dt;
        return;
    }
    if (m_bInputDisabled)
        return;
    int rotating = IsRotating(0);
    // Playback replaces live input completely, including the movement and mini-game steps further
    // down.
    if (m_bCaptureEventPlayBack) {
        PlayBackInputEvents();
        return;
    }
    // Where playback replays the frame's seed.
    CaptureRandomSeed();
    if (g_pQelInput == nullptr)
        return;
    if (m_pPauseTimer != nullptr)
        g_pQelInput->UpdateMouseDelta(static_cast<float>(m_pPauseTimer->GetSnapshotTimeDifference()) /
                                      1000000.0f);
    // In this module, class 3 reads events even when the input layer is not active. The same flag
    // makes FeedMiniGame leave out its own polling.
    const int forced = m_pModule != nullptr && m_nInputClass == 3 &&
                       strcasecmp(m_pModule->m_sModuleName.CStr(), "107DUN") == 0;
    const int hudShown = m_pInGameGui != nullptr && m_pInGameGui->GetQVGuiStatus() == 1;

    if (g_pQelInput->GetActive() || forced) {
        int count = 0;
        CQelArrayList<CQelInputEvent> events = g_pQelInput->GetEvents(count, m_nInputClass);
        if (hudShown || m_nInputClass == 2 || m_nInputClass == 3)
            FilterInputEvents(events);
        // The object under the mouse was last looked for before the view
        // on the screen was drawn, and where the pointer was then. A click
        // acts on what the player sees under the pointer as it comes: the
        // object is looked for again first, through the view as drawn and
        // where the frame's motion has brought the pointer.
        // The events' ids are taken first: handling one may make the input
        // layer anew (the window is made again for a new display mode),
        // which frees the descriptions this frame's events point to.
        std::vector<int> ids(static_cast<size_t>(events.m_nCount));
        for (int i = 0; i < events.m_nCount; ++i)
            ids[static_cast<size_t>(i)] = EventId(events[i]);
        for (int i = 0; i < events.m_nCount; ++i) {
            const int id = ids[static_cast<size_t>(i)];
            // The rotation state is asked for afresh here, since an event handled earlier in this
            // loop may have changed it.
            if (id == kLeftButtonEvent)
                UpdateMouseOver(IsRotating(0));
            // The input layer is tested again for each event because handling the previous one may
            // have replaced it.
            if (m_bCaptureEvents && m_pCaptureFile != nullptr && m_pWorldTimer != nullptr && g_pQelInput != nullptr)
                g_pQelInput->WriteEventToFile(static_cast<int>(m_pWorldTimer->GetSnapshotTime() / 1000), i,
                                              m_pCaptureFile);
            // The HUD state and rotation are those from before the loop, so every event of the
            // frame is routed by the same rules even if one of them opens a panel.
            DispatchInputEvent(id, events[i].m_nValue, hudShown, rotating);
        }
        // Handling may have changed the class or the toggle.
        rotating = IsRotating(0);
        UpdateMouseOver(rotating);
    }

    // A rotating mouse lets go of the control under it.
    if (rotating && m_pGuiManager != nullptr && m_pGuiManager->GetControlUnderMouse() != nullptr) {
        // Mouse-over and focus are taken from the control and its selectable parent before the
        // manager forgets the control, as afterwards there would be no way to reach them from
        // here. The parent may be null.
        CQVGuiControl* control = m_pGuiManager->GetControlUnderMouse();
        for (CQVGuiControl* c : {control, control->GetSelectableParent()}) {
            if (c == nullptr)
                continue;
            c->HandleMouseOver(0);
            c->HandleFocusChange(0);
        }
        m_pGuiManager->SetControlUnderMouse(nullptr);
    }

    CapturePlayerPosition();

    // The player's movement.
    CQVCObject* controlledObject =
        m_pParty != nullptr ? ClientObjectOf(m_pGameObjectArray, m_pParty->GetCharacter(0)) : nullptr;
    CQVCCreature* controlled = controlledObject != nullptr ? controlledObject->AsQVCCreature() : nullptr;
    CQVSCreature* controlledServer = controlled != nullptr ? controlled->GetServerCreature() : nullptr;
    // A dead character gets no new axis values, though Control still runs at the end of the step.
    const int controlledDead = controlledServer != nullptr && controlledServer->GetDead();
    CQVPlayerControlCamRelative* control = m_pPlayerControl;
    // A fade that runs or still hides the area; a fade-in that has ended
    // leaves the walk free.
    const int fading = m_pInGameGui != nullptr &&
                       (m_pInGameGui->IsGlobalFading() || m_pInGameGui->IsGlobalFadeObscuring());
    if (control != nullptr && !controlledDead) {
        const int cameraMode = m_cOptions.m_nCameraMode;
        // When walking is not allowed both axes are set to zero explicitly, so the values of an
        // earlier frame do not stay in the player control.
        if (!control->m_bEnabled || m_nInputClass != 0 || m_bModuleLoading ||
            cameraMode == QV_CAMERA_MODE_NAVIGATE) {
            if (cameraMode == QV_CAMERA_MODE_FREELOOK) {
                float a = g_pQelInput->PollInput(7, 0), b = g_pQelInput->PollInput(8, 0);
                if (a == 0.0f && b == 0.0f) {
                    b = g_pQelInput->PollInput(281, 4);
                    a = g_pQelInput->PollInput(280, 4);
                }
                if ((a != 0.0f || b != 0.0f) && m_pModule != nullptr)
                    m_pModule->AcclTiltCamera(a);
            }
            control->UpDown(0.0f);
            control->LeftRight(0.0f);
        } else {
            float a = g_pQelInput->PollInput(7, 0), b = g_pQelInput->PollInput(8, 0);
            // The second pair of inputs is read only when the first pair is exactly zero, and it
            // is clamped to the range -1 to 1. The two pairs are never added.
            if (a == 0.0f && b == 0.0f) {
                b = Clamp1(g_pQelInput->PollInput(281, 0));
                a = Clamp1(g_pQelInput->PollInput(280, 0));
            }
            // Only the walk input is dropped during a fade. The camera tilt and the timers below
            // go on.
            if (fading)
                a = b = 0.0f;
            const int rotatingNow = IsRotating(1);
            float dx = 0.0f, dy = 0.0f;
            g_pQelInput->GetMouseDelta(&dx, &dy);
            CQVCameraOnAStick* follow = m_pModule != nullptr ? m_pModule->FollowCamera() : nullptr;
            // Looking up and down is widened to the free-look limits once the mouse moves
            // vertically by more than 0.05, or if the up limit is already above zero. A connected
            // joystick has them in force all the time.
            if (IsJoystickConnected() ||
                (rotatingNow && !g_bLeftMouseDown && (dy > 0.05f || dy < -0.05f || CameraLookUp > 0.0f))) {
                if (follow != nullptr) {
                    CameraLookUp = StyleValue("FL_LOOKUP");
                    CameraLookDown = StyleValue("FL_LOOKDOWN");
                    follow->m_fSavedTiltSpeed = follow->m_fTiltSpeed;
                    follow->m_fTiltSpeed = 300.0f;
                }
            } else {
                const float tiltUp = StyleValue("TILTUP"), tiltDown = StyleValue("TILTDOWN");
                const float tiltSpeed = StyleValue("TILTSPEED");
                // Outside free look the limits ease back by 3 per call, not scaled by the frame
                // time, and stop at the table's value: from 10 with TILTUP at 5 they go to 7 and
                // then 5. Tilt speed is put back only on a call that finds the limit already
                // settled; when both are, the table's TILTSPEED is what remains.
                if (CameraLookUp > tiltUp)
                    CameraLookUp = std::fmax(tiltUp, CameraLookUp - 3.0f);
                else if (follow != nullptr)
                    follow->m_fTiltSpeed = follow->m_fSavedTiltSpeed;
                if (CameraLookDown > tiltDown)
                    CameraLookDown = std::fmax(tiltDown, CameraLookDown - 3.0f);
                else if (follow != nullptr)
                    follow->m_fTiltSpeed = tiltSpeed;
            }
            // Both buttons walk forward.
            if (rotatingNow && g_bLeftMouseDown && a <= 0.0f) {
                CameraLookUp = std::fmax(0.0f, CameraLookUp - 3.0f);
                CameraLookDown = std::fmax(0.0f, CameraLookDown - 3.0f);
                if (CameraLookUp <= 0.0f && follow != nullptr)
                    follow->m_fTiltSpeed = follow->m_fSavedTiltSpeed;
                a = -1.0f;
            }
            control->SetPlayerWalking(g_pQelInput->PollInput(268, 0) != 0.0f ? 1 : 0);
            // Input breaks a blocking action after a moment.
            if (controlled != nullptr && controlled->IsDriveAnimationBlocked() == 1) {
                // These keep what the player asks for while a and b may be held at zero. In combat
                // mode without the combat movement option the request counts as none.
                float a2 = a, b2 = b;
                if (CreatureCombatModeBit(controlled) &&
                    !m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_COMBAT_MOVEMENT))
                    a2 = b2 = 0.0f;
                if (a2 == 0.0f && b2 == 0.0f) {
                    // Letting go disarms the timer, so the next attempt has to be held for the
                    // full 0.3 again.
                    m_fMovementBreakTimer = -1.0f;
                    a = b = 0.0f;
                } else {
                    // Movement is held back until the timer runs out. With a step of 0.125 it
                    // reads 0.175, 0.05 and then -0.075, so the third frame is the first to let
                    // the input through.
                    if (m_fMovementBreakTimer <= 0.0f)
                        m_fMovementBreakTimer = 0.3f;
                    m_fMovementBreakTimer -= dt;
                    if (m_fMovementBreakTimer > 0.0f) {
                        // A character that is not commandable gets the movement input, but its
                        // actions are not cleared.
                        a = b = 0.0f;
                    } else if (controlledServer != nullptr && !controlledServer->m_bCommandable) {
                        a = a2, b = b2;
                    } else if (control->GetCurSpeed() > 0.25f) {
                        // The character is really moving now, so everything that would hold it is
                        // dropped together: queued actions, the running animation, the orientation
                        // lock, engagement, the combat camera and the waypoints.
                        controlled->ClearAllActions();
                        controlled->AbortFireForgetAnimation(0);
                        controlled->SetLockOrientationToObject(kInputNoObject, 0);
                        controlled->SetEngagedState(0);
                        if (follow != nullptr)
                            follow->ClearCombatCamera();
                        controlled->SetWayPoints(0, nullptr);
                        a = a2, b = b2;
                    } else {
                        // Input has to pass before speed can build up, so the action is left alone
                        // for now and the speed is looked at again after a shorter wait of 0.1.
                        m_fMovementBreakTimer = 0.1f;
                        a = a2, b = b2;
                    }
                }
            }
            const float speed = control->GetCurSpeed();
            if (controlled != nullptr && m_pParty != nullptr && CreatureCombatModeBit(controlled)) {
                // A negative slot means the character has no entry in the party, and the member
                // array must not be indexed with it.
                const int slot = m_pParty->GetIndex(controlled->m_idSelf);
                if (slot >= 0) {
                    CQVPartyMemberData& member = m_pParty->m_aMembers[slot];
                    if (speed >= 0.25f)
                        member.SetCombatMessage(kMovingCombatMessage);
                    else if (member.m_nCombatMessage == kMovingCombatMessage)
                        member.SetCombatMessage(kNoCombatMessage);
                }
            }
            // Walking away from the last target lets it go.
            if (!m_bCombatMode && m_fPendingAutoPauseCountdown <= 0.0f && m_oidLastTarget != kInputNoObject &&
                speed >= 0.25f) {
                m_fLastTargetExpiry += dt;
                if (m_fLastTargetExpiry >= 0.5f) {
                    m_fLastTargetExpiry = 0.0f;
                    m_oidLastTarget = kInputNoObject;
                }
            } else {
                m_fLastTargetExpiry = 0.0f;
            }
            control->UpDown(a);
            control->LeftRight(b);
        }
    }
    // Runs after the axes were set above, so this frame's input already counts in this frame's
    // movement.
    if (control != nullptr && GetPlayerCreature() != nullptr)
        control->Control(dt);
    FeedMiniGame(dt, forced);
}

void CClientQelAppInternal::FeedMiniGame(float dt, int forced) {
    CQVMiniGame* game = m_pModule != nullptr ? m_pModule->GetMiniGame() : nullptr;
    if (game == nullptr)
        return;
    // With a player creature present, or in the forced case, the game is only advanced; stick,
    // keys and mouse are not fed to it.
    if (GetPlayerCreature() != nullptr || forced || g_pQelInput == nullptr) {
        game->Control(dt);
        return;
    }
    const int reverse = m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_REVERSE_MINIGAME_Y);
    float stickX = 0.0f, stickY = 0.0f;
    g_pQelInput->GetJoystickNStick(0, &stickX, &stickY);
    const float mouseX = g_pQelInput->PollInput(23, 1) / g_fMouseSensitivity;
    // The turret receives stick, keys and mouse through three separate calls, and the reverse
    // option flips the vertical value of each one.
    if (game->GetGameType() == CQVMiniGame::GAME_TURRET) {
        game->UpdateJoystick(stickX, reverse ? -stickY : stickY, dt);
        // Two inputs feed the same axis, so their sum is clamped: both at 1 give 1, and opposite
        // ones cancel out.
        float keysY = Clamp1(g_pQelInput->PollInput(285, 1) + g_pQelInput->PollInput(282, 1));
        if (reverse)
            keysY = -keysY;
        const float keysX = Clamp1(g_pQelInput->PollInput(286, 1) + g_pQelInput->PollInput(283, 1));
        game->UpdateAxis(Vector(keysX, 0.0f, keysY), dt);
        float mouseY = Clamp1(-g_pQelInput->PollInput(24, 1) / g_fMouseSensitivity);
        if (reverse)
            mouseY = -mouseY;
        game->UpdateMouse(Clamp1(mouseX), mouseY, dt);
    } else if (game->GetGameType() == CQVMiniGame::GAME_RACE) {
        // Stick and mouse are added for steering, and the keys count only if that sum is exactly
        // zero. The same value is then passed on as axis and as mouse motion.
        float steer = Clamp1(stickX + mouseX);
        if (steer == 0.0f)
            steer = Clamp1(g_pQelInput->PollInput(286, 1) + g_pQelInput->PollInput(283, 1));
        game->UpdateAxis(Vector(steer, 0.0f, 0.0f), dt);
        game->UpdateMouse(steer, 0.0f, dt);
    }
    // The pointer goes back to the middle of the screen only after this frame's motion has been
    // polled. Class 0 and a combat pause leave it where it is.
    if (!GetPausedByCombat() && m_nInputClass != 0 && m_pGuiManager != nullptr)
        g_pQelInput->SetMousePos(m_pGuiManager->m_nScreenWidth / 2, m_pGuiManager->m_nScreenHeight / 2, true);
    game->Control(dt);
}

CQVCObject* CClientQelAppInternal::HitCheckUnderMouse(Vector* hit) {
    COzmCamera* camera = m_pModule != nullptr ? m_pModule->Camera() : nullptr;
    if (camera == nullptr)
        return nullptr;
    const int height = m_pGuiManager != nullptr ? m_pGuiManager->m_nScreenHeight : 0;
    // The ignore list is shared state and is started over for each search, with the player's own
    // creature as its first entry so that it is never picked.
    EmptyHitcheckIgnoreList();
    AddObjectToHitcheckIgnoreList(m_oidPlayerCreature);
    // A placeable that lets the check pass is skipped and the check made
    // again; a wall of them ends after a few tries.
    for (int attempt = 0; attempt < kMaxHitChecks; ++attempt) {
        // A new record is made for each try, and the ignore list is copied into it afterwards so
        // that it includes the placeables skipped so far. Static geometry takes part, so a wall
        // hides what is behind it.
        CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
        info.m_bSkipStaticGeometry = false;
        info.m_bIncludeFlaggedModels = true;
        SetHitcheckIgnoreList(info.m_pIgnoreList);
        // The vertical coordinate is flipped for the camera: at a height of 600, a pointer at 100
        // is checked at 500.
        camera->HitCheck(m_nMouseX, height - m_nMouseY, hit, &info);
        COzmObject* model = info.m_pHitObject.Get();
        // A hit on something that belongs to no game object ends the search; nothing behind it is
        // looked for.
        if (model == nullptr || model->GetExternalData() == nullptr)
            return nullptr;
        CQVCObject* object = nullptr;
        switch (model->GetExternalDataType()) {
            case 5:
            case 7:
            case 9:
            case 10:
                object = static_cast<CQVCObject*>(model->GetExternalData());
                break;
            case 6:
                // The stored pointer is read as an item first, and the conversion to CQVCObject
                // then adjusts the address if that base does not lie at the start of the item.
                object = static_cast<CQVCItem*>(model->GetExternalData());
                break;
            default:
                return nullptr;
        }
        if (CQVCPlaceable* placeable = object->AsQVCPlaceable()) {
            CQVSObject* server = placeable->GetServerPlaceable();
            CQVSPlaceable* serverPlaceable = server != nullptr ? server->AsQVSPlaceable() : nullptr;
            if (serverPlaceable == nullptr)
                return nullptr;
            // A placeable can be picked only if it is usable and not static. Any other one either
            // blocks the search or, when its appearance row has IgnoreStaticHitcheck set, joins
            // the ignore list for another try.
            if (placeable->m_bUsable && !serverPlaceable->m_bStatic)
                return placeable;
            int ignore = 0;
            C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                              ? g_pRules->m_p2DArrays->m_pPlaceablesTable
                              : nullptr;
            if (table == nullptr ||
                !table->GetINTEntry(placeable->m_nAppearance, CQelString("IgnoreStaticHitcheck"), &ignore) ||
                ignore == 0)
                return nullptr;
            AddObjectToHitcheckIgnoreList(placeable->m_idSelf);
            continue;
        }
        // A trigger that is not a trap can always be picked, a trap only while its current
        // animation is 10144.
        if (CQVCTrigger* trigger = object->AsQVCTrigger())
            return !trigger->m_bTrap || trigger->GetCurrentAnimation() == 10144 ? trigger : nullptr;
        if (CQVCDoor* door = object->AsQVCDoor()) {
            const uint16_t animation = door->GetCurrentAnimation();
            // Static doors and doors in animation 10050 or 10051 are not offered, and the search
            // stops at them instead of looking through.
            return door->m_bStatic || animation == 10050 || animation == 10051 ? nullptr : door;
        }
        if (CQVCCreature* creature = object->AsQVCCreature()) {
            // A creature that has a corpse object stands in for it, so the player picks the
            // corpse. The result is null if that id no longer resolves.
            if (creature->m_oidCorpse != kInputNoObject)
                return ClientObjectOf(m_pGameObjectArray, creature->m_oidCorpse);
            CQVSCreature* server = creature->GetServerCreature();
            // Being down does not rule a creature out by itself; it is refused only if the area
            // also lists it as a corpse. A party member counts as down at 0 hit points or less,
            // even when not dead.
            const int down = server == nullptr || server->GetDead() ||
                             (m_pParty != nullptr && m_pParty->IsPartyMember(creature->m_idSelf) &&
                              server->GetCurrentHitPoints(0) <= 0);
            if (down && m_pModule->m_pArea != nullptr &&
                m_pModule->m_pArea->GetIsObjectCorpse(creature->m_idSelf))
                return nullptr;
            return creature;
        }
        if (CQVCItem* item = object->AsQVCItem()) {
            // Pointing at a worn or held item picks the one who has it equipped.
            if (item->GetEquippedBy() != kInputNoObject)
                return ClientObjectOf(m_pGameObjectArray, item->GetEquippedBy());
            return item;
        }
        return object;
    }
    return nullptr;
}
