// Party and companion commands: companions and puppets made available,
// joining and leaving, spawning and saving them, the controlled character,
// influence, solo mode, AI styles, the galaxy map and the party-selection
// screen. The party table is the server's; questions about the active
// party and its leader go to the client party.
#include "CGameEffect.h"
#include "CQVCommandClientServices.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSFaction.h"
#include "CQVSModule.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"

using commandpush::PushInteger;
using commandpush::PushObject;

namespace {

// Object ids travel as 32-bit values on the script stack and as 64-bit values in the server calls.
// This constant is unsigned, so comparing it with a 64-bit id widens it with zeros and the test
// works for both widths.
const uint32_t kPartyInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// IsAvailableNPC and IsNPCPartyMember share one handler, which compares the command number with
// this one. A different number gets the availability answer.
const int kCommandIsNPCPartyMember = 699;
// The shared influence handler picks its work by these two numbers; any other command that reaches
// it is treated as a modification.
const int kCommandGetInfluence = 795;
const int kCommandSetInfluence = 796;
const uint8_t kStatusInfluenceGained = 9;
const uint8_t kStatusInfluenceLost = 10;
// Passed to SetClientPartyLeader in place of a party index. It is negative, and the ordinary path
// sends only indexes of 0 or more, so the two cannot be confused.
const int kLeaderChoiceRevive = -3;
// Lies outside the 0 to 100 range that ClampInfluence returns, so a clamped value can never be
// mistaken for an unset one.
const int kInfluenceUnset = -1;
const int kInfluenceStart = 50;
const int kInputClasses = 6;

// Companion tags by slot, and the tag of puppet slot 0.
const char* const kPartyCompanionTags[CQVPartyTable::kNumNPCSlots] = {
    "brask",  "tavik", "ruhl", "k4r4",     "sentrine", "zr52",
    "sorell", "lessa", "q5r2", "ondrevel", "grumbor",  "novitar"};
const char kPuppetTag[] = "remote";

// Returns null without a server or for the invalid id, and otherwise whatever the server's lookup
// finds. Callers test the result before they use it.
CQVSCreature* Creature(CServerQelAppInternal* server, uint64_t id) {
    return server != nullptr && id != kPartyInvalid ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The client's id for a server object is the same number with bit 31 set, so 0x5 becomes
// 0x80000005. The invalid id passes through unchanged and so stays recognisable as invalid.
uint64_t ServerToClientId(uint64_t id) {
    return id == kPartyInvalid ? id : (id | 0x80000000ULL);
}

// Takes 64 bits so that the caller can add two ints before clamping. An influence of 100 plus
// 2147483647 gives 2147483747, which does not fit an int but clamps to 100 here.
int ClampInfluence(int64_t value) {
    return value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
}

// The server creature of the client party's member at the index; null.
CQVSCreature* ClientPartyMember(int index) {
    const CServerQelAppServices& s = g_cServerQelAppServices;
    CServerPartySlot slot;
    // The order of the tests matters: each service pointer is checked before it is called, the
    // index is compared with the count before the slot is fetched, and the slot's flag is read
    // only after GetPartySlot has filled the slot.
    if (index < 0 || s.GetPartySlotCount == nullptr || index >= s.GetPartySlotCount() || s.GetPartySlot == nullptr ||
        !s.GetPartySlot(index, &slot) || !slot.m_bHasClientCreature) {
        return nullptr;
    }
    // This can itself be null when the client member has no server creature, so callers need a
    // null test even for an index below the count.
    return slot.m_pServerCreature;
}

// Applies an instantaneous resurrection effect to the creature, which must not be null. The effect
// is allocated here and handed to ApplyEffect; this function neither deletes it nor touches it
// afterwards.
void Resurrect(CQVSCreature* creature) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = CQVSEffectListHandler::EFFECT_RESURRECTION;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    creature->ApplyEffect(effect, 0, 0);
}

// Called after the new influence is stored, and only when it differs from the old one. The server
// must not be null, since its party table is used without a test.
void RecordInfluenceChange(CServerQelAppInternal* server, int slot, bool gained) {
    if (g_cServerQelAppServices.UpdateStatus != nullptr) {
        g_cServerQelAppServices.UpdateStatus(gained ? kStatusInfluenceGained : kStatusInfluenceLost, slot);
    }
    CQVPartyTable& party = server->m_cPartyTable;
    // The status update above depends only on the slot. This part needs the companion's creature,
    // so a companion with no creature in the game still has its change reported but skips the
    // alignment step.
    if (CQVSCreature* creature = Creature(server, party.GetNPCObject(slot, 0, 1))) {
        creature->HandleAlignmentInfluence();
    }
}

}  // namespace

// The slot is popped before the object, and a failed pop returns before the party table is
// touched. Once the arguments are read, a result is pushed even without a server, so the script
// still finds a value on its stack.
int CQVVirtualMachineCommands::ExecuteCommandAddAvailableNPCByObject(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // An id that names no creature reaches AddNPC as null, and the table's answer to that becomes
    // the script's result.
    CQVSCreature* creature = Creature(m_pServerApp, id);
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AddNPC(slot, creature) : 0);
}

// Uses the AddNPC overload that takes a template name, so no creature has to exist beforehand.
int CQVVirtualMachineCommands::ExecuteCommandAddAvailableNPCByTemplate(int, int) {
    int slot = 0;
    CQelString name;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopString(&name)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AddNPC(slot, name) : 0);
}

// The puppet counterpart of adding a companion by object. AddPUP works on the puppet slots, which
// are numbered separately from the companion slots.
int CQVVirtualMachineCommands::ExecuteCommandAddAvailablePUPByObject(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AddPUP(slot, creature) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandAddAvailablePUPByTemplate(int, int) {
    int slot = 0;
    CQelString name;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopString(&name)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AddPUP(slot, name) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandRemoveAvailableNPC(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.RemoveNPC(slot) : 0);
}

// IsAvailableNPC and IsNPCPartyMember; the latter also counts the companion
// the player controls.
int CQVVirtualMachineCommands::ExecuteCommandIsAvailableNPC(int command, int) {
    // Both commands take a single slot, so the pop is shared and the command number matters only
    // afterwards.
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    if (m_pServerApp == nullptr) {
        return PushInteger(0);
    }
    CQVPartyTable& party = m_pServerApp->m_cPartyTable;
    if (command == kCommandIsNPCPartyMember) {
        // The test for a slot of 0 or more keeps a negative slot from matching a negative
        // m_nControlledNPC. With both at -1 the answer is 0, not 1.
        const bool controlled = slot >= 0 && slot == party.m_nControlledNPC;
        return PushInteger(slot >= 0 && (party.GetIsMember(slot) || controlled) ? 1 : 0);
    }
    return PushInteger(party.GetIsNPCAvailable(slot));
}

int CQVVirtualMachineCommands::ExecuteCommandGetNPCSelectability(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    // A missing server is given the table's own unselectable value, so it goes through the same
    // translation below and scripts see -1 in both cases.
    const int value = m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.GetNPCSelectability(slot)
                                              : CQVPartyTable::kUnselectable;
    return PushInteger(value == CQVPartyTable::kUnselectable ? -1 : value);
}

int CQVVirtualMachineCommands::ExecuteCommandSetNPCSelectability(int, int) {
    int slot = 0;
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        // Only the low 8 bits of the script's value are kept: 256 is stored as 0 and -1 as 255.
        m_pServerApp->m_cPartyTable.SetNPCSelectability(slot, static_cast<uint8_t>(value));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetAvailableNPCID(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        // The id goes to the table as the script gave it. No creature is looked up here and no
        // party mark is changed, unlike in AddPartyMember.
        m_pServerApp->m_cPartyTable.SetNPCObject(slot, id);
    }
    return 0;
}

// The puppet's slot is popped first and the companion's second; AssignPUP takes them in the same
// order.
int CQVVirtualMachineCommands::ExecuteCommandAssignPUP(int, int) {
    int puppet = 0;
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&puppet) || !g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AssignPUP(puppet, slot) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandAddPartyMember(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    const int added = m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AddMember(slot, id) : 0;
    // Membership is kept in two places, the table and a mark on the creature. The mark is set only
    // when the table reports 1, so a refused member is not left marked as being in the party.
    if (added == 1) {
        if (CQVSCreature* creature = Creature(m_pServerApp, id)) {
            CQVPartyTable::MarkInParty(creature, 1);
        }
    }
    return PushInteger(added);
}

int CQVVirtualMachineCommands::ExecuteCommandAddPartyPuppet(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    const int added = m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.AddPuppet(slot, id) : 0;
    // Follows the same rule as for members, but with the puppet mark: the creature is marked only
    // after the table has accepted it.
    if (added == 1) {
        if (CQVSCreature* creature = Creature(m_pServerApp, id)) {
            CQVPartyTable::MarkPuppet(creature, 1);
        }
    }
    return PushInteger(added);
}

// Takes the slot's companion out of the active party; 1 when it was in it.
int CQVVirtualMachineCommands::LeaveParty(int slot) {
    CQVPartyTable& party = m_pServerApp->m_cPartyTable;
    // The id is read before the removal, so finding the creature does not depend on what
    // RemoveMember leaves in the slot. The server pointer is not tested here; both callers test it
    // first.
    const uint64_t id = party.GetNPCObject(slot, 0, 1);
    const int removed = party.RemoveMember(slot);
    // Undoes the mark set by AddPartyMember, and only when the table really removed someone, so
    // that the table and the creature stay in step.
    if (removed == 1) {
        if (CQVSCreature* creature = Creature(m_pServerApp, id)) {
            CQVPartyTable::MarkInParty(creature, 0);
        }
    }
    return removed;
}

int CQVVirtualMachineCommands::ExecuteCommandRemovePartyMember(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr ? LeaveParty(slot) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandRemoveNPCFromPartyToBase(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    if (m_pServerApp == nullptr) {
        return PushInteger(0);
    }
    // Leaving comes first because clearing the party mark needs the creature, which the next call
    // may take away. The result is dropped on purpose of the return value: the script gets the
    // answer of KillNPCObject, even for a companion who was not in the active party.
    LeaveParty(slot);
    return PushInteger(m_pServerApp->m_cPartyTable.KillNPCObject(slot, 1));
}

int CQVVirtualMachineCommands::ExecuteCommandAddToParty(int, int) {
    uint32_t memberId = kPartyInvalid;
    uint32_t leaderId = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&memberId) || !g_pVirtualMachine->StackPopObject(&leaderId)) {
        return kPopFailed;
    }
    CQVSCreature* member = Creature(m_pServerApp, memberId);
    CQVSCreature* leader = Creature(m_pServerApp, leaderId);
    // Both creatures must exist and be player controlled; otherwise the command does nothing. This
    // command works on the leader's faction and does not touch the party table or its companion
    // slots.
    if (member == nullptr || leader == nullptr || !member->m_bPlayerControlled || !leader->m_bPlayerControlled) {
        return 0;
    }
    if (CQVSFaction* faction = leader->GetFaction()) {
        faction->AddMember(member->m_idSelf, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandRemoveFromParty(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    // Applies the same player-controlled condition as AddToParty. The creature is taken out of the
    // faction it currently belongs to, so the script names no leader.
    CQVSFaction* faction = creature != nullptr && creature->m_bPlayerControlled ? creature->GetFaction() : nullptr;
    if (faction != nullptr) {
        faction->RemoveMember(creature->m_idSelf);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandIsObjectPartyMember(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    // Answers from the flag on the creature itself, not from the party table's slots. An id that
    // names no creature gives 0.
    return PushInteger(creature != nullptr ? creature->m_bPartyMember : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPartyMemberCount(int, int) {
    const CServerQelAppServices& s = g_cServerQelAppServices;
    // This counts the client party's slots without looking into them. GetPartyMemberByIndex can
    // therefore return the invalid id for an index below this count, when that slot has no client
    // or server creature.
    return PushInteger(s.GetPartySlotCount != nullptr ? s.GetPartySlotCount() : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPartyMemberByIndex(int, int) {
    int index = 0;
    if (!g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    CQVSCreature* member = ClientPartyMember(index);
    return PushObject(member != nullptr ? member->m_idSelf : kPartyInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPartyLeader(int, int) {
    // The leader is by convention the member at index 0 of the client party, so a change of leader
    // shows here once the client has reordered its party.
    CQVSCreature* leader = ClientPartyMember(0);
    return PushObject(leader != nullptr ? leader->m_idSelf : kPartyInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsPartyLeader(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* leader = ClientPartyMember(0);
    // The invalid id is ruled out explicitly, and a party without a resolvable leader gives 0 for
    // every object.
    return PushInteger(id != kPartyInvalid && leader != nullptr && leader->m_idSelf == id ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetPartyLeader(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    const CQVCommandClientServices& client = g_cQVCommandClientServices;
    // Slot -1 does not name a companion. It revives the fallen player-controlled party members and
    // then sends the client the special leader choice. This branch does not use the server pointer
    // and pushes 1 whether or not anyone needed reviving.
    if (slot == -1) {
        const int count = g_cServerQelAppServices.GetPartySlotCount != nullptr
                              ? g_cServerQelAppServices.GetPartySlotCount()
                              : 0;
        for (int i = 0; i < count; ++i) {
            CQVSCreature* member = ClientPartyMember(i);
            // A member counts as fallen when flagged dead or when hit points are below 1, so
            // someone at 0 hit points who is not yet flagged dead is also revived.
            if (member != nullptr && member->m_bPartyMember && member->m_bPlayerControlled &&
                (member->GetDead() == 1 || member->GetCurrentHitPoints(0) < 1)) {
                Resurrect(member);
                member->m_bRaiseable = 1;
            }
        }
        if (client.SetClientPartyLeader != nullptr) {
            client.SetClientPartyLeader(kLeaderChoiceRevive);
        }
        return PushInteger(1);
    }
    if (m_pServerApp == nullptr || client.GetClientPartyIndex == nullptr) {
        return PushInteger(0);
    }
    // The slot is turned into a client party index in three steps: slot to server object id,
    // server id to client id, client id to index. A slot without an object, or a companion missing
    // from the client party, ends with a negative index and the answer 0.
    const uint64_t id = m_pServerApp->m_cPartyTable.GetNPCObject(slot, 0, 1);
    const int index = id != kPartyInvalid ? client.GetClientPartyIndex(ServerToClientId(id)) : -1;
    if (index < 0) {
        return PushInteger(0);
    }
    if (client.SetClientPartyLeader != nullptr) {
        client.SetClientPartyLeader(index);
    }
    return PushInteger(1);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsPuppet(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    return PushInteger(creature != nullptr ? creature->m_bIsPuppet : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPUPOwner(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* owner = nullptr;
    if (m_pServerApp != nullptr && id != kPartyInvalid) {
        CQVPartyTable& party = m_pServerApp->m_cPartyTable;
        // The lookup takes two steps: the object id gives the puppet's slot, and the slot gives
        // the owning creature. No owner leads to the invalid id being pushed.
        owner = party.GetPUPOwner(party.GetPUPID(id));
    }
    return PushObject(owner != nullptr ? owner->m_idSelf : kPartyInvalid);
}

// SpawnAvailableNPC and SpawnAvailablePUP: the slot's creature at the location.
int CQVVirtualMachineCommands::SpawnAtLocation(bool puppet) {
    int slot = 0;
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopInteger(&slot) ||
        !g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &structure)) {
        return kPopFailed;
    }
    // The popped structure belongs to this function from here on. Every path below must reach the
    // delete, so an early return added in between would leak it.
    CScriptLocation* location = static_cast<CScriptLocation*>(structure);
    // Position and orientation are copied out with zero vectors as the fallback, so a null
    // location still leads to a spawn call, at the origin.
    const Vector position = location != nullptr ? location->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    const Vector orientation = location != nullptr ? location->m_vOrientation : Vector(0.0f, 0.0f, 0.0f);
    uint64_t id = kPartyInvalid;
    if (m_pServerApp != nullptr) {
        CQVPartyTable& party = m_pServerApp->m_cPartyTable;
        id = puppet ? party.SpawnPUP(slot, 1, position, orientation, 1)
                    : party.SpawnNPC(slot, 1, position, orientation, 1);
    }
    // The result of the push is held so that the location can be freed before returning. If no
    // server is present, the invalid id is pushed.
    const int result = PushObject(id);
    delete location;
    return result;
}

int CQVVirtualMachineCommands::ExecuteCommandSpawnAvailableNPC(int, int) {
    return SpawnAtLocation(false);
}

int CQVVirtualMachineCommands::ExecuteCommandSpawnAvailablePUP(int, int) {
    return SpawnAtLocation(true);
}

int CQVVirtualMachineCommands::ExecuteCommandSaveNPCState(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        // Saves by slot alone, leaving the table to find the companion; SaveNPCByObject instead
        // passes on the object that the script names.
        m_pServerApp->m_cPartyTable.SaveMember(slot, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSaveNPCByObject(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.SaveMemberByObject(slot, id);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSavePUPByObject(int, int) {
    int slot = 0;
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.SavePuppetByObject(slot, id);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandRebuildPartyTable(int, int) {
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    if (module == nullptr) {
        return 0;
    }
    CQVPartyTable& party = m_pServerApp->m_cPartyTable;
    // The position of a tag in kPartyCompanionTags is the companion's slot number, so \"brask\"
    // fills slot 0 and \"tavik\" slot 1. Reordering the array would bind creatures to the wrong
    // slots.
    for (int slot = 0; slot < CQVPartyTable::kNumNPCSlots; ++slot) {
        const uint64_t id = module->FindObjectByTagOrdinal(CQelString(kPartyCompanionTags[slot]), 0);
        // A companion who is not found in the module keeps the slot's present entry; the rebuild
        // never clears one.
        if (id != kPartyInvalid) {
            party.SetNPCObject(slot, id);
        }
    }
    const uint64_t puppet = module->FindObjectByTagOrdinal(CQelString(kPuppetTag), 0);
    if (puppet != kPartyInvalid) {
        party.SetPUPObject(0, puppet);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSwitchPlayerCreature(int, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.SwitchPlayerCharacter(slot) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsPlayerMadeCharacter(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    return PushInteger(creature != nullptr ? creature->m_bPlayerCreated : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPartyAIStyle(int, int) {
    // This is one style for the whole party, kept in the party table. It is separate from the
    // style of each creature, which lives in that creature's stats.
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.m_nPartyAIState : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetPartyAIStyle(int, int) {
    int style = 0;
    if (!g_pVirtualMachine->StackPopInteger(&style)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.m_nPartyAIState = style;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetNPCAIStyle(int, int) {
    uint32_t id = kPartyInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    // A creature without stats is answered like a missing one, with 0, so a script cannot tell
    // these cases from a stored style of 0.
    return PushInteger(creature != nullptr && creature->m_pStats != nullptr ? creature->m_pStats->m_nAIState : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetNPCAIStyle(int, int) {
    uint32_t id = kPartyInvalid;
    int style = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&style)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // Only the low 16 bits of the style are kept, so 65537 would be stored as 1.
        creature->m_pStats->m_nAIState = static_cast<uint16_t>(style);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetFormation(int, int) {
    uint32_t anchor = kPartyInvalid;
    uint32_t id = kPartyInvalid;
    int formation = 0;
    int position = 0;
    if (!g_pVirtualMachine->StackPopObject(&anchor) || !g_pVirtualMachine->StackPopObject(&id) ||
        !g_pVirtualMachine->StackPopInteger(&formation) || !g_pVirtualMachine->StackPopInteger(&position)) {
        return kPopFailed;
    }
    // Only the creature being placed is looked up. The anchor is handed on as a plain id, so it is
    // not checked here for naming a creature.
    if (CQVSCreature* creature = Creature(m_pServerApp, id)) {
        creature->SetFormation(anchor, formation, position);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetSoloMode(int, int) {
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.m_bSoloMode : 0);
}

// A failed pop answers the push failure, as scripts have always seen it.
int CQVVirtualMachineCommands::ExecuteCommandSetSoloMode(int, int) {
    int on = 0;
    if (!g_pVirtualMachine->StackPopInteger(&on)) {
        return kPushFailed;
    }
    if (m_pServerApp != nullptr) {
        // The change goes through the table's method, while GetSoloMode reads the field directly.
        m_pServerApp->m_cPartyTable.SetSoloMode(on, 1);
    }
    return 0;
}

// GetInfluence, SetInfluence and ModifyInfluence. A set or modification
// keeps 0 to 100; an unset influence starts at 50 before a modification.
int CQVVirtualMachineCommands::ExecuteCommandInfluence(int command, int) {
    int slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        return kPopFailed;
    }
    // GetInfluence has only the slot as an argument, so it must finish before the second pop,
    // which would otherwise take a value that is not its own.
    if (command == kCommandGetInfluence) {
        return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.GetInfluence(slot) : 0);
    }
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    // The server is tested only after both arguments are popped, so a missing server leaves none
    // of them behind on the stack.
    if (m_pServerApp == nullptr) {
        return 0;
    }
    CQVPartyTable& party = m_pServerApp->m_cPartyTable;
    // A slot of no companion keeps nothing and reports no change.
    if (static_cast<unsigned>(slot) >= static_cast<unsigned>(CQVPartyTable::kNumNPCSlots)) {
        return 0;
    }
    int old = party.GetInfluence(slot);
    if (command == kCommandSetInfluence) {
        const int next = ClampInfluence(value);
        party.SetInfluence(slot, next);
        // The comparison uses the clamped value. Setting 150 on an influence of 90 stores 100 and
        // reports a gain, while setting 150 on 100 reports nothing.
        if (old != next) {
            RecordInfluenceChange(m_pServerApp, slot, old < next);
        }
        return 0;
    }
    // The starting value is stored before the change is applied. Modifying an unset influence by
    // 10 stores 50 and then 60 and reports a gain; modifying it by 0 leaves 50 and reports
    // nothing.
    if (old == kInfluenceUnset) {
        party.SetInfluence(slot, kInfluenceStart);
        old = kInfluenceStart;
    }
    const int next = ClampInfluence(static_cast<int64_t>(old) + value);
    party.SetInfluence(slot, next);
    // A change swallowed by the clamp is not reported: 95 plus 10 becomes 100 and counts as a
    // gain, but a further 10 leaves 100 and is silent. For an old value within 0 to 100, the sign
    // of the modification gives the direction.
    if (next != old) {
        RecordInfluenceChange(m_pServerApp, slot, value > 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetGalaxyMapPlanetAvailable(int, int) {
    int planet = 0;
    if (!g_pVirtualMachine->StackPopInteger(&planet)) {
        return kPopFailed;
    }
    // The cast turns a negative planet into a very large number, so -1 reaches the table as
    // 4294967295. The other planet commands that take an index do the same.
    return PushInteger(m_pServerApp != nullptr
                           ? m_pServerApp->m_cPartyTable.GetPlanetAvailable(static_cast<unsigned>(planet))
                           : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetGalaxyMapPlanetAvailable(int, int) {
    int planet = 0;
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&planet) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.SetPlanetAvailable(static_cast<unsigned>(planet), value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetGalaxyMapPlanetSelectable(int, int) {
    int planet = 0;
    if (!g_pVirtualMachine->StackPopInteger(&planet)) {
        return kPopFailed;
    }
    return PushInteger(m_pServerApp != nullptr
                           ? m_pServerApp->m_cPartyTable.GetPlanetSelectable(static_cast<unsigned>(planet))
                           : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetGalaxyMapPlanetSelectable(int, int) {
    int planet = 0;
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&planet) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        // Selectable is stored apart from available, through its own pair of table methods;
        // setting one here does not call the setter of the other.
        m_pServerApp->m_cPartyTable.SetPlanetSelectable(static_cast<unsigned>(planet), value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetGalaxyMapSelectedPlanet(int, int) {
    // Without a server the answer is -1, since 0 could be read as a planet index.
    return PushInteger(m_pServerApp != nullptr ? m_pServerApp->m_cPartyTable.m_nSelectedPlanet : -1);
}

int CQVVirtualMachineCommands::ExecuteCommandShowGalaxyMapGui(int, int) {
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (g_cQVPartyTableServices.ShowGalaxyMapGui != nullptr) {
        g_cQVPartyTableServices.ShowGalaxyMapGui(value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandShowPartySelection(int, int argumentCount) {
    CQelString script;
    // These defaults are what the screen receives when the script leaves out the optional
    // arguments.
    int forced1 = -1;
    int forced2 = -1;
    int flag = 0;
    if (!g_pVirtualMachine->StackPopString(&script)) {
        return kPopFailed;
    }
    // The argument count decides how much may be popped. A call with only the script name keeps
    // -1, -1 and 0; one with three arguments also reads both forced values; one with four reads
    // the flag as well.
    if (argumentCount > 2 &&
        (!g_pVirtualMachine->StackPopInteger(&forced1) || !g_pVirtualMachine->StackPopInteger(&forced2))) {
        return kPopFailed;
    }
    if (argumentCount > 3 && !g_pVirtualMachine->StackPopInteger(&flag)) {
        return kPopFailed;
    }
    if (g_cQVPartyTableServices.ShowPartySelection != nullptr) {
        g_cQVPartyTableServices.ShowPartySelection(script, forced1, forced2, flag);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetPCLevellingUp(int, int) {
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    return PushObject(module != nullptr ? module->m_oidLastLevelledUp : kPartyInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandExportAllCharacters(int, int) {
    if (m_pServerApp != nullptr) {
        // Nothing is exported during the command. It only raises a flag on the server, so a script
        // cannot count on the export being done when the call returns.
        m_pServerApp->m_bExportAllCharactersPending = 1;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetInputClass(int, int) {
    int inputClass = 0;
    if (!g_pVirtualMachine->StackPopInteger(&inputClass)) {
        return kPopFailed;
    }
    // Values 0 to 5 are accepted. The unsigned comparison also rejects negative ones, and a
    // rejected value is ignored without an error to the script.
    if (static_cast<unsigned>(inputClass) < static_cast<unsigned>(kInputClasses) &&
        g_cQVPartyTableServices.SetInputClass != nullptr) {
        g_cQVPartyTableServices.SetInputClass(inputClass);
    }
    return 0;
}
