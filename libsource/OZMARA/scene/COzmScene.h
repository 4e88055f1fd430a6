#pragma once
// A scene as the client builds it: room models, the space partition and
// visibility, fog, ambient light and the scene's animation pass. The scene
// graph that draws it comes with the renderer's scene code; until then a
// scene keeps its settings and answers neutrally (no room model spawns, no
// visibility data), so client code built on it runs without a renderer.
// Game thread only.
#include <cstdint>
#include <string>

#include "Quaternion.h"
#include "Vector.h"

class COzmObject;
class COzmRoom;
class Gob;

// Geometry fade modes of SetGeomFadeProperties.
enum { ENABLE_FADE = 0, DISABLE_FADE = 1, ALWAYS_FADE = 2 };

class COzmScene {
public:
    // Registers the scene for FindScene.
    explicit COzmScene(const char* name);
    virtual ~COzmScene();
    COzmScene(const COzmScene&) = delete;
    COzmScene& operator=(const COzmScene&) = delete;

    // The room model spawned at the placement, or null.
    virtual COzmObject* SpawnRoom(const char* name, const Vector& position, const Quaternion& orientation);
    virtual COzmRoom* FindRoom(const char* name);
    virtual void InitBSP(int width, int height, int depth, bool dynamic, float size);
    // 1 when the visibility data of that name was read.
    virtual int LoadVisibility(const char* name);
    virtual void SetCurrentRoom(int index);
    virtual void EnableVisibilityGraph();
    virtual void DisableVisibilityGraph();
    virtual void FinishSceneGeometry();
    virtual void ComputeStaticLighting();
    virtual void SetGeomFadeProperties(int mode);
    virtual void SetFog(int on);
    virtual void SetFogRange(float fogNear, float fogFar);
    virtual void SetFogColor(const Vector& colour);
    virtual void SetAmbient(const Vector& colour);
    virtual void Animate(float seconds);
    // Stops and restarts the scene's animations; objects with forced
    // animations keep animating while they are stopped.
    virtual void DisableAnimations() { m_bAnimationsEnabled = 0; }
    virtual void EnableAnimations() { m_bAnimationsEnabled = 1; }
    int GetAnimationsEnabled() const { return m_bAnimationsEnabled; }
    // The point the scene's detail and sound listener centre on.
    virtual void SetSceneFocus(const Vector& position) { m_vSceneFocus = position; }
    // 1 when the scene draws every room, visible or not.
    virtual int GetIgnoreVisibilityGraph() { return m_bIgnoreVisibilityGraph; }
    // An object joins or leaves the scene (Gob::SetScene calls them); the
    // neutral scene keeps no object list.
    virtual void ChildAdd(Gob*) {}
    virtual void ChildRemove(Gob*) {}
    // What object animation reads: whether objects advance, where the camera
    // stands (the scene focus until a camera places it), the wind at a point
    // for a step (the global wind), and point wind sources (none kept).
    virtual bool IsAnimating() { return m_bAnimationsEnabled != 0; }
    virtual Vector GetCameraPosition() { return m_vSceneFocus; }
    virtual Vector GetWindVector(const Vector& position, float dt);
    virtual void AddPointSourceWind(const Vector&, float, float, float) {}

    std::string m_sName;
    int m_bFog;
    float m_fFogNear;
    float m_fFogFar;
    Vector m_vFogColor;
    Vector m_vAmbient;
    int m_nGeomFade;
    int m_bAnimationsEnabled = 1;
    Vector m_vSceneFocus;
    int m_bIgnoreVisibilityGraph = 0;
    // Counts the scene's animation passes: an object animates at most once
    // per stamp.
    uint32_t m_nAnimationStamp = 0;
};

// The first registered scene of that name (ignoring case), or null.
COzmScene* FindScene(const char* name);

// A new scene of that name; null when none can be made.
COzmScene* NewCOzmScene(const char* name);
// A new object showing the named model under the object name (see
// NewCOzmObject); null when the model cannot be had.
COzmObject* NewCOzmSceneObject(const char* modelName, const char* objectName);
