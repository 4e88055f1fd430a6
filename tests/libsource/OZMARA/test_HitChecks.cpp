// Segment hit checks against scene objects, and their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CHitInfo.h"
#include "GLRender.h"
#include "Gob.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "SceneModelBuilder.h"
#include "VertexPrimitive.h"

using scenetest::Format;
using scenetest::ModelBuilder;

namespace {

// A root dummy holding meshes of the given kinds, built by the callback.
template <typename Build>
Gob* MakeObject(const char* model, Build build) {
    // The object is made from the model by name while the builder is still alive, since the return
    // value is worked out before locals are destroyed. Callbacks may keep node pointers, which
    // some tests use after this returns.
    ModelBuilder b(model);
    MdlNode* root = b.Dummy("root");
    build(b, root);
    return NewCOzmObject(model, nullptr, nullptr, nullptr);
}

// Puts the answer into one string: part name, hit point and normal, or "miss". The info record
// must not be null, because a hit reads the part name and normal from it.
std::string HitText(Gob* gob, const Vector& start, const Vector& end, CHitInfo* info) {
    // A starting point far from the test shapes makes a hit that never wrote its point show up in
    // the text.
    Vector hit(99, 99, 99);
    COzmObject* answer = gob->HitCheck(start, end, &hit, info);
    if (answer == nullptr)
        return "miss";
    return std::string(info->m_pHitPartName != nullptr ? info->m_pHitPartName : "?") + " " + Format(hit) + " n" +
           Format(info->m_vHitNormal);
}

}  // namespace

TEST(HitChecks, MeshTable) {
    Gob* cube = MakeObject("hitcube", [](ModelBuilder& b, MdlNode* root) {
        scenetest::SetCube(b.Add(new MdlNodeTriMesh, "box", root));
    });
    Gob* square = MakeObject("hitsquare", [](ModelBuilder& b, MdlNode* root) {
        scenetest::SetSquare(b.Add(new MdlNodeTriMesh, "floor", root), 0.0f);
    });
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(square, nullptr);
    struct Case {
        const char* what;
        Gob* gob;
        // Box mode tests the part's box and reports the normal of the face that was struck. With 0
        // the triangles are tested, and for these plain meshes the normal stays zero.
        int boxMode;
        // Matters when a segment starts inside the box: with 0 the segment's end is reported as
        // the hit, with 1 there is no hit.
        int keepEnd;
        Vector start, end;
        const char* expected;
    } cases[] = {
        {"box: start inside gives the end", cube, 1, 0, {0, 0, 0}, {5, 0, 0}, "box (5,0,0) n(0,0,0)"},
        {"box: start inside with keepEnd", cube, 1, 1, {0, 0, 0}, {5, 0, 0}, "miss"},
        {"box: max-y face", cube, 1, 0, {0, 5, 0}, {0, -5, 0}, "box (0,1,0) n(0,1,0)"},
        {"box: min-x face", cube, 1, 0, {-5, 0.5f, 0}, {5, 0.5f, 0}, "box (-1,0.5,0) n(-1,0,0)"},
        {"box: passes beside", cube, 1, 0, {-5, 3, 0}, {5, 3, 0}, "miss"},
        {"triangles: front side", square, 0, 0, {0.5f, 0.5f, 2}, {0.5f, 0.5f, -2}, "floor (0.5,0.5,0) n(0,0,0)"},
        {"triangles: back side misses", square, 0, 0, {0.5f, 0.5f, -2}, {0.5f, 0.5f, 2}, "miss"},
        {"triangles: outside the square", square, 0, 0, {3, 0, 2}, {3, 0, -2}, "miss"},
        {"degenerate segment on the face", square, 0, 0, {0, 0, 0}, {0, 0, 0}, "miss"},
        {"degenerate segment in box mode", cube, 1, 0, {0, 0, 0}, {0, 0, 0}, "miss"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh record, so nothing found by one case can reach the next.
        CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, c.boxMode);
        info.m_nKeepEnd = c.keepEnd;
        EXPECT_EQ(HitText(c.gob, c.start, c.end, &info), c.expected) << c.what;
    }
    // Moved and turned objects answer in world coordinates.
    square->SetPosition(Vector(10, 0, 0));
    // Half a turn about x maps (x, y, z) to (x, -y, -z). The segment from above therefore runs
    // upwards in the square's own space and meets its back, while the one from below, at y = -0.5,
    // meets the front at local (0.5, 0.5).
    square->SetOrientation(Quaternion(Vector(1, 0, 0), 3.14159265f));  // face now points down
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    EXPECT_EQ(HitText(square, {10.5f, 0.5f, 2}, {10.5f, 0.5f, -2}, &info), "miss");
    const std::string below = HitText(square, {10.5f, -0.5f, -2}, {10.5f, -0.5f, 2}, &info);
    EXPECT_EQ(below.substr(0, 6), "floor ");
    // Only x and y are compared, as the rounded value of pi can leave a tiny remainder in z.
    EXPECT_NE(below.find("(10.5,-0.5,"), std::string::npos) << below;
    delete cube;
    delete square;
}

TEST(HitChecks, NearerOfTwoMeshesWinsInEitherOrder) {
    for (bool nearFirst : {true, false}) {
        Gob* gob = MakeObject("twomeshes", [&](ModelBuilder& b, MdlNode* root) {
            // Whichever mesh comes first, "upper" lies at z = 1 and "lower" at z = 0. The segment
            // falls from z = 5 through both, so a check that kept the first or the last mesh found
            // would fail one of the two rounds.
            const float heights[2] = {nearFirst ? 1.0f : 0.0f, nearFirst ? 0.0f : 1.0f};
            const char* names[2] = {nearFirst ? "upper" : "lower", nearFirst ? "lower" : "upper"};
            for (int i = 0; i < 2; ++i)
                scenetest::SetSquare(b.Add(new MdlNodeTriMesh, names[i], root), heights[i]);
        });
        ASSERT_NE(gob, nullptr);
        CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
        EXPECT_EQ(HitText(gob, {0.2f, 0.2f, 5}, {0.2f, 0.2f, -5}, &info), "upper (0.2,0.2,1) n(0,0,0)")
            << (nearFirst ? "near first" : "near second");
        delete gob;
    }
}

TEST(HitChecks, ObjectFilters) {
    Gob* door = MakeObject("hitdoor", [](ModelBuilder& b, MdlNode* root) {
        scenetest::SetSquare(b.Add(new MdlNodeTriMesh, "leaf", root), 0.0f);
        b.m_pModel->m_nClassBits |= 0x08;
    });
    ASSERT_NE(door, nullptr);
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    const Vector from(0.5f, 0.5f, 2), to(0.5f, 0.5f, -2);
    // With an alpha of 1 but a door alpha of 0.25 the object counts as faded; 0.26 below is enough
    // to be hit. The pair pins down the limit. The hit point may be null, as it is here.
    door->m_fDoorAlpha = 0.25f;
    door->m_fAlpha = 1.0f;
    EXPECT_EQ(door->HitCheck(from, to, nullptr, &info), nullptr);
    info.m_bSkipFaded = false;
    EXPECT_EQ(door->HitCheck(from, to, nullptr, &info), door);
    info.m_bSkipFaded = true;
    door->m_fDoorAlpha = 0.26f;
    door->m_fAlpha = 0.0f;  // a door goes by its door alpha
    EXPECT_EQ(door->HitCheck(from, to, nullptr, &info), door);
    // The object's ignore flag does nothing by itself. It takes effect once the record asks for it
    // through m_bHonourIgnoreFlag.
    door->SetIgnoreHitCheck(true);
    EXPECT_EQ(door->HitCheck(from, to, nullptr, &info), door);
    info.m_bHonourIgnoreFlag = true;
    EXPECT_EQ(door->HitCheck(from, to, nullptr, &info), nullptr);
    door->SetIgnoreHitCheck(false);
    // The ignore flag has just been cleared, so this class bit alone causes the miss. It is
    // removed again because the checks below expect hits.
    door->m_pModel->m_nClassBits |= 0x100;
    EXPECT_EQ(door->HitCheck(from, to, nullptr, &info), nullptr);
    door->m_pModel->m_nClassBits &= ~0x100;
    // The null record is the shared default one.
    Vector hit;
    EXPECT_EQ(door->HitCheckHack(from, to, &hit), door);
    EXPECT_EQ(Format(DefaultHitInfo.m_vHitPoint), Format(hit));
    // A null part gives no hit, and a part that is struck answers with its object.
    EXPECT_EQ(door->HitCheckPart(nullptr, from, to, &hit, &info), nullptr);
    EXPECT_EQ(door->HitCheckPart(door->GetPart("leaf"), from, to, &hit, &info), door);
    // An object without a model has nothing to test and answers null.
    Gob bare("bare");
    EXPECT_EQ(bare.HitCheck(from, to, &hit, &info), nullptr);
    delete door;
}

TEST(HitChecks, BoxTreeMaskFacesAndBadIndices) {
    MdlNodeAABB* tree = nullptr;
    Gob* gob = MakeObject("hitaabb", [&](ModelBuilder& b, MdlNode* root) {
        tree = b.Add(new MdlNodeAABB, "walk", root);
        // Face 0 (material 33: bit 1) at z=0 over x<0; face 1 (material 30)
        // at z=0 over x>0; face 2 at z=1 over x>0 listed with a bad corner.
        scenetest::SetMesh(tree, {{-2, -1, 0}, {0, -1, 0}, {0, 1, 0}, {2, -1, 0}, {2, 1, 0}, {0, -1, 1}},
                           {{0, 1, 2}, {1, 3, 4}, {1, 3, 4}});
        // The surface bit is the material number modulo 32, so 33 selects bit 1 and 30 selects bit
        // 30.
        tree->m_pFaces[0].m_nSurfaceId = 33;
        tree->m_pFaces[1].m_nSurfaceId = 30;
        // The mesh has six vertices, so 60000 points far outside them. The box of that face has to
        // be passed over without reading the vertex.
        tree->m_pFaces[2].m_nVertexIndices[2] = 60000;
        AABB* left = scenetest::NewBox({-2, -1, 0}, {0, 1, 0}, 0);
        AABB* right = scenetest::NewBox({0, -1, 0}, {2, 1, 0}, 1);
        AABB* broken = scenetest::NewBox({0, -1, 0}, {2, 1, 1}, 2);
        // There are three faces, so index 7 names none. Like the box with the broken face, this
        // one must neither hit nor stop the search in the other boxes.
        AABB* outOfRange = scenetest::NewBox({-2, -1, 0}, {2, 1, 1}, 7);
        AABB* inner = scenetest::NewBox({-2, -1, 0}, {2, 1, 1}, -1, broken, outOfRange, 0x01);
        tree->m_pAABBRoot = scenetest::NewBox({-2, -1, 0}, {2, 1, 1}, -1, left,
                                              scenetest::NewBox({-2, -1, 0}, {2, 1, 1}, -1, right, inner, 0x08), 0x01);
    });
    ASSERT_NE(gob, nullptr);
    struct Case {
        int mask;
        float x;
        const char* expected;
        int surface;
        int face;
    } cases[] = {
        {CHitInfo::kDefaultSurfaceMask, -0.5f, "walk (-0.5,0,0) n(0,0,1)", 1 << 1, 0},
        {CHitInfo::kDefaultSurfaceMask & ~(1 << 1), -0.5f, "miss", 0, -1},
        {CHitInfo::kDefaultSurfaceMask, 1.5f, "miss", 0, -1},  // material 30 is the trigger bit
        {CHitInfo::kDefaultSurfaceMask | CHitInfo::kTriggerSurface, 1.5f, "walk (1.5,0,0) n(0,0,1)", 1 << 30, 1},
    };
    for (const Case& c : cases) {
        // The record starts with surface 0 and face -1, and a miss has to leave both untouched.
        CHitInfo info(0, c.mask, 0);
        EXPECT_EQ(HitText(gob, {c.x, 0, 3}, {c.x, 0, -3}, &info), c.expected) << c.mask << " " << c.x;
        EXPECT_EQ(info.m_nHitSurface, c.surface);
        EXPECT_EQ(info.m_nHitFace, c.face);
    }
    // The part's own answer counts the faces it passed through.
    CHitInfo info(0, -1, 0);
    Vector end(-0.5f, 0, -3);
    ASSERT_NE(gob->GetPart("walk"), nullptr);
    // A mask of -1 lets through each surface bit. The segment at x = -0.5 also enters the box with
    // face index 7, but the count stays at 1 because only face 0 is really crossed.
    EXPECT_EQ(static_cast<Part*>(gob->GetPart("walk"))->HitCheckGeom(Vector(-0.5f, 0, 3), end, nullptr, &info, 1.0f),
              1);
    delete gob;
}

TEST(HitChecks, AnimatedMeshUsesItsCurrentPositions) {
    MdlNodeAnimMesh* node = nullptr;
    Gob* gob = MakeObject("hitanim", [&](ModelBuilder& b, MdlNode* root) {
        node = b.Add(new MdlNodeAnimMesh, "wave", root);
        scenetest::SetSquare(node, 0.0f);
    });
    ASSERT_NE(gob, nullptr);
    auto* part = static_cast<PartTriMesh*>(gob->GetPart("wave"));
    VertexPrimitiveAnim* source = part->m_pPrimitive->AsVertexPrimitiveAnim();
    ASSERT_NE(source, nullptr);
    // The animation lifted the square to z = 0.5.
    auto* positions = static_cast<float*>(GLRender::LockPool(source->m_nPositionPool, 0, 48, GLRender::kLockWrite));
    ASSERT_NE(positions, nullptr);
    for (int i = 0; i < 12; ++i)
        positions[i] = i % 3 == 2 ? 0.5f : node->m_pVertexPositions[i];
    // The pool is unlocked before the check, which has to read the positions itself.
    GLRender::UnlockPool(source->m_nPositionPool);
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    Vector hit;
    EXPECT_EQ(gob->HitCheck({0.5f, -0.5f, 2}, {0.5f, -0.5f, -2}, &hit, &info), gob);
    EXPECT_EQ(Format(hit), "(0.5,-0.5,0.5)");
    delete gob;
}

TEST(HitChecks, BoundingBoxAndSphere) {
    Gob* gob = MakeObject("bounds", [](ModelBuilder& b, MdlNode* root) {
        MdlNodeTriMesh* high = b.Add(new MdlNodeTriMesh, "high", root);
        scenetest::SetSquare(high, 2.0f);
        // A mesh without vertices adds nothing: the box below is that of the square alone.
        b.Add(new MdlNodeTriMesh, "empty", root);
    });
    ASSERT_NE(gob, nullptr);
    Vector low, high;
    gob->GetBoundingBox(low, high);
    EXPECT_EQ(Format(low) + Format(high), "(-1,-1,2)(1,1,2)");
    // The scale applies to the whole box, position included: the square's height of 2 becomes 4
    // and its sides of 1 become 2.
    gob->m_fObjectScale = 2.0f;
    gob->GetMinimumBoundingBox(low, high);
    EXPECT_EQ(Format(low) + Format(high), "(-2,-2,4)(2,2,4)");
    // The sphere is worked out once, at scale 1 when the object was made:
    // the root's point at its origin merged with the square's sphere (radius
    // sqrt 2 round (0, 0, 2)) gives radius and height (sqrt 2 + 2) / 2.
    const float merged = (1.41421356f + 2.0f) / 2.0f;
    Vector centre;
    float radius = 0.0f;
    gob->GetMinimumBoundingSphere(centre, radius);
    EXPECT_NEAR(centre.z, merged, 1e-5f);
    EXPECT_NEAR(radius, merged * 1.35f, 1e-5f);
    // Moving the part 50 units away would change any newly computed sphere, so the same centre
    // shows that the stored one is kept.
    gob->m_pRootPart->m_pChildren[0]->m_vPosition = Vector(50, 0, 0);
    gob->GetMinimumSphere();
    gob->GetMinimumBoundingSphere(centre, radius);
    EXPECT_NEAR(centre.z, merged, 1e-5f);
    // A part tree without vertices keeps the starting box.
    Gob* none = MakeObject("nobounds", [](ModelBuilder&, MdlNode*) {});
    ASSERT_NE(none, nullptr);
    // The starting box is inside out, with low above high, so the first vertex would replace both
    // ends. Here that state is what the caller gets back.
    none->GetBoundingBox(low, high);
    EXPECT_EQ(Format(low) + Format(high), "(10000,10000,10000)(-10000,-10000,-10000)");
    delete none;
    delete gob;
}

namespace {

// A box tree over faces [first, last) of the mesh, split at the median
// along x or y.
AABB* BuildBoxTree(MdlNodeTriMesh* mesh, std::vector<int>& faces, size_t first, size_t last) {
    // The bounds start inside out, so the first corner sets them both.
    Vector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    auto corner = [&](int face, int c) {
        const float* p = mesh->m_pVertexPositions + 3 * mesh->m_pFaces[face].m_nVertexIndices[c];
        return Vector(p[0], p[1], p[2]);
    };
    for (size_t i = first; i < last; ++i)
        for (int c = 0; c < 3; ++c) {
            low = VectorMin(low, corner(faces[i], c));
            high = VectorMax(high, corner(faces[i], c));
        }
    if (last - first == 1)
        return scenetest::NewBox(low, high, faces[first]);
    // Splits along the longer side of the box, and along x when both are equal.
    const int axis = high.x - low.x >= high.y - low.y ? 0 : 1;
    const size_t middle = (first + last) / 2;
    // The sum of the three corners is three times the face's centre on that axis, which sorts the
    // same way without a division.
    std::sort(faces.begin() + first, faces.begin() + last, [&](int a, int b) {
        return corner(a, 0)[axis] + corner(a, 1)[axis] + corner(a, 2)[axis] <
               corner(b, 0)[axis] + corner(b, 1)[axis] + corner(b, 2)[axis];
    });
    // Inner boxes carry face index -1. The two calls sort separate parts of the vector, so it
    // doesn't matter which of them runs first.
    return scenetest::NewBox(low, high, -1, BuildBoxTree(mesh, faces, first, middle),
                             BuildBoxTree(mesh, faces, middle, last), axis == 0 ? 0x01 : 0x02);
}

void SetHeightField(MdlNodeTriMesh* mesh, int cells) {
    std::vector<Vector> vertices;
    std::vector<std::vector<int>> faces;
    // The vertices go in row by row, cells + 1 to a row; the index arithmetic below depends on
    // this order.
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            vertices.emplace_back(x, y, 0.4f * std::sin(x * 1.3f) * std::cos(y * 0.7f));
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // Numbers the cell's corners counter-clockwise seen from above, so both triangles face
            // up towards the falling segments. With 6 cells the first one has a = 0, b = 1, c = 8
            // and d = 7. The whole field has 49 vertices and 72 faces.
            const int a = y * (cells + 1) + x, b = a + 1, c = a + cells + 2, d = a + cells + 1;
            faces.push_back({a, b, c});
            faces.push_back({a, c, d});
        }
    scenetest::SetMesh(mesh, vertices, faces);
}

}  // namespace

// The box tree finds the nearest face a segment crosses, as testing every
// face of the same mesh does, whatever the segment's direction and the
// object's scale.
TEST(HitChecks, BoxTreeFindsWhatEveryFaceFinds) {
    // Being constexpr, the value can be used inside the lambdas below without being captured.
    constexpr int kCells = 6;
    Gob* plain = MakeObject("hitfield", [](ModelBuilder& b, MdlNode* root) {
        SetHeightField(b.Add(new MdlNodeTriMesh, "field", root), kCells);
    });
    Gob* boxed = MakeObject("hitfieldtree", [](ModelBuilder& b, MdlNode* root) {
        MdlNodeAABB* tree = b.Add(new MdlNodeAABB, "field", root);
        SetHeightField(tree, kCells);
        std::vector<int> faces(static_cast<size_t>(tree->m_pFaces.count));
        // Starts with all face indices in order; building the tree then shuffles them.
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i] = static_cast<int>(i);
        tree->m_pAABBRoot = BuildBoxTree(tree, faces, 0, faces.size());
    });
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(boxed, nullptr);
    uint32_t seed = 87;
    auto next = [&](float range) {
        // The unsigned arithmetic wraps at 32 bits by definition. The top 24 bits fit a float
        // exactly, and divided by 2^24 they give a value from 0 up to but not including 1, scaled
        // to the range.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * range;
    };
    int hits = 0;
    for (float scale : {1.0f, 2.5f}) {
        plain->m_fObjectScale = scale;
        boxed->m_fObjectScale = scale;
        for (int i = 0; i < 400; ++i) {
            // Down from above, some steep, some nearly level, some straight.
            const Vector start(next(kCells * scale), next(kCells * scale), next(2.0f) + 0.5f);
            Vector way(next(8.0f) - 4.0f, next(8.0f) - 4.0f, -next(3.0f) - 0.1f);
            // One segment in ten has a fixed direction, by turns straight down and tilted along y
            // alone. The zero components make it run parallel to sides of the boxes.
            if (i % 10 == 0)
                way = Vector(0, i % 20 == 0 ? 0.0f : 1.0f, -3);
            CHitInfo plainInfo(0, CHitInfo::kDefaultSurfaceMask, 0), boxedInfo(0, CHitInfo::kDefaultSurfaceMask, 0);
            Vector plainHit, boxedHit;
            const bool plainAnswer = plain->HitCheck(start, start + way, &plainHit, &plainInfo) != nullptr;
            const bool boxedAnswer = boxed->HitCheck(start, start + way, &boxedHit, &boxedInfo) != nullptr;
            // Stops at the first difference, as the hit points are worth comparing only when both
            // checks agree.
            ASSERT_EQ(boxedAnswer, plainAnswer) << scale << " " << i;
            if (plainAnswer) {
                ++hits;
                EXPECT_NEAR(boxedHit.x, plainHit.x, 1e-4f) << scale << " " << i;
                EXPECT_NEAR(boxedHit.y, plainHit.y, 1e-4f) << scale << " " << i;
                EXPECT_NEAR(boxedHit.z, plainHit.z, 1e-4f) << scale << " " << i;
            }
        }
    }
    EXPECT_GT(hits, 150);  // both hits and misses are compared
    EXPECT_LT(hits, 700);
    delete plain;
    delete boxed;
}

// A tree whose boxes share children unfolds to far more boxes than the mesh
// has faces: the check stays bounded and still answers. A new root is
// taken up on the next check.
TEST(HitChecks, BoxTreeSharingChildrenStaysBounded) {
    MdlNodeAABB* tree = nullptr;
    std::vector<AABB*> boxes;
    Gob* gob = MakeObject("hitshared", [&](ModelBuilder& b, MdlNode* root) {
        tree = b.Add(new MdlNodeAABB, "walk", root);
        scenetest::SetSquare(tree, 0.0f);
        boxes.push_back(scenetest::NewBox({-1, -1, 0}, {1, 1, 0}, 0));
        // Each level uses the box below it as both children, so 49 boxes unfold to 2^48 paths down
        // to the one leaf. A walk along all of them would not end in practical time.
        for (int level = 0; level < 48; ++level)
            boxes.push_back(scenetest::NewBox({-1, -1, 0}, {1, 1, 0}, -1, boxes.back(), boxes.back(), 0x01));
        tree->m_pAABBRoot = boxes.back();
    });
    ASSERT_NE(gob, nullptr);
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    // The segment meets z = 0 halfway, at (0.45, -0.45), which lies in face 0, the face held by
    // the leaf.
    EXPECT_EQ(HitText(gob, {0.5f, -0.5f, 2}, {0.4f, -0.4f, -2}, &info), "walk (0.45,-0.45,0) n(0,0,1)");
    // The second face alone, under a new root.
    AABB* second = scenetest::NewBox({-1, -1, 0}, {1, 1, 0}, 1);
    // This also takes the shared boxes out of the tree, which has to happen before they are
    // deleted below. Face 1 covers the opposite corner of the square, so the first segment now
    // misses and its mirror image hits.
    tree->m_pAABBRoot = second;
    EXPECT_EQ(HitText(gob, {0.5f, -0.5f, 2}, {0.4f, -0.4f, -2}, &info), "miss");
    EXPECT_EQ(HitText(gob, {-0.5f, 0.5f, 2}, {-0.4f, 0.4f, -2}, &info), "walk (-0.45,0.45,0) n(0,-0,1)");
    // The shared boxes are freed once each here, not through the tree.
    for (AABB* box : boxes)
        delete box;
    delete gob;
}
