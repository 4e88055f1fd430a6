// The frame's hit tests: bullets against the player, the enemies and the
// obstacles, the player against the obstacles, and the bumps between the
// player and the enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "COzmObject.h"
#include "CQVCMiniGameModels.h"
#include "CQVMGBehaviorBullet.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "MiniGameWorld.h"
#include "SafePointer.h"

namespace minigametest {
namespace {

// At 600 units a second one such frame covers exactly 10 units, the distance the bullets below
// travel between their previous and current positions.
const float kHitFrame = 1.0f / 60.0f;

// A bullet of the model flying +y at speed from the point, fired by the
// shooter id; one frame flown (its previous position is the start).
COzmObject* Shoot(CQVMiniGame* game, const char* model, const Vector& from, float speed, uint32_t shooter,
                  int32_t targetType, int32_t damage = 10) {
    // The returned pointer is only good until the hit check removes the bullet, so a test that
    // looks at it afterwards holds it in a SafePointer, which then reads null.
    COzmObject* bullet = OzmObjectOf(QVMGModels().New(model));
    bullet->SetPosition(from);
    CQVMGBullet record;
    record.m_fSpeed = speed;
    // Five seconds is far longer than the single frame flown, so the life span cannot end the
    // bullet before its hit test.
    record.m_fLifeSpan = 5.0f;
    record.m_nTargetType = targetType;
    record.m_nDamage = damage;
    // The behavior must be set before the Animate call, because it is what moves the bullet.
    // Starting at y -5 with speed 600, that one step leaves it at y 5, and the hit check then
    // tests the whole stretch between.
    bullet->SetBehavior(new CQVMGBehaviorBullet(bullet, shooter, record));
    bullet->Animate(kHitFrame);
    game->AddBullet(MiniGameModelOf(bullet));
    return bullet;
}

// A follower's first model standing still at the point this frame.
void Stand(CQVTrackFollower* follower, const Vector& at) {
    COzmObject* model = OzmObjectOf(follower->GetModel(0));
    // Animating by zero after the move lets no time pass but makes this point the previous
    // position too. Without it the model would seem to have swept here from its old place and
    // could hit things on the way.
    model->SetPosition(at);
    model->Animate(0.0f);
}

TEST_F(MiniGameTest, AFastBulletHitsASmallTargetAndNeverItsOwnShooter) {
    m_pGame = new CQVMiniGame(nullptr);
    // Both enemies stand at the same point with the same model, so the shooter id given to the
    // bullet is what tells them apart.
    CQVMiniEnemy* first = m_pGame->AddEnemy({CResRef("mg_block")}, {0}, CResRef());
    CQVMiniEnemy* second = m_pGame->AddEnemy({CResRef("mg_block")}, {0}, CResRef());
    Stand(first, Vector(0.0f, 0.0f, 0.0f));
    Stand(second, Vector(0.0f, 0.0f, 0.0f));
    // 10 units a frame through a target 0.5 across.
    SafePointer<COzmObject> bullet(Shoot(m_pGame, "mg_bolt", Vector(0.0f, -5.0f, 0.0f), 600.0f, second->GetId(), 2));
    // The bullet is already past the target when the check runs. Only a test along the line from y
    // -5 to y 5 can find the hit at 0.
    ASSERT_NEAR(bullet.Get()->GetPosition().y, 5.0f, 1e-3f);
    m_pGame->DoHitCheck();
    EXPECT_EQ(bullet.Get(), nullptr) << "without an explosion the bullet goes at its hit";
    EXPECT_EQ(m_pGame->GetBulletCount(), 0);
    // The default of 100 hit points less the bullet's default damage of 10.
    EXPECT_EQ(first->GetHitPoints(), 90) << "the other enemy is hit";
    EXPECT_EQ(second->GetHitPoints(), 100) << "the shooter's own bullet passes it";
    EXPECT_EQ(first->m_nLastBulletShooter, second->GetId());
    EXPECT_EQ(first->m_sLastHitPart, CQelString("hull"));
    EXPECT_NEAR(first->m_vLastHitPoint.y, 0.0f, 1e-3f);
    // A bullet only for the player hurts no enemy, but still hits.
    Shoot(m_pGame, "mg_bolt", Vector(0.0f, -5.0f, 0.0f), 600.0f, 255, 1);
    m_pGame->DoHitCheck();
    EXPECT_EQ(m_pGame->GetBulletCount(), 0);
    EXPECT_EQ(second->GetHitPoints(), 100);
    // A miss keeps flying.
    Shoot(m_pGame, "mg_bolt", Vector(3.0f, -5.0f, 0.0f), 600.0f, 255, 2);
    m_pGame->DoHitCheck();
    // At x 3 the flight line passes well beside the targets at the origin, so the bullet stays in
    // the game's list.
    EXPECT_EQ(m_pGame->GetBulletCount(), 1);
}

TEST_F(MiniGameTest, ABulletDestroysTheObstacleItHitsAndAnExplosionWaitsForItsEnd) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMGObstacle* obstacle = m_pGame->AddObstacle(CResRef("mg_block"), Vector(0.0f, 0.0f, 0.0f));
    // The id is taken now because the hit deletes the obstacle, and its pointer must not be used
    // after that.
    const uint32_t id = obstacle->GetId();
    SafePointer<COzmObject> bullet(Shoot(m_pGame, "mg_flash", Vector(0.0f, -5.0f, 0.0f), 600.0f, 255, 2));
    m_pGame->DoHitCheck();
    EXPECT_EQ(m_pGame->GetObstacleCount(), 0);
    // The obstacle leaves both the game's own list and the object table within the check, without
    // waiting for an Update.
    EXPECT_EQ(m_cTable.GetMiniGameObject(id, CQVMiniGameObjectArray::KIND_ANY), nullptr);
    // The bullet explodes: it stops flying and goes when "explode" ends,
    // after that callback.
    ASSERT_NE(bullet.Get(), nullptr);
    // Losing its behavior is what stops the flight, while the object itself lives on to show the
    // explosion.
    EXPECT_EQ(bullet.Get()->GetBehavior(-1), nullptr);
    m_pGame->Update(0.0f);
    EXPECT_NEAR(bullet.Get()->GetPosition().y, 0.0f, 1e-3f) << "shown where it hit";
    // Two steps of 0.3 carry the animation past its end. The bullet must survive its own callback,
    // since deleting it there would destroy the object that is still animating, so the next Update
    // removes it.
    bullet.Get()->Animate(0.3f);
    bullet.Get()->Animate(0.3f);
    EXPECT_NE(bullet.Get(), nullptr);
    m_pGame->Update(0.0f);
    EXPECT_EQ(bullet.Get(), nullptr);
    // A bullet still exploding when the game ends goes with it.
    m_pGame->AddObstacle(CResRef("mg_block"), Vector(0.0f, 0.0f, 0.0f));
    bullet.Set(Shoot(m_pGame, "mg_flash", Vector(0.0f, -5.0f, 0.0f), 600.0f, 255, 2));
    m_pGame->DoHitCheck();
    ASSERT_NE(bullet.Get(), nullptr);
    // The game is deleted while the explosion is unfinished and no Update follows, so its
    // destructor has to take the bullet along.
    delete m_pGame;
    m_pGame = nullptr;
    EXPECT_EQ(bullet.Get(), nullptr);
}

TEST_F(MiniGameTest, ThePlayerDyingInsideAHitIsCleanedUpNextUpdate) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_block")}, {0}, CResRef());
    player->SetHitPoints(5);
    Stand(player, Vector(0.0f, 0.0f, 0.0f));
    // The wall stands where the player does, so the check that kills the player also has an
    // obstacle at the player's place.
    CQVMGObstacle* wall = m_pGame->AddObstacle(CResRef("mg_wall"), Vector(0.0f, 0.0f, 0.0f));
    (void)wall;
    // Damage of 50 against 5 hit points kills in one hit. Target type 1 lets the bullet hurt the
    // player.
    Shoot(m_pGame, "mg_bolt", Vector(0.0f, -5.0f, 0.0f), 600.0f, 255, 1, 50);
    m_pGame->DoHitCheck();
    EXPECT_TRUE(player->IsDying());
    // The models are gone inside the check, but the player object has to stay valid until the
    // check has returned. The Update below frees it.
    EXPECT_EQ(player->GetModelCount(), 0);
    m_pGame->Update(0.1f);
    EXPECT_EQ(m_pGame->GetPlayer(), nullptr);
}

TEST_F(MiniGameTest, CrossingAnObstacleRunsItsScriptOrTheFollowersReactionEveryFrame) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_block")}, {0}, CResRef());
    player->SetScriptName(CQVTrackFollower::SCRIPT_ONHITOBSTACLE, CResRef("mg_onobst"));
    CQVMGObstacle* wall = m_pGame->AddObstacle(CResRef("mg_wall"), Vector(0.0f, 0.0f, 0.0f));
    COzmObject* model = OzmObjectOf(player->GetModel(0));
    // Moving, animating by zero and moving again gives the model a path from y -1 to y 1 through
    // the wall. Neither end needs to touch the wall, as the path between them counts.
    model->SetPosition(Vector(0.0f, -1.0f, 0.0f));
    model->Animate(0.0f);
    model->SetPosition(Vector(0.0f, 1.0f, 0.0f));
    m_pGame->DoHitCheck();
    EXPECT_EQ(CallersOf("mg_onobst"), std::vector<uint32_t>{player->GetId()});
    EXPECT_EQ(player->m_nLastObstacleHit, wall->GetId());
    EXPECT_EQ(wall->m_nLastFollowerHit, player->GetId());
    wall->SetScriptName(CQVMiniGameObject::SCRIPT_ONHITFOLLOWER, CResRef("mg_wallhit"));
    // Nothing was animated since the first check, so the path is the same and the crossing counts
    // again.
    m_pGame->DoHitCheck();
    EXPECT_EQ(CallersOf("mg_wallhit"), std::vector<uint32_t>{wall->GetId()});
    // Still the one call from the first check: once the obstacle has a script for being hit, the
    // player's own reaction is left out.
    EXPECT_EQ(CallersOf("mg_onobst").size(), 1u) << "the obstacle's script takes over";
}

TEST_F(MiniGameTest, TwoBumpsAverageThePushAndHurtThePlayerOnceWithTheLargerDamage) {
    m_pGame = new CQVMiniGame(nullptr);
    m_pGame->m_bDoBumping = 1;
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_pod")}, {0}, CResRef());
    player->m_vTunnelInfinite = Vector(1.0f, 1.0f, 1.0f);
    player->SetSphereRadius(1.0f);
    player->SetInvincibility(0.5f);
    player->m_nBumpDamage = 3;
    Stand(player, Vector(0.0f, 0.0f, 0.0f));
    CQVMiniEnemy* a = m_pGame->AddEnemy({CResRef("mg_pod")}, {0}, CResRef());
    CQVMiniEnemy* b = m_pGame->AddEnemy({CResRef("mg_pod")}, {0}, CResRef());
    // Each enemy is 1 away from the player on its own axis, less than the two radii of 1 together,
    // so both overlap the player in the same check. The different damages, 5 and 9, show which one
    // is taken.
    const struct {
        CQVMiniEnemy* enemy;
        Vector at;
        int32_t damage;
    } enemies[] = {{a, Vector(1.0f, 0.0f, 0.0f), 5}, {b, Vector(0.0f, 1.0f, 0.0f), 9}};
    for (const auto& e : enemies) {
        e.enemy->SetSphereRadius(1.0f);
        e.enemy->SetInvincibility(0.25f);
        e.enemy->m_nBumpDamage = e.damage;
        Stand(e.enemy, e.at);
    }
    m_pGame->DoHitCheck();
    // 100 less 9. Adding both bumps would leave 86, and taking the smaller would leave 95.
    EXPECT_EQ(player->GetHitPoints(), 91) << "once, the larger bump damage";
    EXPECT_EQ(player->m_fInvulnerabilityTimer, 1.0f) << "twice the period";
    EXPECT_EQ(player->m_bHitThisStep, 1);
    // Each enemy loses the player's bump damage of 3, and below it takes its own invincibility
    // period undoubled.
    EXPECT_EQ(a->GetHitPoints(), 97);
    EXPECT_EQ(b->GetHitPoints(), 97);
    EXPECT_EQ(a->m_fInvulnerabilityTimer, 0.25f);
    // Each push clears one enemy by both radii and 1.1 along the line
    // between them; their average moves the offset (in every pass while
    // the player still overlaps).
    const Vector offset = player->m_vOffset;
    // One pass works out as follows: the radii 2 plus 1.1, less the distance of 1, is a push of
    // 2.1 away from each enemy. The average of (-2.1, 0) and (0, -2.1) is -1.05 on both axes.
    EXPECT_LT(offset.x, 0.0f);
    EXPECT_FLOAT_EQ(offset.x, offset.y);
    // The number of passes is left open, so only a whole multiple of 1.05 is asked for.
    EXPECT_FLOAT_EQ(std::fmod(-offset.x, 1.05f), 0.0f);
    // Still overlapping next frame: invulnerable, nobody is hurt again.
    m_pGame->DoHitCheck();
    // No Update ran between the two checks, so the timers of 1.0 and 0.25 have not counted down
    // and still protect both sides.
    EXPECT_EQ(player->GetHitPoints(), 91);
    EXPECT_EQ(a->GetHitPoints(), 97);
}

TEST_F(MiniGameTest, EnemiesAtThePlayersPointAreBumpedWithoutADirection) {
    m_pGame = new CQVMiniGame(nullptr);
    m_pGame->m_bDoBumping = 1;
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_pod")}, {0}, CResRef());
    player->m_vTunnelInfinite = Vector(1.0f, 1.0f, 1.0f);
    player->SetSphereRadius(1.0f);
    Stand(player, Vector(2.0f, 2.0f, 0.0f));
    CQVMiniEnemy* enemy = m_pGame->AddEnemy({CResRef("mg_pod")}, {0}, CResRef());
    enemy->m_nBumpDamage = 4;
    // With both centers at the same point the line between them has no length and cannot be
    // normalized. The bump then gives no push, but the damage of 4 still counts.
    Stand(enemy, Vector(2.0f, 2.0f, 0.0f));
    m_pGame->DoHitCheck();
    EXPECT_EQ(player->m_vOffset, Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->GetHitPoints(), 96);
}

TEST_F(MiniGameTest, TriggerEnemiesReportContactButAreNeverPushedOrHurt) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_pod")}, {0}, CResRef());
    player->m_vTunnelInfinite = Vector(1.0f, 1.0f, 1.0f);
    player->SetSphereRadius(1.0f);
    player->SetScriptName(CQVMiniGameObject::SCRIPT_ONHITFOLLOWER, CResRef("mg_touch"));
    Stand(player, Vector(0.0f, 0.0f, 0.0f));
    CQVMiniEnemy* trigger = m_pGame->AddEnemy({CResRef("mg_pod")}, {0}, CResRef());
    trigger->m_bTrigger = 1;
    // A damage this large would show at once in the player's hit points if the trigger were
    // treated as an ordinary enemy.
    trigger->m_nBumpDamage = 50;
    trigger->SetScriptName(CQVMiniGameObject::SCRIPT_ONHITFOLLOWER, CResRef("mg_touched"));
    // Crossing the player within the frame still counts.
    COzmObject* model = OzmObjectOf(trigger->GetModel(0));
    model->SetPosition(Vector(-3.0f, 0.5f, 0.0f));
    model->Animate(0.0f);
    // Both ends of the path are more than 3 away from the player, but it passes within 0.5 of the
    // center, inside the radius of 1.
    model->SetPosition(Vector(3.0f, 0.5f, 0.0f));
    // The path stays as it is between the checks, so contact is reported in both, and each side's
    // script runs twice.
    for (int frame = 0; frame < 2; ++frame)
        m_pGame->DoHitCheck();
    EXPECT_EQ(CallersOf("mg_touch"), (std::vector<uint32_t>{player->GetId(), player->GetId()}));
    EXPECT_EQ(CallersOf("mg_touched"), (std::vector<uint32_t>{trigger->GetId(), trigger->GetId()}));
    EXPECT_EQ(player->m_nLastFollowerHit, trigger->GetId());
    EXPECT_EQ(player->m_vOffset, Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->GetHitPoints(), 100);
    EXPECT_EQ(trigger->GetHitPoints(), 100);
}

TEST_F(MiniGameTest, OnlyTheWorldHitModulesTurretBulletsHitTheSceneAndTheAreasObjects) {
    // The service functions below capture nothing, so what they record and return has to live in
    // statics. They are cleared for each row as well.
    static std::vector<std::pair<Vector, Vector>> s_scene;
    static std::vector<int32_t> s_damage;
    static int s_sceneHits;
    s_scene.clear();
    s_damage.clear();
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.SceneHitCheck = [](CQVCArea*, const Vector& start, const Vector& end) {
        s_scene.push_back({start, end});
        return s_sceneHits;
    };
    // This always reports a hit, so a bullet that reaches the object test is used up there.
    s.HitCheckAreaObjects = [](CQVMGModel*, const Vector&, const Vector&, int32_t damage) {
        s_damage.push_back(damage);
        return 1;
    };
    // The rows are in order: a scene hit ends the search before the objects, and the lower case
    // module name still matches; a scene miss goes on to the objects; the race game tests neither;
    // another module tests neither.
    const struct {
        uint32_t type;
        const char* module;
        int sceneHits;
        size_t sceneTests;
        size_t objectTests;
    } table[] = {{2, "107dun", 1, 1, 0}, {2, "107DUN", 0, 1, 1}, {1, "107DUN", 1, 0, 0}, {2, "106DUN", 1, 0, 0}};
    for (const auto& row : table) {
        static const char* s_module;
        s_module = row.module;
        s.GetModuleName = [] { return CResRef(s_module); };
        s_sceneHits = row.sceneHits;
        s_scene.clear();
        s_damage.clear();
        WriteArea(Game(row.type));
        ASSERT_NE(LoadGame(), nullptr);
        SafePointer<COzmObject> bullet(Shoot(m_pGame, "mg_bolt", Vector(0.0f, 50.0f, 0.0f), 600.0f, 255, 2, 12));
        m_pGame->DoHitCheck();
        ASSERT_EQ(s_scene.size(), row.sceneTests) << row.module << " " << row.type;
        EXPECT_EQ(s_damage.size(), row.objectTests) << row.module << " " << row.type;
        // Each row that gets as far as a test ends in a hit, from the scene in the first row and
        // from the objects in the second. In the others the bullet flies on.
        const bool hit = row.sceneTests + row.objectTests > 0;
        EXPECT_EQ(bullet.Get() == nullptr, hit);
        EXPECT_EQ(m_pGame->GetBulletCount(), hit ? 0 : 1);
        if (!s_scene.empty()) {
            EXPECT_NEAR(s_scene[0].first.y, 60.0f, 1e-3f) << "from the current position back";
            EXPECT_NEAR(s_scene[0].second.y, 50.0f, 1e-3f);
        }
        if (!s_damage.empty()) {
            // The objects receive the bullet's own damage, the 12 given to Shoot.
            EXPECT_EQ(s_damage[0], 12);
        }
    }
}

}  // namespace
}  // namespace minigametest
