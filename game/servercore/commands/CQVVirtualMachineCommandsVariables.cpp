// Story-state commands: quests of the party journal and entries of the
// module's world journal, the global variables, and the indexed local
// booleans and numbers of every object, area and the module.
#include <vector>

#include "CGameObject.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSFaction.h"
#include "CQVSJournal.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

namespace {

// Reads and writes the story state that scripts keep: quest journals, world journal entries,
// global variables and indexed local values. The handlers pop their arguments, reach the journal,
// module or table through small helpers that accept a null server, and then write a value or push
// one. Where the helper finds nothing, a write has no effect and a read pushes zero, an empty
// string or a zero location. Quest commands work on the journals of all player creatures, while
// world entries belong to the module and are stamped with the world time.
const uint32_t kVariablesInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const int kCommandGetGlobalBoolean = 578;
const int kCommandSetGlobalBoolean = 579;
const int kCommandIncrementGlobalNumber = 799;
const int kCommandGetLocalBoolean = 679;
const int kCommandSetLocalBoolean = 680;
const uint8_t kStatusPlotExperience = 2;
const char kPicturePrefix[] = "VQ_JOURNAL_PICTURE";

// Turns the truth value of a stack push into a command's return code, where 0 means success.
int VariablesPushResult(int pushed) {
    return pushed ? 0 : CQVVirtualMachineCommands::kPushFailed;
}

// The creatures of the server's players, in player-list order.
std::vector<CQVSCreature*> PlayerCreatures(CServerQelAppInternal* server) {
    std::vector<CQVSCreature*> creatures;
    if (server == nullptr) {
        return creatures;
    }
    // Players without a game object, or whose object is not a creature, are left out. The first
    // element is therefore the first player who has a creature, not always the head of the list.
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObject* object = server->m_lPlayerList.GetAtPos(pos)->GetGameObject();
        if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
            creatures.push_back(creature);
        }
    }
    return creatures;
}

// Both outputs are set to 0 first, so callers get a defined date even without a server or a timer.
void WorldTime(CServerQelAppInternal* server, uint32_t* day, uint32_t* time) {
    *day = 0;
    *time = 0;
    if (server != nullptr && server->m_pWorldTimer != nullptr) {
        // The timer fills plain unsigned variables, which are then copied to the fixed-width
        // outputs, so this does not depend on the two types being the same.
        unsigned d = 0;
        unsigned t = 0;
        server->m_pWorldTimer->GetWorldTime(&d, &t);
        *day = d;
        *time = t;
    }
}

CQVSModule* Module(CServerQelAppInternal* server) {
    return server != nullptr ? server->GetModule() : nullptr;
}

// The indexed local values of an area, the module or any other object; null
// for an id of no object.
CQVVarTable* LocalValues(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    if (object == nullptr) {
        return nullptr;
    }
    // Areas and the module keep their tables in members of their own, so they are asked for before
    // the general object. The pointer returned leads into the object itself: it must not be
    // deleted, nor kept beyond the object's life.
    if (CQVSArea* area = object->AsQVSArea()) {
        return &area->m_LocalVars;
    }
    if (CQVSModule* module = object->AsQVSModule()) {
        return &module->m_cVarTable;
    }
    CQVSObject* other = object->AsQVSObject();
    return other != nullptr ? &other->m_LocalVars : nullptr;
}

// The table is a member of the server, so it exists whenever the server does; callers need only
// the one null test.
CQVGlobalVariableTable* Globals(CServerQelAppInternal* server) {
    return server != nullptr ? &server->m_cGlobalVariableTable : nullptr;
}

}  // namespace

// Sets a quest's state in each player creature's journal, then awards the quest's experience once
// for the whole party. The third argument is optional and counts as false when left out, which
// stops a journal from going back to a lower state.
int CQVVirtualMachineCommands::ExecuteCommandAddJournalQuestEntry(int, int argumentCount) {
    CQelString tag;
    int32_t state = 0;
    int32_t allowOverrideHigher = 0;
    if (!g_pVirtualMachine->StackPopString(&tag) || !g_pVirtualMachine->StackPopInteger(&state) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&allowOverrideHigher))) {
        return kPopFailed;
    }
    // A negative state is stored as its absolute value, so -20 becomes 20. Negating after the cast
    // to unsigned also handles the smallest integer, -2147483648, whose positive form does not fit
    // in a signed one.
    const uint32_t positive = state < 0 ? 0u - static_cast<uint32_t>(state) : static_cast<uint32_t>(state);
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_pServerApp, &day, &time);
    int32_t experience = 0;
    for (CQVSCreature* creature : PlayerCreatures(m_pServerApp)) {
        CQVSJournal* journal = creature->GetJournal();
        // Without the override, an equal state is skipped as well as a higher one: a journal at 30
        // ignores both 20 and 30. This keeps a repeated command from paying the experience again.
        // Comparing in 64 bits avoids mixing signed and unsigned values.
        if (journal == nullptr || (!allowOverrideHigher && static_cast<int64_t>(journal->GetState(tag)) >=
                                                               static_cast<int64_t>(positive))) {
            continue;
        }
        journal->SetDate(tag, day, 0);
        journal->SetTime(tag, time, 0);
        journal->SetState(tag, positive, 0);
        // The value is overwritten, not added up, so three updated journals still give a single
        // award, taken from the last one updated. If every journal was skipped it stays 0.
        experience = journal->GetQuestEntryXP(tag);
    }
    // A nonzero amount means that a player creature was found, so m_pServerApp cannot be null
    // inside this block.
    if (experience != 0) {
        m_pServerApp->m_cPartyTable.DistributeExperience(experience, 1);
        if (g_cServerQelAppServices.UpdateStatus != nullptr) {
            g_cServerQelAppServices.UpdateStatus(kStatusPlotExperience, experience);
        }
    }
    return 0;
}

// Removes the quest from the journal of each player creature, and passes over creatures that have
// no journal.
int CQVVirtualMachineCommands::ExecuteCommandRemoveJournalQuestEntry(int, int) {
    CQelString tag;
    if (!g_pVirtualMachine->StackPopString(&tag)) {
        return kPopFailed;
    }
    for (CQVSCreature* creature : PlayerCreatures(m_pServerApp)) {
        if (CQVSJournal* journal = creature->GetJournal()) {
            journal->Destroy(tag);
        }
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetJournalEntry(int, int) {
    CQelString tag;
    if (!g_pVirtualMachine->StackPopString(&tag)) {
        return kPopFailed;
    }
    const std::vector<CQVSCreature*> creatures = PlayerCreatures(m_pServerApp);
    // Only the first player creature is asked, even if others hold a different state. With no
    // players, or no journal, the script reads 0.
    CQVSJournal* journal = creatures.empty() ? nullptr : creatures.front()->GetJournal();
    return VariablesPushResult(
        g_pVirtualMachine->StackPushInteger(journal != nullptr ? journal->GetState(tag) : 0));
}

// Asks the quest's definition through a static call, so the answer needs neither a player nor a
// journal.
int CQVVirtualMachineCommands::ExecuteCommandGetJournalQuestExperience(int, int) {
    CQelString tag;
    if (!g_pVirtualMachine->StackPopString(&tag)) {
        return kPopFailed;
    }
    return VariablesPushResult(
        g_pVirtualMachine->StackPushInteger(CQVSJournal::GetDefinitionExperience(tag)));
}

// Stores the picture number as a script variable on creatures, not in the journal. The flags
// choose how far it reaches: all players, the named creature with its faction, or that creature
// alone.
int CQVVirtualMachineCommands::ExecuteCommandSetJournalQuestEntryPicture(int, int) {
    CQelString tag;
    uint32_t creatureId = kVariablesInvalid;
    int32_t picture = 0;
    int32_t allPartyMembers = 0;
    int32_t allPlayers = 0;
    if (!g_pVirtualMachine->StackPopString(&tag) || !g_pVirtualMachine->StackPopObject(&creatureId) ||
        !g_pVirtualMachine->StackPopInteger(&picture) || !g_pVirtualMachine->StackPopInteger(&allPartyMembers) ||
        !g_pVirtualMachine->StackPopInteger(&allPlayers)) {
        return kPopFailed;
    }
    // The tag is joined straight to the prefix, so a tag of abc gives VQ_JOURNAL_PICTUREabc and
    // each quest has its own variable.
    const CQelString name = CQelString(kPicturePrefix) + tag;
    // This flag wins over the party flag, and the creature id is then not used at all.
    if (allPlayers) {
        for (CQVSCreature* creature : PlayerCreatures(m_pServerApp)) {
            creature->m_ScriptVars.SetInt(name, picture, 0);
        }
        return 0;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(creatureId) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    creature->m_ScriptVars.SetInt(name, picture, 0);
    // The party is taken to be the creature's faction. If the flag is off or there is no faction,
    // the work ends with the creature set above.
    CQVSFaction* faction = allPartyMembers ? creature->GetFaction() : nullptr;
    if (faction == nullptr) {
        return 0;
    }
    // The ids are copied before the loop, so the walk does not depend on the faction's own list
    // staying unchanged. An empty list gives an empty copy.
    const std::vector<uint64_t> members(faction->m_lstMembers.m_pData,
                                        faction->m_lstMembers.m_pData + faction->m_lstMembers.m_nCount);
    for (uint64_t id : members) {
        // The creature itself is skipped because its variable is already set, and ids that no
        // longer lead to a creature are passed over.
        CQVSCreature* member = id != creature->m_idSelf ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
        if (member != nullptr) {
            member->m_ScriptVars.SetInt(name, picture, 0);
        }
    }
    return 0;
}

// Takes an id and two texts. Without a module the arguments are still popped, but nothing is
// recorded.
int CQVVirtualMachineCommands::ExecuteCommandAddJournalWorldEntry(int, int) {
    int32_t id = 0;
    CQelString first;
    CQelString second;
    if (!g_pVirtualMachine->StackPopInteger(&id) || !g_pVirtualMachine->StackPopString(&first) ||
        !g_pVirtualMachine->StackPopString(&second)) {
        return kPopFailed;
    }
    if (CQVSModule* module = Module(m_pServerApp)) {
        uint32_t day = 0;
        uint32_t time = 0;
        WorldTime(m_pServerApp, &day, &time);
        module->AddWorldJournalEntry(id, first, second, day, time);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandAddJournalWorldEntryStrref(int, int) {
    int32_t first = 0;
    int32_t second = 0;
    if (!g_pVirtualMachine->StackPopInteger(&first) || !g_pVirtualMachine->StackPopInteger(&second)) {
        return kPopFailed;
    }
    if (CQVSModule* module = Module(m_pServerApp)) {
        uint32_t day = 0;
        uint32_t time = 0;
        WorldTime(m_pServerApp, &day, &time);
        // Script integers are signed while string references are unsigned, so the casts keep the
        // bit pattern: -1 becomes 4294967295. ExecuteCommandDeleteJournalWorldEntryStrref casts
        // the same way, so both name an entry by the same number.
        module->AddWorldJournalEntryStrref(static_cast<uint32_t>(first), static_cast<uint32_t>(second), day, time);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDeleteJournalWorldEntry(int, int) {
    int32_t id = 0;
    if (!g_pVirtualMachine->StackPopInteger(&id)) {
        return kPopFailed;
    }
    if (CQVSModule* module = Module(m_pServerApp)) {
        module->DeleteWorldJournalEntry(id);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDeleteJournalWorldEntryStrref(int, int) {
    int32_t strref = 0;
    if (!g_pVirtualMachine->StackPopInteger(&strref)) {
        return kPopFailed;
    }
    if (CQVSModule* module = Module(m_pServerApp)) {
        module->DeleteWorldJournalEntryStrref(static_cast<uint32_t>(strref));
    }
    return 0;
}

// Takes no arguments, so there is no pop that could fail, and without a module it simply returns
// 0.
int CQVVirtualMachineCommands::ExecuteCommandDeleteJournalWorldAllEntries(int, int) {
    if (CQVSModule* module = Module(m_pServerApp)) {
        module->DeleteWorldJournalAllEntries();
    }
    return 0;
}

// One handler reads both booleans and numbers, and pushes an integer for either. The local value
// starts at 0 before the table is asked, so there is something defined to push if the lookup
// writes nothing.
int CQVVirtualMachineCommands::ExecuteCommandGetGlobalNumber(int command, int) {
    CQelString name;
    if (!g_pVirtualMachine->StackPopString(&name)) {
        return kPushFailed;
    }
    CQVGlobalVariableTable* globals = Globals(m_pServerApp);
    int32_t result = 0;
    if (globals != nullptr && command == kCommandGetGlobalBoolean) {
        int value = 0;
        globals->GetValueBoolean(name, value);
        result = value != 0 ? 1 : 0;
    } else if (globals != nullptr) {
        char value = 0;
        globals->GetValueNumber(name, value);
        // Whether a plain char is signed depends on the platform. The cast to signed char makes
        // the byte 0xFF read as -1 everywhere, not as 255.
        result = static_cast<signed char>(value);
    }
    return VariablesPushResult(g_pVirtualMachine->StackPushInteger(result));
}

int CQVVirtualMachineCommands::ExecuteCommandSetGlobalNumber(int command, int) {
    CQelString name;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopString(&name) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPushFailed;
    }
    if (CQVGlobalVariableTable* globals = Globals(m_pServerApp)) {
        if (command == kCommandSetGlobalBoolean) {
            // Any nonzero value is stored as 1, so a boolean set to 5 is kept as 1.
            globals->SetValueBoolean(name, value != 0 ? 1 : 0);
        } else {
            // A global number is one byte, and only the low eight bits are kept: 300 is stored as
            // 44, and 200 reads back as -56.
            globals->SetValueNumber(name, static_cast<char>(value));
        }
    }
    return 0;
}

// Each direction clamps on its own side only: a negative amount can wrap
// the byte, which stored games may rely on.
int CQVVirtualMachineCommands::ExecuteCommandModifyGlobal(int command, int) {
    CQelString name;
    int32_t amount = 0;
    if (!g_pVirtualMachine->StackPopString(&name) || !g_pVirtualMachine->StackPopInteger(&amount)) {
        return kPopFailed;
    }
    CQVGlobalVariableTable* globals = Globals(m_pServerApp);
    if (globals == nullptr) {
        return 0;
    }
    char current = 0;
    globals->GetValueNumber(name, current);
    // The sum is formed in 64 bits, so even the largest script integer cannot overflow it before
    // the limit is applied.
    const int64_t old = static_cast<signed char>(current);
    char stored = 0;
    if (command == kCommandIncrementGlobalNumber) {
        const int64_t sum = old + amount;
        // Adding 10 to 120 gives 130, which is held at 127. Adding -100 to -100 gives -200, which
        // passes the test and wraps to 56.
        stored = sum >= 128 ? static_cast<char>(127) : static_cast<char>(sum);
    } else {
        const int64_t difference = old - amount;
        // This is the mirror case: taking 10 from -120 gives -130, which is held at -128, while a
        // result above 127 wraps.
        stored = difference <= -129 ? static_cast<char>(-128) : static_cast<char>(difference);
    }
    globals->SetValueNumber(name, stored);
    return 0;
}

// Pushes a location whatever the table answers, since the script expects one. If the name is not
// found, position and orientation are both zero vectors.
int CQVVirtualMachineCommands::ExecuteCommandGetGlobalLocation(int, int) {
    CQelString name;
    if (!g_pVirtualMachine->StackPopString(&name)) {
        return kPushFailed;
    }
    CScriptLocation location;
    location.m_vPosition = Vector(0.0f, 0.0f, 0.0f);
    location.m_vOrientation = Vector(0.0f, 0.0f, 0.0f);
    if (CQVGlobalVariableTable* globals = Globals(m_pServerApp)) {
        // The lookup fills a separate object that is copied only on success, so a failed lookup
        // cannot disturb the zero default.
        CScriptLocation found;
        if (globals->GetValueLocation(name, found)) {
            location = found;
        }
    }
    return VariablesPushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_LOCATION, &location));
}

// Pops the name and then a location structure, which arrives as an untyped pointer. The structure
// tag passed to the pop is what makes the later cast to CScriptLocation valid.
int CQVVirtualMachineCommands::ExecuteCommandSetGlobalLocation(int, int) {
    CQelString name;
    if (!g_pVirtualMachine->StackPopString(&name)) {
        return kPushFailed;
    }
    void* popped = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    CQVGlobalVariableTable* globals = Globals(m_pServerApp);
    if (globals != nullptr && popped != nullptr) {
        globals->SetValueLocation(name, *static_cast<CScriptLocation*>(popped));
    }
    // The popped structure is this method's to release, so it is destroyed whether or not there
    // was a table to store it in. An early return placed above this line would leak it. The table
    // is given the value first, while the structure still exists.
    DestroyGameDefinedStructure(STRUCTURE_LOCATION, popped);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetGlobalString(int, int) {
    CQelString name;
    if (!g_pVirtualMachine->StackPopString(&name)) {
        return kPushFailed;
    }
    CQelString value;
    if (CQVGlobalVariableTable* globals = Globals(m_pServerApp)) {
        globals->GetValueString(name, value);
    }
    // A name that cannot be looked up pushes the empty string the local started with.
    return VariablesPushResult(g_pVirtualMachine->StackPushString(value));
}

int CQVVirtualMachineCommands::ExecuteCommandSetGlobalString(int, int) {
    CQelString name;
    CQelString value;
    if (!g_pVirtualMachine->StackPopString(&name) || !g_pVirtualMachine->StackPopString(&value)) {
        return kPushFailed;
    }
    if (CQVGlobalVariableTable* globals = Globals(m_pServerApp)) {
        globals->SetValueString(name, value);
    }
    return 0;
}

// Reads an indexed boolean or number from the object's table; the index is passed on unchecked by
// this method. An id without a table gives 0, which a script cannot tell from a stored 0.
int CQVVirtualMachineCommands::ExecuteCommandGetLocalValue(int command, int) {
    uint32_t id = kVariablesInvalid;
    int32_t index = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    int32_t result = 0;
    if (CQVVarTable* values = LocalValues(m_pServerApp, id)) {
        result = command == kCommandGetLocalBoolean ? values->GetLocalBoolean(index) : values->GetLocalNumber(index);
    }
    return VariablesPushResult(g_pVirtualMachine->StackPushInteger(result));
}

// Pops object, index and value before looking up the table, so an unknown object still leaves the
// stack balanced.
int CQVVirtualMachineCommands::ExecuteCommandSetLocalValue(int command, int) {
    uint32_t id = kVariablesInvalid;
    int32_t index = 0;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&index) ||
        !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQVVarTable* values = LocalValues(m_pServerApp, id);
    if (values == nullptr) {
        return 0;
    }
    if (command == kCommandSetLocalBoolean) {
        values->SetLocalBoolean(index, value);
    } else if (value >= -128 && value <= 127) {
        // Numbers outside -128 to 127 are dropped and the old value stays, unlike global numbers,
        // which wrap. The table takes an unsigned byte, so -1 is passed as 255.
        values->SetLocalNumber(index, static_cast<uint8_t>(value));
    }
    return 0;
}
