// Runs the input as a series of script calls of the effect commands with
// the values it holds: arguments of every range (damage flags, slot
// numbers, NaN durations), objects of every kind and effects made by
// earlier calls, then the remove-effect events those calls posted. Every
// call must end in 0 or a pop or push failure, and every effect made must
// be freed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../common/FuzzCommandArgs.h"
#include "../common/FuzzInput.h"
#include "CGameEffect.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

// Drives the command implementer through one long-lived sandbox, so the two objects and the
// virtual machine's stack carry over from one input to the next. Each input first makes sure both
// objects exist, then takes up to 32 steps: pick a command, read its arguments and caller, call
// it, take the resulting effects off the stack and deliver the queued events. The newest effect is
// kept and passed to later calls. The end of an input drains the stack, the effects on both
// objects and the event queue, so that one input has little influence on the next.
struct World {
    World() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(sandbox.Internal()->m_pVirtualMachineCommands);
        Refresh();
        for (const qeltest::CommandSignature& s : qeltest::CommandSignatures()) {
            // The effect commands, and the immunity and state queries beside them.
            const std::string handler = s.handler;
            // rfind with position 0 matches only at the start, so it tests for the prefix GetIs.
            // At least one command must pass this filter, because each step takes a byte modulo
            // the size of the list. The list keeps pointers into the signature table, which
            // therefore has to outlive the World.
            if (s.built && (std::string(s.name).find("Effect") != std::string::npos ||
                            handler.rfind("GetIs", 0) == 0 || handler == "SetSubType")) {
                commands.push_back(&s);
            }
        }
    }
    // Effects may kill and destroy the objects (a placeable dies by a death
    // effect): the ones gone are made again.
    void Refresh() {
        // The stored pointer may belong to a destroyed object, so it is only compared and not
        // followed; the lookup by id tells whether the object still exists. The comparison also
        // catches an id that now leads to a different object. On the first call the pointer is
        // null, which leads straight to creation.
        CGameObject* object = creature != nullptr ? sandbox.Internal()->GetGameObject(creatureId) : nullptr;
        if (object == nullptr || object->AsQVSCreature() != creature) {
            creature = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
            creatureId = creature->m_idSelf;
        }
        object = placeable != nullptr ? sandbox.Internal()->GetGameObject(placeableId) : nullptr;
        if (object == nullptr || object->AsQVSPlaceable() != placeable) {
            placeable = new CQVSPlaceable();
            placeable->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
            placeableId = placeable->m_idSelf;
        }
    }
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
    uint64_t creatureId = 0;
    uint64_t placeableId = 0;
    std::vector<const qeltest::CommandSignature*> commands;
};

World& TheWorld() {
    static World world;
    return world;
}


// Delivers every queued event to its object, as the AI master does.
void DeliverEvents(World& w) {
    // Events that a handler posts while the loop runs are picked up too if they are pending, so
    // one call can set off a chain of deliveries.
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t caller = 0, target = 0;
    void* data = nullptr;
    CServerAIMaster* master = w.sandbox.Internal()->m_pServerAIMaster;
    while (master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
        CGameObject* object = w.sandbox.Internal()->GetGameObject(target);
        if (object != nullptr && object->AsQVSObject() != nullptr) {
            object->AsQVSObject()->EventHandler(kind, caller, data, day, time);
        } else {
            // With no object to take the event, its data is freed here, and the kind tells what
            // form that data has.
            CServerAIMaster::DeleteEventData(kind, data);
        }
    }
}

// Works from the last effect backwards and reads the count afresh each round, since one removal
// may take more than one effect with it. The guard ends the loop after 4096 rounds even if a
// removal leaves the list unchanged.
void ClearEffects(CQVSObject* object) {
    for (int guard = 0; guard < 4096 && object->m_appliedEffects.m_nCount > 0; ++guard) {
        object->RemoveEffectById(object->m_appliedEffects[object->m_appliedEffects.m_nCount - 1]->m_nID);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) {
        return 0;
    }
    World& w = TheWorld();
    w.Refresh();
    qelfuzz::InputReader in{data, size};
    // Starts with an effect already in place, so a command that takes one has something to receive
    // before any call has produced any.
    std::unique_ptr<CGameEffect> last = std::make_unique<CGameEffect>(1);
    // The arguments hold bare pointers to these locations. Each is allocated on its own, so growth
    // of the vector does not move it, and all live until the input ends.
    std::vector<std::unique_ptr<CScriptLocation>> locations;
    for (int step = 0; step < 32 && !in.Done(); ++step) {
        const qeltest::CommandSignature& s = *w.commands[in.Byte() % w.commands.size()];
        const std::vector<qeltest::CommandArg> args = qelfuzz::ReadCommandArgs(
            in, s, "abcdefghijklmnopqrstuvwxyz", 8,
            [&](const std::string& base, std::vector<qeltest::CommandArg>& out) {
                if (base == "object") {
                    // A byte of 6 gives 6 % 4 = 2, the fixed id that also serves as the third
                    // caller choice below; a byte of 7 gives 3, and the id itself comes from the
                    // input.
                    const uint8_t pick = in.Byte() % 4;
                    const uint32_t id = pick == 0   ? static_cast<uint32_t>(w.creatureId)
                                        : pick == 1 ? static_cast<uint32_t>(w.placeableId)
                                        : pick == 2 ? 0x7F000000u
                                                    : in.Word();
                    out.emplace_back(qeltest::ObjectArg{id});
                } else if (base == "location") {
                    locations.push_back(std::make_unique<CScriptLocation>());
                    locations.back()->m_vPosition = Vector(in.Float(), in.Float(), in.Float());
                    out.emplace_back(qeltest::StructArg{2, locations.back().get()});
                } else {
                    // Every other kind of argument gets the newest effect as structure 0; last
                    // keeps ownership of it.
                    out.emplace_back(qeltest::StructArg{0, last.get()});
                }
            });
        const uint8_t callerPick = in.Byte() % 3;
        const uint32_t caller = callerPick == 0   ? static_cast<uint32_t>(w.creatureId)
                                : callerPick == 1 ? static_cast<uint32_t>(w.placeableId)
                                                  : 0x7F000000u;
        // The final argument is 1 when the caller is one of the two objects and 0 for the fixed
        // id.
        const qeltest::CommandCall call =
            qeltest::CallCommand(w.sandbox.Internal()->m_pVirtualMachineCommands, s.id, args,
                                 static_cast<int>(args.size()), caller, caller != 0x7F000000u ? 1 : 0);
        if (call.code != 0 && call.code != CQVVirtualMachineCommands::kPopFailed &&
            call.code != CQVVirtualMachineCommands::kPushFailed) {
            std::abort();
        }
        void* popped = nullptr;
        // The topmost effect replaces the previous one, which reset frees. Effects below it are
        // deleted by the next loop, because a popped structure belongs to the code that popped it.
        if (g_pVirtualMachine->StackPopEngineStructure(0, &popped)) {
            last.reset(static_cast<CGameEffect*>(popped));
        }
        while (g_pVirtualMachine->StackPopEngineStructure(0, &popped)) {
            delete static_cast<CGameEffect*>(popped);
        }
        DeliverEvents(w);
    }
    // Leftover values of failed calls.
    int ignored = 0;
    for (int guard = 0; guard < 64; ++guard) {
        float f = 0.0f;
        uint32_t o = 0;
        CQelString text;
        void* structure = nullptr;
        // The chain stops at the first type that pops, so a round removes one plain value or, if
        // there is none on top, tries structure kinds 0 to 3. A round that pops nothing ends the
        // loop, and 64 rounds are the upper limit.
        if (!g_pVirtualMachine->StackPopInteger(&ignored) && !g_pVirtualMachine->StackPopFloat(&f) &&
            !g_pVirtualMachine->StackPopObject(&o) && !g_pVirtualMachine->StackPopString(&text)) {
            bool any = false;
            for (int n = 0; n < 4; ++n) {
                if (g_pVirtualMachine->StackPopEngineStructure(n, &structure)) {
                    w.sandbox.Internal()->m_pVirtualMachineCommands->DestroyGameDefinedStructure(n, structure);
                    any = true;
                }
            }
            if (!any) {
                break;
            }
        }
    }
    // The last events may have destroyed either object, so both pointers are renewed before they
    // are followed below.
    w.Refresh();
    ClearEffects(w.creature);
    ClearEffects(w.placeable);
    // Comes after the clearing, so that events posted by the removals are taken as well.
    w.sandbox.TakeEvents();
    return 0;
}
