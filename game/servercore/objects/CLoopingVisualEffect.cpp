/*
 * Tells beam visuals from the rest by searching a fixed list of numbers; a number missing from
 * kBeams counts as no beam, so new beam visuals must be added there.
 */
#include "CLoopingVisualEffect.h"

CLoopingVisualEffect::CLoopingVisualEffect(uint16_t visualId, uint64_t targetId, uint8_t bodyPart)
    : m_nId(visualId), m_oidTarget(targetId), m_nBodyPart(bodyPart) {}

int CLoopingVisualEffect::GetIsBeam(uint16_t visualId) {
    static const uint16_t kBeams[] = {2026, 2027, 2028, 2029, 2037, 2038, 2049, 2050, 2051,
                                      2052, 2053, 2061, 2065, 2066, 2068, 2069, 4037, 6000};
    for (uint16_t beam : kBeams) {
        if (beam == visualId) {
            return 1;
        }
    }
    return 0;
}
