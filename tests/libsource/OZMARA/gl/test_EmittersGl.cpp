// Emitters drawn on a real context: an additive particle adds its colour,
// and the emitter of a distorting object marks the stencil only.
#include <cstring>

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeEmitter.h"
#include "Part.h"
#include "Particle.h"

#include "DeviceGlTest.h"

namespace {

// Draws one emitter straight in clip space and reads back the middle pixel. The order is Start,
// RedEmitter, PlainFrame, then RenderFunc between StartEmitterLayer and StopEmitterLayer.
class EmittersGlTest : public DeviceGlTest {
protected:
    template <class T>
    T Gl(const char* name) {
        return GlEntry<T>(name);
    }
    // Identity transforms, nothing tested, a black colour buffer and a clear stencil.
    void PlainFrame() {
        // With both matrices at identity, x and y from -1 to 1 span the whole viewport.
        Gl<void(APIENTRY*)(GLenum)>("glMatrixMode")(GL_PROJECTION);
        Gl<void(APIENTRY*)()>("glLoadIdentity")();
        Gl<void(APIENTRY*)(GLenum)>("glMatrixMode")(GL_MODELVIEW);
        Gl<void(APIENTRY*)()>("glLoadIdentity")();
        for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_TEXTURE_2D, GL_FOG})
            Gl<void(APIENTRY*)(GLenum)>("glDisable")(cap);
        Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, 640, 480);
        Gl<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0, 0, 0, 0);
        Gl<void(APIENTRY*)(GLint)>("glClearStencil")(0);
        // glClear obeys the stencil mask, so all eight bits are opened first; otherwise masked
        // bits would keep old values.
        Gl<void(APIENTRY*)(GLuint)>("glStencilMask")(0xFF);
        Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    void ReadCentre(GLenum format, GLenum type, void* out) {
        // Pixel (320, 240) is the middle of the 640 x 480 window. The out buffer needs four bytes
        // for RGBA and one for a stencil index.
        Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            320, 240, 1, 1, format, type, out);
    }
    // One red particle of half size 1 at the origin: it covers the view.
    PartEmitter* RedEmitter(MdlNodeEmitter& node, const char* blend) {
        // The node's names are filled in before the instance is created from it.
        std::strncpy(node.m_sData.m_szUpdate, "Fountain", 31);
        std::strncpy(node.m_sData.m_szRender, "Normal", 31);
        std::strncpy(node.m_sData.m_szBlend, blend, 31);
        PartEmitter* e = static_cast<PartEmitter*>(node.InternalCreateInstance(nullptr));
        e->Param(kLifeExp) = -1.0f;
        // A full size of 2 gives a half size of 1, so the quad reaches from -1 to 1 on both axes.
        e->Param(kSizeStart) = 2.0f;
        e->Param(kAlphaStart) = 1.0f;
        e->m_vColorStart = Vector(1, 0, 0);
        e->AnimateParticles(0.0f);
        e->TakeParticle(0.0f);
        return e;
    }
};

// Adding full red at alpha 1 to the black frame gives 0 + 255 = 255 in red and leaves green and
// blue at 0.
TEST_F(EmittersGlTest, AdditiveRedParticleFillsTheCentre) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    MdlNodeEmitter node;
    PartEmitter* e = RedEmitter(node, "Additive");
    PlainFrame();
    PartEmitter::StartEmitterLayer();
    e->RenderFunc();
    PartEmitter::StopEmitterLayer();
    unsigned char pixel[4] = {};
    ReadCentre(GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(countfaces > 0, true);
    delete e;
    device->ShutDown(0, 1);
}

// The frame-blending passes draw with fog off; fog that was on before the
// emitter is on again after it, whatever the blend mode.
TEST_F(EmittersGlTest, FrameBlendingGivesTheFogBack) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    for (const char* blend : {"Normal", "PunchThrough", "Additive"}) {
        MdlNodeEmitter node;
        node.m_sData.m_bFrameBlending = 1;
        PartEmitter* e = RedEmitter(node, blend);
        PlainFrame();
        // Has to follow PlainFrame, which turns fog off.
        Gl<void(APIENTRY*)(GLenum)>("glEnable")(GL_FOG);
        PartEmitter::StartEmitterLayer();
        e->RenderFunc();
        PartEmitter::StopEmitterLayer();
        EXPECT_EQ(Gl<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(GL_FOG), GL_TRUE) << blend;
        Gl<void(APIENTRY*)(GLenum)>("glDisable")(GL_FOG);
        delete e;
    }
    device->ShutDown(0, 1);
}

TEST_F(EmittersGlTest, DistortionEmitterWritesStencilOnly) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    // Without stencil bits there is nothing to read back. The device is shut down first because
    // GTEST_SKIP returns from the test.
    if (GlInteger(GL_STENCIL_BITS) <= 0) {
        device->ShutDown(0, 1);
        GTEST_SKIP() << "no stencil bits";
    }
    Gob owner("emitter_gl_distortion");
    owner.m_pModel = new Model("emitter_gl_distortion_model");
    owner.m_pModel->AddRef(&owner);
    owner.m_bDistortion = true;
    MdlNodeEmitter node;
    PartEmitter* e = RedEmitter(node, "Normal");
    // The instance was created with a null owner, so the distorting object is attached here,
    // before drawing.
    e->m_pGob = &owner;
    PlainFrame();
    PartEmitter::StartEmitterLayer();
    e->RenderFunc();
    PartEmitter::StopEmitterLayer();
    // Starts at 9 so that a read that failed could not pass for the black that is expected.
    unsigned char pixel[4] = {9, 9, 9, 9};
    ReadCentre(GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    unsigned char stencil = 0;
    ReadCentre(GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    // PlainFrame cleared the stencil to 0, so the 1 comes from the emitter's draw.
    EXPECT_EQ(stencil, 1);
    // The owner lives on the stack and is not the emitter's, so the link is cut before the emitter
    // is deleted.
    e->m_pGob = nullptr;
    delete e;
    device->ShutDown(0, 1);
}

}  // namespace
