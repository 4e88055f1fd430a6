/*
 * Connects the command client services table, and the message box's pause and input-class hooks,
 * to one running client. Installing stores that client in a file-wide pointer and fills the table
 * group by group; the entries that need the client look it up at each call, and when it or the
 * part they want is missing they do nothing or return a default. Script boxes take a path of their
 * own: fetch the GUI's shared box, set it up afresh, then pause the game and show it. Removing the
 * client empties the table and the hooks again.
 */
#include "CQVCCommandServices.h"

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CQVCObject.h"
#include "CQVCRoom.h"
#include "CQVCommandClientServices.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVPlayerControl.h"
#include "CQelInput.h"
#include "CQelMoviePlayer.h"
#include "CQelSound.h"
#include "CQVSCreature.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "OzmSwitches.h"

namespace {

// The client the installed calls answer for, and the boxes scripts show,
// which belong to that client's GUI manager once added.
CClientQelAppInternal* s_pCommandClient = nullptr;
// Fetched again by ScriptBox at each use, so a pointer from an earlier call is not relied on.
CQVGuiMessageBox* s_pScriptMessageBox = nullptr;
CQVGuiMessageBox* s_pDatapadBox = nullptr;

const uint8_t kScriptBoxPauseReason = 12;
const int kDatapadAlignment = 9;
const char kDatapadFont[] = "fnt_d16x16";

CGuiInGame* InGameGui() {
    return s_pCommandClient != nullptr ? s_pCommandClient->m_pInGameGui : nullptr;
}

// The object that owns the client's options. Movies, rumble, the Dorvin game and the pending end
// of the game go through it, while the other calls use the internal client directly.
CClientQelApp* Facade() {
    return s_pCommandClient != nullptr ? s_pCommandClient->m_cOptions.m_pOwner : nullptr;
}

// The in-game GUI's shared boxes (it owns them): the message box, or the
// datapad box. Null before the GUI made them.
CQVGuiMessageBox* ScriptBox(CQVGuiMessageBox*& box, int datapad) {
    // Writes the current box, or null, into the caller's static pointer and then returns it only
    // if it has a GUI manager. The static can therefore be set while the result is null, so
    // callers must test the result, which ShowModalAndPause needs in order to reach the manager.
    CGuiInGame* gui = s_pCommandClient != nullptr ? s_pCommandClient->m_pInGameGui : nullptr;
    box = gui == nullptr ? nullptr : datapad ? gui->m_pDatapadBox : gui->m_pMessageBox;
    return box != nullptr && box->GetManager() != nullptr ? box : nullptr;
}

// Needs a box that ScriptBox returned, which proves that the client and the box's manager exist.
// The pause set here is not lifted here: the box is told to do that when it closes, and the
// end-pause hook installed below clears the client's pause.
void ShowModalAndPause(CQVGuiMessageBox* box, int flags) {
    box->SetUnpauseWhenClosed(1);
    s_pCommandClient->SetPausedByCombat(1, kScriptBoxPauseReason, 0);
    box->GetManager()->AddPanel(box, 1, flags);
}

void DisplayMessageBox(uint32_t stringRef, const CResRef& icon) {
    CQVGuiMessageBox* box = ScriptBox(s_pScriptMessageBox, 0);
    if (box == nullptr) {
        return;
    }
    // The box is shared with other users of the GUI, so the cancel setting and callback left by an
    // earlier use are replaced before it is shown.
    box->SetAllowCancel(0);
    box->SetCallback(nullptr, nullptr);
    box->SetIcon(icon);
    box->SetMessage(stringRef);
    ShowModalAndPause(box, 0);
}

void DisplayDatapad(const CQelString& text) {
    CQVGuiMessageBox* box = ScriptBox(s_pDatapadBox, 1);
    if (box == nullptr) {
        return;
    }
    box->SetAllowCancel(0);
    // Alignment and font are set at each showing too, as the shared box may still carry another
    // user's.
    box->SetAlignment(kDatapadAlignment);
    box->SetFont(CResRef(kDatapadFont));
    box->SetText(text);
    box->SetCallback(nullptr, nullptr);
    ShowModalAndPause(box, 1);
}

void SetFeedbackInfo(uint64_t serverId, const CQelString& text) {
    // Scripts name the object by its server id, while the client's array is keyed by client ids,
    // so the id is translated first. An id that finds nothing, or an object that is no CQVCObject,
    // is skipped silently.
    CGameObjectArray* objects = s_pCommandClient != nullptr ? s_pCommandClient->m_pGameObjectArray : nullptr;
    CGameObject* object = nullptr;
    if (objects == nullptr ||
        objects->GetGameObject(ServerToClientObjectId(serverId), object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return;
    }
    if (CQVCObject* twin = object->AsQVCObject()) {
        twin->SetFeedbackInfo(text);
    }
}

void PlayRoomAnimation(const CQelString& name, uint16_t animation) {
    // Any link of the chain may be missing: no client, no module, no area, or no room of that name
    // in the current area. The call then does nothing.
    CQVCModule* module = s_pCommandClient != nullptr ? s_pCommandClient->m_pModule : nullptr;
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    CQVCRoom* room = area != nullptr ? area->GetRoom(CResRef(name)) : nullptr;
    if (room != nullptr) {
        room->PlayAnimation(animation);
    }
}

void InstallSound(CQVCommandClientServices& s) {
    // The sound and input entries test their own globals and do not depend on the installed
    // client.
    s.SetMusicVolume = [](float volume, int save) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->SetMusicVolume(volume, save);
        }
    };
    s.SetSoundMode = [](int mode, int movie) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->SetSoundMode(mode, movie);
        }
    };
    s.ClearInputEvents = [] {
        if (g_pQelInput != nullptr) {
            g_pQelInput->ClearEvents();
        }
    };
    s.ResetDriveAcceleration = [] {
        if (s_pCommandClient != nullptr && s_pCommandClient->m_pPlayerControl != nullptr) {
            s_pCommandClient->m_pPlayerControl->ResetDriveAcceleration();
        }
    };
    s.HideLoadScreen = [](int fade, int unused, int redraw) {
        if (s_pCommandClient != nullptr) {
            s_pCommandClient->HideLoadScreen(fade, unused, redraw);
        }
    };
    s.PlayMovie = [](const CResRef& movie, int flag) {
        // PlayMovie also fills in a result, which is dropped here; the caller gets only the return
        // value, or 0 without a client.
        int result = 0;
        return Facade() != nullptr ? Facade()->PlayMovie(CQelString(movie.GetResRefStr()), result, 0, 0, flag) : 0;
    };
    s.AddMovieToMovieQueue = [](const CResRef& movie, int flag) {
        if (Facade() != nullptr) {
            Facade()->AddMovieToMovieQueue(CQelString(movie.GetResRefStr()), flag);
        }
    };
    s.PlayMovieQueue = [](int flag) {
        if (Facade() != nullptr) {
            Facade()->PlayMovieQueue(flag);
        }
    };
    s.IsMoviePlaying = [] { return Facade() != nullptr ? Facade()->IsMoviePlaying() : 0; };
    s.PlayRumblePattern = [](int pattern) { return Facade() != nullptr ? Facade()->PlayRumblePattern(pattern) : 0; };
    s.StopRumblePattern = [](int pattern) { return Facade() != nullptr ? Facade()->StopRumblePattern(pattern) : 0; };
    s.StartGlobalFade = [](int in, float delay, float duration, const Vector& colour) {
        if (CGuiInGame* gui = InGameGui()) {
            gui->StartGlobalFade(in, delay, duration, colour);
        }
    };
    // The blur entries go straight to the renderer's switches and work without a client.
    s.SetSpeedBlurRatio = [](float ratio) { OzmSetSpeedBlurRatio(ratio); };
    s.EnableSpeedBlur = [](int on) {
        if (on) {
            OzmEnableSpeedBlur();
        } else {
            OzmDisableSpeedBlur();
        }
    };
    s.PlayRoomAnimation = PlayRoomAnimation;
}

void InstallGui(CQVCommandClientServices& s) {
    s.DisplayMessageBox = DisplayMessageBox;
    s.DisplayDatapad = DisplayDatapad;
    s.SetFeedbackInfo = SetFeedbackInfo;
    s.SetTutorialWindowsEnabled = [](int on) {
        if (s_pCommandClient != nullptr) {
            // Only the lowest bit counts: 1 and 3 pass 1, while 2 passes 0.
            s_pCommandClient->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS, on & 1);
        }
    };
    s.ShowTutorialWindow = [](uint8_t window) {
        if (CGuiInGame* gui = InGameGui()) {
            gui->ShowTutorialWindow(window, 0x7F000000, 0x7F000000, 0);
        }
    };
    s.ShowLevelUpGUI = [](int flag) { return InGameGui() != nullptr ? InGameGui()->ShowLevelUpGUI(flag) : 0; };
    s.ShowDemoScreen = [](const CQelString& text, int a, int b, int c, int d) {
        if (CGuiInGame* gui = InGameGui()) {
            gui->ShowDemoScreen(text, a, b, c, d);
        }
    };
    s.SuppressStatusSummary = [](int value) {
        if (CGuiInGame* gui = InGameGui()) {
            gui->SuppressStatusSummary(value);
        }
    };
    s.StartCreditSequence = [](const Vector& colour, const CQelString& text) {
        if (s_pCommandClient != nullptr) {
            s_pCommandClient->StartCreditSequence(colour, text);
        }
    };
    s.IsCreditSequenceInProgress = [] { return s_pCommandClient != nullptr ? s_pCommandClient->m_bCreditsRunning : 0; };
}

void InstallMiniGames(CQVCommandClientServices& s) {
    // The mini game belongs to the module, so there is none while no module is loaded; the object
    // array below hangs on the client itself.
    s.GetMiniGame = []() -> CQVMiniGame* {
        CQVCModule* module = s_pCommandClient != nullptr ? s_pCommandClient->m_pModule : nullptr;
        return module != nullptr ? module->GetMiniGame() : nullptr;
    };
    s.GetMGOArray = []() -> CQVMiniGameObjectArray* {
        return s_pCommandClient != nullptr ? s_pCommandClient->m_pMGOArray : nullptr;
    };
    s.StartDorvinGame = [](int deck, const CQelString& endScript, int wager, int flag, uint64_t object) {
        if (Facade() != nullptr) {
            Facade()->StartDorvinGame(deck, endScript, wager, flag, object);
        }
    };
    s.GetDorvinResult = [] {
        // Stays 0 when there is no client to ask. The second result is not wanted, hence the null.
        int result = 0;
        if (Facade() != nullptr) {
            Facade()->GetDorvinResults(&result, nullptr);
        }
        return result;
    };
}

// When the object is the client's player character, the next member of the
// client party in party order becomes the player creature and the old one
// leaves the client party.
void HandOffPlayerCharacter(uint64_t serverId) {
    // Acts only when the translated id is that of the current player creature; for another object,
    // or without a party, nothing changes.
    CQVParty* party = s_pCommandClient != nullptr ? s_pCommandClient->m_pParty : nullptr;
    CQVCCreature* current = s_pCommandClient != nullptr ? s_pCommandClient->GetPlayerCreature() : nullptr;
    const uint64_t old = ServerToClientObjectId(serverId);
    if (party == nullptr || current == nullptr || current->m_idSelf != old) {
        return;
    }
    const int count = party->GetNumMembers();
    const int at = party->GetIndex(old);
    // Walks the party in a circle from the member after the old one and stops before coming back
    // to it. With 3 members and the old one at index 2, it tries index 0, then 1. When the old one
    // is not in the party, at is negative and the loop does not run.
    for (int step = 1; at >= 0 && step < count; ++step) {
        const uint64_t next = party->GetCharacter((at + step) % count);
        if (next != old && next != CGameObject::INVALID_OBJECT_ID) {
            s_pCommandClient->SetPlayerCreature(next);
            break;
        }
    }
    // Comes after the search because at and count describe the party with the old member still in
    // it. It also runs when no successor was found, in which case the player creature is not
    // changed.
    party->RemoveCharacterById(old);
}

void InstallModule(CQVCommandClientServices& s) {
    s.HandOffPlayerCharacter = HandOffPlayerCharacter;
    s.IsConversationOrModuleMoveRunning = [] {
        // The whole && test is the condition of the ?:, so a missing GUI gives 0 and any dialog
        // state other than 0 gives 1.
        return InGameGui() != nullptr && InGameGui()->GetGlobalDialogState() != 0 ? 1 : 0;
    };
    s.SetEndGamePending = [](int on, float delay, int value) {
        if (Facade() != nullptr) {
            Facade()->SetEndGamePending(on, delay, value);
        }
    };
    s.SetPausedByCombat = [](int on, uint8_t reason, int force) {
        if (s_pCommandClient != nullptr) {
            s_pCommandClient->SetPausedByCombat(on, reason, force);
        }
    };
    // This entry and the weather one act on the area handed in, not on the client's current one;
    // the caller must pass an area that is not null.
    s.SetClientAreaFogColor = [](CQVCArea* area, const Vector& colour) { area->SetFogColor(colour); };
    s.SetClientAreaWeather = [](CQVCArea* area, uint8_t type, float strength) { area->SetWeather(type, strength); };
    s.GetClientPartyIndex = [](uint64_t clientId) {
        const CQVParty* party = s_pCommandClient != nullptr ? s_pCommandClient->m_pParty : nullptr;
        // -1 stands for no party, since 0 is a valid index.
        return party != nullptr ? party->GetIndex(clientId) : -1;
    };
    s.SetClientPartyLeader = [](int slot) {
        if (CQVParty* party = s_pCommandClient != nullptr ? s_pCommandClient->m_pParty : nullptr) {
            party->SetLeader(slot);
        }
    };
}

}  // namespace

// Installing for a second client simply takes over from the first. The box pointers are cleared
// because they belonged to the earlier client's GUI.
void InstallCommandClientServices(CClientQelAppInternal* app) {
    s_pCommandClient = app;
    s_pScriptMessageBox = nullptr;
    s_pDatapadBox = nullptr;
    CQVCommandClientServices& s = g_cQVCommandClientServices;
    InstallSound(s);
    InstallGui(s);
    InstallMiniGames(s);
    InstallModule(s);
    CQVGuiMessageBox::s_pfnEndPause = [] {
        if (s_pCommandClient != nullptr) {
            s_pCommandClient->SetPausedByCombat(0, 0, 0);
        }
    };
    CQVGuiMessageBox::s_pfnGetInputClass = [] {
        // -1 tells the box that there is no client whose input class it could read.
        return s_pCommandClient != nullptr ? s_pCommandClient->GetInputClass() : -1;
    };
    CQVGuiMessageBox::s_pfnSetInputClass = [](int inputClass, int flag) {
        if (s_pCommandClient != nullptr) {
            s_pCommandClient->SetInputClass(inputClass, flag);
        }
    };
}

void RemoveCommandClientServices(CClientQelAppInternal* app) {
    // Only the client now installed can clear the services. If A was installed and then B,
    // removing A changes nothing and B's calls go on working.
    if (s_pCommandClient != app) {
        return;
    }
    s_pCommandClient = nullptr;
    // The boxes are the GUI manager's.
    s_pScriptMessageBox = nullptr;
    s_pDatapadBox = nullptr;
    // A default-constructed table puts all its entries back at once; the box hooks are statics of
    // another class and have to be cleared one by one.
    g_cQVCommandClientServices = CQVCommandClientServices();
    CQVGuiMessageBox::s_pfnEndPause = nullptr;
    CQVGuiMessageBox::s_pfnGetInputClass = nullptr;
    CQVGuiMessageBox::s_pfnSetInputClass = nullptr;
}
