// Parts that move by themselves: dangly meshes, the glowblade trail and
// scrolling texture coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "COzmScene.h"
#include "GLRender.h"
#include "Gob.h"
#include "MdlNodeMeshKinds.h"
#include "OzmSceneControl.h"
#include "Part.h"
#include "SceneModelBuilder.h"

namespace {

// A dangly node of vertices at rest along x, the given constraints.
struct DanglyRig {
    explicit DanglyRig(std::vector<float> constraints, float displacement = 100.0f) {
        node.m_nVertexCount = static_cast<uint16_t>(constraints.size());
        node.m_pRestPositions = new float[constraints.size() * 3];
        for (size_t i = 0; i < constraints.size(); ++i) {
            node.m_pRestPositions[3 * i] = static_cast<float>(i);
            node.m_pRestPositions[3 * i + 1] = 0.0f;
            node.m_pRestPositions[3 * i + 2] = 0.0f;
            node.m_pConstraints.Add(constraints[i]);
        }
        node.m_fDisplacement = displacement;
        node.m_fTightness = 1.0f;
        node.m_fPeriod = 0.0f;
        part = std::make_unique<PartDanglyMesh>(&node);
    }
    Vector At(int i) const {
        const float* p = part->m_pCurrentPositions + 3 * i;
        return Vector(p[0], p[1], p[2]);
    }
    MdlNodeDanglyMesh node;
    std::unique_ptr<PartDanglyMesh> part;
};

}  // namespace

class PartPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = currentscene;
        currentscene = &scene;
        wind = OzmGetGlobalWind();
    }
    void TearDown() override {
        currentscene = saved;
        OzmSetGlobalWind(wind);
    }
    COzmScene scene{"mainscene"};
    COzmScene* saved = nullptr;
    Vector wind;
};

TEST_F(PartPhysicsTest, DanglyConstraintsBindVerticesToRest) {
    // 255 holds a vertex at rest; 0 leaves it out; between, wind pushes it.
    DanglyRig rig({255.0f, 0.0f, 128.0f, 50.0f}, 0.5f);
    rig.part->m_pCurrentPositions[3 * 1 + 1] = 7.0f;  // never simulated
    OzmSetGlobalWind(Vector(1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
        rig.part->Animate(0.02f);
    EXPECT_EQ(rig.At(0), Vector(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(rig.At(1).y, 7.0f);
    // The wind pushes along x as far as the share (1 - c / 255) x d allows.
    EXPECT_NEAR(rig.At(2).x, 2.0f + (1.0f - 128.0f / 255.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(rig.At(3).x, 3.0f + (1.0f - 50.0f / 255.0f) * 0.5f, 1e-4f);
}

TEST_F(PartPhysicsTest, DanglyStepsAreClampedAndJumpsSnapToRest) {
    // The velocity after one step from an offset shows the step used:
    // c x tightness x 0.5 x dt x (rest - vertex).
    const struct {
        float dt;
        float used;
    } cases[] = {{0.1f, 0.035f}, {0.001f, 0.0125f}, {0.02f, 0.02f}};
    for (const auto& c : cases) {
        DanglyRig rig({100.0f});
        rig.part->Animate(c.dt);  // remembers the transform
        rig.part->m_pCurrentPositions[0] = 1.0f;
        rig.part->m_pVelocities[0] = 0.0f;
        rig.part->Animate(c.dt);
        EXPECT_NEAR(rig.part->m_pVelocities[0], -100.0f * 0.5f * c.used, 1e-4f) << c.dt;
    }
    DanglyRig rig({100.0f});
    rig.part->Animate(0.02f);
    rig.part->m_pCurrentPositions[1] = 3.0f;
    rig.part->m_vPosition = Vector(6.0f, 0.0f, 0.0f);
    rig.part->Animate(0.02f);
    EXPECT_EQ(rig.At(0), Vector(0.0f, 0.0f, 0.0f));
    // Without a current scene nothing moves.
    currentscene = nullptr;
    rig.part->m_pCurrentPositions[1] = 3.0f;
    rig.part->Animate(0.02f);
    EXPECT_FLOAT_EQ(rig.At(0).y, 3.0f);
}

TEST_F(PartPhysicsTest, GlowbladeKeepsOneToTwentySegmentsAndResetsOnJumps) {
    PartGlowblade blade(nullptr);
    // While the scene is stopped nothing ages: the ring fills up to 20.
    scene.DisableAnimations();
    for (int i = 0; i < 25; ++i) {
        blade.m_vPosition = Vector(0.01f * static_cast<float>(i), 0.0f, 0.0f);
        blade.Animate(0.01f);
    }
    EXPECT_EQ(blade.m_nCount, 20);
    EXPECT_EQ(glowbladeSegments, 20);
    EXPECT_EQ((blade.m_nHead + PartGlowblade::kSegments - blade.m_nCount) % PartGlowblade::kSegments,
              blade.m_nTail);
    // A jump of more than 1 empties the ring before the new segment.
    blade.m_vPosition = Vector(5.0f, 0.0f, 0.0f);
    blade.Animate(0.01f);
    EXPECT_EQ(blade.m_nCount, 1);
    // Old segments retire as they age, but the newest stays; a still blade
    // adds nothing.
    scene.EnableAnimations();
    for (int i = 0; i < 10; ++i)
        blade.Animate(0.02f);
    EXPECT_EQ(blade.m_nCount, 1);
    blade.m_vPosition = Vector(5.1f, 0.0f, 0.0f);
    blade.Animate(0.001f);
    blade.m_vPosition = Vector(5.2f, 0.0f, 0.0f);
    blade.Animate(0.001f);
    EXPECT_EQ(blade.m_nCount, 2);
    EXPECT_EQ(blade.m_Segments[(blade.m_nHead + PartGlowblade::kSegments - 1) % PartGlowblade::kSegments]
                  .m_vPosition,
              Vector(5.2f, 0.0f, 0.0f));
}

TEST_F(PartPhysicsTest, TextureCoordinatesScrollAndJitterAroundTheBase) {
    scenetest::ModelBuilder builder("uvmodel");
    MdlNodeTriMesh* mesh = builder.Add(new MdlNodeTriMesh, "water");
    mesh->m_bAnimateUV = 1;
    mesh->m_fUVDirectionX = 0.1f;
    mesh->m_nVertexCount = 2;
    mesh->m_nVertexStride = 20;
    mesh->m_nOffsetPosition = 0;
    mesh->m_nOffsetTexCoords[0] = 12;
    Model* model = builder.m_pModel;
    ASSERT_TRUE(GLRender::ResizePool(model->m_nVertexPool, 40));
    const float vertices[10] = {0, 0, 0, 0.5f, 0.25f, 1, 0, 0, 0.75f, 1.0f};
    auto written = [&](int vertex, int axis) {
        const float* pool = static_cast<const float*>(GLRender::LockPool(model->m_nVertexPool, 0, 40, 8));
        const float value = pool[vertex * 5 + 3 + axis];
        GLRender::UnlockPool(model->m_nVertexPool);
        return value;
    };
    std::memcpy(GLRender::LockPool(model->m_nVertexPool, 0, 40, 1), vertices, sizeof(vertices));
    GLRender::UnlockPool(model->m_nVertexPool);
    {
        PartTriMesh part(mesh);
        ASSERT_NE(part.m_nJitterPool, -1);
        // No jitter: the base scrolls, the written coordinates stay.
        for (int i = 0; i < 10; ++i)
            ProceduralAnimateHierarchy(&part);
        EXPECT_NEAR(part.m_pBaseTexCoords[0], 1.5f, 1e-4f);
        EXPECT_FLOAT_EQ(written(0, 0), 0.5f);
        EXPECT_FLOAT_EQ(written(1, 1), 1.0f);
        // With jitter the written coordinates stay within half of it of the base.
        mesh->m_fUVJitter = 0.02f;
        mesh->m_fUVJitterSpeed = 1.0f;
        for (int i = 0; i < 10; ++i)
            ProceduralAnimateHierarchy(&part);
        EXPECT_NEAR(written(0, 0), part.m_pBaseTexCoords[0], 0.01f + 1e-5f);
        EXPECT_NEAR(written(1, 0), 2.75f, 0.01f + 1e-5f);
        EXPECT_NEAR(written(1, 1), 1.0f, 0.01f + 1e-5f);
    }
    scenetest::FreeModel(model);
}
