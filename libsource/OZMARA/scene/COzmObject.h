#pragma once
// The renderer object as the client sees it: one model placed in a scene.
// Gob is the implementation; this base answers neutrally (no parts, no
// animations, no events, placement and scene kept but not drawn), which is
// what an object without a model shows. Every SafePointer aimed at an
// object is cleared when it is destroyed. Game thread only.
#include "List.h"
#include "Quaternion.h"
#include "SafePointer.h"
#include "Vector.h"

class CHitInfo;
class COzmBehavior;
class COzmCamera;
class COzmPart;
class COzmScene;

// Called for a model event: the object, the event's name and the user data
// given when the callback was registered.
class LookAtAnimation;

typedef void (*COzmEventCallback)(class COzmObject* object, const char* event, void* user);

class COzmObject {
public:
    COzmObject();
    virtual ~COzmObject();
    COzmObject(const COzmObject&) = delete;
    COzmObject& operator=(const COzmObject&) = delete;

    // The instance name; "" for a neutral object. The model's name, or null.
    virtual const char* GetName() { return ""; }
    virtual const char* GetModelName() { return nullptr; }
    // One animation step of dt seconds.
    virtual void Animate(float) {}
    // Runs the callbacks registered for the event.
    virtual void DoEvent(const char*, void*) {}
    // Binds a model of extra animations: 1, or 0 when it cannot be had.
    virtual int LoadAddInAnimations(const char*) { return 0; }
    virtual void RemoveAddInAnimations() {}

    virtual Vector GetPosition();
    virtual void SetPosition(const Vector& position);
    virtual Quaternion GetOrientation();
    virtual void SetOrientation(const Quaternion& orientation);
    // Non-zero with the named part's world position and orientation when the
    // model has that part; 0 and the outputs unchanged otherwise.
    virtual int GetPartPosition(const char* part, Vector& position, Quaternion& orientation);
    // The owning client object and its object type, handed back to the
    // renderer's callbacks.
    virtual void SetExternalData(void* data);
    virtual void* GetExternalData();
    virtual void SetExternalDataType(int type);
    virtual int GetExternalDataType();
    // Copies the other object's external data and type.
    virtual void InheritExternal(COzmObject* other);
    virtual Vector GetPreviousPosition() { return m_vPosition; }

    // Segment tests in world coordinates: the object when something of it
    // is hit (the world hit point written through hit when given), else
    // null. A null record means DefaultHitInfo.
    virtual COzmObject* HitCheck(Vector, Vector, Vector*, CHitInfo*) { return nullptr; }
    // The same from one part down, at scale 1.
    virtual COzmObject* HitCheckPart(COzmPart*, Vector, Vector, Vector*, CHitInfo*) { return nullptr; }
    virtual COzmObject* HitCheckHack(Vector start, Vector end, Vector* hit) {
        return HitCheck(start, end, hit, nullptr);
    }
    virtual void SetIgnoreHitCheck(bool) {}

    // Scene membership: null takes the object out of its scene.
    virtual void AttachToScene(COzmScene* scene);
    virtual COzmScene* GetScene();
    // 1 when the model plays the named animation; flags: 1 once, 8 overlay,
    // 0x80 stop it, 0x400 let a playing cycle finish. An empty name or
    // "NULL" stops every animation.
    virtual int PlayAnimation(const char* name, float speed, int flags, float start);
    // Non-null while the animation plays, with its time and length in
    // seconds; otherwise null, time -1 and the model's length of it (-1
    // when the model has none).
    virtual void* GetAnimation(const char* name, float& time, float& length);
    virtual void AnimateExternal(float seconds);
    // A handle for DeregisterCallback; the function is called for each event
    // of that name ("*" every event) within the range.
    virtual int RegisterCallBack(COzmEventCallback function, const char* event, void* user, float range,
                                 int flag);
    virtual void DeregisterCallback(int handle);
    virtual void SetEmitterAsWeather(int on);
    // Installs the behaviour, then destroys the one before; the object owns
    // it.
    virtual void SetBehavior(COzmBehavior* behavior);
    // The behaviour when type is -1 or its GetType, else null.
    virtual COzmBehavior* GetBehavior(int type = -1);
    virtual void EnableAlwaysRender();
    // Placement of a named part relative to the object; the read answers 0
    // when the model has no such part.
    virtual int GetPartLocalPosition(const char* part, Vector& position, Quaternion& orientation);
    // 1 when the part exists; it then keeps the placement against its
    // animations.
    virtual int SetPartLocalPosition(const char* part, const Vector& position, const Quaternion& orientation);
    // Places the part at a world position and orientation; 1, or 0 without
    // that part.
    virtual int SetPartPosition(const char*, const Vector&, const Quaternion&) { return 0; }
    // Re-points the reattachable references at a part of target (null: back
    // to this object).
    virtual void ReattachReference(COzmObject*, const char*) {}
    // Grafts a model's tree under a part / cuts a part off: 1 or 0.
    virtual int Append(const char*, const char*) { return 0; }
    virtual int Amputate(const char*) { return 0; }
    // "root" (any case) gives the root part.
    virtual COzmPart* GetPart(const char*) { return nullptr; }
    // Appends every part the filter takes (all for a null filter), pre-order.
    virtual void EnumParts(int (*)(COzmPart*), List<COzmPart*>*) {}
    virtual void SetLightPriority(int) {}
    virtual float GetMaximumLightRadius() { return 0.0f; }
    // Hands the text to the behaviour, when there is one.
    virtual void BehaviorMessage(const char* text);
    // Live particles of the named emitter part; -1 without that part.
    virtual int GetEmitterParticleCount(const char* part);
    // Keeps the model animating while its scene's animations are stopped.
    virtual void EnableForceAnimations() { m_bForceAnimations = 1; }
    virtual void DisableForceAnimations() { m_bForceAnimations = 0; }
    int GetForceAnimations() const { return m_bForceAnimations; }

    // Gluing to a part of another object: kind 0 follows the part's
    // position and orientation, 1 adds a translation, 2 a fixed turn, 3
    // follows the position only. The new behaviour, or null (a missing
    // parent or part, another kind) after the old one was removed.
    virtual COzmBehavior* AttachToObject(COzmObject* parent, const char* part, int kind);
    virtual COzmBehavior* AttachToPart(COzmObject* parent, COzmPart* part, int kind);
    // Objects glued to this one; each is listed once.
    virtual void AddAttachment(COzmObject*) {}
    virtual void RemoveAttachment(COzmObject*) {}
    // The object's scale and its own factor (see SetObjectScale).
    virtual float GetObjectScale() { return 1.0f; }
    virtual float GetBaseScale() { return 1.0f; }
    // Draws the object; a neutral object draws nothing.
    virtual void Render(bool) {}
    // The camera side of a camera object, else null.
    virtual COzmCamera* AsCOzmCamera() { return nullptr; }
    // own: the object's own scale; else the factor inherited from the
    // object it is attached to. 1, or 0 for an object without a model.
    virtual int SetObjectScale(float, bool = true) { return 0; }
    // Model-space box; a neutral object answers an empty box at its origin.
    virtual void GetBoundingBox(Vector& minimum, Vector& maximum);
    // Recomputes the box (and copies it out).
    virtual void GetMinimumBoundingBox() {}
    virtual void GetMinimumBoundingBox(Vector& minimum, Vector& maximum) { GetBoundingBox(minimum, maximum); }
    // Computes the bounding sphere once (and copies it out).
    virtual void GetMinimumSphere() {}
    virtual void GetMinimumBoundingSphere(Vector& centre, float& radius) {
        centre = Vector();
        radius = 0.0f;
    }
    virtual void AddAnimationFlag(int flag);
    virtual void RemoveAnimationFlag(int flag);
    // A keyed animation played beside the others (the lip movement).
    virtual void PlayOutOfOrderAnimation(const char* name, float* keys, float* values, int count, float rate);
    virtual void StopOutOfOrderAnimation(const char* name);

    // Re-skinning; a neutral object keeps none of it and answers 0. The
    // first form swaps textures by name in every material (1 when oldName
    // is non-empty); the layered forms recolour through up to 256 layer
    // values (the whole tree, or the subtree of a part: 0 when the part is
    // missing).
    virtual int ReplaceTexture(const char* oldName, const char* newName);
    virtual int ReplaceTexture(const char* layered, const char* name, unsigned count, const unsigned short* values,
                               unsigned start);
    virtual int ReplaceTextureSubtree(const char* partName, const char* name, unsigned count,
                                      const unsigned short* values);
    // Gives back the object's own textures.
    virtual int RestoreTexture();
    // Whether the textures may lose mip levels under memory pressure; the
    // number of meshes changed.
    virtual int SetCanDownSample(char allow);
    // Re-reads attributes of the textures of that name; 1 when one was found.
    virtual int SetTextureAttributes(const char* textureName, const char* attributes);
    // An empty name removes the map; 0 for an invalid texture.
    virtual int SetEnvironmentMap(const char* name);
    virtual void SetIllumination(const Vector& colour, int mode);
    virtual void SetColorShifting(const Vector& colour, float alpha, int mode);
    virtual void TurnOnShadows();
    virtual void TurnOffShadows();
    virtual void DisableAlwaysRender();
    virtual void EnableInCutscene();
    virtual void DisableInCutscene();
    virtual void EnableDistortion();
    virtual void DisableDistortion();
    virtual void SetMotionBlurred(bool on);
    virtual void EnableRenderBumpedOut(const char* texture, float thickness);
    virtual void DisableRenderBumpedOut();
    virtual void DisableFog();
    virtual void SetWind(bool on, float strength, float a, float b);
    virtual void EnableFog() {}
    virtual void EnableRenderGobBBox(const Vector&) {}
    virtual void DisableRenderGobBBox() {}
    virtual void SetAsCharacter() {}
    virtual void SetRenderPersonalSpace(bool) {}
    virtual Vector GetCutsceneDummyPosition() { return Vector(); }
    virtual bool GetMotionBlurred() { return false; }
    virtual void SetMaxBlurLength(float) {}
    virtual float GetMaxBlurLength() { return 1.5f; }
    virtual void SetPsiPoints(short) {}
    virtual short GetPsiPoints() { return 0; }
    virtual void SetAlignmentValue(short) {}
    virtual short GetAlignmentValue() { return 50; }
    virtual void SetPsiGlowColor(float, float, float, float) {}
    virtual void GetPsiGlowColor(float& r, float& g, float& b, float& a) { r = g = b = a = 0.0f; }
    virtual void EnablePsiGlow(bool) {}
    virtual bool IsPsiGlowEnabled() { return false; }
    virtual void SetNonPsiBlending(bool) {}
    virtual bool IsNonPsiBlending() { return false; }
    virtual void EnableHologram(bool) {}
    virtual bool IsHologramEnabled() { return false; }
    virtual void EnableIllumination(bool, float, float, float) {}
    virtual bool IsIlluminationEnable() { return false; }
    virtual void GetIlluminationColor(float& r, float& g, float& b) { r = g = b = 0.5f; }
    virtual void EnableRendering(bool) {}
    virtual bool IsRenderingEnabled() { return true; }
    virtual COzmObject* AsCOzmObject() { return this; }
    virtual bool IsForceAnimated() { return m_bForceAnimations != 0; }
    virtual bool IsAnimating() { return false; }
    virtual void EnableInViewVolume() {}
    virtual void DisableInViewVolume() {}
    virtual bool IsInViewVolume() { return true; }
    virtual bool IsAlwaysRendering() { return false; }
    // The imposter slot the back end gives for the kind.
    virtual int SetUpImposters(int, float*) { return 0; }
    // Head tracking: the looking part turns toward the target's named part
    // within the horizontal and vertical arcs (degrees) over the duration,
    // while the target stays within range; a neutral object turns nothing
    // and answers null.
    virtual LookAtAnimation* BeginLookAtAnimate(COzmObject*, const char*, const char*, float, float, float, float) {
        return nullptr;
    }
    virtual void EndLookAtAnimate() {}

    // The safe pointers aimed at the object.
    SafePointerList<COzmObject> m_SafePointers;

protected:
    int m_bForceAnimations = 0;
    Vector m_vPosition;
    Quaternion m_qOrientation;
    void* m_pExternalData;
    int m_nExternalDataType;
    COzmScene* m_pScene;
    COzmBehavior* m_pBehavior;
};
