/*
 * Places the camera for conversation shots between two participants, or at a fixed place. SetShot
 * stores the participants, picks the side of the line between them to film from, and tests by rays
 * whether scenery blocks the shot. It then runs Control once so the camera moves at once. Later
 * Control steps recompute the shot from where the participants now stand, through
 * GetCameraParameters, and add the shake. The side is remembered per pair, so cuts between the two
 * stay on one side. m_bOldHitCheck selects other ray starts and another answer to a blocked shot.
 */
#include "CQVBehaviorCameraDialog.h"

#include <cmath>

#include "CHitInfo.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "CQVCObject.h"
#include "CameraBehaviorHelpers.h"
#include "ConversationCameraOverrides.h"

namespace {

// The constants of a shot kind; the three height factors are multiplied by
// the distance between the participants.
struct ShotRow {
    // Focus runs from 0 at the second participant to 1 at the first. Distance is a multiple of the
    // space between them, and angle is in degrees about the vertical.
    float focus, distance, angle, focusHeight, cameraHeight, firstLift, secondLift;
};
constexpr ShotRow kCloseRow = {1.0f, 0.5f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr ShotRow kOverShoulderRow = {0.3f, 0.8f, 30.0f, 0.0f, 0.0f, -0.1f, -0.05f};
constexpr ShotRow kWideRow = {0.5f, 1.5f, 90.0f, -0.2f, 0.3f, 0.0f, 0.0f};
constexpr ShotRow kOtherRow = {1.0f, 0.5f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f};

const ShotRow& RowOf(unsigned kind) {
    switch (kind) {
        case 1:
            return kCloseRow;
        case 2:
            return kOverShoulderRow;
        case 3:
            return kWideRow;
        default:
            return kOtherRow;
    }
}

const Vector kRaise(0.0f, 0.0f, 0.1f);

}  // namespace

CQVBehaviorCameraDialog::CQVBehaviorCameraDialog(COzmObject* camera, int oldHitCheck)
    : COzmBehavior(camera), m_bOldHitCheck(oldHitCheck) {}

CQVCObject* CQVBehaviorCameraDialog::Participant(uint64_t id) {
    CQVCObject* object = camerabehavior::FindObject(id);
    if (object == nullptr)
        return nullptr;
    if (object->AsQVCCreature() != nullptr || object->AsQVCPlaceable() != nullptr || object->AsQVCDoor() != nullptr)
        return object;
    return nullptr;
}

// Dependencies change only when the part does, so setting the same part again does not register it
// twice.
void CQVBehaviorCameraDialog::SetPart(SafePointer<COzmObject>& slot, COzmObject* part) {
    COzmObject* old = slot.Get();
    if (old != part) {
        if (old != nullptr)
            RemoveDependency(old);
        if (part != nullptr)
            AddDependency(part);
    }
    slot.Set(part);
}

Vector CQVBehaviorCameraDialog::ParticipantPoint(COzmObject* part, float headOffset) {
    if (part == nullptr)
        return Vector();
    if (m_bOldHitCheck)
        return part->GetPosition();
    Vector hook;
    Quaternion q;
    // The model's own hook wins. Without one the point is estimated: a head offset of 1.7 gives
    // 1.8 above the part's position.
    if (part->GetPartPosition("CAMERAHOOK", hook, q))
        return hook;
    return part->GetPosition() + Vector(0.0f, 0.0f, 0.1f + headOffset);
}

void CQVBehaviorCameraDialog::TestPoints(Vector& p1, Vector& p2, Vector& middle) {
    p1 = m_pFirstPart.Get()->GetPosition() + kRaise;
    p2 = m_pSecondPart.Get()->GetPosition() + kRaise;
    middle = (p1 + p2) * 0.5f +
             Vector(0.0f, 0.0f, m_fFirstHeadOffset + (m_fFirstHeadOffset - m_fSecondHeadOffset) * 0.5f);
}

// 1 when scenery lies between the points, with the place of the hit in at if asked for. Without a
// scene nothing counts as blocking. Both participants' parts and models are ignored, since the
// rays start on or near them; the models are found through m_oidFirst and m_oidSecond, so these
// must be set before a test.
int CQVBehaviorCameraDialog::RayHits(const Vector& from, const Vector& to, Vector* at) {
    COzmScene* scene = camerabehavior::Scene();
    if (scene == nullptr)
        return 0;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    for (COzmObject* part : {m_pFirstPart.Get(), m_pSecondPart.Get()}) {
        if (part != nullptr)
            info.m_pIgnoreList.Add(part);
    }
    for (uint64_t id : {m_oidFirst, m_oidSecond}) {
        CQVCObject* object = camerabehavior::FindObject(id);
        CQVCAnimBase* wrapper = object != nullptr ? object->GetAnimationBase() : nullptr;
        if (COzmObject* model = wrapper != nullptr ? wrapper->GetModel(0xFE) : nullptr)
            info.m_pIgnoreList.Add(model);
    }
    Vector hit;
    if (scene->HitCheck(from, to, &hit, &info) == 0)
        return 0;
    if (at != nullptr)
        *at = hit;
    return 1;
}

void CQVBehaviorCameraDialog::SetShot(uint64_t first, uint64_t second, const int& kind, const float& cameraHeight,
                                      const float& lookHeight, float extraDistance) {
    // A wide shot already showing stays as it is when another wide one is asked for. Fixed shots
    // go through the other SetShot.
    if ((kind == 3 && m_nShotKind == 3) || kind == kFixedShot)
        return;
    // Cleared before the trial below, because GetCameraParameters reads it and would otherwise
    // test the fallback instead of the shot asked for.
    m_bObstructed = 0;
    if (COzmCamera* view = m_pObject->AsCOzmCamera())
        view->SetViewAngle(55.0f);
    CQVCObject* one = Participant(first);
    if (one == nullptr)
        return;
    SetPart(m_pFirstPart, one->GetCameraFollowPart());
    m_fFirstHeadOffset = one->GetHeadHeightOffset();
    CQVCObject* two = Participant(second);
    if (two == nullptr)
        return;
    SetPart(m_pSecondPart, two->GetCameraFollowPart());
    m_fSecondHeadOffset = two->GetHeadHeightOffset();
    m_oidFirst = first;
    m_oidSecond = second;
    m_fCameraHeight = cameraHeight;
    m_fLookHeight = lookHeight;
    m_fExtraDistance = std::fabs(extraDistance) <= 0.001f ? 0.0f : extraDistance;
    if (m_pFirstPart.Get() == nullptr || m_pSecondPart.Get() == nullptr)
        return;
    // Must follow the storing of parts, ids and heights, which the ray tests for a new pair use.
    const int side = AddCalculatedLineOfAction(first, second);

    // The shot is computed once to learn whether scenery blocks it.
    Vector p1, p2, middle;
    TestPoints(p1, p2, middle);
    const Vector a = m_bOldHitCheck ? m_pFirstPart.Get()->GetPosition()
                                    : ParticipantPoint(m_pFirstPart.Get(), m_fFirstHeadOffset);
    const Vector b = m_bOldHitCheck ? m_pSecondPart.Get()->GetPosition()
                                    : ParticipantPoint(m_pSecondPart.Get(), m_fSecondHeadOffset);
    Vector place = m_vShotPosition;
    Quaternion q;
    GetCameraParameters(static_cast<unsigned>(kind), static_cast<unsigned>(side), a, b, place, q);
    int hits = 0;
    // A wide shot shows both participants, so with the new check it must be clear from each of
    // them as well as from the middle. Other kinds are tested from the first participant alone.
    if (kind == 3) {
        hits += RayHits(middle, place, nullptr);
        if (!m_bOldHitCheck) {
            hits += RayHits(a, place, nullptr);
            hits += RayHits(b, place, nullptr);
        }
    } else {
        hits += RayHits(m_bOldHitCheck ? p1 : a, place, nullptr);
    }
    if (hits != 0)
        m_bObstructed = 1;

    m_nShotKind = kind;
    // Places the camera now with a zero step, skipping the base behaviour's step for this one
    // call.
    m_bRunBaseStep = 0;
    Control(0.0f);
    m_bRunBaseStep = 1;
}

void CQVBehaviorCameraDialog::SetShot(int kind, Vector position, Quaternion orientation, float viewAngle) {
    if (kind != kFixedShot)
        return;
    m_bObstructed = 0;
    if (COzmCamera* view = m_pObject->AsCOzmCamera())
        view->SetViewAngle(viewAngle);
    m_nShotKind = kFixedShot;
    m_vShotPosition = position;
    m_qShotOrientation = orientation;
}

void CQVBehaviorCameraDialog::ApplyCameraShot() {
    m_pObject->SetPosition(m_vShotPosition);
    m_pObject->SetOrientation(m_qShotOrientation);
}

int CQVBehaviorCameraDialog::Control(float dt) {
    if (m_bRunBaseStep == 1 && COzmBehavior::Control(dt) == 0)
        return 1;
    int side = 0;
    if (m_nShotKind != kFixedShot) {
        // Without both parts, or a recorded side for the pair, the camera stays where it was. A
        // fixed shot needs neither.
        if (m_pFirstPart.Get() == nullptr || m_pSecondPart.Get() == nullptr)
            return 1;
        side = GetLineOfActionSide(m_oidFirst, m_oidSecond);
        if (side == 0)
            return 1;
    }
    Vector place = m_vShotPosition;
    Quaternion q = m_qShotOrientation;
    if (m_nShotKind != kFixedShot) {
        GetCameraParameters(static_cast<unsigned>(m_nShotKind), static_cast<unsigned>(side),
                            ParticipantPoint(m_pFirstPart.Get(), m_fFirstHeadOffset),
                            ParticipantPoint(m_pSecondPart.Get(), m_fSecondHeadOffset), place, q);
    }
    m_pObject->SetPosition(place);
    m_pObject->SetOrientation(YawPitchRoll(Yaw(q) + m_fYawShake, Pitch(q) + m_fPitchShake, Roll(q)));
    return 1;
}

void CQVBehaviorCameraDialog::GetCameraParameters(unsigned kind, unsigned side, Vector a, Vector b,
                                                  Vector& position, Quaternion& orientation) {
    if (a == b) {
        b = a + Vector(1.5f, 1.5f, 0.1f);
        m_bObstructed = 1;
    }
    // A copy, so the overrides below leave the constants alone; an override of 0 keeps the row's
    // value. The mirroring for side 2 comes after them and so applies to an overridden angle too.
    ShotRow row = RowOf(kind);
    if (OrvekHackCameraFocus != 0.0f)
        row.focus = OrvekHackCameraFocus;
    if (OrvekHackCameraDistance != 0.0f)
        row.distance = OrvekHackCameraDistance;
    if (OrvekHackCameraYaw != 0.0f)
        row.angle = OrvekHackCameraYaw;
    if (side == 2)
        row.angle = -row.angle;

    Vector focus;
    Vector v;
    // With the new check a blocked shot of whatever kind falls back to the close one. Close shots
    // use their own fixed numbers, not the row or its overrides.
    const bool close = kind == 1 || (!m_bOldHitCheck && m_bObstructed);
    if (close) {
        const float angle = side == 2 ? -30.0f : 30.0f;
        if (!m_bOldHitCheck) {
            b.z = a.z;
        } else {
            a.z += m_fFirstHeadOffset;
            b.z += m_fFirstHeadOffset;
        }
        const Vector n = normalize(a - b);
        focus = a - n * 0.2f;
        focus.z += -0.04f + m_fLookHeight;
        v = normalize(YawPitchRoll(angle, 0.0f, 0.0f) * (a - b));
        if (!m_bOldHitCheck) {
            // Extra distance backs the camera off and aims it lower without changing its height:
            // 0.5 puts it 1.0 from the focus and drops the focus by 0.1, and the position gets
            // that 0.1 back. A blocked shot ignores it to stay near.
            const float e = m_bObstructed ? 0.0f : m_fExtraDistance;
            focus.z -= 0.2f * e;
            position = focus - v * (0.5f + e);
            position.z += m_fCameraHeight + 0.2f * e;
        } else {
            position = focus - v * 0.5f;
            position.z += m_fCameraHeight;
        }
    } else {
        const float length = magnitude(b - a);
        if (m_bOldHitCheck) {
            a.z += m_fFirstHeadOffset;
            b.z += m_fSecondHeadOffset;
        }
        a.z += row.firstLift * length;
        b.z += row.secondLift * length;
        // For a wide shot with participants 2.0 apart and no added heights, the focus is the
        // midpoint lowered by 0.4. The camera stands 3.0 to the side and is raised 0.6 from the
        // focus, ending 0.2 above the line between them.
        focus = b + (a - b) * row.focus;
        focus.z += row.focusHeight * length + m_fLookHeight;
        v = YawPitchRoll(row.angle, 0.0f, 0.0f) * (a - b);
        if (kind == 2)
            position = focus - (v * row.distance + normalize(v) * 0.15f);
        else if (kind == 3)
            position = focus - v * row.distance;
        position.z += row.cameraHeight * length + m_fCameraHeight;
    }
    // The old check keeps the kind of shot and pulls the camera in along the ray, to 0.1 short of
    // what it hit.
    if (m_bOldHitCheck && m_bObstructed) {
        Vector hit;
        if (RayHits(focus, position, &hit))
            position = hit - normalize(hit - focus) * 0.1f;
    }
    // Heading comes from the turned line between the participants, tilt from the actual line to
    // the focus, so the height changes above tilt the view without turning it.
    orientation = YawPitchRoll(Yaw(normalize(v)), Pitch(normalize(focus - position)) + 90.0f, 0.0f);
}

// Sides are relative to the order of the pair: a record of A, B on side 2 answers 1 when asked for
// B, A, which is the same side in the world. 0 means the pair has no record; a record with side 0
// ends the list.
int CQVBehaviorCameraDialog::GetLineOfActionSide(uint64_t a, uint64_t b) {
    for (const LineOfAction& record : m_aLinesOfAction) {
        if (record.m_nSide == 0)
            break;
        if (record.m_oidFirst == a && record.m_oidSecond == b)
            return record.m_nSide;
        if (record.m_oidFirst == b && record.m_oidSecond == a)
            return record.m_nSide == 2 ? 1 : 2;
    }
    return 0;
}

int CQVBehaviorCameraDialog::AddCalculatedLineOfAction(uint64_t a, uint64_t b) {
    for (const LineOfAction& record : m_aLinesOfAction) {
        if (record.m_nSide == 0)
            break;
        if ((record.m_oidFirst == a && record.m_oidSecond == b) || (record.m_oidFirst == b && record.m_oidSecond == a))
            return m_bOldHitCheck ? record.m_nSide : GetLineOfActionSide(a, b);
    }
    const int side = GetSideUnobstructed();
    // The first free record is taken; when none is free, the first one is overwritten.
    LineOfAction* slot = &m_aLinesOfAction[0];
    for (LineOfAction& record : m_aLinesOfAction) {
        if (record.m_nSide == 0) {
            slot = &record;
            break;
        }
    }
    slot->m_oidSecond = b;
    slot->m_oidFirst = a;
    slot->m_nSide = side;
    return side;
}

// Chooses the side with fewer blocked rays, trying a wide shot and an over-the-shoulder shot from
// each participant.
int CQVBehaviorCameraDialog::GetSideUnobstructed() {
    if (m_pFirstPart.Get() == nullptr || m_pSecondPart.Get() == nullptr)
        return 2;
    Vector p1, p2, middle;
    TestPoints(p1, p2, middle);
    const Vector a = m_bOldHitCheck ? p1 : ParticipantPoint(m_pFirstPart.Get(), m_fFirstHeadOffset);
    const Vector b = m_bOldHitCheck ? p2 : ParticipantPoint(m_pSecondPart.Get(), m_fSecondHeadOffset);
    const auto wide = [&](unsigned side) {
        Vector place;
        Quaternion q;
        GetCameraParameters(3, side, a, b, place, q);
        int hits = RayHits(middle, place, nullptr);
        if (!m_bOldHitCheck)
            hits += RayHits(a, place, nullptr) + RayHits(b, place, nullptr);
        return hits;
    };
    const auto shoulder = [&](unsigned side, const Vector& from, const Vector& to) {
        Vector place;
        Quaternion q;
        GetCameraParameters(2, side, from, to, place, q);
        return RayHits(from, place, nullptr);
    };
    // Swapping the participants swaps the side number, so each sum stays on one side of the line.
    // A tie goes to side 2: two blocked rays against two gives 2, three against two gives 1.
    const int second = wide(2) + shoulder(2, a, b) + shoulder(1, b, a);
    const int first = wide(1) + shoulder(1, a, b) + shoulder(2, b, a);
    return second <= first ? 2 : 1;
}
