/*
 * Holds one power's data and works out its level per class, its sub-radial entries and its point
 * cost. The defaults set here stand until CQVSpellArray's loader fills the row through the setters
 * and public fields. The cost calculation also reads the psi-adjust table through g_pRules, so its
 * result depends on the rules object being there.
 */
#include "CQVSpell.h"

#include "C2DA.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "TlkText.h"

namespace {

// Reads up to five decimal ids separated by '_' or ':'; ids past the end of
// the text are -1. The sum wraps instead of overflowing on absurd digits.
void ParseSpellList(const CQelString& text, int32_t* ids) {
    const char* p = text.CStr();
    // Only leading separators are skipped as a run. "_12_7_" gives 12, 7, -1, -1, -1, while a
    // doubled separator inside, as in "4__9", yields an id of 0 between the two.
    while (*p == '_' || *p == ':') {
        ++p;
    }
    for (int i = 0; i < CQVSpell::kNumLinkedSpells; ++i) {
        ids[i] = -1;
        if (*p == 0) {
            continue;
        }
        uint32_t number = 0;
        while (*p != 0 && *p != '_' && *p != ':') {
            number = 10u * number + static_cast<uint32_t>(*p - '0');
            ++p;
        }
        ids[i] = static_cast<int32_t>(number);
        if (*p != 0) {
            ++p;
        }
    }
}

}  // namespace

CQVSpell::CQVSpell()
    : m_nID(0),
      m_nName(0),
      m_nDescription(0),
      m_nTargetType(0),
      m_sImpactScript("default"),
      m_nConjureTime(3000),
      m_nConjureAnimation(0),
      m_resrefConjureSoundMale("amb_e08b"),
      m_resrefConjureSoundFemale("amb_e09a"),
      m_nCastAnimation(0),
      m_nCastTime(0),
      m_nCatchTime(0),
      m_bProjectile(0),
      m_resrefProjectile("sp_sumfire"),
      m_nProjectileType(1),
      m_nProjectileSpawnPoint(0),
      m_resrefProjectileSound("amb_e14"),
      m_nProjectileOrientation(0),
      m_nCategory(0),
      m_nMaxCR(0),
      m_pSubRadialSpell(nullptr),
      m_nSubRadialSpellCount(0),
      m_nCounterSpell(-1),
      m_nUserType(0),
      m_nAltMessage(0),
      m_bHostile(0),
      m_nFeatId(0),
      m_nPsiPoints(0),
      m_cGoodEvil(0),
      m_nExclusion(0),
      m_nForbidItemMask(0),
      m_nRequireItemMask(0),
      m_nFormMask(0),
      m_nItemTargeting(0) {
    for (int i = 0; i < kNumClassLevels; ++i) {
        m_nClassLevel[i] = 255;
    }
    for (int i = 0; i < kNumLinkedSpells; ++i) {
        m_nPrerequisites[i] = -1;
        m_nMasterSpells[i] = -1;
    }
}

CQVSpell::~CQVSpell() {
    delete[] m_pSubRadialSpell;
}

uint8_t CQVSpell::GetSpellLevel(uint8_t classId) const {
    // Class ids 3 to 16 in class-level slots; 255 marks a class without one.
    static const uint8_t kSlot[17] = {255, 255, 255, 0, 1, 2, 3, 3, 3, 255, 255, 4, 5, 6, 7, 8, 9};
    // Ids above 16 share slot 3 with ids 6 to 8. The test also keeps the index inside the 17
    // entries.
    uint8_t slot = classId > 16 ? 3 : kSlot[classId];
    return slot == 255 ? 255 : m_nClassLevel[slot];
}

int CQVSpell::GetSubRadialSpell(uint8_t index) const {
    return index < m_nSubRadialSpellCount ? m_pSubRadialSpell[index] : -1;
}

// Discards the old entries and leaves the new ones at 0 for the caller to fill; a count of 0
// leaves no array.
void CQVSpell::SetSubRadialSpellCount(uint8_t count) {
    delete[] m_pSubRadialSpell;
    m_pSubRadialSpell = nullptr;
    m_nSubRadialSpellCount = count;
    if (count != 0) {
        m_pSubRadialSpell = new int32_t[count]();
    }
}

void CQVSpell::SetPrerequisites(const CQelString& text) {
    m_sPrerequisites = text;
    ParseSpellList(m_sPrerequisites, m_nPrerequisites);
}

void CQVSpell::SetMasterSpells(const CQelString& text) {
    m_sMasterSpells = text;
    ParseSpellList(m_sMasterSpells, m_nMasterSpells);
}

CQelString CQVSpell::GetSpellNameText() const {
    return TlkText(m_nName);
}

// A power without a cost stays free. Otherwise the alignment multiplier applies first, then the
// modifier, then the minimum of 1, and last the form surcharge.
int CQVSpell::GetAdjustedPsiPoints(uint32_t alignment, int applyAlignment, int modifier, int form,
                                   int8_t reduction) const {
    if (m_nPsiPoints == 0) {
        return 0;
    }
    int cost = m_nPsiPoints;
    if (applyAlignment != 0) {
        float multiplier = 1.0f;
        int column = m_cGoodEvil == 'E'   ? CTwoDimArrays::COL2DA_PSIADJUST_EVILCOST
                     : m_cGoodEvil == 'G' ? CTwoDimArrays::COL2DA_PSIADJUST_GOODCOST
                                          : -2;
        if (column != -2) {
            // Without the table the read fails as a missing cell would.
            C2DA* table = (g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr)
                              ? g_pRules->m_p2DArrays->m_pPsiAdjustTable
                              : nullptr;
            // If the read fails the multiplier stays 0, so the cost drops to 0 and is brought back
            // to at least 1 further down.
            multiplier = 0.0f;
            if (table != nullptr) {
                table->GetFLOATEntry(static_cast<int>(alignment / 10), column, &multiplier);
            }
        }
        // Each point of reduction takes 0.05 off a surcharge, but never below 1: with 4 points,
        // 1.5 becomes about 1.3.
        if (multiplier > 1.0f && reduction > 0) {
            multiplier -= 0.05f * reduction;
            if (multiplier < 1.0f) {
                multiplier = 1.0f;
            }
        }
        cost = static_cast<int>(static_cast<float>(cost) * multiplier);
    }
    // Only whole tens of the modifier count, so 18 shifts the cost by 1. Alignments 50 to 59 are
    // left alone, and applyAlignment has no say here.
    int delta = modifier / 10;
    if (alignment >= 60) {
        cost -= delta;
    } else if (alignment < 50) {
        cost += delta;
    }
    if (cost <= 0) {
        cost = 1;
    }
    // The surcharge is truncated, so a cost of 4 stays 4 and 5 becomes 6.
    if (form == 266 || form == 268) {
        cost = static_cast<int>(static_cast<float>(cost) * 1.2f);
    }
    return cost;
}
