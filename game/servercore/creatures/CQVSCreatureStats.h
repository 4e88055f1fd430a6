#pragma once
#include <cstdint>
#include <vector>

#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"

class CCombatInformation;
class CQVClass;
class CQVCreatureStatsUpdate;
class CQVFeat;
class CQVLevelStats;
class CQVSCreature;
class CQVSObject;
class CQVSItem;
class CQVSpell;
class CGameEffect;
class CResGFF;
struct CResStruct;

// The looks a statistics read hands back: appearance row, gender,
// phenotype, head, duplicating head, backup-head flag, tail, wings and the
// skin, hair and two tattoo colours.
struct CQVSCreatureAppearanceInfo {
    uint16_t m_nAppearanceType = 0;
    uint8_t m_nGender = 0;
    uint8_t m_nPhenotype = 0;
    uint8_t m_nHead = 0;
    uint8_t m_nDuplicatingHead = 255;
    int32_t m_bUseBackupHead = 0;
    uint8_t m_nTail = 0;
    uint8_t m_nWings = 0;
    uint8_t m_nColours[4] = {0, 0, 0, 0};
};

// One class slot of a creature: known powers, powers per day and the
// class's id, level and negative levels.
struct CQVSCreatureStats_ClassInfo {
    std::vector<int32_t> m_lstKnownPowers[2];  // list 0 known powers; list 1 unused
    int16_t m_nSpare = 0;
    uint8_t m_nPowersPerDayLeft = 0;
    uint8_t m_nPowersPerDay = 0;
    uint8_t m_nClass = 255;  // 255: empty slot
    uint8_t m_nLevel = 0;
    uint8_t m_nNegativeLevels = 0;
    uint8_t m_nSpareBytes[2] = {0, 0};
    uint8_t m_nStartsAtOne = 1;
    int32_t m_nSpareInt = 0;

    // Only list 0 holds powers; a power is listed once.
    void AddKnownSpell(int list, int32_t power);
    void RemoveKnownSpell(int list, int32_t power);
};

// A feat with limited uses per day and the uses left.
struct CQVSCreatureStats_FeatUses {
    uint16_t m_nFeat = 0;
    uint8_t m_nUsesLeft = 0;
};

// The talent an AI pick found: the power or feat, the class slot that
// knows a power (254 a special ability, 255 none), the item and the index
// of its property for an item power, and a special ability's caster level.
struct CQVSCreatureStats_TalentPick {
    int32_t m_nId = -1;
    uint8_t m_nSlot = 255;
    uint64_t m_oidItem = 0x7F000000;
    int32_t m_nPropertyIndex = -1;
    uint8_t m_nCasterLevel = 255;
};

// A special ability: power id, flags (bit 0 ready) and caster level.
struct CQVSCreatureStats_SpecialAbility {
    int32_t m_nPower = 0;
    uint8_t m_nFlags = 0;
    uint8_t m_nCasterLevel = 0;
};

// The rules state of one server creature: names, race, abilities with their
// cached modifiers, up to two classes, level history, feats, skill ranks,
// armour-class parts, Psi points, alignment, appearance and movement rate.
// Owned by its creature, whose back pointer it keeps and whose fields it
// reads and writes. Armour class, attack and damage maths, persistence and
// levelling live with the combat and levelling code.
class CQVSCreatureStats {
public:
    static const uint8_t kMaxClasses = 2;

    explicit CQVSCreatureStats(CQVSCreature* owner);
    ~CQVSCreatureStats();
    CQVSCreatureStats(const CQVSCreatureStats&) = delete;
    CQVSCreatureStats& operator=(const CQVSCreatureStats&) = delete;

    // Classes and levels. Slots at or past the class count read as class
    // 255, level 0, no negative levels; writes to them are ignored.
    uint8_t GetClass(uint8_t slot) const;
    uint8_t GetClassLevel(uint8_t slot, int lessNegative) const;
    uint8_t GetClassNegativeLevels(uint8_t slot) const;
    // A player-created character reaching level 30 unlocks its achievement.
    void SetClassLevel(uint8_t slot, uint8_t level);
    // The sum of the class levels, raised for an autobalanced creature by
    // its row of the "AutoBalance" table against the player's level; at
    // most 255.
    uint8_t GetLevel(int lessNegative) const;
    // 1 when a used slot holds a Psi-using class.
    int GetIsTarn() const;
    // The level-history record at index for a player character; else null.
    CQVLevelStats* GetLevelStats(int index) const;

    // Names and identity.
    CQelString GetFullName() const;
    // Stores the tag, lower-cased, on the owner.
    void SetTag(const CQelString& tag);

    // Feats. HasFeat also sees the bonus feats; GetFeat and GetBonusFeat
    // give 0xFFFF outside their lists.
    int HasFeat(uint16_t feat) const;
    uint16_t GetFeat(int index) const;
    uint16_t GetBonusFeat(int index) const;
    // Nothing for a feat the rules do not know; a feat is listed once, with
    // one uses record when the feat has uses per day.
    void AddFeat(uint16_t feat);
    void ClearFeats();

    // Known powers.
    void AddKnownSpell(uint8_t slot, int32_t power);
    // With checkCost, 1 only when the power is known and affordable now.
    int HasSpell(int list, int32_t power, int checkCost) const;
    uint8_t GetSpellGainWithBonus(uint8_t slot, uint8_t powerLevel) const;
    // The uses per day of every Psi-using slot after an ability change.
    void AdjustSpellUsesPerDay();

    // Abilities. The effective score is base + racial adjustment + effect
    // bonus, never below 3; the modifier is floor((score - 10) / 2).
    static int8_t CalcStatModifier(uint8_t score);
    uint8_t GetSTRStat() const;
    uint8_t GetDEXStat() const;
    uint8_t GetCONStat() const;
    uint8_t GetINTStat() const;
    uint8_t GetWISStat() const;
    uint8_t GetCHAStat() const;
    int8_t GetTotalSTRBonus() const;
    int8_t GetTotalDEXBonus() const;
    int8_t GetTotalCONBonus() const;
    int8_t GetTotalINTBonus() const;
    int8_t GetTotalWISBonus() const;
    int8_t GetTotalCHABonus() const;
    // The cached modifier of the ability (0 STR, 1 DEX, 2 CON, 3 INT, 4 WIS,
    // 5 CHA) follows the score it now has; any other ability is left alone.
    void UpdateAbilityModifier(int ability);
    void SetSTRBase(uint8_t v);
    void SetDEXBase(uint8_t v);
    // With adjustHitPoints 1 the damage taken stays the same.
    void SetCONBase(uint8_t v, int adjustHitPoints = 0);
    void SetINTBase(uint8_t v);
    void SetWISBase(uint8_t v);
    void SetCHABase(uint8_t v);
    // The Dexterity modifier, capped by worn armour when armourLimited is 1
    // and at most 0 while helpless.
    int8_t GetDEXMod(int armourLimited) const;

    // Saving throws; with noEffects 0 the effect bonuses count.
    int8_t GetFortSavingThrow(int noEffects) const;
    int8_t GetWillSavingThrow(int noEffects) const;
    int8_t GetReflexSavingThrow(int noEffects) const;
    int8_t GetBaseFortSavingThrow() const;
    int8_t GetBaseWillSavingThrow() const;
    int8_t GetBaseReflexSavingThrow() const;

    // Skills: 0 for a skill outside the rules' table. With baseOnly the
    // stored rank; else rank, effects, key ability, armour penalty and feats,
    // within -127 .. 127.
    int8_t GetSkillRank(uint8_t skill, CQVSObject* versus, int baseOnly) const;
    void SetSkillRank(uint8_t skill, int8_t rank);
    // 1 when the creature may use the skill: 100 to 102 are asked as skill
    // 1; an untrained-use skill needs a class that may use it, any other a
    // base rank above 0.
    int GetCanUseSkill(uint8_t skill) const;
    // Uses of the feat left today: 0 without the feat, 100 for a feat of
    // unlimited use, else the day's uses less those spent, at most 100 (0
    // when more were spent than the day allows).
    int GetFeatRemainingUses(uint16_t feat) const;

    // Alignment, experience, movement.
    void ModifyAlignment(int delta, int noGlobal);
    // Experience never falls; with applyLevels the level history the new
    // total allows is replayed and the first level-up is announced.
    void SetExperience(uint32_t xp, int applyLevels);
    // 1 when the creature may take a level now.
    int CanLevelUp() const;
    // The experience the next level needs: the experience table's entry at
    // the total level (the last entry beyond the table); 0 without rules.
    int32_t GetExpNeededForLevelUp() const;
    // Adds experience, less 20 % for each class slot that lags 2 or more
    // levels behind the highest slot not of the favoured class (the race's,
    // else the highest slot's); the new total goes to SetExperience(total, 1).
    void AddExperience(uint32_t amount);
    // A new class slot while there are fewer than two, else the second slot
    // is replaced: it takes the class and the level. The creature's pure
    // good and evil powers follow.
    void AddClass(uint8_t classId, uint8_t level);
    // ---- Levelling (CQVSCreatureStatsLevels.cpp) ----
    // The highest total level a creature may reach: the server's "MaxLevel"
    // option (50 without a server), at most 50.
    static int GetMaxLevel();
    // The total level the experience would allow a player character; the
    // current total level for any other creature.
    int GetPotentialLevel() const;
    // Applies one level: the record's class slot gains a level (a new slot
    // for a new class), then hit points, Psi points, the ability, skill
    // ranks, unspent skill points, feats and powers; the creature is healed
    // fully and its current Psi points grow with its maximum. With
    // addToHistory the history takes the record over. 0 and nothing changed
    // when the class would be a third one.
    int LevelUp(CQVLevelStats* record, int addToHistory);
    // The exact inverse of LevelUp with the same record, which leaves the
    // history and is destroyed; equipment the creature may no longer use
    // goes back to its carried items, and the damage taken stays the same.
    void LevelDown(CQVLevelStats* record);
    // A requested level: 1 when the creature may level and the record holds
    // up (a known class or a free slot for it, an ability 0 to 5 or none,
    // rank changes within the skills' ceilings; for a player character also
    // the class's dice, the skill points and ability raise the level gives,
    // and feats and powers it may choose or is granted); the level is then
    // applied and the history owns the record. 0 leaves the record to the
    // caller and the creature unchanged.
    int ValidateLevelUp(CQVLevelStats* record);
    // The normal and bonus feats the next level of the last class slot
    // brings ("featgain"); both 0 above class level 50. The first argument
    // is not used.
    void CalcLevelUpNumberFeats(uint8_t, uint8_t& normal, uint8_t& bonus) const;
    // Whether the last class offers the feat as a normal and as a bonus feat.
    void SetNormalBonusFlags(uint16_t feat, int& isNormal, int& isBonus) const;
    // The display name of the slot's class; "" for a slot that is not used.
    CQelString GetClassString(uint8_t slot) const;
    // Ignored for a slot that is not used.
    void SetClassNegativeLevels(uint8_t slot, uint8_t count);

    // ---- Feat and power prerequisites (CQVSCreatureStatsFeats.cpp) ----
    // chosen: the feats or powers already picked in the same level-up
    // (null for none). levelUp: the creature is about to take a level.
    int CanChooseFeat(uint16_t feat, uint8_t normalLeft, uint8_t bonusLeft, const std::vector<uint16_t>* chosen,
                      int levelUp) const;
    int FeatRequirementsMet(uint16_t feat, const std::vector<uint16_t>* chosen, int levelUp) const;
    int HasFeatPrereq(const CQVFeat* feat, const std::vector<uint16_t>* chosen) const;
    // 1 when the feat (not 0xFFFF) is a normal, bonus or chosen feat.
    int FeatAcquired(uint16_t feat, const std::vector<uint16_t>* chosen) const;
    int CanChooseSpell(uint32_t power, uint8_t allowed, const std::vector<int32_t>* chosen, int levelUp) const;
    int HasSpellPrereq(const CQVSpell* power, const std::vector<int32_t>* chosen, int levelUp) const;
    // One more use spent of every uses record of the feat; callers check
    // that a use is left first.
    void DecrementFeatRemainingUses(uint16_t feat);
    // Takes the feat off the normal feat list and drops its last uses
    // record; bonus feats stay.
    void RemoveFeat(uint16_t feat);

    // ---- Known powers, Psi point costs and item powers
    // (CQVSCreatureStatsPowers.cpp) ----
    // Uses left of the slot's powers (list 0 only); 0 for an unused slot.
    uint8_t GetSpellsPerDayLeft(uint8_t slot, uint8_t list) const;
    uint16_t GetNumberKnownSpells(uint8_t slot, uint8_t list) const;
    // -1 for an unused slot, a list other than 0 or an index past the end.
    int32_t GetKnownSpell(uint8_t slot, uint8_t list, uint8_t index) const;
    // Nothing for an unknown power or an unused slot.
    void RemoveKnownSpell(uint8_t slot, uint32_t power);
    // 1 when the creature can pay the power now: its Psi point cost from
    // current plus temporary points, under Psi Body the share from the
    // points and the same share from hit points. The last two arguments
    // are not used.
    int GetSpellUsesLeft(uint32_t power, uint8_t slot, uint8_t, uint8_t) const;
    // Pays the power: temporary Psi points first, then current ones; under
    // Psi Body the hit-point share from temporary hit points first. 0 for
    // an unknown power.
    int UnReadySpell(uint32_t power);
    // The powers the slot's Psi-using class gains at its level (the next
    // one with nextLevel); 0 for other classes and unused slots.
    uint8_t ComputeNumberKnownSpellsLeft(uint8_t slot, int nextLevel) const;
    // Special abilities.
    int GetIsInSpellLikeAbilityList(uint32_t power) const;
    // The first entry of the power at that caster level whose ready flag
    // differs takes it; the number of special abilities.
    int SetSpellLikeAbilityReady(uint32_t power, uint8_t ready, uint8_t casterLevel);
    // 255 when no entry holds the power.
    uint8_t GetSpellLikeAbilityCasterLevel(uint32_t power) const;
    // 1 when an equipped item, or a carried item that cannot be equipped,
    // offers the power through a usable property.
    int GetHasPowerFromItem(int32_t power) const;
    // The same search; the item and the index of the property among its
    // active properties on the first match (1); 0 leaves both alone.
    int GetItemDetailsForPower(int32_t power, uint64_t& itemId, int& propertyIndex) const;

    // ---- Talents for the AI (CQVSCreatureStatsTalents.cpp) ----
    // Talent kinds: 0 power, 1 feat, 2 skill. A category is four 4-bit
    // fields; a requested field of 0xF fits anything, others must be equal.
    static int TalentCategoryFits(int32_t category, int32_t request);
    // 1 when the creature has the talent and can use it now.
    int GetCreatureHasTalent(int kind, int id) const;
    // Picks a usable talent of the category, at random or (best not -1)
    // among those of the highest "MaxCR"; excludeKind 0 / 1 with excludeId
    // names a power / feat not to pick (excludeKind 1 with -1: feats only).
    // 1 with the outputs filled; 0 with kind and id -1 when none fits.
    int GetCreatureTalentRandom(int category, int best, int& kind, int& id, uint8_t& slot, uint64_t& itemId,
                                int& propertyIndex, uint8_t& casterLevel, int inclusion, int excludeKind,
                                int excludeId) const;
    // The candidate searches of a pick; 1 when one was found.
    int GetCreatureTalentRandomSpecialAbility(int category, int best, CQVSCreatureStats_TalentPick& pick) const;
    int GetCreatureTalentRandomPower(int category, int best, int excludedPower,
                                     CQVSCreatureStats_TalentPick& pick) const;
    int GetCreatureTalentRandomKnownPower(uint8_t slot, int category, int best, int excludedPower,
                                          CQVSCreatureStats_TalentPick& pick) const;
    int GetCreatureTalentRandomPowerFromItem(int category, int best, CQVSCreatureStats_TalentPick& pick) const;
    int GetCreatureTalentRandomFeat(int category, int best, int excludedFeat,
                                    CQVSCreatureStats_TalentPick& pick) const;
    // 1 when the power is not the excluded one, is a usable talent, and
    // fits the category (any category while the creature is in no area).
    int CheckPowerSuitability(int power, const CQVSpell* row, int category, int, int, int, int,
                              int excludedPower) const;
    // 1 unless the "Exclusion" cell of the power (kind 0) or feat (kind 1)
    // row holds a value other than 0.
    int CheckInclusionMatch(int kind, int row, int) const;

    // ---- Automatic level-up (CQVSCreatureStatsAutoLevel.cpp) ----
    // Levels the creature up in its last class as far as its experience
    // allows, by the class's recommendations; with showFloatyText the new
    // level floats over the creature.
    void AutoLevelup(int showFloatyText);
    void SetMovementRate(int32_t rate);

    // Adds a fraction of hit points or Psi points to its accumulator and
    // returns the whole points to apply now. Hit points round down (also
    // below 0); Psi points round toward zero.
    int16_t AdjustHPAccumulatorBy(float amount);
    int16_t AdjustFPAccumulatorBy(float amount);

    // The class attack bonuses, with the autobalance share; the override
    // when one is set (CQVSCreatureStatsCombat.cpp).
    int8_t GetBaseAttackBonus(int preEpicOnly = 0) const;
    // No creature uses the monk attack tables.
    int GetUseMonkAttackTables(int /*forceUnarmed*/) const { return 0; }
    // Attacks a round: always one.
    int GetAttacksPerRound() const { return 1; }

    // ---- Armour class and attack modifiers (CQVSCreatureStatsCombat.cpp) ----
    // The armour class against an attacker; its terms go into the
    // attacker's current attack record. A null attacker gives the general
    // value: seen, no versus effects, nothing recorded.
    int16_t GetArmorClassVersus(CQVSCreature* attacker, int touch);
    // The attack modifier of the owner's current attack against the target
    // (may be null); its terms go into that attack record.
    int GetAttackModifierVersus(CQVSCreature* target);
    int GetTotalACFeatMod() const;
    int ResolveSpecialAttackAttackBonus(CQVSCreature* target);
    // The lowest roll that threatens (21 without owner) and the multiplier.
    int GetCriticalHitRoll(int offHand);
    int GetCriticalHitMultiplier(int offHand);
    int GetWeaponFinesse(CQVSItem* weapon) const;
    int GetWeaponFocus(CQVSItem* weapon) const;
    int GetWeaponSpecialization(CQVSItem* weapon) const;
    // Summary values of the character sheet.
    int GetMeleeAttackBonus(int offHand, int withBase, int noTwoWeapon, int mainSlot);
    int GetRangedAttackBonus(int offHand, int withBase, int flag);

    // ---- Damage (CQVSCreatureStatsDamage.cpp) ----
    // The damage of the owner's current attack on the target (may be null);
    // at least 0. maximize takes every weapon die at its top.
    int16_t GetDamageRoll(CQVSObject* target, int offHand, int critical, int sneakAttack, int maximize,
                          int recordBase);
    // The mode, feat, fury and special-attack bonus; the Strength and
    // specialization parts are only recorded.
    int8_t GetDamageBonus(CQVSCreature* target, int offHand);
    int GetUnarmedDamageRoll(CQVSObject* target);
    int GetMeleeDamageBonus(int offHand);
    int GetRangedDamageBonus();
    // The weighting of a rolled amount between the player and the game's
    // creatures, and the autobalance dice factor.
    int WeightDamage(CQVSObject* target, int roll, int maximum) const;
    int GetDamageDiceFactor() const;
    // Rebuilds the combat summary the character sheet shows.
    void UpdateCombatInformation();
    // Stores the character-sheet values of every set bit into the record
    // (CQVSCreatureStatsUpdate.cpp).
    void UpdateLastStatsObject(uint32_t flags, CQVCreatureStatsUpdate* update);

    // Immunities, Psi resistance, natural armour and the shown damage range
    // (CQVSCreatureStatsImmunity.cpp).
    // The alignment group of a good/evil value: 3 evil below 41, 1 neutral
    // up to 59, 2 good from 60.
    static int GetAlignmentGroup(int goodEvil);
    // 1 when an immunity effect covers the type, against the versus
    // creature's race and alignment (null: only immunities for anyone).
    int GetEffectImmunity(uint8_t type, CQVSCreature* versus);
    // 1 when an immunity of the "GameEffects" row of the effect, or of a
    // linked effect, holds; the reason is reported to both sides.
    int GetEffectLinkImmunity(CGameEffect* effect);
    // Store the bonus or penalty and rebuild the combat summary.
    void SetPsiResistance(int32_t value);
    void SetPsiResistancePenalty(int32_t value);
    // The bonus less the penalty, never below 0.
    int GetPsiResistance() const;
    // Spell failure has no rules here.
    void SetArcaneSpellFailure(uint8_t) {}
    int8_t GetACNaturalBase() const { return m_nNaturalBaseAC; }
    // The weapon's (or the bare hands') damage range the equipment screen
    // shows, each end at least 1.
    void GetTotalDamageRange(CQVSCreature* creature, CQVSItem* weapon, int& minimum, int& maximum, int offHand,
                             int withEffects);

    // The total level a creature can reach.
    static constexpr int kMaxLevel = 50;

    // ---- Persistence (CQVSCreatureStatsGFF.cpp) ----
    // Errors of ReadStatsFromGff; 0 is success.
    static const int kReadBadRace = 1524;
    static const int kReadBadPerception = 1525;
    static const int kReadNoClasses = 1526;
    static const int kReadBadClass = 1527;
    static const int kReadNoClassList = 1528;
    // The bits of a saved perception entry: seen, heard, the two-bit
    // sanctuary result and the invisible mark.
    static const uint8_t kPerceptionSeen = 0x1;
    static const uint8_t kPerceptionHeard = 0x2;
    static const int kPerceptionSanctuaryShift = 2;
    static const uint8_t kPerceptionInvisible = 0x10;
    // Known powers a class slot writes at most.
    static const size_t kMaxKnownPowersSaved = 255;
    // Reads the statistics block of a creature struct; a missing label
    // leaves its field as it is. 0, or the error code of the first value
    // that makes the record unusable (the fields read so far stay changed).
    int ReadStatsFromGff(CResGFF* gff, CResStruct* s, CQVSCreatureAppearanceInfo* appearanceOut);
    // Writes the statistics block; 1.
    int SaveStats(CResGFF* gff, CResStruct* s);
    // Classes, level history, skills, feats and special abilities; 1.
    int SaveClassInfo(CResGFF* gff, CResStruct* s);
    // The known powers of each class slot; 1.
    int ReadSpellsFromGff(CResGFF* gff, CResStruct* s);

private:
    // Levelling (CQVSCreatureStatsLevels.cpp).
    int SlotOfClass(uint8_t classId) const;  // -1 when no used slot holds it
    uint8_t LastClass() const;               // 255 without a class
    void ChangeBaseAbility(uint8_t ability, int delta);
    void ChangeSkillRanks(const CQVLevelStats* record, int sign);
    // A bit per equipment slot whose item the creature may equip now.
    uint32_t EquippableSlots() const;
    void FeatCountsAt(uint8_t classId, int classLevel, uint8_t& normal, uint8_t& bonus) const;
    // Skill points the next level in the class brings, with Intelligence
    // one higher when intelligenceRaised.
    int SkillPointsOfNextLevel(uint8_t classId, int intelligenceRaised) const;
    int HasSkillFeat(uint8_t skill) const;
    // The highest base rank after the next level.
    int SkillRankCeiling(int classSkill) const;
    // The summed levels of the Psi-using slots once the class gained a level.
    int PsiClassLevelAfter(uint8_t classId) const;
    // The feat-table companion column of the creature's tag; -1.
    int CompanionFeatColumn() const;
    int FeatBarredByTag(const CQVFeat& feat) const;
    // 1 when the level in the class grants the feat by itself.
    int FeatGrantedWithLevel(uint16_t feat, uint8_t classId, int classLevel, int psiLevel) const;
    // The powers a new class level and Psi-class level grant, added to powers.
    void LevelPowersGranted(int classLevel, int psiLevel, std::vector<int32_t>& powers) const;
    int ClassSkillForLevel(uint8_t skill, uint8_t classId) const;
    int LevelRecordFits(const CQVLevelStats* record) const;
    int LevelSkillPointsFit(const CQVLevelStats* record) const;
    int LevelFeatsChoosable(const CQVLevelStats* record) const;
    int LevelPowersChoosable(const CQVLevelStats* record) const;
    int PlayerLevelChoicesFit(const CQVLevelStats* record) const;
    void PostPlayerLevelUpEvent() const;
    // Psi costs (CQVSCreatureStatsPowers.cpp).
    int PowerPsiCost(const CQVSpell* power) const;
    // 1 under a Psi Body effect that takes a share; *share then holds it.
    int PsiBodyShare(int cost, int* share) const;
    int FindItemPower(int32_t power, uint64_t* itemId, int* propertyIndex) const;
    // The AI's test that the Psi point part of a known power is affordable:
    // under Psi Body the share must leave more than 1 hit point.
    int KnownPowerAffordable(const CQVSpell* power) const;
    // Automatic level-up (CQVSCreatureStatsAutoLevel.cpp).
    void AutoLevelSkills(CQVLevelStats* record, const CQVClass& cls);
    void AutoLevelFeats(CQVLevelStats* record, uint8_t classId, int classLevel, int psiLevel, int level);
    void AutoLevelPowers(CQVLevelStats* record, const CQVClass& cls, int classLevel, int psiLevel);
    int IsMainPlayerCharacter() const;

    int ReadClassList(CResGFF* gff, CResStruct* s);
    void ReadLevelHistory(CResGFF* gff, CResStruct* s);
    int ReadPerceptionRange(CResGFF* gff, CResStruct* s);
    void ReadCurrentPoints(CResGFF* gff, CResStruct* s);
    void ReadPerceptionList(CResGFF* gff, CResStruct* s);
    void ReadSkillsAndAbilities(CResGFF* gff, CResStruct* s);
    static void UnlockAchievement(int id);
    uint8_t FavouredClass() const;
    // The effective score of an ability: base + racial adjustment + effect
    // bonus, at least 3.
    uint8_t EffectiveScore(int ability, uint8_t base) const;
    int8_t AbilityEffectBonus(int ability) const;
    int8_t BaseSavingThrow(uint8_t (CQVClass::*bonus)(uint8_t) const) const;
    int8_t SavingThrow(int noEffects, uint8_t saveType, int modifier, int8_t base, int8_t adjustment) const;

public:

    std::vector<uint16_t> m_lstFeats;
    std::vector<CQVSCreatureStats_FeatUses> m_lstFeatUses;
    std::vector<uint16_t> m_lstBonusFeats;
    CQVSCreature* m_pBaseCreature;  // not owned
    std::vector<CQVLevelStats*> m_lstLevelStats;  // owned, index 0 = first level
    CQelLocString m_lsFirstName;
    CQelLocString m_lsLastName;
    CResRef m_cConversation;
    int32_t m_bInterruptable;
    CQelLocString m_lsDescription;
    int32_t m_nAge;
    uint8_t m_nGender;
    uint32_t m_nExperience;
    int32_t m_bIsPC;
    int32_t m_nUnused[2];
    int32_t m_nFactionId;  // -1: none
    float m_fBlindSpot;    // degrees
    float m_fChallengeRating;
    uint8_t m_nStartingPackage;
    uint8_t m_nNumMultiClasses;  // 1 or 2
    CQVSCreatureStats_ClassInfo m_ClassInfo[kMaxClasses];
    uint16_t m_nRace;
    CQelString m_sSubRace;
    uint8_t m_nSubRaceIndex;
    uint8_t m_nStrengthBase;
    int8_t m_nStrengthModifier;
    uint8_t m_nDexterityBase;
    int8_t m_nDexterityModifier;
    uint8_t m_nConstitutionBase;
    int8_t m_nConstitutionModifier;
    uint8_t m_nIntelligenceBase;
    int8_t m_nIntelligenceModifier;
    uint8_t m_nWisdomBase;
    int8_t m_nWisdomModifier;
    uint8_t m_nCharismaBase;
    int8_t m_nCharismaModifier;
    int8_t m_nNaturalBaseAC;
    int8_t m_nArmourBaseAC;
    int8_t m_nShieldBaseAC;
    // {bonus, penalty} of armour enhancement, deflection, shield, natural,
    // dodge: the largest cached bonus and penalty, for dodge their sums.
    int32_t m_nACModifiers[5][2];
    uint8_t m_nBaseAttackBonusOverride;
    int32_t m_nEnemyAttackBonus;
    int32_t m_nUnusedValues[3];  // 0, 20, 0
    uint8_t m_nUnusedByte;
    CCombatInformation* m_pCombatInformation;  // owned
    int8_t m_nFuryDamageBonus;  // -1: none
    int32_t m_nFuryLevel = 0;   // 0 none, 7, 8 or 9
    // Up to 128 each; the effective resistance is their difference, at least 0.
    int32_t m_nPsiResistance;
    int32_t m_nPsiResistancePenalty;
    int16_t m_nBasePsiPoints;       // PsiPoints
    int16_t m_nCurrentPsiPoints;    // the current pool
    int16_t m_nTemporaryPsiPoints;  // a pool of its own
    std::vector<CQVSCreatureStats_SpecialAbility> m_lstSpecialAbilities;
    // Positions of the first effect of 26 effect types in the owner's list.
    uint16_t m_nEffectPositions[26];
    uint16_t m_nAIState;
    uint16_t m_nSkillPoints;
    std::vector<int8_t> m_lstSkillRanks;  // one per skill of the rules
    int8_t m_nArmourCheckPenalty[2];
    CResRef m_cPortrait;
    int16_t m_nGoodEvil;                // 0 evil .. 100 good
    int16_t m_nBaseCompanionAlignment;  // BaseCNPCAlignment: 0..100 or -1
    uint8_t m_nColourSkin;
    uint8_t m_nColourHair;
    uint8_t m_nColourTattoo1;
    uint8_t m_nColourTattoo2;
    uint16_t m_nAppearanceType;
    uint8_t m_nPhenotype;
    uint8_t m_nAppearanceHead;
    uint8_t m_nDuplicatingHead;  // 255: none
    int32_t m_bUseBackupHead;
    uint8_t m_nTail;
    uint8_t m_nWings;
    int32_t m_nMovementRate;  // row of the creature-speed table
    float m_fRunRate;
    float m_fWalkRate;
    int8_t m_nFortSaveAdjustment;
    int8_t m_nWillSaveAdjustment;
    int8_t m_nReflexSaveAdjustment;
    CQelString m_sDeity;
    float m_fHPAccumulator;
    float m_fFPAccumulator;
};
