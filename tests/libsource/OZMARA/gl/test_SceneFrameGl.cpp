// A whole scene frame on a real context: the room's grass shows where the
// camera looks and nowhere else, and the passes leave no GL error, an empty
// attribute stack and, through the frame's attribute push, the enables as
// they found them.
#include <cmath>
#include <memory>

#include "COzmRoom.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "Camera.h"
#include "Gob.h"
#include "LightManager.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGrass.h"
#include "OzmImageRead.h"
#include "RenderBuckets.h"
#include "Scene.h"

#include "../RoomFixture.h"
#include "DeviceGlTest.h"
#include "GrassFrame.h"

namespace {

class SceneFrameGlTest : public DeviceGlTest {};

bool SceneFrameGlGlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

GLenum SceneFrameGlGlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

TEST_F(SceneFrameGlTest, FramesWithAndWithoutACurrentRoomLeaveTheStateAsPromised) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    while (SceneFrameGlGlError() != GL_NO_ERROR) {
    }
    // A grass room whose blades show their texture under full ambient light.
    Model* model = grassframe::GrassRoom("frame_gl_room", Vector(1, 1, 1));
    for (bool currentRoom : {false, true}) {
        Scene scene("glframe");
        scene.SpawnRoom("frame_gl_room", Vector(), Quaternion());
        scene.m_vAmbient = Vector(1, 1, 1);
        scene.m_pCurrentRoom = currentRoom ? scene.GetRoom(0) : nullptr;
        std::unique_ptr<Camera> camera = grassframe::GrassRoomCamera("glcamera", scene);
        const GLenum caps[] = {GL_BLEND,    GL_ALPHA_TEST,     GL_DEPTH_TEST, GL_STENCIL_TEST,
                               GL_LIGHTING, GL_COLOR_MATERIAL, GL_FOG,        GL_CULL_FACE};
        bool before[8];
        for (int i = 0; i < 8; ++i)
            before[i] = SceneFrameGlGlEnabled(caps[i]);
        for (int frame = 0; frame < 2; ++frame)
            camera->RenderScene();
        // With a current room the room-only passes after the objects
        // (shadows, frame-buffer effects) shift the blue: red and green are
        // checked there.
        const grassframe::Counts seen = grassframe::DrawAndCount(*camera, grassframe::kBlade, currentRoom ? 2 : 3);
        EXPECT_GT(seen.want, grassframe::kWidth * grassframe::kHeight / 10) << currentRoom;
        EXPECT_EQ(seen.other, 0) << currentRoom << ": " << int(seen.firstOther[0]) << ", "
                                 << int(seen.firstOther[1]) << ", " << int(seen.firstOther[2]);
        EXPECT_EQ(SceneFrameGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << currentRoom;
        EXPECT_EQ(GlInteger(GL_ATTRIB_STACK_DEPTH), 0) << currentRoom;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(SceneFrameGlGlEnabled(caps[i]), before[i]) << std::hex << caps[i];
        // The client arrays are not in the pushed state: the last step turns them off.
        EXPECT_FALSE(SceneFrameGlGlEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(SceneFrameGlGlEnabled(GL_NORMAL_ARRAY));
        // Turned to look up, away from the floor: nothing but the clear colour.
        camera->SetOrientation(Quaternion(Vector(1, 0, 0), 3.0f));
        const grassframe::Counts away = grassframe::DrawAndCount(*camera, grassframe::kBlade);
        EXPECT_EQ(away.clear, grassframe::kWidth * grassframe::kHeight) << currentRoom;
        camera->AttachToScene(nullptr);
        ClearBuckets(&scene);
    }
    OzmGrassClearInfo();
    OzmResetRasterCallbacks();
    scenetest::FreeModel(model);
    // Scenes take the shared normalisation cube map from the texture cache;
    // the cache keeps it for the run, so the test hands it back.
    OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    device->ShutDown(0, 1);
}

}  // namespace
