// Automatic level-up: one level record per level the experience allows,
// built from the last class's recommendations and applied as a requested
// level would be.
#include <algorithm>

#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSkill.h"
#include "CQVSpellArray.h"
#include "CServerQelAppInternal.h"

using namespace CreatureConstants;

namespace {

// Tested against the level being gained, so a creature of level 3 gets its raise with level 4,
// then 8, 12 and so on.
const int kAbilityRaiseEvery = 4;
const int kFloatyLevel = 4;
// Points are divided by this cost in whole numbers, so a single point left over buys nothing in a
// skill that is not a class skill.
const int kCrossClassRankCost = 2;
const uint8_t kSkillAutomechException = 2;
// Companions lean to the light recommendations above this good/evil value.
const int kLightPathAbove = 40;

// A missing server, an unknown id and an object that is no creature all give null, so the caller
// needs one test only.
CQVSCreature* CreatureStatsAutoLevelCreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

}  // namespace

// False for the player character too while m_nControlledNPC holds a companion slot;
// AutoLevelSkills then applies its companion filters.
int CQVSCreatureStats::IsMainPlayerCharacter() const {
    CQVPartyTable* party = CQVSCreature::PartyTable();
    return m_bIsPC && (party == nullptr || party->m_nControlledNPC == -1);
}

// Spends greedily in the order of the class's recommendations: each skill is raised as far as
// ceiling and points allow before the next is looked at. The ranks go into the record, not into
// m_lstSkillRanks.
void CQVSCreatureStats::AutoLevelSkills(CQVLevelStats* record, const CQVClass& cls) {
    int points = SkillPointsOfNextLevel(record->m_nClass, 0) + m_nSkillPoints;
    const bool mainCharacter = IsMainPlayerCharacter() != 0;
    const bool automech = m_nRace == kRaceAutomech;
    const bool skillException =
        m_pBaseCreature != nullptr && m_pBaseCreature->m_sTag.CompareNoCase(kCompanionAutomechSkill2);
    const int skills = static_cast<int>(m_lstSkillRanks.size());
    for (int i = 1; i <= skills && points > 0; ++i) {
        const int skill = cls.GetRecommendedSkill(i);
        // The recommendation is used as an index into the ranks and the rules' skill list below,
        // so it has to be range-checked first.
        if (skill < 0 || skill >= skills || !cls.IsSkillUseable(static_cast<uint16_t>(skill))) {
            continue;
        }
        const uint8_t flags = g_pRules->m_lstSkills[skill].m_nFlags;
        if (!mainCharacter && (!(flags & CQVSkill::FLAG_NPC_CAN_USE) ||
                               (automech && !(flags & CQVSkill::FLAG_AUTOMECH_CAN_USE) &&
                                !(skill == kSkillAutomechException && skillException)))) {
            continue;
        }
        const bool classSkill =
            cls.IsSkillClassSkill(static_cast<uint16_t>(skill)) || HasSkillFeat(static_cast<uint8_t>(skill));
        const int cost = classSkill ? 1 : kCrossClassRankCost;
        const int bought = record->GetSkillRankChange(static_cast<uint16_t>(skill));
        // Ranks already in the record count as well, so a skill recommended twice cannot pass its
        // ceiling. With a ceiling of 8, 5 ranks held and 5 points at cost 2, need is 3 but 5 / 2
        // allows 2 ranks, leaving 1 point.
        const int need = SkillRankCeiling(classSkill) - m_lstSkillRanks[skill] - bought;
        const int ranks = std::min(need, points / cost);
        if (ranks <= 0) {
            continue;
        }
        record->SetSkillRankChange(static_cast<uint16_t>(skill), static_cast<int8_t>(bought + ranks));
        points -= ranks * cost;
    }
    // What could not be spent travels with the record instead of being lost.
    record->m_nSkillPoints = static_cast<uint16_t>(std::max(points, 0));
}

// Granted feats go straight onto the creature, chosen ones only into the record. The grants come
// first, so the choice runs with them already present.
void CQVSCreatureStats::AutoLevelFeats(CQVLevelStats* record, uint8_t classId, int classLevel, int psiLevel,
                                       int level) {
    for (uint16_t feat = 0; feat < g_pRules->m_nNumFeats; ++feat) {
        if (FeatGrantedWithLevel(feat, classId, classLevel, psiLevel)) {
            AddFeat(feat);
        }
    }
    const CQVClass& cls = g_pRules->m_lstClasses[classId];
    uint8_t normal = 0;
    uint8_t bonus = 0;
    CalcLevelUpNumberFeats(0, normal, bonus);
    int toChoose = normal + bonus;
    std::vector<uint16_t> chosen;
    for (int j = 1; j <= g_pRules->m_nNumFeats && toChoose > 0; ++j) {
        const int feat = cls.GetRecommendedFeat(j);
        // The range test must precede the narrowing: a recommendation of -1 would otherwise turn
        // into feat 65535.
        const CQVFeat* rules =
            feat >= 0 && feat <= UINT16_MAX ? g_pRules->GetFeat(static_cast<uint16_t>(feat)) : nullptr;
        // The creature still has its old level here, hence level + 1: a feat with a minimum of 4
        // is open when going from 3 to 4.
        if (rules == nullptr || rules->m_nMinCharLevel > level + 1 ||
            !CanChooseFeat(static_cast<uint16_t>(feat), normal, bonus, &chosen, 1)) {
            continue;
        }
        record->AddFeat(static_cast<uint16_t>(feat));
        chosen.push_back(static_cast<uint16_t>(feat));
        --toChoose;
    }
}

void CQVSCreatureStats::AutoLevelPowers(CQVLevelStats* record, const CQVClass& cls, int classLevel,
                                        int psiLevel) {
    // Needs at least one class, which AutoLevelup has checked; with none the index would wrap to
    // 255.
    const uint8_t lastSlot = static_cast<uint8_t>(m_nNumMultiClasses - 1);
    int toChoose = ComputeNumberKnownSpellsLeft(lastSlot, 1);
    int allowed = toChoose;
    std::vector<int32_t> chosen;
    LevelPowersGranted(classLevel, psiLevel, chosen);
    for (int32_t power : chosen) {
        record->m_lstPowersAdded.push_back(power);
        // Granted powers raise the limit but not the number to choose. With 2 to choose and 1
        // granted, allowed is 3, chosen starts with one entry, and the loop still picks 2.
        ++allowed;
    }
    const int powers = g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->m_nNumSpells : 0;
    const int lightPath = m_nGoodEvil > kLightPathAbove;
    for (int j = 1; j <= powers && toChoose > 0; ++j) {
        const int power = cls.GetRecommendedSpell(lightPath, j);
        // Capped before narrowing, since 256 would become 0.
        if (power < 0 || !CanChooseSpell(static_cast<uint32_t>(power),
                                         static_cast<uint8_t>(std::min(allowed, 255)), &chosen, 1)) {
            continue;
        }
        record->m_lstPowersAdded.push_back(power);
        chosen.push_back(power);
        --toChoose;
    }
}

// Each pass takes one level, so enough experience for three levels runs the loop three times. It
// relies on ValidateLevelUp to apply the record; CanLevelUp then sees the new level.
void CQVSCreatureStats::AutoLevelup(int showFloatyText) {
    if (m_nNumMultiClasses == 0 || g_pRules == nullptr) {
        return;
    }
    // CanLevelUp holds the experience test (the table read within its
    // range) and the maximum level, so a level that cannot be taken grants
    // nothing.
    while (CanLevelUp()) {
        const int level = GetLevel(0);
        // New levels go to the class taken last. The cap keeps the index inside m_ClassInfo.
        const uint8_t slot = static_cast<uint8_t>(std::min<int>(m_nNumMultiClasses, kMaxClasses) - 1);
        const uint8_t classId = m_ClassInfo[slot].m_nClass;
        if (classId >= g_pRules->m_nNumClasses || g_pRules->m_lstClasses == nullptr) {
            break;
        }
        const CQVClass& cls = g_pRules->m_lstClasses[classId];
        const int classLevel = m_ClassInfo[slot].m_nLevel + 1;
        CQVLevelStats* record = new CQVLevelStats();
        record->m_nClass = classId;
        if ((level + 1) % kAbilityRaiseEvery == 0) {
            record->m_nAbilityGain = cls.m_nPrimaryAbility;
        }
        record->m_nHitDie = cls.m_nHitDie;
        record->m_nPsiGain = cls.m_nSpellDie;
        AutoLevelSkills(record, cls);
        const int psiLevel = PsiClassLevelAfter(classId);
        AutoLevelFeats(record, classId, classLevel, psiLevel, level);
        if (cls.m_bIsSpellCasterClass) {
            AutoLevelPowers(record, cls, classLevel, psiLevel);
        }
        // A refused record still belongs to this method and is freed. Leaving the loop matters
        // too: nothing has advanced, so CanLevelUp could stay true for ever.
        if (!ValidateLevelUp(record)) {
            delete record;
            break;
        }
    }
    CQVSCreature* owner = m_pBaseCreature;
    CQVPartyTable* party = CQVSCreature::PartyTable();
    // Runs once after all levels, and also when none was taken.
    if (owner != nullptr && owner->m_bPlayerCreated && party != nullptr) {
        for (int companion = 0; companion < kCompanionSlots; ++companion) {
            if (CQVSCreature* creature = CreatureStatsAutoLevelCreatureById(party->GetNPCObject(companion))) {
                creature->HandleAlignmentInfluence();
            }
        }
    }
    // One message covers the whole call and shows the level finally reached.
    if (showFloatyText && owner != nullptr && g_cCreatureClientCalls.AddFloatyText != nullptr) {
        g_cCreatureClientCalls.AddFloatyText(owner->m_idSelf, kFloatyLevel, GetLevel(0));
    }
}
