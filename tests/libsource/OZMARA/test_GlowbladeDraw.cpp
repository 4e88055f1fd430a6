// The energy blade's draw over recording GL tables: the still blade's two
// end pieces, the trails of a moving blade with their limits and closing
// strips, and the state the draw leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MdlNodeMeshKinds.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "Part.h"
#include "SceneModelBuilder.h"

#include <GL/gl.h>

namespace {

// One quad strip as the draw sent it. vertices and texCoords grow together, so the same index in
// both names the same vertex, while normals is only a count: the normals' values are not kept.
struct Strip {
    std::vector<Vector> vertices;
    std::vector<std::pair<float, float>> texCoords;
    int normals = 0;
};

// texCoord mirrors GL's current texture coordinate: TexCoord2f sets it, and each Vertex3f then
// copies it into the open strip.
struct BladeLog {
    std::vector<Strip> strips;
    std::vector<std::string> state;
    std::pair<float, float> texCoord;
};

// The recorders are lambdas without captures, so they cannot reach the fixture and write to this
// one static log instead. SetUp empties it, and the tests that draw several times empty it again
// before each draw.
BladeLog& Log() {
    static BladeLog log;
    return log;
}

std::string Call(const char* what, unsigned value) {
    return std::string(what) + " " + std::to_string(value);
}

class GlowbladeDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log() = BladeLog{};
        // The order here must match the std::tie in TearDown, which puts the six tables back. Each
        // table is then reset to its default value before the recorders go in.
        m_Saved = {g_OzmGl, g_OzmGlData, g_OzmGlMesh, g_OzmGlBackEnd, g_OzmGlAssets, g_OzmGlScene};
        g_OzmGl = OzmGlApi{};
        g_OzmGlData = OzmGlDataApi{};
        g_OzmGlMesh = OzmGlMeshApi{};
        g_OzmGlBackEnd = OzmGlBackEndApi{};
        g_OzmGlAssets = OzmGlAssetsApi{};
        g_OzmGlScene = OzmGlSceneApi{};
        // Begin has to open the strip before the first Vertex3f or Normal3f arrives, because both
        // write to strips.back() and that needs a strip to exist.
        g_OzmGl.Begin = [](unsigned mode) {
            EXPECT_EQ(mode, static_cast<unsigned>(GL_QUAD_STRIP));
            Log().strips.emplace_back();
        };
        g_OzmGl.End = [] {};
        g_OzmGl.Vertex3f = [](float x, float y, float z) {
            Log().strips.back().vertices.emplace_back(x, y, z);
            Log().strips.back().texCoords.push_back(Log().texCoord);
        };
        g_OzmGlData.TexCoord2f = [](float s, float t) { Log().texCoord = {s, t}; };
        g_OzmGlMesh.Normal3f = [](float, float, float) { ++Log().strips.back().normals; };
        g_OzmGl.Enable = [](unsigned cap) { Log().state.push_back(Call("enable", cap)); };
        g_OzmGl.Disable = [](unsigned cap) { Log().state.push_back(Call("disable", cap)); };
        // Both factors go into one number, the source in the high half and the destination in the
        // low half. GL_SRC_ALPHA (770) with GL_ONE_MINUS_SRC_ALPHA (771) logs as "blend 50463491".
        // PolygonMode packs its face and mode the same way.
        g_OzmGl.BlendFunc = [](unsigned s, unsigned d) { Log().state.push_back(Call("blend", s << 16 | d)); };
        g_OzmGlAssets.DepthMask = [](unsigned char on) { Log().state.push_back(Call("depthmask", on)); };
        g_OzmGlScene.StencilMask = [](unsigned mask) { Log().state.push_back(Call("stencilmask", mask)); };
        g_OzmGlBackEnd.PolygonMode = [](unsigned face, unsigned mode) {
            Log().state.push_back(Call("polygon", face << 16 | mode));
        };

        scenetest::ModelBuilder b("bladetest");
        m_pModel = b.m_pModel;
        m_pNode = b.Add(new MdlNodeGlowblade, "blade");
        // Two halves of 88: piece A starts at vertex 0 and piece B at vertex 88. The () zeroes the
        // arrays, so the vertices that SetVertex does not touch stay at the origin.
        const int count = 176;
        m_pNode->m_nVertexCount = count;
        m_pNode->m_pBladePositions = new float[3 * count]();
        m_pNode->m_pBladeNormals = new float[3 * count]();
        m_pNode->m_pBladeTexCoords = new float[2 * count]();
        // Piece A: four points at z 0 and four at z 1 (the blade vector d is
        // (0, 0, 1)); piece B the same shape 0.5 along x.
        for (int i = 0; i < 8; ++i) {
            SetVertex(i, Vector(0.1f * static_cast<float>(i % 4), 0.0f, i < 4 ? 0.0f : 1.0f));
            SetVertex(88 + i, Vector(0.5f + 0.1f * static_cast<float>(i % 4), 0.0f, i < 4 ? 0.0f : 1.0f));
        }
        m_pPart = new PartGlowblade(m_pNode);
    }
    void TearDown() override {
        // The part was built from a node of this model, so it goes before the model does.
        delete m_pPart;
        scenetest::FreeModel(m_pModel);
        std::tie(g_OzmGl, g_OzmGlData, g_OzmGlMesh, g_OzmGlBackEnd, g_OzmGlAssets, g_OzmGlScene) = m_Saved;
    }

    void SetVertex(int i, const Vector& p) {
        m_pNode->m_pBladePositions[3 * i] = p.x;
        m_pNode->m_pBladePositions[3 * i + 1] = p.y;
        m_pNode->m_pBladePositions[3 * i + 2] = p.z;
        // The s coordinate is the vertex's own index. A recorded texCoords entry therefore tells
        // which mesh vertex a drawn corner came from, even when its position has been moved.
        m_pNode->m_pBladeTexCoords[2 * i] = static_cast<float>(i);
        m_pNode->m_pBladeNormals[3 * i + 2] = 1.0f;
    }
    Vector Position(int i) const {
        const float* p = m_pNode->m_pBladePositions + 3 * i;
        return Vector(p[0], p[1], p[2]);
    }

    // The history, newest first: (age, position) with the identity
    // orientation.
    void SetHistory(const std::vector<std::pair<float, Vector>>& samples) {
        // The ring is stored oldest first, the reverse of the list given here: of two samples, the
        // first (newest) goes to slot 1 and the second to slot 0. The head is then the slot after
        // the newest and wraps to 0 when the count reaches kSegments.
        const int count = static_cast<int>(samples.size());
        for (int i = 0; i < count; ++i) {
            PartGlowblade::Segment& s = m_pPart->m_Segments[count - 1 - i];
            s.m_fAge = samples[static_cast<size_t>(i)].first;
            s.m_vPosition = samples[static_cast<size_t>(i)].second;
            s.m_qOrientation = Quaternion();
        }
        m_pPart->m_nHead = static_cast<uint16_t>(count % PartGlowblade::kSegments);
        m_pPart->m_nTail = 0;
        m_pPart->m_nCount = static_cast<uint16_t>(count);
    }

    std::tuple<OzmGlApi, OzmGlDataApi, OzmGlMeshApi, OzmGlBackEndApi, OzmGlAssetsApi, OzmGlSceneApi> m_Saved;
    Model* m_pModel = nullptr;
    MdlNodeGlowblade* m_pNode = nullptr;
    PartGlowblade* m_pPart = nullptr;
};

void GlowbladeDrawExpectNear(const Vector& a, const Vector& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(GlowbladeDrawTest, AStillBladeDrawsItsTwoEndPiecesWithNormals) {
    // An empty history and a single sample must look alike: one sample gives no motion to trail.
    // The sample sits at (5, 5, 5) to show that its position does not shift the vertices.
    for (int samples : {0, 1}) {
        Log() = BladeLog{};
        SetHistory(samples == 0 ? std::vector<std::pair<float, Vector>>{}
                                : std::vector<std::pair<float, Vector>>{{0.0f, Vector(5, 5, 5)}});
        m_pPart->Draw(false);
        ASSERT_EQ(Log().strips.size(), 2u) << samples;
        for (const Strip& strip : Log().strips) {
            EXPECT_EQ(strip.vertices.size(), 8u);
            EXPECT_EQ(strip.normals, 8);
        }
        // Piece A in pairs (i, i + 4); piece B in pairs (92 + i, 88 + i); in
        // node space.
        for (int i = 0; i < 4; ++i) {
            GlowbladeDrawExpectNear(Log().strips[0].vertices[2 * i], Position(i), "piece A");
            GlowbladeDrawExpectNear(Log().strips[0].vertices[2 * i + 1], Position(i + 4), "piece A");
            GlowbladeDrawExpectNear(Log().strips[1].vertices[2 * i], Position(92 + i), "piece B");
            // The second vertex of each pair is identified by its index in the s coordinate
            // instead of its position.
            EXPECT_EQ(Log().strips[1].texCoords[2 * i + 1].first, static_cast<float>(88 + i));
        }
    }
}

TEST_F(GlowbladeDrawTest, SamplesCloserThanOneIntervalDrawOnlyTheClosingStrips) {
    // The part sits where the newest sample is, so local space is node space.
    SetHistory({{0.0f, Vector(0, 0, 0)}, {0.0005f, Vector(0.3f, 0, 0)}});
    m_pPart->Draw(false);
    ASSERT_EQ(Log().strips.size(), 2u);
    const Vector d(0, 0, 1);
    // For k = 1 the back strip runs from (0.6, 0, 1) to (0.6, 0, 0) and the front strip from (0.1,
    // 0, 0) to (0.1, 0, -1). The far corners carry the texture coordinates of vertices 93 and 5,
    // so the trail borrows the end pieces' texturing.
    for (int k = 0; k < 4; ++k) {
        const Strip& back = Log().strips[0];
        GlowbladeDrawExpectNear(back.vertices[2 * k], Position(88 + k) + d, "back ring is d");
        GlowbladeDrawExpectNear(back.vertices[2 * k + 1], Position(88 + k), "back");
        EXPECT_EQ(back.texCoords[2 * k].first, static_cast<float>(92 + k));
        const Strip& front = Log().strips[1];
        GlowbladeDrawExpectNear(front.vertices[2 * k], Position(k), "front");
        GlowbladeDrawExpectNear(front.vertices[2 * k + 1], Position(k) - d, "front ring is -d");
        EXPECT_EQ(front.texCoords[2 * k + 1].first, static_cast<float>(4 + k));
        // Unlike the still blade, the trail path sends no normals.
        EXPECT_EQ(back.normals + front.normals, 0);
    }
}

TEST_F(GlowbladeDrawTest, AFastSwingDrawsAtMostElevenStepsEachWayAndRescalesTheRing) {
    // Two samples 0.012 s apart, far apart in x: twelve steps would fit,
    // the trail's age budget allows eleven.
    SetHistory({{0.0f, Vector(0, 0, 0)}, {0.012f, Vector(-2.0f, 0, 0)}, {0.024f, Vector(-4.0f, 0, 0)}});
    m_pPart->Draw(false);
    const size_t strips = Log().strips.size();
    // The order of the 24 strips matters to the indices below: 0 to 10 are the steps behind, 11
    // closes them, 12 to 22 are the steps in front and 23 closes those.
    ASSERT_EQ(strips, 2u * 11u + 2u);
    // Behind: the first step's ring vertex of corner 0 lies at x -2/12
    // beyond vertex 88; its length (above half the blade) is brought to
    // the blade's length 1.
    const Vector first = Log().strips[0].vertices[0];
    // Vertex 88 has x 0.5 and the blade moves 2 units in twelve steps, so the first step lands at
    // about 0.5 - 0.1667 = 0.3333.
    EXPECT_NEAR(first.x, Position(88).x - 2.0f / 12.0f, 1e-4f);
    const Strip& closing = Log().strips[11];
    const Vector& last = Log().strips[10].vertices[0];
    // The last step's corner, taken as a vector from the origin and scaled to length 1, is the
    // edge that the closing strip must span.
    const Vector ring = last * (1.0f / magnitude(last));
    GlowbladeDrawExpectNear(closing.vertices[0] - closing.vertices[1], ring,
                            "back ring stretched to the blade length");
    // In front the motion is mirrored: the steps move towards +x.
    EXPECT_GT(Log().strips[12].vertices[0].x, Position(0).x);
    const Strip& front = Log().strips[23];
    const Vector frontRing = front.vertices[1] - front.vertices[0];
    EXPECT_NEAR(magnitude(frontRing), 1.0f, 1e-4f);
    EXPECT_LT(dot(frontRing, Log().strips[22].vertices[0]), 0.0f) << "the front ring points back along -p";
}

TEST_F(GlowbladeDrawTest, OutOfOrderAgesDrawOnlyTheClosingStrips) {
    // The age falls from 0.01 to 0 between the two samples, so the interval is negative and must
    // give no steps instead of a bad step count.
    SetHistory({{0.01f, Vector(0, 0, 0)}, {0.0f, Vector(1.0f, 0, 0)}});
    m_pPart->Draw(false);
    EXPECT_EQ(Log().strips.size(), 2u);
}

TEST_F(GlowbladeDrawTest, TheDrawLeavesCullingLightingWritesAndBlendingOn) {
    // One sample takes the still path and two samples the trail path; both must begin and end with
    // the same state calls.
    for (int samples : {1, 2}) {
        Log() = BladeLog{};
        SetHistory(samples == 1
                       ? std::vector<std::pair<float, Vector>>{{0.0f, Vector()}}
                       : std::vector<std::pair<float, Vector>>{{0.0f, Vector()}, {0.004f, Vector(1, 0, 0)}});
        m_pPart->Draw(false);
        const std::vector<std::string>& s = Log().state;
        // Two leading calls plus six closing ones: with at least eight entries the two checked
        // ranges cannot overlap, and end() - 6 stays inside the vector.
        ASSERT_GE(s.size(), 8u);
        EXPECT_EQ(s[0], Call("disable", GL_CULL_FACE));
        EXPECT_EQ(s[1], Call("disable", GL_LIGHTING));
        // The vectors are compared whole, so the order of the last six calls is part of the check.
        // What happens between the first two calls and these is left open.
        const std::vector<std::string> tail(s.end() - 6, s.end());
        EXPECT_EQ(tail, (std::vector<std::string>{Call("polygon", GL_FRONT_AND_BACK << 16 | GL_FILL),
                                                  Call("blend", GL_SRC_ALPHA << 16 | GL_ONE_MINUS_SRC_ALPHA),
                                                  Call("enable", GL_LIGHTING), Call("enable", GL_CULL_FACE),
                                                  Call("depthmask", GL_TRUE), Call("stencilmask", 0xFF)}));
    }
}

}  // namespace
