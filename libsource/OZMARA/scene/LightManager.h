#pragma once
// The lights of one scene: every light part it was given, the candidates
// chosen around a point, their ranking, and the GL lights made of the best
// of them (GL_LIGHT0 the head light at the camera, GL_LIGHT1 to GL_LIGHT3 up
// to three scene lights switched with fades). Also picks the shadow, bump
// and lens-flare lights and writes the vertex programs' light constants and
// light code. Owned by its scene; does not own the lights. Game thread only.
#include <string>

#include "List.h"
#include "Vector.h"

class COzmObject;
class COzmObjectLightContainer;
class COzmRoom;
class PartLight;
class Scene;

class LightManager {
public:
    LightManager() = default;
    virtual ~LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Priority distances of the candidates from focus (x and y only, in
    // radii), then PrioritizeIllumination.
    virtual void PrioritizeLights(const Vector& focus, bool all);
    // The sorted lights onto GL_LIGHT1 and up with fading, then the head
    // light.
    virtual void EnableLights();
    // The same for the sorted lights of dynamic type 1 (static geometry).
    virtual void EnableLightsDynamicOnly();
    // A light already held is ignored; its world position is refreshed.
    virtual void AddLight(PartLight* light);
    // full also forgets it in the sorted, enabled and previous lists.
    virtual void RemoveLight(PartLight* light, bool full);
    virtual void AddRenderLight(PartLight* light);
    // Empties the candidates.
    virtual void Reset();
    // Refreshes the world position of every light that has an object.
    virtual void UpdateLights();
    // The first count sorted lights at full strength, no fading.
    virtual void EnableHighestPriorityLights(int count);
    // The first count sorted lights faded per object through its container;
    // no GL call when the container equals what was sent last.
    virtual void EnableHighestPriorityLightsFade(int count, COzmObjectLightContainer* container);
    virtual void DebugPrintLightInfo(int, Vector) {}
    virtual void DisableBumpMapLights();
    virtual void EnableBumpMapLights();
    // The room lights and lens-flare lights of the room and its visible
    // rooms (null: every room of the scene being drawn).
    virtual void CollectLightsForGivenRoom(COzmRoom* room);
    virtual void SetupLightsForThisGob(const Vector& position, float radius);
    virtual void SetupLightsForThisRoom(const Vector& position, float radius);
    // Candidates from list within 2 radius of position (x and y), black
    // lights skipped.
    virtual void SetupLightsForThisPositionAndRadius(const Vector& position, float radius, List<PartLight*>& list);
    // Candidates from all lights within radius of position (x and y).
    virtual void SetupLightsForThisPositionAndRadius(const Vector& position, float radius);
    virtual void CombineLights(const List<PartLight*>&, List<PartLight*>&) {}
    virtual void PrioritizeIllumination(bool all);
    virtual void PrioritizeShadow();
    virtual void PrioritizeBump();
    virtual void GroupLights() {}
    // One fading step of enabled towards the candidates (mode 0 fades the
    // light's weight, mode 1 its dynamic weight), then the GL lights.
    virtual void ControlLightsFade(List<PartLight*>& enabled, List<PartLight*>& previous,
                                   List<PartLight*>& candidates, int mode);
    virtual void EnableHeadLight();

    // Mode 2: the main shadow light alone; modes 0 and 1: the shadow lights
    // with their shadow fades.
    List<PartLight*>* GetShadowLights(int mode);
    List<PartLight*>* GetBumpMapLights() { return &m_pBumpMapLights; }
    List<PartLight*>* GetLensFlareLights() { return &m_pLensFlareLights; }
    // Switches the light's GL light off or on: 1 when it holds a slot, else 0.
    int DisableThisLight(PartLight* light);
    int EnableThisLight(PartLight* light);

    // The vertex programs' light constants for count lights (dynamicOnly:
    // the enabled dynamic lights at full strength).
    void SetUpVertexProgramLightShaderConstants(int count, int dynamicOnly);
    // Appends the lighting part of a vertex program for count lights to
    // text and loads the constants it reads; a count below 1 or no current
    // camera leaves text as it is. The third argument is not used.
    static void SetupVertexProgramLights(std::string& text, int count, int);
    // Switched off: answers 0.
    int GetNearestLights(Scene*, Vector, float, int) { return 0; }

    // The most scene lights on at once and the most shadow lights.
    static int m_nMaxLights;
    static int m_nMaxShadowLights;
    // While set, only the leading candidates of that object are enabled (the
    // scene's blind-lights object).
    static COzmObject*& m_pOnlyGob;
    // Set whenever the enabled lights change (read by the vertex programs).
    static int cm_bLightManagerUpdated;

    // 0 after EnableLights and SetupLightsForThisGob, 1 after
    // EnableLightsDynamicOnly.
    int m_nDynamicOnly = 0;
    List<PartLight*> m_pAllLights;
    // Lights with an object whose dynamic type or dynamic lighting is set.
    List<PartLight*> m_pMovableLights;
    // Lights of dynamic type 0.
    List<PartLight*> m_pStaticLights;
    // The candidates for the current position.
    List<PartLight*> m_pRenderLights;
    List<PartLight*> m_pRoomLights;
    // Candidates that may illuminate, in lightcmp order.
    List<PartLight*> m_pSortedLights;
    // Candidates that may cast shadows, in lightcmp order.
    List<PartLight*> m_pShadowLights;
    // At most one.
    List<PartLight*> m_pBumpMapLights;
    // On GL_LIGHT1 and up: fading mode 0, and mode 1.
    List<PartLight*> m_pEnabledLights;
    List<PartLight*> m_pEnabledDynamicLights;
    // The candidates of the last fading call of mode 0 and mode 1.
    List<PartLight*> m_pPreviousSortedLights;
    List<PartLight*> m_pPreviousCandidates;
    List<PartLight*> m_pChosenShadowLights;
    PartLight* m_pMainShadowLight = nullptr;
    // The last chosen shadow lights of modes 0 and 2, and of mode 1.
    List<PartLight*> m_pPreviousShadowLights;
    List<PartLight*> m_pPreviousDynamicShadowLights;
    List<PartLight*> m_pLensFlareLights;
    // What the last per-object light choice sent to GL.
    List<PartLight*> m_pLastGobLights;
    List<float> m_pLastGobWeights;
    bool m_bBumpLightsOff = false;
};

// The qsort order of two PartLight* entries: black last, then the lower
// effective priority, dynamic type 1 before 2 before 0, the smaller priority
// distance, the lower address.
int lightcmp(const void* a, const void* b);
// GL_LIGHT1 + index as a point light of that colour: ambient only, or
// diffuse and specular; quadratic attenuation 9 / (2 max(radius, 0.1)^2).
void SetLightGL(int index, const Vector& position, const Vector& colour, const float& radius,
                const int& ambientOnly);

// Fade rates (per second) of the per-object lights and shadow light, the
// time in seconds of a shadow fade-in, and the head light's colours.
extern float lightfadespeed;
extern float lightshadowfadespeed;
extern float shadowfadespeed;
extern Vector headlightambient;
extern Vector headlightdiffuse;
