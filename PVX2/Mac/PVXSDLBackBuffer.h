#pragma once
// The logical-size back buffer. When the game's resolution differs from the
// real window's, the current OpenGL context draws into an offscreen
// framebuffer of the logical size, and each swap scales it to the window.
// With equal sizes, drawing goes straight to the window.
//
// Threads: the thread whose OpenGL context is current (the game thread).
#include <SDL2/SDL.h>

namespace PVX {
namespace SDL {

// For the current context of window: an offscreen framebuffer of w by h
// when that differs from the window's drawable size, none otherwise. Binds
// what drawing should now go to. False without a current context or when
// the framebuffer cannot be made (drawing then goes to the window).
bool SetBackBufferSize(SDL_Window* window, int w, int h);
// The framebuffer drawing goes to instead of 0 in the current context; 0
// when there is none.
unsigned GetBackBufferFramebuffer();
// Scales the offscreen framebuffer into the window's own back buffer
// (nothing without one).
void PresentBackBuffer(SDL_Window* window);
// PresentBackBuffer, SDL_GL_SwapWindow, then drawing goes on offscreen.
void SwapWindow(SDL_Window* window);
// Forgets the context's offscreen framebuffer and deletes the context.
void DeleteGlContext(SDL_GLContext context);
// Sets the viewport of the current context.
void SetViewport(int x, int y, int w, int h);

}  // namespace SDL
}  // namespace PVX
