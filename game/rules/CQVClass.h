#pragma once
#include <cstdint>

#include "CQelString.h"

class C2DA;
class CQVRules;

// The tables every class reads (feats, skills, power levels and gain, feat
// gain, armour class, powers), each loaded at its first use and kept for
// the classes loaded after, released with the set: a rules load reads each
// once, not once per class.
class CQVClassTables {
public:
    enum Table { FEATS, SKILLS, SPELL_LEVELS, SPELL_GAIN, FEAT_GAIN, ARMOR_CLASS, SPELLS, NUM_TABLES };
    CQVClassTables();
    ~CQVClassTables();
    CQVClassTables(const CQVClassTables&) = delete;
    CQVClassTables& operator=(const CQVClassTables&) = delete;
    // The table, empty when it cannot be loaded.
    const C2DA& Get(Table table);

private:
    C2DA* m_pTables[NUM_TABLES];
};

struct CQVClassSkill {
    uint16_t m_nSkill;
    // Nonzero for a class skill.
    int32_t m_nClassSkill;
    // -1 when the table gave none.
    int32_t m_nRecommended;
};

struct CQVClassFeat {
    uint16_t m_nFeat;
    uint8_t m_nGrantedLevel;
    // Bit 0: choosable as a normal feat; bit 1: as a bonus feat; 0: only granted.
    uint8_t m_nListKind;
    // 1 = granted to player characters.
    uint8_t m_nPCGrantedLevel;
    // 0 = not recommended.
    int32_t m_nRecommended;
};

struct CQVClassSpell {
    uint16_t m_nSpell;
    int32_t m_nLightRecommended;  // rank on the light path; 0 = not recommended
    int32_t m_nDarkRecommended;   // rank on the dark path
    uint8_t m_nUserType;
};

// One character class, indexed by class id = row of the class table. The
// per-level arrays hold class level L at index L - 1. Filled by the rules
// object while it is built; read-only afterwards.
class CQVClass {
public:
    static const int kMaxAttackLevels = 60;
    static const int kMaxLevels = 50;

    CQVClass();
    ~CQVClass();
    CQVClass(const CQVClass&) = delete;
    CQVClass& operator=(const CQVClass&) = delete;

    uint8_t GetAttackBonus(uint8_t level) const;
    uint8_t GetFortSaveBonus(uint8_t level) const;
    uint8_t GetRefSaveBonus(uint8_t level) const;
    uint8_t GetWillSaveBonus(uint8_t level) const;
    int GetArmorBonus(int level) const;
    uint8_t GetSpellGain(uint8_t level, uint8_t spellLevel) const;
    uint8_t GetSpellsKnownPerLevel(uint8_t level, uint8_t spellLevel, uint8_t, uint16_t, uint8_t) const;

    int IsSkillClassSkill(uint16_t skill) const;
    int IsSkillUseable(uint16_t skill) const;
    int IsFeatUseable(uint16_t feat) const;
    int IsNormalFeat(uint16_t feat) const;
    int IsBonusFeat(uint16_t feat) const;
    int IsGrantedFeat(uint16_t feat, uint8_t& level) const;
    uint8_t GetLevelFeatGranted(uint16_t feat) const;
    int IsPCGrantedFeat(uint16_t feat) const;

    int GetRecommendedFeat(int n) const;
    int GetRecommendedSkill(int n) const;
    // Powers of user type 1 or 5 by their light-path recommendation when
    // lightPath is non-zero, else by their dark-path one.
    int GetRecommendedSpell(int lightPath, int n) const;

    static int IsTarn(int classId);

    CQelString GetNameText() const;
    CQelString GetNameLowerText() const;

    // Loaders run by the rules object with the text of the class table's
    // cell; the tables every class reads come from the rules' shared set.
    void LoadAttackBonusTable(const CQelString& table);
    void LoadFeatsTable(CQVRules* rules, CQVClassTables& tables, const CQelString& prefix);
    void LoadSavingThrowTable(const CQelString& table);
    void LoadSkillsTable(CQVClassTables& tables, const CQelString& prefix);
    void LoadSpellGainTable(CQVClassTables& tables, const CQelString& column);
    void LoadSpellKnownTable(const CQelString& table);
    void LoadFeatGain(CQVClassTables& tables, const CQelString& prefix);
    void LoadArmorClassTable(CQVClassTables& tables, const CQelString& column);
    void LoadSpellsTable(CQVClassTables& tables);

    int32_t m_nName;
    int32_t m_nNameLower;
    int32_t m_nNamePlural;
    int32_t m_nDescription;
    CQelString m_sIcon;
    uint8_t m_lstBaseAttackBonus[kMaxAttackLevels];
    uint8_t m_nHitDie;
    uint8_t m_nSpellDie;
    uint8_t m_nSkillPointBase;
    uint8_t m_lstFortSaveThrowBonus[kMaxAttackLevels];
    uint8_t m_lstWillSaveThrowBonus[kMaxAttackLevels];
    uint8_t m_lstRefSaveThrowBonus[kMaxAttackLevels];
    // 51 entries, entry n = row n of the armour-class table; null when none.
    int8_t* m_pArmorClassBonus;
    // 50 rows (level L at L - 1), each as long as that level's spell levels
    // and null where there are none; null when the class has no table.
    uint8_t** m_pSpellsKnownPerLevel;
    uint8_t m_lstSpellLevelsPerLevel[kMaxLevels];
    uint8_t m_lstSpellGainPerLevel[kMaxLevels];
    uint8_t m_lstBonusFeatsPerLevel[kMaxLevels];
    uint8_t m_lstRegularFeatsPerLevel[kMaxLevels];
    CQVClassSkill* m_pClassSkills;
    uint16_t m_nNumClassSkills;
    CQVClassFeat* m_pClassFeats;
    uint16_t m_nNumClassFeats;
    CQVClassSpell* m_pClassSpells;
    uint16_t m_nNumClassSpells;
    // 0 strength, 1 dexterity, 2 constitution, 3 intelligence, 4 wisdom, 5 charisma.
    uint8_t m_nPrimaryAbility;
    uint8_t m_nRecommendedSTR;
    uint8_t m_nRecommendedDEX;
    uint8_t m_nRecommendedCON;
    uint8_t m_nRecommendedINT;
    uint8_t m_nRecommendedWIS;
    uint8_t m_nRecommendedCHA;
    uint8_t m_nAlignRestrict;
    uint8_t m_nAlignRstrctType;
    int32_t m_bIsPlayerClass;
    int32_t m_bIsSpellCasterClass;

private:
    const CQVClassFeat* FindFeat(uint16_t feat) const;
    void FreeSpellsKnown();
};
