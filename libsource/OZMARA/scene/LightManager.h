#pragma once
// The lights of one scene: every light part it was given, the movable
// ones, and the candidates chosen around a point each frame. Keeps the
// lists; choosing, ranking and switching GL lights come with the light
// code, and until then those steps leave GL alone. Owned by its scene; does
// not own the lights. Game thread only.
#include <string>

#include "List.h"
#include "Vector.h"

class COzmObject;
class COzmObjectLightContainer;
class COzmRoom;
class PartLight;

class LightManager {
public:
    LightManager() = default;
    virtual ~LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    virtual void PrioritizeLights(const Vector& focus, bool all);
    virtual void EnableLights();
    virtual void EnableLightsDynamicOnly();
    // A light already held is ignored; its world position is refreshed.
    virtual void AddLight(PartLight* light);
    virtual void RemoveLight(PartLight* light, bool full);
    virtual void AddRenderLight(PartLight* light);
    // Empties the candidates.
    virtual void Reset();
    // Refreshes the world position of every light that has an object.
    virtual void UpdateLights();
    virtual void EnableHighestPriorityLights(int count);
    virtual void EnableHighestPriorityLightsFade(int count, COzmObjectLightContainer* container);
    virtual void CollectLightsForGivenRoom(COzmRoom* room);
    virtual void SetupLightsForThisGob(const Vector& position, float radius);
    virtual void SetupLightsForThisRoom(const Vector& position, float radius);
    virtual void SetupLightsForThisPositionAndRadius(const Vector& position, float radius);

    // The vertex programs' light constants for count lights (dynamicOnly:
    // the part has no object). Until the light code exists nothing is set.
    virtual void SetUpVertexProgramLightShaderConstants(int count, int dynamicOnly);
    // Appends the lighting part of a vertex program for count lights to
    // text; nothing for a count below 1. Until the light code exists nothing
    // is appended: lit programs then keep their unlit colour.
    static void SetupVertexProgramLights(std::string& text, int count, int);

    // Set whenever the enabled lights change (read by the vertex programs).
    static int cm_bLightManagerUpdated;

    List<PartLight*> m_pAllLights;
    // Lights with an object whose dynamic type or dynamic lighting is set.
    List<PartLight*> m_pMovableLights;
    // Lights of dynamic type 0.
    List<PartLight*> m_pStaticLights;
    List<PartLight*> m_pRenderLights;
    List<PartLight*> m_pRoomLights;
    List<PartLight*> m_pSortedLights;
    // What the last per-object light choice sent to GL.
    List<PartLight*> m_pLastGobLights;
    List<float> m_pLastGobWeights;
};
