// Feedback to the party: who receives what, and the faction's call to arms.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CQVCCMessageData.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CreatureSandbox;

// Being "the party" here means sharing this faction number. It must differ from 1 and -1, which
// the tests below use for an enemy and for a creature without a faction.
const int32_t kFaction = 7;

// Each test places creatures in a fresh sandbox, calls a broadcast on one of them and then reads
// m_pMessage->m_lSent, where the sandbox records what would have gone out to players.
class CreatureFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.reset(new CreatureSandbox(qeltest::DefaultCreatureRules(), 12)); }
    void TearDown() override {
        // The override is static and outlives the sandbox, so a 0 or 50 left by one test would
        // change who is hostile in the next.
        CQVSObjectActionHandlers::s_nOverrideReputation = -1;
        sandbox.reset();
    }

    // Everyone starts in kFaction; a test that wants an outsider overwrites m_nFactionId
    // afterwards. A null area means the sandbox's main one.
    CQVSCreature* Creature(float x, float y = 0.0f, CQVSArea* area = nullptr) {
        CQVSCreature* c = sandbox->NewCreature(area != nullptr ? area : sandbox->Area(), x, y);
        c->m_pStats->m_nFactionId = kFaction;
        return c;
    }
    // Calls that drop the returned id still matter: without a player a creature could not show up
    // as a wrong receiver.
    uint32_t PlayerOf(CQVSCreature* c) { return sandbox->MakePlayer(c->m_idSelf)->m_nPlayerID; }

    // Order and duplicates are kept, so comparing with a one-element vector also proves that
    // nobody was sent the same message twice.
    std::vector<uint32_t> Receivers(int minor) const {
        std::vector<uint32_t> ids;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            if (sent.kind == "cc" && sent.minor == minor) {
                ids.push_back(sent.playerId);
            }
        }
        return ids;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
};

TEST_F(CreatureFeedbackTest, PartyReachIsThirtyMetresInTheSameArea) {
    CQVSCreature* hurt = Creature(5.0f, 5.0f);
    const uint32_t near = PlayerOf(Creature(5.0f + 30.0f, 5.0f));  // squared distance 900
    PlayerOf(Creature(5.0f + 31.0f, 5.0f));  // 961
    // About a metre from the hurt creature, so only the faction can keep this one out.
    CQVSCreature* stranger = Creature(6.0f, 5.0f);
    stranger->m_pStats->m_nFactionId = kFaction + 1;
    PlayerOf(stranger);
    // Same coordinates as the hurt creature, distance 0, so only the area can keep this one out.
    PlayerOf(Creature(5.0f, 5.0f, sandbox->NewArea("other")));

    // The test keeps ownership: one payload serves all the broadcasts to the party, so none of
    // them may free it. SendFeedbackMessage and BroadcastSkillData, tested further down, take
    // theirs over.
    std::unique_ptr<CQVCCMessageData> data(new CQVCCMessageData());
    hurt->BroadcastDamageDataToParty(data.get(), 1);
    hurt->BroadcastDamageDataToParty(data.get(), 0);
    hurt->BroadcastDeathDataToParty(data.get());
    hurt->BroadcastAttackBreakdown(nullptr, data.get());
    EXPECT_EQ(Receivers(2), std::vector<uint32_t>{near});
    EXPECT_EQ(Receivers(3), std::vector<uint32_t>{near});
    EXPECT_EQ(Receivers(4), std::vector<uint32_t>{near});
    EXPECT_EQ(Receivers(20), std::vector<uint32_t>{near});

    // A creature without a faction reaches nobody.
    sandbox->m_pMessage->m_lSent.clear();
    hurt->m_pStats->m_nFactionId = -1;
    hurt->BroadcastDeathDataToParty(data.get());
    EXPECT_TRUE(sandbox->m_pMessage->m_lSent.empty());
}

TEST_F(CreatureFeedbackTest, StealthDetectionReachesTheWholeArea) {
    CQVSCreature* spotter = Creature(1.0f);
    // 94 m from the spotter, more than three times the party's reach of 30 m.
    const uint32_t far = PlayerOf(Creature(95.0f));
    PlayerOf(Creature(1.0f, 0.0f, sandbox->NewArea("other")));
    std::unique_ptr<CQVCCMessageData> data(new CQVCCMessageData());
    spotter->BroadcastStealthDetectionData(data.get());
    EXPECT_EQ(Receivers(16), std::vector<uint32_t>{far});
}

TEST_F(CreatureFeedbackTest, OwnFeedbackGoesToTheSteeringPlayerAndFreesThePayload) {
    CQVSCreature* npc = Creature(1.0f);
    CQVSCreature* pc = Creature(2.0f);
    const uint32_t player = PlayerOf(pc);
    // Nobody steers the creature: the payloads are still freed (the
    // sanitizer build checks for leaks).
    npc->SendFeedbackMessage(12, new CQVCCMessageData());
    // A null payload is accepted, with or without a player to receive the message.
    npc->SendFeedbackMessage(13, nullptr);
    npc->BroadcastSkillData(new CQVCCMessageData());
    npc->DisplayFloatyDataToSelf(4);
    EXPECT_TRUE(sandbox->m_pMessage->m_lSent.empty());

    pc->SendFeedbackMessage(12, nullptr);
    pc->DisplayFloatyDataToSelf(4);
    pc->BroadcastSkillData(new CQVCCMessageData());
    // The messages are expected in call order. The floaty text arrives as feedback 93; the 4
    // passed in is not the feedback id.
    ASSERT_EQ(sandbox->m_pMessage->m_lSent.size(), 3u);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[0].feedbackId, 12);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[1].feedbackId, 93);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[1].objectId, pc->m_idSelf);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[2].minor, 9);
    for (const auto& sent : sandbox->m_pMessage->m_lSent) {
        EXPECT_EQ(sent.playerId, player);
    }

    // The GUI timing bar only for a player character.
    sandbox->m_pMessage->m_lSent.clear();
    // A player steers this creature throughout, yet with the flag at 0 the first start sends
    // nothing. The two messages counted below are therefore the second start (1) and the stop (0).
    pc->m_pStats->m_bIsPC = 0;
    pc->StartGuiTimingBar(3000, 1);
    pc->m_pStats->m_bIsPC = 1;
    pc->StartGuiTimingBar(3000, 1);
    pc->StopGuiTimingBar();
    ASSERT_EQ(sandbox->m_pMessage->m_lSent.size(), 2u);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[0].minor, 1);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[1].minor, 0);
}

TEST_F(CreatureFeedbackTest, CombatStateSpreadsToTheFactionUnlessPlot) {
    CQVSObjectActionHandlers::s_nOverrideReputation = 0;  // everyone hostile to everyone
    CQVSCreature* attacker = Creature(50.0f);
    attacker->m_pStats->m_nFactionId = 1;
    CQVSCreature* victim = Creature(1.0f);
    CQVSCreature* friendNear = Creature(8.0f);
    // The range belongs to the member who might join and is measured to the victim: this friend is
    // 7 m from it and within its 10 m, while the other is 29 m away. The attacker is farther than
    // 10 m from both.
    friendNear->m_fSpotRange = 10.0f;
    CQVSCreature* friendFar = Creature(30.0f);
    friendFar->m_fSpotRange = 10.0f;
    attacker->m_oidAttackTarget = victim->m_idSelf;

    // The plot flag stops only the spreading; the victim itself still enters combat.
    victim->m_bPlotObject = 1;
    victim->BroadcastCombatStateToParty(attacker);
    EXPECT_EQ(victim->m_bCombatState, 1);
    EXPECT_EQ(victim->m_nCombatKind, 1) << "the attacker's target";
    EXPECT_EQ(friendNear->m_bCombatState, 0) << "a plot creature does not rally its faction";

    victim->m_bPlotObject = 0;
    victim->BroadcastCombatStateToParty(attacker);
    EXPECT_EQ(friendNear->m_bCombatState, 1);
    EXPECT_EQ(friendNear->m_nCombatKind, 2);
    EXPECT_EQ(friendFar->m_bCombatState, 0) << "beyond the member's spot distance";

    // Set on the victim, this flag lifts the spot range limit, so the friend 29 m away joins as
    // well.
    victim->m_bForceAlwaysUpdate = 1;
    victim->BroadcastCombatStateToParty(attacker);
    EXPECT_EQ(friendFar->m_bCombatState, 1);

    // Friendly toward the attacker: nobody joins.
    CQVSObjectActionHandlers::s_nOverrideReputation = 50;
    // A newcomer is needed because the others already have their combat state set. It stands 1 m
    // from the victim, so only the reputation of 50 can hold it back.
    CQVSCreature* calm = Creature(2.0f);
    calm->m_fSpotRange = 10.0f;
    victim->BroadcastCombatStateToParty(attacker);
    EXPECT_EQ(calm->m_bCombatState, 0);
}

// The creature that spreads the combat state is a creature of its own
// faction: hostile to the other, it gets excited with its friends.
TEST_F(CreatureFeedbackTest, TheCreatureThatSpreadsCombatIsExcitedWithItsFaction) {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.excitedDuration.columns = {"DURATION"};
    rules.excitedDuration.rowLabels = {"0", "1"};
    rules.excitedDuration.cells = {{"0"}, {"6000"}};
    // Destroys the sandbox from SetUp first; reset(new ...) alone would construct the second while
    // the first still lived.
    sandbox.reset();
    sandbox.reset(new CreatureSandbox(rules, 12));
    CQVSObjectActionHandlers::s_nOverrideReputation = 0;
    CQVSCreature* enemy = Creature(5.0f);
    enemy->m_pStats->m_nFactionId = 1;
    CQVSCreature* fighter = Creature(1.0f);
    CQVSCreature* friendNear = Creature(3.0f);
    friendNear->m_fSpotRange = 10.0f;
    fighter->BroadcastCombatStateToParty(enemy);
    // 6000 stands only in row "1" of the table above, so the timers also show which row was read.
    EXPECT_EQ(friendNear->m_nExcitedStateTimer, 6000u);
    EXPECT_EQ(fighter->m_nExcitedStateTimer, 6000u) << "the fighter counts among its faction";
}

TEST_F(CreatureFeedbackTest, VoiceLinesReachPlayersWithinThirtyMetres) {
    CQVSCreature* speaker = Creature(1.0f);
    // Exactly 30 m from the speaker at x 1, so the limit is inclusive; the next player, at 31 m,
    // hears nothing.
    const uint32_t near = PlayerOf(Creature(31.0f));
    PlayerOf(Creature(32.0f));
    speaker->BroadcastVoiceChat(4);
    ASSERT_EQ(sandbox->m_pMessage->m_lSent.size(), 1u);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[0].kind, "voice");
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[0].playerId, near);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[0].minor, 4);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[0].objectId, speaker->m_idSelf);
}

// A battle cry's voice line is r mod 5 + 1 for one draw r of the game's
// shared generator, so a seeded game shouts the same lines.
TEST_F(CreatureFeedbackTest, BattleCryLinesComeFromTheSharedGenerator) {
    // A listener in reach is needed, or the cries would leave no voice lines to compare.
    CQVSCreature* own = Creature(1.0f);
    sandbox->MakePlayer(own->m_idSelf)->m_nPlayerID = 0;
    CQVSCreature* shouter = Creature(2.0f);
    srand_wincompatible(77);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) {
        // A draw of 13, for example, gives 13 % 5 + 1 = 4; the lines run from 1 to 5.
        expected.push_back(rand_wincompatible() % 5 + 1);
    }
    // Rewinds the generator so that the cries see the same draws. A cry that drew twice would
    // shift every line after it.
    srand_wincompatible(77);
    for (int i = 0; i < 20; ++i) {
        shouter->BroadcastBattleCry();
    }
    std::vector<int> lines;
    for (const auto& sent : sandbox->m_pMessage->m_lSent) {
        if (sent.kind == "voice") {
            lines.push_back(sent.minor);
        }
    }
    EXPECT_EQ(lines, expected);
}

}  // namespace
