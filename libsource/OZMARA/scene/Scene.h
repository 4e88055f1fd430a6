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
class COzmTriangleBin;
class LightManager;
class MdlNode;
class Model;
class Part;
class PartAABB;
class PartEmitter;
class PartLight;
class PartTrigger;
class PartTriMesh;
class WindManager;
struct TileData;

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
    // The stencil shadows of the objects near the focus for one light
    // (SceneEffects.cpp): the volumes, the dark disc over the marked
    // pixels (made before the volumes), and the projection of one object.
    void DoGobShadowsForThisLight(PartLight& light);
    void RenderStencilShadowsForThisLight(PartLight& light, int stencilBits);
    void ProjectDynamicShadow(Gob* gob, PartLight* light);
    // The lowest z of the rooms' boxes; false without rooms, or when a room
    // has geometry its box leaves out.
    bool ShadowReceiversFloor(float& lowest) const;
    // One flare light's elements, from the eye at eye turned by view.
    void DrawLensFlare(PartLight* light, const Vector& eye, const Quaternion& view, int pool);
    // The highlight colour over the pixels a trigger's volume marked.
    void FillMarkedPixels(PartTrigger& trigger, int bits);
    // Runs every emitter of the rooms and of the scene 100 steps of 0.1 s.
    void UpdateEmitters();
    // A part or object being destroyed leaves the buckets.
    static void RemoveFromSceneManager(Part* part);
    static void RemoveFromSceneManager(Gob* gob);
    // The wind of the scene's wind manager at a point; point sources of
    // wind go to it.
    Vector GetWindVector(const Vector& position, float scale) override;
    void AddPointSourceWind(const Vector& position, float radius, float duration, float strength) override;

    // Rooms, layouts and visibility (SceneRooms.cpp). SpawnRooms reads the
    // layout text "<name>.lyt" and spawns its rooms and tracks, then loads
    // the visibility of the same name; the number of rooms, 0 without the
    // layout.
    int SpawnRooms(const char* name) override;
    // A room of its own for the model: its static meshes, lights and
    // emitters in world space, the grass bins of its box-tree meshes and,
    // for a model with an animated node ("<model>a"), a live room object,
    // which is returned (null otherwise, and without the model).
    COzmObject* SpawnRoom(const char* model, const Vector& position, const Quaternion& orientation) override;
    // The first room of that name (any case); null when none.
    COzmRoom* FindRoom(const char* name) override;
    COzmRoom* GetRoom(int index) override;
    int GetNumRooms() override { return m_pRooms.count; }
    void SetCurrentRoom(COzmRoom* room) override;
    // An index outside the rooms clears the current room.
    void SetCurrentRoom(int index) override;
    // Clears the ignore flag; 1 when a current room is set.
    int EnableVisibilityGraph() override;
    void DisableVisibilityGraph() override;
    // Both rooms list each other, once; or neither does.
    void SetVisibility(COzmRoom* a, COzmRoom* b, int visible);
    // Empties every room's visible list, then reads "<name>.vis"; 0 when
    // there is none.
    int LoadVisibility(const char* name) override;
    // Writes "<directory>/<name>.VIS" (directory "." when empty); 0 when the
    // name holds a folder separator or "..", the path passes 255
    // characters, or the file cannot be written.
    int SaveVisibility(const char* directory, const char* name) override;
    // The grass grid over the box: columns of rows of null bins (nothing
    // for a negative or oversized extent).
    void InitGrassBins(const Vector& minimum, const Vector& maximum, List<List<COzmTriangleBin*>>& bins);
    // Files every grass face of the box-tree mesh into the bin of its
    // centre's cell (clamped to the grid), making bins as needed.
    virtual void AddFacesToBins(PartAABB* aabb, const Vector& origin, List<List<COzmTriangleBin*>>& bins);

    // Tiles (SceneTiles.cpp): one tile model per grid cell, filed into the
    // space partition (nothing without one). The tile's live object, or
    // null.
    COzmObject* SpawnTile(const char* model, const Vector& position, int quarterTurns, int staticTile) override;
    // Positions without a tile change nothing.
    void SetTileLights(const Vector& position, const Vector& colour1, const Vector& colour2) override;
    void SetTileFlames(const Vector& position, COzmObject* flame1, COzmObject* flame2) override;
    // Replaces the slot's flame (the old one is destroyed), placed at the
    // part; the lights of both are relit.
    virtual void SetSingleTileFlame(COzmObject* flame, Gob** slot, Part* at);
    void ReplaceTileTexture(const Vector& position, const char* oldName, const char* newName) override;
    void DeleteTile(const Vector& position) override;
    // The named tile parts ("<tile>ml1", "ml2", "sl1", "sl2"): the part
    // takes its slot; true on a match.
    bool ProcessTilePart(TileData* tile, Part* part, const char* tileName);
    // Sorts the flattened parts into the tile; what it keeps joins the
    // tile's parts, the rest is destroyed.
    void ProcessStaticParts(List<Part*>& list, TileData* tile, Model* model, int staticTile);
    // The tile model's parts flattened into list; its live object or null.
    Gob* SpawnPartsForTile(const char* model, const Vector& position, const Quaternion& orientation,
                           int quarterTurns, int staticTile, List<Part*>& list);

    // Flattening (ScenePartTree.cpp): the tree under root composed with the
    // placement into world-space parts appended to list, children emptied
    // and detached from the object. With an object, the root stays its root
    // (out of the list) with the animated node as its only child. A room's
    // reference parts (scene and room given) become reference objects.
    void CollapsePartTree(Gob* object, Part* root, List<Part*>& list, const Vector& position,
                          const Quaternion& orientation, Scene* scene, COzmRoom* room);
    // The mesh's world box from its vertices, rounded to 0.001.
    void ComputePartBBox(PartTriMesh* mesh);
    // Hangs the instance tree of each reference part's model below it.
    void ExpandReferenceParts(Part* part);
    void ExpandReferencePartsTo(Part* part, int depth);
    void SetPartTextureRotate(Part* part, int quarterTurns);

    // Spacing of tile cells and side of a grass bin.
    static float cellsize;
    static float binsize;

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

// Model flag bit of a room's model: its live object stands in every room.
constexpr uint16_t kModelInEveryRoom = 0x100;
// Distance limit of the tile objects' relighting event.
constexpr float kTileEventRange = 9999.0f;

// The first node of the subtree (node before children, in order) whose
// name is name, with case.
MdlNode* findnode(MdlNode* node, const char* name);
// Each component rounded to a multiple of step.
Vector Round(const Vector& v, float step);

// The last scene drawn; the record of the hit check under way (null
// otherwise). The scene being animated or drawn is currentscene (Gob.h).
extern Scene* g_pLastScene;
extern CHitInfo* CurrentHitInfo;
// The object lit alone while blind vision is on; null when none.
extern COzmObject* g_pOnlyGob;
// Strength of the grey fog used while Psi sight is on.
extern float g_DesatureFactor;
