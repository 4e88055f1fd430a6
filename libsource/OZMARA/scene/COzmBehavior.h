#pragma once
// Behaviours steer one scene object every animation step of it: glue it to
// a part of another object, or keep a camera behind the object it follows.
// The object a behaviour is installed on owns it. A behaviour may delete
// itself or its object during Control; callers hold safe pointers across
// the call. Game thread only.
#include "List.h"
#include "Quaternion.h"
#include "SafePointer.h"
#include "Vector.h"

class COzmObject;
class COzmPart;
class COzmBehaviorAttach;
class COzmBehaviorNavigate;
class COzmBehaviorCameraFollow;

// Type numbers of GetType.
enum {
    OZM_BEHAVIOR_ATTACH = 1001,
    OZM_BEHAVIOR_ATTACH_TRANSLATE = 1002,
    OZM_BEHAVIOR_ATTACH_ROTATE = 1003,
    OZM_BEHAVIOR_CAMERA_FOLLOW = 1005,
    OZM_BEHAVIOR_ATTACH_NO_ORIENTATION = 1008
};

class COzmBehavior {
public:
    explicit COzmBehavior(COzmObject* controlled);
    // Frees every dependency pointer.
    virtual ~COzmBehavior();
    COzmBehavior(const COzmBehavior&) = delete;
    COzmBehavior& operator=(const COzmBehavior&) = delete;

    virtual void SetScene() {}
    // One step: animates the live dependencies (last first) and drops the
    // dead ones. Non-zero while the controlled object exists and this is
    // still its behaviour.
    virtual int Control(float dt);
    // A text command: first word the keyword (any case), then its values.
    virtual void Message(const char*) {}
    virtual int GetType() { return 0; }
    virtual COzmBehaviorAttach* AsBehaviorAttach() { return nullptr; }
    virtual COzmBehaviorNavigate* AsBehaviorNavigate() { return nullptr; }
    virtual COzmBehaviorCameraFollow* AsBehaviorCameraFollow() { return nullptr; }

    // Objects animated before the controlled one; owned pointers.
    void AddDependency(COzmObject* object);
    // Frees and removes the first entry aimed at the object.
    void RemoveDependency(COzmObject* object);

    List<SafePointer<COzmObject>*> m_pDependencies;
    // The object moved; it owns the behaviour.
    COzmObject* m_pObject;
};

// Keeps the controlled object (the child) at a part of a parent object,
// in the parent's scene, and passes the parent's colour shift,
// illumination, drawing and visibility down through the parent's events.
class COzmBehaviorAttach : public COzmBehavior {
public:
    // A null part holds the child at the parent's own placement.
    COzmBehaviorAttach(COzmObject* child, COzmObject* parent, COzmPart* part);
    // Takes the child off the parent's attachments (unless another attach
    // to the same parent replaced this one) and leaves the parent's events.
    ~COzmBehaviorAttach() override;

    // Moves the child into the parent's current scene.
    void SetScene() override;
    int Control(float dt) override;
    // "diewithoutparent <int>".
    void Message(const char* text) override;
    int GetType() override { return OZM_BEHAVIOR_ATTACH; }
    COzmBehaviorAttach* AsBehaviorAttach() override { return this; }
    // Child placement = the part's world transform; the child then tells
    // its own attachments.
    virtual void UpdateGobPosition();

    // The part's world transform (the parent's when there is no part).
    void PartWorld(Vector& position, Quaternion& orientation);

    SafePointer<COzmObject> m_pParent;
    // A part of the parent's tree; not owned.
    COzmPart* m_pPart;
    int m_bDieWithoutParent = 0;
    // The handles of the six callbacks registered on the parent.
    int m_nCallbacks[6] = {};

protected:
    // After the attach step: true while the child lives with this behaviour.
    bool StillAttached(SafePointer<COzmObject>& child);
};

class COzmBehaviorAttachTranslate : public COzmBehaviorAttach {
public:
    using COzmBehaviorAttach::COzmBehaviorAttach;
    // Adds the translation, in world axes or in the child's own.
    int Control(float dt) override;
    // Also "m_vTranslation <x> <y> <z>".
    void Message(const char* text) override;
    int GetType() override { return OZM_BEHAVIOR_ATTACH_TRANSLATE; }

    Vector m_vTranslation;
    int m_bWorldAxes = 0;
};

class COzmBehaviorAttachRotate : public COzmBehaviorAttach {
public:
    using COzmBehaviorAttach::COzmBehaviorAttach;
    // A fixed turn relative to the part.
    int Control(float dt) override;
    // Also "m_vRotation <x> <y> <z>" (degrees).
    void Message(const char* text) override;
    int GetType() override { return OZM_BEHAVIOR_ATTACH_ROTATE; }

    Vector m_vRotation;
};

// Follows the part's position only.
class COzmBehaviorAttachNoOrientation : public COzmBehaviorAttach {
public:
    using COzmBehaviorAttach::COzmBehaviorAttach;
    int Control(float dt) override;
    int GetType() override { return OZM_BEHAVIOR_ATTACH_NO_ORIENTATION; }
};

// Keeps a camera at a distance from a target, turning, tilting and
// zooming by the rates it is given, with a spring on the followed point.
// Angles in degrees; a clamp flag is on when not 0.
class COzmBehaviorCameraFollow : public COzmBehavior {
public:
    COzmBehaviorCameraFollow(COzmObject* camera, COzmObject* target);

    int Control(float dt) override;
    // "<keyword> <float>" for each float field, "offset <x> <y> <z>".
    void Message(const char* text) override;
    int GetType() override { return OZM_BEHAVIOR_CAMERA_FOLLOW; }
    COzmBehaviorCameraFollow* AsBehaviorCameraFollow() override { return this; }
    Vector GetTargetWorldPosition();

    SafePointer<COzmObject> m_pTarget;
    Vector m_vFocus;
    Vector m_vOffset{0.0f, 0.0f, 1.0f};
    float m_fDist = 8.0f;
    float m_fSpeed = 0.0f;
    float m_fSpring = 1.0f;
    float m_fYaw = 0.0f;
    float m_fTurn = 0.0f;
    float m_fPitch = 45.0f;
    float m_fTilt = 0.0f;
    float m_fClampYaw = 0.0f;
    float m_fMinYaw = 0.0f;
    float m_fMaxYaw = 360.0f;
    float m_fClampPitch = 0.0f;
    float m_fMinPitch = 0.0f;
    float m_fMaxPitch = 360.0f;
    float m_fClampDist = 0.0f;
    float m_fMinDist = 0.0f;
    float m_fMaxDist = 10.0f;
};

// The attach behaviour of kind 0 (plain), 1 (translate), 2 (rotate) or 3
// (position only); null for any other kind.
COzmBehaviorAttach* NewAttachBehavior(int kind, COzmObject* child, COzmObject* parent, COzmPart* part);
