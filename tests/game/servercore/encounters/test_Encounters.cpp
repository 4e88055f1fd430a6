/*
 * Drives an encounter through its life: building the spawn list, placing one creature for each
 * AIUpdate, running out, respawning, beating its heartbeat, and saving to and loading from GFF.
 * MakeEncounter fills the fields directly instead of reading a template, so a test sets only what
 * it varies and then calls the step it is about. The surrounding world is the ZoneTest fixture
 * with gRecord, which answers template loads and reputations and collects signals, scripts and
 * tags. Time moves only as a test advances it, and raised events are checked after Deliver. The
 * tests of random counts and picks seed the generator first, so a failure can be repeated.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "CQVSEncounter.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerAIMaster.h"
#include "GffRoundTrip.h"
#include "WinRuntimeExtras.h"
#include "ZoneWorld.h"

namespace zonetest {
namespace {

// One row of a creature list, copied field by field into a CEncounterListEntry by MakeEncounter.
// For example {"boss", 5, 0, 3} has rating 5, may appear more than once and is guaranteed three
// times.
struct Entry {
    const char* name;
    float cr;
    int single;
    int guaranteed;
};

class EncounterTest : public ZoneTest {
protected:
    // An encounter over the square [10, 20] x [10, 20] in the test area.
    std::unique_ptr<CQVSEncounter> MakeEncounter(int rec, int max, const std::vector<Entry>& entries) {
        auto encounter = std::make_unique<CQVSEncounter>();
        // (15, 15) is the centre of the square. The encounter becomes an object of the area
        // itself, so tests that look for newly spawned creatures have to skip its id.
        encounter->AddToArea(m_pArea, 15.0f, 15.0f, 0.0f, 0);
        for (Vector v : {Vector(10, 10, 0), Vector(20, 10, 0), Vector(20, 20, 0), Vector(10, 20, 0)}) {
            encounter->m_aVertices.Add(v);
        }
        // The vertices go straight into the array, so the bounding box has to be set here by hand.
        // Change both together, or the box and the polygon no longer agree.
        encounter->m_fMinX = encounter->m_fMinY = 10.0f;
        encounter->m_fMaxX = encounter->m_fMaxY = 20.0f;
        encounter->m_nRecCreatures = rec;
        encounter->m_nMaxCreatures = max;
        for (const Entry& e : entries) {
            CEncounterListEntry entry;
            entry.m_cResRef = CResRef(e.name);
            entry.m_fCR = e.cr;
            entry.m_bSingleSpawn = e.single;
            entry.m_nGuaranteedCount = e.guaranteed;
            encounter->m_aCreatureList.Add(entry);
        }
        // Sorting comes after the last entry is added and puts higher ratings first:
        // SavedEncounterReadsBack adds orc (1) before boss (4) and later finds 4 at index 0. The
        // cases that cut single spawns short rely on that order too.
        encounter->SortCreatureList();
        return encounter;
    }

    // Copies the names out of the spawn list and sorts them, so a case compares which creatures
    // were chosen and how often, whatever order the picks left them in.
    static std::vector<std::string> SpawnNames(CQVSEncounter& encounter) {
        std::vector<std::string> names;
        for (int i = 0; i < encounter.m_aSpawnList.m_nCount; ++i) {
            CQelString name;
            encounter.m_aSpawnList[i]->m_cResRef.CopyToString(name);
            names.emplace_back(name.CStr());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Counts over everything recorded since gRecord.signals was last cleared. A test that loops
    // over cases must either clear the list for each case or expect a running total.
    int CountSignals(int type) {
        return static_cast<int>(std::count_if(gRecord.signals.begin(), gRecord.signals.end(),
                                              [&](const Signal& s) { return s.type == type; }));
    }
};

// rec and max become m_nRecCreatures and m_nMaxCreatures. count is checked against the raw list
// length, apart from the names, so a wrong length is reported on its own.
struct BuildCase {
    const char* what;
    int rec;
    int max;
    std::vector<Entry> entries;
    std::vector<std::string> expected;  // sorted; empty with count > 0 means "any of the pool"
    int count;
};

TEST_F(EncounterTest, SpawnListBuildFollowsCountsAndSingleSpawns) {
    // The rows are chosen so that the outcome does not hang on the draw. A max that is not above
    // rec leaves one possible count (rec 3 with max 1 gives 3), an empty pool gives 0 whatever is
    // drawn, and the huge counts end at the limit of 256.
    const BuildCase cases[] = {
        {"rec 2 max 2 always gives 2", 2, 2, {{"orc", 1, 0, 0}}, {"orc", "orc"}, 2},
        {"single spawns once each, never more",
         5,
         5,
         {{"a", 3, 1, 0}, {"b", 2, 1, 0}, {"c", 1, 1, 0}},
         {"a", "b", "c"},
         3},
        {"single spawns cut at n", 2, 2, {{"a", 3, 1, 0}, {"b", 2, 1, 0}, {"c", 1, 1, 0}}, {"a", "b"}, 2},
        {"guaranteed before random picks",
         3,
         3,
         {{"boss", 5, 0, 3}, {"imp", 1, 0, 0}},
         {"boss", "boss", "boss"},
         3},
        {"max below rec gives rec", 3, 1, {{"orc", 1, 0, 0}}, {"orc", "orc", "orc"}, 3},
        {"empty creature list", 2, 4, {}, {}, 0},
        {"rec 0 max 0", 0, 0, {{"orc", 1, 0, 0}}, {}, 0},
        {"damaged counts are cut",
         100000,
         2147483647,
         {{"orc", 1, 0, 0}},
         std::vector<std::string>(256, "orc"),
         256},
    };
    for (const BuildCase& c : cases) {
        // Three seeds for each row, because a rule broken only by some random sequences could pass
        // with a single one. The encounter is made anew each time, so no list is carried over from
        // the previous seed.
        for (unsigned seed : {1u, 7u, 12345u}) {
            srand_wincompatible(seed);
            auto encounter = MakeEncounter(c.rec, c.max, c.entries);
            encounter->BuildSpawnList();
            EXPECT_EQ(encounter->m_aSpawnList.m_nCount, c.count) << c.what << " seed " << seed;
            EXPECT_EQ(SpawnNames(*encounter), c.expected) << c.what << " seed " << seed;
        }
    }
}

// With rec 2 and max 5 a list may hold 2, 3, 4 or 5 entries, both ends included. Seeds 1 to 39
// sample this range; only the bounds are checked, not that each length turns up.
TEST_F(EncounterTest, RandomCountStaysWithinBounds) {
    for (unsigned seed = 1; seed < 40; ++seed) {
        srand_wincompatible(seed);
        auto encounter = MakeEncounter(2, 5, {{"orc", 1, 0, 0}, {"imp", 2, 0, 0}});
        encounter->BuildSpawnList();
        EXPECT_GE(encounter->m_aSpawnList.m_nCount, 2);
        EXPECT_LE(encounter->m_aSpawnList.m_nCount, 5);
    }
}

// Eight entries over four points give 8 / 4 = 2 spawns per point. The points are filled in order:
// passes 0 and 1 use point 0, passes 2 and 3 point 1, and so on to passes 6 and 7 at point 3.
TEST_F(EncounterTest, FourSpawnPointsAndEightEntriesPlaceTwoAtEachPoint) {
    srand_wincompatible(3);
    auto encounter = MakeEncounter(8, 8, {{"orc", 1, 0, 0}});
    const float orientations[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
    for (int i = 0; i < 4; ++i) {
        CEncounterSpawnPoint point;
        point.m_vPosition = Vector(11.0f + 2 * i, 12.0f, 0.0f);
        point.m_fOrientation = orientations[i];
        encounter->m_aSpawnPoints.Add(point);
    }
    CQVSCreature* intruder = AddCreature(Vector(15, 15, 0));
    // Set by hand because no enter event is sent here. Without a valid last entered creature the
    // spawn would end up at (0, 0, 0) and not at its point, as the next test shows.
    encounter->m_oidLastEntered = intruder->m_idSelf;
    encounter->BuildSpawnList();
    ASSERT_EQ(encounter->m_aSpawnList.m_nCount, 8);
    EXPECT_EQ(encounter->m_nSpawnsPerPoint, 2);
    std::map<int, int> perPoint;
    for (int pass = 0; pass < 8; ++pass) {
        // Snapshot of the area's objects before the pass. Ids that are missing from it afterwards
        // belong to creatures this pass added.
        CQelArrayList<uint64_t> before = m_pArea->m_aGameObjects;
        encounter->AIUpdate();
        EXPECT_EQ(encounter->m_nNumberSpawned, pass + 1);
        for (int i = 0; i < m_pArea->m_aGameObjects.m_nCount; ++i) {
            uint64_t id = m_pArea->m_aGameObjects[i];
            if (before.Contains(id) || id == encounter->m_idSelf) {
                continue;
            }
            CQVSObject* spawned = App()->GetGameObject(id)->AsQVSObject();
            // Turns the x position back into a point index. The points stand at x = 11, 13, 15 and
            // 17, so 15 gives (15 - 11) / 2 = 2, and rounding absorbs a shift of less than 1 in x.
            int point = static_cast<int>(std::lround((spawned->m_vPosition.x - 11.0f) / 2));
            EXPECT_EQ(point, pass / 2) << "pass " << pass;
            ++perPoint[point];
            float o = orientations[point];
            // The facing is a unit vector with the sine in x and the cosine in y: angle 0 faces
            // along +y and a quarter turn faces along +x. The tolerance covers float rounding.
            EXPECT_NEAR(spawned->m_vOrientation.x, std::sin(o), 1e-4);
            EXPECT_NEAR(spawned->m_vOrientation.y, std::cos(o), 1e-4);
        }
    }
    // Comparing the whole map also catches a creature at an unexpected index or a point left
    // empty. The spawn list must be used up by then, one entry for each pass.
    EXPECT_EQ(perPoint, (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(encounter->m_aSpawnList.m_nCount, 0);
}

// With spawn points but nothing that entered last, the safe-location search
// still places the creature: around (0, 0, 0), facing along x.
TEST_F(EncounterTest, SpawnPointsWithoutAnIntruderStillSearchASafePlace) {
    srand_wincompatible(3);
    auto encounter = MakeEncounter(1, 1, {{"orc", 1, 0, 0}});
    CEncounterSpawnPoint point;
    point.m_vPosition = Vector(11.0f, 12.0f, 0.0f);
    // A quarter turn also comes out close to (1, 0) as sine and cosine. It is therefore the
    // position, (0, 0, 0) instead of (11, 12, 0), that shows the point itself was not used.
    point.m_fOrientation = 1.5707964f;
    encounter->m_aSpawnPoints.Add(point);
    encounter->m_oidLastEntered = CGameObject::INVALID_OBJECT_ID;
    encounter->BuildSpawnList();
    ASSERT_EQ(encounter->m_aSpawnList.m_nCount, 1);
    CQelArrayList<uint64_t> before = m_pArea->m_aGameObjects;
    encounter->AIUpdate();
    ASSERT_EQ(encounter->m_nNumberSpawned, 1);
    int spawned = 0;
    for (int i = 0; i < m_pArea->m_aGameObjects.m_nCount; ++i) {
        uint64_t id = m_pArea->m_aGameObjects[i];
        if (before.Contains(id) || id == encounter->m_idSelf) {
            continue;
        }
        CQVSObject* creature = App()->GetGameObject(id)->AsQVSObject();
        EXPECT_EQ(creature->m_vPosition, Vector(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(creature->m_vOrientation, Vector(1.0f, 0.0f, 0.0f));
        ++spawned;
    }
    // The checks in the loop run only for creatures it finds, so this count makes sure there was
    // exactly one to check.
    EXPECT_EQ(spawned, 1);
}

TEST_F(EncounterTest, FailedTemplateLeavesTheHeadForTheNextPass) {
    auto encounter = MakeEncounter(1, 1, {{"orc", 1, 0, 0}});
    encounter->BuildSpawnList();
    // Makes the template load fail. The pass must then neither drop the entry nor count a spawn,
    // so that the same entry is tried again on the next AIUpdate.
    gRecord.loadTemplateResult = 0;
    encounter->AIUpdate();
    EXPECT_EQ(encounter->m_aSpawnList.m_nCount, 1);
    EXPECT_EQ(encounter->m_nNumberSpawned, 0);
}

TEST_F(EncounterTest, OnlyHostileLivingCreaturesActivate) {
    // Only reputation 2 inside the square starts the encounter. Values 0, 1 and 3 do not, and in
    // the last row a reputation of 2 does not help at (14, 25), which lies beyond the square's
    // upper y of 20.
    struct Case {
        int reputation;
        bool inside;
        bool started;
    } cases[] = {{2, true, true}, {1, true, false}, {0, true, false}, {3, true, false}, {2, false, false}};
    for (const Case& c : cases) {
        auto encounter = MakeEncounter(1, 1, {{"orc", 1, 0, 0}});
        CQVSCreature* creature = AddCreature(c.inside ? Vector(14, 14, 0) : Vector(14, 25, 0));
        gRecord.reputation[creature->m_idSelf] = c.reputation;
        // No entering creature is named, so one has to be found inside the polygon. When an enter
        // event names the creature, its position no longer matters, as
        // EnteringHostileSpawnsOnePerPassThenExhausts shows.
        encounter->SpawnIfAppropriate(CGameObject::INVALID_OBJECT_ID);
        EXPECT_EQ(encounter->m_bStarted, c.started ? 1 : 0) << "reputation " << c.reputation;
        EXPECT_EQ(encounter->m_aSpawnList.m_nCount, c.started ? 1 : 0);
        // The test owns the creature. It leaves the area before it is deleted, while its id can
        // still be read; left behind, a hostile creature inside the square could start the next
        // case's encounter.
        m_pArea->RemoveObjectFromArea(creature->m_idSelf);
        delete creature;
    }
}

// Each call takes one from m_nNumberSpawned but not below 0. Only the step from 1 to 0 without the
// no-exhaust argument sends event 21, runs the script and clears m_bActive. The step from 2 to 1
// does not, nor does a call that starts at 0.
TEST_F(EncounterTest, ExhaustionFiresOnlyWhenTheLastCountsDown) {
    struct Case {
        int spawned;
        int noExhaust;
        int exhaustedEvents;
        int activeAfter;
    } cases[] = {{1, 0, 1, 0}, {1, 1, 0, 1}, {2, 0, 0, 1}, {0, 0, 0, 1}};
    for (const Case& c : cases) {
        // gRecord outlives a single case, so signals and scripts left by the previous one would be
        // counted again.
        gRecord.signals.clear();
        gRecord.scripts.clear();
        auto encounter = MakeEncounter(1, 1, {{"orc", 1, 0, 0}});
        encounter->m_sScripts[CQVSEncounter::SCRIPT_ON_EXHAUSTED] = "k_exhausted";
        encounter->m_nNumberSpawned = c.spawned;
        encounter->m_bReset = 1;
        encounter->RemoveFromActiveCreatureCount(1.0f, c.noExhaust);
        Deliver();
        EXPECT_EQ(CountSignals(21), c.exhaustedEvents) << c.spawned << " " << c.noExhaust;
        EXPECT_EQ(encounter->m_bActive, c.activeAfter);
        EXPECT_EQ(encounter->m_nNumberSpawned, c.spawned > 0 ? c.spawned - 1 : 0);
        EXPECT_EQ(gRecord.scripts,
                  c.exhaustedEvents ? std::vector<std::string>{"k_exhausted"} : std::vector<std::string>{});
        if (c.exhaustedEvents) {
            // Running out stamps the current time. That stamp is where the wait for a respawn is
            // counted from, which RespawnFollowsOptionAndCount sets up by hand.
            EXPECT_EQ(encounter->m_nLastSpawnTime, m_nTime);
        }
    }
}

TEST_F(EncounterTest, RespawnFollowsOptionAndCount) {
    // A respawn needs the spawn option, the reset flag, a respawn still left (or -1 for no limit)
    // and the reset time behind it. Each refused row breaks just one of these. m_nResetTime counts
    // seconds and waitMs milliseconds, so with 60 a wait of 61000 is enough and 59000 is not.
    struct Case {
        const char* what;
        int spawnOption;
        int reset;
        int respawns;
        int currentSpawns;
        uint32_t waitMs;
        bool respawned;
    } cases[] = {
        {"respawning, reset passed", 1, 1, 3, 0, 61000, true},
        {"spawn option 0 never", 0, 1, 3, 0, 61000, false},
        {"reset 0 never", 1, 0, 3, 0, 61000, false},
        {"respawns 0 never", 1, 1, 0, 0, 61000, false},
        {"respawns used up", 1, 1, 2, 2, 61000, false},
        {"unlimited", 1, 1, -1, 500, 61000, true},
        {"reset time not reached", 1, 1, 3, 0, 59000, false},
    };
    for (const Case& c : cases) {
        auto encounter = MakeEncounter(1, 1, {{"orc", 1, 0, 0}});
        encounter->m_nSpawnOption = c.spawnOption;
        encounter->m_bReset = c.reset;
        encounter->m_nRespawns = c.respawns;
        encounter->m_nCurrentSpawns = c.currentSpawns;
        encounter->m_nResetTime = 60;
        encounter->m_bActive = 0;
        // A value other than 0, so that the two outcomes differ: a respawn empties the pool to 0,
        // and a refusal leaves the 3.
        encounter->m_fSpawnPoolActive = 3.0f;
        encounter->m_nLastSpawnDay = m_nDay;
        encounter->m_nLastSpawnTime = m_nTime;
        Advance(c.waitMs);
        encounter->AIUpdate();
        EXPECT_EQ(encounter->m_bActive, c.respawned ? 1 : 0) << c.what;
        EXPECT_EQ(encounter->m_nCurrentSpawns, c.currentSpawns + (c.respawned ? 1 : 0)) << c.what;
        EXPECT_EQ(encounter->m_fSpawnPoolActive, c.respawned ? 0.0f : 3.0f) << c.what;
    }
}

TEST_F(EncounterTest, EnteringHostileSpawnsOnePerPassThenExhausts) {
    auto encounter = MakeEncounter(2, 2, {{"orc", 1, 0, 0}});
    CQVSCreature* intruder = AddCreature(Vector(12, 12, 0));
    // Past the polygon in y: the creature that entered counts all the same.
    MoveCreature(intruder, Vector(15, 25, 0));
    // The script event names the intruder. Handling it has to record the creature as last entered,
    // put it in the activate list and start the encounter, all before any AIUpdate.
    encounter->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, intruder->m_idSelf,
                            CQVSEncounter::GetCalls().MakeScriptEvent(12, intruder->m_idSelf), m_nDay,
                            m_nTime);
    EXPECT_EQ(encounter->m_oidLastEntered, intruder->m_idSelf);
    EXPECT_EQ(encounter->m_bStarted, 1);
    EXPECT_EQ(encounter->m_aActivateAreaList.m_nCount, 1);
    // Three passes for a list of two: the last one finds nothing left to spawn, and the count
    // stays at 2.
    encounter->AIUpdate();
    encounter->AIUpdate();
    encounter->AIUpdate();
    EXPECT_EQ(encounter->m_nNumberSpawned, 2);
    // Two creatures are out, so the first call leaves 1 and the second reaches 0. That ends the
    // encounter and clears m_bStarted as well as m_bActive.
    encounter->RemoveFromActiveCreatureCount(1.0f, 0);
    encounter->RemoveFromActiveCreatureCount(1.0f, 0);
    EXPECT_EQ(encounter->m_bActive, 0);
    EXPECT_EQ(encounter->m_bStarted, 0);
}

TEST_F(EncounterTest, FirstPassArmsTheHeartbeatOnly) {
    auto encounter = MakeEncounter(1, 1, {});
    encounter->m_nHeartbeatDay = m_nDay;
    // The first pass only notes the time, even though 6000 ms have gone by. After that a beat is
    // due every 6000 ms: 5999 is too early, 1 more makes it due, and another 6000 brings the
    // second. beats is a running total, as the signals are not cleared in between.
    const struct {
        uint32_t advance;
        int beats;
    } passes[] = {{6000, 0}, {5999, 0}, {1, 1}, {6000, 2}};
    for (const auto& pass : passes) {
        Advance(pass.advance);
        encounter->AIUpdate();
        Deliver();
        EXPECT_EQ(CountSignals(0), pass.beats) << pass.advance;
    }
}

TEST_F(EncounterTest, SavedEncounterReadsBack) {
    auto encounter = MakeEncounter(3, 6, {{"orc", 1, 0, 2}, {"boss", 4, 1, 0}});
    encounter->m_sTag = "enc_tag";
    encounter->m_sScripts[CQVSEncounter::SCRIPT_ON_ENTERED] = "k_enter";
    // Set below the five ids added next, so the file states a capacity smaller than its list. The
    // last checks of this test depend on that mismatch.
    encounter->m_nAreaListMaxSize = 2;
    for (uint64_t id : {101u, 102u, 103u, 104u, 105u}) {
        encounter->m_aActivateAreaList.Add(id);
    }
    CEncounterSpawnPoint point;
    point.m_vPosition = Vector(1, 2, 3);
    point.m_fOrientation = 0.5f;
    encounter->m_aSpawnPoints.Add(point);
    // Built before saving, so the file also holds spawns still waiting. The length is drawn
    // between 3 and 6, which is why the copy is compared with the original and not with a number.
    encounter->BuildSpawnList();
    CQVSEncounter copy;
    qeltest::RoundTripGff(
        "GIT ",
        [&](CResGFF& writer, CResStruct& top) { ASSERT_EQ(encounter->SaveEncounter(&writer, &top), 1); },
        [&](CResGFF& reader, CResStruct& top) { ASSERT_EQ(copy.LoadEncounter(&reader, &top), 1); });
    // An ASSERT inside a lambda returns only from that lambda. This check stops the test before it
    // examines a copy that was never filled.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(copy.m_nRecCreatures, 3);
    EXPECT_EQ(copy.m_nMaxCreatures, 6);
    EXPECT_EQ(copy.m_vPosition.x, 15.0f);
    EXPECT_EQ(copy.m_aVertices.m_nCount, 4);
    EXPECT_EQ(copy.m_aVertices[2].x, 20.0f);
    EXPECT_EQ(copy.m_fMaxY, 20.0f);
    EXPECT_EQ(copy.m_aCreatureList.m_nCount, 2);
    EXPECT_EQ(copy.m_aCreatureList[0].m_fCR, 4.0f);
    EXPECT_EQ(copy.m_aSpawnPoints.m_nCount, 1);
    EXPECT_EQ(copy.m_aSpawnList.m_nCount, encounter->m_aSpawnList.m_nCount);
    EXPECT_STREQ(copy.m_sScripts[CQVSEncounter::SCRIPT_ON_ENTERED].CStr(), "k_enter");
    EXPECT_EQ(gRecord.tags["enc_tag"], copy.m_idSelf);
    // A saved list longer than its stated capacity keeps every id.
    ASSERT_EQ(copy.m_aActivateAreaList.m_nCount, 5);
    EXPECT_EQ(copy.m_aActivateAreaList[4], 105u);
    EXPECT_GE(copy.m_nAreaListMaxSize, 5);
}

TEST_F(EncounterTest, SegmentCrossesThePolygonEdges) {
    auto encounter = MakeEncounter(1, 1, {});
    // The first segment enters the square through its left side at x = 10. The second lies wholly
    // inside and touches no edge, so being inside is not the same as crossing. The third stays at
    // x = 5 or less, left of the square.
    const struct {
        Vector from, to;
        int crosses;
    } cases[] = {{Vector(5, 15, 0), Vector(15, 15, 0), 1},
                 {Vector(12, 12, 0), Vector(18, 18, 0), 0},
                 {Vector(0, 0, 0), Vector(5, 30, 0), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(encounter->LineSegmentIntersectActivateArea(c.from, c.to), c.crosses);
    }
}

TEST_F(EncounterTest, InstanceGeometryIsPlacedAroundThePosition) {
    CQVSEncounter encounter;
    qeltest::RoundTripGff(
        "GIT ",
        [](CResGFF& writer, CResStruct& top) {
            // The Geometry points of an instance are offsets from its position. The triangle (0,
            // 0), (2, 0), (0, 3) placed at (5, 6) becomes (5, 6), (7, 6), (5, 9), which gives the
            // box limits checked below.
            writer.WriteFieldFLOAT(&top, 5.0f, "XPosition");
            writer.WriteFieldFLOAT(&top, 6.0f, "YPosition");
            CResList list;
            writer.AddList(&list, &top, "Geometry");
            for (Vector v : {Vector(0, 0, 0), Vector(2, 0, 0), Vector(0, 3, 0)}) {
                CResStruct element;
                writer.AddListElement(&element, &list, 0);
                writer.WriteFieldFLOAT(&element, v.x, "X");
                writer.WriteFieldFLOAT(&element, v.y, "Y");
                writer.WriteFieldFLOAT(&element, v.z, "Z");
            }
        },
        [&](CResGFF& reader, CResStruct& top) {
            ASSERT_EQ(encounter.LoadEncounterInstance(&reader, &top), 1);
        });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(encounter.m_fMinX, 5.0f);
    EXPECT_EQ(encounter.m_fMaxX, 7.0f);
    EXPECT_EQ(encounter.m_fMaxY, 9.0f);
    // Both points lie in the bounding box, so only the polygon separates them. Measured against
    // the slanted side, offset (0.5, 0.5) gives 0.5 / 2 + 0.5 / 3 = 0.42, which is below 1 and
    // inside. Offset (1.9, 2.9) gives 1.92 and is outside.
    EXPECT_EQ(encounter.GetInActivateArea(Vector(5.5f, 6.5f, 0)), 1);
    EXPECT_EQ(encounter.GetInActivateArea(Vector(6.9f, 8.9f, 0)), 0);
}

TEST_F(EncounterTest, EmptyGeometryFailsTheRead) {
    // Starts at a value the loader is not expected to return, so a final 0 shows that the read ran
    // and refused the empty list, not that it was skipped.
    int loaded = -1;
    qeltest::RoundTripGff(
        "UTE ",
        [](CResGFF& writer, CResStruct& top) {
            CResList list;
            writer.AddList(&list, &top, "Geometry");
        },
        [&](CResGFF& reader, CResStruct& top) {
            CQVSEncounter encounter;
            loaded = encounter.LoadEncounter(&reader, &top);
        });
    EXPECT_EQ(loaded, 0);
}

}  // namespace
}  // namespace zonetest
