/*
 * Sets a feat record to its defaults before the table row is read in, and looks up its texts by
 * string reference on request.
 */
#include "CQVFeat.h"

#include "TlkText.h"

CQVFeat::CQVFeat()
    : m_nSuccessor(-1),
      m_nSpellId(-1),
      m_nNameStrref(-1),
      m_nDescriptionStrref(-1),
      m_nCategory(0),
      m_nMaxCR(0),
      m_nFlags(FLAG_VALID),
      m_nMinAttackBonus(0),
      m_nMinCharLevel(0),
      m_nMinSTR(0),
      m_nMinDEX(0),
      m_nMinINT(0),
      m_nMinWIS(0),
      m_nMinSpellLevel(0),
      m_nUsesPerDay(0),
      m_nMasterFeat(255),
      m_nRequiredSkill(NO_FEAT) {
    // Feat ids are row numbers, so 0 is a real feat; an unused requirement needs NO_FEAT, or it
    // would demand feat 0.
    for (uint16_t& feat : m_nRequiredFeats) {
        feat = NO_FEAT;
    }
    for (uint16_t& feat : m_nOrRequiredFeats) {
        feat = NO_FEAT;
    }
    for (uint8_t& level : m_nCompanionGrantLevel) {
        level = 0;
    }
}

CQelString CQVFeat::GetNameText() const {
    return TlkText(m_nNameStrref);
}

CQelString CQVFeat::GetDescriptionText() const {
    return TlkText(m_nDescriptionStrref);
}
