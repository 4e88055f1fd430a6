#pragma once
// The game camera: a scene object whose behaviours (follow, free look,
// combat) place it, and through which the scene is hit-checked. The
// behaviours and the hit checks come with the scene graph's camera code;
// until then the camera keeps its placement and distance, pitch and yaw as
// set, has no behaviours and hits nothing. Game thread only.
#include "CHitInfo.h"
#include "COzmBehavior.h"
#include "COzmObject.h"

// Behaviour numbers of GetBehavior.
enum { OZM_BEHAVIOR_CURRENT = -1, OZM_BEHAVIOR_FOLLOW = 4202, OZM_BEHAVIOR_FREELOOK = 4206,
       OZM_BEHAVIOR_COMBAT = 4208 };

class COzmCamera : public COzmObject {
public:
    COzmCamera() = default;

    virtual float GetDist() { return m_fDist; }
    virtual float GetPitch() { return m_fPitch; }
    virtual float GetYaw() { return m_fYaw; }
    // The view direction through a screen offset from the centre.
    virtual Vector MouseDir(float x, float y);
    // The point's place on the screen (x, y; normalised: 0 to 1 over the
    // viewport). The projection comes with the camera code; until then every
    // point maps to (0, 0).
    virtual Vector MapToScreen(const Vector& point, bool normalised);
    // The attached behaviour of that number (-1 the current one); null.
    using COzmObject::GetBehavior;
    virtual COzmBehavior* GetBehavior(int number);
    // A text command for the behaviours ("yaw %f", "dist %f", "pitch %f");
    // the three set the camera's own values while it has no behaviours.
    void BehaviorMessage(const char* text) override;
    // 1 with hit and info filled when something lies under the screen
    // point; 0.
    using COzmObject::HitCheck;
    virtual int HitCheck(int x, int y, Vector* hit, CHitInfo* info);

    float m_fDist = 0.0f;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
};
