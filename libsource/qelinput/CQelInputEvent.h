#pragma once
#include <cstdint>

class CQelInputEventDesc;

// One event of a frame, as GetEvents returns it.
struct CQelInputEvent {
    int32_t m_nValue = 0;
    uint32_t m_nTime = 0;      // ms from the device record; 0 when not read from a device buffer
    uint32_t m_nSequence = 0;  // from the device record, else 0
    // Not owned; valid until the next GetEvents (also after the event was
    // forgotten by ClearAllInputEventDescriptions or replaced by ScaleEvent).
    CQelInputEventDesc* m_pDesc = nullptr;
};
