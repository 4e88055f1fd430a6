// Mesh post-processing of keyword-read meshes: welding, corner normals,
// neighbours, index lists (plain and stripped), vertex layout in the
// model's pool, tangent bases, the other mesh kinds, skin seams and the
// strip maker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "GLRender.h"
#include "KeywordModelFixture.h"
#include "MdlNodeMeshKinds.h"
#include "NodeVertex.h"
#include "OzmStripify.h"

namespace {

using keywordtest::KeywordModelTest;

// Holds the pieces of one mesh node and turns them into the keyword text the reader takes. A face
// is eight numbers: three position indices, the smoothing group, three texture coordinate indices
// and a last number that stays 0 in these tests.
struct Mesh {
    std::string kind = "trimesh";
    std::vector<std::array<float, 3>> verts;
    std::vector<std::array<float, 3>> tverts;
    std::vector<std::array<int, 8>> faces;
    std::string extra;

    // The extra lines go straight after the parent line, so keywords such as constraints, colors
    // or tverts1 come ahead of the verts block. Empty verts and tverts lists are left out whole,
    // while the faces line is written even for zero faces.
    std::string Text(const char* name = "m") const {
        std::string t = "node " + kind + " " + name + "\nparent NULL\n" + extra;
        auto vectors = [&t](const char* keyword, const std::vector<std::array<float, 3>>& list) {
            if (list.empty())
                return;
            t += std::string(keyword) + " " + std::to_string(list.size()) + "\n";
            for (const auto& v : list) {
                char line[128];
                // Nine significant digits bring a float back bit for bit. With fewer, 0.5 and the
                // next float above it would print alike and the one-ulp test could not tell them
                // apart.
                std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", v[0], v[1], v[2]);
                t += line;
            }
        };
        vectors("verts", verts);
        vectors("tverts", tverts);
        t += "faces " + std::to_string(faces.size()) + "\n";
        for (const auto& f : faces) {
            for (int i = 0; i < 8; ++i)
                t += std::to_string(f[i]) + (i < 7 ? " " : "\n");
        }
        return t + "endnode\n";
    }
};

// Two triangles over a bent quad, sharing the edge 0-2.
Mesh Quad(int groupA, int groupB) {
    // Corner 0 of both faces is position 0, which lets a test see sharing by comparing the first
    // index of each face. All corners use the single texture coordinate, so it cannot keep them
    // apart.
    Mesh m;
    m.verts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    m.tverts = {{0, 0, 0}};
    m.faces = {{0, 1, 2, groupA, 0, 0, 0, 0}, {0, 2, 3, groupB, 0, 0, 0, 0}};
    return m;
}

// A grid of n x n squares, two triangles each, in bands of smoothing
// groups, with texture coordinates that repeat.
Mesh Grid(int n) {
    // Makes (n + 1) squared positions and 2 n n faces: 169 and 288 for n = 12. The height x * y %
    // 3 bends the surface so that face normals vary.
    Mesh m;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            m.verts.push_back(
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 3)});
            // One coordinate per position, so positions and coordinates share an index. The values
            // come round every four steps, so different indices can hold equal coordinates.
            m.tverts.push_back({static_cast<float>(x % 4) / 4.0f, static_cast<float>(y % 4) / 4.0f, 0});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The corners of one square: a and b on row y, c and d above them on the next row.
            // With n = 12, x = 1, y = 0 they are 1, 2, 14 and 15. Both triangles use the diagonal
            // a-d.
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            // Three rows to a band, with groups 1, 2, 4 and then 1 again: row 4 gives 4 / 3 % 3 =
            // 1, so group 2. Positions on the line between two bands are used by faces with no
            // common group bit.
            const int group = 1 << (y / 3 % 3);
            m.faces.push_back({a, b, d, group, a, b, d, 0});
            m.faces.push_back({a, d, c, group, a, d, c, 0});
        }
    return m;
}

// Null stands for a read that left no root, so callers assert on the result before using it.
MdlNodeTriMesh* MeshOf(Model* model) {
    return model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeTriMesh() : nullptr;
}

// A copy of the bytes of a pool.
std::vector<unsigned char> PoolBytes(int pool, int offset, int size) {
    // The bytes are copied out under a read lock and the pool is unlocked before returning, so the
    // result stays valid afterwards. A failed lock gives an empty vector, which callers check for.
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    const void* at = GLRender::LockPool(pool, offset, size, GLRender::kLockRead);
    if (at == nullptr)
        return {};
    std::memcpy(bytes.data(), at, bytes.size());
    GLRender::UnlockPool(pool);
    return bytes;
}

std::vector<uint16_t> IndexPool(int pool, uint32_t count) {
    std::vector<unsigned char> bytes = PoolBytes(pool, 0, static_cast<int>(count * 2));
    // If the pool could not be read, count zeros remain, so the triangle comparison fails instead
    // of reading past the end.
    std::vector<uint16_t> indices(count);
    if (bytes.size() == count * 2)
        std::memcpy(indices.data(), bytes.data(), bytes.size());
    return indices;
}

// Three packed floats start at the byte offset, and the caller must keep offset + 12 within the
// buffer. Copying them avoids reading a float through a byte pointer of unknown alignment.
Vector VectorAt(const std::vector<unsigned char>& bytes, size_t offset) {
    Vector v;
    std::memcpy(&v, bytes.data() + offset, 12);
    return v;
}

// The triangles of a strip, winding kept, joints (two equal corners) left
// out.
template <typename Strip>
void StripTriangles(const Strip& strip, int count, std::multiset<std::array<int, 3>>& out);

// The triangle with its smallest index first, winding kept.
std::array<int, 3> Canonical(int a, int b, int c) {
    // Only rotates, never swaps: (5, 2, 7) becomes (2, 7, 5), while the reversed (5, 7, 2) becomes
    // (2, 5, 7). Triangles therefore compare equal whichever corner they start at, but not when
    // they face the other way.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Takes anything with an index operator, so it serves both the 16-bit vectors read from pools and
// the List<int> of the strip maker. Fewer than three entries add no triangle.
template <typename Strip>
void StripTriangles(const Strip& strip, int count, std::multiset<std::array<int, 3>>& out) {
    for (int k = 2; k < count; ++k) {
        const int a = strip[k - 2], b = strip[k - 1], c = strip[k];
        if (a == b || b == c || a == c)
            continue;
        // Every second triangle of a strip runs backwards, so its first two corners are swapped:
        // the strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3). Skipped joints still advance k,
        // since the direction depends on the place in the strip.
        out.insert(k % 2 ? Canonical(b, a, c) : Canonical(a, b, c));
    }
}

TEST_F(KeywordModelTest, SmoothingGroupsDecideWhatWelds) {
    struct Case {
        int a, b;
        // Six corners become four vertices when both corners on the shared edge weld, and stay six
        // when neither does. Groups 1 and 3 weld through their common bit; 1 and 2 have none, and
        // neither have 0 and 0, although they are equal.
        int vertices;
    } cases[] = {{1, 1, 4}, {1, 2, 6}, {0, 0, 6}, {1, 3, 4}};
    for (const Case& c : cases) {
        Model* model = Read(Quad(c.a, c.b).Text());
        MdlNodeTriMesh* mesh = MeshOf(model);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->m_nVertexCount, c.vertices) << c.a << " " << c.b;
        ASSERT_EQ(mesh->m_pFaces.count, 2);
        const bool shared = mesh->m_pFaces[0].m_nVertexIndices[0] == mesh->m_pFaces[1].m_nVertexIndices[0];
        EXPECT_EQ(shared, c.vertices == 4);
    }
}

TEST_F(KeywordModelTest, AOneUlpTextureDifferenceStaysApart) {
    Mesh m = Quad(1, 1);
    // The two coordinates are neighbouring floats, so a weld with even the smallest tolerance
    // would join them.
    m.tverts = {{0.5f, 0.5f, 0}, {std::nextafter(0.5f, 1.0f), 0.5f, 0}};
    m.faces[1][4] = 1;  // the shared position 0 with the other coordinate
    MdlNodeTriMesh* mesh = MeshOf(Read(m.Text()));
    ASSERT_NE(mesh, nullptr);
    // Position 0 splits in two, while position 2 has the same coordinate in both faces and still
    // welds: 4 + 1 = 5.
    EXPECT_EQ(mesh->m_nVertexCount, 5);
}

TEST_F(KeywordModelTest, DegenerateFacesGoExceptInBoxTrees) {
    for (const char* kind : {"trimesh", "aabb"}) {
        Mesh m = Quad(1, 1);
        m.kind = kind;
        // Uses position 1 twice, so the face has no area.
        m.faces.push_back({1, 1, 2, 1, 0, 0, 0, 0});
        MdlNodeTriMesh* mesh = MeshOf(Read(m.Text()));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->m_pFaces.count, std::string(kind) == "aabb" ? 3 : 2) << kind;
    }
}

TEST_F(KeywordModelTest, LayoutFollowsTheFirstVertexAndTheMaterial) {
    AddImage("bumpy", 4, 4, 4);
    keywordtest::Texts()["bumpy.txi"] = "bumpmaptexture bumpy_b\n";
    // A stride of 32 is position 12, normal 12 and one texture coordinate pair 8. A second pair
    // adds 8 for 40, and three tangent basis vectors of 12 bytes add 36 for 68.
    struct Case {
        const char* extra;
        bool secondSet;
        int stride;
        int flags;
    } cases[] = {
        {"", false, 32, 0x23},
        {"", true, 40, 0x27},
        {"texture0 bumpy\n", false, 68, 0xA3},
    };
    for (const Case& c : cases) {
        Mesh m = Quad(1, 1);
        m.extra = c.extra;
        if (c.secondSet)
            m.extra += "tverts1 1\n0.5 0.5 0\n";
        // Made by hand because the data size has to be set before the text is fed in.
        Model* model = new Model("klayout");
        trees.push_back(model);
        // 100 is not a multiple of 8 and the vertices are expected at 104, the next one, so
        // starting at the unrounded size would fail.
        model->m_nVertexDataSize = 100;
        Feed(model, m.Text());
        MdlNodeTriMesh* mesh = MeshOf(model);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->m_nVertexStride, c.stride) << c.extra;
        EXPECT_EQ(mesh->m_nVertexFlags, c.flags) << c.extra;
        EXPECT_EQ(mesh->m_nVertexDataOffset, 104u);
        const int count = mesh->m_nVertexCount;
        ASSERT_EQ(count, 4);
        // One record more than there are vertices is reserved. For stride 32 that is 104 + 32 * 5
        // = 264.
        EXPECT_EQ(model->m_nVertexDataSize, 104 + c.stride * (count + 1));
        const std::vector<unsigned char> bytes = PoolBytes(model->m_nVertexPool, 104, c.stride * (count + 1));
        ASSERT_FALSE(bytes.empty());
        // The record after the last vertex: far away, nothing else.
        const size_t end = static_cast<size_t>(c.stride) * count;
        EXPECT_EQ(VectorAt(bytes, end), Vector(1e7f, 1e7f, 1e7f));
        EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<long>(end) + 12, bytes.end(),
                                [](unsigned char b) { return b == 0; }));
        // Every vertex: its position copy matches the pool.
        for (int v = 0; v < count; ++v)
            EXPECT_EQ(VectorAt(bytes, static_cast<size_t>(v) * c.stride),
                      Vector(mesh->m_pVertexPositions[3 * v], mesh->m_pVertexPositions[3 * v + 1],
                             mesh->m_pVertexPositions[3 * v + 2]));
        // The three vectors lie at 32, 44 and 56 in the record, the last ending at the 68-byte
        // stride, and each must have unit length.
        if (mesh->HasTangentBases()) {
            EXPECT_EQ(mesh->m_nOffsetTangentBasis, 32);
            for (int v = 0; v < count; ++v)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(magnitude(VectorAt(bytes, static_cast<size_t>(v) * c.stride + 32 + 12 * k)),
                                1.0f, 1e-5f);
        }
    }
}

TEST_F(KeywordModelTest, BoundsAndSurfaceArea) {
    Mesh m;
    // No face uses the last position, yet it counts in the bounds and the average: x is (0 + 2 + 0
    // + 5) / 4 = 1.75 and z is 5 / 4 = 1.25.
    m.verts = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}};
    m.faces = {{0, 1, 2, 1, 0, 0, 0, 0}};
    MdlNodeTriMesh* mesh = MeshOf(Read(m.Text()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_FLOAT_EQ(mesh->m_fSurfaceArea, 2.0f);
    EXPECT_EQ(mesh->m_vBoundingMax, Vector(5, 5, 5));
    EXPECT_EQ(mesh->m_vBoundingMin, Vector(0, 0, 0));
    EXPECT_EQ(mesh->m_vAveragePoint, Vector(1.75f, 1.75f, 1.25f));
    // The radius is measured from the average point to the farthest position, not from the middle
    // of the box.
    EXPECT_FLOAT_EQ(mesh->m_fRadius, magnitude(Vector(5, 5, 5) - Vector(1.75f, 1.75f, 1.25f)));
    // Planes and neighbours of a lone face.
    EXPECT_EQ(mesh->m_pFaces[0].m_vNormal, Vector(0, 0, 1));
    // -1 marks an edge with no other face on it.
    EXPECT_EQ(mesh->m_pFaces[0].m_nAdjacentFaces[0], -1);
}

TEST_F(KeywordModelTest, WeldingAndNeighboursMatchTheExhaustiveSearch) {
    const Mesh m = Grid(12);
    Model* model = Read(m.Text());
    MdlNodeTriMesh* mesh = MeshOf(model);
    ASSERT_NE(mesh, nullptr);
    // No face may have been dropped, because the neighbour check below uses the same index for the
    // source face and the built one.
    ASSERT_EQ(mesh->m_pFaces.count, static_cast<int>(m.faces.size()));
    const int stride = mesh->m_nVertexStride;
    const std::vector<unsigned char> bytes = PoolBytes(
        model->m_nVertexPool, static_cast<int>(mesh->m_nVertexDataOffset), stride * mesh->m_nVertexCount);
    ASSERT_FALSE(bytes.empty());
    // Vertices appear in the order their first corner comes, and no two
    // are equal: what comparing each corner with all earlier vertices gives.
    int next = 0;
    for (int f = 0; f < mesh->m_pFaces.count; ++f)
        for (int j = 0; j < 3; ++j) {
            const int w = mesh->m_pFaces[f].m_nVertexIndices[j];
            // An index is either one already seen or exactly the next new one; a larger one would
            // mean a vertex was numbered out of order.
            ASSERT_LE(w, next);
            if (w == next)
                ++next;
        }
    // Equality here shows that no vertex is left without a corner using it.
    EXPECT_EQ(next, mesh->m_nVertexCount);
    for (int a = 0; a < mesh->m_nVertexCount; ++a)
        for (int b = a + 1; b < mesh->m_nVertexCount; ++b)
            ASSERT_NE(std::memcmp(&bytes[static_cast<size_t>(a) * stride],
                                  &bytes[static_cast<size_t>(b) * stride], static_cast<size_t>(stride)),
                      0);
    // Neighbours: the lowest other face on each edge, either winding.
    for (size_t i = 0; i < m.faces.size(); ++i)
        for (int j = 0; j < 3; ++j) {
            // The search uses source position indices, not welded ones, so neighbours are expected
            // across smoothing group borders too.
            const int a = m.faces[i][j], b = m.faces[i][(j + 1) % 3];
            int expected = -1;
            // Stops at the first match, which makes it the lowest face. For n = 12, face 0 is (0,
            // 1, 14) and face 1 is (0, 14, 13), so edge 14-0 of face 0 expects 1.
            for (size_t l = 0; l < m.faces.size() && expected == -1; ++l) {
                if (l == i)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const int here = m.faces[l][k], after = m.faces[l][(k + 1) % 3],
                              before = m.faces[l][(k + 2) % 3];
                    // Both the corner after and the corner before are tried, so a face running
                    // along the edge in either direction counts.
                    if (here == a && (after == b || before == b))
                        expected = static_cast<int>(l);
                }
            }
            ASSERT_EQ(mesh->m_pFaces[static_cast<int>(i)].m_nAdjacentFaces[j], expected) << i << " " << j;
        }
}

TEST_F(KeywordModelTest, IndexListsPlainAndStripped) {
    const Mesh m = Grid(6);
    const int saved = enabletristrips;
    for (int strips : {0, 1}) {
        // Has to be set before Read, since the index lists are built while the model is read.
        enabletristrips = strips;
        MdlNodeTriMesh* mesh = MeshOf(Read(m.Text()));
        ASSERT_NE(mesh, nullptr);
        // Multisets keep repeats, so a triangle drawn twice fails just as a missing one does.
        std::multiset<std::array<int, 3>> expected, found;
        for (int f = 0; f < mesh->m_pFaces.count; ++f) {
            const uint16_t* w = mesh->m_pFaces[f].m_nVertexIndices;
            expected.insert(Canonical(w[0], w[1], w[2]));
        }
        EXPECT_EQ(mesh->m_pVertexIndices.count, 0);  // host copies freed
        ASSERT_EQ(mesh->m_pVertexIndicesPools.count, mesh->m_pVertexIndicesCount.count);
        if (strips == 0) {
            EXPECT_EQ(mesh->m_nPrimitiveType, MdlNodeTriMesh::kTriangleList);
            ASSERT_EQ(mesh->m_pVertexIndicesCount.count, 1);
            // Three indices per face: Grid(6) has 72 faces, so 216.
            EXPECT_EQ(mesh->m_pVertexIndicesCount[0], 3u * mesh->m_pFaces.count);
            EXPECT_EQ(mesh->m_nLeftOverPool, -1);
            const std::vector<uint16_t> list =
                IndexPool(mesh->m_pVertexIndicesPools[0], mesh->m_pVertexIndicesCount[0]);
            for (size_t i = 0; i + 2 < list.size(); i += 3)
                found.insert(Canonical(list[i], list[i + 1], list[i + 2]));
        } else {
            EXPECT_EQ(mesh->m_nPrimitiveType, MdlNodeTriMesh::kTriangleStrip);
            for (int s = 0; s < mesh->m_pVertexIndicesCount.count; ++s) {
                const std::vector<uint16_t> strip =
                    IndexPool(mesh->m_pVertexIndicesPools[s], mesh->m_pVertexIndicesCount[s]);
                EXPECT_GE(strip.size(), static_cast<size_t>(minstripsize));
                StripTriangles(strip, static_cast<int>(strip.size()), found);
            }
            // Triangles that went into no strip come as a plain list in a pool of their own.
            // Strips and rest together must give each face once.
            const std::vector<uint16_t> rest = IndexPool(mesh->m_nLeftOverPool, mesh->m_nLeftOverCount);
            for (size_t i = 0; i + 2 < rest.size(); i += 3)
                found.insert(Canonical(rest[i], rest[i + 1], rest[i + 2]));
        }
        EXPECT_EQ(found, expected) << "strips " << strips;
    }
    enabletristrips = saved;
}

TEST(OzmStripify, EveryTriangleOnceAndSixteenBitIndices) {
    List<int> none;
    List<List<int>> out;
    OzmStripify(none, out);
    // Even empty input yields one list. The last list in the output holds the leftover triangles,
    // and those before it are strips.
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out[0].count, 0);

    List<int> input;
    std::multiset<std::array<int, 3>> expected, found;
    for (int t = 0; t < 40; ++t) {
        // Every third triangle gets a corner above 16 bits. At t = 0 it is 2 + 65536 = 65538,
        // which must come back as 2.
        const int a = t, b = t + 1, c = t + 2 + (t % 3 == 0 ? 0x10000 : 0);
        for (int v : {a, b, c})
            input.Add(v);
        expected.insert(Canonical(a, b, c & 0xFFFF));
    }
    OzmStripify(input, out);
    ASSERT_GE(out.count, 1);
    for (int s = 0; s + 1 < out.count; ++s)
        StripTriangles(out[s], out[s].count, found);
    const List<int>& rest = out[out.count - 1];
    for (int i = 0; i + 2 < rest.count; i += 3)
        found.insert(Canonical(rest[i], rest[i + 1], rest[i + 2]));
    EXPECT_EQ(found, expected);
}

TEST_F(KeywordModelTest, DanglyMeshesWeldOnTheirConstraints) {
    Mesh m = Quad(1, 1);
    m.kind = "danglymesh";
    // One value per position, in the order of verts.
    m.extra = "constraints 4\n0\n10\n255\n10\n";
    m.faces.push_back({1, 1, 2, 1, 0, 0, 0, 0});  // kept: no face leaves a dangly mesh
    Model* model = Read(m.Text());
    MdlNodeDanglyMesh* dangly =
        model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeDanglyMesh() : nullptr;
    ASSERT_NE(dangly, nullptr);
    EXPECT_EQ(dangly->m_pFaces.count, 3);
    ASSERT_EQ(dangly->m_nVertexCount, 4);
    ASSERT_EQ(dangly->m_pConstraints.count, 4);
    EXPECT_FLOAT_EQ(dangly->m_pConstraints[2], 255.0f);  // position 2 came third
    ASSERT_NE(dangly->m_pRestPositions, nullptr);
    // Rest positions are three floats per vertex, so element 6 is the x of vertex 2, which stands
    // at (1, 1, 0).
    EXPECT_FLOAT_EQ(dangly->m_pRestPositions[3 * 2], 1.0f);
}

TEST_F(KeywordModelTest, AnimMeshVerticesCarryTheirSamples) {
    // Six animverts over three verts make two samples of the whole mesh, and two animtverts over
    // one tvert make two samples as well.
    Model* model = Read(
        "node animmesh a\nparent NULL\nverts 3\n0 0 0\n1 0 0\n0 1 0\ntverts 1\n0 0 0\n"
        "animverts 6\n0 0 0\n1 0 0\n0 1 0\n0 0 5\n1 0 5\n0 1 5\nanimtverts 2\n0 0 0\n0.5 0.5 0\n"
        "faces 1\n0 1 2 1 0 0 0 0\nendnode\n");
    MdlNodeAnimMesh* anim = model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeAnimMesh() : nullptr;
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->m_pPostProcess, nullptr);  // its own step leaves the arrays
    // The order matters: the samples are prepared here, the next call welds the corners from them,
    // and the temporary arrays may go only after the checks.
    anim->ProcessVerts();
    anim->m_pGenVertices(anim);
    EXPECT_EQ(anim->m_nPositionSamples, 2);
    EXPECT_EQ(anim->m_nTexCoordSamples, 2);
    ASSERT_EQ(anim->m_pPostProcess->m_pWelded.count, 3);
    NodeVertexAnim* third = anim->m_pPostProcess->m_pWelded[2]->AsNodeVertexAnim();
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->m_pPositions.count, 2);
    // Sample 1 of position 2 is animvert 1 * 3 + 2 = 5, that is (0, 1, 5).
    EXPECT_EQ(third->m_pPositions[1], Vector(0, 1, 5));
    ASSERT_EQ(third->m_pTexCoords.count, 2);
    EXPECT_EQ(third->m_pTexCoords[1], Vector(0.5f, 0.5f, 0));
    EXPECT_EQ(third->m_pNormals.count, 2);
    // Clears m_pPostProcess, so the welded vertices have to be looked at before this call.
    anim->m_pRemoveTemporaryArrays(anim);
    EXPECT_EQ(anim->m_pPostProcess, nullptr);
    EXPECT_EQ(anim->m_pAnimVerts.count, 0);
}

TEST_F(KeywordModelTest, BladesFindTheirPiecesByColour) {
    Mesh m;
    m.kind = "glowblade";
    std::string colors = "colors 16\n";
    for (int k = 0; k < 8; ++k) {
        m.verts.push_back({static_cast<float>(k), 0, 0});
        // The first eight positions carry their piece number in red, as k / 255, with blue at 20 /
        // 255 except for piece 5.
        colors +=
            std::to_string(k / 255.0f) + " 0 " + std::to_string(k == 5 ? 9 / 255.0f : 20 / 255.0f) + "\n";
    }
    for (int k = 0; k < 8; ++k) {
        m.verts.push_back({static_cast<float>(k), 1, 0});
        // The other eight have full red and carry the piece number in blue. Position 5 gets 0.9
        // instead, so no colour names back piece 5.
        colors += "1 0 " + std::to_string(k == 5 ? 0.9f : k / 255.0f) + "\n";
    }
    // The faces run k, k + 8, k + 1 and wrap at the end (7, 15, 0), so all sixteen positions are
    // used by some face.
    for (int k = 0; k < 8; ++k)
        m.faces.push_back({k, k + 8, (k + 1) % 8, 0, 0, 0, 0, 0});
    m.extra = colors;
    Model* model = Read(m.Text());
    MdlNodeGlowblade* blade =
        model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeGlowblade() : nullptr;
    ASSERT_NE(blade, nullptr);
    // Two sides of 88 vertices, the back starting at 88. The sixteen positions read are spread
    // over this fixed layout.
    ASSERT_EQ(blade->m_nVertexCount, 176);
    EXPECT_EQ(blade->m_nVertexStride, 0);
    EXPECT_FLOAT_EQ(blade->m_pBladePositions[3 * 3], 3.0f);                 // front piece 3
    // 8 + 4 * 19 + 3 = 87 is the last vertex of the front side, and it repeats the position of
    // piece 3.
    EXPECT_FLOAT_EQ(blade->m_pBladePositions[3 * (8 + 4 * 19 + 3)], 3.0f);  // its last segment copy
    EXPECT_FLOAT_EQ(blade->m_pBladePositions[3 * (88 + 6) + 1], 1.0f);      // back piece 6
    // Back piece 5 has no colour of its own: zero.
    EXPECT_EQ(Vector(blade->m_pBladePositions[3 * 93], blade->m_pBladePositions[3 * 93 + 1],
                     blade->m_pBladePositions[3 * 93 + 2]),
              Vector());
}

TEST_F(KeywordModelTest, SkinSeamsAverageNormalsAcrossMeshes) {
    // Two meshes meet at root-space (0, 0, 0) and (0, 1, 0); their faces
    // lean different ways. A skin in the tree switches the averaging on.
    Model* model = Read(
        "node dummy root\nparent NULL\nendnode\n"
        "node trimesh left\nparent root\nverts 3\n0 0 0\n0 1 0\n-1 0 0\nfaces 1\n0 2 1 1 0 0 0 0\nendnode\n"
        "node trimesh right\nparent root\nposition 1 0 0\norientation 1 0 0 0.7853982\n"
        "verts 3\n-1 0 0\n-1 0 1\n0 0 0\nfaces 1\n0 2 1 1 0 0 0 0\nendnode\n"
        "node skin body\nparent root\nendnode\n");
    MdlNode* root = model->m_pRootNode;
    ASSERT_NE(root, nullptr);
    // Children are taken in the order their nodes stand in the text.
    MdlNodeTriMesh* left = root->m_pChildren[0]->AsMdlNodeTriMesh();
    MdlNodeTriMesh* right = root->m_pChildren[1]->AsMdlNodeTriMesh();
    ASSERT_TRUE(left != nullptr && right != nullptr);
    List<MdlNodeTriMesh*> listed;
    // The list takes the two trimeshes as well as the skin, so seams between plain meshes are
    // covered too.
    EXPECT_EQ(root->CreateSkinNodeList(listed), 1);
    EXPECT_EQ(listed.count, 3);
    // Reads position and normal, the first 24 bytes of the record, afresh from the pool on each
    // call, so it shows what the pool holds at that moment.
    const auto normal = [&](MdlNodeTriMesh* mesh, int v) {
        const std::vector<unsigned char> bytes =
            PoolBytes(model->m_nVertexPool,
                      static_cast<int>(mesh->m_nVertexDataOffset) + v * mesh->m_nVertexStride, 24);
        return VectorAt(bytes, 12);
    };
    // Turns a direction from right's space into the root's. The position (-1, 0, 0) lies on the
    // turning axis, so the turn leaves it alone and the offset of 1 in x brings it to the origin.
    const Quaternion turn = right->m_qOrientation;
    // Vertices are numbered by first corner and the face lists 0 2 1, so left's vertex 1 is the
    // position (-1, 0, 0), where right has nothing.
    const Vector before1 = normal(left, 1);
    // Worked out before the seams are processed, since that overwrites the normals in the pool.
    // Left has no turn of its own, so its normal can be added to right's turned one directly.
    const Vector expected = normalize((normal(left, 0) + turn * normal(right, 0)) / 2.0f);
    root->ProcessSkinSeams();
    // left's vertex 0 and right's vertex 0 meet at the root's origin: both
    // now hold the mean normal, each in its own space.
    const Vector l0 = normal(left, 0);
    const Vector r0 = turn * normal(right, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(l0[i], expected[i], 1e-5f);
        EXPECT_NEAR(r0[i], expected[i], 1e-5f);
    }
    // Left is one flat face, so before1 is also what vertex 0 had at first. Had both faces pointed
    // the same way, the averaging would change nothing and the checks above would prove nothing.
    EXPECT_GT(magnitude(l0 - before1), 0.1f);  // the two faces did lean apart
    // A vertex that meets nothing keeps its own normal.
    EXPECT_EQ(normal(left, 1), before1);
}

}  // namespace
