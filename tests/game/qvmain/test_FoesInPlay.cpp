// The demo's foes in the running game, unpaused: a foe the player comes up
// to strikes the player, fights back when attacked, and a fight lost brings
// the death display. (Without event scripts of their own the foes stood
// still beside the player and were beaten without a blow.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "CGuiInGame.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "NewGameFixture.h"

namespace {

class FoesInPlay : public newgame::NewGame {
protected:
    CQVSCreature* Raider() {
        CGameObject* object = ServerObject("demo_raider");
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    // The raider put a step from the player, on the room's side.
    void RaiderBesideThePlayer() {
        CQVSCreature* raider = Raider();
        ASSERT_NE(raider, nullptr);
        Vector at = Player()->m_vPosition;
        at.y += 1.2f;
        raider->SetPosition(at, 1, 1, 0);
    }
    // Frames, 25 ms apart, until done() holds or the seconds went by.
    template <class F>
    bool RealTimeUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 40) && !done(); ++i) {
            usleep(25000);
            Frame();
        }
        return done();
    }
};

// The raider strikes the player who stands beside him, unprovoked.
TEST_F(FoesInPlay, AFoeStrikesThePlayerBesideHim) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(RaiderBesideThePlayer());
    CQVSCreature* player = Player();
    const int before = player->m_nCurrentHitPoints;
    EXPECT_TRUE(RealTimeUntil([&] { return player->m_nCurrentHitPoints < before; }, 40.0))
        << "the raider never struck: " << player->m_nCurrentHitPoints << " of " << before;
}

// The player's three queued attacks on the raider, unpaused, run while
// the raider strikes back (he is made sturdy until he has), then to the
// fight's end: the raider falls and the player's queue empties.
TEST_F(FoesInPlay, AFightGoesBothWaysToItsEnd) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(RaiderBesideThePlayer());
    CQVSCreature* player = Player();
    CQVSCreature* raider = Raider();
    player->m_nCurrentHitPoints = 200;
    raider->m_nCurrentHitPoints = 200;
    const uint64_t raiderId = raider->m_idSelf;
    for (int attack = 0; attack < 3; ++attack)
        player->AddAttackActions(raiderId, 0, 1, 0, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
    EXPECT_TRUE(RealTimeUntil([&] { return raider->m_nCurrentHitPoints < 200; }, 20.0)) << "the player hits";
    EXPECT_TRUE(RealTimeUntil([&] { return player->m_nCurrentHitPoints < 200; }, 40.0)) << "the raider strikes back";
    raider->m_nCurrentHitPoints = std::min<int>(raider->m_nCurrentHitPoints, 1);
    auto over = [&] {
        CGameObject* object = Server()->GetGameObject(raiderId);
        CQVSCreature* foe = object != nullptr ? object->AsQVSCreature() : nullptr;
        return (foe == nullptr || foe->GetDead()) && player->m_lQueuedActions.GetHeadPos() == nullptr;
    };
    EXPECT_TRUE(RealTimeUntil(over, 30.0)) << "the raider falls and the player's attacks end";
}

// A fight the player loses ends on the death display.
TEST_F(FoesInPlay, AFightLostShowsTheDeathDisplay) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(RaiderBesideThePlayer());
    Player()->m_nCurrentHitPoints = 1;
    EXPECT_TRUE(RealTimeUntil([&] { return m_client->GetInGameGui()->m_pDeathDisplay != nullptr; }, 60.0))
        << "the player at " << Player()->m_nCurrentHitPoints << " hit points";
    EXPECT_LE(Player()->m_nCurrentHitPoints, 0);
}

}  // namespace
