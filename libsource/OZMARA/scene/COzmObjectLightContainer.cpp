/*
 * Removes a light from the container along with the weight at the same index, keeping the
 * remaining entries in order.
 */
#include "COzmObjectLightContainer.h"

void COzmObjectLightContainer::RemoveLight(PartLight* light) {
    // Going backwards, entries shifted down were already checked, so duplicates go too.
    for (int i = m_pLights.count - 1; i >= 0; --i) {
        if (m_pLights[i] != light)
            continue;
        for (int j = i; j + 1 < m_pLights.count; ++j)
            m_pLights[j] = m_pLights[j + 1];
        --m_pLights.count;
        if (i < m_pWeights.count) {
            for (int j = i; j + 1 < m_pWeights.count; ++j)
                m_pWeights[j] = m_pWeights[j + 1];
            --m_pWeights.count;
        }
    }
    if (m_pDistinguishedLight == light)
        m_pDistinguishedLight = nullptr;
}
