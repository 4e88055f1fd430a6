#pragma once
// A mini-game of an area (racing, turret): its tracks and obstacles from the
// area layout, its camera and its per-frame update. The mini-game screens
// come with their own code; until then a mini-game keeps what it is given,
// always loads and counts its running time. Owned by the client area. Game
// thread only.
#include <vector>

#include "CResRef.h"
#include "Vector.h"

class COzmObject;
class CQVCArea;

class CQVMiniGame {
public:
    struct Placed {
        CResRef m_cName;
        Vector m_vPosition;
    };

    explicit CQVMiniGame(CQVCArea* area);
    virtual ~CQVMiniGame();
    CQVMiniGame(const CQVMiniGame&) = delete;
    CQVMiniGame& operator=(const CQVMiniGame&) = delete;

    void AddTrack(const CResRef& name, const Vector& position);
    void AddObstacle(const CResRef& name, const Vector& position);
    // 1 when the game can run.
    virtual int Load();
    virtual void Update(float seconds);
    void SetCamera(COzmObject* camera) { m_pCamera = camera; }
    COzmObject* GetCamera() { return m_pCamera; }
    void Go() { m_bRunning = 1; }
    int GetProtoTrackCount() const { return static_cast<int>(m_aTracks.size()); }
    const Placed& GetProtoTrack(int i) const { return m_aTracks[i]; }
    int GetObstacleCount() const { return static_cast<int>(m_aObstacles.size()); }
    const Placed& GetObstacle(int i) const { return m_aObstacles[i]; }

    CQVCArea* m_pArea;
    COzmObject* m_pCamera;
    std::vector<Placed> m_aTracks;
    std::vector<Placed> m_aObstacles;
    int m_bRunning;
    float m_fRunTime;
};
