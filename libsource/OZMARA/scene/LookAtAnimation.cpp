/*
 * Steers a part by overwriting the two keys of an orientation animation built in memory.
 * BuildAnimation has to run first, because it sets the key pointers SetKey writes through; until
 * then key writes are dropped. Control then refreshes both keys and rewinds the run, while
 * Deactivate puts in a last turn to the identity, after which Control does nothing.
 */
#include "LookAtAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AnimRun.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "OzmTransform.h"
#include "Part.h"

namespace {

constexpr float kTurnSeconds = 0.25f;
constexpr float kDegreesPerRadian = 57.29578f;

// Controller data is a list of 32-bit words, so floats go in as their raw bits, not converted to
// integers.
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

MdlNode* NewChainNode(Animation* animation, Part* part) {
    MdlNode* node = new MdlNode;
    node->m_pOwner = animation;
    node->m_nNodeNumber = static_cast<uint16_t>(part->m_nNodeNumber);
    return node;
}

float Clamp(float v, float limit) {
    return std::min(std::max(v, -limit), limit);
}

}  // namespace

CustomAnimation::~CustomAnimation() {
    if (m_pAnimation != nullptr)
        MaxTree::foobar(m_pAnimation);
}

// With no run attached this stays true even after deactivation.
bool CustomAnimation::IsActive() {
    return !(m_bDeactivated && m_pRun != nullptr && m_pRun->m_bDone);
}

LookAtAnimation::LookAtAnimation(Gob* owner, COzmObject* target, Part* targetPart, Part* lookingPart,
                                 float maxYaw, float maxPitch, float duration, float maxDistance)
    : m_pTarget(target),
      m_pOwner(owner),
      m_pTargetPart(targetPart),
      m_pLookingPart(lookingPart),
      m_fMaxYaw(std::min(std::fabs(maxYaw), 89.0f)),
      m_fMaxPitch(std::min(std::fabs(maxPitch), 89.0f)),
      m_fDuration(std::fabs(duration)),
      m_fMaxDistance(std::fabs(maxDistance)) {}

void LookAtAnimation::SetKey(int key, const Quaternion& q) {
    uint32_t* at = m_pKeys[key];
    if (at == nullptr)
        return;
    at[0] = FloatBits(q.x);
    at[1] = FloatBits(q.y);
    at[2] = FloatBits(q.z);
    at[3] = FloatBits(q.w);
}

void LookAtAnimation::BuildAnimation() {
    Animation* animation = new Animation("LookAtAnimation");
    animation->m_fLength = m_fDuration;
    animation->m_fTransitionTime = m_fDuration;
    animation->m_pModel = m_pOwner != nullptr ? m_pOwner->m_pModel : nullptr;
    MdlNode* looking = NewChainNode(animation, m_pLookingPart);
    MdlNode* top = looking;
    // Climbs to the root, putting each ancestor above the chain so far, so the looking node ends
    // up as the leaf and top as the root.
    for (Part* ancestor = m_pLookingPart->m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) {
        MdlNode* parent = NewChainNode(animation, ancestor);
        top->m_pParent = parent;
        parent->m_pChildren.Add(top);
        top = parent;
    }
    animation->m_pRootNode = top;
    // Two key times, then two keys of x, y, z, w.
    const float times[2] = {0.0f, kTurnSeconds};
    for (float t : times)
        looking->m_pControllerData.Add(FloatBits(t));
    // Both keys start as the identity (w = 1). Words 0 and 1 hold the times, 2 to 5 the first key
    // and 6 to 9 the second.
    for (int i = 0; i < 8; ++i)
        looking->m_pControllerData.Add(FloatBits(i % 4 == 3 ? 1.0f : 0.0f));
    NewController controller{};
    controller.m_nType = GetOffset64(NewController::kOrientation, MdlNode::MDLNODE_BASE_ID);
    controller.m_nBase = -1;
    controller.m_nKeys = 2;
    controller.m_nTimeIndex = 0;
    controller.m_nDataIndex = 2;
    controller.m_nColumns = NewController::kQuaternion;
    looking->m_pControllers.Add(controller);
    // Taken only after the last Add, since growing the list could move its storage and leave these
    // pointers dangling.
    m_pKeys[0] = looking->m_pControllerData.items + 2;
    m_pKeys[1] = looking->m_pControllerData.items + 6;
    m_pAnimation = animation;
}

void LookAtAnimation::Control() {
    if (m_bDeactivated)
        return;
    COzmObject* target = m_pTarget.Get();
    if (target == nullptr || m_pOwner == nullptr ||
        magnitude(target->GetPosition() - m_pOwner->GetPosition()) > m_fMaxDistance) {
        Deactivate();
        return;
    }
    const Quaternion local = m_pLookingPart->m_qOrientation;
    // Starting from the part's present pose, together with the rewind to time 0 below, keeps the
    // motion continuous between frames.
    SetKey(0, local);
    Vector position, targetPosition;
    Quaternion world, targetWorld;
    m_pLookingPart->GetWorld(position, world);
    m_pTargetPart->GetWorld(targetPosition, targetWorld);
    const Vector forward = OzmRotate(world, Vector(0.0f, 1.0f, 0.0f));
    const Vector toward = targetPosition - position;
    const float yaw = Clamp(Yaw(RotationArc(forward, toward) * local), m_fMaxYaw);
    const float length = magnitude(toward);
    // Sine of the elevation: a toward of (0, 3, 4) has length 5 and gives 0.8, about 53 degrees
    // before the limit. Zero length gives 0, and the clamp keeps rounding from taking asin out of
    // its domain.
    const float rise = length > 0.0f ? std::clamp(toward.z / length, -1.0f, 1.0f) : 0.0f;
    const float pitch = Clamp(std::asin(rise) * kDegreesPerRadian, m_fMaxPitch);
    SetKey(1, YawPitchRoll(yaw, 0.0f, 0.0f) * YawPitchRoll(0.0f, pitch, 0.0f));
    if (m_pRun != nullptr) {
        m_pRun->m_fTime = 0.0f;
        m_pRun->m_fWeight = 1.0f;
    }
}

void LookAtAnimation::Deactivate() {
    if (m_bDeactivated)
        return;
    m_bDeactivated = 1;
    SetKey(0, m_pLookingPart->m_qOrientation);
    SetKey(1, Quaternion());
    if (m_pRun != nullptr) {
        m_pRun->m_fTime = 0.0f;
        m_pRun->m_fWeight = 1.0f;
        m_pRun->m_nFlags = AnimRun::kOnce | AnimRun::kBackground;
    }
    // Matches the time of the second key, so the run's length ends where the turn back is
    // complete.
    if (m_pAnimation != nullptr)
        m_pAnimation->m_fLength = kTurnSeconds;
}
