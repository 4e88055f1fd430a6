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

// Class and race ids the rules of the client statistics name.
enum : uint8_t {
    CCLASS_SOLDIER = 0,
    CCLASS_TARNWARDEN = 3,
    CCLASS_TARNENVOY = 4,
    CCLASS_TARNVIGILANT = 5,
    CCLASS_TARNWEAPONMASTER = 11,
    CCLASS_TARNMASTER = 12,
    CCLASS_TARNWATCHMAN = 13,
    CCLASS_VORNMARAUDER = 14,
    CCLASS_VORNLORD = 15,
    CCLASS_VORNASSASSIN = 16,
};
enum : uint16_t {
    CRACE_AUTOMECH = 5,
    CRACE_HUMAN = 6,
    CRACE_ALL_RACES = 7,
};
enum : uint8_t {
    CRACE_HUMAN_MASK = 1,
    CRACE_AUTOMECH_MASK = 2,
    CRACE_PLACEABLE_MASK = 4,
};

// A limited feat and the uses it has left today.
struct CFeatUseListEntry {
    uint16_t m_nFeat = 0;
    uint8_t m_nUsesLeft = 0;
};

// One special ability of a client creature.
struct CQVCStats_SpellLikeAbility {
    uint32_t m_nSpellId = 0;
    int32_t m_bReadied = 1;
    uint8_t m_nCasterLevel = 0;
};

// The client's copy of one creature's rules statistics. Every client
// creature owns one and is its owner; the server's character-sheet, creature
// and player-information updates fill it; the HUD, the character sheet, the
// action menus, character generation and level-up read it. Out-of-range
// slots, levels, indexes and skills answer neutral values (class 255,
// level 0, power -1, feat 0xFFFF, false) and change nothing. Game thread
// only.
class CQVCCreatureStats {
public:
    static constexpr int kNumClassSlots = 2;
    static constexpr int kNumAbilities = 6;
    // The rank arrays' size: the level-up message sends the skills as the
    // bits of a 32-bit mask, so no more are kept.
    static constexpr int kMaxSkills = 32;
    static constexpr uint8_t kNoClass = 255;
    static constexpr uint16_t kNoFeat = 0xFFFF;
    static constexpr uint16_t kNoPortrait = 0xFFFF;

    // Slot 0 holds class 0 at level 1, slot 1 no class; every other value
    // is its default. owner may be null for a record of no creature.
    explicit CQVCCreatureStats(CQVCCreature* owner = nullptr);
    virtual ~CQVCCreatureStats();
    CQVCCreatureStats(const CQVCCreatureStats&) = delete;
    CQVCCreatureStats& operator=(const CQVCCreatureStats&) = delete;

    // Empties the feat and bonus-feat lists and the feat uses.
    void ClearFeats();
    // Zeroes both rank arrays.
    void ClearSkills();
    // Empties the known powers of every used slot, or of one slot.
    void ClearKnownSpells();
    void ClearKnownSpells(uint8_t slot);
    // Takes the record (null keeps none) and frees the old one.
    void SetCombatInformation(CCombatInformation* record);

    // ---- Classes and levels ----
    void SetClass(uint8_t slot, uint8_t classId);
    void SetClassLevel(uint8_t slot, uint8_t level);
    uint8_t GetClass(uint8_t slot) const;
    uint8_t GetClassLevel(uint8_t slot) const;
    // The sum of the used slots' class levels (at most 255).
    uint8_t GetClassLevelSum() const;
    // The total level: the class-level sum, auto-balanced for a server twin
    // that is neither a player character nor in the party and has a
    // level-balance row. Without a twin the sum. At most 255.
    uint8_t GetLevel() const;
    // Per used slot: the separator (none before the first), the class name,
    // " (", the class level and ")". Slots of a class the rules lack are
    // left out.
    CQelString GetClassesString(char separator) const;

    // ---- Abilities, skills and feats ----
    // floor(score / 2) - 5.
    static int8_t CalcStatModifier(uint8_t score);
    // The modifier of the skill's key ability (effective score; Dexterity
    // with the armour adjustment); 0 for another key or no such skill.
    int8_t GetSkillModifier(uint8_t skill) const;
    // Total rank = base rank + key modifier for a skill usable untrained or
    // with a base rank; else 0.
    void UpdateAbilityModifiedSkillRanks();
    // The total rank; 0 past the skill count.
    int8_t GetSkillRank(uint8_t skill) const;
    // Skill 2 through powers 156 to 158 or feat 201; a skill needing
    // training with a bought rank; an untrained skill a used slot's class
    // can use.
    virtual int GetCanUseSkill(uint8_t skill) const;
    // The number of skills the rank arrays answer for: the rules' skill
    // count, at most kMaxSkills.
    static int GetNumSkills();

    uint16_t GetFeatCount() const { return static_cast<uint16_t>(m_lstFeats.size()); }
    // 0xFFFF past the list.
    uint16_t GetFeat(int index) const;
    // The feat list (not the bonus list) holds it.
    int HasFeat(uint16_t feat) const;
    // The feat or bonus-feat list holds the class-skill feat of the skill
    // (skills 0 to 7 but 4).
    int HasClassSkillFeat(uint8_t skill) const;
    // The class-skill feat of the skill; 0xFFFF for none.
    static uint16_t GetClassSkillFeat(uint8_t skill);
    // 1 when the feat (not 0xFFFF) is in the feat or bonus-feat list.
    int FeatAcquired(uint16_t feat, int unused) const;
    void AddFeat(uint16_t feat);
    void RemoveFeat(uint16_t feat);
    int HasBonusFeat(uint16_t feat) const;
    void AddBonusFeat(uint16_t feat);
    void RemoveBonusFeat(uint16_t feat);
    // Sets the feat's uses left, adding an entry at the end for a new feat.
    void SetFeatRemainingUses(uint16_t feat, uint8_t uses);

    // ---- Powers (only power level 0 exists) ----
    // Appends a power of the power table to the slot unless known there.
    void AddKnownSpell(uint8_t slot, uint32_t power);
    void RemoveKnownSpell(uint8_t slot, uint32_t power);
    // A used slot knows the power at the level.
    int HasSpell(uint8_t level, uint32_t power) const;
    int HasKnownSpell(uint8_t slot, uint32_t power) const;
    // 0xFFFFFFFF (-1) past the list, for another level or slot.
    uint32_t GetKnownSpell(uint8_t slot, uint8_t level, int index) const;
    int GetNumberKnownSpells(uint8_t slot, uint8_t level) const;
    uint8_t GetSpellsPerDayLeft(uint8_t slot, uint8_t level) const;
    // Reports achievement 39 or 38 when slots 0 and 1 together know every
    // power of its list.
    void PayoutPowerAchievements();

    // ---- Names, race, portrait, alignment ----
    // The full name split at its first blank.
    CQelString GetFirstName() const;
    CQelString GetLastName() const;
    CQelString GetRaceString() const;
    // The text of talk-table entry 0; the kind is not used.
    CQelString GetAlignmentString(int kind) const;
    // The portrait becomes the row's base name when the row gives one; the
    // id is kept in every case.
    void SetPortraitId(uint16_t id);
    // flag 0: the stored portrait; else the good/evil column of the
    // portrait's row, the stored portrait when there is none.
    CResRef GetPortrait(int flag) const;
    // True when the medium picture of the portrait exists as a TGA;
    // otherwise the portrait becomes the default custom one.
    static bool CheckCustomPortrait(CResRef& portrait, int female);

    // ---- Combat values ----
    int16_t GetMaxHitPoints() const { return m_nMaxHitPoints; }
    // The stored armour class; with 1, plus a positive Wisdom modifier
    // when the creature knows power 179 and its twin wears no armour.
    int16_t GetArmorClass(int withWisdom) const;
    // 1 for a total attack bonus of 0, else (bonus + 4) / 5.
    uint8_t CalculateNumAttacks() const;
    // Attacks, on-hand modifiers, unarmed dice and critical range of the
    // held record from these statistics.
    void InitializeCombatInformation();

    // The minimum distance at which a power of the range code may be used;
    // 0 for a code that names no range.
    static float GetMinSpellRange(const CQelString& rangeCode);
    // Appends the action-menu entries of the usable powers of a kind; the
    // power entries of the action menu fill it.
    virtual void GetMenuInfo(CQelArrayList<CQVGuiInterfaceAction>& list, int kind, int psiPoints, int raceMask,
                             int itemMask, float distanceSquared, int roomPsiRating, int psiBodyLevel,
                             int currentHitPoints, int formsOnly, int currentForm, int subraceFlag,
                             int charismaModifier);

    CResRef m_cConversation;
    // First and last name in one text.
    CQelString m_sFullName;
    uint16_t m_nRace;
    CQelString m_sSubRace;
    uint8_t m_nSubRaceIndex;
    uint8_t m_nGender;  // 0 male, 1 female
    uint8_t m_nNumClasses;
    uint8_t m_nStartingPackage;
    // Effective Strength, Dexterity, Constitution, Intelligence, Wisdom,
    // Charisma.
    uint8_t m_nCurrentAbilityScore[kNumAbilities];
    // The same before racial adjustment and effects.
    uint8_t m_nAbilityScore[kNumAbilities];
    // Added to the Dexterity modifier: the armour-capped modifier minus the
    // uncapped one, as the server sends it.
    int8_t m_nDexModifierAdjustment;
    // The total effect bonus of each ability, as the server sends it.
    int8_t m_nAbilityModifier[kNumAbilities];
    int16_t m_nBaseMaxHitPoints;
    int16_t m_nTemporaryHitPoints;
    int16_t m_nCurrentHitPoints;
    int16_t m_nMaxHitPoints;
    int16_t m_nArmourClass;
    uint8_t m_nDamageLevel;
    uint32_t m_nExperience;
    int8_t m_nFortitudeSave;
    int8_t m_nWillSave;
    int8_t m_nReflexSave;
    int32_t m_bUseMonkAttackTables;
    uint8_t m_nBaseAttackBonus;
    // Owned; never null.
    CCombatInformation* m_pCombatInformation;
    int32_t m_bCombatInformationReceived;
    CResRef m_cPortrait;
    uint16_t m_nGoodEvil;  // 0 evil to 100 good
    CQelString m_sTag;
    // Base rank plus key-ability modifier, and the ranks bought.
    int8_t m_nTotalSkillRank[kMaxSkills];
    int8_t m_nSkillRank[kMaxSkills];
    CQelString m_sDescription;
    int32_t m_nAge;
    uint8_t m_nAbilityPointsLeft;
    uint16_t m_nSkillPoints;
    std::vector<uint16_t> m_lstFeats;
    std::vector<uint16_t> m_lstBonusFeats;
    std::vector<CFeatUseListEntry> m_lstFeatUses;
    // The class slots: class (255 none), level, level-0 known powers and
    // powers per day left.
    uint8_t m_nClass[kNumClassSlots];
    uint8_t m_nClassLevel[kNumClassSlots];
    std::vector<uint32_t> m_lstKnownSpells[kNumClassSlots];
    uint8_t m_nSpellsPerDayLeft[kNumClassSlots];
    CQelString m_sDeity;
    uint16_t m_nPortraitId;
    int16_t m_nMaxPsiPoints;
    int16_t m_nBasePsiPoints;
    int16_t m_nCurrentPsiPoints;
    int16_t m_nTemporaryPsiPoints;  // the Psi-point bonus
    // The item templates the character file lists, in order.
    std::vector<CResRef> m_lstStartingItems;
    // Not owned; null for a record of no creature.
    CQVCCreature* m_pOwner;

protected:
    // The class count, at most the two slots.
    int UsedSlots() const;
};
