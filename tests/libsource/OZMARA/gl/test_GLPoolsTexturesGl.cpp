// Pools, texture upload and immediate drawing on a real llvmpipe context:
// buffer contents across a new context, images read back with
// glGetTexImage, and client-array quads drawn into a small frame-buffer
// object.
#include <cstring>
#include <vector>

#include "../BackEndFixture.h"
#include "COzmTextureBasic.h"
#include "DeviceGlTest.h"
#include "GLRender.h"
#include "OzmGLExt.h"
#include "RequestPoolManagerVBO.h"

namespace {

// Fixture whose tests drive the renderer through GLRender and then ask the GL itself, by entry
// points looked up by name, what it holds. Nothing is judged from the engine's own copies. The
// helpers work through GL bindings: NewTexture leaves its texture bound, CreateTexture fills it
// and TexImage reads it back, so a bind slipped in between would make a test read the wrong
// object. Each test needs a successful Start() before its first GL call.
class GLPoolsTexturesGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        ResetBackEnd();
    }
    void TearDown() override {
        DeviceGlTest::TearDown();
        ResetBackEnd();
    }

    // glGetError hands back a recorded error and clears it. Errors stay recorded until asked for,
    // so one call at the end of a test also catches a failure in a much earlier call.
    static GLenum Error() { return GlEntry<GLenum(APIENTRY*)()>("glGetError")(); }

    // The bytes the GL holds in a buffer.
    static std::vector<uint8_t> BufferBytes(unsigned name, size_t size) {
        // A failed GL read leaves the memory as it was, so the 0xEE fill makes it show up as a
        // mismatch rather than as plausible zeros.
        std::vector<uint8_t> bytes(size, 0xEE);
        // The buffer stays bound after the call. A name of 0 means no buffer, and the read below
        // would then only raise a GL error.
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindBufferARB")(GL_ARRAY_BUFFER_ARB, name);
        GlEntry<void(APIENTRY*)(GLenum, GLintptr, GLsizeiptr, void*)>("glGetBufferSubDataARB")(
            GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptr>(size), bytes.data());
        return bytes;
    }

    // A level of the texture bound to target, read back as format/type.
    static std::vector<uint8_t> TexImage(GLenum target, int level, GLenum format, GLenum type, size_t bytes) {
        std::vector<uint8_t> out(bytes, 0xEE);
        // Rows are packed with no padding, so the caller's byte count is simply width times height
        // times pixel size, such as 2 x 2 x 4 = 16 for an RGBA quarter. The setting stays in force
        // afterwards.
        GlEntry<void(APIENTRY*)(GLint, GLint)>("glPixelStorei")(GL_PACK_ALIGNMENT, 1);
        GlEntry<void(APIENTRY*)(GLenum, GLint, GLenum, GLenum, void*)>("glGetTexImage")(target, level, format, type,
                                                                                         out.data());
        return out;
    }

    // The new texture is left bound to target, and the tests rely on that binding rather than on
    // the returned name.
    static unsigned NewTexture(GLenum target) {
        unsigned name = 0;
        GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures")(1, &name);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(target, name);
        return name;
    }

    // Wraps raw pixels as an unmipmapped engine texture. For plain images bpp counts bytes, not
    // bits: 4 x 4 at 4 takes 64 bytes. Tiling, mipmaps, compression and cube layout are switched
    // on by the caller afterwards.
    static std::unique_ptr<COzmTextureBasic> Texture(const std::vector<uint8_t>& bytes, int w, int h, int bpp) {
        auto t = std::make_unique<COzmTextureBasic>("gltexture", "gltexture");
        // The pixels are copied into an array of the texture's own, so m_pImage does not point
        // into the caller's vector, which may be a temporary.
        t->m_pImage = new unsigned char[bytes.size()];
        std::memcpy(t->m_pImage, bytes.data(), bytes.size());
        t->m_nWidth = w;
        t->m_nHeight = h;
        t->m_nBPP = bpp;
        t->m_bMipMap = false;
        return t;
    }
};

TEST_F(GLPoolsTexturesGlTest, BufferPoolsKeepTheirBytesAcrossANewContextAndWhenGrown) {
    ASSERT_NE(Start(), nullptr);
    auto* pools = dynamic_cast<RequestPoolManagerVBO*>(GLRender::manRef);
    ASSERT_NE(pools, nullptr);
    // Starting at -1 lets a request that writes no handle be told from one that does. The handles
    // index pools and are not GL buffer names; GetBufferName and GetPool lead from one to the
    // other.
    int drawn = -1, grown = -1, untouched = -1;
    GLRender::RequestPool(0, 64, 2, 0, &drawn);
    GLRender::RequestPool(0, 16, 2, 0, &grown);
    GLRender::RequestPool(0, 16, 2, 0, &untouched);
    ASSERT_EQ(drawn, 99);
    auto* bytes = static_cast<uint8_t*>(GLRender::LockPool(drawn, 0, 0, 1));
    // The largest value is 63 * 3 = 189, so no byte wraps and all 64 differ, which would expose
    // shifted or partly copied data.
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<uint8_t>(i * 3);
    GLRender::UnlockPool(drawn);
    const std::vector<uint8_t> written(bytes, bytes + 64);
    pools->GetPool(static_cast<unsigned>(drawn));  // drawn once: uploaded
    EXPECT_EQ(BufferBytes(pools->GetBufferName(static_cast<unsigned>(drawn)), 64), written);

    // A display-mode change: the device shuts down without a full stop and
    // starts a new context.
    COzmInternal::OzmaraInstance->ShutDown(0, 1);
    ASSERT_NE(Start(), nullptr);
    // The manager object has to outlive the restart, since pools is used again below without a new
    // lookup.
    ASSERT_EQ(GLRender::manRef, pools);
    // GetPool's result is used as the GL buffer name in the new context. The old context's buffer
    // cannot serve here, so matching bytes show that the pool's contents were put into a buffer
    // again.
    const unsigned name = static_cast<unsigned>(pools->GetPool(static_cast<unsigned>(drawn)));
    ASSERT_NE(name, 0u);
    EXPECT_EQ(BufferBytes(name, 64), written);

    // Written but never drawn, then grown: the bytes stay.
    bytes = static_cast<uint8_t*>(GLRender::LockPool(grown, 0, 0, 1));
    // The text is exactly 16 characters, filling the pool; its terminator is not copied.
    std::memcpy(bytes, "sixteen bytes...", 16);
    GLRender::UnlockPool(grown);
    ASSERT_EQ(GLRender::ResizePool(grown, 48), 1);
    // All 48 bytes are read to show the buffer really grew, but only the first 16 are compared.
    // What the added 32 hold is left open.
    const std::vector<uint8_t> kept = BufferBytes(static_cast<unsigned>(pools->GetPool(static_cast<unsigned>(grown))), 48);
    EXPECT_EQ(std::memcmp(kept.data(), "sixteen bytes...", 16), 0);
    // Never locked: its buffer's bytes are carried over through the GL.
    ASSERT_EQ(GLRender::ResizePool(untouched, 32), 1);
    // GL errors are kept per context, so this speaks for the second context only. For the
    // untouched pool, success and the lack of an error are all that is checked, not its bytes.
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLPoolsTexturesGlTest, UploadedImagesReadBack) {
    ASSERT_NE(Start(), nullptr);
    // Tile 3 of a 2 x 2 grid is the lower-right quarter.
    std::vector<uint8_t> image;
    // Red encodes the column and green the row, in steps of 40, so each texel names its own place.
    // Tile 3 covers columns and rows 2 to 3, hence the first texel expected below is 80, 80.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.insert(image.end(), {uint8_t(x * 40), uint8_t(y * 40), 7, 255});
    auto tiled = Texture(image, 4, 4, 4);
    tiled->m_nNumX = tiled->m_nNumY = 2;
    NewTexture(GL_TEXTURE_2D);
    GLRender::CreateTexture(tiled.get(), false, 3);
    const std::vector<uint8_t> quarter = TexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 16);
    EXPECT_EQ(quarter, (std::vector<uint8_t>{80, 80, 7, 255, 120, 80, 7, 255, 80, 120, 7, 255, 120, 120, 7, 255}));

    // A packed 16-bit mipmapped image: the 1 x 1 level holds the per-nibble
    // means.
    const std::vector<uint8_t> packed = {0x10, 0xF0, 0x30, 0xF0, 0x50, 0x0F, 0x70, 0x0F};
    auto sixteen = Texture(packed, 2, 2, 2);
    sixteen->m_bMipMap = true;
    NewTexture(GL_TEXTURE_2D);
    GLRender::CreateTexture(sixteen.get(), false, 0);
    const std::vector<uint8_t> top = TexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2);
    EXPECT_EQ(top, (std::vector<uint8_t>{0x40, 0x77}));

    // S3TC levels of a mipmapped 8 x 8 DXT1 image: 32, 8, 8, 8 bytes.
    auto dxt = Texture(std::vector<uint8_t>(56, 0x55), 8, 8, 3);
    dxt->m_bMipMap = true;
    // This is the size of the top level alone, while the level count below includes that level.
    dxt->m_nCompressedSize = 32;
    dxt->m_nMipCount = 4;
    NewTexture(GL_TEXTURE_2D);
    GLRender::CreateTexture(dxt.get(), false, 0);
    auto levelInt = GlEntry<void(APIENTRY*)(GLenum, GLint, GLenum, GLint*)>("glGetTexLevelParameteriv");
    const int sizes[4] = {32, 8, 8, 8};
    for (int level = 0; level < 4; ++level) {
        GLint size = -1;
        levelInt(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &size);
        EXPECT_EQ(size, sizes[level]) << level;
    }

    // A plain cube map: image face 0 is the -X face, turned.
    std::vector<uint8_t> faces;
    for (int i = 0; i < 6; ++i)
        faces.insert(faces.end(), {uint8_t(10 * i), 1, uint8_t(10 * i), 2, uint8_t(10 * i), 3, uint8_t(10 * i), 4});
    auto cube = Texture(faces, 2, 12, 2);
    cube->m_bCube = true;
    NewTexture(GL_TEXTURE_CUBE_MAP);
    GLRender::CreateCubeTexture(cube.get(), false, 0);
    const std::vector<uint8_t> negativeX =
        TexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 8);
    const std::vector<uint8_t> positiveY =
        TexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 8);
    EXPECT_EQ(negativeX[0], 0);
    // This only shows that the texel order changed; it does not pin down the turn itself.
    EXPECT_NE(negativeX, (std::vector<uint8_t>{0, 1, 0, 2, 0, 3, 0, 4}));  // three quarter turns
    // The 20 identifies image face 2, and the run 1 to 4 shows its texels in their source order.
    EXPECT_EQ(positiveY, (std::vector<uint8_t>{20, 1, 20, 2, 20, 3, 20, 4}));  // not turned

    // The attenuation texture detection built.
    ASSERT_NE(GLRender::cm_tidAttenuationTexture, 0u);
    GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, GLRender::cm_tidAttenuationTexture);
    const std::vector<uint8_t> attenuation = TexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 64 * 64 * 4);
    // The index is (row * 64 + column) * 4, the red byte of a texel. The centre is at full
    // strength, and the next check finds it almost gone one texel in from the corner.
    EXPECT_EQ(attenuation[(32 * 64 + 32) * 4], 255);
    EXPECT_EQ(attenuation[(1 * 64 + 1) * 4], 1);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLPoolsTexturesGlTest, ClientArrayQuadsLandInTheFrameBufferObject) {
    ASSERT_NE(Start(), nullptr);
    // The second quad is drawn from a pool, so the test stops here if buffer objects cannot be
    // used.
    ASSERT_TRUE(OzmVertexBufferObjectARBAvailable());
    GLuint fbo = 0, colour = 0;
    GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenFramebuffers")(1, &fbo);
    GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, fbo);
    GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenRenderbuffers")(1, &colour);
    GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindRenderbuffer")(GL_RENDERBUFFER, colour);
    GlEntry<void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage")(GL_RENDERBUFFER, GL_RGBA8,
                                                                                        32, 32);
    GlEntry<void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint)>("glFramebufferRenderbuffer")(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(GlEntry<GLenum(APIENTRY*)(GLenum)>("glCheckFramebufferStatus")(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    auto call = [](const char* name, GLenum value) { GlEntry<void(APIENTRY*)(GLenum)>(name)(value); };
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, 32, 32);
    // With both matrices at identity, vertex positions are clip coordinates. In the 32 x 32
    // viewport a position p lands at pixel (p + 1) * 16, so -1 is 0, 0 is 16 and 1 is 32.
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
        call("glMatrixMode", mode);
        GlEntry<void(APIENTRY*)()>("glLoadIdentity")();
    }
    // With these off, nothing rejects or tints a fragment, and the pixels can be compared with the
    // exact vertex colours.
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE})
        call("glDisable", cap);
    GlEntry<void(APIENTRY*)(float, float, float, float)>("glClearColor")(0, 0, 0, 1);
    call("glClear", GL_COLOR_BUFFER_BIT);

    // The left half red (client memory, VTC quads), the right half's top
    // quarter green from a pool.
    RenderVertexVTC left[4] = {{{-1, -1, 0}, {255, 0, 0, 255}, {0, 0}},
                               {{0, -1, 0}, {255, 0, 0, 255}, {1, 0}},
                               {{0, 1, 0}, {255, 0, 0, 255}, {1, 1}},
                               {{-1, 1, 0}, {255, 0, 0, 255}, {0, 1}}};
    GLRender::RenderObjectsVTCQuadUP(left, 4);
    int pool = -1;
    GLRender::RequestPool(0, sizeof(left), 0, 0, &pool);
    // By the mapping above this covers columns 16 to 32 and rows 24 to 32, leaving the rest of the
    // right half black for the checks below.
    RenderVertexVTC right[4] = {{{0, 0.5f, 0}, {0, 255, 0, 255}, {0, 0}},
                                {{1, 0.5f, 0}, {0, 255, 0, 255}, {1, 0}},
                                {{1, 1, 0}, {0, 255, 0, 255}, {1, 1}},
                                {{0, 1, 0}, {0, 255, 0, 255}, {0, 1}}};
    std::memcpy(GLRender::LockPool(pool, 0, 0, 1), right, sizeof(right));
    GLRender::UnlockPool(pool);
    GLRender::RenderObjectsVTCQuad(static_cast<unsigned>(pool), 4);
    // A blue line loop (type 9) around the lower-right quarter.
    RenderVertexVC loop[4] = {{{0.25f, -0.75f, 0}, {0, 0, 255, 255}},
                              {{0.75f, -0.75f, 0}, {0, 0, 255, 255}},
                              {{0.75f, -0.25f, 0}, {0, 0, 255, 255}},
                              {{0.25f, -0.25f, 0}, {0, 0, 255, 255}}};
    GLRender::RenderObjectsVCUP(9, loop, 4);

    std::vector<uint8_t> pixels(32 * 32 * 4);
    // Rows come back bottom first, so y in at() grows upwards like the vertex coordinates. RGBA
    // rows are multiples of four bytes and need no padding.
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int x, int y) { return &pixels[static_cast<size_t>(y * 32 + x) * 4]; };
    EXPECT_EQ(at(4, 16)[0], 255);  // left half
    EXPECT_EQ(at(4, 16)[1], 0);
    EXPECT_EQ(at(24, 28)[1], 255);  // top of the right half
    EXPECT_EQ(at(24, 28)[0], 0);
    EXPECT_EQ(at(24, 20)[1], 0);  // below the green quad
    EXPECT_EQ(at(24, 8)[2], 0);  // inside the loop: not filled
    int blue = 0;
    // The bottom edge lies at y = 4, right between pixel rows 3 and 4, so both are searched. It is
    // about 8 pixels long, and asking for more than 6 leaves room for how its ends are rasterised.
    for (int y = 3; y <= 4; ++y)
        for (int x = 18; x < 30; ++x)
            blue += at(x, y)[2] == 255;
    EXPECT_GT(blue, 6);  // its bottom edge
    // Drawing goes back to the default framebuffer before the objects are deleted, and the error
    // check comes last so that it covers this clean-up too.
    GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, 0);
    GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteFramebuffers")(1, &fbo);
    GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteRenderbuffers")(1, &colour);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
