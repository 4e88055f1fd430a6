#pragma once
#include <cstdint>

// The client module. So far only its calendar as the server's time updates
// set it, and the module's dawn and dusk hours.
class CQVCModule {
public:
    CQVCModule();
    virtual ~CQVCModule();

    // One frame of the module: its area's update and the scene drawn through
    // the game camera, which come with the module's camera and area code.
    virtual void Update(float seconds);

    uint32_t m_nCurrentYear;
    uint8_t m_nCurrentMonth;  // 1 to 12
    uint8_t m_nCurrentDay;    // 1 to 28
    uint8_t m_nCurrentHour;   // 0 to 23
    uint8_t m_nDawnHour;
    uint8_t m_nDuskHour;
};
