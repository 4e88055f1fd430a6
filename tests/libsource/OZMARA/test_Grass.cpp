// Grass: the information table, the bins a room's walkable mesh fills,
// the blades built from them, their sway and their draws.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BackEndFixture.h"
#include "COzmRoom.h"
#include "COzmTriangleBin.h"
#include "GLRender.h"
#include "Material.h"
#include "OzmGLAssets.h"
#include "OzmGLData.h"
#include "OzmGlobals.h"
#include "OzmGrass.h"
#include "OzmModelRender.h"
#include "Part.h"
#include "RoomFixture.h"
#include "Scene.h"
#include "WinRuntimeExtras.h"
#include "WindManager.h"
#include "nodedata.h"

using roomtest::RoomModel;
using roomtest::RoomModelOptions;

namespace {

// Builds a table row with the texture name "grass", which the shading checks later look for. The
// chances are copied without a bound, so the list must not be longer than m_fProbability.
COzmGrassInfo Grass(float density, float size, std::initializer_list<float> chances = {0.25f, 0.25f, 0.25f, 0.25f}) {
    COzmGrassInfo info;
    std::snprintf(info.m_szTextureName, sizeof info.m_szTextureName, "%s", "grass");
    info.m_fDensity = density;
    info.m_fQuadSize = size;
    int k = 0;
    for (float chance : chances)
        info.m_fProbability[k++] = chance;
    return info;
}

}  // namespace

// The grass table and the switches as the test found them afterwards.
class GrassTest : public roomtest::ServedTest {
protected:
    // The grass table is global, so rows left behind would make grass grow in a later test's
    // rooms. It is cleared before the base class tears down its own part.
    void TearDown() override {
        OzmGrassClearInfo();
        roomtest::ServedTest::TearDown();
    }
};

namespace {

// The reference points into the room's own node data, so it must not be used after the scene is
// gone. The index follows the order in which the rooms were spawned.
List<COzmTriangleBin*>& BinsOf(Scene& scene, int room) {
    return NodeData(scene.GetRoom(room))->m_pBins;
}

}  // namespace

TEST(GrassInfo, ChancesAreScaledToOneAndRowsFilled) {
    // Writing row 5 of an empty table makes it six rows long, and the five rows in front of it
    // must read as unused. The chances add up to 4, so each becomes 1 / 4.
    OzmGrassAddInfo(5, Grass(1, 1, {1, 1, 1, 1}));
    ASSERT_EQ(g_GrassInfo.count, 6);
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(OzmGrassMaterialInUse(row)) << row;
    EXPECT_TRUE(OzmGrassMaterialInUse(5));
    for (float chance : g_GrassInfo[5].m_fProbability)
        EXPECT_EQ(chance, 0.25f);
    // These already add up to 1 and must come through unchanged. The values are exact in binary,
    // which is why plain equality works.
    OzmGrassAddInfo(2, Grass(1, 1, {0.5f, 0.25f, 0.125f, 0.125f}));
    EXPECT_EQ(g_GrassInfo[2].m_fProbability[0], 0.5f);
    EXPECT_EQ(g_GrassInfo[2].m_fProbability[3], 0.125f);
    // A sum of zero cannot be divided by, so the row falls back to equal chances of 0.25.
    OzmGrassAddInfo(3, Grass(1, 1, {0, 0, 0, 0}));
    EXPECT_EQ(g_GrassInfo[3].m_fProbability[2], 0.25f);
    // Adding to a used row replaces it: the sum is 8, so the last chance becomes 6 / 8 = 0.75.
    OzmGrassAddInfo(3, Grass(1, 1, {2, 0, 0, 6}));
    EXPECT_EQ(g_GrassInfo[3].m_fProbability[3], 0.75f);
    // Rows outside the surface table are refused.
    OzmGrassAddInfo(32, Grass(1, 1));
    OzmGrassAddInfo(-1, Grass(1, 1));
    EXPECT_EQ(g_GrassInfo.count, 6);
    EXPECT_FALSE(OzmGrassMaterialInUse(32));
    EXPECT_FALSE(OzmGrassMaterialInUse(-1));
    OzmGrassClearInfo();
    EXPECT_EQ(g_GrassInfo.count, 0);
    EXPECT_FALSE(OzmGrassMaterialInUse(5));
}

TEST_F(GrassTest, RoomFillsBinsWithItsGrassFaces) {
    OzmGrassAddInfo(1, Grass(2.0f, 0.5f));
    RoomModelOptions options;
    options.side = 4.0f;
    Hold(RoomModel("grass_room", options));
    RoomModelOptions bare;
    bare.material = 2;
    Hold(RoomModel("grass_bare", bare));
    Scene scene("grass1");
    // Material 2 has no row in the table, so this room must get no bins and must leave the scene's
    // grass flag unset. The next room turns the flag on.
    scene.SpawnRoom("grass_bare", Vector(), Quaternion());
    EXPECT_FALSE(scene.m_bHasGrass);
    EXPECT_EQ(BinsOf(scene, 0).count, 0);
    scene.SpawnRoom("grass_room", Vector(), Quaternion());
    EXPECT_TRUE(scene.m_bHasGrass);
    // A 4 x 4 floor on a grid of 2.6: the two centroids fall in (0, 0) and
    // (1, 1); each face of area 8 holds 16 blades.
    List<COzmTriangleBin*>& bins = BinsOf(scene, 1);
    ASSERT_EQ(bins.count, 2);
    // Only the sum is fixed: two faces of area 8 at density 2 give 2 x 8 x 2 = 32 blades, however
    // they are shared between the bins.
    int blades = 0;
    for (int i = 0; i < bins.count; ++i) {
        blades += bins[i]->m_nBlades;
        EXPECT_EQ(bins[i]->m_nMaterial, 1);
        EXPECT_GT(bins[i]->m_fRadius, 0.0f);
    }
    EXPECT_EQ(blades, 32);
}

// Two scenes hold the same room at the same place, and their bins must match byte for byte. Blades
// are dropped and rebuilt as bins go out of range and return, so anything random in them has to be
// repeatable.
TEST_F(GrassTest, TheSameRoomGrowsTheSameBlades) {
    OzmGrassAddInfo(1, Grass(3.0f, 0.4f, {0.1f, 0.2f, 0.3f, 0.4f}));
    Hold(RoomModel("grass_twice"));
    Scene first("grass2");
    Scene second("grass3");
    first.SpawnRoom("grass_twice", Vector(3, 4, 0), Quaternion());
    second.SpawnRoom("grass_twice", Vector(3, 4, 0), Quaternion());
    List<COzmTriangleBin*>& a = BinsOf(first, 0);
    List<COzmTriangleBin*>& b = BinsOf(second, 0);
    ASSERT_EQ(a.count, b.count);
    ASSERT_GT(a.count, 0);
    for (int i = 0; i < a.count; ++i) {
        a[i]->BuildGrassPolys();
        // This moves the shared random generator on between the two builds. If a build depended on
        // where that generator stood, the second block would differ.
        rand_wincompatible();  // whatever ran in between
        b[i]->BuildGrassPolys();
        ASSERT_EQ(a[i]->m_nBlades, b[i]->m_nBlades);
        ASSERT_EQ(a[i]->m_nStride, 32);
        // Four corners of 32 bytes per blade, so a bin of 10 blades compares 1280 bytes.
        const size_t bytes = static_cast<size_t>(a[i]->m_nStride) * 4 * a[i]->m_nBlades;
        EXPECT_EQ(0, std::memcmp(a[i]->m_pBlock, b[i]->m_pBlock, bytes));
        // Rebuilding after the bin left the camera's range gives them back.
        std::vector<unsigned char> copy(bytes);
        std::memcpy(copy.data(), a[i]->m_pBlock, bytes);
        a[i]->DestroyGrassPolys();
        EXPECT_EQ(a[i]->m_pBlock, nullptr);
        a[i]->BuildGrassPolys();
        EXPECT_EQ(0, std::memcmp(copy.data(), a[i]->m_pBlock, bytes));
    }
    // Blades stand on the floor: feet inside it, tops above it.
    COzmTriangleBin* bin = a[0];
    for (int blade = 0; blade < bin->m_nBlades; ++blade) {
        // Corners 0 and 1 are the two feet. Their midpoint is tested because a blade rooted near
        // the edge may reach past the floor with one corner. The room stands at x 3, so its floor
        // runs from 3 to 7.
        const Vector foot = (bin->GetBladeCorner(blade, 0) + bin->GetBladeCorner(blade, 1)) * 0.5f;
        EXPECT_GE(foot.x, 3.0f - 1e-3f);
        EXPECT_LE(foot.x, 7.0f + 1e-3f);
        EXPECT_NEAR(bin->GetBladeCorner(blade, 0).z, 0.0f, 1e-5f);
        // Corner 2 is a top corner; with a quad size of 0.4 it has to clear 0.3.
        EXPECT_GT(bin->GetBladeCorner(blade, 2).z, 0.3f);
    }
}

TEST_F(GrassTest, DenseGrassIsCappedPerBinAndBadDensityGrowsNothing) {
    // A density of 1e9 asks for a billion blades per unit of area, far beyond what a bin may hold.
    OzmGrassAddInfo(1, Grass(1e9f, 0.1f));
    Hold(RoomModel("grass_dense"));
    Scene scene("grass4");
    scene.SpawnRoom("grass_dense", Vector(), Quaternion());
    List<COzmTriangleBin*>& bins = BinsOf(scene, 0);
    for (int i = 0; i < bins.count; ++i)
        EXPECT_LE(bins[i]->m_nBlades, COzmTriangleBin::kMaxBlades);
    // NaN compares false with everything, so a plain "greater than the cap" test would let it
    // pass. The count has to come out as 0. A second scene is used because the first one's bins
    // were filled with the old row.
    OzmGrassAddInfo(1, Grass(std::nanf(""), 0.1f));
    Scene other("grass5");
    other.SpawnRoom("grass_dense", Vector(), Quaternion());
    List<COzmTriangleBin*>& none = BinsOf(other, 0);
    for (int i = 0; i < none.count; ++i)
        EXPECT_EQ(none[i]->m_nBlades, 0);
}

namespace {

// What the grass draw asks of GL: the shading kinds with their textures,
// the material alpha, the arrays of every draw.
struct DrawLog {
    // One entry per shading call, made of the kind and the first two texture names, such as "26
    // grass lightmap_a". A missing texture shows as "-".
    std::vector<std::string> shading;
    // These are the pointers handed to GL, not copies, so they can be read only while the bin
    // keeps its block.
    std::vector<const float*> positions;
    std::vector<const unsigned char*> normals;
    std::vector<int> counts;
    // -1 lies outside the range of an alpha, so it shows that no diffuse material was set.
    float diffuseAlpha = -1.0f;
};
// Points at the log of the live DrawScope and is null otherwise. The recorders use it unchecked,
// so they must not run outside such a scope.
DrawLog* g_pDraws = nullptr;

std::string TextureName(COzmTexture* texture) {
    return texture != nullptr ? texture->GetName() : "-";
}

// Installs recorders and the capabilities llvmpipe reports; puts both back.
class DrawScope {
public:
    DrawScope() : m_SavedData(g_OzmGlData), m_SavedAssets(g_OzmGlAssets), m_SavedBits(GLRender::existingextensions) {
        g_pDraws = &log;
        GLRender::existingextensions = 0x7B7EC177u;
        // The capability queries are reset after the bits change, here and again in the
        // destructor, so that answers from the earlier bits do not carry over.
        OzmResetCapabilityQueries();
        m_pSavedShading = GLRender::pfuncEnablePixelShaders;
        GLRender::pfuncEnablePixelShaders = [](int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture*,
                                               COzmTexture*) {
            g_pDraws->shading.push_back(std::to_string(kind) + " " + TextureName(t0) + " " + TextureName(t1));
        };
        // The data table starts from its default value, while in the assets table only Materialfv
        // is replaced and the other entries stay as they were.
        g_OzmGlData = OzmGlDataApi{};
        g_OzmGlData.VertexPointer = [](int, unsigned, int, const void* p) {
            g_pDraws->positions.push_back(static_cast<const float*>(p));
        };
        g_OzmGlData.NormalPointer = [](unsigned, int, const void* p) {
            g_pDraws->normals.push_back(static_cast<const unsigned char*>(p));
        };
        g_OzmGlData.DrawArrays = [](unsigned, int, int count) { g_pDraws->counts.push_back(count); };
        g_OzmGlAssets.Materialfv = [](unsigned, unsigned name, const float* v) {
            // 0x1201 is GL_DIFFUSE, whose fourth float is the alpha. A later call overwrites the
            // value, so the log keeps the last one.
            if (name == 0x1201)
                g_pDraws->diffuseAlpha = v[3];
        };
    }
    ~DrawScope() {
        g_pDraws = nullptr;
        g_OzmGlData = m_SavedData;
        g_OzmGlAssets = m_SavedAssets;
        GLRender::pfuncEnablePixelShaders = m_pSavedShading;
        GLRender::existingextensions = m_SavedBits;
        OzmResetCapabilityQueries();
    }
    DrawLog log;

private:
    OzmGlDataApi m_SavedData;
    OzmGlAssetsApi m_SavedAssets;
    unsigned m_SavedBits;
    decltype(GLRender::pfuncEnablePixelShaders) m_pSavedShading;
};

// A scene that animates, as the one being drawn.
class CurrentScope {
public:
    // Makes the scene current with a time step of 0.05 s and puts both globals back at the end.
    // Declare it after the scene: locals are destroyed in reverse order, so currentscene is
    // restored before the scene dies.
    explicit CurrentScope(COzmScene* scene) : m_pSaved(currentscene), m_fSavedDelta(DeltaT) {
        currentscene = scene;
        DeltaT = 0.05f;
    }
    ~CurrentScope() {
        currentscene = m_pSaved;
        DeltaT = m_fSavedDelta;
    }

private:
    COzmScene* m_pSaved;
    float m_fSavedDelta;
};

}  // namespace

TEST_F(GrassTest, FarBinsFadeOutAndOnlyNearOnesSway) {
    OzmGrassAddInfo(1, Grass(2.0f, 0.5f));
    Hold(RoomModel("grass_fade"));
    Scene scene("grass6");
    scene.SpawnRoom("grass_fade", Vector(), Quaternion());
    COzmTriangleBin* bin = BinsOf(scene, 0)[0];
    bin->BuildGrassPolys();
    scene.m_pWindManager->SetGlobalWind(Vector(4, 0, 0));
    CurrentScope current(&scene);
    DrawScope draws;
    const Vector top = bin->GetBladeCorner(0, 3);
    // The distances are squared: 900 is 30 units and 225 is 15. At 30 units the bin is fully faded
    // and must not reach GL at all.
    bin->SetMinDistanceSquared(900.0f);
    bin->RenderGrassPolys(1, Vector(), scene.m_pWindManager);
    EXPECT_TRUE(draws.log.counts.empty());
    // Another material's pass draws nothing either.
    bin->SetMinDistanceSquared(10.0f);
    // The bin's faces have material 1, so a pass for material 2 must skip it even at close range.
    bin->RenderGrassPolys(2, Vector(), scene.m_pWindManager);
    EXPECT_TRUE(draws.log.counts.empty());
    bin->SetMinDistanceSquared(225.0f);
    bin->RenderGrassPolys(1, Vector(), scene.m_pWindManager);
    ASSERT_EQ(draws.log.counts.size(), 1u);
    // Four vertices per blade.
    EXPECT_EQ(draws.log.counts[0], 4 * bin->m_nBlades);
    EXPECT_EQ(draws.log.diffuseAlpha, 1.0f);
    EXPECT_EQ(bin->GetBladeCorner(0, 3), top);
    // The fade runs along the squared distance: (900 - 562.5) / (900 - 225) = 0.5. A fade along
    // the plain distance would give about 0.42 here.
    bin->SetMinDistanceSquared(562.5f);
    bin->RenderGrassPolys(1, Vector(), scene.m_pWindManager);
    EXPECT_FLOAT_EQ(draws.log.diffuseAlpha, 0.5f);
    // The blade is drawn but still as built: at this distance the wind does not move it.
    EXPECT_EQ(bin->GetBladeCorner(0, 3), top);
    // Near: the tops lean with the wind, the feet and heights stay.
    const Vector foot = bin->GetBladeCorner(0, 0);
    bin->SetMinDistanceSquared(100.0f);
    bin->RenderGrassPolys(1, Vector(), scene.m_pWindManager);
    EXPECT_NE(bin->GetBladeCorner(0, 3), top);
    EXPECT_EQ(bin->GetBladeCorner(0, 3).z, top.z);
    EXPECT_EQ(bin->GetBladeCorner(0, 0), foot);
    const Vector t2 = bin->GetBladeCorner(0, 2);
    const Vector b1 = bin->GetBladeCorner(0, 1);
    const Vector t3 = bin->GetBladeCorner(0, 3);
    // Corner 2 stands over corner 1 and corner 3 over corner 0. Both tops must shift by the same
    // amount, so the blade leans as a whole and keeps its width.
    EXPECT_NEAR(t2.x - b1.x, t3.x - foot.x, 1e-5f);
    EXPECT_NEAR(t2.y - b1.y, t3.y - foot.y, 1e-5f);
}

TEST_F(GrassTest, LightMapRunsDrawWithTheirOwnMaps) {
    OzmGrassAddInfo(1, Grass(4.0f, 0.5f));
    // Two light-mapped ground meshes of one bin, faces added in turns.
    scenetest::ModelBuilder builder("grass_lm");
    Model* model = Hold(builder.m_pModel);
    MdlNode* root = builder.Dummy("grass_lm");
    std::vector<std::unique_ptr<PartTriMesh>> grounds;
    for (int g = 0; g < 2; ++g) {
        auto* node = builder.Add(new MdlNodeTriMesh, g == 0 ? "ground_a" : "ground_b", root);
        roomtest::SetFloor(model, node, 2.0f, 1);
        node->m_bLightmapped = 1;
        grounds.push_back(std::make_unique<PartTriMesh>(node));
        // The second ground lies 10 units along x, far enough that a blade's x alone tells which
        // ground it grew on.
        grounds.back()->m_vPosition = Vector(10.0f * g, 0, 0);
        grounds.back()->m_pMaterial->m_pTextures[1].Set(OzmTextureGetReference(g == 0 ? "lightmap_a" : "lightmap_b", nullptr));
    }
    COzmTriangleBin bin;
    // Faces go in as a, b, a, b, so the bin has to sort them by light map itself to end up with
    // two runs.
    for (int f = 0; f < 2; ++f)
        for (int g = 0; g < 2; ++g) {
            auto* node = grounds[g]->m_pNode->AsMdlNodeTriMesh();
            bin.AddTriangle(node->m_pFaces[f], grounds[g].get(), node);
        }
    // The faces must all be in before this call, and it comes before the build, which needs the
    // runs it leaves.
    bin.FinishGeometry();
    bin.BuildGrassPolys();
    // Eight bytes more per corner than the 32 without a light map, the size of one more pair of
    // floats.
    ASSERT_EQ(bin.m_nStride, 40);
    ASSERT_EQ(bin.m_pRunCounts.count, 2);
    EXPECT_EQ(bin.m_pRunCounts[0] + bin.m_pRunCounts[1], bin.m_nBlades);
    // Each run's blades stand on their own ground.
    const bool aFirst = bin.m_pFaces[0].m_pMesh == grounds[0].get();
    for (int blade = 0; blade < bin.m_nBlades; ++blade) {
        const bool inFirstRun = blade < bin.m_pRunCounts[0];
        const float x = bin.GetBladeCorner(blade, 0).x;
        // x above 5 means the second ground. With ground a first, a blade in the first run gives
        // true != true, so its x must be at most 5.
        EXPECT_EQ(x > 5.0f, inFirstRun != aFirst) << blade;
    }
    Scene scene("grass7");
    CurrentScope current(&scene);
    DrawScope draws;
    // 400 lies between the sway and fade limits seen in the previous test, so the bin is drawn and
    // its blades stay as built.
    bin.SetMinDistanceSquared(400.0f);
    bin.RenderGrassPolys(1, Vector(), scene.m_pWindManager);
    const std::string first = aFirst ? "lightmap_a" : "lightmap_b";
    const std::string second = aFirst ? "lightmap_b" : "lightmap_a";
    // One shading call per run and a last one with kind 0 and no textures, which leaves the
    // shading switched off.
    ASSERT_EQ(draws.log.shading.size(), 3u);
    EXPECT_EQ(draws.log.shading[0], "26 grass " + first);
    EXPECT_EQ(draws.log.shading[1], "26 grass " + second);
    EXPECT_EQ(draws.log.shading[2], "0 - -");
    ASSERT_EQ(draws.log.counts.size(), 2u);
    EXPECT_EQ(draws.log.counts[0], 4 * bin.m_pRunCounts[0]);
    EXPECT_EQ(draws.log.counts[1], 4 * bin.m_pRunCounts[1]);
    // Every draw finds its own blades' attribute records after its
    // positions: the face normal (0, 0, 1) leads each record.
    ASSERT_EQ(draws.log.normals.size(), 2u);
    for (int run = 0; run < 2; ++run) {
        float normal[3];
        std::memcpy(normal, draws.log.normals[run], sizeof normal);
        EXPECT_EQ(normal[2], 1.0f) << run;
        // A blade's positions take 4 corners x 3 floats x 4 bytes = 48 bytes. In a run of 5 blades
        // the attribute records therefore begin 240 bytes after the run's first position.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(draws.log.positions[run]) + 48 * bin.m_pRunCounts[run],
                  draws.log.normals[run]);
    }
    for (auto& ground : grounds)
        ground.reset();
}
