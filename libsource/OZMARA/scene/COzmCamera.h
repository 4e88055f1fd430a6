#pragma once
// The camera as the game holds it: a view into a scene with its
// projection, viewport and view volume, picking through screen points, and
// the behaviours that place it. Camera implements it together with its
// scene-object side (NewCOzmCamera). The object operations here forward to
// that side; the camera operations answer neutrally in this base. Game
// thread only.
#include "CHitInfo.h"
#include "COzmBehavior.h"
#include "COzmObject.h"
#include "Plane.h"

// Numbers of the game's own camera behaviours for GetBehavior.
enum {
    OZM_BEHAVIOR_CURRENT = -1,
    OZM_BEHAVIOR_FOLLOW = 4202,
    OZM_BEHAVIOR_FREELOOK = 4206,
    OZM_BEHAVIOR_COMBAT = 4208
};

class COzmCamera {
public:
    COzmCamera() = default;
    virtual ~COzmCamera() = default;
    COzmCamera(const COzmCamera&) = delete;
    COzmCamera& operator=(const COzmCamera&) = delete;

    // The camera's scene-object side (null when it has none).
    virtual COzmObject* AsCOzmObject();
    // Draws the camera's scene into its viewport.
    virtual void RenderScene() {}
    virtual void Animate(float dt);
    virtual int PlayAnimation(const char*, float, int, float) { return 0; }
    virtual void AttachToScene(COzmScene* scene);
    virtual void SetPosition(const Vector& position);
    virtual void SetOrientation(const Quaternion& orientation);
    virtual Vector GetPosition();
    virtual Quaternion GetOrientation();
    // The screen point of a world point (x, y; normalised: 0 to 1 over the
    // viewport, y downwards).
    virtual Vector MapToScreen(const Vector&, bool) { return Vector(); }
    // The world direction under a screen point (unit length).
    virtual Vector MouseDir(int, int) { return Vector(0.0f, 1.0f, 0.0f); }
    // The kind of the nearest hit under the screen point (0 none, 1
    // geometry, 2 an object), with hit and info filled.
    virtual int HitCheck(int, int, Vector*, CHitInfo* info);
    // Width or height below 1 are stored as 1.
    virtual void SetViewPort(int, int, int, int) {}
    virtual int GetViewPortHeight() { return 0; }
    virtual void GetClipDist(float& nearClip, float& farClip);
    virtual void SetClipDist(float, float) {}
    // Degrees of the vertical field of view; not above 0: orthographic.
    virtual void SetViewAngle(float) {}
    virtual float GetViewAngle() { return 0.0f; }
    // Where the line through a and b crosses a side of the view volume
    // nearest in depth: the depth, with the point (relative to the camera)
    // and found = 1; else the far clip and found = 0.
    virtual float HitCheckViewVolumeNearest(const Vector&, const Vector&, Vector*, int* found);
    virtual int SceneBoundaryCheck(const Vector&, const Vector&, const Plane&, Vector*) { return 0; }
    // curve: 0 linear, 1 cosine in and out, 2 ease in, 3 ease out.
    virtual void BeginViewAngleAnimation(float, float, int) {}
    virtual void EndViewAngleAnimation(bool) {}
    // Follows the object with the built-in follow behaviour (null: none).
    virtual void SetFollow(COzmObject*) {}
    virtual void BehaviorMessage(const char* text);
    // The follow behaviour's yaw, pitch and distance; 0 without one.
    virtual float GetYaw() { return 0.0f; }
    virtual float GetPitch() { return 0.0f; }
    virtual float GetDist() { return 0.0f; }
    virtual COzmCamera* AsOzmCamera() { return this; }
    virtual COzmBehavior* AttachToObject(COzmObject* parent, const char* part, int kind);
    virtual COzmBehavior* AttachToPart(COzmObject* parent, COzmPart* part, int kind);
    virtual void SetBehavior(COzmBehavior* behavior);
    virtual COzmBehavior* GetBehavior(int type);
    virtual int ViewVolumeSet() { return 0; }
    // Plane 0 near, 1 far, 2 left, 3 right, 4 top, 5 bottom; outside when
    // normal . p + d > 0.
    virtual Plane GetViewVolume(int) { return Plane(); }
};

// A new camera under the object name (made unique like every object's).
COzmCamera* NewCOzmCamera(const char* name);
