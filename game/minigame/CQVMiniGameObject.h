#pragma once
// One object of an area mini-game: the player, an enemy or an obstacle. It
// takes an id, 0 to 254, in the client's mini-game object table when it is
// made (255 when the table is full) and gives it back when it goes; scripts
// address it by that id, and its own scripts run with the id as their
// calling object. It keeps five script slots, a mark asking the controller
// to delete it at its next update, and the records the mini-game script
// commands read back: the last custom animation event and the model that
// raised it, the last bullet that hit it, where and in which part, who fired
// it, and the last track follower that touched it. Owned by its mini-game.
// Game thread only.
#include <cstdint>

#include "CQVMGGunBank.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CQVMGModel;
class CQVMGModelWatch;
class CQVMGObstacle;
class CQVMiniEnemy;
class CQVMiniGameObjectArray;
class CQVMiniPlayer;
class CQVTrackFollower;
class CResGFF;
struct CResStruct;

class CQVMiniGameObject {
public:
    enum { KIND_PLAYER = 1, KIND_ENEMY = 2, KIND_OBSTACLE = 3 };
    // The id that means no object.
    static constexpr uint32_t kNoSlot = 255;
    // Script slots every object has.
    enum { SCRIPT_ONCREATE = 0, SCRIPT_ONHITBULLET, SCRIPT_ONHITFOLLOWER, SCRIPT_ONANIMEVENT, SCRIPT_ONHEARTBEAT };
    static constexpr int kBaseScriptCount = 5;
    // Animation flags the script commands pass: stop every animation (with
    // an empty name), take the named one off.
    static constexpr uint32_t kAnimationStop = 2;
    static constexpr uint32_t kAnimationRemove = 128;
    // Sound priority groups of the player's sounds and of everything else.
    static constexpr uint8_t kPlayerSoundGroup = 23;
    static constexpr uint8_t kOtherSoundGroup = 24;

    explicit CQVMiniGameObject(uint32_t kind);
    virtual ~CQVMiniGameObject();
    CQVMiniGameObject(const CQVMiniGameObject&) = delete;
    CQVMiniGameObject& operator=(const CQVMiniGameObject&) = delete;

    virtual void PlayAnimation(const CQelString& name, float speed, uint32_t flags) = 0;
    virtual CQelString GetName() = 0;
    // Reads the five script names of the "Scripts" struct (empty when
    // absent).
    virtual void LoadScripts(CResGFF* gff, const CResStruct* scripts);
    // Outside the object's slots the name is empty and a set is ignored.
    virtual CResRef GetScriptName(int index) = 0;
    virtual void SetScriptName(int index, const CResRef& name) = 0;
    virtual CQVTrackFollower* AsFollower() { return nullptr; }
    virtual CQVMiniPlayer* AsPlayer() { return nullptr; }
    virtual CQVMiniEnemy* AsEnemy() { return nullptr; }
    virtual CQVMGObstacle* AsObstacle() { return nullptr; }
    // Runs the heartbeat script; derived updates call it first.
    virtual void Update(float seconds);

    // Event handlers: with skipScript 0 and the event's script set, only
    // the script runs; otherwise the built-in reaction, if any.
    void OnCreate();
    void OnHitBullet(int skipScript);
    void OnHitFollower(int skipScript);

    // Runs the script of the slot with the object's id as the caller; 1
    // when a script is set and a script machine ran it.
    int RunScript(int index);

    // The follower whose id is recorded, or null with the record reset to
    // 255 (an id out of range, an empty slot, an object of another kind).
    CQVTrackFollower* GetLastBulletHitShooter();
    CQVTrackFollower* GetLastFollowerHit();
    // A bullet fired by the follower shooter struck the named part at the
    // point.
    void RecordBulletHit(const CQVMGBullet& bullet, uint32_t shooter, const CQelString& part, const Vector& point);
    void RecordFollowerHit(uint32_t follower) { m_nLastFollowerHit = follower; }
    // A custom animation event of one of the object's models.
    void RecordEvent(const CQelString& name, CQVMGModel* model);
    // The name of the model that raised the last event; empty when it is
    // gone.
    CQelString GetLastEventModelName() const;

    uint32_t GetKind() const { return m_nKind; }
    uint32_t GetId() const { return m_nId; }
    void SetDestroyPending() { m_bDestroyPending = 1; }
    int GetDestroyPending() const { return m_bDestroyPending; }

    uint32_t m_nKind;
    uint32_t m_nId;
    uint8_t m_bDestroyPending;
    CQelString m_sLastEvent;
    // Cleared when the model goes.
    CQVMGModelWatch* m_pLastEventModel;
    CQVMGBullet m_cLastBulletHit;
    // 1 once a bullet hit has been recorded.
    uint8_t m_bBulletHitRecorded;
    CQelString m_sLastHitPart;
    uint32_t m_nLastBulletShooter;
    uint32_t m_nLastFollowerHit;
    Vector m_vLastHitPoint;

protected:
    uint8_t SoundGroup() { return AsPlayer() != nullptr ? kPlayerSoundGroup : kOtherSoundGroup; }

private:
    CQVTrackFollower* FollowerOfRecord(uint32_t& record);

    CQVMiniGameObjectArray* m_pTable;
};
