#pragma once
// Gives every registered client object its per-frame update, each frame's
// pass starting one place after the previous one, then runs the client
// module's update. The client application makes one at its service start
// and calls UpdateState once a frame. Game thread only.
#include "CClientAIList.h"
#include "CQelTimers.h"

class CClientQelAppInternal;

// Milliseconds of the last frame's object pass and module update, for the
// developer displays.
extern float g_fClientAIObjectPassTime;
extern float g_fClientAIModuleUpdateTime;

class CClientAIMaster {
public:
    CClientAIMaster();
    ~CClientAIMaster();
    CClientAIMaster(const CClientAIMaster&) = delete;
    CClientAIMaster& operator=(const CClientAIMaster&) = delete;

    void SetQelAppInternal(CClientQelAppInternal* app) { m_pQelAppInternal = app; }
    // 1 when added, 0 when the id is listed already.
    int AddObject(CQVCObject* object) { return m_cList.AddObject(object); }
    // 0 when removed, 1 when the object was not listed.
    int RemoveObject(CQVCObject* object) { return m_cList.RemoveObject(object); }
    void UpdateState();

    CClientQelAppInternal* m_pQelAppInternal;
    CClientAIList m_cList;

private:
    CQelTimers m_cTimers;
};
