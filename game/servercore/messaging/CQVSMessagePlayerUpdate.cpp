// The record 'I': what the client's panels show of the player's own
// creature, sent part by part as it changes against the player's record.
#include <cstring>

#include "CLastUpdateObject.h"
#include "CQVClass.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSMessageUpdateValues.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQVVisibilityNode.h"

using namespace UpdateValues;

namespace {

// How many skill ranks are compared and stored. The section itself writes as many as the rules
// have.
constexpr int kGuiSkills = 8;

// The general values of section 0x1, read the same way for compare, write
// and store.
struct General {
    uint32_t m_nComponents;
    uint32_t m_nChemicals;
    uint32_t m_nGold;
    uint16_t m_nArmorClass;
    // ReadGeneral sets this to 0, but it is still compared and stored with the others.
    int16_t m_nReserved;
    // Kept as the full number, because the level-up block is written just when it is 1.
    int32_t m_bCanLevelUp;
    // Compared and stored but not written: a change of level makes the section go out, though the
    // number is not in it.
    uint32_t m_nLevel;
    uint32_t m_nExperience;
};

// Narrowed here so that the comparison, the store and the frame work with the same 16 bits.
uint16_t ArmorClass(CQVSCreature* creature) { return static_cast<uint16_t>(creature->GetArmorClass()); }

// Comparing and storing must see the same values, or the section would count as changed again and
// again. Missing stats give zeros for the last three values, and a missing gold service gives 0
// gold.
General ReadGeneral(CQVSCreature* creature) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    General g{};
    g.m_nComponents = static_cast<uint32_t>(creature->m_nComponents);
    g.m_nChemicals = static_cast<uint32_t>(creature->m_nChemicals);
    g.m_nGold = g_cQVSObjectCastServices.GetGold != nullptr ? g_cQVSObjectCastServices.GetGold(creature) : 0;
    g.m_nArmorClass = ArmorClass(creature);
    g.m_nReserved = 0;
    g.m_bCanLevelUp = stats != nullptr ? stats->CanLevelUp() : 0;
    g.m_nLevel = stats != nullptr ? stats->GetLevel(0) : 0;
    g.m_nExperience = stats != nullptr ? stats->m_nExperience : 0;
    return g;
}

// Without the rules there are no skills, and the loops that use this count do not run.
int SkillCount() { return g_pRules != nullptr ? g_pRules->m_nNumSkills : 0; }
int GuiSkillCount() { return SkillCount() < kGuiSkills ? SkillCount() : kGuiSkills; }

// Base values come from the fields and current ones from the getters, both in the order strength,
// dexterity, constitution, intelligence, wisdom, charisma. The writer sends the arrays in this
// order. The stats must not be null.
void ReadAbilities(const CQVSCreatureStats* stats, uint8_t base[6], uint8_t current[6]) {
    const uint8_t b[6] = {stats->m_nStrengthBase, stats->m_nDexterityBase, stats->m_nConstitutionBase,
                          stats->m_nIntelligenceBase, stats->m_nWisdomBase, stats->m_nCharismaBase};
    const uint8_t c[6] = {stats->GetSTRStat(), stats->GetDEXStat(), stats->GetCONStat(),
                          stats->GetINTStat(), stats->GetWISStat(), stats->GetCHAStat()};
    std::memcpy(base, b, 6);
    std::memcpy(current, c, 6);
}

// Base, current, temporary and maximum, in the order in which they are sent. The four are compared
// as one block of memory, so the stored array must keep this order too.
void ReadHitPoints(CQVSCreature* creature, int16_t out[4]) {
    out[0] = static_cast<int16_t>(creature->m_nBaseHitPoints);
    out[1] = CurrentHitPoints(creature);
    out[2] = static_cast<int16_t>(creature->m_nTemporaryHitPoints);
    out[3] = MaxHitPoints(creature);
}

// The second value includes the temporary points, which then follow on their own: 20 current and 5
// temporary give 25 and 5. The stats must not be null.
void ReadPsi(CQVSCreature* creature, int16_t out[4]) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    out[0] = stats->m_nBasePsiPoints;
    out[1] = static_cast<int16_t>(stats->m_nCurrentPsiPoints + stats->m_nTemporaryPsiPoints);
    out[2] = stats->m_nTemporaryPsiPoints;
    out[3] = creature->GetMaxPsiPoints();
}

int Contains(const std::vector<uint16_t>& list, uint16_t feat) {
    for (uint16_t f : list) {
        if (f == feat) {
            return 1;
        }
    }
    return 0;
}

// The slot is tested against the class count first, so the class of an unused slot is not looked
// at.
int IsTarnSlot(const CQVSCreatureStats* stats, int slot) {
    return slot < stats->m_nNumMultiClasses && CQVClass::IsTarn(stats->m_ClassInfo[slot].m_nClass);
}

// Two entries count as the same action when these three words agree. Target, position and power id
// are left out, and the writer uses just this test to find added and deleted actions.
int SameWords(const CQVSPlayerLUOActionQueue& stored, const CQVSActionQueueEntry& live) {
    return stored.m_nGroupId == live.m_nGroupId && stored.m_nActionId == live.m_nDisplayActionId &&
           stored.m_nThird == live.m_nSpare;
}

// The own creature's record, which the panel sections compare with and
// store into whichever creature's menus the client shows.
CLastUpdateObject* OwnRecord(CQVSPlayer* player, CQVSCreature* creature, CLastUpdateObject* given) {
    // The given record serves when it belongs to the player's own creature; otherwise that
    // creature's record is looked up. With no given record the result is null, and the sections
    // kept in it are neither compared nor stored.
    if (given != nullptr && given->m_nId == creature->m_idSelf) {
        return given;
    }
    return given != nullptr ? player->GetLastUpdateObject(creature->m_idSelf) : nullptr;
}

// Positions are held as raw bits. They are copied into a float, since a plain cast would convert
// the number instead of keeping its bits.
void WriteFloatBits(CQVSMessage* message, uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    message->WriteFLOAT(value);
}

}  // namespace

// One bit for each of the skills 1, 2 and 6 that can be used. With 1 and 6 usable, the word is
// 0x02 plus 0x20, which is 0x22. Without the service that answers this, the word is 0.
uint16_t CQVSMessage::ComputeLastUpdate_GuiSkills(CQVSCreature* creature) {
    const auto canUse = CQVSObjectActionHandlers::GetCalls().GetCanUseSkill;
    if (canUse == nullptr) {
        return 0;
    }
    uint16_t word = 0;
    word |= canUse(creature, 1) ? 0x02 : 0;
    word |= canUse(creature, 2) ? 0x10 : 0;
    word |= canUse(creature, 6) ? 0x20 : 0;
    return word;
}

namespace {

// Mode 4 takes its bit from the caller, because the two state words place it differently: 0x0200
// in the player state and 0x80 in the associate state. An unlisted mode gives no bit.
uint16_t CombatModeBits(uint8_t mode, uint16_t modeFour) {
    switch (mode) {
        case 1:
            return 0x04;
        case 2:
            return 0x08;
        case 3:
            return 0x10;
        case 5:
            return 0x20;
        case 6:
            return 0x40;
        case 4:
            return modeFour;
        default:
            return 0;
    }
}

}  // namespace

// Collects the modes and flags in one word, so a change in one of them is found with a single
// comparison. Detect mode together with combat mode 4 gives 0x0201.
uint16_t CQVSMessage::ComputeLastUpdate_PlayerState(CQVSCreature* creature) {
    uint16_t state = 0;
    state |= creature->GetDetectMode() == 1 ? 0x0001 : 0;
    state |= creature->m_nStealthMode == 1 ? 0x0002 : 0;
    state |= CombatModeBits(creature->m_nCombatMode, 0x0200);
    state |= creature->m_bIsDisguised ? 0x0400 : 0;
    state |= creature->m_bCommandable ? 0x0800 : 0;
    state |= creature->m_nExcitedStateTimer > 0 ? 0x1000 : 0;
    return state;
}

uint8_t CQVSMessage::ComputeLastUpdate_AssociateState(CQVSCreature* creature) {
    uint8_t state = 0;
    state |= creature->GetDetectMode() == 1 ? 0x01 : 0;
    state |= creature->m_nStealthMode == 1 ? 0x02 : 0;
    // The cast to a byte loses nothing, since the highest bit possible here is 0x80. The 0x0200 of
    // the player state would be cut off.
    state |= static_cast<uint8_t>(CombatModeBits(creature->m_nCombatMode, 0x80));
    return state;
}

// Feats and bonus feats are compared without regard to order, the uses position by position. Equal
// sizes are not enough: stored 1 and 2 against live 1 and 3 has the same count, but 3 is not found
// and the result is 1.
int CQVSMessage::ComputeLastUpdate_GuiFeats(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    if (stats->m_lstFeats.size() != last->m_lFeats.size() ||
        stats->m_lstBonusFeats.size() != last->m_lBonusFeats.size() ||
        stats->m_lstFeatUses.size() != last->m_lFeatUses.size()) {
        return 1;
    }
    for (uint16_t feat : stats->m_lstFeats) {
        if (!Contains(last->m_lFeats, feat)) {
            return 1;
        }
    }
    for (uint16_t feat : stats->m_lstBonusFeats) {
        if (!Contains(last->m_lBonusFeats, feat)) {
            return 1;
        }
    }
    // The same index fits both lists because their sizes were found equal above.
    for (size_t i = 0; i < stats->m_lstFeatUses.size(); ++i) {
        if (stats->m_lstFeatUses[i].m_nFeat != last->m_lFeatUses[i]->m_nFeat ||
            stats->m_lstFeatUses[i].m_nUsesLeft != last->m_lFeatUses[i]->m_nUsesLeft) {
            return 1;
        }
    }
    return 0;
}

// Walks the stored and the live list side by side and fills the lists of deleted and added powers,
// which the writer sends. The lists are appended to, so they must be empty on entry; the writer
// clears them when it ends.
int CQVSMessage::ComputeLastUpdate_GuiKnownSpells(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    int changed = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const std::vector<int32_t>& live = stats->m_ClassInfo[slot].m_lstKnownPowers[0];
        size_t next = 0;
        // Stored 5, 7, 9 against live 5, 9, 11: 5 matches, 7 is deleted, 9 matches, and 11 is left
        // over and added. Order counts: with 5 stored and 4, 5 live, 5 is deleted and then both
        // are added.
        for (uint32_t stored : last->m_lKnownPowers[slot]) {
            if (next < live.size() && static_cast<uint32_t>(live[next]) == stored) {
                ++next;
            } else {
                last->m_lPowersDeleted[slot].push_back(stored);
            }
        }
        for (; next < live.size(); ++next) {
            last->m_lPowersAdded[slot].push_back(static_cast<uint32_t>(live[next]));
        }
        // Collected rather than returned at once, so that the second slot's lists are filled as
        // well.
        changed |= !last->m_lPowersDeleted[slot].empty() || !last->m_lPowersAdded[slot].empty();
    }
    return changed;
}

int CQVSMessage::ComputeLastUpdate_GuiKnownSpellUses(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    for (int slot = 0; slot < 2; ++slot) {
        // Slots without a Tarn class are passed over, so their stored count has no effect.
        if (IsTarnSlot(stats, slot) &&
            last->GetKnownSpellUsesLeft(slot, 0) != stats->m_ClassInfo[slot].m_nPowersPerDayLeft) {
            return 1;
        }
    }
    return 0;
}

int CQVSMessage::ComputeLastUpdate_ActionQueue(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    for (int i = 0; i < CQVSPlayerLastUpdateObject::kActionQueue; ++i) {
        const CQVSPlayerLUOActionQueue& stored = last->m_pActionQueue[i];
        const CQVSActionQueueEntry& live = creature->m_pActionQueue[i];
        // The position is compared bit by bit, not as numbers, so two different bit patterns for
        // an equal value count as a change.
        if (!SameWords(stored, live) || stored.m_oidTarget != live.m_oidTarget ||
            std::memcmp(stored.m_nPosition, live.m_nTargetLocation, sizeof stored.m_nPosition) != 0) {
            return 1;
        }
    }
    return 0;
}

// Copies the live queue into the record. It must not run before the writer, which finds added and
// deleted actions by comparing the live queue with the old record.
void CQVSMessage::UpdateLastUpdateActionQueue(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    for (int i = 0; i < CQVSPlayerLastUpdateObject::kActionQueue; ++i) {
        const CQVSActionQueueEntry& live = creature->m_pActionQueue[i];
        CQVSPlayerLUOActionQueue& stored = last->m_pActionQueue[i];
        stored.m_nGroupId = live.m_nGroupId;
        stored.m_nActionId = live.m_nDisplayActionId;
        stored.m_nThird = live.m_nSpare;
        stored.m_nValue = live.m_nPowerId;
        std::memcpy(stored.m_nPosition, live.m_nTargetLocation, sizeof stored.m_nPosition);
        stored.m_oidTarget = live.m_oidTarget;
    }
}

// Returns the number of entries that the writer will send: one for a changed size and one for each
// new or changed ability. With 2 stored and 3 live, the first of them changed, the result is 1 + 1
// + 1 = 3. If just the last one was dropped, it is 1.
int CQVSMessage::ComputeLastUpdate_CompareSpellLikeAbility(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    const std::vector<CQVSCreatureStats_SpecialAbility>& live = creature->m_pStats->m_lstSpecialAbilities;
    // A record that was not made yet counts as an empty list.
    const size_t stored = last->m_pAbilities != nullptr ? last->m_pAbilities->m_lAbilities.size() : 0;
    int count = live.size() != stored ? 1 : 0;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i >= stored) {
            ++count;
            continue;
        }
        const CQVSPlayerLUOAbility& old = last->m_pAbilities->m_lAbilities[i];
        if (old.m_nPower != live[i].m_nPower || old.m_nFlags != live[i].m_nFlags ||
            old.m_nCasterLevel != live[i].m_nCasterLevel) {
            ++count;
        }
    }
    return count;
}

// The count goes out first, so the conditions below must match those of the compare method
// exactly. If one is changed alone, the count no longer fits the entries behind it.
void CQVSMessage::ComputeLastUpdate_WriteSpellLikeAbility(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last) {
    const std::vector<CQVSCreatureStats_SpecialAbility>& live = creature->m_pStats->m_lstSpecialAbilities;
    const size_t stored = last->m_pAbilities != nullptr ? last->m_pAbilities->m_lAbilities.size() : 0;
    WriteWORD(static_cast<uint16_t>(ComputeLastUpdate_CompareSpellLikeAbility(creature, last)));
    if (live.size() != stored) {
        // The new size precedes the entries. It is also the sole sign of a shorter list, since
        // dropped abilities get no entry of their own.
        WriteBYTE('S');
        WriteWORD(static_cast<uint16_t>(live.size()));
    }
    for (size_t i = 0; i < live.size(); ++i) {
        if (i < stored) {
            const CQVSPlayerLUOAbility& old = last->m_pAbilities->m_lAbilities[i];
            if (old.m_nPower == live[i].m_nPower && old.m_nFlags == live[i].m_nFlags &&
                old.m_nCasterLevel == live[i].m_nCasterLevel) {
                continue;
            }
        }
        // Each entry carries its index, because unchanged abilities are left out.
        WriteBYTE('U');
        WriteWORD(static_cast<uint16_t>(i));
        WriteBOOL(live[i].m_nFlags);
        WriteBYTE(live[i].m_nCasterLevel);
        WriteWORD(static_cast<uint16_t>(live[i].m_nPower));
    }
}

// Makes the record on first use and replaces its content as a whole, so no old entry survives a
// shortened list.
void CQVSMessage::ComputeLastUpdate_StoreUpdateSpellLikeAbility(CQVSCreature* creature,
                                                                 CQVSPlayerLastUpdateObject* last) {
    if (last->m_pAbilities == nullptr) {
        last->m_pAbilities = new CQVSPlayerLUOAbilityRecord();
    }
    last->m_pAbilities->m_lAbilities.clear();
    for (const CQVSCreatureStats_SpecialAbility& a : creature->m_pStats->m_lstSpecialAbilities) {
        last->m_pAbilities->m_lAbilities.push_back({a.m_nPower, a.m_nFlags, a.m_nCasterLevel});
    }
}

// First of three steps that share one mask: this one finds the changed sections, the writer sends
// them and the store method records them. It just adds bits, so bits already set by the caller
// stay. Besides testing, it fills the power lists that the writer needs.
void CQVSMessage::TestPlayerUpdateDifferences(CQVSPlayer* player, CQVSPlayerLastUpdateObject* last,
                                              CLastUpdateObject* given, uint32_t& mask) {
    CQVSCreature* creature = PlayerCreature(player);
    if (creature == nullptr || creature->m_pStats == nullptr || last == nullptr) {
        return;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    // An unset bit means that nothing was stored yet, so the section is due even when the live
    // value happens to equal the initial one. These bits have the same positions as those of the
    // mask.
    if ((last->m_nUnsetBits & 0x2) || ComputeLastUpdate_GuiSkills(creature) != last->m_nSkillsWord) {
        mask |= 0x00002;
    }
    if ((last->m_nUnsetBits & 0x8) || ComputeLastUpdate_PlayerState(creature) != last->m_nPlayerState) {
        mask |= 0x00008;
    }
    mask |= ComputeLastUpdate_GuiKnownSpells(creature, last) ? 0x00010 : 0;
    mask |= ComputeLastUpdate_GuiKnownSpellUses(creature, last) ? 0x00040 : 0;
    mask |= ComputeLastUpdate_ActionQueue(creature, last) ? 0x00100 : 0;
    mask |= ComputeVisibilityLists(creature, last) ? 0x02000 : 0;
    mask |= ComputeLastUpdate_GuiFeats(creature, last) ? 0x00004 : 0;
    const General g = ReadGeneral(creature);
    if ((last->m_nUnsetBits & 0x1) || g.m_nGold != last->m_nGold || g.m_nComponents != last->m_nComponents ||
        g.m_nChemicals != last->m_nChemicals || g.m_nArmorClass != last->m_nArmorClass ||
        g.m_nReserved != last->m_nReserved || g.m_bCanLevelUp != last->m_bCanLevelUp ||
        g.m_nLevel != last->m_nLevel || g.m_nExperience != last->m_nExperience) {
        mask |= 0x00001;
    }
    // The sections below are kept in the creature's own record and are skipped when there is none.
    CLastUpdateObject* record = OwnRecord(player, creature, given);
    if (record != nullptr) {
        uint8_t base[6];
        uint8_t current[6];
        ReadAbilities(stats, base, current);
        if (record->IsUnset(CLastUpdateObject::UNSET_GUI_ABILITIES) ||
            std::memcmp(base, record->m_nGuiBaseAbilities, 6) != 0 ||
            std::memcmp(current, record->m_nGuiAbilities, 6) != 0) {
            mask |= 0x00800;
        }
        int skills = record->IsUnset(CLastUpdateObject::UNSET_GUI_SKILLS);
        // An unset record skips the loop, and the first difference ends it, since one is enough to
        // send the section.
        for (int i = 0; i < GuiSkillCount() && !skills; ++i) {
            skills = stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 1) != record->m_nGuiBaseSkillRanks[i] ||
                     stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 0) != record->m_nGuiSkillRanks[i];
        }
        mask |= skills ? 0x08000 : 0;
        if (record->IsUnset(CLastUpdateObject::UNSET_GUI_PORTRAIT) ||
            !(creature->GetPortrait() == record->m_cGuiPortrait) ||
            creature->GetPortraitId() != record->m_nGuiPortraitId) {
            mask |= 0x10000;
        }
        int16_t values[4];
        // The buffer is used for the hit points and then again for the psi points, so each
        // comparison must follow its own read.
        ReadHitPoints(creature, values);
        if (record->IsUnset(CLastUpdateObject::UNSET_GUI_HIT_POINTS) ||
            std::memcmp(values, record->m_nGuiHitPoints, sizeof values) != 0) {
            mask |= 0x00200;
        }
        ReadPsi(creature, values);
        if (record->IsUnset(CLastUpdateObject::UNSET_GUI_PSI) ||
            std::memcmp(values, record->m_nGuiPsiPoints, sizeof values) != 0) {
            mask |= 0x20000;
        }
    }
    mask |= ComputeLastUpdate_CompareSpellLikeAbility(creature, last) != 0 ? 0x04000 : 0;
}

// Writes the sections named in the mask. Their order in the frame is the order of the code, not of
// the bits: 0x4 comes after 0x40. Moving a block changes the layout that the receiver has to read.
// Values are read live, and the record serves to work out what was added or removed.
void CQVSMessage::WriteGameObjUpdate_PlayerUpdate(CQVSPlayer* player, CQVSPlayerLastUpdateObject* last,
                                                  CLastUpdateObject*, uint32_t mask) {
    CQVSCreature* creature = PlayerCreature(player);
    if (creature == nullptr || creature->m_pStats == nullptr || last == nullptr) {
        return;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    WriteCHAR('I');
    WriteOBJECTIDServer(creature->m_idSelf);
    // Goes ahead of the sections, because nothing else in the frame marks which of them follow.
    WriteDWORD(mask);
    if (mask & 0x00001) {
        const General g = ReadGeneral(creature);
        WriteSHORT(static_cast<int16_t>(g.m_nArmorClass));
        WriteDWORD(g.m_nGold);
        WriteDWORD(g.m_nComponents);
        WriteDWORD(g.m_nChemicals);
        WriteINT(0);
        WriteBOOL(static_cast<uint32_t>(g.m_bCanLevelUp));
        WriteDWORD(g.m_nExperience);
        // The block for levelling up follows just in this case: skill points, the base rank of
        // each skill, gender and class count.
        if (g.m_bCanLevelUp == 1) {
            WriteWORD(stats->m_nSkillPoints);
            for (int i = 0; i < SkillCount(); ++i) {
                WriteCHAR(stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 1));
            }
            WriteBYTE(stats->m_nGender);
            // Sent as the count less one, so a single class gives 0.
            WriteBYTE(static_cast<uint8_t>(stats->m_nNumMultiClasses - 1));
        }
    }
    if (mask & 0x00002) {
        WriteWORD(ComputeLastUpdate_GuiSkills(creature));
    }
    if (mask & 0x00008) {
        WriteWORD(ComputeLastUpdate_PlayerState(creature));
    }
    // TestPlayerUpdateDifferences does not set this bit or 0x20. Should the caller's mask hold
    // them, each gets a fixed body of zeros.
    if (mask & 0x00080) {
        WriteBYTE(0);
    }
    if (mask & 0x00010) {
        // Sends what ComputeLastUpdate_GuiKnownSpells collected. If that did not run before, the
        // lists are empty and each slot sends two zero counts.
        for (int slot = 0; slot < 2; ++slot) {
            WriteWORD(static_cast<uint16_t>(last->m_lPowersDeleted[slot].size()));
            for (uint32_t power : last->m_lPowersDeleted[slot]) {
                WriteDWORD(power);
            }
            WriteWORD(static_cast<uint16_t>(last->m_lPowersAdded[slot].size()));
            for (uint32_t power : last->m_lPowersAdded[slot]) {
                WriteDWORD(power);
            }
        }
    }
    if (mask & 0x00020) {
        for (int i = 0; i < 4; ++i) {
            WriteWORD(0);
        }
    }
    if (mask & 0x00040) {
        uint8_t slots[2];
        uint8_t count = 0;
        for (int slot = 0; slot < 2; ++slot) {
            // The slots are gathered before writing because their number goes out first. A Tarn
            // slot whose uses did not change is left out.
            if (IsTarnSlot(stats, slot) &&
                last->GetKnownSpellUsesLeft(slot, 0) != stats->m_ClassInfo[slot].m_nPowersPerDayLeft) {
                slots[count++] = static_cast<uint8_t>(slot);
            }
        }
        WriteBYTE(count);
        for (uint8_t i = 0; i < count; ++i) {
            WriteBYTE(slots[i]);
            WriteWORD(1);
            WriteBYTE(stats->m_ClassInfo[slots[i]].m_nPowersPerDayLeft);
        }
        // This section is stored right here and not in StoreValuesInLastPlayerUpdateObject. It has
        // to follow the comparison above, which needs the old counts.
        for (int slot = 0; slot < 2; ++slot) {
            if (IsTarnSlot(stats, slot)) {
                last->SetKnownSpellUsesLeft(slot, 0, stats->m_ClassInfo[slot].m_nPowersPerDayLeft);
            }
        }
    }
    if (mask & 0x00004) {
        struct Change {
            char m_cKind;
            uint16_t m_nFeat;
        };
        // Gathered first because the count goes ahead of the entries. A and D stand for an added
        // and a deleted feat, B and X for the same with bonus feats. Stored 1, 2 against live 2, 3
        // gives A 3 and D 1.
        std::vector<Change> changes;
        for (uint16_t feat : stats->m_lstFeats) {
            if (!Contains(last->m_lFeats, feat)) {
                changes.push_back({'A', feat});
            }
        }
        for (uint16_t feat : last->m_lFeats) {
            if (!Contains(stats->m_lstFeats, feat)) {
                changes.push_back({'D', feat});
            }
        }
        for (uint16_t feat : stats->m_lstBonusFeats) {
            if (!Contains(last->m_lBonusFeats, feat)) {
                changes.push_back({'B', feat});
            }
        }
        for (uint16_t feat : last->m_lBonusFeats) {
            if (!Contains(stats->m_lstBonusFeats, feat)) {
                changes.push_back({'X', feat});
            }
        }
        WriteWORD(static_cast<uint16_t>(changes.size()));
        for (const Change& c : changes) {
            WriteCHAR(c.m_cKind);
            WriteWORD(c.m_nFeat);
        }
        // The uses are sent in full, changed or not.
        WriteWORD(static_cast<uint16_t>(stats->m_lstFeatUses.size()));
        for (const CQVSCreatureStats_FeatUses& uses : stats->m_lstFeatUses) {
            WriteWORD(uses.m_nFeat);
            WriteBYTE(static_cast<uint8_t>(stats->GetFeatRemainingUses(uses.m_nFeat)));
        }
    }
    if (mask & 0x00100) {
        struct Change {
            char m_cKind;
            // Points into the stored queue for a D and into the live queue for an A.
            int m_nIndex;
        };
        std::vector<Change> changes;
        for (int i = 0; i < CQVSPlayerLastUpdateObject::kActionQueue; ++i) {
            const CQVSPlayerLUOActionQueue& stored = last->m_pActionQueue[i];
            // A group of -1 marks an empty entry, which is neither deleted nor added.
            if (stored.m_nGroupId == -1) {
                continue;
            }
            int found = 0;
            // The whole queue is searched, so an action that just moved to another place is found
            // and sends nothing.
            for (int j = 0; j < CQVSCreature::kActionQueueEntries && !found; ++j) {
                found = SameWords(stored, creature->m_pActionQueue[j]);
            }
            if (!found) {
                changes.push_back({'D', i});
            }
        }
        for (int j = 0; j < CQVSCreature::kActionQueueEntries; ++j) {
            const CQVSActionQueueEntry& live = creature->m_pActionQueue[j];
            if (live.m_nGroupId == -1) {
                continue;
            }
            int found = 0;
            for (int i = 0; i < CQVSPlayerLastUpdateObject::kActionQueue && !found; ++i) {
                found = SameWords(last->m_pActionQueue[i], live);
            }
            if (!found) {
                changes.push_back({'A', j});
            }
        }
        WriteBYTE(static_cast<uint8_t>(changes.size()));
        for (const Change& c : changes) {
            WriteCHAR(c.m_cKind);
            // A deleted action is named by its stored words, as it is no longer in the live queue.
            if (c.m_cKind == 'D') {
                WriteWORD(static_cast<uint16_t>(last->m_pActionQueue[c.m_nIndex].m_nActionId));
                WriteWORD(static_cast<uint16_t>(last->m_pActionQueue[c.m_nIndex].m_nGroupId));
                continue;
            }
            const CQVSActionQueueEntry& live = creature->m_pActionQueue[c.m_nIndex];
            const int action = live.m_nDisplayActionId;
            WriteWORD(static_cast<uint16_t>(action));
            WriteWORD(static_cast<uint16_t>(live.m_nGroupId));
            // The action decides which fields follow. Actions 0 and 2 have a position and no
            // target; 4, 12 and 19 have both; 4 and 19 add the power id; the others have the
            // target alone.
            if (action != 0 && action != 2) {
                WriteOBJECTIDServer(live.m_oidTarget);
            }
            if (action == 0 || action == 2 || action == 4 || action == 12 || action == 19) {
                for (uint32_t bits : live.m_nTargetLocation) {
                    WriteFloatBits(this, bits);
                }
            }
            if (action == 4 || action == 19) {
                WriteDWORD(static_cast<uint32_t>(live.m_nPowerId));
            }
        }
    }
    if (mask & 0x02000) {
        const CQelArrayList<CQVVisibilityNode*>& live = creature->m_lstVisibleList;
        // Objects that are recorded but have left the creature's visible list. They are sent by id
        // alone, ahead of the changed ones.
        std::vector<uint64_t> gone;
        for (const CQVSPlayerLUOVisibility* entry : last->m_lVisibility) {
            if (creature->GetVisibleListElement(entry->m_oidObject) == nullptr) {
                gone.push_back(entry->m_oidObject);
            }
        }
        std::vector<const CQVVisibilityNode*> changed;
        for (int i = 0; i < live.m_nCount; ++i) {
            const CQVSPlayerLUOVisibility* stored = nullptr;
            for (const CQVSPlayerLUOVisibility* entry : last->m_lVisibility) {
                if (entry->m_oidObject == live[i]->m_nObjectId) {
                    stored = entry;
                    break;
                }
            }
            // Just these three flags are compared, so a change in another flag of the node does
            // not send it. A node without a stored entry is sent in any case.
            const uint8_t bits = CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard | CQVVisibilityNode::kInvisible;
            if (stored == nullptr || stored->m_nFlags != (live[i]->m_nFlags & bits)) {
                changed.push_back(live[i]);
            }
        }
        WriteDWORD(static_cast<uint32_t>(gone.size()));
        for (uint64_t id : gone) {
            WriteOBJECTIDServer(id);
        }
        WriteDWORD(static_cast<uint32_t>(changed.size()));
        for (const CQVVisibilityNode* node : changed) {
            WriteOBJECTIDServer(node->m_nObjectId);
            WriteBOOL(static_cast<uint32_t>(node->GetHeard()));
            WriteBOOL(static_cast<uint32_t>(node->GetSeen()));
            WriteBOOL((node->m_nFlags & CQVVisibilityNode::kInvisible) != 0 ? 1 : 0);
        }
    }
    if (mask & 0x00800) {
        uint8_t base[6];
        uint8_t current[6];
        ReadAbilities(stats, base, current);
        WriteBOOL(1);
        for (uint8_t v : base) {
            WriteBYTE(v);
        }
        for (uint8_t v : current) {
            WriteBYTE(v);
        }
        // The saving throws go along with the abilities; TestPlayerUpdateDifferences does not
        // compare them.
        WriteCHAR(stats->GetWillSavingThrow(0));
        WriteCHAR(stats->GetReflexSavingThrow(0));
        WriteCHAR(stats->GetFortSavingThrow(0));
    }
    if (mask & 0x08000) {
        // Goes through the full skill count of the rules, base rank before current rank, and not
        // just the ranks that are compared.
        for (int i = 0; i < SkillCount(); ++i) {
            WriteCHAR(stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 1));
            WriteCHAR(stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 0));
        }
    }
    if (mask & 0x10000) {
        const uint16_t id = creature->GetPortraitId();
        WriteWORD(id);
        // The two highest ids, 0xFFFE and 0xFFFF, are followed by the portrait's resource name;
        // for lower ids the number is enough.
        if (id >= 0xFFFE) {
            WriteCResRef(creature->GetPortrait());
        }
    }
    int16_t values[4];
    if (mask & 0x00200) {
        ReadHitPoints(creature, values);
        for (int16_t v : values) {
            WriteSHORT(v);
        }
    }
    if (mask & 0x20000) {
        ReadPsi(creature, values);
        for (int16_t v : values) {
            WriteSHORT(v);
        }
    }
    if (mask & 0x04000) {
        ComputeLastUpdate_WriteSpellLikeAbility(creature, last);
    }
    // Runs whatever the mask holds, so that the next comparison starts with empty lists and does
    // not send the same powers twice.
    last->ClearSpellAddDeleteLists();
}

// Last of the three steps, with the mask that was written. Sections outside the mask keep their
// old values, so a difference that was not sent is found again next time. Section 0x40 is missing
// here because the writer stores it.
void CQVSMessage::StoreValuesInLastPlayerUpdateObject(CQVSPlayer* player, CQVSPlayerLastUpdateObject* last,
                                                      CLastUpdateObject* given, uint32_t mask) {
    CQVSCreature* creature = PlayerCreature(player);
    if (creature == nullptr || creature->m_pStats == nullptr || last == nullptr) {
        return;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    if (mask & 0x00001) {
        const General g = ReadGeneral(creature);
        last->m_nArmorClass = g.m_nArmorClass;
        last->m_nGold = g.m_nGold;
        last->m_nReserved = g.m_nReserved;
        last->m_bCanLevelUp = g.m_bCanLevelUp;
        last->m_nLevel = g.m_nLevel;
        last->m_nExperience = g.m_nExperience;
        last->m_nComponents = g.m_nComponents;
        last->m_nChemicals = g.m_nChemicals;
    }
    if (mask & 0x00002) {
        last->m_nSkillsWord = ComputeLastUpdate_GuiSkills(creature);
    }
    if (mask & 0x00008) {
        last->m_nPlayerState = ComputeLastUpdate_PlayerState(creature);
    }
    // Sections just stored no longer count as unset. A mask of 0x3 clears the bits 0x1 and 0x2 and
    // leaves 0x8 as it was.
    last->m_nUnsetBits &= ~(mask & CQVSPlayerLastUpdateObject::kUnsetAll);
    if (mask & 0x00004) {
        // The uses below are appended one by one, so without clearing first the old ones would
        // stay in front of them and the sizes would differ for good.
        last->ClearFeats();
        last->m_lFeats = stats->m_lstFeats;
        last->m_lBonusFeats = stats->m_lstBonusFeats;
        for (const CQVSCreatureStats_FeatUses& uses : stats->m_lstFeatUses) {
            last->m_lFeatUses.push_back(new CQVSPlayerLUOFeatUses{uses.m_nFeat, uses.m_nUsesLeft});
        }
    }
    if (mask & 0x00010) {
        // Cleared for the same reason: the live powers are added in their own order, which the
        // next comparison relies on.
        last->ClearKnownSpells();
        for (int slot = 0; slot < 2; ++slot) {
            for (int32_t power : stats->m_ClassInfo[slot].m_lstKnownPowers[0]) {
                last->AddKnownSpell(slot, 0, static_cast<uint32_t>(power));
            }
        }
    }
    if (mask & 0x00100) {
        UpdateLastUpdateActionQueue(creature, last);
    }
    if (mask & 0x02000) {
        UpdateLastUpdateVisibilityList(creature, last);
    }
    // Chosen as in the comparison, so that both work on the same record.
    CLastUpdateObject* record = OwnRecord(player, creature, given);
    if (record != nullptr) {
        if (mask & 0x00800) {
            ReadAbilities(stats, record->m_nGuiBaseAbilities, record->m_nGuiAbilities);
            // From here on the section is due just when a value differs.
            record->MarkSet(CLastUpdateObject::UNSET_GUI_ABILITIES);
        }
        if (mask & 0x08000) {
            // Stores as many ranks as are compared, at most 8.
            for (int i = 0; i < GuiSkillCount(); ++i) {
                record->m_nGuiBaseSkillRanks[i] = stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 1);
                record->m_nGuiSkillRanks[i] = stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 0);
            }
            record->MarkSet(CLastUpdateObject::UNSET_GUI_SKILLS);
        }
        if (mask & 0x10000) {
            record->m_nGuiPortraitId = creature->GetPortraitId();
            record->m_cGuiPortrait = creature->GetPortrait();
            record->MarkSet(CLastUpdateObject::UNSET_GUI_PORTRAIT);
        }
        if (mask & 0x00200) {
            ReadHitPoints(creature, record->m_nGuiHitPoints);
            record->MarkSet(CLastUpdateObject::UNSET_GUI_HIT_POINTS);
        }
        if (mask & 0x20000) {
            ReadPsi(creature, record->m_nGuiPsiPoints);
            record->MarkSet(CLastUpdateObject::UNSET_GUI_PSI);
        }
    }
    if (mask & 0x04000) {
        ComputeLastUpdate_StoreUpdateSpellLikeAbility(creature, last);
    }
}
