#pragma once
// The mini-game of an area on the client: a racing-vehicle race along a
// track (type 1) or a gun turret riding its own track (type 2). It reads the
// area file's "MiniGame" struct, builds the player, the enemies and the
// obstacles with their models, owns the prototype tracks the area layout
// places, the bullets in flight and the music, starts everything moving and
// runs the per-frame update. The objects' scripts decide winning and losing.
// Owned by the client area. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVMGGunBank.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class C2DA;
class CQVMGModel;
class CQVMGModelWatch;
class CQVMGPart;
class CQVMGScene;
class CQVCArea;
class CQVMGObstacle;
class CQVMiniEnemy;
class CQVMiniGameObject;
class CQVMiniGameObjectArray;
class CQVMiniPlayer;
class CQVTrackFollower;
class CQelStreamingSoundSource;
class CResGFF;
struct CResStruct;

struct QVMGTrackInfo {
    CResRef m_cName;
    Vector m_vPosition;
};

struct QVMGExplodeBullet;
class CQVMGGunBank;

// A bullet's step of this frame, read once for all its tests: the model,
// whether it flies (0: not a bullet), who fired it and its record, its
// previous and current positions.
struct QVMGBulletStep {
    CQVMGModel* m_pBullet = nullptr;
    uint8_t m_bFlying = 0;
    uint32_t m_nShooter = 0;
    CQVMGBullet m_cBullet;
    Vector m_vFrom;
    Vector m_vTo;
};
QVMGBulletStep QVMGStepOf(CQVMGModel* bullet);

// The player's lateral motion: velocity, then position.
struct CQVMGPhysicsState {
    Vector m_vVelocity;
    Vector m_vPosition;
};

class CQVMiniGame {
public:
    enum { GAME_NONE = 0, GAME_RACE = 1, GAME_TURRET = 2 };
    static constexpr int kUpgradeSlots = 6;
    static constexpr float kDefaultLateralAccel = 60.0f;
    // Entries read of one list of the area file (enemies, obstacles, models).
    static constexpr uint32_t kMaxListEntries = 255;

    explicit CQVMiniGame(CQVCArea* area);
    virtual ~CQVMiniGame();
    CQVMiniGame(const CQVMiniGame&) = delete;
    CQVMiniGame& operator=(const CQVMiniGame&) = delete;

    // The prototype track of the name, made when there is none yet.
    QVMGTrackInfo* AddTrack(const CResRef& name, const Vector& position);
    // An obstacle around a new model of the name standing at the position.
    CQVMGObstacle* AddObstacle(const CResRef& name, const Vector& position);
    // Demands the area file and reads its "MiniGame" struct; 1, or 0 when
    // the game cannot run.
    virtual int Load();
    // Reads the "MiniGame" struct of the area file's top-level struct.
    int LoadFromGff(CResGFF* gff, const CResStruct* top);

    // Replace the player (the old one is deleted); the track's attach kind
    // is the game type. The forms with names make the models and the track.
    CQVMiniPlayer* SetPlayer(const std::vector<CResRef>& models, const std::vector<uint8_t>& rotating,
                             const CResRef& track);
    CQVMiniPlayer* SetPlayer(const std::vector<CResRef>& models, const std::vector<uint8_t>& rotating,
                             const CResRef& track, const CResRef& cameraHook, int cameraRotate);
    void SetPlayer(CQVMiniPlayer* player);
    CQVMiniEnemy* AddEnemy(const std::vector<CResRef>& models, const std::vector<uint8_t>& rotating,
                           const CResRef& track);
    // The game type when 1 or 2, else 0.
    int GetAttachType() const;
    int GetGameType() const { return m_nGameType; }

    void SetCamera(CQVMGModel* camera);
    CQVMGModel* GetCamera() const { return m_pCamera; }
    void Go();
    void Update(float seconds);
    // A bullet model in flight; one whose hit is shown next frame.
    void AddBullet(CQVMGModel* model);
    void AddExplodingBullet(CQVMGModel* model, const Vector& position, const Quaternion& orientation);

    CQVMiniPlayer* GetPlayer() const { return m_pPlayer; }
    int GetEnemyCount() const { return static_cast<int>(m_lEnemies.size()); }
    int GetObstacleCount() const { return static_cast<int>(m_lObstacles.size()); }
    // Null outside the list or for an id whose object is gone.
    CQVMiniEnemy* GetEnemy(int index) const;
    CQVMGObstacle* GetObstacle(int index) const;
    int GetProtoTrackCount() const { return static_cast<int>(m_lTracks.size()); }
    const QVMGTrackInfo* GetProtoTrack(int index) const;
    const QVMGTrackInfo* GetProtoTrack(const CResRef& name) const;
    // The follower leaves the enemy list (it is not deleted).
    void RemoveEnemy(CQVTrackFollower* enemy);
    // The obstacle leaves the list and the scene; it stays in the object
    // table and is deleted with the game.
    void RemoveObstacle(CQVMGObstacle* obstacle);
    // A model to delete at the start of the next update, out of every
    // renderer callback.
    void DeleteModelLater(CQVMGModel* model);

    void GetClipDist(float* nearDistance, float* farDistance) const;
    // The smaller distance becomes the near one.
    void SetClipDist(float a, float b);
    // Back to the start of the player's track: the track replays from its
    // start, the lateral motion and acceleration stop, the offset is
    // zeroed. The position is not used.
    void SetCurPos(const Vector& position);

    // Player input, each value within -1 to 1. The axes integrate into the
    // lateral velocity and position (no inertia without a positive
    // movement per second); the mouse moves the position directly.
    void UpdateAxis(Vector input, float dt);
    void UpdateJoystick(float x, float y, float dt);
    void UpdateMouse(float dx, float dy, float dt);
    // The player's frame of movement; in the race also steering and bank.
    void Control(float dt);
    float GetSteering() const { return m_fSteering; }
    void SetSteering(float value) { m_fSteering = value; }

    // The frame's hit tests: bullets, the player against the obstacles,
    // the player against the enemies.
    void DoHitCheck();
    // 1 when the bullet's step this frame hit the target model, after the
    // hit was handled.
    int HitCheckBullet(CQVMGModel* bullet, CQVMGModel* target, CQVMiniGameObject* object);
    // The same with the target's root part already looked up (null: none).
    int HitCheckBulletPart(const QVMGBulletStep& step, CQVMGModel* target, CQVMGPart* root,
                           CQVMiniGameObject* object);
    int GetBulletCount() const { return static_cast<int>(m_lBullets.size()); }
    // The bullet model of the record; null outside the list or when gone.
    CQVMGModel* GetBullet(int index) const;
    // A dead follower's gun bank still showing dying guns; deleted when its
    // last gun goes (ReleaseGunBank) or with the game.
    void AdoptGunBank(CQVMGGunBank* bank);
    void ReleaseGunBank(CQVMGGunBank* bank);
    // The end of an exploded bullet's "explode" animation.
    static void BulletDie(CQVMGModel* bullet, const char* event, void* game);
    // 0 outside 0 to kUpgradeSlots - 1.
    int32_t GetUpgradeLevel(int slot) const;
    void SetUpgradeLevel(int slot, int32_t level);
    float GetMovementPerSec() const { return m_fMovementPerSec; }
    int GetCurrentRoom() const { return m_nCurrentRoom; }

    // A fresh game of the same area with the same tracks and the obstacles
    // still listed where their models now stand, loaded and given the
    // camera; null when it does not load.
    CQVMiniGame* BuildRestart();

    CQVCArea* m_pArea;
    CQVMGModel* m_pCamera;
    CQelStreamingSoundSource* m_pMusic;
    CResRef m_cMusic;
    float m_fNearClip;
    float m_fFarClip;
    float m_fViewAngle;
    float m_fMovementPerSec;
    float m_fLateralAccel;
    float m_fJumpSpeed;
    uint32_t m_nBumpPlane;
    uint32_t m_nDOF;
    int32_t m_nMouseAxisX;
    int32_t m_nMouseAxisY;
    uint8_t m_bUseInertia;
    uint8_t m_bDoBumping;
    int32_t m_nInputMode;
    // [0] previous, [1] current; x is the lateral component.
    CQVMGPhysicsState m_aPhysics[2];
    Vector m_vLastInput;
    float m_fSteering;
    int32_t m_bSteeringSettled;

private:
    CQVMiniGameObjectArray* Table() const;
    CQVMGScene* Scene() const;
    CQVMGModel* NewModel(const CResRef& name) const;
    CQVMGModel* NewTrack(const CResRef& name) const;
    void TakeObject(CQVMiniGameObject* object);
    void DeleteObject(CQVMiniGameObject* object);
    void DeletePending();
    void UpdateList(std::vector<uint32_t>& ids, int kind, float seconds);
    int LoadPlayer(CResGFF* gff, const CResStruct* game);
    void LoadEnemy(CResGFF* gff, const CResStruct* enemy);
    void LoadObstacle(CResGFF* gff, const CResStruct* obstacle);
    void ReadUpgradeLevels();
    void Steer(float dt);
    // Bullet tests of one record; 1 when it hit.
    int HitCheckOneBullet(CQVMGModel* bullet);
    int IsModule(const char* name) const;

    uint32_t m_nGameType;
    CQVMiniPlayer* m_pPlayer;
    // Every object this game made and still holds, the player included.
    std::vector<CQVMiniGameObject*> m_lObjects;
    std::vector<uint32_t> m_lEnemies;
    std::vector<uint32_t> m_lObstacles;
    std::vector<QVMGTrackInfo> m_lTracks;
    std::vector<CQVMGModelWatch*> m_lBullets;
    std::vector<QVMGExplodeBullet*> m_lExplodingBullets;
    // Bullets playing their explosion: deleted at its end, or with the
    // game (whose end they would otherwise report to).
    std::vector<CQVMGModelWatch*> m_lBursting;
    std::vector<CQVMGModel*> m_lDeadModels;
    std::vector<CQVMGGunBank*> m_lLooseBanks;
    std::vector<uint32_t> m_lWalk;
    int m_nCurrentRoom;
    C2DA* m_pUpgradeTable;
    int32_t m_aUpgradeLevels[kUpgradeSlots];
};
