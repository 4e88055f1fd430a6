#pragma once
// A mini-game of an area (racing, turret): its tracks and obstacles from the
// area layout, its camera and its per-frame update, and the game state its
// scripts read and steer: the player, the enemies and the obstacles (owned,
// each in a slot of the client's mini-game object array once the array is
// set), the camera's clip distances, the player's lateral acceleration
// ("LateralAccel", 60.0 unless the game sets it) and jump speed, the six
// racing-vehicle upgrade levels and two player physics states (current and
// previous). Owned by the client area. Game thread only.
#include <cstdint>
#include <vector>

#include "CResRef.h"
#include "Vector.h"

class COzmObject;
class CQVCArea;
class CQVMiniEnemy;
class CQVMiniGameObject;
class CQVMiniGameObjectArray;
class CQVMiniObstacle;
class CQVMiniPlayer;

class CQVMiniGame {
public:
    static constexpr int kUpgradeSlots = 6;
    static constexpr float kDefaultLateralAccel = 60.0f;

    struct Placed {
        CResRef m_cName;
        Vector m_vPosition;
    };

    explicit CQVMiniGame(CQVCArea* area);
    virtual ~CQVMiniGame();
    CQVMiniGame(const CQVMiniGame&) = delete;
    CQVMiniGame& operator=(const CQVMiniGame&) = delete;

    // The tracks and obstacles the area layout places.
    void AddTrack(const CResRef& name, const Vector& position);
    void AddProtoObstacle(const CResRef& name, const Vector& position);
    // 1 when the game can run.
    virtual int Load();
    virtual void Update(float seconds);
    void SetCamera(COzmObject* camera) { m_pCamera = camera; }
    COzmObject* GetCamera() { return m_pCamera; }
    void Go() { m_bRunning = 1; }
    int GetProtoTrackCount() const { return static_cast<int>(m_aTracks.size()); }
    const Placed& GetProtoTrack(int i) const { return m_aTracks[i]; }
    int GetProtoObstacleCount() const { return static_cast<int>(m_aObstacles.size()); }
    const Placed& GetProtoObstacle(int i) const { return m_aObstacles[i]; }

    // The array the game's objects take their slots in; null keeps them
    // slotless. Objects already added take slots when it is set.
    void SetObjectArray(CQVMiniGameObjectArray* array);
    // The game takes the objects; a second player replaces the first.
    void SetPlayer(CQVMiniPlayer* player);
    void AddEnemy(CQVMiniEnemy* enemy);
    void AddObstacle(CQVMiniObstacle* obstacle);
    CQVMiniPlayer* GetPlayer() const { return m_pPlayer; }
    int GetEnemyCount() const { return static_cast<int>(m_lEnemies.size()); }
    int GetObstacleCount() const { return static_cast<int>(m_lObstacles.size()); }
    // Null outside 0 to count - 1.
    CQVMiniEnemy* GetEnemy(int index) const;
    CQVMiniObstacle* GetObstacle(int index) const;
    // Takes an obstacle of this game out of the game and its slot and
    // deletes it; others are ignored.
    void RemoveObstacle(CQVMiniObstacle* obstacle);

    void GetClipDist(float* nearDistance, float* farDistance) const;
    // The smaller distance becomes the near one.
    void SetClipDist(float a, float b);
    // The player's place on its track.
    void SetCurPos(const Vector& position);
    // 0 outside 0 to kUpgradeSlots - 1.
    int32_t GetUpgradeLevel(int slot) const;
    void SetUpgradeLevel(int slot, int32_t level);

    CQVCArea* m_pArea;
    COzmObject* m_pCamera;
    std::vector<Placed> m_aTracks;
    std::vector<Placed> m_aObstacles;
    int m_bRunning;
    float m_fRunTime;
    float m_fNearClip;
    float m_fFarClip;
    float m_fLateralAccel;
    float m_fJumpSpeed;
    // [0] current, [1] previous; x is the lateral component.
    Vector m_aPlayerPhysics[2];

private:
    void TakeSlot(CQVMiniGameObject* object);
    void FreeSlot(CQVMiniGameObject* object);

    CQVMiniGameObjectArray* m_pObjectArray;
    CQVMiniPlayer* m_pPlayer;
    std::vector<CQVMiniEnemy*> m_lEnemies;
    std::vector<CQVMiniObstacle*> m_lObstacles;
    int32_t m_aUpgradeLevels[kUpgradeSlots];
};
