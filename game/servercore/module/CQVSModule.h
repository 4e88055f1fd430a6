#pragma once
#include <cstdint>

#include "CGameObject.h"
#include "CQelLocString.h"
#include "CQelString.h"

class CQVSAreaMap;

// The one loaded module (object type 3). Only what the server application
// asks of it is here: its staged load, its update and events, its area, its
// calendar and description. Game thread only.
class CQVSModule : public CGameObject {
public:
    // fromSavedGame: the module comes from a saved game (resource type 2057 or 3009).
    CQVSModule(const CQelString& name, int fromSavedGame, uint64_t id = INVALID_OBJECT_ID);
    ~CQVSModule() override;

    CQVSModule* AsQVSModule() override { return this; }

    // The staged load's start, one area step (step: the stall record's
    // progress count) and finish. The start sets the stall record's step
    // total and the area steps its progress. Each returns 0 on success or a
    // load error code (1 no module information, 4 an area failed); here 0,
    // and the stall record is left alone.
    virtual int LoadModuleStart(const CQelString& name, int loadingFromSavedGame);
    virtual int LoadModuleInProgress(int step);
    virtual int LoadModuleFinish();
    // The module's own update or its area's, in turn; nothing here.
    virtual void DoUpdate();
    // Owns eventData from the call on; it is freed here.
    virtual void EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t day, uint32_t time);
    // Null while the module has no area map.
    virtual CQVSAreaMap* GetAreaMap();

    CQelString m_sModuleName;
    int32_t m_bFromSavedGame;
    // Set for a saved module of resource type 3009, with its name.
    int32_t m_bSavedModuleImage;
    CQelString m_sSavedModuleImageName;
    // The one area; 0x7F000000 while none is loaded.
    uint64_t m_oidArea;
    CQelLocString m_lsModuleDescription;
    // The module's clock.
    uint32_t m_nCurrentYear;
    uint8_t m_nCurrentMonth;
    uint8_t m_nCurrentDay;
    uint8_t m_nCurrentHour;
};
