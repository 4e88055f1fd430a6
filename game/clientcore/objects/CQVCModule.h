#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

class COzmObject;
class CQVCArea;
class CQVCMessage;

// The client module: its calendar as the server's time updates set it, the
// module's dawn and dusk hours, the time-of-day state the area's day and
// night cycle follows, and the client area it owns.
class CQVCModule {
public:
    CQVCModule();
    virtual ~CQVCModule();

    // One frame of the module: the time into the time-of-day state moves on
    // and the area updates. Drawing the scene through the game camera comes
    // with the module's camera code.
    virtual void Update(float seconds);
    // Reads the module-information body from the message: CQelString module
    // name, LOCSTRING display name, BYTE minutes per game hour, CResRef
    // resource file, CResRef second resource name; the body must end there.
    // Sets the world timer's minutes per hour, adds the resource file
    // "HAK:" + name when one is named, and makes the client area and the
    // game camera when there are none. 1 on success; 0 when the body is not
    // exact, the resource-file name is not a resource name or the file
    // cannot be added. (Code with the client area, game/clientcore/area.)
    int LoadModule(CQVCMessage* message);
    // Nothing to release: the area and camera stay for the next load.
    void UnloadModule() {}
    // 1 day, 2 night, 3 dawn (from night), 4 dusk (from day) on the area;
    // a new state updates the area's sounds for the time of day. The time
    // into the state becomes elapsedMs and an hour lasts minutes per hour
    // × 60 seconds.
    void SetTimeOfDayState(uint8_t state, uint32_t elapsedMs);

    // The creature the game camera follows. The camera's behaviours come
    // with the module's camera code; until then the module keeps the
    // creature and the flag it was asked with.
    void SetCameraFollow(uint64_t id, int flag) {
        m_oidCameraFollow = id;
        m_nCameraFollowFlag = flag;
    }

    uint64_t m_oidCameraFollow = 0x7F000000;
    int32_t m_nCameraFollowFlag = 0;
    uint32_t m_nCurrentYear;
    uint8_t m_nCurrentMonth;  // 1 to 12
    uint8_t m_nCurrentDay;    // 1 to 28
    uint8_t m_nCurrentHour;   // 0 to 23
    uint8_t m_nDawnHour;
    uint8_t m_nDuskHour;
    uint8_t m_nMinutesPerHour;
    uint8_t m_nTimeOfDayState;  // 0 none yet
    float m_fTimeOfDayElapsed;  // seconds
    float m_fSecondsPerHour;
    // Owned; null until an area loads.
    CQVCArea* m_pArea;
    // The game camera; owned when m_bOwnsCamera (made by LoadModule).
    COzmObject* m_pCamera;
    int32_t m_bOwnsCamera;
    CQelString m_sModuleName;
    CQelString m_sDisplayName;
    CResRef m_cResourceFile;
    CResRef m_cSecondResRef;
};
