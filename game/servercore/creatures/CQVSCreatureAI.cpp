// The creature's per-frame update: its timers, the effect list, the action
// queue, the position on the walkmesh, the end-of-round script,
// regeneration, the AI level, stealth experience and the action-queue
// summary; and the services run from elsewhere on the same data: Psi-point
// maximum, companion alignment from influence and automatic balancing.
#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVClass.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSAmbientSound.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVInventory.h"
#include "CQVSItem.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

using namespace CreatureConstants;

namespace {

// Takes a pointer to member, so one null check on the rules and their arrays serves whichever
// table is asked for. The result is null when the rules are not loaded, and the callers test for
// that before reading.
C2DA* RulesTable(C2DA* CTwoDimArrays::*table) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*table : nullptr;
}

// An index past the node's parameter count reads as 0, so the action queue summary can ask for a
// fixed layout without checking how many parameters a node carries.
uint32_t ParameterBits(const CQVSObjectActionNode* node, int index) {
    return index < node->m_nNumParams ? static_cast<uint32_t>(node->m_pParameter[index]) : 0;
}

// A missing parameter becomes the invalid id and not 0. The cast through uint32_t comes before the
// widening to 64 bits, so a value with its top bit set is not sign-extended into a different id.
uint64_t ParameterObject(const CQVSObjectActionNode* node, int index) {
    return index < node->m_nNumParams ? static_cast<uint32_t>(node->m_pParameter[index])
                                      : CGameObject::INVALID_OBJECT_ID;
}

void FillLocation(CQVSActionQueueEntry& entry, const CQVSObjectActionNode* node, int first) {
    for (int i = 0; i < 3; ++i) {
        entry.m_nTargetLocation[i] = ParameterBits(node, first + i);
    }
}

// The alignment factor of a class level held by the influencer.
float LevelFactor(int level) {
    // No level in the class is neutral. From level 1 the factor is 1.2, and it rises by 0.2 at
    // levels 7, 11, 15 and 19: level 10 gives 1.4, level 11 gives 1.6.
    if (level <= 0) {
        return 1.0f;
    }
    if (level <= 6) {
        return 1.2f;
    }
    if (level <= 10) {
        return 1.4f;
    }
    if (level <= 14) {
        return 1.6f;
    }
    if (level <= 18) {
        return 1.8f;
    }
    return 2.0f;
}

// Scans the class slots and uses the first one holding the class. A creature without the class
// gets the neutral 1.0, so holding the influence feat alone changes nothing.
float ClassLevelFactor(const CQVSCreatureStats* stats, uint8_t classId) {
    for (uint8_t slot = 0; slot < CQVSCreatureStats::kMaxClasses; ++slot) {
        if (stats->GetClass(slot) == classId) {
            return LevelFactor(stats->GetClassLevel(slot, 0));
        }
    }
    return 1.0f;
}

}  // namespace

// Moves the heartbeat, perception and last-update clocks to the same moment. AIUpdate measures its
// frame delta from the last-update pair, so the next frame covers the time since this call and not
// an older gap.
void CQVSCreature::ResetUpdateTimes(uint32_t day, uint32_t time) {
    m_nHeartbeatDay = day;
    m_nHeartbeatTime = time;
    m_nPerceptionHeartbeatDay = day;
    m_nPerceptionHeartbeatTime = time;
    m_nLastUpdateDay = day;
    m_nLastUpdateTime = time;
}

void CQVSCreature::ResetHeartbeatTimer() {
    WorldTime(m_idSelf, &m_nHeartbeatDay, &m_nHeartbeatTime);
}

// Ends a pause in the combat round and credits the elapsed milliseconds to the round timer. That
// part runs for dead or debilitated creatures too; they are just refused the ready animation.
// Returns 1 when the animation was set, otherwise 0.
int CQVSCreature::ResetCombatAnimations(int32_t elapsed) {
    if (m_pcCombatRound != nullptr) {
        m_pcCombatRound->m_bRoundPaused = 0;
        m_pcCombatRound->m_oidRoundPausedBy = INVALID_OBJECT_ID;
        m_pcCombatRound->m_nPauseTimer = 0;
        m_pcCombatRound->m_bInfinitePause = 0;
        m_pcCombatRound->IncrementTimer(elapsed);
        m_pcCombatRound->m_nCurrentActionKind = 0;
    }
    m_bInitiative = 0;
    if (GetDead() || IsDyingPartyMember() || !AnimationStationary(m_nAnimation) || IsDebilitated(1)) {
        return 0;
    }
    SetAnimation(GetPauseReadyAnimation());
    return 1;
}

// Order matters here. The frame delta is taken from the old last-update time before that time is
// overwritten, and the round, excited-state, instant-use, regeneration and stealth steps all read
// it from m_nFrameDelta. Actions run before the walkmesh step, so the position corrected there is
// the one they left behind.
void CQVSCreature::AIUpdate() {
    CServerAIMaster* master = AIMaster();
    if ((m_pStats->m_bIsPC || m_bPartyMember) && m_nAILevel != 4 && master != nullptr) {
        master->SetAILevel(this, 4);
    }
    SpawnInHeartbeatPerception(1);
    uint32_t day = 0;
    uint32_t time = 0;
    const uint64_t start = BeginUpdate(&day, &time);
    m_nFrameDelta = ElapsedMs(day, time, m_nLastUpdateDay, m_nLastUpdateTime);
    // The signed timers below subtract this copy. Without the cap, a delta above INT32_MAX would
    // turn negative in the cast and make them grow instead of run down.
    const int32_t delta = static_cast<int32_t>(std::min<uint32_t>(m_nFrameDelta, INT32_MAX));
    UpdateCombatRoundTimer();
    UpdateExcitedStateTimer();
    UpdateEffectList(day, time);
    RunActions(day, time, start);
    m_nLastUpdateDay = day;
    m_nLastUpdateTime = time;

    CQVSArea* area = GetArea();
    if (area != nullptr) {
        UpdatePositionOnWalkmesh(area);
        ComputeAIState();
        UpdateMineCheck();
    } else {
        ComputeAIState();
    }

    // The timer is tested before it is reduced, so combat ends on the update after it runs out.
    // With 30 ms left and 16 ms frames, two updates bring it below 1 and the third calls
    // SetCombatState. While m_bCombatTimerHold is set, the timer keeps its value.
    if (m_bCombatState) {
        if (m_nCombatKind == 1) {
            SetActivity(kActivityStealth, 0, 0);
        }
        if (m_nCombatTimer < 1) {
            SetCombatState(0, m_nCombatKind, 0);
        } else if (!m_bCombatTimerHold) {
            m_nCombatTimer -= delta;
        }
    }
    // Compared before subtracting so that a frame longer than the remaining time stops at 0 and
    // does not wrap.
    m_nInstantUseTimer = m_nInstantUseTimer > m_nFrameDelta ? m_nInstantUseTimer - m_nFrameDelta : 0;

    // The combat flag is read afresh, since the block above may just have called SetCombatState to
    // leave combat. A dead creature skips the script but its timer is still restarted, which keeps
    // the interval running.
    if (m_bCombatState) {
        if (m_nEndRoundTimer < 1) {
            if (!GetDead() && g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->RunScript(m_sScripts[SCRIPT_END_ROUND], m_idSelf, 1);
            }
            m_nEndRoundTimer = kEndRoundInterval;
        }
        m_nEndRoundTimer -= delta;
    }

    // The hit point test is separate from GetDead: a party member at zero or below does not
    // regenerate even when not counted as dead. It also means HandleHPRegeneration normally starts
    // from a living creature.
    if (!GetDead() && m_bPartyMember && GetCurrentHitPoints(0) > 0) {
        HandleHPRegeneration();
        HandleFPRegeneration();
    }

    CServerQelAppInternal* server = Server();
    // The interval is measured on the server's pause timer and not on m_nFrameDelta, so the
    // last-summary pair must hold times from that same timer. The summary is rebuilt for the
    // player-controlled creature, and at most once per interval.
    if (m_bPlayerControlled && server != nullptr && server->m_pPauseTimer != nullptr) {
        uint32_t pauseDay = 0;
        uint32_t pauseTime = 0;
        server->m_pPauseTimer->GetWorldTime(&pauseDay, &pauseTime);
        if (server->m_pPauseTimer->GetTotalMsDifference(pauseDay, pauseTime, m_nLastSummaryDay,
                                                        m_nLastSummaryTime) >= kSummaryInterval) {
            UpdateActionQueue();
            m_nLastSummaryDay = pauseDay;
            m_nLastSummaryTime = pauseTime;
        }
    }

    if (m_bUpdateCombatInformation) {
        m_pStats->UpdateCombatInformation();
        m_bUpdateCombatInformation = 0;
    }

    // Player characters and party members were already raised to level 4 at the top. Others get at
    // least 2 while fighting; afterwards a creature at exactly 2 drops to 1 if players are in the
    // area, or 0 if not. Levels above 2 are left alone.
    if (master != nullptr && !m_bPartyMember && !m_pStats->m_bIsPC) {
        if (m_bCombatState) {
            if (m_nAILevel < 2) {
                master->SetAILevel(this, 2);
            }
        } else if (m_nAILevel == 2 && area != nullptr) {
            master->SetAILevel(this, area->m_nPlayersInArea > 0 ? 1 : 0);
        }
    }

    if (area != nullptr) {
        UpdateStealthExperience(area);
    }
}

// Stores the room index, recomputes the height from the mesh, and pulls a stray companion back
// near its party position before writing the result through SetPosition.
void CQVSCreature::UpdatePositionOnWalkmesh(CQVSArea* area) {
    int triangle = -1;
    int roomIndex = -1;
    const bool onMesh = area->GetRoom(m_vPosition, &triangle, &roomIndex) != nullptr;
    m_nRoomIndex = roomIndex;
    Vector position = m_vPosition;
    position.z = area->ComputeHeight(m_vPosition, 1);
    CServerQelAppInternal* server = Server();
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const ServerCalls& calls = GetServerCalls();
    // The rescue applies to party members off the mesh, except the player's own creature, and not
    // while either dialog check reports true. Service pointers that are not set count as no dialog
    // and no party slots.
    if (!onMesh && m_bPartyMember && (server == nullptr || m_idSelf != server->GetPlayerCreatureId()) &&
        !(calls.GetGlobalDialogState != nullptr && calls.GetGlobalDialogState()) &&
        !(services.GetSecondDialogFlag != nullptr && services.GetSecondDialogFlag())) {
        const int slots = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
        for (int i = 0; i < slots && services.GetPartySlot != nullptr; ++i) {
            CServerPartySlot slot;
            if (!services.GetPartySlot(i, &slot) || slot.m_pServerCreature != this) {
                continue;
            }
            Vector safe;
            // When no safe location is found within the search, x and y stay as they were and the
            // creature is tried again on the next update.
            if (area->ComputeSafeLocation(slot.m_vPartyPosition, 5.0f, m_idSelf, 0, &safe)) {
                position = Vector(safe.x, safe.y, position.z);
            }
            break;
        }
    }
    // The offset is added to a height freshly taken from the area, so it does not build up from
    // frame to frame.
    if (m_nMovementState == 4 || m_nMovementState == 5) {
        position.z += m_fHeightOffset;
    }
    SetPosition(position, 1, 1, 0);
}

// The countdown has two special values: 0 means no loss is pending, and 0xFFFFFFFF means the loss
// is due at once. Otherwise it runs down by the frame delta: 40 ms at 16 ms a frame goes to 24,
// then 8, and the third update takes the loss. An area with stealth experience switched off
// cancels a pending loss.
void CQVSCreature::UpdateStealthExperience(CQVSArea* area) {
    if (!area->m_bStealthXPEnabled) {
        m_nStealthXPCountdown = 0;
        return;
    }
    if (m_nStealthXPCountdown == 0) {
        return;
    }
    if (m_nStealthXPCountdown != 0xFFFFFFFF && m_nStealthXPCountdown > m_nFrameDelta) {
        m_nStealthXPCountdown -= m_nFrameDelta;
        return;
    }
    const uint32_t current = area->m_nStealthXPCurrent;
    // The loss stops at zero: with 30 left and a loss of 50 the area's value becomes 0. Clearing
    // the countdown afterwards keeps the loss from being taken again next frame.
    area->SetCurrentStealthXP(current > area->m_nStealthXPLoss ? current - area->m_nStealthXPLoss : 0);
    m_nStealthXPCountdown = 0;
}

// Advances the round by the frame delta, or runs down its pause. An unpaused round just gains
// time; an infinite pause is decremented but does not expire here; a timed pause releases
// sub-attacks as they come due and, once spent, hands the leftover time back to the round.
void CQVSCreature::UpdateCombatRoundTimer() {
    CQVSCombatRound* round = m_pcCombatRound;
    CServerQelAppInternal* server = Server();
    if (round == nullptr || (server != nullptr && server->GetPauseState(2))) {
        return;
    }
    const int32_t delta = static_cast<int32_t>(std::min<uint32_t>(m_nFrameDelta, INT32_MAX));
    if (!round->m_bRoundPaused) {
        round->IncrementTimer(delta);
        return;
    }
    if (round->m_bInfinitePause) {
        round->DecrementPauseTimer(delta);
        return;
    }
    CQVSCombatAttackData* attack = round->GetCurrentAttack();
    // Widened to 64 bits so the subtraction cannot overflow. A pause of 500 ms with a 16 ms frame
    // stays in this branch with 484 left; at 10 ms it falls through to the expiry below.
    if (static_cast<int64_t>(round->m_nPauseTimer) - delta >= 1) {
        round->DecrementPauseTimer(delta);
        // At most one sub-attack is released per frame. Resolving must come before SignalDamage,
        // and removal last, since both steps work on the top entry; those still queued at expiry
        // are flushed in the loop below.
        if (attack->GetSubAttackCount() > 0 && attack->IsSubAttackReady(round->m_nPauseTimer)) {
            attack->ResolveTopSubAttackToAttack();
            SignalDamage();
            attack->RemoveTopSubAttack();
        }
        return;
    }
    // Must be computed before the loop, because ResetCombatAnimations clears m_nPauseTimer. With
    // 10 ms of pause left and a 16 ms frame, the remaining 6 ms go to the round timer and are not
    // lost.
    const int32_t overflow = delta - round->m_nPauseTimer;
    CQVSCreature* slave = nullptr;
    if (round->m_bMaster && round->m_oidSlave != INVALID_OBJECT_ID) {
        CGameObject* object = LookUp(round->m_oidSlave);
        slave = object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    // A master releases its slave in the same step, so both leave the pause together with the same
    // overflow. The slave may be null, or have no combat round, and is then skipped. The inner
    // loop relies on RemoveTopSubAttack lowering the count.
    for (CQVSCreature* creature : {this, slave}) {
        if (creature == nullptr || creature->m_pcCombatRound == nullptr) {
            continue;
        }
        CQVSCombatAttackData* data = creature->m_pcCombatRound->GetCurrentAttack();
        while (data->GetSubAttackCount() > 0) {
            data->ResolveTopSubAttackToAttack();
            creature->SignalDamage();
            data->RemoveTopSubAttack();
        }
        creature->ResetCombatAnimations(overflow);
    }
    CGameObject* targetObject = LookUp(round->m_oidRoundTarget);
    CQVSObject* target = targetObject != nullptr ? targetObject->AsQVSObject() : nullptr;
    CQVSCreature* targetCreature = target != nullptr ? target->AsQVSCreature() : nullptr;
    // Tested after the flush, because the damage just signalled may have felled the target. A
    // party member at zero hit points also ends the round, even if GetDead does not report it.
    if (target != nullptr && (target->GetDead() || (targetCreature != nullptr && targetCreature->m_bPartyMember &&
                                                    targetCreature->GetCurrentHitPoints(0) <= 0))) {
        round->EndCombatRound(1);
    }
}

// The early return on zero makes the music call happen once, on the frame in which the timer
// reaches zero, and then just for a creature with a controlling player.
void CQVSCreature::UpdateExcitedStateTimer() {
    if (m_nExcitedStateTimer == 0) {
        return;
    }
    m_nExcitedStateTimer = m_nExcitedStateTimer > m_nFrameDelta ? m_nExcitedStateTimer - m_nFrameDelta : 0;
    if (m_nExcitedStateTimer != 0 || GetControllingPlayer() == nullptr) {
        return;
    }
    CQVSArea* area = GetArea();
    if (area != nullptr && area->m_pAmbientSound != nullptr) {
        area->m_pAmbientSound->PlayBattleMusic(0);
    }
}

// A missing table, row or value reads as 0. Callers that use the result as a period therefore
// raise it to at least 0.0001 before dividing.
float CQVSCreature::RegenerationValue(const char* row) {
    float value = 0.0f;
    if (C2DA* table = RulesTable(&CTwoDimArrays::m_pRegenerationTable)) {
        if (!table->GetFLOATEntry(CQelString(row), CQelString("VALUE"), &value)) {
            value = 0.0f;
        }
    }
    return value;
}

int CQVSCreature::CountEffectsOfType(uint16_t type) {
    int count = 0;
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i]->m_nType == type) {
            ++count;
        }
    }
    return count;
}

void CQVSCreature::HandleHPRegeneration() {
    const int32_t maximum = GetMaxHitPoints(1);
    const int32_t current = GetCurrentHitPoints(1);
    CQVPartyTable* party = PartyTable();
    // A creature at or above its maximum gains nothing (regeneration never
    // lowers hit points to the maximum).
    if (current >= maximum || (party != nullptr && party->m_bDisableRegen)) {
        return;
    }
    const float period = std::max(RegenerationValue("TimePerHP"), 0.0001f);
    // Combat kind 2 counts as being out of combat for the regeneration rate, here and in
    // HandleFPRegeneration.
    float base = m_bCombatState && m_nCombatKind != 2 ? RegenerationValue("InCombatHPBase")
                                                      : RegenerationValue("OutOfCombatHPBase");
    base += m_pStats->m_nConstitutionModifier * RegenerationValue("ConModBonus");
    const uint8_t skill = m_pStats->m_nRace == kRaceAutomech ? kSkillRepair : kSkillTreatInjury;
    base += m_pStats->GetSkillRank(skill, nullptr, 1) * RegenerationValue("SkillRankBons");
    if (m_pStats->HasFeat(kFeatHitPointRegeneration)) {
        base += 0.5f;
    }
    // Doubling comes after the additions, so it covers the Constitution, skill and feat parts as
    // well. Two such effects multiply the whole base by 4.
    for (int i = CountEffectsOfType(kEffectVPRegenModifier); i > 0; --i) {
        base *= 2.0f;
    }
    // The frame delta in seconds, as a real number: a 16 ms frame counts.
    const float gain = (static_cast<float>(m_nFrameDelta) / 1000.0f) * std::max(0.0001f, 1.0f / period) * base;
    if (gain == 0.0f) {
        return;
    }
    // A frame's gain is usually a small fraction: 16 ms with a period of 6 and a base of 1.5 gives
    // 0.004. The accumulator collects these and returns the whole points to add.
    const int32_t whole = m_pStats->AdjustHPAccumulatorBy(gain);
    const int32_t fresh = std::min(current + whole, maximum);
    // A strongly negative Constitution modifier can make the gain negative; the floor of 1 keeps
    // regeneration from bringing the creature to zero.
    SetCurrentHitPoints(std::max(fresh, 1));
}

// The gain scales with the size of the pool, temporary points included, so a base of 1 refills it
// in one period. With a maximum of 40, 10 temporary points and a period of 100, a 20 ms frame
// yields 0.02 * (1 / 100 * 50) = 0.01.
void CQVSCreature::HandleFPRegeneration() {
    if (GetArea() == nullptr) {
        return;
    }
    const int32_t maximum = GetMaxPsiPoints();
    if (maximum <= 0) {
        return;
    }
    CQVSCreatureStats* stats = m_pStats;
    const int32_t cap = maximum + stats->m_nTemporaryPsiPoints;
    const int32_t rating = GetArea()->GetRoomPsiRating(m_vPosition);
    const float period = std::max(RegenerationValue("FPRegenTime"), 0.0001f);
    float base;
    if (m_bCombatState && m_nCombatKind != 2) {
        // These two forms replace the in-combat rate with a share of the out-of-combat one. The
        // defence form needs the glowblade in hand as well; without it the ordinary combat rate
        // applies.
        if (m_nCurrentForm == kFormGlowbladeDefence && IsWieldingGlowblade()) {
            base = RegenerationValue("OutOfCombatFPBase") * 0.3f;
        } else if (m_nCurrentForm == kFormFocus) {
            base = RegenerationValue("OutOfCombatFPBase") * 0.6f;
        } else {
            base = RegenerationValue("InCombatFPBase");
        }
    } else {
        base = RegenerationValue("OutOfCombatFPBase");
    }
    base += stats->m_nWisdomModifier * RegenerationValue("WisModBonus");
    if (stats->HasFeat(kFeatPsiRegeneration)) {
        base += 0.25f;
    }
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i]->m_nType == kEffectFPRegenModifier) {
            base += static_cast<float>(m_appliedEffects[i]->GetInteger(0)) / 100.0f;
        }
    }
    if (m_nCurrentForm == kFormMeditation) {
        base += 0.5f;
    }
    // The room's rating shifts the base by a percentage whose direction depends on alignment. With
    // rating 20 and base 1.0, r is 0.2: alignment 40 or less gets 0.8, 60 or more gets 1.2, and 41
    // to 59 stays at 1.0. A negative rating reverses the effect.
    const float r = static_cast<float>(rating) * base / 100.0f;
    if (stats->m_nGoodEvil <= 40) {
        base -= r;
    } else if (stats->m_nGoodEvil >= 60) {
        base += r;
    }
    const float gain = static_cast<float>(m_nFrameDelta) * 0.001f * (base / period * static_cast<float>(cap));
    if (gain == 0.0f) {
        return;
    }
    const int32_t whole = stats->AdjustFPAccumulatorBy(gain);
    // The temporary pool stays apart: the whole points go to the current
    // pool, which holds at most the maximum.
    const int32_t fresh = std::clamp(stats->m_nCurrentPsiPoints + whole, 0, std::max(cap - stats->m_nTemporaryPsiPoints, 0));
    stats->m_nCurrentPsiPoints = static_cast<int16_t>(fresh);
}

// Looks at one inventory slot. No inventory, an empty slot or an object that is not an item all
// give 0.
int CQVSCreature::IsWieldingGlowblade() {
    if (m_pInventory == nullptr) {
        return 0;
    }
    CQVSObject* object = LookUpServerObject(m_pInventory->GetItemInSlot(0x10));
    CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
    return item != nullptr && item->IsGlowblade() ? 1 : 0;
}

// Two ways of counting: a player character, while no companion is controlled, sums the gains
// recorded at each level; otherwise a stored base plus Wisdom times level is used. An automech has
// no pool at all.
int16_t CQVSCreature::GetMaxPsiPoints() {
    CQVSCreatureStats* stats = m_pStats;
    if (stats->m_nRace == kRaceAutomech) {
        return 0;
    }
    const int level = stats->GetLevel(0);
    bool evilClass = false;
    for (uint8_t slot = 0; slot < CQVSCreatureStats::kMaxClasses; ++slot) {
        const uint8_t classId = stats->GetClass(slot);
        evilClass = evilClass || classId == kClassTarnEnvoy || classId == kClassTarnMaster ||
                    classId == kClassVornLord;
    }
    // Needs both the class and the effect; either one alone gives no bonus.
    const int evilBonus = evilClass && CountEffectsOfType(kEffectPureEvilPowers) > 0 ? 50 : 0;
    const int featBonus = stats->HasFeat(kFeatPsiPointBonus) ? 40 : 0;
    CQVPartyTable* party = PartyTable();
    const int controlled = party != nullptr ? party->m_nControlledNPC : -1;
    int32_t total;
    if (stats->m_bIsPC && controlled == -1) {
        // The most recently added class decides whether the player character has a pool.
        const uint8_t lastClass = stats->GetClass(static_cast<uint8_t>(stats->m_nNumMultiClasses - 1));
        if (!CQVClass::IsTarn(lastClass)) {
            return 0;
        }
        total = 0;
        for (const CQVLevelStats* record : stats->m_lstLevelStats) {
            if (record->m_nPsiGain != 0) {
                // A level that granted points is worth at least 1 however low Wisdom is: a gain of
                // 4 with a modifier of -5 counts as 1. Levels with no gain are skipped, so Wisdom
                // adds nothing for them.
                total += std::max(1, record->m_nPsiGain + stats->m_nWisdomModifier);
            }
        }
        total += featBonus + m_nBonusPsiPoints + evilBonus;
        total = std::max(total, 0);
    } else {
        total = stats->m_nBasePsiPoints + stats->m_nWisdomModifier * level + featBonus + m_nBonusPsiPoints +
                evilBonus;
        // The floor is one point per level: base 12, Wisdom modifier -3 and level 8 give 12 - 24 =
        // -12, which is raised to 8.
        total = stats->GetIsTarn() ? std::max(total, level) : 0;
    }
    return static_cast<int16_t>(std::min(total, 32767));
}

// Clears the whole summary first, so entries beyond the current queue do not keep old data, then
// fills one entry per action group. Group index and entry index are counted separately because a
// group with no usable action is skipped without taking an entry.
void CQVSCreature::UpdateActionQueue() {
    for (CQVSActionQueueEntry& entry : m_pActionQueue) {
        entry = CQVSActionQueueEntry();
    }
    int used = 0;
    for (int group = 0; used < kActionQueueEntries; ++group) {
        CQelLinkedListNode* pos = GetPositionByGroupIndex(group);
        if (pos == nullptr) {
            break;
        }
        const uint16_t groupId = m_lQueuedActions.GetAtPos(pos)->m_nGroupActionId;
        CQVSObjectActionNode* node = nullptr;
        const uint32_t type = GetActionByGroupId(groupId, &node);
        if (type == 0xFFFF || node == nullptr) {
            continue;
        }
        CQVSActionQueueEntry& entry = m_pActionQueue[used++];
        // The entry is already taken at this point, so an action whose item no longer exists
        // leaves a blank in the summary and later groups keep their places.
        if (type == 46 && LookUp(ParameterObject(node, 0)) == nullptr) {
            continue;
        }
        entry.m_nGroupId = static_cast<int16_t>(groupId);
        entry.m_nDisplayActionId = static_cast<int16_t>(GetAQActionIDByID(type, 0));
        // The parameter layout differs by action type, so each case names its own indices for
        // target, location and power. They must match the order in which the action was queued.
        // Types not listed show just the group and display ids.
        switch (type) {
            case 1:
                if (static_cast<uint8_t>(ParameterBits(node, 5)) <= 63) {
                    entry.m_oidTarget = ParameterObject(node, 3);
                    FillLocation(entry, node, 0);
                }
                break;
            case 7: case 12: case 20: case 21: case 24: case 25: case 26: case 27: case 28: case 38:
            case 39: case 40: case 41: case 43: case 50: case 54: case 55: case 56: case 62: case 67:
                entry.m_oidTarget = ParameterObject(node, 0);
                break;
            case 9:
                FillLocation(entry, node, 1);
                break;
            case 15:
                entry.m_oidTarget = ParameterObject(node, 5);
                FillLocation(entry, node, 6);
                entry.m_nPowerId = static_cast<int32_t>(ParameterBits(node, 0));
                break;
            case 29:
                entry.m_oidTarget = ParameterObject(node, 1);
                FillLocation(entry, node, 2);
                break;
            case 46:
                entry.m_oidTarget = ParameterObject(node, 3);
                FillLocation(entry, node, 4);
                entry.m_nPowerId = GetItemPowerId(ParameterObject(node, 0), static_cast<int>(ParameterBits(node, 1)));
                break;
            default:
                break;
        }
    }
}

// Pulls the companion's alignment away from its base according to the player's alignment and the
// influence over the companion. It leaves the alignment unchanged when the tag has no table row or
// no companion slot can be found.
void CQVSCreature::HandleAlignmentInfluence() {
    CQVSCreatureStats* stats = m_pStats;
    if (m_sTag.CompareNoCase(kCompanionFixedAlignment)) {
        stats->m_nGoodEvil = static_cast<int16_t>(std::clamp<int>(stats->m_nBaseCompanionAlignment, 0, 100));
        return;
    }
    C2DA* table = RulesTable(&CTwoDimArrays::m_pInfluenceTable);
    int row = -1;
    const C2DAColumn tags = table != nullptr ? table->GetColumn("Tag") : C2DAColumn();
    for (int i = 0; table != nullptr && i < table->GetNumRows(); ++i) {
        CQelString tag;
        if (table->GetCQelStringEntry(i, tags, &tag) && m_sTag.CompareNoCase(tag.CStr())) {
            row = i;
            break;
        }
    }
    // Past this point the table is known to be non-null, since a row can be found just when it
    // exists.
    if (row < 0) {
        return;
    }
    const int pcAlign = GetGlobalNumber(kGlobalPCAlignment);
    CQVSCreature* influencer = FindInfluencer();
    int charismaPart = 0;
    float factor = 1.0f;
    if (influencer != nullptr) {
        const CQVSCreatureStats* other = influencer->m_pStats;
        charismaPart = static_cast<int8_t>(other->m_nCharismaModifier * 3);
        // The feat counts only while the influencer's own alignment is on the matching side, and
        // its strength then comes from the level in the matching class.
        if (other->HasFeat(kFeatDarkInfluence) && other->m_nGoodEvil <= 40) {
            factor = ClassLevelFactor(other, kClassVornLord);
        } else if (other->HasFeat(kFeatLightInfluence) && other->m_nGoodEvil >= 60) {
            factor = ClassLevelFactor(other, kClassTarnMaster);
        }
    }
    CQVPartyTable* party = PartyTable();
    int slot = party != nullptr ? party->GetNPCID(m_idSelf) : -1;
    // The tag list is the fallback for a creature the party table does not know; the loop stops at
    // the first match.
    for (int i = 0; slot < 0 && i < kCompanionSlots; ++i) {
        if (m_sTag.CompareNoCase(kCompanionTags[i])) {
            slot = i;
        }
    }
    if (slot < 0) {
        return;
    }
    int influence = party != nullptr ? party->GetInfluence(slot) : -1;
    // -1 marks influence that was never set. The table's starting value is then stored in the
    // party table, so later calls use the stored figure.
    if (influence == -1) {
        influence = 0;
        table->GetINTEntry(row, CQelString("BaseInfluence"), &influence);
        if (party != nullptr) {
            party->SetInfluence(slot, influence);
        }
    }
    // Influence 69 with a Charisma modifier of 2 gives t = 75, centred 25. With player alignment
    // 80 and factor 1, u = 0.6 * 0.5 = 0.3, and a base of 40 moves to 40 + 60 * 0.3 = 58.
    // Influence 19 gives centred -25 and u = -0.3, so the same base falls to 28: low influence
    // pushes the companion the opposite way. A factor above 1 can take u past 1, hence the final
    // clamp.
    const int t = charismaPart + influence;
    const int centred = t > 100 ? 50 : t < 0 ? -50 : t - 50;
    const float u = (static_cast<float>(pcAlign) - 50.0f) / 50.0f * (factor * static_cast<float>(centred) / 50.0f);
    const float base = stats->m_nBaseCompanionAlignment;
    const float value = u <= 0.0f ? base * (u + 1.0f) : base + (100.0f - base) * u;
    stats->m_nGoodEvil = static_cast<int16_t>(std::clamp(value, 0.0f, 100.0f));
    UpdatePureGoodEvilPowers();
}

// Prefers a player-created creature in the first three party slots and falls back to the server's
// player creature. The result can be null, which the caller treats as no Charisma part and a
// factor of 1.
CQVSCreature* CQVSCreature::FindInfluencer() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const int slots = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
    for (int i = 0; i < slots && i < 3 && services.GetPartySlot != nullptr; ++i) {
        CServerPartySlot slot;
        if (services.GetPartySlot(i, &slot) && slot.m_pServerCreature != nullptr &&
            slot.m_pServerCreature->m_bPlayerCreated) {
            return slot.m_pServerCreature;
        }
    }
    CServerQelAppInternal* server = Server();
    CGameObject* object = server != nullptr ? LookUp(server->GetPlayerCreatureId()) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Multiplies the stored base hit points in place, so a second call would scale the already scaled
// value. Party members and creatures with multiplier set 0 are exempt.
void CQVSCreature::HandleAutoBalancing() {
    if (m_bPartyMember || m_nMultiplierSet == 0) {
        return;
    }
    const int level = GetGlobalNumber(kGlobalPCLevel);
    m_nPCLevelAtSpawn = static_cast<uint8_t>(level);
    float multiplier = 0.0f;
    if (C2DA* table = RulesTable(&CTwoDimArrays::m_pAutoBalanceTable)) {
        if (!table->GetFLOATEntry(m_nMultiplierSet, CQelString("VPMult"), &multiplier)) {
            multiplier = 0.0f;
        }
    }
    const float x = level >= 2 ? static_cast<float>(level - 2) * multiplier : 0.0f;
    // The fraction is dropped before 1 is added, so scaling goes in whole steps. At level 12 with
    // a multiplier of 0.25, 2.5 becomes 2 and the scale is 3, turning 20 hit points into 60; at
    // level 5, 0.75 becomes 0 and nothing changes.
    const int64_t scale = static_cast<int64_t>(std::clamp(std::trunc(x), -32768.0f, 32767.0f)) + 1;
    // Base hit points are a 16-bit value: the product is held within it.
    const int64_t hitPoints = static_cast<int64_t>(static_cast<int16_t>(m_nBaseHitPoints)) * scale;
    m_nBaseHitPoints = static_cast<int32_t>(std::clamp<int64_t>(hitPoints, -32768, 32767));
    // Runs after the new base is stored, so that the creature starts at its scaled maximum and not
    // at its old hit points.
    SetCurrentHitPoints(GetMaxHitPoints(1));
}
