#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// What the status summary screen will show after a load: a flag word, the
// light and dark shift and eight counters.
class CStatusSummary {
public:
    enum Flag : uint16_t {
        FLAG_DISPLAY_PENDING = 1 << 0,
        FLAG_SOUND_PENDING = 1 << 1,
        FLAG_ITEM_RECEIVED = 1 << 2,
        FLAG_ITEM_LOST = 1 << 3,
        FLAG_JOURNAL = 1 << 4,
        FLAG_LEVEL_UP_SOUND = 1 << 5,
        FLAG_NEW_QUEST_SOUND = 1 << 6,
        FLAG_COMPLETE_SOUND = 1 << 7,
        FLAG_DARK_ALIGN_SOUND = 1 << 8,
        FLAG_LIGHT_ALIGN_SOUND = 1 << 9,
        FLAG_CREDITS_NET = 1 << 10
    };
    // 1 when every field was written.
    int SaveToGFF(CResGFF* gff, CResStruct* s) const;
    // The fields SaveToGFF writes (a flag from bit 0 of its byte); a missing
    // one keeps the record's value, but the influence and maximum Psi-point
    // counters, which read 0.
    void LoadFromGFF(CResGFF* gff, CResStruct* s);

    uint16_t m_nFlags = 0;
    uint8_t m_nLightShift = 0;
    uint8_t m_nDarkShift = 0;
    // Credits, XP, stealth XP, suppressed, influence gained and lost, maximum
    // Psi points gained and lost.
    int32_t m_nValues[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
