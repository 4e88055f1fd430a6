#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelString.h"
#include "CQVVisibleIndex.h"
#include "Vector.h"

class CGameEffect;
class CEffectIconObject;
class CItemRepository;
class CQVSItem;
class CQVItemProperty;
class CQVCCMessageData;
class CQVSCombatAttackData;
class CQVSFaction;
class CQVSForcedAction;
class CQVSSpellScriptData;
class CScriptEvent;
class CQVSObjectActionNode;
class CPathfindInformation;
class CQVCCreature;
class CQVInventory;
class CQVPartyTable;
class CQVSArea;
class CQVSCombatRound;
class CQVSCreaturePartyFollowInfo;
class CQVBaseItem;
class CResGFF;
struct CResStruct;
class CQVSCreatureStats;
struct CQVSCombatRoundAction;
struct CServerFollowSlot;
class CQVSJournal;
class CQVSPlayer;
class CQVVisibilityNode;
class CServerQelAppInternal;
class CWorldTimer;

// A whole-number multiplier of the damage creatures outside the party take
// (1: none).
extern int g_nIncreaseDamage;

// One entry of the action-queue summary the player's GUI shows.
struct CQVSActionQueueEntry {
    int16_t m_nGroupId = -1;
    int16_t m_nDisplayActionId = -1;
    int16_t m_nSpare = -1;
    int32_t m_nPowerId = -1;
    uint32_t m_nTargetLocation[3] = {0, 0, 0};  // float bits of x, y, z
    uint64_t m_oidTarget = 0x7F000000;
};

// The server creature (object type 5): every character, companion, monster
// and robot in an area. Owns its statistics, path-search state, combat
// round, equipment, carried items, party-follow state, journal, visible list
// and id lists. Runs its per-frame update at the AI level the AI master
// gives it. Game thread only.
class CQVSCreature : public CQVSObject {
public:
    static const uint8_t kObjectType = 5;
    static const int kNumScripts = 14;
    static const int kActionQueueEntries = 10;
    static const uint32_t kSummaryInterval = 300;   // ms between action-queue summaries
    static const int32_t kEndRoundInterval = 3000;  // ms between end-of-round scripts

    enum Script {
        SCRIPT_HEARTBEAT,
        SCRIPT_ON_NOTICE,
        SCRIPT_SPELL_AT,
        SCRIPT_ATTACKED,
        SCRIPT_DAMAGED,
        SCRIPT_DISTURBED,
        SCRIPT_END_ROUND,
        SCRIPT_DIALOGUE,
        SCRIPT_SPAWN,
        SCRIPT_RESTED,
        SCRIPT_DEATH,
        SCRIPT_USER_DEFINE,
        SCRIPT_ON_BLOCKED,
        SCRIPT_END_DIALOGUE
    };

    // The invalid id asks the object table for a fresh one.
    explicit CQVSCreature(uint64_t id = INVALID_OBJECT_ID, int useSecondRange = 0);
    ~CQVSCreature() override;

    CQVSCreature* AsQVSCreature() override { return this; }

    // Hands the creature's answers to the object base, the area queries and
    // the server application; called when the server starts its services.
    static void InstallServices();

    // ---- Object (CQVSCreature.cpp) ----
    void SetId(uint64_t id) override;
    void AddToArea(CQVSArea* area, float x, float y, float z, int readd, int updateSubAreas);
    void RemoveFromArea(int quiet);

    CResRef GetDialogResref() override;
    int GetDialogInterruptable() override;
    int GetGender() override;
    CQelLocString GetFirstName() override;
    CQelLocString GetLastName() override;
    int GetDead() override;
    uint32_t GetEffectSpellId() override { return m_nEffectSpellId; }
    void SetEffectSpellId(uint32_t id) override { m_nEffectSpellId = id; }
    void SetLockOrientationToObject(uint64_t id) override { m_oidLockOrientationToObject = id; }
    uint64_t GetLockOrientationToObject() override { return m_oidLockOrientationToObject; }
    CResRef GetPortrait() override;
    void SetPortrait(const CResRef& portrait) override;
    // 10000 and 10001 become the ambient animation of the ambient state, or
    // ready / combat ready; a dead creature keeps to its dead poses.
    void SetAnimation(int32_t animation) override;

    CQVCCreature* GetClientCreature();
    int GetDetectMode();
    // The inventory screen's credit transfer: gives credits to the target,
    // or with no target drops a credits item at the position. Amounts of 0
    // or less are refused; 1 when given (CQVSCreatureGold.cpp).
    virtual int TransferGold(uint64_t targetId, const Vector& position, int32_t amount);
    // Counters that credits, chemicals, components and cards become when the
    // creature takes them (CQVSCreatureCounters.cpp): a party member's are
    // the party table's. Each count stays within 0 .. 999999999; feedback 1
    // reports a change to the creature's player (148 / 149 credits, 233
    // components, 234 chemicals, the amount as integer 0).
    int32_t GetGold();
    int32_t GetComponent();
    int32_t GetChemical();
    void SetGold(int32_t value);
    void SetComponent(int32_t value);
    void SetChemical(int32_t value);
    void AddGold(int32_t amount, int feedback);
    void AddChemical(int32_t amount, int feedback);
    void AddComponent(int32_t amount, int feedback);
    // Takes at most what the creature has.
    void RemoveGold(int32_t amount, int feedback);
    // The party's count of the card's kind grows by its stack; the first
    // card also brings a card-deck item. Removing takes the same kind's count
    // down by at most the stack and answers how many went.
    void AddDorvinCard(CQVSItem* card);
    int RemoveDorvinCard(CQVSItem* card);
    // The party's card-kind index of a card variation 1 .. 23; 0 for others.
    static int CardKindIndex(int variation);
    // The creature's carried items and counts (CQVSCreatureItems.cpp):
    // with shared 1, a party member's list is the party's shared one.
    CItemRepository* GetItemRepository(int shared);
    // Takes *item from its holder (a creature, container item, placeable,
    // store or the ground) into the carried list, merging stacks; *item may
    // become the stack it joined or null. 1 when taken.
    int AcquireItem(CQVSItem** item, uint64_t fromId, uint64_t, int feedback);
    // Unequips the item, takes it out of the carried list (or of a container
    // there) and leaves it with nobody; 1 when the creature held it.
    int RemoveItem(CQVSItem* item, int, int feedback, CQVSItem** out);
    // Uses one of the item up when it is among the carried items: a stack of
    // one leaves them, the controlling player is told it was destroyed and
    // its destruction is posted; a larger stack loses one. 1 when carried.
    int UseUpCarriedItem(CQVSItem* item);
    // 1 raises the silent-move counter by one, 0 lowers it by one.
    void SetSilentMove(int on);
    // ---- Equipment (CQVSCreatureEquip.cpp) ----
    // Puts the item into the equipment slot (taking it out of another slot
    // first), its properties applied unless the slot is 0x40000 or 0x80000
    // or applyProperties is 0; the armour base, weight, combat state, the
    // module's equip event, the party's forfeit rules and the armour's
    // appearance follow. 1.
    int EquipItem(uint32_t slotBit, CQVSItem* item, int applyProperties, int loading, int instant);
    // Removes the item's properties with the slot it occupies and empties the
    // slot; 0 for an item not equipped.
    int UnequipItem(CQVSItem* item);
    // An equipped stack that lost one item: the equipped weight drops by the
    // weight of one, when the stack's weight counts in it (equipped outside
    // the second weapon set).
    void DropEquippedUnitWeight(CQVSItem* item);
    // The slot bit holding the item; 0 for none.
    uint32_t GetSlotFromItem(const CQVSItem* item) const;
    CQVSItem* GetItemInSlot(uint32_t slot) const;
    // 0 refused, 1 a free slot, 2 the slot's item is replaced, 3 both hands
    // are cleared, 4 both hands of the second set are cleared; *slot may
    // move to the hand the item goes to. Feedback goes to the creature's
    // player when checkLevel and sendFeedback are 1.
    int CanEquipItem(CQVSItem* item, uint32_t* slot, int checkLevel, int ignoreLevel, int sendFeedback);
    int CanEquipWeapon(CQVSItem* item, uint32_t* slot);
    int CanEquipWeapon2(CQVSItem* item, uint32_t* slot);
    int CanEquipMiscellaneous(CQVSItem* item, uint32_t slot, int checkLevel, int sendFeedback);
    // The use restrictions of the item's active properties: 1 allowed.
    int CheckProficiencies(CQVSItem* item);
    int CheckItemAlignmentRestrictions(CQVSItem* item);
    int CheckItemClassRestrictions(CQVSItem* item);
    int CheckItemRaceRestrictions(CQVSItem* item, int checkKind);
    int CheckItemFeatRestrictions(CQVSItem* item);
    int CheckItemGenderRestrictions(CQVSItem* item);
    int CheckItemPCRestrictions(CQVSItem* item);
    int CheckItemAttributeRestrictions(CQVSItem* item);
    // 1 when the item's base item may not go to the creature tagged "tavik".
    int RefusedToTavik(CQVSItem* item);
    // 2 (3 for the second set) when the item is the right hand's and the
    // left hand holds a weapon, which then moves over; else 1.
    int CanUnEquipWeapon2(CQVSItem* item);
    int RunEquip(uint64_t itemId, uint32_t slot, int instant);
    int RunUnequip(uint64_t itemId, uint64_t containerId, int mergeFlag, CQVSItem** itemOut, int instant,
                   int messageFlag);
    int ReplaceEquipItemActions(uint64_t itemId, uint32_t slot, int noCombatRound, int instant);
    int ReplaceUnequipItemActions(uint64_t itemId, uint64_t containerId, int noCombatRound, int instant);
    // Actions 8 and 11.
    static int AIActionEquipItem(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionUnequipItem(CQVSObject* object, CQVSObjectActionNode* node);
    // The armour base of the statistics: the worn body armour's.
    void ComputeArmourClass();
    void UpdateAppearanceForEquippedItems();
    int RangeWeaponEquipped();
    // A bit per Psi-related item type over every equipped item.
    int GetPsiItemMask();
    void SetLastInstantEquip(uint32_t slot, int flag);
    // Casts the power of the item's first cast-power property on the
    // creature at once and spends one use; in combat the instant-use
    // cool-down starts. Nothing for an unknown item.
    void InstantUseItem(uint64_t itemId);
    int GetLastInstantEquip(uint32_t slot);
    // Puts clothes on a creature whose loaded armour could not be worn.
    void ForceEquipClothing();
    // The lowest usable slot bit of the base item's slot mask; 0 for none.
    static uint32_t FindSlot(const CQVBaseItem* base);
    int32_t m_nEquippedWeight = 0;
    int32_t m_bLastInstantEquip[2] = {0, 0};  // right, left hand
    int32_t m_bArmourNotWorn = 0;
    int GetUseMonkAbilities() { return 0; }
    void SetAttemptedAttackTarget(uint64_t id) { m_oidAttemptedAttackTarget = id; }
    void UpdateAppearanceDependantInfo(int resetMovementRate);
    // A party member at 0 hit points or less.
    int IsDyingPartyMember();
    // Below a fifth of its maximum hit points, unless its appearance shows
    // no injured poses.
    int IsInjured();

    // Visible list: one node per object, kept once.
    void AddToVisibleList(uint64_t id, uint8_t flags);
    void RemoveFromVisibleList(uint64_t id);
    CQVVisibilityNode* GetVisibleListElement(uint64_t id);
    // Asks the processor to load the id's node a few objects ahead of its
    // look-up in a pass over many objects; a list not indexed is left alone.
    void PrefetchVisibleListElement(uint64_t id) const;

    // ---- Perception and visibility (CQVSCreaturePerception.cpp) ----
    // Nothing when an entry for the id exists; else a new entry.
    void AddToVisibleList(uint64_t id, int seen, int heard, int sanctuaryResult, int invisible);
    // Every entry but the creature's own goes.
    void ClearVisibleList();
    // Takes over the entries of list (null: none); the old array is dropped,
    // not its entries.
    void SetVisibilityList(CQelArrayList<CQVVisibilityNode*>* list);
    // Mode 1 the player's party only, 0 everyone, 2 everyone but the party.
    void UpdateVisibleList(int mode);
    void DoPerceptionUpdateOnCreature(CQVSCreature* other);
    // 1 when either check succeeds; both outputs 0 for a missing other or
    // one in another area.
    int DoStealthDetection(CQVSCreature* other, int spotAllowed, int* seen, int* heard, int otherInvisible);
    int DoListenDetection(CQVSCreature* other, int otherInvisible);
    int DoSpotDetection(CQVSCreature* other, int otherInvisible);
    // 1 when this creature is invisible to the observer.
    int GetInvisible(CQVSObject* observer);
    // Queued attacks and power uses aimed at the target go (every hostile
    // one with a null target).
    void ClearHostileActionsVersus(CQVSObject* target);
    // The saving throw every save goes through (kind 1 Fortitude, 2 Reflex,
    // 3 Will; others fail): 0 failed, 1 saved, 2 immune
    // (CQVSCreatureSavingThrows.cpp).
    virtual int SavingThrowRoll(uint8_t saveKind, uint16_t dc, uint8_t versusKind, uint64_t versusId,
                                int flag1, int flag2, int deferFeedback);
    // Queue the appear (52) and disappear (53) actions as groups of their
    // own that may not be interrupted; the disappear also posts the removal
    // (removeOnly) or destruction 2000 ms on. 0 while not commandable.
    int AddAppearActions();
    int AddDisappearActions(int removeOnly);

    // ---- Queries and small services (CQVSCreatureQueries.cpp) ----
    int ValidNearestObjectType(CGameObject* object, int* hostile);
    void GetNearestObjects(float hostileRange, float otherRange, CQelArrayList<uint64_t>& ahead,
                           CQelArrayList<uint64_t>& around);
    // The nearest visible enemy; the invalid id for none.
    uint64_t GetNearestEnemy(float range, uint64_t exclude, uint64_t reference);
    void Rest(int unused);
    // The caller owns the array, not the effects.
    CQelArrayList<CGameEffect*>* GetFilteredEffectList(uint8_t kind);
    void PacifyCreature(uint64_t id);
    void PacifyCreature();
    void CancelCombat(int endRound);
    void AutoCloseGUIPanels(int unused);
    CResRef GetPortraitBasedOnAlignment();
    void SetPortraitId(uint16_t id) override;
    int GetUserActionsPending();
    void UnsummonMyself();
    void SetInvitedToParty(int flag);
    void SetIsPuppet(int flag);
    void OnEndDialog(CQVSObject* speaker);
    int IsPartyVisible();
    void DumpToLog() {}

    // ---- Activities and AI state (CQVSCreatureActivities.cpp) ----
    void SetActivity(int bits, int on, int arg);
    void ClearActivities(int bits);
    void ActivityManager(uint32_t kind);
    int GetActivity(int bits) const { return (m_nActivityFlags & bits) != 0; }
    void ComputeAIState();
    void ComputeAIStateOnAction(int actionType, uint64_t target);
    void ActionManager(uint32_t kind);
    // In or out of combat; out of combat resets the fighting state.
    void SetCombatState(int state, uint8_t kind, int hold);
    // Stealth and detect modes of the activities; the perception rules that
    // read them come with perception.
    void SetStealthMode(uint8_t mode, int arg);
    void SetDetectMode(uint8_t mode);

    // ---- AI update (CQVSCreatureAI.cpp) ----
    void AIUpdate() override;
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    void ResetUpdateTimes(uint32_t day, uint32_t time) override;
    void ResetHeartbeatTimer();
    void UpdateCombatRoundTimer();
    void UpdateExcitedStateTimer();
    void HandleHPRegeneration();
    void HandleFPRegeneration();
    void UpdateActionQueue();
    int16_t GetMaxPsiPoints();
    void HandleAlignmentInfluence();
    void HandleAutoBalancing();
    // The frame step of a walk a player sees, by the time since the last
    // step (resetTimer 1 only starts the clock); ACTION_COMPLETE when the
    // walk ended (CQVSCreatureWalk.cpp).
    virtual int WalkUpdateLocation_QuickWalk(int resetTimer);
    // The spawn and heartbeat scripts and the perception passes
    // (CQVSCreaturePerception.cpp); heartbeat is 1 from the AI update.
    virtual void SpawnInHeartbeatPerception(int heartbeat);
    // Steps of the update: the mine detection pass (CQVSCreatureMines.cpp),
    // the end of a combat animation and the delivery of the current attack's
    // due hit or shot (SignalDamage, CQVSCreatureDamageSignal.cpp).
    virtual void UpdateMineCheck();
    virtual int ResetCombatAnimations(int32_t elapsed);
    virtual void SignalDamage();
    // The alignment-bound powers after an alignment change: the pure-good
    // effect at alignment 100, the pure-evil one at 0, neither in between
    // (CQVSCreaturePowers.cpp).
    virtual void UpdatePureGoodEvilPowers();
    void AddPureGoodPowers();
    void RemovePureGoodPowers();
    void AddPureEvilPowers();
    void RemovePureEvilPowers();
    // 1 while the main hand holds a Glowblade.
    virtual int IsWieldingGlowblade();
    // The power of an item's active property (launcher form); -1 without one.
    virtual int32_t GetItemPowerId(uint64_t itemId, int propertyIndex);

    // ---- What the statistics ask of the creature ----
    // The net bonus of one kind (1 attack, 2 damage, 3 saves, 4 abilities,
    // 5 skills) from the effect list after the stacking rules and caps, for
    // the opponent versus (for damage, an item: only its own effects). The
    // dice spread (maximized damage) and the net of the general damage slot
    // go to the optional outputs (CQVSCreatureEffectBonus.cpp).
    virtual int GetTotalEffectBonus(uint8_t kind, CQVSObject* versus, int* diceSpread, int elementalOnly,
                                    int maximize, uint8_t saveType, uint8_t saveVersus, uint8_t skill,
                                    uint8_t ability, int offHand, int* powerPart);
    // The damage flags of the current attack's weapon, 1 (bludgeoning)
    // without one; the attack effect total against the target as the damage
    // power that reduction is tested against.
    uint16_t GetDamageFlags();
    // The item's weapon size less the creature's size: -2 to 1, else -10.
    int GetRelativeWeaponSize(CQVSItem* item);
    uint8_t CalculateDamagePower(CQVSObject* target);
    // 1 while helpless (CQVSCreatureCombat.cpp).
    virtual int IsDebilitated(int orMeditating);
    // 1 while blind: blindness, or darkness without ultravision.
    virtual int GetBlind();
    // 1 with the Dexterity cap of the worn armour in cap; 0 without armour
    // (until equipment is written).
    virtual int GetArmourDexterityCap(int* /*cap*/) { return 0; }

    // ---- Hit points, damage, death experience, disease and poison (CQVSCreatureHitPoints.cpp) ----
    // withFeats adds the feats' per-level hit points.
    int16_t GetMaxHitPoints(int withFeats) override;
    using CQVSObject::DoDamage;
    // Scales the damage by difficulty, takes it off temporary hit points
    // first and deals the rest; noFloaty 1 shows no number over the player.
    void DoDamage(int32_t amount, int noFloaty);
    // The armour class of the character sheet.
    int16_t GetArmorClass();
    int HasEffect(int type);
    // The experience a kill of this creature is worth, and its award to the
    // party when the creature dies (m_oidDeathExperienceKiller named).
    float CalculateDeathExperience();
    void ApplyDeathExperience();
    // Adds the creature's share of party experience.
    virtual void ReceiveExperience(int amount);
    // The day's check of a disease: 1 when the save failed this time.
    int ApplyDiseasePayload(CGameEffect* disease, uint32_t day, uint32_t time);
    // One application of a poison's row; 0 without a poison table.
    int ApplyPoisonDamage(int poisonRow, CGameEffect* poison, int applyArg, float applications);
    int GetBodyBagAppearance();
    // 1 with the "MULTIPLIER" of the client's difficulty row of
    // "difficultyopt" written; 0 (left alone) without one.
    static int GetDifficultyDamageMultiplier(float* multiplier);
    // Installs the disease and poison calls of the object base.
    static void InstallHitPoints();

    // ---- On-hit effects, damage shields and damage signalling (CQVSCreatureOnHit.cpp, CQVSCreatureDamageSignal.cpp) ----
    int CalculateMaxElementalDamage(CQVSObject* target, int ignored);
    // A link of two new effects (each with integer 0 set), or of the effect
    // and a new one; created by this creature.
    CGameEffect* CreateLinkedEffect(uint16_t typeA, int32_t intA, uint16_t typeB, int32_t intB);
    CGameEffect* CreateLinkedEffect(CGameEffect* effect, uint16_t type, int32_t value);
    void ApplyOnHitSleep(CQVSObject* target, int rounds);
    void ApplyOnHitStun(CQVSObject* target, int rounds);
    void ApplyOnHitHold(CQVSObject* target, int rounds);
    void ApplyOnHitConfusion(CQVSObject* target, int rounds);
    void ApplyOnHitFear(CQVSObject* target, int rounds);
    void ApplyOnHitSlow(CQVSObject* target, int rounds);
    void ApplyOnHitAbilityDamage(CQVSObject* target, const CQVItemProperty* property);
    void ApplyOnHitPoison(CQVSObject* target, const CQVItemProperty* property);
    void ApplyOnHitSlayRacialGroup(CQVSObject* target, const CQVItemProperty* property);
    void ApplyOnHitSlayAlignmentGroup(CQVSObject* target, const CQVItemProperty* property);
    void ApplyOnHitInstantDeath(CQVSObject* target, const CQVItemProperty* property);
    void ApplyOnHitKnockdown(CQVSObject* target, const CQVItemProperty* property);
    // The damage shields of this (damaged) creature strike back at the attacker.
    void ResolveDamageShields(CQVSCreature* attacker);
    void SignalDamage(int ranged, CQVSObject* target);
    void SignalMeleeDamage(CQVSObject* target, int count);
    void SignalRangedDamage(CQVSObject* target);
    void SendAttackSummaryFeedback(CQVSObject* target);
    void SetAttackSummaryFeedbackEffectData(CQVCCMessageData* data, CQVSObject* target);
    void ResolveProjectileMissImpact(const Vector& point, uint32_t delayMs);
    void ResolveSafeProjectile(int attackIndex, uint32_t delayMs, int hit, int hand);
    // Who the death experience credits; set by the death effect.
    uint64_t m_oidDeathExperienceKiller = 0x7F000000;

    // ---- Events and action control (CQVSCreatureEvents.cpp, CQVSCreatureActionControl.cpp) ----
    // 1 when the action could be cleared and was undone; 0 for an action
    // that may not be interrupted.
    int ClearAction(CQVSObjectActionNode* node, int isHead) override;
    // Every node of the group whose clear step agrees is removed; 1 when one was.
    int CancelAction(uint16_t unused, uint16_t groupId);
    // The first queued action of the type whose clear step agrees; 1 when removed.
    int RemoveAction(uint32_t actionType);
    // Equip and unequip requests the combat round holds become actions.
    void ProcessPendingCombatActions();
    void CancelRest(int feedback);
    void SetExcitedState(uint8_t state);
    int ResolveInitiative();
    int GetPauseReadyAnimation();
    void RemoveCombatInvisibilityEffects();
    void RemoveMindTrickEffects();
    void UpdateEffectPtrs() override;
    void UpdateAttributesOnEffect(CGameEffect* effect) override;
    void RecomputeAmbientAnimationState();
    int Disguise(int appearance, CGameEffect* effect, int keepPosition, int permanent);
    int UnDisguise(CGameEffect* effect);
    int ToggleMode(uint8_t mode);
    int EvaluateLock(CQVSObject* target, int locked);
    // Action type 16.
    static int AIActionWaitForEndOfRound(CQVSObject* object, CQVSObjectActionNode* node);
    // How far the creature sees and hears; in combat, unless it is the
    // player's creature, the "Ranges" table's row 18 instead
    // (CQVSCreaturePerception.cpp).
    virtual float GetSpotCheckDistance();
    virtual float GetListenCheckDistance();
    // Posts the attack to the target as a melee-attacked event; the event
    // carries its own copy, so the attacker's record may change meanwhile.
    static void PostMeleeAttacked(uint64_t attackerId, uint64_t targetId, const CQVSCombatAttackData& attack,
                                  uint32_t delayMs = 0);
    // 1 when the creature may use the item by its restrictions, level, size
    // and proficiency; checkKind 1 is the strict race and healing test
    // (CQVSCreatureEquip.cpp).
    virtual int CanUseItem(CQVSItem* item, int checkKind, int unused);
    // Equip (action 8) and unequip (action 11) requests: refused (0) while
    // not commandable and for body armour in combat of kind 1; a queued
    // request for the same slot or item takes the new one over; in combat
    // of kind 1 the combat round schedules them. 1 when taken.
    virtual int AddEquipItemActions(uint64_t item, uint32_t slot, int toFront, int noCombatRound,
                                    uint16_t roundFlag, int instant, int noReplace, int skipEquippedTest);
    virtual int AddUnequipActions(uint64_t item, uint64_t containerId, int toFront, int noCombatRound,
                                  uint16_t unused, int instant, int messageFlag);
    // Pick the best weapon or armour the creature carries against versus and
    // queue equipping it; 1 when one is queued. The equipment rules fill
    // them in (0: nothing queued).
    virtual int EquipMostDamagingMeleeWeapon(uint64_t versus, int offHand, int retried);
    virtual int EquipMostDamagingRangedWeapon(uint64_t versus);
    virtual int EquipMostEffectiveArmor();
    // Combat mode 0 (none) to 6 and its activity bit; the stance rules add to it.
    virtual void SetCombatMode(uint8_t mode, int flag);
    // The state of the last set-state effect; 0 without one.
    int GetSetState();
    // Places the creature at the forced action's target at once (a jump to
    // the point or the object); 1 (CQVSCreatureJumps.cpp).
    virtual int ForceMoveToPoint(CQVSForcedAction* forced);
    // Installs the creature's action handlers that live here.
    static void InstallActionControl();

    // ---- Builders the player's commands call (CQVSCreaturePowers.cpp) ----
    // AddCounterSpellActions walks the creature into counter range of
    // another creature in an area and counters its powers there.
    virtual int UseFeat(uint16_t feat, uint16_t subFeat, uint64_t target, uint64_t targetArea);
    virtual int UseSkill(uint8_t skill, uint8_t subSkill, uint64_t target, const Vector& location,
                         uint64_t targetArea, uint64_t item, int propertyIndex);
    virtual int UseItem(uint64_t item, uint8_t propertyIndex, uint8_t spareByte, uint64_t target,
                        const Vector& location, uint64_t targetArea, int addToFront);
    virtual int AddCounterSpellActions(uint64_t target);
    virtual int AddCastSpellActions(uint32_t powerId, uint8_t classIndex, uint8_t levelByte,
                                    uint8_t metamagicByte, int spontaneous, const Vector& targetLocation,
                                    uint64_t target, int roundValue, int areaTarget, int addToFront,
                                    int fakeCast, int projectilePath, int attackDelivered, int featId,
                                    uint8_t innateKey, int direct);
    virtual int AddUseTalentOnObjectActions(int talentType, int talentId, uint64_t target, uint8_t classIndex,
                                            uint64_t item, int propertyIndex, uint8_t innateKey,
                                            uint8_t metamagicByte);
    virtual int AddUseTalentAtLocationActions(int talentType, int talentId, const Vector& location,
                                              uint8_t classIndex, uint64_t item, int propertyIndex,
                                              uint8_t innateKey, uint8_t metamagicByte);
    // ---- Power use (CQVSCreaturePowers.cpp) ----
    // The distance from which the creature may use a power with that range
    // letter on the target: the "Ranges" distance plus personal spaces.
    float ComputeSpellRange(char rangeLetter, uint64_t target);
    // Grenade powers thrown with a launcher worn take their launcher form.
    int32_t ConvertGrenadeSpellID(int32_t powerId);
    int CalculateSpellSaveDC(int32_t powerId);
    // Queues the combat action, at the front or the back, unless one is queued.
    void QueueCombatAction(bool front);
    // 1 when the power is paid (or was already paid for this cast).
    int DecrementSpellReadyCount(int32_t powerId, uint8_t classIndex, uint8_t levelByte, uint8_t metamagicByte,
                                 uint8_t innateKey);
    void RemoveSpellActionFromRound();
    // Action type 15: conjure, cast with the impact, catch.
    static int AIActionCastSpell(CQVSObject* object, CQVSObjectActionNode* node);
    // The power request the combat round took becomes the cast actions.
    void RunRoundSpellAction(const CQVSCombatRoundAction* action);
    void RunRoundItemSpellAction(const CQVSCombatRoundAction* action);
    // Queues the item-power action (type 46) with its approach, or hands the
    // request to the combat round when not direct.
    virtual int AddItemCastSpellActions(uint64_t item, int propertyIndex, uint8_t spareByte, uint64_t target,
                                        int areaTarget, const Vector& targetLocation, int addToFront, int direct);
    // Action type 46: wind-up, release with the impact, recovery.
    static int AIActionItemCastSpell(CQVSObject* object, CQVSObjectActionNode* node);
    // Action 50: keeps countering the target while it is in range.
    static int AIActionCounterSpell(CQVSObject* object, CQVSObjectActionNode* node);
    static void InstallPowers();

    virtual int AddPickUpItemActions(uint64_t item, uint64_t container, int flag);
    virtual int AddDropItemActions(uint64_t item, const Vector& position, int creditsFlag);
    virtual void MergeItem(CQVSItem* target, CQVSItem* source);
    virtual void SplitItem(CQVSItem* item, int count);
    // Actions 7 and 9: walk within 1.1 of the item or drop point, bend, then
    // take or drop; refusals send the cancel messages (CQVSCreatureItems.cpp).
    static int AIActionPickUpItem(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionDropItem(CQVSObject* object, CQVSObjectActionNode* node);
    // Items in the slots 1 .. 0x8000 (unless carriedOnly) and the carried
    // ones, by the filters.
    int GetItemCount(int droppableOnly, int carriedOnly, int nonPlotOnly);
    enum ItemMessage { kItemMessagePickUp, kItemMessagePickUpCancel, kItemMessageDrop, kItemMessageDropCancel };
    void SendItemMessage(int kind, uint64_t itemId);
    // Scrolls teach nothing: always 0.
    int LearnScroll(uint64_t) { return 0; }

    // ---- Feedback to the party (CQVSCreatureFeedback.cpp) ----
    void SendFeedbackMessage(int feedbackId, CQVCCMessageData* data);
    void DisplayFloatyDataToSelf(int32_t value);
    void BroadcastFloatyData(CQVCCMessageData* data);
    void BroadcastSkillData(CQVCCMessageData* data);
    void BroadcastSavingThrowData(CQVCCMessageData* data);
    void BroadcastDeathDataToParty(CQVCCMessageData* data);
    void BroadcastDamageDataToParty(CQVCCMessageData* data, int flag);
    void BroadcastAttackSummaryToParty(CQVCCMessageData* data);
    void BroadcastPoisoned(CQVCCMessageData* data);
    void BroadcastStealthDetectionData(CQVCCMessageData* data);
    void BroadcastBreakdownMessage(uint8_t minor, CQVCCMessageData* data);
    void BroadcastAttackBreakdown(CQVSObject* other, CQVCCMessageData* data);
    void BroadcastThreatBreakdown(CQVSObject* other, CQVCCMessageData* data);
    void BroadcastDefenseBreakdown(CQVSObject* other, CQVCCMessageData* data);
    void BroadcastDamageBreakdown(CQVSObject* other, CQVCCMessageData* data);
    void BroadcastEffectApplicationBreakdown(CQVSObject* other, CQVCCMessageData* data);
    void BroadcastDeflectBreakdown(CQVSObject* other, CQVCCMessageData* data);
    void BroadcastVoiceChat(int line);
    void BroadcastBattleCry();
    void StartGuiTimingBar(uint32_t duration, uint8_t kind);
    void StopGuiTimingBar();
    void BroadcastAttackOfOpportunity(CQVSObject*) {}
    void BroadcastAttackDataToParty(CQVCCMessageData*, void*) {}
    // Spreads combat state to this creature and its faction.
    void BroadcastCombatStateToParty(CQVSObject* other);
    // The creature struck the target: its party hears of the fight, it comes
    // out of hiding and remembers the weapon of the attack's kind (none
    // without an attack record).
    void StruckObject(CQVSObject* target, const CQVSCombatAttackData* attack);
    // Installs the feedback hook of the object base.
    static void InstallFeedback();

    // ---- Reach checks and movement rates (CQVSCreatureReach.cpp) ----
    // 1 with the use point and range of the object; 0 when it is missing,
    // no server object or in no area.
    int GetUseRange(uint64_t objectId, Vector* usePoint, float* range, int skipPreciseTest, int doorShortRange);
    int GetIsInUseRange(uint64_t objectId, float extraRange, int lineOfSightOption, int doorShortRange);
    float DesiredAttackRange(uint64_t targetId, int touch);
    float MaxAttackRange(uint64_t targetId, int useUseRange, int fixedRanged);
    float MaxCleaveRange(uint64_t targetId, int useUseRange, int fixedRanged);
    // Thousandths of a metre a second.
    float GetWalkRate();
    float GetRunRate();
    void SetMovementRateFactor(float factor);
    float GetMovementRateFactor(int withFeat);
    // Takes the stealth speed limit off and puts it back while it applies.
    void ComputeModifiedMovementRate();
    // 1 while a limit-movement-speed effect is on the creature.
    int GetMovementSpeedLimited();
    int HasAction(uint32_t actionType);
    CQVSObjectActionNode* GetAction(uint32_t actionType);
    // The walker's radius and height from the path-search state (0.5, 1.8 without one).
    float PersonalSpace() const;
    float WalkerHeight() const;
    static int AIActionCheckMoveToObject(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckMoveAwayFromObject(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckInterAreaPathfinding(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckMoveToPoint(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckMoveToObjectRadius(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckMoveToPointRadius(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckMoveAwayFromLocation(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCheckMoveToFollowRadius(CQVSObject* object, CQVSObjectActionNode* node);

    // ---- Move to point (CQVSCreatureMoveTo.cpp) ----
    struct MoveRequest {
        uint16_t m_nGroup = 0xFFFF;
        Vector m_vTarget;
        uint64_t m_oidArea = INVALID_OBJECT_ID;
        uint64_t m_oidTarget = INVALID_OBJECT_ID;
        int32_t m_nRun = 0;  // or-ed into the flags unmasked
        float m_fRange = 0.0f;
        float m_fTimeout = 0.0f;
        int32_t m_bClientPath = 0;
        int32_t m_nClientPathNumber = 0;
        int32_t m_nValue3Bits = 0;
        int32_t m_nValue2Bits = 0;
        int32_t m_bMoveAway = 0;
        int32_t m_bUsePoint = 0;
        Vector m_vFormationOffset;
        uint32_t m_nDeadlineDay = 0;
        uint32_t m_nDeadlineTime = 0;
        int32_t m_bStopInReach = 0;
    };
    int AddMoveToPointAction(const MoveRequest& request);
    int AddMoveToPointActionToFront(const MoveRequest& request);
    // Short forms: group, target, area, target object, run, range, timeout.
    int AddMoveToPointAction(uint16_t group, const Vector& target, uint64_t areaId, uint64_t targetId, int run,
                             float range, float timeout);
    int AddMoveToPointActionToFront(uint16_t group, const Vector& target, uint64_t areaId, uint64_t targetId,
                                    int run, float range, float timeout);
    void AddPathfindingWaitActionToFront(uint16_t group, float seconds);
    // Where a follower with that formation offset stands: the client party's
    // formation anchor plus the offset turned by the formation's orientation;
    // without an anchor, the followed object's position plus the offset.
    static Vector FormationPoint(const CQVSObject* followed, const Vector& offset);
    static int AIActionMoveToPoint(CQVSObject* object, CQVSObjectActionNode* node);
    void TerminateClientSidePath(int32_t clientPathNumber);

    // ---- Walking along a path (CQVSCreatureWalk.cpp, CQVSCreatureSubAreas.cpp) ----
    int WalkUpdateLocation();
    int WalkUpdateLocation_QuickWalk_PsiPushed();
    int WalkUpdateLocationDistance(float distance, Vector* outPosition, Vector* outDirection,
                                   CQelArrayList<uint64_t>* outCrossed);
    int WalkUpdateLocationTestDistance(const Vector& from, const Vector& to, Vector* outHitPoint,
                                       uint64_t* outHitObject);
    float ComputeTotalWalkDistance();
    // The step length for rate (mm/s) over elapsed ms; stores the factor.
    float ComputeSpeedFactor(float rate, uint32_t elapsedMs);
    int BumpFriends(CQVSCreature* other, const Vector& to, const Vector& from);
    int GetIsCreatureBumpable(CQVSCreature* other);
    int UpdateSubareasOnMoveTo(const Vector& from, const Vector& to, int useGivenCrossed,
                               CQelArrayList<uint64_t>* crossed, int checkTransitions);
    int HandleSubAreaStateChanges(CQelArrayList<uint64_t>* nowInside, CQelArrayList<uint64_t>* crossed,
                                  int checkTransitions, int postEvents);
    void UpdatePersonalSpace();
    // The client party slot of the creature, -1 without one.
    int GetPartySlot();
    int IsClientPartyLeader();
    // The server creature of client party slot 0; null without one.
    static CQVSCreature* GetClientPartyLeader();
    // The speed of the leader's client creature, metres a second.
    static float LeaderSpeed();

    // ---- Jumps, facing, forced moves and driving (CQVSCreatureJumps.cpp, CQVSCreatureDrive.cpp) ----
    static int AIActionJumpToObject(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionJumpToPoint(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionAreaWait(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionRandomWalk(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionChangeFacingObject(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionChangeFacingPoint(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionDrive(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionEncounterCreatureDestroySelf(CQVSObject* object, CQVSObjectActionNode* node);
    // Action 22: the node's five values go to the controlling player's camera.
    static int AIActionOrientCamera(CQVSObject* object, CQVSObjectActionNode* node);
    // Action 55: one round of keeping to a formation place beside an object.
    static int AIActionForceFollowObject(CQVSObject* object, CQVSObjectActionNode* node);
    // Action 58: restarts the force follow whenever its chain has ended.
    static int AIActionCheckForceFollowObject(CQVSObject* object, CQVSObjectActionNode* node);
    // A scripted move the combat round carries out, inside a combat action; 1.
    int AddCutsceneMoveActions(uint64_t targetId, int32_t value, const Vector& position);
    int UpdateSubareasOnJumpPosition(const Vector& point, uint64_t areaId, int postEvents);
    void CutWaypointPath();
    void SetLockOrientationToObject(uint64_t objectId, int force);
    int AddDriveAction(uint16_t group, const Vector& clientPosition, int32_t heading, int32_t clientPathNumber,
                       int32_t flags, int32_t repeatCount);
    int DriveUpdateLocation(int running);
    // The position a drive input claims is accepted only this far beyond
    // what the creature could have run since the last input.
    static constexpr float kDriveClaimSlack = 0.5f;

    // ---- Party following and invitations (CQVSCreatureParty*.cpp) ----
    void SetInParty(int inParty, int update);
    int LoadFollowInfo(CResGFF* gff, CResStruct* s);
    int SaveFollowInfo(CResGFF* gff, CResStruct* s);
    int GetCurrentlyFollowingLeader();
    static int AIActionPartyFollowLeader(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionFollowOwner(CQVSObject* object, CQVSObjectActionNode* node);
    int WalkUpdateLocation_QuickWalk_FollowLeader();
    // The follow step's rate in mm/s and its distance factor (0.9, 1.2, 1.5).
    float GetFollowLeaderRate(const CServerFollowSlot& slot, float* factor);
    // The follower's facing and its client creature's look after a follow
    // step from old to placed.
    void FaceAfterFollowStep(CServerFollowSlot& slot, const Vector& old, const Vector& placed);
    void SetFormation(uint64_t anchorId, int row, int slot);
    int ReplyToInvitation(int reply, uint64_t inviterId);
    int GetIsInInvitationsOffered(uint64_t id);
    int GetIsInInvitationsIgnored(uint64_t id);
    void AddToInvitationsOffered(uint64_t id);
    void AddToInvitationsIgnored(uint64_t id);
    void RemoveFromInvitationsOffered(uint64_t id);
    void CleanInvitationLists();
    int GetNumInvited();
    // Installs the movement handlers and the area's creature answers.
    static void InstallMovement();

    // ---- Combat: attack actions, stances and modes (CQVSCreatureCombat.cpp, CQVSCreatureStances.cpp) ----
    static int AIActionPhysicalAttacks(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCombat(CQVSObject* object, CQVSObjectActionNode* node);
    // After a round of the player's creature: the next attack, on a new
    // target when the old one fell.
    void CreateNewAttackActions(int retarget, int spellRound, uint64_t followUp);
    void InitializeNewAttackTarget(uint64_t target, CQVSObjectActionNode* node);
    int HasTargetBeenDetected(uint64_t target, int strict);
    void CancelAllCombatModes(int flag);
    // The appearance's model type starts with L or S (either case).
    int IsCreature();
    int IsInTotalDefense();
    // The attacker list: GetFirstAttacker rebuilds it from the objects of
    // the creature's area whose attack target is this creature (none outside
    // an area) and answers the first; GetNextAttacker the one after the last
    // answered. The invalid id when the list is empty or exhausted.
    uint64_t GetFirstAttacker();
    uint64_t GetNextAttacker();
    int IsGlowbladeEquipped();
    int ResolveMoveToPsiJump(uint64_t target, uint16_t* feat);
    // A short step in or around the target that the client's combat
    // animation asks for; 0 when the creature cannot step at all.
    virtual int DoCombatStep(int kind, int extra, uint64_t target);
    // Turns one attack of the round into results: a melee sequence or a
    // ranged volley split into timed sub-attacks (CQVSCreatureAttack.cpp).
    virtual void ResolveAttack(uint64_t target, int attacks, int animationTime, int cutscene, int forcedAnimation,
                               int forcedResult, int forcedDamage);
    void ResolveMeleeAttack(CQVSObject* target, int attacks, int animationTime, int cutscene, int forcedAnimation,
                            int forcedResult, int forcedDamage);
    void ResolveRangedAttack(CQVSObject* target, int animationTime, int cutscene, int forcedAnimation,
                             int forcedResult, int forcedDamage);
    void ResolveMeleeSpecialAttack(int index, CQVSObject* target, int* blocked);
    void ResolveRangedSpecialAttack(CQVSObject* target, int index);
    void ResolveDamage(CQVSObject* target, int cutscene, int forcedDamage);
    void ResolvePostMeleeDamage(CQVSCreature* target);
    void ResolvePostRangedDamage(CQVSObject* target);
    void ResolveRangedHit(CQVSObject* target);
    void ResolveRangedMiss(CQVSObject* target);
    int ResolveRangedMissToParry(CQVSObject* target, int hit, int hand);
    Vector ResolveProjectileMissLocation(CQVSObject* target);
    void ResolveMeleeAnimations(CQVSObject* target, int animationTime, int cutscene);
    void ResolveRangedAnimations(CQVSObject* target, int animationTime, int anyHit);
    // The rows of "WeaponDischarge" and "CombatAnimations" for an animation
    // number; missing rows and columns read as 0.
    CQelString GetWeaponDischargeRow(int animation);
    int GetWeaponDischargeShots(int animation);
    int GetWeaponHitShots(int animation);
    int GetWeaponDischargeHand(int animation, int shot);
    int GetWeaponDischargeTime(int animation, int shot);
    int GetWeaponImpactTime(int animation, int hit);
    // The attack roll against the target, the sneak-attack decision and the
    // defences against projectiles (CQVSCreatureAttackRoll.cpp).
    void ResolveAttackRoll(CQVSObject* target, int forced, int forcedResult);
    void ResolveSneakAttack(CQVSCreature* target);
    int ResolveDefensiveEffects(CQVSObject* target, int wouldHit);
    int IsProjectileParryable(CQVSObject* target, int hit, int checkShield, int* shield, int* redirect, int hand);
    // 0 against a plot object; else 1 when the most the weapon can deal to
    // versus, elemental damage included, is above 0.
    int GetIsWeaponEffective(CQVSObject* versus, int offHand);
    // What a landed hit carries beyond its damage: the weapon's on-hit
    // properties and the hit visuals join the current attack record's
    // on-hit effects (CQVSCreatureOnHit.cpp).
    virtual void ResolveOnHitEffect(CQVSObject* target);
    virtual void ResolveOnHitVisuals(CQVSObject* target);
    // Markers of the Psi effects: an assured hit, an assured deflection
    // (deflectBack: it returns the bolt) and a thrown Glowblade.
    int HasAssuredHit();
    int HasAssuredDeflection(int* deflectBack);
    int IsGlowbladeThrown();
    // 2 when the item is the right hand's and the left hand holds a weapon,
    // which then moves over; else 1 (CQVSCreatureEquip.cpp).
    virtual int CanUnEquipWeapon(CQVSItem* item);
    // feat 0 is none; a1 to a8 are the attack action's integer parameters.
    virtual int AddAttackActions(uint64_t target, uint16_t feat, int clearRound, int attackMode, int clearQueue,
                                 int addToFront, int direct, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                 int32_t a5, int32_t a6, int32_t a7, int32_t a8);
    int AddCutsceneAttackActions(uint64_t target, int32_t animation, int32_t result, int32_t damage);
    virtual int AddStanceActions(int stance, uint64_t target, int32_t value, int clearQueue, int addToFront,
                                 int direct);
    static int AIActionStanceTotalDefense(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionStanceMeditative(CQVSObject* object, CQVSObjectActionNode* node);
    int AddHealActions(uint64_t target, uint64_t item, int32_t value);
    static int AIActionHeal(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionAppear(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionDisappear(CQVSObject* object, CQVSObjectActionNode* node);
    void SurrenderToEnemies(int clearFlag);
    static int AIActionSurrenderToEnemies(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionAnimalEmpathy(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionRest(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionTaunt(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionPickPocket(CQVSObject* object, CQVSObjectActionNode* node);
    // Enters the handlers above and the combat hooks of the object base.
    static void InstallCombat();

    // ---- Mines (CQVSCreatureMines.cpp) ----
    // Queues a mine action in a new group: 25 disarm, 26 recover, 27 flag,
    // 28 examine (object: the trigger, door or placeable holding the mine)
    // or 29 set (object: the mine item; target: a door, a placeable or
    // invalid for the location). 1 when queued, 0 when refused.
    virtual int AddMineActions(uint64_t object, uint32_t actionType, uint64_t target, const Vector& location);
    // Actions 25 to 29: approach, the animation with the GUI timing bar, then
    // the demolitions check; 2 complete, 3 failed.
    static int AIActionDisarmMine(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionRecoverMine(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionFlagMine(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionExamineMine(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionSetMine(CQVSObject* object, CQVSObjectActionNode* node);
    // Feedback minor 19 to every player whose creature is of this creature's
    // faction and in its area; the caller keeps the payload.
    void BroadcastMineDetectionData(CQVCCMessageData* data);
    static void InstallMines();
    // The target an attack order names (the combat round's engaged test
    // reads it).
    uint64_t m_oidOrderedAttackTarget = 0x7F000000;
    uint64_t m_oidRecordedAttacker = 0x7F000000;  // read by the client's combat-mode update
    Vector m_vLineOfSightFailed;
    int32_t m_bLineOfSightFailed = 0;
    int32_t m_bNewAttackTarget = 0;
    int32_t m_nAttackCooldown = 0;  // ms
    int32_t m_bCombatEngaged = 0;
    int32_t m_bFeatUseBlocked = 0;
    // Where a player's creature last retried a reach of one action group,
    // and how many retries since then found it on the same spot.
    struct ReachRetry {
        Vector m_vPosition;
        uint64_t m_oidArea = INVALID_OBJECT_ID;
        uint16_t m_nGroup = 0xFFFF;
        int32_t m_nInPlace = 0;
    };
    ReachRetry m_sReachRetry;
    int32_t m_nAttackMode = 0;
    // The last attack resolved: 0 hit, 1 miss, 2 deflected.
    int32_t m_nLastAttackResult = 0;
    uint8_t m_nPendingCombatMode = 0;
    int32_t m_nStealthModeValue = 0;
    uint32_t m_nTotalDefenceDay = 0;
    uint32_t m_nTotalDefenceTime = 0;

    // ---- Server services ----
    // The running server; null without one.
    static CServerQelAppInternal* Server();
    // The story's global number of that name; 0 without it.
    static int GetGlobalNumber(const char* name);
    static CQVPartyTable* PartyTable();

    // Factions (CQVSCreatureFaction.cpp): the faction the statistics name
    // (null when it does not exist); how this creature regards another of
    // the given faction (party members regard each other 100 and stand for
    // faction 0); a change of its faction's standing toward an NPC faction.
    CQVSFaction* GetFaction();
    int GetCreatureReputation(uint64_t otherId, int otherFaction);
    void AdjustReputation(int faction, int delta);
    // The party's quest journal; null without a server.
    CQVSJournal* GetJournal();
    // The player who steers this creature; null for most creatures.
    CQVSPlayer* GetControllingPlayer();
    // Milliseconds from (sinceDay, sinceTime) to (day, time) on the
    // creature's active timer, whole days counted; 0 without a timer.
    uint32_t ElapsedMs(uint32_t day, uint32_t time, uint32_t sinceDay, uint32_t sinceTime);

    // ---- Fields ----
    // Owned records.
    CQVSCreatureStats* m_pStats;
    CPathfindInformation* m_pcPathfindInformation;
    CQVSCombatRound* m_pcCombatRound;
    CQVInventory* m_pInventory;
    CItemRepository* m_pcItemRepository;
    CQVSCreaturePartyFollowInfo* m_pPartyFollowInfo;  // null outside the party
    CQVSJournal* m_pJournal;                          // null unless loaded
    CQelArrayList<uint64_t>* m_pAttackerList;         // null until the first attacker
    int32_t m_nAttackerListPosition = 0;              // the next attacker GetNextAttacker answers
    CQelArrayList<CQVVisibilityNode*> m_lstVisibleList;
    // The index of the first node of each id in a long visible list, built
    // when a look-up needs it. It holds while the list's data and count are
    // those noted here; the creature's own changes to the list update or
    // drop it (DropVisibleIndex).
    CQVVisibleIndex m_mVisibleIndex;
    CQVVisibilityNode** m_pVisibleIndexData = nullptr;
    int m_nVisibleIndexCount = -1;
    void DropVisibleIndex() { m_nVisibleIndexCount = -1; }
    // The list position a pass over the visible list is at: a look-up of the
    // id there is answered from that node, without the index, while the
    // index shows no id listed twice. -1 outside such a pass.
    int m_nVisibleProbe = -1;
    // A list of at most kInlineVisibleIds entries: their ids, current under
    // the same condition as the index (which is then not built), so that a
    // look-up that finds no entry reads no node.
    static constexpr int kInlineVisibleIds = 8;
    uint64_t m_aVisibleIds[kInlineVisibleIds] = {};
    // Adds the node at the end of the visible list, keeping the index.
    void AppendVisibleNode(CQVVisibilityNode* node);
    CQelArrayList<uint64_t> m_lstAttachedAreaOfEffects;
    CQelArrayList<uint64_t> m_lstSubAreas;
    CQelString m_sModelType;
    CQelString m_sScripts[kNumScripts];

    // Party.
    int32_t m_bPartyMember;
    int32_t m_bPlayerControlled;
    int32_t m_bPlayerCreated;
    int32_t m_nAssignedPup;
    int32_t m_bIsPuppet;
    int32_t m_nJoiningXP;
    // Experience scripts gave the creature with a new class.
    int32_t m_nExperienceTally = 0;
    int32_t m_bInvitedToParty;
    uint32_t m_nInvitedDay;
    uint32_t m_nInvitedTime;
    uint64_t m_oidInvitingObject;

    // Combat.
    int32_t m_bCombatState;
    int32_t m_nCombatTimer;  // ms
    int32_t m_bCombatTimerHold;
    uint8_t m_nCombatKind;
    int32_t m_bInitiative;
    int32_t m_nEndRoundTimer;  // ms
    uint64_t m_oidAttemptedMoveTarget;
    uint64_t m_oidAttemptedAttackTarget;
    uint64_t m_oidAttemptedSpellTarget;
    uint64_t m_oidSpellTarget;
    uint64_t m_oidLastHostileTarget;
    uint64_t m_oidCounterSpellTarget;
    uint16_t m_nActiveModeFeat = 0;  // feat 2, 25 or 54 while toggled on; 0 none
    int32_t m_nCurrentAttackAction;
    int32_t m_nLastAttackAction;
    int32_t m_nCurrentPowerId;
    int32_t m_nLastPowerId;
    int32_t m_nCurrentCombatFeat;
    int32_t m_nLastCombatFeat;
    int32_t m_nCurrentForm;
    uint8_t m_nStance;  // 255: none
    int32_t m_nPsiPowerSuccessful;
    uint64_t m_oidHealTarget;

    // Timers.
    uint32_t m_nLastUpdateDay;
    uint32_t m_nLastUpdateTime;
    uint32_t m_nFrameDelta;  // ms of the running update
    uint32_t m_nHeartbeatDay;
    uint32_t m_nHeartbeatTime;
    uint32_t m_nPerceptionHeartbeatDay;
    uint32_t m_nPerceptionHeartbeatTime;
    uint32_t m_nHeartbeatSpread;   // ms
    uint32_t m_nPerceptionSpread;  // ms
    uint32_t m_nPerceptionRolls[2];
    uint32_t m_nExcitedStateTimer;    // ms
    uint32_t m_nInstantUseTimer;      // ms
    uint32_t m_nStealthXPCountdown;   // ms; 0xFFFFFFFF ends it at once
    uint32_t m_nLastSummaryDay;       // pause timer
    uint32_t m_nLastSummaryTime;

    // Perception.
    uint8_t m_nPerceptionDice[4];  // hide, move silently, spot, listen
    uint8_t m_nDetectMode;
    uint8_t m_nStealthMode;
    uint8_t m_nCombatMode;
    uint8_t m_nVisionFlags;  // 1 see invisible, 2 ultravision, 4 true seeing, 8 darkness, 16 blind
    int32_t m_bSilenced = 0;
    // m_nPerceptionHeartbeat* is the quick pass's time, m_nPerceptionRolls
    // the heartbeat and full-pass skip counters.
    uint32_t m_nFullPerceptionDay = 0;
    uint32_t m_nFullPerceptionTime = 0;
    int32_t m_bFullPerceptionDone = 0;
    uint32_t m_nLastRollDay = 0;
    uint32_t m_nLastRollTime = 0;
    // The sight segment of the pair being updated (DoPerceptionUpdateOnCreature),
    // which the hearing test of the same pair reuses for its way there.
    struct PairSight {
        int m_bValid = 0;
        uint64_t m_oidOther = 0;
        Vector m_vFrom;
        Vector m_vTo;
        int m_bClear = 0;
        Vector m_vHit;
        uint64_t m_oidBlocker = 0;
    };
    PairSight m_cPairSight;

    // Animation.
    uint8_t m_nAmbientAnimState;

    // AI.
    uint8_t m_nAIActionState;
    uint64_t m_oidAIActionTarget;
    uint16_t m_nAIStateMask;
    uint32_t m_nActivityFlags;
    uint32_t m_nLockedActivityFlags;

    // Appearance.
    uint16_t m_nAppearance;
    int32_t m_bIsDisguised;
    uint16_t m_nDisguiseAppearance;
    uint64_t m_oidAppearanceItems[4];
    int32_t m_bHasArms;
    int32_t m_bHasLegs;
    int32_t m_nCreatureSize;
    float m_fWeaponScale;
    float m_fPreferredAttackDistance;
    int32_t m_bDisableInjuredAnim;
    uint16_t m_nSoundSetFile;
    uint8_t m_nBodyBag;

    // Movement. m_nMovementState is the quick-walk state: -1 none, 0
    // running, 1 stopped, 2 pending, 3 following the leader, 4 pushed, 5 and
    // 6 Psi jump.
    float m_fMovementRateFactor;
    int32_t m_nMovementState;
    int32_t m_nRoomIndex;
    uint64_t m_oidPendingClientArea;
    Vector m_vPendingClientPosition;
    int32_t m_bAreaLoaded;
    float m_fHeightOffset;  // added to the ground height while pushed or Psi jumping
    int32_t m_nDriveValue;

    // Items.
    int32_t m_nComponents;
    int32_t m_nChemicals;
    int32_t m_nGold = 0;
    int32_t m_nSilentMove = 0;
    int32_t m_nLastInstantEquipSlot;
    uint64_t m_oidLastInstantEquipItem;
    float m_fGlowBladeThrowRate;

    // Per-action progress (pick-up, drop, unlock, lock, heal, mines, pick
    // pocket, door cutting, total defence).
    int32_t m_nActionProgress[9];
    CQVSActionQueueEntry m_pActionQueue[kActionQueueEntries];

    // Encounter, effects, scripts, statistics, power, misc.
    uint64_t m_oidEncounter;
    int32_t m_bRemovedFromEncounter;
    uint32_t m_nEffectSpellId;
    int32_t m_bSpawnScriptFired;
    int32_t m_nUserDefinedEventNumber;
    int32_t m_bUpdateCombatInformation;
    int32_t m_nBonusPsiPoints;
    uint64_t m_oidLockOrientationToObject;
    int32_t m_bDisarmable;
    int32_t m_bDialogReturn;
    Vector m_vDialogReturnPosition;
    Vector m_vDialogReturnOrientation;

    // Events and feedback.
    float m_fSpotRange = 0.0f;
    float m_fListenRange = 0.0f;
    uint8_t m_bDestroyPending = 0;  // destroyed; deleted at the end of the AI pass
    int32_t m_bStealthDetected = 0;
    uint64_t m_oidLastPerceived = 0x7F000000;
    uint8_t m_bPerceptionHeard = 0;
    uint8_t m_bPerceptionSeen = 0;
    uint8_t m_bPerceptionInaudible = 0;
    uint8_t m_bPerceptionVanished = 0;
    uint64_t m_oidLastSpellCaster = 0x7F000000;  // the last power cast at the creature
    int32_t m_nLastSpellCastAtId = -1;
    int32_t m_bLastSpellCastHarmful = 0;
    uint64_t m_oidLastBlocker = 0x7F000000;
    // Combat and movement records the scripts read: the door that stopped
    // the last walk, the creature about to attack this one, and the last
    // mine this creature detected.
    uint64_t m_oidBlockingDoor = 0x7F000000;
    uint64_t m_oidGoingToBeAttackedBy = 0x7F000000;
    uint64_t m_oidLastMineDetected = 0x7F000000;
    int32_t m_nLastConversationValue = 0;
    int32_t m_nLastConversationValue2 = 0;
    CQelString m_sLastSpokenText;
    Vector m_vLastSpellTargetPosition;
    uint64_t m_oidLastSpellItem = 0x7F000000;
    int32_t m_nLastSpellPsiCost = 0;
    int32_t m_bItemPower = 0;
    int32_t m_nItemCasterLevel = -1;
    int32_t m_nPowerProgress = 0;
    int32_t m_nItemPowerProgress = 0;
    int32_t m_nDoorOpening = 0;
    int32_t m_nMineProgress = 0;  // a set-mine action has turned to (or walked to) its target
    // World time of the last mine detection pass.
    uint32_t m_nLastMineCheckDay = 0;
    uint32_t m_nLastMineCheckTime = 0;
    // Set by the poison apply handler, cleared by its remove handler; the id
    // of the poison effect that set it (0 none).
    int32_t m_bPoisoned = 0;
    uint64_t m_nPoisonEffectId = 0;

    // Condition and marker state the effect handlers keep: the set-state
    // value (0 none; 14 knocked down), the walk animation the client shows,
    // the Psi markers the attack and deflection rolls read, and the effect
    // icons the in-game interface shows (owned, sorted by priority).
    uint8_t m_nCreatureState = 0;
    uint8_t m_nWalkAnimation = 0;
    int32_t m_bAssuredHit = 0;
    int32_t m_bAssuredDeflection = 0;
    int32_t m_bDeflectBack = 0;
    int32_t m_bGlowbladeThrown = 0;
    int32_t m_bBodyFuel = 0;
    CQelArrayList<CEffectIconObject*> m_lstEffectIcons;

    // Walking.
    float m_fSpeedFactor = 1.0f;
    uint32_t m_nQuickWalkDay = 0;
    uint32_t m_nQuickWalkTime = 0;
    uint32_t m_nQuickWalkElapsed = 0;
    float m_fPushTravel = 0.0f;
    int32_t m_bRunning = 0;
    int32_t m_bDriving = 0;
    float m_fDriveSpeedScale = 1.0f;
    int32_t m_bJumped = 0;
    int32_t m_nAvoidanceSide = 0;
    uint8_t m_bIgnoreCrePath = 0;
    Vector m_vTargetObjectPosition;
    // Where the last accepted drive input left the creature, and when.
    uint32_t m_nLastDriveDay = 0;
    uint32_t m_nLastDriveTime = 0;
    int32_t m_bDriveClockSet = 0;
    // Invitations: {id, day, ms} entries, made on first use.
    struct Invitation {
        uint64_t m_oid;
        uint32_t m_nDay;
        uint32_t m_nTime;
    };
    CQelArrayList<Invitation>* m_pInvitationsOffered = nullptr;
    CQelArrayList<Invitation>* m_pInvitationsIgnored = nullptr;

    // The player's server record: the area and position the creature of a
    // saved player list is to enter, and how many players' character sheets
    // show this creature.
    uint64_t m_oidDesiredArea = 0x7F000000;
    Vector m_vDesiredAreaLocation;
    int32_t m_bDesiredAreaUpdateComplete = 0;
    int32_t m_nNumCharSheetViewers = 0;

    // ---- Persistence (CQVSCreatureGFF.cpp) ----
    // Builds the creature from a "UTC " template (the fallback template
    // when it is missing); 0 when neither loads or the statistics fail.
    int LoadFromTemplate(const CResRef& name, int useItemTemplates);
    // A saved creature; 0 when the statistics cannot be read. fromSave 1
    // for a saved game.
    int LoadCreature(CResGFF* gff, CResStruct* s, int fromSave);
    // Writes the creature without changing it; 1.
    int SaveCreature(CResGFF* gff, CResStruct* s);
    void ReadScriptsFromGff(CResGFF* gff, CResStruct* s);
    void ReadItemsFromGff(CResGFF* gff, CResStruct* s, int useObjectIds, int possessorFlag, int useItemTemplates);
    void PostProcess();
    void SetAmbientAnimationState(uint8_t state);
    void LoadJournal(CResGFF* gff, CResStruct* s);
    // Hands the loaders and savers to the area, module, saves and players.
    static void InstallPersistence();
    // "BonusPsiPoints" of a saved creature without the label.
    static const int32_t kLoadedBonusPsiPoints = 7;

private:
    static std::unique_ptr<CResGFF> OpenCreatureTemplate(const CResRef& name);
    void ReadStealthMode(CResGFF* gff, CResStruct* s);
    void SaveItems(CResGFF* gff, CResStruct* s);
    void SavePerceptionList(CResGFF* gff, CResStruct* s);
    // Equipment helpers (CQVSCreatureEquip.cpp); a trial change of equipment
    // posts no event and changes no combat, party or appearance state.
    int PutOnItem(uint32_t slot, CQVSItem* item, int applyProperties, int loading, int instant, int trial);
    int TakeOffItem(CQVSItem* item, int trial);
    // UseItem without the party's forfeit rules: 0 refused, 1 used, 2 the
    // target cannot be seen (CQVSCreaturePowers.cpp).
    int UseItemProperty(uint64_t item, uint8_t propertyIndex, uint8_t spareByte, uint64_t target,
                        const Vector& location, uint64_t targetArea, int addToFront);
    int CanEquipHands(CQVSItem* item, uint32_t* slot, uint32_t right, uint32_t left, int bothResult);
    int CanUnEquipHand(CQVSItem* item, uint32_t right, uint32_t left, int moveResult);
    void PostScriptEventTo(uint64_t target, int type, int32_t integer0, uint64_t object0);
    void RecordForfeit(int32_t violation);
    void ApplyForfeitRules(uint32_t slot, CQVSItem* item);
    int ArmourAppearanceSwitch(uint8_t variation);
    void SwitchAppearanceForArmour(uint8_t variation);
    void ApplyArmourAppearance(CQVSItem* armour);
    void SendEquipCancel(uint64_t itemId, uint32_t slot);
    void SendUnequipCancel(uint64_t itemId);
    int InCombatOfKind1();
    void QueueItemAction(uint32_t type, int toFront, std::initializer_list<int32_t> values);
    CItemRepository* EquipSource(CQVSItem* item);
    void PutAway(CQVSItem* item);
    void DropAtFeet(CQVSItem* item);
    // Takes the item off into the carried items, no merging.
    void StowItem(CQVSItem* item);
    // The weapon slot an attack of the weapon attack type uses, 0 for none.
    static uint32_t WeaponSlotOf(uint8_t weaponAttackType);
    uint32_t MeleeWeaponSlot();
    int ArmourScore(CQVSItem* armour);
    CQVPartyTable* CounterParty();
    void SendCountFeedback(int feedbackId, int64_t amount);
    // A follower re-aims its walk when the leader has moved on; 0 walks on.
    int RetargetFollower(CServerFollowSlot* follow);
    static void InstallReachHandlers();
    static void InstallJumpHandlers();
    static void InstallPartyHandlers();
    static void InstallMovementServices();
    void ResetPartyFollowSlot();
    int IsSteeredLeaderInCameraMode5();
    int HasEnemyWithin(float range);
    void MoveToSafeLocation();
    uint64_t FindKey(const CQelString& tag);
    void HandleScriptEvent(uint64_t callerId, CScriptEvent* event);
    void HandleMeleeAttacked(uint64_t callerId, CQVSCombatAttackData* attack);
    void HandleSpellImpact(uint32_t kind, uint64_t callerId, CQVSSpellScriptData* data);
    void HandleFeedbackEvent(uint64_t callerId, CQVCCMessageData* data);
    void PlaceSummonedCreature(CScriptEvent* event);
    void HandleDestroy(uint32_t value);
    void RunCreatureScript(Script script);
    void PostPerceptionLoss(CQVSCreature* other, CQVVisibilityNode* node);
    // Perception helpers (CQVSCreaturePerception.cpp): the script event of
    // kind 0 to 3 about other, the running test and the awareness term.
    void PostPerceptionEvent(CQVSCreature* other, int kind);
    int IsPerceptionRunning();
    int PerceptionAwareness(CQVSCreature* other);
    void ApplyShipHoldVisual(CQVSArea* area);
    void AdjustAILevelForArea(CQVSArea* area);
    void DeleteObject(uint64_t id);
    // The ground height, room index and safe place of a party member off the
    // walkmesh (step 9 of the update).
    void UpdatePositionOnWalkmesh(CQVSArea* area);
    void UpdateStealthExperience(CQVSArea* area);
    float RegenerationValue(const char* row);
    // The player-created member of the client party, else the player's
    // creature; null without either.
    CQVSCreature* FindInfluencer();
    int CountEffectsOfType(uint16_t type);
};
