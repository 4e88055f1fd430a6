// Runs the input as a series of script calls of the object search, object,
// module, area, lock and mine commands with the values it holds: shapes,
// masks, criteria and nth values of every range, NaN and huge sizes and
// positions, template and module names that are no resource names,
// optional arguments passed or not, and objects of every kind (a trigger,
// a door, a placeable, a creature, the area, the module, unknown ids) as
// argument and as caller. Every call must end in 0 or a pop or push
// failure; the events queued are dropped.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../common/FuzzCommandArgs.h"
#include "../common/FuzzCommandWorld.h"
#include "../common/FuzzInput.h"
#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

const int kCommands[] = {
    // searches
    38, 226, 227, 228, 229, 128, 129, 262, 263, 93, 94, 200, 197, 198, 488, 815, 820, 151, 319, 298, 334, 41, 335,
    289, 290, 106,
    // objects, the module and areas (no autosave, end of game or pause)
    243, 241, 24, 242, 210, 561, 52, 291, 410, 419, 411, 253, 168, 264, 509, 761, 515, 403, 856, 826, 152, 746,
    863, 203, 15, 14, 83, 58, 860, 677, 871, 794, 276, 277, 278, 279, 280, 281, 296, 297,
    // locks and mines
    325, 324, 537, 538, 539, 540, 541, 443, 808, 551, 527, 528, 529, 530, 531, 532, 533, 534, 535, 536, 550, 555,
    788, 857, 793, 545, 544};
const int kCreatingCommands[] = {243, 788};
// Objects beyond this many in the area: nothing more is created.
const int kMaxObjects = 200;

struct World {
    World() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(sandbox.Internal()->m_pVirtualMachineCommands);
        const qelfuzz::CommandObjects objects = qelfuzz::AddCommandObjects(sandbox);
        module = objects.module;
        creature = objects.creature;
        placeable = objects.placeable;
        door = objects.door;
        trigger = new CQVSTrigger();
        const Vector square[4] = {Vector(6, 1, 0), Vector(9, 1, 0), Vector(9, 4, 0), Vector(6, 4, 0)};
        trigger->SetPolygon(square, 4);
        trigger->AddToArea(sandbox.Area(), 7.5f, 2.5f, 0.0f, 0);
        ids = {static_cast<uint32_t>(creature->m_idSelf), static_cast<uint32_t>(placeable->m_idSelf),
               static_cast<uint32_t>(door->m_idSelf),     static_cast<uint32_t>(trigger->m_idSelf),
               static_cast<uint32_t>(sandbox.Area()->m_idSelf), static_cast<uint32_t>(module->m_idSelf)};
    }
    qeltest::CreatureSandbox sandbox;
    CQVSModule* module = nullptr;
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CQVSDoor* door = nullptr;
    CQVSTrigger* trigger = nullptr;
    std::vector<uint32_t> ids;
};

World& TheWorld() {
    static World world;
    return world;
}

uint32_t PickObject(World& w, qelfuzz::InputReader& in) {
    const uint8_t pick = in.Byte() % 8;
    return pick < w.ids.size() ? w.ids[pick] : pick == 6 ? 0x7F000000u : in.Word();
}

Vector PickVector(qelfuzz::InputReader& in) {
    const float x = in.Float();
    const float y = in.Float();
    return Vector(x, y, in.Float());
}

bool Creates(int id) {
    for (int c : kCreatingCommands) {
        if (c == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) {
        return 0;
    }
    World& w = TheWorld();
    qelfuzz::InputReader in{data, size};
    const size_t count = sizeof(kCommands) / sizeof(kCommands[0]);
    std::vector<std::unique_ptr<CScriptLocation>> locations;
    for (int step = 0; step < 32 && !in.Done(); ++step) {
        const qeltest::CommandSignature& s = qeltest::CommandSignatures()[kCommands[in.Byte() % count]];
        if (Creates(s.id) && w.sandbox.Area()->m_aGameObjects.m_nCount > kMaxObjects) {
            continue;
        }
        const std::vector<qeltest::CommandArg> args = qelfuzz::ReadCommandArgs(
            in, s, "abcdefghijklmnopqrstuvwxyz_./:ABC09", 20,
            [&](const std::string& base, std::vector<qeltest::CommandArg>& out) {
                if (base == "vector") {
                    out.emplace_back(PickVector(in));
                } else if (base == "location") {
                    locations.emplace_back(new CScriptLocation());
                    locations.back()->m_vPosition = PickVector(in);
                    locations.back()->m_vOrientation = PickVector(in);
                    out.emplace_back(
                        qeltest::StructArg{CQVVirtualMachineCommands::STRUCTURE_LOCATION, locations.back().get()});
                } else {
                    out.emplace_back(qeltest::ObjectArg{PickObject(w, in)});
                }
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
    w.sandbox.Internal()->m_bMoveToModulePending = 0;
    w.sandbox.TakeEvents();
    return 0;
}
