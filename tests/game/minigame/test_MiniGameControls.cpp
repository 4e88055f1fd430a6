// The player's controls: the lateral integration of the input, the tunnel,
// the race's steering and bank animations, the turret's angles and the
// speed steps along the track.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "COzmBehavior.h"
#include "CQVCMiniGameModels.h"
#include "COzmObject.h"
#include "CQVMiniPlayer.h"
#include "MiniGameWorld.h"

namespace minigametest {
namespace {

// Sixty of these frames make one second of play.
const float kFrame = 1.0f / 60.0f;

// Serves the game's struct and the player's struct alike, since both are filled through the same
// signature. The fields are copied into the lambda, which outlives the argument.
Fill Floats(const std::vector<std::pair<const char*, float>>& fields) {
    return [=](CResGFF& gff, CResStruct& s) {
        for (const auto& [name, value] : fields)
            gff.WriteFieldFLOAT(&s, value, name);
    };
}

TEST_F(MiniGameTest, LateralSpeedApproachesMovementPerSecondAndDecaysWithItsTimeConstant) {
    // The tunnel is 1000 units wide to each side, so a second of movement at 6 units per second
    // cannot reach a wall and disturb the speeds measured here.
    WriteArea(Game(1, Floats({{"LateralAccel", 60.0f}, {"MovementPerSec", 6.0f}}),
                   Floats({{"TunnelXPos", 1000.0f}, {"TunnelXNeg", -1000.0f}})));
    ASSERT_NE(LoadGame(), nullptr);
    float fastest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        m_pGame->UpdateAxis(Vector(1.0f, 0.0f, 0.0f), kFrame);
        m_pGame->Control(kFrame);
        fastest = std::fmax(fastest, m_pGame->m_aPhysics[1].m_vVelocity.x);
    }
    // The highest speed of all sixty frames is checked, not just the last, so an overshoot that
    // settles back would still fail.
    EXPECT_LE(fastest, 6.0f);
    EXPECT_NEAR(m_pGame->m_aPhysics[1].m_vVelocity.x, 6.0f, 1e-3f);
    // Released (the first frame still eases out of the held input), one
    // time constant m / k = 0.1 s leaves 1 / e of it.
    m_pGame->UpdateAxis(Vector(0.0f, 0.0f, 0.0f), kFrame);
    m_pGame->Control(kFrame);
    const float released = m_pGame->m_aPhysics[1].m_vVelocity.x;
    // Six frames are 6 / 60 = 0.1 s, the time constant that 6 / 60 of the two area fields gives.
    // The sample was taken after the first released frame, so the decay from there is a clean
    // factor of about 0.37.
    for (int i = 0; i < 6; ++i) {
        m_pGame->UpdateAxis(Vector(0.0f, 0.0f, 0.0f), kFrame);
        m_pGame->Control(kFrame);
    }
    EXPECT_NEAR(m_pGame->m_aPhysics[1].m_vVelocity.x, released * std::exp(-1.0f), 0.01f);
    // The race ignores vertical input.
    m_pGame->UpdateAxis(Vector(0.0f, 0.0f, 1.0f), kFrame);
    m_pGame->Control(kFrame);
    EXPECT_EQ(m_pGame->m_aPhysics[1].m_vPosition.z, 0.0f);
    EXPECT_EQ(m_pGame->m_aPhysics[1].m_vVelocity.z, 0.0f);
    EXPECT_EQ(m_pGame->GetPlayer()->m_vOffset.z, 0.0f);
}

// A top speed of 0 is the case where a division by it would give NaN. The offset is tested part by
// part with isnan, as one bad value would spread through later frames.
TEST_F(MiniGameTest, NoMovementPerSecondLeavesTheLateralMotionAloneWithoutNaN) {
    WriteArea(Game(1, Floats({{"LateralAccel", 60.0f}, {"MovementPerSec", 0.0f}})));
    ASSERT_NE(LoadGame(), nullptr);
    for (int i = 0; i < 10; ++i) {
        m_pGame->UpdateAxis(Vector(1.0f, 0.0f, 0.0f), kFrame);
        m_pGame->Control(kFrame);
    }
    const Vector offset = m_pGame->GetPlayer()->m_vOffset;
    EXPECT_EQ(m_pGame->m_aPhysics[1].m_vVelocity.x, 0.0f);
    EXPECT_FALSE(std::isnan(offset.x) || std::isnan(offset.y) || std::isnan(offset.z));
}

TEST_F(MiniGameTest, TheTunnelStopsTheOffsetAndTheRaceCutsItsSidewaysSpeed) {
    // The tunnel limits count from the start offset, so the positive wall stands at 0.5 + 1.0 =
    // 1.5.
    WriteArea(Game(1, Floats({{"MovementPerSec", 6.0f}}),
                   Floats({{"TunnelXPos", 1.0f}, {"TunnelXNeg", -1.0f}, {"Start_Offset_X", 0.5f}})));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    EXPECT_EQ(player->m_vOffset.x, 0.5f) << "a player not moving stands at its start offset";
    for (int i = 0; i < 60; ++i) {
        m_pGame->UpdateAxis(Vector(1.0f, 0.0f, 0.0f), kFrame);
        m_pGame->Control(kFrame);
        // Checked in each frame, because the offset may not pass the wall even for one frame
        // before being pulled back.
        ASSERT_LE(player->m_vOffset.x, 1.5f);
    }
    EXPECT_EQ(player->m_vOffset.x, 1.5f) << "start offset plus the positive limit";
    EXPECT_LT(m_pGame->m_aPhysics[1].m_vVelocity.x, 1.0f) << "cut at the wall, not sticking to it";
    // The race's vehicle slides by a translation of its attach behaviour.
    COzmBehavior* glue = OzmObjectOf(player->GetModel(0))->GetBehavior(-1);
    ASSERT_NE(glue, nullptr);
    // The type has to be confirmed before the static_cast below, which checks nothing itself.
    ASSERT_EQ(glue->GetType(), OZM_BEHAVIOR_ATTACH_TRANSLATE);
    EXPECT_EQ(static_cast<COzmBehaviorAttachTranslate*>(glue)->m_vTranslation.x, 1.5f);
}

TEST_F(MiniGameTest, TurretAnglesWrapOnceAroundTheCircle) {
    WriteArea(Game(2, nullptr, [](CResGFF& gff, CResStruct& p) {
        gff.WriteFieldVector(&p, Vector(1.0f, 1.0f, 1.0f), "TunnelInfinite");
    }));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // One turn is added or taken off where needed: 365 - 360 = 5 and -10 + 360 = 350, while 359.5
    // is in range and stays.
    player->SetOffset(Vector(365.0f, -10.0f, 359.5f));
    EXPECT_EQ(player->m_vOffset, Vector(5.0f, 350.0f, 359.5f));
    // The turret's stick turns yaw (offset z) with x and pitch (x) with y.
    m_pGame->UpdateJoystick(1.0f, 0.0f, kFrame);
    // Only the stick's x is pushed, so z has to change while x stays exactly 0.
    EXPECT_NE(m_pGame->m_aPhysics[1].m_vPosition.z, 0.0f);
    EXPECT_EQ(m_pGame->m_aPhysics[1].m_vPosition.x, 0.0f);
}

TEST_F(MiniGameTest, ReleasedSteeringSnapsToABankStepAndDecays) {
    WriteArea(Game(1, nullptr, nullptr, {"mg_racer"}));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    struct Case {
        float released;
        float snapped;
        int step;
        const char* animation;
    };
    // Each row gives the value at release, the value it snaps to, and the step and animation that
    // follow. The animations exist in "mg_racer", which is why this test rides that model.
    const Case cases[] = {{0.17f, 0.175f, 6, "BankR_06"}, {0.23f, 0.235f, 8, "BankR_08"}, {-0.1f, -0.105f, -4, "BankL_04"}};
    for (const Case& c : cases) {
        m_pGame->SetSteering(c.released);
        // Clearing the flag makes the next Control snap the value again; left set from the row
        // before, the new value would be taken as already snapped.
        m_pGame->m_bSteeringSettled = 0;
        m_pGame->Control(0.001f);
        // Control snaps and then decays by its dt of 0.001 towards 0, so 0.175 reads 0.174 and
        // -0.105 reads -0.104. copysign picks the direction.
        EXPECT_NEAR(m_pGame->GetSteering(), c.snapped - std::copysign(0.001f, c.snapped), 1e-6f) << c.released;
        EXPECT_EQ(player->m_nBankStep, c.step) << c.released;
        bool found = false;
        RunOf(OzmObjectOf(player->GetModel(0)), c.animation, &found);
        EXPECT_TRUE(found) << c.animation;
    }
    // Decaying by dt per second down to 0, with the steps following.
    m_pGame->SetSteering(0.175f);
    // Twenty steps of 0.01 add up to 0.2, more than the 0.175 to lose, so the value has to stop at
    // 0 and not swing to the other side.
    for (int i = 0; i < 20; ++i)
        m_pGame->Control(0.01f);
    EXPECT_EQ(m_pGame->GetSteering(), 0.0f);
    EXPECT_EQ(player->m_nBankStep, 0);
}

TEST_F(MiniGameTest, EveryBankStepBoundaryPicksItsStepAndAnimation) {
    WriteArea(Game(1, nullptr, nullptr, {"mg_racer"}));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // The lower bound of a step belongs to it: 0.25 gives 10 but 0.2499 gives 9, and 0.021 gives 1
    // but 0.0209 gives 0. Negative values mirror this, and values above 0.25 stay at 10.
    const struct {
        float steering;
        int step;
    } table[] = {{0.25f, 10},  {0.2499f, 9}, {0.24f, 9},  {0.23f, 8},   {0.2f, 7},     {0.17f, 6},
                 {0.135f, 5},  {0.1f, 4},    {0.071f, 3}, {0.042f, 2},  {0.021f, 1},   {0.0209f, 0},
                 {-0.071f, -3}, {-0.25f, -10}, {0.3f, 10}};
    // With the steering marked as settled, Control does not snap the values, so the table tests
    // the bounds themselves.
    m_pGame->m_bSteeringSettled = 1;
    for (const auto& row : table) {
        m_pGame->SetSteering(row.steering);
        // A dt of 0 means no decay, and the step is picked from exactly the value set.
        m_pGame->Control(0.0f);
        EXPECT_EQ(player->m_nBankStep, row.step) << row.steering;
    }
    bool found = false;
    // The last row, 0.3, left the racer at step 10.
    RunOf(OzmObjectOf(player->GetModel(0)), "BankR_10", &found);
    EXPECT_TRUE(found);
    m_pGame->SetSteering(-0.071f);
    m_pGame->Control(0.0f);
    AnimRunView run = RunOf(OzmObjectOf(player->GetModel(0)), "BankL_03", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(run.flags & 16, 16) << "keeps the elapsed time";
    // Held input grows the steering up to the limit, which holds at 0.255.
    m_pGame->SetSteering(0.0f);
    // Sets the held input directly, without UpdateAxis, so only the steering's growth is at work.
    m_pGame->m_vLastInput = Vector(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 40; ++i)
        m_pGame->Control(0.01f);
    EXPECT_EQ(m_pGame->GetSteering(), 0.255f);
}

TEST_F(MiniGameTest, BackAtTheStartTheRaceNeitherSteersNorBanks) {
    WriteArea(Game(1, Floats({{"MovementPerSec", 6.0f}}),
                   Floats({{"TunnelXPos", 5.0f}, {"TunnelXNeg", -5.0f}})));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // Moves the player off the centre first; otherwise the reset below would have nothing to undo.
    for (int i = 0; i < 10; ++i) {
        m_pGame->UpdateAxis(Vector(1.0f, 0.0f, 0.0f), kFrame);
        m_pGame->Control(kFrame);
    }
    ASSERT_NE(player->m_vOffset.x, 0.0f);
    m_pGame->SetCurPos(Vector(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(player->m_vOffset, Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pGame->m_aPhysics[1].m_vVelocity.x, 0.0f);
    EXPECT_EQ(m_pGame->m_fLateralAccel, 0.0f);
    // Taken after the reset, so the loop below shows that the same input as before changes neither
    // offset nor step now that the lateral acceleration is 0.
    const int step = player->m_nBankStep;
    for (int i = 0; i < 10; ++i) {
        m_pGame->UpdateAxis(Vector(1.0f, 0.0f, 0.0f), kFrame);
        m_pGame->Control(kFrame);
    }
    EXPECT_EQ(player->m_vOffset.x, 0.0f);
    EXPECT_EQ(player->m_nBankStep, step);
}

TEST_F(MiniGameTest, AccelerationSecondsSetTheSpeedStepAndAHitSkipsOne) {
    WriteArea(Game(1, nullptr,
                   Floats({{"Minimum_Speed", 50.0f}, {"Maximum_Speed", 150.0f}, {"Accel_Secs", 2.0f}})));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // The range is spread over the seconds: (150 - 50) / 2 = 50 per second. Half a second from 100
    // therefore gives 125.
    EXPECT_EQ(player->m_fAccelerationPerSecond, 50.0f);
    player->SetSpeed(100.0f);
    m_pGame->Control(0.5f);
    EXPECT_EQ(player->GetSpeed(), 125.0f);
    // The mark lasts for one Control. The next two add 25 each, which from 125 would give 175
    // without the maximum.
    player->m_bHitThisStep = 1;
    m_pGame->Control(0.5f);
    EXPECT_EQ(player->GetSpeed(), 125.0f) << "a bump that hurt skips the step";
    m_pGame->Control(0.5f);
    m_pGame->Control(0.5f);
    EXPECT_EQ(player->GetSpeed(), 150.0f) << "stops at the maximum";
    // Other readings of "Accel_Secs": 0 takes the whole range at once, a
    // negative value (the default) gives -1.
    const struct {
        float seconds;
        float expected;
    } table[] = {{0.0f, 100.0f}, {4.0f, 25.0f}, {-1.0f, -1.0f}};
    for (const auto& row : table) {
        // Loading again deletes the earlier game, so the player pointer from above must not be
        // used from here on; the loop asks the new game for its player.
        WriteArea(Game(1, nullptr,
                       Floats({{"Minimum_Speed", 50.0f}, {"Maximum_Speed", 150.0f}, {"Accel_Secs", row.seconds}})));
        ASSERT_NE(LoadGame(), nullptr);
        EXPECT_EQ(m_pGame->GetPlayer()->m_fAccelerationPerSecond, row.expected) << row.seconds;
    }
}

}  // namespace
}  // namespace minigametest
