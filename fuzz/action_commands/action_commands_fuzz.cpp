// Runs the input as a series of script calls of the door, animation,
// queue-control and conversation commands with the values it holds:
// arguments of every range (animation numbers, action codes, NaN and huge
// seconds, names that are no resource names), optional arguments passed or
// not, and objects of every kind as argument and as caller. Every call must
// end in 0 or a pop or push failure; the queues filled are emptied.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../common/FuzzCommandArgs.h"
#include "../common/FuzzInput.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

// The commands of the door, object, animation, queue-control, speech and
// conversation families.
const int kCommands[] = {9,   39,  40,  43,  44,  162, 163, 174, 175, 176, 202, 204, 205, 206, 221, 238, 240,
                         254, 255, 284, 295, 300, 327, 329, 337, 338, 417, 445, 461, 483, 484, 505, 506, 522,
                         546, 547, 671, 700, 701, 711, 749, 757, 759, 760, 819, 854};

struct World {
    World() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(sandbox.Internal()->m_pVirtualMachineCommands);
        creature = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
        door = new CQVSDoor();
        door->AddToArea(sandbox.Area(), 5.0f, 3.0f, 0.0f, 0);
        objects = {creature, placeable, door};
    }
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CQVSDoor* door = nullptr;
    std::vector<CQVSObject*> objects;
};

World& TheWorld() {
    static World world;
    return world;
}


uint32_t PickObject(World& w, qelfuzz::InputReader& in) {
    const uint8_t pick = in.Byte() % 5;
    return pick < 3 ? static_cast<uint32_t>(w.objects[pick]->m_idSelf) : pick == 3 ? 0x7F000000u : in.Word();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) {
        return 0;
    }
    World& w = TheWorld();
    qelfuzz::InputReader in{data, size};
    const size_t count = sizeof(kCommands) / sizeof(kCommands[0]);
    for (int step = 0; step < 32 && !in.Done(); ++step) {
        const qeltest::CommandSignature& s = qeltest::CommandSignatures()[kCommands[in.Byte() % count]];
        const std::vector<qeltest::CommandArg> args = qelfuzz::ReadCommandArgs(
            in, s, "abcdefghijklmnopqrstuvwxyz_./ABC09", 20,
            [&](const std::string&, std::vector<qeltest::CommandArg>& out) {
                out.emplace_back(qeltest::ObjectArg{PickObject(w, in)});
            });
        const uint32_t caller = PickObject(w, in);
        const qeltest::CommandCall call =
            qeltest::CallCommand(w.sandbox.Internal()->m_pVirtualMachineCommands, s.id, args,
                                 static_cast<int>(args.size()), caller, caller != 0x7F000000u ? 1 : 0);
        if (call.code != 0 && call.code != CQVVirtualMachineCommands::kPopFailed &&
            call.code != CQVVirtualMachineCommands::kPushFailed) {
            std::abort();
        }
        w.sandbox.m_cVirtualMachine.GetInternal()->m_cRunTimeStack.ClearStack();
    }
    for (CQVSObject* object : w.objects) {
        object->ClearAllActions(1);
        object->m_bCommandable = 1;
    }
    w.sandbox.TakeEvents();
    return 0;
}
