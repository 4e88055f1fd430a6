// Shadow and beam projection without a context: silhouettes of closed and
// open meshes, the volume strip, the extrusion and its clip, the scene fog
// modes and the flare fade.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "GLRender.h"
#include "Gob.h"
#include "LightManager.h"
#include "NewCOzmObject.h"
#include "MdlNodeLight.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGlobals.h"
#include "OzmGLData.h"
#include "OzmGLScene.h"
#include "OzmSwitches.h"
#include "PartShadowProjection.h"
#include "Scene.h"
#include "SceneModelBuilder.h"
#include "SceneRender.h"

using scenetest::ModelBuilder;

namespace {

// Fills each face's neighbours from the shared edges (edge k of a face runs
// from corner k to corner k + 1; its neighbour runs the other way).
void LinkFaces(MdlNodeTriMesh* mesh) {
    // Maps each directed edge to the face that owns it. The whole map must be filled before the
    // second loop looks anything up, since a neighbour may come later in the list.
    std::map<std::pair<int, int>, int> owner;
    for (int f = 0; f < mesh->m_pFaces.count; ++f)
        for (int k = 0; k < 3; ++k) {
            const MaxFace& face = mesh->m_pFaces[f];
            owner[{face.m_nVertexIndices[k], face.m_nVertexIndices[(k + 1) % 3]}] = f;
        }
    for (int f = 0; f < mesh->m_pFaces.count; ++f)
        for (int k = 0; k < 3; ++k) {
            MaxFace& face = mesh->m_pFaces[f];
            // Looks for the same edge run backwards. In the cube below, face 0 (0, 2, 1) has the
            // edge 0 to 2 and face 1 (0, 3, 2) has 2 to 0, so they become neighbours. This relies
            // on both faces being wound the same way round.
            auto it = owner.find({face.m_nVertexIndices[(k + 1) % 3], face.m_nVertexIndices[k]});
            // An edge without a partner gets -1, which marks the boundary of an open mesh.
            face.m_nAdjacentFaces[k] = static_cast<int16_t>(it == owner.end() ? -1 : it->second);
        }
}

// A closed cube of side 2 round the origin, faces outward.
void SetClosedCube(MdlNodeTriMesh* mesh) {
    // Vertices 0 to 3 are the bottom and 4 to 7 the top, and faces 2 and 3 form the top. The
    // expected edges and vertex numbers in the tests depend on this order.
    scenetest::SetMesh(mesh,
                       {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                        {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                       {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});
    LinkFaces(mesh);
}

// The callback adds its meshes under the root, so the first one is found later as child 0 of the
// root part. The caller deletes the object.
template <typename Build>
Gob* ShadowProjectionMakeObject(const char* model, Build build) {
    ModelBuilder b(model);
    MdlNode* root = b.Dummy("root");
    build(b, root);
    return NewCOzmObject(model, nullptr, nullptr, nullptr);
}

// The strips drawn while a test runs: each draw's indices as read from the
// system-memory index pool.
std::vector<std::vector<uint16_t>> g_Draws;
void RecordDraw(unsigned, int count, unsigned, const void* indices) {
    // The pointer is read as real memory, not as an offset into a bound buffer. The indices are
    // copied because the pool may be overwritten by the next draw.
    const auto* at = static_cast<const uint16_t*>(indices);
    g_Draws.emplace_back(at, at + count);
}

}  // namespace

class ShadowProjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole function table is saved and later put back, so the recorder does not stay
        // installed for other tests.
        m_SavedData = g_OzmGlData;
        g_OzmGlData.DrawElements = RecordDraw;
        g_Draws.clear();
        // The edge count is static and would carry over from an earlier test.
        PartTriMesh::m_nVertexIndexCount = 0;
    }
    void TearDown() override {
        g_OzmGlData = m_SavedData;
        g_Draws.clear();
    }
    // The silhouette edges of the last projection as vertex pairs.
    static std::vector<std::pair<int, int>> Edges() {
        std::vector<std::pair<int, int>> edges;
        // Two indices make one edge. The list is shared by all meshes, so it must be read before
        // another part is projected.
        for (int i = 0; i + 1 < PartTriMesh::m_nVertexIndexCount; i += 2)
            edges.emplace_back(PartTriMesh::m_VertexIndices[i], PartTriMesh::m_VertexIndices[i + 1]);
        return edges;
    }
    OzmGlDataApi m_SavedData{};
};

TEST_F(ShadowProjectionTest, SilhouetteEdgesOfClosedAndOpenMeshes) {
    MdlNodeTriMesh* cube = nullptr;
    MdlNodeTriMesh* square = nullptr;
    Gob* gob = ShadowProjectionMakeObject("shadowcube", [&](ModelBuilder& b, MdlNode* root) {
        cube = b.Add(new MdlNodeTriMesh, "cube", root);
        SetClosedCube(cube);
    });
    Gob* flat = ShadowProjectionMakeObject("shadowsquare", [&](ModelBuilder& b, MdlNode* root) {
        square = b.Add(new MdlNodeTriMesh, "square", root);
        scenetest::SetSquare(square, 0.0f);
        LinkFaces(square);
    });
    ASSERT_NE(gob, nullptr);
    ASSERT_NE(flat, nullptr);
    Part* cubePart = gob->m_pRootPart->m_pChildren[0];
    Part* squarePart = flat->m_pRootPart->m_pChildren[0];
    // The plane z = -100 with its front below, well past the reach of a depth of 50, so nothing
    // here is clipped.
    const Plane far(Vector(0, 0, -1), -100.0f);

    // An edge belongs to the silhouette when its face is lit and the neighbour across it is not,
    // or is missing. From z = 10 both top triangles are lit and their shared diagonal drops out.
    // From z = 1 the light lies in their plane: a facing of 0 still lets a face give edges but
    // does not count as a lit neighbour, so the diagonal appears once in each direction, 6-4 and
    // 4-6.
    struct Case {
        const char* what;
        Part* part;
        Vector light;
        std::vector<std::pair<int, int>> edges;
    } cases[] = {
        {"lit from above: the top rim", cubePart, {0, 0, 10}, {{4, 5}, {5, 6}, {6, 7}, {7, 4}}},
        {"top face at facing 0: its diagonal too", cubePart, {0, 0, 1}, {{4, 5}, {5, 6}, {6, 4}, {4, 6}, {6, 7}, {7, 4}}},
        {"open square: its boundary", squarePart, {0, 0, 5}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {"open square from below: nothing lit", squarePart, {0, 0, -5}, {}},
    };
    for (const Case& c : cases) {
        // Cleared by hand, so that a case with nothing lit reads as empty and not as the edges of
        // the case before.
        PartTriMesh::m_nVertexIndexCount = 0;
        g_Draws.clear();
        c.part->Project(c.light, 50.0f, far);
        EXPECT_EQ(Edges(), c.edges) << c.what;
        // A silhouette is drawn in two passes. Without edges no draw is issued at all.
        EXPECT_EQ(g_Draws.size(), c.edges.empty() ? 0u : 2u) << c.what;
    }
    // The marked vertices are numbered in vertex order: the top four of the
    // cube become 1 to 4.
    cubePart->Project(Vector(0, 0, 10), 50.0f, far);
    // 0 means unmarked, so numbering starts at 1: vertex 4 becomes 1 and vertex 7 becomes 4.
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(GLRender::m_UsedVertices[v], v < 4 ? 0 : v - 3) << v;
    delete gob;
    delete flat;
}

TEST_F(ShadowProjectionTest, StripOfEvenAndOddEdges) {
    // Vertices 10, 11 and 12 are shadow vertices 1, 2 and 3 (b = 3, c = 6).
    std::fill(std::begin(GLRender::m_UsedVertices), std::end(GLRender::m_UsedVertices), 0);
    GLRender::m_UsedVertices[10] = 1;
    GLRender::m_UsedVertices[11] = 2;
    GLRender::m_UsedVertices[12] = 3;
    // Two edges, 10-11 and 11-12, given in mesh vertex numbers. The strip translates them through
    // the marks set above.
    const uint16_t edges[4] = {10, 11, 11, 12};
    uint16_t strip[12] = {};
    GLRender::WriteShadowStrip(strip, 3, 2, edges);
    // Shadow vertex i has its near point at 2(i - 1) and its far point right after it, and the two
    // apexes follow at 6 and 7. Edge 1-2 gives 6, 0, 2, 1, 3, 7: near cap, side, far cap. The next
    // edge runs backwards from 7 to 6, so the strips join at a repeated index, which yields only
    // triangles without area.
    const uint16_t expected[12] = {6, 0, 2, 1, 3, 7, 7, 5, 3, 4, 2, 6};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(strip[i], expected[i]) << i;
}

TEST_F(ShadowProjectionTest, ExtrusionClipsToThePlane) {
    // The marks are static and still hold what the last projection or test wrote.
    std::fill(std::begin(GLRender::m_UsedVertices), std::end(GLRender::m_UsedVertices), 0);
    const RenderVertexV vertices[3] = {{{0, 0, 5}}, {{9, 9, 9}}, {{0, 0, -20}}};
    // Only vertices 0 and 2 are marked, so the one at (9, 9, 9) must not show up in the output.
    GLRender::m_UsedVertices[0] = 1;
    GLRender::m_UsedVertices[2] = 1;
    // The plane z = -10 (its front below): far points stop on it, and the
    // second vertex already lies beyond it, so its side is degenerate.
    const Plane floor(Vector(0, 0, -1), -10.0f);
    const float depth = 100.0f;
    const int b = GLRender::BuildShadowArray(Vector(0, 0, 10), depth, floor, Vector(1, 2, 3), Vector(4, 5, 6), 3,
                                             vertices);
    // The result is the number of marked vertices, not of points written: two vertices give four
    // points plus the two apexes, 18 floats in all.
    ASSERT_EQ(b, 2);
    const float* d = GLRender::cm_pUserShadowData;
    // Near and far point of each marked vertex in turn, then the apexes. The first vertex stays at
    // z = 5 and its far point, which a depth of 100 would carry past the plane, stops at -10. The
    // second has both points at -10.
    const float expected[] = {0, 0, 5, 0, 0, -10, 0, 0, -10, 0, 0, -10, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-4f) << i;
    // No marked vertex: only the two apexes.
    std::fill(std::begin(GLRender::m_UsedVertices), std::end(GLRender::m_UsedVertices), 0);
    EXPECT_EQ(GLRender::BuildShadowArray(Vector(0, 0, 10), depth, floor, Vector(7, 7, 7), Vector(8, 8, 8), 3,
                                         vertices),
              0);
    // Without marked vertices the apexes move to the front, so float 3 is the x of the second one.
    EXPECT_FLOAT_EQ(GLRender::cm_pUserShadowData[3], 8.0f);
}

TEST_F(ShadowProjectionTest, ALightAtAPartOriginSkipsOnlyThatPart) {
    Gob* gob = ShadowProjectionMakeObject("shadowpair", [&](ModelBuilder& b, MdlNode* root) {
        MdlNodeTriMesh* upper = b.Add(new MdlNodeTriMesh, "upper", root);
        SetClosedCube(upper);
        // The lower cube is a child of the upper one, so the walk has to go on below a part that
        // was skipped.
        MdlNodeTriMesh* lower = b.Add(new MdlNodeTriMesh, "lower", upper);
        SetClosedCube(lower);
    });
    ASSERT_NE(gob, nullptr);
    Part* upper = gob->m_pRootPart->m_pChildren[0];
    Part* lower = upper->m_pChildren[0];
    // Puts the lower origin 5 below the upper one. A light at the upper origin is then still a
    // proper light above the lower cube.
    lower->m_vPosition = Vector(0, 0, -5);
    const Plane far(Vector(0, 0, -1), -100.0f);
    // At the upper part's origin: only the lower cube casts (two passes).
    gob->PartVolumeProject(gob->m_pRootPart, Vector(0, 0, 0), 50.0f, far);
    EXPECT_EQ(g_Draws.size(), 2u);
    g_Draws.clear();
    gob->PartVolumeProject(gob->m_pRootPart, Vector(0, 0, 10), 50.0f, far);
    ASSERT_EQ(g_Draws.size(), 4u);
    // The lower cube lit from above: four rim edges, six indices each.
    EXPECT_EQ(g_Draws[3].size(), 24u);
    // A caster whose origin and sink both lie in front of the plane casts
    // nothing; a beam is never clipped.
    g_Draws.clear();
    // The plane z = -50 with its front above: the part's origin gives 0 + 50 and lies in front.
    // For the plane used before, the same origin gives -100 and lies behind.
    const Plane behind(Vector(0, 0, 1), 50.0f);
    upper->Project(Vector(0, 0, 10), 50.0f, behind);
    EXPECT_TRUE(g_Draws.empty());
    // The same part, light and plane as the refused call; only the beam flag differs, and both
    // passes are drawn again.
    static_cast<MdlNodeTriMesh*>(upper->m_pNode)->m_bBeaming = 1;
    upper->Project(Vector(0, 0, 10), 50.0f, behind);
    EXPECT_EQ(g_Draws.size(), 2u);
    delete gob;
}

TEST_F(ShadowProjectionTest, OversizedMeshesAreRefused) {
    MdlNodeTriMesh* mesh = nullptr;
    Gob* gob = ShadowProjectionMakeObject("shadowhuge", [&](ModelBuilder& b, MdlNode* root) {
        mesh = b.Add(new MdlNodeTriMesh, "huge", root);
        std::vector<Vector> vertices;
        std::vector<std::vector<int>> faces;
        // Every triangle has three vertices of its own, so face i uses 3i to 3i + 2 and the totals
        // are 2049 faces and 6147 vertices.
        for (int i = 0; i < 2049; ++i) {
            const float x = static_cast<float>(i);
            vertices.push_back({x, 0, 0});
            vertices.push_back({x + 1, 0, 0});
            vertices.push_back({x, 1, 0});
            faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
        }
        scenetest::SetMesh(mesh, vertices, faces);
    });
    ASSERT_NE(gob, nullptr);
    // 2,049 faces (and 6,147 vertices, past the 16-bit count's use here).
    gob->m_pRootPart->m_pChildren[0]->Project(Vector(0, 0, 10), 50.0f, Plane(Vector(0, 0, -1), -100.0f));
    EXPECT_TRUE(g_Draws.empty());
    // Still the 0 from SetUp: the mesh is turned away before any edge is written, not merely left
    // undrawn.
    EXPECT_EQ(PartTriMesh::m_nVertexIndexCount, 0);
    delete gob;
}

namespace {

std::vector<std::pair<unsigned, int>> g_Fogi;
std::vector<std::vector<float>> g_FogColours;
void RecordFogi(unsigned name, int value) {
    g_Fogi.emplace_back(name, value);
}
void RecordFogfv(unsigned, const float* values) {
    // Copies the three colour channels, as the caller's array need not outlive the call. Nothing
    // past the third value is read.
    g_FogColours.emplace_back(values, values + 3);
}

}  // namespace

TEST(SceneFog, ModesAndColours) {
    const OzmGlSceneApi saved = g_OzmGlScene;
    // Starts from an empty table, so only the two recorders below are installed. The saved table
    // goes back at the end.
    g_OzmGlScene = OzmGlSceneApi{};
    g_OzmGlScene.Fogi = RecordFogi;
    g_OzmGlScene.Fogfv = RecordFogfv;
    Scene scene("fogmodes");
    scene.m_bFog = 1;
    scene.m_vFogColor = Vector(0.2f, 0.4f, 0.6f);
    // Pairs of scene mode and the value expected in the fog call. Mode 5 lies past the others and
    // is treated like mode 2.
    const std::pair<int, int> modes[] = {{0, 0x2601}, {1, 0x0800}, {2, 0x0801}, {5, 0x0801}};
    for (auto [mode, expected] : modes) {
        g_Fogi.clear();
        scene.m_nFogMode = mode;
        scene.DoFog();
        ASSERT_EQ(g_Fogi.size(), 1u);
        EXPECT_EQ(g_Fogi[0].second, expected) << mode;
    }
    EXPECT_EQ(g_FogColours.back(), (std::vector<float>{0.2f, 0.4f, 0.6f}));
    COzmObject* onlyBefore = LightManager::m_pOnlyGob;
    // While the light manager is restricted to a single object, fog is set to black instead of the
    // scene's colour. The pointer is static and is restored right after.
    LightManager::m_pOnlyGob = &scene.m_cFocusGob;
    scene.DoFog();
    EXPECT_EQ(g_FogColours.back(), (std::vector<float>{0, 0, 0}));
    LightManager::m_pOnlyGob = onlyBefore;
    g_Fogi.clear();
    scene.m_bFog = 0;
    scene.DoFog();
    EXPECT_TRUE(g_Fogi.empty());
    g_OzmGlScene = saved;
    g_FogColours.clear();
}

TEST(LensFlares, BlockedFlareFadesInAThirdOfASecondAndAnchorsOnTheLight) {
    float visibility = 1.0f;
    int steps = 0;
    // The step limit turns a flare that never fades into a failed check instead of an endless
    // loop.
    while (visibility > 0.0f && steps < 100) {
        visibility = StepFlareVisibility(visibility, true, 1.0f / 60.0f);
        ++steps;
    }
    // Visibility changes by 3 a second, so a frame of 1/60 s takes off 0.05 and 1 / 0.05 gives 20
    // steps. The tolerance allows for a rounding remainder that needs one more.
    EXPECT_NEAR(steps, 20, 1);
    // Half a second is a change of 1.5, so both calls overshoot and are held at the ends of the
    // range: 0 stays 0, and 0.9 + 1.5 becomes 1.
    EXPECT_FLOAT_EQ(StepFlareVisibility(0.0f, true, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(StepFlareVisibility(0.9f, false, 0.5f), 1.0f);
    // Position 1 lies on the light's line of sight in the plane z = -2;
    // position 0 is the screen centre.
    const Vector a = FlareAnchor(Vector(1, 0, -2));
    EXPECT_NEAR(a.x, 1.0f, 1e-5f);
    EXPECT_NEAR(a.y, 0.0f, 1e-5f);
    EXPECT_NEAR(a.z, -2.0f, 1e-5f);
    // A light straight ahead stays at the centre whatever its distance.
    const Vector ahead = FlareAnchor(Vector(0, 0, -7));
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-6f);
}

namespace {

std::vector<Vector> g_Translations;
void RecordTranslate(float x, float y, float z) {
    g_Translations.emplace_back(x, y, z);
}

}  // namespace

TEST(LensFlares, ElementsSitOnTheLineFromTheCentreToTheLight) {
    const OzmGlBackEndApi saved = g_OzmGlBackEnd;
    g_OzmGlBackEnd = OzmGlBackEndApi{};
    g_OzmGlBackEnd.Translatef = RecordTranslate;
    const float deltaBefore = DeltaT;
    // A fixed frame time, so one fade step is 0.1 * 3 = 0.3. The global is put back at the end.
    DeltaT = 0.1f;
    Scene scene("flarescene");
    scene.SetSceneFocus(Vector(0, 0, 0));
    MdlNodeLight node;
    node.m_fFlareRadius = 10.0f;
    // Textures, sizes, positions and colour shifts are parallel lists with one entry per flare
    // element, so they must be filled to the same length.
    node.m_pFlareTextures.Add(nullptr);
    node.m_pFlareTextures.Add(nullptr);
    node.m_pFlareSizes.Add(1.0f);
    node.m_pFlareSizes.Add(1.0f);
    node.m_pFlarePositions.Add(0.0f);
    node.m_pFlarePositions.Add(1.0f);
    node.m_pFlareColorShifts.Add(Vector());
    node.m_pFlareColorShifts.Add(Vector());
    PartLight light(&node);
    // The list keeps a pointer to a light on the stack, which is why it is removed again before
    // the test ends.
    scene.m_pLightManager->GetLensFlareLights()->Add(&light);
    struct Case {
        const char* what;
        // The first translation goes to the plane z = -2 and happens even when no flare is drawn.
        // Each element then moves within that plane by its position times the anchor: with the
        // anchor at x = 1, position 0 gives 0 and position 1 gives 1.
        Vector at;
        std::vector<Vector> translations;
        float visibility;
    } cases[] = {
        {"beyond the flare radius: nothing", {0, 0, -20}, {{0, 0, -2}}, 0.0f},
        {"in range and in sight: fades in, centre and light", {1, 0, -2}, {{0, 0, -2}, {0, 0, 0}, {1, 0, 0}}, 0.3f},
    };
    for (const Case& c : cases) {
        g_Translations.clear();
        light.m_vWorldPosition = c.at;
        // Reset for each case, so that the expected 0.3 is exactly one step from 0.
        light.m_fFlareVisibility = 0.0f;
        scene.RenderLensFlares();
        ASSERT_EQ(g_Translations.size(), c.translations.size()) << c.what;
        for (size_t i = 0; i < c.translations.size(); ++i) {
            EXPECT_NEAR(g_Translations[i].x, c.translations[i].x, 1e-5f) << c.what << i;
            EXPECT_NEAR(g_Translations[i].y, c.translations[i].y, 1e-5f) << c.what << i;
            EXPECT_NEAR(g_Translations[i].z, c.translations[i].z, 1e-5f) << c.what << i;
        }
        EXPECT_NEAR(light.m_fFlareVisibility, c.visibility, 1e-5f) << c.what;
    }
    scene.m_pLightManager->GetLensFlareLights()->Remove(&light);
    node.m_pFlareTextures.Reset();
    DeltaT = deltaBefore;
    g_OzmGlBackEnd = saved;
}

// A full shutdown of the renderer deletes its pools with the pool manager:
// the flares drawn afterwards ask for a quad of their own instead of
// writing four vertices into whatever pool took the old one's number.
TEST(LensFlares, AfterTheRenderersFullShutdownTheFlaresDrawIntoAPoolOfTheirOwn) {
    const OzmGlBackEndApi saved = g_OzmGlBackEnd;
    g_OzmGlBackEnd = OzmGlBackEndApi{};
    g_OzmGlBackEnd.Translatef = RecordTranslate;
    const float deltaBefore = DeltaT;
    DeltaT = 0.1f;
    Scene scene("flarescene2");
    scene.SetSceneFocus(Vector(0, 0, 0));
    MdlNodeLight node;
    node.m_fFlareRadius = 10.0f;
    node.m_pFlareTextures.Add(nullptr);
    node.m_pFlareSizes.Add(1.0f);
    node.m_pFlarePositions.Add(1.0f);
    node.m_pFlareColorShifts.Add(Vector());
    PartLight light(&node);
    light.m_vWorldPosition = Vector(1, 0, -2);
    scene.m_pLightManager->GetLensFlareLights()->Add(&light);
    GLRender::InitializeSystemPoolManager();
    // This first drawing gives the flares their pool, which the shutdown then takes away.
    scene.RenderLensFlares();
    GLRender::Shutdown(1);
    // A small pool requested right after the shutdown can be given the number the flares' pool had
    // before. The -1 shows whether the request filled it in.
    int small = -1;
    GLRender::RequestPool(GLRender::kPoolVertexData, 16, 0, 0, &small);
    ASSERT_NE(small, -1);
    g_Translations.clear();
    light.m_fFlareVisibility = 0.0f;
    scene.RenderLensFlares();
    EXPECT_EQ(g_Translations.size(), 2u) << "the plane, then the element on the light";
    // The pool goes first, because the shutdown deletes the manager that holds it.
    GLRender::DeletePool(small);
    GLRender::Shutdown(1);
    scene.m_pLightManager->GetLensFlareLights()->Remove(&light);
    node.m_pFlareTextures.Reset();
    DeltaT = deltaBefore;
    g_OzmGlBackEnd = saved;
}
