/*
 * Answers the server's conversation code from the client's side, by filling its service tables
 * with functions that reach the in-game GUI, the client's objects, the sound and the application's
 * callbacks. These are looked up when a call runs, and a missing one leads to a neutral answer or
 * to nothing being done, so the application may register before or after the installation. The
 * dialog owner recorded in the GUI ties both directions together: the server sets it through a
 * service, and the frame step reads it to advance the conversation and clears it at the end. The
 * loaded resource bits and the models-sent flag are kept here between calls.
 */
#include "ClientDialogServices.h"

#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSModuleServices.h"
#include "CQVSObject.h"
#include "CQelSound.h"
#include "CServerQelAppInternal.h"

namespace {

// The module resource bits the resource manager found while the module
// loaded; the voice-over of a conversation plays only with its bit set.
uint32_t s_nModuleResourcesLoaded = 0;

// Until SetClientDialogApp runs all of its pointers are null, which is why each use tests its
// pointer first.
ClientDialogApp s_cApp;
// The mark for no object, used for an unset dialog owner and an empty party slot. Tests must
// compare with this value and not with 0.
const uint64_t kNoObject = 0x7F000000;

// Null either because the service has not been installed or because there is no GUI at the moment.
CGuiInGame* Gui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

// Takes a server or a client id, as the client bit is cleared first: 0x80000005 becomes 0x5. The
// constant is widened to 64 bits before it is inverted; inverted as a 32-bit value it would give
// 0x7FFFFFFF and wipe the upper half of the id as well.
CQVSObject* ServerObject(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object = server != nullptr ? server->GetGameObject(id & ~uint64_t(0x80000000u)) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// The id is looked up as it stands, so it must already be a client id, unlike in ServerObject.
CQVCCreature* ClientCreature(uint64_t clientId) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(clientId, object) != CGameObjectArray::SUCCESS || object == nullptr) {
        return nullptr;
    }
    return object->AsQVCCreature();
}

// With head set only the head item is shown or hidden, otherwise the equipped items. A return of 1
// means that the creature was found, not that anything changed.
int ShowEquipment(uint64_t clientId, int head, int show) {
    CQVCCreature* creature = ClientCreature(clientId);
    if (creature == nullptr) {
        return 0;
    }
    if (head) {
        if (show) {
            creature->ShowEquippedHeadItem();
        } else {
            creature->HideEquippedHeadItem();
        }
        return 1;
    }
    if (show) {
        creature->ShowEquippedItems();
    } else {
        creature->HideEquippedItems(CResRef(), CResRef());
    }
    return 1;
}

// Models are handed over once per conversation, while the client decides
// whether it may present.
int s_bModelsSent = 0;

// An application without the callback counts as agreeing. A refusal returns before any models are
// handed over.
int CanSendDialog(uint64_t owner, uint64_t, CQVSDialog* dialog) {
    if (s_cApp.CanSendDialog != nullptr && !s_cApp.CanSendDialog()) {
        return 0;
    }
    // The flag is only read here. It changes through the SetDialogModelsSent service, so until
    // that is called with a nonzero value another check hands the models over again.
    if (!s_bModelsSent && dialog != nullptr && !dialog->m_lStunts.empty()) {
        dialog->SendDialogModels(ServerObject(owner), 0);
    }
    return 1;
}

// What the conversation script commands set in the in-game GUI.
void InstallScriptCommandServices(CQVSDialogServices& s) {
    // The server passes its own id, while the GUI is asked by client id, hence the conversion.
    s.IsDialogParticipantShown = [](uint64_t serverId) {
        CGuiInGame* gui = Gui();
        return gui != nullptr ? gui->IsInDialog(DialogClientId(serverId)) : 0;
    };
    s.AddToDialogNonDependantList = [](const CQelString& tag) {
        if (CGuiInGame* gui = Gui()) {
            gui->AddToDialogNonDependantList(tag);
        }
    };
    s.SetReplySpeaker = [](int on) {
        if (CGuiInGame* gui = Gui()) {
            gui->m_bReplySpeaker = on;
        }
    };
    // The 0 tells the caller that there was no GUI to store the position in.
    s.SetBarkBubblePosition = [](int x, int y) {
        CGuiInGame* gui = Gui();
        if (gui == nullptr) {
            return 0;
        }
        gui->m_nBarkBubbleX = x;
        gui->m_nBarkBubbleY = y;
        return 1;
    };
    s.MarkNoClickEvent = [](uint32_t spanMs) {
        if (s_cApp.MarkNoClickEvent != nullptr) {
            s_cApp.MarkNoClickEvent(spanMs);
        }
    };
    s.CancelPostDialogCharacterSwitch = [] {
        if (CGuiInGame* gui = Gui()) {
            gui->m_oidPostDialogCharacter = kNoObject;
        }
    };
    // Raises the flag that TakeHeldFadeIn later reads and clears.
    s.HoldWorldFadeIn = [] {
        if (CGuiInGame* gui = Gui()) {
            gui->m_bHoldWorldFadeIn = 1;
        }
    };
    s.SetKeepStealth = [](int keep) {
        if (CGuiInGame* gui = Gui()) {
            gui->m_bKeepStealth = keep;
        }
    };
}

}  // namespace

// Replaces the whole set of callbacks, so one left null in app also removes an earlier one.
void SetClientDialogApp(const ClientDialogApp& app) {
    s_cApp = app;
}

void InstallClientDialogServices() {
    // The calls are fetched, changed in one entry and stored again, so that entries installed by
    // others, such as the attach and detach calls, survive.
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    calls.GetGlobalDialogState = [] {
        CGuiInGame* gui = Gui();
        return gui != nullptr ? gui->GetGlobalDialogState() : 0;
    };
    CQVSObject::SetServerCalls(calls);

    CQVSDialogServices& s = g_cQVSDialogServices;
    // The presentation calls (conversation type, entries, replies, voice,
    // closing, subtitles, fades, forced text, stunt models, camera shots and
    // head-follow locks) are the in-game GUI's own:
    // CGuiInGame::InstallDialogServices.
    s.GetKeepStealth = [] { return Gui() != nullptr ? static_cast<int>(Gui()->m_bKeepStealth) : 0; };
    s.GetAnimatedCut = [] { return Gui() != nullptr ? static_cast<int>(Gui()->m_bAnimatedCutscene) : 0; };
    s.SetAnimatedCut = [](int on) {
        if (CGuiInGame* gui = Gui()) {
            gui->m_bAnimatedCutscene = on;
        }
    };
    s.SetOldHitCheck = [](int on) {
        if (CGuiInGame* gui = Gui()) {
            gui->m_bOldHitCheck = on;
        }
    };
    s.SetGlobalUnpauseableState = [](int on) {
        if (CGuiInGame* gui = Gui()) {
            gui->SetGlobalUnpauseableState(on);
        }
    };
    // Gives 1 once for a held fade-in and lowers the flag at the same time. After two calls of
    // HoldWorldFadeIn the first take gives 1 and the second 0.
    s.TakeHeldFadeIn = [] {
        CGuiInGame* gui = Gui();
        if (gui == nullptr || !gui->m_bHoldWorldFadeIn) {
            return 0;
        }
        gui->m_bHoldWorldFadeIn = 0;
        return 1;
    };
    s.GetClientLanguage = [] { return s_cApp.GetLanguage != nullptr ? s_cApp.GetLanguage() : 0; };
    s.SetDialogSent = [](int) {};
    s.SetDialogModelsSent = [](int on) { s_bModelsSent = on; };
    // Recording the owner is what makes UpdateClientConversation start advancing its conversation.
    s.SetDialogOwner = [](uint64_t serverId) {
        if (CGuiInGame* gui = Gui()) {
            gui->m_oidDialogOwner = serverId;
        }
    };
    s.HideContainerGui = [] {};
    // The enemy-sighted state stays through a conversation: cleared, the
    // enemy already announced would pause the game again as the talk ends,
    // ahead of the gains the talk brought.
    s.ClearEnemySighted = [] {};
    s.PrepareFreeLookCamera = [] {};
    s.SetDialogError = [](const CQelString& message) {
        if (CGuiInGame* gui = Gui()) {
            gui->m_bDialogError = 1;
            gui->m_sDialogError = message;
        }
    };
    s.IsOnDialogNonDependantList = [](const CQelString& tag) {
        CGuiInGame* gui = Gui();
        return gui != nullptr ? gui->IsOnDialogNonDependantList(tag) : 0;
    };
    s.GetPartyCharacter = [](int slot) -> uint64_t {
        if (s_cApp.GetPartyCharacter == nullptr) {
            return kNoObject;
        }
        const uint64_t id = s_cApp.GetPartyCharacter(slot);
        // The application answers with a client id and the server needs its own: 0x80000012
        // becomes 0x12.
        return id == kNoObject ? kNoObject : (id & ~uint64_t(0x80000000u));
    };
    s.ShowEquipment = ShowEquipment;
    s.BarkString = [](uint64_t clientId, const CQelString& text, const CResRef& sound) {
        if (s_cApp.ShowBarkBubble != nullptr) {
            s_cApp.ShowBarkBubble(clientId, text, CQelString(sound.GetResRefStr()));
        }
    };
    // Clears the actions of the client twin only; the server object merely serves to find it.
    s.ClearClientActions = [](uint64_t serverId) {
        CQVSObject* object = ServerObject(serverId);
        CQVCObject* twin = object != nullptr ? object->GetClientObject() : nullptr;
        if (twin != nullptr) {
            twin->ClearAllActions();
        }
    };
    s.ClientObjectExists = [](uint64_t serverId) {
        CQVSObject* object = ServerObject(serverId);
        return object != nullptr && object->GetClientObject() != nullptr ? 1 : 0;
    };
    s.DuckMusicAndAmbientSounds = [](int on) {
        if (g_pQelSound == nullptr) {
            return;
        }
        if (on) {
            g_pQelSound->StartDuckingMusicAndAmbientSounds();
        } else {
            g_pQelSound->StopDuckingMusicAndAmbientSounds();
        }
    };
    s.IsSoundDisabled = [] { return g_bDisableSound != 0 ? 1 : 0; };
    s.SetSoundModeForDialog = [] {
        if (g_pQelSound != nullptr && g_pQelSound->GetSoundMode() != 0) {
            g_pQelSound->SetSoundMode(0, 0);
        }
    };
    s.IsSoundPlayingInDialog = [] { return 0; };
    s.StopSoundPlayingInDialog = [] {};
    // One shared bit is enough: with 0x6 loaded, a mask of 0x3 shares 0x2 and gives 1. A mask of 0
    // always gives 0.
    s.GetModuleResourceLoaded = [](int mask) {
        return (s_nModuleResourcesLoaded & static_cast<uint32_t>(mask)) != 0 ? 1 : 0;
    };
    // Bits add up over several calls, and only the reset below clears them, so it has to run
    // before another module's bits are gathered.
    g_cQVSModuleServices.SetModuleResourceLoaded = [](uint32_t mask) { s_nModuleResourcesLoaded |= mask; };
    g_cQVSModuleServices.ResetModuleResourcesLoaded = [] { s_nModuleResourcesLoaded = 0; };
    // Null is a possible answer, when the application has set no callback.
    s.GetOverridePath = [](int k) -> const char* {
        return s_cApp.GetOverridePath != nullptr ? s_cApp.GetOverridePath(k) : nullptr;
    };
    s.GetCanSendDialog = CanSendDialog;
    InstallScriptCommandServices(s);
}

// Does nothing while no owner is recorded or no server exists.
void UpdateClientConversation(CGuiInGame* gui) {
    if (gui == nullptr || gui->m_oidDialogOwner == kNoObject || CServerQelAppInternal::s_pInternal == nullptr) {
        return;
    }
    CQVSObject* owner = ServerObject(gui->m_oidDialogOwner);
    // The owner has gone from the server, so its id is forgotten and later frames stop at the
    // first test.
    if (owner == nullptr) {
        gui->m_oidDialogOwner = kNoObject;
        return;
    }
    owner->UpdateDialog();
    // Looked at after the update, since the step just taken may be the one that ends the
    // conversation. Deletion waits until UpdateDialog has returned.
    if (owner->m_bDialogDeletePending) {
        owner->DeleteDialog();
        // Cleared before CloseDialog, so the GUI no longer names an owner when the closing call
        // runs.
        gui->m_oidDialogOwner = kNoObject;
        if (g_cQVSDialogServices.CloseDialog != nullptr) {
            g_cQVSDialogServices.CloseDialog();
        }
    }
}
