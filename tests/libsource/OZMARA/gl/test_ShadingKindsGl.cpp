// The shading kinds on a real context: every fragment program built at
// device start loads cleanly and draws its formula into a one-pixel probe;
// a set-up kind followed by its clean-up kind leaves the stages off and the
// flags down; the texture-stage path chooses its coordinate generation.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "COzmTexture.h"
#include "GLRender.h"
#include "GLRenderShading.h"
#include "OzmGLExt.h"

#include "DeviceGlTest.h"

namespace {

// glGetError hands back one recorded error and clears it, so emptying the record takes repeated
// calls until GL_NO_ERROR.
GLenum ShadingKindsGlGlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool ShadingKindsGlGlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

// The name starts at -1, which is neither a program nor the unbound value 0, so a query that
// writes nothing cannot pass a comparison.
GLint BoundFragmentProgram() {
    GLint name = -1;
    GlEntry<void(APIENTRY*)(GLenum, GLenum, GLint*)>("glGetProgramivARB")(GL_FRAGMENT_PROGRAM_ARB,
                                                                          GL_PROGRAM_BINDING_ARB, &name);
    return name;
}

// Goes straight to GL and leaves GLRender::cm_uiCurrentStage as it was, so the renderer's record
// does not follow units selected here.
void ActiveTexture(int unit) {
    GlEntry<void(APIENTRY*)(GLenum)>("glActiveTextureARB")(GL_TEXTURE0 + unit);
}

using ShadingKindsGlRgba = std::array<double, 4>;

// A 1 x 1 (x 1) texture of one colour for target.
GLuint SolidTexture(GLenum target, const std::array<unsigned char, 4>& rgba) {
    GLuint name = 0;
    GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures")(1, &name);
    auto bind = GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture");
    auto parameter = GlEntry<void(APIENTRY*)(GLenum, GLenum, GLint)>("glTexParameteri");
    auto image2D = GlEntry<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                           const void*)>("glTexImage2D");
    bind(target, name);
    // A cube map is complete only with all six faces. Giving them one colour makes the sampled
    // direction irrelevant.
    if (target == GL_TEXTURE_CUBE_MAP) {
        for (int face = 0; face < 6; ++face)
            image2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.data());
    } else if (target == GL_TEXTURE_3D) {
        GlEntry<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                const void*)>("glTexImage3D")(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA,
                                                              GL_UNSIGNED_BYTE, rgba.data());
    } else {
        image2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // With a single texel and no filtering, a lookup returns the stored colour, so the formulas
    // need not model texture coordinates.
    parameter(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    parameter(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Leaves the target unbound on the active unit; whoever wants to draw with the texture has to
    // bind it.
    bind(target, 0);
    return name;
}

// What a program reads: the texels of units 0 to 5, the two colours and
// the constants 0, 1 and 7.
struct Inputs {
    // The index is the texture unit, so x[3] is what a program samples from unit 3.
    ShadingKindsGlRgba x[6];
    ShadingKindsGlRgba pri, sec, c0, c1, c7;
};

ShadingKindsGlRgba Add(const ShadingKindsGlRgba& a, const ShadingKindsGlRgba& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}
ShadingKindsGlRgba Sub(const ShadingKindsGlRgba& a, const ShadingKindsGlRgba& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
}
ShadingKindsGlRgba Mul(const ShadingKindsGlRgba& a, const ShadingKindsGlRgba& b) {
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]};
}
ShadingKindsGlRgba Scale(const ShadingKindsGlRgba& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s, a[3] * s};
}
// Weight 0 gives p and weight 1 gives q. The ARB LRP instruction takes its operands the other way
// round, with the colour for weight 1 first.
ShadingKindsGlRgba Lerp(const ShadingKindsGlRgba& p, const ShadingKindsGlRgba& q, double a) {
    return Add(Scale(p, 1 - a), Scale(q, a));
}
// Alpha takes no part, so callers may pass colours whose fourth component has no meaning.
double Dot3(const ShadingKindsGlRgba& a, const ShadingKindsGlRgba& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// Unpacks a stored 0..1 value to -1..1, as for normals: 200/255 = 0.784 becomes 0.569.
ShadingKindsGlRgba Signed(const ShadingKindsGlRgba& t) {
    return Sub(Scale(t, 2), {1, 1, 1, 1});
}
double Sat(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
ShadingKindsGlRgba Sat(const ShadingKindsGlRgba& v) {
    return {Sat(v[0]), Sat(v[1]), Sat(v[2]), Sat(v[3])};
}
ShadingKindsGlRgba Grey(double v, double alpha) {
    return {v, v, v, alpha};
}
ShadingKindsGlRgba WithAlpha(const ShadingKindsGlRgba& v, double alpha) {
    return {v[0], v[1], v[2], alpha};
}

// sat(sat(pri + (N.L) sec) diffuse + (N.H)^8 sec c0 (1 - diffuse.a)); pri.a
ShadingKindsGlRgba Bump(const Inputs& in, const ShadingKindsGlRgba& n, const ShadingKindsGlRgba& l,
                        const ShadingKindsGlRgba& h, const ShadingKindsGlRgba& diffuse) {
    // The even power makes the highlight positive for either sign of N.H.
    const double s = std::pow(Dot3(Signed(n), Signed(h)), 8);
    // N.L is not clamped by itself, so a surface turned away darkens the primary colour. For the
    // bumpmap case N.L is about -0.54, and red becomes 0.4 - 0.3 * 0.54 = 0.24 before the diffuse
    // texture is applied.
    const ShadingKindsGlRgba lit = Sat(Add(in.pri, Scale(in.sec, Dot3(Signed(n), Signed(l)))));
    const ShadingKindsGlRgba shine = Scale(Mul(Scale(in.sec, s), in.c0), 1 - diffuse[3]);
    return WithAlpha(Sat(Add(Mul(lit, diffuse), shine)), in.pri[3]);
}

// 2 c1 - 1 + pri
ShadingKindsGlRgba Illumination(const Inputs& in) {
    // With the probe's constants this gives red 1.2 - 1 + 0.4 = 0.6, green 0.8 - 1 + 0.5 = 0.3 and
    // blue 1.4 - 1 + 0.6 = 1.0. The alpha it yields is dropped by the formulas that use it.
    return Add(in.pri, Signed(in.c1));
}

// The weights come from the rgb of constant 7; its alpha is a separate factor that formulas apply
// themselves. The probe's weights add up to 1, so a grey input keeps its value.
double Lum(const ShadingKindsGlRgba& v, const Inputs& in) {
    return Dot3(v, in.c7);
}

// The id is held by pointer, so the program name is read when the case is drawn. Trailing units
// left out of an initializer become 0 and count as unused.
struct ProgramCase {
    unsigned* id;
    const char* name;
    std::array<GLenum, 6> units;  // 0: unused
    std::function<ShadingKindsGlRgba(const Inputs&)> formula;
};

const GLenum T2 = GL_TEXTURE_2D, TC = GL_TEXTURE_CUBE_MAP, T3 = GL_TEXTURE_3D;

// Pairs each program with the arithmetic expected of it. Results are left unclamped, because the
// caller saturates them once at the end as the colour buffer does. The 2D and cube variants of a
// program share one formula, since solid textures return the same colour either way.
std::vector<ProgramCase> Cases() {
    // The base texture's alpha masks the reflection: at 160/255 = 0.627, 0.373 of the environment
    // is added. Red is 0.784 * 0.4 + 0.235 * 0.373 = 0.401.
    auto envmap = [](const Inputs& in) {
        return WithAlpha(Add(Mul(in.x[0], in.pri), Scale(in.x[1], 1 - in.x[0][3])), in.c0[3]);
    };
    // Unlike envmap, the lit base is itself scaled by its alpha. Red is 0.314 * 0.627 + 0.088 =
    // 0.285, and the fog weight in secondary red, 0.3, then moves it towards constant 1: 0.285 *
    // 0.7 + 0.6 * 0.3 = 0.379.
    auto envmapFog = [](const Inputs& in) {
        const ShadingKindsGlRgba e = Lerp(in.x[1], Mul(in.x[0], in.pri), in.x[0][3]);
        return WithAlpha(Lerp(e, in.c1, in.sec[0]), in.c0[3]);
    };
    // The lightmap on unit 1 adds to the primary colour before the base multiplies it, which moves
    // the environment to unit 2. Red is (0.4 + 0.235) * 0.784 + 0.353 * 0.373 = 0.630.
    auto envmapLightmap = [](const Inputs& in) {
        const ShadingKindsGlRgba sum =
            Add(Mul(Add(in.pri, in.x[1]), in.x[0]), Scale(in.x[2], 1 - in.x[0][3]));
        return WithAlpha(sum, in.c0[3]);
    };
    // One builder serves the add and subtract programs; the returned formula keeps its own copy of
    // the sign. The noise is applied before the light and the sum may pass 1: adding gives red
    // 0.784 + 0.353 = 1.137, times 0.635 = 0.722.
    auto noiseLM = [](double sign) {
        return [sign](const Inputs& in) {
            const ShadingKindsGlRgba d = Add(in.x[0], Scale(in.x[2], sign));
            return WithAlpha(Mul(d, Add(in.pri, in.x[1])), in.x[0][3]);
        };
    };
    // The environment joins the base before the noise does, so the lightmap scales all three.
    // Subtracting gives red (0.784 + 0.131 - 0.157) * 0.635 = 0.482. Alpha is fixed at 1 rather
    // than taken from a texture.
    auto noiseEMLM = [](double sign) {
        return [sign](const Inputs& in) {
            const ShadingKindsGlRgba d =
                Add(Add(in.x[0], Scale(in.x[2], 1 - in.x[0][3])), Scale(in.x[3], sign));
            return WithAlpha(Mul(d, Add(in.pri, in.x[1])), 1.0);
        };
    };
    // The order of the rows is free, since a case finds its program through the id. Their number
    // is not: the drawing test compares it with kFragmentProgramCount.
    return {
        {&lightmapFragmentShaderID,
         "lightmap",
         {T2, T2},
         [](const Inputs& in) {
             // Alpha is a product of the vertex and texture alphas, 0.7 * 0.627 = 0.439; the
             // lightmap's alpha is not used.
             return WithAlpha(Mul(in.x[0], Add(in.pri, in.x[1])), in.pri[3] * in.x[0][3]);
         }},
        {&envmapFogFragmentShaderID, "envmapFog", {T2, T2}, envmapFog},
        {&envmapFogCubeFragmentShaderID, "envmapFogCube", {T2, TC}, envmapFog},
        {&envmapFragmentShaderID, "envmap", {T2, T2}, envmap},
        {&envmapCubeFragmentShaderID, "envmapCube", {T2, TC}, envmap},
        {&bumpmapFragmentShaderID,
         "bumpmap",
         {T2, TC, TC, T2},
         [](const Inputs& in) { return Bump(in, in.x[0], in.x[1], in.x[2], in.x[3]); }},
        {&normalmapFragmentShaderID,
         "normalmap",
         {T2, T2, TC, TC},
         [](const Inputs& in) { return Bump(in, in.x[1], in.x[2], in.x[3], in.x[0]); }},
        {&envmapLightmapFragmentShaderID, "envmapLightmap", {T2, T2, T2}, envmapLightmap},
        {&envmapLightmapCubeFragmentShaderID, "envmapLightmapCube", {T2, T2, TC}, envmapLightmap},
        {&bumpyshinyFragmentShaderID,
         "bumpyshiny",
         {T2, TC, TC, TC, TC, TC},
         [](const Inputs& in) { return WithAlpha(in.x[5], in.x[5][3] * in.c0[3]); }},
        {&fogFragmentShaderID, "fog", {}, [](const Inputs& in) { return in.pri; }},
        {&standardFogFragmentShaderID,
         "standardFog",
         {T2},
         [](const Inputs& in) {
             // Secondary red is the fog weight, 0 for no fog and 1 for the pure fog colour in
             // constant 1. Alpha stays that of the texture, so fog does not change transparency.
             return WithAlpha(Lerp(Mul(in.pri, in.x[0]), in.c1, in.sec[0]), in.x[0][3]);
         }},
        {&FGlowFragmentShaderID,
         "FGlow",
         {T2},
         [](const Inputs& in) {
             // The texture only sets the strength of the glow colour in constant 1, whose alpha is
             // the base level. Luminance 0.488 plus 0.5 gives 0.988, so red is 0.6 * 0.988 =
             // 0.593.
             return WithAlpha(Scale(in.c1, in.c1[3] + Lum(in.x[0], in)), in.x[0][3] * in.c7[3]);
         }},
        {&FGlowEMFragmentShaderID,
         "FGlowEM",
         {T2, T2},
         [](const Inputs& in) {
             // The environment is mixed in before the luminance is taken, so reflections raise the
             // glow too. Alpha then comes from constant 7 alone.
             const ShadingKindsGlRgba e = Add(in.x[0], Scale(in.x[1], 1 - in.x[0][3]));
             return WithAlpha(Scale(in.c1, in.c1[3] + Lum(e, in)), in.c7[3]);
         }},
        {&FGlowBumpyShinyFragmentShaderID,
         "FGlowBumpyShiny",
         {T2, TC, TC, TC, TC, TC},
         [](const Inputs& in) {
             // Colour and alpha come from different units: luminance from unit 5, alpha from unit
             // 3. The strength, 0.689 + 0.5 = 1.189, is not clamped before it scales the glow, so
             // red is 0.713.
             return WithAlpha(Scale(in.c1, in.c1[3] + Lum(in.x[5], in)), in.x[3][3] * in.c7[3]);
         }},
        {&DesatFragmentShaderID,
         "Desat",
         {T2},
         [](const Inputs& in) {
             // Grey is the luminance of the tinted texel scaled by constant 7's alpha: 0.223 * 0.8
             // = 0.178. Alpha multiplies three sources, 0.627 * 0.7 * 0.5 = 0.220.
             return Grey(Lum(Mul(in.x[0], in.pri), in) * in.c7[3], in.x[0][3] * in.pri[3] * in.c1[3]);
         }},
        {&DesatLMFragmentShaderID,
         "DesatLM",
         {T2, T2},
         [](const Inputs& in) {
             // Differs from Desat in alpha as well as light: constant 1's alpha is not a factor
             // here, which leaves 0.627 * 0.7 = 0.439.
             return Grey(Lum(Mul(in.x[0], Add(in.x[1], in.pri)), in) * in.c7[3], in.x[0][3] * in.pri[3]);
         }},
        {&DesatEMFragmentShaderID,
         "DesatEM",
         {T2, T2},
         [](const Inputs& in) {
             // The same mix as the envmap formula, reduced to grey. Constant 1 supplies the whole
             // alpha, because the base alpha already serves as the reflection mask.
             const ShadingKindsGlRgba v = Add(Mul(in.x[0], in.pri), Scale(in.x[1], 1 - in.x[0][3]));
             return Grey(Lum(v, in) * in.c7[3], in.c1[3]);
         }},
        {&DesatEMLMFragmentShaderID,
         "DesatEMLM",
         {T2, T2, T2},
         [](const Inputs& in) {
             // The same mix as envmapLightmap, with the luminance taken after the environment has
             // been added.
             const ShadingKindsGlRgba v =
                 Add(Mul(in.x[0], Add(in.x[1], in.pri)), Scale(in.x[2], 1 - in.x[0][3]));
             return Grey(Lum(v, in) * in.c7[3], in.c1[3]);
         }},
        {&DesatNoiseSubLMFragmentShaderID,
         "DesatNoiseSubLM",
         {T2, T2, T3},
         [](const Inputs& in) {
             // The difference may go negative and must stay so until the luminance is taken. Blue
             // is 50/255 - 150/255 = -0.392 and pulls the grey down to 0.146; clamping it first
             // would give 0.192, well outside the tolerance.
             const ShadingKindsGlRgba d = Sub(in.x[0], in.x[2]);
             return Grey(Lum(Mul(d, Add(in.pri, in.x[1])), in) * in.c7[3], in.c1[3]);
         }},
        {&DesatNoiseSubEMLMFragmentShaderID,
         "DesatNoiseSubEMLM",
         {T2, T2, T2, T3},
         [](const Inputs& in) {
             // The environment on unit 2 is added before the noise on unit 3 is taken away, in the
             // order noiseEMLM uses.
             const ShadingKindsGlRgba d = Sub(Add(in.x[0], Scale(in.x[2], 1 - in.x[0][3])), in.x[3]);
             return Grey(Lum(Mul(d, Add(in.pri, in.x[1])), in) * in.c7[3], in.c1[3]);
         }},
        {&HoloFragmentShaderID,
         "Holo",
         {T2, T2},
         [](const Inputs& in) { return WithAlpha(Scale(in.x[1], Lum(in.x[0], in)), in.x[1][3]); }},
        {&HoloDesatFragmentShaderID,
         "HoloDesat",
         {T2, T2},
         [](const Inputs& in) {
             // Luminance is taken twice: that of unit 0 scales unit 1, and the product is then
             // turned grey, 0.488 * 0.426 = 0.208. Constant 7's alpha scales the alpha here, not
             // the brightness.
             return Grey(Lum(Scale(in.x[1], Lum(in.x[0], in)), in), in.x[1][3] * in.c7[3]);
         }},
        {&IllumFragmentShaderID,
         "Illum",
         {T2},
         [](const Inputs& in) { return WithAlpha(Mul(in.x[0], Illumination(in)), in.x[0][3]); }},
        {&IllumEnvFragmentShaderID,
         "IllumEnv",
         {T2, TC},
         [](const Inputs& in) {
             // The base alpha weights the lit base against the environment: red is 0.471 * 0.627 +
             // 0.235 * 0.373 = 0.383.
             return WithAlpha(Lerp(in.x[1], Mul(in.x[0], Illumination(in)), in.x[0][3]), in.c1[3]);
         }},
        {&NoiseSubtractFragmentShaderID,
         "NoiseSubtract",
         {T2, T3},
         [](const Inputs& in) { return WithAlpha(Mul(Sub(in.x[0], in.x[1]), in.pri), in.x[0][3]); }},
        {&NoiseLMSubtractFragmentShaderID, "NoiseLMSubtract", {T2, T2, T3}, noiseLM(-1)},
        {&NoiseLMAddFragmentShaderID, "NoiseLMAdd", {T2, T2, T3}, noiseLM(1)},
        {&NoiseEMLMSubtractFragmentShaderID, "NoiseEMLMSubtract", {T2, T2, T2, T3}, noiseEMLM(-1)},
        {&NoiseEMLMAddFragmentShaderID, "NoiseEMLMAdd", {T2, T2, T2, T3}, noiseEMLM(1)},
        {&IllumDesatFragmentShaderID,
         "IllumDesat",
         {T2},
         [](const Inputs& in) {
             // The illumination is applied per channel before the grey is formed: the luminance is
             // 0.232, and 0.232 * 0.8 = 0.186.
             return Grey(Lum(Mul(in.x[0], Illumination(in)), in) * in.c7[3],
                         in.x[0][3] * in.pri[3] * in.c1[3]);
         }},
    };
}

// A test texture handle over a raw GL texture.
class ShadingKindsGlRawTexture : public COzmTexture {
public:
    // The flags must agree with the target the texture was created for. The name is only borrowed:
    // this class adds no deletion, and the fixture's TearDown() deletes it.
    ShadingKindsGlRawTexture(GLuint name, bool cube, bool threeD)
        : m_nName(name), m_bCube(cube), m_b3D(threeD) {}
    bool IsCubeMap() override { return m_bCube; }
    void Bind() override { OzmTextureBindTID(m_nName, m_bCube, m_b3D); }

private:
    GLuint m_nName;
    bool m_bCube;
    bool m_b3D;
};

// Starts the device and redirects drawing to a small off-screen RGBA8 target, so read-back has a
// known size and depth whatever the window provides. Tests get their textures through Texture()
// and either measure a program with Probe() or drive the renderer's shading kinds and check the
// state left behind with ExpectCleanedUp().
class ShadingKindsGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so this one has to stop by
        // itself before it starts a device.
        if (IsSkipped())
            return;
        m_pDevice = Start();
        ASSERT_NE(m_pDevice, nullptr);
        // Errors left over from start-up would otherwise be blamed on the first check of a test.
        while (ShadingKindsGlGlError() != GL_NO_ERROR) {
        }
        GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenFramebuffers")(1, &m_nFrameBuffer);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, m_nFrameBuffer);
        GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenRenderbuffers")(1, &m_nColour);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindRenderbuffer")(GL_RENDERBUFFER, m_nColour);
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage")(GL_RENDERBUFFER,
                                                                                            GL_RGBA8, 8, 8);
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint)>("glFramebufferRenderbuffer")(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_nColour);
        ASSERT_EQ(GlEntry<GLenum(APIENTRY*)(GLenum)>("glCheckFramebufferStatus")(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // These flags are globals that outlive a test, so they are lowered here and again in
        // TearDown().
        envmapon = tex1on = 0;
    }
    void TearDown() override {
        // TearDown() runs even after a skipped or failed SetUp(); a null device means there are no
        // GL objects to delete.
        if (m_pDevice != nullptr) {
            auto remove = GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteTextures");
            for (GLuint name : m_vTextures)
                remove(1, &name);
            // The window's frame buffer is bound again first, and the GL objects go before
            // ShutDown(), because deleting them needs the current context.
            GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer")(GL_FRAMEBUFFER, 0);
            GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteFramebuffers")(1, &m_nFrameBuffer);
            GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteRenderbuffers")(1, &m_nColour);
            m_pDevice->ShutDown(0, 1);
        }
        envmapon = tex1on = 0;
        DeviceGlTest::TearDown();
    }

    // The fixture owns the texture until TearDown(). Names are kept in order of creation, which
    // lets a test refer to one by index, as in m_vTextures[1].
    GLuint Texture(GLenum target, const std::array<unsigned char, 4>& rgba) {
        m_vTextures.push_back(SolidTexture(target, rgba));
        return m_vTextures.back();
    }

    // Draws the 8 x 8 target full with the bound program and reads the
    // middle pixel.
    ShadingKindsGlRgba Probe(const Inputs& in) {
        // Covers the entry points that take no arguments and return nothing: glLoadIdentity and
        // glEnd.
        auto fn = [](const char* name) { return GlEntry<void(APIENTRY*)()>(name); };
        auto mode = GlEntry<void(APIENTRY*)(GLenum)>("glMatrixMode");
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, 8, 8);
        // With both matrices at identity, the corners at -1 and 1 land exactly on the edges of the
        // viewport.
        mode(GL_PROJECTION);
        fn("glLoadIdentity")();
        mode(GL_MODELVIEW);
        fn("glLoadIdentity")();
        // Any of these could drop the fragment or alter its colour after the program has run;
        // blending, for example, would mix the result with the clear colour.
        for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_BLEND, GL_ALPHA_TEST, GL_FOG})
            GlEntry<void(APIENTRY*)(GLenum)>("glDisable")(cap);
        auto env = GlEntry<void(APIENTRY*)(GLenum, GLuint, GLfloat, GLfloat, GLfloat, GLfloat)>(
            "glProgramEnvParameter4fARB");
        // Environment parameters are shared by all fragment programs, so they can be set without
        // regard to which one is bound.
        const std::pair<int, const ShadingKindsGlRgba*> constants[] = {{0, &in.c0}, {1, &in.c1}, {7, &in.c7}};
        for (const auto& [index, c] : constants)
            env(GL_FRAGMENT_PROGRAM_ARB, index, float((*c)[0]), float((*c)[1]), float((*c)[2]), float((*c)[3]));
        // Clearing to zero keeps a draw that produces nothing from returning the previous case's
        // pixel.
        GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0, 0, 0, 0);
        GlEntry<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
        auto texCoord = GlEntry<void(APIENTRY*)(GLenum, GLfloat, GLfloat, GLfloat, GLfloat)>("glMultiTexCoord4f");
        // The values matter little with solid textures, but they must not all be zero, since a
        // cube map lookup needs a direction.
        for (int unit = 0; unit < 6; ++unit)
            texCoord(GL_TEXTURE0 + unit, 0.5f, 0.3f, 0.7f, 1.0f);
        // Both colours are set once before glBegin, so all four corners share them and
        // interpolation leaves them constant across the quad.
        GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glColor4f")(
            float(in.pri[0]), float(in.pri[1]), float(in.pri[2]), float(in.pri[3]));
        // Only three components are passed, so sec[3] never reaches GL.
        GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat)>("glSecondaryColor3f")(float(in.sec[0]), float(in.sec[1]),
                                                                                 float(in.sec[2]));
        auto vertex = GlEntry<void(APIENTRY*)(GLfloat, GLfloat)>("glVertex2f");
        GlEntry<void(APIENTRY*)(GLenum)>("glBegin")(GL_QUADS);
        vertex(-1, -1);
        vertex(1, -1);
        vertex(1, 1);
        vertex(-1, 1);
        fn("glEnd")();
        unsigned char pixel[4] = {};
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Scales the bytes back to 0..1, the range of the formulas after saturation.
        return {pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0};
    }

    // Texturing off on stages 1 to 3 and generation off on stage 1, no
    // program, stage 0 selected, flags down.
    void ExpectCleanedUp(const std::string& what) {
        EXPECT_EQ(ShadingKindsGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
        EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_FRAGMENT_PROGRAM_ARB)) << what;
        EXPECT_EQ(envmapon, 0) << what;
        EXPECT_EQ(tex1on, 0) << what;
        // Stage 0 is left out, since the promise covers only the additional stages. Each target
        // has its own enable, so all three are asked for on each stage.
        for (int unit = 1; unit < 4; ++unit) {
            ActiveTexture(unit);
            for (GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D})
                EXPECT_FALSE(ShadingKindsGlGlEnabled(target))
                    << what << " stage " << unit << " " << std::hex << target;
        }
        ActiveTexture(1);
        for (GLenum generation : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
            EXPECT_FALSE(ShadingKindsGlGlEnabled(generation)) << what << " " << std::hex << generation;
        ActiveTexture(0);
        EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << what;
        // ActiveTexture() does not write this record, so it still holds the stage that the
        // renderer itself last noted.
        EXPECT_EQ(GLRender::cm_uiCurrentStage, 0u) << what;
    }

    // Stays null when SetUp() is skipped, which is how TearDown() knows that nothing was started.
    COzmInternalGL* m_pDevice = nullptr;
    GLuint m_nFrameBuffer = 0;
    GLuint m_nColour = 0;
    std::vector<GLuint> m_vTextures;
};

TEST_F(ShadingKindsGlTest, EveryProgramIsBuiltAtStartAndDrawsItsFormula) {
    ASSERT_TRUE(OzmaraUseARBShaders());
    auto isProgram = GlEntry<GLboolean(APIENTRY*)(GLuint)>("glIsProgramARB");
    auto bind = GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindProgramARB");
    auto load = GlEntry<void(APIENTRY*)(GLenum, GLenum, GLsizei, const void*)>("glProgramStringARB");
    for (const FragmentProgramEntry& program : kFragmentPrograms) {
        // Name 0 is the default program object, so loading into it would say nothing about the
        // program under test.
        ASSERT_NE(*program.id, 0u) << program.name;
        EXPECT_TRUE(isProgram(*program.id)) << program.name;
        bind(GL_FRAGMENT_PROGRAM_ARB, *program.id);
        // The error position describes the latest load only, so each text is loaded again to get
        // its own answer; -1 means that it was accepted. The length leaves out the terminating
        // zero.
        load(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(program.text)),
             program.text);
        EXPECT_EQ(GlInteger(GL_PROGRAM_ERROR_POSITION_ARB), -1) << program.name;
    }
    EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "start-up leaves the programs off";

    // Every unit has its own colour, so a program that samples the wrong unit gives a different
    // result.
    const std::array<std::array<unsigned char, 4>, 6> texels = {{{200, 100, 50, 160},
                                                                 {60, 120, 180, 200},
                                                                 {90, 30, 150, 100},
                                                                 {40, 80, 20, 220},
                                                                 {230, 70, 130, 90},
                                                                 {110, 210, 170, 140}}};
    Inputs in;
    // Dividing by 255 gives the value GL returns for a normalised 8-bit texel, so formulas and
    // programs start from the same numbers.
    for (int unit = 0; unit < 6; ++unit)
        for (int c = 0; c < 4; ++c)
            in.x[unit][c] = texels[unit][c] / 255.0;
    // Secondary red doubles as the fog weight in the fog formulas, and the first three components
    // of constant 7 are the luminance weights.
    in.pri = {0.4, 0.5, 0.6, 0.7};
    in.sec = {0.3, 0.2, 0.1, 1.0};
    in.c0 = {0.9, 0.8, 0.7, 0.6};
    in.c1 = {0.6, 0.4, 0.7, 0.5};
    in.c7 = {0.3, 0.59, 0.11, 0.8};
    const std::vector<ProgramCase> cases = Cases();
    // A program added to the renderer without a formula in Cases() stops the test here.
    ASSERT_EQ(cases.size(), static_cast<size_t>(kFragmentProgramCount));
    GlEntry<void(APIENTRY*)(GLenum)>("glEnable")(GL_FRAGMENT_PROGRAM_ARB);
    for (const ProgramCase& c : cases) {
        auto bindTexture = GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture");
        for (int unit = 0; unit < 6; ++unit) {
            // Unused units keep the textures of earlier cases. That is harmless, because a
            // fragment program names the unit and target of each lookup itself.
            if (c.units[unit] == 0)
                continue;
            ActiveTexture(unit);
            // The argument is evaluated first: creating the texture unbinds the target, and the
            // outer call then binds the new name. Creating it after the bind would leave nothing
            // bound.
            bindTexture(c.units[unit], Texture(c.units[unit], texels[unit]));
        }
        ActiveTexture(0);
        bind(GL_FRAGMENT_PROGRAM_ARB, *c.id);
        const ShadingKindsGlRgba got = Probe(in);
        // The formulas may leave 0..1, while the colour buffer cannot, so the expected value is
        // clamped in the same way.
        const ShadingKindsGlRgba want = Sat(c.formula(in));
        // The margin is two and a half 8-bit steps, for rounding in the inputs and the stored
        // pixel. Red of envmap is expected at 102.4 of 255, so stored values from 100 to 104 pass.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(got[channel], want[channel], 2.5 / 255) << c.name << " channel " << channel;
        EXPECT_EQ(ShadingKindsGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
    bind(GL_FRAGMENT_PROGRAM_ARB, 0);
    GlEntry<void(APIENTRY*)(GLenum)>("glDisable")(GL_FRAGMENT_PROGRAM_ARB);
}

TEST_F(ShadingKindsGlTest, EachSetUpKindIsUndoneByItsCleanUpKind) {
    // Calls go through a function pointer chosen at detection, so the test first makes sure which
    // path it is about to exercise.
    ASSERT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableFragmentShaders);
    ShadingKindsGlRawTexture flat(Texture(GL_TEXTURE_2D, {10, 20, 30, 255}), false, false);
    ShadingKindsGlRawTexture cube(Texture(GL_TEXTURE_CUBE_MAP, {10, 20, 30, 255}), true, false);
    ShadingKindsGlRawTexture noise(Texture(GL_TEXTURE_3D, {10, 20, 30, 255}), false, true);
    struct Pair {
        int setUp, cleanUp;
        COzmTexture *t0, *t1, *t2, *t3;
    };
    // Clean-up kinds are shared: 32 ends kinds 26, 19, 20, 45 and 48, while 13, 37, 74 and 77 end
    // two each. The textures stand in stage order, and a null marks a stage for which the kind is
    // given none.
    const Pair pairs[] = {
        {78, 0, &flat, nullptr, nullptr, nullptr},  {6, 13, &flat, &cube, &cube, &flat},
        {7, 13, &flat, &flat, &cube, &cube},        {26, 32, &flat, &flat, nullptr, nullptr},
        {19, 32, &flat, &flat, nullptr, nullptr},   {20, 32, &flat, &cube, nullptr, nullptr},
        {45, 32, &flat, &flat, &noise, nullptr},    {48, 32, &flat, &flat, &flat, &noise},
        {22, 37, &flat, &flat, &cube, nullptr},     {59, 37, &flat, &flat, &flat, nullptr},
        {52, 74, &flat, &cube, nullptr, nullptr},   {57, 74, &flat, &flat, nullptr, nullptr},
        {75, 77, &flat, nullptr, nullptr, nullptr},
        {76, 77, &flat, nullptr, nullptr, nullptr},
    };
    // The static pointer outlives this test but flat does not, so the old value must be put back
    // before returning. The checks up to that point are EXPECTs; a failing ASSERT among them would
    // return early and leave a dangling pointer.
    COzmTexture* filter = GLRender::m_pHologramFilterTexture;
    GLRender::m_pHologramFilterTexture = &flat;
    for (const Pair& p : pairs) {
        const std::string what = std::to_string(p.setUp) + " then " + std::to_string(p.cleanUp);
        GLRender::pfuncEnablePixelShaders(p.setUp, p.t0, p.t1, p.t2, p.t3);
        EXPECT_EQ(ShadingKindsGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
        // At least one flag has to be up after the other set-ups, or finding both down after the
        // clean-up would prove nothing. Kinds 75, 76 and 78 are exempt.
        if (p.setUp != 78 && p.setUp != 75 && p.setUp != 76) {
            EXPECT_TRUE(envmapon || tex1on) << what;
        }
        // The clean-up gets no textures, so it has to work from the state alone.
        GLRender::pfuncEnablePixelShaders(p.cleanUp, nullptr, nullptr, nullptr, nullptr);
        ExpectCleanedUp(what);
    }
    // Kind 19 picks the program and generation by the environment's kind.
    GLRender::pfuncEnablePixelShaders(19, &flat, &flat, nullptr, nullptr);
    EXPECT_EQ(BoundFragmentProgram(), static_cast<GLint>(envmapFragmentShaderID));
    ActiveTexture(1);
    // A 2D environment is looked up by two generated coordinates; the cube map below needs the
    // third, R, for a direction.
    EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_S) && ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R));
    // Cleaning up in between means that the R generation seen next comes from the cube map set-up
    // alone.
    GLRender::pfuncEnablePixelShaders(32, nullptr, nullptr, nullptr, nullptr);
    GLRender::pfuncEnablePixelShaders(19, &flat, &cube, nullptr, nullptr);
    EXPECT_EQ(BoundFragmentProgram(), static_cast<GLint>(envmapCubeFragmentShaderID));
    ActiveTexture(1);
    EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R));
    GLRender::pfuncEnablePixelShaders(32, nullptr, nullptr, nullptr, nullptr);
    ExpectCleanedUp("19 cube then 32");
    // Kind 0 unbinds the stages and turns lighting back on.
    GlEntry<void(APIENTRY*)(GLenum)>("glDisable")(GL_LIGHTING);
    GLRender::pfuncEnablePixelShaders(26, &flat, &flat, nullptr, nullptr);
    GLRender::pfuncEnablePixelShaders(0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_LIGHTING));
    ActiveTexture(1);
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
    ActiveTexture(0);
    // Kind 32 is the clean-up paired with kind 26 in the table above; kind 0 is only checked for
    // the bindings and lighting.
    GLRender::pfuncEnablePixelShaders(32, nullptr, nullptr, nullptr, nullptr);
    GLRender::m_pHologramFilterTexture = filter;
}

TEST_F(ShadingKindsGlTest, TheTextureStagePathChoosesGenerationByTheFirstEnvironment) {
    // The combiner profile: detection without fragment programs.
    GLRender::existingextensions = 0;
    // The complement clears just these two bits and leaves the other capabilities visible. The
    // mask has to be in place before InitExtensions() picks the path.
    GLRender::cm_uiCapabilityMask = ~(GL_ARB_FRAGMENT_PROGRAM_BIT | ATI_FRAGMENT_SHADER_BIT);
    OzmResetCapabilityQueries();
    GLRender::InitExtensions();
    ASSERT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableCombiners);
    // The order of creation matters: the cube map is the second texture, which the binding check
    // below relies on as m_vTextures[1].
    ShadingKindsGlRawTexture flat(Texture(GL_TEXTURE_2D, {10, 20, 30, 255}), false, false);
    ShadingKindsGlRawTexture cube(Texture(GL_TEXTURE_CUBE_MAP, {10, 20, 30, 255}), true, false);
    ShadingKindsGlRawTexture noise(Texture(GL_TEXTURE_3D, {10, 20, 30, 255}), false, true);
    // Reads the mode of the active unit, so stage 1 must be selected before each call.
    auto genMode = [] {
        GLint value = 0;
        GlEntry<void(APIENTRY*)(GLenum, GLenum, GLint*)>("glGetTexGeniv")(GL_S, GL_TEXTURE_GEN_MODE, &value);
        return value;
    };
    for (int kind : {89, 90, 91}) {
        // t1 a 2D texture, t2 a cube map bound on stage 1: sphere mapping.
        GLRender::pfuncEnablePixelShaders(kind, &flat, &flat, &cube, &noise);
        ActiveTexture(1);
        EXPECT_EQ(genMode(), GL_SPHERE_MAP) << kind;
        // Sphere mapping generates S and T only; GL does not define that mode for R.
        EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R)) << kind;
        EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLint>(m_vTextures[1])) << kind;
        ActiveTexture(2);
        EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_TEXTURE_3D)) << kind;
        GLRender::pfuncEnablePixelShaders(32, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(envmapon, 0);
        ActiveTexture(1);
        EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_S) || ShadingKindsGlGlEnabled(GL_TEXTURE_2D))
            << kind;
        // Swapping the second and third textures changes the mode although the same kinds of
        // texture are present, so the choice follows the first environment, not the one that gets
        // bound.
        GLRender::pfuncEnablePixelShaders(kind, &flat, &cube, &flat, &noise);
        ActiveTexture(1);
        EXPECT_EQ(genMode(), GL_REFLECTION_MAP) << kind;
        EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R)) << kind;
        GLRender::pfuncEnablePixelShaders(32, nullptr, nullptr, nullptr, nullptr);
        ActiveTexture(1);
        EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R)) << kind;
        ActiveTexture(0);
    }
    // Without its required texture a kind sets up nothing.
    GLRender::pfuncEnablePixelShaders(89, &flat, &flat, nullptr, &noise);
    EXPECT_EQ(envmapon, 0);
    // The other clean-up kinds undo their set-ups on this path as well.
    const int pairs[][2] = {{10, 13}, {51, 32}, {53, 37}, {75, 77}, {54, 13}};
    COzmTexture* filter = GLRender::m_pHologramFilterTexture;
    GLRender::m_pHologramFilterTexture = &flat;
    for (const auto& p : pairs) {
        GLRender::pfuncEnablePixelShaders(p[0], &flat, &cube, &cube, &flat);
        GLRender::pfuncEnablePixelShaders(p[1], nullptr, nullptr, nullptr, nullptr);
        ExpectCleanedUp(std::to_string(p[0]) + " then " + std::to_string(p[1]));
    }
    GLRender::m_pHologramFilterTexture = filter;
    // Kind 74 only turns lighting on here.
    GlEntry<void(APIENTRY*)(GLenum)>("glDisable")(GL_LIGHTING);
    GLRender::pfuncEnablePixelShaders(74, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_LIGHTING));

    // The mask and the chosen path are static and would carry over into later tests, so full
    // detection is run again and its outcome checked.
    GLRender::cm_uiCapabilityMask = 0xFFFFFFFFu;
    GLRender::existingextensions = 0;
    OzmResetCapabilityQueries();
    GLRender::InitExtensions();
    EXPECT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableFragmentShaders);
}

TEST_F(ShadingKindsGlTest, TheTextShaderPathPreparesStagesAndBindsNoProgram) {
    // The text-shader profile: the fragment-shader bit without ARB programs.
    GLRender::existingextensions = 0;
    // Only the ARB bit is masked out. Leaving ATI_FRAGMENT_SHADER_BIT visible is what separates
    // this profile from the combiner one.
    GLRender::cm_uiCapabilityMask = ~GL_ARB_FRAGMENT_PROGRAM_BIT;
    OzmResetCapabilityQueries();
    GLRender::InitExtensions();
    // This is the same function as on the ARB path; OzmaraUseARBShaders() tells the two apart, so
    // both conditions are checked.
    ASSERT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableFragmentShaders);
    ASSERT_FALSE(OzmaraUseARBShaders());
    ShadingKindsGlRawTexture flat(Texture(GL_TEXTURE_2D, {10, 20, 30, 255}), false, false);
    ShadingKindsGlRawTexture cube(Texture(GL_TEXTURE_CUBE_MAP, {10, 20, 30, 255}), true, false);
    // The constants are left alone.
    auto env = GlEntry<void(APIENTRY*)(GLenum, GLuint, GLfloat, GLfloat, GLfloat, GLfloat)>(
        "glProgramEnvParameter4fARB");
    auto getEnv = GlEntry<void(APIENTRY*)(GLenum, GLuint, GLfloat*)>("glGetProgramEnvParameterfvARB");
    // Writes a mark straight into constant 0. The ambient colour set next is white, so a path that
    // stored it there would replace the 0.25.
    env(GL_FRAGMENT_PROGRAM_ARB, 0, 0.25f, 0.25f, 0.25f, 0.25f);
    Vector white(1, 1, 1);
    GLRender::pfuncSetPixelShaderAmbientColor(white, 1.0f);
    // Zeroes differ from the mark, so a read that writes nothing fails the comparison.
    float constant[4] = {};
    getEnv(GL_FRAGMENT_PROGRAM_ARB, 0, constant);
    EXPECT_FLOAT_EQ(constant[0], 0.25f);
    // Kind 52 prepares the environment stage and binds no program.
    GLRender::pfuncEnablePixelShaders(52, &flat, &cube, nullptr, nullptr);
    // This flag and the R generation are kept up on purpose: they are the state that kind 0 must
    // leave untouched below.
    EXPECT_EQ(envmapon, 1);
    EXPECT_FALSE(ShadingKindsGlGlEnabled(GL_FRAGMENT_PROGRAM_ARB));
    ActiveTexture(1);
    EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R));
    // The clean-up kinds do nothing here.
    GLRender::pfuncEnablePixelShaders(0, nullptr, nullptr, nullptr, nullptr);
    ActiveTexture(1);
    EXPECT_TRUE(ShadingKindsGlGlEnabled(GL_TEXTURE_GEN_R));
    EXPECT_EQ(envmapon, 1);
    ActiveTexture(0);

    GLRender::cm_uiCapabilityMask = 0xFFFFFFFFu;
    GLRender::existingextensions = 0;
    OzmResetCapabilityQueries();
    GLRender::InitExtensions();
    // Detection has to come first: clean-up kinds act on the program path only, so kind 32 can
    // remove what kind 52 left behind only after the switch back.
    GLRender::pfuncEnablePixelShaders(32, nullptr, nullptr, nullptr, nullptr);
    ExpectCleanedUp("text shaders, then 32 on the program path");
}

}  // namespace
