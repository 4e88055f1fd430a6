#pragma once
// Scene objects: one placed instance of a model, with its tree of part
// instances, render switches the drawing reads, bounds and hit checks.
// Every object is entered by name into one registry kept sorted ignoring
// case. Game thread only.
#include "COzmObject.h"
#include "List.h"
#include "Plane.h"
#include "Quaternion.h"
#include "SafePointer.h"
#include "Vector.h"

class AnimRun;
class Animation;
class Camera;
class COzmRoom;
class COzmObjectLightContainer;
class COzmTexture;
class LookAtAnimation;
class Material;
class MdlNode;
class Model;
class Part;
class PartLight;
class PartTriMesh;

// A path an object follows, three floats a point; not owned.
struct COzmPathInfo {
    int m_nCount = 0;
    float* m_pPoints = nullptr;
};

// One event callback of an object.
struct GobCallBack {
    COzmEventCallback m_pFunction;
    char m_szEvent[32];
    void* m_pData;
    // With checkevents on, the callback runs while the object's camera
    // distance is below the limit, and with m_bAlsoWhenVisible also while
    // the object is in the view volume.
    float m_fDistanceLimit;
    bool m_bAlsoWhenVisible;
    int m_nHandle;
};

class Gob : public COzmObject {
public:
    // The name field: 35 characters and the terminator.
    static constexpr int kNameBytes = 36;

    // Registers the object under name, or under the first free name made of
    // name and a number from 1 ("door", "door1", ...; cut so that the number
    // fits). A null name stays empty and is not made unique.
    explicit Gob(const char* name);
    // Sends "Dying", stops the animations, leaves the scene, deletes the
    // behaviour and the part tree, releases the models and callbacks and
    // leaves the registry.
    ~Gob() override;

    const char* GetName() override { return m_szName; }
    const char* GetModelName() override;
    // One animation step, at most once per scene stamp: prepares the tree
    // (ProcessGob), runs the wind source and the behaviour, then steps the
    // runs, poses the parts and runs the part steps (GobAnimate.cpp).
    void Animate(float dt) override;
    // Animates the object outside its scene's animation pass.
    void AnimateExternal(float dt) override;
    int PlayAnimation(const char* name, float speed, int flags, float start) override;
    // The frontmost run of that name (null without one), see COzmObject.
    void* GetAnimation(const char* name, float& time, float& length) override;
    // Set / clear bits in the flags of the last run.
    void AddAnimationFlag(int bits) override;
    void RemoveAnimationFlag(int bits) override;
    // fractions: ascending playback fractions; samples: fractions of the
    // animation's length shown at them.
    void PlayOutOfOrderAnimation(const char* name, float* fractions, float* samples, int count,
                                 float duration) override;
    void StopOutOfOrderAnimation(const char* name) override;
    // Turns the looking part toward a part of target; null (after ending any
    // look-at) when either part is missing.
    LookAtAnimation* BeginLookAtAnimate(COzmObject* target, const char* targetPart, const char* lookingPart,
                                        float maxYaw, float maxPitch, float duration, float maxDistance) override;
    void EndLookAtAnimate() override;
    // Takes the run out of the list; deletes it (and a look-at animation
    // that plays it). Neither sends an event.
    void TakeRun(AnimRun* run);
    void DeleteRun(AnimRun* run);
    // Sends prefix followed by the run's animation name.
    void SendRunEvent(const char* prefix, AnimRun* run);
    void DoEvent(const char* event, void* data) override;
    int RegisterCallBack(COzmEventCallback function, const char* event, void* data, float distance,
                         int alsoWhenVisible) override;
    void DeregisterCallback(int handle) override;
    int LoadAddInAnimations(const char* modelName) override;
    void RemoveAddInAnimations() override;

    void AttachToScene(COzmScene* scene) override { SetScene(scene); }
    // Moves the object from its scene to another (null: none) and sends
    // "UpdateScenes"; nothing happens for the current scene.
    void SetScene(COzmScene* scene);
    Vector GetPreviousPosition() override { return m_vPreviousPosition; }

    COzmObject* HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) override;
    COzmObject* HitCheckPart(COzmPart* part, Vector start, Vector end, Vector* hit, CHitInfo* info) override;
    void SetIgnoreHitCheck(bool on) override { m_bIgnoreHitCheck = on; }

    int SetPartPosition(const char* part, const Vector& position, const Quaternion& orientation) override;
    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override;
    int SetPartLocalPosition(const char* part, const Vector& position,
                             const Quaternion& orientation) override;
    int GetPartLocalPosition(const char* part, Vector& position, Quaternion& orientation) override;
    void ReattachReference(COzmObject* target, const char* part) override;
    int Append(const char* modelName, const char* part) override;
    int Amputate(const char* part) override;
    COzmPart* GetPart(const char* name) override;
    int GetEmitterParticleCount(const char* part) override;
    void EnumParts(int (*filter)(COzmPart*), List<COzmPart*>* out) override;
    void SetLightPriority(int priority) override;
    float GetMaximumLightRadius() override;
    // Empties the list and adds every light part, breadth first.
    void CollectLights(List<PartLight*>& lights);

    void SetColorShifting(const Vector& colour, float alpha, int propagate) override;
    void SetIllumination(const Vector& colour, int propagate) override;
    void TurnOffShadows() override { m_nShadows = 0; }
    void TurnOnShadows() override { m_nShadows = 1; }
    // Projects the shadow and beam volumes of part's subtree (called with
    // the root) from a world-space light by depth onto plane
    // (PartProjectShadow.cpp).
    void PartVolumeProject(Part* part, Vector light, float depth, Plane plane);
    int SetObjectScale(float scale, bool own = true) override;
    float GetObjectScale() override { return m_fObjectScale; }
    float GetBaseScale() override { return m_fBaseScale; }
    void AddAttachment(COzmObject* child) override;
    void RemoveAttachment(COzmObject* child) override;
    virtual Camera* AsCamera() { return nullptr; }
    void EnableRenderGobBBox(const Vector& colour) override;
    void DisableRenderGobBBox() override { m_nRenderBBox = 0; }
    void SetWind(bool on, float strength, float radius, float duration) override;
    void EnableForceAnimations() override { m_bForceAnimations = 1; }
    void DisableForceAnimations() override { m_bForceAnimations = 0; }
    void DisableFog() override;
    void EnableFog() override;
    // Re-skinning of the tree's materials (GobTextures.cpp).
    int ReplaceTexture(const char* first, const char* second) override;
    int ReplaceTexture(const char* layered, const char* name, unsigned count, const unsigned short* values,
                       unsigned start) override;
    int ReplaceTextureSubtree(const char* partName, const char* name, unsigned count,
                              const unsigned short* values) override;
    int RestoreTexture() override;
    int SetCanDownSample(char allow) override;
    int SetTextureAttributes(const char* textureName, const char* attributes) override;
    int SetEnvironmentMap(const char* name) override;
    void EnableRenderBumpedOut(const char* textureName, float value) override;
    void DisableRenderBumpedOut() override;
    void GetBoundingBox(Vector& minimum, Vector& maximum) override;
    void GetMinimumBoundingBox() override;
    void GetMinimumBoundingBox(Vector& minimum, Vector& maximum) override;
    void GetMinimumSphere() override;
    void GetMinimumBoundingSphere(Vector& centre, float& radius) override;
    void EnableDistortion() override { m_bDistortion = true; }
    void DisableDistortion() override { m_bDistortion = false; }
    void SetAsCharacter() override;
    void SetRenderPersonalSpace(bool on) override { m_bPersonalSpace = on; }
    void EnableAlwaysRender() override { m_bAlwaysRender = true; }
    void DisableAlwaysRender() override { m_bAlwaysRender = false; }
    bool IsAlwaysRendering() override { return m_bAlwaysRender; }
    void EnableInCutscene() override { m_bInCutscene = true; }
    void DisableInCutscene() override { m_bInCutscene = false; }
    // The world position of the part "cutscenedummy"; the origin without one.
    Vector GetCutsceneDummyPosition() override;
    void SetMotionBlurred(bool on) override { m_bMotionBlurred = on; }
    bool GetMotionBlurred() override { return m_bMotionBlurred; }
    void SetMaxBlurLength(float length) override { m_fMaxBlurLength = length; }
    float GetMaxBlurLength() override { return m_fMaxBlurLength; }
    void SetPsiPoints(short points) override { m_nPsiPoints = points; }
    short GetPsiPoints() override { return m_nPsiPoints; }
    void SetAlignmentValue(short value) override { m_nAlignmentValue = value; }
    short GetAlignmentValue() override { return m_nAlignmentValue; }
    void SetPsiGlowColor(float r, float g, float b, float a) override;
    void GetPsiGlowColor(float& r, float& g, float& b, float& a) override;
    void EnablePsiGlow(bool on) override { m_bForceGlow = on; }
    bool IsPsiGlowEnabled() override { return m_bForceGlow; }
    void SetNonPsiBlending(bool on) override { m_bNonPsiBlending = on; }
    bool IsNonPsiBlending() override { return m_bNonPsiBlending; }
    void SetEmitterAsWeather(int on) override;
    void EnableHologram(bool on) override;
    bool IsHologramEnabled() override { return m_bHologram; }
    void EnableIllumination(bool on, float r, float g, float b) override;
    bool IsIlluminationEnable() override { return m_bIllumination; }
    void GetIlluminationColor(float& r, float& g, float& b) override;
    void EnableRendering(bool on) override { m_bRenderingEnabled = on; }
    bool IsRenderingEnabled() override { return m_bRenderingEnabled; }
    bool IsForceAnimated() override { return m_bForceAnimations != 0; }
    bool IsAnimating() override { return m_bAnimating; }
    void EnableInViewVolume() override;
    void DisableInViewVolume() override { m_bInViewVolume = false; }
    bool IsInViewVolume() override { return m_bInViewVolume; }
    int SetUpImposters(int kind, float* parameters) override;

    // Asks for the tree flags to be worked out again at the next step:
    // after grafting, cutting and texture swaps.
    void SetProcessFlag() { m_bProcess = 1; }
    // Works the tree flags and the bounding sphere out when asked to.
    void ProcessGob();
    // Set every part's hologram flag / per-object illumination flag, and the
    // object's; mark every emitter of the subtree as weather.
    void EnableHologramRendering(Part* part, bool on);
    void EnablePerObjectIllumination(Part* part, bool on);
    void SetAllEmitterAsWeather(Part* part, bool on);

    bool m_bInViewVolume = true;
    bool m_bAlwaysRender = false;
    bool m_bDrawnThisFrame = false;
    bool m_bInCutscene = false;
    bool m_bRenderBumpedOut = false;
    bool m_bHasAnimated = false;
    // A step ran in a scene: the previous position is one the object was at
    // there (its first one there follows the placing of a new object).
    bool m_bSteppedInScene = false;
    bool m_bAnimateNextStep = true;
    bool m_bVisible = true;
    float m_fVisibilityTimer = 0.0f;
    short m_nPsiPoints = 0;
    short m_nAlignmentValue = 50;
    bool m_bNonPsiBlending = false;
    bool m_bForceGlow = false;
    float m_fForceGlowColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bHologram = false;
    bool m_bIllumination = false;
    Vector m_vIlluminationColour{0.5f, 0.5f, 0.5f};
    bool m_bRenderingEnabled = true;
    // The larger of the x and y distances to the scene's camera.
    float m_fCameraDistance = 0.0f;
    int m_nImposterSlot = 0;
    int m_nImposterKind = 0;
    char m_szName[kNameBytes] = {};
    Model* m_pModel = nullptr;
    Model* m_pLodModels[2] = {nullptr, nullptr};
    Model* m_pAddInModel = nullptr;
    Part* m_pRootPart = nullptr;
    Part* m_pLodRoots[2] = {nullptr, nullptr};
    Vector m_vPreviousPosition;
    Quaternion m_qPreviousOrientation;
    // Set when a light of the tree is dynamic or lights dynamic objects.
    int m_bHasDynamicLights = 0;
    bool m_bCanDownSample = true;
    short m_nShadows = 1;
    short m_nColourShifting = 0;
    short m_nIlluminationOverride = 0;
    short m_nRenderBBox = 0;
    Vector m_vColourShift{1.0f, 1.0f, 1.0f};
    // Transparency for drawing and hit checks.
    float m_fAlpha = 1.0f;
    // Door transparency for hit checks; nothing changes it.
    float m_fDoorAlpha = 1.0f;
    Vector m_vIlluminationOverrideColour;
    // Grafted models, index-aligned with the grafted trees' roots.
    List<Model*> m_pAppendedModels;
    List<Part*> m_pAppendedParts;
    float m_fSortDistance = 0.0f;
    float m_fPersonalRadius = 0.0f;
    float m_fCreatureRadius = 0.0f;
    float m_fBumpedOutValue = 0.0f;
    // Object-space box, aligned with the object but not divided by its scale.
    Vector m_vBoundingMin{0.0f, 0.0f, 0.0f};
    Vector m_vBoundingMax{1.0f, 1.0f, 1.0f};
    // A radius of exactly 1 means not yet computed.
    float m_fSphereRadius = 1.0f;
    Vector m_vSphereCentre;
    Vector m_vBBoxColour{0.0f, 0.0f, 1.0f};
    bool m_bPersonalSpace = false;
    bool m_bMotionBlurred = false;
    bool m_bWind = false;
    float m_fWindRadius = 0.0f;
    float m_fWindStrength = 0.0f;
    float m_fWindDuration = 0.0f;
    bool m_bSingleTexture = false;
    bool m_bHasGeometry = false;
    // Tree flags asked for (see SetProcessFlag).
    int m_bProcess = 0;
    // Shared by every mesh while m_bSingleTexture is set; not owned.
    Material* m_pSharedMaterial = nullptr;
    // The tile whose parts the object holds; not owned.
    void* m_pTile = nullptr;
    // Owned.
    COzmObjectLightContainer* m_pLightContainer;
    bool m_bDistortion = false;
    bool m_bIgnoreHitCheck = false;
    bool m_bAnimating = false;
    bool m_bHasTransparency = false;
    float m_fMaxBlurLength = 1.5f;
    bool m_bAnimatesUV = false;
    int m_nLastAnimatedFrame = -1;
    // The runs, front first (applied last); owned.
    List<AnimRun*> m_pRuns;
    // Owned; null without one.
    LookAtAnimation* m_pLookAt = nullptr;
    // Set once a run posed the parts; the first step clears the new mark.
    bool m_bPosed = false;
    bool m_bNewObject = true;
    bool m_bHasRuns = false;
    List<GobCallBack*> m_pCallbacks;
    // The tree's lights that are not dynamic.
    List<PartLight*> m_pLights;
    SafePointer<COzmTexture> m_pEnvironmentMap;
    float m_fObjectScale = 1.0f;
    float m_fBaseScale = 1.0f;
    // Objects attached to this one; not owned.
    List<Gob*> m_pAttachments;
    // Draws the object: its transform, the shared texture, the part tree
    // (GobRender.cpp); a blurred object joins the blur bucket. With
    // propagate, attached objects draw after it.
    void Render(bool propagate) override;
    // The object again for the motion-blur pass; its previous transform
    // then follows the current one.
    virtual void RenderBlur();
    // The whole tree (part is not read), inside a thicker fog when the
    // object is a tile's that fades into the fog.
    void ProxyPartDraw(Part* part, bool blur);
    // The part and its subtree, each under its local transform.
    void PartDraw(Part* part, bool blur);
    // Whether the object passes the occlusion test (always: the test is off).
    bool VisibilityCheck() { return true; }
    COzmPathInfo m_PathInfo;
    // The rooms the object stood in at the last partition step; not owned.
    List<COzmRoom*> m_pRooms;

private:
    // The runs from the first behind index on are removed and deleted, each
    // after its "done" event when withEvents is set; false when the object
    // was destroyed by a callback.
    bool RemoveRunsBehind(int index, bool withEvents);
    // The look-at step of Animate: control an active one, dismantle one done.
    void ControlLookAt();
    // One run's step; false when the object was destroyed meanwhile.
    bool StepRun(AnimRun* run, float dt, bool pose);
    COzmObject* HitCheckFrom(Part* part, float scale, Vector start, Vector end, Vector* hit, CHitInfo* info);
    // The object's transform on the GL matrix, scaled unless the scale is
    // exactly 1; the previous transform taking the current one.
    void ApplyDrawTransform();
    void KeepTransform();
    int m_nNextCallbackHandle = 1;
};

// The scene objects, sorted by name ignoring case.
List<Gob*>& gobs();
// The position of name in gobs(): where an object of that name stands or
// would be inserted.
int FindGobIdx(const char* name);
// Objects alive and objects ever made.
extern int g_nCountOfGobs;
extern int g_nSpawnedGobs;
// Non-zero: event callbacks also check their distance and view-volume limits.
extern int checkevents;

// The animation of that name in the model, else up its supermodel chain;
// at the end of the chain that model's "default"; null for a null name or
// when even that is missing.
Animation* FindAnimation(Model* model, const char* name);
// Poses the subtree of part by the animation's nodes (matched by node
// number) at time t2 blended with t1 (below -95: the current pose) by w;
// only from the model's animation root down.
void AnimateHierarchy(Part* part, MdlNode* node, float t1, float t2, float w, bool started);
// Sends the animation's events passed from one time to the other.
void AnimateEvents(Gob* gob, Animation* animation, float from, float to, bool backwards);
// The scene being animated now, or null.
extern class COzmScene* currentscene;
// Depth budget of the part walk (999999).
extern int rendermaxdepth;
// Fixed playback settings.
extern int enablegobanimations;
extern int checkdepth;
extern int maxdepth;
extern float animdepthdist1;
extern int animdepth1;
extern float animdepthdist2;
extern int animdepth2;
// Hierarchy depth statistics and the weight of the last ending out-of-order
// run; nothing reads them back.
extern int depth;
extern int realmaxdepth;
extern float talkalpha;

// Walks over a part subtree in pre-order (GobTextures.cpp): every material
// once; every mesh part; non-zero for a part with a material (a filter of
// EnumParts); the textures that mesh materials' base textures resolve to
// whose name is name (any case), each once.
void findallmaterials(Part* part, List<Material*>& out);
void findalltrimeshparts(Part* part, List<PartTriMesh*>& out);
int PartHasMaterial(COzmPart* part);
void GetAllNamedTextures(Part* part, List<COzmTexture*>& out, const char* name);
// Most layer values one layered replacement takes; the rest are ignored.
constexpr unsigned kMaxTextureLayers = 256;
// The blend pair the "blending" lines of a texture's parameter text give
// ((0, 1) without one); the text is read up to size bytes.
void FindTextureBlending(const unsigned char* text, int size, int pair[2]);
