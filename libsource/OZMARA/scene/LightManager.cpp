#include "LightManager.h"

#include "Part.h"

int LightManager::cm_bLightManagerUpdated = 1;

namespace {

bool Holds(const List<PartLight*>& list, PartLight* light) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] == light)
            return true;
    return false;
}

bool IsMovable(PartLight* light) {
    return light->m_pGob != nullptr && (light->m_nDynamicType != 0 || light->m_bAffectDynamic != 0);
}

void Refresh(PartLight* light) {
    Quaternion orientation;
    light->GetWorld(light->m_vWorldPosition, orientation);
}

}  // namespace

void LightManager::PrioritizeLights(const Vector&, bool) {}

void LightManager::EnableLights() {}

void LightManager::EnableLightsDynamicOnly() {}

void LightManager::AddLight(PartLight* light) {
    if (light == nullptr || Holds(m_pAllLights, light))
        return;
    Refresh(light);
    m_pAllLights.Add(light);
    if (light->m_nDynamicType == 0)
        m_pStaticLights.Add(light);
    if (IsMovable(light))
        m_pMovableLights.Add(light);
}

void LightManager::RemoveLight(PartLight* light, bool full) {
    if (light == nullptr || !Holds(m_pAllLights, light))
        return;
    m_pAllLights.Remove(light);
    m_pStaticLights.Remove(light);
    m_pMovableLights.Remove(light);
    m_pRenderLights.Remove(light);
    if (full)
        m_pSortedLights.Remove(light);
}

void LightManager::AddRenderLight(PartLight* light) {
    if (!Holds(m_pRenderLights, light))
        m_pRenderLights.Add(light);
}

void LightManager::Reset() {
    m_pRenderLights.Reset();
}

void LightManager::UpdateLights() {
    for (int i = 0; i < m_pAllLights.count; ++i)
        if (m_pAllLights[i]->m_pGob != nullptr)
            Refresh(m_pAllLights[i]);
}

void LightManager::EnableHighestPriorityLights(int) {}

void LightManager::EnableHighestPriorityLightsFade(int, COzmObjectLightContainer*) {}

void LightManager::CollectLightsForGivenRoom(COzmRoom*) {}

void LightManager::SetupLightsForThisGob(const Vector&, float) {}

void LightManager::SetupLightsForThisRoom(const Vector&, float) {}

void LightManager::SetupLightsForThisPositionAndRadius(const Vector&, float) {}

void LightManager::SetUpVertexProgramLightShaderConstants(int, int) {}

void LightManager::SetupVertexProgramLights(std::string&, int, int) {}
