// Loading the area file's "MiniGame" struct, starting the game, and the
// track followers' laps, hit points, death and obstacle hits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnimRun.h"
#include "CQVCMiniGameModels.h"
#include "COzmObject.h"
#include "CQVMGObstacle.h"
#include "CQelResMan.h"
#include "CQelSoundSource.h"
#include "CQelSoundSourceInternal.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "MiniGameWorld.h"

namespace minigametest {
namespace {

// The count is captured by value because the returned function runs later, when the area is
// written and this call is long over.
Fill Loops(int32_t loops) {
    return [=](CResGFF& gff, CResStruct& follower) { gff.WriteFieldINT(&follower, loops, "Num_Loops"); };
}

TEST_F(MiniGameTest, LoadTakesTheTypesDefaultsAndOrdersTheClipDistances) {
    // Types 1 and 2 bring their own movement speed, while 3 and 0 both end as game type 0 without
    // movement. Such a game still loads.
    const struct {
        uint32_t type;
        int gameType;
        float movement;
    } types[] = {{1, 1, 6.0f}, {2, 2, 90.0f}, {3, 0, 0.0f}, {0, 0, 0.0f}};
    for (const auto& t : types) {
        WriteArea(Game(t.type, [](CResGFF& gff, CResStruct& game) {
            // The near distance is written larger than the far one on purpose. Loading swaps them,
            // so 50 and 10 come back as 10 and 50.
            gff.WriteFieldFLOAT(&game, 50.0f, "Near_Clip");
            gff.WriteFieldFLOAT(&game, 10.0f, "Far_Clip");
            gff.WriteFieldDWORD(&game, 9, "DOF");
        }));
        ASSERT_NE(LoadGame(), nullptr) << t.type;
        EXPECT_EQ(m_pGame->GetGameType(), t.gameType);
        EXPECT_EQ(m_pGame->GetAttachType(), t.gameType);
        EXPECT_FLOAT_EQ(m_pGame->GetMovementPerSec(), t.movement);
        float nearClip = 0.0f, farClip = 0.0f;
        m_pGame->GetClipDist(&nearClip, &farClip);
        EXPECT_FLOAT_EQ(nearClip, 10.0f);
        EXPECT_FLOAT_EQ(farClip, 50.0f);
        // The area writes no lateral acceleration, so this is the default. The DOF of 9 written
        // above does not survive loading and reads 0.
        EXPECT_FLOAT_EQ(m_pGame->m_fLateralAccel, 60.0f);
        EXPECT_EQ(m_pGame->m_nDOF, 0u);
        ASSERT_NE(m_pGame->GetPlayer(), nullptr);
        // The track stands where the layout put it, the model on its hook.
        EXPECT_EQ(m_pGame->GetPlayer()->GetTrackPosition().x, 100.0f);
        EXPECT_EQ(m_pGame->GetPlayer()->GetPosition().x, 100.0f);
        // Only the turret game needs a camera hook, which is why a turret without a camera is
        // refused in the next test.
        EXPECT_EQ(m_pGame->GetPlayer()->GetCameraHook() != nullptr, t.type == 2);
    }
}

TEST_F(MiniGameTest, LoadRefusesAGameWithoutAWholePlayer) {
    const struct {
        const char* what;
        Fill fill;
    } cases[] = {
        {"no MiniGame struct", [](CResGFF&, CResStruct&) {}},
        {"no Player struct",
         [](CResGFF& gff, CResStruct& top) {
             // The game struct is there but holds no player.
             CResStruct game;
             gff.AddStructToStruct(&game, &top, "MiniGame", 0);
         }},
        {"no models", Game(1, nullptr, nullptr, {})},
        {"models with empty names", Game(1, nullptr, nullptr, {"", ""})},
        {"no track", Game(1, nullptr, nullptr, {"mg_ship"}, "")},
        {"a turret without its camera", Game(2, nullptr, nullptr, {"mg_ship"}, "mg_track", "")},
    };
    for (const auto& c : cases) {
        WriteArea(c.fill);
        EXPECT_EQ(LoadGame(), nullptr) << c.what;
        // A refused load leaves nothing in the object table, however far it came before failing.
        EXPECT_EQ(m_cTable.GetNumObjects(), 0) << c.what;
    }
    // An area file that cannot be had.
    m_cAreaFile.m_bLoaded = 0;
    EXPECT_EQ(LoadGame(), nullptr);
}

TEST_F(MiniGameTest, EnemiesWithoutTrackOrModelsAreSkippedAndObstaclesTakeTheirScripts) {
    // The three enemies are one without a track, one without models and one that is whole. Only
    // the last may be made, and its values must be its own.
    WriteArea(Game(1, [](CResGFF& gff, CResStruct& game) {
        Enemies({[](CResGFF& g, CResStruct& e) { WriteFollower(g, e, {"mg_ship", "mg_ship"}, ""); },
                 [](CResGFF& g, CResStruct& e) { WriteFollower(g, e, {}, "mg_track"); },
                 [](CResGFF& g, CResStruct& e) {
                     WriteFollower(g, e, {"mg_pod"}, "mg_track");
                     g.WriteFieldBYTE(&e, 1, "Trigger");
                     WriteScripts(g, e, {{"OnCreate", "mg_enemy_made"}});
                 }})(gff, game);
        CResList list;
        gff.AddList(&list, &game, "Obstacles");
        // Of these names only the first belongs to an obstacle in the game, and it matches in
        // spite of its upper case. The unknown and the empty name are passed over.
        for (const char* name : {"MG_ROCK", "mg_none", ""}) {
            CResStruct entry;
            gff.AddListElement(&entry, &list, 0);
            gff.WriteFieldCResRef(&entry, CResRef(name), "Name");
            WriteScripts(gff, entry, {{"OnCreate", "mg_rock_made"}, {"OnHeartbeat", "mg_rock_beat"}});
        }
    }));
    m_pGame = new CQVMiniGame(nullptr);
    // The obstacle has to be there before Load, because the file's list makes none: it only gives
    // scripts to obstacles already in the game. That is why the game is built by hand here.
    CQVMGObstacle* rock = m_pGame->AddObstacle(CResRef("mg_rock"), Vector(5.0f, 0.0f, 0.0f));
    ASSERT_EQ(m_pGame->Load(), 1);
    ASSERT_EQ(m_pGame->GetEnemyCount(), 1);
    CQVMiniEnemy* enemy = m_pGame->GetEnemy(0);
    // The names of a skipped enemy do not carry over to the next.
    EXPECT_EQ(enemy->GetModelCount(), 1);
    EXPECT_EQ(enemy->m_bTrigger, 1);
    EXPECT_EQ(enemy->GetLoops(), 1);
    EXPECT_EQ(CallersOf("mg_enemy_made"), std::vector<uint32_t>{enemy->GetId()});
    // The rock existed before its scripts were read, so its OnCreate does not run, while the
    // heartbeat script is kept for later.
    EXPECT_TRUE(CallersOf("mg_rock_made").empty());
    EXPECT_EQ(rock->GetScriptName(CQVMiniGameObject::SCRIPT_ONHEARTBEAT), CResRef("mg_rock_beat"));
    bool found = false;
    RunOf(OzmObjectOf(rock->GetModel()), "ready", &found);
    EXPECT_TRUE(found);
    // The player, the one whole enemy and the rock.
    EXPECT_EQ(m_cTable.GetNumObjects(), 3);
}

TEST_F(MiniGameTest, GoStartsTheTracksAndATrackWithoutHookKeepsItsRidersAtTheOrigin) {
    // The enemy rides a track model without a hook, while the player gets a loop count of -1 on an
    // ordinary track.
    WriteArea(Game(1, Enemies({[](CResGFF& g, CResStruct& e) { WriteFollower(g, e, {"mg_pod"}, "mg_hookless"); }}),
                   Loops(-1)));
    ASSERT_NE(LoadGame(), nullptr);
    m_pGame->Go();
    EXPECT_EQ(m_lGlobals, (std::vector<std::pair<std::string, int>>{{"FORFEIT_SKIMMERRACE", 0}}));
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    CQVMiniEnemy* enemy = m_pGame->GetEnemy(0);
    bool found = false;
    // A loop count of -1 does not play the track once, unlike the enemy's default count of 1
    // below.
    EXPECT_EQ(RunOf(OzmObjectOf(player->GetTrack()), "track", &found).flags,
              AnimRun::kLoopEvents | AnimRun::kTrace);
    EXPECT_TRUE(found);
    EXPECT_EQ(RunOf(OzmObjectOf(enemy->GetTrack()), "track", &found).flags,
              AnimRun::kLoopEvents | AnimRun::kOnce);
    EXPECT_TRUE(found);
    RunOf(OzmObjectOf(player->GetModel(0)), "Ready_01", &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(player->IsMoving() && enemy->IsMoving());
    // The riders follow their hooks in their own animation steps.
    OzmObjectOf(player->GetTrack())->Animate(0.5f);
    OzmObjectOf(enemy->GetTrack())->Animate(0.5f);
    OzmObjectOf(player->GetModel(0))->Animate(0.0f);
    OzmObjectOf(enemy->GetModel(0))->Animate(0.0f);
    EXPECT_NEAR(player->GetPosition().x, 105.0f, 0.5f);
    // The enemy ends at 0 and not at its track's place, since there is no hook to take a position
    // from.
    EXPECT_EQ(enemy->GetPosition().x, 0.0f);
    // A second Go starts nothing that moves already.
    m_pGame->Go();
    // Had the second Go restarted the track, the player would be back near 100.
    EXPECT_NEAR(player->GetPosition().x, 105.0f, 0.5f);
    // The turret game leaves the race's global alone.
    m_lGlobals.clear();
    WriteArea(Game(2));
    ASSERT_NE(LoadGame(), nullptr);
    m_pGame->Go();
    EXPECT_TRUE(m_lGlobals.empty());
}

TEST_F(MiniGameTest, LapsCountDownToALastLapPlayedOnce) {
    // Both the enemy and the player are given 3 loops, but only the player's script is set to
    // report a finished lap.
    WriteArea(Game(1, Enemies({[](CResGFF& g, CResStruct& e) {
                       WriteFollower(g, e, {"mg_pod"}, "mg_track");
                       Loops(3)(g, e);
                   }}),
                   [](CResGFF& gff, CResStruct& p) {
                       Loops(3)(gff, p);
                       WriteScripts(gff, p, {{"OnTrackLoop", "mg_lap"}});
                   }));
    ASSERT_NE(LoadGame(), nullptr);
    // The 3 loops written for the enemy have no effect, and it keeps a single one.
    EXPECT_EQ(m_pGame->GetEnemy(0)->GetLoops(), 1);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    m_pGame->Go();
    COzmObject* track = OzmObjectOf(player->GetTrack());
    // Each row is checked before a step of 0.6 is taken. A lap ends on every second step, so the
    // loop count, the flags and the script calls change together on every second row.
    const struct {
        int loops;
        int flags;
        size_t laps;
    } steps[] = {{3, 0x104, 0}, {3, 0x104, 0}, {2, 20, 1}, {2, 20, 1}, {1, 17, 2}, {1, 17, 2}};
    bool found = false;
    for (const auto& s : steps) {
        EXPECT_EQ(player->GetLoops(), s.loops);
        EXPECT_EQ(RunOf(track, "track", &found).flags, s.flags);
        EXPECT_EQ(CallersOf("mg_lap").size(), s.laps);
        track->Animate(0.6f);
    }
    // The last lap ends the track; no lap is counted after it.
    track->Animate(0.6f);
    track->Animate(0.6f);
    RunOf(track, "track", &found);
    EXPECT_FALSE(found);
    // Three laps give two calls: the script runs when the count goes from 3 to 2 and from 2 to 1,
    // but not when the last lap ends.
    EXPECT_EQ(CallersOf("mg_lap"), (std::vector<uint32_t>{player->GetId(), player->GetId()}));
    EXPECT_EQ(player->GetLoops(), 1);
}

TEST_F(MiniGameTest, HitPointsDamageHealAndKillOnce) {
    // Without "Max_HPs" the maximum is the loaded hit points.
    WriteArea(Game(1, Enemies({[](CResGFF& g, CResStruct& e) {
                       WriteFollower(g, e, {"mg_pod"}, "mg_track");
                       g.WriteFieldDWORD(&e, 40, "Hit_Points");
                   }})));
    ASSERT_NE(LoadGame(), nullptr);
    EXPECT_EQ(m_pGame->GetEnemy(0)->GetMaxHitPoints(), 40);
    // The 25 points are lost at the cap, because the maximum was taken from the loaded 40.
    m_pGame->GetEnemy(0)->AdjustHitPoints(25);
    EXPECT_EQ(m_pGame->GetEnemy(0)->GetHitPoints(), 40);
    // Here the maximum is above the loaded hit points, so healing has room: 90 plus 50 stops at
    // 100.
    WriteArea(Game(1, nullptr, [](CResGFF& gff, CResStruct& p) {
        gff.WriteFieldDWORD(&p, 90, "Hit_Points");
        gff.WriteFieldDWORD(&p, 100, "Max_HPs");
        CResStruct sounds;
        gff.AddStructToStruct(&sounds, &p, "Sounds", 0);
        gff.WriteFieldCResRef(&sounds, CResRef("mgs_accelpad"), "Death");
    }));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    EXPECT_EQ(player->GetMaxHitPoints(), 100);
    player->AdjustHitPoints(50);
    EXPECT_EQ(player->GetHitPoints(), 100);
    player->AdjustHitPoints(-30);
    EXPECT_EQ(player->GetHitPoints(), 70);
    bool found = false;
    // A hit that leaves the player alive plays the damage animation once.
    EXPECT_EQ(RunOf(OzmObjectOf(player->GetModel(0)), "damage", &found).flags, AnimRun::kOnce);
    EXPECT_TRUE(found);
    // 70 less 80 is -10, which starts the death.
    player->AdjustHitPoints(-80);
    EXPECT_TRUE(player->IsDying());
    player->AdjustHitPoints(-5);
    // Hits after death are still subtracted, from -10 to -15, but they must not start a second
    // death, so there is just one death sound.
    EXPECT_EQ(player->GetHitPoints(), -15);
    EXPECT_EQ(m_lSounds.size(), 1u);
    EXPECT_EQ(m_lSounds[0].volume, 127);
    EXPECT_EQ(m_lSounds[0].group, 23);
    // The model dies animated; when "die" ends the player goes at the next
    // update, out of the renderer's callback.
    COzmObject* model = OzmObjectOf(player->GetModel(0));
    RunOf(model, "die", &found);
    EXPECT_TRUE(found);
    // Two steps of 0.3 run past the end of the animation. Its callback drops the model but leaves
    // the player object in the game, which the next check relies on.
    model->Animate(0.3f);
    model->Animate(0.3f);
    EXPECT_EQ(player->GetModelCount(), 0);
    EXPECT_EQ(m_pGame->GetPlayer(), player);
    m_pGame->Update(0.02f);
    EXPECT_EQ(m_pGame->GetPlayer(), nullptr);
    EXPECT_EQ(m_cTable.GetNumObjects(), 0);
}

// A death run by the follower's OnDeath script (the script's own call, with
// the script skipped) is the death without the dying flag: that flag is
// set by what kills the follower (damage, an obstacle), not by the death.
TEST_F(MiniGameTest, AScriptedDeathLeavesTheDyingFlagToWhatKilled) {
    WriteArea(Game(1));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // The argument 1 skips the OnDeath script. A script that asks for the death from inside itself
    // would otherwise call itself again.
    player->OnDeath(1);
    EXPECT_FALSE(player->IsDying());
    COzmObject* model = OzmObjectOf(player->GetModel(0));
    ASSERT_NE(model, nullptr);
    bool found = false;
    RunOf(model, "die", &found);
    EXPECT_TRUE(found);
    // The rest goes as in a death by damage: the animation runs out over two steps, then Update
    // removes the player.
    model->Animate(0.3f);
    model->Animate(0.3f);
    m_pGame->Update(0.02f);
    EXPECT_EQ(m_pGame->GetPlayer(), nullptr);
}

// The engine sound plays a volume property of 128 and more at 127, whether
// the property is set before the sound is named or after.
TEST_F(MiniGameTest, TheEngineSoundsVolumeStopsAt127) {
    WriteArea(Game(1));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // The engine sound looks its name up (it finds nothing here).
    CQelResMan resources;
    // The global is swapped for a local manager, so it has to be put back before this test
    // returns, or it would point at a destroyed object.
    CQelResMan* const saved = g_pQelResMan;
    g_pQelResMan = &resources;
    // 300 and -5 do not fit in a byte. Cut down to eight bits they would play at 44 and 251, so
    // the value has to be limited first, to 127 and 0.
    const struct {
        int32_t volume;
        bool before;
        uint8_t plays;
    } cases[] = {{200, true, 127}, {200, false, 127}, {300, true, 127}, {-5, true, 0}, {90, true, 90}};
    for (const auto& c : cases) {
        // Clearing the name first makes each case name the sound anew, so nothing set for the case
        // before carries over.
        player->SetSoundName(0, CResRef());
        if (c.before)
            player->SetSoundVolume(0, c.volume);
        player->SetSoundName(0, CResRef("mg_engine"));
        if (!c.before)
            player->SetSoundVolume(0, c.volume);
        // A failed ASSERT would return at once and leave the global pointing at the local manager.
        // Breaking out lets the restore below run, and the result is checked after it.
        if (player->m_pEngineSound == nullptr)
            break;
        EXPECT_EQ(player->m_pEngineSound->m_pInternal->m_nVolume, c.plays) << c.volume << " " << c.before;
        // The property keeps the number it was given, 300 or -5 included. Only the playing sound
        // is limited.
        EXPECT_EQ(player->GetSoundVolume(0), c.volume);
    }
    // Noted before the name is cleared, since clearing it may take the sound away.
    const bool made = player->m_pEngineSound != nullptr;
    player->SetSoundName(0, CResRef());
    g_pQelResMan = saved;
    EXPECT_TRUE(made);
}

TEST_F(MiniGameTest, AnEnemyWithoutDieGoesAtTheNextUpdateBeforeAnyObjectUpdates) {
    WriteArea(Game(1, Enemies({[](CResGFF& g, CResStruct& e) {
                       WriteFollower(g, e, {"mg_pod"}, "mg_track");
                       WriteScripts(g, e, {{"OnHeartbeat", "mg_beat"}});
                       CResStruct sounds;
                       g.AddStructToStruct(&sounds, &e, "Sounds", 0);
                       g.WriteFieldCResRef(&sounds, CResRef("mg_crash"), "Death");
                   }})));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniEnemy* enemy = m_pGame->GetEnemy(0);
    // The id outlives the enemy, which the Update below deletes, so the table can still be asked
    // about it.
    const uint32_t id = enemy->GetId();
    m_pGame->Go();
    enemy->AdjustHitPoints(-100);
    EXPECT_TRUE(enemy->IsDying());
    // This model has no "die" animation to wait for, so it goes at once and the enemy leaves the
    // game's list with it.
    EXPECT_EQ(enemy->GetModelCount(), 0);
    EXPECT_EQ(m_pGame->GetEnemyCount(), 0);
    EXPECT_EQ(m_lSounds.size(), 1u);
    EXPECT_EQ(m_lSounds[0].volume, 100);
    EXPECT_EQ(m_lSounds[0].group, 24);
    // The object itself is still in the table, so code running during the hit can go on using it.
    EXPECT_NE(m_cTable.GetMiniGameObject(id, CQVMiniGameObjectArray::KIND_ENEMY), nullptr);
    m_pGame->Update(0.02f);
    EXPECT_EQ(m_cTable.GetMiniGameObject(id, CQVMiniGameObjectArray::KIND_ANY), nullptr);
    // The removal comes before the objects' own updates. In the other order the dead enemy would
    // run its heartbeat script once more.
    EXPECT_TRUE(CallersOf("mg_beat").empty());
}

TEST_F(MiniGameTest, ObstaclesAreHarmlessInTheRaceAndFatalInTheTurretGame) {
    for (uint32_t type : {1u, 2u}) {
        WriteArea(Game(type));
        ASSERT_NE(LoadGame(), nullptr);
        CQVMiniPlayer* player = m_pGame->GetPlayer();
        player->OnHitObstacle(0);
        // The same hit with no script set kills the turret's player and does nothing to the racer.
        EXPECT_EQ(player->IsDying(), type == 2) << type;
        // With a script set only the script runs.
        player->SetScriptName(CQVTrackFollower::SCRIPT_ONHITOBSTACLE, CResRef("mg_bump"));
        player->SetScriptName(CQVTrackFollower::SCRIPT_ONDEATH, CResRef("mg_died"));
        player->OnHitObstacle(0);
        // With 0 the OnDeath script runs in place of the death itself.
        player->OnDeath(0);
        // The recorded calls add up over both rounds, one after the race and two after the turret
        // game, which happens to equal the type.
        EXPECT_EQ(CallersOf("mg_bump").size(), type);
        EXPECT_EQ(CallersOf("mg_died").size(), type);
    }
}

TEST_F(MiniGameTest, TheCameraRidesTheCameraHookOnceThereIsAPlayerWithATrack) {
    m_pGame = new CQVMiniGame(nullptr);
    // The test owns the camera and the game only borrows it, so the game must not delete it.
    std::unique_ptr<COzmObject> camera(OzmObjectOf(QVMGModels().New("mg_rock")));
    m_pGame->SetCamera(nullptr);
    m_pGame->SetCamera(MiniGameModelOf(camera.get()));
    // There is no player yet, so the game just remembers the camera and gives it no behavior.
    EXPECT_EQ(camera->GetBehavior(), nullptr);
    // The race looks for "camerahook" in the player's models; making the
    // player applies the camera already set.
    WriteArea(Game(1));
    m_pGame->LoadFromGff(&m_cAreaFile, [&] {
        // The struct is static because its address is handed out of the lambda and has to stay
        // valid while the game loads from it.
        static CResStruct top;
        m_cAreaFile.GetTopLevelStruct(&top);
        return &top;
    }());
    EXPECT_NE(camera->GetBehavior(), nullptr);
    // Taking the behavior off by hand lets the next steps show that clearing the camera attaches
    // nothing, and that setting it with a player present attaches it at once.
    camera->SetBehavior(nullptr);
    m_pGame->SetCamera(nullptr);
    EXPECT_EQ(camera->GetBehavior(), nullptr);
    m_pGame->SetCamera(MiniGameModelOf(camera.get()));
    EXPECT_NE(camera->GetBehavior(), nullptr);
    EXPECT_EQ(OzmObjectOf(m_pGame->GetCamera()), camera.get());
    // The camera is let go from its hook before the test's end destroys it.
    camera->SetBehavior(nullptr);
}

}  // namespace
}  // namespace minigametest
