// A room with grass drawn on a real context: the near bins build and draw
// their blades in their texture's colour lit by the grass's ambient colour
// under the scene's ambient light, where the camera looks, and the frame
// leaves no GL error and the state as it found it.
#include <cmath>
#include <memory>

#include "COzmRoom.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "COzmTriangleBin.h"
#include "Camera.h"
#include "LightManager.h"
#include "OzmImageRead.h"
#include "OzmGrass.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "WindManager.h"
#include "nodedata.h"

#include "../RoomFixture.h"
#include "DeviceGlTest.h"
#include "GrassFrame.h"

namespace {

class GrassGlTest : public DeviceGlTest {};

GLenum GrassGlGlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool GrassGlGlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

TEST_F(GrassGlTest, GrassOfARoomShowsItsLitTextureWhereTheCameraLooks) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    while (GrassGlGlError() != GL_NO_ERROR) {
    }
    const Vector grassAmbient(0.5f, 1.0f, 0.25f);
    Model* model = grassframe::GrassRoom("grass_gl_room", grassAmbient);
    {
        Scene scene("glgrass");
        scene.SpawnRoom("grass_gl_room", Vector(), Quaternion());
        scene.m_pWindManager->SetGlobalWind(Vector(2, 1, 0));
        scene.m_vAmbient = Vector(1, 1, 1);
        std::unique_ptr<Camera> camera = grassframe::GrassRoomCamera("glgrasscamera", scene);
        const GLenum caps[] = {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_TEXTURE_2D};
        bool before[6];
        for (int i = 0; i < 6; ++i)
            before[i] = GrassGlGlEnabled(caps[i]);
        for (int frame = 0; frame < 2; ++frame)
            camera->RenderScene();
        // The blades show the texture times the ambient colour, nothing
        // else but the clear colour shows, and they cover a good part of
        // the frame.
        // The device's head light adds its ambient to the scene's.
        unsigned char lit[3];
        const float ambient[3] = {grassAmbient.x, grassAmbient.y, grassAmbient.z};
        const float head[3] = {headlightambient.x, headlightambient.y, headlightambient.z};
        for (int c = 0; c < 3; ++c)
            lit[c] = static_cast<unsigned char>(grassframe::kBlade[c] * std::fmin(1.0f, ambient[c] * (1.0f + head[c])) + 0.5f);
        const grassframe::Counts seen = grassframe::DrawAndCount(*camera, lit);
        EXPECT_GT(seen.want, 640 * 480 / 10);
        EXPECT_EQ(seen.other, 0) << int(seen.firstOther[0]) << ", " << int(seen.firstOther[1]) << ", "
                                 << int(seen.firstOther[2]);
        EXPECT_EQ(GrassGlGlError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(GlInteger(GL_ATTRIB_STACK_DEPTH), 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(GrassGlGlEnabled(caps[i]), before[i]) << std::hex << caps[i];
        EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_FALSE(GrassGlGlEnabled(GL_VERTEX_PROGRAM_ARB));
        // Every bin lies within the near radius: built and handed to the
        // grass pass.
        List<COzmTriangleBin*>& bins = NodeData(scene.GetRoom(0))->m_pBins;
        ASSERT_GT(bins.count, 0);
        for (int i = 0; i < bins.count; ++i)
            EXPECT_NE(bins[i]->m_pBlock, nullptr) << i;
        EXPECT_GT(binbucket.count, 0);
        // Turned to look up, away from the floor: no blade shows.
        camera->SetOrientation(Quaternion(Vector(1, 0, 0), 3.0f));
        const grassframe::Counts away = grassframe::DrawAndCount(*camera, lit);
        EXPECT_EQ(away.clear, 640 * 480);
        camera->AttachToScene(nullptr);
        ClearBuckets(&scene);
    }
    OzmGrassClearInfo();
    OzmResetRasterCallbacks();
    scenetest::FreeModel(model);
    OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    device->ShutDown(0, 1);
}

}  // namespace
