#pragma once
// The scene implementation: a uniquely named set of objects in render
// order (its focus object first), the cameras among them, fog, ambient
// light, a focus point, the effect textures of the frame, and the segment
// hit check through its geometry and objects. Rooms, the space partition,
// lights and wind are added by their own code. Game thread only.
#include "COzmScene.h"
#include "Gob.h"
#include "List.h"

class BSPNode;
class COzmRoom;
class COzmTexture;
class LightManager;
class Part;
class PartEmitter;
class WindManager;

class Scene : public COzmScene {
public:
    // The name field: 63 characters and the terminator.
    static constexpr int kNameBytes = 64;

    // Registers under name, or the first free name of name and a number
    // from 1 (no scene and no object may hold it; the name is cut so that
    // the number fits).
    explicit Scene(const char* name);
    // Detaches every object (last first), then the focus object, and
    // releases the textures.
    ~Scene() override;

    void SetFogColor(const Vector& colour) override;
    COzmObject* GetObjectA(const char* name) override;
    int GetObjectCount() override { return m_pObjects.count; }
    void SetObjectScale(COzmObject* object, float scale);
    float GetObjectScale(COzmObject* object);
    void Animate(float dt) override;
    void Render() override;
    int HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) override;
    // The object half of HitCheck: the last object hit, or null.
    COzmObject* HitCheckGob(Vector start, Vector& end, Vector* hit, CHitInfo* info);
    void SetSceneFocus(const Vector& position) override { m_vSceneFocus = position; }
    void AddObject(COzmObject* object);
    void ChildAdd(Gob* gob) override;
    void ChildRemove(Gob* gob) override;
    // The geometry half of HitCheck: rooms and the space partition, which
    // their own code tests; a hit shortens end. Non-zero on a hit.
    virtual int HitCheckStatic(const Vector& start, Vector& end, Vector* hit, CHitInfo* info);
    // Render-order requests. The reference's index is taken before the
    // object leaves the list, so an object that stood before its reference
    // ends one place further back.
    void RenderGobFirst(COzmObject* object);
    void RenderGobLast(COzmObject* object);
    void RenderGobAfter(COzmObject* object, COzmObject* reference);
    // A reference not in the scene leaves the object where it is.
    void RenderGobBefore(COzmObject* object, COzmObject* reference);
    // The object lit alone (null: none), for every scene.
    void SetBlindLights(COzmObject* object);

    // The frame (SceneRender.cpp): the partition step fills the buckets,
    // then the passes draw them in a fixed order of 22 steps.
    virtual void RenderSinglePass();
    // One step (1 to 22) of RenderSinglePass.
    virtual void RunPassStep(int step);
    virtual void RenderStaticGeometry();
    virtual void RenderDynamicGeometry();
    // Scenes with neither partition nor rooms (GUI views): every object in
    // list order under the same lights.
    virtual void RenderOnlyGobs();
    virtual void RenderMotionBlur();
    // The bucket passes (SceneBuckets.cpp).
    virtual void DoMeshBuckets();
    virtual void DoBinBucket();
    virtual void DoGobBuckets();
    virtual void DoHologramGobBuckets();
    virtual void DoBlurBuckets();
    virtual void DoDistortionBuckets();
    virtual void DoGlowBladeBucket();
    virtual void DoEmitterBucket();
    virtual void DoTriggerBucket();
    // Not called by the frame.
    virtual void DoCapBucket();
    virtual void DoFadeBuckets();
    // Shadows, fog, lens flares and trigger highlights (SceneEffects.cpp).
    virtual void RenderShadows(int a, int b, int c, int d);
    virtual void RenderLensFlares();
    virtual void DoHighlightTriggers(bool late);
    virtual void DoFog();
    // Runs every emitter of the rooms and of the scene 100 steps of 0.1 s.
    void UpdateEmitters();
    // A part or object being destroyed leaves the buckets.
    static void RemoveFromSceneManager(Part* part);
    static void RemoveFromSceneManager(Gob* gob);

    char m_szName[kNameBytes] = {};
    List<Gob*> m_pObjects;
    List<Gob*> m_pCameras;
    List<PartEmitter*> m_pEmitters;
    int m_nFogMode = 0;
    float m_fFogDensity = 0.1f;
    Vector m_vDesaturatedFogColor;
    float m_fHighlightTimer = 0.0f;
    bool m_bHasGrass = false;
    // References taken by name at construction.
    COzmTexture* m_pEffectTextures[7] = {};
    SafePointer<COzmTexture> m_pNormalizationCubeMap;
    // Owned.
    LightManager* m_pLightManager;
    WindManager* m_pWindManager;
    // The space partition's root; null until built. Owned.
    BSPNode* m_pBSP = nullptr;
    // Owned.
    List<COzmRoom*> m_pRooms;
    // The room the camera is in, or null.
    COzmRoom* m_pCurrentRoom = nullptr;
    // Follows the scene focus; its model has no nodes.
    Gob m_cFocusGob;

private:
    // The index of the object in the list, -1 when absent.
    int IndexOf(COzmObject* object);
    void MoveTo(Gob* gob, int index);
};

// The last scene drawn; the record of the hit check under way (null
// otherwise). The scene being animated or drawn is currentscene (Gob.h).
extern Scene* g_pLastScene;
extern CHitInfo* CurrentHitInfo;
// The object lit alone while blind vision is on; null when none.
extern COzmObject* g_pOnlyGob;
// Strength of the grey fog used while Psi sight is on.
extern float g_DesatureFactor;
