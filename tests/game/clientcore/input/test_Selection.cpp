#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "CQVCItem.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "InputWorld.h"

namespace inputtest {
namespace {

class SelectionTest : public InputTest {
protected:
    // The server ids of the twins, as the leader's nearest-object query
    // gives them.
    static CQelArrayList<uint64_t> Ids(std::vector<CQVCObject*> twins) {
        CQelArrayList<uint64_t> ids;
        for (CQVCObject* t : twins)
            ids.Add(t->m_idSelf & ~0x80000000ull);
        return ids;
    }
    void Select(std::vector<CQVCObject*> ahead, std::vector<CQVCObject*> around, float dt) {
        Client()->SelectFromNearest(1, Ids(ahead), Ids(around), dt);
    }
    uint64_t Shown() { return Client()->m_pInGameGui->GetMainInterfaceTarget(); }
};

TEST_F(SelectionTest, ScreenEdgesCountFromTheMarginAndAPadIgnoresTopAndBottom) {
    const struct {
        int x, y, pad, edges;
    } cases[] = {
        {1278, 500, 0, 2}, {1277, 500, 0, 0}, {2, 500, 0, 1},    {3, 500, 0, 0},
        {640, 2, 0, 4},    {640, 1022, 0, 8}, {640, 1021, 0, 0}, {640, 2, 1, 0},
        {640, 1022, 1, 0}, {0, 0, 0, 5},      {0, 0, 1, 1},      {1280, 1024, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " pad " + std::to_string(c.pad));
        EXPECT_EQ(CClientQelAppInternal::ScreenEdges(c.x, c.y, 1280, 1024, c.pad), c.edges);
    }
    // A wide screen widens the margin: 3000 px gives 3.
    EXPECT_EQ(CClientQelAppInternal::ScreenEdges(2997, 10, 3000, 1024, 0), 2);
}

TEST_F(SelectionTest, CyclingWrapsAroundAndDropsVanishedObjects) {
    MakeLeader();
    CQVCCreature* a = NewCreature(1.0f, 0.0f, 0);
    CQVCCreature* b = NewCreature(2.0f, 0.0f, 0);
    CQVCCreature* c = NewCreature(3.0f, 0.0f, 0);
    Select({}, {a, b, c}, 0.1f);
    Client()->SetLastTarget(c->m_idSelf, 0);
    Client()->SelectNearestObject(0, 0);
    EXPECT_EQ(Client()->GetLastTarget(), a->m_idSelf);
    EXPECT_EQ(Shown(), a->m_idSelf);
    Client()->SelectNearestObject(1, 0);
    EXPECT_EQ(Client()->GetLastTarget(), c->m_idSelf);
    // An entry whose object is gone is removed on the way.
    Client()->m_aPassiveSelection[0].m_oidObject = 0x12345;
    Client()->SelectNearestObject(0, 0);
    EXPECT_EQ(Client()->GetLastTarget(), b->m_idSelf);
    EXPECT_EQ(Client()->m_aPassiveSelection.m_nCount, 2);
    // In combat only hostile creatures are cycled.
    CQVCCreature* enemy = NewCreature(4.0f, 0.0f, 1);
    Select({}, {a, enemy, b}, 0.1f);
    Client()->SetLastTarget(enemy->m_idSelf, 0);
    Client()->SelectNearestObject(0, 2);
    EXPECT_EQ(Client()->GetLastTarget(), enemy->m_idSelf);
}

TEST_F(SelectionTest, NearestAheadIsOfferedAndAChosenTargetStays) {
    MakeLeader();
    CQVCCreature* ahead = NewCreature(0.0f, 2.0f, 0);
    CQVCCreature* aside = NewCreature(4.0f, 0.0f, 0);
    Select({ahead}, {aside, ahead}, 0.1f);
    EXPECT_EQ(Client()->GetLastTarget(), ahead->m_idSelf);
    EXPECT_EQ(Shown(), ahead->m_idSelf);
    // The player picks the other one: it stays while it is around.
    Client()->SetLastTarget(aside->m_idSelf, 1);
    Select({ahead}, {aside, ahead}, 0.1f);
    EXPECT_EQ(Client()->GetLastTarget(), aside->m_idSelf);
    EXPECT_EQ(Shown(), aside->m_idSelf);
    // Out of range it goes; nothing around shows nothing.
    Select({ahead}, {ahead}, 0.1f);
    EXPECT_EQ(Client()->GetLastTarget(), ahead->m_idSelf);
    Select({}, {}, 0.1f);
    EXPECT_EQ(Client()->GetLastTarget(), kNone);
    EXPECT_EQ(Shown(), kNone);
}

TEST_F(SelectionTest, NoEnemyAutoPauseWhileOneIsPending) {
    MakeLeader();
    Client()->m_cOptions.SetFeedbackFlag(CClientOptions::AUTOPAUSE_ENEMY_SIGHTED, 1);
    CQVCCreature* enemy = NewCreature(5.0f, 0.0f, 1);
    Client()->m_fPendingAutoPauseCountdown = 1.0f;
    Select({enemy}, {enemy}, 0.1f);
    EXPECT_EQ(Client()->m_bEnemySighted, 0);
    EXPECT_EQ(Client()->m_nPendingAutoPauseReason, CClientQelAppInternal::kNoPendingReason);
    EXPECT_EQ(Client()->m_pInGameGui->m_nTutorialWindowShown, 255);
    // The same sighting once nothing is pending: the auto-pause, and the
    // enemy becomes the target (tutorial 21 is offered too; this world has
    // no tutorial box to show it).
    Client()->m_fPendingAutoPauseCountdown = 0.0f;
    Select({enemy}, {enemy}, 0.1f);
    EXPECT_EQ(Client()->m_bEnemySighted, 1);
    EXPECT_EQ(Client()->GetLastTarget(), enemy->m_idSelf);
    EXPECT_TRUE(Client()->GetAutoPaused() || Client()->m_nPendingAutoPauseReason != 255 ||
                Client()->m_fPendingAutoPauseCountdown > 0.0f);
    // Held for ten seconds after the last sighting.
    Select({}, {}, 0.1f);
    EXPECT_EQ(Client()->m_bEnemySighted, 1);
}

TEST_F(SelectionTest, DeadTargetStaysShownForOneAndAHalfSecondsInCombat) {
    MakeLeader();
    CQVCCreature* dead = NewCreature(3.0f, 0.0f, 1);
    CQVCCreature* other = NewCreature(6.0f, 0.0f, 1);
    dead->GetServerCreature()->m_nCurrentHitPoints = 0;
    Client()->m_bCombatMode = 1;
    Client()->m_bEnemySighted = 1;
    Client()->SetLastTarget(dead->m_idSelf, 0);
    // The dead creature is no longer offered; another enemy is.
    const float steps[] = {0.1f, 0.7f, 0.7f};
    for (float dt : steps) {
        Select({other}, {other}, dt);
        EXPECT_EQ(Shown(), dead->m_idSelf);
        EXPECT_TRUE(Client()->GetTargetChanging());
    }
    Select({other}, {other}, 0.2f);
    EXPECT_EQ(Shown(), other->m_idSelf);
    EXPECT_EQ(Client()->GetLastTarget(), other->m_idSelf);
    EXPECT_EQ(Client()->m_pParty->m_aMembers[0].m_oidLastTarget, other->m_idSelf);
}

TEST_F(SelectionTest, PartyMembersEnterAndLeaveCombatModeByTheirTargets) {
    CQVCCreature* leader = MakeLeader();
    CQVCCreature* enemy = NewCreature(3.0f, 0.0f, 1);
    CQVSCreature* server = leader->GetServerCreature();
    server->m_oidAttemptedAttackTarget = enemy->GetServerCreature()->m_idSelf;
    Client()->UpdateCombatMode();
    EXPECT_EQ(leader->m_nFlags & 1, 1);
    EXPECT_EQ(Client()->GetCombatMode(), 1);
    // The target falls: while the target is changing the player keeps
    // combat mode, afterwards it leaves it.
    enemy->GetServerCreature()->m_nCurrentHitPoints = 0;
    Client()->m_fTargetChangingTimer = 1.0f;
    Client()->UpdateCombatMode();
    EXPECT_EQ(Client()->GetCombatMode(), 1);
    Client()->m_fTargetChangingTimer = 0.0f;
    Client()->UpdateCombatMode();
    EXPECT_EQ(leader->m_nFlags & 1, 0);
    EXPECT_EQ(Client()->GetCombatMode(), 0);
    EXPECT_FLOAT_EQ(Client()->m_fEnemySightedHold, -1.0f);
    // A hostile creature as the party target keeps it.
    CQVCCreature* other = NewCreature(5.0f, 0.0f, 1);
    server->m_oidAttemptedAttackTarget = other->GetServerCreature()->m_idSelf;
    Client()->UpdateCombatMode();
    server->m_oidAttemptedAttackTarget = kNone;
    Client()->m_pParty->m_aMembers[0].m_oidLastTarget = other->m_idSelf;
    Client()->UpdateCombatMode();
    EXPECT_EQ(Client()->GetCombatMode(), 1);
}

// The hit checks skip a listed creature's models, the helmet it wears
// among them; a creature listed twice is listed once.
TEST_F(SelectionTest, TheHitCheckListTakesTheCreaturesHeadItem) {
    CQVCCreature* leader = MakeLeader();
    CQVCItem* helmet = new CQVCItem();
    twintest::RecordingWrapper* helmetWrapper = m_world->Enter(helmet, 0x5100);
    leader->m_cAppearanceInfo.m_oidHeadItem = helmet->m_idSelf;
    Client()->EmptyHitcheckIgnoreList();
    Client()->AddObjectToHitcheckIgnoreList(leader->m_idSelf);
    Client()->AddObjectToHitcheckIgnoreList(leader->m_idSelf);
    EXPECT_EQ(Client()->m_aHitcheckIgnoreList.m_nCount, 1);
    List<COzmObject*> skipped;
    Client()->SetHitcheckIgnoreList(skipped);
    auto listed = [&](const COzmObject* model) {
        for (int i = 0; i < skipped.count; ++i)
            if (skipped[i] == model)
                return true;
        return false;
    };
    EXPECT_TRUE(listed(leader->GetModel(255, 1))) << "the body";
    EXPECT_TRUE(listed(helmetWrapper->m_pModel.get())) << "the helmet the appearance holds";
    Client()->EmptyHitcheckIgnoreList();
}

}  // namespace
}  // namespace inputtest
