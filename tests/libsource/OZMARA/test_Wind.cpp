// The scene's wind: the noise fields, point sources, deviations and the
// main-scene entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "COzmScene.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "Part.h"
#include "Scene.h"
#include "SceneModelBuilder.h"
#include "WinRuntimeExtras.h"
#include "WindManager.h"

namespace {

// Pi / 180, to turn degrees into the radians the manager works in.
constexpr float kDegrees = 0.017453292f;

// The heading about the vertical axis in radians; z plays no part.
float Angle(const Vector& v) {
    return std::atan2(v.y, v.x);
}

}  // namespace

TEST(Wind, NoWindAndNoSourcesIsStill) {
    WindManager wind;
    wind.SetMaximumDeviation(90 * kDegrees, 90 * kDegrees);
    // The last point lies far beyond the int range, so finding its noise cell must not rely on a
    // plain conversion to int.
    for (const Vector& at : {Vector(0, 0, 0), Vector(3.7f, -12.2f, 1), Vector(1e12f, -1e12f, 0)}) {
        EXPECT_EQ(wind.GetGlobalWind(at, 1.0f), Vector());
        EXPECT_EQ(wind.GetGlobalWindNoPoint(at, 1.0f), Vector());
    }
}

TEST(Wind, NoiseFieldsHoldBlockSums) {
    srand_wincompatible(7);
    WindManager::NoiseField field;
    WindManager::fillNoiseField(field);
    // Started at the opposite ends, so that values from the field pull both towards the real
    // minimum and maximum.
    float low = 1.0f, high = 0.0f;
    for (auto& row : field)
        for (float v : row) {
            low = std::fmin(low, v);
            high = std::fmax(high, v);
        }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 0.963f + 1e-6f);
    // The same seed fills the same field; the 2 x 2 blocks step together.
    srand_wincompatible(7);
    WindManager::NoiseField again;
    WindManager::fillNoiseField(again);
    // Compares bit for bit. The fields are local arrays, not pointers, so sizeof covers the whole
    // of one.
    EXPECT_EQ(0, std::memcmp(field, again, sizeof field));
}

TEST(Wind, CellsRepeatEveryFourUnits) {
    WindManager wind;
    wind.SetGlobalWind(Vector(1, 0, 0));
    // Moves the blend to 0.7 / 2 = 0.35, so that both noise fields contribute to the values
    // compared.
    wind.updateTimer(0.7f);
    // |trunc(x)| 1 and 5 share a cell, as do -1.5 and 1.2 (|trunc| 1).
    EXPECT_EQ(wind.GetGlobalWind(Vector(1.2f, 2, 0), 1), wind.GetGlobalWind(Vector(5.9f, 2, 0), 1));
    EXPECT_EQ(wind.GetGlobalWind(Vector(-1.5f, 2, 0), 1), wind.GetGlobalWind(Vector(1.2f, 2, 0), 1));
    // Far beyond the int range the cell wraps the same way.
    EXPECT_EQ(wind.GetGlobalWind(Vector(4e9f, 0, 0), 1), wind.GetGlobalWind(Vector(0, 0, 0), 1));
    const Vector at(2, 3, 0);
    // One unit spans four entries of the 16-entry field, so x = 2 and y = 3 land on [8][12]. The
    // field then repeats after 16 / 4 = 4 units.
    const float noise = wind.m_fBlend * wind.m_pNextField[8][12] + (1 - wind.m_fBlend) * wind.m_pCurrentField[8][12];
    EXPECT_FLOAT_EQ(wind.GetGlobalWind(at, 2.0f).x, 2.0f * noise);
}

TEST(Wind, PointSourcePushesAwayFadingToItsRadius) {
    WindManager wind;
    // Radius 2, one second to live, strength 3.
    wind.AddPointSourceWind(Vector(0, 0, 0), 2.0f, 1.0f, 3.0f);
    // At exactly the radius the push has already faded to nothing. The next point is only off in
    // z, which shows that height counts towards the distance.
    EXPECT_EQ(wind.GetGlobalWind(Vector(2, 0, 0), 1), Vector());
    EXPECT_EQ(wind.GetGlobalWind(Vector(0, 0, 2.5f), 1), Vector());
    const Vector half = wind.GetGlobalWind(Vector(1, 0, 0), 1);
    // Halfway out, half the strength is left: 3 * (1 - 1 / 2) = 1.5.
    EXPECT_FLOAT_EQ(half.x, 3.0f * 0.5f);
    EXPECT_FLOAT_EQ(half.y, 0.0f);
    EXPECT_EQ(wind.GetGlobalPointWind(Vector(-1, 0, 0), 0.0f), Vector(-1.5f, 0, 0));
    // The global part alone ignores the source.
    EXPECT_EQ(wind.GetGlobalWindNoPoint(Vector(1, 0, 0), 1), Vector());
}

TEST(Wind, SourcesLiveUntilTheirTimeDropsBelowZero) {
    WindManager wind;
    wind.AddPointSourceWind(Vector(0, 0, 0), 2.0f, 0.5f, 1.0f);
    wind.AddPointSourceWind(Vector(5, 0, 0), 2.0f, 2.0f, 1.0f);
    wind.updateTimer(0.5f);
    ASSERT_EQ(wind.m_pPointSources.count, 2);
    // 0.5 - 0.5 is exactly 0, and a source at zero is still kept; only a negative time removes it.
    EXPECT_EQ(wind.m_pPointSources[0].m_fTimeLeft, 0.0f);
    wind.updateTimer(0.01f);
    ASSERT_EQ(wind.m_pPointSources.count, 1);
    // The survivor moves down to index 0, so an index into the list doesn't hold across
    // updateTimer.
    EXPECT_EQ(wind.m_pPointSources[0].m_vPosition, Vector(5, 0, 0));
}

TEST(Wind, FieldsSwapAfterThePeriod) {
    WindManager wind;
    // Remembered by address: a swap exchanges the two pointers, which comparing noise values could
    // not show as plainly.
    float(*first)[16] = wind.m_pCurrentField;
    float(*second)[16] = wind.m_pNextField;
    wind.updateTimer(1.0f);
    EXPECT_FLOAT_EQ(wind.m_fBlend, 0.5f);
    wind.updateTimer(1.0f);  // exactly the period: no swap yet
    EXPECT_EQ(wind.m_pCurrentField, first);
    wind.updateTimer(0.5f);
    EXPECT_EQ(wind.m_pCurrentField, second);
    EXPECT_EQ(wind.m_pNextField, first);
    // The timer reached 2.5 against a period of 2, yet the blend starts again from 0: the extra
    // half second is dropped, not carried over.
    EXPECT_EQ(wind.m_fBlend, 0.0f);
    wind.SetGlobalWind(Vector(2, 0, 0));
    wind.updateTimer(0.25f);
    // The step is the wind times the time passed: 2 * 0.25 = 0.5.
    EXPECT_EQ(wind.m_vWindStep, Vector(0.5f, 0, 0));
}

TEST(Wind, SmallDeviationsNeverTurnAndLargeOnesTurnInSteps) {
    WindManager wind;
    wind.SetGlobalWind(Vector(1, 0, 0));
    // 20 degrees is less than one 22.5 degree step, so the wind may not turn at all, whatever the
    // noise.
    wind.SetMaximumDeviation(20 * kDegrees, 20 * kDegrees);
    // 40 steps of 0.37 s make 14.8 s, long enough to pass several field swaps.
    for (int step = 0; step < 40; ++step) {
        wind.updateTimer(0.37f);
        for (float x = -8; x <= 8; x += 1.5f) {
            const Vector v = wind.GetGlobalWind(Vector(x, x * 0.7f, 0), 1);
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
        }
    }
    // About the vertical only, in multiples of 22.5 degrees.
    wind.SetMaximumDeviation(90 * kDegrees, 0);
    // Without this flag the loop would also pass for a wind that never turns, since zero is a
    // whole number of steps too.
    bool turned = false;
    for (int step = 0; step < 40; ++step) {
        wind.updateTimer(0.37f);
        for (float x = 0; x < 16; x += 1) {
            const Vector v = wind.GetGlobalWind(Vector(x, 3 * x, 0), 1);
            EXPECT_NEAR(v.z, 0.0f, 1e-6f);
            const float steps = Angle(v) / (22.5f * kDegrees);
            // A turn of 45 degrees gives steps = 2; anything between two steps would leave a
            // fraction here.
            EXPECT_NEAR(steps, std::round(steps), 1e-3f);
            turned = turned || std::fabs(Angle(v)) > 0.1f;
        }
    }
    EXPECT_TRUE(turned);
}

TEST(Wind, WindyEmittersAreListedOnce) {
    WindManager wind;
    FountainEmitter emitter(nullptr);
    wind.RegisterWindyEmitter(&emitter);
    wind.RegisterWindyEmitter(&emitter);
    EXPECT_EQ(wind.m_pWindyEmitters.count, 1);
    wind.SetGlobalWind(Vector(1, 1, 0));
    // One removal empties the list because the second registration added nothing. It comes while
    // the emitter is still alive.
    wind.DeregisterWindyEmitter(&emitter);
    EXPECT_EQ(wind.m_pWindyEmitters.count, 0);
}

TEST(Wind, SafePointersClearWithTheManager) {
    SafePointer<WindManager> pointer;
    {
        WindManager wind;
        pointer.Set(&wind);
        EXPECT_EQ(pointer.Get(), &wind);
    }
    // The inner block has ended the manager's life, and the pointer must have been cleared by that
    // rather than left dangling.
    EXPECT_EQ(pointer.Get(), nullptr);
}

TEST(Wind, MainSceneTakesTheGlobalWind) {
    const Vector before = OzmGetGlobalWind();
    // With no scene to take them, the setters report false and the wind read beforehand stays as
    // it was.
    EXPECT_FALSE(OzmSetGlobalWind(Vector(3, 0, 0)));
    EXPECT_FALSE(OzmSetGlobalWindVariation(10, 10));
    EXPECT_EQ(OzmGetGlobalWind(), before);
    {
        Scene scene("scene");
        EXPECT_TRUE(OzmSetGlobalWind(Vector(3, 0, 0)));
        EXPECT_EQ(scene.m_pWindManager->m_vGlobalWind, Vector(3, 0, 0));
        // Until now the first scene took the global wind. Once this one exists the setters reach
        // it instead, and the first keeps its (3, 0, 0).
        Scene main("mainscene");
        // The scene answers the wind queries of its objects.
        main.AddPointSourceWind(Vector(0, 0, 0), 2, 1, 1);
        EXPECT_EQ(main.m_pWindManager->m_pPointSources.count, 1);
        // Strength 1 at distance 0.5 of radius 2: 1 - 0.5 / 2 = 0.75.
        EXPECT_EQ(main.GetWindVector(Vector(0.5f, 0, 0), 0).x, 0.75f);
        EXPECT_TRUE(OzmSetGlobalWind(Vector(0, 4, 0)));
        EXPECT_TRUE(OzmSetGlobalWindVariation(90, 45));
        EXPECT_EQ(main.m_pWindManager->m_vGlobalWind, Vector(0, 4, 0));
        EXPECT_EQ(scene.m_pWindManager->m_vGlobalWind, Vector(3, 0, 0));
        // The variation is given in degrees and stored in radians.
        EXPECT_FLOAT_EQ(main.m_pWindManager->m_fMaxDeviation1, 90 * kDegrees);
        EXPECT_FLOAT_EQ(main.m_pWindManager->m_fMaxDeviation2, 45 * kDegrees);
        OzmSetGlobalWind(before);
        OzmSetGlobalWindVariation(0, 0);
    }
}

// An object that blows wind (a creature with it on) pushes for as long as
// it moved since its last step, at most a second; its first step, where it
// appears, is no move (from the origin or anywhere else).
TEST(Wind, AWindyObjectPushesForTheDistanceItMoved) {
    // Builds the model only if it isn't registered yet, so a repeated run in the same process
    // doesn't build it twice.
    if (FindModel("windmodel") == nullptr) {
        scenetest::ModelBuilder b("windmodel");
        b.Dummy("root");
    }
    Scene scene("windy");
    Gob* gob = NewCOzmObject("windmodel", "walker", nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    gob->SetScene(&scene);
    gob->SetWind(true, 2.5f, 0.0f, 0.0f);
    // The rows depend on their order, as each distance counts from the row before: 50 to 50.5
    // gives 0.5 s, and 50.5 to 53.5 is 3 units, cut to 1 s.
    const struct {
        const char* name;
        Vector position;
        float seconds;
    } steps[] = {
        {"appearing far from the origin", Vector(50, 40, 0), 0.0f},
        {"standing", Vector(50, 40, 0), 0.0f},
        {"half a unit on", Vector(50.5f, 40, 0), 0.5f},
        {"three units on", Vector(53.5f, 40, 0), 1.0f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        WindManager& wind = *scene.m_pWindManager;
        // Empties the list so that entry 0 is the source added by this step.
        wind.m_pPointSources.count = 0;
        ++scene.m_nAnimationStamp;
        gob->SetPosition(step.position);
        gob->Animate(0.05f);
        // A source is added even when the object stood still; it just has no time to live.
        ASSERT_EQ(wind.m_pPointSources.count, 1);
        EXPECT_FLOAT_EQ(wind.m_pPointSources[0].m_fTimeLeft, step.seconds);
        EXPECT_EQ(wind.m_pPointSources[0].m_vPosition, step.position);
    }
    delete gob;
}
