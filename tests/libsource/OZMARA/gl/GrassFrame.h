#pragma once
// A grass texture of one opaque colour served by name, and a camera's frame
// read back from the back buffer and sorted by colour: for the GL tests
// that draw a room's grass and check where and how it shows.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../RoomFixture.h"
#include "COzmCamera.h"
#include "Camera.h"
#include "DeviceGlTest.h"
#include "OzmGrass.h"
#include "OzmImageRead.h"
#include "Scene.h"

namespace grassframe {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The grass texture's colour.
constexpr unsigned char kBlade[3] = {60, 140, 60};

// For OzmGetRaster: "grass" as a 4 x 4 texture of kBlade.
inline unsigned char* ServeGrass(char* name, int* width, int* height, int* bytesPerPixel) {
    if (std::strcmp(name, "grass") != 0)
        return nullptr;
    *width = *height = 4;
    *bytesPerPixel = 4;
    auto* bytes = new unsigned char[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        std::memcpy(bytes + 4 * i, kBlade, 3);
        bytes[4 * i + 3] = 255;
    }
    return bytes;
}

// Grass of ServeGrass's texture (3 blades a square metre, half-metre quads,
// the ambient colour given) on surface 1, and an 8 m room model of that
// surface named `name`, referenced once. The caller clears the grass and
// the raster callbacks and frees the model.
inline Model* GrassRoom(const char* name, const Vector& ambient) {
    OzmGetRaster = ServeGrass;
    COzmGrassInfo grass;
    std::snprintf(grass.m_szTextureName, sizeof grass.m_szTextureName, "%s", "grass");
    grass.m_fDensity = 3.0f;
    grass.m_fQuadSize = 0.5f;
    grass.m_vAmbient = ambient;
    OzmGrassAddInfo(1, grass);
    roomtest::RoomModelOptions options;
    options.side = 8.0f;
    Model* model = roomtest::RoomModel(name, options);
    model->AddRef(model);
    return model;
}

// A kWidth x kHeight camera on the scene from beyond the near edge of a
// GrassRoom, 3 m up, looking down at its middle (63 degrees from the
// vertical).
inline std::unique_ptr<Camera> GrassRoomCamera(const char* name, Scene& scene) {
    std::unique_ptr<Camera> camera(static_cast<Camera*>(NewCOzmCamera(name)));
    camera->AttachToScene(&scene);
    camera->SetViewPort(0, 0, kWidth, kHeight);
    camera->SetPosition(Vector(4, -2, 3));
    camera->SetOrientation(Quaternion(Vector(1, 0, 0), std::atan(2.0f)));
    return camera;
}

// How many pixels show `want` (within 3, in the first `channels` of red,
// green and blue), how many the blue clear colour, and how many anything
// else (with the first such colour).
struct Counts {
    int want = 0;
    int clear = 0;
    int other = 0;
    unsigned char firstOther[3] = {};
};

// Clears to blue, draws the camera's frame and reads it back from the back
// buffer before any swap.
inline Counts DrawAndCount(Camera& camera, const unsigned char want[3], int channels = 3) {
    GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0.0f, 0.0f, 1.0f, 1.0f);
    GlEntry<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera.RenderScene();
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    GlEntry<void(APIENTRY*)(GLenum)>("glReadBuffer")(GL_BACK);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Counts counts;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned char* p = &rgba[i];
        bool near = true;
        for (int c = 0; c < channels; ++c)
            near = near && std::abs(p[c] - want[c]) <= 3;
        if (p[0] == 0 && p[1] == 0 && p[2] == 255) {
            ++counts.clear;
        } else if (near) {
            ++counts.want;
        } else if (counts.other++ == 0) {
            std::memcpy(counts.firstOther, p, 3);
        }
    }
    return counts;
}

}  // namespace grassframe
