// Skill ranks, alignment, experience and movement rate of the statistics
// record.
#include <algorithm>
#include <cstdint>

#include "C2DA.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVLevelStats.h"
#include "CQVRace.h"
#include "CQVSkill.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"

namespace {

const uint8_t kBonusSkill = 5;
const int kAchievementRank = 30;
const int kAchievementGood = 30;
const int kAchievementEvil = 31;
const int kAchievementLightStep = 3;
const int kAchievementDarkStep = 4;
const int kAchievementSkill4 = 34;
const int kPartyTableCompanions = 12;
const int kFeedbackCanLevelUp = 11;
const int32_t kMovementRateByAppearance = 7;
const int32_t kMovementRateImmobile = 1;
const uint16_t kImmobileAIStateMask = 0xFFFD;

// Achievement for a rank of 30 in a skill; 0 for none.
int SkillAchievement(uint8_t skill) {
    // Skills 3, 4 and 6 fall to the default. Skill 4 has its own achievement, handled in
    // GetSkillRank.
    switch (skill) {
        case 0: return 46;
        case 1: return 44;
        case 2: return 43;
        case 5: return 45;
        case 7: return 47;
        default: return 0;
    }
}

// The feats that raise a skill by 3, 2 and 1, for skills 0 to 7.
struct SkillFeats {
    uint16_t plus3, plus2, plus1;
};
const SkillFeats kCreatureStatsRulesSkillFeats[8] = {{120, 119, 12}, {118, 117, 7},  {118, 117, 7},
                                                     {122, 121, 10}, {122, 121, 10}, {120, 119, 12},
                                                     {120, 119, 12}, {122, 121, 10}};
const int32_t kPowerSkill2Rank = 156;
const int32_t kPowerSkill2Plus4 = 157;
const int32_t kPowerSkill2Plus8 = 158;
// Skills 100 to 102 stand for skill 1; skill 2 is also usable through its
// powers or this feat.
const uint8_t kSkillAliasFirst = 100;
const uint8_t kSkillAliasLast = 102;
const uint8_t kSkillAliasRow = 1;
const uint8_t kSkillWithPowers = 2;
const uint16_t kFeatSkill2 = 201;
const int kUnlimitedUses = 100;

// A skill-4 rank of 30 unlocks its achievement once per run.
bool s_bSkill4AchievementSent = false;

// The value is narrowed to a char, so it has to be small; the alignment range of 0 to 100 fits.
// Without a server nothing is stored.
void SetGlobalNumber(const char* name, int value) {
    if (CServerQelAppInternal* server = CQVSCreature::Server()) {
        server->m_cGlobalVariableTable.SetValueNumber(CQelString(name), static_cast<char>(value));
    }
}

// Null covers three cases alike: no server, an id without an object, and an object that is not a
// creature.
CQVSCreature* CreatureStatsRulesCreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

}  // namespace

void CQVSCreatureStats::SetSkillRank(uint8_t skill, int8_t rank) {
    if (skill >= m_lstSkillRanks.size()) {
        return;
    }
    m_lstSkillRanks[skill] = rank;
    int achievement = SkillAchievement(skill);
    // The test uses the bare rank just stored, without the modifiers that GetSkillRank adds.
    if (rank >= kAchievementRank && achievement != 0) {
        UnlockAchievement(achievement);
    }
}

// Builds the effective rank in steps: stored rank, effect bonuses, key ability, armour penalty,
// feats and powers. With baseOnly set, only the stored rank is returned. An unknown skill or
// missing rules give 0.
int8_t CQVSCreatureStats::GetSkillRank(uint8_t skill, CQVSObject* versus, int baseOnly) const {
    if (skill >= m_lstSkillRanks.size() || g_pRules == nullptr || skill >= g_pRules->m_nNumSkills) {
        return 0;
    }
    int rank = m_lstSkillRanks[skill];
    if (baseOnly) {
        return static_cast<int8_t>(std::clamp(rank, -127, 127));
    }
    // A creature without ranks that has this power counts as having one rank. This must come
    // before the untrained test below, which would otherwise return 0.
    if (skill == 2 && rank == 0 && HasSpell(0, kPowerSkill2Rank, 0)) {
        rank = 1;
    }
    const CQVSkill& record = g_pRules->m_lstSkills[skill];
    // Leaving here keeps ability modifiers, feats and effects from giving a rank in a skill that
    // needs training.
    if (rank == 0 && !(record.m_nFlags & CQVSkill::FLAG_UNTRAINED)) {
        return 0;
    }
    CQVSCreature* owner = m_pBaseCreature;
    if (owner != nullptr) {
        rank += owner->GetTotalEffectBonus(kBonusSkill, versus, nullptr, 0, 0, 0, 0, skill, 0, 0, nullptr);
    }
    // Blindness costs 4 only in skills keyed to ability 0 or 1; the other cases leave it out.
    int blind = owner != nullptr && owner->GetBlind() ? -4 : 0;
    switch (record.m_nKeyAbility) {
        case 0: rank += m_nStrengthModifier + blind; break;
        case 1: rank += GetDEXMod(0) + blind; break;
        case 2: rank += m_nConstitutionModifier; break;
        case 3: rank += m_nIntelligenceModifier; break;
        case 4: rank += m_nWisdomModifier; break;
        case 5: rank += m_nCharismaModifier; break;
        default: break;
    }
    // Both penalties are added as they stand, so a stored -2 lowers the rank by 2.
    if (record.m_nFlags & CQVSkill::FLAG_ARMOR_CHECK_PENALTY) {
        rank += m_nArmourCheckPenalty[0] + m_nArmourCheckPenalty[1];
    }
    // The feat table has eight rows, so later skills must not index it.
    if (skill < 8) {
        const SkillFeats& feats = kCreatureStatsRulesSkillFeats[skill];
        // The bonuses do not stack: a creature with both the +3 and the +1 feat gets 3, not 4.
        rank += HasFeat(feats.plus3) ? 3 : HasFeat(feats.plus2) ? 2 : HasFeat(feats.plus1) ? 1 : 0;
    }
    if (skill == 2) {
        // The stronger power replaces the weaker one, so having both adds 8, not 12.
        rank += HasSpell(0, kPowerSkill2Plus8, 0) ? 8 : HasSpell(0, kPowerSkill2Plus4, 0) ? 4 : 0;
    }
    // Although the method is const, reading the rank can unlock the achievement. The flag is
    // static and so shared by all creatures; setting it first stops later reads from unlocking
    // again.
    if (skill == 4 && m_bIsPC && rank >= kAchievementRank && !s_bSkill4AchievementSent) {
        s_bSkill4AchievementSent = true;
        UnlockAchievement(kAchievementSkill4);
    }
    // The limits keep the sum within int8_t; a total of 130 would otherwise turn negative in the
    // cast.
    return static_cast<int8_t>(std::clamp(rank, -127, 127));
}

// The change lands in one of two places: a party member that is not player-created moves its
// companion base value, every other creature moves m_nGoodEvil directly. Both values stay within 0
// to 100.
void CQVSCreatureStats::ModifyAlignment(int delta, int noGlobal) {
    CQVSCreature* owner = m_pBaseCreature;
    if (owner != nullptr && owner->m_bPlayerCreated) {
        // A value of 95 with a delta of 10 stops at 100, which also meets the test for the
        // achievement at the far end.
        m_nGoodEvil = static_cast<int16_t>(std::clamp(m_nGoodEvil + delta, 0, 100));
        if (m_nGoodEvil == 0) {
            UnlockAchievement(kAchievementEvil);
        } else if (m_nGoodEvil == 100) {
            UnlockAchievement(kAchievementGood);
        }
        // The step achievements follow the sign of delta, even when the clamp left the value
        // unchanged.
        if (delta < 0) {
            UnlockAchievement(kAchievementDarkStep);
        } else if (delta > 0) {
            UnlockAchievement(kAchievementLightStep);
        }
        // With noGlobal set, neither the script global is updated nor are the companions told.
        // Otherwise the new value is stored before the companions are called.
        if (!noGlobal) {
            SetGlobalNumber("G_PC_Align_Val", m_nGoodEvil);
            CQVPartyTable* party = CQVSCreature::PartyTable();
            for (int slot = 0; party != nullptr && slot < kPartyTableCompanions; ++slot) {
                // Party table slots whose id gives no creature are skipped.
                if (CQVSCreature* companion = CreatureStatsRulesCreatureById(party->GetNPCObject(slot))) {
                    companion->HandleAlignmentInfluence();
                }
            }
        }
    } else if (owner != nullptr && owner->m_bPartyMember) {
        m_nBaseCompanionAlignment = static_cast<int16_t>(std::clamp(m_nBaseCompanionAlignment + delta, 0, 100));
        owner->HandleAlignmentInfluence();
    } else {
        m_nGoodEvil = static_cast<int16_t>(std::clamp(m_nGoodEvil + delta, 0, 100));
    }
    // The powers and the combat information are refreshed after the alignment is stored, so that
    // they can be based on the new value. The combat update also runs without an owner.
    if (owner != nullptr) {
        owner->UpdatePureGoodEvilPowers();
    }
    UpdateCombatInformation();
}

int CQVSCreatureStats::CanLevelUp() const {
    int level = GetLevel(0);
    // The experience table is indexed by the current level: a level 3 creature needs the total in
    // entry 3. The range test stands before that read because || evaluates from left to right.
    if (level >= GetMaxLevel() || g_pRules == nullptr || level >= CQVRules::kNumExperienceLevels ||
        m_nExperience < static_cast<uint32_t>(g_pRules->m_nExperienceTable[level])) {
        return 0;
    }
    CQVSCreature* owner = m_pBaseCreature;
    // A dead creature cannot level up, nor can a party member at 0 hit points or below.
    if (owner != nullptr && (owner->GetDead() || (owner->m_bPartyMember && owner->GetCurrentHitPoints(0) <= 0))) {
        return 0;
    }
    return 1;
}

int32_t CQVSCreatureStats::GetExpNeededForLevelUp() const {
    if (g_pRules == nullptr) {
        return 0;
    }
    // Returns the total to be reached, not the amount still missing. At the top of the table the
    // index stays on the last entry, so a capped creature gets that entry.
    const int level = std::min<int>(GetLevel(0), CQVRules::kNumExperienceLevels - 1);
    return g_pRules->m_nExperienceTable[level];
}

// The class that takes no penalty: the race's favoured class, else the
// class of the highest slot (the earlier one on equal levels).
uint8_t CQVSCreatureStats::FavouredClass() const {
    if (g_pRules != nullptr && m_nRace < g_pRules->m_nNumRaces && g_pRules->m_lstRaces != nullptr) {
        const uint8_t favoured = g_pRules->m_lstRaces[m_nRace].m_nFavoredClass;
        // 255 in the race record means that the race favours no class.
        if (favoured != 255) {
            return favoured;
        }
    }
    uint8_t best = 0;
    for (uint8_t slot = 1; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (m_ClassInfo[slot].m_nLevel > m_ClassInfo[best].m_nLevel) {
            best = slot;
        }
    }
    return m_ClassInfo[best].m_nClass;
}

// A creature with several classes loses a fifth of the award for each class that lags. The
// favoured class neither lags nor sets the mark for the others, so a two-class creature pays
// nothing when one of its classes is favoured.
void CQVSCreatureStats::AddExperience(uint32_t amount) {
    if (m_nNumMultiClasses >= 2) {
        const uint8_t favoured = FavouredClass();
        const int slots = std::min<int>(m_nNumMultiClasses, kMaxClasses);
        int highest = -1;
        for (int slot = 0; slot < slots; ++slot) {
            if (m_ClassInfo[slot].m_nClass != favoured) {
                highest = std::max<int>(highest, m_ClassInfo[slot].m_nLevel);
            }
        }
        int lagging = 0;
        for (int slot = 0; slot < slots; ++slot) {
            // With non-favoured classes at levels 8 and 5, 5 + 2 <= 8 holds, so one class lags and
            // the award is scaled by 0.8. At levels 8 and 7 nothing is lost. If every class is
            // favoured, highest stays -1 and none can lag.
            if (m_ClassInfo[slot].m_nClass != favoured && m_ClassInfo[slot].m_nLevel + 2 <= highest) {
                ++lagging;
            }
        }
        amount = static_cast<uint32_t>((1.0L + lagging * -0.2L) * amount);
    }
    // The sum stops at the largest total instead of wrapping to a small one.
    const uint32_t total = amount > UINT32_MAX - m_nExperience ? UINT32_MAX : m_nExperience + amount;
    SetExperience(total, 1);
}

void CQVSCreatureStats::AddClass(uint8_t classId, uint8_t level) {
    // When the slots are full the count stays as it is, and the new class takes over the last
    // slot.
    if (m_nNumMultiClasses < kMaxClasses) {
        ++m_nNumMultiClasses;
    }
    const uint8_t slot = static_cast<uint8_t>(m_nNumMultiClasses - 1);
    m_ClassInfo[slot].m_nClass = classId;
    SetClassLevel(slot, level);
    if (m_pBaseCreature != nullptr) {
        m_pBaseCreature->UpdatePureGoodEvilPowers();
    }
}

// Experience can only rise: a lower total is ignored. With applyLevels 0 the total is stored and
// nothing else happens.
void CQVSCreatureStats::SetExperience(uint32_t xp, int applyLevels) {
    if (xp < m_nExperience) {
        return;
    }
    uint32_t before = m_nExperience;
    // This has to be stored before the replay, because CanLevelUp compares m_nExperience with the
    // table.
    m_nExperience = xp;
    if (!applyLevels) {
        return;
    }
    if (xp > before) {
        // Levels recorded earlier are replayed; a record that adds no level
        // ends the replay.
        for (int level = GetLevel(0); CanLevelUp() && static_cast<size_t>(level) < m_lstLevelStats.size();) {
            // The current level is the index of the next record: a creature at level 3 replays
            // entry 3, the fourth one. CanLevelUp is asked again before each step, so a large
            // award can replay several levels.
            LevelUp(m_lstLevelStats[level], 0);
            int now = GetLevel(0);
            if (now <= level) {
                break;
            }
            level = now;
        }
    }
    CQVSCreature* owner = m_pBaseCreature;
    CServerQelAppInternal* server = CQVSCreature::Server();
    // The messages below are meant for a creature with a client object; others are finished once
    // their levels are replayed.
    if (owner == nullptr || server == nullptr || server->GetClientObjectByObjectId(owner->m_idSelf) == nullptr ||
        !CanLevelUp()) {
        return;
    }
    int level = GetLevel(0);
    // The message is sent only when this award crossed the threshold. If the next level needs
    // 3000, going from 2900 to 3100 sends it, while 3100 to 3200 does not. The rules cannot be
    // null here, since CanLevelUp returned 1.
    if (level < CQVRules::kNumExperienceLevels && before < static_cast<uint32_t>(g_pRules->m_nExperienceTable[level])) {
        const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
        if (calls.SendFeedbackMessage != nullptr) {
            calls.SendFeedbackMessage(owner, kFeedbackCanLevelUp, CQVSObject::Feedback());
        }
    }
    const CQVSObject::ServerCalls& serverCalls = CQVSObject::GetServerCalls();
    int inConversation = serverCalls.GetGlobalDialogState != nullptr && serverCalls.GetGlobalDialogState();
    // During a conversation the global stays 0, so a later call can still start the script.
    if (owner->m_bPlayerCreated && !inConversation && CQVSCreature::GetGlobalNumber("000_Level_Dlg_Fired") == 0) {
        // The global is set before the script runs, so that a call made from within the script
        // does not start it a second time.
        SetGlobalNumber("000_Level_Dlg_Fired", 1);
        if (g_pVirtualMachine != nullptr) {
            g_pVirtualMachine->RunScript(CQelString("k_level_dlg"), 0, 1);
        }
    }
}

void CQVSCreatureStats::SetMovementRate(int32_t rate) {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* speeds = tables != nullptr ? tables->m_pCreatureSpeedTable : nullptr;
    if (rate == kMovementRateByAppearance) {
        // Row 0 is the fallback when a table is missing or no label matches the name.
        rate = 0;
        CQelString name;
        if (speeds != nullptr && tables->m_pAppearanceTable != nullptr &&
            tables->m_pAppearanceTable->GetCQelStringEntry(m_nAppearanceType, CQelString("MOVERATE"), &name)) {
            const C2DAColumn names = speeds->GetColumn("2DAName");
            for (int row = 0; row < speeds->GetNumRows(); ++row) {
                CQelString label;
                // An empty MOVERATE name matches no row, not even one with an empty label.
                if (name.CStr()[0] != 0 && speeds->GetCQelStringEntry(row, names, &label) &&
                    label.CompareNoCase(name)) {
                    rate = row;
                    break;
                }
            }
        }
    }
    m_nMovementRate = rate;
    // Without the speed table the previous walk and run rates stay in place, although the new rate
    // is already recorded.
    if (speeds != nullptr) {
        speeds->GetFLOATEntry(rate, CTwoDimArrays::COL2DA_CREATURESPEED_WALKRATE, &m_fWalkRate);
        speeds->GetFLOATEntry(rate, CTwoDimArrays::COL2DA_CREATURESPEED_RUNRATE, &m_fRunRate);
    }
    // The mask is assigned whole: 0xFFFD clears bit 0x2 and sets the other fifteen. Other rates
    // leave the mask alone.
    if (rate == kMovementRateImmobile && m_pBaseCreature != nullptr) {
        m_pBaseCreature->m_nAIStateMask = kImmobileAIStateMask;
    }
}

int CQVSCreatureStats::GetCanUseSkill(uint8_t skill) const {
    const uint8_t row = skill >= kSkillAliasFirst && skill <= kSkillAliasLast ? kSkillAliasRow : skill;
    if (g_pRules == nullptr || row >= g_pRules->m_nNumSkills) {
        return 0;
    }
    if (row == kSkillWithPowers && (HasSpell(0, kPowerSkill2Rank, 0) || HasSpell(0, kPowerSkill2Plus4, 0) ||
                                    HasSpell(0, kPowerSkill2Plus8, 0) || HasFeat(kFeatSkill2))) {
        return 1;
    }
    // A skill that needs training is usable with a stored rank above 0; the base rank is asked
    // for, so bonuses from effects cannot open it.
    if ((g_pRules->m_lstSkills[row].m_nFlags & CQVSkill::FLAG_UNTRAINED) == 0) {
        return GetSkillRank(row, nullptr, 1) > 0 ? 1 : 0;
    }
    // For a skill usable untrained, one class that permits it is enough.
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        const uint8_t id = GetClass(slot);
        if (id < g_pRules->m_nNumClasses && g_pRules->m_lstClasses[id].IsSkillUseable(row)) {
            return 1;
        }
    }
    return 0;
}

// Returns 0 for a feat the creature lacks, and 100 when no use record exists for it.
int CQVSCreatureStats::GetFeatRemainingUses(uint16_t feat) const {
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr || !HasFeat(feat)) {
        return 0;
    }
    for (const CQVSCreatureStats_FeatUses& uses : m_lstFeatUses) {
        if (uses.m_nFeat == feat) {
            // The record counts the uses spent today; more spent than the
            // day allows leaves none.
            if (uses.m_nUsesLeft >= record->m_nUsesPerDay) {
                return 0;
            }
            // With 5 uses a day and 2 recorded, 3 are left. The cap means that 100 stands for
            // unlimited as well as for 100 or more.
            const int left = record->m_nUsesPerDay - uses.m_nUsesLeft;
            return left < kUnlimitedUses ? left : kUnlimitedUses;
        }
    }
    return kUnlimitedUses;
}
