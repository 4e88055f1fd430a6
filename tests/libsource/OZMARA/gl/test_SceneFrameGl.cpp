// A whole scene frame on a real context: the passes leave no GL error, an
// empty attribute stack and, through the frame's attribute push, the enables
// as they found them.
#include <memory>

#include "COzmRoom.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "Camera.h"
#include "Gob.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "RenderBuckets.h"
#include "Scene.h"

#include "DeviceGlTest.h"

namespace {

class SceneFrameGlTest : public DeviceGlTest {};

bool GlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

GLenum GlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

TEST_F(SceneFrameGlTest, FramesWithAndWithoutACurrentRoomLeaveTheStateAsPromised) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    while (GlError() != GL_NO_ERROR) {
    }
    for (bool currentRoom : {false, true}) {
        Scene scene("glframe");
        COzmRoom* room = new COzmRoom("glroom");
        room->boxmin = Vector(-10, -10, -10);
        room->boxmax = Vector(10, 10, 10);
        scene.m_pRooms.Add(room);
        scene.m_pCurrentRoom = currentRoom ? room : nullptr;
        std::unique_ptr<Camera> camera(static_cast<Camera*>(NewCOzmCamera("glcamera")));
        camera->AttachToScene(&scene);
        camera->SetViewPort(0, 0, 640, 480);
        camera->SetPosition(Vector(0, 0, 5));
        const GLenum caps[] = {GL_BLEND,    GL_ALPHA_TEST,     GL_DEPTH_TEST, GL_STENCIL_TEST,
                               GL_LIGHTING, GL_COLOR_MATERIAL, GL_FOG,        GL_CULL_FACE};
        bool before[8];
        for (int i = 0; i < 8; ++i)
            before[i] = GlEnabled(caps[i]);
        for (int frame = 0; frame < 2; ++frame)
            camera->RenderScene();
        EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR)) << currentRoom;
        EXPECT_EQ(GlInteger(GL_ATTRIB_STACK_DEPTH), 0) << currentRoom;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(GlEnabled(caps[i]), before[i]) << std::hex << caps[i];
        // The client arrays are not in the pushed state: the last step turns them off.
        EXPECT_FALSE(GlEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(GlEnabled(GL_NORMAL_ARRAY));
        camera->AttachToScene(nullptr);
        ClearBuckets(&scene);
    }
    // Scenes take the shared normalisation cube map from the texture cache;
    // the cache keeps it for the run, so the test hands it back.
    OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    device->ShutDown(0, 1);
}

}  // namespace
