#pragma once
// Animations built at run time for one object. The look-at animation turns
// one part toward a part of another object through a one-node orientation
// animation whose two keys it rewrites every frame; its run is restarted
// each frame, so the part turns a step's share of a quarter second toward
// the target. Deactivated (ended, target lost or too far), it turns the part
// back to the identity and its run fades out. Game thread only.
#include <cstdint>

#include "COzmObject.h"
#include "Quaternion.h"
#include "SafePointer.h"

class AnimRun;
class Animation;
class Gob;
class MdlNode;
class Part;

class CustomAnimation {
public:
    CustomAnimation() = default;
    // Deletes the animation; the run belongs to the object's run list.
    virtual ~CustomAnimation();
    CustomAnimation(const CustomAnimation&) = delete;
    CustomAnimation& operator=(const CustomAnimation&) = delete;

    // False once deactivated and its run is done.
    virtual bool IsActive();
    virtual void Deactivate() { m_bDeactivated = 1; }
    // Before the runs are stepped each frame.
    virtual void Control() {}
    virtual void BuildAnimation() {}

    int m_bDeactivated = 0;
    Animation* m_pAnimation = nullptr;
    AnimRun* m_pRun = nullptr;
};

class LookAtAnimation : public CustomAnimation {
public:
    // The limits are taken as absolute values; yaw and pitch at most 89.
    LookAtAnimation(Gob* owner, COzmObject* target, Part* targetPart, Part* lookingPart, float maxYaw,
                    float maxPitch, float duration, float maxDistance);

    // Key 0 from the part's current orientation, key 1 toward the target
    // (clamped), the run restarted at full weight; deactivates on a lost or
    // distant target.
    void Control() override;
    // Once: back to the identity in a quarter second, then the run ends.
    void Deactivate() override;
    // "LookAtAnimation": the looking part's ancestor chain by node number
    // with one orientation controller on the looking node.
    void BuildAnimation() override;

    SafePointer<COzmObject> m_pTarget;
    Gob* m_pOwner;
    Part* m_pTargetPart;
    Part* m_pLookingPart;
    float m_fMaxYaw;
    float m_fMaxPitch;
    float m_fDuration;
    float m_fMaxDistance;
    // The two keys' four values (x, y, z, w) in the node's controller data.
    uint32_t* m_pKeys[2] = {nullptr, nullptr};
    int m_bEnding = 0;

private:
    void SetKey(int key, const Quaternion& q);
};
