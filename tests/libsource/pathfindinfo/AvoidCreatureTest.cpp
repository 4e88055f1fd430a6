/*
 * Checks how a walker's way points are rerouted around a creature that blocks it. FakeWorld stands
 * in for the game: its constructor installs it as the global services object, through which the
 * planner gets creatures, heights and line tests. PlotPathAroundCreature lays a hexagon round the
 * blocker, finds where the path enters and leaves it, picks a way round and rewrites the walker's
 * way points. The tests compare the result with paths spelled as short strings, which are resolved
 * from the planner's own points and so can be expanded only after it has run.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CAvoidCreature.h"
#include "CAvoidCreatureServices.h"
#include "CPathfindInformation.h"
#include "Intersect.h"

namespace {

// Marks the absence of an object: no enemy found, or a wall that is not a creature.
const uint64_t kNone = CPathfindInformation::INVALID_OBJECT_ID;
const uint64_t kWalker = 1, kBlocker = 2, kOther = 9;

// An obstacle on the ground plane. A line that crosses a-b gets code as its test result, -1 for a
// wall and -3 for a creature, whose id is then reported.
struct Wall {
    Vector a, b;
    int code;
    uint64_t id;
};

// At most one may be alive at a time, since each instance takes over the global services pointer
// and its destructor sets that pointer to null.
class FakeWorld : public CAvoidCreatureServices {
public:
    struct Creature {
        CPathfindInformation info;
        Vector position;
        Vector facing{0, 1, 0};
        // 50 counts as not hostile; the 5 and 10 used in the table count as hostile.
        int reputation = 50;
        int commandable = 0;
    };

    FakeWorld() { g_pAvoidCreatureServices = this; }
    ~FakeWorld() override { g_pAvoidCreatureServices = nullptr; }

    // Adding an id again replaces the creature, and references to the old one dangle. Adding other
    // ids leaves references valid.
    Creature& Add(uint64_t id) {
        auto& c = creatures[id];
        c = std::make_unique<Creature>();
        return *c;
    }

    // An unknown id gives null here, while the position and orientation lookups throw from at().
    // The planner therefore has to ask for this record first.
    CPathfindInformation* GetPathfindInformation(uint64_t id) override {
        auto it = creatures.find(id);
        return it == creatures.end() ? nullptr : &it->second->info;
    }
    Vector GetPosition(uint64_t id) override { return creatures.at(id)->position; }
    Vector GetOrientation(uint64_t id) override { return creatures.at(id)->facing; }
    // Ids not in the world, kNone among them, are neutral. The second id is ignored.
    int GetReputation(uint64_t id, uint64_t) override {
        return creatures.count(id) ? creatures[id]->reputation : 50;
    }
    int GetCommandable(uint64_t id) override { return creatures.at(id)->commandable; }
    void RunScript(const char* name, uint64_t caller) override {
        scripts.push_back(std::string(name) + "@" + std::to_string(caller));
    }
    float ComputeHeight(const Vector&) override { return height; }
    // Returns the code of the first crossed wall in list order, not the nearest, and 1 when the
    // line is clear; blocking is written only on a hit. It also checks that the planner passes the
    // walker's own radius and height.
    int TestDirectLine(uint64_t walker, const Vector& from, const Vector& to, float radius, float h,
                       uint64_t* blocking) override {
        EXPECT_EQ(walker, kWalker);
        EXPECT_FLOAT_EQ(radius, creatures.at(walker)->info.m_fPersonalSpace);
        EXPECT_FLOAT_EQ(h, creatures.at(walker)->info.m_fHeight);
        for (const Wall& w : walls) {
            Vector hit;
            if (IntersectLineSegments2d(from, to, w.a, w.b, hit)) {
                *blocking = w.id;
                return w.code;
            }
        }
        return 1;
    }

    std::map<uint64_t, std::unique_ptr<Creature>> creatures;
    std::vector<Wall> walls;
    std::vector<std::string> scripts;
    float height = 0.0f;
};

// Gives info a new[] array that it owns and later frees. Both the count and current are in floats,
// not points: two points make a count of 4, and current 2 means the second point.
void SetWayPoints(CPathfindInformation& info, std::vector<float> xy, int current) {
    info.ResetWayPointData();
    info.m_pfWayPoints = new float[xy.size()];
    std::copy(xy.begin(), xy.end(), info.m_pfWayPoints);
    info.m_nWayPoints = static_cast<int32_t>(xy.size());
    info.m_nCurrentWayPoint = current;
}

std::vector<float> WayPoints(const CPathfindInformation& info) {
    return std::vector<float>(info.m_pfWayPoints, info.m_pfWayPoints + info.m_nWayPoints);
}

// Expands "E c1 X P0" into x, y pairs: E and X are the planner's entry and
// exit points, cN its corners, PN the old way points.
std::vector<float> Expected(const std::string& spec, const CAvoidCreature& plan,
                            const std::vector<float>& old) {
    std::vector<float> out;
    std::istringstream in(spec);
    std::string t;
    while (in >> t) {
        Vector p;
        if (t == "E") {
            // Entry, exit and corners come from the plan, so a path can be right here only if the
            // planner's points are; the hexagon test checks the corners by themselves.
            p = plan.m_vEntry;
        } else if (t == "X") {
            p = plan.m_vExit;
        } else if (t[0] == 'c') {
            p = plan.m_vCorners[std::stoi(t.substr(1))];
        } else {
            // P1 reads old[2] and old[3].
            int i = std::stoi(t.substr(1));
            p = Vector(old[2 * i], old[2 * i + 1], 0);
        }
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

void ExpectPoints(const std::vector<float>& got, const std::vector<float>& want, const std::string& name) {
    // A size mismatch ends the helper here, before the loop could read past the shorter list.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4f) << name << " float " << i;
    }
}

// Blocker at the origin, walker facing +y; both creature spaces 0.6, so the
// hexagon's sides lie 1.4 from the blocker: corners c0 (0, -1.62) behind the
// walker, c1/c2 at x = -1.4, c3 (0, 1.62), c4/c5 at x = 1.4.
const std::vector<float> kStraight = {0.3f, -5, 0.3f, 5};
// The obstacles are named by the sign of x and the paths by the planner's side. The left wall
// spans x = -3 to -1 and so cuts the side at x = -1.4, which belongs to kRightPath through c1 and
// c2.
const Wall kLeftWall = {Vector(-3, 0, 0), Vector(-1, 0, 0), -1, kNone};
const Wall kRightWall = {Vector(1, 0, 0), Vector(3, 0, 0), -1, kNone};
const Wall kLeftCreature = {Vector(-3, 0, 0), Vector(-1, 0, 0), -3, kOther};
const Wall kRightCreature = {Vector(1, 0, 0), Vector(3, 0, 0), -3, kOther};
const char kRightPath[] = "E c1 c2 c3 X P1";
const char kLeftPath[] = "E c0 c5 c4 X P1";

// One planning run. Here side is the way round tried first, result is 1 for a detour, 0 for none
// and -2 when the destination lies inside the hexagon, and currentAfter is a float offset, which
// after a detour points at the entry point E.
struct DetourCase {
    const char* name;
    std::vector<float> wayPoints;
    int current;
    int side;
    std::vector<Wall> walls;
    int otherReputation, blockerReputation, commandable;
    int result;
    const char* path;  // null: way points unchanged
    int currentAfter;
    uint64_t foundEnemy;
    size_t scripts;
};

// The rows fix the ranking of the two ways: a clear one beats one blocked by a creature, which
// beats one blocked by a wall. The script runs once when a hostile creature is found or both ways
// are walled, and otherwise not at all. In the row with both points on one side, the path meets x
// = 1.4 at about y = -0.056 and 0.056, so no corner is needed.
const DetourCase kDetours[] = {
    {"clear, right first", kStraight, 2, 0, {}, 50, 50, 0, 1, kRightPath, 0, kNone, 0},
    {"clear, left first", kStraight, 2, 1, {}, 50, 50, 0, 1, kLeftPath, 0, kNone, 0},
    {"right walled, left taken", kStraight, 2, 0, {kLeftWall}, 50, 50, 0, 1, kLeftPath, 0, kNone, 0},
    {"left by creature beats a wall",
     kStraight,
     2,
     0,
     {kLeftCreature, kRightWall},
     50,
     50,
     0,
     1,
     kRightPath,
     0,
     kNone,
     0},
    {"hostile creature on the taken side",
     kStraight,
     2,
     0,
     {kLeftCreature, kRightWall},
     5,
     50,
     0,
     1,
     kRightPath,
     0,
     kOther,
     1},
    {"clear second way beats a creature",
     kStraight,
     2,
     0,
     {kLeftCreature},
     50,
     50,
     0,
     1,
     kLeftPath,
     0,
     kNone,
     0},
    {"both walled", kStraight, 2, 0, {kLeftWall, kRightWall}, 50, 50, 0, 0, nullptr, 2, kNone, 1},
    {"hostile blocker still detoured", kStraight, 2, 0, {}, 50, 10, 0, 1, kRightPath, 0, kBlocker, 1},
    {"hostile blocker, commandable walker", kStraight, 2, 0, {}, 50, 10, 1, 0, nullptr, 2, kBlocker, 1},
    {"destination inside the hexagon", {0.3f, -5, 0.3f, 0.5f}, 2, 0, {}, 50, 50, 0, -2, nullptr, 2, kNone, 0},
    {"no crossing", {3, -5, 3, 5}, 2, 0, {}, 50, 50, 0, 0, nullptr, 2, kNone, 0},
    {"no way points", {}, 0, 0, {}, 50, 50, 0, 0, nullptr, 0, kNone, 0},
    {"entry and exit on one side",
     {3, -0.5f, 1.2f, 0, 3, 0.5f},
     2,
     0,
     {},
     50,
     50,
     0,
     1,
     "P0 E X P2",
     2,
     kNone,
     0},
    // Walking toward P3, so the shared segment's end point P2 is behind the walker and dropped.
    {"entry and exit on one segment",
     {-5, -5, 0.3f, -5, 0.3f, 5, 5, 5},
     6,
     0,
     {},
     50,
     50,
     0,
     1,
     "P0 P1 E X P3",
     4,
     kNone,
     0},
};

TEST(AvoidCreature, PlotPathAroundCreature) {
    for (const DetourCase& c : kDetours) {
        FakeWorld world;
        FakeWorld::Creature& walker = world.Add(kWalker);
        world.Add(kBlocker).reputation = c.blockerReputation;
        world.Add(kOther).reputation = c.otherReputation;
        walker.commandable = c.commandable;
        walker.position = Vector(0.3f, -1.3f, 0);
        world.walls = c.walls;
        if (c.wayPoints.empty()) {
            walker.info.ResetWayPointData();
        } else {
            SetWayPoints(walker.info, c.wayPoints, c.current);
        }
        CAvoidCreature plan;
        // Set by hand so that a row does not depend on the side a new planner starts with.
        plan.m_nSide = c.side;

        EXPECT_EQ(plan.PlotPathAroundCreature(kWalker, kBlocker), c.result) << c.name;
        // The blocker is recorded even when no detour comes out.
        EXPECT_EQ(walker.info.m_oidBlockingCreature, kBlocker) << c.name;
        EXPECT_EQ(walker.info.m_oidFoundEnemy, c.foundEnemy) << c.name;
        EXPECT_EQ(world.scripts.size(), c.scripts) << c.name;
        for (const std::string& s : world.scripts) {
            EXPECT_EQ(s, "k_def_pathfail01@1") << c.name;
        }
        // Without way points there is no array to read or compare.
        if (c.wayPoints.empty()) {
            EXPECT_EQ(walker.info.m_pfWayPoints, nullptr) << c.name;
            continue;
        }
        ExpectPoints(WayPoints(walker.info), c.path ? Expected(c.path, plan, c.wayPoints) : c.wayPoints,
                     c.name);
        EXPECT_EQ(walker.info.m_nCurrentWayPoint, c.currentAfter) << c.name;
    }
}

// The planner remembers which side comes next, so one object serves all three runs. The way points
// are set afresh each time because the previous detour replaced them.
TEST(AvoidCreature, DetoursAlternateSides) {
    FakeWorld world;
    FakeWorld::Creature& walker = world.Add(kWalker);
    world.Add(kBlocker);
    CAvoidCreature plan;
    const char* expected[] = {kRightPath, kLeftPath, kRightPath};
    for (const char* path : expected) {
        SetWayPoints(walker.info, kStraight, 2);
        ASSERT_EQ(plan.PlotPathAroundCreature(kWalker, kBlocker), 1);
        ExpectPoints(WayPoints(walker.info), Expected(path, plan, kStraight), path);
    }
}

TEST(AvoidCreature, MissingCreaturesPlanNothing) {
    CAvoidCreature plan;
    // No FakeWorld exists yet, so the services pointer is null and the planner must give up before
    // it uses it.
    EXPECT_EQ(plan.PlotPathAroundCreature(kWalker, kBlocker), 0);  // no services installed
    FakeWorld world;
    FakeWorld::Creature& walker = world.Add(kWalker);
    SetWayPoints(walker.info, kStraight, 2);
    EXPECT_EQ(plan.PlotPathAroundCreature(kWalker, kNone), 0);
    EXPECT_EQ(walker.info.m_oidBlockingCreature, kNone);
    EXPECT_EQ(walker.info.m_vBlockerPosition, Vector());
    EXPECT_EQ(plan.PlotPathAroundCreature(77, kWalker), 0);
    ExpectPoints(WayPoints(walker.info), kStraight, "unchanged");
}

TEST(AvoidCreature, HexagonCornersAndInside) {
    FakeWorld world;
    world.height = 0.25f;
    CAvoidCreature plan;
    // The last argument is the distance to the sides, not the corners: 0.866025 / cos 30° = 1, so
    // the corners lie 1 from the centre. They start behind the facing direction and run clockwise
    // seen from above.
    plan.ComputeHexPoints(Vector(0, 0, 0), Vector(0, 1, 0), 0.866025f);
    const Vector corners[] = {{0, -1, 0},    {-0.866025f, -0.5f, 0.25f}, {-0.866025f, 0.5f, 0.25f},
                              {0, 1, 0.25f}, {0.866025f, 0.5f, 0.25f},   {0.866025f, -0.5f, 0.25f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(plan.m_vCorners[i].x, corners[i].x, 1e-4f) << i;
        EXPECT_NEAR(plan.m_vCorners[i].y, corners[i].y, 1e-4f) << i;
        EXPECT_NEAR(plan.m_vCorners[i].z, corners[i].z, 1e-4f) << i;
    }
    // Sides and segments count from 0, so -1 stands for none.
    EXPECT_EQ(plan.m_nEntrySide, -1);
    EXPECT_EQ(plan.m_nExitSegment, -1);

    // The points sit close to the edges: 0.8 and 0.9 lie either side of x = 0.866. The point
    // (-0.8, 0.55) is within that width but above the slanted edge, which at x = -0.8 is at 1 -
    // 0.8 * 0.577 = 0.538.
    struct Case {
        Vector p;
        int inside;
    } cases[] = {{{0, 0, 0}, 1},     {{0.8f, 0, 0}, 1},      {{0.9f, 0, 0}, 0}, {{0, 0.99f, 0}, 1},
                 {{0, 1.01f, 0}, 0}, {{-0.8f, 0.55f, 0}, 0}, {{5, 5, 0}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(plan.IsPointInHex(c.p), c.inside) << c.p.x << ", " << c.p.y;
    }
    EXPECT_EQ(plan.GetClosestPointTo(Vector(0, -3, 0)), 0);
    EXPECT_EQ(plan.GetClosestPointTo(Vector(0, 0, 0)), 0);  // ties go to the first corner
}

}  // namespace
