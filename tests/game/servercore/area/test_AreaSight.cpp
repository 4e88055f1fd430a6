/*
 * Checks straight-line queries over small areas built from generated walkmesh text. Each test
 * writes its room data first, because LoadRooms refers to the rooms by those names, then places
 * boxed objects or creatures and asks the area about a line. The first fixture covers the result
 * codes of a walking line, the second decides which creature stops a line, and the third follows
 * sight through walls of doors, placeables and other objects. Creature tests also go through the
 * shared search state, which names the walker's target and the ids to ignore.
 */
#include <gtest/gtest.h>

#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"
#include "AreaSightWorld.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CWalkHitInfo.h"

namespace areatest {
namespace {

class DirectLineTest : public SightTest {};

// The cases share one area, so each line has to avoid the obstacles of the others. The clear line
// at y = 1 passes two units from the creature at (5, 3) and well below the door, whose box starts
// at y = 8; the door case at y = 9 runs from x = 12 to 18 and so crosses the box at 14 to 15.
TEST_F(DirectLineTest, ResultCodes) {
    WriteData("floora.wok", FloorRoomText("floora", 10.0f, 0.0f));
    WriteData("walled.wok", FanRoomText("walled", true));
    // floora, floora beside it, a walled room above, a room without walkmesh to the right.
    CQVSArea* area =
        LoadRooms("codes", {{"floora", 0, 0}, {"floora", 10, 0}, {"walled", 0, 10}, {"nomesh", 20, 0}});
    // The box reaches from z = -1 to 3, so the lines at height 0 pass through it rather than under
    // it.
    AddStatic(area, new CQVSDoor(), Vector(14, 8, -1), Vector(15, 10, 3));
    AddCreature(area, 5, 3);
    struct Case {
        Vector from, to;
        int expected;
        const char* what;
    } cases[] = {
        {{1, 1, 0}, {18, 1, 0}, 1, "clear across two rooms"},
        {{5, 5, 0}, {10, 5, 0}, 1, "end exactly on the border"},
        {{10, 5, 0}, {15, 5, 0}, 1, "start exactly on the border"},
        {{12, 1, 0}, {25, 1, 0}, 0, "into a room without walkmesh"},
        {{2, 15, 0}, {9, 15, 0}, -1, "through a non-walkable triangle"},
        {{12, 9, 0}, {18, 9, 0}, -2, "through a door"},
        {{1, 3, 0}, {9, 3, 0}, -3, "through a creature"},
        {{40, 40, 0}, {41, 41, 0}, 0, "start in no room"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(area->TestDirectLine(c.from, c.to, 0.3f, 1.8f, nullptr), c.expected) << c.what;
    }
    // Left until after the table, whose cases run with the state in place. The stretch at y = 1
    // was part of the first clear line, so the -3 here can only come from the lost state, although
    // a creature in the way gives the same code.
    area->m_pCurrentSearchState = nullptr;
    EXPECT_EQ(area->TestDirectLine(Vector(1, 1, 0), Vector(9, 1, 0), 0.3f, 1.8f, nullptr), -3)
        << "no search state";
}

TEST_F(DirectLineTest, GivesUpAfterAHundredRooms) {
    WriteData("tile.wok", FloorRoomText("tile", 1.0f, 0.0f));
    std::vector<LaidRoom> rooms;
    // The rooms are one unit wide and one unit apart, so x tells the room index. The line to 99.5
    // touches rooms 0 to 99, exactly a hundred, and succeeds; the line to 101.5 needs 102 rooms
    // and ends with 0, the code also expected for a line that starts in no room.
    for (int i = 0; i < 102; ++i) {
        rooms.push_back({"tile", float(i), 0});
    }
    CQVSArea* area = LoadRooms("long", rooms);
    EXPECT_EQ(area->TestDirectLine(Vector(0.5f, 0.3f, 0), Vector(99.5f, 0.3f, 0), 0.3f, 1.8f, nullptr), 1);
    EXPECT_EQ(area->TestDirectLine(Vector(0.5f, 0.3f, 0), Vector(101.5f, 0.3f, 0), 0.3f, 1.8f, nullptr), 0);
}

class CreatureLineTest : public SightTest {};

TEST_F(CreatureLineTest, WhoBlocksALine) {
    WriteData("floora.wok", FloorRoomText("floora", 10.0f, 0.0f));
    CQVSArea* area = LoadRooms("line", {{"floora", 0, 0}});
    // Distances are picked around the segment's ends: a blocker at x = 5.5 lies 1.5 beyond a line
    // ending at x = 4, so only the prolonged line would meet it. The vertical cases have no x
    // extent, where a slope would mean dividing by zero. Flags 0 and 4 change nothing in the
    // setup; there the position alone decides.
    struct Case {
        Vector from, to, creature;
        int flag;  // 1 dead, 2 dying at 0 HP, 3 no collision, 4 overlapping the target
        int expected;
        const char* what;
    } cases[] = {
        {{1, 5, 0}, {4, 5, 0}, {5.5f, 5, 0}, 0, 1, "circle touches only the extension"},
        {{1, 5, 0}, {9, 5, 0}, {5, 5.5f, 0}, 0, 0, "circle crosses the segment"},
        {{5, 1, 0}, {5, 4, 0}, {5, 5.5f, 0}, 0, 1, "vertical: beyond the end"},
        {{5, 1, 0}, {5, 9, 0}, {5.5f, 5, 0}, 0, 0, "vertical: beside the segment"},
        {{1, 5, 0}, {9, 5, 0}, {5, 5, 0}, 1, 1, "dead"},
        {{1, 5, 0}, {9, 5, 0}, {5, 5, 0}, 2, 1, "dying below 1 HP"},
        {{1, 5, 0}, {9, 5, 0}, {5, 5, 0}, 3, 1, "does not collide"},
        {{1, 5, 0}, {9, 5, 0}, {8.5f, 5, 0}, 4, 1, "overlaps the target, start clear"},
        {{1, 5, 0}, {9, 5, 0}, {1.5f, 5, 0}, 4, 0, "overlaps the target but holds the start"},
    };
    // The target's centre lies 0.3 past the common end point (9, 5), so a blocker at 8.5 is 0.8
    // away from it.
    CQVSCreature* target = AddCreature(area, 9.3f, 5);
    state.m_oidTarget = target->m_idSelf;
    // The target stands at the end; only the blocker is judged.
    state.m_oidIgnored[0] = target->m_idSelf;
    for (const Case& c : cases) {
        CQVSCreature* blocker = AddCreature(area, c.creature.x, c.creature.y);
        // A dying blocker is set up by two things together: 0 hit points here and its id in sDying
        // below.
        blocker->m_nCurrentHitPoints = c.flag == 1 ? -10 : (c.flag == 2 ? 0 : 10);
        if (c.flag == 2) {
            sDying.insert(blocker->m_idSelf);
        }
        if (c.flag == 3) {
            sNoCollide.insert(blocker->m_idSelf);
        }
        uint64_t who = 0;
        CWalkHitInfo hit;
        // Both outputs are fresh in each round, so an id left by an earlier blocker cannot satisfy
        // the checks. The 1 before the hit record turns on the overlap judgement that the next
        // test varies.
        EXPECT_EQ(area->NoCreaturesOnLine(c.from, c.to, &state, 0, &who, 1, &hit), c.expected) << c.what;
        if (c.expected == 0) {
            EXPECT_EQ(who, blocker->m_idSelf) << c.what;
            EXPECT_EQ(hit.m_oidObject, blocker->m_idSelf) << c.what;
            EXPECT_EQ(hit.m_nResult, 1) << c.what;
        }
        // Without the removal, blockers of earlier cases would still stand on the line and stop
        // later ones that must be clear.
        area->RemoveObjectFromArea(blocker->m_idSelf);
    }
}

// The walker's own target stands at the end of its line: it is passed over
// unless the walker already touches it or the overlap judgement is off.
TEST_F(CreatureLineTest, TheTargetItselfBlocksOnlyWhenTouchedOrNotJudged) {
    WriteData("floora.wok", FloorRoomText("floora", 10.0f, 0.0f));
    CQVSArea* area = LoadRooms("line", {{"floora", 0, 0}});
    CQVSCreature* target = AddCreature(area, 9.3f, 5);
    state.m_oidTarget = target->m_idSelf;
    // Here the target is not put on the ignore list, so it is judged itself. Its centre is at 9.3:
    // a start at x = 1 is 8.3 away, while 8.8 is only 0.5 away and counts as touching.
    struct Case {
        Vector from;
        int overlap;
        int expected;
        const char* what;
    } cases[] = {
        {{1, 5, 0}, 1, 1, "start clear of the target"},
        {{1, 5, 0}, 0, 0, "overlap judgement off"},
        {{8.8f, 5, 0}, 1, 0, "start within the target's circle"},
    };
    for (const Case& c : cases) {
        uint64_t who = 0;
        EXPECT_EQ(area->NoCreaturesOnLine(c.from, Vector(9, 5, 0), &state, 0, &who, c.overlap, nullptr),
                  c.expected)
            << c.what;
        // A clear line must also report kNoObject, not just leave the caller's 0 to be ignored.
        EXPECT_EQ(who, c.expected == 0 ? target->m_idSelf : CQVSArea::kNoObject) << c.what;
    }
}

}  // namespace
}  // namespace areatest

namespace areatest {
namespace {

class ObstructionTest : public SightTest {
public:
    // Two rooms side by side give a floor from x = 0 to 20. The clock is frozen at 0, so time
    // spent on a query cannot influence its result.
    CQVSArea* Floor() {
        WriteData("floora.wok", FloorRoomText("floora", 10.0f, 0.0f));
        CQVSArea* area = LoadRooms("sight", {{"floora", 0, 0}, {"floora", 10, 0}});
        sArea = area;
        CQVSArea::s_cSightCalls.NowMs = [] { return 0.0; };
        return area;
    }
    // A thin wall of the object across the line y = 5 at x.
    uint64_t Across(CQVSArea* area, CQVSObject* object, float x) {
        // The wall spans the full depth of the rooms and z from -1 to 3, so a sight line at height
        // 1 cannot pass beside, under or over it.
        return AddStatic(area, object, Vector(x, 0, -1), Vector(x + 0.05f, 10, 3));
    }
    static CQVSArea* sArea;
};
CQVSArea* ObstructionTest::sArea = nullptr;

TEST_F(ObstructionTest, GlassDoorsNeedAnExclusionList) {
    CQVSArea* area = Floor();
    // Generic door kind 1 lets sight through ("BlockSight" 0), kind 0 not.
    qeltest::TwoDATable kinds;
    kinds.columns = {"Label", "BlockSight"};
    kinds.rowLabels = {"0", "1"};
    kinds.cells = {{"Wooden", "1"}, {"Glass", "0"}};
    WriteData("genericdoors.2da", qeltest::WriteTwoDAText(kinds));
    // m_nGenericType picks the row of this table, so it must be loaded before the door is queried.
    ASSERT_TRUE(g_pRules->m_p2DArrays->Load2DArrays_GenericDoors());
    CQVSDoor* door = new CQVSDoor();
    door->m_nGenericType = 1;
    uint64_t glass = Across(area, door, 5);
    const Vector from(1, 5, 1), to(9, 5, 1);
    Vector hitPoint;
    uint64_t blocking = 0;
    EXPECT_EQ(area->ClearLineOfSight(from, to, &hitPoint, &blocking, CQVSArea::kNoObject, CQVSArea::kNoObject,
                                     1, 0),
              1);
    // The glass that ClearLineOfSight just let through stops this direct call, and its id is
    // reported.
    EXPECT_EQ(area->NoNonWalkPolysDetailed(from, to, 0, 2, 0.001f, &blocking, nullptr, 1, nullptr, 0), 0)
        << "no exclusion list";
    EXPECT_EQ(blocking, glass);
    EXPECT_EQ(area->ClearLineOfSight(from, to, &hitPoint, &blocking, CQVSArea::kNoObject, CQVSArea::kNoObject,
                                     0, 0),
              0)
        << "transparent doors not handled";
    // Changing the kind on the door already placed is enough, since the next query reads it anew.
    door->m_nGenericType = 0;
    EXPECT_EQ(area->ClearLineOfSight(from, to, &hitPoint, &blocking, CQVSArea::kNoObject, CQVSArea::kNoObject,
                                     1, 0),
              0)
        << "a door that blocks sight";
    // The wall is 0.05 thick, so a tolerance of 0.01 accepts the near face at 5 and rejects the
    // far one at 5.05.
    EXPECT_NEAR(hitPoint.x, 5.0f, 0.01f);
}

TEST_F(ObstructionTest, FactorsAddUpPerObstacle) {
    // Two doors would add up to 1.1, so the expected 1.0 shows the upper limit of the factor.
    struct Case {
        std::vector<int> kinds;  // 1 door, 2 placeable, 3 other object
        Vector second;
        float expected;
        const char* what;
    } cases[] = {
        {{}, {9, 5, 1}, 0.0f, "clear"},
        {{2}, {9, 5, 1}, 0.4f, "one placeable"},
        {{1}, {9, 5, 1}, 0.55f, "one door"},
        {{1, 1}, {9, 5, 1}, 1.0f, "two doors"},
        {{1, 1}, {0, 0, 0}, 0.0f, "second point at the origin"},
        {std::vector<int>(20, 3), {19, 5, 1}, 0.0f, "other objects add nothing"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CQVSArea* area = Floor();
        // Only the walls of the current case may count towards its sum.
        area->m_aStaticBoxes.clear();
        float x = 2.0f;
        for (int kind : c.kinds) {
            CQVSObject* object = kind == 1   ? static_cast<CQVSObject*>(new CQVSDoor())
                                 : kind == 2 ? static_cast<CQVSObject*>(new CQVSPlaceable())
                                             : static_cast<CQVSObject*>(new CQVSCreature());
            Across(area, object, x);
            // Twenty walls at this spacing run from x = 2 to 17.2, all before the end point at 19.
            x += 0.8f;
        }
        EXPECT_FLOAT_EQ(GetObstructionFactorIn(area, Vector(1, 5, 1), c.second), c.expected) << c.what << " " << n++;
    }
}

TEST_F(ObstructionTest, TheSearchStopsAfterSixteenHops) {
    CQVSArea* area = Floor();
    // These walls stand at x = 1.5 to 11, the sixteenth at 9, and add nothing themselves. The
    // placeable at 12 would give 0.4 if the search got that far, so a result of 0 proves that it
    // stopped earlier.
    for (int i = 0; i < 20; ++i) {
        Across(area, new CQVSCreature(), 1.5f + 0.5f * i);
    }
    Across(area, new CQVSPlaceable(), 12.0f);
    EXPECT_FLOAT_EQ(GetObstructionFactorIn(area, Vector(1, 5, 1), Vector(19, 5, 1)), 0.0f)
        << "the placeable behind twenty objects is never reached";
}

}  // namespace
}  // namespace areatest
