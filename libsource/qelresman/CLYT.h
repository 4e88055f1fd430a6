#pragma once
#include <cstdint>
#include <vector>

#include "Vector.h"
#include "CQelString.h"
#include "CResHelper.h"
#include "CResLYT.h"

// An area's room layout (resource type 3000): the rooms with their
// positions, then optionally tracks, obstacles and door hooks. Keeps its
// demand on the resource while loaded; the parsed arrays stay until the
// object goes away or the next load.
class CLYT : public CResHelper<CResLYT, 3000> {
public:
    static const unsigned short kResType = 3000;

    CLYT();
    ~CLYT() override;

    // 0 when the resource is missing; otherwise parses what the text holds
    // (short or damaged sections leave zero counts or zero values) and
    // returns 1.
    int LoadLayout(CQelString name);
    int LoadLayout(const CResRef& name);
    // The release's result, or 0 when nothing was loaded.
    int UnloadLayout();

    // No range checks: callers stay below the counts.
    CResRef GetRoomName(int i) const { return m_pRoomNames[i]; }
    Vector GetRoomPosition(int i) const { return m_pRoomPositions[i]; }
    int GetRoomCount() const { return m_nRoomCount; }
    CResRef GetTrackName(int i) const { return m_pTrackNames[i]; }
    Vector GetTrackPosition(int i) const { return m_pTrackPositions[i]; }
    int GetTrackCount() const { return m_nTrackCount; }
    CResRef GetObstacleName(int i) const { return m_pObstacleNames[i]; }
    Vector GetObstaclePosition(int i) const { return m_pObstaclePositions[i]; }
    int GetObstacleCount() const { return m_nObstacleCount; }

    // Parses layout text of length size (need not be terminated).
    void ParseLayout(const char* text, uint32_t size);

    int m_bLoaded;
    int32_t m_nRoomCount;
    int32_t m_nTrackCount;
    int32_t m_nObstacleCount;
    int32_t m_nDoorHookCount;
    std::vector<CResRef> m_pRoomNames;
    std::vector<CResRef> m_pTrackNames;
    std::vector<CResRef> m_pObstacleNames;
    std::vector<Vector> m_pRoomPositions;
    std::vector<Vector> m_pTrackPositions;
    std::vector<Vector> m_pObstaclePositions;
    // Door hooks are kept as parsed; nothing reads them.
    struct DoorHook {
        CQelString m_sFirst;
        CQelString m_sSecond;
        int32_t m_nValue = 0;
        Vector m_vPosition;
        float m_fOrientation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    };
    std::vector<DoorHook> m_pDoorHooks;

private:
    void Clear();
};
