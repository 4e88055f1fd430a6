#include "ClientWorldHooks.h"
#include "InGameGuiHooks.h"

#include <cmath>

#include "C2DA.h"
#include "CQVCCreature.h"
#include "CQVSArea.h"
#include "CQVSItemServices.h"
#include "CSaveGameServices.h"
#include "MIREL_AUTOSAVE_PARAMS.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCObject.h"
#include "CQelMoviePlayerServices.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCommandClientServices.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVPartyTableServices.h"
#include "CQVSCreature.h"
#include "CServerQelAppInternal.h"
#include "CQVTlkTable.h"
#include "CServerQelAppServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSDoor.h"
#include "CQVSModuleServices.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQelSound.h"
#include "CWorldTimer.h"
#include "CQelInput.h"
#include "CQVPlayerControl.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"

namespace {

CClientQelAppInternal* s_pApp = nullptr;

CGuiInGame* ClientWorldHooksInGameGui() {
    return s_pApp != nullptr ? s_pApp->m_pInGameGui : nullptr;
}

CQVParty* Party() {
    return s_pApp != nullptr ? s_pApp->m_pParty : nullptr;
}

// The animation's length on the object's client twin in ms, and whether it
// plays once; -1 without a twin.
int AnimationLength(CQVSObject* object, int32_t animation, int* fireAndForget) {
    CQVCObject* twin = object != nullptr ? object->GetClientObject() : nullptr;
    if (twin == nullptr || animation < 0 || animation > 0xFFFF) {
        return -1;
    }
    const uint16_t id = static_cast<uint16_t>(animation);
    if (fireAndForget != nullptr) {
        *fireAndForget = twin->AnimationFireAndForget(id);
    }
    const float seconds = twin->GetAnimationLength(id);
    return seconds > 0.0f ? static_cast<int>(std::lround(seconds * 1000.0f)) : 0;
}

void PlayOneShot(const char* resref, int group) {
    if (g_pQelSound != nullptr && resref != nullptr) {
        g_pQelSound->PlayOneShotSound(CResRef(resref), static_cast<uint8_t>(group), 0, 0, 0.0f, 0.0f);
    }
}

int Play3DOneShot(const CQelString& sound, const Vector& position, int group) {
    return g_pQelSound != nullptr
               ? static_cast<int>(g_pQelSound->Play3DOneShotSound(
                     CResRef(sound.CStr()), position, 0.0f, static_cast<uint8_t>(group), 0, 0, 0.0f, 0.0f))
               : 0;
}

void StartFade(int in, float delay, float duration, const Vector& colour) {
    if (CGuiInGame* gui = ClientWorldHooksInGameGui()) {
        gui->StartGlobalFade(in, delay, duration, colour);
    }
}

void StopFade() {
    if (CGuiInGame* gui = ClientWorldHooksInGameGui()) {
        gui->m_bGlobalFadeActive = 0;
    }
}

int PartyHealthy() {
    CQVParty* party = Party();
    return party == nullptr || party->IsPartyHealthy() ? 1 : 0;
}

// The leader's server creature: the character the player controls.
CQVSObject* ControlledCharacter() {
    CQVParty* party = Party();
    return party != nullptr ? party->ServerCreature(party->GetCharacter(0)) : nullptr;
}

// The "Opened" sound of the placeable's kind (its appearance's sound type in
// the placeable sounds table); "" when there is none.
CQelString OpenedSound(CQVSObject* object) {
    CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr;
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    int soundKind = 0;
    CQelString sound;
    if (placeable == nullptr || tables == nullptr || tables->m_pPlaceablesTable == nullptr ||
        tables->m_pPlaceableSoundsTable == nullptr ||
        !tables->m_pPlaceablesTable->GetINTEntry(static_cast<int>(placeable->m_nAppearance),
                                                 CTwoDimArrays::COL2DA_PLACEABLES_SOUNDAPPTYPE, &soundKind) ||
        !tables->m_pPlaceableSoundsTable->GetCQelStringEntry(
            soundKind, CTwoDimArrays::COL2DA_PLACEABLESOUNDS_OPENED, &sound)) {
        return CQelString();
    }
    return sound;
}

// The camera-mode option under which a leader given orders gets its camera
// and indicator back.
constexpr int kCameraModeRestoresOnOrders = 5;
// Members this far from the leader or farther are brought to their places
// before a conversation is handed over (metres).
constexpr float kHandoverStragglerDistance = 30.0f;
constexpr float kHandoverSafeRadius = 10.0f;
constexpr float kHandoverFadeSeconds = 0.75f;

// When the object leads the client party and the camera mode asks for it,
// orders given to it bring back the indicator and the camera and let the
// player steer again.
void LeaderRunsActions(CQVSObject* object) {
    CQVParty* party = Party();
    CQVCObject* twin = object != nullptr ? object->GetClientObject() : nullptr;
    if (s_pApp == nullptr || party == nullptr || twin == nullptr || party->GetNumMembers() == 0 ||
        twin->m_idSelf != party->GetCharacter(0) || s_pApp->m_cOptions.m_nCameraMode != kCameraModeRestoresOnOrders) {
        return;
    }
    g_bShowIndicator = 1;
    if (s_pApp->m_pModule != nullptr) {
        s_pApp->m_pModule->RestoreCamera();
    }
    s_pApp->SetInputClass(0, 1);
}

void PlaceBoth(CQVSObject* object, const Vector& position) {
    object->SetPosition(position, 1, 0, 0);
    if (CQVCObject* twin = object->GetClientObject()) {
        twin->SetPosition(position);
    }
}

// The client side of handing a conversation to the character the player
// controls: every member stops on both sides, stragglers are brought to
// their formation places, the screen fades and input stops until the
// handed-over conversation swaps the characters.
void PrepareHandover(CQVSObject*) {
    CQVParty* party = Party();
    if (s_pApp == nullptr || party == nullptr) {
        return;
    }
    CQVSCreature* leader = party->GetNumMembers() > 0 ? party->ServerCreature(party->GetCharacter(0)) : nullptr;
    for (int slot = 0; slot < party->GetNumMembers(); ++slot) {
        const uint64_t id = party->GetCharacter(slot);
        if (CQVCCreature* twin = party->ClientCreature(id)) {
            twin->ClearAllActions();
        }
        CQVSCreature* member = party->ServerCreature(id);
        if (member == nullptr) {
            continue;
        }
        member->ClearAllActions(1);
        if (slot == 0 || leader == nullptr || member->GetArea() == nullptr) {
            continue;
        }
        const Vector d = member->m_vPosition - leader->m_vPosition;
        if (d.x * d.x + d.y * d.y + d.z * d.z < kHandoverStragglerDistance * kHandoverStragglerDistance) {
            continue;
        }
        const Vector spot = party->GetWorldFormationPosition(leader->m_vPosition, leader->m_vOrientation, slot);
        Vector safe;
        if (member->GetArea()->ComputeSafeLocation(spot, kHandoverSafeRadius, member->m_idSelf, 0, &safe)) {
            PlaceBoth(member, safe);
        }
    }
    StartFade(0, 0.0f, kHandoverFadeSeconds, Vector(0.0f, 0.0f, 0.0f));
    s_pApp->DisableInput();
}

// The handed-over conversation begins: the character takes the leader's
// place facing the partner, the leader takes the character's, the player
// now controls the character and input comes back.
void SwapWithLeader(CQVSObject* object, CQVSObject* leader, CQVSObject* partner) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    if (calls.RememberDialogPosition != nullptr) {
        calls.RememberDialogPosition(object);
        calls.RememberDialogPosition(leader);
    }
    const Vector own = object->m_vPosition;
    const Vector leaderPosition = leader->m_vPosition;
    PlaceBoth(object, leaderPosition);
    Vector facing = partner->m_vPosition - leaderPosition;
    facing.z = 0.0f;
    const float length = std::sqrt(facing.x * facing.x + facing.y * facing.y);
    if (length > 0.0f) {
        facing = facing * (1.0f / length);
        object->SetOrientation(facing);
        if (CQVCObject* twin = object->GetClientObject()) {
            twin->SetOrientation(facing);
        }
    }
    PlaceBoth(leader, own);
    if (s_pApp != nullptr) {
        s_pApp->ChangeCharacter(-3, 0);
        s_pApp->EnableInput();
    }
}

// What an autosave keeps of the client: the module's load music and the
// movies of the module move; the status summary from its screen when there
// is one.
void FillAutosaveParams(const CQelString& module, MIREL_AUTOSAVE_PARAMS* params) {
    if (s_pApp == nullptr || params == nullptr) {
        return;
    }
    params->m_sLoadMusic = s_pApp->GetLoadMusicByModuleName(module);
    const CQelArrayList<CQelString>& movies = s_pApp->m_lModuleChangeMovies;
    for (int i = 0; i < MIREL_AUTOSAVE_PARAMS::kMovieCount; ++i) {
        params->m_sMovies[i] = i < movies.m_nCount ? movies[i] : CQelString();
    }
    if (g_cQVPartyTableServices.GetStatusSummary != nullptr) {
        g_cQVPartyTableServices.GetStatusSummary(&params->m_cStatusSummary);
    }
}

// A script powers or unpowers the glowblades of the creature's client twin.
void SetGlowbladePowered(uint64_t creatureId, int override, int powered, int instant) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSCreature* creature = server != nullptr ? server->GetCreatureByGameObjectID(creatureId) : nullptr;
    CQVCObject* twin = creature != nullptr ? creature->GetClientObject() : nullptr;
    if (CQVCCreature* client = twin != nullptr ? twin->AsQVCCreature() : nullptr) {
        client->SetOverrideGlowbladeState(override, powered, instant);
    }
}

void InstallActionHandlerHooks() {
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    calls.GetAnimationLength = AnimationLength;
    calls.PlayOneShotSound = PlayOneShot;
    calls.Play3DOneShotSound = Play3DOneShot;
    calls.GetOpenedSound = OpenedSound;
    calls.IsGlobalFading = [] {
        CGuiInGame* gui = ClientWorldHooksInGameGui();
        return gui != nullptr ? gui->IsGlobalFading() : 0;
    };
    // A conversation waits while the area is not ready to show or the game
    // is paused by combat or automatically.
    calls.DialogMustWait = [] {
        if (s_pApp == nullptr) {
            return 0;
        }
        return s_pApp->m_bAreaNotReady || s_pApp->GetPausedByCombat() || s_pApp->GetAutoPaused() ? 1 : 0;
    };
    calls.IsClientPartyMember = [](CQVSObject* object) {
        CQVCObject* twin = object != nullptr ? object->GetClientObject() : nullptr;
        CQVParty* party = Party();
        return twin != nullptr && party != nullptr && party->IsPartyMember(twin->m_idSelf) ? 1 : 0;
    };
    calls.GetControlledCharacter = ControlledCharacter;
    calls.ChangeCharacter = [] {
        if (s_pApp != nullptr) {
            s_pApp->ChangeCharacter(-3, 0);
        }
    };
    calls.PlayerGivesMovementInput = [] { return s_pApp != nullptr ? s_pApp->GetPlayerMovementInput() : 0; };
    calls.PrepareHandover = PrepareHandover;
    calls.SwapWithLeader = SwapWithLeader;
    CQVSObjectActionHandlers::SetCalls(calls);
    CQVSObject::ServerCalls server = CQVSObject::GetServerCalls();
    server.OnLeaderRunsActions = LeaderRunsActions;
    CQVSObject::SetServerCalls(server);
}

void InstallWorldObjectHooks() {
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.AppendToMsgBuffer = [](const CQelString& text) {
        if (CGuiInGame* gui = ClientWorldHooksInGameGui()) {
            gui->AppendToMsgBuffer(text, 0, 0);
        }
    };
    door.StartGlobalFade = StartFade;
    door.StopGlobalFade = StopFade;
    door.IsPartyHealthy = PartyHealthy;
    CQVSDoor::SetCalls(door);
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.StartGlobalFade = StartFade;
    trigger.StopGlobalFade = StopFade;
    trigger.IsPartyHealthy = PartyHealthy;
    CQVSTrigger::SetCalls(trigger);
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    // A datapad's text shows in the datapad box.
    placeable.ShowMessageBox = [](const CQelString& text) {
        if (g_cQVCommandClientServices.DisplayDatapad != nullptr) {
            g_cQVCommandClientServices.DisplayDatapad(text);
        }
    };
    placeable.AutoPause = [](int reason) {
        if (s_pApp != nullptr) {
            s_pApp->SetAutoPaused(1, static_cast<uint8_t>(reason));
        }
    };
    CQVSPlaceable::SetCalls(placeable);
}

void InstallModuleHooks() {
    g_cSaveGameServices.FillAutosaveParams = FillAutosaveParams;
    // A save shows each party slot by its client twin's portrait, else the
    // server creature's.
    g_cSaveGameServices.GetPortrait = [](int, CQVSCreature* creature) {
        CQVCObject* twin = creature != nullptr ? creature->GetClientObject() : nullptr;
        CQVCCreature* client = twin != nullptr ? twin->AsQVCCreature() : nullptr;
        CResRef portrait = client != nullptr ? client->GetPortrait(static_cast<uint8_t>(1)) : CResRef();
        return portrait.IsValid() || creature == nullptr ? portrait : creature->GetPortrait();
    };
    g_cQVSItemServices.SetGlowbladePowered = SetGlowbladePowered;
    g_cQVSModuleServices.GetAutoSaveOption = [] {
        return s_pApp != nullptr ? s_pApp->m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTOSAVE) : 0;
    };
    g_cQVSModuleServices.GetLoadStep = [](int index) {
        return s_pApp != nullptr && index >= 0 && index < 5
                   ? static_cast<int>(s_pApp->m_aLoadStepShares[index])
                   : 0;
    };
    g_cQVSAreaUpdateServices.StartGlobalFade = StartFade;
    g_cQVCWorldObjectServices.IsGlobalFading = [] {
        CGuiInGame* gui = ClientWorldHooksInGameGui();
        return gui != nullptr ? gui->IsGlobalFading() : 0;
    };
    g_cServerQelAppServices.GetClientLanguage = [] {
        return s_pApp != nullptr ? s_pApp->m_nClientLanguage : 0;
    };
    // Sound paused by combat goes back to normal when the module changes.
    g_cQVSModuleServices.RestoreSoundModeAfterCombat = [] {
        if (s_pApp == nullptr || !s_pApp->m_bSoundPausedByCombat) {
            return;
        }
        s_pApp->m_nSoundMode = 0;
        if (g_pQelSound != nullptr) {
            g_pQelSound->SetSoundMode(0, 0);
        }
    };
    // Before a load the client drops pending input, stops the drive, holds
    // its world time and takes no input.
    g_cQVSModuleServices.PrepareClientForLoad = [] {
        if (s_pApp == nullptr) {
            return;
        }
        if (g_pQelInput != nullptr) {
            g_pQelInput->ClearEvents();
        }
        if (s_pApp->m_pPlayerControl != nullptr) {
            s_pApp->m_pPlayerControl->ResetDriveAcceleration();
        }
        if (s_pApp->m_pWorldTimer != nullptr) {
            s_pApp->m_pWorldTimer->SetSnapshotTime();
            s_pApp->m_pWorldTimer->PauseWorldTimer();
        }
        s_pApp->DisableInput();
    };
    g_cQVPartyTableServices.SetInputClass = [](int inputClass) {
        if (s_pApp != nullptr) {
            s_pApp->SetInputClass(inputClass, 1);
        }
    };
    g_cQVSModuleServices.ClearClientParty = [] {
        if (CQVParty* party = Party()) {
            party->ClearParty();
        }
    };
    g_cQVSModuleServices.UnloadClientModule = [] {
        if (s_pApp != nullptr) {
            s_pApp->UnloadModule();
        }
    };
    // A tutorial window the GUI will show is queued for the frame's end; 1
    // then, and the interrupted action waits for the window's close.
    g_cQVCWorldObjectServices.ShowTutorialWindow = [](uint8_t reason, uint64_t first, uint64_t second,
                                                      int value) {
        return s_pApp != nullptr ? s_pApp->ShowTutorialWindow(reason, first, second, static_cast<uint32_t>(value)) : 0;
    };
    // A movie silences the current area's music and ambience at once.
    g_cQelMoviePlayerServices.StopAreaSounds = [] {
        CQVCModule* module = s_pApp != nullptr ? s_pApp->m_pModule : nullptr;
        CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
        if (area != nullptr && area->m_pAmbientSound != nullptr) {
            area->m_pAmbientSound->StopSounds(1);
        }
    };
}

}  // namespace

// The talk table's tokens read the client module, the server's party and
// global variables, and the mouse option.
void InstallClientTalkTableHooks(CQVTlkTable* talk) {
    talk->m_cServices.GetModule = [] { return s_pApp != nullptr ? s_pApp->m_pModule : nullptr; };
    talk->m_cServices.GetPartyTable = []() -> CQVPartyTable* {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        return server != nullptr ? &server->m_cPartyTable : nullptr;
    };
    talk->m_cServices.GetGlobalVariableTable = []() -> CQVGlobalVariableTable* {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        return server != nullptr ? &server->m_cGlobalVariableTable : nullptr;
    };
    talk->m_cServices.GetReverseMouseButtons = [] {
        return s_pApp != nullptr ? static_cast<int>(s_pApp->m_cOptions.m_bReverseMouseButtons) : 0;
    };
}

void InstallClientWorldHooks(CClientQelAppInternal* app) {
    s_pApp = app;
    InstallActionHandlerHooks();
    InstallWorldObjectHooks();
    InstallModuleHooks();
    InstallInGameGuiHooks(app);
}

void RemoveClientWorldHooks(CClientQelAppInternal* app) {
    if (s_pApp != app) {
        return;
    }
    s_pApp = nullptr;
    RemoveInGameGuiHooks(app);
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    calls.GetAnimationLength = nullptr;
    calls.PlayOneShotSound = nullptr;
    calls.Play3DOneShotSound = nullptr;
    calls.GetOpenedSound = nullptr;
    calls.IsGlobalFading = nullptr;
    calls.DialogMustWait = nullptr;
    calls.IsClientPartyMember = nullptr;
    calls.GetControlledCharacter = nullptr;
    calls.ChangeCharacter = nullptr;
    calls.PlayerGivesMovementInput = nullptr;
    calls.PrepareHandover = nullptr;
    calls.SwapWithLeader = nullptr;
    CQVSObjectActionHandlers::SetCalls(calls);
    CQVSObject::ServerCalls server = CQVSObject::GetServerCalls();
    server.OnLeaderRunsActions = nullptr;
    CQVSObject::SetServerCalls(server);
    g_cSaveGameServices.FillAutosaveParams = nullptr;
    g_cSaveGameServices.GetPortrait = nullptr;
    g_cQVSItemServices.SetGlowbladePowered = nullptr;
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.AppendToMsgBuffer = nullptr;
    door.StartGlobalFade = nullptr;
    door.StopGlobalFade = nullptr;
    door.IsPartyHealthy = nullptr;
    CQVSDoor::SetCalls(door);
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.StartGlobalFade = nullptr;
    trigger.StopGlobalFade = nullptr;
    trigger.IsPartyHealthy = nullptr;
    CQVSTrigger::SetCalls(trigger);
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    placeable.ShowMessageBox = nullptr;
    placeable.AutoPause = nullptr;
    CQVSPlaceable::SetCalls(placeable);
    g_cQVSModuleServices.GetAutoSaveOption = nullptr;
    g_cQVSModuleServices.GetLoadStep = nullptr;
    g_cQVSAreaUpdateServices.StartGlobalFade = nullptr;
    g_cQVCWorldObjectServices.IsGlobalFading = nullptr;
    g_cServerQelAppServices.GetClientLanguage = nullptr;
    g_cQVSModuleServices.ClearClientParty = nullptr;
    g_cQVSModuleServices.UnloadClientModule = nullptr;
    g_cQVPartyTableServices.SetInputClass = nullptr;
    g_cQVSModuleServices.RestoreSoundModeAfterCombat = nullptr;
    g_cQVSModuleServices.PrepareClientForLoad = nullptr;
    g_cQVCWorldObjectServices.ShowTutorialWindow = nullptr;
    g_cQelMoviePlayerServices.StopAreaSounds = nullptr;
}
