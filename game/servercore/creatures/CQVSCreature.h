#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelString.h"
#include "Vector.h"

class CGameEffect;
class CItemRepository;
class CQVCCMessageData;
class CQVSCombatAttackData;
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
class CQVSCreatureStats;
class CQVSJournal;
class CQVSPlayer;
class CQVVisibilityNode;
class CServerQelAppInternal;
class CWorldTimer;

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
    // Gives gold to the target, or with no target drops it at the position
    // (CQVSCreatureGold.cpp).
    virtual void TransferGold(uint64_t targetId, const Vector& position, uint32_t amount);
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
    // Advances a walk by the time since the last call; an action result
    // (ACTION_COMPLETE when the walk ended). ACTION_IN_PROGRESS until walking exists.
    virtual int WalkUpdateLocation_QuickWalk(int flag);
    // Steps of the update that other parts of the creature fill in: the
    // heartbeat and perception passes, the mine check, the end of a combat
    // animation and the damage of a landed hit. Nothing happens yet.
    virtual void SpawnInHeartbeatPerception(int heartbeat);
    virtual void UpdateMineCheck();
    virtual int ResetCombatAnimations(int32_t elapsed);
    virtual void SignalDamage();
    // The alignment-bound powers after an alignment change; nothing yet.
    virtual void UpdatePureGoodEvilPowers();
    // 1 while a glowblade is wielded; 0 until the equipment rules exist.
    virtual int IsWieldingGlowblade();
    // The power of an item's active property; -1 until item properties exist.
    virtual int32_t GetItemPowerId(uint64_t itemId, int propertyIndex);

    // ---- What the statistics ask of the creature ----
    // The net bonus of one kind (3 saves, 4 abilities, 5 skills, ...) from
    // the effect list; 0 until the effect totals are written.
    virtual int GetTotalEffectBonus(uint8_t /*kind*/, CQVSObject* /*versus*/, int /*diceSpread*/,
                                    int /*elementalOnly*/, int /*maximize*/, uint8_t /*saveType*/,
                                    uint8_t /*saveVersus*/, uint8_t /*skill*/, uint8_t /*ability*/,
                                    int /*offHand*/, int /*powerPart*/) {
        return 0;
    }
    // 1 while helpless; 0 until the attack rules are written.
    virtual int IsDebilitated(int /*flag*/) { return 0; }
    // 1 while blind; 0 until perception is written.
    virtual int GetBlind() { return 0; }
    // 1 with the Dexterity cap of the worn armour in cap; 0 without armour
    // (until equipment is written).
    virtual int GetArmourDexterityCap(int* /*cap*/) { return 0; }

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
    // The sight distance the faction's call to arms reaches; set with the
    // statistics and the party.
    virtual float GetSpotCheckDistance() { return m_fSpotRange; }
    // How far the creature hears; the perception ranges come with the
    // creature rules, until then 0 like the sight distance.
    virtual float GetListenCheckDistance() { return m_fListenRange; }
    // Armour class comes with the combat rules; until then every creature
    // has the unarmoured base of 10.
    int16_t GetArmorClass() { return 10; }
    // Posts the attack to the target as a melee-attacked event; the event
    // carries its own copy, so the attacker's record may change meanwhile.
    static void PostMeleeAttacked(uint64_t attackerId, uint64_t targetId, const CQVSCombatAttackData& attack);
    // Equipment builders; the equipment rules fill them in (0: nothing queued).
    virtual int AddEquipItemActions(uint64_t item, uint32_t slot, int a, int b, uint16_t group, int userRequest,
                                    int c, int d);
    virtual int AddUnequipActions(uint64_t item, uint64_t repository, int a, int b, uint16_t group, int c, int d);
    // Combat mode 0 (none) to 6 and its activity bit; the stance rules add to it.
    virtual void SetCombatMode(uint8_t mode, int flag);
    // The state of the last set-state effect; 0 without one.
    int GetSetState();
    // A forced move toward the forced action's point; the forced-move rules
    // fill it in (0: nothing moved).
    virtual int ForceMoveToPoint(CQVSForcedAction* forced);
    // Installs the creature's action handlers that live here.
    static void InstallActionControl();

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
    // Installs the feedback hook of the object base.
    static void InstallFeedback();

    // ---- Server services ----
    // The running server; null without one.
    static CServerQelAppInternal* Server();
    // The story's global number of that name; 0 without it.
    static int GetGlobalNumber(const char* name);
    static CQVPartyTable* PartyTable();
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
    CQelArrayList<CQVVisibilityNode*> m_lstVisibleList;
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
    uint8_t m_nVisionFlags;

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
    int32_t m_nMineProgress = 0;

    // The player's server record: the area and position the creature of a
    // saved player list is to enter, and how many players' character sheets
    // show this creature.
    uint64_t m_oidDesiredArea = 0x7F000000;
    Vector m_vDesiredAreaLocation;
    int32_t m_bDesiredAreaUpdateComplete = 0;
    int32_t m_nNumCharSheetViewers = 0;

private:
    void ResetPartyFollowSlot();
    int IsSteeredLeaderInCameraMode5();
    int HasEnemyWithin(float range);
    void MoveToSafeLocation();
    uint64_t FindKey(const CQelString& tag);
    void HandleScriptEvent(uint64_t callerId, CScriptEvent* event);
    void HandleMeleeAttacked(uint64_t callerId, CQVSCombatAttackData* attack);
    void HandleSpellImpact(uint32_t kind, uint64_t callerId, CQVSSpellScriptData* data);
    void HandleFeedbackEvent(uint64_t callerId, CQVCCMessageData* data);
    void HandleDestroy(uint32_t value);
    void RunCreatureScript(Script script);
    void PostPerceptionLoss(CQVSCreature* other, CQVVisibilityNode* node);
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
