// The game's actions for input events, and the input class that chooses
// which bindings the input layer reports.
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVGlobalVariableTable.h"
#include "COzmCamera.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCMiniGameModels.h"
#include "CQVMiniGame.h"
#include "CQVMiniPlayer.h"
#include "CQVCameraOnAStick.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQVSCreature.h"
#include "CQelInput.h"
#include "CServerQelApp.h"
#include "CQVReentrantServerStats.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"
#include "WinEventTranslation.h"

namespace {

// This id means "no object" throughout the code below: it marks that no player change is pending,
// that nothing is targeted, and it is passed to the interface to drop its target.
constexpr uint64_t kInputEventsNoObject = 0x7F000000;
constexpr int kGuiSoundClick = 6;
constexpr uint32_t kQuickLoadCoolDownMs = 1000;
constexpr int kEventQuickLoad = 263;
constexpr uint8_t kTutorialPause = 6;
constexpr uint8_t kTutorialMenu = 7;
// The menu key's word while the controlled character is down outside the
// death sequence.
constexpr uint32_t kCharacterDownMessage = 42628;
// The race scripts read this global to learn that the player quit the race
// from its pause.
const char* const kMiniGameQuitGlobal = "G_MiniGame_PlayerQuit";

}  // namespace

// Asking for the class already in force returns before anything happens, so the entry steps run on
// a change and not on a repeat. The number is stored before the switch, and a class without a
// case, such as the 4 used for free look, does no more than store it and clear the input events.
// The flag is read for class 2 alone.
void CClientQelAppInternal::SetInputClass(int inputClass, int flag) {
    if (inputClass == m_nInputClass)
        return;
    const int previous = m_nInputClass;
    m_nInputClass = inputClass;
    if (g_pQelInput != nullptr)
        g_pQelInput->ClearEvents();
    switch (inputClass) {
        case 0: {
            CServerQelApp* server = Server();
            // A change of player creature that was put off is completed here. The pending id
            // serves only as a marker; the creature comes from the server's current id, translated
            // to a client id. If the server has no creature yet, the marker stays set for the next
            // entry into class 0. This must come before GetPlayerCreature below, so that
            // SwitchMode reaches the new creature.
            if (m_oidPendingPlayerCreature != kInputEventsNoObject && server != nullptr &&
                server->GetPlayerCreatureId() != kInputEventsNoObject) {
                SetPlayerCreature(ServerToClientObjectId(server->GetPlayerCreatureId()));
                m_oidPendingPlayerCreature = kInputEventsNoObject;
            }
            CQVCCreature* player = GetPlayerCreature();
            if (player != nullptr)
                player->SwitchMode(1);
            if (m_pPlayerControl != nullptr)
                m_pPlayerControl->SetEnabled(1);
            ShowMouse(1);
            if (m_pInGameGui != nullptr) {
                m_pInGameGui->SetQVGuiStatus(4, 1);
                m_pInGameGui->m_bInGameScreen = 0;
            }
            break;
        }
        case 1: {
            CQVMiniGame* game = m_pModule != nullptr ? m_pModule->GetMiniGame() : nullptr;
            if (game == nullptr) {
                // Back to the class before, with its entry steps.
                m_nInputClass = -1;
                // The guard at the top has already ruled out a previous class of 1, so this call
                // cannot land in this case again and the recursion ends after one level. The flag
                // is 1 whatever the caller passed, so a return to class 2 may also move the GUI
                // status from 1 to 3.
                SetInputClass(previous, 1);
                return;
            }
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetMainInterfaceTarget(kInputEventsNoObject, 0);
            HideMouse(1);
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetQVGuiStatus(2, 0);
            // m_pModule needs no test here, because the game pointer was obtained through it. The
            // camera is handed over before Go starts the game.
            game->SetCamera(MiniGameModelOf(m_pModule->m_pCamera));
            game->Go();
            break;
        }
        case 2:
            // Status 3 is what HandleInputEvent takes to mean that a game screen is up. A status
            // other than 1 is left alone and the mouse is not shown from here, but m_bInGameScreen
            // is set in either case and stays set until class 0 is entered.
            if (m_pInGameGui != nullptr && m_pInGameGui->GetQVGuiStatus() == 1) {
                if (flag)
                    m_pInGameGui->SetQVGuiStatus(3, 1);
                ShowMouse(1);
            }
            if (m_pInGameGui != nullptr)
                m_pInGameGui->m_bInGameScreen = 1;
            break;
        case 3:
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetMainInterfaceTarget(kInputEventsNoObject, 0);
            break;
        default:
            break;
    }
}

// The GUI may refuse to hide. The input class then stays as it is and 0 is returned, so input does
// not go back to play while a screen is still up.
int CClientQelAppInternal::DismissInGameGUI() {
    if (m_pInGameGui == nullptr || !m_pInGameGui->HideQVInGameGui(0))
        return 0;
    SetInputClass(0, 1);
    return 1;
}

namespace {

// Undoes what event 1 does on the way into free look: the indicator, the camera and input class 4.
// It does not check that free look is on, so callers test that first.
void EndFreeLook(CClientQelAppInternal* client) {
    g_bShowIndicator = 1;
    if (client->m_pModule != nullptr)
        client->m_pModule->RestoreCamera();
    client->SetInputClass(0, 1);
}

}  // namespace

// For most events a nonzero value is a press and zero a release, while the two pointer events, 65
// and 66, carry a position. The camera mode is sampled once on entry, so freeLook still tells how
// the event began after EndFreeLook has run. The result is 1 only when a pointer event brings a
// value that differs from the stored one.
int CClientQelAppInternal::HandleInputEvent(int eventId, int value) {
    const int pressed = value != 0;
    const int freeLook = m_cOptions.m_nCameraMode == QV_CAMERA_MODE_FREELOOK;
    CGuiInGame* gui = m_pInGameGui;
    switch (eventId) {
        case 1:
        case 208: {
            CQVCCreature* player = GetPlayerCreature();
            // These tests come before the free look toggle, so in combat or after game over the
            // key neither enters free look nor leaves it.
            if (player == nullptr || player->m_bCombatState || !pressed || m_bGameOver)
                return 0;
            if (freeLook) {
                EndFreeLook(this);
                return 0;
            }
            CQVSCreature* server = player->GetServerCreature();
            // Entry is refused while the player's server creature still has queued actions or the
            // game is paused. Without a server creature, the pause alone decides.
            if ((server != nullptr && server->m_lQueuedActions.Count() != 0) || GetPausedByCombat())
                return 0;
            g_bShowIndicator = 0;
            if (m_pModule == nullptr)
                return 0;
            // With g_nHSMode at 1, the press picks the navigate camera, leaves the input class
            // alone and raises the mode to 2, so the next press takes the free look branch
            // instead. Class 4 is set only if the module accepts the free look camera.
            if (g_nHSMode == 1) {
                m_pModule->SetNavigateCamera();
                ++g_nHSMode;
            } else if (m_pParty != nullptr && m_pModule->SetFreeLookCamera(m_pParty->GetCharacter(0))) {
                SetInputClass(4, 1);
            }
            return 0;
        }
        case 2:
        case 224:
        case 253:
        case 241: {
            if (!pressed)
                return 0;
            if (freeLook)
                EndFreeLook(this);
            // The state is read before the toggle because the tutorial test below needs the old
            // one. From play, wasPaused is 0, the pause goes on and the tutorial is tried. From a
            // pause it is 1, the pause comes off, the tutorial call is skipped and the click
            // sounds. An auto-pause is cleared in both directions.
            const int wasPaused = GetPausedByCombat();
            SetPausedByCombat(!wasPaused, 4, 0);
            if (GetAutoPaused())
                SetAutoPaused(0, 0);
            // The first pause may explain itself; the click sounds when it
            // does not.
            const int explained =
                !wasPaused && ShowTutorialWindow(kTutorialPause, kInputEventsNoObject, kInputEventsNoObject, 0);
            if (!explained && m_pGuiManager != nullptr)
                m_pGuiManager->PlayGuiSound(kGuiSoundClick);
            return 0;
        }
        case 3:
        case 4:
        case 73:
        case 74:
        case 75:
        case 76:
            if (pressed && !m_bGameOver && freeLook)
                EndFreeLook(this);
            return 0;
        case 15:
        case 72:
            // Unlike the group above, these two events end free look after game over as well.
            if (pressed && freeLook)
                EndFreeLook(this);
            return 0;
        case 5:
        case 205:
        case 6:
        case 204:
            if (!pressed)
                return 0;
            // This runs before the free look test, so the personal action state is cleared even
            // when the press does nothing more than end free look.
            if (gui != nullptr)
                gui->ClearPersonalActionState();
            if (freeLook) {
                EndFreeLook(this);
                return 0;
            }
            // Events 5 and 205 pass 1 as the first argument, 6 and 204 pass 0. The auto-pause
            // option is checked after the selection and counts in combat mode only.
            SelectNearestObject(eventId == 5 || eventId == 205 ? 1 : 0, m_bCombatMode ? 2 : 0);
            if (m_bCombatMode && m_cOptions.GetFeedbackFlag(CClientOptions::AUTOPAUSE_NEW_TARGET_SELECTED))
                SetAutoPaused(1, 8);
            return 0;
        case 9:
        case 206:
            if (!pressed)
                return 0;
            if (freeLook) {
                EndFreeLook(this);
            } else {
                // The party changes character before the GUI is told to follow. In free look the
                // press leaves the character as it is, though the click below still sounds.
                ChangeCharacterToNextLivingPartyMember(0, 1, 1);
                if (gui != nullptr)
                    gui->ChangeCharacter();
            }
            if (m_pGuiManager != nullptr)
                m_pGuiManager->PlayGuiSound(kGuiSoundClick);
            return 0;
        case 10:
        case 207:
            if (!pressed)
                return 0;
            if (freeLook)
                EndFreeLook(this);
            else if (gui != nullptr && gui->GetQVGuiStatus() != 3)
                gui->ShowSoloModeQuery(0);
            return 0;
        case 11:
        case 223: {
            if (!pressed)
                return 0;
            // The GUI sees the key as its back event (40); a panel that took
            // it has backed out, and the closing back below would take the
            // screen beneath it out as well.
            const CQVGuiPanel* boxBefore = m_pGuiManager != nullptr ? m_pGuiManager->GetTopModalPanel() : nullptr;
            const int taken = m_pGuiManager != nullptr ? m_pGuiManager->HandleInputEvent(eventId, value) : 0;
            // Tested after the manager has had the key, and reset at once, so that a cancelled
            // button swallows one press and not the later ones.
            if (g_gameMenuCancelledActivateInGameGuiButton) {
                g_gameMenuCancelledActivateInGameGuiButton = 0;
                return 0;
            }
            // One press, one action: a box over play that held the input and
            // backed out on the key (a locker's screen, a question; setting
            // the input class back to play as it went) leaves the game's menu
            // shut. The game's own screens close below.
            if (boxBefore != nullptr && m_pGuiManager->GetTopModalPanel() != boxBefore &&
                (gui == nullptr || gui->GetQVGuiStatus() != 3))
                return 0;
            const int endedFreeLook = freeLook;
            if (freeLook)
                EndFreeLook(this);
            // While the controlled character is dead the menu never opens: the press either
            // hurries the death sequence or shows the message.
            if (GetControlledCharacterDead()) {
                if (m_bGameOver)
                    HurryDeathSequence();
                else if (gui != nullptr)
                    gui->ShowFaultMessage(QVScreenTalkText(kCharacterDownMessage));
                return 0;
            }
            if (gui != nullptr && gui->GetGlobalDialogState() == 0 && m_pParty != nullptr &&
                m_pParty->GetPlayerCharacter() != nullptr) {
                // At status 3 the key closes the open screen; otherwise it opens screen 7, the one
                // event 216 also opens, and only from class 0. The input class changes only after
                // the GUI reports success, which keeps the two in step.
                if (gui->GetQVGuiStatus() == 3) {
                    if (gui->HideQVInGameGui(0)) {
                        SetInputClass(0, 1);
                        return 0;
                    }
                } else if (m_nInputClass == 0 && gui->ShowQVInGameGui(7)) {
                    SetInputClass(2, 1);
                    gui->ShowTutorialWindow(kTutorialMenu, kInputEventsNoObject, kInputEventsNoObject, 0);
                    return 0;
                }
            }
            // Event 180 is the fallback for a press that achieved nothing else: it ended no free
            // look, no panel took it, and no screen opened or closed.
            if (!endedFreeLook && !taken && m_pGuiManager != nullptr)
                m_pGuiManager->HandleInputEvent(180, 1);
            return 0;
        }
        case 65:
            // Bit 1 records that x has been reported and bit 2 the same for y, so the value is 3
            // once both are known. The bit is set even when the position has not changed.
            m_nMouseAxesKnown |= 1;
            if (value != m_nMouseX) {
                const int width = static_cast<int>(g_nScreenWidth);
                // Keeps x on the screen: with a width of 800, a value of 805 is stored as 799 and
                // -3 as 0.
                m_nMouseX = value < 0 ? 0 : (value > width - 1 ? width - 1 : value);
                return 1;
            }
            return 0;
        case 66: {
            const int height = static_cast<int>(g_nScreenHeight);
            // The incoming y runs the opposite way to the stored one. With a height of 600, 0
            // becomes 599 and 599 becomes 0; 610 gives -11, which is then held at 0.
            const int y = height - value - 1;
            m_nMouseAxesKnown |= 2;
            if (y != m_nMouseY) {
                m_nMouseY = y < 0 ? 0 : (y > height - 1 ? height - 1 : y);
                return 1;
            }
            return 0;
        }
        case 67:
            // A value of -1 counts as a press and passes true to the action, while any other
            // nonzero value passes false.
            if (pressed)
                PerformLButtonDownAction(value == -1);
            else
                PerformLButtonUpAction();
            return 0;
        case 68:
            if (!AllowMouseLookToggle())
                return 0;
            if (pressed)
                PerformRButtonDownAction();
            else
                PerformRButtonUpAction();
            return 0;
        case 70:
            if (m_pGuiManager != nullptr)
                m_pGuiManager->HandleZMouse(value);
            return 0;
        case 80:
            if (pressed)
                DoScreenShot();
            return 0;
        case 181:
            if (pressed && m_nInputClass == 2 && m_pGuiManager != nullptr)
                m_pGuiManager->HandleInputEvent(181, value);
            return 0;
        case 200:
        case 201:
            // The value goes through unfiltered, so the HUD receives releases as well as presses.
            if (gui != nullptr && gui->GetQVGuiStatus() == 1)
                gui->HudHandleInputEvent(eventId == 200 ? 61 : 62, value);
            return 0;
        case 209:
        case 210:
        case 211:
        case 212:
        case 213:
        case 214:
        case 215:
        case 216: {
            if (!pressed)
                return 0;
            if (freeLook)
                EndFreeLook(this);
            if (GetControlledCharacterDead()) {
                if (m_bGameOver)
                    HurryDeathSequence();
                return 0;
            }
            if (gui == nullptr || gui->GetGlobalDialogState() != 0 ||
                (m_pGuiManager != nullptr && !m_pGuiManager->IsModalStackEmpty()))
                return 0;
            // Events 209 to 216 map to screens 0 to 7, so 213 opens screen 4. The key of the
            // screen already shown closes it; another screen's key switches over and leaves the
            // input class at its present value.
            const int screen = eventId - 209;
            if (gui->GetQVGuiStatus() == 3) {
                if (gui->m_nCurrentScreen != screen) {
                    gui->SwitchToQVInGameGui(screen);
                } else if (gui->HideQVInGameGui(0)) {
                    SetInputClass(0, 1);
                }
            } else if (gui->ShowQVInGameGui(screen)) {
                SetInputClass(2, 1);
            }
            return 0;
        }
        case 218:
            if (!pressed)
                return 0;
            if (g_pQelInput != nullptr)
                g_pQelInput->ClearEvents();
            if (m_pPlayerControl != nullptr)
                m_pPlayerControl->ResetDriveAcceleration();
            DoQuickSave();
            // A quick load right after the save would load what is still being
            // written.
            if (g_pQelInput != nullptr)
                g_pQelInput->CoolDownEvent(kEventQuickLoad, kQuickLoadCoolDownMs);
            return 0;
        case 219:
        case 220:
            if (AllowMouseLookToggle()) {
                g_bMouseCameraRotateToggle = pressed != 0;
                // The mouse is captured when the key state and the option differ: a press with
                // mouse look off, or a release with it on.
                if (pressed != m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK))
                    MSG_Mac::CaptureMouse(true);
            }
            return 0;
        case 225:
            // Releases are passed on too, so instant tooltips last as long as the key is held.
            SetToolTipInstantMode(pressed);
            return 0;
        case 221:
        case 222:
            // The target and personal action rows below read this state: nonzero makes their keys
            // step to the next action in the row, zero makes them carry the current one out.
            g_bShiftActionState = value;
            return 0;
        case 226:
        case 228:
        case 230:
            if (pressed && gui != nullptr) {
                // Events 226, 228 and 230 give rows 0, 1 and 2.
                const int row = (eventId - 226) / 2;
                if (g_bShiftActionState)
                    gui->SelectNextTargetAction(row);
                else
                    gui->DoTargetAction(row, 1);
            }
            return 0;
        case 232:
        case 234:
        case 236:
        case 238:
            if (pressed && gui != nullptr) {
                // The last two rows are swapped against the event order: 232 gives row 0, 234 row
                // 1, 236 row 3 and 238 row 2.
                static const int kRows[4] = {0, 1, 3, 2};
                const int row = kRows[(eventId - 232) / 2];
                if (g_bShiftActionState)
                    gui->SelectNextPersonalAction(row);
                else
                    gui->DoPersonalAction(row, 1);
            }
            return 0;
        case 239:
            if (pressed && m_oidLastTarget != kInputEventsNoObject) {
                // The list is rebuilt before its first entry is used. The target is then looked up
                // by id, so an object that is no longer in the client's array gives null and no
                // action runs.
                GetDefaultActions();
                if (m_aDefaultActions.m_nCount > 0) {
                    CQVGuiInterfaceAction& action = m_aDefaultActions[0];
                    CQVCObject* target = ClientObjectOf(m_pGameObjectArray, action.m_oidTarget);
                    if (target != nullptr && action.m_pCallback != nullptr)
                        (target->*action.m_pCallback)(action.m_nActionId, m_pParty->GetPlayerCharacter());
                }
            }
            return 0;
        case 240: {
            if (!pressed)
                return 0;
            // Cancel in a race's pause quits the race: its scripts read the
            // global and take the player back.
            CQVMiniGame* game = m_pModule != nullptr ? m_pModule->GetMiniGame() : nullptr;
            // All three conditions must hold. In an unpaused race, or in another kind of
            // mini-game, the key falls through to the combat exit below.
            if (game != nullptr && GetPausedByCombat() && game->GetGameType() == CQVMiniGame::GAME_RACE) {
                if (CServerQelApp* server = Server())
                    if (CQVGlobalVariableTable* globals = server->GetGlobalVariableTable())
                        globals->SetValueBoolean(CQelString(kMiniGameQuitGlobal), 1);
                // The global is set before the pause is lifted, so the scripts find it in place
                // once the game runs again.
                SetPausedByCombat(0, 4, 0);
                SetAutoPaused(0, 0);
                return 0;
            }
            if (m_bCombatMode && m_pParty != nullptr) {
                if (CQVCCreature* leader = m_pParty->GetPlayerCharacter()) {
                    SetCreatureCombatMode(this, leader, 0);
                    leader->ClearAllActions();
                }
            }
            return 0;
        }
        case 242:
            if (pressed)
                PlayerFlourishWeapons();
            return 0;
        case 245:
        case 251:
            if (pressed && gui != nullptr)
                gui->ClearOneAction();
            return 0;
        case 250:
            if (pressed && gui != nullptr)
                gui->QueueActiveAction();
            return 0;
        case kEventQuickLoad: {
            // A press is ignored while the server's stall record is active, so a quick load does
            // not start in the middle of one.
            CQVReentrantServerStats* stall = StallRecord();
            if (!pressed || (stall != nullptr && stall->m_bActive))
                return 0;
            if (g_pQelInput != nullptr)
                g_pQelInput->ClearEvents();
            // The held button and the rotate key are reset by hand, so neither still counts as
            // down after the load. Mouse capture then follows the option alone.
            g_bLeftMouseDown = 0;
            g_bMouseCameraRotateToggle = false;
            MSG_Mac::CaptureMouse(m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK) != 0);
            if (m_pPlayerControl != nullptr)
                m_pPlayerControl->ResetDriveAcceleration();
            if (gui != nullptr)
                gui->DoQuickLoad();
            return 0;
        }
        case 264:
            if (pressed && m_pParty != nullptr) {
                CQVCCreature* player = GetPlayerCreature();
                CQVCCreature* leader = m_pParty->GetPlayerCharacter();
                if (player != nullptr && leader != nullptr && player->IsStealthCapable())
                    leader->PartyMenuStealth(0, nullptr);
            }
            return 0;
        case 265:
            if (pressed && gui != nullptr)
                gui->OnSwapWeaponsPressed();
            return 0;
        // Accelerate and brake: the turret fires on both.
        case 22:
        case 25:
        case 26:
        case 217: {
            CQVMiniGame* game = m_pModule != nullptr ? m_pModule->GetMiniGame() : nullptr;
            // A null module gives a null game and so a null racer, which is why the racer test
            // below also covers the game pointer.
            CQVMiniPlayer* racer = game != nullptr ? game->GetPlayer() : nullptr;
            if (!pressed || racer == nullptr || GetPausedByCombat())
                return 0;
            // Outside the turret game, 22 and 25 accelerate while 26 and 217 brake. Releases and
            // presses during a pause have already been dropped.
            if (game->GetGameType() == CQVMiniGame::GAME_TURRET)
                racer->Fire();
            else if (eventId == 22 || eventId == 25)
                racer->OnAccelerate(0);
            else
                racer->OnBrake(0);
            return 0;
        }
        default:
            return 0;
    }
}
