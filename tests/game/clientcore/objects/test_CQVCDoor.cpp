/*
 * Checks how a client door behaves through its states, animations, toggle orders, model events,
 * area transition offers and menu entries. The base fixture enters a door into a test world and
 * keeps its model wrapper, which tests adjust before calling the door and reading the result back
 * from the wrapper, the GUI or the bytes sent. Orders are compared as whole messages, built by
 * running the same send call through Expected. Calls that would go to the server side or the GUI
 * are replaced through g_cQVCWorldObjectServices with lambdas that capture nothing, so what they
 * share with a test lives in static locals that are reset before use.
 */
#include <gtest/gtest.h>

#include "CGuiInGame.h"
#include "CQVCDoor.h"
#include "WorldObjectWorld.h"

namespace worldobjecttest {
namespace {

class DoorTest : public WorldObjectTest {
protected:
    // Each call points m_pWrapper at the newest door's wrapper, so a test with several doors must
    // set up one wrapper before making the next door.
    CQVCDoor* Door(uint64_t serverId = 10) {
        CQVCDoor* door = new CQVCDoor();
        m_pWrapper = Enter(door, serverId);
        return door;
    }
    PartWrapper* m_pWrapper = nullptr;
};

TEST_F(DoorTest, StateSoundsComeFromTheDoorTypeOrTheGenericRow) {
    struct Case {
        const char* name;
        uint8_t doorType;
        uint8_t generic;
        uint16_t animation;
        const char* sound;
    };
    // Door type 0 hands the choice to the generic type, while a nonzero type is used alone: type 2
    // with generic 0 stays silent at 334 instead of falling back to po_open0. An empty name stands
    // for no sound.
    const Case cases[] = {
        {"door type 1 has no destroyed sound", 1, 0, 329, ""},
        {"opened 334", 1, 0, 334, "po_open1"},
        {"opened 335", 1, 0, 335, "po_open1"},
        {"closed 336", 1, 0, 336, "po_close1"},
        {"closed 337", 1, 0, 337, "po_close1"},
        {"generic row 0", 0, 0, 334, "po_open0"},
        {"generic row 0 destroyed", 0, 0, 329, "po_dest0"},
        {"generic row without a sound type", 0, 1, 334, ""},
        {"door type past the table", 2, 0, 334, ""},
        {"another animation", 1, 0, 330, ""},
    };
    CQVCDoor* door = Door();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        door->m_nAppearance = c.doorType;
        door->m_nGenericType = c.generic;
        EXPECT_STREQ(door->GetStateSound(c.animation).GetResRefStr(), c.sound);
    }
}

TEST_F(DoorTest, OnlyAClosedDoorTakesPartInHitChecks) {
    CQVCDoor* door = Door();
    PartModel* model = m_pWrapper->m_pPartModel.get();
    // Five calls leave four recorded hit check settings. State 7 is stored in m_nState but does
    // not touch the model, so the setting from state 3 stays in force.
    for (uint8_t state : {0, 1, 2, 3, 7}) {
        door->SetState(state);
    }
    EXPECT_EQ(door->m_nState, 7);
    EXPECT_EQ(model->m_vIgnoreHitCheck, (std::vector<bool>{false, true, true, true}));

    // A queued opening plays and moves the state with the looping animation.
    m_pWrapper->m_mRows[CQVCDoor::kOpenFirst] = twintest::kLoopingRow;
    m_pWrapper->m_mRows[CQVCDoor::kClosed] = twintest::kLoopingRow;
    // Starting from closed makes the next check meaningful, since the state can then become 1 only
    // through AnimationUpdate.
    door->SetState(0);
    door->m_nCurrentAnimation = CQVCDoor::kOpenFirst;
    door->AnimationUpdate();
    EXPECT_EQ(door->m_nState, 1);
    EXPECT_TRUE(model->m_vIgnoreHitCheck.back());
    door->m_nCurrentAnimation = CQVCDoor::kClosed;
    door->AnimationUpdate();
    EXPECT_EQ(door->m_nState, 0);
    EXPECT_FALSE(model->m_vIgnoreHitCheck.back());
}

TEST_F(DoorTest, QueuedStateChangePlaysOnceThenReturnsToTheLoop) {
    CQVCDoor* door = Door();
    m_pWrapper->m_mRows[CQVCDoor::kOpenFirst] = twintest::kLoopingRow;
    // The queued animation has a fire-and-forget row and the other two have looping rows. That
    // difference decides whether AnimationUpdate plays an animation once or settles in it and
    // moves the door state.
    m_pWrapper->m_mRows[334] = twintest::kFireForgetRow;
    m_pWrapper->m_mLengths[334] = 800.0f;
    door->m_nCurrentAnimation = CQVCDoor::kClosed;
    m_pWrapper->m_mRows[CQVCDoor::kClosed] = twintest::kLoopingRow;
    // This is the animation to fall back to after the queue has run. It differs from the current
    // closed one, so the final checks show that the door did not simply return to where it
    // started.
    door->m_nLoopingAnimation = CQVCDoor::kOpenFirst;
    door->m_fAnimationSpeed = 2.0f;
    door->AddFireForgetAnimation(334, nullptr, 0);
    // An assertion stops the test here because the next line reads entry 0, which needs a filled
    // queue.
    ASSERT_EQ(door->GetFireForgetQueueCount(), 1);
    // The duration is the animation length divided by the speed: 800 / 2.0 = 400.
    EXPECT_EQ(door->GetFireForgetEntry(0).m_nDuration, 400u);
    door->AnimationUpdate();
    ASSERT_FALSE(m_pWrapper->m_vPlayed.empty());
    EXPECT_EQ(m_pWrapper->m_vPlayed.back().animation, 334);
    EXPECT_EQ(m_pWrapper->m_vPlayed.back().flags, 1);
    EXPECT_EQ(door->GetFireForgetQueueCount(), 0);
    EXPECT_EQ(door->m_nCurrentAnimation, 334);
    // Once the time has run, the looping animation takes over.
    door->m_nFrameTime = 1000;
    door->AnimationUpdate();
    EXPECT_EQ(door->m_nCurrentAnimation, CQVCDoor::kOpenFirst);
    EXPECT_EQ(door->m_nState, 1);
}

TEST_F(DoorTest, ToggleOpensClosesOrSendsNothing) {
    CQVCDoor* door = Door();
    struct Case {
        const char* name;
        uint16_t current;
        int sent;
        uint16_t action;
        bool delays;
    };
    // Both open animations lead to the same closing order, and a destroyed door gives no order.
    // Only the opening order is expected to raise the auto pause delay.
    const Case cases[] = {
        {"closed opens", CQVCDoor::kClosed, 1, CQVCDoor::kOpenRequest, true},
        {"open one way closes", CQVCDoor::kOpenFirst, 1, CQVCDoor::kClosed, false},
        {"open the other way closes", CQVCDoor::kOpenSecond, 1, CQVCDoor::kClosed, false},
        {"destroyed sends nothing", CQVCDoor::kDestroyed, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opening case leaves the delay above zero, so without this reset the closing cases
        // after it would fail their check.
        m_world.m_cApp.m_fEnemyAutoPauseDelay = 0.0f;
        door->m_nCurrentAnimation = c.current;
        door->ToggleDoorState(0, nullptr);
        // The expected counts are per case, so this relies on Sent() returning just the messages
        // sent since the previous call.
        const std::vector<Bytes> sent = Sent();
        ASSERT_EQ(static_cast<int>(sent.size()), c.sent);
        if (c.sent != 0) {
            EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) {
                          m.SendPlayerToServerInput_ChangeDoorState(door->m_idSelf, c.action);
                      }));
        }
        EXPECT_EQ(m_world.m_cApp.m_fEnemyAutoPauseDelay > 0.0f, c.delays);
    }
}

TEST_F(DoorTest, ModelEventsAdvanceTheServerDoorByName) {
    CQVCDoor* door = Door();
    CQVSObject* server = Link(door);
    // Static storage lets the lambda below reach the list without a capture. The list outlives one
    // run of the test, hence the clear before use.
    static std::vector<CQVSObject*> s_moved;
    s_moved.clear();
    g_cQVCWorldObjectServices.MoveDoorToNextOpenState = [](CQVSObject* object) { s_moved.push_back(object); };
    // Three names advance the door: door, doneopening and doneclosing. They match in any letter
    // case but only as a whole, so a prefix such as "done" or a longer name such as "doneopeningX"
    // does nothing.
    const struct {
        const char* event;
        bool advances;
    } cases[] = {{"door", true},         {"DOOR", true},       {"DONEOPENING", true}, {"doneclosing", true},
                 {"DoneClosing", true},  {"done", false},      {"doneX", false},      {"doneopeningX", false},
                 {"donewalking", false}, {"opening", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        s_moved.clear();
        MoveNextDoorState(nullptr, c.event, door);
        EXPECT_EQ(s_moved.size(), c.advances ? 1u : 0u);
        if (c.advances && !s_moved.empty()) {
            EXPECT_EQ(s_moved[0], server);
        }
    }
    // Without a server twin nothing moves.
    door->DetachFromServerObject();
    s_moved.clear();
    MoveNextDoorState(nullptr, "door", door);
    EXPECT_TRUE(s_moved.empty());
}

TEST_F(DoorTest, LoadedModelReportsItsEventsAndANonTransitionLosesItsTransPart) {
    CQVCDoor* door = new CQVCDoor();
    m_world.Enter(door, 11);
    // The pointer is cleared after the delete because LoadModel must find no wrapper in order to
    // create one, and must not meet a freed one.
    delete door->m_pAnimBase;
    door->m_pAnimBase = nullptr;
    door->m_nDestroyedModelChoice = 2;
    // Without a wrapper the door makes its own, with the destroyed choice.
    EXPECT_EQ(door->LoadModel(CResRef("nosuchdoor"), 255, 5), 0);
    ASSERT_NE(door->m_pAnimBase, nullptr);
    EXPECT_EQ(door->m_pAnimBase->m_nDestroyedModelChoice, 2);

    // Reports success without reading a resource, which lets the test reach the steps LoadModel
    // takes after a load that worked.
    struct Loading : PartWrapper {
        int LoadModel(const CResRef&, unsigned char) override { return 1; }
    };
    // The door's slot is about to be overwritten, so the wrapper made by the failed load is
    // deleted first or it would leak.
    delete door->m_pAnimBase;
    Loading* wrapper = new Loading();
    door->m_pAnimBase = wrapper;
    ASSERT_EQ(door->LoadModel(CResRef("dor_a"), 255, 5), 1);
    PartModel* model = wrapper->m_pPartModel.get();
    // The model gets the callback with the door as its user pointer, which is how
    // MoveNextDoorState later knows the door it should advance. The event filter is empty and the
    // names are sorted out in the callback.
    EXPECT_EQ(model->m_pCallback, &MoveNextDoorState);
    EXPECT_EQ(model->m_sCallbackEvent, "");
    EXPECT_EQ(model->m_pCallbackUser, door);
    EXPECT_EQ(model->GetExternalData(), door);
    EXPECT_STREQ(door->m_cModelName.GetResRefStr(), "dor_a");

    door->SetIsAreaTransition(0);
    EXPECT_EQ(model->m_vAmputated, (std::vector<std::string>{"trans"}));
    // Turning the transition back on only sets the flag. The amputated list keeps its single
    // entry, so the part is neither cut again nor put back by this call.
    door->SetIsAreaTransition(1);
    EXPECT_EQ(model->m_vAmputated.size(), 1u);
    EXPECT_EQ(door->m_bAreaTransition, 1);
}

// ---- Area transitions ----

class DoorTransitionTest : public DoorTest {
protected:
    void SetUp() override {
        m_pPlayer = Player(Vector(0.0f, 0.0f, 0.0f));
        m_pGui = m_world.m_cApp.m_pInGameGui;
        m_pGui->ClearAreaTransition();
    }
    // An open transition door at the point facing along x, its model line
    // from x - 1 to x + 1 (none without a model).
    CQVCDoor* OpenDoor(const Vector& at, bool model, uint64_t id) {
        CQVCDoor* door = Door(id);
        if (!model) {
            // Without a part model the door cannot be tested against the ray and is judged by
            // distance and projection instead.
            m_pWrapper->m_pPartModel.reset();
        } else {
            m_pWrapper->m_pPartModel->m_vLow = Vector(-1.0f, -0.1f, 0.0f);
            m_pWrapper->m_pPartModel->m_vHigh = Vector(1.0f, 0.1f, 2.0f);
        }
        door->m_vPosition = at;
        door->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        door->m_bAreaTransition = 1;
        // Only an open door offers a transition, so the helper leaves it in state 1. A test that
        // needs another state sets it afterwards.
        door->SetState(1);
        return door;
    }

    CQVCCreature* m_pPlayer = nullptr;
    CGuiInGame* m_pGui = nullptr;
};

TEST_F(DoorTransitionTest, AnOpenDoorAheadOnTheRayOffersItself) {
    struct Case {
        const char* name;
        Vector at;
        uint8_t state;
        bool offers;
    };
    // The ray runs from the player at the origin along y for 8 units. A door at y 5 is crossed and
    // one at y 9 is out of reach. The door at x 3 has a model line from x 2 to x 4, which the ray
    // at x 0 misses.
    const Case cases[] = {
        {"ahead within 8", Vector(0.0f, 5.0f, 0.0f), 1, true},
        {"open the other way", Vector(0.0f, 5.0f, 0.0f), 2, true},
        {"closed", Vector(0.0f, 5.0f, 0.0f), 0, false},
        {"destroyed", Vector(0.0f, 5.0f, 0.0f), 3, false},
        {"beyond the ray", Vector(0.0f, 9.0f, 0.0f), 1, false},
        {"behind", Vector(0.0f, -5.0f, 0.0f), 1, false},
        {"beside the ray", Vector(3.0f, 5.0f, 0.0f), 1, false},
    };
    uint64_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An offer left by an earlier case would compete with this one, as a door at the same
        // distance does not replace it.
        m_pGui->ClearAreaTransition();
        CQVCDoor* door = OpenDoor(c.at, true, ++id);
        door->SetState(c.state);
        door->UpdateAreaTransitionDisplay();
        EXPECT_EQ(m_pGui->GetAreaTransition() == door->m_idSelf, c.offers);
    }
}

TEST_F(DoorTransitionTest, AModelLessDoorOffersWithinEightUnitsWhenFacedSquarely) {
    struct Case {
        const char* name;
        Vector at;
        bool offers;
    };
    // The limit of 8 units is inclusive. The projection is the plain y offset, not a normalised
    // one: the door at (1, 1) has 1 and passes 0.866, though its normalised value would be about
    // 0.707. The door at (3, 0.8) is only about 3.1 units away, so the projection alone refuses
    // it.
    const Case cases[] = {
        {"straight ahead", Vector(0.0f, 5.0f, 0.0f), true},
        {"at 8 units", Vector(0.0f, 8.0f, 0.0f), true},
        {"past 8 units", Vector(0.0f, 8.1f, 0.0f), false},
        // Projection 0.866 is reached only at a short distance along y.
        {"projection 1 to the side", Vector(1.0f, 1.0f, 0.0f), true},
        {"projection 0.8", Vector(3.0f, 0.8f, 0.0f), false},
    };
    uint64_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pGui->ClearAreaTransition();
        CQVCDoor* door = OpenDoor(c.at, false, ++id);
        door->UpdateAreaTransitionDisplay();
        EXPECT_EQ(m_pGui->GetAreaTransition() == door->m_idSelf, c.offers);
    }
}

TEST_F(DoorTransitionTest, StrictlyNearerReplacesAndATieKeepsTheEarlier) {
    // The distances are 6, 3 and 3, and the offer is not cleared between updates. Door 60 is
    // offered first, 61 replaces it, 62 ties and is refused, and 60 cannot win the offer back.
    CQVCDoor* far = OpenDoor(Vector(0.0f, 6.0f, 0.0f), false, 60);
    CQVCDoor* near = OpenDoor(Vector(0.0f, 3.0f, 0.0f), false, 61);
    CQVCDoor* tie = OpenDoor(Vector(0.0f, 3.0f, 0.0f), false, 62);
    far->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_pGui->GetAreaTransition(), far->m_idSelf);
    near->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_pGui->GetAreaTransition(), near->m_idSelf);
    tie->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_pGui->GetAreaTransition(), near->m_idSelf);
    far->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_pGui->GetAreaTransition(), near->m_idSelf);
}

TEST_F(DoorTransitionTest, NonWalkableFacesInTheWayBlockTheOffer) {
    twintest::RecordingArea area;
    CQVCDoor* door = OpenDoor(Vector(0.0f, 5.0f, 0.0f), true, 70);
    door->m_pArea = &area;
    static int s_free = 0;
    static float s_height = 0.0f;
    // Stands in for the walkable face test. It records the lower height it is given, checks that
    // the line ends at the door's y of 5, and answers with s_free, where 0 means blocked.
    g_cQVCWorldObjectServices.NoNonWalkPolys = [](CQVCArea*, const Vector&, const Vector& to, float low, float) {
        s_height = low;
        EXPECT_FLOAT_EQ(to.y, 5.0f);
        return s_free;
    };
    s_free = 0;
    door->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_pGui->GetAreaTransition(), CGameObjectArray::INVALIDOBJID);
    EXPECT_FLOAT_EQ(s_height, 1.0f) << "the player's height plus 1 without a head model";
    s_free = 1;
    door->UpdateAreaTransitionDisplay();
    EXPECT_EQ(m_pGui->GetAreaTransition(), door->m_idSelf);
    // The area is a local of this test, so the door must let go of it before it is destroyed.
    door->m_pArea = nullptr;
}

// ---- Menus ----

class DoorMenuTest : public DoorTest {
protected:
    void SetUp() override {
        m_pActor = Actor(500);
        // Skill 1 is what the mine entries need and skill 6 what the security entry needs. Tests
        // erase one of them to see its entry disappear.
        Stats()->m_aSkills = {{1, 1}, {6, 1}};
        m_pActorServer = Link(m_pActor);
        m_pDoor = Door(30);
        m_pDoor->m_bLocked = 1;
        m_pDoorServer = Link(m_pDoor);
        static CQVCCarriedItem s_hand;
        // The item is static and would carry changes from one test into the next, so it starts
        // fresh here. Tests edit it through m_pHand, and the hook below copies it at the time of
        // the call, so edits made after SetUp still count.
        s_hand = CQVCCarriedItem();
        m_pHand = &s_hand;
        g_cQVCWorldObjectServices.GetRightHandItem = [](CQVSObject*, CQVCCarriedItem* out) {
            *out = s_hand;
            return s_hand.m_oidItem != CGameObjectArray::INVALIDOBJID ? 1 : 0;
        };
        g_cQVCWorldObjectServices.GetDoorKeyRequired = [](CQVSObject*) { return 0; };
    }
    TestStats* Stats() { return static_cast<TestStats*>(m_pActor->m_pStats); }
    // Asks for a fresh menu on each call, so a test can change the door, hand or skills and
    // compare again. It also checks that each entry targets this door.
    std::vector<uint32_t> Ids(int kind) {
        CQelArrayList<CQVGuiInterfaceAction> list;
        m_pDoor->GetTargetActions(m_pActor, kind, list);
        std::vector<uint32_t> ids;
        for (int i = 0; i < list.m_nCount; ++i) {
            ids.push_back(list[i].m_nActionId);
            EXPECT_EQ(list[i].m_oidTarget, m_pDoor->m_idSelf);
        }
        return ids;
    }

    CQVCCreature* m_pActor = nullptr;
    CQVSObject* m_pActorServer = nullptr;
    CQVCDoor* m_pDoor = nullptr;
    CQVSObject* m_pDoorServer = nullptr;
    CQVCCarriedItem* m_pHand = nullptr;
};

TEST_F(DoorMenuTest, BladeCutExcludesBashAndAPlotDoorOffersNeither) {
    // With nothing in hand a locked, closed door offers only bash, 1013. A blade or an item
    // flagged as a door cutter swaps it for 1031, so the two never appear together here.
    EXPECT_EQ(Ids(0), (std::vector<uint32_t>{1013}));
    m_pHand->m_oidItem = 0x80000042;
    m_pHand->m_nBaseItem = 2;  // item type 40, a blade
    EXPECT_EQ(Ids(0), (std::vector<uint32_t>{1031}));
    m_pHand->m_nBaseItem = 5;
    m_pHand->m_bDoorCutter = 1;
    EXPECT_EQ(Ids(0), (std::vector<uint32_t>{1031}));
    m_pDoor->m_bPlot = 1;
    EXPECT_TRUE(Ids(0).empty());
    // Each condition is restored before the next is broken, so an empty menu has a single cause.
    m_pDoor->m_bPlot = 0;
    m_pDoor->m_nCurrentAnimation = CQVCDoor::kOpenSecond;
    EXPECT_TRUE(Ids(0).empty()) << "an open door";
    m_pDoor->m_nCurrentAnimation = CQVCDoor::kClosed;
    m_pDoor->m_bLocked = 0;
    EXPECT_TRUE(Ids(0).empty()) << "an unlocked door";
    EXPECT_TRUE(Ids(5).empty());
}

TEST_F(DoorMenuTest, SecurityNeedsTheSkillAndNoKey) {
    EXPECT_EQ(Ids(1), (std::vector<uint32_t>{1011}));
    // Ids keeps only the action numbers, so the list is fetched again to look at the icon.
    CQelArrayList<CQVGuiInterfaceAction> list;
    m_pDoor->GetTargetActions(m_pActor, 1, list);
    EXPECT_STREQ(list[0].m_cIcon.GetResRefStr(), "isk_security");
    g_cQVCWorldObjectServices.GetDoorKeyRequired = [](CQVSObject*) { return 1; };
    EXPECT_TRUE(Ids(1).empty());
    // The key requirement is lifted again so that the missing skill alone explains the last empty
    // menu.
    g_cQVCWorldObjectServices.GetDoorKeyRequired = [](CQVSObject*) { return 0; };
    Stats()->m_aSkills.erase(6);
    EXPECT_TRUE(Ids(1).empty());
}

TEST_F(DoorMenuTest, MineEntriesNameTheStackAndCarryTheItemBit) {
    static std::vector<CQVCCarriedItem> s_items;
    s_items.clear();
    auto mine = [](uint64_t id, int subType, int stack, int plot, uint32_t base) {
        CQVCCarriedItem item;
        item.m_oidItem = id;
        item.m_nBaseItem = base;
        item.m_nFirstActiveSubType = subType;
        item.m_nStackSize = stack;
        item.m_bPlot = plot;
        item.m_sName = "Frag";
        return item;
    };
    // Only the first two items become entries. The third has subtype 9, the fourth is a plot item
    // and the fifth has base item 5, and each of these is left out.
    s_items = {mine(0x80000101, 3, 1, 0, 0), mine(0x80000102, 26, 3, 0, 0), mine(0x80000103, 9, 1, 0, 0),
               mine(0x80000104, 3, 1, 1, 0), mine(0x80000105, 3, 1, 0, 5)};
    g_cQVCWorldObjectServices.GetCarriedItems = [](CQVSObject*, std::vector<CQVCCarriedItem>& out) {
        out.insert(out.end(), s_items.begin(), s_items.end());
    };
    g_cQVCWorldObjectServices.GetGUIString = [](uint32_t ref) {
        return ref == 48089 ? CQelString("door") : CQelString("other");
    };
    CQelArrayList<CQVGuiInterfaceAction> list;
    m_pDoor->GetTargetActions(m_pActor, 2, list);
    ASSERT_EQ(list.m_nCount, 2);
    EXPECT_STREQ(list[0].m_sText.CStr(), "Frag (door)");
    // The action number is the item id with bit 0x40000000 set: 0x80000101 becomes 0xC0000101. A
    // stack size is added to the text only above one, as the next entry with its 3 shows.
    EXPECT_EQ(list[0].m_nActionId, 0xC0000101u);
    EXPECT_STREQ(list[1].m_sText.CStr(), "Frag (door) (3)");
    EXPECT_EQ(list[1].m_nActionId, 0xC0000102u);

    // The handler clears the item bit before using the item.
    m_pDoor->MenuActionSetDoorMine(list[1].m_nActionId, m_pActor);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) {
                  m.SendPlayerToServerInput_UseItem(0x80000102, 0, 0, m_pDoor->m_idSelf, m_pDoor->m_vPosition);
              }));

    // Not blastable, unlocked, or an actor without the skill: no mines.
    for (int step = 0; step < 3; ++step) {
        m_pDoor->m_bNotBlastable = step == 0;
        m_pDoor->m_bLocked = step != 1;
        if (step == 2) {
            Stats()->m_aSkills.erase(1);
        }
        CQelArrayList<CQVGuiInterfaceAction> none;
        m_pDoor->GetTargetActions(m_pActor, 2, none);
        EXPECT_EQ(none.m_nCount, 0) << step;
    }
}

TEST_F(DoorMenuTest, MinesRefusedByTheAreaShowTheMessageBox) {
    static uint32_t s_box = 0;
    g_cQVCWorldObjectServices.GetPlayerCanSetMines = [] { return 0; };
    g_cQVCWorldObjectServices.ShowMessageBox = [](uint32_t ref) { s_box = ref; };
    // When the area refuses mines the handler stops at the message box, and no order to use the
    // item goes out.
    m_pDoor->MenuActionSetDoorMine(0xC0000101, m_pActor);
    EXPECT_EQ(s_box, 47861u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DoorMenuTest, HandlersSendTheirOrders) {
    m_world.m_cApp.m_fEnemyAutoPauseDelay = 0.0f;
    m_pDoor->DoorBlade(1031, m_pActor);
    m_pDoor->MenuActionSecurity(1011, m_pActor);
    // Checked before the bash calls, so the delay must come from the blade or the unlock order.
    EXPECT_GT(m_world.m_cApp.m_fEnemyAutoPauseDelay, 0.0f);
    m_pDoor->MenuActionBash(1013, m_pActor);
    // Four calls give three messages, because a bash without an actor sends nothing.
    m_pDoor->MenuActionBash(1013, nullptr);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    const uint64_t id = m_pDoor->m_idSelf;
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_DoorBlade(id); }));
    EXPECT_EQ(sent[1], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_UnlockObject(id, 0x7F000000); }));
    EXPECT_EQ(sent[2], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_Attack(id, 0); }));
}

}  // namespace
}  // namespace worldobjecttest
