/*
 * Drives a loaded client area frame by frame and checks what its weather, lightning, wind, day and
 * night cycle and mini-game do over time. The fixture hands the area a player creature and a fake
 * camera through two service callbacks. A test fills an area body, loads it, then moves the clock
 * with Frame or sets the module's elapsed time by hand. Results are read from the area's fields,
 * from the animations the fake renderer objects recorded, and from renderer globals such as
 * shadowalpha, which lie outside the fixture and are not reset by its own code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AreaWorld.h"
#include "CQVCAmbientSound.h"
#include "CQVCAreaServices.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVCMiniGameModels.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "GffWriter.h"
#include "OzmSceneControl.h"
#include "WinRuntimeExtras.h"

namespace areatest {
namespace {

// The service callbacks are lambdas without captures, so they cannot reach the fixture and read
// these two globals instead.
CQVCCreature* g_pPlayer = nullptr;
COzmObject* g_pCamera = nullptr;

// The shared generator's sequence, drawn beside the area's.
struct Generator {
    explicit Generator(unsigned seed) : state(seed) {}
    // Steps the linear congruential generator of the Windows C runtime. The unsigned state wraps
    // at 32 bits, and bits 16 to 30 give a result from 0 to 32767. Seed 1 turns the state into
    // 2745024, so the first draw is 2745024 >> 16 = 41.
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    unsigned state;
};

class AreaUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        world.WriteLayout("area01", {"room01"});
        world.m_cApp.m_pModule = new CQVCModule();
        module = world.m_cApp.m_pModule;
        player = new CQVCCreature();
        world.Enter(player, 0x300);
        player->m_vPosition = Vector(10.0f, 20.0f, 1.0f);
        g_pPlayer = player;
        g_pCamera = &camera;
        g_cQVCAreaServices.GetPlayerCreature = [] { return g_pPlayer; };
        g_cQVCAreaServices.GetCamera = [] { return g_pCamera; };
    }
    void TearDown() override {
        // The camera is a fixture member and dies with the fixture, so the globals must not keep
        // pointing at it afterwards.
        g_pPlayer = nullptr;
        g_pCamera = nullptr;
    }
    // Returns void because gtest's ASSERT macros can only be used in functions that return
    // nothing.
    void Load(CQVCArea& area, const qeltest::AreaBody& body) {
        ASSERT_EQ(world.Load(area, qeltest::WriteAreaBody(body)), 1);
    }
    // Moves the client world clock on and runs one frame.
    void Frame(CQVCArea& area, unsigned ms) {
        // The clock has to move before Update so that the world time and the frame length passed
        // in seconds agree. A frame of 1500 ms moves the clock on by 1500 and passes 1.5.
        now += ms;
        world.SetTime(10, now);
        area.Update(static_cast<float>(ms) / 1000.0f);
    }
    // Counts the slots that are not null, so a removed emitter has to leave a null behind to drop
    // out of the count.
    int Emitters(const CQVCArea& area) {
        int n = 0;
        for (COzmObject* emitter : area.m_pWeather) {
            n += emitter != nullptr;
        }
        return n;
    }

    AreaWorld world;
    CQVCModule* module = nullptr;
    CQVCCreature* player = nullptr;
    FakeObject camera{"camera", "camera"};
    // World clock in milliseconds. It carries over from one Frame call to the next, so the frames
    // of a test add up.
    unsigned now = 1000;
};

TEST_F(AreaUpdateTest, WeatherTransitionRainAndSnow) {
    qeltest::AreaBody body;
    body.chanceRain = 0;
    body.weatherType = 1;
    body.weatherActive = 1;
    CQVCArea area;
    Load(area, body);
    EXPECT_EQ(area.m_nTargetWeather, 1);
    EXPECT_EQ(area.m_nWeatherTransitionLeft, 6000u);
    // Rain with a chance of 0 makes no emitters, even once it has strength.
    Frame(area, 1500);
    // Two frames of 1500 ms give a strength of 25 and not 50, because the first one leaves the
    // transition time untouched.
    Frame(area, 1500);
    EXPECT_FLOAT_EQ(area.m_fWeatherStrength, 1500.0f / 6000.0f * 100.0f);
    EXPECT_EQ(area.m_nCurrentWeather, 1);
    EXPECT_EQ(Emitters(area), 0);
    // Snow always does; the strength rises as (6000 - left) / 6000 × 100.
    area.StartWeather(2);
    // The strength starts again from 0 for the new weather. The next 1500 ms leave 4500 of the
    // 6000, and (6000 - 4500) / 6000 × 100 = 25.
    Frame(area, 1500);
    EXPECT_FLOAT_EQ(area.m_fWeatherStrength, 0.0f);
    Frame(area, 1500);
    EXPECT_EQ(Emitters(area), 6);
    EXPECT_FLOAT_EQ(area.m_fWeatherStrength, 25.0f);
    auto* emitter = static_cast<FakeObject*>(area.m_pWeather[0]);
    EXPECT_EQ(emitter->m_sModel, "fx_snow");
    EXPECT_EQ(emitter->m_bWeather, 1);
    ASSERT_GE(emitter->m_vPlayed.size(), 3u);
    // The play whose speed follows the strength is the last but one in the record. Strength 25
    // gives speed 25 / 100 = 0.25.
    const Played& scaled = emitter->m_vPlayed[emitter->m_vPlayed.size() - 2];
    EXPECT_EQ(scaled.name, "snow");
    EXPECT_FLOAT_EQ(scaled.speed, 0.25f);
    // Longer than the 4500 ms still left, so the remaining time has to stop at 0 and the strength
    // at 100.
    Frame(area, 5000);
    // The emitters stand around the camera at the player's height + 8.
    EXPECT_FLOAT_EQ(area.m_pWeather[0]->GetPosition().z, 9.0f);
    EXPECT_EQ(area.m_nWeatherTransitionLeft, 0u);
    EXPECT_FLOAT_EQ(area.m_fWeatherStrength, 100.0f);
    // Stopping fades the current weather out, then removes it.
    area.StopWeather(2);
    // As when starting, the first frame leaves the strength alone. The emitters must be gone after
    // another 3100 ms.
    Frame(area, 3000);
    EXPECT_FLOAT_EQ(area.m_fWeatherStrength, 100.0f);
    Frame(area, 3000);
    Frame(area, 100);
    EXPECT_EQ(Emitters(area), 0);
    EXPECT_EQ(area.m_nCurrentWeather, 0);
    area.UnloadArea();
}

// Replays the area's random draws with a Generator of the same seed and compares the strike that
// results. The test therefore fixes the number and order of the draws in Update: one more, one
// fewer or two swapped would shift all the values after them.
TEST_F(AreaUpdateTest, LightningDrawsInOrder) {
    qeltest::AreaBody body;
    body.chanceRain = 50;
    body.chanceLightning = 100;
    body.weatherType = 1;
    body.weatherActive = 1;
    CQVCArea area;
    Load(area, body);
    // Longer than the 6000 ms transition, so the rain is in place and the lightning object exists
    // before the draws are compared.
    Frame(area, 7000);
    ASSERT_NE(area.m_pLightning, nullptr);
    // A known value to begin with, so that the dimming to 0.2 and the return to 0.5 can both be
    // seen.
    shadowalpha = 0.5f;
    // Find a seed whose parity draw makes a strike, predicting every draw.
    for (unsigned seed = 1; seed < 64; ++seed) {
        Generator g(seed);
        // The first draw sets the wait for the next strike, from 5 to 9.999 seconds. With seed 1
        // the draws are 41, 18467 and 6334: the wait is 5.041, 67 is below 100 and so a hit, but
        // 6334 is even, so the loop goes on to the next seed.
        const float interval = 5.0f + static_cast<float>(g.Next() % 5000) / 1000.0f;
        const bool hit = g.Next() % 100 < 100;
        const bool strike = g.Next() % 2 != 0;
        if (!hit || !strike) {
            continue;
        }
        // Initializers in one declaration run from left to right, so the draws are taken as sign
        // of x, size of x, sign of y, size of y. As arguments of a single call their order would
        // not be fixed.
        const int xs = g.Next(), xv = g.Next() % 100, ys = g.Next(), yv = g.Next() % 100;
        // An odd draw means a positive offset. A size of 0 to 99 divided by 10 keeps the strike
        // within 9.9 of the player on each axis.
        const float x = (xs % 2 != 0 ? 1.0f : -1.0f) * static_cast<float>(xv) / 10.0f;
        const float y = (ys % 2 != 0 ? 1.0f : -1.0f) * static_cast<float>(yv) / 10.0f;
        const int flash = g.Next() % 3 + 1;
        // Seeded right before the frame under test, so that its first draw is the one predicted
        // first. Both timers are set to zero so that a strike is due at once, even in a frame of
        // no length.
        srand_wincompatible(seed);
        area.m_fNextLightning = 0.0f;
        area.m_fFlashLeft = 0.0f;
        Frame(area, 0);
        EXPECT_FLOAT_EQ(area.m_fNextLightning, interval);
        auto* lightning = static_cast<FakeObject*>(area.m_pLightning);
        EXPECT_FLOAT_EQ(lightning->GetPosition().x, 10.0f + x);
        EXPECT_FLOAT_EQ(lightning->GetPosition().y, 20.0f + y);
        // The player's height of 1 plus 10.
        EXPECT_FLOAT_EQ(lightning->GetPosition().z, 11.0f);
        ASSERT_FALSE(lightning->m_vPlayed.empty());
        EXPECT_EQ(lightning->m_vPlayed.back().name, "flash0" + std::to_string(flash));
        EXPECT_EQ(lightning->m_vPlayed.back().flags, 0x43);
        EXPECT_FLOAT_EQ(shadowalpha, 0.2f);
        EXPECT_FLOAT_EQ(area.m_fFlashLeft, 0.75f);
        // The flash ends: shadows come back, the object leaves the scene.
        Frame(area, 800);
        EXPECT_FLOAT_EQ(shadowalpha, 0.5f);
        EXPECT_EQ(lightning->GetScene(), nullptr);
        area.UnloadArea();
        // One strike is enough. The FAIL below is reached only if none of the seeds 1 to 63 gives
        // one.
        return;
    }
    FAIL() << "no seed made a strike";
}

TEST_F(AreaUpdateTest, NoLightningWithoutAChance) {
    qeltest::AreaBody body;
    body.chanceRain = 50;
    body.weatherType = 1;
    body.weatherActive = 1;
    CQVCArea area;
    Load(area, body);
    Frame(area, 7000);
    EXPECT_EQ(Emitters(area), 6);
    EXPECT_EQ(area.m_pLightning, nullptr);
    // A wind power of 3 is refused with 0 and the old power stays in force, while 2 is accepted
    // and reaches the renderer's global wind.
    EXPECT_EQ(area.SetWind(3), 0);
    EXPECT_EQ(area.m_nWindPower, 1);
    EXPECT_EQ(area.SetWind(2), 1);
    float strength = 0.0f, rate = 0.0f;
    OzmGetGlobalWindVariation(strength, rate);
    EXPECT_FLOAT_EQ(strength, 150.0f);
    EXPECT_FLOAT_EQ(rate, 5.0f);
    EXPECT_FLOAT_EQ(OzmGetGlobalWind().x, 2.0f / std::sqrt(2.0f));
    area.UnloadArea();
}

// Builds the text the renderer control is expected to hold. The comparison is exact, so the format
// must keep its six decimals and single spaces: 0.5 becomes "0.500000".
std::string Colour(float r, float g, float b) {
    char text[96];
    std::snprintf(text, sizeof(text), "%f %f %f", r, g, b);
    return text;
}

TEST_F(AreaUpdateTest, DawnMovesFromMoonToSun) {
    qeltest::AreaBody body;
    body.moonAmbient = 0;
    body.sunAmbient = 0x00FFFFFF;
    body.moonDiffuse = 0x00000000;
    body.sunDiffuse = 0x00FF0000;  // blue
    body.timeOfDay = 3;
    body.shadowOpacity = 50;
    // The module owns the area it sets the time of day on.
    module->m_pArea = new CQVCArea();
    CQVCArea& area = *module->m_pArea;
    Load(area, body);
    ASSERT_EQ(area.m_bDawn, 1);
    // The times set below are parts of this hour: 75 is a quarter, 150 the middle and 300 the end.
    EXPECT_FLOAT_EQ(module->m_fSecondsPerHour, 300.0f);
    module->m_fTimeOfDayElapsed = 150.0f;
    // A step of zero leaves the progress entirely to the elapsed time set above. At 150 / 300 the
    // colours are halfway from moon to sun and projectionalpha is half of its final 0.05.
    area.UpdateDayNightCycle(0.0f);
    EXPECT_FLOAT_EQ(projectionalpha, 0.025f);
    EXPECT_EQ(OzmGetControlPart("sun gidy_sun_amb color"), Colour(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(OzmGetControlPart("sun gidy_sun_diff color"), Colour(0.0f, 0.0f, 0.5f));
    // The night flag clears at the middle; shadows fade back in from there.
    EXPECT_EQ(area.m_bIsNight, 0);
    EXPECT_EQ(area.m_bFirstHalf, 0);
    EXPECT_FLOAT_EQ(shadowalpha, 0.0f);
    module->m_fTimeOfDayElapsed = 75.0f;
    // The step to the middle has already cleared both flags, so going back to the first quarter
    // means setting them again. There the shadows are halfway from 0.5, the opacity of 50, down to
    // 0, which is 0.25.
    area.m_bFirstHalf = 1;
    area.SetIsNight(1);
    area.UpdateDayNightCycle(0.0f);
    EXPECT_EQ(area.m_bIsNight, 1);
    EXPECT_FLOAT_EQ(shadowalpha, 0.25f);
    module->m_fTimeOfDayElapsed = 300.0f;
    area.UpdateDayNightCycle(0.0f);
    EXPECT_EQ(area.m_bDawn, 0);
    EXPECT_FLOAT_EQ(projectionalpha, 0.05f);
    EXPECT_EQ(OzmGetControlPart("sun gidy_sun_amb color"), Colour(1.0f, 1.0f, 1.0f));
    area.UnloadArea();
}

TEST_F(AreaUpdateTest, HourOfNoLengthEndsTheTransition) {
    qeltest::AreaBody body;
    body.timeOfDay = 4;
    module->m_pArea = new CQVCArea();
    CQVCArea& area = *module->m_pArea;
    // Has to be set before Load, so that the time of day is set up with an hour of zero length.
    // Dividing the elapsed time by that length would give NaN, which would show up in the colour
    // text and in shadowalpha.
    module->m_nMinutesPerHour = 0;
    Load(area, body);
    ASSERT_EQ(area.m_bDusk, 1);
    area.UpdateDayNightCycle(0.0f);
    EXPECT_EQ(area.m_bDusk, 0);
    EXPECT_EQ(area.m_bIsNight, 1);
    EXPECT_EQ(OzmGetControlPart("sun gidy_sun_amb color").find("nan"), std::string::npos);
    EXPECT_FALSE(std::isnan(shadowalpha));
    area.UnloadArea();
}

// Renderer objects for the mini-game's models: named after their model,
// every one with a "modelhook".
class HookedFake : public FakeObject {
public:
    HookedFake(const char* model) : FakeObject(model, "") { m_sParts = {"modelhook"}; }
    const char* GetModelName() override { return m_sModel.c_str(); }
};

TEST_F(AreaUpdateTest, AnAreaWithAMiniGameLoadsItsObjectsAndItsFrameUpdatesThem) {
    qeltest::LytLayout layout;
    layout.rooms = {{"room01", 0.0f, 0.0f, 0.0f}};
    layout.tracks = {{"mg_track", 5.0f, 0.0f, 0.0f}};
    layout.obstacles = {{"mg_rock", 1.0f, 2.0f, 3.0f}};
    world.m_cData.WriteFile("area01.lyt", qeltest::WriteLayout(layout));
    world.m_cData.WriteFile("area01.are", qeltest::WriteGffBytes("ARE ", [](CResGFF& gff, CResStruct& top) {
        CResStruct game;
        gff.AddStructToStruct(&game, &top, "MiniGame", 0);
        gff.WriteFieldDWORD(&game, 1, "Type");
        for (const char* label : {"Player", "Enemies"}) {
            CResStruct follower;
            // Player is a single struct while Enemies is a list, here of one element. Both get the
            // same model and track fields, so one loop body fills either.
            if (label[0] == 'P') {
                gff.AddStructToStruct(&follower, &game, label, 0);
            } else {
                CResList enemies;
                gff.AddList(&enemies, &game, label);
                gff.AddListElement(&follower, &enemies, 0);
            }
            CResList models;
            gff.AddList(&models, &follower, "Models");
            CResStruct model;
            gff.AddListElement(&model, &models, 0);
            gff.WriteFieldCResRef(&model, CResRef("mg_ship"), "Model");
            // Track and obstacle names tie this file to the layout: "mg_track" gives the player
            // its x of 5, and "mg_rock" gives the obstacle its z of 3.
            gff.WriteFieldCResRef(&follower, CResRef("mg_track"), "Track");
        }
        CResList obstacles;
        gff.AddList(&obstacles, &game, "Obstacles");
        CResStruct obstacle;
        gff.AddListElement(&obstacle, &obstacles, 0);
        gff.WriteFieldCResRef(&obstacle, CResRef("mg_rock"), "Name");
        CResStruct scripts;
        gff.AddStructToStruct(&scripts, &obstacle, "Scripts", 0);
        gff.WriteFieldCResRef(&scripts, CResRef("mg_rock_beat"), "OnHeartbeat");
    }));
    // Comes after both files are written and before Load reads them.
    g_pQelResMan->UpdateResourceDirectory("AREACLIENT:");
    InstallMiniGameModels([](const char* model) -> COzmObject* { return new HookedFake(model); });

    CQVCArea area;
    qeltest::AreaBody body;
    body.miniGame = 1;
    Load(area, body);
    CQVMiniGame* game = area.m_pMiniGame;
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetPlayer(), nullptr);
    EXPECT_EQ(game->GetPlayer()->GetTrackPosition().x, 5.0f);
    EXPECT_EQ(game->GetPlayer()->GetModelCount(), 1);
    ASSERT_EQ(game->GetEnemyCount(), 1);
    ASSERT_EQ(game->GetObstacleCount(), 1);
    EXPECT_EQ(game->GetObstacle(0)->GetPosition().z, 3.0f);
    EXPECT_EQ(game->GetObstacle(0)->GetScriptName(CQVMiniGameObject::SCRIPT_ONHEARTBEAT), CResRef("mg_rock_beat"));
    // The objects are in the client application's table.
    EXPECT_EQ(world.m_cApp.m_pMGOArray->GetNumObjects(), 3);
    // The area's frame runs the mini-game's update: an enemy flagged now is
    // gone after the next frame.
    const uint32_t enemy = game->GetEnemy(0)->GetId();
    game->GetEnemy(0)->SetDestroyPending();
    Frame(area, 20);
    EXPECT_EQ(world.m_cApp.m_pMGOArray->GetMiniGameObject(enemy, CQVMiniGameObjectArray::KIND_ANY), nullptr);
    EXPECT_EQ(game->GetEnemyCount(), 0);
    // The console's restart builds the game anew where the obstacle stands.
    OzmObjectOf(game->GetObstacle(0)->GetModel())->SetPosition(Vector(7.0f, 0.0f, 0.0f));
    // The obstacle's x is now 7 from its moved model and not the layout's 1, and the enemy removed
    // above is back. The table still holds 3 objects, so those of the old game have left it. Use
    // the returned game from here on, not the old pointer.
    CQVMiniGame* restarted = area.RestartMiniGame();
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(area.m_pMiniGame, restarted);
    ASSERT_EQ(restarted->GetObstacleCount(), 1);
    EXPECT_EQ(restarted->GetObstacle(0)->GetPosition().x, 7.0f);
    EXPECT_EQ(restarted->GetEnemyCount(), 1);
    EXPECT_EQ(world.m_cApp.m_pMGOArray->GetNumObjects(), 3);
    area.UnloadArea();
    EXPECT_EQ(world.m_cApp.m_pMGOArray->GetNumObjects(), 0);
    InstallMiniGameModels();
}

}  // namespace
}  // namespace areatest
