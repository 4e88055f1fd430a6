/*
 * Draws movie frames as a textured quad inside a GL context that other code also uses. Begin loads
 * the entry points, saves the state it will change, builds the shaders and sets up everything a
 * frame needs. Draw then only uploads pixels, clears and draws, relying on those bindings still
 * being in place between frames. End puts the saved state back and deletes the movie's objects.
 * The calls need the same GL context to be current, and m_active tells whether there is anything
 * to undo.
 */
#include "PVXMovieGL.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdio>
#include <type_traits>

#include "PVXMovie.h"
#include "PVXSDLBackBuffer.h"

namespace PVX {

// Entry points fetched through SDL, so the platform layer links no GL
// library of its own.
#define PVX_MOVIE_GL_FUNCTIONS(X)                                                                  \
    X(void(APIENTRY*)(GLenum, GLint*), GetIntegerv)                                                \
    X(void(APIENTRY*)(GLenum, GLfloat*), GetFloatv)                                                \
    X(void(APIENTRY*)(GLenum, GLboolean*), GetBooleanv)                                            \
    X(GLboolean(APIENTRY*)(GLenum), IsEnabled)                                                     \
    X(void(APIENTRY*)(GLenum), Enable)                                                             \
    X(void(APIENTRY*)(GLenum), Disable)                                                            \
    X(void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei), Viewport)                                   \
    X(void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat), ClearColor)                             \
    X(void(APIENTRY*)(GLboolean, GLboolean, GLboolean, GLboolean), ColorMask)                      \
    X(void(APIENTRY*)(GLbitfield), Clear)                                                          \
    X(void(APIENTRY*)(GLenum), DrawBuffer)                                                         \
    X(void(APIENTRY*)(GLenum, GLint), PixelStorei)                                                 \
    X(void(APIENTRY*)(GLsizei, GLuint*), GenTextures)                                              \
    X(void(APIENTRY*)(GLsizei, const GLuint*), DeleteTextures)                                     \
    X(void(APIENTRY*)(GLenum, GLuint), BindTexture)                                                \
    X(void(APIENTRY*)(GLenum, GLenum, GLint), TexParameteri)                                       \
    X(void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*), \
      TexImage2D)                                                                                  \
    X(void(APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*), \
      TexSubImage2D)                                                                               \
    X(void(APIENTRY*)(GLenum, GLsizei, GLenum, const void*), DrawElements)                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                   \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                               \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)

// The function list is expanded twice, into null members and into the fetches in Load, so an entry
// added to the list is both declared and loaded.
struct MovieGlFunctions {
// A function pointer type cannot be written directly before a member's name; the identity alias
// makes it an ordinary type name.
#define PVX_MOVIE_GL_MEMBER(type, name) std::type_identity_t<type> name = nullptr;
    PVX_MOVIE_GL_FUNCTIONS(PVX_MOVIE_GL_MEMBER)
#undef PVX_MOVIE_GL_MEMBER

    bool Load() {
        // A missing function does not stop the loop: the others are still fetched and the result
        // is false. The entry GetIntegerv is looked up as "glGetIntegerv".
        bool complete = true;
#define PVX_MOVIE_GL_FETCH(type, name)                                \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    complete = complete && name != nullptr;
        PVX_MOVIE_GL_FUNCTIONS(PVX_MOVIE_GL_FETCH)
#undef PVX_MOVIE_GL_FETCH
        return complete;
    }
};

// Filled by SaveState and read by RestoreState. SetUpState also takes the target framebuffer and
// the view size from it.
struct MovieRendererGL::Saved {
    GLint drawFramebuffer = 0, readFramebuffer = 0, targetDrawBuffer = 0;
    GLuint target = 0;
    // The element array binding has no field, because it is part of the vertex array object and
    // returns with it.
    GLint vertexArray = 0, arrayBuffer = 0, unpackBuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint program = 0, activeTexture = 0, texture = 0;
    GLint unpackAlignment = 4, unpackRowLength = 0, unpackSkipRows = 0, unpackSkipPixels = 0;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clearColor[4] = {0, 0, 0, 0};
    // In the order of kSwitches.
    GLboolean enabled[6] = {};
};

namespace {

// The switches a movie turns off; the alpha test exists only without the core profile.
const GLenum kSwitches[6] = {GL_BLEND,        GL_CULL_FACE,    GL_DEPTH_TEST,
                             GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST};

// The corner position doubles as the texture coordinate. With coord_xy (2, -2, -1, 1), corner (0,
// 0) lands at (-1, 1), the top left, and (1, 1) at (1, -1), so the first pixel row is at the top.
const char kVertexBody[] =
    "attribute vec2 a_position;\n"
    "uniform vec4 coord_xy;\n"
    "varying vec2 v_texcoord;\n"
    "void main() {\n"
    "    v_texcoord = a_position;\n"
    "    gl_Position = vec4(a_position * coord_xy.xy + coord_xy.zw, 0.0, 1.0);\n"
    "}\n";
// Alpha is fixed at 1, so whatever the frame carries in its fourth byte is ignored.
const char kFragmentBody[] =
    "uniform sampler2D MovieTex;\n"
    "varying vec2 v_texcoord;\n"
    "void main() {\n"
    "    gl_FragColor = vec4(texture2D(MovieTex, v_texcoord).rgb, 1.0);\n"
    "}\n";
// The same bodies in the core profile's words.
const char kCoreVertexHeader[] = "#version 150 core\n#define attribute in\n#define varying out\n";
// The core profile has no gl_FragColor, so a declared output takes its place. The #version line
// has to come first in the source, which is why the headers are passed ahead of the bodies.
const char kCoreFragmentHeader[] =
    "#version 150 core\n#define varying in\n#define texture2D texture\n#define gl_FragColor fragColor\n"
    "out vec4 fragColor;\n";
const char kLegacyHeader[] = "#version 120\n";

// Corners in strip order: 0, 1, 2 and then 1, 2, 3 form the two triangles that cover the unit
// square.
const GLfloat kQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
const GLushort kQuadIndices[4] = {0, 1, 2, 3};

}  // namespace

MovieRendererGL::MovieRendererGL() : m_gl(new MovieGlFunctions), m_saved(new Saved) {}

MovieRendererGL::~MovieRendererGL() {
    // End uses both structures, so it runs before they are deleted. If a movie is still active,
    // its context must be current here.
    End();
    delete m_saved;
    delete m_gl;
}

bool MovieRendererGL::Begin(int width, int height, bool coreProfile) {
    // Ends a movie still in progress first; otherwise SaveState would record the movie's own state
    // as the state to restore.
    End();
    if (SDL_GL_GetCurrentContext() == nullptr || width < 1 || height < 1 || !m_gl->Load())
        return false;
    // Set before SaveState, which uses it to decide whether the alpha test may be queried.
    m_coreProfile = coreProfile;
    m_width = width;
    m_height = height;
    SaveState();
    // Marked active before the program is built, so that End undoes the saved state and any
    // half-made objects when building fails.
    m_active = true;
    if (!BuildProgram(coreProfile)) {
        End();
        return false;
    }
    SetUpState();
    return true;
}

// Besides reading, this leaves the target framebuffer bound for drawing and texture unit 0 active,
// and SetUpState builds on both. Each of the two is changed only after its old value is stored.
void MovieRendererGL::SaveState() {
    MovieGlFunctions& gl = *m_gl;
    Saved& s = *m_saved;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    s.target = SDL::GetBackBufferFramebuffer();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.target);
    gl.GetIntegerv(GL_DRAW_BUFFER, &s.targetDrawBuffer);  // kept by the framebuffer bound
    gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    gl.GetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s.unpackBuffer);
    gl.GetIntegerv(GL_VIEWPORT, s.viewport);
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // Texture bindings are kept per unit, so unit 0 is selected before its binding is read. The
    // movie's texture goes there.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
    gl.GetIntegerv(GL_UNPACK_ROW_LENGTH, &s.unpackRowLength);
    gl.GetIntegerv(GL_UNPACK_SKIP_ROWS, &s.unpackSkipRows);
    gl.GetIntegerv(GL_UNPACK_SKIP_PIXELS, &s.unpackSkipPixels);
    gl.GetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    for (int i = 0; i < 6; ++i)
        s.enabled[i] = i < 5 || !m_coreProfile ? gl.IsEnabled(kSwitches[i]) : GL_FALSE;
}

// On failure the shaders and program stay in their members, and the End call in Begin deletes
// them.
bool MovieRendererGL::BuildProgram(bool coreProfile) {
    MovieGlFunctions& gl = *m_gl;
    const char* headers[2] = {coreProfile ? kCoreVertexHeader : kLegacyHeader,
                              coreProfile ? kCoreFragmentHeader : kLegacyHeader};
    const char* bodies[2] = {kVertexBody, kFragmentBody};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    char log[512];
    GLint ok = 0;
    for (int i = 0; i < 2; ++i) {
        m_shaders[i] = gl.CreateShader(kinds[i]);
        const char* parts[2] = {headers[i], bodies[i]};
        // Null lengths tell GL that both strings end in a NUL.
        gl.ShaderSource(m_shaders[i], 2, parts, nullptr);
        gl.CompileShader(m_shaders[i]);
        gl.GetShaderiv(m_shaders[i], GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Keeps the message readable if GL writes no log.
            log[0] = 0;
            gl.GetShaderInfoLog(m_shaders[i], sizeof log, nullptr, log);
            std::fprintf(stderr, "movie: shader does not compile, nothing drawn: %s\n", log);
            return false;
        }
    }
    m_program = gl.CreateProgram();
    gl.AttachShader(m_program, m_shaders[0]);
    gl.AttachShader(m_program, m_shaders[1]);
    // A location binding takes effect at the next link, so it comes before LinkProgram. Location 0
    // is the one SetUpState feeds with the corners.
    gl.BindAttribLocation(m_program, 0, "a_position");
    gl.LinkProgram(m_program);
    gl.GetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log[0] = 0;
        gl.GetProgramInfoLog(m_program, sizeof log, nullptr, log);
        std::fprintf(stderr, "movie: shader program does not link, nothing drawn: %s\n", log);
        return false;
    }
    return true;
}

void MovieRendererGL::SetUpState() {
    MovieGlFunctions& gl = *m_gl;
    const Saved& s = *m_saved;
    // A framebuffer object has colour attachments but no back buffer; framebuffer 0, the window's
    // own, is the other way round.
    gl.DrawBuffer(s.target != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    // Keeps the size of the viewport found by SaveState but starts at the origin.
    gl.Viewport(0, 0, s.viewport[2], s.viewport[3]);

    // Uniform calls act on the program in use, so this comes before them.
    gl.UseProgram(m_program);
    float fit[4];
    GetMovieFit(m_width, m_height, s.viewport[2], s.viewport[3], fit);
    gl.Uniform4f(gl.GetUniformLocation(m_program, "coord_xy"), fit[0], fit[1], fit[2], fit[3]);
    gl.Uniform1i(gl.GetUniformLocation(m_program, "MovieTex"), 0);

    // With an unpack buffer bound, GL would read the pixel pointers given to TexImage2D and
    // TexSubImage2D as offsets into that buffer.
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl.GenTextures(1, &m_texture);
    gl.BindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter needs mipmaps. This texture has a single level, so without a
    // plain filter it could not be sampled.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Only reserves the storage; Draw fills it with each frame.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    gl.GenVertexArrays(1, &m_vertexArray);
    // Bound before the index buffer and the attribute are set, because the vertex array object
    // records both. The attribute also takes its source from the array buffer bound at the time of
    // the call.
    gl.BindVertexArray(m_vertexArray);
    gl.GenBuffers(2, m_buffers);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kQuadIndices, kQuadIndices, GL_STATIC_DRAW);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
    gl.EnableVertexAttribArray(0);

    // Scissoring matters for the clear as well as the quad, since it would keep the black bars
    // from being painted.
    for (int i = 0; i < 6; ++i)
        if (i < 5 || !m_coreProfile)
            gl.Disable(kSwitches[i]);  // no alpha in the frames: blending stays off
    // The clear obeys the colour mask, so the mask has to be open for the bars to turn black.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 1);
}

// Does nothing unless Begin succeeded. A frame whose size, pitch or pixel count does not fit is
// not uploaded, and the picture already in the texture is drawn again.
void MovieRendererGL::Draw(const MovieFrame& frame) {
    if (!m_active)
        return;
    MovieGlFunctions& gl = *m_gl;
    if (frame.width == m_width && frame.height == m_height && frame.pitch >= 4 * m_width &&
        frame.pixels.size() >= static_cast<size_t>(frame.pitch) * m_height) {
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The row length is in pixels of 4 bytes. A 640 pixel wide frame with a pitch of 2816
        // gives 704, so GL steps over 64 padding pixels at the end of each row.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, frame.pitch / 4);
        gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE,
                         frame.pixels.data());
    }
    // The back buffer's contents are not defined after a swap, so the bars are painted anew for
    // each frame.
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The null is an offset into the bound index buffer, which means starting at its first index.
    gl.DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr);
}

// Works on a partly built set, because an object that was never made has the id 0 and is passed
// over. The ids are cleared afterwards, so a later Begin starts afresh.
void MovieRendererGL::DeleteObjects() {
    MovieGlFunctions& gl = *m_gl;
    if (m_program != 0)
        gl.DeleteProgram(m_program);
    for (unsigned& shader : m_shaders)
        if (shader != 0)
            gl.DeleteShader(shader);
    if (m_texture != 0)
        gl.DeleteTextures(1, &m_texture);
    if (m_vertexArray != 0)
        gl.DeleteVertexArrays(1, &m_vertexArray);
    // Both buffers are generated by one call, so testing the first covers the pair.
    if (m_buffers[0] != 0)
        gl.DeleteBuffers(2, m_buffers);
    m_program = m_texture = m_vertexArray = 0;
    m_shaders[0] = m_shaders[1] = m_buffers[0] = m_buffers[1] = 0;
}

void MovieRendererGL::RestoreState() {
    MovieGlFunctions& gl = *m_gl;
    const Saved& s = *m_saved;
    gl.UseProgram(s.program);
    // Unit 0 is selected to give it back its texture, and only then is the earlier active unit
    // restored.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, s.texture);
    gl.ActiveTexture(s.activeTexture);
    gl.BindVertexArray(s.vertexArray);
    // Not part of the vertex array object, unlike the index buffer, so it is restored on its own.
    gl.BindBuffer(GL_ARRAY_BUFFER, s.arrayBuffer);
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, s.unpackBuffer);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, s.unpackRowLength);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, s.unpackSkipRows);
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, s.unpackSkipPixels);
    // A swap may have rebound the target; its draw buffer goes back first.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.target);
    // The draw buffer belongs to the framebuffer bound at the moment, so it is set before the
    // earlier framebuffer is bound again.
    gl.DrawBuffer(static_cast<GLenum>(s.targetDrawBuffer));
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFramebuffer);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
    gl.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    for (int i = 0; i < 6; ++i) {
        // Matches SaveState, which did not query the alpha test in the core profile.
        if (i == 5 && m_coreProfile)
            continue;
        if (s.enabled[i])
            gl.Enable(kSwitches[i]);
        else
            gl.Disable(kSwitches[i]);
    }
    gl.ColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    gl.ClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
}

void MovieRendererGL::End() {
    if (!m_active)
        return;
    // Cleared first, which makes a second End, such as the one in the destructor, do nothing.
    m_active = false;
    // Restoring comes before deleting, so the movie's objects are no longer bound when they go; GL
    // puts off deleting a program that is still in use.
    RestoreState();
    DeleteObjects();
}

}  // namespace PVX
