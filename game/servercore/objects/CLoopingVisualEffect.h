#pragma once
#include <cstdint>

// One looping visual effect an object shows: the visual, the object it
// points at and the body part it starts from.
class CLoopingVisualEffect {
public:
    CLoopingVisualEffect(uint16_t visualId, uint64_t targetId, uint8_t bodyPart);

    // 1 for the beam visuals (drawn between two objects).
    int GetIsBeam() const { return GetIsBeam(m_nId); }
    static int GetIsBeam(uint16_t visualId);

    uint16_t m_nId;
    uint64_t m_oidTarget;
    uint8_t m_nBodyPart;
};
