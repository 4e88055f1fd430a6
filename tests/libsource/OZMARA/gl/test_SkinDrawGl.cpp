// Skinned meshes on a real context: the vertex-program skin and the forced
// CPU blend draw the same pixels for the same pose, every skin draw leaves
// the state between part draws as it found it, the model's buffer goes
// with no array left on it, and the motion-blur skin text loads.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "COzmInternal.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "GLRender.h"
#include "Gob.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGLExt.h"
#include "OzmGlArrays.h"
#include "OzmGlCheck.h"
#include "OzmImageRead.h"
#include "OzmResource.h"
#include "OzmSkin.h"
#include "Part.h"
#include "RenderVertex.h"
#include "Scene.h"
#include "VertexPrimitive.h"
#include "VertexProgram.h"

#include "DeviceGlTest.h"

namespace {

using GlEnv = void(APIENTRY*)(GLenum, GLuint, GLfloat, GLfloat, GLfloat, GLfloat);

GLenum SkinDrawGlGlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool SkinDrawGlGlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

// A quad of side 1 round the origin over two bones: the left edge follows
// b1, the right edge b2.
const char* const kSkinModel =
    "node dummy root\nparent NULL\nendnode\n"
    "node dummy b1\nparent root\nposition -0.5 0 0\nendnode\n"
    "node dummy b2\nparent root\nposition 0.5 0 0\nendnode\n"
    "node skin body\nparent root\n"
    "verts 4\n-0.5 -0.5 0\n0.5 -0.5 0\n0.5 0.5 0\n-0.5 0.5 0\n"
    "tverts 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
    "faces 2\n0 1 2 1 0 1 2 0\n0 2 3 1 0 2 3 0\n"
    "weights 4\nb1 1\nb2 1\nb2 0.5 b1 0.5\nb1 1\n"
    "endnode\n";

// The string is a function-local static because the resource callback is a lambda without captures
// and returns a pointer to these bytes, which must stay valid after MakeObject returns.
std::string& ServedText() {
    static std::string text;
    return text;
}

// Render sets identity matrices, so a model coordinate v in -1..1 lands at pixel (v + 1) * 32. The
// rest quad, from -0.5 to 0.5, spans pixels 16 to 48 each way, which is 1024 pixels.
constexpr int kSize = 64;
using Image = std::vector<unsigned char>;

// Fixture that draws one skinned part into an offscreen 64 x 64 target. SetUp builds the device,
// the object and the framebuffer. A test poses the bones, calls Render with a draw, then calls
// ExpectConventions to compare the state left behind with what Render set up.
class SkinDrawGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for here before the device is started.
        if (IsSkipped())
            return;
        m_pDevice = Start();
        ASSERT_NE(m_pDevice, nullptr);
        // glGetError hands back one recorded error per call, so the loop runs until none is left.
        // Otherwise an error from start-up would be blamed on the first draw checked.
        while (SkinDrawGlGlError() != GL_NO_ERROR) {
        }
        // Supplies a 4 x 4 image of 4 bytes per texel, 64 bytes in total. The texels are
        // identical, so filtering and texture coordinates cannot change the colour, and the tests
        // can expect 200, 100, 50 wherever the quad is drawn.
        OzmGetRaster = [](char*, int* w, int* h, int* bpp) -> unsigned char* {
            *w = *h = 4;
            *bpp = 4;
            auto* bytes = new unsigned char[64];
            for (int i = 0; i < 16; ++i) {
                const unsigned char texel[4] = {200, 100, 50, 255};
                std::memcpy(bytes + 4 * i, texel, 4);
            }
            return bytes;
        };
        // Counterpart of the new[] in the callback above; the two must keep matching forms of
        // allocation.
        OzmReleaseRaster = [](void* image, int, int, int, int, int, int, bool) {
            delete[] static_cast<unsigned char*>(image);
        };
        // Comes after the raster callbacks are installed, since MakeObject also fetches a texture
        // and makes it current.
        MakeObject();
        auto gen = GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenFramebuffers");
        gen(1, &m_nFrameBuffer);
        // A framebuffer object gives a known RGBA8 format and does not lose pixels when the window
        // is hidden or covered, so the images can be compared by value. It has no depth
        // attachment; Render turns the depth test off.
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, m_nFrameBuffer);
        GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenRenderbuffers")(1, &m_nColour);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindRenderbuffer")(GL_RENDERBUFFER, m_nColour);
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage")(
            GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint)>("glFramebufferRenderbuffer")(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_nColour);
        ASSERT_EQ(GlEntry<GLenum(APIENTRY*)(GLenum)>("glCheckFramebufferStatus")(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    // Takes things down in dependency order: what refers to the texture, then the object, the skin
    // pools and the texture, and the device last, so that GL names are deleted while the context
    // still exists.
    void TearDown() override {
        // A test may end with the level at 1, either after a failed ASSERT or after a loop that
        // finishes there, so the level is put back for the next test.
        renderlevel = 2;
        currentscene = nullptr;
        // m_pSkin was found in the object's part tree, so it may be used only before m_pGob is
        // deleted. It is null when SetUp stopped early.
        if (m_pSkin != nullptr)
            m_pSkin->m_pMaterial->m_pTextures[0].Set(nullptr);
        delete m_pGob;
        OzmSkinReleasePools();
        if (m_pTexture != nullptr)
            OzmTextureRelease(m_pTexture);
        // Without a device there is no context to make GL calls in, as after a skipped or failed
        // start.
        if (m_pDevice != nullptr) {
            GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, 0);
            GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteFramebuffers")(1, &m_nFrameBuffer);
            GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteRenderbuffers")(1, &m_nColour);
            OzmResetRasterCallbacks();
            m_pDevice->ShutDown(0, 1);
        }
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        DeviceGlTest::TearDown();
    }

    // Serves kSkinModel through the resource callback, feeds it line by line to a new Model,
    // creates an object under the same name and keeps its skin part. The texture goes into the
    // part's first material slot, so the model text needs no bitmap.
    void MakeObject() {
        ServedText() = kSkinModel;
        // Answers any request with the same text, whatever name is asked for. The size leaves out
        // the terminating zero.
        OzmGetResource = [](char*, char*, int* size) -> void* {
            *size = static_cast<int>(ServedText().size());
            return ServedText().data();
        };
        // Nothing to free: the bytes belong to the static string.
        OzmReleaseResource = [](void*, int) {};
        Model* model = new Model("glskin");
        OpenResource* stream = OzmResGet("glskin", ".txt", nullptr, true);
        ASSERT_NE(stream, nullptr);
        // The parse function is read from the model again for each line, so a handler that one
        // line installs receives the next one.
        for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
            model->m_pParseField(model, line);
        OzmResFree(stream, 0);
        m_pGob = NewCOzmObject("glskin", nullptr, nullptr, nullptr);
        ASSERT_NE(m_pGob, nullptr);
        m_pSkin = FindPart(m_pGob->m_pRootPart, "body")->AsPartSkin();
        ASSERT_NE(m_pSkin, nullptr);
        // Checked here so that unusable skin data fails at this point and not later as an empty
        // picture.
        ASSERT_TRUE(SkinUsable(m_pSkin->m_pNode->AsMdlNodeSkin()));
        // The fixture keeps this reference itself and gives it back in TearDown, after the
        // material slot has been cleared.
        m_pTexture = OzmTextureGetReference(const_cast<char*>("skintexel"), nullptr);
        OzmTextureMakeCurrent();
        m_pSkin->m_pMaterial->m_pTextures[0].Set(m_pTexture);
    }

    Part* Bone(const char* name) { return FindPart(m_pGob->m_pRootPart, name); }

    // What the object's draw and the part walk set up (the shared texture,
    // the material), then the draw.
    void DrawSkin(bool blur) {
        if (m_pGob->m_bSingleTexture && m_pGob->m_pSharedMaterial != nullptr)
            m_pGob->m_pSharedMaterial->BindTexture0();
        // The flag is static and so carries over whatever an earlier draw left. Setting it each
        // time starts every draw from the same value.
        PartTriMesh::m_bMaterialHasChanged = true;
        m_pSkin->Mat();
        m_pSkin->Draw(blur);
    }

    // Clears the target, draws with the state between part draws and reads
    // every pixel back.
    template <class Draw>
    Image Render(Draw draw) {
        // Looks up an entry point that takes no arguments; the second pair of parentheses at the
        // uses makes the call.
        auto fn = [](const char* name) { return GlEntry<void(APIENTRY*)()>(name); };
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, kSize, kSize);
        auto mode = GlEntry<void(APIENTRY*)(GLenum)>("glMatrixMode");
        mode(GL_PROJECTION);
        fn("glLoadIdentity")();
        mode(GL_MODELVIEW);
        fn("glLoadIdentity")();
        OzmGlDisable(GL_DEPTH_TEST);
        OzmGlDisable(GL_LIGHTING);
        OzmGlDisable(GL_CULL_FACE);
        OzmGlDisable(GL_FOG);
        // From here to the client arrays, this is the state a part draw expects to find.
        // ExpectConventions checks the blend function, the alpha test and the active texture unit
        // again afterwards, so the two must be changed together.
        OzmGlEnable(GL_BLEND);
        OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        OzmGlEnable(GL_ALPHA_TEST);
        GlEntry<void(APIENTRY*)(GLenum, GLfloat)>("glAlphaFunc")(GL_GREATER, 0.0f);
        GLRender::SelectTextureStage(0);
        OzmGlEnable(GL_TEXTURE_2D);
        auto client = GlEntry<void(APIENTRY*)(GLenum)>("glEnableClientState");
        client(GL_VERTEX_ARRAY);
        client(GL_NORMAL_ARRAY);
        // GL_TEXTURE_COORD_ARRAY applies to the client texture unit selected at the time, so the
        // unit is chosen before the array is enabled.
        GLRender::SelectClientTextureStage(0);
        client(GL_TEXTURE_COORD_ARRAY);
        GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glColor4f")(1, 1, 1, 1);
        // Environment parameters are shared by the programs of a target, so the value holds for
        // whichever vertex program the draw binds.
        GlEntry<GlEnv>("glProgramEnvParameter4fARB")(GL_VERTEX_PROGRAM_ARB, 15, 0, 0, 1, 1);
        // Covered counts pixels whose red is not 0, so the background has to be black.
        OzmGlClearColor(0, 0, 0, 1);
        OzmGlClear(GL_COLOR_BUFFER_BIT);
        // Taken just before the draw, so that a matrix pushed and not popped shows up as a
        // different depth in ExpectConventions.
        m_nModelView = GlInteger(GL_MODELVIEW_STACK_DEPTH);
        OzmVertexProgramMakeCurrent();
        draw();
        // 64 * 64 * 4 = 16384 bytes. glReadPixels returns the bottom row first, so y counts
        // upwards in Pixel.
        Image pixels(kSize * kSize * 4);
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Call it right after Render, because the matrix depth is compared with the one the latest
    // Render recorded. The path label tells which draw broke a rule.
    void ExpectConventions(const char* path) {
        EXPECT_EQ(SkinDrawGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << path;
        EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_ALPHA) << path;
        EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA) << path;
        EXPECT_TRUE(SkinDrawGlGlEnabled(GL_ALPHA_TEST)) << path;
        EXPECT_FALSE(SkinDrawGlGlEnabled(GL_VERTEX_PROGRAM_ARB)) << path;
        EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << path;
        EXPECT_EQ(GlInteger(GL_MODELVIEW_STACK_DEPTH), m_nModelView) << path;
    }

    COzmInternalGL* m_pDevice = nullptr;
    Gob* m_pGob = nullptr;
    PartSkin* m_pSkin = nullptr;
    COzmTexture* m_pTexture = nullptr;
    GLuint m_nFrameBuffer = 0;
    GLuint m_nColour = 0;
    int m_nModelView = 0;
};

// The scene being drawn while it lives (the vertex-program skin needs one).
struct SkinDrawGlDrawnScene {
    // The member is constructed before this body runs, so the address stored is that of a finished
    // scene.
    SkinDrawGlDrawnScene() : scene("glskinscene") { currentscene = &scene; }
    // The body runs before the scene member is destroyed, so currentscene does not point at a dead
    // scene. As a local of the test body the struct also goes before TearDown, while the device is
    // still up to release the cube map.
    ~SkinDrawGlDrawnScene() {
        currentscene = nullptr;
        OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    }
    Scene scene;
};

// Expects x and y in 0..63 and does not check them. Pixel (28, 36) starts at byte 4 * (36 * 64 +
// 28) = 9328.
std::array<int, 4> Pixel(const Image& image, int x, int y) {
    const unsigned char* p = image.data() + 4 * (y * kSize + x);
    return {p[0], p[1], p[2], p[3]};
}

// Pixels whose colour differs by more than 2 in some channel.
int Differing(const Image& a, const Image& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 2) {
                ++count;
                // Leaves the channel loop, so a pixel that differs in several channels counts
                // once. Alpha is not compared.
                break;
            }
    return count;
}

int Covered(const Image& image) {
    int count = 0;
    // Tests red alone, which is enough for the texel's 200 on black; something drawn with red 0
    // would not count.
    for (size_t i = 0; i < image.size(); i += 4)
        count += image[i] != 0;
    return count;
}

TEST_F(SkinDrawGlTest, TheVertexProgramSkinAndTheCpuBlendDrawTheSamePose) {
    SkinDrawGlDrawnScene drawn;
    // b1 raised by a quarter and b2 turned an eighth about z.
    Bone("b1")->m_vPosition = Vector(-0.5f, 0.25f, 0.0f);
    Bone("b2")->m_qOrientation = Quaternion(Vector(0, 0, 1), 0.7853982f);
    ASSERT_TRUE(OzmNV2xLevelShadersAvailable());
    m_pGob->m_bDrawnThisFrame = true;
    const Image gpu = Render([&] { DrawSkin(false); });
    ExpectConventions("vertex-program skin");

    // Has to be read before the CPU draw below, which is the one expected to create the pool.
    EXPECT_EQ(SkinPositionPool(), -1) << "the vertex programs blend nothing on the CPU";
    renderlevel = 1;
    ASSERT_FALSE(OzmNV2xLevelShadersAvailable());
    const Image cpu = Render([&] { DrawSkin(false); });
    ExpectConventions("CPU skin");
    // Shows that the second image really came from the CPU blend; without this the comparison
    // could be between two runs of the same path.
    EXPECT_NE(SkinPositionPool(), -1);
    renderlevel = 2;

    // The texel where both bones hold the quad; the left edge lifted: the
    // rest quad's bottom-left corner is empty, a pixel above its top-left
    // corner is drawn.
    for (const Image* image : {&gpu, &cpu}) {
        const std::array<int, 4> middle = Pixel(*image, 28, 36);
        EXPECT_NEAR(middle[0], 200, 2);
        EXPECT_NEAR(middle[1], 100, 2);
        EXPECT_NEAR(middle[2], 50, 2);
        // With b1 raised by 0.25 the left edge runs from y -0.25 to 0.75, pixel rows 24 to 56,
        // where at rest it runs from 16 to 48. So (17, 18) is covered at rest and empty here, and
        // (17, 50) is the reverse.
        EXPECT_EQ(Pixel(*image, 17, 18)[0], 0);
        EXPECT_NEAR(Pixel(*image, 17, 50)[0], 200, 2);
    }
    const int covered = Covered(cpu);
    // Guards against two empty images agreeing with each other. The posed quad has nearly the rest
    // quad's area of 1024 pixels, so 500 is a loose floor.
    EXPECT_GT(covered, 500);
    EXPECT_NEAR(Covered(gpu), covered, kSize);
    // Only rounding along the edges may differ.
    EXPECT_LE(Differing(gpu, cpu), kSize) << covered;
}

TEST_F(SkinDrawGlTest, TheBlurAndShellDrawsKeepTheStateBetweenPartDraws) {
    SkinDrawGlDrawnScene drawn;
    // The object appears to have come from 0.2 to the left, which is 6.4 pixels at this scale.
    m_pGob->m_vPreviousPosition = Vector(-0.2f, 0, 0);
    const Image blurred = Render([&] {
        DrawSkin(true);
        // The test turns depth writes on itself, so the mask the blur draw leaves is not checked.
        // The shell draws below do check it and need it to start as true.
        GlEntry<void(APIENTRY*)(GLboolean)>("glDepthMask")(GL_TRUE);
    });
    ExpectConventions("blur");
    EXPECT_EQ(GlInteger(GL_FRONT_FACE), GL_CCW);
    EXPECT_GT(Covered(blurred), 0);
    m_pGob->m_vPreviousPosition = m_pGob->GetPosition();
    const Image still = Render([&] { DrawSkin(true); });
    EXPECT_EQ(Covered(still), 0) << "an object that did not move leaves no smear";

    m_pGob->m_fBumpedOutValue = 0.1f;
    // Level 2 takes the vertex programs and level 1 the CPU blend, so both shell paths are held to
    // the same conventions. The pictures are not compared.
    for (int level : {2, 1}) {
        renderlevel = level;
        Render([&] { DrawSkin(false); });
        ExpectConventions(level == 2 ? "vertex-program shell" : "CPU shell");
        EXPECT_EQ(GlInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
    }
}

TEST_F(SkinDrawGlTest, TheEnvironmentAndHologramPathsKeepTheStateBetweenPartDraws) {
    SkinDrawGlDrawnScene drawn;
    Material* material = m_pSkin->m_pMaterial;
    MdlNodeSkin* node = m_pSkin->m_pNode->AsMdlNodeSkin();
    material->m_pEnvMapTexture.Set(m_pTexture);
    const Image environment = Render([&] { DrawSkin(false); });
    ExpectConventions("environment");
    EXPECT_GT(Covered(environment), 0);
    // Emptied before the next case, so the hologram draws run without an environment map.
    material->m_pEnvMapTexture.Set(nullptr);
    // The hologram kinds read the filter texture the scene frame sets.
    COzmTexture* const filter = GLRender::m_pHologramFilterTexture;
    // The pointer is a static of the renderer, not of this object, so the earlier value is kept
    // and put back at the end of the test.
    GLRender::m_pHologramFilterTexture = m_pTexture;
    m_pSkin->m_bHologram = true;
    Render([&] { DrawSkin(false); });
    ExpectConventions("hologram");
    // A hologram whose node is hidden in hologram drawing draws nothing.
    node->m_bHologramDoNotDraw = 1;
    const Image hidden = Render([&] { DrawSkin(false); });
    // A draw that gives up early must leave the same state as one that runs to its end.
    ExpectConventions("hidden hologram");
    EXPECT_EQ(Covered(hidden), 0);
    node->m_bHologramDoNotDraw = 0;
    m_pSkin->m_bHologram = false;
    GLRender::m_pHologramFilterTexture = filter;
}

// A creature's model unloads after its skin was drawn: its pools go back
// through the model's free list (as when the class selection closes), and
// then a lit draw runs. No array may be left enabled on the deleted buffer
// (GL would read it as a client pointer on a null base), and the lit draw
// passes the checking mode.
TEST_F(SkinDrawGlTest, AnUnloadedSkinLeavesNoArrayOnItsBufferForTheNextLitDraw) {
    SkinDrawGlDrawnScene drawn;
    const int mode = OzmGlCheck::GetMode();
    OzmGlCheck::SetMode(OzmGlCheck::kReport);
    // The count is compared with this starting value at the end, so failures recorded before the
    // test do not matter.
    const unsigned long failures = OzmGlCheck::Failures();
    m_pGob->m_bDrawnThisFrame = true;
    const Image skin = Render([&] { DrawSkin(false); });
    EXPECT_GT(Covered(skin), 0);
    Model* model = m_pSkin->m_pNode->m_pOwner->AsModel();
    ASSERT_NE(model, nullptr);
    const int pool = model->m_nVertexPool;
    const unsigned buffer = static_cast<unsigned>(GLRender::GetPoolManager()->GetPool(static_cast<unsigned>(pool)));
    // Buffer 0 would mean the vertices never lived in a buffer object, and the checks below would
    // prove nothing.
    ASSERT_NE(buffer, 0u);
    model->AddToFreeTokenList(pool);
    model->FreeTheFreeList();
    // -1 stands for no pool. Otherwise the model would still hold the number of a pool that has
    // already gone back.
    model->m_nVertexPool = -1;

    for (int kind = 0; kind < kOzmArrayCount; ++kind) {
        const OzmGlArray& array = OzmGlArrays::Array(kind);
        char name[32];
        OzmGlArrays::Describe(kind, name, sizeof(name));
        // Deleting a buffer resets the bindings to it in the current context to 0 but leaves the
        // array enabled with its old offset. An enabled array with no buffer and a pointer below
        // 0x100000 (1 MiB) is taken for such a leftover: offset 12 would be read as address 12.
        EXPECT_FALSE(array.enabled && array.buffer == 0 && array.pointer < 0x100000)
            << name << " is left on at offset " << array.pointer << " of the deleted buffer";
    }
    auto attribute = GlEntry<void(APIENTRY*)(GLuint, GLenum, GLint*)>("glGetVertexAttribivARB");
    // This loop asks GL itself about the generic attributes. It starts at 1 because attribute 0
    // goes with the vertex position; 16 is the number ARB vertex programs guarantee.
    for (GLuint index = 1; index < 16; ++index) {
        // These starting values pass the check, so a query that writes nothing does not count as a
        // stale array.
        GLint on = 0, bound = -1;
        attribute(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
        attribute(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_FALSE(on != 0 && bound == 0) << "attribute " << index << " reads no buffer";
    }

    OzmGlEnable(GL_LIGHTING);
    OzmGlEnable(GL_LIGHT0);
    RenderVertexVC corners[4] = {};
    // The corners go round the quad, as a fan needs: it draws 0 1 2 and 0 2 3.
    const float xy[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        corners[i].position[0] = xy[i][0];
        corners[i].position[1] = xy[i][1];
        for (unsigned char& c : corners[i].color)
            c = 255;
    }
    constexpr int kFan = 5;  // the renderer's triangle fan
    const Image lit = Render([&] { GLRender::RenderObjectsVCUP(kFan, corners, 4); });
    OzmGlDisable(GL_LIGHTING);
    OzmGlDisable(GL_LIGHT0);
    EXPECT_GT(Covered(lit), 0);
    EXPECT_EQ(OzmGlCheck::Failures(), failures) << OzmGlCheck::LastFailure();
    OzmGlCheck::SetMode(mode);
}

TEST_F(SkinDrawGlTest, TheMotionBlurSkinTextLoads) {
    VertexProgram program(szSkinMotionBlurVPARB);
    OzmVertexProgramMakeCurrent();
    program.Enable(nullptr, false);
    // The id is read after Enable, the call that is expected to load the text.
    EXPECT_NE(program.GetId(), 0u);
    // GL sets this to -1 when a program string loads without error, and otherwise to the byte
    // offset of the error in the text.
    EXPECT_EQ(GlInteger(GL_PROGRAM_ERROR_POSITION_ARB), -1);
}

}  // namespace
