#pragma once
#include <cstdint>
#include <vector>

#include "CQVSCombatAttackData.h"
#include "Vector.h"

class CQVSCreature;
class CQVSItem;
class CResGFF;
struct CResStruct;

// A scheduled combat action of a round: when it becomes due, its animation,
// kind, target and the arguments of a power or item-power request.
struct CQVSCombatRoundAction {
    static const uint64_t kNoObject = 0x7F000000;

    int32_t m_nActionTimer = 0;  // ms of round time
    uint16_t m_nAnimation = 0;
    int32_t m_nAnimationTime = 0;  // ms
    int32_t m_nNumAttacks = 0;     // the stance for stance actions
    uint8_t m_nActionType = 0;
    uint64_t m_oidTarget = kNoObject;
    int32_t m_bRetargettable = 1;
    int32_t m_nInventorySlot = 0;
    uint64_t m_oidTargetRepository = kNoObject;
    int32_t m_nPowerId = 0;
    int32_t m_nPowerValues[3] = {0, 0, 0};
    int32_t m_bPowerFlag = 0;
    float m_vPowerTarget[3] = {0.0f, 0.0f, 0.0f};
    uint64_t m_oidPowerTarget = kNoObject;
    int32_t m_nPowerExtras[5] = {0, 0, 0, 0, 0};
    uint64_t m_oidItem = kNoObject;
    // An item power's active property and a further value; the value of a
    // scripted move.
    int32_t m_nPropertyIndex = 0;
    int32_t m_nThirdValue = 0;
    uint16_t m_nGroupId = 0;
    int32_t m_bUserRequest = 0;  // the equip request's flag
    // A scripted attack: its forced animation, result (4 a miss) and damage.
    int32_t m_bIsCutscene = 0;
    int32_t m_nCutsceneAnimation = 0;
    int32_t m_nCutsceneResult = 4;
    int32_t m_nCutsceneDamage = 0;
    uint16_t m_nFeat = 0;
    // Handed on to the builder that carries the action out.
    int32_t m_nGroupFlag = 0;
};

// The clock and bookkeeping of a creature's three-second combat round: its
// attack records, pause, scheduled actions and melee pairing. Owned by its
// creature; game thread only.
class CQVSCombatRound {
public:
    static const uint64_t kNoObject = 0x7F000000;
    static constexpr int kNumAttacks = 5;
    static const int32_t kRoundLength = 3000;  // ms
    static const int kMaxScheduledActions = 4;
    // A loaded round keeps at most this many scheduled actions.
    static constexpr int kMaxLoadedActions = 16;
    static const uint32_t kAttackStructId = 43758;
    static const uint32_t kSpecialAttackStructId = 56046;
    static const uint32_t kSpecialAttackIdStructId = 55982;
    static const uint32_t kScheduledActionStructId = 56042;

    // Scheduled action kinds.
    static constexpr uint8_t kActionAttack = 1;
    static constexpr uint8_t kActionPause = 3;
    static constexpr uint8_t kActionEquip = 6;
    static constexpr uint8_t kActionUnequip = 7;
    static constexpr uint8_t kActionPower = 9;
    static constexpr uint8_t kActionItemPower = 10;
    static constexpr uint8_t kActionFeatAttack = 11;
    static constexpr uint8_t kActionCutsceneMove = 12;
    static constexpr uint8_t kActionStance = 13;
    static constexpr uint8_t kActionSwitchWeapons = 14;

    explicit CQVSCombatRound(CQVSCreature* owner);
    ~CQVSCombatRound();
    CQVSCombatRound(const CQVSCombatRound&) = delete;
    CQVSCombatRound& operator=(const CQVSCombatRound&) = delete;

    // ---- Round ----
    void StartCombatRound(uint64_t target, int engaged, int master, uint16_t attackType, int cutscene);
    // With continueRound the player's creature goes on fighting and other
    // creatures run their end-of-round script.
    void EndCombatRound(int continueRound);

    // ---- Clocks ----
    void IncrementTimer(int32_t delta);
    void DecrementPauseTimer(int32_t delta);
    void SetRoundPaused(int paused, uint64_t byId);
    void SetPauseTimer(int32_t ms, int infinite);
    // Shortens the round by length ms (an action that takes round time);
    // the queued actions and the clock keep their share of the round.
    void DecrementRoundLength(int32_t length, int force);
    // 1 when an action of that length may start at that round time.
    int CheckActionLengthAtTime(uint64_t objectId, int32_t length, int32_t time);

    // ---- Scheduled actions ----
    // Queues the action (taking it over): position -1 behind every action
    // due no later, p >= 0 at index p (the tail when fewer are queued). With
    // four or more queued the action is deleted instead; 1 when queued.
    int AddAction(CQVSCombatRoundAction* action, int position);
    int GetActionPending() const;
    // Takes the due head off the queue (the caller owns it); null when none is due.
    CQVSCombatRoundAction* GetAction();
    // The action GetAction would take, left in place; null when none is due.
    const CQVSCombatRoundAction* PeekAction() const;
    // Power and item-power actions (kinds 9 and 10) that are due; the
    // removal takes every queued one.
    int GetSpellActionPending() const;
    void RemoveSpellAction();
    void RemoveAllActions();
    int RemoveLastAction();
    void UpdateAttackTargetForAllActions(uint64_t target);
    void AddAttackAction(uint64_t target, uint16_t feat, int32_t groupFlag, int32_t ignored, int32_t numAttacks);
    void AddCutsceneAttackAction(uint64_t target, int32_t animation, int32_t result, int32_t damage);
    void AddStanceAction(int32_t stance, uint64_t target, int32_t groupFlag);
    // A power request, kept whole for the casting builders.
    void AddQVSpellAction(int32_t powerId, const int32_t values[3], int32_t flag, const Vector& location,
                          uint64_t target, const int32_t extras[5], int32_t groupFlag);
    void AddQVItemSpellAction(uint64_t item, int32_t propertyIndex, int32_t value, const Vector& location,
                              uint64_t target, int32_t groupFlag);
    // A scripted move to the target object or the location (kind 12).
    void AddCutsceneMoveActions(uint64_t targetId, const Vector& location, int32_t value);
    void AddSwitchWeaponsAction();
    void AddEquipAction(uint64_t item, int32_t slot, int32_t flag, int32_t groupFlag);
    void AddUnequipAction(uint64_t item, uint64_t repository, int32_t flag);

    // ---- Attacks and weapons ----
    void CalculateOnHandAttacks(uint16_t attackType);
    void CalculateOffHandAttacks();
    uint8_t GetTotalAttacks() const { return static_cast<uint8_t>(m_nOnHandAttacks + m_nOffHandAttacks); }
    // Record n, clamped to the five records.
    CQVSCombatAttackData* GetAttack(int n);
    CQVSCombatAttackData* GetCurrentAttack() { return GetAttack(m_nCurrentAttack); }
    void ClearAllAttacks();
    void SetOffHandAttack(int flag) { m_bOffHandAttack = flag; }
    int GetOffHandAttack() const { return m_bOffHandAttack; }
    void SetBonusEffectAttacks(int32_t n) { m_nEffectAttacks = n; }
    int32_t GetActualBonusEffectAttacks() const { return m_nEffectAttacks; }
    void ClearAllSpecialAttacks();
    uint8_t GetWeaponAttackType();
    // The item that makes an attack of that type (0: the current type); null for none.
    CQVSItem* GetCurrentAttackWeapon(uint8_t type);
    int HasCreatureWeapons();

    // ---- Pairing of two melee fighters ----
    int ResolveChoreographedState(uint64_t target);
    int ResolveEngagedState(uint64_t target);
    int ResolveMasterState(uint64_t target, int engaged);

    void SetSpellCastRound(int32_t powerId, int quiet);
    void SetCurrentAction(uint8_t kind) { m_nCurrentActionKind = kind; }
    uint8_t GetCurrentAction() const { return m_nCurrentActionKind; }

    // ---- Saved form ----
    int SaveCombatRound(CResGFF* gff, CResStruct* s);
    // 0 for a round saved while not started (nothing else is read).
    int LoadCombatRound(CResGFF* gff, CResStruct* s);
    void DEBUGDumpCombatRoundToScreen(int, const char*) {}

    CQVSCombatAttackData m_pcAttackData[kNumAttacks];
    std::vector<uint16_t> m_lstSpecialAttacks;
    std::vector<uint16_t> m_lstSpecialAttackIds;
    uint16_t m_nAttackID;
    int32_t m_bRoundStarted;
    int32_t m_bSpellCastRound;
    int32_t m_bSpellCastQuiet;
    int32_t m_bCutsceneRound;
    int32_t m_nTimer;        // ms into the round
    int32_t m_nRoundLength;  // ms
    int32_t m_nOverlapAmount;
    int32_t m_nBleedTimer;
    int32_t m_bRoundPaused;
    uint64_t m_oidRoundPausedBy;
    int32_t m_nPauseTimer;  // ms of pause left
    int32_t m_bInfinitePause;
    int32_t m_nActionsStarted;
    uint8_t m_nCurrentAttack;  // 0 to 4
    int32_t m_bOffHandAttack;
    uint8_t m_nAttackGroup;
    int32_t m_bDeflectArrow;
    int32_t m_bWeaponSucks;
    int32_t m_nParryIndex;
    int32_t m_nNumAOOs;
    int32_t m_nNumCleaves;
    uint64_t m_oidNewAttackTarget;
    int32_t m_nOnHandAttacks;
    int32_t m_nOffHandAttacks;
    int32_t m_nOffHandTaken;
    int32_t m_nExtraTaken;
    int32_t m_nAdditAttacks;
    int32_t m_nEffectAttacks;
    uint8_t m_nParryActions;
    uint64_t m_oidDodgeTarget;
    std::vector<CQVSCombatRoundAction*> m_lstScheduledActions;  // owned, by action timer
    CQVSCreature* m_pBaseCreature;                              // not owned
    int32_t m_bEngaged;
    int32_t m_bMaster;
    uint64_t m_oidMaster;
    uint64_t m_oidSlave;
    CQVSCombatRoundAction* m_pCurrentAction;  // owned, may be null
    uint8_t m_nCurrentActionKindCopy;
    uint64_t m_oidRoundTarget;
    uint8_t m_nCurrentActionKind;

private:
    CQVSItem* ItemInSlot(uint32_t slot) const;
    void EndRoundOwnerTargets();
    int OwnerIsPlayer() const;
    void RunEndOfRoundScript(int continueRound, int isPlayer);
    void AutoPause(int continueRound, int isPlayer);
    CQVSCombatRoundAction* NewAction(uint8_t kind, uint64_t target, int32_t groupFlag);
};
