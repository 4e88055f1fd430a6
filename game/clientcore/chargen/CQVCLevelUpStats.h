#pragma once
#include <cstdint>
#include <vector>

#include "CQVCCreatureStats.h"
#include "CResRef.h"

class CQVSpell;

// The working copy of a creature's statistics on which character
// generation and level-up are done, with the rules of what the player may
// choose: ability scores and their derived values, skill points and the
// price and ceiling of a rank, and the feats of a level. A refused choice
// answers 0 and changes nothing. Game thread only.
class CQVCLevelUpStats : public CQVCCreatureStats {
public:
    // Ability points 30, no skill points, every base ability 8 with the
    // race's adjustments, the saves and the combat summary from them.
    explicit CQVCLevelUpStats(CQVCCreature* owner = nullptr);
    // The plain statistics' defaults: a world creature's record, which the
    // level-up screens edit in place.
    struct PlainDefaults {};
    CQVCLevelUpStats(CQVCCreature* owner, PlainDefaults) : CQVCCreatureStats(owner) {}

    // ---- Abilities and derived values ----
    void SetSTRBase(uint8_t score);
    // keepArmour 0: armour class 10 + the new Dexterity modifier; else the
    // old modifier is taken off and the new one added.
    void SetDEXBase(uint8_t score, int keepArmour);
    // At total level 1 without experience the hit points become the
    // Constitution modifier plus the base hit points, at least 1.
    void SetCONBase(uint8_t score);
    void SetINTBase(uint8_t score);
    void SetWISBase(uint8_t score);
    void SetCHABase(uint8_t score);
    // The used slots' class save bonuses plus the Dexterity (with the
    // armour adjustment), Constitution or Wisdom modifier.
    void SetReflexSavingThrow();
    void SetFortSavingThrow();
    void SetWillSavingThrow();
    // The used slots' class attack bonuses.
    uint8_t GetBaseAttackBonus() const;
    // As the base class, then the saves and the combat summary.
    void SetClass(uint8_t slot, uint8_t classId);
    void SetClassLevel(uint8_t slot, uint8_t level);

    // ---- Skills ----
    // Adds the skill points of the current level (set at total level 1).
    void AddSkillPointsPerLevel();
    // 1 class skill, 2 cross-class, 0 unusable; negated for a refund (raise
    // 0).
    int GetSkillPointCostForSkillRank(uint8_t skill, int raise) const;
    // Buys one rank: 1, or 0 when refused.
    int IncreaseSkillRank(uint8_t skill);
    // Sells one rank unless the base rank is at the floor.
    void DecreaseSkillRank(uint8_t skill, int8_t floor);
    // The base rank and the total rank (0 for a skill needing training
    // without ranks, else rank + key modifier); past the skill count
    // nothing.
    void SetSkillRankBase(uint8_t skill, int8_t rank);

    // ---- Feats ----
    // chosen: the feats picked so far in this step; may be null.
    // The normal and bonus feat choices of the current class level.
    void CalcNumberFeats(uint8_t& normal, uint8_t& bonus) const;
    // The feat exists and the creature meets its class grant level, power
    // level, character level, attack bonus, base scores, prerequisite feats
    // and required skill.
    int FeatRequirementsMet(uint16_t feat, const std::vector<uint16_t>* chosen) const;
    // Both prerequisite feats where set, and one of the alternatives when
    // any is set, are acquired.
    int HasFeatPrereq(uint16_t feat, const std::vector<uint16_t>* chosen) const;
    // Not 0xFFFF and in the feat list, the bonus-feat list or chosen.
    int FeatAcquired(uint16_t feat, const std::vector<uint16_t>* chosen) const;
    // Whether the current class offers the feat as a normal or a bonus
    // choice.
    void SetNormalBonusFlags(uint16_t feat, int& normal, int& bonus) const;
    // The feat may be picked with the choices left, the picks of chosen
    // taking their slots first.
    int CanChooseFeat(uint16_t feat, uint8_t normalLeft, uint8_t bonusLeft,
                      const std::vector<uint16_t>* chosen) const;
    // Adds the feats granted automatically at this level, each once, and
    // reports each (but feats 207 and 238) in granted when given.
    void AddGrantedFeats(std::vector<uint32_t>* granted, bool player);

    // ---- Powers ----
    // The powers the current Psi class level lets the player choose.
    uint8_t ComputeNumberKnownSpellsLeft() const;
    // Adds the powers the Psi classes grant at this level to the last used
    // slot, each once, and reports each in granted when given.
    void AddGrantedPowers(std::vector<uint32_t>* granted);
    // Every master power and then every prerequisite of the power is known
    // (or chosen), and the total level reaches the power's level for the
    // current class.
    int HasSpellPrereq(uint32_t power, const std::vector<uint32_t>* chosen) const;
    // The power exists, is of user type 1 or 5, has a level for the current
    // class, is neither known nor chosen, has its prerequisites, and left
    // minus the picks made is above 0.
    int CanChooseSpell(uint32_t power, int left, const std::vector<uint32_t>* chosen) const;

    // ---- Packages (the class's recommended choices) ----
    // Buys ranks in the recommended skills while points are left; without
    // all, only skills companions can use (and for an automech those it can
    // use, or Stealth for the twin tagged "k4r4").
    void AddDefaultPackageSkills(uint8_t classId, int all);
    // Appends recommended feats the level's choices (normal and/or bonus)
    // allow; answers the choices left unfilled.
    int AddDefaultPackageFeats(uint8_t classId, std::vector<uint16_t>* chosen, int normal, int bonus);
    // Appends recommended powers of the creature's path up to the powers
    // the level lets the player choose.
    void AddDefaultPackageSpells(std::vector<uint32_t>* chosen);
    // Back to the granted baseline: no skill points or ranks, no feats or
    // powers but the granted feats, no starting items.
    void ClearPackage();

    // The class of the last used slot and its level.
    uint8_t GetCurrentClass() const;
    uint8_t GetCurrentClassLevel() const;

private:
    static const CQVSpell* PowerRecord(uint32_t power);
    int8_t RaceAdjustment(int ability) const;
    void SetAbility(int ability, uint8_t score);
    int GetSkillKindOf(uint8_t skill) const;
    // The levels of the used slots whose class is a Psi class.
    int GetPsiClassLevels() const;
    // The feat's column of the companion the tag names (-1 for no such
    // companion).
    int CompanionColumn(const char* const* tags, int count) const;
    // The skill walk of AddDefaultPackageSkills: whether a companion of the
    // creature's race may take the recommended skill.
    int PackageSkillAllowed(uint8_t skill) const;
    // Appends the feat unless held; reports a new one when asked.
    void GrantFeat(uint16_t feat, std::vector<uint32_t>* granted, bool report);
};
