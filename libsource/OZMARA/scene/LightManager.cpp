// The light manager's lists: lights entering and leaving, the candidates
// around a point, the room lights, and the ranking.
#include "LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "COzmRoom.h"
#include "Gob.h"
#include "LightManagerInternal.h"
#include "Part.h"
#include "Scene.h"
#include "nodedata.h"

// Keeps the set of known lights and narrows it, step by step, to the few that matter around a
// point. CollectLightsForGivenRoom fills the room lights, a SetupLights call picks the candidates
// in m_pRenderLights from them or from all lights, and PrioritizeLights writes each candidate's
// m_fPriorityDistance before ranking. PrioritizeShadow and PrioritizeBump rank the same candidates
// and read that distance, so they must come after PrioritizeLights. The lists hold plain pointers,
// which is why RemoveLight has to clear a light out of them before it goes.
int LightManager::m_nMaxLights = 3;
int LightManager::m_nMaxShadowLights = 1;
// A reference to the global, so setting either one sets both.
COzmObject*& LightManager::m_pOnlyGob = g_pOnlyGob;
int LightManager::cm_bLightManagerUpdated = 1;

namespace {

bool IsMovable(PartLight* light) {
    return light->m_pGob != nullptr && (light->m_nDynamicType != 0 || light->m_bAffectDynamic != 0);
}

// GetWorld writes straight into the light's stored position; the orientation is asked for only
// because the call returns both.
void Refresh(PartLight* light) {
    Quaternion orientation;
    light->GetWorld(light->m_vWorldPosition, orientation);
}

// 0 for dynamic type 1, 1 for type 2, 2 for the static type (and others).
int TypeRank(int type) {
    return type == 1 ? 0 : type == 2 ? 1 : 2;
}

// Tests a square and not a circle, axis by axis, with height ignored. With a light radius of 5 and
// a limit of 10, an offset of 14 passes (14 - 5 = 9) and 15 does not (10 is not below 10). An
// offset of 14 on both axes passes as well, though the true distance is about 19.8.
bool Within(const Vector& position, PartLight* light, float limit) {
    return std::fabs(light->m_vWorldPosition.x - position.x) - light->m_fRadius < limit &&
           std::fabs(light->m_vWorldPosition.y - position.y) - light->m_fRadius < limit;
}

// A light of dynamic type 0 qualifies only when it is flagged to affect dynamic objects.
bool IsCandidate(PartLight* light) {
    return light->m_fRadius > 0.0f && (light->m_bAffectDynamic != 0 || light->m_nDynamicType != 0);
}

void AddOnce(List<PartLight*>& list, PartLight* light) {
    if (!LightListHolds(list, light))
        list.Add(light);
}

// lightcmp's order as a key, so that a sort reads each light once: black,
// priority and type rank, then the distance, then the address.
struct SortKey {
    // Bit 34 is set for black lights, bits 2 to 33 hold the priority and bits 0 and 1 the type
    // rank, so one comparison settles three criteria.
    std::uint64_t rank;
    std::uint32_t distance;
    std::uintptr_t address;
    PartLight* light;
};

// Maps a float to an unsigned number of the same order, relying on the IEEE 754 layout. Positive
// values get the top bit set and negative ones are inverted: 1.0 (0x3F800000) becomes 0xBF800000,
// and -1.0 becomes 0x407FFFFF, which is smaller.
std::uint32_t OrderedBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

SortKey KeyOf(PartLight* light) {
    const std::uint64_t black = IsBlack(light->m_vColor) ? 1 : 0;
    // Flipping the sign bit makes signed priorities compare correctly as unsigned: -1 becomes
    // 0x7FFFFFFF, just below 0, which becomes 0x80000000.
    const std::uint64_t priority = static_cast<std::uint32_t>(EffectivePriority(light)) ^ 0x80000000u;
    const std::uint64_t type = static_cast<std::uint64_t>(TypeRank(light->m_nDynamicType));
    // A coloured light of priority 2 and type 1 gets 0x80000002 << 2 = 0x200000008. The black bit
    // is 0x400000000, above anything that priority and type can reach.
    return {black << 34 | priority << 2 | type, OrderedBits(light->m_fPriorityDistance),
            reinterpret_cast<std::uintptr_t>(light), light};
}

bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    // The address settles ties, so two different lights do not compare equal and the unstable
    // std::sort still gives one definite order.
    return a.address < b.address;
}

}  // namespace

// The arguments point at list entries, which are themselves pointers. SortLights goes by KeyOf and
// not by this function, so a change to the order has to be made in both.
int lightcmp(const void* first, const void* second) {
    PartLight* a = *static_cast<PartLight* const*>(first);
    PartLight* b = *static_cast<PartLight* const*>(second);
    if (IsBlack(a->m_vColor))
        return 1;
    if (IsBlack(b->m_vColor))
        return -1;
    const int pa = EffectivePriority(a);
    const int pb = EffectivePriority(b);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    const int ta = TypeRank(a->m_nDynamicType);
    const int tb = TypeRank(b->m_nDynamicType);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    if (a->m_fPriorityDistance != b->m_fPriorityDistance)
        return a->m_fPriorityDistance < b->m_fPriorityDistance ? -1 : 1;
    const auto addressA = reinterpret_cast<std::uintptr_t>(a);
    const auto addressB = reinterpret_cast<std::uintptr_t>(b);
    if (addressA == addressB)
        return 0;
    return addressA < addressB ? -1 : 1;
}

void SortLights(List<PartLight*>& lights) {
    if (lights.count < 2)
        return;
    // Kept between calls to reuse its storage, so SortLights must not run on two threads at once.
    static List<SortKey> keys;
    keys.Reset();
    // Room is made first because the keys are written straight into items, without Add.
    keys.allocate(lights.count);
    for (int i = 0; i < lights.count; ++i)
        keys.items[i] = KeyOf(lights[i]);
    std::sort(keys.items, keys.items + lights.count, KeyLess);
    for (int i = 0; i < lights.count; ++i)
        lights[i] = keys.items[i].light;
}

// The lists overlap: a light of type 0 that has an object and affects dynamic objects is entered
// as static and as movable.
void LightManager::AddLight(PartLight* light) {
    if (light == nullptr || LightListHolds(m_pAllLights, light))
        return;
    Refresh(light);
    m_pAllLights.Add(light);
    if (light->m_nDynamicType == 0)
        m_pStaticLights.Add(light);
    if (IsMovable(light))
        m_pMovableLights.Add(light);
}

// Does nothing for a light that is not in m_pAllLights, so a second call with full set no longer
// reaches the enabled lists.
void LightManager::RemoveLight(PartLight* light, bool full) {
    if (light == nullptr || !LightListHolds(m_pAllLights, light))
        return;
    m_pAllLights.Remove(light);
    m_pStaticLights.Remove(light);
    m_pMovableLights.Remove(light);
    m_pLensFlareLights.Remove(light);
    // The per-frame choices forget it as well, so that nothing reads a
    // light whose part may go next.
    m_pRenderLights.Remove(light);
    m_pRoomLights.Remove(light);
    m_pSortedLights.Remove(light);
    m_pShadowLights.Remove(light);
    m_pBumpMapLights.Remove(light);
    m_pChosenShadowLights.Remove(light);
    m_pPreviousShadowLights.Remove(light);
    m_pPreviousDynamicShadowLights.Remove(light);
    if (m_pMainShadowLight == light)
        m_pMainShadowLight = nullptr;
    // Without full the light stays in the enabled lists until ControlLightsFade next runs, which
    // drops a light missing from m_pAllLights at once, without a fade.
    if (!full)
        return;
    m_pEnabledLights.Remove(light);
    m_pEnabledDynamicLights.Remove(light);
    m_pPreviousSortedLights.Remove(light);
    m_pPreviousCandidates.Remove(light);
}

void LightManager::AddRenderLight(PartLight* light) {
    AddOnce(m_pRenderLights, light);
}

void LightManager::Reset() {
    m_pRenderLights.Reset();
}

// A light without an object keeps the position it got in AddLight.
void LightManager::UpdateLights() {
    for (int i = 0; i < m_pAllLights.count; ++i)
        if (m_pAllLights[i]->m_pGob != nullptr)
            Refresh(m_pAllLights[i]);
}

void LightManager::SetupLightsForThisPositionAndRadius(const Vector& position, float radius) {
    m_pRenderLights.Reset();
    for (int i = 0; i < m_pAllLights.count; ++i) {
        PartLight* light = m_pAllLights[i];
        // Black lights pass here, unlike in the overload that takes a list; PrioritizeIllumination
        // drops them later.
        if (IsCandidate(light) && Within(position, light, radius))
            AddRenderLight(light);
    }
}

void LightManager::SetupLightsForThisPositionAndRadius(const Vector& position, float radius,
                                                      List<PartLight*>& list) {
    m_pRenderLights.Reset();
    // With radius 10 the limit is 20, so a light of radius 5 counts up to just under 25 away on
    // each axis.
    const float limit = 2.0f * radius;
    for (int i = 0; i < list.count; ++i) {
        PartLight* light = list[i];
        if (IsCandidate(light) && !IsBlack(light->m_vColor) && Within(position, light, limit))
            AddRenderLight(light);
    }
}

// Reads m_pRoomLights, so CollectLightsForGivenRoom has to have run for the room first.
void LightManager::SetupLightsForThisRoom(const Vector& position, float radius) {
    SetupLightsForThisPositionAndRadius(position, radius, m_pRoomLights);
}

void LightManager::SetupLightsForThisGob(const Vector& position, float radius) {
    SetupLightsForThisPositionAndRadius(position, radius, m_pRoomLights);
    // Makes DisableThisLight and EnableThisLight look up their slot in m_pSortedLights.
    m_nDynamicOnly = 0;
}

void LightManager::CollectLightsForGivenRoom(COzmRoom* room) {
    m_pRoomLights.Reset();
    m_pLensFlareLights.Reset();
    auto collect = [this](COzmRoom* each) {
        nodedata* data = NodeData(each);
        if (data == nullptr)
            return;
        for (int i = 0; i < data->m_pLights.count; ++i) {
            PartLight* light = data->m_pLights[i];
            // Flares are tested before the colour, so a black light can still show its flare.
            if (HasFlares(light))
                AddOnce(m_pLensFlareLights, light);
            if (!IsBlack(light->m_vColor))
                m_pRoomLights.Add(light);
        }
        for (int i = 0; i < data->m_pRoomLights.count; ++i) {
            PartLight* light = data->m_pRoomLights[i];
            if (HasFlares(light))
                AddOnce(m_pLensFlareLights, light);
            // Several rooms may list the same light here, hence the check for duplicates.
            if (!IsBlack(light->m_vColor))
                AddOnce(m_pRoomLights, light);
        }
    };
    // Visible rooms go first and the room itself last; the order has no effect on the ranking,
    // which SortLights settles later.
    if (room != nullptr) {
        for (int i = 0; i < room->m_pVisibleRooms.count; ++i)
            collect(room->m_pVisibleRooms[i]);
        collect(room);
        return;
    }
    Scene* scene = static_cast<Scene*>(currentscene);
    if (scene == nullptr)
        return;
    for (int i = 0; i < scene->m_pRooms.count; ++i)
        collect(scene->m_pRooms[i]);
}

void LightManager::PrioritizeLights(const Vector& focus, bool all) {
    for (int i = 0; i < m_pRenderLights.count; ++i) {
        PartLight* light = m_pRenderLights[i];
        // The negated comparison also catches a radius that is not a number, and it keeps the
        // division below from dividing by zero.
        if (IsBlack(light->m_vColor) || !(light->m_fRadius > 0.0f)) {
            // Far above the 1.0 that PrioritizeIllumination and GetShadowLights accept.
            light->m_fPriorityDistance = 100000.0f;
            continue;
        }
        const float dx = light->m_vWorldPosition.x - focus.x;
        const float dy = light->m_vWorldPosition.y - focus.y;
        // The distance counts in light radii: offsets of 6 and 8 give 10, and a light of radius 20
        // then gets 0.5. Anything above 1.0 means the focus lies outside the light's reach.
        light->m_fPriorityDistance = std::sqrt(dx * dx + dy * dy) / light->m_fRadius;
    }
    PrioritizeIllumination(all);
}

void LightManager::PrioritizeIllumination(bool all) {
    m_pSortedLights.Reset();
    for (int i = 0; i < m_pRenderLights.count; ++i) {
        PartLight* light = m_pRenderLights[i];
        // With all set, lights whose reach ends short of the focus are ranked too.
        if (light->m_fRadius != 0.0f && !IsBlack(light->m_vColor) &&
            (all || light->m_fPriorityDistance <= 1.0f))
            m_pSortedLights.Add(light);
    }
    SortLights(m_pSortedLights);
    m_pBumpMapLights.Reset();
    // The bump light comes from the best three only; if the first suitable light ranks fourth,
    // none is chosen.
    const int first = std::min(3, m_pSortedLights.count);
    for (int i = 0; i < first; ++i) {
        PartLight* light = m_pSortedLights[i];
        if (light->m_bAmbientOnly == 0 && light->m_nDynamicType != 0) {
            m_pBumpMapLights.Add(light);
            break;
        }
    }
}

void LightManager::PrioritizeShadow() {
    m_pShadowLights.Reset();
    for (int i = 0; i < m_pRenderLights.count; ++i) {
        PartLight* light = m_pRenderLights[i];
        const Vector& c = light->m_vColor;
        // One channel above 0.1 is enough: (0.2, 0, 0) passes and (0.1, 0.1, 0.1) does not. The
        // list is not shortened here; GetShadowLights applies the limit.
        if (light->m_bCastShadows != 0 && light->m_bAmbientOnly == 0 && (c.x > 0.1f || c.y > 0.1f || c.z > 0.1f))
            m_pShadowLights.Add(light);
    }
    SortLights(m_pShadowLights);
}

// Replaces the choice made by PrioritizeIllumination and looks at all candidates instead of the
// best three.
void LightManager::PrioritizeBump() {
    m_pBumpMapLights.Reset();
    for (int i = 0; i < m_pRenderLights.count; ++i) {
        PartLight* light = m_pRenderLights[i];
        if (light->m_bAmbientOnly == 0 && light->m_nDynamicType != 0)
            m_pBumpMapLights.Add(light);
    }
    SortLights(m_pBumpMapLights);
    // Lowering the count keeps the best light, which the sort has put first.
    if (m_pBumpMapLights.count > 1)
        m_pBumpMapLights.count = 1;
}
