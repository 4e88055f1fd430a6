#pragma once
#include <cstdint>
#include <vector>

#include "CQelString.h"
#include "CResRef.h"

class CCombatInformation;
class CQVCCreature;
class CQVGuiInterfaceAction;
template <class T>
class CQelArrayList;

// The client's copy of a creature's statistics, as the object stream, the
// talk table, the player list and the level-up sender read and write them.
// Character generation and level-up fill the rest of it with their screens;
// until then the values are what was set here, and the operations that need
// those screens' rules (spells per day, skill use, power achievements)
// answer neutrally.
class CQVCCreatureStats {
public:
    static constexpr int kNumClassSlots = 2;
    static constexpr int kNumAbilities = 6;
    static constexpr int kMaxSkills = 32;
    static constexpr uint8_t kNoClass = 255;

    CQVCCreatureStats();
    virtual ~CQVCCreatureStats();
    CQVCCreatureStats(const CQVCCreatureStats&) = delete;
    CQVCCreatureStats& operator=(const CQVCCreatureStats&) = delete;

    // The subrace text when set, else the race's name.
    CQelString GetRaceString() const;
    // 255 for a slot other than 0 or 1.
    uint8_t GetClass(uint8_t slot) const;
    // 0 for a slot other than 0 or 1.
    uint8_t GetClassLevel(uint8_t slot) const;
    // Slots above 1 are ignored.
    void SetClass(uint8_t slot, uint8_t classId);
    void SetClassLevel(uint8_t slot, uint8_t level);
    // The sum of the class levels of the used slots.
    int GetLevel() const;
    // The text of talk-table reference 0; the form is not used.
    CQelString GetAlignmentString(int form) const;
    CQelString GetFirstName() const { return m_sFirstName; }
    CQelString GetLastName() const { return m_sLastName; }
    // The class names of the used slots joined by the separator.
    CQelString GetClassesString(const CQelString& separator) const;
    int16_t GetMaxHitPoints() const { return m_nMaxHitPoints; }

    // Known powers, per class slot; only power level 0 holds any.
    int GetNumberKnownSpells(uint8_t slot, uint8_t level) const;
    int GetSpellsPerDayLeft(uint8_t slot, uint8_t level) const;
    // 0xFFFFFFFF past the list.
    uint32_t GetKnownSpell(uint8_t slot, uint8_t level, int index) const;
    int HasKnownSpell(uint8_t slot, uint32_t power) const;
    void AddKnownSpell(uint8_t slot, uint32_t power);
    void RemoveKnownSpell(uint8_t slot, uint32_t power);
    void ClearKnownSpells();

    // Empties the feat and bonus-feat lists.
    void ClearFeats();
    void AddFeat(uint16_t feat);
    void RemoveFeat(uint16_t feat);
    int HasBonusFeat(uint16_t feat) const;
    void AddBonusFeat(uint16_t feat);
    void RemoveBonusFeat(uint16_t feat);
    uint16_t GetFeatCount() const { return static_cast<uint16_t>(m_lstFeats.size()); }
    // 0xFFFF past the list.
    uint16_t GetFeat(int index) const;
    // 1 when the creature has the feat.
    int FeatAcquired(uint16_t feat, int unused) const;
    void SetFeatRemainingUses(uint16_t feat, uint8_t uses);
    void PayoutPowerAchievements();
    // Takes the record and frees the old one.
    void SetCombatInformation(CCombatInformation* record);
    // Virtual until character generation gives the skill rules.
    virtual int GetCanUseSkill(uint8_t skill) const;
    // Appends one menu entry per usable power of the kind (1 hostile, 3 on
    // self) with its text, action id (power | 0x20000000), icon and whether
    // it can be used (with the reason), from the values given; formsOnly
    // asks for the form powers alone. The power rules come with character
    // generation; until then nothing is appended.
    virtual void GetMenuInfo(CQelArrayList<CQVGuiInterfaceAction>& list, int kind, int psiPoints, int raceMask,
                             int itemMask, float distanceSquared, int roomPsiRating, int psiBodyLevel,
                             int currentHitPoints, int formsOnly, int currentForm, int subraceFlag,
                             int charismaModifier);
    // The creature knows the Psi power (list 0: its known powers).
    int HasSpell(int list, uint32_t power) const;
    // Keeps a portrait whose picture (a TGA or TPC) exists; any other name
    // becomes the default female or male custom portrait.
    static CResRef CheckCustomPortrait(const CResRef& name, int female);

    uint16_t m_nRace;
    CQelString m_sSubRace;
    uint8_t m_nGender;  // 0 male, 1 female
    uint16_t m_nGoodEvil;
    uint8_t m_nClass[kNumClassSlots];
    uint8_t m_nClassLevel[kNumClassSlots];
    uint8_t m_nNumClasses;
    CQelString m_sFirstName;
    CQelString m_sLastName;
    int16_t m_nCurrentHitPoints;
    int16_t m_nBaseMaxHitPoints;
    int16_t m_nMaxHitPoints;
    // Base ability scores: strength, dexterity, constitution, intelligence,
    // wisdom, charisma.
    uint8_t m_nAbilityScore[kNumAbilities];
    int8_t m_nSkillRank[kMaxSkills];
    int16_t m_nSkillPoints;
    uint32_t m_nExperience;
    std::vector<uint16_t> m_lstFeats;
    std::vector<uint8_t> m_lstFeatUses;
    std::vector<uint32_t> m_lstKnownSpells[kNumClassSlots];
    // Owned.
    CCombatInformation* m_pCombatInformation;
    // What the creature updates carry besides.
    int16_t m_nTemporaryHitPoints = 0;
    // What the player information and the character sheet carry besides.
    int16_t m_nArmourClass = 0;
    uint8_t m_nStartingPackage = 0;
    int8_t m_nTotalSkillRank[kMaxSkills] = {};
    std::vector<uint16_t> m_lstBonusFeats;
    uint8_t m_nCurrentAbilityScore[kNumAbilities] = {};
    int8_t m_nAbilityModifier[kNumAbilities] = {};
    int8_t m_nDexModifierAdjustment = 0;
    int8_t m_nFortitudeSave = 0;
    int8_t m_nWillSave = 0;
    int8_t m_nReflexSave = 0;
    uint8_t m_nBaseAttackBonus = 0;
    int32_t m_bUseMonkAttackTables = 0;
    int16_t m_nCurrentPsiPoints = 0;
    int16_t m_nBasePsiPoints = 0;
    int16_t m_nTemporaryPsiPoints = 0;
    int16_t m_nMaxPsiPoints = 0;
    uint8_t m_nDamageLevel = 0;
    uint8_t m_nSubRaceIndex = 0;
    CQelString m_sTag;
    // What character generation chooses besides, written to the player
    // character file.
    CQelString m_sDescription;
    CResRef m_cConversation;
    int32_t m_nAge = 0;
    CQelString m_sDeity;
    uint16_t m_nPortraitId = 0xFFFF;
    CResRef m_cPortrait;
    int16_t m_nPregameCurrentHitPoints = 0;
    // The item templates the character starts with, in order.
    std::vector<CResRef> m_lstStartingItems;
    // The portrait's name (the form is not used).
    CResRef GetPortrait(int) const { return m_cPortrait; }
};

// The statistics a level-up works on: the same reads as the creature's.
class CQVCLevelUpStats : public CQVCCreatureStats {
public:
    CQVCLevelUpStats() = default;
    // The statistics a client creature makes for itself.
    explicit CQVCLevelUpStats(CQVCCreature* creature) : m_pCreature(creature) {}

    // Not owned; null for statistics made for no creature.
    CQVCCreature* m_pCreature = nullptr;
};
