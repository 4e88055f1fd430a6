// The party table's files: the member, puppet and inventory files of the
// game-in-progress directory and the "PARTYTABLE" of a saved game.
#include <cstring>

#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSJournal.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "CStatusSummary.h"

// Turns the table, its creatures and its shared items into GFF files and back. Creatures get a
// file per slot and the shared items one file together, in the game-in-progress directory; the
// table's own fields go to PARTYTABLE. WriteTableInfo and ReadTableInfo mirror each other, so a
// label, type or element order changed in one has to change in the other. Reading clears the table
// first and then fills it through helpers. State that belongs to the interface passes through the
// hooks in g_cQVPartyTableServices, which are tested for null before use.
CQVPartyTableServices g_cQVPartyTableServices;

namespace {

// The id given to list elements and to the galaxy map struct. The readers here go by label and
// position and do not look at it.
const uint32_t kElement = 0;
// Lower than the room in m_aPuppets, which has an entry for each of the three puppet slots.
const int kMaxPuppetsActive = 2;
// One more than kNumCardKinds: the last element carries the cheat switch instead of a card count.
const int kCardListSize = 24;
// One second in the 100-ns units of s_pfnNowFileTime.
const uint64_t kPartyTableFilesTicksPerSecond = 10000000ULL;

// Negative slots fail too, as the cast turns them into large numbers. ReadMembers relies on that
// for its default of -1.
bool PartyTableFilesInNPCRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumNPCSlots);
}

bool PartyTableFilesInPUPRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumPUPSlots);
}

// The number of elements of a list; 0 when the struct has none.
uint32_t ListOf(CResGFF* gff, CResStruct* parent, const char* label, CResList* list) {
    return gff->GetList(list, parent, label) ? gff->GetListCount(list) : 0;
}

// Adds an element to the list; false when it cannot be added.
bool Element(CResGFF* gff, CResList* list, CResStruct* out) {
    // Reduced to true or false, so that "ok &= Element(...)" keeps its 1 whatever nonzero value
    // AddListElement returns.
    return gff->AddListElement(out, list, kElement) != 0;
}

CQVBaseItemArray* BaseItems() {
    return g_pRules != nullptr ? g_pRules->m_pBaseItemArray : nullptr;
}

}  // namespace

// Writes the creature the slot records, whether or not it is an active member; without one nothing
// is written. Actions are cleared ahead of the write, so that the file is made from the creature
// in that state.
void CQVPartyTable::SaveMember(int slot, int clearActions) {
    CQVSCreature* creature = PartyTableFilesInNPCRange(slot) ? Creature(m_oidNPCObjects[slot]) : nullptr;
    if (creature == nullptr) {
        return;
    }
    if (clearActions) {
        creature->ClearAllActions(1);
    }
    WriteCreatureFile(GetFilename(slot), creature);
}

void CQVPartyTable::SavePuppet(int slot, int clearActions) {
    CQVSCreature* creature = PartyTableFilesInPUPRange(slot) ? Creature(m_oidPUPObjects[slot]) : nullptr;
    if (creature == nullptr) {
        return;
    }
    if (clearActions) {
        creature->ClearAllActions(1);
    }
    WriteCreatureFile(GetPupFilename(slot), creature);
}

// The slot picks the file name and the id picks the creature, which need not be the one the slot
// records. Its actions are cleared in any case, unlike in SaveMember.
void CQVPartyTable::SaveMemberByObject(int slot, uint64_t objectId) {
    CQVSCreature* creature = PartyTableFilesInNPCRange(slot) ? Creature(objectId) : nullptr;
    if (creature != nullptr) {
        creature->ClearAllActions(1);
        WriteCreatureFile(GetFilename(slot), creature);
    }
}

void CQVPartyTable::SavePuppetByObject(int slot, uint64_t objectId) {
    CQVSCreature* creature = PartyTableFilesInPUPRange(slot) ? Creature(objectId) : nullptr;
    if (creature != nullptr) {
        creature->ClearAllActions(1);
        WriteCreatureFile(GetPupFilename(slot), creature);
    }
}

// Goes through the slots rather than the members list, so a companion that has a creature but does
// not travel with the party is saved as well.
void CQVPartyTable::UpdateMembers(int clearActions) {
    for (int slot = 0; slot < kNumNPCSlots; ++slot) {
        SaveMember(slot, clearActions);
    }
    for (int slot = 0; slot < kNumPUPSlots; ++slot) {
        SavePuppet(slot, clearActions);
    }
}

void CQVPartyTable::UpdateInventory(int clear) {
    // A list that was not yet created writes no file. An empty list does write one, with no
    // elements.
    if (m_pPartyItems == nullptr) {
        return;
    }
    CResGFF gff;
    CResStruct top;
    CResList list;
    if (gff.CreateGFFFile(&top, "INV ", "V2.0") && gff.AddList(&list, &top, "ItemList")) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        for (int i = 0; i < m_pPartyItems->GetItemCount(); ++i) {
            const uint64_t id = m_pPartyItems->ItemListGetItemObjectID(i);
            CQVSItem* item = server != nullptr ? server->GetItemByGameObjectID(id) : nullptr;
            CResStruct element;
            // The item is tested before Element runs, so an id that finds no item leaves no empty
            // element in the file.
            if (item != nullptr && Element(&gff, &list, &element)) {
                item->SaveItem(&gff, &element);
            }
        }
        gff.WriteGFFFile(CQelString("GAMEINPROGRESS:INVENTORY"), 0);
    }
    // Has to follow the loop, which takes the item ids from this list.
    if (clear) {
        m_pPartyItems->ClearItems();
    }
}

// With full at 0 the member and inventory files stay as the last update left them. UpdateMembers
// gets 0 here, so the creatures keep their actions. The result speaks for the table file alone.
int CQVPartyTable::Save(const CQelString& directory, int full) {
    if (full) {
        UpdateMembers(0);
        UpdateInventory(0);
    }
    return SaveTableInfo(directory);
}

int CQVPartyTable::SaveTableInfo(const CQelString& directory) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "PT  ", "V2.0")) {
        return 0;
    }
    const uint64_t now = s_pfnNowFileTime();
    // The difference is unsigned, so a clock behind the session start would give a huge span;
    // nothing is added then. Otherwise half a second is added to round: 12.6 seconds are 126000000
    // units, and 131000000 / 10000000 gives 13.
    if (now >= s_nSessionStart) {
        m_nPlayedSeconds += static_cast<uint32_t>(
            (now - s_nSessionStart + kPartyTableFilesTicksPerSecond / 2) / kPartyTableFilesTicksPerSecond);
    }
    // Moved up to now, so that the span just added is not counted again at the next save. Both
    // steps come before WriteTableInfo, which writes m_nPlayedSeconds.
    s_nSessionStart = now;
    int ok = WriteTableInfo(&gff, &top);
    // The write stands before ok in the condition, so the file is written even when a field
    // failed; the result is then 0.
    return gff.WriteGFFFile(directory + CQelString("\\PARTYTABLE"), 0) && ok;
}

// ok drops to 0 at the first failure and stays there. The loops stop on it, while the single
// fields are still tried. As &= works on bits, a call has to report success with its lowest bit
// set.
int CQVPartyTable::WriteTableInfo(CResGFF* gff, CResStruct* top) {
    int ok = 1;
    ok &= gff->WriteFieldCQelString(top, m_sPCName, "PT_PCNAME");
    // Signed counters go out as DWORD and are cast back on reading, so the bits survive: -1 is
    // stored as 4294967295 and comes back as -1.
    ok &= gff->WriteFieldDWORD(top, static_cast<uint32_t>(m_nGold), "PT_GOLD");
    ok &= gff->WriteFieldDWORD(top, static_cast<uint32_t>(m_nComponents), "PT_ITEM_COMPONENT");
    ok &= gff->WriteFieldDWORD(top, static_cast<uint32_t>(m_nChemicals), "PT_ITEM_CHEMICAL");
    ok &= gff->WriteFieldDWORD(top, static_cast<uint32_t>(m_nSkimmerValues[0]), "PT_SKIMMER1");
    ok &= gff->WriteFieldDWORD(top, static_cast<uint32_t>(m_nSkimmerValues[1]), "PT_SKIMMER2");
    ok &= gff->WriteFieldDWORD(top, static_cast<uint32_t>(m_nSkimmerValues[2]), "PT_SKIMMER3");
    ok &= gff->WriteFieldINT(top, m_nExperiencePool, "PT_XP_POOL");
    ok &= gff->WriteFieldDWORD(top, m_nPlayedSeconds, "PT_PLAYEDSECONDS");
    ok &= gff->WriteFieldINT(top, m_nControlledNPC, "PT_CONTROLLED_NPC");
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(m_bSoloMode), "PT_SOLOMODE");
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(m_bCheatUsed), "PT_CHEAT_USED");
    // The same clamped number serves the count field and the loop, so the two agree in the file
    // and the loop stays inside m_aMembers.
    const int members = m_nNumMembers < 0 ? 0 : m_nNumMembers > kMaxMembers ? kMaxMembers : m_nNumMembers;
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(members), "PT_NUM_MEMBERS");
    CResList list;
    CResStruct element;
    ok &= gff->AddList(&list, top, "PT_MEMBERS");
    for (int i = 0; ok && i < members; ++i) {
        ok &= Element(gff, &list, &element);
        ok &= gff->WriteFieldINT(&element, m_aMembers[i], "PT_MEMBER_ID");
        // With m_nLeader at -1 no companion slot matches, and no element carries the mark.
        ok &= gff->WriteFieldBYTE(&element, m_aMembers[i] == m_nLeader ? 1 : 0, "PT_IS_LEADER");
    }
    const int puppets = m_nNumPuppets < 0 ? 0 : m_nNumPuppets > kMaxPuppetsActive ? kMaxPuppetsActive : m_nNumPuppets;
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(puppets), "PT_NUM_PUPPETS");
    ok &= gff->AddList(&list, top, "PT_PUPPETS");
    for (int i = 0; ok && i < puppets; ++i) {
        ok &= Element(gff, &list, &element);
        ok &= gff->WriteFieldINT(&element, m_aPuppets[i], "PT_PUPPET_ID");
    }
    // In this list and the next two an element's position is its slot, so unavailable slots are
    // written as well. Leaving one out would shift those behind it. The members and puppets above
    // store their slot as a field instead.
    ok &= gff->AddList(&list, top, "PT_AVAIL_PUPS");
    for (int i = 0; ok && i < kNumPUPSlots; ++i) {
        ok &= Element(gff, &list, &element);
        ok &= gff->WriteFieldBYTE(&element, static_cast<uint8_t>(m_bPUPAvailable[i]), "PT_PUP_AVAIL");
        ok &= gff->WriteFieldBYTE(&element, m_nPUPSelectability[i], "PT_PUP_SELECT");
    }
    ok &= gff->AddList(&list, top, "PT_AVAIL_NPCS");
    for (int i = 0; ok && i < kNumNPCSlots; ++i) {
        ok &= Element(gff, &list, &element);
        ok &= gff->WriteFieldBYTE(&element, static_cast<uint8_t>(m_bNPCAvailable[i]), "PT_NPC_AVAIL");
        ok &= gff->WriteFieldBYTE(&element, m_nNPCSelectability[i], "PT_NPC_SELECT");
    }
    ok &= gff->AddList(&list, top, "PT_INFLUENCE");
    for (int i = 0; ok && i < kNumNPCSlots; ++i) {
        ok &= Element(gff, &list, &element);
        ok &= gff->WriteFieldINT(&element, m_nInfluence[i], "PT_NPC_INFLUENCE");
    }
    ok &= gff->WriteFieldINT(top, m_nPartyAIState, "PT_AISTATE");
    ok &= gff->WriteFieldINT(top, m_nFollowState, "PT_FOLLOWSTATE");
    CResStruct map;
    uint32_t mask = 0;
    for (int i = 0; i < kNumPlanets; ++i) {
        // Bits 0 to 15 say which planets are available, bits 16 to 31 which are selectable. Planet
        // 3 with both set gives bits 3 and 19: 8 + 524288 = 524296.
        mask |= (m_bPlanetAvailable[i] ? 1u : 0u) << i;
        mask |= (m_bPlanetSelectable[i] ? 1u : 0u) << (16 + i);
    }
    ok &= gff->AddStructToStruct(&map, top, "GlxyMap", kElement);
    ok &= gff->WriteFieldDWORD(&map, kNumPlanets, "GlxyMapNumPnts");
    ok &= gff->WriteFieldDWORD(&map, mask, "GlxyMapPlntMsk");
    ok &= gff->WriteFieldINT(&map, m_nSelectedPlanet, "GlxyMapSelPnt");
    ok &= gff->AddList(&list, top, "PT_DORVINCARDS");
    for (int i = 0; ok && i < kCardListSize; ++i) {
        ok &= Element(gff, &list, &element);
        // Elements 0 to 22 hold the card counts as INT. Element 23 holds the cheat switch as a
        // BYTE under the same label, and ReadCards stops before it.
        ok &= i < kNumCardKinds
                  ? gff->WriteFieldINT(&element, m_nDorvinCards[i], "PT_DORVINCOUNT")
                  : gff->WriteFieldBYTE(&element, static_cast<uint8_t>(m_bCheatUsed), "PT_DORVINCOUNT");
    }
    ok &= gff->AddList(&list, top, "PT_DVNSIDELIST");
    for (int i = 0; ok && i < kSideDeckSize; ++i) {
        ok &= Element(gff, &list, &element);
        ok &= gff->WriteFieldINT(&element, m_nSideDeck[i], "PT_DVNSIDECARD");
        // The forfeit values have no place of their own at the top level; they travel on the tenth
        // side deck element, where ReadCards looks for them.
        if (i == kSideDeckSize - 1) {
            ok &= gff->WriteFieldINT(&element, m_nForfeitViolation, "FORFEITVIOL");
            ok &= gff->WriteFieldINT(&element, m_nForfeitConditions, "FORFEITCONDS");
        }
    }
    ok &= WriteGuiState(gff, top);
    ok &= WriteCostMultipliers(gff, top);
    // Returns nothing, so a failure to write the journal does not show in ok.
    SaveJournal(gff, top);
    return ok;
}

int CQVPartyTable::WriteGuiState(CResGFF* gff, CResStruct* top) {
    const CQVPartyTableServices& s = g_cQVPartyTableServices;
    // Starts as zeros, so the field has its full size and defined content even without the hook.
    uint8_t flags[CQVPartyTableServices::kTutorialFlagBytes] = {};
    if (s.GetTutorialWindowFlags != nullptr) {
        s.GetTutorialWindowFlags(flags);
    }
    int ok = gff->WriteFieldVOID(top, flags, sizeof flags, "PT_TUT_WND_SHOWN");
    ok &= gff->WriteFieldINT(top, s.GetLastGuiPanel != nullptr ? s.GetLastGuiPanel() : 0, "PT_LAST_GUI_PNL");
    // The index is the log number passed to GetLogLine, and it has to follow the order of kLogs in
    // ReadGuiState.
    static const char* const kLists[] = {"PT_FB_MSG_LIST", "PT_DLG_MSG_LIST", "PT_COM_MSG_LIST"};
    for (int log = 0; ok && log < 3; ++log) {
        CResList list;
        ok &= gff->AddList(&list, top, kLists[log]);
        const int count = s.GetLogCount != nullptr && s.GetLogLine != nullptr ? s.GetLogCount(log) : 0;
        for (int i = 0; ok && i < count; ++i) {
            CPartyLogLine line;
            CResStruct element;
            // Fetched before the element is added, so a line that cannot be had is left out and
            // does not become an empty element.
            if (!s.GetLogLine(log, i, &line)) {
                continue;
            }
            ok &= Element(gff, &list, &element);
            if (log == CQVPartyTableServices::LOG_FEEDBACK) {
                ok &= gff->WriteFieldCQelString(&element, line.m_sText, "PT_FB_MSG_MSG");
                ok &= gff->WriteFieldDWORD(&element, line.m_nType, "PT_FB_MSG_TYPE");
                ok &= gff->WriteFieldBYTE(&element, line.m_nColour, "PT_FB_MSG_COLOR");
            } else if (log == CQVPartyTableServices::LOG_DIALOG) {
                ok &= gff->WriteFieldCQelString(&element, line.m_sSpeaker, "PT_DLG_MSG_SPKR");
                ok &= gff->WriteFieldCQelString(&element, line.m_sText, "PT_DLG_MSG_MSG");
            } else {
                ok &= gff->WriteFieldCQelString(&element, line.m_sText, "PT_COM_MSG_MSG");
                ok &= gff->WriteFieldDWORD(&element, line.m_nType, "PT_COM_MSG_TYPE");
                // ReadGuiState looks for this exact spelling; changed on one side alone, the
                // colours of this log would read as 0.
                ok &= gff->WriteFieldBYTE(&element, line.m_nColour, "PT_COM_MSG_COOR");
            }
        }
    }
    return ok;
}

// One multiplier per base item; the last element also carries the map and
// regeneration switches and the status summary.
int CQVPartyTable::WriteCostMultipliers(CResGFF* gff, CResStruct* top) {
    CResList list;
    int ok = gff->AddList(&list, top, "PT_COST_MULT_LIST");
    CQVBaseItemArray* items = BaseItems();
    const int count = items != nullptr ? items->m_nNumBaseItems : 0;
    CResStruct element;
    for (int i = 0; ok && i < count; ++i) {
        CQVBaseItem* item = items->GetBaseItem(i);
        ok &= Element(gff, &list, &element);
        // An index without a base item still writes 1, because the reader matches elements to base
        // items by position.
        ok &= gff->WriteFieldFLOAT(&element, item != nullptr ? item->m_fCostMultiplier : 1.0f, "PT_COST_MULT_VALUE");
    }
    // Without base items there is no last element to carry the rest, so the switches and the
    // summary are not written.
    if (!ok || count == 0) {
        return ok;
    }
    // element still refers to the last one the loop added, which is where ReadCostMultipliers
    // looks for these fields.
    ok &= gff->WriteFieldINT(&element, m_bDisableMap, "PT_DISABLEMAP");
    ok &= gff->WriteFieldINT(&element, m_bDisableRegen, "PT_DISABLEREGEN");
    CStatusSummary summary;
    if (g_cQVPartyTableServices.GetStatusSummary != nullptr) {
        g_cQVPartyTableServices.GetStatusSummary(&summary);
    }
    ok &= summary.SaveToGFF(gff, &element);
    return ok;
}

void CQVPartyTable::SaveJournal(CResGFF* gff, CResStruct* top) {
    // Without entries neither the sort order nor the list is written, and LoadJournal then returns
    // before it touches the sort order.
    if (m_pJournal == nullptr || m_pJournal->m_aEntries.m_nCount < 1) {
        return;
    }
    const CQVPartyTableServices& s = g_cQVPartyTableServices;
    gff->WriteFieldINT(top, s.GetJournalSortOrder != nullptr ? s.GetJournalSortOrder() : 0, "JNL_SortOrder");
    CResList list;
    if (!gff->AddList(&list, top, "JNL_Entries")) {
        return;
    }
    for (int i = 0; i < m_pJournal->m_aEntries.m_nCount; ++i) {
        const SJournalEntry& entry = m_pJournal->m_aEntries[i];
        CResStruct element;
        if (!Element(gff, &list, &element)) {
            return;
        }
        gff->WriteFieldCQelString(&element, entry.m_sTag, "JNL_PlotID");
        gff->WriteFieldINT(&element, entry.m_nState, "JNL_State");
        gff->WriteFieldDWORD(&element, entry.m_nDate, "JNL_Date");
        gff->WriteFieldDWORD(&element, entry.m_nTime, "JNL_Time");
    }
}

int CQVPartyTable::LoadTableInfo() {
    CResGFF gff(0, "PT  ", CResRef("PARTYTABLE"));
    CResStruct top;
    // Both tests have to come before ReadTableInfo, whose first step clears the table.
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    ReadTableInfo(&gff, &top);
    return 1;
}

void CQVPartyTable::ReadTableInfo(CResGFF* gff, CResStruct* top) {
    // The steps below count on a cleared table: the planet loop sets flags without resetting
    // others, and short lists leave the remaining slots alone. The item list and journal are freed
    // here, so pointers fetched earlier from GetPartyItems or GetPartyJournal must not be used
    // afterwards.
    ClearTable();
    int found = 0;
    m_sPCName = gff->ReadFieldCQelString(top, "PT_PCNAME", found, CQelString());
    m_nGold = static_cast<int32_t>(gff->ReadFieldDWORD(top, "PT_GOLD", found, 0));
    m_nComponents = static_cast<int32_t>(gff->ReadFieldDWORD(top, "PT_ITEM_COMPONENT", found, 0));
    m_nChemicals = static_cast<int32_t>(gff->ReadFieldDWORD(top, "PT_ITEM_CHEMICAL", found, 0));
    m_nSkimmerValues[0] = static_cast<int32_t>(gff->ReadFieldDWORD(top, "PT_SKIMMER1", found, 0));
    m_nSkimmerValues[1] = static_cast<int32_t>(gff->ReadFieldDWORD(top, "PT_SKIMMER2", found, 0));
    m_nSkimmerValues[2] = static_cast<int32_t>(gff->ReadFieldDWORD(top, "PT_SKIMMER3", found, 0));
    m_nExperiencePool = gff->ReadFieldINT(top, "PT_XP_POOL", found, 0);
    m_nPlayedSeconds = gff->ReadFieldDWORD(top, "PT_PLAYEDSECONDS", found, 0);
    // found still belongs to the read just above, so no other read may come between. A file
    // without seconds falls back to minutes: 90 gives 5400 seconds.
    if (!found) {
        m_nPlayedSeconds = gff->ReadFieldDWORD(top, "PT_PLAYEDMINUTES", found, 0) * 60u;
    }
    m_nControlledNPC = gff->ReadFieldINT(top, "PT_CONTROLLED_NPC", found, -1);
    // A value that is no companion slot becomes -1, the player's character, so the field ends up
    // as 0 to 11 or -1.
    if (!PartyTableFilesInNPCRange(m_nControlledNPC)) {
        m_nControlledNPC = -1;
    }
    // A file without the field keeps the value ClearTable left. Mode 0 also ends stealth, as
    // SetSoloMode does when asked to.
    const int solo = gff->ReadFieldBYTE(top, "PT_SOLOMODE", found, static_cast<uint8_t>(m_bSoloMode));
    if (solo == 0) {
        UnstealthParty(0);
    }
    m_bSoloMode = solo;
    m_bCheatUsed = gff->ReadFieldBYTE(top, "PT_CHEAT_USED", found, 0);
    ReadMembers(gff, top);
    ReadAvailability(gff, top);
    m_nPartyAIState = gff->ReadFieldINT(top, "PT_AISTATE", found, 0);
    m_nFollowState = gff->ReadFieldINT(top, "PT_FOLLOWSTATE", found, 0);
    CResStruct map;
    if (gff->GetStructFromStruct(&map, top, "GlxyMap")) {
        m_nSelectedPlanet = gff->ReadFieldINT(&map, "GlxyMapSelPnt", found, -1);
        // The bit positions hold for 16 planets. With another count the mask is ignored and the
        // planets stay as ClearTable left them, though the selected planet has been taken over by
        // then.
        if (gff->ReadFieldDWORD(&map, "GlxyMapNumPnts", found, 0) == static_cast<uint32_t>(kNumPlanets)) {
            const uint32_t mask = gff->ReadFieldDWORD(&map, "GlxyMapPlntMsk", found, 0);
            for (int i = 0; i < kNumPlanets; ++i) {
                if (mask & (1u << i)) {
                    m_bPlanetAvailable[i] = 1;
                }
                if (mask & (1u << (16 + i))) {
                    m_bPlanetSelectable[i] = 1;
                }
            }
        }
    }
    ReadCards(gff, top);
    ReadGuiState(gff, top);
    ReadCostMultipliers(gff, top);
    LoadJournal(gff, top);
}

// The members and puppets of the file; at most the table's room, a slot
// outside the range or already listed is skipped.
void CQVPartyTable::ReadMembers(CResGFF* gff, CResStruct* top) {
    int found = 0;
    CResList list;
    CResStruct element;
    uint32_t count = gff->ReadFieldBYTE(top, "PT_NUM_MEMBERS", found, 0);
    const uint32_t members = ListOf(gff, top, "PT_MEMBERS", &list);
    // The smaller of the stated count and the list's length counts: a stated 2 over a list of 1
    // reads one element.
    count = count < members ? count : members;
    for (uint32_t i = 0; i < count && m_nNumMembers < kMaxMembers; ++i) {
        if (!gff->GetListElement(&element, &list, i)) {
            continue;
        }
        const int slot = gff->ReadFieldINT(&element, "PT_MEMBER_ID", found, -1);
        // slot is an int, so this calls the GetIsMember that takes a slot, not the one for object
        // ids. An element without an id reads as -1 and fails the range test.
        if (!PartyTableFilesInNPCRange(slot) || GetIsMember(slot)) {
            continue;
        }
        m_aMembers[m_nNumMembers++] = slot;
        // Read after the checks, so a skipped element cannot name the leader. With several marks
        // the last one wins.
        if (gff->ReadFieldBYTE(&element, "PT_IS_LEADER", found, 0) != 0) {
            m_nLeader = slot;
        }
    }
    count = gff->ReadFieldBYTE(top, "PT_NUM_PUPPETS", found, 0);
    const uint32_t puppets = ListOf(gff, top, "PT_PUPPETS", &list);
    count = count < puppets ? count : puppets;
    for (uint32_t i = 0; i < count && m_nNumPuppets < kMaxPuppetsActive; ++i) {
        if (!gff->GetListElement(&element, &list, i)) {
            continue;
        }
        const int slot = gff->ReadFieldINT(&element, "PT_PUPPET_ID", found, -1);
        bool listed = false;
        // Looks through the puppets taken so far, so a slot listed twice is stored once and does
        // not use up the room of another.
        for (int j = 0; j < m_nNumPuppets; ++j) {
            listed = listed || m_aPuppets[j] == slot;
        }
        if (PartyTableFilesInPUPRange(slot) && !listed) {
            m_aPuppets[m_nNumPuppets++] = slot;
        }
    }
}

void CQVPartyTable::ReadAvailability(CResGFF* gff, CResStruct* top) {
    int found = 0;
    CResList list;
    CResStruct element;
    uint32_t count = ListOf(gff, top, "PT_AVAIL_PUPS", &list);
    // The position i is the slot. A shorter list leaves the remaining slots at their values from
    // ClearTable; elements beyond the last slot are ignored.
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumPUPSlots); ++i) {
        if (gff->GetListElement(&element, &list, i)) {
            m_bPUPAvailable[i] = gff->ReadFieldBYTE(&element, "PT_PUP_AVAIL", found, 0);
            m_nPUPSelectability[i] = gff->ReadFieldBYTE(&element, "PT_PUP_SELECT", found, 0);
        }
    }
    count = ListOf(gff, top, "PT_AVAIL_NPCS", &list);
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumNPCSlots); ++i) {
        if (gff->GetListElement(&element, &list, i)) {
            m_bNPCAvailable[i] = gff->ReadFieldBYTE(&element, "PT_NPC_AVAIL", found, 0);
            m_nNPCSelectability[i] = gff->ReadFieldBYTE(&element, "PT_NPC_SELECT", found, 0);
        }
    }
    count = ListOf(gff, top, "PT_INFLUENCE", &list);
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumNPCSlots); ++i) {
        if (gff->GetListElement(&element, &list, i)) {
            // Stored straight into the array, because SetInfluence would unlock the achievement
            // for a saved 0. A missing field gives -1, the value of an influence not yet set.
            m_nInfluence[i] = gff->ReadFieldINT(&element, "PT_NPC_INFLUENCE", found, -1);
        }
    }
}

void CQVPartyTable::ReadCards(CResGFF* gff, CResStruct* top) {
    int found = 0;
    CResList list;
    CResStruct element;
    uint32_t count = ListOf(gff, top, "PT_DORVINCARDS", &list);
    // Stops after the 23 card kinds, ahead of the extra element with the cheat switch.
    // ReadTableInfo takes that switch from PT_CHEAT_USED.
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumCardKinds); ++i) {
        if (gff->GetListElement(&element, &list, i)) {
            m_nDorvinCards[i] = gff->ReadFieldINT(&element, "PT_DORVINCOUNT", found, 0);
        }
    }
    count = ListOf(gff, top, "PT_DVNSIDELIST", &list);
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kSideDeckSize); ++i) {
        if (gff->GetListElement(&element, &list, i)) {
            m_nSideDeck[i] = gff->ReadFieldINT(&element, "PT_DVNSIDECARD", found, 0);
        }
    }
    // Element 9 carries the forfeit values, so a list of fewer than ten leaves them as ClearTable
    // set them.
    if (count >= static_cast<uint32_t>(kSideDeckSize) && gff->GetListElement(&element, &list, kSideDeckSize - 1)) {
        m_nForfeitViolation = gff->ReadFieldINT(&element, "FORFEITVIOL", found, 0);
        m_nForfeitConditions = gff->ReadFieldINT(&element, "FORFEITCONDS", found, 0);
    }
}

void CQVPartyTable::ReadGuiState(CResGFF* gff, CResStruct* top) {
    const CQVPartyTableServices& s = g_cQVPartyTableServices;
    int found = 0;
    uint8_t flags[CQVPartyTableServices::kTutorialFlagBytes] = {};
    uint32_t size = 0;
    gff->ReadFieldVOID(top, flags, sizeof flags, "PT_TUT_WND_SHOWN", found, nullptr, &size);
    if (found && s.SetTutorialWindowFlags != nullptr) {
        // The length passed on is the smaller of the stored size and the buffer, so the hook is
        // not told of more bytes than the file gave or the buffer holds.
        s.SetTutorialWindowFlags(flags, size < sizeof flags ? static_cast<int>(size) : static_cast<int>(sizeof flags));
    }
    // The current panel serves as the default, so a file without the field sets the same panel
    // again.
    const int current = s.GetLastGuiPanel != nullptr ? s.GetLastGuiPanel() : 0;
    const int panel = gff->ReadFieldINT(top, "PT_LAST_GUI_PNL", found, current);
    if (s.SetLastGuiPanel != nullptr) {
        s.SetLastGuiPanel(panel);
    }
    struct LogFields {
        const char* list;
        const char* text;
        const char* type;
        const char* colour;
    };
    // The row is the log number, in the order WriteGuiState uses. A null type label marks the log
    // whose lines have a speaker instead of a type and colour, and the loop below branches on it.
    static const LogFields kLogs[] = {{"PT_FB_MSG_LIST", "PT_FB_MSG_MSG", "PT_FB_MSG_TYPE", "PT_FB_MSG_COLOR"},
                                      {"PT_DLG_MSG_LIST", "PT_DLG_MSG_MSG", nullptr, nullptr},
                                      {"PT_COM_MSG_LIST", "PT_COM_MSG_MSG", "PT_COM_MSG_TYPE", "PT_COM_MSG_COOR"}};
    // The table's logs are the whole history of its game: what the logs
    // held (a game left, or this game's own lines before a module change
    // wrote them into the table) goes first.
    if (s.ClearLogs != nullptr) {
        s.ClearLogs();
    }
    for (int log = 0; log < 3 && s.AppendToLog != nullptr; ++log) {
        CResList list;
        const uint32_t count = ListOf(gff, top, kLogs[log].list, &list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &list, i)) {
                continue;
            }
            CPartyLogLine line;
            line.m_sText = gff->ReadFieldCQelString(&element, kLogs[log].text, found, CQelString());
            if (kLogs[log].type != nullptr) {
                line.m_nType = gff->ReadFieldDWORD(&element, kLogs[log].type, found, 0x10000000);
                line.m_nColour = gff->ReadFieldBYTE(&element, kLogs[log].colour, found, 0);
            } else {
                line.m_sSpeaker = gff->ReadFieldCQelString(&element, "PT_DLG_MSG_SPKR", found, CQelString());
            }
            s.AppendToLog(log, line);
        }
    }
}

void CQVPartyTable::ReadCostMultipliers(CResGFF* gff, CResStruct* top) {
    int found = 0;
    CResList list;
    const uint32_t count = ListOf(gff, top, "PT_COST_MULT_LIST", &list);
    CResStruct element;
    if (CQVBaseItemArray* items = BaseItems()) {
        // Goes over the base items rather than the file's elements, so items past the end of the
        // list are set to 1 and do not keep a multiplier from before the load.
        for (int i = 0; i < items->m_nNumBaseItems; ++i) {
            float value = 1.0f;
            if (static_cast<uint32_t>(i) < count && gff->GetListElement(&element, &list, i)) {
                value = gff->ReadFieldFLOAT(&element, "PT_COST_MULT_VALUE", found, 1.0f);
            }
            if (CQVBaseItem* item = items->GetBaseItem(i)) {
                item->m_fCostMultiplier = value;
            }
        }
    }
    // Found by the file's own length, not by the number of base items: with 90 elements saved it
    // is element 89, however many base items the rules hold now.
    if (count == 0 || !gff->GetListElement(&element, &list, count - 1)) {
        return;
    }
    m_bDisableMap = gff->ReadFieldINT(&element, "PT_DISABLEMAP", found, 0);
    m_bDisableRegen = gff->ReadFieldINT(&element, "PT_DISABLEREGEN", found, 0);
    CStatusSummary summary;
    summary.LoadFromGFF(gff, &element);
    if (g_cQVPartyTableServices.SetStatusSummary != nullptr) {
        g_cQVPartyTableServices.SetStatusSummary(summary);
    }
}

void CQVPartyTable::LoadJournal(CResGFF* gff, CResStruct* top) {
    // ClearTable freed the journal, so this makes a new one; it exists after the load even when
    // the file has no entries.
    CQVSJournal* journal = GetPartyJournal();
    CResList list;
    if (journal == nullptr || !gff->GetList(&list, top, "JNL_Entries")) {
        return;
    }
    const CQVPartyTableServices& s = g_cQVPartyTableServices;
    int found = 0;
    const int current = s.GetJournalSortOrder != nullptr ? s.GetJournalSortOrder() : 0;
    // The current order is the default, so a file with entries but no sort order leaves it
    // unchanged.
    const int order = gff->ReadFieldINT(top, "JNL_SortOrder", found, current);
    if (s.SetJournalSortOrder != nullptr) {
        s.SetJournalSortOrder(order);
    }
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            continue;
        }
        const CQelString tag = gff->ReadFieldCQelString(&element, "JNL_PlotID", found, CQelString());
        // Entries go in through the journal's setters, which find them by tag. The state was
        // written as INT, so it is read as INT and cast back to unsigned.
        journal->SetState(tag, static_cast<uint32_t>(gff->ReadFieldINT(&element, "JNL_State", found, 0)), 1);
        journal->SetDate(tag, gff->ReadFieldDWORD(&element, "JNL_Date", found, 0), 1);
        journal->SetTime(tag, gff->ReadFieldDWORD(&element, "JNL_Time", found, 0), 1);
    }
}
