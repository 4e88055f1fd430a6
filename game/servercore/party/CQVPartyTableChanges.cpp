// Companions and puppets made available, the shared stock, experience and
// the game-in-progress directory.
#include "CQVPartyTable.h"

#include "C2DA.h"
#include "CFactionManager.h"
#include "CItemRepository.h"
#include "CQVRules.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CQVSPlayer.h"
#include "CQVCCMessageData.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

namespace {

// Brings companions, puppets, items and experience into the table and keeps its stock counters.
// The template overloads load a temporary creature, pass it to the overload that takes a creature
// and destroy it, so what lasts is the slot's flag, the party's stock and the file under
// "GAMEINPROGRESS:". Plot experience runs from a 2DA row through GivePlotAmount to
// DistributeExperience, which feeds the pool, the active members and the player's character. The
// member loops go from m_aMembers to a slot, then through m_oidNPCObjects to a creature, and skip
// a member whose creature is not found.
const uint16_t kTypeCreatureFile = 2027;
const int kPuppetFaction = 23;
const int kPuppetMovementRate = 6;

// The cast lets one comparison cover both ends: -1 turns into 4294967295 and fails just as 12
// does. Callers index the slot arrays right after it, so it has to stand first in their
// conditions.
bool PartyTableChangesInNPCRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumNPCSlots);
}

bool PartyTableChangesInPUPRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumPUPSlots);
}

C2DA* PartyTableChangesTable(C2DA* CTwoDimArrays::*table) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*table : nullptr;
}

// ceil(a * b / 100) in integers.
int64_t CeilPercent(int64_t a, int64_t b) {
    const int64_t n = a * b;
    // Adding 99 rounds a remainder up: 250 at 5 percent is 1250, and 1349 / 100 gives 13. Below
    // zero the truncating division is already the ceiling: -150 becomes -1.
    return n >= 0 ? (n + 99) / 100 : -((-n) / 100);
}

int AutoLevelUpWanted() {
    return g_cServerQelAppServices.GetAutoLevelUpNPCs != nullptr && g_cServerQelAppServices.GetAutoLevelUpNPCs();
}

void LevelUpWhenAble(CQVSCreature* creature) {
    if (creature->m_pStats != nullptr && creature->m_pStats->CanLevelUp()) {
        creature->m_pStats->AutoLevelup(1);
    }
}

// Loads a temporary creature from its template, hands it to add and
// destroys it again; add's result, 0 when the template did not load.
template <typename Add>
int WithTemplateCreature(const CQelString& templateName, Add add) {
    const CQVSAreaServices& services = g_cQVSAreaServices;
    CQVSCreature* creature = new CQVSCreature(CQVSCreature::INVALID_OBJECT_ID);
    int result = 0;
    if (services.CreatureLoadFromTemplate != nullptr &&
        services.CreatureLoadFromTemplate(creature, CResRef(templateName))) {
        // add must be done with the creature when it returns, since the object is deleted right
        // after.
        result = add(creature);
    }
    delete creature;
    return result;
}

}  // namespace

int CQVPartyTable::WriteCreatureFile(const CQelString& name, CQVSCreature* creature) {
    CResGFF gff;
    CResStruct top;
    // The chain stops at the first failure, so a creature that cannot be saved does not reach
    // WriteGFFFile.
    if (g_cSaveGameServices.SaveCreature == nullptr || !gff.CreateGFFFile(&top, "UTC ", "V2.0") ||
        !g_cSaveGameServices.SaveCreature(creature, &gff, &top)) {
        return 0;
    }
    return gff.WriteGFFFile(CQelString("GAMEINPROGRESS:") + name, kTypeCreatureFile);
}

// Refuses a slot that is already available. The result is that of the file write: past the first
// check the slot is available even when 0 comes back. The slot's object id is not set here.
int CQVPartyTable::AddNPC(int slot, CQVSCreature* creature) {
    if (!PartyTableChangesInNPCRange(slot) || creature == nullptr || m_bNPCAvailable[slot]) {
        return 0;
    }
    m_bNPCAvailable[slot] = 1;
    // The stock moves before the file is written, so the creature is saved with its counters at 0
    // and its item list cleared.
    TransferInventory(creature);
    int percent = 0;
    C2DA* npc = PartyTableChangesTable(&CTwoDimArrays::m_pNPCTable);
    // PercentXP scales the pool for this companion: 50 gives 0.5, so a pool of 3000 counts as
    // 1500. An entry that cannot be read, or a 0, means the full pool.
    const double share = npc != nullptr && npc->GetINTEntry(slot, CQelString("PercentXP"), &percent) && percent != 0
                             ? percent / 100.0
                             : 1.0;
    const int64_t level = creature->m_pStats != nullptr ? creature->m_pStats->GetLevel(0) : 0;
    // 1000 times the sum of the numbers below the level: level 5 gives 1000 * 10 = 10000, level 1
    // gives 0.
    const int64_t levelExperience = 1000 * (level * (level - 1) / 2);
    const int64_t pooled = static_cast<int64_t>(share * m_nExperiencePool);
    creature->m_nJoiningXP = 0;
    const int64_t gap = levelExperience - pooled;
    creature->ReceiveExperience(static_cast<int>(gap > 0 ? gap : pooled));
    CQVSCreature* player = PlayerCreature();
    if (CQVSFaction* faction = player != nullptr ? player->GetFaction() : nullptr) {
        faction->AddMember(creature->m_idSelf, 0);
    }
    if (creature->m_pStats != nullptr) {
        creature->m_pStats->SetMovementRate(0);
    }
    creature->HandleAlignmentInfluence();
    return WriteCreatureFile(GetFilename(slot), creature);
}

int CQVPartyTable::AddNPC(int slot, const CQelString& templateName) {
    // Checked here too, so that no template is loaded for a slot the other overload would refuse.
    if (!PartyTableChangesInNPCRange(slot) || m_bNPCAvailable[slot]) {
        return 0;
    }
    return WithTemplateCreature(templateName, [&](CQVSCreature* creature) { return AddNPC(slot, creature); });
}

// Follows AddNPC, but a puppet brings no stock, gets nothing from the pool and joins a fixed
// faction instead of the player's.
int CQVPartyTable::AddPUP(int slot, CQVSCreature* creature) {
    if (!PartyTableChangesInPUPRange(slot) || creature == nullptr || m_bPUPAvailable[slot]) {
        return 0;
    }
    m_bPUPAvailable[slot] = 1;
    CFactionManager* manager = CFactionManager::Current();
    if (CQVSFaction* faction = manager != nullptr ? manager->GetFaction(kPuppetFaction) : nullptr) {
        faction->AddMember(creature->m_idSelf, 0);
    }
    if (creature->m_pStats != nullptr) {
        creature->m_pStats->SetMovementRate(kPuppetMovementRate);
    }
    return WriteCreatureFile(GetPupFilename(slot), creature);
}

int CQVPartyTable::AddPUP(int slot, const CQelString& templateName) {
    if (!PartyTableChangesInPUPRange(slot) || m_bPUPAvailable[slot]) {
        return 0;
    }
    return WithTemplateCreature(templateName, [&](CQVSCreature* creature) { return AddPUP(slot, creature); });
}

// Clears the flag alone: the slot's object id, selectability and place in the members list stay.
// SetNPCObject ignores the slot from then on, and AddNPC accepts it again.
int CQVPartyTable::RemoveNPC(int slot) {
    if (!PartyTableChangesInNPCRange(slot) || !m_bNPCAvailable[slot]) {
        return 0;
    }
    m_bNPCAvailable[slot] = 0;
    return 1;
}

int CQVPartyTable::AssignPUP(int puppetSlot, int npcSlot) {
    if (!PartyTableChangesInPUPRange(puppetSlot) || !PartyTableChangesInNPCRange(npcSlot) ||
        !m_bPUPAvailable[puppetSlot] || !m_bNPCAvailable[npcSlot]) {
        return 0;
    }
    // The assignment is kept on the companion's creature, not in the table, so a companion without
    // a creature cannot be given a puppet. Another companion that holds the same puppet is left as
    // it is.
    CQVSCreature* companion = Creature(m_oidNPCObjects[npcSlot]);
    if (companion == nullptr) {
        return 0;
    }
    companion->m_nAssignedPup = puppetSlot;
    return 1;
}

void CQVPartyTable::SetNPCObject(int slot, uint64_t objectId) {
    if (PartyTableChangesInNPCRange(slot) && m_bNPCAvailable[slot]) {
        m_oidNPCObjects[slot] = objectId;
    }
}

void CQVPartyTable::SetPUPObject(int slot, uint64_t objectId) {
    if (PartyTableChangesInPUPRange(slot) && m_bPUPAvailable[slot]) {
        m_oidPUPObjects[slot] = objectId;
    }
}

void CQVPartyTable::TransferInventory(CQVSCreature* creature) {
    if (creature == nullptr) {
        return;
    }
    // The creature's own counters and list, whatever its party mark says;
    // they move into the party's stock, so a creature pooled again (joining
    // after being made available, or as a loaded game's party is made)
    // brings nothing twice.
    m_nGold += creature->m_nGold;
    m_nComponents += creature->m_nComponents;
    m_nChemicals += creature->m_nChemicals;
    creature->m_nGold = 0;
    creature->m_nComponents = 0;
    creature->m_nChemicals = 0;
    CItemRepository* own = creature->m_pcItemRepository;
    CItemRepository* party = GetPartyItems();
    if (own == nullptr) {
        return;
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    for (int i = 0; i < own->GetItemCount(); ++i) {
        // An id that finds no item is skipped here and goes with the rest in ClearItems below.
        CQVSItem* item = server != nullptr ? server->GetItemByGameObjectID(own->ItemListGetItemObjectID(i)) : nullptr;
        if (item == nullptr) {
            continue;
        }
        item->SetPossessor(kPartyPossessor, 0, 0, kNoObject);
        party->AddItem(&item, 1, 0, 1);
    }
    own->ClearItems();
}

// Leaves credits, components and chemicals alone, and keeps the emptied repository for later use.
void CQVPartyTable::ClearInventory() {
    if (m_pPartyItems != nullptr) {
        m_pPartyItems->ClearItems();
    }
    m_bPartyCreated = 0;
}

void CQVPartyTable::SetLeader(uint64_t objectId) {
    // GetNPCID gives -1 for an object in no slot, which is also the value for the player's
    // character leading. An unknown id therefore puts the player's character in the lead.
    m_nLeader = GetNPCID(objectId);
}

void CQVPartyTable::SetPartyFollowState(int) {
    m_nFollowState = 0;
    if (g_cServerQelAppServices.PartyFollowStateChanged != nullptr) {
        g_cServerQelAppServices.PartyFollowStateChanged();
    }
}

void CQVPartyTable::SetSoloMode(int on, int unstealth) {
    if (on == 0 && unstealth) {
        UnstealthParty(0);
    }
    m_bSoloMode = on;
}

void CQVPartyTable::UnstealthParty(int flag) {
    if (CQVSCreature* player = PlayerCreature()) {
        player->SetActivity(1, 0, flag);
    }
    // Bounded by kMaxMembers as well as by the count, because the array has two entries. The slot
    // is range-checked before it serves as an index.
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        if (CQVSCreature* member = PartyTableChangesInNPCRange(m_aMembers[i])
                                       ? Creature(m_oidNPCObjects[m_aMembers[i]])
                                       : nullptr) {
            member->SetActivity(1, 0, flag);
        }
    }
}

// Leaves the player's character out and does not ask AutoLevelUpWanted, as DistributeExperience
// does.
void CQVPartyTable::AutoLevelUpNPCs() {
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        if (CQVSCreature* member = PartyTableChangesInNPCRange(m_aMembers[i])
                                       ? Creature(m_oidNPCObjects[m_aMembers[i]])
                                       : nullptr) {
            LevelUpWhenAble(member);
        }
    }
}

int CQVPartyTable::RaisedExperience(int amount) {
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        CQVSCreature* member =
            PartyTableChangesInNPCRange(m_aMembers[i]) ? Creature(m_oidNPCObjects[m_aMembers[i]]) : nullptr;
        if (member == nullptr || member->m_pStats == nullptr || !member->m_pStats->HasFeat(kFeatExperienceBonus)) {
            continue;
        }
        const int level = member->m_pStats->GetLevel(0);
        // Levels 1 to 6 give 3 percent, 7 to 12 give 5, higher ones 7. At level 8 an amount of 250
        // gains 13 and becomes 263. The loop returns at the first holder of the feat, so a second
        // one adds nothing.
        const int percent = level == 0 ? 0 : level <= 6 ? 3 : level <= 12 ? 5 : 7;
        const int64_t raised = amount + CeilPercent(amount, percent);
        return raised > INT32_MAX ? INT32_MAX : static_cast<int>(raised);
    }
    return amount;
}

void CQVPartyTable::DistributeExperience(int amount, int feedback) {
    if (amount < 1) {
        return;
    }
    // The pool takes the amount without the feat's raise. The sum is made in 64 bits so that it
    // can stop at INT32_MAX instead of overflowing.
    const int64_t pool = static_cast<int64_t>(m_nExperiencePool) + amount;
    m_nExperiencePool = pool > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pool);
    const int raised = RaisedExperience(amount);
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        if (CQVSCreature* member = PartyTableChangesInNPCRange(m_aMembers[i])
                                       ? Creature(m_oidNPCObjects[m_aMembers[i]])
                                       : nullptr) {
            member->ReceiveExperience(raised);
            if (AutoLevelUpWanted()) {
                LevelUpWhenAble(member);
            }
        }
    }
    // The members have their share by now, so a missing player skips just the player's share and
    // the feedback.
    CQVSCreature* player = PlayerCreature();
    if (player == nullptr) {
        return;
    }
    player->ReceiveExperience(raised);
    if (feedback == 1) {
        CQVCCMessageData* data = new CQVCCMessageData();
        data->SetInteger(0, raised);
        player->SendFeedbackMessage(kFeedbackExperience, data);
    }
}

namespace {

template <typename Row>
int PlotExperience(Row row, int percent) {
    C2DA* plot = PartyTableChangesTable(&CTwoDimArrays::m_pPlotXPTable);
    if (plot == nullptr) {
        return 0;
    }
    int experience = 0;
    plot->GetINTEntry(row, CQelString("XP"), &experience);
    // A row worth 150 at 25 percent is 3750, which rounds up to 38. A result below 1 becomes 0,
    // and GivePlotAmount then does nothing.
    const int64_t amount = CeilPercent(percent, experience);
    return amount > INT32_MAX ? INT32_MAX : amount < 1 ? 0 : static_cast<int>(amount);
}

}  // namespace

void CQVPartyTable::GivePlotAmount(int amount) {
    if (amount < 1) {
        return;
    }
    // The feedback message shows the amount with the feat's raise, the status event the amount
    // without it.
    DistributeExperience(amount, 1);
    if (g_cServerQelAppServices.UpdateStatus != nullptr) {
        g_cServerQelAppServices.UpdateStatus(kStatusPlotExperience, amount);
    }
}

void CQVPartyTable::GivePlotXP(const CQelString& plotRow, int percent) {
    GivePlotAmount(PlotExperience(plotRow, percent));
}

void CQVPartyTable::GivePlotXP(unsigned plotRow, int percent) {
    // A row above INT32_MAX would not fit the cast to int, so it counts as 0 experience.
    GivePlotAmount(plotRow <= INT32_MAX ? PlotExperience(static_cast<int>(plotRow), percent) : 0);
}

void CQVPartyTable::SetReturnStrref(int flag, unsigned long first, unsigned long second) {
    m_bReturnStrref = flag;
    m_nReturnStrref1 = first;
    m_nReturnStrref2 = second;
}

int CQVPartyTable::AddGameInProgress() {
    // The first user registers the directory; later calls just raise the count. Each call needs
    // its own RemoveGameInProgress.
    if (m_nGameInProgressUsers == 0 && g_pQelResMan != nullptr) {
        g_pQelResMan->AddResourceDirectory(CQelString("GAMEINPROGRESS:"));
    }
    return ++m_nGameInProgressUsers;
}

void CQVPartyTable::RemoveGameInProgress() {
    if (m_nGameInProgressUsers <= 0) {
        return;
    }
    // The last user takes the directory out. With a count of 3 this step is passed over and 2
    // users remain.
    if (m_nGameInProgressUsers == 1 && g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveResourceDirectory(CQelString("GAMEINPROGRESS:"));
    }
    --m_nGameInProgressUsers;
}
