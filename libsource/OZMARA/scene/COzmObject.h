#pragma once
// The renderer object as the client sees it: one model placed in a scene.
// The scene objects that implement it come with the scene graph; until then
// this interface answers neutrally (no parts, no animations, no events,
// placement and scene kept but not drawn), so client code built on it runs
// without a renderer.
// Game thread only.
#include "Quaternion.h"
#include "Vector.h"

class COzmBehavior;
class COzmScene;

// Called for a model event: the object, the event's name and the user data
// given when the callback was registered.
typedef void (*COzmEventCallback)(class COzmObject* object, const char* event, void* user);

class COzmObject {
public:
    COzmObject();
    virtual ~COzmObject();
    COzmObject(const COzmObject&) = delete;
    COzmObject& operator=(const COzmObject&) = delete;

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
    virtual int RegisterCallBack(COzmEventCallback function, const char* event, void* user, float range, int flag);
    virtual void DeregisterCallback(int handle);
    virtual void SetEmitterAsWeather(int on);
    // Installs the behaviour, destroying the one before; the object owns it.
    virtual void SetBehavior(COzmBehavior* behavior);
    virtual COzmBehavior* GetBehavior();
    virtual void EnableAlwaysRender();
    // Placement of a named part relative to the object; the read answers 0
    // when the model has no such part.
    virtual int GetPartLocalPosition(const char* part, Vector& position, Quaternion& orientation);
    virtual void SetPartLocalPosition(const char* part, const Vector& position, const Quaternion& orientation);
    // Live particles of the named emitter part; -1 without that part.
    virtual int GetEmitterParticleCount(const char* part);
    // Keeps the model animating while its scene's animations are stopped.
    virtual void EnableForceAnimations() { m_bForceAnimations = 1; }
    virtual void DisableForceAnimations() { m_bForceAnimations = 0; }
    int GetForceAnimations() const { return m_bForceAnimations; }

    // Gluing to a named part of another object: mode 0 follows the part's
    // position and orientation, mode 3 its position only; a null parent
    // detaches the object.
    virtual void AttachToObject(COzmObject* parent, const char* part, int mode);
    virtual void SetObjectScale(float scale);
    // Model-space box; a neutral object answers an empty box at its origin.
    virtual void GetBoundingBox(Vector& minimum, Vector& maximum);
    virtual void AddAnimationFlag(int flag);
    virtual void RemoveAnimationFlag(int flag);
    // A keyed animation played beside the others (the lip movement).
    virtual void PlayOutOfOrderAnimation(const char* name, float* keys, float* values, int count, float rate);
    virtual void StopOutOfOrderAnimation(const char* name);

    // Rendering switches; a neutral object keeps none of them.
    virtual void ReplaceTexture(const char* oldName, const char* newName);
    virtual void ReplaceTexture(const char* oldName, const char* newName, unsigned count,
                                const unsigned short* colours, unsigned start);
    // Gives back the object's own textures.
    virtual void RestoreTexture();
    // An empty name removes the map.
    virtual void SetEnvironmentMap(const char* name);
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

protected:
    int m_bForceAnimations = 0;
    Vector m_vPosition;
    Quaternion m_qOrientation;
    void* m_pExternalData;
    int m_nExternalDataType;
    COzmScene* m_pScene;
    COzmBehavior* m_pBehavior;
};
