#pragma once
// What the light manager's files share: the light's node settings and the
// small list helpers.
#include "List.h"
#include "MdlNode.h"
#include "MdlNodeLight.h"
#include "Part.h"

inline bool IsBlack(const Vector& colour) {
    return colour.x == 0.0f && colour.y == 0.0f && colour.z == 0.0f;
}

inline MdlNodeLight* LightNode(PartLight* light) {
    return light->m_pNode != nullptr ? light->m_pNode->AsMdlNodeLight() : nullptr;
}

// The light's own priority, or its node's when that is 0.
inline int EffectivePriority(PartLight* light) {
    if (light->m_nPriority != 0)
        return light->m_nPriority;
    MdlNodeLight* node = LightNode(light);
    return node != nullptr ? node->m_nLightPriority : 0;
}

// The node's fading switch (a light without a node fades).
inline bool IsFading(PartLight* light) {
    MdlNodeLight* node = LightNode(light);
    return node == nullptr || node->m_bFadingLight != 0;
}

inline bool HasFlares(PartLight* light) {
    MdlNodeLight* node = LightNode(light);
    return node != nullptr && node->m_pFlareColorShifts.count > 0;
}

inline int LightListIndex(const List<PartLight*>& list, PartLight* light) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] == light)
            return i;
    return -1;
}

inline bool LightListHolds(const List<PartLight*>& list, PartLight* light) {
    return LightListIndex(list, light) >= 0;
}

// Copies keeping the target's storage.
template <class T>
void CopyList(List<T>& target, const List<T>& source) {
    target.Reset();
    target.allocate(source.count);
    for (int i = 0; i < source.count; ++i)
        target.items[i] = source.items[i];
    target.count = source.count;
}

// Sorts in lightcmp order.
void SortLights(List<PartLight*>& lights);
