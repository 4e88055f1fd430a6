#pragma once
// Draws a movie's frames full screen with OpenGL: one RGBA texture, a small
// shader program and a unit quad fitted to the view. Begin saves every piece
// of state it changes and End puts it all back, so the game's renderer goes
// on unchanged. Thread: the one whose GL context is current.
#include <cstdint>

#include "MovieTypes.h"

namespace PVX {

struct MovieGlFunctions;

class MovieRendererGL {
public:
    MovieRendererGL();
    ~MovieRendererGL();
    MovieRendererGL(const MovieRendererGL&) = delete;
    MovieRendererGL& operator=(const MovieRendererGL&) = delete;

    // For a movie of width x height, into the current context's back buffer
    // (the logical-size framebuffer when there is one). False, with nothing
    // left changed, without a context, without the GL entry points it needs,
    // or when the shader program cannot be built (logged).
    bool Begin(int width, int height, bool coreProfile);
    // Uploads the frame, clears to black and draws it; the caller swaps.
    void Draw(const MovieFrame& frame);
    // Restores the saved state and deletes what Begin made. Idempotent.
    void End();

private:
    struct Saved;
    bool BuildProgram(bool coreProfile);
    void SaveState();
    void RestoreState();
    void SetUpState();
    void DeleteObjects();

    MovieGlFunctions* m_gl;
    Saved* m_saved;
    bool m_active = false;
    bool m_coreProfile = false;
    int m_width = 0;
    int m_height = 0;
    unsigned m_texture = 0;
    unsigned m_program = 0;
    unsigned m_shaders[2] = {0, 0};
    unsigned m_vertexArray = 0;
    unsigned m_buffers[2] = {0, 0};  // vertices, indices
};

}  // namespace PVX
