// Event, AI-state and game-state commands: script events built and
// signalled, heartbeats forced or removed, the AI level of creatures, the
// dead-or-disabled test of the AI, and reads of game-wide state.
#include <cstdio>

#include "C2DA.h"
#include "CGameObject.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CommandPush.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"

namespace {

using commandpush::PushResult;
using commandpush::PushInteger;
using commandpush::PushObject;

// Stands in for an object until a pop fills the id, and is pushed as the answer when there is no
// server to ask.
const uint32_t kGameStateInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const uint16_t kEventUserDefined = 11;
const int kCommandGetFirstPC = 548;
// Replaces any requested AI level outside 0 to kMaxAILevel.
const int kDefaultAILevel = 3;
const int kMaxAILevel = 4;
const int kLiveFolders = 6;

// The client options' difficulty; without a client, the server
// information's start value.
int GameDifficulty(CServerQelAppInternal* server) {
    // The client's function wins whenever it is set, even if a server exists, so the server
    // information is read only without it. With neither source the result is 0, which callers
    // treat as a normal difficulty.
    if (g_cServerQelAppServices.GetDifficultyLevel != nullptr) {
        return g_cServerQelAppServices.GetDifficultyLevel();
    }
    return server != nullptr && server->m_pServerInfo != nullptr ? server->m_pServerInfo->m_nDifficultyLevel : 0;
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandGetSubScreenID(int, int) {
    // The client's number is shifted up by one so that 0 can mean that no sub-screen is shown: 0
    // becomes 1, 3 becomes 4, and -1, also used when the client function is unset, becomes 0.
    const int shown = g_cServerQelAppServices.GetSubScreenID != nullptr ? g_cServerQelAppServices.GetSubScreenID() : -1;
    return PushInteger(shown >= 0 ? shown + 1 : 0);
}

// Pops the target first and the event second, then queues the event with the AI master at a delay
// of 0 instead of running the target's script here. An unknown target is not an error: the script
// goes on and nothing is signalled.
int CQVVirtualMachineCommands::ExecuteCommandSignalEvent(int, int) {
    uint32_t targetId = kGameStateInvalid;
    void* event = nullptr;
    if (!g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_EVENT, &event)) {
        return kPopFailed;
    }
    CGameObject* target = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(targetId) : nullptr;
    if (target == nullptr || m_pServerApp->m_pServerAIMaster == nullptr) {
        // The popped structure belongs to this function until it is queued, so the early exit has
        // to destroy it or it would leak. On the normal path the pointer goes to the AI master and
        // must not be destroyed here.
        DestroyGameDefinedStructure(STRUCTURE_EVENT, event);
        return 0;
    }
    const uint32_t caller = GetCurrentCaller();
    // The caller may no longer exist as an object. Its id is replaced by the invalid id then, so
    // the event never names a sender that cannot be looked up.
    const uint64_t sender = m_pServerApp->GetGameObject(caller) != nullptr ? caller : kGameStateInvalid;
    m_pServerApp->m_pServerAIMaster->AddEventDeltaTime(0, 0, sender, targetId, CServerAIMaster::EVENT_SIGNAL_EVENT,
                                                      event);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandEventUserDefined(int, int) {
    int32_t number = 0;
    if (!g_pVirtualMachine->StackPopInteger(&number)) {
        return kPopFailed;
    }
    // The event is a local whose address goes to the push. Integer 0 carries the script's own
    // number, while the type stays the same for every event built here.
    CScriptEvent event;
    event.m_nType = kEventUserDefined;
    event.SetInteger(0, number);
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_EVENT, &event));
}

// Answers 1 for dead or disabled. An id that finds no object counts as 1, and so does a missing
// server; an object that is not a CQVSObject counts as 0; a CQVSObject other than a creature is
// judged by GetDead alone.
int CQVVirtualMachineCommands::ExecuteCommandIsAIState(int, int) {
    uint32_t id = kGameStateInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(id) : nullptr;
    CQVSObject* other = object != nullptr ? object->AsQVSObject() : nullptr;
    if (other == nullptr) {
        return PushInteger(object == nullptr ? 1 : 0);
    }
    CQVSCreature* creature = other->AsQVSCreature();
    if (creature == nullptr) {
        return PushInteger(other->GetDead() ? 1 : 0);
    }
    // Hit points matter only for party members, who can be down without being dead. A party member
    // with 0 points who is not dead gives 1, while another creature in the same state gives 0.
    const int disabled = creature->GetDead() || (creature->m_bPartyMember && creature->GetCurrentHitPoints(0) < 1);
    return PushInteger(disabled ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLoadFromSaveGame(int, int) {
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_bLoadFromSaveGame : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetButtonMashCheck(int, int) {
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_nButtonMashCheck : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetButtonMashCheck(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    // The value is popped before the server is checked, so the stack is left the same whether or
    // not there is a server to store it.
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_nButtonMashCheck = value;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetGameDifficulty(int, int) {
    return PushInteger(GameDifficulty(m_pServerApp));
}

int CQVVirtualMachineCommands::ExecuteCommandGetDifficultyMultiplier(int, int) {
    float multiplier = 1.0f;
    // The current difficulty is used directly as the row number, so difficulty 2 reads row 2 of
    // the MULTIPLIER column.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pDifficultyOptionsTable
                      : nullptr;
    if (table == nullptr || !table->GetFLOATEntry(GameDifficulty(m_pServerApp), CQelString("MULTIPLIER"), &multiplier)) {
        // Set again after a failed lookup so that the result does not depend on what the lookup
        // left in the variable. A missing table or entry thus scales by 1, which changes nothing.
        multiplier = 1.0f;
    }
    return PushResult(g_pVirtualMachine->StackPushFloat(multiplier));
}

// Serves two script commands. Command 548 starts the walk over the player characters, and any
// other command number routed here asks for the next one.
int CQVVirtualMachineCommands::ExecuteCommandGetPC(int command, int) {
    if (m_pServerApp == nullptr) {
        return PushObject(kGameStateInvalid);
    }
    if (command == kCommandGetFirstPC) {
        // The walk position lives in the party table, not in the script, so it outlasts this call.
        // Without the reset, a new walk would inherit the position of an earlier one.
        m_pServerApp->m_cPartyTable.m_nNextPC = 0;
        return PushObject(m_pServerApp->GetFirstPCObject());
    }
    return PushObject(m_pServerApp->m_cPartyTable.GetNextPC());
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsLiveContentAvailable(int, int) {
    int32_t number = 0;
    if (!g_pVirtualMachine->StackPopInteger(&number)) {
        return kPopFailed;
    }
    int available = 0;
    // Only 1 to 6 are looked up; 0, 7 or a negative number gives 0 without touching the alias
    // list.
    if (number >= 1 && number <= kLiveFolders && g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr) {
        char alias[16];
        std::snprintf(alias, sizeof(alias), "LIVE%d", static_cast<int>(number));
        // Availability means that the alias has a non-empty path: number 3 checks LIVE3 and gives
        // 1 if a path is set for it. The folder's contents are not examined.
        available = g_pQelBase->m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr()[0] != 0;
    }
    return PushInteger(available);
}

int CQVVirtualMachineCommands::ExecuteCommandGetCheatCode(int, int) {
    int32_t ignored = 0;
    // The argument has no effect on the answer but must still be popped, or it would stay on the
    // stack for the commands that follow.
    if (!g_pVirtualMachine->StackPopInteger(&ignored)) {
        return kPopFailed;
    }
    return PushInteger(0);
}

int CQVVirtualMachineCommands::ExecuteCommandForceHeartbeat(int, int) {
    uint32_t id = kGameStateInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    // Copied into a local, so the name handed to RunScript does not refer to the creature's own
    // script slot while that script runs.
    const CQelString script = creature->m_sScripts[CQVSCreature::SCRIPT_HEARTBEAT];
    if (script.CStr()[0] != 0) {
        g_pVirtualMachine->RunScript(script, id, 1);
    }
    // The timer restarts even when the creature has no heartbeat script, and only after the script
    // has run, so the forced beat takes the place of the pending one.
    creature->ResetHeartbeatTimer();
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastForfeitViolation(int, int) {
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.m_nForfeitViolation : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetCreatureAILevel(int, int) {
    uint32_t id = kGameStateInvalid;
    int32_t level = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&level)) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    if (creature == nullptr || m_pServerApp->m_pServerAIMaster == nullptr) {
        return 0;
    }
    // The old level must be saved before SetAILevel replaces it, since ResetCreatureAILevel
    // returns to this field. It holds one level only: after two calls in a row it contains the
    // level that applied just before the second.
    creature->m_nSavedAILevel = static_cast<uint8_t>(creature->m_nAILevel);
    // Levels 0 to 4 pass through and anything else becomes 3, so both -1 and 7 set level 3.
    m_pServerApp->m_pServerAIMaster->SetAILevel(creature, level >= 0 && level <= kMaxAILevel ? level
                                                                                             : kDefaultAILevel);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandResetCreatureAILevel(int, int) {
    uint32_t id = kGameStateInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    if (creature != nullptr && m_pServerApp->m_pServerAIMaster != nullptr) {
        // Applies the saved level without clearing it, so repeating the command sets the same
        // level again.
        m_pServerApp->m_pServerAIMaster->SetAILevel(creature, creature->m_nSavedAILevel);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsXBox(int, int) {
    return PushInteger(0);
}

int CQVVirtualMachineCommands::ExecuteCommandForceAlwaysUpdate(int, int) {
    uint32_t id = kGameStateInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(id) : nullptr;
    if (CQVSObject* other = object != nullptr ? object->AsQVSObject() : nullptr) {
        // Stored as given, without reduction to 0 or 1. It applies to any CQVSObject, not just
        // creatures.
        other->m_bForceAlwaysUpdate = value;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandRemoveHeartbeat(int, int) {
    uint32_t id = kGameStateInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSPlaceable* placeable = m_pServerApp != nullptr ? m_pServerApp->GetPlaceableByGameObjectID(id) : nullptr;
    if (placeable != nullptr) {
        // Removal means emptying the script name in the placeable's heartbeat slot. The old name
        // is not kept here, so this command cannot be undone from what it stores.
        placeable->m_sScripts[CQVSPlaceable::SCRIPT_ON_HEARTBEAT] = CQelString("");
    }
    return 0;
}
