/*
 * Checks the list of object ids that an area keeps sorted by x, and what entering and leaving
 * cause: script events, the player count and AI levels. The tests enter objects in the server's
 * table with Put(), hand the ids to an area, and then compare Order() or TakeEvents() with what is
 * expected. Since the list holds ids and not pointers, an object can be gone while its id is still
 * listed, which one test provokes.
 */
#include "AreaWorld.h"
#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace areatest {
namespace {

// The script event types that the area posts when a creature enters and leaves, as TakeEvents()
// reports them.
const uint16_t kEnter = 12;
const uint16_t kExit = 13;

using ObjectListTest = AreaTest;

TEST_F(ObjectListTest, AnAddedObjectGoesToTheLowerBoundOfItsX) {
    struct Case {
        const char* name;
        std::vector<float> present;
        float x;
        size_t expectedIndex;
    };
    // An equal x goes in front of those already there: 5 added to 1, 5, 5 gets index 1.
    const Case cases[] = {
        {"empty list appends", {}, 5.0f, 0},
        {"every object to the left appends", {1.0f, 2.0f, 3.0f}, 9.0f, 3},
        {"before the first larger x", {1.0f, 4.0f, 6.0f}, 5.0f, 2},
        {"before the first equal x", {1.0f, 5.0f, 5.0f}, 5.0f, 1},
        {"leftmost", {1.0f, 4.0f}, -3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name repeats, but each case gets a new area with an empty list.
        CQVSArea* area = NewArea("listarea");
        for (float x : c.present) {
            ASSERT_EQ(area->AddObjectToArea(Put(new CQVSPlaceable(), x), 0), 1);
        }
        uint64_t id = Put(new CQVSPlaceable(), c.x);
        ASSERT_EQ(area->AddObjectToArea(id, 0), 1);
        std::vector<uint64_t> order = Order(area);
        ASSERT_EQ(order.size(), c.present.size() + 1);
        EXPECT_EQ(order[c.expectedIndex], id);
        EXPECT_EQ(area->IsObjectListOrdered(), 1);
    }
    EXPECT_EQ(NewArea("listarea")->AddObjectToArea(0x12345, 1), 0) << "an unknown id is refused";
}

TEST_F(ObjectListTest, ReAddingACreatureRemovesItFirstWithItsExitEvent) {
    CQVSArea* area = NewArea("readd");
    uint64_t left = Put(new CQVSPlaceable(), 1.0f);
    uint64_t right = Put(new CQVSPlaceable(), 9.0f);
    CQVSCreature* creature = new CQVSCreature();
    uint64_t id = Put(creature, 0.0f);
    area->AddObjectToArea(left, 0);
    area->AddObjectToArea(right, 0);
    area->AddObjectToArea(id, 1);
    // Set directly and not through SetPosition, so the list is not told: the id still stands
    // first, as for x 0. Adding it again must drop that entry and insert the id between 1 and 9.
    creature->m_vPosition.x = 5.0f;
    ASSERT_EQ(area->AddObjectToArea(id, 1), 1);
    EXPECT_EQ(Order(area), (std::vector<uint64_t>{left, id, right}));
    std::vector<PostedEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    // The first add posts the enter event; the second posts the exit of the removal and then a new
    // enter event.
    const uint16_t expected[3] = {kEnter, kExit, kEnter};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].type, expected[i]) << i;
        EXPECT_EQ(events[i].caller, id);
        EXPECT_EQ(events[i].target, area->m_idSelf);
    }
    // The flag governs the enter event only; the removal that comes first still posts its exit.
    area->AddObjectToArea(id, 0);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u) << "the enter flag 0 posts no enter event";
    EXPECT_EQ(events[0].type, kExit);
}

TEST_F(ObjectListTest, AMoveSwapsOnlyAcrossStrictlySmallerOrLargerX) {
    struct Case {
        const char* name;
        int mover;
        float x;
        std::vector<int> expected;
    };
    // Objects 0..3 start at x 1, 2, 2, 3.
    const Case cases[] = {
        {"no move", 1, 2.0f, {0, 1, 2, 3}},
        {"onto an equal x stays", 2, 2.0f, {0, 1, 2, 3}},
        {"past an equal neighbour", 1, 2.5f, {0, 2, 1, 3}},
        {"up to the end", 0, 7.0f, {1, 2, 3, 0}},
        {"down onto equal x stops behind it", 3, 2.0f, {0, 1, 2, 3}},
        {"down past all", 3, 0.5f, {3, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSArea* area = NewArea("moves");
        const float xs[4] = {1.0f, 2.0f, 2.0f, 3.0f};
        CQVSPlaceable* objects[4];
        uint64_t ids[4];
        // Added as 0, 2, 1, 3: an equal x goes in front, so the list reads 0..3.
        for (int i : {0, 2, 1, 3}) {
            objects[i] = new CQVSPlaceable();
            ids[i] = Put(objects[i], xs[i]);
            // The move below is made on the object, which finds its area through this id.
            objects[i]->SetAreaId(area->m_idSelf);
            area->AddObjectToArea(ids[i], 0);
        }
        ASSERT_EQ(Order(area), (std::vector<uint64_t>{ids[0], ids[1], ids[2], ids[3]}));
        Vector to = objects[c.mover]->m_vPosition;
        to.x = c.x;
        // Changes in each case, so that the cases which keep x are still real moves.
        to.y = 1.0f;
        objects[c.mover]->SetPosition(to, 1, 1, 0);
        std::vector<uint64_t> expected;
        for (int i : c.expected) {
            expected.push_back(ids[i]);
        }
        EXPECT_EQ(Order(area), expected);
    }
}

TEST_F(ObjectListTest, AnIdWhoseObjectIsGoneIsPurgedInsteadOfBreakingTheOrder) {
    CQVSArea* area = NewArea("purge");
    std::vector<uint64_t> ids;
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
        ids.push_back(Put(new CQVSPlaceable(), x));
        area->AddObjectToArea(ids.back(), 0);
    }
    // The middle object goes without leaving the area.
    CGameObject* gone = server->GetGameObject(ids[2]);
    // Takes the object out of the table without deleting it, so the pointer is fetched beforehand
    // and deleted afterwards. The area is not told and still lists the id.
    Internal()->m_pGameObjectArray->Delete(ids[2]);
    delete gone;
    // The x of 2.5 belongs between 2 and 4, right where the dead id stands, so inserting has to
    // deal with it. Afterwards that id is gone and the new one takes its place.
    uint64_t added = Put(new CQVSPlaceable(), 2.5f);
    ASSERT_EQ(area->AddObjectToArea(added, 0), 1);
    EXPECT_EQ(Order(area), (std::vector<uint64_t>{ids[0], ids[1], added, ids[3], ids[4]}));
    EXPECT_EQ(area->IsObjectListOrdered(), 1);
}

TEST_F(ObjectListTest, IterationWalksTheListInOrder) {
    CQVSArea* area = NewArea("iterate");
    uint64_t id = 0;
    EXPECT_EQ(area->GetFirstObjectInArea(&id), 0);
    std::vector<uint64_t> ids;
    // Added as 3, 1, 2 and sorted as 1, 2, 3, so the walk must give the second id, then the third,
    // then the first.
    for (float x : {3.0f, 1.0f, 2.0f}) {
        ids.push_back(Put(new CQVSPlaceable(), x));
        area->AddObjectToArea(ids.back(), 0);
    }
    std::vector<uint64_t> seen;
    for (int more = area->GetFirstObjectInArea(&id); more; more = area->GetNextObjectInArea(&id)) {
        seen.push_back(id);
    }
    EXPECT_EQ(seen, (std::vector<uint64_t>{ids[1], ids[2], ids[0]}));
}

TEST_F(ObjectListTest, TheFirstPlayerInRaisesAILevelsAndTheLastOutLowersOnlyCreatures) {
    CServerAIMaster* master = Internal()->m_pServerAIMaster;
    CQVSArea* area = NewArea("ailevels");
    // The raised field is the AI level expected while a player is present, and loweredAgain is how
    // much of it goes when the last one leaves. A creature ends at 1 - 1 = 0, a trigger stays at 1
    // - 0 = 1.
    struct Kind {
        const char* name;
        CQVSObject* object;
        int raised;
        int loweredAgain;
    };
    // A door is raised only if it has a heartbeat script and is not static, so the three doors
    // cover both together and each one missing.
    CQVSDoor* beatingDoor = new CQVSDoor();
    beatingDoor->m_sScripts[CQVSDoor::SCRIPT_ON_HEARTBEAT] = "door_hb";
    beatingDoor->m_bStatic = 0;
    CQVSDoor* staticDoor = new CQVSDoor();
    staticDoor->m_sScripts[CQVSDoor::SCRIPT_ON_HEARTBEAT] = "door_hb";
    staticDoor->m_bStatic = 1;
    CQVSDoor* quietDoor = new CQVSDoor();
    quietDoor->m_sScripts[CQVSDoor::SCRIPT_ON_HEARTBEAT] = "";
    quietDoor->m_bStatic = 0;
    CQVSPlaceable* placeable = new CQVSPlaceable();
    placeable->m_bStatic = 0;
    CQVSPlaceable* staticPlaceable = new CQVSPlaceable();
    staticPlaceable->m_bStatic = 1;
    Kind kinds[] = {
        {"creature", new CQVSCreature(), 1, 1},           {"trigger", new CQVSTrigger(), 1, 0},
        {"door with heartbeat", beatingDoor, 1, 0},       {"door without heartbeat", quietDoor, 0, 0},
        {"static door with heartbeat", staticDoor, 0, 0}, {"placeable", placeable, 1, 0},
        {"static placeable", staticPlaceable, 0, 0},
    };
    for (Kind& k : kinds) {
        area->AddObjectToArea(Put(k.object, 1.0f), 0);
        // Each object starts at level 0, so a raise to 1 shows.
        master->AddObject(k.object, 0);
    }
    CQVSCreature* first = new CQVSCreature();
    CQVSCreature* second = new CQVSCreature();
    uint64_t firstId = Put(first, 2.0f);
    uint64_t secondId = Put(second, 3.0f);
    // Has to come before the creatures are added, because the area counts a player at the moment
    // of entering.
    MakePlayer(firstId);
    MakePlayer(secondId);
    area->AddObjectToArea(firstId, 1);
    EXPECT_EQ(area->m_nPlayersInArea, 1);
    for (Kind& k : kinds) {
        EXPECT_EQ(k.object->m_nAILevel, k.raised) << k.name << " after the first player";
    }
    area->AddObjectToArea(secondId, 1);
    // The count goes from 2 to 1. Levels must hold until it reaches 0.
    area->RemoveObjectFromArea(firstId);
    EXPECT_EQ(area->m_nPlayersInArea, 1);
    for (Kind& k : kinds) {
        EXPECT_EQ(k.object->m_nAILevel, k.raised) << k.name << " while a player stays";
    }
    area->RemoveObjectFromArea(secondId);
    EXPECT_EQ(area->m_nPlayersInArea, 0);
    for (Kind& k : kinds) {
        EXPECT_EQ(k.object->m_nAILevel, k.raised - k.loweredAgain) << k.name << " after the last player";
    }
    // Objects leave the AI master while they still exist; the object table that owns them goes
    // away in TearDown.
    master->RemoveObject(first);
    master->RemoveObject(second);
    for (Kind& k : kinds) {
        master->RemoveObject(k.object);
    }
}

TEST_F(ObjectListTest, ADeadPlayerCreatureLeavesWithoutEventOrCount) {
    CQVSArea* area = NewArea("dead");
    CQVSCreature* creature = new CQVSCreature();
    creature->m_nBaseHitPoints = 10;
    creature->m_nCurrentHitPoints = 10;
    uint64_t id = Put(creature, 1.0f);
    MakePlayer(id);
    area->AddObjectToArea(id, 1);
    // Drops the enter event, so that the last check sees only what the removal posts.
    TakeEvents();
    // With no hit points left the creature counts as dead. It still leaves the list, but no exit
    // event is posted.
    creature->m_nCurrentHitPoints = 0;
    EXPECT_EQ(area->RemoveObjectFromArea(id), 1);
    EXPECT_TRUE(Order(area).empty());
    EXPECT_EQ(area->m_nPlayersInArea, 1) << "kept as it is: the count stays";
    EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
}  // namespace areatest
