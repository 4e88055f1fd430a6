// Static vertex lighting of tile meshes: the per-vertex sum, the colour
// pool's life, and the queue of partition nodes a changed light reaches.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "BSPNode.h"
#include "GLRender.h"
#include "LightManager.h"
#include "Material.h"
#include "MdlNodeLight.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "RoomFixture.h"
#include "Scene.h"
#include "StaticLighting.h"
#include "TileData.h"
#include "VertexPrimitive.h"
#include "nodedata.h"

namespace {

using Rgba = std::array<int, 4>;

// One mesh part of a hand-built model with vertices in the model's pool.
struct LitMesh {
    LitMesh(const char* name, const std::vector<Vector>& positions, const std::vector<Vector>& normals)
        : builder(name) {
        node = builder.Add(new MdlNodeTriMesh, "ground");
        std::vector<std::vector<int>> faces;
        scenetest::SetMesh(node, positions, {{0, 1, 2}});
        roomtest::SetPoolVertices(builder.m_pModel, node, positions, normals);
        node->m_vDiffuse = Vector(1, 1, 1);
        node->m_vAmbient = Vector(1, 1, 1);
        part = std::make_unique<PartTriMesh>(node);
    }
    ~LitMesh() {
        part.reset();
        scenetest::FreeModel(builder.m_pModel);
    }
    Rgba Colour(int vertex) {
        const auto* bytes = static_cast<const unsigned char*>(
            GLRender::LockPool(part->m_nPositionPool, 0, 0, GLRender::kLockRead));
        Rgba out{-1, -1, -1, -1};
        if (bytes != nullptr)
            for (int i = 0; i < 4; ++i)
                out[i] = bytes[4 * vertex + i];
        GLRender::UnlockPool(part->m_nPositionPool);
        return out;
    }
    scenetest::ModelBuilder builder;
    MdlNodeTriMesh* node;
    std::unique_ptr<PartTriMesh> part;
};

// A light part at a place, of a colour and radius.
struct Light {
    Light(const Vector& at, const Vector& colour, float radius, bool ambientOnly = false) {
        node.m_bAmbientOnly = ambientOnly ? 1 : 0;
        part = std::make_unique<PartLight>(&node);
        part->m_nDynamicType = 0;
        part->m_vColor = colour;
        part->m_fRadius = radius;
        part->m_vPosition = at;
        part->m_vWorldPosition = at;
    }
    MdlNodeLight node;
    std::unique_ptr<PartLight> part;
};

List<PartLight*> Lights(std::initializer_list<Light*> lights) {
    List<PartLight*> list;
    for (Light* light : lights)
        list.Add(light->part.get());
    return list;
}

const std::vector<Vector> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<Vector> kUp(3, Vector(0, 0, 1));

}  // namespace

TEST(StaticLighting, VertexSumsFallOffWithDistanceAndFacing) {
    LitMesh mesh("lit_sum", kTriangle, kUp);
    // Above the first vertex: distance 2 of radius 4 gives a = 0.5, facing 1.
    Light above(Vector(0, 0, 2), Vector(1, 0.5f, 0), 4.0f);
    // Below the plane: every vertex faces away from it.
    Light below(Vector(0, 0, -1), Vector(1, 1, 1), 10.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&above, &below}), nullptr);
    ASSERT_TRUE(mesh.part->m_bOwnsPool);
    EXPECT_EQ(mesh.Colour(0), (Rgba{128, 64, 0, 255}));
    // At (1, 0, 0): d = sqrt 5, a = 1 - d / 4, f = 2 / d.
    const float d = std::sqrt(5.0f);
    const float v = (1 - d / 4) * (2 / d);
    EXPECT_EQ(mesh.Colour(1)[0], static_cast<int>(v * 255 + 0.5f));
}

TEST(StaticLighting, VertexAtTheLightAndZeroRadius) {
    LitMesh mesh("lit_at", kTriangle, kUp);
    // A vertex exactly at the light: distance 1e-6, no division by zero;
    // an ambient-only light lights it all but 1e-6 (0.5 x 255 just below
    // 127.5), a directional one not at all.
    Light ambient(Vector(0, 0, 0), Vector(0.5f, 0.5f, 0.5f), 1.0f, true);
    Light directional(Vector(0, 0, 0), Vector(1, 1, 1), 1.0f);
    Light none(Vector(0, 0, 1), Vector(1, 1, 1), 0.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&ambient, &directional, &none}), nullptr);
    EXPECT_EQ(mesh.Colour(0), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(mesh.Colour(1), (Rgba{0, 0, 0, 255}));
}

TEST(StaticLighting, SumsThatAreNoNumberGiveBlack) {
    // A model's vertex and normal that are not numbers, and a light colour
    // that is not one: each vertex the sum reaches is black, not undefined.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LitMesh mesh("lit_nan", {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                 {Vector(0, 0, 1), Vector(nan, nan, nan), Vector(0, 0, 1)});
    Light light(Vector(0, 0, 1), Vector(1, 1, 1), 10.0f, true);
    Light odd(Vector(0, 0, 1), Vector(nan, 1, 0), 10.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&light, &odd}), nullptr);
    EXPECT_EQ(mesh.Colour(0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(mesh.Colour(1), (Rgba{0, 0, 0, 255}));
    // The last vertex is a number but for the odd light's red.
    EXPECT_EQ(mesh.Colour(2)[0], 0);
    EXPECT_EQ(mesh.Colour(2)[1], 255);
}

TEST(StaticLighting, BrightLightsSaturateAndDecalsStartWhite) {
    LitMesh mesh("lit_sat", kTriangle, kUp);
    Light a(Vector(0, 0, 0.1f), Vector(3, 2, 1.5f), 100.0f);
    Light b(Vector(0, 0, 0.1f), Vector(3, 2, 0.5f), 100.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&a, &b}), nullptr);
    EXPECT_EQ(mesh.Colour(0), (Rgba{255, 255, 255, 255}));
    mesh.part->m_pMaterial->m_bDecal = true;
    Light dim(Vector(0, 0, 50), Vector(0.01f, 0.01f, 0.01f), 1.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&dim}), nullptr);
    EXPECT_EQ(mesh.Colour(2), (Rgba{255, 255, 255, 255}));
}

TEST(StaticLighting, PoolIsDroppedAndMadeAgain) {
    LitMesh mesh("lit_pool", kTriangle, kUp);
    const int pools = GLRender::GetPoolManager()->GetLivePoolCount();
    Light light(Vector(0, 0, 1), Vector(1, 1, 1), 5.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&light}), nullptr);
    EXPECT_TRUE(mesh.part->m_bOwnsPool);
    EXPECT_EQ(GLRender::GetPoolManager()->GetLivePoolCount(), pools + 1);
    mesh.part->m_pPrimitive = new VertexPrimitiveFlat(mesh.part.get());
    mesh.part->m_pPrimitive->m_bRebuild = 0;
    LightPartTriMesh(mesh.part.get(), List<PartLight*>(), nullptr);
    EXPECT_FALSE(mesh.part->m_bOwnsPool);
    EXPECT_EQ(mesh.part->m_nPositionPool, -1);
    EXPECT_EQ(mesh.part->m_pPrimitive->m_bRebuild, 1);
    EXPECT_EQ(GLRender::GetPoolManager()->GetLivePoolCount(), pools);
    // Self-illumination alone keeps a pool.
    mesh.part->m_vSelfIllumColor = Vector(0.2f, 0, 0);
    LightPartTriMesh(mesh.part.get(), List<PartLight*>(), nullptr);
    EXPECT_TRUE(mesh.part->m_bOwnsPool);
    EXPECT_EQ(mesh.Colour(1), (Rgba{51, 0, 0, 255}));
}

TEST(StaticLighting, VertexColoursTintTheSum) {
    LitMesh mesh("lit_tint", kTriangle, kUp);
    // Give the layout a colour at the second coordinate set's place.
    mesh.node->m_nOffsetColor = 32;
    const int first = static_cast<int>(mesh.node->m_nVertexDataOffset);
    auto* block = static_cast<unsigned char*>(
        GLRender::LockPool(mesh.builder.m_pModel->m_nVertexPool, first, 3 * roomtest::kStride, GLRender::kLockWrite));
    ASSERT_NE(block, nullptr);
    const unsigned char tint[4] = {255, 0, 51, 255};
    std::memcpy(block + 32, tint, 4);
    GLRender::UnlockPool(mesh.builder.m_pModel->m_nVertexPool);
    Light light(Vector(0, 0, 1e-3f), Vector(1, 1, 1), 1000.0f);
    LightPartTriMesh(mesh.part.get(), Lights({&light}), nullptr);
    EXPECT_EQ(mesh.Colour(0), (Rgba{255, 0, 51, 255}));
}
