#pragma once
// A scene as the client sees it: room models, the space partition and
// visibility, fog, ambient light, its objects and the scene's animation
// pass. Scene implements it (NewCOzmScene); this base keeps the settings
// and answers the rest neutrally (no room model spawns, no visibility data,
// no objects). Game thread only.
#include <cstdint>
#include <string>

#include "Quaternion.h"
#include "Vector.h"

class CHitInfo;
class COzmObject;
class COzmRoom;
class Gob;

// Geometry fade modes of SetGeomFadeProperties.
enum { ENABLE_FADE = 1, DISABLE_FADE = 2, ALWAYS_FADE = 4 };

class COzmScene {
public:
    // Registers the scene for FindScene.
    explicit COzmScene(const char* name);
    virtual ~COzmScene();
    COzmScene(const COzmScene&) = delete;
    COzmScene& operator=(const COzmScene&) = delete;

    // The room model spawned at the placement, or null.
    virtual COzmObject* SpawnRoom(const char* name, const Vector& position, const Quaternion& orientation);
    // The rooms of the layout of that name; how many the scene has.
    virtual int SpawnRooms(const char* name);
    virtual COzmRoom* FindRoom(const char* name);
    virtual COzmRoom* GetRoom(int index);
    virtual int GetNumRooms();
    virtual void InitBSP(int width, int height, int depth, bool dynamic, float size);
    // 1 when the visibility data of that name was read.
    virtual int LoadVisibility(const char* name);
    // 1 when the visibility data was written to "<directory>/<name>.VIS".
    virtual int SaveVisibility(const char* directory, const char* name);
    virtual void SetCurrentRoom(COzmRoom* room);
    virtual void SetCurrentRoom(int index);
    // 1 when the graph is now used from a current room.
    virtual int EnableVisibilityGraph();
    virtual void DisableVisibilityGraph();
    // Tiles of a tiled area: the tile's live object, or null.
    virtual COzmObject* SpawnTile(const char* model, const Vector& position, int quarterTurns, int staticTile);
    virtual void SetTileLights(const Vector& position, const Vector& colour1, const Vector& colour2);
    virtual void SetTileFlames(const Vector& position, COzmObject* flame1, COzmObject* flame2);
    virtual void ReplaceTileTexture(const Vector& position, const char* oldName, const char* newName);
    virtual void DeleteTile(const Vector& position);
    virtual void FinishSceneGeometry();
    virtual void ComputeStaticLighting();
    // Modes 1, 2 and 4 are taken (1, for every scene) and others refused (0).
    virtual int SetGeomFadeProperties(int mode);
    virtual bool IsGeomFadeEnabled();
    virtual void SetFog(int on);
    virtual void SetFogRange(float fogNear, float fogFar);
    virtual void SetFogColor(const Vector& colour);
    virtual void SetAmbient(const Vector& colour);
    virtual void Animate(float seconds);
    // The frame of the scene, drawn through the current camera.
    virtual void Render() {}
    // The first object of that instance name (any case), or null.
    virtual COzmObject* GetObjectA(const char*) { return nullptr; }
    virtual int GetObjectCount() { return 0; }
    // The kind of the nearest hit along the segment: 0 none, 1 scene
    // geometry, 2 an object (a null record means DefaultHitInfo).
    virtual int HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info);
    virtual void GetFogRange(float& fogNear, float& fogFar);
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
    int m_bAnimationsEnabled = 1;
    Vector m_vSceneFocus;
    int m_bIgnoreVisibilityGraph = 0;
    // The scene's frame counter: an object animates at most once per stamp.
    uint32_t m_nAnimationStamp = 0;
};

// The geometry fade mode of every scene (1 at start).
extern int g_nGeomFadeEnabled;

// The first registered scene of that name (ignoring case), or null.
COzmScene* FindScene(const char* name);

// A new scene of that name; null when none can be made.
COzmScene* NewCOzmScene(const char* name);
// A new object showing the named model under the object name (see
// NewCOzmObject); null when the model cannot be had.
COzmObject* NewCOzmSceneObject(const char* modelName, const char* objectName);
