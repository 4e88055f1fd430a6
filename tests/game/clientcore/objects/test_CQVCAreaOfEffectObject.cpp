// The client's area-of-effect object: what a "VFX_Persistent" row loads,
// where its instances pop up (seeded), how they cycle, stop, linger and the
// object deletes itself, following, and degenerate sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CQVCAnimBaseVisualEffect.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCModule.h"
#include "CQVCVisualEffect.h"
#include "CTwoDimArrays.h"
#include "EffectWorld.h"
#include "WinRuntimeExtras.h"

namespace effecttest {
namespace {

// Row walks this list and SetRows passes it as the header, so a cell always lands under its own
// column. A name used in a test must stand here letter for letter: Row looks up these columns
// alone and drops a key it doesn't find.
const std::vector<std::string> kColumns = {"SHAPE",
                                           "RADIUS",
                                           "WIDTH",
                                           "LENGTH",
                                           "MODEL01",
                                           "MODEL02",
                                           "MODEL03",
                                           "MODELMIN01",
                                           "NUMACT01",
                                           "NUMACT02",
                                           "NUMACT03",
                                           "DURATION01",
                                           "DURATION02",
                                           "DURATION03",
                                           "EDGEWGHT01",
                                           "EDGEWGHT02",
                                           "EDGEWGHT03",
                                           "DurationVFX",
                                           "OrientWithGround",
                                           "SoundImpact",
                                           "SoundOneShot",
                                           "SoundOneShotPercentage"};

// One row's cells by column; the rest missing.
std::vector<std::string> Row(const std::map<std::string, std::string>& cells) {
    std::vector<std::string> row;
    for (const std::string& column : kColumns) {
        auto found = cells.find(column);
        // The four stars are how a 2DA table writes an empty cell, so a column left out of the map
        // behaves as blank instead of as zero.
        row.push_back(found != cells.end() ? found->second : "****");
    }
    return row;
}

class AreaEffectTest : public ::testing::Test {
protected:
    // Prepares what the rows refer to. Visual effect 900 has a model and 901 has none, which gives
    // the duration test a load that fails. The animation lengths are in seconds while Frame counts
    // milliseconds, so the 0.2 of the spark's impact is passed by Frame(200).
    AreaEffectTest() {
        m_world.SetTable(&CTwoDimArrays::m_pVisualEffectTable, {"Imp_Root_M_Node"},
                         {{"900", {"fx_cloud"}}, {"901", {"****"}}});
        m_world.m_mLengths["fx_spark"] = {{"impact", 0.2f}, {"cessation", 0.3f}};
        m_world.m_mLengths["fx_cloud"] = {{"impact", 0.5f}, {"cessation", 0.5f}};
    }

    void SetRows(const std::vector<std::map<std::string, std::string>>& rows) {
        std::vector<std::pair<std::string, std::vector<std::string>>> table;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The label is the row's place in the list, so Make(1) loads rows[1].
            table.push_back({std::to_string(i), Row(rows[i])});
        }
        m_world.SetTable(&CTwoDimArrays::m_pPersistentVisualEffectTable, kColumns, table);
    }

    // Made the way the add handler makes it.
    CQVCAreaOfEffectObject* Make(int row, const Vector& position = Vector(0.0f, 0.0f, 0.0f)) {
        CQVCAreaOfEffectObject* object = new CQVCAreaOfEffectObject();
        // Loading comes before the object is registered anywhere, so a failed load can simply be
        // deleted here and uses up no id. Once the object is in the object array and the AI
        // master, tests leave it alone and let it delete itself.
        if (!object->LoadEffect(row)) {
            delete object;
            return nullptr;
        }
        uint64_t id = m_nextId++;
        m_world.m_world.m_cApp.m_pGameObjectArray->AddExternalObject(id, object, 0);
        object->SetId(id);
        object->m_pScene = m_world.m_pScene;
        object->m_vPosition = position;
        m_world.m_world.m_cApp.m_pClientAIMaster->AddObject(object);
        return object;
    }

    // Neither the instance nor its model is checked for null, so the caller must name an instance
    // whose model has loaded.
    static Vector ModelPosition(CQVCAreaOfEffectObject* object, int instance) {
        return object->GetInstance(instance)->GetModel(255)->GetPosition();
    }

    EffectWorld m_world;
    uint64_t m_nextId = 500;
};

// Counts of 2, 1 and 1 put instances 0 and 1 in group 0, instance 2 in group 1 and instance 3 in
// group 2; index 4 is past the total of four and gives -1.
TEST_F(AreaEffectTest, GroupsGiveTheFirstMovesAndEdgeWeightsAreKeptAsStored) {
    SetRows({{{"SHAPE", "C"},
              {"MODEL01", "fx_spark"},
              {"MODEL02", "fx_spark"},
              {"MODEL03", "fx_spark"},
              {"NUMACT01", "2"},
              {"NUMACT02", "1"},
              {"NUMACT03", "1"},
              {"EDGEWGHT01", "0.25"},
              {"EDGEWGHT02", "1.5"},
              {"EDGEWGHT03", "3.0"}}});
    CQVCAreaOfEffectObject* object = Make(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_nEffectRow, 0);
    EXPECT_EQ(object->m_nInstanceCount, 4);
    // The row has no RADIUS cell, so this is the value used for a missing radius.
    EXPECT_FLOAT_EQ(object->m_fRadius, 1.0f);
    const uint32_t moves[] = {1, 300, 300, 700};
    const int groups[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(object->m_pMoveTimers[i], moves[i]) << i;
        EXPECT_EQ(object->GetGroup(i), groups[i]) << i;
    }
    EXPECT_EQ(object->GetGroup(4), -1);
    // The expected weights fit hundredths cut to a byte and then capped at 100. 0.25 gives 25 and
    // 1.5 gives 150, capped to 100, but 3.0 gives 300, which wraps to 300 - 256 = 44 and passes
    // under the cap. Capping first would give 100 for the last one.
    EXPECT_EQ(object->m_aEdgeWeights[0], 25);
    EXPECT_EQ(object->m_aEdgeWeights[1], 100);
    EXPECT_EQ(object->m_aEdgeWeights[2], 44);
}

TEST_F(AreaEffectTest, InstancesCycleStopLingerAndTheObjectDeletesItself) {
    SetRows({{{"SHAPE", "C"},
              {"RADIUS", "3"},
              {"MODEL01", "fx_spark"},
              {"NUMACT01", "1"},
              {"DURATION01", "1000"}}});
    // Seeded so that the two random points compared further down are the same in each run.
    srand_wincompatible(7);
    CQVCAreaOfEffectObject* object = Make(0, Vector(5.0f, 5.0f, 2.0f));
    EffectModel* spark = m_world.LastModel("fx_spark");
    ASSERT_NE(spark, nullptr);
    // Placed at the first update, on the ground, inside the circle.
    m_world.Frame(10);
    EXPECT_EQ(object->m_pCurrentPhase[0], 1);
    EXPECT_EQ(spark->GetScene(), m_world.m_pScene);
    Vector at = spark->GetPosition();
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    // The circle is centred on the object at (5, 5), not on the world's origin, and z is left out
    // because the point has been dropped from height 2 to the ground.
    EXPECT_LE(std::hypot(at.x - 5.0f, at.y - 5.0f), 3.0f);
    // Impact (200 ms), duration (1000 ms), cessation (300 ms), then a new
    // point.
    m_world.Frame(200);
    EXPECT_EQ(object->m_pCurrentPhase[0], 2);
    m_world.Frame(1000);
    EXPECT_EQ(object->m_pCurrentPhase[0], 3);
    EXPECT_EQ(spark->m_vPlays.back().name, "cessation");
    m_world.Frame(300);
    EXPECT_EQ(object->m_pCurrentPhase[0], 1);
    // A timer of zero together with phase 1 shows that the instance has already been moved and
    // restarted within this update, not merely scheduled.
    EXPECT_EQ(object->m_pMoveTimers[0], 0u);
    EXPECT_NE(spark->GetPosition(), at);
    // Stop: finished at the next update, deleted 3000 ms after.
    const uint64_t id = object->m_idSelf;
    object->StopEffect();
    EXPECT_EQ(object->m_pCurrentPhase[0], 3);
    EXPECT_EQ(object->m_nLingerTimeLeft, 3000u);
    m_world.Frame(10);
    // Finished after 10 ms although the spark's cessation lasts 300 ms: instances don't hold the
    // object back, unlike the duration effect in the next test.
    EXPECT_EQ(object->m_bFinished, 1);
    // The linger starts from the full 3000 ms after the finishing update, so 2999 leaves 1 ms and
    // the next frame of 1 ms deletes the object.
    m_world.Frame(2999);
    EXPECT_TRUE(m_world.InTable(id));
    m_world.Frame(1);
    EXPECT_FALSE(m_world.InTable(id));
    EXPECT_TRUE(m_world.Models("fx_spark").empty());
}

TEST_F(AreaEffectTest, DurationEffectStaysUntilItsCessationHasFaded) {
    SetRows({{{"DurationVFX", "900"}, {"SHAPE", "C"}}, {{"DurationVFX", "901"}}});
    // A duration effect row without a model fails the load.
    EXPECT_EQ(Make(1), nullptr);
    CQVCAreaOfEffectObject* object = Make(0);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->m_pDurationEffect, nullptr);
    // No instances: the row is not remembered.
    EXPECT_EQ(object->m_nEffectRow, -1);
    EffectModel* cloud = m_world.LastModel("fx_cloud");
    m_world.Frame(10);
    EXPECT_EQ(cloud->GetScene(), m_world.m_pScene);
    m_world.Frame(500);
    // The cloud's impact lasts 0.5 s, so this frame carries it into phase 2 before the stop.
    EXPECT_EQ(object->m_pDurationEffect->m_nPhase, 2);
    object->StopEffect();
    m_world.Frame(500);
    m_world.Frame(10);
    // The cessation of 500 ms has run out by now, yet the object still waits: the effect has to
    // fade and go dormant first, which the next 3000 ms bring about.
    EXPECT_EQ(object->m_bFinished, 0);
    m_world.Frame(3000);
    EXPECT_EQ(object->m_pDurationEffect->m_bDormant, 1);
    m_world.Frame(10);
    // Dormancy is seen one update later, and then the usual linger of 3000 ms starts. The whole
    // way out is therefore cessation, fade, one update and linger.
    EXPECT_EQ(object->m_bFinished, 1);
    const uint64_t id = object->m_idSelf;
    m_world.Frame(3000);
    EXPECT_FALSE(m_world.InTable(id));
    EXPECT_TRUE(m_world.Models("fx_cloud").empty());
}

// An edge weight of 1.0 puts each point on the rim. Width 4 runs along x and length 2 along y, so
// around the origin the sides lie at x = 2 and -2 and the ends at y = 1 and -1.
TEST_F(AreaEffectTest, PointsOnARectangleRimAndAtTheCentreOfOtherShapes) {
    SetRows({{{"SHAPE", "R"},
              {"WIDTH", "4"},
              {"LENGTH", "2"},
              {"MODEL01", "fx_spark"},
              {"NUMACT01", "1"},
              {"EDGEWGHT01", "1.0"}},
             {{"SHAPE", "X"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}, {"EDGEWGHT01", "1.0"}}});
    CQVCAreaOfEffectObject* rectangle = Make(0);
    bool onSides = false;
    bool onEnds = false;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        srand_wincompatible(seed);
        ASSERT_EQ(rectangle->SetInstanceRandomPosition(0), 1);
        const Vector at = ModelPosition(rectangle, 0);
        // The sides are told apart from the ends by x alone; the strict comparisons in both
        // branches also rule out a point exactly on a corner.
        if (std::fabs(std::fabs(at.x) - 2.0f) < 1e-6f) {
            EXPECT_LT(std::fabs(at.y), 1.0f);
            onSides = true;
        } else {
            EXPECT_FLOAT_EQ(std::fabs(at.y), 1.0f);
            EXPECT_LT(std::fabs(at.x), 2.0f);
            onEnds = true;
        }
    }
    // Without these two checks a placement that used a single pair of edges would pass all forty
    // seeds.
    EXPECT_TRUE(onSides);
    EXPECT_TRUE(onEnds);
    // Any other shape: the centre, still dropped onto the ground.
    m_world.m_pScene->m_fHeight = -1.5f;
    CQVCAreaOfEffectObject* centre = Make(1, Vector(3.0f, 4.0f, 0.0f));
    ASSERT_EQ(centre->SetInstanceRandomPosition(0), 1);
    EXPECT_EQ(ModelPosition(centre, 0), Vector(3.0f, 4.0f, -1.5f));
    // No ground: not placed, and tried again at the next update.
    m_world.m_pScene->m_bGround = false;
    // The return value of 0 is what tells the caller that the placement has to be repeated.
    EXPECT_EQ(centre->SetInstanceRandomPosition(0), 0);
}

TEST_F(AreaEffectTest, SeededPlacementIsGolden) {
    SetRows({{{"SHAPE", "C"},
              {"RADIUS", "3"},
              {"MODEL01", "fx_spark"},
              {"NUMACT01", "2"},
              {"EDGEWGHT01", "0.5"}}});
    CQVCAreaOfEffectObject* object = Make(0, Vector(10.0f, 20.0f, 0.0f));
    // Seeding comes after Make so that draws made while loading can't shift the sequence.
    srand_wincompatible(1234);
    std::vector<Vector> got;
    for (int i = 0; i < 4; ++i) {
        // Both instances draw from one generator, so the order of these calls is part of the
        // expected result.
        ASSERT_EQ(object->SetInstanceRandomPosition(i % 2), 1);
        got.push_back(ModelPosition(object, i % 2));
    }
    // Three points inside and one on the rim, worked out by hand from the
    // draws.
    const std::vector<Vector> golden = {
        {10.08f, 18.08f, 0.0f}, {10.53f, 19.46f, 0.0f}, {9.29f, 18.56f, 0.0f}, {11.24f, 17.268261f, 0.0f}};
    ASSERT_EQ(got.size(), golden.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, golden[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].y, golden[i].y, 1e-4f) << i;
    }
}

// Each degenerate row is paired with an ordinary one, and both are placed from the same seed. If
// the number drawn next is equal, both placements used up equally many draws, so a tiny size
// doesn't shift the random sequence for whatever draws after it.
TEST_F(AreaEffectTest, DegenerateSizesStayFiniteAndDrawAsMuchAsOthers) {
    // Rows 0 to 3 degenerate, 4 and 5 ordinary sizes of the same shapes.
    SetRows(
        {{{"SHAPE", "C"}, {"RADIUS", "0.001"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}},
         {{"SHAPE", "C"}, {"RADIUS", "0.3"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}},
         {{"SHAPE", "R"}, {"WIDTH", "0.01"}, {"LENGTH", "0.001"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}},
         {{"SHAPE", "C"}, {"RADIUS", "-2"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}, {"EDGEWGHT01", "1"}},
         {{"SHAPE", "C"}, {"RADIUS", "3"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}},
         {{"SHAPE", "R"}, {"WIDTH", "4"}, {"LENGTH", "2"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}}});
    struct Case {
        int row;
        int ordinary;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{2, 5}, Case{3, 4}}) {
        CQVCAreaOfEffectObject* degenerate = Make(c.row);
        CQVCAreaOfEffectObject* ordinary = Make(c.ordinary);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            srand_wincompatible(seed);
            ASSERT_EQ(degenerate->SetInstanceRandomPosition(0), 1);
            const int next = rand_wincompatible();
            const Vector at = ModelPosition(degenerate, 0);
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << c.row;
            srand_wincompatible(seed);
            ASSERT_EQ(ordinary->SetInstanceRandomPosition(0), 1);
            // Row 3 has an edge weight of 1 and its partner row 4 has none, so the two may draw
            // differently; for the negative radius just the finite position is checked.
            if (c.row != 3) {
                EXPECT_EQ(rand_wincompatible(), next) << c.row << " " << seed;
            }
        }
    }
}

TEST_F(AreaEffectTest, FollowsItsObjectAndMovesItsInstances) {
    SetRows({{{"SHAPE", "C"}, {"MODEL01", "fx_spark"}, {"NUMACT01", "1"}, {"DurationVFX", "900"}}});
    CQVCAreaOfEffectObject* object = Make(0);
    CQVCAreaOfEffectObject* leader = Make(0, Vector(1.0f, 1.0f, 0.0f));
    object->m_oidLinkedTo = leader->m_idSelf;
    m_world.Frame(10);
    EXPECT_EQ(object->m_vPosition, Vector(1.0f, 1.0f, 0.0f));
    const Vector before = ModelPosition(object, 0);
    leader->m_vPosition = Vector(4.0f, -1.0f, 0.0f);
    m_world.Frame(10);
    EXPECT_EQ(object->m_vPosition, Vector(4.0f, -1.0f, 0.0f));
    // The instance keeps its offset and is carried along by the leader's move, (4, -1) - (1, 1) =
    // (3, -2). Both frames together take 20 ms, well inside the 200 ms impact, so no new random
    // point can mix in.
    EXPECT_EQ(ModelPosition(object, 0), before + Vector(3.0f, -2.0f, 0.0f));
    EXPECT_EQ(object->m_pDurationEffect->m_vPosition, Vector(4.0f, -1.0f, 0.0f));
    // A row without instances or a duration effect loads and stays quiet.
    SetRows({{}});
    // A row of empty cells is not a failed load: Make returns an object, with no instances and the
    // row number left at -1. The frame at the end runs its update with nothing to show.
    CQVCAreaOfEffectObject* empty = Make(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_nEffectRow, -1);
    EXPECT_EQ(empty->m_nInstanceCount, 0);
    m_world.Frame(10);
}

}  // namespace
}  // namespace effecttest
