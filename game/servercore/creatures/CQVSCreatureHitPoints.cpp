// A creature's hit points and the damage rules outside the effect
// handlers: maximum hit points, incoming damage scaled by difficulty and
// absorbed by temporary hit points, the character sheet's armour class,
// the experience a kill is worth and how a creature takes experience, the
// payloads of diseases and poisons, and the body bag a corpse leaves.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVClass.h"
#include "CQVCCMessageData.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"
#include "CFactionManager.h"

namespace {

using H = CQVSEffectListHandler;

constexpr uint16_t kFeatToughnessImproved = 124;
constexpr uint16_t kFeatToughness = 84;
constexpr uint16_t kFeatHardiness = 206;
constexpr uint16_t kFeatVitalityMaster = 225;
constexpr uint16_t kFeatVitalityImproved = 224;
constexpr uint16_t kFeatVitality = 95;
constexpr int kDifficultyHoldAtOne = 5;
// This row and the next belong to the table that ReceiveExperience also indexes by party slot.
constexpr int kNPCRowKill = 13;
constexpr int kNPCRowMemberBonus = 14;
constexpr int kXPTableMaxLevel = 30;
constexpr int kXPTableMaxRating = 30;
constexpr int kReputationLiked = 10;
constexpr int kFloatyDamage = 0;
constexpr int kFloatyExperience = 3;
constexpr int kCreatureHitPointsVisualDisease = 84;
constexpr int kDefaultBodyBag = 3;
constexpr int kPoisonDamageSlot = 13;
constexpr int32_t kDamageFlagPoison = 8192;
// One day in seconds, the longest an ability loss from poison may run.
constexpr float kMaxEffectSeconds = 86400.0f;
constexpr int kMaxDose = 1000000;
// The story character that shares the party's journey without taking
// experience of its own.
const char* const kStoryTagNoExperience = "qv_observer";

// Products of rule-table values are taken in doubles and held within a
// range no count of the game reaches, so hostile tables cannot overflow them.
int ClampToInt(double value) {
    // Only NaN differs from itself. The clamp would let it through, and converting it to int is
    // undefined.
    if (!(value == value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

// Maximum hit points are kept in 16 bits; a sum past that range holds at its
// edge instead of wrapping to a negative maximum.
int16_t SaturateHitPoints(int64_t value) {
    // A sum of 40000 becomes 32767, where a plain cast would give a negative number.
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

CTwoDimArrays* Tables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

// Takes a pointer to member, so callers name a table without first checking that the rules and
// their arrays exist. Null means that either of them or the table itself is absent.
C2DA* CreatureHitPointsTable(C2DA* CTwoDimArrays::*member) {
    CTwoDimArrays* tables = Tables();
    return tables != nullptr ? tables->*member : nullptr;
}

// A missing table and an unreadable cell both give the fallback, so callers need no null check of
// their own.
int IntCell(C2DA* table, int row, const char* column, int fallback) {
    int value = fallback;
    if (table == nullptr || !table->GetINTEntry(row, CQelString(column), &value)) {
        return fallback;
    }
    return value;
}

// The percentage of a row of "NPC"; the fallback (100 unless given) when
// the cell is missing.
int NPCPercent(int row, int fallback = 100) {
    return IntCell(CreatureHitPointsTable(&CTwoDimArrays::m_pNPCTable), row, "PercentXP", fallback);
}

CServerQelApp* App() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->m_pFacade : nullptr;
}


// The highest level 0..50 whose experience threshold the amount reaches.
int LevelForExperience(uint32_t experience) {
    if (g_pRules == nullptr) {
        return 0;
    }
    // Searches from the top down, so the first threshold reached is the highest. This relies on
    // thresholds that rise with level; level 0 is never tested and is the result when nothing
    // matches.
    for (int level = CQVRules::kNumExperienceLevels - 1; level > 0; --level) {
        if (static_cast<uint32_t>(g_pRules->m_nExperienceTable[level]) <= experience) {
            return level;
        }
    }
    return 0;
}

// The creature of the first player of the server's list; null without one.
CQVSCreature* FirstPlayerCreature() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CQelLinkedListNode* head = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr;
    CQVSObject* object = head != nullptr ? server->m_lPlayerList.GetAtPos(head)->GetGameObject() : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

bool InPartyTable(const CQVSCreature* creature) {
    CQVPartyTable* party = CQVSCreature::PartyTable();
    return party != nullptr && party->GetIsMember(creature->m_idSelf);
}

// Delivers the effect as an event with the caller as its source, where other payloads in this file
// call ApplyEffect directly.
void PostApply(CQVSCreature* creature, uint64_t caller, CGameEffect* effect) {
    CQVSObject::PostAIEvent(0, caller, creature->m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT, effect);
}

// A derived part of a parent effect (its id, duration, expiry, creator
// and power) of another type.
CGameEffect* Part(CGameEffect* parent, uint16_t type, int integers) {
    // The parent's duration type comes along with the copy, so a caller that wants an
    // instantaneous or temporary part must set that afterwards.
    CGameEffect* part = new CGameEffect(parent);
    part->m_nType = type;
    part->SetNumIntegers(integers);
    return part;
}

// PoisonCall and DiseaseCall are plain functions so that InstallHitPoints can store them in the
// call table. An object that is null or no creature is ignored.
void PoisonCall(CQVSObject* object, int32_t row, CGameEffect* poison, int32_t parameter, float applications) {
    if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
        creature->ApplyPoisonDamage(row, poison, parameter, applications);
    }
}

void DiseaseCall(CQVSObject* object, CGameEffect* disease, uint32_t day, uint32_t time) {
    if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
        creature->ApplyDiseasePayload(disease, day, time);
    }
}

}  // namespace

// Multiplies the damage DoDamage deals to creatures outside the party. Values of 1 or less change
// nothing.
int g_nIncreaseDamage = 1;

// Returns 1 only when a multiplier was read, and DoDamage leaves the amount unscaled otherwise.
// The service callback takes precedence over the server info, and row -1 stands for no known
// difficulty.
int CQVSCreature::GetDifficultyDamageMultiplier(float* multiplier) {
    C2DA* table = CreatureHitPointsTable(&CTwoDimArrays::m_pDifficultyOptionsTable);
    int row = -1;
    if (g_cServerQelAppServices.GetDifficultyLevel != nullptr) {
        row = g_cServerQelAppServices.GetDifficultyLevel();
    } else if (CServerQelAppInternal* server = Server()) {
        row = server->m_pServerInfo != nullptr ? server->m_pServerInfo->m_nDifficultyLevel : -1;
    }
    return table != nullptr && row >= 0 && table->GetFLOATEntry(row, CQelString("MULTIPLIER"), multiplier) ? 1 : 0;
}

void CQVSCreature::InstallHitPoints() {
    // Starts from the current table and writes it back with two entries changed, so calls
    // installed by others survive.
    CreatureCalls calls = GetCreatureCalls();
    calls.ApplyPoisonDamage = PoisonCall;
    calls.ApplyDiseasePayload = DiseaseCall;
    SetCreatureCalls(calls);
}

// Uses one of two formulas: a sum over the recorded levels for a player character, or base hit
// points plus a per-level bonus for everyone else. Without stats the base class answers.
int16_t CQVSCreature::GetMaxHitPoints(int withFeats) {
    CQVSCreatureStats* s = m_pStats;
    if (s == nullptr) {
        return CQVSObject::GetMaxHitPoints(withFeats);
    }
    const int con = s->m_nConstitutionModifier;
    CQVPartyTable* party = PartyTable();
    // While a companion is being controlled, even a creature flagged as a player character takes
    // the second formula.
    const bool controlledCompanion = party != nullptr && party->m_nControlledNPC != -1;
    // A player character sums its recorded level-up rolls.
    if (s->m_bIsPC == 1 && !controlledCompanion) {
        int64_t sum = 0;
        for (size_t i = 0; i < s->m_lstLevelStats.size(); ++i) {
            const CQVLevelStats* level = s->m_lstLevelStats[i];
            // Each level yields at least 1: a roll of 2 with a constitution modifier of -3 counts
            // as 1, not -1. A missing level record counts as a roll of 0.
            sum += std::max<int64_t>(1, int64_t{con} + (level != nullptr ? level->m_nHitDie : 0));
            // The improved feat replaces the plain one instead of stacking with it. The bonus
            // comes after the floor, so a level held at 1 still rises to 3 with the improved feat.
            if (withFeats && s->HasFeat(kFeatToughnessImproved)) {
                sum += 2;
            } else if (withFeats && s->HasFeat(kFeatToughness)) {
                sum += 1;
            }
        }
        if (s->HasFeat(kFeatHardiness)) {
            sum += 25;
        }
        return SaturateHitPoints(sum);
    }
    int b = withFeats && s->HasFeat(kFeatToughnessImproved) ? 2 : withFeats && s->HasFeat(kFeatToughness) ? 1 : 0;
    if (s->HasFeat(kFeatHardiness)) {
        b += 25;
    }
    // Only the highest of the three vitality feats counts, and unlike the toughness feats it does
    // not depend on withFeats.
    b += s->HasFeat(kFeatVitalityMaster) ? 4 : s->HasFeat(kFeatVitalityImproved) ? 3 : s->HasFeat(kFeatVitality) ? 2 : 0;
    const int64_t level = s->GetLevel(0);
    const int64_t base = static_cast<int16_t>(m_nBaseHitPoints);
    // A constitution penalty cannot take the total below one point per level. With base 20,
    // modifier -3 and level 10 the sum is -10, so the result is 10 plus ten times the feat bonus.
    if (base + con * level < level) {
        return SaturateHitPoints(level * b + level);
    }
    // With base 60, modifier 2, a feat bonus of 1 and level 10 this gives 3 * 10 + 60 = 90.
    return SaturateHitPoints((b + con) * level + base);
}

// The order matters: the amount is scaled first, then reduced by temporary hit points, then held
// back if the difficulty option asks for it. Only what is left is shown and passed to the base
// class.
void CQVSCreature::DoDamage(int32_t amount, int noFloaty) {
    if (m_bPartyMember || InPartyTable(this) || m_bPlayerControlled) {
        float multiplier = 1.0f;
        if (GetDifficultyDamageMultiplier(&multiplier)) {
            amount = ClampToInt(static_cast<double>(amount) * multiplier);
        }
    } else if (g_nIncreaseDamage > 1) {
        amount = ClampToInt(static_cast<double>(amount) * g_nIncreaseDamage);
    }
    if (m_nTemporaryHitPoints > 0) {
        int32_t remaining = 0;
        int i = 0;
        // Stopping at the first higher type relies on the applied effects being ordered by type.
        // An unordered list could hide temporary hit points behind a later type.
        while (i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType <= H::EFFECT_TEMPORARY_HITPOINTS) {
            CGameEffect* e = m_appliedEffects[i];
            if (e->m_nType != H::EFFECT_TEMPORARY_HITPOINTS) {
                ++i;
                continue;
            }
            const int32_t held = e->GetInteger(0);
            // With 10 damage against effects holding 4 and 8, the first is used up and removed,
            // the remaining 6 leave 2 in the second, and the new total is 2. Once the amount is 0,
            // later effects keep their points and are only added to the total.
            if (amount < held) {
                e->SetInteger(0, held - amount);
                remaining += held - amount;
                amount = 0;
                ++i;
                continue;
            }
            amount -= held;
            // Taken out without the remove handler: the points are spent
            // here, and the total is set below.
            const int before = m_appliedEffects.m_nCount;
            e->SetInteger(0, 0);
            RemoveEffect(e);
            // A successful removal moves the next effect into this index, so the index stays. If
            // the list did not shrink, stepping on keeps the loop from running forever.
            if (m_appliedEffects.m_nCount >= before) {
                ++i;
            }
        }
        m_nTemporaryHitPoints = remaining;
    }
    CServerQelApp* app = App();
    const int current = GetCurrentHitPoints(0);
    // This compares against what remains after absorption, so temporary hit points are spent
    // before the hold applies.
    if (app != nullptr && app->GetDifficultyOption(kDifficultyHoldAtOne) == 1 && m_bPlayerControlled &&
        current - amount < 1) {
        // With 12 hit points and 20 damage the amount becomes 11, leaving 1. A creature already
        // below 1 takes nothing.
        amount = current < 1 ? 0 : current - 1;
    }
    if (CServerQelAppInternal* server = Server()) {
        // Only the player's own creature shows the number, and it is the final amount, not the one
        // passed in.
        if (m_idSelf == server->GetPlayerCreatureId() && noFloaty == 0 &&
            g_cCreatureClientCalls.AddFloatyText != nullptr) {
            g_cCreatureClientCalls.AddFloatyText(m_idSelf, kFloatyDamage, amount);
        }
    }
    CQVSObject::DoDamage(amount);
}

// Adds up class bonuses, the balance bonus, five pairs of modifiers, dexterity and feats on top of
// a base. A creature without stats counts as plain 10.
int16_t CQVSCreature::GetArmorClass() {
    CQVSCreatureStats* s = m_pStats;
    if (s == nullptr) {
        return 10;
    }
    int ac = 0;
    // Bounded by the array's capacity as well as the stored class count, so a count that is too
    // large cannot read past the end.
    for (uint8_t slot = 0; slot < s->m_nNumMultiClasses && slot < CQVSCreatureStats::kMaxClasses; ++slot) {
        const uint8_t id = s->m_ClassInfo[slot].m_nClass;
        if (g_pRules != nullptr && id < g_pRules->m_nNumClasses) {
            ac += g_pRules->m_lstClasses[id].GetArmorBonus(s->GetClassLevel(slot, 1));
        }
    }
    C2DA* balance = CreatureHitPointsTable(&CTwoDimArrays::m_pAutoBalanceTable);
    // Only creatures outside the party with a nonzero multiplier set are scaled. The bonus grows
    // with the player level recorded at spawn, where 0 counts as 1, and drops the fraction: 0.5 at
    // level 7 adds 3.
    if (!m_bPartyMember && !InPartyTable(this) && static_cast<int8_t>(m_nMultiplierSet) != 0 && balance != nullptr) {
        float multiplier = 0.0f;
        balance->GetFLOATEntry(static_cast<int8_t>(m_nMultiplierSet), CQelString("ArmorMult"), &multiplier);
        const int spawn = static_cast<int8_t>(m_nPCLevelAtSpawn);
        ac += static_cast<int>(multiplier * static_cast<float>(spawn != 0 ? spawn : 1));
    }
    // In each pair the first column is added and the second subtracted. Row 0 goes with the armour
    // base, row 2 with the shield and row 3 with the natural base.
    const int32_t(&m)[5][2] = s->m_nACModifiers;
    ac += static_cast<int8_t>(s->m_nArmourBaseAC + m[0][0] - m[0][1]);
    ac += static_cast<int8_t>(m[2][0] + s->m_nShieldBaseAC - m[2][1]);
    ac += static_cast<int8_t>(m[1][0] - m[1][1]);
    ac += static_cast<int8_t>(s->GetACNaturalBase() + m[3][0] - m[3][1]);
    // The cap of 10 applies to the net value, so 14 less 2 counts as 10. A net penalty is not
    // limited.
    ac += static_cast<int8_t>(std::min(m[4][0] - m[4][1], 10));
    ac += s->GetDEXMod(1) + s->GetTotalACFeatMod();
    // A debilitated creature starts from 6 instead of 10.
    ac += IsDebilitated(1) ? 6 : 10;
    return static_cast<int16_t>(ac);
}

// Walks the whole list for an exact type match, so unlike the loop in DoDamage it does not depend
// on the order of the effects.
int CQVSCreature::HasEffect(int type) {
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i]->m_nType == type) {
            return 1;
        }
    }
    return 0;
}

// Looks up the base award by the first player's level and this creature's challenge, then applies
// the kill percentage. Without a player creature, or without stats on either side, the kill is
// worth nothing.
float CQVSCreature::CalculateDeathExperience() {
    CQVSCreature* player = FirstPlayerCreature();
    if (player == nullptr || player->m_pStats == nullptr || m_pStats == nullptr) {
        return 0.0f;
    }
    // The level comes from experience, not from class levels, so a level-up the player has not yet
    // taken still counts.
    const int level = LevelForExperience(player->m_pStats->m_nExperience);
    int challenge = static_cast<int>(m_pStats->m_fChallengeRating);
    C2DA* balance = CreatureHitPointsTable(&CTwoDimArrays::m_pAutoBalanceTable);
    if (!m_bPartyMember && static_cast<int8_t>(m_nMultiplierSet) != 0) {
        const int spawn = static_cast<int8_t>(m_nPCLevelAtSpawn);
        // A balanced creature's own rating is replaced by the level at spawn plus a modifier,
        // never below 0. A modifier of 2 with a spawn level of 0 gives 3, since 0 counts as 1.
        challenge = std::max(0, IntCell(balance, static_cast<int8_t>(m_nMultiplierSet), "CRMod", 0) +
                                    (spawn != 0 ? spawn : 1));
    }
    // The table has one column per challenge rating 0 to 30, named from 1.
    challenge = std::clamp(challenge, 0, kXPTableMaxRating);
    CQelString column;
    // Challenge 5 is therefore read from the column named "6".
    column.Format("%d", challenge + 1);
    int base = 0;
    if (C2DA* xp = CreatureHitPointsTable(&CTwoDimArrays::m_pXpBaseTable)) {
        // The experience thresholds run to level 50 but the rows are used only to 30, so higher
        // levels share the last row.
        xp->GetINTEntry(std::min(level, kXPTableMaxLevel), column, &base);
    }
    return static_cast<float>(base) * static_cast<float>(NPCPercent(kNPCRowKill)) / 100.0f;
}

// Hands out the experience first, then reports the kill to the party and shows the number over the
// corpse. Player-controlled creatures and party members give none.
void CQVSCreature::ApplyDeathExperience() {
    if (m_bPlayerControlled || InPartyTable(this) || m_pStats == nullptr) {
        return;
    }
    CFactionManager* factions = CFactionManager::Current();
    const int reputation = factions != nullptr ? factions->GetNPCFactionReputation(m_pStats->m_nFactionId, 0)
                                               : CFactionManager::REPUTATION_NEUTRAL;
    // A creature the party's side likes, above 10, is worth nothing. Without a faction manager the
    // neutral value is used.
    if (reputation > kReputationLiked) {
        return;
    }
    float xp = CalculateDeathExperience();
    CQVPartyTable* party = PartyTable();
    // A table that names no bonus for the party's size gives none (read as
    // 100, a lone player's kill would count twice).
    const int bonus = NPCPercent(kNPCRowMemberBonus, 0);
    if (bonus > 0 && party != nullptr) {
        // The bonus grows with each member: 10 percent and three members multiply the award by
        // 1.3.
        xp *= static_cast<float>(bonus) / 100.0f * static_cast<float>(party->m_nNumMembers) + 1.0f;
    }
    // Rounded up, so any positive fraction still earns at least 1 point.
    const int award = ClampToInt(std::ceil(xp));
    if (party != nullptr) {
        party->DistributeExperience(award, 0);
    }
    CQVSObject* killerObject = LookUpServerObject(m_oidDeathExperienceKiller);
    // When a trigger made the kill, the credit goes to whoever created the trigger.
    if (killerObject != nullptr && killerObject->AsQVSTrigger() != nullptr) {
        killerObject = LookUpServerObject(killerObject->AsQVSTrigger()->m_oidCreator);
    }
    CQVSCreature* killer = killerObject != nullptr ? killerObject->AsQVSCreature() : nullptr;
    // A killer that no longer exists or is no creature is replaced by the player's creature, so
    // the kill can still be reported.
    if (killer == nullptr) {
        CServerQelAppInternal* server = Server();
        killer = server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
    }
    if (killer != nullptr) {
        CQVCCMessageData data;
        data.SetObjectID(0, m_idSelf);
        data.SetObjectID(1, killer->m_idSelf);
        data.SetInteger(0, ClampToInt(xp));
        killer->BroadcastDeathDataToParty(&data);
    }
    if (g_cCreatureClientCalls.AddFloatyText != nullptr) {
        g_cCreatureClientCalls.AddFloatyText(m_idSelf, kFloatyExperience, award);
    }
}

// Scales the amount by the creature's percentages before adding it to its stats. Creatures with
// either of the two excluded tags, or without stats, receive nothing.
void CQVSCreature::ReceiveExperience(int amount) {
    if (m_sTag.CompareNoCase(CQelString("remote")) || m_sTag.CompareNoCase(CQelString(kStoryTagNoExperience)) ||
        m_pStats == nullptr) {
        return;
    }
    float factor = 1.0f;
    if (CQVPartyTable* party = PartyTable()) {
        const int slot = party->GetNPCID(m_idSelf);
        // A negative slot means the creature has no row of its own, so only the general percentage
        // applies. At 50 percent for the slot and 100 for the general row, 100 points become 50.
        if (slot >= 0) {
            factor *= static_cast<float>(NPCPercent(slot)) / 100.0f;
        }
        factor *= static_cast<float>(NPCPercent(kNPCRowKill)) / 100.0f;
    }
    const int gain = ClampToInt(std::ceil(static_cast<double>(amount) * factor));
    // A negative gain must become 0 here, since converting it to unsigned would make it an
    // enormous award.
    m_pStats->AddExperience(gain > 0 ? static_cast<uint32_t>(gain) : 0u);
    if (m_bPlayerCreated) {
        if (CServerQelAppInternal* server = Server()) {
            // Read after the experience is added, so the global variable already reflects a level
            // this gain made available.
            const int level = m_pStats->GetPotentialLevel();
            server->m_cGlobalVariableTable.SetValueNumber(CQelString("G_PC_LEVEL"), static_cast<char>(level));
        }
    }
}

// Runs one round of a disease and returns 1 only when the save fails. Integer 0 of the effect is
// the table row, 1 records an earlier successful save, 2 that a round has already run, and 3 and 4
// the time of the next round. The day and time passed in are not used.
int CQVSCreature::ApplyDiseasePayload(CGameEffect* disease, uint32_t day, uint32_t time) {
    if (disease == nullptr || disease->m_nType != H::EFFECT_DISEASE) {
        return 0;
    }
    (void)day;
    (void)time;
    C2DA* table = CreatureHitPointsTable(&CTwoDimArrays::m_pDiseaseTable);
    const int row = disease->GetInteger(0);
    const int dc = IntCell(table, row, "Subs_Save", 0);
    // The difficulty is clamped because the parameter has 16 bits; a larger cell would otherwise
    // wrap to a low one.
    const int save = SavingThrowRoll(1, static_cast<uint16_t>(std::clamp(dc, 0, 0xFFFF)), 5, disease->m_oidCreator,
                                     0, 0, 0);
    int result = 0;
    if (save != 0) {
        // The first successful save only sets the mark and the next one ends the disease. A
        // failure in between does not clear the mark.
        if (disease->GetInteger(1) == 1) {
            // The token carries just the id and type of the disease to remove. Removal is posted
            // as an event, because the disease effect is still written to further down.
            CGameEffect* token = new CGameEffect();
            token->m_nID = disease->m_nID;
            token->m_nType = disease->m_nType;
            PostAIEvent(0, m_idSelf, m_idSelf, CServerAIMaster::EVENT_REMOVE_EFFECT, token);
        } else {
            disease->SetInteger(1, 1);
        }
        disease->SetInteger(2, 1);
        DisplayFloatyDataToSelf(0);
    } else {
        for (int i = 1; i <= 3; ++i) {
            CQelString dice;
            CQelString dam;
            CQelString type;
            dice.Format("Dice_%d", i);
            dam.Format("Dam_%d", i);
            type.Format("Type_%d", i);
            int sides = 0;
            int count = 0;
            int ability = 0;
            // All three cells are needed, so a disease with fewer than three ability losses leaves
            // the others blank.
            if (table == nullptr || !table->GetINTEntry(row, dice, &sides) || !table->GetINTEntry(row, dam, &count) ||
                !table->GetINTEntry(row, type, &ability)) {
                continue;
            }
            // RollDice takes bytes, and a plain cast would turn 256 into 0.
            const int roll = g_pRules != nullptr ? g_pRules->RollDice(static_cast<uint8_t>(std::clamp(count, 0, 255)),
                                                                      static_cast<uint8_t>(std::clamp(sides, 0, 255)))
                                                 : 0;
            // No duration type is set here, so the loss keeps the one copied from the disease.
            CGameEffect* decrease = Part(disease, H::EFFECT_ABILITY_DECREASE, CGameEffect::kDefaultIntegers);
            decrease->SetInteger(0, ability);
            decrease->SetInteger(1, roll);
            PostApply(this, disease->m_oidCreator, decrease);
        }
        CGameEffect* visual = Part(disease, H::EFFECT_VISUALEFFECT, CGameEffect::kDefaultIntegers);
        visual->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        visual->SetInteger(0, kCreatureHitPointsVisualDisease);
        ApplyEffect(visual, 0, 0);
        CQelString script;
        // Must be read before integer 2 is set below: the first round runs the incubation script
        // and later rounds the daily one.
        const char* column = disease->GetInteger(2) ? "24_Hour_Script" : "End_Incu_Script";
        if (table != nullptr && table->GetCQelStringEntry(row, CQelString(column), &script) &&
            g_pVirtualMachine != nullptr) {
            g_pVirtualMachine->RunScript(script, static_cast<uint32_t>(m_idSelf), 1);
        }
        disease->SetInteger(2, 1);
        DisplayFloatyDataToSelf(0);
        result = 1;
    }
    CWorldTimer* timer = GetServerCalls().GetActiveTimer != nullptr ? GetServerCalls().GetActiveTimer(m_idSelf)
                                                                     : nullptr;
    if (timer != nullptr) {
        unsigned nowDay = 0;
        unsigned nowTime = 0;
        // Both outcomes schedule the next round one day from the current world time. Without a
        // timer the stored time stays as it was.
        timer->GetWorldTime(&nowDay, &nowTime);
        unsigned nextDay = 0;
        unsigned nextTime = 0;
        timer->AddWorldTimes(nowDay, nowTime, 1, 0, &nextDay, &nextTime);
        disease->SetInteger(3, static_cast<int32_t>(nextDay));
        disease->SetInteger(4, static_cast<int32_t>(nextTime));
    }
    return result;
}

// Delivers one application of a poison: hit points, force points and ability losses, each only if
// its table value is positive. Returns 0 only when the table or the effect is missing, so 1 does
// not mean that damage was dealt.
int CQVSCreature::ApplyPoisonDamage(int poisonRow, CGameEffect* poison, int applyArg, float applications) {
    C2DA* table = CreatureHitPointsTable(&CTwoDimArrays::m_pPoisonTable);
    if (table == nullptr || poison == nullptr) {
        return 0;
    }
    // The order matters, as the index of a column is also the ability number stored in the effect.
    static const char* const kAbilityColumns[6] = {"DAM_STR", "DAM_DEX", "DAM_CON", "DAM_INT", "DAM_WIS", "DAM_CHR"};
    int abilityDamage[6];
    bool anyAbility = false;
    for (int i = 0; i < 6; ++i) {
        abilityDamage[i] = IntCell(table, poisonRow, kAbilityColumns[i], 0);
        anyAbility = anyAbility || abilityDamage[i] > 0;
    }
    // A dose deals at most a million: hit points are 16-bit values.
    const int hp = std::min(IntCell(table, poisonRow, "DAM_HP", 0), kMaxDose);
    const int psi = std::min(IntCell(table, poisonRow, "DAM_FP", 0), kMaxDose);
    const int n = static_cast<int>(std::clamp(applications, 0.0f, 1000000.0f));
    // Each application after the first shortens the time left by one period: a duration of 60 and
    // a period of 6 leave 48 at the third. With no ability loss the duration is not needed and
    // stays 0.
    const int duration = anyAbility ? ClampToInt(static_cast<double>(IntCell(table, poisonRow, "DURATION", 0)) -
                                                 static_cast<double>(n - 1) * IntCell(table, poisonRow, "PERIOD", 0))
                                    : 0;
    if (hp > 0) {
        // Needs 22 integers because the highest index written below is 21.
        CGameEffect* damage = Part(poison, H::EFFECT_DAMAGE, 22);
        damage->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        // Clears the damage slots to -1 first, so that afterwards only the poison slot and slot 14
        // hold the amount.
        for (int i = 0; i <= 14; ++i) {
            damage->SetInteger(i, -1);
        }
        damage->SetInteger(kPoisonDamageSlot, hp);
        damage->SetInteger(14, hp);
        damage->SetInteger(16, 1000);
        damage->SetInteger(17, kDamageFlagPoison);
        damage->SetInteger(18, 0);
        damage->SetInteger(21, 1);
        PostApply(this, poison->m_oidCreator, damage);
    }
    if (psi > 0) {
        CGameEffect* drain = Part(poison, H::EFFECT_DAMAGEPSIPOINTS, CGameEffect::kDefaultIntegers);
        drain->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        drain->SetInteger(0, psi);
        ApplyEffect(drain, applyArg, 0);
    }
    // A duration that has run out skips the ability losses entirely, leaving any earlier loss in
    // place.
    for (int ability = 0; ability < 6 && duration >= 1; ++ability) {
        if (abilityDamage[ability] <= 0) {
            continue;
        }
        // The new effect holds the whole loss so far, so the previous one from the same spell has
        // to go. At 2 points each, the third application sets 6; left to stack, the three would
        // add up to 12.
        RemoveEffectByType(poison->m_nSpellId, H::EFFECT_ABILITY_DECREASE, ability);
        CGameEffect* decrease = Part(poison, H::EFFECT_ABILITY_DECREASE, CGameEffect::kDefaultIntegers);
        decrease->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
        decrease->m_fDuration = std::min(static_cast<float>(duration), kMaxEffectSeconds);
        decrease->SetInteger(0, ability);
        decrease->SetInteger(1, ClampToInt(static_cast<double>(abilityDamage[ability]) * n));
        ApplyEffect(decrease, applyArg, 0);
    }
    return 1;
}

// Tries the creature's own bag row first, then the row named by its appearance, and finally a
// fixed default.
int CQVSCreature::GetBodyBagAppearance() {
    int appearance = 0;
    if (C2DA* bags = CreatureHitPointsTable(&CTwoDimArrays::m_pBodyBagTable)) {
        if (bags->GetINTEntry(m_nBodyBag, CQelString("Appearance"), &appearance)) {
            return appearance;
        }
        // An appearance that names no bag falls back to row 0 of the bag table, so the default is
        // reached only when that row is unreadable too.
        const int row =
            IntCell(CreatureHitPointsTable(&CTwoDimArrays::m_pAppearanceTable), m_nAppearance, "Body_Bag", 0);
        if (bags->GetINTEntry(row, CQelString("Appearance"), &appearance)) {
            return appearance;
        }
    }
    return kDefaultBodyBag;
}
