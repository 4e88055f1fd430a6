/*
 * Checks how a trigger colours its outline, offers an area transition to the player, deletes
 * itself after its closing animation and, as a mine, fills an action menu and sends the chosen
 * action. The fixture replaces two global services with stubs that read s_trapType and s_psi, so a
 * test steers the menu by writing those before it asks for actions. A helper enters triggers into
 * the world and a shared area, and the fixture takes them out again. Menus are compared by action
 * id, and sent messages byte for byte with ones built by the same message class.
 */
#include <gtest/gtest.h>

#include "CGuiInGame.h"
#include "CQVCTrigger.h"
#include "PartTrigger.h"
#include "WorldObjectWorld.h"

namespace worldobjecttest {
namespace {

// These live at file level because the services are plain function pointers, and a lambda can
// become one only if it captures nothing. SetUp resets s_psi but not s_trapType, so a test that
// depends on the trap type sets it itself.
CQVCServerPsiState s_psi;
int s_trapType = -1;

class TriggerTest : public WorldObjectTest {
protected:
    TriggerTest() {
        g_cQVCWorldObjectServices.GetTrapType = [](CQVSObject*) { return s_trapType; };
        g_cQVCWorldObjectServices.GetPsiState = [](CQVSObject*, CQVCServerPsiState* out) {
            *out = s_psi;
            return 1;
        };
    }
    ~TriggerTest() override {
        // The area is a member of this fixture and is destroyed before the base class and its
        // world, so the triggers must let go of it here. Leaving the render list comes first, as
        // that list belongs to the area the next line clears.
        for (CQVCTrigger* trigger : m_vInArea) {
            trigger->RemoveFromRenderList();
            trigger->m_pArea = nullptr;
        }
    }
    // A square outline from (x0, y0) to (x1, y1).
    CQVCTrigger* Trigger(uint64_t serverId, float x0, float y0, float x1, float y1) {
        CQVCTrigger* trigger = new CQVCTrigger();
        m_pWrapper = Enter(trigger, serverId);
        // The corners run round the square in order, so consecutive points are its edges.
        trigger->m_aPoints = {Vector(x0, y0, 0.05f), Vector(x1, y0, 0.05f), Vector(x1, y1, 0.05f),
                              Vector(x0, y1, 0.05f)};
        trigger->m_pArea = &m_cArea;
        m_vInArea.push_back(trigger);
        return trigger;
    }
    twintest::RecordingArea m_cArea;
    PartWrapper* m_pWrapper = nullptr;
    std::vector<CQVCTrigger*> m_vInArea;
};

TEST_F(TriggerTest, OutlineColoursAndStrengthsFollowKindAndDisplay) {
    struct Case {
        const char* name;
        int transition;
        int displayed;
        int special;  // -1: the plain colour update
        float r, g, b, strength;
    };
    // Transitions are blue in both modes. Other triggers are 0.3, 1, 1 in the plain update and
    // yellow in the special one. Hidden means a strength of 0, but turning the special display on
    // overrides that: "special transition" is not displayed and still gets 0.25. Turning it off
    // keeps yellow and falls back on m_bDisplayed for the strength.
    const Case cases[] = {
        {"transition shown", 1, 1, -1, 0.0f, 0.0f, 1.0f, 0.25f},
        {"transition hidden", 1, 0, -1, 0.0f, 0.0f, 1.0f, 0.0f},
        {"other shown", 0, 1, -1, 0.3f, 1.0f, 1.0f, 0.25f},
        {"other hidden", 0, 0, -1, 0.3f, 1.0f, 1.0f, 0.0f},
        {"special transition", 1, 0, 1, 0.0f, 0.0f, 1.0f, 0.25f},
        {"special other", 0, 0, 1, 1.0f, 1.0f, 0.0f, 0.35f},
        {"special off, hidden", 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f},
        {"special off, displayed", 0, 1, 0, 1.0f, 1.0f, 0.0f, 0.35f},
    };
    uint64_t id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVCTrigger* trigger = Trigger(++id, 0.0f, 0.0f, 1.0f, 1.0f);
        trigger->m_bAreaTransition = c.transition;
        trigger->m_fHighlightHeight = 0.5f;
        trigger->AddToRenderList(c.transition ? 2 : 1);
        trigger->m_bDisplayed = c.displayed;
        if (c.special < 0) {
            trigger->UpdateTriggerColor();
        } else {
            trigger->SpecialDisplayTrigger(c.special);
        }
        PartTrigger* outline = trigger->m_pOutline;
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->m_pVertices.count, 4);
        EXPECT_FLOAT_EQ(outline->m_vHighlightColour.x, c.r);
        EXPECT_FLOAT_EQ(outline->m_vHighlightColour.y, c.g);
        EXPECT_FLOAT_EQ(outline->m_vHighlightColour.z, c.b);
        EXPECT_FLOAT_EQ(outline->m_fHighlightAlpha, c.strength);
        // Holds for the hidden cases too: an outline is hidden by its strength of 0, not by
        // clearing this flag.
        EXPECT_TRUE(outline->m_bHighlighted);
        EXPECT_FLOAT_EQ(outline->m_fHighlightHeight, 0.5f);
    }
    // A mine has no outline colour.
    CQVCTrigger* mine = Trigger(++id, 0.0f, 0.0f, 1.0f, 1.0f);
    mine->m_bTrap = 1;
    mine->SpecialDisplayTrigger(1);
    mine->UpdateTriggerColor();
    EXPECT_EQ(mine->m_pOutline, nullptr);
}

TEST_F(TriggerTest, RenderListKeepsOneIdAndOneOutline) {
    CQVCTrigger* trigger = Trigger(80, 0.0f, 0.0f, 2.0f, 2.0f);
    trigger->AddToRenderList(1);
    trigger->AddToRenderList(1);
    EXPECT_EQ(m_cArea.m_aShownTriggers, (std::vector<uint64_t>{trigger->m_idSelf}));
    trigger->RemoveFromRenderList();
    EXPECT_TRUE(m_cArea.m_aShownTriggers.empty());
    EXPECT_NE(trigger->m_pOutline, nullptr) << "the outline's memory stays until the trigger goes";
}

TEST_F(TriggerTest, ATriggerWithoutPointsIsNeitherPlacedDrawnNorOffered) {
    Player(Vector(0.0f, 0.0f, 0.0f));
    CQVCTrigger* trigger = Trigger(81, 0.0f, 0.0f, 0.0f, 0.0f);
    trigger->m_aPoints.clear();
    trigger->m_vPosition = Vector(4.0f, 5.0f, 6.0f);
    // Made a transition so that the missing offer below can come only from the missing points, not
    // from the kind of trigger.
    trigger->m_bAreaTransition = 1;
    trigger->UpdatePosition();
    EXPECT_EQ(trigger->m_vPosition, Vector(4.0f, 5.0f, 6.0f));
    trigger->AddToRenderList(2);
    trigger->SpecialDisplayTrigger(1);
    EXPECT_EQ(trigger->m_pOutline, nullptr);
    Vector hit;
    // The segment starts at the origin and runs 8 units along y; with no edges there is nothing
    // for it to cross.
    EXPECT_EQ(trigger->LineSegmentIntersectTrigger(Vector(0, 0, 0), Vector(0, 8, 0), &hit), 0);
    trigger->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_world.m_cApp.m_pInGameGui->GetAreaTransition(), CGameObjectArray::INVALIDOBJID);
    Vector screen;
    EXPECT_EQ(trigger->GetCenter(screen), 0);
}

TEST_F(TriggerTest, TransitionOffersTheFirstCrossingAndTheNearerWins) {
    Player(Vector(0.0f, 0.0f, 0.0f));
    CGuiInGame* gui = m_world.m_cApp.m_pInGameGui;
    gui->ClearAreaTransition();
    // From the player at the origin the near edges lie at y = 6, 3, 9 and 1. The closest one,
    // plain, is not a transition and so must not win.
    CQVCTrigger* far = Trigger(90, -2.0f, 6.0f, 2.0f, 7.0f);
    CQVCTrigger* near = Trigger(91, -2.0f, 3.0f, 2.0f, 4.0f);
    CQVCTrigger* beyond = Trigger(92, -2.0f, 9.0f, 2.0f, 10.0f);
    CQVCTrigger* plain = Trigger(93, -2.0f, 1.0f, 2.0f, 2.0f);
    for (CQVCTrigger* t : {far, near, beyond}) {
        t->m_bAreaTransition = 1;
    }
    far->UpdateAreaTransitionDisplay();
    EXPECT_EQ(gui->GetAreaTransition(), far->m_idSelf);
    // The outline spans y = 6 to 7, so its centre would give 6.5.
    EXPECT_FLOAT_EQ(gui->GetAreaTranstionPosition().y, 6.0f) << "the crossing, not the trigger's centre";
    near->UpdateAreaTransitionDisplay();
    EXPECT_EQ(gui->GetAreaTransition(), near->m_idSelf);
    // Asked again, the farther triggers must not take the offer back: 6 and 9 both lose to the 3
    // already held, so the order of updates does not matter.
    far->UpdateAreaTransitionDisplay();
    beyond->UpdateAreaTransitionDisplay();
    plain->UpdateAreaTransitionDisplay();
    EXPECT_EQ(gui->GetAreaTransition(), near->m_idSelf);
    // A scene or walkmesh obstacle keeps a transition from offering itself.
    gui->ClearAreaTransition();
    g_cQVCWorldObjectServices.NoNonWalkPolys = [](CQVCArea*, const Vector&, const Vector&, float, float) { return 0; };
    near->UpdateAreaTransitionDisplay();
    EXPECT_EQ(gui->GetAreaTransition(), CGameObjectArray::INVALIDOBJID);
}

TEST_F(TriggerTest, ClosingAnimationEndsInDeletionHalfASecondLater) {
    // Entered directly and not through the helper, because this trigger is deleted during the test
    // and the fixture's destructor would otherwise use a dead pointer.
    CQVCTrigger* trigger = new CQVCTrigger();
    twintest::RecordingWrapper* wrapper = m_world.Enter(trigger, 95);
    const uint64_t id = trigger->m_idSelf;
    wrapper->m_mRows[10000] = twintest::kLoopingRow;
    wrapper->m_mRows[348] = twintest::kFireForgetRow;
    wrapper->m_mLengths[348] = 1000.0f;
    trigger->m_nCurrentAnimation = 10000;
    trigger->AddFireForgetAnimation(348, nullptr, 0);
    ASSERT_EQ(trigger->GetFireForgetEntry(0).m_nDuration, 1000u);
    // The first update starts animation 348 at 1100 ms. At 2200 it has run 1100 ms, more than its
    // 1000, so it counts as finished and the deletion delay begins.
    m_world.SetTime(10, 1100);
    trigger->AIUpdate();
    ASSERT_EQ(wrapper->m_vPlayed.size(), 1u);
    EXPECT_EQ(wrapper->m_vPlayed[0].animation, 348);
    m_world.SetTime(10, 2200);
    trigger->AIUpdate();
    ASSERT_TRUE(trigger->m_bServerDeleted);
    EXPECT_EQ(trigger->m_nDeletionCountdown, CQVCTrigger::kDeletionDelay);
    // Frames in between do not bring the deletion forward.
    CGameObject* found = nullptr;
    // The delay runs from 2200 to 2700. The trigger is still found at 2699 and gone at 2700, so
    // updates in between neither shorten nor restart it.
    for (unsigned at : {2300u, 2400u, 2500u, 2699u}) {
        m_world.SetTime(10, at);
        trigger->AIUpdate();
        EXPECT_EQ(m_world.m_cApp.m_pGameObjectArray->GetGameObject(id, found), CGameObjectArray::SUCCESS) << at;
    }
    m_world.SetTime(10, 2700);
    trigger->AIUpdate();
    EXPECT_NE(m_world.m_cApp.m_pGameObjectArray->GetGameObject(id, found), CGameObjectArray::SUCCESS);
}

TEST_F(TriggerTest, CursorComesFromTheCursorsTable) {
    CQVCTrigger* trigger = Trigger(96, 0, 0, 1, 1);
    trigger->SetCursor(0);
    EXPECT_EQ(trigger->m_nCursor, 5);
    // A 3 is planted to tell a cursor left alone from one set to 5 again.
    trigger->m_nCursor = 3;
    trigger->SetCursor(1);
    EXPECT_EQ(trigger->m_nCursor, 3);
}

// Adds an actor and a mine, both linked to the server side. The 20 psi points and 30 hit points
// are more than the power's cost of 10, so a test sees a disabled action only after lowering them.
class MineMenuTest : public TriggerTest {
protected:
    void SetUp() override {
        m_pActor = Actor(500);
        Link(m_pActor);
        m_pMine = Trigger(97, 0, 0, 1, 1);
        m_pMine->m_bTrap = 1;
        Link(m_pMine);
        s_psi = CQVCServerPsiState();
        s_psi.m_nPsiPoints = 20;
        s_psi.m_nCurrentHitPoints = 30;
    }
    TestStats* Stats() { return static_cast<TestStats*>(m_pActor->m_pStats); }
    // Asks for one kind of action and returns the ids in menu order: kind 0 is disabling, 1
    // recovering and 2 the powers.
    std::vector<uint32_t> Ids(int kind) {
        CQelArrayList<CQVGuiInterfaceAction> list;
        m_pMine->GetTargetActions(m_pActor, kind, list);
        std::vector<uint32_t> ids;
        for (int i = 0; i < list.m_nCount; ++i) {
            ids.push_back(list[i].m_nActionId);
        }
        return ids;
    }
    CQVCCreature* m_pActor = nullptr;
    CQVCTrigger* m_pMine = nullptr;
};

TEST_F(MineMenuTest, DisableAndRecoverNeedTheSkill) {
    EXPECT_TRUE(Ids(0).empty());
    // The skill alone is not enough for disabling; the mine also has to be hostile, which the next
    // steps show one at a time.
    Stats()->m_aSkills[1] = 1;
    EXPECT_TRUE(Ids(0).empty()) << "a friendly mine cannot be disabled";
    m_pMine->m_bHostile = 1;
    EXPECT_EQ(Ids(0), (std::vector<uint32_t>{1012}));
    EXPECT_EQ(Ids(1), (std::vector<uint32_t>{1026}));
    m_pMine->ActionMenuDisableMine(1012, m_pActor);
    m_pMine->ActionMenuRecoverMine(1026, m_pActor);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    const uint64_t id = m_pMine->m_idSelf;
    // Both menu entries use the same skill 1 on the same mine. The second argument tells them
    // apart, 0 for disabling and 101 for recovering.
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_UseSkill(1, 0, id, Vector()); }));
    EXPECT_EQ(sent[1], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_UseSkill(1, 101, id, Vector()); }));
}

TEST_F(MineMenuTest, MineClassPicksTheFirstKnownPower) {
    struct Case {
        const char* name;
        int trapType;
        std::vector<uint32_t> known;
        int power;  // -1 none
    };
    // The trap type selects a class: 0, 3 and 14 give class 0, 1 and 15 class 1, 17 and 25 class
    // 2, and 2 none. Class 0 tries 13, then 12, then 47, so an actor knowing 12, 13 and 47 is
    // offered 13. Class 1 does not accept 47, nor class 2 power 12.
    const Case cases[] = {
        {"class 0 knows all", 0, {12, 13, 47}, 13},
        {"class 0 knows 12 and 47", 3, {12, 47}, 12},
        {"class 0 knows 47", 14, {47}, 47},
        {"class 1 knows 47", 1, {47}, -1},
        {"class 1 knows 12", 15, {12}, 12},
        {"class 2 knows 12", 17, {12}, -1},
        {"class 2 knows 13", 25, {13}, 13},
        {"no class", 2, {13}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_trapType = c.trapType;
        // The same actor serves all cases, so powers from the case before must go first.
        Stats()->ClearKnownSpells();
        for (uint32_t power : c.known) {
            Stats()->AddKnownSpell(0, power);
        }
        const std::vector<uint32_t> ids = Ids(2);
        if (c.power < 0) {
            EXPECT_TRUE(ids.empty());
        } else {
            // A power's action id is its number with a high bit set, so power 13 becomes
            // 0x2000000D.
            EXPECT_EQ(ids, (std::vector<uint32_t>{0x20000000u | static_cast<uint32_t>(c.power)}));
        }
    }
}

std::vector<int> s_tutorials;

// A power chosen on the mine is a hostile act: the actor goes into combat
// mode; only an actor of a Psi class casts it, with that class, after the
// tutorial of a power without a hostile cell.
TEST_F(MineMenuTest, APowerOnTheMineIsAHostileCastWithThePsiClass) {
    s_tutorials.clear();
    g_cQVCWorldObjectServices.ShowTutorialWindow = [](uint8_t number, uint64_t, uint64_t, int) {
        s_tutorials.push_back(number);
        return 0;
    };
    const uint32_t action = CQVGuiInterfaceAction::kPowerBit | 13u;
    const uint64_t mine = m_pMine->m_idSelf;
    // Class 1 is not a Psi class. Combat mode is entered all the same, since it comes before the
    // check that stops the tutorial and the cast.
    m_pActor->m_pStats->SetClass(0, 1);
    m_pMine->MenuActionMinePsiPower(action, m_pActor);
    EXPECT_EQ(m_pActor->m_nFlags & 1u, 1u) << "combat mode";
    EXPECT_TRUE(Sent().empty()) << "no Psi class, no cast";
    EXPECT_TRUE(s_tutorials.empty());

    // Cleared so that the next check proves the second call sets the mode itself.
    m_pActor->SetCombatMode(0);
    m_pActor->m_pStats->SetClass(1, 4);
    m_pMine->MenuActionMinePsiPower(action, m_pActor);
    EXPECT_EQ(m_pActor->m_nFlags & 1u, 1u) << "combat mode";
    EXPECT_EQ(s_tutorials, (std::vector<int>{3}));
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) {
                  // 13 is the action id without its power bit, and the 1 after it is the slot that
                  // was given the Psi class above.
                  m.SendPlayerToServerInput_CastSpell(13, 1, 0, 0, 0, Vector(0.0f, 0.0f, 0.0f), mine);
              }));
}

TEST_F(MineMenuTest, PsiBodyPaysPartOfTheCostInHitPoints) {
    s_trapType = 0;
    Stats()->AddKnownSpell(0, 13);
    struct Case {
        const char* name;
        int level;
        int psi;
        int hitPoints;
        int enabled;
        int reason;
    };
    // The power costs 10.
    const Case cases[] = {
        {"no Psi body, enough", -1, 10, 1, 1, 0},
        {"no Psi body, short", -1, 9, 30, 0, 1},
        {"level 0 pays 5 and 5", 0, 5, 6, 1, 0},
        {"level 0 leaves no hit points", 0, 5, 5, 0, 7},
        {"level 0 short of psi", 0, 4, 30, 0, 1},
        {"level 1 pays 4 hit points", 1, 6, 5, 1, 0},
        {"level 2 pays 3 hit points", 2, 7, 3, 0, 7},
        {"level 3 pays nothing", 3, 10, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_psi.m_nPsiBodyLevel = c.level;
        s_psi.m_nPsiPoints = c.psi;
        s_psi.m_nCurrentHitPoints = c.hitPoints;
        CQelArrayList<CQVGuiInterfaceAction> list;
        m_pMine->GetTargetActions(m_pActor, 2, list);
        // An action that cannot be paid for stays in the menu, disabled and with its reason, so
        // the count is 1 in the failing cases too.
        ASSERT_EQ(list.m_nCount, 1);
        EXPECT_EQ(list[0].IsEnabled(), c.enabled);
        EXPECT_EQ(list[0].GetReason(), c.reason);
        EXPECT_STREQ(list[0].m_cIcon.GetResRefStr(), "ip_power");
    }
}

}  // namespace
}  // namespace worldobjecttest
