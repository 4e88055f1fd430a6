/*
 * Treats factions as lists of creatures: joining and leaving, leadership, invitations, averages,
 * searches for the strongest or weakest member, and reputations between creatures. The fixture
 * builds factions 0 to 4 from a table, and its helpers place creatures through AddMember, which
 * keeps the member list and the creature's m_nFactionId in step. An NPC faction stays when it
 * empties, while one made for a single player creature gets an id above 4 and is deleted once it
 * is empty. Member order carries meaning, because ties and iteration go by position. Party
 * messages are recorded by the sandbox, so tests clear that record before the step they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFactionManager.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSPlayer.h"
#include "CQVRules.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

using qeltest::CreatureSandbox;
using qeltest::SandboxRules;

namespace {

// The id that searches return when they find no creature. It is also passed as the viewer when
// nobody in particular is looking.
const uint64_t kNone = 0x7F000000;

// A sandbox whose faction manager holds factions 0..4 (n = 4) from
// "Repute", every cell 100 but faction 1 toward faction 2 (40).
SandboxRules FourFactions() {
    SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable& t = rules.tables["Repute"];
    t.columns = {"LABEL", "F1", "F2", "F3", "F4"};
    t.rowLabels = {"0", "1", "2", "3", "4"};
    // Each row holds a label and the cells F1 to F4. The single 40 stands in row 1, column 2 and
    // is read back as GetNPCFactionReputation(2, 1), column first.
    t.cells = {{"player", "100", "100", "100", "100"},
               {"hostile_1", "100", "40", "100", "100"},
               {"friendly_1", "100", "100", "100", "100"},
               {"neutral", "100", "100", "100", "100"},
               {"other", "100", "100", "100", "100"}};
    return rules;
}

class FactionMembers : public ::testing::Test {
protected:
    FactionMembers() : sandbox(FourFactions()), m(*sandbox.Internal()->m_pFactionManager) {
        g_pRules->m_p2DArrays->Load2DArrays_Repute();
        m.LoadFactions(0);
        m.LoadReputations();
    }

    // A creature in faction `faction` (-1: none).
    CQVSCreature* New(int faction, float x = 0.0f) {
        // With faction -1 the creature exists but is in no member list, which lets Averages build
        // its lists by hand.
        CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), x, 0.0f);
        if (faction >= 0) {
            m.GetFaction(faction)->AddMember(c->m_idSelf, 1);
        }
        return c;
    }
    // A creature a player controls, with the statistics' PC flag.
    CQVSCreature* NewPlayerCreature(int faction) {
        // The creature joins the faction before it is marked as a player's, so it enters as an
        // ordinary creature. The flag on the creature, the PC flag in its statistics and the
        // player object are set together, as the three describe one state.
        CQVSCreature* c = New(faction);
        c->m_bPlayerControlled = 1;
        c->m_pStats->m_bIsPC = 1;
        sandbox.MakePlayer(c->m_idSelf);
        return c;
    }
    // Copies the ids in member order, so a result taken before a change can be compared after it.
    // The faction must exist: GetFaction returns null for a deleted one, and that is not checked
    // here.
    std::vector<uint64_t> Members(int faction) {
        uint64_t* ids = nullptr;
        const int count = m.GetFaction(faction)->GetMemberList(&ids);
        return std::vector<uint64_t>(ids, ids + count);
    }

    CreatureSandbox sandbox;
    // A reference to the manager inside the sandbox. It has to stay declared after sandbox,
    // because members are initialised in the order of their declaration.
    CFactionManager& m;
};

TEST_F(FactionMembers, AddMemberMovesACreatureAndTellsThePlayers) {
    CQVSCreature* pc = NewPlayerCreature(1);
    CQVSCreature* a = New(2);
    std::vector<qeltest::RecordingMessage::PartyList>& sent = sandbox.m_pMessage->m_lPartyLists;
    // Setting up the creatures may already have sent party lists, so the record is emptied before
    // the step under test.
    sent.clear();
    m.GetFaction(1)->AddMember(a->m_idSelf, 0);
    EXPECT_EQ(Members(2), std::vector<uint64_t>{}) << "the creature left its faction";
    EXPECT_EQ(Members(1), (std::vector<uint64_t>{pc->m_idSelf, a->m_idSelf}));
    EXPECT_EQ(a->m_pStats->m_nFactionId, 1);
    ASSERT_EQ(sent.size(), 1u);
    // Minor 3 goes with a creature that joined and minor 4, further down, with one that left. Both
    // lists carry only the creature concerned and not the whole party. The player creature in
    // faction 1 is the one there to be told.
    EXPECT_EQ(sent[0].minor, 3);
    EXPECT_EQ(sent[0].ids, std::vector<uint64_t>{a->m_idSelf});

    sent.clear();
    m.GetFaction(1)->AddMember(a->m_idSelf, 0);
    EXPECT_TRUE(sent.empty()) << "a member again: nothing";
    EXPECT_EQ(Members(1).size(), 2u);

    m.GetFaction(1)->RemoveMember(a->m_idSelf);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].minor, 4);
    EXPECT_EQ(sent[0].ids, std::vector<uint64_t>{a->m_idSelf});
    EXPECT_NE(m.GetFaction(2), nullptr);
    m.GetFaction(1)->RemoveMember(pc->m_idSelf);
    EXPECT_EQ(Members(1), std::vector<uint64_t>{}) << "an NPC faction stays when it empties";
    EXPECT_NE(m.GetFaction(1), nullptr);
}

TEST_F(FactionMembers, PlayerCreatureLeavingGetsItsOwnFactionThatGoesWhenItEmpties) {
    CQVSCreature* pc = NewPlayerCreature(1);
    const int before = m.GetNumFactions();
    // The faction is passed to a static function because the call may delete it once it is empty.
    // Do not use such a pointer afterwards; fetch the faction again by its id.
    CQVSFaction::RemoveMemberAndTidy(m.GetFaction(1), pc->m_idSelf);
    ASSERT_EQ(m.GetNumFactions(), before + 1);
    const int own = pc->m_pStats->m_nFactionId;
    EXPECT_EQ(own, before);
    EXPECT_EQ(Members(own), std::vector<uint64_t>{pc->m_idSelf});
    EXPECT_EQ(m.GetNumNPCFactions(), 4) << "an own faction is no NPC faction";
    // The own faction has id 5, above n = 4, so the pair lies outside the matrix and reads the
    // neutral 50.
    EXPECT_EQ(m.GetNPCFactionReputation(own, 1), 50);

    // Leaving the own faction again makes a new one; the emptied one goes
    // after the call instead of deleting itself in the middle of it.
    CQVSFaction::RemoveMemberAndTidy(m.GetFaction(own), pc->m_idSelf);
    EXPECT_EQ(m.GetFaction(own), nullptr);
    const int second = pc->m_pStats->m_nFactionId;
    EXPECT_EQ(Members(second), std::vector<uint64_t>{pc->m_idSelf});

    // Moving into another faction takes it out without a new own faction.
    m.GetFaction(3)->AddMember(pc->m_idSelf, 0);
    EXPECT_EQ(m.GetFaction(second), nullptr) << "the emptied own faction is deleted";
    // Ids 5 and 6 were handed out and both factions are gone, yet the count stays at 7 because it
    // covers the emptied places. A loop over the ids therefore has to expect null, as the one
    // below does.
    EXPECT_EQ(m.GetNumFactions(), before + 2) << "no faction was made for the move";
    EXPECT_EQ(pc->m_pStats->m_nFactionId, 3);
    for (int id = 0; id < m.GetNumFactions(); ++id) {
        if (m.GetFaction(id) != nullptr && id != 3) {
            EXPECT_FALSE(m.GetFaction(id)->GetCreatureInParty(pc->m_idSelf)) << "faction " << id;
        }
    }
}

TEST_F(FactionMembers, LeaderRemovalAndTransfer) {
    CQVSCreature* a = New(2);
    CQVSCreature* b = New(2);
    CQVSCreature* c = New(2);
    CQVSFaction* f = m.GetFaction(2);
    EXPECT_EQ(f->GetLeader(), kNone) << "all rated 0: no leader";
    a->m_pStats->m_fChallengeRating = 1.0f;
    b->m_pStats->m_fChallengeRating = 3.0f;
    c->m_pStats->m_fChallengeRating = 3.0f;
    EXPECT_EQ(f->GetLeader(), b->m_idSelf) << "ties keep the earlier member";

    // The first id is the creature to remove and the second the one who asks. A request is granted
    // to the member itself or to the leader, who is b at this point.
    EXPECT_EQ(f->AttemptRemove(a->m_idSelf, c->m_idSelf), 0) << "neither the member nor the leader";
    EXPECT_EQ(f->AttemptRemove(a->m_idSelf, b->m_idSelf), 1);
    EXPECT_EQ(f->TransferLeadership(c->m_idSelf, a->m_idSelf), 0);
    // Only the current leader, b, can hand over. The members change from b, c to c, b, and since
    // both are rated 3, standing first is what makes c the leader.
    EXPECT_EQ(f->TransferLeadership(c->m_idSelf, b->m_idSelf), 1);
    EXPECT_EQ(Members(2), (std::vector<uint64_t>{c->m_idSelf, b->m_idSelf}));
    EXPECT_EQ(f->AttemptRemove(c->m_idSelf, c->m_idSelf), 1);
    EXPECT_EQ(f->AttemptRemove(b->m_idSelf, b->m_idSelf), 0) << "the last member is never removed";

    CQVSCreature* pc1 = NewPlayerCreature(0);
    EXPECT_EQ(m.GetFaction(0)->GetLeader(), pc1->m_idSelf) << "outside the NPC factions: the first player creature";
    EXPECT_EQ(m.GetFaction(0)->GetSingletonParty(), 1);
    NewPlayerCreature(0);
    EXPECT_EQ(m.GetFaction(0)->GetSingletonParty(), 0);

    // The creature a left faction 2 above, so it is free to be invited. The invitation is kept on
    // both sides: a remembers who invited it, and pc1 remembers the offer.
    EXPECT_EQ(f->InviteMember(a->m_idSelf, pc1->m_idSelf), 1);
    EXPECT_EQ(a->m_bInvitedToParty, 1);
    EXPECT_EQ(a->m_oidInvitingObject, pc1->m_idSelf);
    EXPECT_TRUE(pc1->GetIsInInvitationsOffered(a->m_idSelf));
    // The first argument is 0 for accepting. The creature joins faction 0, where the inviter is,
    // although the invitation was made through faction 2.
    EXPECT_EQ(a->ReplyToInvitation(0, pc1->m_idSelf), 1) << "accepting joins the inviter's faction";
    EXPECT_EQ(a->m_pStats->m_nFactionId, 0);
}

TEST_F(FactionMembers, Averages) {
    // The rows fit a count of members and not a mean value: 50 and 80 count for 2, 20 counts for
    // 3, and the larger side wins. {20, 20, 80} is two against one and gives 3. An equal split
    // gives 1, and so does an empty list.
    struct Case {
        std::vector<int16_t> goodEvil;
        int expected;
    } cases[] = {
        {{}, 1}, {{80}, 2}, {{80, 20}, 1}, {{80, 50}, 2}, {{20, 20}, 3}, {{50, 50}, 2}, {{20, 20, 80}, 3},
    };
    for (const Case& test : cases) {
        // A faction outside the manager whose member list is filled directly, so the creatures are
        // not told they joined. The test owns it and deletes it after each row.
        CQVSFaction* f = new CQVSFaction(nullptr);
        for (int16_t value : test.goodEvil) {
            CQVSCreature* c = New(-1);
            c->m_pStats->m_nGoodEvil = value;
            f->m_lstMembers.Add(c->m_idSelf);
        }
        EXPECT_EQ(f->GetAverageGoodEvilAlignment(), test.expected) << test.goodEvil.size();
        delete f;
    }

    CQVSCreature* viewer = New(1);
    CQVSCreature* a = New(2);
    CQVSCreature* b = New(2);
    CQVSFaction* f = m.GetFaction(2);
    a->m_pStats->m_nNumMultiClasses = 1;
    a->m_pStats->m_ClassInfo[0].m_nClass = 1;
    a->m_pStats->m_ClassInfo[0].m_nLevel = 4;
    a->m_pStats->m_nExperience = 1000;
    b->m_pStats->m_nNumMultiClasses = 1;
    b->m_pStats->m_ClassInfo[0].m_nClass = 2;
    b->m_pStats->m_ClassInfo[0].m_nLevel = 7;
    b->m_pStats->m_nExperience = 2001;
    f->m_lstMembers.Add(0x7F00FFFF);  // a member that no longer exists
    // The levels 4 and 7 add up to 11, shared among three members including the missing one, which
    // gives 3 in whole numbers. The experience works out as 3001 / 3 = 1000 in the same way.
    EXPECT_EQ(f->GetAverageLevel(), 11 / 3) << "missing members count in the divisor";
    EXPECT_EQ(f->GetAverageXP(), 3001 / 3);
    // The missing member counts as a neutral 50, so the result is 130 / 3 = 43. Leaving it out
    // would have given 40.
    EXPECT_EQ(f->GetAverageReputation(viewer->m_idSelf), (40 + 40 + 50) / 3);
    EXPECT_EQ(f->GetAverageReputation(0x7F00FFFF), 0) << "not a creature";
    EXPECT_EQ(f->GetMostFrequentClass(), 1) << "(1), (2): the first";
    CQVSCreature* c = New(2);
    c->m_pStats->m_nNumMultiClasses = 2;
    c->m_pStats->m_ClassInfo[0].m_nClass = 4;
    c->m_pStats->m_ClassInfo[1].m_nClass = 2;
    // Class 2 now occurs twice, once as b's first class and once as c's second. Second classes
    // therefore count as much as first ones.
    EXPECT_EQ(f->GetMostFrequentClass(), 2);
}

TEST_F(FactionMembers, ExtremesAndIteration) {
    CQVSCreature* viewer = New(1, 5.0f);
    std::vector<CQVSCreature*> c;
    const int levels[] = {5, 2, 9, 2};
    for (int level : levels) {
        // The members stand at x = 1, 2, 3 and 4, so the line of sight function below can tell
        // them apart by position alone.
        CQVSCreature* member = New(2, 1.0f + static_cast<float>(c.size()));
        member->m_pStats->m_nNumMultiClasses = 1;
        member->m_pStats->m_ClassInfo[0].m_nClass = 0;
        member->m_pStats->m_ClassInfo[0].m_nLevel = static_cast<uint8_t>(level);
        c.push_back(member);
    }
    CQVSFaction* f = m.GetFaction(2);
    // kNone as the viewer turns the sight check off even though the flag is 1. Another id that is
    // no creature does not: the search below with 0x7F00FFFF finds nobody.
    EXPECT_EQ(f->GetWeakestMember(kNone, 1), c[1]->m_idSelf) << "ties keep the earlier member";
    EXPECT_EQ(f->GetStrongestMember(kNone, 0), c[2]->m_idSelf);
    // The strongest member cannot see the viewer.
    const uint64_t hidden = c[2]->m_idSelf;
    // Blocks sight only when the line starts at c[2], the member with level 9. The strongest of
    // those left is c[0] with level 5.
    sandbox.Area()->m_fnLineOfSight = [&](const Vector& from, const Vector&, Vector*, uint64_t*) {
        return from.x == c[2]->m_vPosition.x ? 0 : 1;
    };
    EXPECT_NE(f->GetStrongestMember(viewer->m_idSelf, 1), hidden);
    EXPECT_EQ(f->GetStrongestMember(viewer->m_idSelf, 1), c[0]->m_idSelf);
    EXPECT_EQ(f->GetStrongestMember(0x7F00FFFF, 1), kNone) << "a viewer that is no creature sees nothing";
    sandbox.Area()->m_fnLineOfSight = nullptr;
    EXPECT_EQ(f->GetWorstAC(kNone, 0), c[0]->m_idSelf) << "equal armour classes keep the first";
    EXPECT_EQ(f->GetBestAC(kNone, 0), c[0]->m_idSelf);
    // Faction 4 has no members, so there is nothing to choose from.
    EXPECT_EQ(m.GetFaction(4)->GetWeakestMember(kNone, 0), kNone);

    for (size_t i = 0; i < c.size(); ++i) {
        // Members 1 and 3 become player creatures, so a search for players has to step over 0 and
        // 2.
        c[i]->m_pStats->m_bIsPC = i == 1 || i == 3 ? 1 : 0;
    }
    // The first argument is where the search starts, and a match stores the position after it in
    // m_nNextMember. Starting at 0 finds member 1 and stores 2, and starting at 2 finds member 3
    // and stores 4. Passing m_nNextMember back in walks through the list. A miss leaves the
    // position as it was.
    EXPECT_EQ(f->GetFactionMember(0, 1), c[1]->m_idSelf);
    EXPECT_EQ(f->m_nNextMember, 2);
    EXPECT_EQ(f->GetFactionMember(f->m_nNextMember, 1), c[3]->m_idSelf);
    EXPECT_EQ(f->GetFactionMember(f->m_nNextMember, 1), kNone);
    EXPECT_EQ(f->m_nNextMember, 4);
    EXPECT_EQ(f->GetFactionMember(3, 0), kNone) << "no match: the position stays";
    EXPECT_EQ(f->m_nNextMember, 4);
    EXPECT_EQ(f->GetFactionMember(-1, 0), kNone);
}

TEST_F(FactionMembers, CreatureReputationsAndObjectRules) {
    CQVSCreature* a = New(1);
    CQVSCreature* b = New(2);
    EXPECT_EQ(a->GetCreatureReputation(b->m_idSelf, 2), 40);
    EXPECT_EQ(m.GetReputation(a->m_idSelf, b->m_idSelf), 40) << "the object rules through the manager";
    EXPECT_EQ(m.GetReputation(b->m_idSelf, a->m_idSelf), 100);
    // A change by a creature of faction 1 is written to row 1, column 2: 40 - 35 = 5, which counts
    // as hostile. The opposite direction has a cell of its own, which held 100 above.
    a->AdjustReputation(2, -35);
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 5);
    EXPECT_TRUE(CFactionManager::IsHostileReputation(m.GetReputation(a->m_idSelf, b->m_idSelf)));
    a->AdjustReputation(1, -35);  // its own faction
    a->AdjustReputation(0, -35);  // no NPC faction
    EXPECT_EQ(m.GetNPCFactionReputation(1, 1), 100);
    // The cell of faction 1 toward faction 2 is now 5. The party flag makes the lookup use row 0,
    // column 2 instead, which is still the table's 100.
    a->m_bPartyMember = 1;
    EXPECT_EQ(a->GetCreatureReputation(b->m_idSelf, 2), 100) << "party members read row 0";
    b->m_bPartyMember = 1;
    EXPECT_EQ(a->GetCreatureReputation(b->m_idSelf, 2), 100);
    EXPECT_EQ(a->GetFaction(), m.GetFaction(1));
}

}  // namespace
