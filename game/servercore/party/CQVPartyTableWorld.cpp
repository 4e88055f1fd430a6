// The party's creatures in the world: joining and leaving, creating them
// from their member files, placing and removing them, re-creating the party
// in a new module and switching the character the player controls.
#include <cmath>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CServerAIMaster.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

namespace {

// AddPuppet refuses a new puppet once this many are active, however many PUP slots are available.
const int kPartyTableWorldMaxPuppetsActive = 2;
// Radius of the safe-place search when a creature is spawned into the module's area. PositionParty
// uses the smaller radius below for creatures that it moves.
const float kSpawnSearchRadius = 20.0f;
const float kPlaceSearchRadius = 10.0f;
const int kCompanionAILevel = 3;
const float kPartyTableWorldDegreesToRadians = 3.14159265f / 180.0f;

// The unsigned casts fold both bounds into one comparison: -1 becomes 4294967295 and fails the
// same test as a slot that is too large.
bool PartyTableWorldInNPCRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumNPCSlots);
}

bool PartyTableWorldInPUPRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumPUPSlots);
}

CServerQelAppInternal* PartyTableWorldServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Null when the server, its module or the module's area is missing, so callers test one pointer
// instead of three.
CQVSArea* PartyTableWorldModuleArea() {
    CServerQelAppInternal* server = PartyTableWorldServer();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    return module != nullptr ? module->GetArea() : nullptr;
}

// The head of the server's player list, or null when there is no server or the list is empty.
CQVSPlayer* FirstPlayer() {
    CServerQelAppInternal* server = PartyTableWorldServer();
    CQelLinkedListNode* first = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr;
    return first != nullptr ? server->m_lPlayerList.GetAtPos(first) : nullptr;
}

// The "PercentXP" of the companion slot; 0 when the table or cell is missing.
int PercentXP(int slot) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pNPCTable
                                                                        : nullptr;
    int percent = 0;
    if (table == nullptr || !table->GetINTEntry(slot, CQelString("PercentXP"), &percent)) {
        return 0;
    }
    return percent;
}

// Both callers set m_bRaiseable to 1 before they call this, and do so for a freshly loaded
// creature whose hit points are 0 or below.
void PartyTableWorldResurrect(CQVSCreature* creature) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = CQVSEffectListHandler::EFFECT_RESURRECTION;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    creature->ApplyEffect(effect, 0, 0);
}

// Does nothing without a player or without a player faction; the creature then keeps the faction
// it has.
void JoinPlayerFaction(CQVSCreature* creature, CQVSCreature* player) {
    if (CQVSFaction* faction = player != nullptr ? player->GetFaction() : nullptr) {
        faction->AddMember(creature->m_idSelf, 0);
    }
}

void ForceEquipClothing(CQVSCreature* creature) {
    if (creature != nullptr) {
        creature->ForceEquipClothing();
    }
}

// Clears every action, whatever the creature's commandable flag says.
void ForceClearActions(CQVSCreature* creature) {
    // The flag is forced on just for the clear and then put back, so a creature that was not
    // commandable is still not commandable afterwards.
    const int32_t commandable = creature->m_bCommandable;
    creature->m_bCommandable = 1;
    creature->ClearAllActions(1);
    creature->m_bCommandable = commandable;
}

}  // namespace

// The client twin is told first, if there is one and the client has installed the call. The server
// creature takes the flag in either case.
void CQVPartyTable::MarkInParty(CQVSCreature* creature, int inParty) {
    CQVCCreature* twin = creature->GetClientCreature();
    if (twin != nullptr && g_cQVSClientTwinServices.SetInParty != nullptr) {
        g_cQVSClientTwinServices.SetInParty(twin, inParty);
    }
    creature->SetInParty(inParty, 1);
}

void CQVPartyTable::MarkPuppet(CQVSCreature* creature, int puppet) {
    CQVCCreature* twin = creature->GetClientCreature();
    if (twin != nullptr && g_cQVSClientTwinServices.SetPuppet != nullptr) {
        g_cQVSClientTwinServices.SetPuppet(twin, puppet);
    }
    creature->SetIsPuppet(puppet);
}

// The mark lives in two places, on the creature and in its stats, and both must change together.
// SwitchPlayerCharacter clears it before SaveMember on a companion being left, and sets it again
// if the switch then fails.
void CQVPartyTable::SetPCMarks(CQVSCreature* creature, int on) {
    creature->m_bPlayerControlled = on;
    if (creature->m_pStats != nullptr) {
        creature->m_pStats->m_bIsPC = on;
    }
}

// The twin fades out and stops answering for its server creature.
void CQVPartyTable::FadeOutTwin(CQVSCreature* creature) {
    // The server side detaches even when the client has not installed the fade call. The callers
    // that delete the creature run this first, while it can still reach its twin.
    CQVCCreature* twin = creature->GetClientCreature();
    if (twin == nullptr) {
        return;
    }
    if (g_cQVSClientTwinServices.FadeOutAndDetach != nullptr) {
        g_cQVSClientTwinServices.FadeOutAndDetach(twin);
    }
    creature->DetachFromClientObject();
}

// Builds a creature from a member file and hands it to the caller, or returns null. A missing load
// service counts as a failed load, and the half-built creature is deleted here, so callers have
// nothing to release.
CQVSCreature* CQVPartyTable::LoadCreatureFile(const CQelString& name) {
    CQVSCreature* creature = new CQVSCreature();
    // Held just around the load and released before the result is tested, so the success and
    // failure paths both leave the pair balanced.
    AddGameInProgress();
    const int loaded = g_cQVSAreaServices.CreatureLoadFromTemplate != nullptr &&
                       g_cQVSAreaServices.CreatureLoadFromTemplate(creature, CResRef(name));
    RemoveGameInProgress();
    if (!loaded) {
        delete creature;
        return nullptr;
    }
    return creature;
}

// Enters an existing creature in the member list. It refuses when the list is full, the slot is
// out of range, unavailable or already a member, or the object does not exist. The creature is not
// placed in the world here, so it has to be spawned beforehand, for example by SpawnNPC.
int CQVPartyTable::AddMember(int slot, uint64_t objectId) {
    CQVSCreature* creature = Creature(objectId);
    if (m_nNumMembers >= kMaxMembers || !PartyTableWorldInNPCRange(slot) || !m_bNPCAvailable[slot] ||
        creature == nullptr || GetIsMember(slot)) {
        return 0;
    }
    // One creature may not stand for two slots. Being recorded under this same slot is fine, and
    // is the usual case after GetNPCObject has stored the id.
    const int holder = GetNPCID(objectId);
    if (holder >= 0 && holder != slot) {
        return 0;
    }
    m_aMembers[m_nNumMembers] = slot;
    m_oidNPCObjects[slot] = objectId;
    MarkInParty(creature, 1);
    TransferInventory(creature);
    ForceEquipClothing(creature);
    CQVSCreature* player = PlayerCreature();
    // The count has not been raised yet, so 0 means this is the first member to join. A player
    // already in stealth then puts the party in solo mode.
    if (m_nNumMembers == 0 && player != nullptr && player->m_nStealthMode == 1) {
        m_bSoloMode = 1;
    }
    ++m_nNumMembers;
    creature->HandleAlignmentInfluence();
    // A companion with an assigned puppet brings it along: the puppet is spawned at the
    // companion's own position and facing, then entered in the puppet list.
    const int puppet = creature->m_nAssignedPup;
    if (puppet != -1) {
        AddPuppet(puppet, SpawnPUP(puppet, 1, creature->m_vPosition, creature->m_vOrientation, 1));
    }
    return 1;
}

// The puppet counterpart of AddMember, with the same one-creature-per-slot rule. It moves no
// inventory and equips no clothing.
int CQVPartyTable::AddPuppet(int slot, uint64_t objectId) {
    CQVSCreature* creature = Creature(objectId);
    if (m_nNumPuppets >= kPartyTableWorldMaxPuppetsActive || !PartyTableWorldInPUPRange(slot) ||
        !m_bPUPAvailable[slot] || creature == nullptr) {
        return 0;
    }
    for (int i = 0; i < m_nNumPuppets; ++i) {
        if (m_aPuppets[i] == slot) {
            return 0;
        }
    }
    const int holder = GetPUPID(objectId);
    if (holder >= 0 && holder != slot) {
        return 0;
    }
    m_aPuppets[m_nNumPuppets++] = slot;
    m_oidPUPObjects[slot] = objectId;
    MarkPuppet(creature, 1);
    return 1;
}

// Takes the slot off the member list after saving its creature. The creature stays in the world
// and its id stays recorded; KillNPCObject is the step that deletes it, and that call refuses
// while the slot is still a member.
int CQVPartyTable::RemoveMember(int slot) {
    if (m_nNumMembers <= 0 || !PartyTableWorldInNPCRange(slot) || !m_bNPCAvailable[slot]) {
        return 0;
    }
    if (CQVSCreature* creature = Creature(m_oidNPCObjects[slot])) {
        creature->ClearAllEffects(0);
        const int puppet = creature->m_nAssignedPup;
        // Stays false when the assigned puppet is not in the active list, and the puppet is then
        // left alone.
        bool active = false;
        for (int i = 0; i < m_nNumPuppets; ++i) {
            active = active || m_aPuppets[i] == puppet;
        }
        if (puppet != -1 && active) {
            // The order matters: KillPUPObject returns 0 for a puppet that is still in the active
            // list, so it must be removed first.
            RemovePuppet(puppet);
            KillPUPObject(puppet, 1);
        }
        // Saved after the effects are cleared and the puppet is gone, while the slot is still in
        // the member list.
        SaveMember(slot, 0);
    }
    // The clamp keeps the shifting below inside the array even if the stored count is too high.
    const int count = m_nNumMembers > kMaxMembers ? kMaxMembers : m_nNumMembers;
    for (int i = 0; i < count; ++i) {
        if (m_aMembers[i] != slot) {
            continue;
        }
        // Later members move down one place so the list has no gap. With members {4, 7} and a
        // count of 2, removing 4 leaves {7, -1} and a count of 1.
        for (int j = i; j + 1 < count; ++j) {
            m_aMembers[j] = m_aMembers[j + 1];
        }
        m_aMembers[count - 1] = -1;
        m_nNumMembers = count - 1;
        // The count here is the one before removal, so 1 means the last member has just left, and
        // solo mode ends with it.
        if (count == 1 && m_bSoloMode) {
            m_bSoloMode = 0;
        }
        return 1;
    }
    return 0;
}

// Clears effects and the puppet mark before saving, then closes the gap in the active list. The
// creature itself survives until KillPUPObject is called. Returns 0 when the slot was not active.
int CQVPartyTable::RemovePuppet(int slot) {
    if (!PartyTableWorldInPUPRange(slot) || !m_bPUPAvailable[slot]) {
        return 0;
    }
    if (CQVSCreature* creature = Creature(m_oidPUPObjects[slot])) {
        creature->ClearAllEffects(0);
        MarkPuppet(creature, 0);
        SavePuppet(slot, 0);
    }
    for (int i = 0; i < m_nNumPuppets && i < kNumPUPSlots; ++i) {
        if (m_aPuppets[i] != slot) {
            continue;
        }
        for (int j = i; j + 1 < m_nNumPuppets && j + 1 < kNumPUPSlots; ++j) {
            m_aPuppets[j] = m_aPuppets[j + 1];
        }
        // The decrement comes first, so -1 lands in the last used entry, the one freed by the
        // shift.
        m_aPuppets[--m_nNumPuppets] = -1;
        return 1;
    }
    return 0;
}

// Returns the creature id recorded for the slot, loading the member file on first need. With
// create at 0 it just reports the record, which may be kNoObject. A recorded id is returned as it
// is, so callers look it up with Creature before use.
uint64_t CQVPartyTable::GetNPCObject(int slot, int create, int revive) {
    if (!PartyTableWorldInNPCRange(slot) || !m_bNPCAvailable[slot]) {
        return kNoObject;
    }
    if (m_oidNPCObjects[slot] != kNoObject || !create) {
        return m_oidNPCObjects[slot];
    }
    CQVSCreature* creature = LoadCreatureFile(GetFilename(slot));
    if (creature == nullptr) {
        return kNoObject;
    }
    // Revival applies just to a creature loaded by this call; one already recorded has returned
    // above, whatever revive says.
    if (revive && creature->GetCurrentHitPoints(0) <= 0) {
        creature->m_bRaiseable = 1;
        PartyTableWorldResurrect(creature);
    }
    // Recording the id makes later calls return this creature instead of loading a second copy.
    m_oidNPCObjects[slot] = creature->m_idSelf;
    if (CServerQelAppInternal* server = PartyTableWorldServer();
        server != nullptr && server->m_pServerAIMaster != nullptr) {
        server->m_pServerAIMaster->SetAILevel(creature, kCompanionAILevel);
    }
    return creature->m_idSelf;
}

// Works as GetNPCObject does, but from the puppet's file, and leaves the AI level alone.
uint64_t CQVPartyTable::GetPUPObject(int slot, int create, int revive) {
    if (!PartyTableWorldInPUPRange(slot) || !m_bPUPAvailable[slot]) {
        return kNoObject;
    }
    if (m_oidPUPObjects[slot] != kNoObject || !create) {
        return m_oidPUPObjects[slot];
    }
    CQVSCreature* creature = LoadCreatureFile(GetPupFilename(slot));
    if (creature == nullptr) {
        return kNoObject;
    }
    if (revive && creature->GetCurrentHitPoints(0) <= 0) {
        creature->m_bRaiseable = 1;
        PartyTableWorldResurrect(creature);
    }
    m_oidPUPObjects[slot] = creature->m_idSelf;
    return creature->m_idSelf;
}

namespace {

// Puts the creature into the module's area at the safe place around the
// target, or at the origin when the target lies outside every room.
void PlaceInModuleArea(CQVSCreature* creature, int usePosition, const Vector& position, const Vector& orientation) {
    // With usePosition at 0 the creature keeps the position and facing it already has, which for a
    // fresh load are those from its file.
    const Vector target = usePosition ? position : creature->m_vPosition;
    const Vector facing = usePosition ? orientation : creature->m_vOrientation;
    CQVSArea* area = PartyTableWorldModuleArea();
    // Without an area the creature still exists but is not put anywhere.
    if (area == nullptr) {
        return;
    }
    Vector point(0.0f, 0.0f, 0.0f);
    int triangle = -1;
    int room = -1;
    if (area->GetRoom(target, &triangle, &room) != nullptr) {
        point = target;
        Vector safe;
        // If no safe place is found within the radius, the target itself is used.
        if (area->ComputeSafeLocation(target, kSpawnSearchRadius, creature->m_idSelf, 1, &safe)) {
            point = safe;
        }
    }
    creature->AddToArea(area, point.x, point.y, point.z, 1, 0);
    creature->SetOrientation(facing);
}

}  // namespace

// Makes sure the slot's creature exists, places it in the module's area and brings its experience
// up towards the party pool. It does not enter the slot in the member list; AddMember does that.
uint64_t CQVPartyTable::SpawnNPC(int slot, int usePosition, const Vector& position, const Vector& orientation,
                                 int revive) {
    const uint64_t id = GetNPCObject(slot, 1, revive);
    CQVSCreature* creature = Creature(id);
    if (creature == nullptr) {
        return id;
    }
    JoinPlayerFaction(creature, PlayerCreature());
    ForceClearActions(creature);
    PlaceInModuleArea(creature, usePosition, position, orientation);
    int percent = PercentXP(slot);
    // A missing or zero table entry counts as a full share. This also keeps the division by
    // percent below away from zero.
    percent = percent == 0 ? 100 : percent;
    const float share = static_cast<float>(percent) / 100.0f;
    // Experience gained since joining, worked out in 64 bits so that a joining value above the
    // current one gives a negative gap instead of wrapping.
    const int64_t gap = creature->m_pStats != nullptr
                            ? static_cast<int64_t>(creature->m_pStats->m_nExperience) - creature->m_nJoiningXP
                            : 0;
    if (gap < static_cast<int64_t>(static_cast<float>(m_nExperiencePool) * share)) {
        // The gap is scaled back up to pool units before it is subtracted. With a pool of 1000, 50
        // percent and a gap of 200, the share is 500, so the creature is behind; 200 / 50 * 100 is
        // 400, and ReceiveExperience gets 600.
        const float earned = static_cast<float>(gap) / static_cast<float>(percent) * 100.0f;
        creature->ReceiveExperience(m_nExperiencePool - static_cast<int>(earned));
        // Reached just when experience was handed out above, and then only if the automatic
        // level-up setting is on and the creature can level.
        if (g_cServerQelAppServices.GetAutoLevelUpNPCs != nullptr && g_cServerQelAppServices.GetAutoLevelUpNPCs() &&
            creature->m_pStats != nullptr && creature->m_pStats->CanLevelUp()) {
            creature->m_pStats->AutoLevelup(1);
        }
    }
    creature->HandleAlignmentInfluence();
    return id;
}

// Puppets are placed like companions, but get no faction change, experience or alignment step
// here.
uint64_t CQVPartyTable::SpawnPUP(int slot, int usePosition, const Vector& position, const Vector& orientation,
                                 int revive) {
    const uint64_t id = GetPUPObject(slot, 1, revive);
    CQVSCreature* creature = Creature(id);
    if (creature == nullptr) {
        return id;
    }
    ForceClearActions(creature);
    PlaceInModuleArea(creature, usePosition, position, orientation);
    return id;
}

// Deletes the slot's creature from the world. A current member is refused, so RemoveMember has to
// come first.
int CQVPartyTable::KillNPCObject(int slot, int fade) {
    if (!PartyTableWorldInNPCRange(slot) || GetIsMember(slot)) {
        return 0;
    }
    CQVSCreature* creature = Creature(m_oidNPCObjects[slot]);
    // The record is emptied before the existence test, so an id whose creature is already gone is
    // cleared too, although the result is then 0.
    m_oidNPCObjects[slot] = kNoObject;
    if (creature == nullptr) {
        return 0;
    }
    if (fade) {
        FadeOutTwin(creature);
    }
    const CQVPartyTableServices& s = g_cQVPartyTableServices;
    // The id is about to become invalid, so a pending leader change to this creature is cancelled
    // first.
    if (s.GetFutureLeader != nullptr && s.GetFutureLeader() == creature->m_idSelf && s.SetFutureLeader != nullptr) {
        s.SetFutureLeader(kNoObject);
    }
    delete creature;
    return 1;
}

int CQVPartyTable::KillPUPObject(int slot, int fade) {
    if (!PartyTableWorldInPUPRange(slot)) {
        return 0;
    }
    // An active puppet is refused; RemovePuppet must take it off the list before this call can
    // delete it.
    for (int i = 0; i < m_nNumPuppets && i < kNumPUPSlots; ++i) {
        if (m_aPuppets[i] == slot) {
            return 0;
        }
    }
    CQVSCreature* creature = Creature(m_oidPUPObjects[slot]);
    m_oidPUPObjects[slot] = kNoObject;
    if (creature == nullptr) {
        return 0;
    }
    if (fade) {
        FadeOutTwin(creature);
    }
    delete creature;
    return 1;
}

// Brings the whole party into a new module, once: further calls return at once while
// m_bPartyCreated is set. Creatures come first, then the shared inventory, then clothing.
void CQVPartyTable::CreateParty() {
    if (m_bPartyCreated) {
        return;
    }
    AddGameInProgress();
    CServerQelAppInternal* server = PartyTableWorldServer();
    CQVSCreature* player = PlayerCreature();
    // When the player controls a companion, that slot is pointed at the player's creature.
    // GetNPCObject then returns it instead of loading a second copy from the file.
    if (PartyTableWorldInNPCRange(m_nControlledNPC) && player != nullptr) {
        m_oidNPCObjects[m_nControlledNPC] = player->m_idSelf;
    }
    // A saved game keeps fallen companions as they were saved; on other module entries those at 0
    // hit points or below are revived.
    const int revive = server != nullptr && server->m_bLoadFromSaveGame ? 0 : 1;
    const Vector zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        if (CQVSCreature* member = Creature(SpawnNPC(m_aMembers[i], 0, zero, zero, revive))) {
            MarkInParty(member, 1);
        }
    }
    for (int i = 0; i < m_nNumPuppets && i < kNumPUPSlots; ++i) {
        if (CQVSCreature* puppet = Creature(SpawnPUP(m_aPuppets[i], 0, zero, zero, revive))) {
            MarkPuppet(puppet, 1);
        }
    }
    // Must run before the transfers below, because it empties the shared list when the file has
    // data, and would discard anything added earlier.
    ReadInventoryFile(player);
    TransferInventory(player);
    // Filled in just when no name is stored yet. An empty last name gives the first name alone,
    // with no trailing space.
    if (player != nullptr && m_sPCName.CStr()[0] == 0) {
        CQelString first;
        CQelString last;
        player->GetFirstName().GetString(0, &first);
        player->GetLastName().GetString(0, &last);
        m_sPCName = last.CStr()[0] == 0 ? first : first + CQelString(" ") + last;
    }
    // Goes through every recorded companion, not just members. The player is skipped because a
    // controlled companion's slot holds the player's own id, and that creature was handled above.
    for (uint64_t id : m_oidNPCObjects) {
        if (CQVSCreature* companion = Creature(id); companion != nullptr && companion != player) {
            TransferInventory(companion);
        }
    }
    ForceEquipClothing(player);
    for (uint64_t id : m_oidNPCObjects) {
        if (CQVSCreature* companion = Creature(id); companion != nullptr && companion != player) {
            ForceEquipClothing(companion);
        }
    }
    m_bPartyCreated = 1;
    RemoveGameInProgress();
}

// The shared items of "GAMEINPROGRESS:INVENTORY" replace the party's list;
// nothing when the file has no data.
void CQVPartyTable::ReadInventoryFile(CQVSCreature* player) {
    CResGFF gff(0, "INV ", CResRef("INVENTORY"));
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return;
    }
    // Reached just when the file could be read, so a missing file leaves the current items alone.
    // A readable file without an "ItemList" leaves the list empty.
    if (m_pPartyItems != nullptr) {
        ClearInventory();
    }
    CItemRepository* items = GetPartyItems();
    // Lives until the function returns, so it covers each LoadItem call in the loop.
    CQVSItem::LoadScope scope(&gff);
    CResList list;
    const uint32_t count = gff.GetList(&list, &top, "ItemList") ? gff.GetListCount(&list) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) {
            continue;
        }
        CQVSItem* item = new CQVSItem();
        if (!item->LoadItem(&gff, &element)) {
            delete item;
            continue;
        }
        // AddItem receives the address of the pointer and may change it, which is why item is
        // tested again before it gets a possessor.
        items->AddItem(&item, 1, 0, 0);
        if (item != nullptr && player != nullptr) {
            item->SetPossessor(player->m_idSelf, 0, 0, kNoObject);
        }
    }
}

// Sets the party out around the player: members by their follow records, then puppets on their
// owners. It also ends stealth and solo mode, unless the one-time keep flag stops it early.
void CQVPartyTable::PositionParty() {
    CQVSCreature* player = PlayerCreature();
    const CQVPartyTableServices& s = g_cQVPartyTableServices;
    Vector position = player != nullptr ? player->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    const Vector facing = player != nullptr ? player->m_vOrientation : Vector(1.0f, 0.0f, 0.0f);
    // Turns the facing vector into degrees: (1, 0) gives 0 and (0, 1) gives 90.
    const float yaw = std::atan2(facing.y, facing.x) / kPartyTableWorldDegreesToRadians;
    if (s.ResetAllFollowData != nullptr) {
        s.ResetAllFollowData(position, yaw, 0);
    }
    // The flag works once. Follow records have been reset by now, but creatures, stealth and solo
    // mode stay as they are.
    if (m_bKeepPartyPlacement) {
        m_bKeepPartyPlacement = 0;
        return;
    }
    if (s.ResetAllFollowData != nullptr) {
        s.ResetAllFollowData(position, yaw, 0);
    }
    CServerQelAppInternal* server = PartyTableWorldServer();
    const CServerQelAppServices& app = g_cServerQelAppServices;
    CServerFollowTrail* trail = app.GetFollowTrail != nullptr ? app.GetFollowTrail() : nullptr;
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        CQVSCreature* member =
            PartyTableWorldInNPCRange(m_aMembers[i]) ? Creature(m_oidNPCObjects[m_aMembers[i]]) : nullptr;
        // Member i uses follow record i + 1, so the first member reads record 1 and record 0 is
        // not used here.
        CServerFollowSlot* record = app.GetFollowSlot != nullptr ? app.GetFollowSlot(i + 1) : nullptr;
        if (member == nullptr || record == nullptr || server == nullptr) {
            continue;
        }
        Vector offset = record->m_vFormationOffset;
        const int index = record->m_nTrailIndex;
        // The formation offset is turned to match the trail only when the record's index is a
        // valid trail point; otherwise it is applied unrotated.
        if (trail != nullptr && index >= 0 && index < CServerFollowTrail::kPoints) {
            offset = trail->RotatedOffset(index, offset);
        }
        Vector target = record->m_vTrailPoint + offset;
        server->ComputeSafeLocation(target, kPlaceSearchRadius, member->m_idSelf, 0, &target);
        member->SetPosition(target, 1, 1, 0);
        // The record takes the position actually used, so it agrees with where the creature now
        // stands.
        record->m_vCurrentFollowPosition = target;
        member->SetOrientation(facing);
    }
    // Runs after the members have moved, since each puppet is placed around its owner's new
    // position.
    for (int i = 0; i < m_nNumPuppets && i < kNumPUPSlots; ++i) {
        const int slot = m_aPuppets[i];
        CQVSCreature* owner = GetPUPOwner(slot);
        CQVSCreature* puppet = PartyTableWorldInPUPRange(slot) ? Creature(m_oidPUPObjects[slot]) : nullptr;
        if (owner == nullptr || puppet == nullptr || server == nullptr) {
            continue;
        }
        Vector target = owner->m_vPosition;
        server->ComputeSafeLocation(target, kPlaceSearchRadius, puppet->m_idSelf, 0, &target);
        puppet->SetPosition(target, 1, 1, 0);
        puppet->SetOrientation(owner->m_vOrientation);
    }
    UnstealthParty(0);
    m_bSoloMode = 0;
    m_bKeepPartyPlacement = 0;
}

// Hands control to the companion in the slot, or back to the player's own character when slot is
// -1. The new creature is obtained before the old one is deleted, so a failure can still return 0
// with the old character in control. On success the member list is emptied.
int CQVPartyTable::SwitchPlayerCharacter(int slot) {
    CQVSPlayer* player = FirstPlayer();
    CQVSCreature* current = player != nullptr ? player->GetCreature() : nullptr;
    if (slot != -1 && (!PartyTableWorldInNPCRange(slot) || !m_bNPCAvailable[slot])) {
        return 0;
    }
    // Already in control counts as success, and is tested before the need for a player and
    // creature.
    if (slot == m_nControlledNPC) {
        return 1;
    }
    if (player == nullptr || current == nullptr) {
        return 0;
    }
    // Copied now because the current creature is deleted before its successor is placed.
    CQVSArea* area = current->GetArea();
    const Vector position = current->m_vPosition;
    const Vector orientation = current->m_vOrientation;
    bool place = false;
    CQVSCreature* next = nullptr;
    const int controlled = m_nControlledNPC;
    if (slot == -1) {
        SetPCMarks(current, 0);
        SaveMember(controlled, 0);
        next = LoadCreatureFile(CQelString("PC"));
        if (next == nullptr) {
            SetPCMarks(current, 1);
            return 0;
        }
        place = true;
    } else {
        if (controlled == -1) {
            // The player's own character has no companion slot, so it is kept in the "PC" file,
            // which the -1 branch loads later. If the write fails, nothing has changed yet.
            if (!WriteCreatureFile(CQelString("PC"), current)) {
                return 0;
            }
        } else {
            SetPCMarks(current, 0);
            SaveMember(controlled, 0);
        }
        // A companion already in the world is used where it stands; just one loaded here needs
        // placing.
        next = Creature(m_oidNPCObjects[slot]);
        if (next == nullptr) {
            next = Creature(GetNPCObject(slot, 1, 1));
            place = true;
        }
        if (next == nullptr || next == current) {
            // The marks were cleared only when a companion was being left, so only then are they
            // restored.
            if (controlled != -1) {
                SetPCMarks(current, 1);
            }
            return 0;
        }
    }
    // The new character exists: the old one goes.
    player->SetGameObject(nullptr);
    if (controlled == -1) {
        FadeOutTwin(current);
        delete current;
    } else {
        // Going through KillNPCObject also clears the slot's recorded id, so it does not keep
        // pointing at a deleted creature.
        KillNPCObject(controlled, 1);
    }
    if (g_cQVPartyTableServices.ClearClientParty != nullptr) {
        g_cQVPartyTableServices.ClearClientParty();
    }
    MarkInParty(next, 1);
    SetPCMarks(next, 1);
    m_nLeader = -1;
    if (m_pPartyItems != nullptr) {
        // The shared items may still name the deleted character as possessor, so each is handed to
        // the new one.
        CServerQelAppInternal* server = PartyTableWorldServer();
        for (int i = 0; server != nullptr && i < m_pPartyItems->GetItemCount(); ++i) {
            if (CQVSItem* item = server->GetItemByGameObjectID(m_pPartyItems->ItemListGetItemObjectID(i))) {
                item->SetPossessor(next->m_idSelf, 0, 0, kNoObject);
            }
        }
    }
    // A freshly loaded character takes over the old one's area, position and facing.
    if (place && area != nullptr) {
        next->AddToArea(area, position.x, position.y, position.z, 0, 0);
        next->SetOrientation(orientation);
    }
    player->m_oidPCObject = next->m_idSelf;
    player->SetGameObject(next);
    // Runs from the end because RemoveMember shortens the list and shifts later entries down; the
    // lower indexes still to be visited stay valid.
    for (int i = (m_nNumMembers > kMaxMembers ? kMaxMembers : m_nNumMembers) - 1; i >= 0; --i) {
        const int member = m_aMembers[i];
        RemoveMember(member);
        // A member who became the controlled character stays in the world.
        if (member != slot) {
            KillNPCObject(member, 1);
        }
    }
    // Every failure return comes earlier, so a failed switch leaves the controlled slot unchanged.
    m_nControlledNPC = slot;
    return 1;
}
