// A room with grass drawn on a real context: the near bins build and draw
// their blades, and the frame leaves no GL error and the state as it found
// it.
#include <memory>

#include "COzmRoom.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "COzmTriangleBin.h"
#include "Camera.h"
#include "OzmGrass.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "WindManager.h"
#include "nodedata.h"

#include "../RoomFixture.h"
#include "DeviceGlTest.h"

namespace {

class GrassGlTest : public DeviceGlTest {};

GLenum GlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool GlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

TEST_F(GrassGlTest, GrassOfARoomDrawsWithoutError) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    while (GlError() != GL_NO_ERROR) {
    }
    COzmGrassInfo grass;
    std::snprintf(grass.m_szTextureName, sizeof grass.m_szTextureName, "%s", "grass");
    grass.m_fDensity = 3.0f;
    grass.m_fQuadSize = 0.5f;
    OzmGrassAddInfo(1, grass);
    roomtest::RoomModelOptions options;
    options.side = 8.0f;
    Model* model = roomtest::RoomModel("grass_gl_room", options);
    model->AddRef(model);
    {
        Scene scene("glgrass");
        scene.SpawnRoom("grass_gl_room", Vector(), Quaternion());
        scene.m_pWindManager->SetGlobalWind(Vector(2, 1, 0));
        std::unique_ptr<Camera> camera(static_cast<Camera*>(NewCOzmCamera("glgrasscamera")));
        camera->AttachToScene(&scene);
        camera->SetViewPort(0, 0, 640, 480);
        camera->SetPosition(Vector(4, 4, 6));
        const GLenum caps[] = {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_TEXTURE_2D};
        bool before[6];
        for (int i = 0; i < 6; ++i)
            before[i] = GlEnabled(caps[i]);
        for (int frame = 0; frame < 3; ++frame)
            camera->RenderScene();
        EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(GlInteger(GL_ATTRIB_STACK_DEPTH), 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(GlEnabled(caps[i]), before[i]) << std::hex << caps[i];
        EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_FALSE(GlEnabled(GL_VERTEX_PROGRAM_ARB));
        // Every bin lies within the near radius: built and handed to the
        // grass pass.
        List<COzmTriangleBin*>& bins = NodeData(scene.GetRoom(0))->m_pBins;
        ASSERT_GT(bins.count, 0);
        for (int i = 0; i < bins.count; ++i)
            EXPECT_NE(bins[i]->m_pBlock, nullptr) << i;
        EXPECT_GT(binbucket.count, 0);
        camera->AttachToScene(nullptr);
        ClearBuckets(&scene);
    }
    OzmGrassClearInfo();
    scenetest::FreeModel(model);
    OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    device->ShutDown(0, 1);
}

}  // namespace
