/*
 * Runs a creature's combat round as a millisecond clock with a queue of timed actions, a fixed set
 * of attack records and a link to an opponent's round. StartCombatRound resets the clock and
 * counts the attacks, the Add methods fill the queue, IncrementTimer advances the clock, and
 * GetAction hands over the front action once its time has come. EndCombatRound releases the paired
 * creature, drops stale targets and prepares what follows. The queue owns its actions until
 * GetAction removes them. Paired rounds write straight into each other's fields, so a change to
 * the pairing affects two creatures.
 */
#include "CQVSCombatRound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CResGFF.h"
#include "CServerQelAppServices.h"
#include "CGameEffect.h"
#include "CVirtualMachine.h"

namespace {

const uint64_t kCombatRoundNone = CQVSCombatRound::kNoObject;
// Slots are single-bit values handed to GetItemInSlot, not indices.
const uint32_t kSlotMainHand = 0x10;
const uint32_t kSlotOffHand = 0x20;
const uint32_t kSlotGloves = 0x8;
const uint32_t kSlotCreatureWeapons[3] = {0x4000, 0x8000, 0x10000};
const uint32_t kActionCastPower = 15;
const int32_t kCombatRoundAnimationCombatReady = 10001;
const int32_t kAttackAnimation = 10009;
const int32_t kAttackAnimationTime = 1500;  // ms
// Wielding a glowblade in this form adds one on-hand attack in CalculateOnHandAttacks.
const int32_t kGlowbladeForm = 264;
const uint16_t kFeatUnarmedChoreography = 207;
const int32_t kOverlapAllowance = 1000;  // ms an action may run past the round

// Null both for an id that finds nothing and for an object that is not a creature, so callers need
// one check.
CQVSCreature* CreatureOf(uint64_t id) {
    CGameObject* object = objactions::Find(id);
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Dead, or a party member without hit points.
bool CombatRoundFallen(CQVSCreature* creature) {
    return creature->GetDead() || creature->IsDyingPartyMember();
}

// A float truncated toward zero, held within the 32-bit range (loaded
// rounds may carry any values).
int32_t Truncate(float value) {
    // The comparison is negated so that NaN, which fails every comparison, lands here too: NaN
    // gives 0, anything at or below -2^31 gives INT32_MIN.
    if (!(value > -2147483648.0f)) {
        return value != value ? 0 : INT32_MIN;
    }
    // Casting a float outside the range of int32_t is undefined, so the bound is tested first. It
    // is written as 2^31 because a float cannot hold INT32_MAX exactly.
    return value >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(value);
}

// Keeps the low 32 bits of an id, the width of the DWORD fields in the saved form.
uint32_t CombatRoundId32(uint64_t id) {
    return static_cast<uint32_t>(id);
}

// The extra attack feats that add an attack to the round.
bool AddsAttack(uint16_t feat) {
    return feat == 11 || feat == 26 || feat == 30 || feat == 53 || feat == 91 || feat == 92;
}

}  // namespace

// The new round is idle, with no target, no pairing and a stopped clock. m_nNumAOOs and
// m_nNumCleaves begin at 1, the value EndCombatRound restores. The owner is held as a plain
// pointer that the destructor does not delete.
CQVSCombatRound::CQVSCombatRound(CQVSCreature* owner)
    : m_nAttackID(0),
      m_bRoundStarted(0),
      m_bSpellCastRound(0),
      m_bSpellCastQuiet(0),
      m_bCutsceneRound(0),
      m_nTimer(0),
      m_nRoundLength(0),
      m_nOverlapAmount(0),
      m_nBleedTimer(0),
      m_bRoundPaused(0),
      m_oidRoundPausedBy(kNoObject),
      m_nPauseTimer(0),
      m_bInfinitePause(0),
      m_nActionsStarted(0),
      m_nCurrentAttack(0),
      m_bOffHandAttack(0),
      m_nAttackGroup(255),
      m_bDeflectArrow(0),
      m_bWeaponSucks(0),
      m_nParryIndex(0),
      m_nNumAOOs(1),
      m_nNumCleaves(1),
      m_oidNewAttackTarget(kNoObject),
      m_nOnHandAttacks(0),
      m_nOffHandAttacks(0),
      m_nOffHandTaken(0),
      m_nExtraTaken(0),
      m_nAdditAttacks(0),
      m_nEffectAttacks(0),
      m_nParryActions(0),
      m_oidDodgeTarget(kNoObject),
      m_pBaseCreature(owner),
      m_bEngaged(0),
      m_bMaster(0),
      m_oidMaster(kNoObject),
      m_oidSlave(kNoObject),
      m_pCurrentAction(nullptr),
      m_nCurrentActionKindCopy(0),
      m_oidRoundTarget(kNoObject),
      m_nCurrentActionKind(0) {}

// The current action is owned apart from the queue. An action must not be in both places or it
// would be deleted twice; GetAction keeps to this by erasing what it hands out.
CQVSCombatRound::~CQVSCombatRound() {
    RemoveAllActions();
    delete m_pCurrentAction;
}

// ---- Round ----

void CQVSCombatRound::StartCombatRound(uint64_t target, int engaged, int master, uint16_t attackType,
                                       int cutscene) {
    // The flags choose the role. A master names itself in m_oidMaster and, when engaged, also sets
    // up the slave's round; any other creature records the target as its master. The rest of the
    // setup is the same for both roles.
    CQVSCreature* owner = m_pBaseCreature;
    m_bEngaged = engaged;
    m_bMaster = master;
    if (engaged && !master) {
        // Joining a master's round first closes the creature's own. This must come before the
        // assignments below, which it would otherwise wipe. Passing m_bRoundStarted means the
        // follow-up steps, such as the script and new attack actions, are considered only if a
        // round was really running.
        EndCombatRound(m_bRoundStarted);
    }
    if (master) {
        m_oidMaster = owner->m_idSelf;
        if (engaged) {
            m_oidSlave = target;
            CQVSCreature* slave = CreatureOf(target);
            if (slave != nullptr && slave->m_pcCombatRound != nullptr) {
                // The slave learns of the pairing here, and its clock is set to 0 so that both
                // rounds count from the same moment.
                slave->m_pcCombatRound->m_oidMaster = owner->m_idSelf;
                slave->m_pcCombatRound->m_oidSlave = target;
                slave->m_pcCombatRound->m_nTimer = 0;
            }
        }
    } else {
        // Set even when not engaged. DecrementPauseTimer ends the round if this id no longer finds
        // an object.
        m_oidMaster = target;
    }
    m_bRoundStarted = 1;
    m_nTimer = 0;
    m_bRoundPaused = 0;
    m_nPauseTimer = 0;
    m_bSpellCastRound = 0;
    m_bSpellCastQuiet = 0;
    m_oidRoundPausedBy = kNoObject;
    m_bCutsceneRound = cutscene;
    m_nRoundLength = kRoundLength;
    ClearAllAttacks();
    CalculateOnHandAttacks(attackType);
    CalculateOffHandAttacks();
    m_nOffHandTaken = 0;
    m_nExtraTaken = 0;
    // A round aimed at the owner itself keeps no round target, so EndCombatRound skips its check
    // for a fallen or opened target. The dodge target takes the id as given.
    m_oidRoundTarget = target == owner->m_idSelf ? kNoObject : target;
    m_oidDodgeTarget = target;
    m_bDeflectArrow = 1;
    m_bWeaponSucks = 0;
    owner->SetLockOrientationToObject(target, 0);
    owner->m_nCurrentAttackAction = 3;
}

// The order matters: the clock stops first, the slave is released, the round target is judged,
// stale ids are dropped, and after that the script and new actions run on the cleaned state.
// continueRound set to 0 suppresses the script, the auto-pause and the new attack actions. This
// method itself leaves the scheduled actions in the queue.
void CQVSCombatRound::EndCombatRound(int continueRound) {
    CQVSCreature* owner = m_pBaseCreature;
    m_bRoundStarted = 0;
    m_nTimer = 0;
    m_nRoundLength = 0;
    m_bRoundPaused = 0;
    m_nPauseTimer = 0;
    m_nAdditAttacks = 0;
    m_nActionsStarted = 0;
    m_oidRoundPausedBy = kNoObject;
    m_oidDodgeTarget = kNoObject;

    // One applied effect of this type refills the psi points to their maximum at the end of the
    // round; further ones would change nothing, so the search stops.
    for (int i = 0; i < owner->m_appliedEffects.m_nCount; ++i) {
        if (owner->m_appliedEffects[i]->m_nType == CQVSEffectListHandler::EFFECT_BODYFUEL) {
            owner->m_pStats->m_nCurrentPsiPoints = owner->GetMaxPsiPoints();
            break;
        }
    }

    // The slave is freed from its pause and its pairing, or it could go on waiting for a master
    // whose round is over. Its own clock and started flag are left alone.
    if (m_bMaster) {
        CQVSCreature* slave = CreatureOf(m_oidSlave);
        if (slave != nullptr && slave->m_pcCombatRound != nullptr && slave != owner) {
            CQVSCombatRound* other = slave->m_pcCombatRound;
            other->m_bRoundPaused = 0;
            other->m_oidRoundPausedBy = kNoObject;
            other->m_bInfinitePause = 0;
            other->m_nPauseTimer = 0;
            other->m_bEngaged = 0;
            other->m_oidMaster = kNoObject;
        }
    }

    // retarget is set for a fallen creature alone. A missing object, an opened door or an opened
    // placeable clears the round target without asking for a replacement.
    int retarget = 0;
    uint64_t followUp = kNoObject;
    if (m_oidRoundTarget != kNoObject) {
        CQVSObject* target = objactions::FindServerObject(m_oidRoundTarget);
        if (target == nullptr) {
            m_oidRoundTarget = kNoObject;
        } else if (CQVSCreature* creature = target->AsQVSCreature()) {
            if (CombatRoundFallen(creature)) {
                m_oidRoundTarget = kNoObject;
                retarget = 1;
                // Read now because EndRoundOwnerTargets, further down, may reset both of these
                // ids.
                followUp = m_bSpellCastRound ? owner->m_oidAttemptedSpellTarget : owner->m_oidAttemptedAttackTarget;
            }
        } else if (CQVSDoor* door = target->AsQVSDoor()) {
            if (door->GetOpenState() != 0) {
                m_oidRoundTarget = kNoObject;
            }
        } else if (CQVSPlaceable* placeable = target->AsQVSPlaceable()) {
            if (placeable->m_bOpen) {
                m_oidRoundTarget = kNoObject;
            }
        }
    }

    owner->SetAnimation(kCombatRoundAnimationCombatReady);
    // Clearing the records also deletes on-hit effects that were still waiting in them, so
    // whatever should land must have been delivered before the round ends.
    ClearAllAttacks();
    EndRoundOwnerTargets();

    const int isPlayer = OwnerIsPlayer();
    if (!isPlayer) {
        owner->SetCombatMode(0, 1);
    }
    RunEndOfRoundScript(continueRound, isPlayer);
    AutoPause(continueRound, isPlayer);
    // The player's creature gets its next attacks queued directly. Other creatures get their
    // end-of-round script instead, which RunEndOfRoundScript in turn withholds from the player.
    if (isPlayer && !m_bCutsceneRound && continueRound) {
        owner->CreateNewAttackActions(retarget, m_bSpellCastRound, followUp);
    }

    // Taken after the cleanup, so a target that died during the round has already been replaced by
    // the none id here.
    owner->m_oidLastHostileTarget = owner->m_oidAttackTarget;
    owner->m_nLastAttackAction = owner->m_nCurrentAttackAction;
    // The flag is cleared this late because the choice of followUp and the call to
    // CreateNewAttackActions above still need it.
    if (m_bSpellCastRound) {
        owner->m_nLastPowerId = owner->m_nCurrentPowerId;
        owner->m_nPowerProgress = 0;
        m_bSpellCastRound = 0;
    }
    // A round without a feat keeps the last feat from an earlier round.
    if (owner->m_nCurrentCombatFeat != 0) {
        owner->m_nLastCombatFeat = owner->m_nCurrentCombatFeat;
    }
    m_nNumAOOs = 1;
    m_nNumCleaves = 1;
}

// Targets that name a missing or fallen object are forgotten; so is every attacker.
void CQVSCombatRound::EndRoundOwnerTargets() {
    CQVSCreature* owner = m_pBaseCreature;
    // The none id is not reported as gone, so an unset target is neither looked up nor written
    // again.
    auto gone = [](uint64_t id) {
        if (id == kCombatRoundNone) {
            return false;
        }
        CQVSObject* object = objactions::FindServerObject(id);
        return object == nullptr || object->GetDead();
    };
    if (gone(owner->m_oidAttemptedAttackTarget)) {
        owner->SetAttemptedAttackTarget(kCombatRoundNone);
    }
    if (gone(owner->m_oidAttemptedSpellTarget)) {
        owner->m_oidAttemptedSpellTarget = kCombatRoundNone;
    }
    if (gone(owner->m_oidAttackTarget)) {
        owner->m_oidAttackTarget = kCombatRoundNone;
    }
    if (gone(owner->m_oidSpellTarget)) {
        owner->m_oidSpellTarget = kCombatRoundNone;
    }
    if (gone(owner->m_oidRecordedAttacker)) {
        owner->m_oidRecordedAttacker = kCombatRoundNone;
    }
    if (owner->m_pAttackerList != nullptr) {
        owner->m_pAttackerList->SetSize(0);
    }
}

// The client party's player character is the owner.
int CQVSCombatRound::OwnerIsPlayer() const {
    const CServerQelAppServices& s = g_cServerQelAppServices;
    CServerPartySlot slot;
    // The order of the tests matters: the service pointers are checked before they are called, and
    // the slot is read only after GetPartySlot has filled it. If one of them fails, the owner
    // counts as not the player.
    if (s.GetPartySlotCount == nullptr || s.GetPartySlot == nullptr || s.GetPartySlotCount() < 1 ||
        !s.GetPartySlot(0, &slot) || !slot.m_bHasClientCreature) {
        return 0;
    }
    return slot.m_pServerCreature == m_pBaseCreature;
}

void CQVSCombatRound::RunEndOfRoundScript(int continueRound, int isPlayer) {
    CQVSCreature* owner = m_pBaseCreature;
    // Beyond the player, a quiet power, a cutscene round and a fallen owner also go without the
    // script.
    if (!continueRound || m_bSpellCastQuiet || m_bCutsceneRound || isPlayer || CombatRoundFallen(owner)) {
        return;
    }
    // An owner whose first queued action has id 1 skips the script as well. A null head means an
    // empty queue and does not stop it.
    CQelLinkedListNode* head = owner->m_lQueuedActions.GetHeadPos();
    if (head != nullptr && owner->m_lQueuedActions.GetAtPos(head)->m_nActionId == 1) {
        return;
    }
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(owner->m_sScripts[CQVSCreature::SCRIPT_END_ROUND],
                                     static_cast<uint32_t>(owner->m_idSelf), 1);
    }
}

void CQVSCombatRound::AutoPause(int continueRound, int isPlayer) {
    const CQVSCreatureClientCalls& c = g_cCreatureClientCalls;
    // SetAutoPaused and GetAutoPauseFlags are required. The other two calls are optional: without
    // GetPausedByCombat the game counts as not yet paused, and without GetPlayerCharacterFlags bit
    // 0x1 counts as set.
    if (!continueRound || !isPlayer || c.SetAutoPaused == nullptr || c.GetAutoPauseFlags == nullptr) {
        return;
    }
    if (c.GetPausedByCombat != nullptr && c.GetPausedByCombat()) {
        return;
    }
    const int playerFlags = c.GetPlayerCharacterFlags != nullptr ? c.GetPlayerCharacterFlags() : 0x1;
    if ((c.GetAutoPauseFlags() & 0x800) && (playerFlags & 0x1)) {
        c.SetAutoPaused(1, 5);
    }
}

// ---- Clocks ----

void CQVSCombatRound::IncrementTimer(int32_t delta) {
    // Added in 64 bits and then clamped, so a timer of 2147483000 plus 1000 stops at INT32_MAX
    // instead of overflowing.
    m_nTimer = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(m_nTimer) + delta, INT32_MIN, INT32_MAX));
    CQVSCreature* owner = m_pBaseCreature;
    // Reaching the length exactly already ends the round.
    if (m_bRoundStarted && m_nTimer >= m_nRoundLength) {
        if (m_bSpellCastRound) {
            CQelLinkedListNode* head = owner->m_lQueuedActions.GetHeadPos();
            // While the power is still at the head of the owner's queue the round stays open past
            // its length. The timer keeps growing and the test is repeated on the next call.
            if (head != nullptr && owner->m_lQueuedActions.GetAtPos(head)->m_nActionId == kActionCastPower) {
                return;
            }
        } else if (m_bEngaged && !m_bMaster) {
            m_oidMaster = kNoObject;
        }
        EndCombatRound(1);
        return;
    }
    // A timer below zero, from a negative delta or a loaded value, also closes the round.
    if (m_bRoundStarted && m_nTimer < 0) {
        EndCombatRound(1);
        return;
    }
    // A creature that is engaged without being the master cannot name itself as master, so such a
    // pairing is dissolved while the round goes on.
    if (m_bEngaged && !m_bMaster && m_oidMaster == owner->m_idSelf) {
        m_bEngaged = 0;
        m_oidMaster = kNoObject;
    }
}

void CQVSCombatRound::DecrementPauseTimer(int32_t delta) {
    // The pause depends on the master: if that id finds no object, nobody is left to wait for and
    // the round ends.
    if (objactions::Find(m_oidMaster) == nullptr) {
        m_oidMaster = kNoObject;
        EndCombatRound(1);
        return;
    }
    m_nPauseTimer = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(m_nPauseTimer) - delta, INT32_MIN));
    // A pause of 300 ms less a delta of 500 gives -200, which is set back to 0 and lifts the
    // pause. With the infinite flag the timer keeps falling and the pause stays.
    if (m_nPauseTimer <= 0 && !m_bInfinitePause) {
        m_nPauseTimer = 0;
        m_bRoundPaused = 0;
        m_oidRoundPausedBy = kNoObject;
    }
}

// byId is stored whatever the flag says, so a caller that unpauses should pass the none id to
// forget the pauser. Unpausing drops the infinite flag but leaves the remaining time in
// m_nPauseTimer.
void CQVSCombatRound::SetRoundPaused(int paused, uint64_t byId) {
    m_bRoundPaused = paused;
    m_oidRoundPausedBy = byId;
    if (!paused) {
        m_bInfinitePause = 0;
    }
}

void CQVSCombatRound::SetPauseTimer(int32_t ms, int infinite) {
    m_bInfinitePause = infinite;
    // An infinite pause stores ms as given, and a finite pause of 0 clears the timer. Otherwise a
    // pause still running is extended, so 500 left plus 1000 makes 1500, while an expired one is
    // replaced by ms.
    if (infinite || ms == 0) {
        m_nPauseTimer = infinite ? ms : 0;
    } else if (m_nPauseTimer > 0) {
        m_nPauseTimer = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(m_nPauseTimer) + ms, INT32_MAX));
    } else {
        m_nPauseTimer = ms;
    }
}

// Takes length ms out of the round and shrinks the clock and the action timers in proportion, so
// their order is kept. With a round of 3000, a timer of 750 and an action at 1500, removing 1500
// leaves a round of 1500, a timer of 375 and the action at 750.
void CQVSCombatRound::DecrementRoundLength(int32_t length, int force) {
    if (!m_bRoundStarted) {
        return;
    }
    int64_t total = m_nRoundLength;
    if (total - length < 0) {
        // When the round is too short, the shortfall may be covered by what is left of the overlap
        // allowance. With 1000 left in the round, 1500 wanted and no overlap used, the shortfall
        // of 500 fits; with an overlap of 600 the remaining 400 would not.
        if (static_cast<int64_t>(kOverlapAllowance) - m_nOverlapAmount >= length - total) {
            // The extra millisecond keeps the round from shrinking to nothing: the remainder is 1,
            // not 0.
            total = static_cast<int64_t>(length) + 1;
        } else if (force) {
            // Forcing uses up the round exactly, so the remainder and every scaled timer become 0.
            total = length;
        }
    }
    const float remaining = static_cast<float>(total - length);
    // Each timer keeps its fraction of the round. The test on total guards the division.
    for (CQVSCombatRoundAction* action : m_lstScheduledActions) {
        action->m_nActionTimer =
            total <= 0 ? 0
                       : Truncate(remaining * (static_cast<float>(action->m_nActionTimer) / static_cast<float>(total)));
    }
    // A total of 0 has no fraction to work out, and dividing by it would give infinity or NaN, so
    // 1 is used.
    const float share = total == 0 ? 1.0f : static_cast<float>(m_nTimer) / static_cast<float>(total);
    m_nTimer = Truncate(remaining * share);
    m_nRoundLength = static_cast<int32_t>(std::clamp<int64_t>(total - length, 0, INT32_MAX));
}

// Tells whether an action of this length, begun time ms from now, fits the round. During a pause
// set by another object, a start before the pause runs out is refused. Without a started round
// there is no limit.
int CQVSCombatRound::CheckActionLengthAtTime(uint64_t objectId, int32_t length, int32_t time) {
    if (m_bRoundPaused && m_oidRoundPausedBy != objectId && time < m_nPauseTimer) {
        return 0;
    }
    if (!m_bRoundStarted) {
        return 1;
    }
    // With a round of 3000, a timer at 1000, a start in 500 ms and no overlap, the room is 3000 -
    // 500 - 1000 + 1000 = 2500: an action of 2500 fits, one of 2501 does not.
    const int64_t room = static_cast<int64_t>(m_nRoundLength) - time - m_nTimer - m_nOverlapAmount + kOverlapAllowance;
    return room >= length ? 1 : 0;
}

// ---- Scheduled actions ----

int CQVSCombatRound::AddAction(CQVSCombatRoundAction* action, int position) {
    // The action is taken over in either case: a full queue deletes it and returns 0, so callers
    // must not use the pointer after a failed call.
    if (m_lstScheduledActions.size() >= static_cast<std::size_t>(kMaxScheduledActions)) {
        delete action;
        return 0;
    }
    auto at = m_lstScheduledActions.end();
    // A negative position means insertion by time. The action goes before the first one that is
    // due later, so equal timers keep the order in which they were added: with timers 0, 0 and
    // 500, a new 0 lands third.
    if (position < 0) {
        for (auto it = m_lstScheduledActions.begin(); it != m_lstScheduledActions.end(); ++it) {
            if ((*it)->m_nActionTimer > action->m_nActionTimer) {
                at = it;
                break;
            }
        }
    } else if (static_cast<std::size_t>(position) <= m_lstScheduledActions.size()) {
        // A position past the end falls back to appending. An explicit position is not checked
        // against the timers, so the caller answers for the order that GetActionPending relies on.
        at = m_lstScheduledActions.begin() + position;
    }
    m_lstScheduledActions.insert(at, action);
    return 1;
}

// Looks at the front action alone, which is enough as long as the queue is in time order. An
// action behind a later-timed front one has to wait.
int CQVSCombatRound::GetActionPending() const {
    return !m_lstScheduledActions.empty() && m_nTimer >= m_lstScheduledActions.front()->m_nActionTimer;
}

// The returned action still belongs to the queue and must not be deleted or kept beyond the next
// change to it.
const CQVSCombatRoundAction* CQVSCombatRound::PeekAction() const {
    return GetActionPending() ? m_lstScheduledActions.front() : nullptr;
}

// Ownership passes to the caller with the pointer. Null means that nothing is due yet, which is
// not the same as an empty queue.
CQVSCombatRoundAction* CQVSCombatRound::GetAction() {
    if (!GetActionPending()) {
        return nullptr;
    }
    CQVSCombatRoundAction* action = m_lstScheduledActions.front();
    m_lstScheduledActions.erase(m_lstScheduledActions.begin());
    return action;
}

int CQVSCombatRound::GetSpellActionPending() const {
    // Searches the whole queue, unlike GetActionPending, so a power that is due counts even when
    // another action stands before it.
    for (const CQVSCombatRoundAction* action : m_lstScheduledActions) {
        if ((action->m_nActionType == kActionPower || action->m_nActionType == kActionItemPower) &&
            action->m_nActionTimer <= m_nTimer) {
            return 1;
        }
    }
    return 0;
}

void CQVSCombatRound::RemoveSpellAction() {
    // Walks from the back so that erasing an element does not shift those still to be visited. The
    // index is tested before it is decremented, which lets the unsigned loop stop at 0. Powers
    // that are not yet due are removed too.
    for (std::size_t i = m_lstScheduledActions.size(); i-- > 0;) {
        CQVSCombatRoundAction* action = m_lstScheduledActions[i];
        if (action->m_nActionType == kActionPower || action->m_nActionType == kActionItemPower) {
            delete action;
            m_lstScheduledActions.erase(m_lstScheduledActions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CQVSCombatRound::RemoveAllActions() {
    for (CQVSCombatRoundAction* action : m_lstScheduledActions) {
        delete action;
    }
    m_lstScheduledActions.clear();
}

int CQVSCombatRound::RemoveLastAction() {
    // Calling back or pop_back on an empty vector is undefined, so an empty queue returns 0 first.
    if (m_lstScheduledActions.empty()) {
        return 0;
    }
    delete m_lstScheduledActions.back();
    m_lstScheduledActions.pop_back();
    return 1;
}

void CQVSCombatRound::UpdateAttackTargetForAllActions(uint64_t target) {
    for (CQVSCombatRoundAction* action : m_lstScheduledActions) {
        // Plain attacks alone follow the new target. Feat attacks and actions marked as not
        // retargettable keep the one they were given.
        if (action->m_nActionType == kActionAttack && action->m_bRetargettable) {
            action->m_oidTarget = target;
        }
    }
}

// The result is not queued yet and belongs to the caller until it is passed to AddAction or
// inserted into the list.
CQVSCombatRoundAction* CQVSCombatRound::NewAction(uint8_t kind, uint64_t target, int32_t groupFlag) {
    CQVSCombatRoundAction* action = new CQVSCombatRoundAction();
    action->m_nActionType = kind;
    action->m_oidTarget = target;
    action->m_nGroupFlag = groupFlag;
    return action;
}

void CQVSCombatRound::AddAttackAction(uint64_t target, uint16_t feat, int32_t groupFlag, int32_t,
                                      int32_t numAttacks) {
    // A request against a missing or dead target, an open door, or a door or placeable without hit
    // points is dropped silently; the caller gets no sign of it.
    CQVSObject* object = objactions::FindServerObject(target);
    if (object == nullptr || object->GetDead()) {
        return;
    }
    if (CQVSDoor* door = object->AsQVSDoor()) {
        if (door->GetOpenState() != 0 || door->GetCurrentHitPoints(0) <= 0) {
            return;
        }
    } else if (object->AsQVSPlaceable() != nullptr && object->GetCurrentHitPoints(0) <= 0) {
        return;
    }
    // The kind decides later behaviour: with feat 0 the action is a plain attack that
    // UpdateAttackTargetForAllActions may redirect, with any other feat it keeps its target.
    CQVSCombatRoundAction* action = NewAction(feat != 0 ? kActionFeatAttack : kActionAttack, target, groupFlag);
    action->m_nFeat = feat;
    action->m_nAnimation = kAttackAnimation;
    action->m_nAnimationTime = kAttackAnimationTime;
    action->m_nNumAttacks = numAttacks;
    AddAction(action, -1);
    // An attempted target that is already set is kept, so queueing a second attack does not
    // replace the first. The target parameter is used rather than the action, which AddAction may
    // have deleted.
    if (m_pBaseCreature->m_oidAttemptedAttackTarget == kCombatRoundNone) {
        m_pBaseCreature->SetAttemptedAttackTarget(target);
    }
}

void CQVSCombatRound::AddCutsceneAttackAction(uint64_t target, int32_t animation, int32_t result,
                                              int32_t damage) {
    // Unlike AddAttackAction this does not check the target, and the animation, result and damage
    // are fixed in advance by the caller.
    CQVSCombatRoundAction* action = NewAction(kActionAttack, target, 0);
    action->m_nAnimation = kAttackAnimation;
    action->m_nAnimationTime = kAttackAnimationTime;
    action->m_bIsCutscene = 1;
    action->m_nCutsceneAnimation = animation;
    action->m_nCutsceneResult = result;
    action->m_nCutsceneDamage = damage;
    AddAction(action, -1);
    if (m_pBaseCreature->m_oidAttemptedAttackTarget == kCombatRoundNone) {
        m_pBaseCreature->SetAttemptedAttackTarget(target);
    }
}

void CQVSCombatRound::AddStanceAction(int32_t stance, uint64_t target, int32_t groupFlag) {
    CQVSCombatRoundAction* action = NewAction(kActionStance, target, groupFlag);
    action->m_nAnimation = kCombatRoundAnimationCombatReady;
    action->m_nAnimationTime = kRoundLength;
    // For a stance this field carries the stance number, not a count of attacks, so code reading
    // m_nNumAttacks must look at the action type first.
    action->m_nNumAttacks = stance;
    AddAction(action, -1);
}

void CQVSCombatRound::AddQVSpellAction(int32_t powerId, const int32_t values[3], int32_t flag,
                                       const Vector& location, uint64_t target, const int32_t extras[5],
                                       int32_t groupFlag) {
    CQVSCombatRoundAction* action = NewAction(kActionPower, target, groupFlag);
    action->m_nAnimation = 10017;
    action->m_nAnimationTime = 500;
    action->m_nPowerId = powerId;
    // values must point to three integers and extras to five. They are copied into the action, so
    // the caller's arrays need not outlive the call.
    std::copy(values, values + 3, action->m_nPowerValues);
    action->m_bPowerFlag = flag;
    action->m_vPowerTarget[0] = location.x;
    action->m_vPowerTarget[1] = location.y;
    action->m_vPowerTarget[2] = location.z;
    action->m_oidPowerTarget = target;
    std::copy(extras, extras + 5, action->m_nPowerExtras);
    AddAction(action, -1);
    if (m_pBaseCreature->m_oidAttemptedSpellTarget == kCombatRoundNone) {
        m_pBaseCreature->m_oidAttemptedSpellTarget = target;
    }
}

void CQVSCombatRound::AddQVItemSpellAction(uint64_t item, int32_t propertyIndex, int32_t value,
                                           const Vector& location, uint64_t target, int32_t groupFlag) {
    CQVSCombatRoundAction* action = NewAction(kActionItemPower, target, groupFlag);
    action->m_oidItem = item;
    action->m_nPropertyIndex = propertyIndex;
    // m_nThirdValue is shared between kinds: AddCutsceneMoveActions stores its own value here as
    // well.
    action->m_nThirdValue = value;
    action->m_vPowerTarget[0] = location.x;
    action->m_vPowerTarget[1] = location.y;
    action->m_vPowerTarget[2] = location.z;
    action->m_oidPowerTarget = target;
    AddAction(action, -1);
    if (m_pBaseCreature->m_oidAttemptedSpellTarget == kCombatRoundNone) {
        m_pBaseCreature->m_oidAttemptedSpellTarget = target;
    }
}

void CQVSCombatRound::AddCutsceneMoveActions(uint64_t targetId, const Vector& location, int32_t value) {
    // The location goes into the field that power actions use for their target point, so its
    // meaning depends on the action type.
    CQVSCombatRoundAction* action = NewAction(kActionCutsceneMove, targetId, 0);
    action->m_vPowerTarget[0] = location.x;
    action->m_vPowerTarget[1] = location.y;
    action->m_vPowerTarget[2] = location.z;
    action->m_nThirdValue = value;
    AddAction(action, -1);
}

void CQVSCombatRound::AddSwitchWeaponsAction() {
    CQVSCombatRoundAction* action = NewAction(kActionSwitchWeapons, kNoObject, 0);
    action->m_nAnimationTime = 1000;
    AddAction(action, -1);
}

void CQVSCombatRound::AddEquipAction(uint64_t item, int32_t slot, int32_t flag, int32_t groupFlag) {
    if (objactions::Find(item) == nullptr) {
        return;
    }
    // The time for changing equipment is taken out of the round by force. This runs before the new
    // action joins the queue, so its own timer is not scaled.
    DecrementRoundLength(kAttackAnimationTime, 1);
    CQVSCombatRoundAction* action = NewAction(kActionEquip, item, groupFlag);
    action->m_oidItem = item;
    action->m_nAnimationTime = kAttackAnimationTime;
    action->m_nInventorySlot = slot;
    action->m_bUserRequest = flag;
    // Put at the front so that it comes before the actions already waiting. This does not pass
    // through AddAction and its limit.
    m_lstScheduledActions.insert(m_lstScheduledActions.begin(), action);
}

void CQVSCombatRound::AddUnequipAction(uint64_t item, uint64_t repository, int32_t flag) {
    CGameObject* object = objactions::Find(item);
    CQVSItem* held = object != nullptr ? object->AsQVSItem() : nullptr;
    // A held item that the owner may not unequip is refused before any time is taken from the
    // round. An id that finds no item passes this test and is still queued.
    if (held != nullptr && !m_pBaseCreature->CanUnEquipWeapon(held)) {
        return;
    }
    DecrementRoundLength(kAttackAnimationTime, 1);
    CQVSCombatRoundAction* action = NewAction(kActionUnequip, item, 0);
    action->m_oidItem = item;
    action->m_nAnimationTime = kAttackAnimationTime;
    action->m_oidTargetRepository = repository;
    action->m_bUserRequest = flag;
    m_lstScheduledActions.insert(m_lstScheduledActions.begin(), action);
}

// ---- Attacks and weapons ----

CQVSItem* CQVSCombatRound::ItemInSlot(uint32_t slot) const {
    // Null covers a missing inventory, a slot whose id finds nothing and an object that is not an
    // item.
    CQVInventory* inventory = m_pBaseCreature->m_pInventory;
    if (inventory == nullptr) {
        return nullptr;
    }
    CGameObject* object = objactions::Find(inventory->GetItemInSlot(slot));
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

void CQVSCombatRound::CalculateOnHandAttacks(uint16_t attackType) {
    CQVSCreature* owner = m_pBaseCreature;
    // Effects count for at most two attacks. One attack per round with m_nEffectAttacks at 3 and
    // feat 11 gives 1 + 2 + 1 = 4, and the glowblade form would make it 5.
    m_nOnHandAttacks = owner->m_pStats->GetAttacksPerRound() + std::min(m_nEffectAttacks, 2);
    if (AddsAttack(attackType)) {
        ++m_nOnHandAttacks;
    }
    if (owner->IsWieldingGlowblade() && owner->m_nCurrentForm == kGlowbladeForm) {
        ++m_nOnHandAttacks;
    }
}

void CQVSCombatRound::CalculateOffHandAttacks() {
    m_nOffHandAttacks = 0;
    CQVSItem* main = ItemInSlot(kSlotMainHand);
    CQVBaseItem* mainBase = main != nullptr ? main->GetBaseItem() : nullptr;
    // Without a usable main-hand weapon there is no off-hand attack, whatever the other hand
    // holds.
    if (mainBase == nullptr) {
        return;
    }
    // For a weapon larger than its wielder the off-hand slot is not looked at. Only a wield value
    // of 3 gives the extra attack, which GetCurrentAttackWeapon then delivers with the main-hand
    // item.
    if (mainBase->m_nWeaponSize > m_pBaseCreature->m_nCreatureSize) {
        m_nOffHandAttacks = mainBase->m_nWeaponWield == 3 ? 1 : 0;
        return;
    }
    CQVSItem* off = ItemInSlot(kSlotOffHand);
    CQVBaseItem* offBase = off != nullptr ? off->GetBaseItem() : nullptr;
    m_nOffHandAttacks = offBase != nullptr && offBase->m_nWeaponType != 0 && offBase->m_nWeaponWield != 0 ? 1 : 0;
}

CQVSCombatAttackData* CQVSCombatRound::GetAttack(int n) {
    // The index is clamped, so the result is never null: -1 gives the first record, and with five
    // records 7 gives the last.
    return &m_pcAttackData[std::clamp(n, 0, kNumAttacks - 1)];
}

void CQVSCombatRound::ClearAllAttacks() {
    for (CQVSCombatAttackData& attack : m_pcAttackData) {
        attack.ClearAttackData();
    }
}

void CQVSCombatRound::ClearAllSpecialAttacks() {
    // The total may exceed the number of records, so the loop is capped at the array. Attacks
    // before the current one keep their type.
    const int last = std::min<int>(GetTotalAttacks(), kNumAttacks);
    for (int i = m_nCurrentAttack; i < last; ++i) {
        m_pcAttackData[i].m_nAttackType = 0;
    }
    m_lstSpecialAttacks.clear();
}

int CQVSCombatRound::HasCreatureWeapons() {
    // Creature weapons count only with both hands empty; an item in either hand rules them out.
    if (ItemInSlot(kSlotMainHand) != nullptr || ItemInSlot(kSlotOffHand) != nullptr) {
        return 0;
    }
    for (uint32_t slot : kSlotCreatureWeapons) {
        if (ItemInSlot(slot) != nullptr) {
            return 1;
        }
    }
    return 0;
}

uint8_t CQVSCombatRound::GetWeaponAttackType() {
    // An attack is extra once its index has passed the on-hand attacks. With two on-hand attacks
    // and one additional, index 2 is extra and gives 6 with a main-hand item or 8 without, unless
    // it is an off-hand attack.
    const bool extra = (m_nAdditAttacks != 0 || m_nEffectAttacks != 0) && m_nCurrentAttack >= m_nOnHandAttacks;
    const bool creatureWeapons = HasCreatureWeapons() != 0;
    const bool mainHand = ItemInSlot(kSlotMainHand) != nullptr;
    if (!m_bOffHandAttack && !creatureWeapons && !extra) {
        return mainHand ? 1 : 7;
    }
    if (m_bOffHandAttack && !creatureWeapons) {
        return 2;
    }
    if (creatureWeapons) {
        return ItemInSlot(kSlotCreatureWeapons[0]) != nullptr ? 3 : 0;
    }
    return mainHand ? 6 : 8;
}

CQVSItem* CQVSCombatRound::GetCurrentAttackWeapon(uint8_t type) {
    // Type 0 asks for the weapon of the current attack, worked out from the round's state.
    if (type == 0) {
        type = GetWeaponAttackType();
    }
    switch (type) {
        case 1:
        case 6:
            return ItemInSlot(kSlotMainHand);
        case 2: {
            CQVSItem* main = ItemInSlot(kSlotMainHand);
            CQVBaseItem* base = main != nullptr ? main->GetBaseItem() : nullptr;
            // A weapon with wield value 3 serves both hands, so the off-hand attack uses the
            // main-hand item again.
            return base != nullptr && base->m_nWeaponWield == 3 ? main : ItemInSlot(kSlotOffHand);
        }
        case 3:
        case 4:
        case 5:
            // Types 3 to 5 map onto the slot table by subtracting 3, so type 4 reads index 1, slot
            // 0x8000.
            return ItemInSlot(kSlotCreatureWeapons[type - 3]);
        case 7:
        case 8:
            return ItemInSlot(kSlotGloves);
        default:
            return nullptr;
    }
}

// ---- Pairing ----

int CQVSCombatRound::ResolveChoreographedState(uint64_t target) {
    CQVSCreature* other = CreatureOf(target);
    // Counts as melee when the base item is not ranged and its wield value is neither 1 nor 8. An
    // item without a base item fails.
    auto melee = [](CQVSItem* item) {
        CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        return base != nullptr && base->m_nRangedWeapon == 0 && base->m_nWeaponWield != 1 && base->m_nWeaponWield != 8;
    };
    CQVSItem* main = ItemInSlot(kSlotMainHand);
    // Both sides must match: two melee weapons here, or below two empty main hands with the
    // unarmed feat on both creatures. An armed creature facing an unarmed one gives 0. The
    // opponent needs a combat round because its weapon is looked up through it.
    if (main != nullptr) {
        if (!melee(main) || other == nullptr || other->m_pcCombatRound == nullptr) {
            return 0;
        }
        CQVSItem* theirs = other->m_pcCombatRound->ItemInSlot(kSlotMainHand);
        return theirs != nullptr && melee(theirs);
    }
    return m_pBaseCreature->m_pStats->HasFeat(kFeatUnarmedChoreography) && other != nullptr &&
           other->m_pcCombatRound != nullptr && other->m_pcCombatRound->ItemInSlot(kSlotMainHand) == nullptr &&
           other->m_pStats->HasFeat(kFeatUnarmedChoreography);
}

int CQVSCombatRound::ResolveEngagedState(uint64_t target) {
    CQVSCreature* other = CreatureOf(target);
    if (other == nullptr) {
        return 0;
    }
    const uint64_t self = m_pBaseCreature->m_idSelf;
    const uint64_t attack = other->m_oidAttemptedAttackTarget;
    const uint64_t power = other->m_oidAttemptedSpellTarget;
    // The opponent can be engaged when it has no attack target yet or when its attack or power is
    // aimed at the owner.
    int engaged = attack == kCombatRoundNone || attack == self || power == self;
    const CServerQelAppServices& s = g_cServerQelAppServices;
    CServerPartySlot slot;
    if (s.GetPartySlotCount != nullptr && s.GetPartySlot != nullptr && s.GetPartySlotCount() > 0 &&
        s.GetPartySlot(0, &slot) && slot.m_bHasClientCreature && slot.m_pServerCreature == other) {
        // The player's creature is held to stricter rules. Without an attack target it is engaged
        // only if its power is aimed at the owner, so an idle player is not drawn into a paired
        // fight.
        if (attack == kCombatRoundNone) {
            engaged = power != kCombatRoundNone ? engaged : 0;
        } else if (attack != self) {
            return 0;
        }
        if (power != kCombatRoundNone && power != self) {
            return 0;
        }
        // An ordered attack target, when there is one, must also be the owner.
        if (other->m_oidOrderedAttackTarget != kCombatRoundNone) {
            engaged = other->m_oidOrderedAttackTarget == self ? engaged : 0;
        }
    }
    // A debilitated opponent is not engaged, whatever its targets say.
    return other->IsDebilitated(1) ? 0 : engaged;
}

int CQVSCombatRound::ResolveMasterState(uint64_t target, int engaged) {
    CQVSCreature* other = CreatureOf(target);
    if (!engaged || other == nullptr) {
        return 0;
    }
    // A party member takes the lead without a look at the opponent's state.
    if (m_pBaseCreature->m_bPartyMember) {
        return 1;
    }
    const uint64_t attack = other->m_oidAttemptedAttackTarget;
    // Otherwise the owner leads when the opponent has no attack target, or when it attacks the
    // owner and does not already lead its own round, which avoids two masters in one pairing.
    return attack == kCombatRoundNone ||
           (attack == m_pBaseCreature->m_idSelf && other->m_pcCombatRound != nullptr &&
            !other->m_pcCombatRound->m_bMaster);
}

void CQVSCombatRound::SetSpellCastRound(int32_t powerId, int quiet) {
    // Must come after StartCombatRound, which clears both flags and sets another attack action.
    // quiet suppresses the end-of-round script, and the power id becomes the last power when the
    // round ends.
    m_bSpellCastRound = 1;
    m_bSpellCastQuiet = quiet;
    m_pBaseCreature->m_nCurrentAttackAction = 4;
    m_pBaseCreature->m_nCurrentPowerId = powerId;
}

// ---- Saved form ----

int CQVSCombatRound::SaveCombatRound(CResGFF* gff, CResStruct* s) {
    // Results are gathered with a bitwise and, so later fields are still written after one fails.
    // This needs the writers to return 1 for success, as 1 and 2 would combine to 0. The labels
    // must match those in LoadCombatRound.
    int ok = gff->WriteFieldBYTE(s, m_bRoundStarted ? 1 : 0, "RoundStarted");
    ok &= gff->WriteFieldBYTE(s, m_bSpellCastRound ? 1 : 0, "SpellCastRound");
    ok &= gff->WriteFieldBYTE(s, m_bDeflectArrow ? 1 : 0, "DeflectArrow");
    ok &= gff->WriteFieldBYTE(s, m_bWeaponSucks ? 1 : 0, "WeaponSucks");
    ok &= gff->WriteFieldDWORD(s, CombatRoundId32(m_oidDodgeTarget), "DodgeTarget");
    ok &= gff->WriteFieldDWORD(s, CombatRoundId32(m_oidNewAttackTarget), "NewAttackTarget");
    ok &= gff->WriteFieldINT(s, m_bEngaged, "Engaged");
    ok &= gff->WriteFieldINT(s, m_bMaster, "Master");
    ok &= gff->WriteFieldDWORD(s, CombatRoundId32(m_oidMaster), "MasterID");
    ok &= gff->WriteFieldBYTE(s, m_bRoundPaused ? 1 : 0, "RoundPaused");
    ok &= gff->WriteFieldDWORD(s, CombatRoundId32(m_oidRoundPausedBy), "RoundPausedBy");
    ok &= gff->WriteFieldBYTE(s, m_bInfinitePause ? 1 : 0, "InfinitePause");
    ok &= gff->WriteFieldINT(s, m_nPauseTimer, "PauseTimer");
    ok &= gff->WriteFieldINT(s, m_nTimer, "Timer");
    ok &= gff->WriteFieldINT(s, m_nRoundLength, "RoundLength");
    ok &= gff->WriteFieldINT(s, m_nOverlapAmount, "OverlapAmount");
    ok &= gff->WriteFieldINT(s, m_nBleedTimer, "BleedTimer");
    ok &= gff->WriteFieldBYTE(s, m_nCurrentAttack, "CurrentAttack");
    ok &= gff->WriteFieldWORD(s, m_nAttackID, "AttackID");
    ok &= gff->WriteFieldBYTE(s, m_nAttackGroup, "AttackGroup");
    ok &= gff->WriteFieldINT(s, m_nParryIndex, "ParryIndex");
    ok &= gff->WriteFieldINT(s, m_nNumAOOs, "NumAOOs");
    ok &= gff->WriteFieldINT(s, m_nNumCleaves, "NumCleaves");
    ok &= gff->WriteFieldINT(s, m_nOnHandAttacks, "OnHandAttacks");
    ok &= gff->WriteFieldINT(s, m_nOffHandAttacks, "OffHandAttacks");
    ok &= gff->WriteFieldINT(s, m_nAdditAttacks, "AdditAttacks");
    ok &= gff->WriteFieldINT(s, m_nEffectAttacks, "EffectAttacks");
    ok &= gff->WriteFieldBYTE(s, m_nParryActions, "ParryActions");
    ok &= gff->WriteFieldINT(s, m_nOffHandTaken, "OffHandTaken");
    ok &= gff->WriteFieldINT(s, m_nExtraTaken, "ExtraTaken");
    CResList list;
    // The same list variable serves each list in turn, so the elements of one must be added before
    // the next AddList call points it elsewhere.
    ok &= gff->AddList(&list, s, "AttackList");
    // Every record is written, cleared ones too, because loading matches them by position.
    for (CQVSCombatAttackData& attack : m_pcAttackData) {
        CResStruct element;
        ok &= gff->AddListElement(&element, &list, kAttackStructId);
        ok &= attack.SaveData(gff, &element);
    }
    ok &= gff->AddList(&list, s, "SpecAttackList");
    for (uint16_t feat : m_lstSpecialAttacks) {
        CResStruct element;
        ok &= gff->AddListElement(&element, &list, kSpecialAttackStructId);
        ok &= gff->WriteFieldWORD(&element, feat, "SpecialAttack");
    }
    ok &= gff->AddList(&list, s, "SpecAttackIdList");
    for (uint16_t id : m_lstSpecialAttackIds) {
        CResStruct element;
        ok &= gff->AddListElement(&element, &list, kSpecialAttackIdStructId);
        ok &= gff->WriteFieldWORD(&element, id, "SpecialAttackId");
    }
    ok &= gff->AddList(&list, s, "SchedActionList");
    for (const CQVSCombatRoundAction* action : m_lstScheduledActions) {
        CResStruct element;
        ok &= gff->AddListElement(&element, &list, kScheduledActionStructId);
        ok &= gff->WriteFieldINT(&element, action->m_nActionTimer, "ActionTimer");
        ok &= gff->WriteFieldWORD(&element, action->m_nAnimation, "Animation");
        ok &= gff->WriteFieldINT(&element, action->m_nAnimationTime, "AnimationTime");
        ok &= gff->WriteFieldINT(&element, action->m_nNumAttacks, "NumAttacks");
        ok &= gff->WriteFieldBYTE(&element, action->m_nActionType, "ActionType");
        ok &= gff->WriteFieldDWORD(&element, CombatRoundId32(action->m_oidTarget), "Target");
        ok &= gff->WriteFieldBYTE(&element, action->m_bRetargettable ? 1 : 0, "Retargettable");
        ok &= gff->WriteFieldDWORD(&element, static_cast<uint32_t>(action->m_nInventorySlot), "InventorySlot");
        ok &= gff->WriteFieldDWORD(&element, CombatRoundId32(action->m_oidTargetRepository),
                                   "TargetRepository");
    }
    return ok ? 1 : 0;
}

namespace {

// Reads a list of words into out, sized to the list.
void LoadWords(CResGFF* gff, CResStruct* s, const char* listLabel, const char* label,
               std::vector<uint16_t>& out) {
    CResList list;
    // A missing list leaves out as it was.
    if (!gff->GetList(&list, s, listLabel)) {
        return;
    }
    // The count comes from the saved data, so it is capped before memory is set aside for it.
    const uint32_t count = std::min<uint32_t>(gff->GetListCount(&list), 0xFFFF);
    // Filled with zeros first, so an element that cannot be read stays 0 and those after it keep
    // their positions.
    out.assign(count, 0);
    int found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (gff->GetListElement(&element, &list, i)) {
            out[i] = gff->ReadFieldWORD(&element, label, found, 0);
        }
    }
}

}  // namespace

int CQVSCombatRound::LoadCombatRound(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_bRoundStarted = gff->ReadFieldBYTE(s, "RoundStarted", found, static_cast<uint8_t>(m_bRoundStarted != 0));
    // A round that was not running returns 0 here and the other fields stay untouched, so 0 does
    // not by itself mean that reading failed.
    if (!m_bRoundStarted) {
        return 0;
    }
    // The present value is passed as the fallback for a missing field, cut to 8 bits on the way.
    auto readByte = [&](const char* label, int32_t current) {
        return static_cast<int32_t>(gff->ReadFieldBYTE(s, label, found, static_cast<uint8_t>(current)));
    };
    auto readInt = [&](const char* label, int32_t current) { return gff->ReadFieldINT(s, label, found, current); };
    auto readId = [&](const char* label, uint64_t current) {
        return static_cast<uint64_t>(gff->ReadFieldDWORD(s, label, found, CombatRoundId32(current)));
    };
    m_bSpellCastRound = readByte("SpellCastRound", m_bSpellCastRound);
    m_bDeflectArrow = readByte("DeflectArrow", m_bDeflectArrow);
    m_bWeaponSucks = readByte("WeaponSucks", m_bWeaponSucks);
    m_oidDodgeTarget = readId("DodgeTarget", m_oidDodgeTarget);
    m_oidNewAttackTarget = readId("NewAttackTarget", m_oidNewAttackTarget);
    // The pairing falls back to none instead of the present values, so without saved fields the
    // creature is not tied to a partner.
    m_bEngaged = readInt("Engaged", 0);
    m_bMaster = readInt("Master", 0);
    m_oidMaster = readId("MasterID", kNoObject);
    m_bRoundPaused = readByte("RoundPaused", m_bRoundPaused);
    m_oidRoundPausedBy = readId("RoundPausedBy", m_oidRoundPausedBy);
    m_nPauseTimer = readInt("PauseTimer", m_nPauseTimer);
    m_nTimer = readInt("Timer", m_nTimer);
    m_nRoundLength = readInt("RoundLength", m_nRoundLength);
    m_nOverlapAmount = readInt("OverlapAmount", m_nOverlapAmount);
    m_nBleedTimer = readInt("BleedTimer", m_nBleedTimer);
    // Held to the last record so that the index stays inside the attack array; with five records a
    // saved 9 becomes 4.
    m_nCurrentAttack = static_cast<uint8_t>(std::min<int32_t>(readByte("CurrentAttack", m_nCurrentAttack), kNumAttacks - 1));
    m_nAttackID = gff->ReadFieldWORD(s, "AttackID", found, m_nAttackID);
    m_nAttackGroup = static_cast<uint8_t>(readByte("AttackGroup", m_nAttackGroup));
    m_nParryIndex = readInt("ParryIndex", m_nParryIndex);
    m_nNumAOOs = readInt("NumAOOs", m_nNumAOOs);
    m_nNumCleaves = readInt("NumCleaves", m_nNumCleaves);
    m_nOnHandAttacks = readInt("OnHandAttacks", m_nOnHandAttacks);
    m_nOffHandAttacks = readInt("OffHandAttacks", m_nOffHandAttacks);
    m_nAdditAttacks = readInt("AdditAttacks", m_nAdditAttacks);
    m_nEffectAttacks = readInt("EffectAttacks", m_nEffectAttacks);
    m_nParryActions = static_cast<uint8_t>(readByte("ParryActions", m_nParryActions));
    m_nOffHandTaken = readInt("OffHandTaken", m_nOffHandTaken);
    m_nExtraTaken = readInt("ExtraTaken", m_nExtraTaken);
    // The saved flag is not taken over. A pause that was endless now ends when its timer has run
    // down in DecrementPauseTimer.
    m_bInfinitePause = 0;
    m_nEffectAttacks = 0;

    CResList list;
    if (gff->GetList(&list, s, "AttackList")) {
        // Surplus elements are ignored, and records without a saved element keep their contents.
        const uint32_t count = std::min<uint32_t>(gff->GetListCount(&list), kNumAttacks);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (gff->GetListElement(&element, &list, i)) {
                m_pcAttackData[i].LoadData(gff, &element);
            }
        }
    }
    LoadWords(gff, s, "SpecAttackList", "SpecialAttack", m_lstSpecialAttacks);
    LoadWords(gff, s, "SpecAttackIdList", "SpecialAttackId", m_lstSpecialAttackIds);
    if (gff->GetList(&list, s, "SchedActionList")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &list, i)) {
                continue;
            }
            // The kind is read before anything is allocated, so a skipped entry leaves nothing to
            // free.
            const uint8_t kind = gff->ReadFieldBYTE(&element, "ActionType", found, 0);
            // Power actions come back without the request they carried.
            if (kind == kActionPower || kind == kActionItemPower ||
                m_lstScheduledActions.size() >= static_cast<std::size_t>(kMaxLoadedActions)) {
                continue;
            }
            CQVSCombatRoundAction* action = new CQVSCombatRoundAction();
            action->m_nActionType = kind;
            action->m_nActionTimer = gff->ReadFieldINT(&element, "ActionTimer", found, 0);
            action->m_nAnimation = gff->ReadFieldWORD(&element, "Animation", found, 0);
            action->m_nAnimationTime = gff->ReadFieldINT(&element, "AnimationTime", found, 0);
            action->m_nNumAttacks = gff->ReadFieldINT(&element, "NumAttacks", found, 0);
            action->m_oidTarget = gff->ReadFieldDWORD(&element, "Target", found, CombatRoundId32(kNoObject));
            // An entry without this field counts as retargettable.
            action->m_bRetargettable = gff->ReadFieldBYTE(&element, "Retargettable", found, 1);
            action->m_nInventorySlot = static_cast<int32_t>(gff->ReadFieldDWORD(&element, "InventorySlot", found, 0));
            action->m_oidTargetRepository =
                gff->ReadFieldDWORD(&element, "TargetRepository", found, CombatRoundId32(kNoObject));
            if (kind == kActionEquip || kind == kActionUnequip) {
                // The item id is not saved on its own. Equip and unequip actions are created with
                // the item as their target, so it can be taken from there.
                action->m_oidItem = action->m_oidTarget;
            }
            // Appended in the saved order, which keeps the queue as it stood, including equip
            // actions placed at the front. Actions already in the queue stay ahead of the loaded
            // ones.
            m_lstScheduledActions.push_back(action);
        }
    }
    return 1;
}
