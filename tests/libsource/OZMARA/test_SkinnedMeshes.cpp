// Skinned meshes without GL: the set-up of a keyword-read skin (welding,
// rest transforms, bone names, palette slots), the check that refuses
// skin data the blend cannot use, the bone lookups, and the CPU blend into
// the shared pools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GLRender.h"
#include "Gob.h"
#include "KeywordModelFixture.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "OzmSkin.h"
#include "Part.h"
#include "SceneModelBuilder.h"
#include "VertexPrimitive.h"

namespace {

using keywordtest::KeywordModelTest;

// A quad over two bones: vertex 0 follows b1, vertex 1 both halves, vertex
// 2 follows b2 and vertex 3 a bone no part is named after.
const char* const kQuad =
    "verts 4\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\n"
    "tverts 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
    "faces 2\n0 1 2 1 0 1 2 0\n0 2 3 1 0 2 3 0\n";

std::string SkinText(const std::string& weights = "b1 1\nb1 0.5 b2 0.5\nb2 1\nnothing 1\n",
                     const std::string& bones = "", const std::string& geometry = kQuad) {
    std::string text =
        "node dummy root\nparent NULL\nendnode\n"
        "node dummy b1\nparent root\nposition 1 0 0\nendnode\n"
        "node dummy b2\nparent root\nposition -1 0 0\nendnode\n" +
        bones + "node skin body\nparent root\n" + geometry;
    int lines = 0;
    for (char c : weights)
        lines += c == '\n';
    return text + "weights " + std::to_string(lines) + "\n" + weights + "endnode\n";
}

class SkinnedMeshTest : public KeywordModelTest {
protected:
    void TearDown() override {
        delete m_pGob;
        OzmSkinReleasePools();
        KeywordModelTest::TearDown();
    }

    // The object of a model read from text; the skin part and its node.
    void Make(const std::string& text) {
        Model* model = Read(text, "skinmodel");
        Keep(model);
        m_pGob = NewCOzmObject("skinmodel", nullptr, nullptr, nullptr);
        ASSERT_NE(m_pGob, nullptr);
        Part* body = FindPart(m_pGob->m_pRootPart, "body");
        ASSERT_NE(body, nullptr);
        m_pSkin = body->AsPartSkin();
        ASSERT_NE(m_pSkin, nullptr);
        m_pNode = m_pSkin->m_pNode->AsMdlNodeSkin();
    }

    Part* Bone(const char* name) { return FindPart(m_pGob->m_pRootPart, name); }

    // The CPU draw, and the blended positions and normals it left.
    void Blend(bool shell, std::vector<Vector>& positions, std::vector<Vector>& normals) {
        RenderSkinned(m_pSkin->m_pPrimitive->AsVertexPrimitiveSkinned(), shell);
        const int count = m_pNode->m_nVertexCount;
        auto* p =
            static_cast<float*>(GLRender::LockPool(SkinPositionPool(), 0, count * 12, GLRender::kLockRead));
        ASSERT_NE(p, nullptr);
        positions.clear();
        for (int i = 0; i < count; ++i)
            positions.emplace_back(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        GLRender::UnlockPool(SkinPositionPool());
        auto* n =
            static_cast<float*>(GLRender::LockPool(SkinNormalPool(), 0, count * 12, GLRender::kLockRead));
        ASSERT_NE(n, nullptr);
        normals.clear();
        for (int i = 0; i < count; ++i)
            normals.emplace_back(n[3 * i], n[3 * i + 1], n[3 * i + 2]);
        GLRender::UnlockPool(SkinNormalPool());
    }

    // Vertex v's four weights and slots as the block holds them.
    void Influences(int v, float* weights, float* slots) {
        Model* model = m_pNode->m_pOwner->AsModel();
        auto* block = static_cast<unsigned char*>(
            GLRender::LockPool(model->m_nVertexPool,
                               static_cast<int>(m_pNode->m_nVertexDataOffset) + v * m_pNode->m_nVertexStride,
                               m_pNode->m_nVertexStride, GLRender::kLockRead));
        ASSERT_NE(block, nullptr);
        std::memcpy(weights, block + m_pNode->m_nOffsetBoneWeights, 16);
        std::memcpy(slots, block + m_pNode->m_nOffsetBoneIndices, 16);
        GLRender::UnlockPool(model->m_nVertexPool);
    }

    Gob* m_pGob = nullptr;
    PartSkin* m_pSkin = nullptr;
    MdlNodeSkin* m_pNode = nullptr;
};

void SkinnedExpectNear(const Vector& a, const Vector& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(SkinnedMeshTest, AKeywordSkinIsWeldedWeightedAndGivenSlotsInFirstUseOrder) {
    Make(SkinText());
    ASSERT_EQ(m_pNode->m_nVertexCount, 4);
    EXPECT_TRUE(SkinUsable(m_pNode));
    EXPECT_EQ(m_pNode->m_nVertexStride, 24 + 8 + 32);
    EXPECT_EQ(m_pNode->m_nOffsetBoneIndices, m_pNode->m_nOffsetBoneWeights + 16);
    EXPECT_EQ(m_pNode->m_pWeights.count, 0) << "the weights list is freed";
    // Parts: root, b1, b2, body. Rest transforms invert each part's place
    // relative to the skin part.
    ASSERT_EQ(m_pNode->m_pInverseTranslations.count, 4);
    SkinnedExpectNear(m_pNode->m_pInverseTranslations[1], Vector(-1, 0, 0), "b1");
    SkinnedExpectNear(m_pNode->m_pInverseTranslations[2], Vector(1, 0, 0), "b2");
    ASSERT_EQ(m_pNode->m_pBoneMap.count, 4);
    EXPECT_EQ(m_pNode->m_pBoneMap[0], -1.0f);
    EXPECT_EQ(m_pNode->m_pBoneMap[1], 0.0f);
    EXPECT_EQ(m_pNode->m_pBoneMap[2], 1.0f);
    EXPECT_EQ(m_pNode->m_pBoneMap[3], -1.0f);
    EXPECT_EQ(m_pNode->m_nBoneNodeNumbers[0], 1);
    EXPECT_EQ(m_pNode->m_nBoneNodeNumbers[1], 2);
    EXPECT_EQ(m_pNode->m_pBoneConstantIndices.count, 4);
    struct Expected {
        int vertex;
        float weights[4];
        float slots[4];
    };
    // The bone that names no part is dropped; unused influences read slot 0;
    // the closing vertex is (1, 0, 0, 0) on slot 0.
    const Expected cases[] = {{0, {1, 0, 0, 0}, {0, 0, 0, 0}},
                              {1, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                              {2, {1, 0, 0, 0}, {1, 0, 0, 0}},
                              {3, {0, 0, 0, 0}, {0, 0, 0, 0}},
                              {4, {1, 0, 0, 0}, {0, 0, 0, 0}}};
    for (const Expected& c : cases) {
        float weights[4], slots[4];
        Influences(c.vertex, weights, slots);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(weights[k], c.weights[k]) << c.vertex << " " << k;
            EXPECT_EQ(slots[k], c.slots[k]) << c.vertex << " " << k;
        }
    }
}

TEST_F(SkinnedMeshTest, TheCpuBlendFollowsTheBones) {
    Make(SkinText());
    std::vector<Vector> p, n;
    // At rest every bound vertex stays; the unbound one sits at the origin.
    Blend(false, p, n);
    SkinnedExpectNear(p[0], Vector(-1, -1, 0), "rest 0");
    SkinnedExpectNear(p[1], Vector(1, -1, 0), "rest 1");
    SkinnedExpectNear(p[2], Vector(1, 1, 0), "rest 2");
    SkinnedExpectNear(p[3], Vector(0, 0, 0), "all weights 0");
    SkinnedExpectNear(n[3], Vector(0, 0, 0), "all weights 0");

    // b1 lifted by 1, b2 turned a quarter about z.
    Bone("b1")->m_vPosition = Vector(1, 0, 1);
    Bone("b2")->m_qOrientation = Quaternion(Vector(0, 0, 1), 1.5707964f);
    Blend(false, p, n);
    SkinnedExpectNear(p[0], Vector(-1, -1, 1), "b1 lifted");
    // Half of (1, -1, 1) by b1 and half of (0, 2, 0) by b2.
    SkinnedExpectNear(p[1], Vector(0.5f, 0.5f, 0.5f), "half each");
    SkinnedExpectNear(p[2], Vector(-2, 2, 0), "b2 turned");
    SkinnedExpectNear(n[2], Vector(0, 0, 1), "the normal turns with the bone");

    // An orientation of w -1 is skipped as the identity, with the same result.
    Bone("b2")->m_qOrientation = Quaternion(-1, 0, 0, 0);
    Blend(false, p, n);
    SkinnedExpectNear(p[2], Vector(1, 1, 0), "w -1");

    // The shell pushes along the blended normal; a negative value pulls in.
    for (float out : {0.25f, -0.5f}) {
        m_pGob->m_fBumpedOutValue = out;
        Blend(true, p, n);
        SkinnedExpectNear(p[0], Vector(-1, -1, 1 + out), "shell");
        SkinnedExpectNear(p[3], Vector(0, 0, 0), "no normal, no push");
    }
}

TEST_F(SkinnedMeshTest, MoreThanSixteenBonesAreRefusedAndNotDrawn) {
    // Two quads; the first five vertices reach 17 bones between them.
    std::string bones, weights;
    for (int i = 0; i < 17; ++i)
        bones += "node dummy x" + std::to_string(i) + "\nparent root\nendnode\n";
    for (int v = 0; v < 8; ++v) {
        for (int k = 0; k < 4 && 4 * v + k < 17; ++k)
            weights += "x" + std::to_string(4 * v + k) + " 0.25 ";
        weights += v < 5 ? "\n" : "x0 1\n";
    }
    const std::string geometry =
        "verts 8\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
        "faces 4\n0 1 2 1 0 0 0 0\n0 2 3 1 0 0 0 0\n4 5 6 1 0 0 0 0\n4 6 7 1 0 0 0 0\n"
        "tverts 1\n0 0 0\n";
    testing::internal::CaptureStderr();
    Make(SkinText(weights, bones, geometry));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("more than 16 bones"), std::string::npos) << log;
    EXPECT_FALSE(SkinUsable(m_pNode));
    m_pSkin->Draw(false);
    EXPECT_EQ(SkinPositionPool(), -1) << "a refused skin never blends";
}

TEST_F(SkinnedMeshTest, BonesAreFoundByNameInPartOrder) {
    Make(SkinText());
    Part* root = m_pGob->m_pRootPart;
    const std::pair<const char*, int> cases[] = {{"ROOT", 0}, {"root", 0}, {"b1", 1},
                                                 {"B2", 2},   {"body", 3}, {"nothing", -1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(FindPartIndexDFS(root, name), index) << name;
    List<Part*> parts;
    MakeInlinePartList(root, parts);
    ASSERT_EQ(parts.count, 4);
    EXPECT_EQ(parts[2], Bone("b2"));
    root->m_vPosition = Vector(0, 0, 5);
    List<Vector> positions;
    List<Quaternion> orientations;
    GatherBones(root, positions, orientations, Vector(1, 0, 0), Quaternion(Vector(0, 0, 1), 1.5707964f));
    ASSERT_EQ(positions.count, 4);
    SkinnedExpectNear(positions[0], Vector(1, 0, 5), "root");
    SkinnedExpectNear(positions[1], Vector(1, 1, 5), "b1 turned with its parent");
}

// A skin node built the way a binary model delivers it: three vertices of
// 44 bytes (position, normal, weights, slots) in the model's pool.
class SkinCheckTest : public ::testing::Test {
public:
    void SetUp() override {
        scenetest::ModelBuilder b("skincheck");
        m_pModel = b.m_pModel;
        m_pNode = b.Add(new MdlNodeSkin, "skin");
        GLRender::ResizePool(m_pModel->m_nVertexPool, 3 * 44);
        m_pModel->m_nVertexDataSize = 3 * 44;
        m_pNode->m_nVertexCount = 3;
        m_pNode->m_nVertexStride = 44;
        m_pNode->m_nOffsetPosition = 0;
        m_pNode->m_nOffsetNormal = 12;
        m_pNode->m_nOffsetBoneWeights = 12;
        m_pNode->m_nOffsetBoneIndices = 28;
        for (int i = 0; i < 3; ++i) {
            m_pNode->m_pInverseTranslations.Add(Vector());
            m_pNode->m_pInverseRotations.Add(Quaternion());
        }
        m_pNode->m_pBoneMap.Add(-1.0f);
        m_pNode->m_pBoneMap.Add(0.0f);
        m_pNode->m_pBoneMap.Add(1.0f);
        m_pNode->m_nBoneNodeNumbers[0] = 1;
        m_pNode->m_nBoneNodeNumbers[1] = 2;
        for (int v = 0; v < 3; ++v)
            SetInfluences(v, {1, 0, 0, 0}, {0, 0, 0, 0});
    }
    void TearDown() override { scenetest::FreeModel(m_pModel); }

    void SetInfluences(int v, std::vector<float> weights, std::vector<float> slots) {
        auto* at = static_cast<unsigned char*>(
            GLRender::LockPool(m_pModel->m_nVertexPool, 44 * v, 44, GLRender::kLockWrite));
        std::memcpy(at + 12, weights.data(), 16);
        std::memcpy(at + 28, slots.data(), 16);
        GLRender::UnlockPool(m_pModel->m_nVertexPool);
    }
    float Slot(int v, int k) {
        auto* at = static_cast<unsigned char*>(
            GLRender::LockPool(m_pModel->m_nVertexPool, 44 * v, 44, GLRender::kLockRead));
        float slot = 0.0f;
        std::memcpy(&slot, at + 28 + 4 * k, 4);
        GLRender::UnlockPool(m_pModel->m_nVertexPool);
        return slot;
    }

    Model* m_pModel = nullptr;
    MdlNodeSkin* m_pNode = nullptr;
};

TEST_F(SkinCheckTest, SkinDataTheBlendCannotUseIsRefusedOnce) {
    struct Case {
        const char* what;
        void (*spoil)(SkinCheckTest&);
        bool usable;
    };
    const Case cases[] = {
        {"sound data", [](SkinCheckTest&) {}, true},
        {"a weight-0 slot out of range is set to 0",
         [](SkinCheckTest& t) {
             t.SetInfluences(1, {1, 0, 0, 0}, {1, -1, 99, 0.5f});
         },
         true},
        {"a fractional slot",
         [](SkinCheckTest& t) {
             t.SetInfluences(1, {1, 0, 0, 0}, {0.5f, 0, 0, 0});
         },
         false},
        {"a slot beyond the table",
         [](SkinCheckTest& t) {
             t.SetInfluences(2, {0, 1, 0, 0}, {0, 16, 0, 0});
         },
         false},
        {"a negative slot",
         [](SkinCheckTest& t) {
             t.SetInfluences(0, {0.5f, 0, 0, 0}, {-1, 0, 0, 0});
         },
         false},
        {"a slot whose part is unset",
         [](SkinCheckTest& t) {
             t.SetInfluences(0, {1, 0, 0, 0}, {2, 0, 0, 0});
         },
         false},
        {"a slot naming a part beyond the tree",
         [](SkinCheckTest& t) { t.m_pNode->m_nBoneNodeNumbers[0] = 7; }, false},
        {"a map that disagrees with the table", [](SkinCheckTest& t) { t.m_pNode->m_pBoneMap[1] = 3.0f; },
         false},
        {"a map entry outside the palette", [](SkinCheckTest& t) { t.m_pNode->m_pBoneMap[0] = 17.0f; },
         false},
        {"too few rest transforms", [](SkinCheckTest& t) { t.m_pNode->m_pInverseRotations.count = 2; },
         false},
        {"a block beyond the pool", [](SkinCheckTest& t) { t.m_pNode->m_nVertexDataOffset = 44; }, false},
        {"weights outside the vertex", [](SkinCheckTest& t) { t.m_pNode->m_nOffsetBoneIndices = 30; }, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.spoil(*this);
        testing::internal::CaptureStderr();
        EXPECT_EQ(SkinCheck(m_pNode, 3), c.usable) << c.what;
        EXPECT_EQ(SkinCheck(m_pNode, 3), c.usable) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(SkinUsable(m_pNode), c.usable) << c.what;
        // Refused once, reported once.
        EXPECT_EQ(log.empty(), c.usable) << c.what << ": " << log;
        EXPECT_EQ(log.find("not drawn"), log.rfind("not drawn")) << c.what;
    }
    // The repaired weight-0 slots read inside the palette.
    TearDown();
    SetUp();
    SetInfluences(1, {1, 0, 0, 0}, {1, -1, 99, 0.5f});
    ASSERT_TRUE(SkinCheck(m_pNode, 3));
    EXPECT_EQ(Slot(1, 0), 1.0f);
    EXPECT_EQ(Slot(1, 1), 0.0f);
    EXPECT_EQ(Slot(1, 2), 0.0f);
    EXPECT_EQ(Slot(1, 3), 0.0f);
}

}  // namespace
