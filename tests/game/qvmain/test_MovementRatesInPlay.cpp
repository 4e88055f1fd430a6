// The player's pace in the running demo game: the character that character
// generation made walks and runs a straight line of the first room at the
// rates of its creature-speed row, and the client hears the rates in the
// units its animation scaling works in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CQVCCreature.h"
#include "CQVPlayerControl.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

// The demo's creature-speed row of the player (row 0), metres a second.
constexpr float kPlayerWalk = 2.0f;
constexpr float kPlayerRun = 4.0f;

class MovementRatesInPlay : public NewGame {
protected:
    CQVSCreature* Player() {
        CQVCCreature* client = m_client->GetPlayerCreature();
        return client != nullptr ? client->GetServerCreature() : nullptr;
    }

    // Moves the player from its place to the point, walking or running,
    // and returns the highest speed held over a quarter of a second of
    // real time (the game's clock is the real one), in metres a second.
    float TopSpeedTo(const Vector& goal, int run) {
        CQVSCreature* player = Player();
        EXPECT_NE(player, nullptr);
        if (player == nullptr) {
            return 0.0f;
        }
        // A walk still under way ends where it is.
        player->ClearAllActions(0);
        player->AddMoveToPointAction(-1, goal, player->GetAreaId(), CGameObject::INVALID_OBJECT_ID, run, 0.0f,
                                     0.0f);
        struct Sample {
            double seconds;
            Vector at;
        };
        std::vector<Sample> samples;
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 150; ++frame) {
            usleep(10000);
            Frame();
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
            samples.push_back({since.count(), player->m_vPosition});
            const Vector left = goal - player->m_vPosition;
            if (left.x * left.x + left.y * left.y < 0.01f && since.count() > 0.5) {
                break;
            }
        }
        float top = 0.0f;
        for (size_t i = 0; i < samples.size(); ++i) {
            for (size_t j = i + 1; j < samples.size(); ++j) {
                const double span = samples[j].seconds - samples[i].seconds;
                if (span < 0.25) {
                    continue;
                }
                const Vector d = samples[j].at - samples[i].at;
                top = std::max(top, static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y) / span));
                break;
            }
        }
        return top;
    }
};

TEST_F(MovementRatesInPlay, ThePlayerHasItsRowsRatesAndTheClientHearsThemInMillimetres) {
    EnterDemoArea();
    CQVSCreature* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_pStats->m_nMovementRate, 0);
    EXPECT_FLOAT_EQ(player->GetWalkRate(), 1000.0f * kPlayerWalk);
    EXPECT_FLOAT_EQ(player->GetRunRate(), 1000.0f * kPlayerRun);
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    CQVCCreature* client = m_client->GetPlayerCreature();
    EXPECT_FLOAT_EQ(client->m_fWalkRate, player->GetWalkRate());
    EXPECT_FLOAT_EQ(client->m_fRunRate, player->GetRunRate());
}

TEST_F(MovementRatesInPlay, ThePlayerWalksAndRunsAtItsRowsRates) {
    EnterDemoArea();
    CQVSCreature* player = Player();
    ASSERT_NE(player, nullptr);
    // From the entry (5, 5) along y = 4, clear of the room's objects.
    const Vector west(2.5f, 4.0f, 0.0f);
    const Vector east(9.0f, 4.0f, 0.0f);
    TopSpeedTo(west, 1);
    const float walk = TopSpeedTo(east, 0);
    const float run = TopSpeedTo(west, 1);
    std::printf("player's top speed: walking %.2f m/s, running %.2f m/s\n", walk, run);
    EXPECT_NEAR(walk, kPlayerWalk, 0.15f * kPlayerWalk);
    EXPECT_NEAR(run, kPlayerRun, 0.15f * kPlayerRun);
}

// The movement keys: held, the player runs at its row's run rate (the looks'
// top drive speed); with the walk key, half of it, its walk rate.
TEST_F(MovementRatesInPlay, TheMovementKeysRunAndWalkAtTheRowsRates) {
    EnterDemoArea();
    CQVPlayerControlCamRelative* control = m_client->m_pcInternal->m_pPlayerControl;
    ASSERT_NE(control, nullptr);
    struct Case {
        int walking;
        float speed;
    } cases[] = {{0, kPlayerRun}, {1, kPlayerWalk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walking ? "walking" : "running");
        control->ResetDriveAcceleration();
        control->SetPlayerWalking(c.walking);
        control->UpDown(1.0f);
        control->LeftRight(0.0f);
        // Two seconds of the key held, in steps of 20 ms (the drive's speed
        // is its own, whether or not a wall stops the step).
        for (int step = 0; step < 100; ++step) {
            control->Control(0.02f);
        }
        EXPECT_NEAR(control->GetCurSpeed(), c.speed, 0.02f * c.speed);
    }
    control->UpDown(0.0f);
}

}  // namespace
}  // namespace newgame
