/*
 * Drives the action queue of a game object: adding nodes with parameters and group ids, finding
 * them by group, running them in an update, and cutting or clearing the queue. The tests fill a
 * FakeObject through Queue or AddAction and then inspect its list. Those that call RunActions
 * supply handlers in g_handlers, which return a result and may push g_clock forward; g_ran then
 * tells what ran, and QueuedTypes or Count what stayed behind.
 */
#include "CServerAIMaster.h"
#include "ObjectsWorld.h"

namespace objtest {
namespace {

class ActionQueue : public ObjectsWorld {};

TEST_F(ActionQueue, GroupIdsFollowTheCounter) {
    struct Case {
        const char* name;
        uint16_t counter;
        std::vector<uint16_t> given;
        std::vector<uint16_t> expected;
    };
    // An id of 0xFFFF takes the counter's value and moves it on, and 0xFFFE joins the group last
    // handed out. After 0xFFFE the counter goes to 0 and passes over 0xFFFF, which could not be
    // told from a request for a new group.
    const Case cases[] = {
        {"new then last twice share one group", 0, {0xFFFF, 0xFFFE, 0xFFFE}, {0, 0, 0}},
        {"the counter gives 0xFFFE, then 0", 0xFFFE, {0xFFFF, 0xFFFF}, {0xFFFE, 0}},
        {"other ids are kept", 3, {5, 0xFFFF, 0xFFFE, 7}, {5, 3, 3, 7}},
    };
    for (const Case& c : cases) {
        FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
        object.m_nNextGroupActionId = c.counter;
        std::vector<uint16_t> groups;
        for (uint16_t group : c.given) {
            Queue(object, 30, group);
            groups.push_back(
                object.m_lQueuedActions.GetAtPos(object.m_lQueuedActions.GetTailPos())->m_nGroupActionId);
        }
        EXPECT_EQ(groups, c.expected) << c.name;
    }
}

TEST_F(ActionQueue, GroupQueries) {
    FakeObject object(CGameObject::OBJECT_TYPE_CREATURE);
    const uint32_t types[] = {1, 30, 6, 12};
    // Group 5 appears in two runs with group 6 between them, so a count of runs (3) differs from a
    // count of distinct ids (2).
    const uint16_t groups[] = {5, 5, 6, 5};
    for (int i = 0; i < 4; ++i) {
        Queue(object, types[i], groups[i]);
    }
    EXPECT_EQ(object.GetNumActionGroups(), 3);
    EXPECT_EQ(object.GetPositionByGroupIndex(0), object.m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(object.GetPositionByGroupIndex(2), object.m_lQueuedActions.GetTailPos());
    EXPECT_EQ(object.GetPositionByGroupIndex(3), nullptr);
    CQVSObjectActionNode* node = nullptr;
    // The last acceptable node of the first run of group 5; the run after group 6 is not looked at.
    EXPECT_EQ(object.GetActionByGroupId(5, &node), 30u);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_nActionId, 30u);
    // A failed lookup returns 0xFFFF and also sets the caller's node to null, so the pointer from
    // the earlier hit does not linger.
    EXPECT_EQ(object.GetActionByGroupId(9, &node), 0xFFFFu);
    EXPECT_EQ(node, nullptr);
    // Removal, unlike the lookup above, reaches both runs of the group: types 1, 30 and 12 go and
    // only 6 is left.
    object.RemoveGroup(5);
    EXPECT_EQ(QueuedTypes(object), std::vector<uint32_t>({6}));
}

TEST_F(ActionQueue, ParametersEndAtTheFirstTypeZero) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    int32_t first = -7;
    int32_t third = 0x7F000000;
    // Type 0 ends the list even though the count passed is 3: one parameter is stored, and the
    // object id behind the gap is not taken.
    const uint32_t types[] = {1, 0, 3};
    void* const values[] = {&first, nullptr, &third};
    object.AddAction(30, 0xFFFF, types, values, 3);
    CQVSObjectActionNode* node = object.m_lQueuedActions.GetAtPos(object.m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(node->m_nNumParams, 1);
    EXPECT_EQ(node->GetInteger(0), -7);
    EXPECT_EQ(node->m_pParameter[0], -7);  // sign-extended
    // A slot past the thirteenth is not taken.
    object.AddActionNodeParameter(node, 13, 1, &first);
    EXPECT_EQ(node->m_nNumParams, 1);
}

TEST_F(ActionQueue, LoneDelayedActionRerunsUntilTheSliceIsSpent) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    // A start other than zero shows that the slice runs from the time handed to RunActions and not
    // from the clock's origin.
    g_clock = 5000;
    g_handlers[30] = [](CQVSObject*, CQVSObjectActionNode*) {
        g_clock += 300;
        return CQVSObject::ACTION_IN_DELAY;
    };
    Queue(object, 30);
    object.RunActions(10, 1000, g_clock);
    // 300, 600 and 900 µs are within the slice; 1200 is past it.
    EXPECT_EQ(g_ran.size(), 4u);
    EXPECT_EQ(QueuedTypes(object), std::vector<uint32_t>({30}));
}

// Without the wall-clock limits (a captured or replayed session) each
// action queued at the update's start runs once, however long each takes;
// with them the slice ends the update.
TEST_F(ActionQueue, AnUntimedUpdateRunsEachQueuedActionOnce) {
    struct Case {
        const char* name;
        int budgets;
        int queued;
        size_t ran;
    };
    // With 800 added per run, the timed case stands at 800 after one run and at 1600 after two,
    // past the slice, so the third action waits. Untimed, three runs reach 2400 and still finish
    // the round, while a lone delayed action does not start over.
    const Case cases[] = {
        {"timed: the slice is spent after two", 1, 3, 2},
        {"untimed: each queued action once", 0, 3, 3},
        {"untimed: a lone delayed action once", 0, 1, 1},
    };
    g_handlers[30] = [](CQVSObject*, CQVSObjectActionNode*) {
        g_clock += 800;
        return CQVSObject::ACTION_IN_DELAY;
    };
    for (const Case& c : cases) {
        g_ran.clear();
        CServerAIMaster::SetTimeBudgets(c.budgets);
        FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
        for (int i = 0; i < c.queued; ++i) {
            Queue(object, 30);
        }
        object.RunActions(10, 1000, g_clock);
        // The setting is static and outlasts the object, so it goes back to 1 before another case
        // or test relies on it.
        CServerAIMaster::SetTimeBudgets(1);
        EXPECT_EQ(g_ran.size(), c.ran) << c.name;
        EXPECT_EQ(object.m_lQueuedActions.Count(), c.queued) << c.name;
    }
}

TEST_F(ActionQueue, WhatRunsInOneUpdate) {
    struct Case {
        const char* name;
        uint8_t objectType;
        uint32_t first;
        int firstResult;
        std::vector<uint32_t> ran;
        std::vector<uint32_t> left;
    };
    const uint8_t creature = CGameObject::OBJECT_TYPE_CREATURE;
    const uint8_t placeable = CGameObject::OBJECT_TYPE_PLACEABLE;
    const int complete = CQVSObject::ACTION_COMPLETE;
    // Type 30 follows the type under test, and whether it ran or is left tells if the update went
    // on. A type missing from ran was failed before its handler was reached. On a placeable, type
    // 7 fails and 30 runs, but a failed type 1 still ends the update.
    const Case cases[] = {
        {"move ends the update", creature, 1, complete, {1}, {30}},
        {"jump to point ends the update", creature, 5, complete, {5}, {30}},
        {"jump to object ends the update", creature, 48, complete, {48}, {30}},
        {"drive ends the update", creature, 51, complete, {51}, {30}},
        {"a completed wait goes on", creature, 30, complete, {30, 30}, {}},
        {"in progress stays at the head", creature, 30, CQVSObject::ACTION_IN_PROGRESS, {30}, {30, 30}},
        {"failed is dropped and the next runs", creature, 30, CQVSObject::ACTION_FAILED, {30, 30}, {}},
        {"type 13 always fails", creature, 13, complete, {30}, {}},
        {"types past 71 fail", creature, 72, complete, {30}, {}},
        {"creature type on a placeable fails", placeable, 7, complete, {30}, {}},
        {"a failed move still ends the update", placeable, 1, complete, {}, {30}},
        {"base type on a placeable runs", placeable, 6, complete, {6, 30}, {}},
        {"take item on a door fails", CGameObject::OBJECT_TYPE_DOOR, 35, complete, {30}, {}},
        {"take item on a placeable runs", placeable, 35, complete, {35, 30}, {}},
        {"cast spell on a placeable runs its own", placeable, 15, complete, {15, 30}, {}},
    };
    for (const Case& c : cases) {
        g_ran.clear();
        g_handlers.clear();
        int calls = 0;
        g_handlers[c.first] = [&](CQVSObject*, CQVSObjectActionNode*) {
            // Only the first call returns the chosen result. Where the tested type is itself 30,
            // the second node shares this handler and has to complete.
            return calls++ == 0 ? c.firstResult : CQVSObject::ACTION_COMPLETE;
        };
        FakeObject object(c.objectType);
        Queue(object, c.first);
        Queue(object, 30);
        object.RunActions(10, 1000, g_clock);
        EXPECT_EQ(g_ran, c.ran) << c.name;
        EXPECT_EQ(QueuedTypes(object), c.left) << c.name;
    }
}

TEST_F(ActionQueue, QueueLimits) {
    struct Case {
        const char* name;
        int nodes;
        bool refuse;
        int left;
        std::vector<Overflow> reports;
    };
    // A report holds a code, the node count and the limit passed. A limit must be exceeded, not
    // met: 75 is silent, 76 is reported. At 600 a second report comes and the nodes go unless the
    // head refuses, while 1001 are dropped despite the refusal.
    const Case cases[] = {
        {"75 nodes: no report", 75, false, 75, {}},
        {"76 nodes: reported", 76, true, 76, {{161, 76, 75}}},
        {"600 clearable nodes are all cut", 600, false, 0, {{161, 600, 75}, {164, 600, 500}}},
        {"600 nodes with a refusing head stay", 600, true, 600, {{161, 600, 75}, {164, 600, 500}}},
        {"past 1000 all are dropped", 1001, true, 0, {{161, 1001, 75}, {164, 1001, 500}}},
    };
    g_handlers[30] = [](CQVSObject*, CQVSObjectActionNode*) { return CQVSObject::ACTION_IN_PROGRESS; };
    for (const Case& c : cases) {
        FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
        object.m_bRefuseClear = c.refuse;
        for (int i = 0; i < c.nodes; ++i) {
            Queue(object, 30);
        }
        object.RunActions(10, 1000, g_clock);
        EXPECT_EQ(object.m_lQueuedActions.Count(), c.left) << c.name;
        EXPECT_EQ(object.m_lOverflows, c.reports) << c.name;
    }
}

TEST_F(ActionQueue, ClearingHonoursCommandableAndClearAction) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    Queue(object, 30);
    Queue(object, 6);
    // Two separate locks are tried: an object that is not commandable keeps its queue in
    // ClearAllActions, and a refused clear keeps the current action in DeleteCurrentAIAction.
    object.m_bCommandable = 0;
    object.ClearAllActions(1);
    EXPECT_EQ(object.m_lQueuedActions.Count(), 2);
    object.m_bCommandable = 1;
    object.m_bRefuseClear = true;
    object.DeleteCurrentAIAction();
    EXPECT_EQ(object.m_lQueuedActions.Count(), 2);
    object.m_bRefuseClear = false;
    object.DeleteCurrentAIAction();
    EXPECT_EQ(QueuedTypes(object), std::vector<uint32_t>({6}));
    object.ClearAllActions(1);
    EXPECT_EQ(object.m_lQueuedActions.Count(), 0);
}

TEST_F(ActionQueue, QueueDisplayIds) {
    // 0xFFFF means no display id, whereas 0 is a real id, given to type 1. The flag picks another
    // mapping: type 30 gives 36 without it and 24 with it, and type 1 has an id only without it.
    const uint32_t cases[][3] = {
        // type, flag, id
        {1, 0, 0},       {30, 0, 36}, {71, 0, 44}, {2, 0, 0xFFFF}, {0, 0, 0xFFFF},
        {72, 0, 0xFFFF}, {30, 1, 24}, {11, 1, 27}, {1, 1, 0xFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CQVSObject::GetAQActionIDByID(c[0], int(c[1])), c[2]) << c[0] << "/" << c[1];
    }
    EXPECT_EQ(CQVSObject::GetAcceptableAction(30), 1);
    EXPECT_EQ(CQVSObject::GetAcceptableAction(2), 0);
}

}  // namespace
}  // namespace objtest
