#include "CQVCCreatureStats.h"

#include "CQVRace.h"
#include "CQVRules.h"
#include "CTlkTable.h"

CQVCCreatureStats::CQVCCreatureStats()
    : m_nRace(0), m_nGender(0), m_nGoodEvil(50), m_nClass{255, 255}, m_nClassLevel{0, 0} {}

CQVCCreatureStats::~CQVCCreatureStats() = default;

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
    return slot < kNumClassSlots ? m_nClass[slot] : 255;
}

uint8_t CQVCCreatureStats::GetClassLevel(uint8_t slot) const {
    return slot < kNumClassSlots ? m_nClassLevel[slot] : 0;
}

CQelString CQVCCreatureStats::GetAlignmentString(int) const {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(0) : CQelString();
}
