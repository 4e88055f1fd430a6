// The module camera's input each frame, the passive target around the
// party's leader, the sighted auto-pauses, the party's combat mode, the
// hostile highlights and the objects the client's hit checks ignore.
#include <algorithm>
#include <cmath>

#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCPlaceable.h"
#include "CQVCRoom.h"
#include "CQVGuiManager.h"
#include "CQVCTrigger.h"
#include "CQVCameraOnAStick.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionNode.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CWorldTimer.h"
#include "CHitInfo.h"

namespace {

// Stands for "no object" in server and client ids alike, so it can be compared without converting.
constexpr uint64_t kSelectionNoObject = 0x7F000000;
constexpr float kNearestRange = 30.0f;
constexpr float kNearestShortRange = 10.0f;
constexpr float kDeadTargetHold = 1.5f;
// Seconds an unseen target stays on the interface before another is chosen.
constexpr float kLostTargetHold = 1.0f;
constexpr float kSightedHold = 10.0f;
constexpr float kHiliteSeconds = 0.25f;
constexpr float kLookAtRange = 10.0f;
constexpr uint64_t kSelectionNoCombatMessage = 111303;

// Sets bit 31, so server id 0x12 becomes 0x80000012, and an id that already has the bit is
// unchanged. The no-object id passes through as it is; otherwise comparisons with it would fail.
uint64_t ClientForm(uint64_t serverId) {
    return serverId == kSelectionNoObject ? kSelectionNoObject : (serverId | 0x80000000ull);
}

// The server creature has fallen: dead, or at fewer than 1 hit point when
// it falls at zero.
int HasFallen(CQVSCreature* server) {
    // No server creature counts as not fallen. A party member below 1 hit point counts as fallen
    // even while GetDead still says no.
    if (server == nullptr)
        return 0;
    if (server->GetDead())
        return 1;
    return server->m_bPartyMember && server->GetCurrentHitPoints(0) < 1;
}

// A server object of the client id that is not dead.
int IsLiveServerObject(uint64_t serverId) {
    // No id, no server and an id the server does not find all count as not live.
    if (serverId == kSelectionNoObject)
        return 0;
    CServerQelApp* server = CClientQelAppInternal::Server();
    if (server == nullptr)
        return 0;
    CGameObject* found = server->GetGameObject(serverId);
    CQVSObject* object = found != nullptr ? found->AsQVSObject() : nullptr;
    return object != nullptr && !object->GetDead();
}

// The target of the creature's first queued attack action; none.
uint64_t QueuedAttackTarget(CQVSCreature* creature) {
    constexpr uint32_t kActionPhysicalAttacks = 12;
    CQelLinkedList<CQVSObjectActionNode>& queue = creature->m_lQueuedActions;
    // Walks from the head, so the earliest queued attack wins. The parameter count is checked
    // because the target is read from the second parameter.
    for (CQelLinkedListNode* pos = queue.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        const CQVSObjectActionNode* node = queue.GetAtPos(pos);
        if (node != nullptr && node->m_nActionId == kActionPhysicalAttacks && node->m_nNumParams > 1)
            return static_cast<uint64_t>(node->m_pParameter[1]);
    }
    return kSelectionNoObject;
}

}  // namespace

int CreatureCombatModeBit(const CQVCCreature* creature) {
    return creature->m_nFlags & 1;
}

// Always changes the creature; the client's own mode, with its camera and interface, follows only
// for the player's creature. Calling CQVCCreature::SetCombatMode alone would skip that second
// step.
void SetCreatureCombatMode(CClientQelAppInternal* client, CQVCCreature* creature, int on) {
    creature->SetCombatMode(on);
    // The creature tells the client when it is the server's player creature;
    // the client's own controlled creature counts as well.
    if (client->IsPlayerCreature(creature))
        client->SetCombatMode(on);
}

// Folds each way of failing into null: the no-object id, no table, a failed lookup, an empty
// result and an object that is not a client object. Callers need a single test.
CQVCObject* ClientObjectOf(CGameObjectArray* table, uint64_t id) {
    CGameObject* object = nullptr;
    if (id == kSelectionNoObject || table == nullptr ||
        table->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return nullptr;
    return object->AsQVCObject();
}

// ---- Camera ----

int CClientQelAppInternal::ScreenEdges(int x, int y, int width, int height, int padConnected) {
    // The margin is a thousandth of the screen but at least 2 pixels. A width of 1920 gives 1,
    // raised to 2, so x up to 2 is the left edge and x from 1918 the right. The result combines 1
    // left, 2 right, 4 top and 8 bottom.
    const int mx = std::max(2, static_cast<int>(static_cast<float>(width) * 0.001f));
    const int my = std::max(2, static_cast<int>(static_cast<float>(height) * 0.001f));
    int edges = 0;
    if (x <= mx)
        edges |= 1;
    if (x >= width - mx)
        edges |= 2;
    // With a pad connected, the top and bottom edges are not reported.
    if (!padConnected) {
        if (y <= my)
            edges |= 4;
        if (y >= height - my)
            edges |= 8;
    }
    return edges;
}

void CClientQelAppInternal::UpdateCamera(float dt) {
    CQVCModule* module = m_pModule;
    if (module == nullptr)
        return;
    // The timer's difference is divided by 1,000,000 to get seconds; without a timer the frame
    // time serves. Only the final UpdateGameCamera call uses this value, while turning runs on dt.
    const float cameraTime =
        m_pPauseTimer != nullptr
            ? static_cast<float>(static_cast<int32_t>(m_pPauseTimer->GetSnapshotTimeDifference())) /
                  1000000.0f
            : dt;
    const CClientOptions& options = m_cOptions;
    const int reverseY = options.GetGameplayFlag(CClientOptions::GAMEPLAY_REVERSE_INGAME_Y);
    float dx = 0.0f, dy = 0.0f;
    float turn = 0.0f;
    float rx = 0.0f, ry = 0.0f;
    if (m_bCaptureEventPlayBack) {
        // The recorded turn and mouse movement of the frame, used once.
        turn = m_fReplayedCameraInput[0];
        dx = m_fReplayedCameraInput[1];
        dy = m_fReplayedCameraInput[2];
        m_fReplayedCameraInput[0] = m_fReplayedCameraInput[1] = m_fReplayedCameraInput[2] = 0.0f;
    } else if (g_pQelInput != nullptr) {
        g_pQelInput->GetMouseDelta(&dx, &dy);
        turn = std::fmax(-1.0f, std::fmin(1.0f, g_pQelInput->PollInput(284, m_nInputClass)));
        g_pQelInput->GetJoystickRStick(&rx, &ry);
    }
    // A right stick that is off centre replaces the turn read before it; the two are not added.
    rx = std::fmax(rx, -1.0f);
    if (rx != 0.0f)
        turn = rx;
    // Captured before the reversed Y is applied. Replayed input runs through the same negation
    // below, so capturing afterwards would flip it twice.
    CaptureCameraInput(turn, dx, dy);
    if (reverseY)
        dy = -dy;
    // The view turns at an edge only where the input put the pointer: before
    // its first motion the position is the corner's default, not the
    // pointer's, however the window's pointer lies.
    int edges = 0;
    if (m_nMouseAxesKnown == 3 && IsCursorCurrentlyVisible() && IsCursorInsideWindow() && m_pGuiManager != nullptr)
        edges = ScreenEdges(m_nMouseX, m_nMouseY, m_pGuiManager->m_nScreenWidth,
                            m_pGuiManager->m_nScreenHeight, IsJoystickConnected());
    const int left = edges & 1, right = edges & 2, top = edges & 4, bottom = edges & 8;
    module->AcclTiltCamera(ry * (reverseY ? 1.0f : -1.0f));
    // The option sets the default and the toggle inverts it: with both on, or both off, mouse look
    // is off.
    int mouseLook = g_bMouseCameraRotateToggle ? 1 : 0;
    if (options.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK))
        mouseLook = !mouseLook;
    const int freeLook = options.m_nCameraMode == QV_CAMERA_MODE_FREELOOK;
    // One source moves the view per frame. A turn from keys or stick comes first, then the screen
    // edges, then the mouse; edges count only when neither mouse look nor free look is on.
    if (turn != 0.0f) {
        module->AcclTurnCamera(turn, dt);
    } else if ((left || right || top || bottom) && !mouseLook && !freeLook) {
        if (left)
            module->AcclTurnCamera(-1.0f, dt);
        if (right)
            module->AcclTurnCamera(1.0f, dt);
        if (top)
            module->AcclTiltCamera(1.0f);
        if (bottom)
            module->AcclTiltCamera(-1.0f);
    } else if (mouseLook || freeLook) {
        const float sensitivity = options.GetMouseSenSetting();
        module->TurnCamera(-dx * sensitivity, dt);
        module->TiltCamera(-(sensitivity * dy / 10.0f));
    } else {
        module->TurnCamera(0.0f, dt);
    }
    // Recorded input was live when it was given, whatever the window's
    // focus is now.
    if (!m_bCaptureEventPlayBack && (g_pQelInput == nullptr || !g_pQelInput->GetActive()))
        module->TurnCamera(0.0f, 0.0f);
    if (COzmCamera* camera = module->Camera()) {
        // The hit boxes grow with the camera's distance: 15 gives 0.2 and 30 gives 0.4, so far
        // objects stay pickable.
        const float expansion = camera->GetDist() * 0.2f / 15.0f;
        g_HitCheckBoxExpansion = Vector(expansion, expansion, expansion);
    }
    UpdateGameCamera(cameraTime);
}

void CClientQelAppInternal::UpdateRoom(const Vector& position) {
    if (m_pModule == nullptr || m_pModule->m_pArea == nullptr)
        return;
    CQVCArea* area = m_pModule->m_pArea;
    COzmScene* scene = area->m_pScene;
    if (scene == nullptr || scene->GetIgnoreVisibilityGraph())
        return;
    // A position in no room leaves the previous room current, with its sound environment and
    // ambient scale.
    const int index = area->GetRoomIndex(position, 0);
    if (index < 0)
        return;
    scene->SetCurrentRoom(index);
    if (CQVCRoom* room = area->GetRoom(index); room != nullptr && g_pQelSound != nullptr) {
        g_pQelSound->SetDesiredEnvironment(room->m_nEnvAudio);
        g_pQelSound->SetDesiredAmbientScale(room->m_fAmbientScale);
    }
}

// ---- Targets ----

void CClientQelAppInternal::SetLastTarget(uint64_t id, int explicitChoice) {
    // A new id clears the look-at flag and takes the low bit from explicitChoice; the same id
    // again only clears the flag. The comparison needs the old id, so the field is written last.
    if (id != m_oidLastTarget)
        m_nFrameFlags = static_cast<uint8_t>((m_nFrameFlags & ~kFrameLookAtTarget) | (explicitChoice & 1));
    else
        m_nFrameFlags = static_cast<uint8_t>(m_nFrameFlags & ~kFrameLookAtTarget);
    m_oidLastTarget = id;
}

// Answers the first entry in list order, not the nearest by measure. The attack targets are server
// ids, hence the comparison with the id of the leader's server creature. An attack that is only
// attempted counts too.
CQVCObject* CClientQelAppInternal::ListedAttackerOf(CQVCCreature* leader) {
    CQVSCreature* leaderServer = leader != nullptr ? leader->GetServerCreature() : nullptr;
    if (leaderServer == nullptr)
        return nullptr;
    const uint64_t leaderId = leaderServer->m_idSelf;
    for (int i = 0; i < m_aPassiveSelection.m_nCount; ++i) {
        CQVCObject* object = ClientObjectOf(m_pGameObjectArray, m_aPassiveSelection[i].m_oidObject);
        CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr;
        CQVSCreature* server = creature != nullptr ? creature->GetServerCreature() : nullptr;
        if (server == nullptr || !object->IsHostile() || HasFallen(server))
            continue;
        if ((server->m_oidAttackTarget == leaderId || server->m_oidAttemptedAttackTarget == leaderId) &&
            IsPassiveEntryVisible(m_aPassiveSelection[i]))
            return object;
    }
    return nullptr;
}

// Refuses the no-object id up front, so "no target" is not mistaken for an entry; -1 means not
// listed.
int CClientQelAppInternal::FindPassiveEntry(uint64_t id) const {
    if (id == kSelectionNoObject)
        return -1;
    for (int i = 0; i < m_aPassiveSelection.m_nCount; ++i)
        if (m_aPassiveSelection[i].m_oidObject == id)
            return i;
    return -1;
}

int CClientQelAppInternal::IsPassiveEntryVisible(CNearestStruct& entry) {
    // 255 means not yet asked. The first question runs the leader's CanSee and stores 0 or 1, so
    // an entry costs one sight check per gathering. A missing leader or object is stored as not
    // visible.
    if (entry.m_nVisible == 255) {
        CQVCCreature* leader = m_pParty != nullptr ? m_pParty->GetPlayerCharacter() : nullptr;
        CQVCObject* object = ClientObjectOf(m_pGameObjectArray, entry.m_oidObject);
        entry.m_nVisible = leader != nullptr && object != nullptr && leader->CanSee(object) ? 1 : 0;
    }
    return entry.m_nVisible != 0;
}

// Null clears the interface target and the leader's gaze. With look at 0 only the interface
// changes; the gaze, camera and highlight stay as they are. The last argument is ignored.
void CClientQelAppInternal::ShowObject(CQVCObject* object, int look, int lockCamera, int) {
    CQVCCreature* leader = m_pParty != nullptr ? m_pParty->GetPlayerCharacter() : nullptr;
    if (object == nullptr) {
        if (m_pInGameGui != nullptr)
            m_pInGameGui->SetMainInterfaceTarget(kSelectionNoObject, 0);
        if (leader != nullptr)
            leader->LookAt(kSelectionNoObject, kLookAtRange);
        return;
    }
    if (m_pInGameGui != nullptr)
        m_pInGameGui->SetMainInterfaceTarget(object->m_idSelf, 0);
    if (!look)
        return;
    if (leader != nullptr)
        leader->LookAt(object->m_idSelf, kLookAtRange);
    // Combat aims the follow camera at the target even when the caller did not ask for a lock.
    if ((lockCamera || m_bCombatMode) && m_pModule != nullptr)
        if (CQVCameraOnAStick* follow = m_pModule->FollowCamera())
            follow->SetLookAtTarget(object);
    CQVCCreature* creature = object->AsQVCCreature();
    if (m_bCombatMode && creature != nullptr && creature->IsHostile()) {
        creature->Hilite(Vector(0.74f, 0.11f, 0.0f), 0, 1);
        // A creature already in the list gets its time renewed instead of a second entry, so it
        // keeps one timer and is unhighlighted once.
        for (int i = 0; i < m_aHostileHilites.m_nCount; ++i) {
            if (m_aHostileHilites[i].m_oidCreature == object->m_idSelf) {
                m_aHostileHilites[i].m_fSeconds = kHiliteSeconds;
                return;
            }
        }
        m_aHostileHilites.Add(CHostileHilite{object->m_idSelf, kHiliteSeconds});
    }
}

void CClientQelAppInternal::UpdateHostileHilite(float seconds) {
    // Runs backwards because entries are deleted on the way. A highlight that ShowObject does not
    // renew ends after a quarter of a second; if the creature is gone, only the entry is dropped.
    for (int i = m_aHostileHilites.m_nCount - 1; i >= 0; --i) {
        m_aHostileHilites[i].m_fSeconds -= seconds;
        if (m_aHostileHilites[i].m_fSeconds > 0.0f)
            continue;
        if (CQVCObject* object = ClientObjectOf(m_pGameObjectArray, m_aHostileHilites[i].m_oidCreature))
            object->UnHilite(0);
        m_aHostileHilites.DelIndex(i);
    }
}

void CClientQelAppInternal::DoPassiveSelection(float dt) {
    CQVCCreature* leader = m_pParty != nullptr ? m_pParty->GetPlayerCharacter() : nullptr;
    CQVSCreature* leaderServer = leader != nullptr ? leader->GetServerCreature() : nullptr;
    // Both lists hold server ids. Without a leader on the server they stay empty, and
    // SelectFromNearest then empties the selection and clears the target.
    CQelArrayList<uint64_t> ahead, around;
    if (leaderServer != nullptr)
        leaderServer->GetNearestObjects(kNearestRange, kNearestShortRange, ahead, around);
    SelectFromNearest(leaderServer != nullptr, ahead, around, dt);
}

// Rebuilds the nearby list on each call, then settles on one target in a fixed order: a new
// sighting or a fallen foe still held, the player's pick, an attacker of the leader, and at last
// what lies ahead. The steps hand on through shown, keepLast and lockLast; once shown is set, step
// 7 is skipped.
void CClientQelAppInternal::SelectFromNearest(int haveLeader, const CQelArrayList<uint64_t>& ahead,
                                              const CQelArrayList<uint64_t>& around, float dt) {
    CQVCCreature* leader = m_pParty != nullptr ? m_pParty->GetPlayerCharacter() : nullptr;
    CQVCObject* shown = nullptr;
    if (haveLeader && leader != nullptr) {
        // 1. Gather.
        m_aPassiveSelection.SetSize(0);
        for (int i = 0; i < around.m_nCount; ++i) {
            // The stored bit is the parity of how often the id occurs in ahead: 1 for once, 0 for
            // none or twice. Only ids from around become entries, so something listed in ahead
            // alone cannot be chosen later.
            int occurrences = 0;
            for (int j = 0; j < ahead.m_nCount; ++j)
                occurrences += ahead[j] == around[i];
            m_aPassiveSelection.Add(
                CNearestStruct{ClientForm(around[i]), 255, static_cast<uint8_t>(occurrences & 1)});
        }
        // 2. Danger.
        int hostileCreature = 0, hostileTrigger = 0;
        // Stops at the first hostile creature. A hostile trigger that comes after it in the list
        // is therefore not noted here.
        for (int i = 0; i < m_aPassiveSelection.m_nCount && !hostileCreature; ++i) {
            CQVCObject* object = ClientObjectOf(m_pGameObjectArray, m_aPassiveSelection[i].m_oidObject);
            if (object == nullptr || !object->IsHostile())
                continue;
            if (object->AsQVCCreature() != nullptr)
                hostileCreature = 1;
            else if (object->AsQVCTrigger() != nullptr)
                hostileTrigger = 1;
        }
        const int lastListed = FindPassiveEntry(m_oidLastTarget) >= 0;
        CQVCObject* last = ClientObjectOf(m_pGameObjectArray, m_oidLastTarget);
        // 3. Target changing.
        int preferHostile = 0;
        // keepLast sends the old target to step 6, and lockLast also turns the gaze and camera to
        // it. preferHostile matters only in combat mode, in step 7.
        int keepLast = 0, lockLast = 0;
        if (!hostileCreature) {
            m_fTargetChangingTimer = 0.0f;
        } else if (!m_bCombatMode || lastListed) {
            m_fTargetChangingTimer = 0.0f;
            preferHostile = 1;
        } else {
            preferHostile = 1;
            CQVCCreature* lastCreature = last != nullptr ? last->AsQVCCreature() : nullptr;
            const int fallen = lastCreature != nullptr && HasFallen(lastCreature->GetServerCreature());
            // Reached in combat when the last target has left the list. If it has fallen, it is
            // held for 1.5 seconds: with steps of 0.5 the timer reads 1.0, then 0.5, then 0, and
            // on that last step a new target may be chosen. Meanwhile UpdateCombatMode keeps the
            // leader in combat.
            if (m_fTargetChangingTimer <= 0.0f) {
                if (fallen) {
                    m_fTargetChangingTimer = kDeadTargetHold;
                    keepLast = 1;
                }
            } else {
                m_fTargetChangingTimer -= dt;
                if (m_fTargetChangingTimer > 0.0f)
                    keepLast = fallen;
                else
                    m_fTargetChangingTimer = 0.0f;
            }
        }
        // 4. Sightings.
        int enemySeen = 0, mineSeen = 0;
        if (hostileCreature || hostileTrigger) {
            CServerQelApp* server = Server();
            // While the game is paused or an auto-pause is due, no sighting is recorded, so foes
            // in view cannot trigger another one.
            const int paused = server != nullptr && server->GetPauseState(2);
            const int pending = m_fPendingAutoPauseCountdown > 0.0f;
            for (int i = 0; i < m_aPassiveSelection.m_nCount; ++i) {
                // Ends early once each kind of danger found in step 2 has been seen.
                if ((enemySeen || !hostileCreature) && (mineSeen || !hostileTrigger))
                    break;
                CQVCObject* object = ClientObjectOf(m_pGameObjectArray, m_aPassiveSelection[i].m_oidObject);
                if (object == nullptr || !object->IsHostile() ||
                    !IsPassiveEntryVisible(m_aPassiveSelection[i]))
                    continue;
                if (paused || pending)
                    continue;
                CQVCTrigger* trigger = object->AsQVCTrigger();
                const int mine = trigger != nullptr && trigger->m_bTrap;
                if (mine) {
                    mineSeen = 1;
                    // A mine that is already known still sets mineSeen, which refills the hold in
                    // step 5, but it raises no new pause and does not take over the target.
                    if (m_bMineSighted)
                        continue;
                    if (m_cOptions.GetFeedbackFlag(CClientOptions::AUTOPAUSE_MINE_SIGHTED) && !m_bCombatMode)
                        SetAutoPaused(1, 11);
                } else {
                    enemySeen = 1;
                    if (m_bEnemySighted)
                        continue;
                    ShowTutorialWindow(21, kSelectionNoObject, kSelectionNoObject, 0);
                    if (m_cOptions.GetFeedbackFlag(CClientOptions::AUTOPAUSE_ENEMY_SIGHTED) && !m_bCombatMode)
                        SetAutoPaused(1, 1);
                }
                // A fresh sighting takes the target, locks the camera on it and ends the loop, so
                // one call announces at most one.
                SetLastTarget(object->m_idSelf, 0);
                last = object;
                keepLast = 1;
                lockLast = 1;
                break;
            }
        }
        // 5. Sighted flags.
        if (!m_bEnemySighted || enemySeen) {
            // Seeing a foe refills the hold to 10 seconds; without one it runs down, and the flag
            // drops on the call after it has gone below zero. A foe that steps out of sight for 3
            // seconds is thus not announced again.
            m_bEnemySighted = enemySeen;
            m_fEnemySightedHold = kSightedHold;
        } else if (m_fEnemySightedHold < 0.0f) {
            m_bEnemySighted = 0;
        } else {
            m_fEnemySightedHold -= dt;
        }
        if (!m_bMineSighted || mineSeen) {
            m_bMineSighted = mineSeen;
            m_fMineSightedHold = kSightedHold;
        } else if (m_fMineSightedHold < 0.0f) {
            m_bMineSighted = 0;
        } else {
            m_fMineSightedHold -= dt;
        }
        // 6. Keep showing the last target.
        if (keepLast && last != nullptr) {
            // A kept target may no longer be listed, as a fallen one is here; then the leader is
            // asked directly and the answer is not stored.
            const int index = FindPassiveEntry(last->m_idSelf);
            int visible;
            if (index >= 0) {
                visible = IsPassiveEntryVisible(m_aPassiveSelection[index]);
            } else {
                visible = leader->CanSee(last);
            }
            const int look = lockLast || (m_nFrameFlags & kFrameLookAtTarget) != 0;
            if (visible) {
                m_fTargetLostTimer = 0.0f;
                ShowObject(last, look, lockLast, 0);
                shown = last;
            } else {
                // For under a second an unseen target stays on the interface without gaze or
                // camera. With steps of 0.25 it shows at 0.25, 0.5 and 0.75; at 1.0 the timer
                // resets and step 7 chooses anew.
                m_fTargetLostTimer += dt;
                if (m_fTargetLostTimer < kLostTargetHold) {
                    ShowObject(last, 0, 0, 0);
                    shown = last;
                } else {
                    m_fTargetLostTimer = 0.0f;
                }
            }
        }
        // 7. A new target. The player's own pick stays while it is around
        // and in sight; else a foe that strikes the leader is shown, so that
        // the target does not leave him for what the leader faces.
        if (shown == nullptr) {
            CQVCObject* choice = nullptr;
            const int lastIndex = FindPassiveEntry(m_oidLastTarget);
            // The last target counts as the player's own pick only while it equals
            // m_oidChosenTarget, which SelectNearestObject sets.
            if (lastIndex >= 0 && m_oidLastTarget == m_oidChosenTarget &&
                IsPassiveEntryVisible(m_aPassiveSelection[lastIndex]))
                choice = ClientObjectOf(m_pGameObjectArray, m_oidLastTarget);
            if (choice == nullptr && hostileCreature)
                choice = ListedAttackerOf(leader);
            // Called three ways: (1, 1) finds a visible hostile, (1, 0) something not hostile
            // without a sight check, and (0, 0) anything visible. Order follows ahead, and objects
            // missing from the gathered list are passed over.
            auto aheadVisible = [&](int hostile, int wantHostile) -> CQVCObject* {
                for (int i = 0; i < ahead.m_nCount; ++i) {
                    const int index = FindPassiveEntry(ClientForm(ahead[i]));
                    CQVCObject* object = ClientObjectOf(m_pGameObjectArray, ClientForm(ahead[i]));
                    if (object == nullptr || index < 0)
                        continue;
                    if (hostile && (object->IsHostile() != 0) != (wantHostile != 0))
                        continue;
                    if (wantHostile || !hostile)
                        if (!IsPassiveEntryVisible(m_aPassiveSelection[index]))
                            continue;
                    return object;
                }
                return nullptr;
            };
            if (choice == nullptr && preferHostile && m_bCombatMode) {
                // In combat a hostile ahead goes first, then a visible one anywhere around, and
                // only then something ahead that is not hostile.
                choice = aheadVisible(1, 1);
                for (int i = 0; choice == nullptr && i < m_aPassiveSelection.m_nCount; ++i) {
                    CQVCObject* object =
                        ClientObjectOf(m_pGameObjectArray, m_aPassiveSelection[i].m_oidObject);
                    if (object != nullptr && object->IsHostile() &&
                        IsPassiveEntryVisible(m_aPassiveSelection[i]))
                        choice = object;
                }
                if (choice == nullptr)
                    choice = aheadVisible(1, 0);
            } else if (choice == nullptr) {
                // A target the player chose stays while it is around and in
                // sight; walking away lets it go (the input step clears it).
                if (lastIndex >= 0 && IsPassiveEntryVisible(m_aPassiveSelection[lastIndex]))
                    choice = ClientObjectOf(m_pGameObjectArray, m_oidLastTarget);
                if (choice == nullptr)
                    choice = aheadVisible(0, 0);
            }
            if (choice != nullptr) {
                // Passed as not explicit, and m_oidChosenTarget is left alone, so an automatic
                // choice does not become the player's pick.
                SetLastTarget(choice->m_idSelf, 0);
                ShowObject(choice, 1, 0, 0);
                shown = choice;
            }
        }
    } else {
        m_aPassiveSelection.SetSize(0);
    }
    // 8. Nothing shown.
    if (shown == nullptr) {
        m_oidLastTarget = kSelectionNoObject;
        ShowObject(nullptr, 0, 0, 0);
    }
    // Slot 0 gets a copy because UpdateCombatMode reads each member's target from the party, not
    // from m_oidLastTarget.
    if (m_pParty != nullptr)
        m_pParty->m_aMembers[0].m_oidLastTarget = m_oidLastTarget;
    // The flag is good for one pass: whoever wants the gaze on a kept target has to set it again.
    m_nFrameFlags = static_cast<uint8_t>(m_nFrameFlags & ~kFrameLookAtTarget);
}

// Steps through the list gathered by SelectFromNearest, pruning it on the way. Filter 2 keeps to
// hostile creatures and 1 to what is not hostile, but either applies only if a visible hostile
// creature is around; otherwise anything visible will do.
void CClientQelAppInternal::SelectNearestObject(int backwards, uint8_t filter) {
    ShowTutorialWindow(8, kSelectionNoObject, kSelectionNoObject, 0);
    if (m_aPassiveSelection.m_nCount == 0)
        return;
    auto isHostileCreature = [](CQVCObject* object) {
        return object->AsQVCCreature() != nullptr && object->IsHostile();
    };
    uint8_t mode = 0;
    if (filter != 0) {
        // Runs from the end so that deleting does not disturb the entries still to come. It stops
        // at the first hostile creature found; earlier entries are checked by the loop below
        // instead.
        for (int i = m_aPassiveSelection.m_nCount - 1; i >= 0; --i) {
            CQVCObject* object = ClientObjectOf(m_pGameObjectArray, m_aPassiveSelection[i].m_oidObject);
            if (object == nullptr || !IsPassiveEntryVisible(m_aPassiveSelection[i])) {
                m_aPassiveSelection.DelIndex(i);
                continue;
            }
            if (isHostileCreature(object)) {
                mode = filter;
                break;
            }
        }
        if (m_aPassiveSelection.m_nCount == 0) {
            SetLastTarget(kSelectionNoObject, 0);
            ShowObject(nullptr, 1, 0, 0);
            return;
        }
    }
    const int count = m_aPassiveSelection.m_nCount;
    const int at = FindPassiveEntry(m_oidLastTarget);
    int index;
    // Wraps at both ends: with four entries, forward from 3 leads to 0 and backwards from 0 to 3.
    // When the last target is not listed, the walk starts at the first or the last entry.
    if (at >= 0)
        index = backwards ? (at == 0 ? count - 1 : at - 1) : (at + 1 == count ? 0 : at + 1);
    else
        index = backwards ? count - 1 : 0;
    CQVCObject* selected = nullptr;
    // The bound is the count before any deletion, so the walk ends even if nothing in the list
    // fits.
    for (int visited = 0; visited < count && m_aPassiveSelection.m_nCount > 0; ++visited) {
        if (index >= m_aPassiveSelection.m_nCount)
            index = backwards ? m_aPassiveSelection.m_nCount - 1 : 0;
        CNearestStruct& entry = m_aPassiveSelection[index];
        CQVCObject* object = ClientObjectOf(m_pGameObjectArray, entry.m_oidObject);
        int remove = object == nullptr;
        int skip = 0;
        if (!remove) {
            // The filter comes before the sight check: an entry of the wrong kind is skipped but
            // stays listed, while one that fits but cannot be seen is removed.
            if ((mode == 2 && !isHostileCreature(object)) || (mode == 1 && object->IsHostile()))
                skip = 1;
            else if (!IsPassiveEntryVisible(entry))
                remove = 1;
        }
        if (!remove && !skip) {
            selected = object;
            break;
        }
        if (remove) {
            m_aPassiveSelection.DelIndex(index);
            // Forward, the next entry slid into this place.
            if (backwards)
                index = index == 0 ? m_aPassiveSelection.m_nCount - 1 : index - 1;
            else if (index >= m_aPassiveSelection.m_nCount)
                index = 0;
        } else {
            const int n = m_aPassiveSelection.m_nCount;
            index = backwards ? (index == 0 ? n - 1 : index - 1) : (index + 1 == n ? 0 : index + 1);
        }
    }
    // Recording the pick here is what lets step 7 of SelectFromNearest hold on to it. If nothing
    // fits but entries remain, the last target stays as it was.
    if (selected != nullptr) {
        m_oidChosenTarget = selected->m_idSelf;
        SetLastTarget(selected->m_idSelf, 1);
        ShowObject(selected, 1, 1, 0);
    } else if (m_aPassiveSelection.m_nCount == 0) {
        SetLastTarget(kSelectionNoObject, 0);
        ShowObject(nullptr, 1, 0, 0);
    }
}

// ---- Combat mode ----

void CClientQelAppInternal::SetCombatMode(int on) {
    // The timer is reset even when combat is already off. Everything after the comparison runs
    // only on a real change, so repeated calls do not rebuild the interface or reset the camera.
    if (!on)
        m_nAttackMashTimer = 0;
    if ((on != 0) == (m_bCombatMode != 0))
        return;
    m_bCombatMode = on != 0;
    if (m_pInGameGui != nullptr)
        m_pInGameGui->RePopulateMainInterface();
    if (m_pModule != nullptr) {
        if (on)
            m_pModule->SetCombatCamera();
        else
            m_pModule->RestoreCamera();
    }
}

// For each member, combat goes on while one reason to keep it holds and starts when a live target
// is under attack. The reasons are tried in turn until one holds. At the end the player's combat
// message is refreshed.
void CClientQelAppInternal::UpdateCombatMode() {
    if (m_pParty == nullptr)
        return;
    CServerQelApp* server = Server();
    auto serverObject = [server](uint64_t serverId) -> CQVSObject* {
        if (server == nullptr || serverId == kSelectionNoObject)
            return nullptr;
        CGameObject* object = server->GetGameObject(serverId);
        return object != nullptr ? object->AsQVSObject() : nullptr;
    };
    for (int slot = 0; slot < m_pParty->GetNumMembers() && slot < CQVParty::kMaxMembers; ++slot) {
        CQVCObject* memberObject = ClientObjectOf(m_pGameObjectArray, m_pParty->GetCharacter(slot));
        CQVCCreature* member = memberObject != nullptr ? memberObject->AsQVCCreature() : nullptr;
        if (member == nullptr)
            continue;
        CQVSCreature* memberServer = member->GetServerCreature();
        const int memberMode = CreatureCombatModeBit(member);
        if (memberMode) {
            int keep = 0;
            if (memberServer == nullptr) {
                SetCreatureCombatMode(this, member, 0);
                continue;
            }
            // Only the leader's slot is tied to the timer that SelectFromNearest runs for a fallen
            // target; without this, combat would end during the hold.
            if (slot == 0 && m_fTargetChangingTimer > 0.0f)
                keep = 1;
            CQVCObject* target =
                ClientObjectOf(m_pGameObjectArray, m_pParty->m_aMembers[slot].m_oidLastTarget);
            // A hostile creature keeps combat on, and so does a locked placeable or door. The id
            // comes from the party slot, which for the leader SelectFromNearest fills.
            if (!keep && target != nullptr) {
                if (target->AsQVCCreature() != nullptr && target->IsHostile())
                    keep = 1;
                else if (CQVSObject* targetServer = target->GetServerObject()) {
                    if (CQVSPlaceable* placeable = targetServer->AsQVSPlaceable();
                        placeable && placeable->m_bLocked)
                        keep = 1;
                    if (CQVSDoor* door = targetServer->AsQVSDoor(); door && door->m_bLocked)
                        keep = 1;
                }
            }
            // These three are server ids and often name the same object; each is looked up only if
            // it differs from the ones tried before it.
            const uint64_t attack = memberServer->m_oidAttemptedAttackTarget;
            const uint64_t power = memberServer->m_oidAttemptedSpellTarget;
            const uint64_t queued = QueuedAttackTarget(memberServer);
            if (!keep && attack != kSelectionNoObject) {
                CQVSObject* object = serverObject(attack);
                keep = object != nullptr && !object->GetDead();
            }
            if (!keep && power != kSelectionNoObject && power != attack) {
                CQVSObject* object = serverObject(power);
                keep = object != nullptr && !object->GetDead();
            }
            if (!keep && queued != kSelectionNoObject && queued != attack && queued != power) {
                CQVSObject* object = serverObject(queued);
                if (object != nullptr && !object->GetDead()) {
                    // A creature target keeps combat only while its twin is
                    // hostile; anything else keeps it.
                    CQVSCreature* creature = object->AsQVSCreature();
                    CQVCObject* twin = creature != nullptr
                                           ? ClientObjectOf(m_pGameObjectArray, ClientForm(queued))
                                           : nullptr;
                    keep = creature == nullptr || twin == nullptr || twin->IsHostile();
                }
            }
            if (!keep) {
                // A hold below zero makes the next SelectFromNearest drop the sighted flag unless
                // a foe is seen in that same call. The next foe then counts as a new sighting and
                // may pause the game.
                m_fEnemySightedHold = -1.0f;
                SetCreatureCombatMode(this, member, 0);
            }
        } else if (memberServer != nullptr) {
            // A power aimed at the member itself does not start combat. One aimed at the attack
            // target is not looked up twice.
            const uint64_t attack = memberServer->m_oidAttemptedAttackTarget;
            const uint64_t power = memberServer->m_oidAttemptedSpellTarget;
            if (IsLiveServerObject(attack) ||
                (power != kSelectionNoObject && power != memberServer->m_idSelf && power != attack &&
                 IsLiveServerObject(power)))
                SetCreatureCombatMode(this, member, 1);
        }
    }
    CQVCCreature* player = GetPlayerCreature();
    if (player != nullptr && CreatureCombatModeBit(player)) {
        // A creature outside the party has a negative index and shows no message; the range test
        // has to come before the array is read.
        const int slot = m_pParty->GetIndex(player->m_idSelf);
        if (slot >= 0 && m_pInGameGui != nullptr &&
            m_pParty->m_aMembers[slot].m_nCombatMessage != kSelectionNoCombatMessage)
            m_pInGameGui->SetCombatMessage(
                static_cast<uint32_t>(m_pParty->m_aMembers[slot].m_nCombatMessage));
    }
}

// ---- Hit-check ignore list ----

void CClientQelAppInternal::AddObjectToHitcheckIgnoreList(uint64_t id) {
    // Ids are stored, not pointers, so an object that disappears before the list is used is simply
    // not found by SetHitcheckIgnoreList.
    m_aHitcheckIgnoreList.AddUnique(id);
}

void CClientQelAppInternal::EmptyHitcheckIgnoreList() {
    m_aHitcheckIgnoreList.SetSize(0);
}

namespace {

// GetModel may have nothing for a part, so the null test sits here once and callers pass its
// result straight on.
void AddModel(COzmObject* model, List<COzmObject*>& out) {
    if (model != nullptr)
        out.Add(model);
}

CQVCObject* EquippedItem(CGameObjectArray* table, CQVCCreature* creature, uint32_t slot) {
    return ClientObjectOf(table, creature->GetEquippedItemID(slot));
}

}  // namespace

// Appends to the caller's list without clearing it. Objects that are not creatures give one model;
// creatures add their head, head item and the items in slots 0x10 and 0x20.
void CClientQelAppInternal::SetHitcheckIgnoreList(List<COzmObject*>& out) {
    for (int i = 0; i < m_aHitcheckIgnoreList.m_nCount; ++i) {
        CQVCObject* object = ClientObjectOf(m_pGameObjectArray, m_aHitcheckIgnoreList[i]);
        if (object == nullptr)
            continue;
        AddModel(object->GetModel(255, 1), out);
        CQVCCreature* creature = object->AsQVCCreature();
        if (creature == nullptr)
            continue;
        // The item the appearance wears on the head (a helmet) and the head.
        CQVCObject* headItem = ClientObjectOf(m_pGameObjectArray, creature->m_cAppearanceInfo.m_oidHeadItem);
        COzmObject* headItemModel = headItem != nullptr ? headItem->GetModel(255, 1) : nullptr;
        AddModel(headItemModel, out);
        AddModel(creature->GetModel(254, 1), out);
        AddModel(headItem != nullptr ? headItemModel : creature->GetModel(254, 1), out);
        for (uint32_t slot : {0x10u, 0x20u})
            if (CQVCObject* item = EquippedItem(m_pGameObjectArray, creature, slot))
                AddModel(item->GetModel(255, 1), out);
    }
}

// Handles one id at once and does not store it in m_aHitcheckIgnoreList. Items give up to five
// parts, creatures their body, head and equipment, and other objects a single model.
void CClientQelAppInternal::AddObjectModelDirectlyToIgnoreList(uint64_t id, List<COzmObject*>& out) {
    CQVCObject* object = ClientObjectOf(m_pGameObjectArray, id);
    if (object == nullptr)
        return;
    auto itemParts = [&out](CQVCObject* item) {
        // Asks for parts 255 down to 251; AddModel drops those the item lacks.
        for (int part = 255; part >= 251; --part)
            AddModel(item->GetModel(static_cast<uint8_t>(part), 1), out);
    };
    if (object->AsQVCItem() != nullptr) {
        itemParts(object);
    } else if (CQVCCreature* creature = object->AsQVCCreature()) {
        AddModel(creature->GetModel(255, 1), out);
        AddModel(creature->GetModel(254, 1), out);
        if (CQVCObject* item = EquippedItem(m_pGameObjectArray, creature, 0x1))
            AddModel(item->GetModel(255, 1), out);
        // Items in these two slots are added with all five parts, while SetHitcheckIgnoreList
        // takes only part 255 of them.
        for (uint32_t slot : {0x10u, 0x20u})
            if (CQVCObject* item = EquippedItem(m_pGameObjectArray, creature, slot))
                itemParts(item);
    } else {
        AddModel(object->GetModel(255, 1), out);
    }
}
