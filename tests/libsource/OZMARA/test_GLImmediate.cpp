// Immediate drawing against a recording GL table: the primitive and arrays
// each client-memory draw uses, the debug squares' capability toggles and
// registry, the bounds of pool draws, and imposter slots.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BackEndFixture.h"
#include "GLDataRecorder.h"
#include "GLRender.h"
#include "GLRenderTables.h"
#include "MdlNodeTriMesh.h"
#include "OzmGLBackEnd.h"
#include "OzmGlobals.h"

namespace {

using gltest::Rec;

// The replacement GL functions capture nothing, so they reach the log through this function. The
// static vector outlives each test, which is why SetUp empties it.
std::vector<std::string>& GLImmediateCalls() {
    static std::vector<std::string> calls;
    return calls;
}

class ImmediateTest : public ::testing::Test {
protected:
    // The recorder is installed first and single entries are replaced afterwards; the other way
    // round, Install could overwrite them. Calls then land in one log in the order they are made,
    // which the tests compare as text.
    void SetUp() override {
        ResetBackEnd();
        gltest::Install();
        GLImmediateCalls().clear();
        g_OzmGl.Enable = [](unsigned cap) { GLImmediateCalls().push_back("Enable " + std::to_string(cap)); };
        g_OzmGl.Disable = [](unsigned cap) {
            GLImmediateCalls().push_back("Disable " + std::to_string(cap));
        };
        g_OzmGl.Begin = [](unsigned mode) { GLImmediateCalls().push_back("Begin " + std::to_string(mode)); };
        g_OzmGl.End = [] { GLImmediateCalls().push_back("End"); };
        g_OzmGlData.Vertex3fv = [](const float*) { GLImmediateCalls().push_back("Vertex"); };
        g_OzmGlBackEnd.EnableClientState = [](unsigned a) {
            GLImmediateCalls().push_back("EnableArray " + std::to_string(a));
        };
        g_OzmGlBackEnd.DisableClientState = [](unsigned a) {
            GLImmediateCalls().push_back("DisableArray " + std::to_string(a));
        };
    }
    // The tables and the list of squares are static state that would otherwise leak into the next
    // test.
    void TearDown() override {
        gltest::Uninstall();
        g_OzmGlBackEnd = OzmGlBackEndApi{};
        GLRender::cm_listSquaresToRender.Reset();
        ResetBackEnd();
    }
    // The order matters: the extension bits are set first, then the capability queries are reset,
    // and only then is the pool manager set up. The assignment replaces the whole mask, so this is
    // the only extension reported. Call it before requesting pools.
    static void UseBufferObjects() {
        GLRender::existingextensions = GL_ARB_VERTEX_BUFFER_OBJECT_BIT;
        OzmResetCapabilityQueries();
        GLRender::InitializeVertexBufferObjectPoolManager();
    }
    // Compares whole strings, so "Enable 5" does not match "EnableArray 5" or "Enable 50".
    static int Count(const std::string& call) {
        int n = 0;
        for (const std::string& c : GLImmediateCalls())
            n += c == call;
        return n;
    }
};

// Draws the same four vertices twice, first without and then with buffer objects. Primitive 9 must
// come out as a line loop both times, but through Begin and End the first time and a single
// DrawArrays the second.
TEST_F(ImmediateTest, ClientMemoryDrawsUseArraysWithBuffersAndImmediateModeWithout) {
    RenderVertexVC loop[4] = {};
    // Without buffer objects: one begin/end around the vertices.
    GLRender::RenderObjectsVCUP(9, loop, 4);
    EXPECT_EQ(GLImmediateCalls().front(), "Begin " + std::to_string(GL_LINE_LOOP));
    EXPECT_EQ(Count("Vertex"), 4);
    EXPECT_TRUE(Rec().draws.empty());

    UseBufferObjects();
    GLImmediateCalls().clear();
    GLRender::RenderObjectsVCUP(9, loop, 4);
    ASSERT_EQ(Rec().draws.size(), 1u);
    EXPECT_EQ(Rec().draws[0], "DrawArrays " + std::to_string(GL_LINE_LOOP) + " 0 4");
    EXPECT_EQ(Rec().boundArray, 0u);  // from client memory
    EXPECT_EQ(Count("EnableArray " + std::to_string(GL_COLOR_ARRAY)), 1);
    // These vertices carry position and colour only, so the texture coordinate array must be off
    // during the draw.
    EXPECT_EQ(Count("DisableArray " + std::to_string(GL_TEXTURE_COORD_ARRAY)), 1);
    EXPECT_EQ(Count("Begin " + std::to_string(GL_LINE_LOOP)), 0);
    GLRender::RenderObjectsVCUP(10, loop, 4);  // no such primitive
    EXPECT_EQ(Rec().draws.size(), 1u);
}

TEST_F(ImmediateTest, DebugSquaresToggleTheirCapabilitiesAndDrawInListOrder) {
    GLRender::RenderDrawableSquares();
    // With an empty list only the toggles remain. Depth testing goes off last and comes back
    // first; texturing is switched off but not on again.
    const std::vector<std::string> toggles = {
        "Disable " + std::to_string(GL_LIGHTING), "Disable " + std::to_string(GL_TEXTURE_2D),
        "Disable " + std::to_string(GL_DEPTH_TEST), "Enable " + std::to_string(GL_DEPTH_TEST),
        "Enable " + std::to_string(GL_LIGHTING)};
    EXPECT_EQ(GLImmediateCalls(), toggles);

    UseBufferObjects();
    unsigned squares[2];
    for (unsigned& square : squares) {
        int pool = -1;
        // Each square needs room for four corners, and the pool's id is what the registry stores.
        GLRender::RequestPool(0, 4 * sizeof(RenderVertexVC), 0, 0, &pool);
        square = static_cast<unsigned>(pool);
        GLRender::AddSquareToRender(square);
    }
    // The invalid id is not added and removing an unknown one changes nothing, so the count stays
    // at the two real squares.
    GLRender::AddSquareToRender(RequestPoolManager::kNoPool);
    GLRender::RemoveSquareToRender(12345);  // never added
    EXPECT_EQ(GLRender::cm_listSquaresToRender.count, 2);
    // This pool is registered after the count was checked. It must be passed over when drawing,
    // which leaves two draws for three entries.
    int tiny = -1;
    GLRender::RequestPool(0, 8, 0, 0, &tiny);  // too small for four corners
    GLRender::AddSquareToRender(static_cast<unsigned>(tiny));
    GLImmediateCalls().clear();
    GLRender::RenderDrawableSquares();
    ASSERT_EQ(Rec().draws.size(), 2u);
    EXPECT_EQ(Rec().draws[1], "DrawArrays " + std::to_string(GL_LINE_LOOP) + " 0 4");
    GLRender::RemoveSquareToRender(squares[0]);
    // Removing the first entry moves the second up to index 0, so the drawing order of the rest is
    // kept.
    EXPECT_EQ(GLRender::cm_listSquaresToRender[0], squares[1]);
}

TEST_F(ImmediateTest, PoolDrawsStayInsideTheirPools) {
    UseBufferObjects();
    int quads = -1, indices = -1;
    GLRender::RequestPool(0, 4 * sizeof(RenderVertexVTC), 0, 0, &quads);
    // Twelve bytes hold six 16-bit indices. Six indices from the second one on would need a
    // seventh, so that draw is refused whole and not shortened, as are the oversized quad draw and
    // the one without a pool.
    GLRender::RequestPool(1, 12, 0, 0, &indices);
    GLRender::RenderObjectsVTCQuad(static_cast<unsigned>(quads), 8);  // twice what it holds
    GLRender::DrawElements(3, 6, 1, static_cast<unsigned>(indices));  // 7 indices of 6
    GLRender::DrawElements(3, 3, 0, RequestPoolManager::kNoPool);
    EXPECT_TRUE(Rec().draws.empty());
    GLRender::RenderObjectsVTCQuad(static_cast<unsigned>(quads), 4);
    // Three indices starting at the third offset end exactly at the sixth, the last that fits. The
    // recorded offset is in bytes: 3 * 2 = 6.
    GLRender::DrawElements(3, 3, 3, static_cast<unsigned>(indices));
    ASSERT_EQ(Rec().draws.size(), 2u);
    EXPECT_EQ(Rec().draws[1], "DrawElements " + std::to_string(GL_TRIANGLES) + " 3 6");
    EXPECT_EQ(Rec().boundElement, 2u);  // the index pool's buffer (the second made)
}

// Keeps the attribute name and the address in call order, so the test checks the sequence as well
// as the values.
std::vector<std::pair<std::string, uintptr_t>>& Pointers() {
    static std::vector<std::pair<std::string, uintptr_t>> pointers;
    return pointers;
}

// A mesh's interleaved attributes point into its model's pool at the base
// plus each attribute's offset: the address in system memory, the offset
// with the pool's buffer bound.
TEST_F(ImmediateTest, InterleavedMeshAttributesPointIntoThePool) {
    Pointers().clear();
    g_OzmGlData.VertexPointer = [](int, unsigned, int stride, const void* p) {
        Pointers().push_back({"vertex/" + std::to_string(stride), reinterpret_cast<uintptr_t>(p)});
    };
    g_OzmGlData.NormalPointer = [](unsigned, int, const void* p) {
        Pointers().push_back({"normal", reinterpret_cast<uintptr_t>(p)});
    };
    g_OzmGlData.ColorPointer = [](int, unsigned, int, const void* p) {
        Pointers().push_back({"colour", reinterpret_cast<uintptr_t>(p)});
    };
    g_OzmGlData.TexCoordPointer = [](int, unsigned, int, const void* p) {
        Pointers().push_back({"texcoord", reinterpret_cast<uintptr_t>(p)});
    };
    MdlNodeTriMesh mesh;
    mesh.m_nVertexStride = 44;
    mesh.m_nOffsetPosition = 0;
    mesh.m_nOffsetNormal = 12;
    mesh.m_nOffsetColor = 24;
    mesh.m_nOffsetTexCoords[0] = 28;
    // The flags ask for the second texture coordinate set only, so the expected address uses this
    // offset of 36 and not the 28 of the first set.
    mesh.m_nOffsetTexCoords[1] = 36;
    const int flags = MdlNodeTriMesh::kVertexPosition | MdlNodeTriMesh::kVertexNormal | MdlNodeTriMesh::kVertexColor |
                      MdlNodeTriMesh::kVertexTexCoord1;
    for (int buffers = 0; buffers < 2; ++buffers) {
        if (buffers)
            UseBufferObjects();
        else
            GLRender::InitializeSystemPoolManager();
        int pool = -1;
        GLRender::RequestPool(0, 440, 2, 0, &pool);
        // A bound buffer turns the pointer argument into an offset, so its start is 0. In system
        // memory the pool's own address is the start.
        const uintptr_t start = buffers ? 0 : GLRender::GetPoolManager()->GetPool(static_cast<unsigned>(pool));
        Pointers().clear();
        // The base of 88 bytes is two vertices of 44. Position lands at 88, normal at 88 + 12 =
        // 100, colour at 88 + 24 = 112 and texture coordinates at 88 + 36 = 124.
        GLRender::SetInterleavedBuffer(0, flags, static_cast<unsigned>(pool), 0, &mesh, 88);
        const std::vector<std::pair<std::string, uintptr_t>> expected = {
            {"vertex/44", start + 88}, {"normal", start + 100}, {"colour", start + 112}, {"texcoord", start + 124}};
        EXPECT_EQ(Pointers(), expected) << buffers;
        if (buffers) {
            EXPECT_NE(Rec().boundArray, 0u);
        }
        // Clears the back end so that the second round can set up the other kind of pool.
        ResetBackEnd();
    }
}

// The first argument is the number of points, three floats each, and the result is the slot taken.
// Two slots exist after the first call; the third call finds both in use and doubles the table to
// 4, keeping the old entries. A negative count gets -1.
TEST_F(ImmediateTest, ImpostersTakeTheFirstFreeSlotAndDouble) {
    float points[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(GLRender::SetUpImposters(2, points), 0);
    EXPECT_EQ(GLRender::cm_nImposterCapacity, 2);
    EXPECT_EQ(GLRender::SetUpImposters(1, points), 1);
    EXPECT_EQ(GLRender::SetUpImposters(2, points), 2);  // the third grows the table
    EXPECT_EQ(GLRender::cm_nImposterCapacity, 4);
    // This reference points into the table, so it is taken after the last growth; a later one
    // could leave it dangling.
    const GLRender::Imposter& third = GLRender::cm_pImposters[2];
    EXPECT_TRUE(third.inUse);
    EXPECT_EQ(third.count, 2);
    EXPECT_EQ(third.points[5], 6.0f);
    EXPECT_NE(third.texture, 0u);
    EXPECT_NE(third.texture, GLRender::cm_pImposters[0].texture);
    EXPECT_EQ(GLRender::cm_pImposters[0].points[0], 1.0f);  // copied over
    EXPECT_FALSE(GLRender::cm_pImposters[3].inUse);
    EXPECT_EQ(GLRender::SetUpImposters(-1, points), -1);
}

}  // namespace

namespace {

TEST_F(ImmediateTest, TheDebugBoxOutlineDrawsBothFacesAndTheUprightEdgesUnlit) {
    // Static, so that the lambda can use it without a capture. It survives the test, hence the
    // clear.
    static std::vector<std::array<float, 3>> points;
    points.clear();
    // Replaces the fixture's entry, so vertices go into this list and the call log holds only
    // state changes and Begin/End pairs.
    g_OzmGlData.Vertex3fv = [](const float* p) { points.push_back({p[0], p[1], p[2]}); };
    GLRender::DrawAxisAlignedFrame(Vector(-1, -2, -3), Vector(4, 5, 6), Vector(1, 0, 0));
    const std::vector<std::string> expected = {
        "Disable " + std::to_string(GL_TEXTURE_2D), "Disable " + std::to_string(GL_LIGHTING),
        "Begin " + std::to_string(GL_LINE_LOOP),    "End",
        "Begin " + std::to_string(GL_LINE_LOOP),    "End",
        "Begin " + std::to_string(GL_LINES),        "End",
        "Enable " + std::to_string(GL_LIGHTING),    "Enable " + std::to_string(GL_TEXTURE_2D)};
    EXPECT_EQ(GLImmediateCalls(), expected);
    // Four corners for each face and two ends for each of the four upright edges: 4 + 4 + 8 = 16.
    // Points 10 and 11 are thus the second upright, running from z = -3 to z = 6.
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(points[1], (std::array<float, 3>{-1, 5, -3})) << "the low face runs (min.x, max.y) second";
    EXPECT_EQ(points[5], (std::array<float, 3>{4, -2, 6})) << "the high face runs (max.x, min.y) second";
    EXPECT_EQ(points[10], (std::array<float, 3>{4, -2, -3}));
    EXPECT_EQ(points[11], (std::array<float, 3>{4, -2, 6}));
}

}  // namespace
