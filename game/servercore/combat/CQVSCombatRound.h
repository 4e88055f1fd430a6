#pragma once
#include <cstdint>
#include <vector>

#include "CQVSCombatAttackData.h"
#include "Vector.h"

class CQVSCreature;

// A scheduled combat action of a round: when it becomes due, its animation,
// kind, target and the arguments of a power or item-power request.
struct CQVSCombatRoundAction {
    static const uint64_t kNoObject = 0x7F000000;

    int32_t m_nActionTimer = 0;  // ms of round time
    uint16_t m_nAnimation = 0;
    int32_t m_nAnimationTime = 0;  // ms
    int32_t m_nNumAttacks = 0;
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
    int32_t m_bUserRequest = 0;
};

// The clock and bookkeeping of a creature's three-second combat round: its
// attack records, pause, scheduled actions and melee pairing. Owned by its
// creature. The values here are those of a creature that has not fought
// yet; starting, scheduling and ending rounds come with the combat code.
class CQVSCombatRound {
public:
    static const uint64_t kNoObject = 0x7F000000;
    static const int kNumAttacks = 5;
    static const int32_t kRoundLength = 3000;  // ms
    static const uint8_t kActionPower = 9;
    static const uint8_t kActionCutsceneMove = 12;
    static const int kMaxScheduledActions = 4;
    static const uint8_t kActionItemPower = 10;

    explicit CQVSCombatRound(CQVSCreature* owner);
    ~CQVSCombatRound();
    CQVSCombatRound(const CQVSCombatRound&) = delete;
    CQVSCombatRound& operator=(const CQVSCombatRound&) = delete;

    // Round time runs on by the delta.
    void IncrementTimer(int32_t delta);
    // The pause runs down by the delta.
    void DecrementPauseTimer(int32_t delta);
    CQVSCombatAttackData* GetCurrentAttack();
    // The round ends: the clock stops and the bookkeeping of a round is
    // reset. The choice of a follow-up round comes with the combat code.
    void EndCombatRound(int flag);
    // Power and item-power actions (kinds 9 and 10) that are due; the
    // removal takes every queued one.
    int GetSpellActionPending() const;
    void RemoveSpellAction();
    // Queues the action (taking it over): position -1 behind every action
    // due no later, p >= 0 at index p (the tail when fewer are queued). With
    // four or more queued the action is deleted instead; 1 when queued.
    int AddAction(CQVSCombatRoundAction* action, int position);
    // A scripted move to the target object or the location (kind 12).
    void AddCutsceneMoveActions(uint64_t targetId, const Vector& location, int32_t value);
    // Pause and scheduling controls: unpausing clears the infinite pause; an
    // infinite pause sets the timer to ms, a finite 0 clears it, other ms
    // add to a running pause or start one. ClearAllSpecialAttacks resets the
    // attack kind of the round's remaining attacks; RemoveAllActions deletes
    // every scheduled action.
    void SetRoundPaused(int paused, uint64_t byId);
    void SetPauseTimer(int32_t ms, int infinite);
    void ClearAllSpecialAttacks();
    void RemoveAllActions();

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
    uint8_t m_nCurrentAttack;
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
};
