#pragma once
// One object of an area mini-game (the player, an enemy, an obstacle or
// another track follower). Each sits in one slot, 0 to 254, of the client's
// mini-game object array; the slot number is its id in scripts and the
// caller of its scripts. It remembers the last custom animation event one of
// its models raised, the last bullet that hit it and who fired it, and the
// track follower that last ran into it. Owned by its mini-game. Game thread
// only.
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class CQVMiniEnemy;
class CQVMiniObstacle;
class CQVMiniPlayer;
class CQVTrackFollower;

class CQVMiniGameObject {
public:
    // The slot value that means no mini-game object.
    static constexpr uint8_t kNoSlot = 255;
    // PlayAnimation flags: stop the running animation, remove one.
    static constexpr uint32_t kAnimationStop = 2;
    static constexpr uint32_t kAnimationRemove = 128;

    explicit CQVMiniGameObject(const CQelString& name);
    virtual ~CQVMiniGameObject();
    CQVMiniGameObject(const CQVMiniGameObject&) = delete;
    CQVMiniGameObject& operator=(const CQVMiniGameObject&) = delete;

    virtual CQVTrackFollower* AsFollower() { return nullptr; }
    virtual CQVMiniPlayer* AsPlayer() { return nullptr; }
    virtual CQVMiniEnemy* AsEnemy() { return nullptr; }
    virtual CQVMiniObstacle* AsObstacle() { return nullptr; }

    const CQelString& GetName() const { return m_sName; }
    uint8_t GetSlot() const { return m_nSlot; }

    // An animation key event of one of the object's models: an event named
    // "custom_<name>" is kept as the last event <name> with the model's name.
    void OnAnimationEvent(const CQelString& event, const CQelString& model);
    // A bullet fired by the object in slot shooter struck the named part.
    void RecordBulletHit(int32_t damage, int32_t targetType, uint8_t shooter, const CQelString& part);
    void RecordFollowerHit(uint8_t follower) { m_nLastFollowerHit = follower; }

    // The reaction to the last bullet hit; skipScript 1 skips the object's
    // script for the event. Objects without hit points only count the hits.
    virtual void OnHitBullet(int skipScript);

    // Plays the named animation of the object's model at the speed; an empty
    // name with kAnimationStop stops the running one, kAnimationRemove takes
    // the named one off. Bits 0, 3 and 5 are the play options scripts set.
    virtual void PlayAnimation(const CQelString& name, float speed, uint32_t flags);

    uint8_t GetLastBulletHitShooter() const { return m_nLastBulletShooter; }
    uint8_t GetLastFollowerHit() const { return m_nLastFollowerHit; }

    CQelString m_sName;
    uint8_t m_nSlot;
    CQelString m_sLastEvent;
    CQelString m_sLastEventModel;
    // -1 while no bullet has hit the object.
    int32_t m_nLastBulletHitDamage;
    int32_t m_nLastBulletHitTarget;
    CQelString m_sLastHitPart;
    uint8_t m_nLastBulletShooter;
    uint8_t m_nLastFollowerHit;
    int m_nBulletHits;
    // Where the object's model stands.
    Vector m_vModelPosition;
    // The last animation request.
    CQelString m_sAnimation;
    float m_fAnimationSpeed;
    uint32_t m_nAnimationFlags;
};
