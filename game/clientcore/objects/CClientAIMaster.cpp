/*
 * Runs one frame in two timed parts: a full round of the list, then the module's update with the
 * elapsed time in seconds. The round relies on the list's cursor, which keeps its place between
 * frames.
 */
#include "CClientAIMaster.h"

#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CWorldTimer.h"

float g_fClientAIObjectPassTime = 0.0f;
float g_fClientAIModuleUpdateTime = 0.0f;

CClientAIMaster::CClientAIMaster() : m_pQelAppInternal(nullptr) {}

CClientAIMaster::~CClientAIMaster() = default;

void CClientAIMaster::UpdateState() {
    CQVCObject* object = m_cList.GetNextObject();
    const int32_t count = m_cList.m_nCount;
    uint64_t start = m_cTimers.GetHighResolutionTimer();
    for (int32_t step = 0; step < count; ++step) {
        if (object != nullptr) {
            object->AIUpdate();
        }
        // This fetch also runs after the last update, which shifts the next start: if one frame
        // updates B, C, A, the next updates C, A, B.
        object = m_cList.GetNextObject();
    }
    uint64_t now = m_cTimers.GetHighResolutionTimer();
    g_fClientAIObjectPassTime = static_cast<float>(now - start) * 0.001f;
    start = now;
    const CQVCObjectServices& services = g_cQVCObjectServices;
    CQVCModule* module = services.GetModule != nullptr ? services.GetModule() : nullptr;
    if (module != nullptr) {
        CWorldTimer* pause = services.GetPauseTimer != nullptr ? services.GetPauseTimer() : nullptr;
        const uint64_t us = pause != nullptr ? pause->GetSnapshotTimeDifference() : 0;
        // Microseconds to seconds: 50000 gives 0.05.
        module->Update(static_cast<float>(us) / 1000000.0f);
    }
    g_fClientAIModuleUpdateTime = static_cast<float>(m_cTimers.GetHighResolutionTimer() - start) * 0.001f;
}
