// The object table's ids, the base object's handlers and records, and the
// controller's update order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "COzmObject.h"
#include "CQVCMiniGameModels.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "MiniGameWorld.h"

namespace minigametest {
namespace {

using Objects = std::vector<std::unique_ptr<CQVMGObstacle>>;

// The vector owns the obstacle. The returned pointer stays good while the vector grows, since only
// the owning pointers move, and dangles once its entry is erased.
CQVMGObstacle* Make(Objects& objects, COzmObject* model = nullptr) {
    objects.push_back(std::make_unique<CQVMGObstacle>(nullptr, MiniGameModelOf(model)));
    return objects.back().get();
}

TEST_F(MiniGameTest, IdsComeFromACursorThatWrapsAndAFullTableGivesNone) {
    Objects objects;
    // On a fresh table the ten objects take ids 0 to 9, so index and id agree and erasing index 3
    // below frees id 3.
    for (int i = 0; i < 10; ++i)
        Make(objects);
    EXPECT_EQ(objects[9]->GetId(), 9u);
    // A freed id comes back only when the search reaches it again.
    objects.erase(objects.begin() + 3);
    // The cursor already stands past 9, so the new object gets 10 although 3 is free.
    EXPECT_EQ(Make(objects)->GetId(), 10u);
    // Ten objects exist here, with ids 0 to 10 except 3. Adding 244 more uses up 11 to 254 and
    // leaves 3 as the only gap.
    while (objects.size() < 254)
        Make(objects);
    EXPECT_EQ(objects.back()->GetId(), 254u);
    // The search wraps from 254 to 0 and finds 3.
    EXPECT_EQ(Make(objects)->GetId(), 3u);
    EXPECT_EQ(m_cTable.GetNumObjects(), 255);
    // The 256th object has no id and is not stored; its end leaves the
    // table alone.
    CQVMGObstacle* extra = Make(objects);
    // 255 is the id that stands for no object, so the usable ids are 0 to 254.
    EXPECT_EQ(extra->GetId(), 255u);
    EXPECT_EQ(m_cTable.GetMiniGameObject(255, CQVMiniGameObjectArray::KIND_ANY), nullptr);
    objects.pop_back();
    EXPECT_EQ(m_cTable.GetNumObjects(), 255);
    // With the extra object popped, the last entry is again the obstacle that took id 3.
    EXPECT_EQ(m_cTable.GetMiniGameObject(3, CQVMiniGameObjectArray::KIND_OBSTACLE), objects.back().get());
    // The lookup also checks the kind: the slot is filled, yet asking for a follower, or for kind
    // number 6, gives null.
    EXPECT_EQ(m_cTable.GetMiniGameObject(3, CQVMiniGameObjectArray::KIND_FOLLOWER), nullptr);
    EXPECT_EQ(m_cTable.GetMiniGameObject(3, 6), nullptr);
}

TEST_F(MiniGameTest, NamesAreFoundIgnoringCaseAtTheLowestId) {
    Objects objects;
    CQVMGObstacle* first = Make(objects, OzmObjectOf(QVMGModels().New("mg_rock")));
    // An object without that name sits between the two matches, so the search has to pass over it.
    Make(objects);
    CQVMGObstacle* second = Make(objects, OzmObjectOf(QVMGModels().New("mg_rock")));
    EXPECT_EQ(first->GetName(), CQelString("mg_rock"));
    EXPECT_EQ(m_cTable.GetMiniGameObjectByName(CQelString("MG_Rock")), first);
    // This destroys the first match, so its pointer must not be used from here on.
    objects.erase(objects.begin());
    EXPECT_EQ(m_cTable.GetMiniGameObjectByName(CQelString("mg_ROCK")), second);
    // A mere prefix of a stored name is no match.
    EXPECT_EQ(m_cTable.GetMiniGameObjectByName(CQelString("mg_roc")), nullptr);
}

TEST_F(MiniGameTest, ADeletedShooterReadsAsNoneFromThenOn) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMiniEnemy* shooter = m_pGame->AddEnemy({}, {}, CResRef());
    CQVMGObstacle* target = m_pGame->AddObstacle(CResRef("mg_rock"), Vector(0.0f, 0.0f, 0.0f));
    target->RecordBulletHit(CQVMGBullet(), shooter->GetId(), CQelString("top"), Vector(0.0f, 0.0f, 0.0f));
    // The target names itself as the follower that hit it. Its id is valid but belongs to an
    // obstacle, which tests the kind rather than a missing object.
    target->RecordFollowerHit(target->GetId());
    EXPECT_EQ(target->GetLastBulletHitShooter(), shooter);
    // An object that is no follower is no follower hit.
    EXPECT_EQ(target->GetLastFollowerHit(), nullptr);
    EXPECT_EQ(target->m_nLastFollowerHit, 255u);
    // This only flags the shooter. The update below deletes it, after which the local pointer
    // dangles and only the target's record may be asked.
    shooter->SetDestroyPending();
    m_pGame->Update(0.1f);
    EXPECT_EQ(target->GetLastBulletHitShooter(), nullptr);
    EXPECT_EQ(target->m_nLastBulletShooter, 255u);
}

TEST_F(MiniGameTest, BulletHitsRunOnlyTheScriptOrDamageOnMatchingBitsWithTheSound) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_ship")}, {1}, CResRef("mg_track"));
    CQVMiniEnemy* enemy = m_pGame->AddEnemy({CResRef("mg_ship")}, {1}, CResRef("mg_track"));
    enemy->SetScriptName(CQVMiniGameObject::SCRIPT_ONHITBULLET, CResRef("mg_hit"));
    CQVMGBullet bullet;
    bullet.m_nDamage = 30;
    bullet.m_cCollisionSound = CResRef("mg_boom");
    // Hit points carry over from row to row, so the order matters. The enemy goes 100, 70, 70:
    // type 2 costs it 30 and type 1 shares no bit with it. The player goes 70, 40, since types 1
    // and 3 both contain its bit.
    const struct {
        CQVTrackFollower* target;
        int skipScript;
        int32_t targetType;
        int hitPoints;
        int scriptRuns;
        int soundGroup;  // 0: no sound
    } cases[] = {
        {enemy, 0, 2, 100, 1, 0},     // the script alone
        {enemy, 1, 2, 70, 1, 24},     // the default even with a script set
        {enemy, 1, 1, 70, 1, 24},     // bits in common only damage
        {player, 0, 1, 70, 1, 23},    // no script: the default, the player's group
        {player, 0, 3, 40, 1, 23},
    };
    for (const auto& c : cases) {
        m_lSounds.clear();
        m_cMachine.m_lRuns.clear();
        bullet.m_nTargetType = c.targetType;
        // The record must come first: OnHitBullet is handed no bullet and works from the one
        // recorded here. Shooter 255 means none.
        c.target->RecordBulletHit(bullet, 255, CQelString("body"), Vector(1.0f, 2.0f, 3.0f));
        c.target->OnHitBullet(c.skipScript);
        EXPECT_EQ(c.target->GetHitPoints(), c.hitPoints) << c.skipScript << " " << c.targetType;
        EXPECT_EQ(CallersOf("mg_hit").size(), c.target == enemy && c.skipScript == 0 ? 1u : 0u);
        // This one is an assertion because the checks below read the first sound.
        ASSERT_EQ(m_lSounds.size(), c.soundGroup != 0 ? 1u : 0u);
        if (c.soundGroup != 0) {
            EXPECT_EQ(m_lSounds[0].name, "mg_boom");
            EXPECT_EQ(m_lSounds[0].group, c.soundGroup);
            EXPECT_EQ(m_lSounds[0].volume, -1);
        }
    }
    // The runs were last cleared for the final row, a player without a script, so the list is
    // empty and the next call's run stands alone in it.
    EXPECT_EQ(CallersOf("mg_hit"), std::vector<uint32_t>{});
    enemy->OnHitBullet(0);
    EXPECT_EQ(CallersOf("mg_hit"), std::vector<uint32_t>{enemy->GetId()});
}

TEST_F(MiniGameTest, UpdateDeletesFlaggedObjectsFirstThenPlayerEnemiesLastFirstAndObstacles) {
    m_pGame = new CQVMiniGame(nullptr);
    CQVMiniPlayer* player = m_pGame->SetPlayer({CResRef("mg_ship")}, {1}, CResRef("mg_track"));
    std::vector<CQVMiniGameObject*> order = {player};
    std::vector<CQVMiniEnemy*> enemies;
    for (int i = 0; i < 3; ++i)
        enemies.push_back(m_pGame->AddEnemy({CResRef("mg_pod")}, {0}, CResRef("mg_track")));
    std::vector<CQVMGObstacle*> obstacles;
    for (int i = 0; i < 2; ++i)
        obstacles.push_back(m_pGame->AddObstacle(CResRef("mg_rock"), Vector(0.0f, 0.0f, 0.0f)));
    for (auto* object : std::vector<CQVMiniGameObject*>{player, enemies[0], enemies[1], enemies[2], obstacles[0],
                                                        obstacles[1]})
        object->SetScriptName(CQVMiniGameObject::SCRIPT_ONHEARTBEAT, CResRef("mg_beat"));
    // An obstacle's OnCreate never runs.
    obstacles[0]->SetScriptName(CQVMiniGameObject::SCRIPT_ONCREATE, CResRef("mg_made"));
    obstacles[0]->OnCreate();
    EXPECT_TRUE(CallersOf("mg_made").empty());

    // The id is saved now because the update deletes the enemy, and the lookup afterwards needs
    // it.
    const uint32_t gone = enemies[1]->GetId();
    enemies[1]->SetDestroyPending();
    m_pGame->Update(0.02f);
    EXPECT_EQ(m_cTable.GetMiniGameObject(gone, CQVMiniGameObjectArray::KIND_ANY), nullptr);
    // Enemies and obstacles are both walked from last to first. The flagged enemy is missing
    // because it was deleted before any heartbeat ran.
    EXPECT_EQ(CallersOf("mg_beat"), (std::vector<uint32_t>{player->GetId(), enemies[2]->GetId(), enemies[0]->GetId(),
                                                            obstacles[1]->GetId(), obstacles[0]->GetId()}));
    EXPECT_EQ(m_pGame->GetEnemyCount(), 2);
    // A script that takes an enemy out of the list while the list is walked.
    m_cMachine.m_lRuns.clear();
    // The last enemy beats first, so its script removes the other one before that one's turn has
    // come.
    m_cMachine.m_fnOnRun = [&](const ScriptRun& run) {
        if (run.caller == enemies[2]->GetId())
            m_pGame->RemoveEnemy(enemies[0]);
    };
    m_pGame->Update(0.02f);
    // The four beats are the player, the remaining enemy and both obstacles. The removed enemy
    // gets none, and the walk still goes on to the obstacles.
    EXPECT_EQ(CallersOf("mg_beat").size(), 4u);
    EXPECT_EQ(m_pGame->GetEnemyCount(), 1);
    // The callback holds references to this test's locals, so it is dropped before they go out of
    // scope.
    m_cMachine.m_fnOnRun = nullptr;
}

TEST_F(MiniGameTest, AnExplodingBulletIsPlacedOnceAtItsHitInTheNextUpdate) {
    m_pGame = new CQVMiniGame(nullptr);
    // The test keeps ownership of both models, which lets it destroy one while its placement is
    // still waiting.
    std::unique_ptr<COzmObject> bullet(OzmObjectOf(QVMGModels().New("mg_rock")));
    std::unique_ptr<COzmObject> gone(OzmObjectOf(QVMGModels().New("mg_rock")));
    m_pGame->AddExplodingBullet(MiniGameModelOf(bullet.get()), Vector(4.0f, 5.0f, 6.0f), Quaternion());
    m_pGame->AddExplodingBullet(MiniGameModelOf(gone.get()), Vector(1.0f, 1.0f, 1.0f), Quaternion());
    // The second model dies before the update, which has to get past its entry without touching
    // it.
    gone.reset();
    m_pGame->Update(0.02f);
    EXPECT_EQ(bullet->GetPosition().y, 5.0f);
    // Moving the model away makes a repeated placement visible: y would return to 5 if the entry
    // outlived the first update.
    bullet->SetPosition(Vector(0.0f, 0.0f, 0.0f));
    m_pGame->Update(0.02f);
    EXPECT_EQ(bullet->GetPosition().y, 0.0f);
}

}  // namespace
}  // namespace minigametest
