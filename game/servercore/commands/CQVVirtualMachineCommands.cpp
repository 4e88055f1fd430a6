/*
 * Builds the table that maps command ids to handlers, runs commands through it, logs scripts that
 * fail and manages the four structures that scripts hold in stack cells. The table is filled by
 * including CommandTable.inc twice under different macros, first for the main commands and then
 * for the mini-game ones. InitializeCommands must run before ExecuteCommand can reach a handler.
 * The structure functions form one family switched on the same number: what one of them creates,
 * copies or loads has to be destroyed under that number.
 */
#include "CQVVirtualMachineCommands.h"

#include <cstdio>
#include <string>

#include "CGameEffect.h"
#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQVNearestObjectSearch.h"
#include "CResGFF.h"
#include "CResJCS.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "PVXFiles.h"

namespace {

// GFF labels hold at most 16 characters and this one has exactly 16. Saving and loading both look
// for it, so a change makes the structures in existing saves unreadable.
const char kStructLabel[] = "GameDefinedStrct";

// Stores the handler of every built command of one set; the other set and
// the pending commands store nothing.
#define QEL_STORE_IF_BUILT(id, handler, state) QEL_STORE_##state(id, handler)
// The handler column is pasted behind ExecuteCommand, so a row naming PlayAnimation refers to
// ExecuteCommandPlayAnimation. A misspelt name fails to compile.
#define QEL_STORE_BUILT(id, handler) table[id] = &CQVVirtualMachineCommands::ExecuteCommand##handler;
// Expands to nothing, which leaves the entry null and makes the command answer kNoSuchCommand.
#define QEL_STORE_PENDING(id, handler)

// The set and state columns of a row are pasted into macro names to choose what it becomes. A row
// with id 40, handler PlayAnimation, set MAIN and state BUILT turns into an assignment to
// table[40]; with set MINIGAME it turns into nothing here.
void StoreMainCommands(CQVVirtualMachineCommands::Handler* table) {
#define QEL_STORE_MAIN(id, handler, state) QEL_STORE_IF_BUILT(id, handler, state)
#define QEL_STORE_MINIGAME(id, handler, state)
#define QEL_COMMAND(id, name, handler, set, state, arguments, result, popfail) QEL_STORE_##set(id, handler, state)
#include "CommandTable.inc"
#undef QEL_COMMAND
#undef QEL_STORE_MAIN
#undef QEL_STORE_MINIGAME
}

// The mirror of StoreMainCommands, with the empty macro on the main set. The cast at the end uses
// the parameter even when no mini-game row is built, which avoids a warning about it.
void StoreMiniGameCommands(CQVVirtualMachineCommands::Handler* table) {
#define QEL_STORE_MAIN(id, handler, state)
#define QEL_STORE_MINIGAME(id, handler, state) QEL_STORE_IF_BUILT(id, handler, state)
#define QEL_COMMAND(id, name, handler, set, state, arguments, result, popfail) QEL_STORE_##set(id, handler, state)
#include "CommandTable.inc"
#undef QEL_COMMAND
#undef QEL_STORE_MAIN
#undef QEL_STORE_MINIGAME
    (void)table;
}

#undef QEL_STORE_IF_BUILT
#undef QEL_STORE_BUILT
#undef QEL_STORE_PENDING

}  // namespace

// No table exists yet, so until InitializeCommands runs ExecuteCommand answers -2002 for every id.
// The server is borrowed and may be null.
CQVVirtualMachineCommands::CQVVirtualMachineCommands(CServerQelAppInternal* server)
    : m_pCommandTable(nullptr), m_pServerApp(server), m_pNearestObjectSearch(nullptr) {}

// Deleting the search needs its full type, which is why its header is included in this file. Both
// pointers may still be null, which delete accepts.
CQVVirtualMachineCommands::~CQVVirtualMachineCommands() {
    delete[] m_pCommandTable;
    delete m_pNearestObjectSearch;
}

void CQVVirtualMachineCommands::InitializeCommands() {
    // Repeated calls are allowed: the old table goes first, so building it again leaks nothing.
    delete[] m_pCommandTable;
    // The empty parentheses set every entry to null. Without them the entries of pending commands
    // would hold garbage that GetHandler could not tell from a handler.
    m_pCommandTable = new Handler[kCommandCount]();
    StoreMainCommands(m_pCommandTable);
    InitializeQVMGCommands();
}

// Fills in its own entries and leaves the main ones as they are. Before InitializeCommands there
// is no table to write to and the call does nothing.
void CQVVirtualMachineCommands::InitializeQVMGCommands() {
    if (m_pCommandTable != nullptr) {
        StoreMiniGameCommands(m_pCommandTable);
    }
}

CQVVirtualMachineCommands::Handler CQVVirtualMachineCommands::GetHandler(int command) const {
    // The cast to unsigned folds two tests into one: -1 becomes a huge number and fails the same
    // comparison as 877, while 876 passes.
    if (m_pCommandTable == nullptr || static_cast<unsigned>(command) >= static_cast<unsigned>(kCommandCount)) {
        return nullptr;
    }
    return m_pCommandTable[command];
}

// The handler receives the id as well, because one handler may be stored under several ids and has
// to know which was called.
int CQVVirtualMachineCommands::ExecuteCommand(int command, int argumentCount) {
    const Handler handler = GetHandler(command);
    if (handler == nullptr) {
        return kNoSuchCommand;
    }
    return (this->*handler)(command, argumentCount);
}

void CQVVirtualMachineCommands::RunScriptCallback(const CQelString& name) {
    // A machine without a world has no server, and a server may have no AI master; the name is
    // then dropped.
    if (name.CStr()[0] != 0 && m_pServerApp != nullptr && m_pServerApp->m_pServerAIMaster != nullptr) {
        m_pServerApp->m_pServerAIMaster->AppendToScriptsRun(name);
    }
}

namespace {
// Distinct script and error pairs logged; a module's scripts stay far below.
constexpr size_t kMaxReportedErrors = 4096;
}  // namespace

// Takes the codes as negative numbers, as the table below lists them. A code that is not listed
// gives the general sentence at the end, so the result is never null.
const char* CQVVirtualMachineCommands::ErrorMeaning(int error) {
    static const struct {
        int error;
        const char* meaning;
    } kMeanings[] = {
        {-93, "it ran more instructions than one run may (it may loop without end)"},
        {-94, "too many scripts ran inside one another"},
        {-95, "a script it runs cannot be found"},
        {-96, "the compiled script's header is not one the game reads"},
        {-97, "an instruction was given a value of a type it does not take"},
        {-99, "the script's stack ran out of room"},
        {-100, "an instruction took more values than the stack held"},
        {-101, "an instruction code the game does not know (the file may be damaged)"},
        {-105, "it divided by zero"},
        {-107, "a jump, call or instruction leads outside the script's code (the file may be cut short)"},
        {-108, "no game commands are there to run it"},
        {-109, "it compared two values that cannot be compared"},
        {kPushFailed, "a game command's result did not fit on the stack"},
        {kPopFailed, "a game command was given fewer arguments than it takes"},
        {kNoSuchCommand, "it calls a game command the game does not have"},
    };
    for (const auto& m : kMeanings) {
        if (m.error == error) {
            return m.meaning;
        }
    }
    return "it stopped before its end";
}

// Expects the error as a positive number and negates it for the text and the lookup. An error of
// 105 is logged as -105 with the words for a division by zero.
void CQVVirtualMachineCommands::ReportError(const CQelString& name, int error) {
    // The size is tested first, so once the set is full no new pair is stored or logged. Otherwise
    // emplace reports whether the pair is new, and a script failing again with the same error
    // stops here.
    if (m_lReportedErrors.size() >= kMaxReportedErrors ||
        !m_lReportedErrors.emplace(std::string(name.CStr()), error).second) {
        return;
    }
    std::string file = name.CStr();
    const char* extension = g_pQelBase != nullptr ? g_pQelBase->GetResourceExtension(CResJCS::kResType).CStr() : "";
    if (*extension != '\0') {
        file += std::string(".") + extension;
    }
    const std::string place = "instruction offset " + std::to_string(m_nErrorPosition);
    // The reason also tells the reader that the rest of the script did not run, since the missing
    // effects are what shows in the game.
    const std::string reason = "the script stopped with error " + std::to_string(-error) + ": " +
                               ErrorMeaning(-error) + "; what it was to do after that is not done";
    CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), place.c_str(), reason.c_str());
}

// The caller owns the result and has to give it back to DestroyGameDefinedStructure with the same
// number. A number outside 0 to 3 gives null.
void* CQVVirtualMachineCommands::CreateGameDefinedStructure(int number) {
    switch (number) {
        case STRUCTURE_EFFECT: return new CGameEffect(0);
        case STRUCTURE_EVENT: return new CScriptEvent();
        case STRUCTURE_LOCATION: return new CScriptLocation();
        case STRUCTURE_TALENT: return new CScriptTalent();
        default: return nullptr;
    }
}

// A void pointer carries no type, so the number alone selects the destructor; the wrong number
// would delete the object as another type. Null is accepted.
void CQVVirtualMachineCommands::DestroyGameDefinedStructure(int number, void* structure) {
    switch (number) {
        case STRUCTURE_EFFECT: delete static_cast<CGameEffect*>(structure); break;
        case STRUCTURE_EVENT: delete static_cast<CScriptEvent*>(structure); break;
        case STRUCTURE_LOCATION: delete static_cast<CScriptLocation*>(structure); break;
        case STRUCTURE_TALENT: delete static_cast<CScriptTalent*>(structure); break;
        default: break;
    }
}

// Effects are compared by id, locations by their values, and events and talents by the comparison
// of their own class.
int CQVVirtualMachineCommands::GetEqualGameDefinedStructure(int number, void* a, void* b) {
    if (a == nullptr || b == nullptr) {
        // Two null structures count as equal if the number is one of the four kinds; a null and a
        // real one never do.
        return a == b && number >= STRUCTURE_EFFECT && number <= STRUCTURE_TALENT;
    }
    switch (number) {
        case STRUCTURE_EFFECT:
            return static_cast<CGameEffect*>(a)->m_nID == static_cast<CGameEffect*>(b)->m_nID;
        case STRUCTURE_EVENT:
            return *static_cast<CScriptEvent*>(a) == *static_cast<CScriptEvent*>(b);
        case STRUCTURE_LOCATION: {
            const auto* x = static_cast<CScriptLocation*>(a);
            const auto* y = static_cast<CScriptLocation*>(b);
            // The six floats are compared exactly, without a tolerance, so positions that differ
            // by a rounding error are different locations.
            return x->m_vPosition.x == y->m_vPosition.x && x->m_vPosition.y == y->m_vPosition.y &&
                   x->m_vPosition.z == y->m_vPosition.z && x->m_vOrientation.x == y->m_vOrientation.x &&
                   x->m_vOrientation.y == y->m_vOrientation.y && x->m_vOrientation.z == y->m_vOrientation.z;
        }
        case STRUCTURE_TALENT:
            return static_cast<CScriptTalent*>(a)->Equals(static_cast<CScriptTalent*>(b));
        default:
            return 0;
    }
}

// Makes a default structure and copies into it, so the caller owns a separate object. A null
// source gives the default one, an unknown number gives null.
void* CQVVirtualMachineCommands::CopyGameDefinedStructure(int number, void* source) {
    void* copy = CreateGameDefinedStructure(number);
    if (copy == nullptr || source == nullptr) {
        return copy;
    }
    switch (number) {
        case STRUCTURE_EFFECT:
            static_cast<CGameEffect*>(copy)->CopyEffect(static_cast<const CGameEffect*>(source), 0);
            break;
        case STRUCTURE_EVENT:
            static_cast<CScriptEvent*>(copy)->CopyScriptEvent(static_cast<CScriptEvent*>(source));
            break;
        case STRUCTURE_LOCATION:
            static_cast<CScriptLocation*>(copy)->CopyScriptLocation(static_cast<CScriptLocation*>(source));
            break;
        case STRUCTURE_TALENT:
            static_cast<CScriptTalent*>(copy)->CopyScriptTalent(static_cast<CScriptTalent*>(source));
            break;
        default:
            break;
    }
    return copy;
}

// The number is stored as the id of the new struct, under the one label used for all four kinds.
int CQVVirtualMachineCommands::SaveGameDefinedStructure(int number, void* structure, CResGFF* gff, CResStruct* s) {
    CResStruct into;
    if (!gff->AddStructToStruct(&into, s, kStructLabel, static_cast<uint32_t>(number))) {
        return 0;
    }
    // The labelled struct has already been added at this point, so a null structure leaves an
    // empty one in the file and the answer is 0.
    if (structure == nullptr) {
        return 0;
    }
    switch (number) {
        case STRUCTURE_EFFECT:
            static_cast<CGameEffect*>(structure)->SaveGameEffect(gff, &into);
            return 1;
        case STRUCTURE_EVENT: return static_cast<CScriptEvent*>(structure)->SaveEvent(gff, &into);
        case STRUCTURE_LOCATION: return static_cast<CScriptLocation*>(structure)->SaveLocation(gff, &into);
        case STRUCTURE_TALENT: return static_cast<CScriptTalent*>(structure)->SaveTalent(gff, &into);
        default: return 0;
    }
}

// The caller owns what out receives and must look at it even when the result is 0: a cell without
// saved data gives 0 together with a default structure, and an unknown number gives 0 with null.
int CQVVirtualMachineCommands::LoadGameDefinedStructure(int number, void** out, CResGFF* gff, CResStruct* s) {
    *out = nullptr;
    // The check also lets the last case of the switch below stand for talents, as no other number
    // gets that far.
    if (number < STRUCTURE_EFFECT || number > STRUCTURE_TALENT) {
        return 0;
    }
    CResStruct from;
    if (!gff->GetStructFromStruct(&from, s, kStructLabel)) {
        // A cell without its structure holds a default one.
        *out = CreateGameDefinedStructure(number);
        return 0;
    }
    switch (number) {
        case STRUCTURE_EFFECT: {
            // The pointer is handed out before loading starts here and in the other cases, so a
            // load that fails still leaves the object with the caller to destroy.
            auto* effect = new CGameEffect(1);
            *out = effect;
            effect->LoadGameEffect(gff, &from);
            return 1;
        }
        case STRUCTURE_EVENT: {
            auto* event = new CScriptEvent();
            *out = event;
            return event->LoadEvent(gff, &from);
        }
        case STRUCTURE_LOCATION: {
            auto* location = new CScriptLocation();
            *out = location;
            return location->LoadLocation(gff, &from);
        }
        // Number 3, the one value left after the range check and the three cases above.
        default: {
            auto* talent = new CScriptTalent();
            *out = talent;
            return talent->LoadTalent(gff, &from);
        }
    }
}
