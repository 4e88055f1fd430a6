#include "CQVCCreatureStats.h"

#include <algorithm>

#include "CCombatInformation.h"
#include "CQVClass.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQelResMan.h"
#include "CTlkTable.h"

namespace {

constexpr unsigned short kTgaType = 3;
constexpr unsigned short kTpcType = 3007;

}  // namespace

CQVCCreatureStats::CQVCCreatureStats()
    : m_nRace(0),
      m_nGender(0),
      m_nGoodEvil(50),
      m_nClass{kNoClass, kNoClass},
      m_nClassLevel{0, 0},
      m_nNumClasses(0),
      m_nCurrentHitPoints(0),
      m_nBaseMaxHitPoints(0),
      m_nMaxHitPoints(0),
      m_nAbilityScore{},
      m_nSkillRank{},
      m_nSkillPoints(0),
      m_nExperience(0),
      m_pCombatInformation(nullptr) {}

CQVCCreatureStats::~CQVCCreatureStats() {
    delete m_pCombatInformation;
}

CQelString CQVCCreatureStats::GetRaceString() const {
    if (m_sSubRace.CStr()[0] != 0) {
        return m_sSubRace;
    }
    if (g_pRules == nullptr || m_nRace >= g_pRules->m_nNumRaces) {
        return CQelString();
    }
    return g_pRules->m_lstRaces[m_nRace].GetNameText();
}

uint8_t CQVCCreatureStats::GetClass(uint8_t slot) const {
    return slot < kNumClassSlots ? m_nClass[slot] : kNoClass;
}

uint8_t CQVCCreatureStats::GetClassLevel(uint8_t slot) const {
    return slot < kNumClassSlots ? m_nClassLevel[slot] : 0;
}

void CQVCCreatureStats::SetClass(uint8_t slot, uint8_t classId) {
    if (slot < kNumClassSlots) {
        m_nClass[slot] = classId;
    }
}

void CQVCCreatureStats::SetClassLevel(uint8_t slot, uint8_t level) {
    if (slot < kNumClassSlots) {
        m_nClassLevel[slot] = level;
    }
}

int CQVCCreatureStats::GetLevel() const {
    int level = 0;
    for (int slot = 0; slot < std::min<int>(m_nNumClasses, kNumClassSlots); ++slot) {
        level += m_nClassLevel[slot];
    }
    return level;
}

CQelString CQVCCreatureStats::GetAlignmentString(int) const {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(0) : CQelString();
}

CQelString CQVCCreatureStats::GetClassesString(const CQelString& separator) const {
    CQelString text;
    for (int slot = 0; slot < std::min<int>(m_nNumClasses, kNumClassSlots); ++slot) {
        if (g_pRules == nullptr || m_nClass[slot] >= g_pRules->m_nNumClasses) {
            continue;
        }
        if (text.CStr()[0] != 0) {
            text = text + separator;
        }
        text = text + g_pRules->m_lstClasses[m_nClass[slot]].GetNameText();
    }
    return text;
}

int CQVCCreatureStats::GetNumberKnownSpells(uint8_t slot, uint8_t level) const {
    return slot < kNumClassSlots && level == 0 ? static_cast<int>(m_lstKnownSpells[slot].size()) : 0;
}

int CQVCCreatureStats::GetSpellsPerDayLeft(uint8_t, uint8_t) const {
    return 0;
}

uint32_t CQVCCreatureStats::GetKnownSpell(uint8_t slot, uint8_t level, int index) const {
    if (slot >= kNumClassSlots || level != 0 || index < 0 ||
        static_cast<size_t>(index) >= m_lstKnownSpells[slot].size()) {
        return 0xFFFFFFFFu;
    }
    return m_lstKnownSpells[slot][static_cast<size_t>(index)];
}

int CQVCCreatureStats::HasKnownSpell(uint8_t slot, uint32_t power) const {
    if (slot >= kNumClassSlots) {
        return 0;
    }
    const std::vector<uint32_t>& known = m_lstKnownSpells[slot];
    return std::find(known.begin(), known.end(), power) != known.end();
}

int CQVCCreatureStats::HasSpell(int list, uint32_t power) const {
    if (list != 0) {
        return 0;
    }
    for (uint8_t slot = 0; slot < kNumClassSlots; ++slot) {
        if (HasKnownSpell(slot, power)) {
            return 1;
        }
    }
    return 0;
}

void CQVCCreatureStats::AddKnownSpell(uint8_t slot, uint32_t power) {
    if (slot < kNumClassSlots && !HasKnownSpell(slot, power)) {
        m_lstKnownSpells[slot].push_back(power);
    }
}

void CQVCCreatureStats::RemoveKnownSpell(uint8_t slot, uint32_t power) {
    if (slot < kNumClassSlots) {
        std::vector<uint32_t>& known = m_lstKnownSpells[slot];
        known.erase(std::remove(known.begin(), known.end(), power), known.end());
    }
}

void CQVCCreatureStats::ClearKnownSpells() {
    for (std::vector<uint32_t>& known : m_lstKnownSpells) {
        known.clear();
    }
}

void CQVCCreatureStats::ClearFeats() {
    m_lstFeats.clear();
    m_lstFeatUses.clear();
    m_lstBonusFeats.clear();
}

void CQVCCreatureStats::RemoveFeat(uint16_t feat) {
    for (size_t i = 0; i < m_lstFeats.size(); ++i) {
        if (m_lstFeats[i] == feat) {
            m_lstFeats.erase(m_lstFeats.begin() + static_cast<long>(i));
            m_lstFeatUses.erase(m_lstFeatUses.begin() + static_cast<long>(i));
            return;
        }
    }
}

int CQVCCreatureStats::HasBonusFeat(uint16_t feat) const {
    return std::find(m_lstBonusFeats.begin(), m_lstBonusFeats.end(), feat) != m_lstBonusFeats.end();
}

void CQVCCreatureStats::AddBonusFeat(uint16_t feat) {
    m_lstBonusFeats.push_back(feat);
}

void CQVCCreatureStats::RemoveBonusFeat(uint16_t feat) {
    auto found = std::find(m_lstBonusFeats.begin(), m_lstBonusFeats.end(), feat);
    if (found != m_lstBonusFeats.end()) {
        m_lstBonusFeats.erase(found);
    }
}

void CQVCCreatureStats::AddFeat(uint16_t feat) {
    m_lstFeats.push_back(feat);
    m_lstFeatUses.push_back(0);
}

uint16_t CQVCCreatureStats::GetFeat(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_lstFeats.size()
               ? m_lstFeats[static_cast<size_t>(index)]
               : 0xFFFF;
}

int CQVCCreatureStats::FeatAcquired(uint16_t feat, int) const {
    return std::find(m_lstFeats.begin(), m_lstFeats.end(), feat) != m_lstFeats.end();
}

void CQVCCreatureStats::SetFeatRemainingUses(uint16_t feat, uint8_t uses) {
    for (size_t i = 0; i < m_lstFeats.size(); ++i) {
        if (m_lstFeats[i] == feat) {
            m_lstFeatUses[i] = uses;
        }
    }
}

void CQVCCreatureStats::PayoutPowerAchievements() {}

void CQVCCreatureStats::SetCombatInformation(CCombatInformation* record) {
    if (record != m_pCombatInformation) {
        delete m_pCombatInformation;
        m_pCombatInformation = record;
    }
}

int CQVCCreatureStats::GetCanUseSkill(uint8_t) const {
    return 0;
}

CResRef CQVCCreatureStats::CheckCustomPortrait(const CResRef& name, int female) {
    if (name.IsValid() && g_pQelResMan != nullptr &&
        (g_pQelResMan->Exists(name, kTgaType, static_cast<unsigned*>(nullptr)) ||
         g_pQelResMan->Exists(name, kTpcType, static_cast<unsigned*>(nullptr)))) {
        return name;
    }
    return CResRef(female ? "po_hu_f_99_" : "po_hu_m_99_");
}

void CQVCCreatureStats::GetMenuInfo(CQelArrayList<CQVGuiInterfaceAction>&, int, int, int, int, float, int, int, int,
                                    int, int, int, int) {}
