// The creature 'U' record of the object-update stream: its field groups in
// their fixed order, applied to the creature's twin and its statistics, and
// the choice of how a creature the server moves is shown moving. A record
// for a creature the client does not hold is read just as far and dropped.
#include "AnimationTime.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCMessageData.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"
#include "CQVParty.h"
#include "CQelSound.h"
#include "CGuiInGame.h"
#include "COzmObject.h"

namespace {

constexpr uint64_t kCreatureUpdateNone = CQVCMessage::kNoObject;
// Compared with squared lengths, so it stands for a distance of about 0.003 units.
constexpr float kNear = 0.00001f;
// The square of 6 units, so that the distance test needs no square root.
constexpr float kSnapDistanceSquared = 36.0f;
constexpr uint8_t kRaceAutomech = 5;
constexpr uint8_t kCameraModeRestoresInCombat = 5;

// Each bit announces one group of the record, but the bit values do not give the reading order.
// The portrait (0x20) comes before the animation (0x4), the visual effects sit between the two
// halves of the animation, and the damage level (0x800) follows the names (0x10000). The order of
// the reads in the code is what must stay fixed.
enum : uint32_t {
    kPosition = 0x1,
    kOrientation = 0x2,
    kAnimation = 0x4,
    kVisualEffects = 0x8,
    kPortrait = 0x20,
    kActionState = 0x40,
    kRates = 0x100,
    kDropInts = 0x200,
    kHitPoints = 0x400,
    kDamageLevel = 0x800,
    kIdentity = 0x1000,
    kSceneCheck = 0x2000,
    kPartyStatus = 0x4000,
    kVisibility = 0x8000,
    kNames = 0x10000,
    kAssociateState = 0x20000,
    kDropObject = 0x40000,
    kPsiPoints = 0x80000,
};

int IsAttackAnimation(uint16_t animation) {
    return animation == 10009 || animation == 10109;
}

// This set contains every animation that PowerLeadAnimation knows, plus 10015, 10016 and 11000.
// Those three carry a power id and a casting item on the wire but no target block.
int IsPowerAnimation(uint16_t animation) {
    return (animation >= 10015 && animation <= 10020) || animation == 10061 || animation == 10401 ||
           animation == 11000;
}

// The power animations that carry a target, with the lead animation each
// starts first; 0 for any other.
uint16_t PowerLeadAnimation(uint16_t animation) {
    // The result is used twice: non-zero makes the reader expect a target block, and it makes
    // QueueCombatAnimation queue a cast. A new case therefore changes the expected wire layout as
    // well as the display.
    switch (animation) {
        case 10017:
            return 10250;
        case 10018:
            return 10251;
        case 10019:
            return 10252;
        case 10020:
            return 10253;
        case 10061:
            return 10261;
        case 10401:
            return 10401;
        default:
            return 0;
    }
}

// Stationary looping animations that do not end a walk at its last point.
int KeepsArrivalAnimation(uint16_t animation) {
    switch (animation) {
        case 10006:
        case 10008:
        case 10030:
        case 10038:
        case 10039:
        case 10040:
        case 10041:
        case 10042:
        case 10154:
        case 10155:
        case 10156:
            return 1;
        default:
            return 0;
    }
}

float LengthSquared(const Vector& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float DistanceSquared(const Vector& a, const Vector& b) {
    return LengthSquared(a - b);
}

// Way points are compared without height, so a path that differs only in z still counts as the
// same one.
float DistanceSquaredXY(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The good/evil glow: colour and intensity from the alignment 0 to 100.
struct Glow {
    float r;
    float g;
    float b;
    float intensity;
};

}  // namespace

namespace {

// Four linear ramps meant for values from 0 to 100. The intensity is 0 at 60 and at 40, rises to 1
// at either end of the scale, and forms a smaller peak of 0.5 at 50. Values above 60 shift towards
// blue and values below 40 towards red.
Glow AlignmentGlow(int a) {
    if (a >= 61) {
        const float t = static_cast<float>(a - 60) / 40.0f;
        return {0.65f * (1.0f - t) + 0.01f * t, 0.65f * (1.0f - t) + 0.05f * t, 1.0f, t};
    }
    if (a >= 50) {
        // Here t runs backwards: 60 gives t = 0, a grey-blue of 0.65, 0.65, 0.9 with no intensity,
        // while 50 gives t = 1, a near white of 1, 1, 0.9 at intensity 0.5.
        const float t = 1.0f - static_cast<float>(a - 50) / 10.0f;
        return {0.65f * (1.0f - t) + t, 0.65f * (1.0f - t) + t, 0.9f, t / 2.0f};
    }
    if (a >= 41) {
        // For 45, t is 0.5, so green and blue are 0.325 + 0.5 = 0.825 and the intensity is 0.25.
        const float t = static_cast<float>(a - 40) / 10.0f;
        return {1.0f, 0.65f * (1.0f - t) + t, 0.65f * (1.0f - t) + t, t / 2.0f};
    }
    // For 0, t is 1 and the colour is 1, 0.05, 0.01 at full intensity; for 40, t is 0 and the glow
    // has no intensity.
    const float t = static_cast<float>(40 - a) / 40.0f;
    return {1.0f, 0.65f * (1.0f - t) + 0.05f * t, 0.65f * (1.0f - t) + 0.01f * t, t};
}

}  // namespace

// Collects position, direction, animation and path id in a CreatureMotion first, because how a
// creature is moved depends on them together. ApplyCreatureMovement then reads the way points and
// acts, and ReadCreatureStateGroups takes the rest. With a null creature the same reads are made,
// so the next record starts in the right place. A 0 means the message ran out; groups applied
// before that point stay applied.
int CQVCMessage::HandleServerToPlayerCreatureUpdate_Update(uint64_t id, uint32_t mask) {
    CClientQelApp* app = App();
    CQVCCreature* creature = app != nullptr ? app->GetCreatureByGameObjectID(id) : nullptr;
    CreatureMotion motion;
    motion.m_nMask = mask;

    // The creature's own values stand in for groups the record leaves out, so the movement code
    // can compare without asking first whether a field was sent.
    motion.m_vPosition = creature != nullptr ? creature->m_vPosition : Vector();
    if (mask & kPosition) {
        motion.m_vPosition = ReadVector();
    }
    motion.m_vDirection = creature != nullptr ? creature->m_vOrientation : Vector();
    if (mask & kOrientation) {
        motion.m_vDirection = ReadVector();
        if (ReadBYTE() != 0) {
            motion.m_oidFacingTarget = ReadOBJECTIDClient();
        }
        // A direction of almost no length cannot be normalized in a useful way later, so it is
        // turned towards +x.
        if (LengthSquared(motion.m_vDirection) < kNear) {
            motion.m_vDirection.x = 1.0f;
        }
    }
    if (mask & kPortrait) {
        const uint16_t portraitId = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (creature != nullptr) {
            creature->SetPortraitId(portraitId);
        }
        // The two highest ids mean that a portrait name follows on the wire. The check is told
        // which of the two it was, and runs before the name reaches the creature.
        if (portraitId >= 0xFFFE) {
            CResRef portrait = ReadCResRef();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (creature != nullptr) {
                CQVCCreatureStats::CheckCustomPortrait(portrait, portraitId == 0xFFFE);
                creature->SetPortrait(portrait);
            }
        }
    }

    // Animation, first half.
    motion.m_nAnimation = creature != nullptr ? creature->GetCurrentAnimation() : 0;
    if (mask & kAnimation) {
        const float speed = ReadFLOAT();
        if (MessageReadOverflow()) {
            return 0;
        }
        // A speed no animation plays at keeps the one the creature has.
        if (creature != nullptr && AnimationTime::PlayableSpeed(speed)) {
            creature->m_fAnimationSpeed = speed;
        }
        motion.m_nAnimation = ReadWORD();
        const uint16_t animation = motion.m_nAnimation;
        if (IsAttackAnimation(animation)) {
            const int count = ReadBYTE();
            // The server sends at most three; more are read and dropped.
            for (int i = 0; i < count; ++i) {
                CreatureAttackEntry entry;
                entry.m_oidReact = ReadOBJECTIDClient();
                entry.m_nReaction = ReadWORD();
                entry.m_nReactionLength = ReadWORD();
                entry.m_nLength = ReadWORD();
                entry.m_nResult = ReadBYTE();
                entry.m_nType = ReadWORD();
                entry.m_nDamage = ReadWORD();
                entry.m_bRanged = ReadBOOL();
                entry.m_bKillingBlow = ReadBOOL();
                entry.m_nWeaponType = ReadBYTE();
                // Testing in each round ends a truncated list at once, where the count byte could
                // otherwise ask for up to 255 entries.
                if (MessageReadOverflow()) {
                    return 0;
                }
                if (i < CreatureMotion::kMaxAttacks) {
                    motion.m_aAttacks[motion.m_nAttackCount++] = entry;
                }
            }
            // Needed for a count of 0, when the loop body and its own test never run.
            if (MessageReadOverflow()) {
                return 0;
            }
        }
        if (IsPowerAnimation(animation)) {
            motion.m_nPowerId = ReadDWORD();
            const uint64_t castingItem = ReadOBJECTIDClient();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (creature != nullptr) {
                creature->m_nConjurePower = motion.m_nPowerId;
                creature->m_oidCastingItem = castingItem;
            }
        }
        if (PowerLeadAnimation(animation) != 0) {
            // Kind 2 brings a position and kind 1 an object id; another kind brings neither. The
            // projectile time follows in each case.
            motion.m_nTargetKind = ReadBYTE();
            if (motion.m_nTargetKind == 2) {
                motion.m_vTargetPosition = ReadVector();
            } else if (motion.m_nTargetKind == 1) {
                motion.m_oidTargetObject = ReadOBJECTIDClient();
            }
            motion.m_nProjectileTime = ReadDWORD();
            if (MessageReadOverflow()) {
                return 0;
            }
        }
    }

    if ((mask & kVisualEffects) && !HandleServerToPlayerUpdateVisualEffects(creature)) {
        return 0;
    }

    // Animation, second half, and the movement it brings.
    if (mask & kAnimation) {
        motion.m_nPathId = ReadBYTE();
        if (creature != nullptr) {
            // Slot 2 takes the id just received, while ApplyCreatureMovement compares the new id
            // with slot 1.
            creature->m_nPathIds[2] = motion.m_nPathId;
        }
    }
    // When the animation bit is set, exactly one way-point list follows here, and it must be
    // consumed once on every route. The unknown creature does it in this branch;
    // ApplyCreatureMovement does it on each of its own paths.
    if (creature == nullptr) {
        if ((mask & kAnimation) && !ReadWayPoints(nullptr, nullptr, nullptr)) {
            return 0;
        }
    } else if (!ApplyCreatureMovement(creature, motion)) {
        return 0;
    }
    return ReadCreatureStateGroups(creature, id, mask);
}

// Reads one way-point list in one of three ways. With a creature, the speed found in the list is
// applied to it; with a point vector, the points are stored; with null for both, the list is just
// stepped over. The count is reported even when the points themselves are skipped.
int CQVCMessage::ReadWayPoints(CQVCCreature* creature, std::vector<Vector>* points, int* countOut) {
    const uint16_t count = ReadWORD();
    int hasSpeed = 0;
    float speed = 1.0f;
    if (count != 0) {
        hasSpeed = ReadBOOL();
        if (hasSpeed) {
            speed = ReadFLOAT();
        }
    }
    // Tested before the count is used, so a truncated header neither changes the creature nor
    // sizes the vector.
    if (MessageReadOverflow()) {
        return 0;
    }
    if (countOut != nullptr) {
        *countOut = count;
    }
    if (creature != nullptr && count != 0) {
        // A list with an explicit speed switches the path id check on, and nothing here switches
        // it off again. The scale is written for each non-empty list, so one without a speed puts
        // it back to 1.
        if (hasSpeed) {
            creature->m_bPathIdCheck = 1;
        }
        creature->m_fServerSpeedScale = speed;
    }
    if (points == nullptr) {
        // A point is three 4-byte floats, so a list of 3 points skips 36 bytes.
        ReadVOIDPtr(static_cast<uint32_t>(count) * 12u);
        return MessageReadOverflow() ? 0 : 1;
    }
    points->resize(count);
    for (uint16_t i = 0; i < count; ++i) {
        (*points)[i] = ReadVector();
    }
    return MessageReadOverflow() ? 0 : 1;
}

// Decides in order: store the facing, let a walker finish its path, place a creature that has no
// position yet, start the animation, then follow way points or correct the position. The early
// returns matter, because each one leaves out the later position changes.
int CQVCMessage::ApplyCreatureMovement(CQVCCreature* creature, const CreatureMotion& motion) {
    CClientQelApp* app = App();
    const int hasPosition = (motion.m_nMask & kPosition) != 0;
    const int hasOrientation = (motion.m_nMask & kOrientation) != 0;
    const int hasAnimation = (motion.m_nMask & kAnimation) != 0;
    const uint16_t animation = motion.m_nAnimation;
    Vector position = motion.m_vPosition;

    if (hasOrientation) {
        const Vector facing = normalize(motion.m_vDirection);
        creature->m_vStandingFacing = facing;
        // The player's own creature is left out here: for it a new direction changes only the
        // standing facing.
        if (creature->m_bPathIdCheck && creature->m_idSelf != app->GetPlayerCreatureId()) {
            creature->m_vMovingFacing = facing;
        }
        creature->SetLockOrientationToObject(motion.m_oidFacingTarget, 0);
    }

    // Arrival: a walker whose new animation is a looping stationary one
    // keeps walking to its last way point and idles there.
    const uint16_t current = creature->GetCurrentAnimation();
    const int currentStationary = creature->AnimationStationary(current);
    const int newStationary = creature->AnimationStationary(animation);
    if (!currentStationary && newStationary && creature->AnimationLooping(animation) &&
        !KeepsArrivalAnimation(animation)) {
        // The idle animation is stored even if the end-point test below fails; in that case the
        // code goes on and stops the creature in the normal way.
        creature->SetLoopingAnimation(animation);
        const Vector* end = creature->GetEndWayPoint();
        if (end != nullptr && (!hasPosition || DistanceSquaredXY(*end, position) < kNear)) {
            // The points are dropped, but the creature is still passed so that a speed in the list
            // takes effect. Its present way points stay, which is what lets it walk to the end.
            return hasAnimation ? ReadWayPoints(creature, nullptr, nullptr) : 1;
        }
    }

    // Placement of a creature that starts to move from nowhere, or of one
    // just added.
    if ((currentStationary && !newStationary && LengthSquared(creature->m_vPosition) <= kNear) ||
        creature->m_bPlacementPending) {
        if (hasPosition) {
            creature->SetPosition(position);
            creature->m_vDesiredPosition = position;
        }
        creature->m_bPlacementPending = 0;
    }

    if (hasAnimation) {
        // Fire-and-forget animations need their attack or cast data queued with them, so they do
        // not go through SetAnimation directly.
        if (creature->AnimationFireAndForget(animation)) {
            QueueCombatAnimation(creature, motion);
        } else {
            creature->SetAnimation(animation, 0, 0);
        }
    }

    // With the check on and slot 1 holding 4, a record with path id 5 is stale, while 4 or 0 is
    // not. A stale record may still change the animation, but it neither clears the way points nor
    // corrects the position.
    const int staleList =
        creature->m_bPathIdCheck && motion.m_nPathId != 0 && motion.m_nPathId != creature->m_nPathIds[1];
    if (newStationary) {
        // The server sends no points with a stationary animation; any that
        // come are dropped.
        if (hasAnimation && !ReadWayPoints(nullptr, nullptr, nullptr)) {
            return 0;
        }
        if (staleList) {
            return 1;
        }
        creature->SetWayPoints(0, nullptr);
    } else {
        int count = 0;
        // The buffer belongs to the message object and is reused, so the next list read into it
        // overwrites these points.
        std::vector<Vector>& points = m_lstWayPointScratch;
        if (hasAnimation) {
            if (!ReadWayPoints(creature, &points, &count)) {
                return 0;
            }
        } else {
            // Without an animation group the creature keeps the path it has. The scratch buffer is
            // not looked at in that case, as its contents belong to an earlier record.
            count = creature->m_nWayPointCount;
        }
        if (count != 0) {
            if (hasAnimation) {
                const Vector* end = creature->GetEndWayPoint();
                const Vector& last = points[count - 1];
                // Two paths count as the same when their last points agree. The walk is then not
                // restarted, and the creature is put into its looping animation only if it has
                // already arrived.
                if (end != nullptr && DistanceSquaredXY(*end, last) < kNear) {
                    // The same path: a walker already at its end idles.
                    if (DistanceSquaredXY(creature->m_vPosition, last) < kNear) {
                        creature->SetAnimation(creature->GetLoopingAnimation(), 0, 0);
                    }
                } else {
                    creature->EvaluateNewWayPoints(static_cast<uint16_t>(count), points.data(), motion.m_nPathId, position);
                }
            }
            if (motion.m_oidFacingTarget == kCreatureUpdateNone) {
                creature->SetLockOrientationToObject(kCreatureUpdateNone, 0);
            }
            // A creature with way points is moved by them, so the position in the record is not
            // forced on it here.
            return 1;
        }
    }

    // Position of a creature that stands or has no way to go.
    if (staleList) {
        return 1;
    }
    if (creature->m_pArea != nullptr) {
        creature->ComputeZValue(creature->m_pArea, position, 0.0f, creature->m_vPosition);
    }
    if (!hasPosition) {
        return 1;
    }
    // The timer is restarted only when the goal really changes; repeated records with the same
    // position would otherwise keep resetting it.
    if (DistanceSquared(creature->m_vDesiredPosition, position) > kNear) {
        creature->m_vDesiredPosition = position;
        creature->ResetDesiredPositionTimer();
        creature->SetGroundNormal(Vector());
    }
    // A creature closer than the snap distance walks to its desired
    // position on its own.
    if (LengthSquared(creature->m_vPosition) <= kNear ||
        DistanceSquared(creature->m_vPosition, position) >= kSnapDistanceSquared) {
        creature->SetPosition(position);
        creature->SetGroundNormal(Vector());
        if (hasOrientation) {
            creature->SetOrientation(motion.m_vDirection);
        }
    }
    return 1;
}

// Turns the data gathered in the motion into heap records and hands them over with the animation.
// An attack gets a chain of records, a cast gets a single one, and nothing is freed here
// afterwards.
void CQVCMessage::QueueCombatAnimation(CQVCCreature* creature, const CreatureMotion& motion) {
    const uint16_t animation = motion.m_nAnimation;
    if (IsAttackAnimation(animation)) {
        CQVCCombatAttackData* head = nullptr;
        // The link points at the place where the next record's address belongs, first the head and
        // then each record's next field. This keeps the attacks in wire order without a special
        // case for the first, and leaves the head null when there are none.
        CQVCCombatAttackData** link = &head;
        for (int i = 0; i < motion.m_nAttackCount; ++i) {
            const CreatureAttackEntry& entry = motion.m_aAttacks[i];
            CQVCCombatAttackData* record = new CQVCCombatAttackData();
            record->m_nKind = CQVCCombatAttackData::kAttack;
            record->m_oidAttacker = creature->m_idSelf;
            record->m_oidTarget = entry.m_oidReact;
            record->m_nAnimationLength = entry.m_nLength;
            // The damage arrives as an unsigned word and is reinterpreted as signed, so 65535
            // becomes -1.
            record->m_nTotalDamage = static_cast<int16_t>(entry.m_nDamage);
            record->m_nAttackResult = entry.m_nResult;
            record->m_nReactionAnimation = entry.m_nReaction;
            record->m_nReactionAnimationLength = entry.m_nReactionLength;
            record->m_nAttackType = entry.m_nType;
            record->m_bRanged = entry.m_bRanged;
            record->m_bKillingBlow = entry.m_bKillingBlow;
            record->m_nWeaponAttackType = entry.m_nWeaponType;
            *link = record;
            link = &record->m_pNextAttack;
        }
        creature->AddFireForgetAnimation(animation, head, 1);
        return;
    }
    const uint16_t lead = PowerLeadAnimation(animation);
    if (lead == 0) {
        return;
    }
    // The lead is set before the cast is queued, so it comes first; for 10401 the lead and the
    // cast are the same animation.
    creature->SetAnimation(lead, 0, 0);
    CQVCCombatAttackData* record = new CQVCCombatAttackData();
    record->m_nKind = CQVCCombatAttackData::kCast;
    record->m_nTargetKind = motion.m_nTargetKind;
    // Position and object exclude each other: kind 2 keeps the position and clears the object id,
    // and other kinds pass the id with a zero position.
    record->m_oidTarget = motion.m_nTargetKind == 2 ? kCreatureUpdateNone : motion.m_oidTargetObject;
    record->m_vTargetPosition = motion.m_nTargetKind == 2 ? motion.m_vTargetPosition : Vector();
    record->m_nPowerId = motion.m_nPowerId;
    record->m_nProjectileTime = motion.m_nProjectileTime;
    creature->AddFireForgetAnimation(animation, record, 1);
}

// Reads the groups after the movement in their wire order. Each one is read in full and tested
// before its values are stored, also when there is no creature or it has no statistics, because
// the next group starts where this one ends.
int CQVCMessage::ReadCreatureStateGroups(CQVCCreature* creature, uint64_t id, uint32_t mask) {
    CClientQelApp* app = App();
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    if ((mask & kActionState) && !ReadActionState(creature)) {
        return 0;
    }
    if (mask & kRates) {
        const float walk = ReadFLOAT();
        const float run = ReadFLOAT();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (creature != nullptr) {
            creature->m_fWalkRate = walk;
            creature->m_fRunRate = run;
            CQVCCreatureAppearance* looks = creature->GetAppearance();
            // The mark is set when the appearance's limit lies above the new run rate: a limit of
            // 3.0 with a run rate of 2.5 gives 1. Without an appearance it is 0.
            creature->SetRunLooksAwful(looks != nullptr && looks->GetRunLooksAwfulRate() > run ? 1 : 0);
        }
    }
    // Read only to move past the id. The two integers below and the pair of names further down are
    // dropped in the same way, and removing one of these reads would shift every later group.
    if (mask & kDropObject) {
        ReadOBJECTIDClient();
        if (MessageReadOverflow()) {
            return 0;
        }
    }
    if (mask & kDropInts) {
        ReadINT();
        ReadINT();
        if (MessageReadOverflow()) {
            return 0;
        }
    }
    if (mask & kHitPoints) {
        const int16_t current = ReadSHORT();
        const int16_t baseMax = ReadSHORT();
        const int16_t temporary = ReadSHORT();
        const int16_t max = ReadSHORT();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nCurrentHitPoints = current;
            stats->m_nBaseMaxHitPoints = baseMax;
            stats->m_nTemporaryHitPoints = temporary;
            stats->m_nMaxHitPoints = max;
        }
    }
    if (mask & kPsiPoints) {
        int16_t psi[4];
        for (int16_t& value : psi) {
            value = ReadSHORT();
        }
        if (MessageReadOverflow()) {
            return 0;
        }
        // Looked up again: a creature the earlier groups could not reach
        // still gets none.
        CQVCCreature* again = app != nullptr ? app->GetCreatureByGameObjectID(id) : nullptr;
        if (again != nullptr) {
            if (again->m_pStats != nullptr) {
                again->m_pStats->m_nCurrentPsiPoints = psi[0];
                again->m_pStats->m_nBasePsiPoints = psi[1];
                again->m_pStats->m_nTemporaryPsiPoints = psi[2];
                again->m_pStats->m_nMaxPsiPoints = psi[3];
            }
            // Both model parts receive the maximum, the last of the four values, not the current
            // points.
            for (uint8_t part : {uint8_t(255), uint8_t(254)}) {
                if (COzmObject* model = again->GetModel(part, 0)) {
                    model->SetPsiPoints(psi[3]);
                }
            }
        }
    }
    if (mask & kNames) {
        ReadCQelLocStringClient();
        ReadCQelLocStringClient();
        if (MessageReadOverflow()) {
            return 0;
        }
    }
    if ((mask & kPartyStatus) && !ReadPartyStatus(creature)) {
        return 0;
    }
    if ((mask & kVisibility) && !ReadVisibility(creature)) {
        return 0;
    }
    if ((mask & kAssociateState) && !ReadAssociateState(creature)) {
        return 0;
    }
    if (mask & kDamageLevel) {
        const uint8_t level = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nDamageLevel = level;
        }
    }
    if ((mask & kIdentity) && !ReadIdentity(creature)) {
        return 0;
    }
    // This bit brings no data; it only asks for a check. The creature is attached again if it is
    // in the module's current area, its model sits in another scene and the app agrees. The app
    // needs no null test, since the creature was found through it.
    if ((mask & kSceneCheck) && creature != nullptr) {
        CQVCModule* module = app->GetModule();
        CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
        COzmObject* model = creature->GetModel(255, 0);
        if (area != nullptr && creature->m_pArea == area && model != nullptr && model->GetScene() != area->m_pScene &&
            app->ReattachCreatureToScene(creature->m_idSelf)) {
            creature->AttachToScene(area->m_pScene);
        }
    }
    return 1;
}

int CQVCMessage::ReadActionState(CQVCCreature* creature) {
    const uint16_t aiState = ReadWORD();
    const uint8_t aiKind = ReadBYTE();
    const uint16_t activity = ReadWORD();
    const uint8_t reputation = ReadBYTE();
    const uint8_t stealthMode = ReadBYTE();
    const int stealthArgument = ReadBOOL();
    const int inCombat = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    uint64_t aiTarget = kCreatureUpdateNone;
    // The target id is on the wire only for kind 2; for the others the stored target is reset to
    // none.
    if (aiKind == 2) {
        aiTarget = ReadOBJECTIDClient();
        if (MessageReadOverflow()) {
            return 0;
        }
    }
    if (creature == nullptr) {
        return 1;
    }
    CClientQelApp* app = App();
    const int isPlayer = creature->m_idSelf == app->GetPlayerCreatureId();
    // A value other than 0 or 1 leaves the stealth state as it is. Feedback compares with the old
    // state, so it has to come before SetStealthState; that call is made even without a change, so
    // that a new argument still gets through.
    if (stealthMode == 0 || stealthMode == 1) {
        const int on = stealthMode;
        if (creature->m_nStealthState != on) {
            RaiseCreatureFeedback(creature, on ? 85 : 86);
            if (isPlayer && g_pQelSound != nullptr) {
                g_pQelSound->Play3DOneShotSound(CResRef("sdr_invisible"), creature->m_vPosition, 0.0f, 11, 0, 0,
                                                0.0f, 0.0f);
            }
        }
        creature->SetStealthState(on, stealthArgument);
    }
    // State 0 puts a creature on the hit-check ignore list unless it belongs to a player or is
    // marked selectable, and other states take it off. ReadIdentity applies the same rule when the
    // selectable mark changes, and relies on the state stored further down.
    if (aiState == 0) {
        if (app->GetPlayerByGameObjectID(creature->m_idSelf) == nullptr && !creature->m_bDeadSelectable) {
            app->AddObjectToHitcheckIgnoreList(creature->m_idSelf);
        }
        creature->ComputeWeaponOverlays(0, 0);
        for (uint32_t slot : {0x10u, 0x20u}) {
            if (CQVCItem* item = app->GetItemByGameObjectID(creature->GetEquippedItemID(slot))) {
                item->PowerItem(0, 0, 1, 0);
            }
        }
        CQVParty* party = app->GetQVParty();
        // The window is shown only when the creature belongs to a party of at least two; the loop
        // stops at its slot so that it opens once.
        if (party != nullptr && party->GetNumMembers() >= 2) {
            for (int slot = 0; slot < party->GetNumMembers(); ++slot) {
                if (party->GetCharacter(slot) == creature->m_idSelf) {
                    if (CGuiInGame* gui = app->GetInGameGui()) {
                        gui->ShowTutorialWindow(15, kCreatureUpdateNone, kCreatureUpdateNone, 0);
                    }
                    break;
                }
            }
        }
    } else {
        app->RemoveObjectFromHitcheckIgnoreList(creature->m_idSelf);
    }
    creature->m_nAIState = aiState;
    creature->m_nAIStateKind = aiKind;
    creature->m_nActivityFlags = activity;
    creature->m_nReputation = reputation;
    creature->m_oidAIStateTarget = aiTarget;
    creature->SetCombatState(inCombat);
    // In the camera mode that hands control back when a fight starts, a
    // party member entering combat brings back the indicator, the camera
    // and the player's own steering.
    CClientOptions* options = app->GetClientOptions();
    if (inCombat != 0 && creature->m_bInParty && options != nullptr &&
        options->m_nCameraMode == kCameraModeRestoresInCombat) {
        g_bShowIndicator = 1;
        if (CQVCModule* module = app->GetModule()) {
            module->RestoreCamera();
        }
        app->SetInputClass(0, 1);
    }
    return 1;
}

// Neither the creature nor the app is tested here, so callers must return early for a null
// creature, as the group readers do.
void CQVCMessage::RaiseCreatureFeedback(CQVCCreature* creature, uint16_t type) {
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, creature->m_idSelf);
    App()->AddFeedbackMessage(type, data, CQelString());
}

int CQVCMessage::ReadPartyStatus(CQVCCreature* creature) {
    int32_t flags[5];
    for (int32_t& flag : flags) {
        flag = ReadBOOL();
    }
    uint64_t inviter = kCreatureUpdateNone;
    CQelString inviterName;
    // The inviter's id and two strings are present only when the fifth flag is set. The second
    // string and the two flags after it are read and dropped.
    if (flags[4]) {
        inviter = ReadOBJECTIDClient();
        inviterName = ReadCQelLocStringClient();
        ReadCQelLocStringClient();
    }
    ReadBOOL();
    ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (creature == nullptr) {
        return 1;
    }
    // The status block is created with the first such record and then reused. When no invitation
    // is sent, the old inviter stays in it, so the inviter fields mean something only while the
    // invited flag is set.
    if (!creature->m_pPartyStatus) {
        creature->m_pPartyStatus = new CQVCCreaturePartyStatus();
    }
    CQVCCreaturePartyStatus& status = *creature->m_pPartyStatus;
    status.m_bPlayerCharacter = flags[0];
    status.m_bAIStateBit6 = flags[1];
    status.m_bAloneInFactionParty = flags[2];
    status.m_bFactionLeader = flags[3];
    status.m_bInvited = flags[4];
    if (flags[4]) {
        status.m_oidInviter = inviter;
        status.m_sInviterName = inviterName;
    }
    return 1;
}

// Updates one entry in the creature's visibility list, the one for the player's own creature. The
// list is searched by that id, and the entry is changed in place or added.
int CQVCMessage::ReadVisibility(CQVCCreature* creature) {
    const int first = ReadBOOL();
    const int second = ReadBOOL();
    const int third = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (creature == nullptr) {
        return 1;
    }
    CQVCCreature* player = App()->GetPlayerCreature();
    const uint64_t own = player != nullptr ? player->m_idSelf : kCreatureUpdateNone;
    std::vector<CQVVisibilityNode>& list = creature->m_aVisibleCreatures;
    CQVVisibilityNode* entry = nullptr;
    for (CQVVisibilityNode& node : list) {
        if (node.m_nObjectId == own) {
            entry = &node;
            break;
        }
    }
    // Clears bits 0x01, 0x02 and 0x10, the ones this record carries, and keeps the others. Old
    // flags of 0x27 with the first and third values set give 0x24 after the mask and 0x35 in the
    // end.
    const uint8_t keep = 0xEC;
    if (creature->m_idSelf == own) {
        // For the player's own creature the first two values from the record are ignored and both
        // bits are set; only the third counts.
        const uint8_t bits = static_cast<uint8_t>(0x03 | (third ? 0x10 : 0));
        if (entry != nullptr) {
            entry->m_nFlags = static_cast<uint8_t>((entry->m_nFlags & keep) | bits);
        } else {
            list.push_back({own, bits});
        }
        creature->UpdateRelativePerception(own);
        return 1;
    }
    const uint8_t bits =
        static_cast<uint8_t>((first ? 0x01 : 0) | (second ? 0x02 : 0) | (third ? 0x10 : 0));
    if (entry != nullptr) {
        entry->m_nFlags = static_cast<uint8_t>((entry->m_nFlags & keep) | bits);
        return 1;
    }
    // Without an entry for the player's creature the list is started afresh, which also drops
    // entries for others. If there is no player creature it stays empty.
    list.clear();
    if (own != kCreatureUpdateNone) {
        list.push_back({own, bits});
    }
    return 1;
}

int CQVCMessage::ReadAssociateState(CQVCCreature* creature) {
    const uint8_t state = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (creature == nullptr) {
        return 1;
    }
    struct Row {
        uint8_t m_nBit;
        int32_t* m_pFlag;  // null: the stealth state
        uint16_t m_nOn;
        uint16_t m_nOff;
    };
    // Each row ties a bit to a stored flag and to the feedback numbers for switching on and off.
    // State 0x05 with everything off before raises 83 and 87. The row order sets the order of the
    // messages, and bit 0x80 has no row.
    const Row rows[] = {
        {0x01, &creature->m_bDetectMode, 83, 84},     {0x02, nullptr, 85, 86},
        {0x04, &creature->m_bCombatMode[1], 87, 88},  {0x08, &creature->m_bCombatMode[2], 89, 90},
        {0x10, &creature->m_bCombatMode[3], 91, 92},  {0x40, &creature->m_bCombatMode[6], 166, 167},
        {0x20, &creature->m_bCombatMode[5], 168, 169},
    };
    for (const Row& row : rows) {
        const int on = (state & row.m_nBit) != 0;
        // The old value is taken before the new one is stored, so feedback is raised on a change
        // and not with each record.
        const int flag = row.m_pFlag != nullptr ? *row.m_pFlag : creature->m_nStealthState;
        if (on && flag == 0) {
            RaiseCreatureFeedback(creature, row.m_nOn);
        } else if (!on && flag == 1) {
            RaiseCreatureFeedback(creature, row.m_nOff);
        }
        if (row.m_pFlag != nullptr) {
            *row.m_pFlag = on;
        } else {
            creature->SetStealthState(on, 0);
        }
    }
    return 1;
}

// Stores the identity fields in the statistics if there are any, while alignment, glow and
// selectability are set on the creature even without them. The class list comes last because its
// length is the final byte of the fixed part.
int CQVCMessage::ReadIdentity(CQVCCreature* creature) {
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    const uint16_t race = ReadWORD();
    CQelString subrace = ReadCQelString();
    const uint8_t subraceIndex = ReadBYTE();
    const uint8_t gender = ReadBYTE();
    const int16_t goodEvil = ReadSHORT();
    const int16_t companionAlignment = ReadSHORT();
    const int32_t combatForm = ReadINT();
    CQelString tag = ReadCQelString();
    const int deadSelectable = ReadBOOL();
    const uint8_t classCount = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (creature != nullptr) {
        if (stats != nullptr) {
            stats->m_sTag = tag;
            stats->m_nRace = race;
            stats->m_sSubRace = subrace;
            stats->m_nSubRaceIndex = subraceIndex;
            stats->m_nGender = gender;
        }
        creature->SetAlignmentGoodEvil(goodEvil);
        const Glow glow = AlignmentGlow(goodEvil);
        for (uint8_t part : {uint8_t(255), uint8_t(254)}) {
            if (COzmObject* model = creature->GetModel(part, 0)) {
                model->SetAlignmentValue(goodEvil);
                model->SetPsiGlowColor(glow.r, glow.g, glow.b, glow.intensity);
                // The glow is switched off for race 5; its colour is set all the same.
                model->EnablePsiGlow(race != kRaceAutomech);
                model->SetNonPsiBlending(true);
            }
        }
        creature->SetBaseCNPCAlignment(companionAlignment);
        if (CQVCAnimBase* base = creature->GetAnimationBase()) {
            base->m_nCreatureValue = combatForm;
        }
        creature->m_bDeadSelectable = deadSelectable;
        CClientQelApp* app = App();
        // Becoming selectable takes the creature off the hit-check ignore list. Losing the mark
        // puts it back only if it is in state 0 and no player's creature.
        if (deadSelectable == 1) {
            app->RemoveObjectFromHitcheckIgnoreList(creature->m_idSelf);
        } else if (app->GetPlayerByGameObjectID(creature->m_idSelf) == nullptr && creature->m_nAIState == 0) {
            app->AddObjectToHitcheckIgnoreList(creature->m_idSelf);
        }
        if (stats != nullptr) {
            stats->m_nNumClasses = classCount;
        }
    }
    // The pairs are read even without statistics, as they are the end of this group. If the
    // message runs out here, the fields above have already been applied.
    for (int i = 0; i < classCount; ++i) {
        const uint8_t classId = ReadBYTE();
        const uint8_t level = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr && i < 256) {
            stats->SetClass(static_cast<uint8_t>(i), classId);
            stats->SetClassLevel(static_cast<uint8_t>(i), level);
        }
    }
    return 1;
}
