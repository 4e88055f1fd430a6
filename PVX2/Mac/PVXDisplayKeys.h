#pragma once
// The text of a key on an X display. SDL 2 takes the text Xlib's
// XLookupString gives for a key as Latin-1 and converts it to UTF-8 (on
// every key release, and on a press when no input method is open). Xlib
// gives it in the encoding of the locale's character types, which the game
// sets to UTF-8: SDL then converts the UTF-8 bytes of a letter such as "Ñ"
// once more, reading past the end of its converted text, and without an
// input method the player types that garbage instead of the letter. Set for
// the window's display, Xlib gives Latin-1 whatever the locale, as SDL
// expects; a letter beyond Latin-1 comes through the input method as before.
#include <SDL2/SDL.h>

namespace PVX {
namespace SDL {

// Sets the Latin-1 key text for the window's display (nothing off X11).
void UseLatin1KeyText(SDL_Window* window);

}  // namespace SDL
}  // namespace PVX
