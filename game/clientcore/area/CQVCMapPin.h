#pragma once
// A note on the area map: either a map-note waypoint of the area or a pin
// the player's scripts placed by number. Owned by the client area.
#include "CQVCObject.h"

class CQVCMapPin : public CQVCObject {
public:
    CQVCMapPin();

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}

    int32_t m_bEnabled;
    CQelString m_sNote;
    // The waypoint's id; for a pin placed by number, the number.
    uint64_t m_oidPin;
    // 0 a pin of the area, 1 a pin placed by number.
    int32_t m_bReferenceNumber;
};
