// Which animation a creature's model plays each frame: the updates for
// creatures the server moves, the one the player drives and party members
// following, the fire-and-forget queue's player, and the combat records the
// server sends turned into attack, reaction, cast and timed animations,
// with special-attack visuals and the conjure and cast visuals of powers.
#include <cmath>
#include <cstdio>

#include "AnimationTime.h"
#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVCSpellCastVisual.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

// Nonzero values replace the attack chosen in UpdateAttackData for the creature with id
// 0xFFFFFFFF. Unlike m_nForcedAttackAnimation, the value is not cleared after use, so it applies
// to each later attack until it is set back to 0.
int g_nCombatAnimation = 0;
// Fraction of a reference speed above which movement counts as running. DriveAnimationUpdate
// multiplies it by the appearance's m_fDriveMaxSpeed, FollowAnimationUpdate by m_fRunRate, so a
// change here shifts both. With a maximum of 5.0 the run starts at about 3.0.
float DriveWalkThreshold = 0.6f;

namespace {

// The id that stands for no object. FindTwin returns null for it without a lookup, and LookAt and
// the orientation lock use it to mean no target.
constexpr uint64_t kNone = 0x7F000000;

// Attack animations by weapon class 2, 3, 4 and 8.
const uint16_t kGeneric[4][5] = {{122, 123, 410, 411, 412},
                                 {163, 164, 431, 432, 433},
                                 {204, 205, 452, 453, 454},
                                 {521, 522, 523, 524, 525}};
const uint16_t kCriticalStrike[4][3] = {{113, 392, 393}, {154, 413, 414}, {195, 434, 435}, {494, 495, 496}};
const uint16_t kFlurry[4][3] = {{114, 394, 395}, {155, 415, 416}, {196, 436, 437}, {497, 498, 499}};
const uint16_t kPowerAttack[4][3] = {{115, 396, 397}, {156, 417, 418}, {197, 438, 439}, {500, 501, 502}};
// Ranged groups A to D by weapon class 5 to 9, and a creature model's one.
const uint16_t kRanged[4][5] = {{362, 363, 364, 0, 365},
                                {218, 232, 240, 0, 353},
                                {219, 233, 241, 0, 354},
                                {217, 231, 239, 0, 352}};
const uint16_t kCreatureRanged[4] = {361, 289, 351, 288};

// The table row of weapon class 2, 3, 4 or 8; -1 for others.
int BladeRow(int weaponClass) {
    switch (weaponClass) {
        case 2: return 0;
        case 3: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return -1;
    }
}

// The ids whose records AnimateFireAndForget keeps in m_pCastAttackData, and which
// AddFireForgetAnimation gives a fixed 1330 duration instead of 500.
bool IsCastAnimation(uint16_t a) {
    return (a >= 10017 && a <= 10020) || a == 10061 || a == 10401;
}

bool IsFidget(uint16_t a) {
    return (a >= 10053 && a <= 10056) || a == 10147;
}

bool IsConjureAnimation(uint16_t a) {
    return (a >= 10015 && a <= 10020) || a == 10061 || (a >= 10250 && a <= 10253) || a == 10261 || a == 10401 ||
           a == 11000;
}

// The conjure set without 10015, 10016 and 11000. Entering one of these directly makes
// HandleConjuringCreature start its timers without loading conjure visuals, so an id added here
// changes more than the timing.
bool IsConjureCast(uint16_t a) {
    return (a >= 10017 && a <= 10020) || a == 10061 || (a >= 10250 && a <= 10253) || a == 10261 || a == 10401;
}

// Answers 0 while the rules or the race list are not loaded, and for a race at or past the end of
// the list, so callers may pass a race number unchecked.
int IsPlayerRace(uint16_t race) {
    return g_pRules != nullptr && g_pRules->m_lstRaces != nullptr && race < g_pRules->m_nNumRaces &&
                   g_pRules->m_lstRaces[race].m_bIsPlayerRace
               ? 1
               : 0;
}

// Looks an object up by id and returns null on every failure: no id, no object table, a failed
// lookup or an empty entry. Objects can be gone by the time a record naming them is processed, so
// callers must test the result.
CQVCObject* FindTwin(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (id == kNone || table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return nullptr;
    }
    return object->AsQVCObject();
}

// Releases a record the queue did not take. With owns at 0 the record still belongs to whoever
// lent it and must be left alone.
void Free(CQVCCombatAttackData* data, int owns) {
    if (owns) {
        CQVCCombatAttackData::DeleteChain(data);
    }
}

// The model stops whatever it plays.
void StopBody(CQVCObject* object) {
    if (COzmObject* body = object->GetModel(255, 0)) {
        body->PlayAnimation("NULL", 1.0f, 0, 0.0f);
    }
}

}  // namespace

// ---- State ----------------------------------------------------------------------------

void CQVCCreature::SetCombatState(int state) {
    // The change is worked out before the member is overwritten; afterwards the old state is lost.
    // Repeating the same state therefore neither powers the items again nor touches the look-at
    // target.
    const int changed = state != m_bCombatState;
    m_bCombatState = state;
    CQVSObject* server = GetServerObject();
    if (changed && server != nullptr &&
        !(g_cQVCObjectServices.IsCreatureDown != nullptr && g_cQVCObjectServices.IsCreatureDown(server))) {
        // Both equipped slots follow the combat state, on when it begins and off when it ends. A
        // creature that is down, or has no server object, keeps its items as they are.
        for (uint32_t slot : {0x10u, 0x20u}) {
            CQVCObject* twin = FindTwin(GetEquippedItemID(slot));
            if (CQVCItem* item = twin != nullptr ? twin->AsQVCItem() : nullptr) {
                item->PowerItem(state, 0, 1, 0);
            }
        }
    }
    // Entering combat drops the current look-at target and then blocks looking. Leaving combat
    // lifts the block but does not bring the old target back.
    if (changed && state) {
        LookAt(kNone, 0.0f);
        m_bLookAtBlocked = 1;
    } else if (changed) {
        m_bLookAtBlocked = 0;
    }
}

uint16_t CQVCCreature::GetPauseReadyAnimation() {
    // Combat outranks injury, so an injured creature in combat still gets the ready pose 10001.
    // The injured pause 10092 needs a server object, and party index 0 in camera mode 5 gets the
    // plain 10000 instead.
    if (m_bCombatState) {
        return 10001;
    }
    if (GetServerObject() == nullptr || !IsInjured()) {
        return 10000;
    }
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    const int freeLook = s.GetCameraMode != nullptr && s.GetCameraMode() == 5;
    if (freeLook && s.GetPartyIndex != nullptr && s.GetPartyIndex(m_idSelf) == 0) {
        return 10000;
    }
    return 10092;
}

// Driving is held back by pending server actions, by a dialog animation, or by m_bEngagedState,
// which AddFireForgetAnimation raises for attack 10109 and clears for other attacks.
int CQVCCreature::IsDriveAnimationBlocked() {
    CQVSObject* server = GetServerObject();
    if ((server != nullptr && g_cQVCCreatureServices.IsActionsPending != nullptr &&
         g_cQVCCreatureServices.IsActionsPending(server)) ||
        AnimationDialog(m_nCurrentAnimation)) {
        return 1;
    }
    return m_bEngagedState;
}

void CQVCCreature::PlayDrawAnimation(uint16_t animation) {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    // While combat has the game paused the request is only remembered. A request that reaches the
    // queue resets the pending value to 0xFFFF, which means none is waiting.
    if (s.GetPausedByCombat != nullptr && s.GetPausedByCombat()) {
        m_nPendingDrawAnimation = animation;
        return;
    }
    // A moving player gets overlay 10157 in place of the queued animation, so the draw does not
    // take over the animation of the walk.
    if (s.GetPlayerMovementInput != nullptr && s.GetPlayerMovementInput()) {
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetOverlayAnimation(10157, 1);
        }
        return;
    }
    InsertFireForgetAnimation(animation, 1500, 1.0f, nullptr, 0, 0);
    m_nPendingDrawAnimation = 0xFFFF;
}

int CQVCCreature::ResetAnimationState() {
    if (m_nLoopingAnimation == 10001) {
        SetAnimation(10001, 0, 0);
    }
    return 1;
}

void CQVCCreature::SetSpecialWalkAnimation(uint8_t value) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->m_nSpecialWalkAnimation = value;
    }
}

int CQVCCreature::InCreatureCombat(CQVCObject* target) {
    if (target == nullptr) {
        return 0;
    }
    CQVCCreature* creature = target->AsQVCCreature();
    // One side with a creature model is enough. The result switches melee attacks to the
    // creature-combat ids and limits the attack index to 0 or 1.
    return IsCreature() || (creature != nullptr && creature->IsCreature()) ? 1 : 0;
}

// ---- Per-frame updates ------------------------------------------------------------

void CQVCCreature::AnimationUpdate() {
    // A walk the server runs frame by frame moves and turns the twin
    // through the sync handlers alone.
    if (!AnimationStationary(m_nCurrentAnimation)) {
        CQVSObject* server = GetServerObject();
        const CQVCCreatureServices& s = g_cQVCCreatureServices;
        // Returning here skips the whole update, including the fire-and-forget queue and the pause
        // corrections below, for this frame.
        if (server != nullptr && s.GetWalkState != nullptr && s.GetWalkState(server) == 0) {
            return;
        }
    }
    if (m_oidOrientationLockTarget != kNone) {
        // The lock has to refresh the desired orientation before TurnTowardFacing runs, or the
        // turn would use last frame's facing.
        SetDesiredOrientationForLock();
    }
    TurnTowardFacing(m_nCurrentAnimation);
    MoveCreatureToPosition(m_vDesiredPosition);
    if (!AnimationStationary(m_nCurrentAnimation)) {
        SetAnimation(m_nLoopingAnimation, 0, 0);
    }
    AnimateFireAndForget();
    const uint8_t ai = m_nAIStateKind;
    const bool fighting = ai == 2 || ai == 3 || ai == 14;
    // These corrections run after the queue and read the current animation afresh each time. The
    // first drops the ready pose 10001 once neither the AI state nor the combat state calls for
    // it; the second raises a pause to 10001 when the AI state is 2, 3 or 14.
    if (m_nCurrentAnimation == 10001 && !fighting && !m_bCombatState) {
        SetAnimation(10000, 0, 0);
    }
    if (AnimationPause(m_nCurrentAnimation) && fighting) {
        SetAnimation(10001, 0, 0);
    }
    // An idle injured creature moves to 10092. Pause 10150 is left to play, and party index 0 in
    // camera mode 5 is exempt, matching GetPauseReadyAnimation; keep the two in step or the pose
    // would flip between updates.
    if (AnimationPause(m_nCurrentAnimation) && m_nCurrentAnimation != 10150 && GetServerObject() != nullptr &&
        IsInjured()) {
        const CQVCCreatureServices& s = g_cQVCCreatureServices;
        const int freeLookLeader = s.GetCameraMode != nullptr && s.GetCameraMode() == 5 &&
                                   s.GetPartyIndex != nullptr && s.GetPartyIndex(m_idSelf) == 0;
        if (!freeLookLeader) {
            SetAnimation(10092, 0, 0);
        }
    }
}

void CQVCCreature::DriveAnimationUpdate() {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    if (AnimationDialog(m_nCurrentAnimation)) {
        return;
    }
    if (CQVSObject* server = GetServerObject()) {
        // Without the service the state reads as all bits set, so the test of bit 0x2 below passes
        // and driving is still allowed.
        const uint32_t ai = s.GetAIState != nullptr ? s.GetAIState(server) : 0xFFFFFFFF;
        if ((g_cQVCObjectServices.IsCreatureDown != nullptr && g_cQVCObjectServices.IsCreatureDown(server)) ||
            (s.IsDebilitated != nullptr && s.IsDebilitated(server)) || (ai & 0x2) == 0) {
            return;
        }
    }
    // A block matters only when the current animation is not stationary. The lean is levelled
    // before returning so that the model does not stay tilted while driving is held back.
    if (!AnimationStationary(m_nCurrentAnimation) && IsDriveAnimationBlocked()) {
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetLean(0.0f);
        }
        return;
    }
    const int freeLookLeader = s.GetCameraMode != nullptr && s.GetCameraMode() == 5 && s.GetPartyIndex != nullptr &&
                               s.GetPartyIndex(m_idSelf) == 0;
    const int injured = m_bInParty && GetServerObject() != nullptr && IsInjured() && !freeLookLeader;
    CQVSObject* server = GetServerObject();
    // Activity flag 1 means sneaking here, and feat 197 cancels its effect. Otherwise the forward
    // speed is capped at the walk value and both gaits use 10133, unless the creature is injured,
    // which takes precedence.
    const int stealthy = (m_nActivityFlags & 1) != 0 &&
                         !(server != nullptr && s.HasFeat != nullptr && s.HasFeat(server, 197));
    const float B = m_pAppearance != nullptr ? m_pAppearance->m_fDriveMaxSpeed : 1.0f;
    const float walkValue = m_pAppearance != nullptr ? m_pAppearance->m_fDriveAnimWalk : 1.0f;
    const float runValue = m_pAppearance != nullptr ? m_pAppearance->m_fDriveAnimRun : 1.0f;
    float c = m_fDriveForwardSpeed;
    const float d = m_fDriveTurnSpeed;
    if (stealthy && c > walkValue) {
        c = walkValue;
    }
    // Guards the divisions below against an appearance whose maximum drive speed is zero.
    const float b = B != 0.0f ? B : 1.0f;
    uint16_t chosen = 0;
    float speed = 1.0f;
    // Turning while moving forward takes its animation from the turn direction and its speed from
    // the turn rate alone. The forward speed has no say in either.
    if (c > 0.0f && d != 0.0f) {
        chosen = d > 0.0f ? 10102 : 10103;
        speed = std::fabs(d) / b;
    } else if (c > 0.0f) {
        const bool run = c > B * DriveWalkThreshold;
        chosen = run ? (injured ? 10094 : stealthy ? 10133 : 10004) : (injured ? 10093 : stealthy ? 10133 : 10002);
        m_bDriveRunning = run ? 1 : 0;
        const float N = run ? runValue : walkValue;
        const float L = GetAnimationLength(chosen);
        // N over the clip's length in seconds is the ground speed the clip was made for, and the
        // ratio keeps the feet from sliding. With N 2.0, a length of 1000 and c 3.0, the clip
        // plays at 1.5. A zero stride or missing length gives speed 0 instead of a division by
        // zero.
        speed = N != 0.0f && L != 0.0f ? c / (N / (L * 0.001f)) : 0.0f;
    } else if (c == 0.0f && d != 0.0f) {
        chosen = d < 0.0f ? 10105 : 10104;
        speed = std::fabs(d) / b;
    } else if (c < 0.0f) {
        if (d > 0.0f) {
            chosen = 10103;
            speed = -d / b;
        } else if (d < 0.0f) {
            chosen = 10102;
            speed = d / b;
        } else {
            chosen = 10004;
            speed = c / b;
        }
    }
    if (chosen != 0) {
        m_fAnimationSpeed = speed;
        m_nDriveAnimation = chosen;
        SetAnimation(chosen, 0, 0);
        return;
    }
    m_fAnimationSpeed = 1.0f;
    const uint16_t pause = GetPauseReadyAnimation();
    const int freeLook = s.GetCameraMode != nullptr && s.GetCameraMode() == 5;
    // The plain pause 10000 is not forced over a pause animation already playing, so idle
    // variations can finish. Camera mode 5, the ready pose and the injured pause are applied
    // regardless.
    if (pause == 10001 || pause == 10092 || freeLook || (pause == 10000 && !AnimationPause(m_nCurrentAnimation))) {
        m_nDriveAnimation = pause;
        SetAnimation(pause, 0, 0);
    }
}

void CQVCCreature::FollowAnimationUpdate() {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    CQVSObject* server = GetServerObject();
    if (server != nullptr &&
        ((g_cQVCObjectServices.IsCreatureDown != nullptr && g_cQVCObjectServices.IsCreatureDown(server)) ||
         (s.IsDebilitated != nullptr && s.IsDebilitated(server)))) {
        return;
    }
    const int index = s.GetPartyIndex != nullptr ? s.GetPartyIndex(m_idSelf) : -1;
    float v = 0.0f;
    Vector facing = m_vOrientation;
    // Only party indexes 1 and 2 have follow records; others leave with their animation untouched.
    // On success GetFollowRecord supplies the speed v and the facing used at the end of this
    // method.
    if ((index != 1 && index != 2) || s.GetFollowRecord == nullptr || !s.GetFollowRecord(index, &v, &facing)) {
        return;
    }
    // Speeds up to 0.0001 count as standing, so rounding noise does not start a walk. While a
    // global dialog is open a dialog animation is kept and its speed set to 0, instead of being
    // replaced by a pause.
    if (v <= 0.0001f) {
        CGuiInGame* gui =
            g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
        const int dialog = gui != nullptr ? gui->m_nGlobalDialogState : 0;
        if (dialog && AnimationDialog(m_nCurrentAnimation)) {
            m_fAnimationSpeed = 0.0f;
        } else {
            const uint16_t pause = GetPauseReadyAnimation();
            m_fAnimationSpeed = 1.0f;
            m_nDriveAnimation = pause;
            SetAnimation(pause, 0, 0);
        }
    } else {
        const int injured = m_bInParty && IsInjured();
        const int stealthy = (m_nActivityFlags & 1) != 0 &&
                             !(server != nullptr && s.HasFeat != nullptr && s.HasFeat(server, 197));
        // A speed exactly at the threshold runs here, while DriveAnimationUpdate needs a speed
        // above its threshold. With m_fRunRate 5.0 a follower runs from about 3.0.
        const bool run = v >= DriveWalkThreshold * m_fRunRate;
        const float N = 1000.0f * (m_pAppearance != nullptr
                                       ? (run ? m_pAppearance->m_fDriveAnimRun : m_pAppearance->m_fDriveAnimWalk)
                                       : 1.0f);
        const uint16_t chosen =
            run ? (injured ? 10094 : stealthy ? 10133 : 10004) : (injured ? 10093 : stealthy ? 10133 : 10002);
        const float L = GetAnimationLength(chosen);
        m_fAnimationSpeed = N != 0.0f && L != 0.0f ? v / (N / (L * 0.001f)) : 0.0f;
        m_nDriveAnimation = chosen;
        SetAnimation(chosen, 0, 0);
    }
    // The facing from the follow record is applied to standing followers as well, so they go on
    // turning after they stop.
    RotateCreatureToOrientation(facing);
}

// ---- The fire-and-forget queue -------------------------------------------------------

void CQVCCreature::AnimateFireAndForget() {
    // The countdown must drop below zero, so an animation lasts slightly longer than asked. With
    // 500 left and frames of 33, fifteen frames leave 5 and the sixteenth ends it.
    if (AnimationFireAndForget(m_nCurrentAnimation)) {
        m_nFireForgetTimeLeft -= static_cast<int32_t>(m_nFrameTime);
        if (m_nFireForgetTimeLeft < 0) {
            // An overlay plays on top of the body's own animation, so it has to be switched off
            // explicitly; setting the looping animation would not remove it.
            if (AnimationOverlay(m_nCurrentAnimation) && m_pAnimBase != nullptr) {
                m_pAnimBase->SetOverlayAnimation(m_nCurrentAnimation, 0);
            }
            m_nFireForgetTimeLeft = 0;
            SetAnimation(m_nLoopingAnimation, 0, 0);
        }
    }
    uint16_t a = 10000;
    float speed = 1.0f;
    uint32_t duration = 500;
    CQVCCombatAttackData* record = nullptr;
    // The next entry starts only over a looping animation, so entries play one after another. The
    // check follows the countdown in the same call, so an entry can start in the frame the
    // previous one ends.
    if (!AnimationLooping(m_nCurrentAnimation) || !GetTopFireForgetAnimation(a, speed, duration, record)) {
        return;
    }
    if (record != nullptr) {
        // The record is copied because its queue entry is removed at the end of this method, while
        // later code still needs the attack or cast being played.
        if (AnimationAttack(a) || a == 10001) {
            m_pCurrentAttackData->Copy(*record);
        } else if (IsCastAnimation(a)) {
            m_pCastAttackData->Copy(*record);
        }
    }
    if (a >= 10024 && a <= 10027) {
        PlayFootstep();
    }
    // Needs both the outgoing and the incoming animation, so it must come before
    // m_nCurrentAnimation is overwritten.
    TestAndReEquipweapons(m_nCurrentAnimation, a);
    m_nCurrentAnimation = a;
    if (AnimationHideEquippedItems(a)) {
        HideEquippedItems(CResRef(), CResRef());
    }
    // An earlier out-of-place animation is still in effect. The model goes back to the creature's
    // real position and orientation, and the render and cutscene flags are cleared, before the new
    // animation sets its own.
    if (m_bOutOfPlaceActive) {
        m_bOutOfPlaceActive = 0;
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetPosition(m_vPosition);
            m_pAnimBase->SetOrientation(m_vOrientation);
            m_pAnimBase->SetAlwaysRender(0);
            m_pAnimBase->SetInCutscene(0);
        }
        AbortFireForgetAnimation(0);
        // The abort went back to the looping animation; the queued one plays.
        m_nCurrentAnimation = a;
    }
    const int outOfPlace = AnimationPlayOutOfPlace(a);
    // Out-of-place animations run with the model at the origin with no rotation, so the clip's own
    // motion places it in the world. It is set to render always, since its nominal position no
    // longer says where it is seen. The matching undo is the m_bOutOfPlaceActive block above.
    if (outOfPlace) {
        m_bOutOfPlaceActive = 1;
        m_bOutOfPlacePlayed = 1;
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetPosition(Vector(0.0f, 0.0f, 0.0f));
            m_pAnimBase->SetOrientation(Quaternion());
            m_pAnimBase->SetAlwaysRender(1);
            m_pAnimBase->SetInCutscene(1);
        }
    }
    if (m_pAnimBase != nullptr) {
        if (AnimationOverlay(a)) {
            m_pAnimBase->SetOverlayAnimation(a, 1);
        } else {
            m_pAnimBase->SetAnimation(a, speed, outOfPlace ? 3 : 1, 0.0f);
        }
    }
    m_nFireForgetTimeLeft = static_cast<int32_t>(duration);
    if (record != nullptr) {
        PlayHitSound(record, 1);
    }
    // An owned record (attacks, 10001, casts) goes with its entry; a lent
    // one (the shared fidget record) stays with its owner.
    RemoveTopFireForgetAnimation();
}

// Queues an animation, with the record's kind deciding its length and speed. Ownership follows one
// rule: the record is either handed to the queue along with ownsData, or released through Free
// before returning. A new kind must do one or the other, or an owned record leaks.
void CQVCCreature::AddFireForgetAnimation(uint16_t a, CQVCCombatAttackData* data, int ownsData) {
    const float animationSpeed = m_fAnimationSpeed;
    // Scales a clip length to the current playback speed: 2000 at speed 2.0 takes 1000. The
    // absolute value covers the negative speeds of reversing, and speed 0 returns the length
    // unscaled to avoid dividing by zero.
    const auto lengthAtSpeed = [&](float length) {
        return animationSpeed == 0.0f ? length : length / std::fabs(animationSpeed);
    };
    if (IsFidget(a)) {
        const float L = GetAnimationLength(a);
        InsertFireForgetAnimation(a, AnimationTime::Milliseconds(lengthAtSpeed(L)), animationSpeed, data, 0, ownsData);
        // A fidget ends the ambient pause only when it comes without a record. Other animations
        // end it whether or not they carry one.
        if (data == nullptr && m_bAmbientPause) {
            m_nIdleTime = 0;
            m_bAmbientPause = 0;
        }
        return;
    }
    if (m_bAmbientPause) {
        m_nIdleTime = 0;
        m_bAmbientPause = 0;
    }
    if (data == nullptr) {
        // Animation 6 gets a fixed 50 in place of its clip length.
        const uint32_t duration = a == 6 ? 50 : AnimationTime::Milliseconds(lengthAtSpeed(GetAnimationLength(a)));
        InsertFireForgetAnimation(a, duration, animationSpeed, nullptr, 0, 0);
        return;
    }
    switch (data->m_nKind) {
        case CQVCCombatAttackData::kAttack: {
            m_bEngagedState = a == 10109 ? 1 : 0;
            uint16_t picked = a;
            // Replaces the generic id in picked and the reaction in the record with concrete
            // animations. It fails when the target no longer exists, and nothing is queued then.
            if (!UpdateAttackData(picked, data)) {
                Free(data, ownsData);
                return;
            }
            const float L = GetAnimationLength(picked);
            const uint32_t T = data->m_nAnimationLength;
            // The clip is stretched or squeezed to the time the record allots: length 1500 in a T
            // of 1000 plays at 1.5. The target's reaction gets the same T and speed, which keeps
            // both bodies in step.
            const float speed = T != 0 ? L / static_cast<float>(T) : 0.0f;
            // The attack cuts off whatever this creature was playing. Clearing the queue and
            // stopping the model come before the insert, or the new entry would be cleared along
            // with the old ones.
            AbortFireForgetAnimation(0);
            StopBody(this);
            const uint16_t reaction = data->m_nReactionAnimation;
            const uint64_t targetId = data->m_oidTarget;
            const int ranged = data->m_bRanged;
            if (!InsertFireForgetAnimation(picked, T, speed, data, 0, ownsData)) {
                return;
            }
            CQVCObject* target = FindTwin(targetId);
            if (target != nullptr && reaction != 10001) {
                const int targetLooping = target->AnimationLooping(target->GetCurrentAnimation());
                // Normally a target reacts only if a looping animation is playing, so its own
                // attack is not interrupted. A melee attack with 10109 is the exception: the
                // target is stopped first and then made to react. Reaction 10001 leaves the target
                // alone altogether.
                bool react = targetLooping != 0;
                if (a == 10109 && !ranged) {
                    target->AbortFireForgetAnimation(0);
                    StopBody(target);
                    react = true;
                }
                if (react) {
                    target->InsertFireForgetAnimation(reaction, T, speed, nullptr, 0, 0);
                }
            }
            PlayHitSound(data, 1);
            if (ranged) {
                return;
            }
            const CQVCCreatureServices& s = g_cQVCCreatureServices;
            const int player = s.GetPartyPlayerCharacter != nullptr && s.GetPartyPlayerCharacter() == m_idSelf;
            // The player's character voices each melee attack, others about one in five. The sound
            // is one of entries 10, 11 and 12.
            if (player || rand_wincompatible() % 5 == 0) {
                PlaySoundSetSound(10 + rand_wincompatible() % 3, 1);
            }
            return;
        }
        case CQVCCombatAttackData::kCast: {
            // The clip is fitted to 1330 for cast animations and 500 for the rest, whatever its
            // own length. A clip of 2660 used for casting therefore plays at 2.0.
            const uint32_t duration = IsCastAnimation(a) ? 1330 : 500;
            InsertFireForgetAnimation(a, duration, GetAnimationLength(a) / static_cast<float>(duration), data, 0,
                                      ownsData);
            return;
        }
        case CQVCCombatAttackData::kLeadIn: {
            const float L = GetAnimationLength(a);
            // Ids 10219 to 10222 are fitted into 1000; others run at their own length. The
            // follow-up is taken from the record's reaction fields and lasts the reaction length
            // plus the lead-in's length: 2000 and 1500 give 3500.
            const uint32_t first = a >= 10219 && a <= 10222 ? 1000 : AnimationTime::Milliseconds(L);
            InsertFireForgetAnimation(a, first, first != 0 ? L / static_cast<float>(first) : 0.0f, nullptr, 0, 0);
            const uint16_t followUp = data->m_nReactionAnimation;
            const uint32_t second = AnimationTime::Milliseconds(data->m_nReactionLength + L);
            InsertFireForgetAnimation(followUp, second,
                                      second != 0 ? GetAnimationLength(followUp) / static_cast<float>(second) : 0.0f,
                                      nullptr, 0, 0);
            Free(data, ownsData);
            return;
        }
        case CQVCCombatAttackData::kTimed: {
            const uint32_t T = data->m_nAnimationLength;
            InsertFireForgetAnimation(a, T, T != 0 ? GetAnimationLength(a) / static_cast<float>(T) : 0.0f, nullptr,
                                      0, 0);
            Free(data, ownsData);
            return;
        }
        default:
            Free(data, ownsData);
            return;
    }
}

// ---- Choosing attacks and reactions ---------------------------------------------------

int CQVCCreature::UpdateAttackData(uint16_t& animation, CQVCCombatAttackData* data) {
    CQVCObject* target = FindTwin(data->m_oidTarget);
    if (target == nullptr) {
        animation = 0xFFFF;
        data->m_nReactionAnimation = 0xFFFF;
        return 0;
    }
    const int W = m_pAnimBase != nullptr ? m_pAnimBase->m_nWeaponWieldClass : 0;
    uint16_t attack = 0;
    // A forced animation is good for one attack and is cleared as it is taken.
    if (m_nForcedAttackAnimation != 0) {
        attack = static_cast<uint16_t>(m_nForcedAttackAnimation);
        m_nForcedAttackAnimation = 0;
    } else if (g_nCombatAnimation != 0 && m_idSelf == 0xFFFFFFFF) {
        attack = static_cast<uint16_t>(g_nCombatAnimation);
    } else if (data->m_bRanged) {
        attack = UpdateRangedAttackData(data->m_nAttackType, W);
    } else {
        const int creatureCombat = InCreatureCombat(target);
        // Must run before UpdateMeleeAttackData, which reads the m_nAttackIndex this sets instead
        // of the returned value.
        ResolveAttackIndex(animation, creatureCombat, -1);
        attack = UpdateMeleeAttackData(animation, data->m_nAttackType, creatureCombat, W);
    }
    int targetClass = 0;
    if (CQVCAnimBase* wrapper = target->GetAnimationBase()) {
        targetClass = wrapper->m_nWeaponWieldClass;
    }
    // Targets with a creature model react as weapon class 0, whatever class their model reports.
    if (CQVCCreature* creature = target->AsQVCCreature(); creature != nullptr && creature->IsCreature()) {
        targetClass = 0;
    }
    const uint16_t reaction = ResolveReactionAnimation(attack, data->m_nReactionAnimation, targetClass);
    ResolveSpecialAttackVisuals(data->m_nAttackType, W, data->m_bRanged);
    animation = attack;
    data->m_nReactionAnimation = reaction;
    return 1;
}

// The attack type picks the group, with unlisted types falling into group 3. Creature models
// ignore the weapon class; for others a class outside 5 to 9 gives 0. Type 26 with class 6 gives
// 232.
uint16_t CQVCCreature::UpdateRangedAttackData(uint16_t t, int W) {
    int group = 3;
    if (t == 18 || t == 29 || t == 82) {
        group = 0;
    } else if (t == 26 || t == 30 || t == 92) {
        group = 1;
    } else if (t == 20 || t == 31 || t == 77) {
        group = 2;
    }
    if (IsCreature()) {
        return kCreatureRanged[group];
    }
    return W >= 5 && W <= 9 ? kRanged[group][W - 5] : 0;
}

uint16_t CQVCCreature::UpdateMeleeAttackData(uint16_t a, uint16_t t, int creatureCombat, int W) {
    const int creatureModel = IsCreature();
    // The index starts from 0 if none has been chosen yet, since a negative one would produce ids
    // below each range.
    const int i = m_nAttackIndex < 0 ? 0 : m_nAttackIndex;
    CQVSObject* server = GetServerObject();
    const int feat207 = server != nullptr && g_cQVCCreatureServices.HasFeat != nullptr &&
                        g_cQVCCreatureServices.HasFeat(server, 207);
    // Creature models take this branch for special attack types too, so they use their generic ids
    // instead of the tables further down.
    if (t == 0 || creatureModel) {
        if (a == 10109 && !creatureCombat) {
            switch (W) {
                case 1: return static_cast<uint16_t>(i % 2 + 87);
                case 2: return static_cast<uint16_t>(i + 94);
                case 3: return static_cast<uint16_t>(i + 135);
                case 4: return static_cast<uint16_t>(i + 176);
                case 8: {
                    if (!feat207) {
                        return static_cast<uint16_t>(i % 2 + 247);
                    }
                    const int level = m_pStats != nullptr ? m_pStats->GetLevel() : 0;
                    // The level widens the range of variants: 2 up to level 3, 3 up to 6, 4 up to
                    // 9, then 5. At level 5 an index of 4 gives 4 % 3 = 1, so 478. Missing stats
                    // count as level 0.
                    const int n = level > 9 ? 5 : level > 6 ? 4 : level > 3 ? 3 : 2;
                    return static_cast<uint16_t>(i % n + 477);
                }
                default: return 0;
            }
        }
        if (a == 10109) {
            if (creatureModel) {
                // Uses the range starting at 282 if the model has that animation, otherwise the
                // one starting at 276.
                const int has282 = m_pAnimBase != nullptr && m_pAnimBase->AnimationExists(282);
                return static_cast<uint16_t>(i + (has282 ? 282 : 276));
            }
            switch (W) {
                case 1: return static_cast<uint16_t>(i + 87);
                case 2: return static_cast<uint16_t>(i + 125);
                case 3: return static_cast<uint16_t>(i + 166);
                case 4: return static_cast<uint16_t>(i + 207);
                case 8: return static_cast<uint16_t>(i + (feat207 ? 527 : 247));
                default: return 0;
            }
        }
        if (creatureModel) {
            return static_cast<uint16_t>(i + 276);
        }
        const int r5 = rand_wincompatible() % 5;
        if (W == 1) {
            return static_cast<uint16_t>(i + 87);
        }
        if (W == 2 || W == 3 || W == 4) {
            return kGeneric[BladeRow(W)][r5];
        }
        if (W == 8) {
            return feat207 ? kGeneric[3][r5] : static_cast<uint16_t>(i + 247);
        }
        return 0;
    }
    // These two types have a single animation that does not depend on the weapon.
    if (t == 220 || t == 0xFFFF) {
        return 562;
    }
    const bool flurry = t == 11 || t == 53 || t == 91;
    const bool critical = t == 8 || t == 19 || t == 81;
    const bool power = t == 17 || t == 28 || t == 83;
    if (flurry || critical || power) {
        // Three variants exist for each special attack and blade class. Class 1 has one fixed id
        // for each type, and classes without a table row give 0.
        const int r3 = rand_wincompatible() % 3;
        if (W == 1) {
            return flurry ? 88 : 87;
        }
        const int row = BladeRow(W);
        if (row < 0) {
            return 0;
        }
        return flurry ? kFlurry[row][r3] : critical ? kCriticalStrike[row][r3] : kPowerAttack[row][r3];
    }
    if (t >= 101 && t <= 103) {
        return W == 2 ? 386 : W == 3 ? 387 : W == 4 ? 388 : 0;
    }
    return 0;
}

// For 10109 outside creature combat the index is 0 to 4 and never repeats the previous one, so
// successive attacks look different. The loop excludes at most two of five values, so a choice
// always remains. In other cases it is 0 or 1 and may repeat.
int CQVCCreature::ResolveAttackIndex(uint16_t animation, int creatureCombat, int avoid) {
    int index = 0;
    if (animation != 10109 || creatureCombat) {
        index = rand_wincompatible() % 2;
    } else {
        do {
            index = rand_wincompatible() % 5;
        } while (index == m_nPreviousAttackIndex || index == avoid);
    }
    m_nAttackIndex = index;
    m_nPreviousAttackIndex = index;
    return index;
}

uint16_t CQVCCreature::ResolveReactionAnimation(uint16_t attack, uint16_t reaction, int c) {
    CQVSObject* server = GetServerObject();
    if (c == 8 && server != nullptr && g_cQVCCreatureServices.HasFeat != nullptr &&
        g_cQVCCreatureServices.HasFeat(server, 207)) {
        c = 10;
    }
    if (reaction == 10001) {
        return 10001;
    }
    // Reactions come from the combat animation table, one row per attack and one column per
    // reaction and weapon class. Attack 122 against reaction 10012 and class 2 reads row "122",
    // column "Parry2". A missing table or entry yields 0.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pCombatAnimationsTable
                      : nullptr;
    if (table == nullptr) {
        return 0;
    }
    char row[8];
    char column[16];
    std::snprintf(row, sizeof(row), "%u", static_cast<unsigned>(attack));
    // Reactions other than these three leave the prefix empty, so the column name is the class
    // number alone.
    const char* prefix = reaction == 10011 ? "Dodge" : reaction == 10012 ? "Parry" : reaction == 10014 ? "Damage" : "";
    std::snprintf(column, sizeof(column), "%s%d", prefix, c);
    int value = 0;
    if (!table->GetINTEntry(CQelString(row), CQelString(column), &value)) {
        return 0;
    }
    return static_cast<uint16_t>(value);
}

void CQVCCreature::ResolveSpecialAttackVisuals(uint16_t t, int W, int ranged) {
    int row = -1;
    switch (t) {
        case 18: row = 4013; break;
        case 20: row = 4015; break;
        case 26: row = 4016; break;
        case 31: row = 4038; break;
        case 77: row = 4020; break;
        case 82: row = 4029; break;
        case 92: row = 4022; break;
        default: break;
    }
    // Types in the switch have one row for every weapon. The rest depend on blade class 2 to 4,
    // indexed by W - 2: type 17 with class 3 gives 4012 and with class 2 or 4 gives 4027. Any
    // other combination keeps -1 and shows no visual.
    if (row < 0 && W >= 2 && W <= 4) {
        static const struct {
            uint16_t type;
            int rows[3];
        } kByWeapon[] = {{17, {4027, 4012, 4027}}, {19, {4025, 4014, 4025}}, {53, {4031, 4017, 4031}},
                         {81, {4026, 4018, 4026}}, {83, {4028, 4019, 4028}}, {91, {4030, 4021, 4030}}};
        for (const auto& entry : kByWeapon) {
            if (entry.type == t) {
                row = entry.rows[W - 2];
            }
        }
    }
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pVisualEffectTable
                                                                           : nullptr;
    CQelString node;
    if (row < 0 || table == nullptr || !table->GetCQelStringEntry(row, CQelString("Imp_Impact_Node"), &node) ||
        node.CStr()[0] == '\0') {
        return;
    }
    const char* hook = ranged ? "bullethook" : "root";
    for (uint32_t slot : {0x10u, 0x20u}) {
        // The second slot gets the visual only for classes 4 and 6; for others the loop ends after
        // the first item.
        if (slot == 0x20u && W != 4 && W != 6) {
            break;
        }
        CQVCObject* twin = FindTwin(GetEquippedItemID(slot));
        if (CQVCItem* item = twin != nullptr ? twin->AsQVCItem() : nullptr) {
            item->SpawnVisualEffect(node, hook);
        }
    }
}

// ---- Conjuring -----------------------------------------------------------------------

void CQVCCreature::HandleConjuringCreature() {
    // Runs on the current animation and compares it with m_bConjuring, the answer from the
    // previous call, to notice the start and end of conjuring. Without a cast visual object there
    // is nothing to update.
    if (m_pCastVisual == nullptr) {
        return;
    }
    const uint16_t a = m_nCurrentAnimation;
    const bool conjuring = IsConjureAnimation(a);
    CQVSpell* power = nullptr;
    if (conjuring && m_nConjurePower >= 0 && g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr) {
        power = g_pRules->m_pSpellArray->GetSpell(m_nConjurePower);
    }
    // This must stay ahead of the loading block: it raises m_bConjuring, so a cast entered without
    // a conjure phase starts its timers but loads no conjure visuals.
    if (IsConjureCast(a) && !m_bConjuring) {
        m_pCastVisual->m_nConjureTimeLeft = 5000;
        m_pCastVisual->m_nCastTimeLeft = 5000;
        m_pCastVisual->m_bStop = 0;
        m_bConjuring = 1;
    }
    if (conjuring && !m_bConjuring && power != nullptr) {
        // Leftovers of an earlier power are unloaded before the new visuals are loaded into the
        // same object.
        m_pCastVisual->UnloadConjureVisual();
        m_pCastVisual->UnloadCastVisual();
        CResRef sound;
        // Only player races get a conjuring voice, chosen by gender; other creatures pass an empty
        // sound name, while the effect sound is passed for all.
        if (m_pStats != nullptr && IsPlayerRace(m_pStats->m_nRace)) {
            sound = m_cAppearanceInfo.m_nGender == 1 ? power->m_resrefConjureSoundFemale
                                                     : power->m_resrefConjureSoundMale;
        }
        m_pCastVisual->LoadConjureVisual(power->m_resrefConjureHeadVisual, power->m_resrefConjureHandVisual,
                                         power->m_resrefConjureGroundVisual, sound, power->m_resrefConjureSoundVFX,
                                         this);
        m_pCastVisual->m_nConjureTimeLeft = 5000;
        m_pCastVisual->m_nCastTimeLeft = 5000;
        m_pCastVisual->m_bStop = 0;
    }
    if (!conjuring && m_bConjuring) {
        // With m_bStop set the visuals are not unloaded here. In both cases the power is
        // forgotten, so a later conjure loads nothing until m_nConjurePower is set again.
        if (!m_pCastVisual->m_bStop) {
            m_pCastVisual->UnloadConjureVisual();
            m_pCastVisual->UnloadCastVisual();
        }
        m_nConjurePower = -1;
    }
    m_pCastVisual->UpdateTimer(static_cast<int32_t>(m_nFrameTime));
    // Stored last because the blocks above compare against the previous call's value. It also
    // records conjuring when no power was found, so loading is not tried again during the same
    // conjure.
    m_bConjuring = conjuring ? 1 : 0;
}
