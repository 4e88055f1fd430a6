// Runs the input as byte code on the server's script machine with the
// server's own command table, as a script of a creature in an area with a
// placeable, a door and a module: every engine command the code names pops
// its arguments from what the code pushed. Commands that end the game, save
// or export it, start another module or play movies are refused (the code
// stops there); the scripts commands would run are only recorded. The
// structures, events and objects a run leaves go.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzScratch.h"
#include "../common/FuzzCommandWorld.h"
#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "CreatureSandbox.h"

namespace {

// PauseGame, StartNewModule, DoSinglePlayerAutoSave, StartCreditSequence,
// ExportAllCharacters, EndGame, PlayMovie, SaveNPCState, QueueMovie,
// PlayMovieQueue, SaveNPCByObject, SavePUPByObject.
const int kRefused[] = {57, 509, 512, 518, 557, 564, 733, 734, 806, 807, 873, 874};
// Objects beyond this many in the area: the code stops.
const int kMaxObjects = 200;

// Hands every call to the server's implementer, except the refused commands.
class GuardedCommands : public CVirtualMachineCmdImplementer {
public:
    GuardedCommands(CVirtualMachineCmdImplementer* real, qeltest::CreatureSandbox* sandbox)
        : m_pReal(real), m_pSandbox(sandbox) {}
    void InitializeCommands() override { m_pReal->InitializeCommands(); }
    int ExecuteCommand(int command, int argumentCount) override {
        for (int refused : kRefused) {
            if (command == refused) {
                return -1;
            }
        }
        if (m_pSandbox->Area()->m_aGameObjects.m_nCount > kMaxObjects) {
            return -1;
        }
        m_pReal->m_bValidObjectRunScript = m_bValidObjectRunScript;
        m_pReal->m_oidObjectRunScript = m_oidObjectRunScript;
        return m_pReal->ExecuteCommand(command, argumentCount);
    }
    void RunScriptCallback(const CQelString& name) override { m_pReal->RunScriptCallback(name); }
    void ReportError(const CQelString& name, int error) override {
        m_pReal->m_nErrorPosition = m_nErrorPosition;
        m_pReal->ReportError(name, error);
    }
    void* CreateGameDefinedStructure(int number) override { return m_pReal->CreateGameDefinedStructure(number); }
    void DestroyGameDefinedStructure(int number, void* structure) override {
        m_pReal->DestroyGameDefinedStructure(number, structure);
    }
    int GetEqualGameDefinedStructure(int number, void* a, void* b) override {
        return m_pReal->GetEqualGameDefinedStructure(number, a, b);
    }
    void* CopyGameDefinedStructure(int number, void* source) override {
        return m_pReal->CopyGameDefinedStructure(number, source);
    }
    int SaveGameDefinedStructure(int number, void* structure, CResGFF* gff, CResStruct* s) override {
        return m_pReal->SaveGameDefinedStructure(number, structure, gff, s);
    }
    int LoadGameDefinedStructure(int number, void** out, CResGFF* gff, CResStruct* s) override {
        return m_pReal->LoadGameDefinedStructure(number, out, gff, s);
    }

private:
    CVirtualMachineCmdImplementer* m_pReal;
    qeltest::CreatureSandbox* m_pSandbox;
};

struct World {
    World() : guarded(sandbox.Internal()->m_pVirtualMachineCommands, &sandbox) {
        sandbox.m_cVirtualMachine.SetCommandImplementer(&guarded);
        const qelfuzz::CommandObjects objects = qelfuzz::AddCommandObjects(sandbox);
        module = objects.module;
        creature = objects.creature;
        placeable = objects.placeable;
        door = objects.door;
        kept = {creature->m_idSelf, placeable->m_idSelf, door->m_idSelf};
    }

    // Objects the code made go; the creature's queued actions too.
    void Reset() {
        creature->ClearAllActions(1);
        std::vector<uint64_t> made;
        CQVSArea* area = sandbox.Area();
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            const uint64_t id = area->m_aGameObjects[i];
            if (id != kept[0] && id != kept[1] && id != kept[2]) {
                made.push_back(id);
            }
        }
        for (uint64_t id : made) {
            delete sandbox.Internal()->GetGameObject(id);
        }
        sandbox.Internal()->m_bMoveToModulePending = 0;
        sandbox.TakeEvents();
        sandbox.m_cVirtualMachine.m_lRuns.clear();
    }

    qeltest::CreatureSandbox sandbox;
    GuardedCommands guarded;
    CQVSModule* module = nullptr;
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CQVSDoor* door = nullptr;
    std::vector<uint64_t> kept;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 14)) {
        return 0;
    }
    static World* world = qelfuzz::DeletedAtExit(new World());
    // An exact-size copy: a read past the end is a sanitizer report.
    std::vector<uint8_t> code(data, data + size);
    CVirtualMachineInternal* machine = world->sandbox.m_cVirtualMachine.GetInternal();
    CVirtualMachineStack& stack = machine->m_cRunTimeStack;
    // A shorter budget keeps endless loops from timing out.
    machine->m_nInstructionsExecuted = CVirtualMachineInternal::kInstructionBudget - 20000;
    machine->m_nInstructPtrLevel = 1;
    machine->m_pnRunTimeInstructPtr[0] = -1;
    world->guarded.m_bValidObjectRunScript = 1;
    world->guarded.m_oidObjectRunScript = static_cast<uint32_t>(world->creature->m_idSelf);
    int position = 0;
    const int result =
        machine->ExecuteCode(&position, code.empty() ? nullptr : code.data(), static_cast<int>(code.size()));
    if (result > 0 || machine->m_nInstructPtrLevel < 0 ||
        machine->m_nInstructPtrLevel > CVirtualMachineInternal::kMaxCallDepth ||
        stack.m_nStackPointer > stack.m_nTotalSize) {
        std::abort();
    }
    stack.ClearStack();
    machine->m_nInstructPtrLevel = 0;
    machine->m_nInstructionsExecuted = 0;
    world->Reset();
    return 0;
}
