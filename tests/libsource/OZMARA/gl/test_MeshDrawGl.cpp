// Mesh drawing on a real context: a quad drawn through each render path
// gives the documented pixel, every path leaves the state between part
// draws as it found it, and the vertex-program catalogue compiles unlit
// and with the light code for one to three lights.
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "COzmInternal.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "LightManager.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "OzmImageRead.h"
#include "Part.h"
#include "OzmModelRender.h"
#include "Scene.h"
#include "VertexPrimitive.h"
#include "VertexProgram.h"

#include "DeviceGlTest.h"
#include "../MeshDrawFixture.h"

namespace {

using GlProgramString = void(APIENTRY*)(GLenum, GLenum, GLsizei, const void*);
using GlEnv = void(APIENTRY*)(GLenum, GLuint, GLfloat, GLfloat, GLfloat, GLfloat);

// Gives one recorded error and clears it, which is why SetUp calls it in a loop until none is
// left.
GLenum MeshDrawGlGlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool MeshDrawGlGlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

// Solid 4 x 4 images by name (red, green, blue, alpha).
std::map<std::string, std::array<unsigned char, 4>>& MeshDrawGlImages() {
    // Static, because the raster callback captures nothing and finds its pixels here by name.
    static std::map<std::string, std::array<unsigned char, 4>> images;
    return images;
}

// The light code of a vertex program for count lights, as the light
// manager writes it.
std::string LightCode(int count) {
    // Moves position and normal through the rows in entries 92, 91, 90 and 89. Each result is
    // gathered in vReg0 and copied back only when complete, since every dot product still reads
    // the old value.
    std::string text =
        "MOV vFinalColour, program.env[89].xxxw;\nDP4 vReg0.x, vReg10, program.env[92];\n"
        "DP4 vReg0.y, vReg10, program.env[91];\nDP4 vReg0.z, vReg10, program.env[90];\n"
        "DP4 vReg0.w, vReg10, program.env[89];\nMOV vReg10, vReg0;\n"
        "DP3 vReg0.x, vNormalWorld, program.env[92];\nDP3 vReg0.y, vNormalWorld, program.env[91];\n"
        "DP3 vReg0.z, vNormalWorld, program.env[90];\nMOV vNormalWorld, vReg0;\n";
    // One light's text takes about 420 characters. snprintf would cut a longer one short without a
    // word, so the buffer must grow with the text.
    char line[640];
    for (int k = 0; k < count; ++k) {
        // Each light has a block of five entries counting down: light 0 reads 87, 86, 85 and 83,
        // light 1 reads 82, 81, 80 and 78, light 2 reads 77, 76, 75 and 73.
        const int b = 87 - 5 * k;
        // Entry b is the light's position. DST builds (1, d, d * d) from the distance d, and the
        // reciprocal of its dot product with entry b - 4 is the attenuation. After LIT, x is 1 and
        // y is the clamped cosine, so entry b - 1 is added whatever the angle and entry b - 2 only
        // on surfaces facing the light.
        std::snprintf(
            line, sizeof line,
            "ADD vReg0, -vReg10, program.env[%d];\nDP3 vReg0.w, vReg0, vReg0;\nRSQ vReg1.w, vReg0.w;\n"
            "MUL vReg2, vReg0, vReg1.w;\nDST vReg3, vReg0.w, vReg1.w;\n"
            "DP3 vReg3.w, vReg3, program.env[%d];\nRCP vReg3.w, vReg3.w;\n"
            "DP3 vReg0.x, vNormalWorld, vReg2;\nLIT vReg0, vReg0;\nMUL vReg0, vReg0, vReg3.w;\n"
            "MUL vReg1, vReg0.x, program.env[%d];\n"
            "MAD vFinalColour.xyzw, vReg1, program.env[95], vFinalColour;\n"
            "MUL vReg1, vReg0.y, program.env[%d];\n"
            "MAD vFinalColour.xyzw, vReg1, program.env[94], vFinalColour;\n",
            b, b - 4, b - 1, b - 2);
        text += line;
    }
    // The text stops short of END, which the caller has to append.
    return text +
           "ADD vFinalColour, vFinalColour, program.env[93];\nMOV vFinalColour.w, program.env[94];\n"
           "MOV result.color, vFinalColour;\n";
}

class MeshDrawGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        if (IsSkipped())
            return;
        m_pDevice = Start();
        ASSERT_NE(m_pDevice, nullptr);
        // Errors raised by starting the device are dropped, so that later checks speak for the
        // drawing alone.
        while (MeshDrawGlGlError() != GL_NO_ERROR) {
        }
        OzmGetRaster = [](char* name, int* w, int* h, int* bpp) -> unsigned char* {
            auto it = MeshDrawGlImages().find(name);
            if (it == MeshDrawGlImages().end())
                return nullptr;
            *w = *h = 4;
            *bpp = 4;
            // 4 * 4 pixels of 4 bytes; the release callback below frees this array with delete[],
            // so the two must change together.
            auto* bytes = new unsigned char[64];
            for (int i = 0; i < 16; ++i)
                std::memcpy(bytes + 4 * i, it->second.data(), 4);
            return bytes;
        };
        OzmReleaseRaster = [](void* image, int, int, int, int, int, int, bool) {
            delete[] static_cast<unsigned char*>(image);
        };
        // The expected pixels rest on the fragment-shader route; with any other the test ends
        // here.
        ASSERT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableFragmentShaders);
        BuildQuad();
        // A 64 x 64 colour target to draw into and read back.
        GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenFramebuffers")(1, &m_nFrameBuffer);
        // Drawing goes to a framebuffer object because pixels of a window that is covered or off
        // screen need not hold what was drawn.
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, m_nFrameBuffer);
        GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenRenderbuffers")(1, &m_nColour);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindRenderbuffer")(GL_RENDERBUFFER, m_nColour);
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage")(GL_RENDERBUFFER,
                                                                                            GL_RGBA8, 64, 64);
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint)>("glFramebufferRenderbuffer")(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_nColour);
        ASSERT_EQ(GlEntry<GLenum(APIENTRY*)(GLenum)>("glCheckFramebufferStatus")(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    // Also runs after a skip or a failed ASSERT in SetUp, so each pointer is checked. The order
    // matters: the material lets go of its textures, then the part goes, then the references taken
    // by Texture(), and the model last, because the part was built on its node.
    void TearDown() override {
        if (m_pPart != nullptr) {
            for (auto& slot : m_pPart->m_pMaterial->m_pTextures)
                slot.Set(nullptr);
            m_pPart->m_pMaterial->m_pEnvMapTexture.Set(nullptr);
            delete m_pPart;
        }
        for (COzmTexture* texture : m_pTextures)
            OzmTextureRelease(texture);
        if (m_pModel != nullptr)
            scenetest::FreeModel(m_pModel);
        if (m_pDevice != nullptr) {
            // The GL objects are deleted while the device still runs. A name left at 0 does no
            // harm, as GL ignores it when deleting.
            GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, 0);
            GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteFramebuffers")(1, &m_nFrameBuffer);
            GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteRenderbuffers")(1, &m_nColour);
            OzmResetRasterCallbacks();
            m_pDevice->ShutDown(0, 1);
        }
        DeviceGlTest::TearDown();
    }

    void BuildQuad() {
        scenetest::ModelBuilder b("glquad");
        MdlNodeTriMesh* mesh = b.Add(new MdlNodeTriMesh, "quad");
        m_pModel = b.m_pModel;
        meshtest::MakeDrawable(m_pModel, mesh);
        // The part refers to the mesh node, which belongs to the model, so the model has to
        // outlive the part.
        m_pPart = new PartTriMesh(mesh);
        m_pPart->m_pPrimitive = new VertexPrimitiveFlat(m_pPart);
    }

    COzmTexture* Texture(const char* name, std::array<unsigned char, 4> rgba) {
        // The pixels are stored before the texture is asked for, as the raster callback finds them
        // by name.
        MeshDrawGlImages()[name] = rgba;
        COzmTexture* texture = OzmTextureGetReference(const_cast<char*>(name), nullptr);
        // Each call takes one reference, given back in TearDown.
        m_pTextures.push_back(texture);
        OzmTextureMakeCurrent();
        return texture;
    }

    // Environment parameters are shared by all vertex programs, so a value set here holds
    // whichever program the path binds.
    void SetEnv(GLuint index, float x, float y, float z, float w) {
        GlEntry<GlEnv>("glProgramEnvParameter4fARB")(GL_VERTEX_PROGRAM_ARB, index, x, y, z, w);
    }

    // Clears a 64 x 64 corner, draws the quad over it through draw with the
    // state between part draws, and reads the middle pixel.
    template <class Draw>
    std::array<int, 4> DrawQuad(Draw draw) {
        auto fn = [](const char* name) { return GlEntry<void(APIENTRY*)()>(name); };
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, 64, 64);
        auto mode = GlEntry<void(APIENTRY*)(GLenum)>("glMatrixMode");
        // With both matrices at identity the quad's coordinates are clip coordinates, and no
        // camera comes into the expected pixel.
        mode(GL_PROJECTION);
        fn("glLoadIdentity")();
        mode(GL_MODELVIEW);
        fn("glLoadIdentity")();
        OzmGlDisable(GL_DEPTH_TEST);
        OzmGlDisable(GL_LIGHTING);
        OzmGlDisable(GL_CULL_FACE);
        // Blending stays on over a black background, so a path that leaves it alone shows its
        // colour times its alpha.
        OzmGlEnable(GL_BLEND);
        OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        OzmGlEnable(GL_ALPHA_TEST);
        GlEntry<void(APIENTRY*)(GLenum, GLfloat)>("glAlphaFunc")(GL_GREATER, 0.0f);
        GLRender::SelectTextureStage(0);
        OzmGlEnable(GL_TEXTURE_2D);
        auto client = GlEntry<void(APIENTRY*)(GLenum)>("glEnableClientState");
        client(GL_VERTEX_ARRAY);
        client(GL_NORMAL_ARRAY);
        GLRender::SelectClientTextureStage(0);
        client(GL_TEXTURE_COORD_ARRAY);
        OzmGlClearColor(0, 0, 0, 1);
        OzmGlClear(GL_COLOR_BUFFER_BIT);
        // Noted right before the draw, so that ExpectConventions can tell whether every push was
        // matched by a pop.
        m_nModelView = GlInteger(GL_MODELVIEW_STACK_DEPTH);
        m_nTexture = GlInteger(GL_TEXTURE_STACK_DEPTH);
        draw();
        unsigned char pixel[4] = {};
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // The state between part draws, as the path must leave it.
    void ExpectConventions(const char* path) {
        EXPECT_EQ(MeshDrawGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << path;
        EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_ALPHA) << path;
        EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA) << path;
        EXPECT_TRUE(MeshDrawGlGlEnabled(GL_ALPHA_TEST)) << path;
        EXPECT_EQ(GlInteger(GL_DEPTH_WRITEMASK), GL_TRUE) << path;
        EXPECT_FALSE(MeshDrawGlGlEnabled(GL_VERTEX_PROGRAM_ARB)) << path;
        EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << path;
        EXPECT_EQ(GlInteger(GL_MODELVIEW_STACK_DEPTH), m_nModelView) << path;
        EXPECT_EQ(GlInteger(GL_TEXTURE_STACK_DEPTH), m_nTexture) << path;
    }

    COzmInternalGL* m_pDevice = nullptr;
    Model* m_pModel = nullptr;
    PartTriMesh* m_pPart = nullptr;
    std::vector<COzmTexture*> m_pTextures;
    int m_nModelView = 0;
    int m_nTexture = 0;
    GLuint m_nFrameBuffer = 0;
    GLuint m_nColour = 0;
};

// The callers work out their colours in whole numbers, cutting off fractions, so a difference of 2
// is allowed.
void ExpectPixel(const std::array<int, 4>& pixel, int r, int g, int b, const char* path) {
    EXPECT_NEAR(pixel[0], r, 2) << path;
    EXPECT_NEAR(pixel[1], g, 2) << path;
    EXPECT_NEAR(pixel[2], b, 2) << path;
}

// The scene being drawn while it lives.
struct DrawnScene {
    DrawnScene() : scene("glmeshscene") { currentscene = &scene; }
    // The body runs before the scene member is destroyed, so currentscene never points at a dead
    // scene. As a local of the test, the whole object is gone before the fixture shuts the device
    // down.
    ~DrawnScene() {
        currentscene = nullptr;
        OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    }
    Scene scene;
};

TEST_F(MeshDrawGlTest, EachRenderPathDrawsItsFormulaAndRestoresTheState) {
    DrawnScene drawn;
    Material* material = m_pPart->m_pMaterial;
    auto* node = m_pPart->m_pNode->AsMdlNodeTriMesh();
    COzmTexture* diffuse = Texture("meshdiffuse", {200, 100, 200, 128});
    COzmTexture* second = Texture("meshsecond", {40, 80, 40, 255});
    material->m_pTextures[0].Set(diffuse);

    // Path 1: texel x entry 15 (w, w, w, z).
    ASSERT_EQ(m_pPart->GetRenderPath(), kRenderPathFlat);
    // Calls the path's function directly instead of Draw, so the texture and vertex arrays have to
    // be set up here.
    auto flat = DrawQuad([&] {
        SetEnv(15, 0, 0, 1, 0.5f);
        material->BindTexture0();
        m_pPart->m_pPrimitive->SetupVertexArraysStandard();
        RenderFlatVP(m_pPart->m_pPrimitive, m_pPart);
    });
    // Half of (200, 100, 200) is (100, 50, 100); blended over black with alpha 128 / 255 it
    // becomes (50, 25, 50).
    ExpectPixel(flat, 100 * 128 / 255, 50 * 128 / 255, 100 * 128 / 255, "flat");
    ExpectConventions("flat");

    // Path 13: x0 (pri + x1), pri = entry 15 = (0.25, 0.25, 0.25), blended
    // with the program's alpha pri.a x0.a = 128 / 255.
    node->m_bLightmapped = 1;
    // The node's flag and a second texture together lead to the light-map path.
    material->m_pTextures[1].Set(second);
    ASSERT_EQ(m_pPart->GetRenderPath(), kRenderPathLightmap);
    auto lightmapped = DrawQuad([&] {
        SetEnv(15, 0, 0, 1, 0.25f);
        m_pPart->Draw(false);
    });
    // 0.25 is about 64 of 255. Red is 200 * 104 / 255 = 81, then 81 * 128 / 255 = 40; green is 100
    // * 144 / 255 = 56, then 28.
    ExpectPixel(lightmapped, 200 * (64 + 40) / 255 * 128 / 255, 100 * (64 + 80) / 255 * 128 / 255,
                200 * (64 + 40) / 255 * 128 / 255, "lightmap");
    ExpectConventions("lightmap");

    // Path 11: x0 pri + (1 - x0.a) x1 with the ambient constant's alpha;
    // the cube program's colour is black.
    node->m_bLightmapped = 0;
    material->m_pTextures[1].Set(nullptr);
    material->m_pEnvMapTexture.Set(second);
    ASSERT_EQ(m_pPart->GetRenderPath(), kRenderPathEnvironment);
    auto environment = DrawQuad([&] { m_pPart->Draw(false); });
    // With the cube program's colour black only the second term remains: 1 - 128 / 255 = 127 /
    // 255, so red is 40 * 127 / 255 = 19 and green 80 * 127 / 255 = 39.
    ExpectPixel(environment, 40 * 127 / 255, 80 * 127 / 255, 40 * 127 / 255, "environment");
    ExpectConventions("environment");
    material->m_pEnvMapTexture.Set(nullptr);

    // Path 6: the diffuse texture drawn opaque over whatever is behind.
    auto opaque = DrawQuad([&] {
        material->BindTexture0();
        m_pPart->m_pPrimitive->SetupVertexArraysStandard();
        RenderBumpmapFallback(m_pPart->m_pPrimitive);
    });
    // The full texel shows although its alpha is 128; had it been blended, the pixel would be
    // about (100, 50, 100).
    ExpectPixel(opaque, 200, 100, 200, "bump fallback");
    ExpectConventions("bump fallback");

    // Hologram of a light-mapped surface: nothing drawn, state kept.
    auto hologram = DrawQuad(
        [&] { RenderHologramEffect(kRenderPathLightmap, m_pPart->m_pPrimitive->AsVertexPrimitiveFlat()); });
    // Black is the clear colour, so the quad left no trace.
    ExpectPixel(hologram, 0, 0, 0, "hologram");
    ExpectConventions("hologram");
    material->m_pTextures[0].Set(nullptr);
}

TEST_F(MeshDrawGlTest, TheCatalogueCompilesUnlitAndWithOneToThreeLights) {
    const char* const texts[] = {
        szStandardVPARB,     szStandardFogVPARB,    szStandardCubeVPARB, szStandardLightmapCubeVPARB,
        szSkinVPARB,         szSkinFogVPARB,        szSkinCubeMapVPARB,  szSkinBumpedOutVPARB,
        szNewSkinBumpyVPARB, szBumpedOutVPARB,      cHoloVPARB,          cHoloSkinVPARB,
        szBumpyShinyVPARB,   szBumpyShinySkinVPARB, cSkin3BoneVP};
    auto load = GlEntry<GlProgramString>("glProgramStringARB");
    for (const char* text : texts) {
        ASSERT_NE(text, nullptr);
        // Built from the bare text; Enable with false then loads it without light code.
        VertexProgram program(text);
        OzmVertexProgramMakeCurrent();
        program.Enable(nullptr, false);
        EXPECT_NE(program.GetId(), 0u);
        // GL sets this to -1 after a program string loads, and otherwise to the offset of the
        // first error in the text.
        EXPECT_EQ(GlInteger(GL_PROGRAM_ERROR_POSITION_ARB), -1) << text;
        for (int lights = 1; lights <= 3; ++lights) {
            // The catalogue texts carry no END, so the light code can be put after them and the
            // program closed here.
            const std::string lit = std::string(text) + LightCode(lights) + "END";
            // Replaces the string of the program that Enable left bound, so the light code is
            // tried without going through the light manager.
            load(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(lit.size()),
                 lit.data());
            EXPECT_EQ(GlInteger(GL_PROGRAM_ERROR_POSITION_ARB), -1) << lights << " " << text;
        }
    }
    // Lit with the head light on: assembled once per pass, loading cleanly.
    const short headLight = COzmInternal::m_nHeadLightEnabled;
    COzmInternal::m_nHeadLightEnabled = 1;
    VertexProgram standard(szStandardVPARB);
    for (int pass = 0; pass < 2; ++pass) {
        OzmVertexProgramMakeCurrent();
        // Raised again on each pass, so the second Enable also meets lights marked as updated.
        LightManager::cm_bLightManagerUpdated = 1;
        standard.Enable(nullptr, true);
        EXPECT_EQ(GlInteger(GL_PROGRAM_ERROR_POSITION_ARB), -1);
        EXPECT_EQ(standard.GetBuildFrame(), currentframe);
    }
    COzmInternal::m_nHeadLightEnabled = headLight;
    // GL keeps an error until it is asked for, so this one check covers every load in the test.
    EXPECT_EQ(MeshDrawGlGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
