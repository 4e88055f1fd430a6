#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

// One power, a row of the power table indexed by power id = row. Filled by
// CQVSpellArray::Load; read-only afterwards.
class CQVSpell {
public:
    static const int kNumClassLevels = 10;
    static const int kNumLinkedSpells = 5;

    CQVSpell();
    ~CQVSpell();
    CQVSpell(const CQVSpell&) = delete;
    CQVSpell& operator=(const CQVSpell&) = delete;

    // The power's level for the class, 255 when the class cannot use it.
    uint8_t GetSpellLevel(uint8_t classId) const;
    int GetSubRadialSpell(uint8_t index) const;
    void SetSubRadialSpellCount(uint8_t count);
    void SetPrerequisites(const CQelString& text);
    void SetMasterSpells(const CQelString& text);
    CQelString GetSpellNameText() const;
    int GetAdjustedPsiPoints(uint32_t alignment, int applyAlignment, int modifier, int form,
                             int8_t reduction) const;

    int32_t m_nID;
    CQelString m_sLabel;
    int32_t m_nName;
    int32_t m_nDescription;
    CResRef m_resrefIcon;
    CQelString m_sRange;
    uint16_t m_nTargetType;
    CQelString m_sImpactScript;
    // Warden, Envoy, Vigilant, Inate, WeapMstr, TarnMaster, Watchman,
    // Marauder, VornLord, Assassin.
    uint8_t m_nClassLevel[kNumClassLevels];
    // Milliseconds.
    int32_t m_nConjureTime;
    uint16_t m_nConjureAnimation;
    CResRef m_resrefConjureHeadVisual;
    CResRef m_resrefConjureHandVisual;
    CResRef m_resrefConjureGroundVisual;
    CResRef m_resrefConjureSoundMale;
    CResRef m_resrefConjureSoundFemale;
    CResRef m_resrefConjureSoundVFX;
    uint16_t m_nCastAnimation;
    int32_t m_nCastTime;
    CResRef m_resrefCastHeadVisual;
    CResRef m_resrefCastHandVisual;
    CResRef m_resrefCastGroundVisual;
    CResRef m_resrefCastSound;
    int32_t m_nCatchTime;
    int32_t m_bProjectile;
    CResRef m_resrefProjectile;
    int32_t m_nProjectileType;
    uint8_t m_nProjectileSpawnPoint;
    CResRef m_resrefProjectileSound;
    uint8_t m_nProjectileOrientation;
    int32_t m_nCategory;
    int32_t m_nMaxCR;
    int32_t* m_pSubRadialSpell;
    uint8_t m_nSubRadialSpellCount;
    int32_t m_nCounterSpell;
    uint8_t m_nUserType;
    int32_t m_nAltMessage;
    int32_t m_bHostile;
    uint16_t m_nFeatId;
    uint8_t m_nPsiPoints;
    // 'G' good, 'E' evil, anything else neither.
    char m_cGoodEvil;
    CQelString m_sPrerequisites;
    CQelString m_sMasterSpells;
    int32_t m_nPrerequisites[kNumLinkedSpells];
    int32_t m_nMasterSpells[kNumLinkedSpells];
    int32_t m_nExclusion;
    int32_t m_nForbidItemMask;
    int32_t m_nRequireItemMask;
    int32_t m_nFormMask;
    uint8_t m_nItemTargeting;
};
