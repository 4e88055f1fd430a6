#pragma once
// The renderer's bridge to the game: the texture packs in use, the texture
// memory budget and the choice of display modes. The client creates the one
// bridge when it starts its services and deletes it when it stops them.
// The bridge's resource and raster callbacks come with the game-data reader
// for the renderer; until then the renderer reads no resource through it.
// Game thread only.
#include "CQelString.h"

class COzmaraInterface {
public:
    static const int kNumTexturePackSlots = 4;
    static const int kInitialTextureMemory = 0x1000000;

    // Sets the texture memory budget to 16 MiB.
    COzmaraInterface();
    ~COzmaraInterface();
    COzmaraInterface(const COzmaraInterface&) = delete;
    COzmaraInterface& operator=(const COzmaraInterface&) = delete;

    // Slot 1 holds the textures, slot 2 the GUI textures. 0 for a slot above
    // 3; 1 when the name is already the slot's; else the slot takes the
    // name and the result is 1.
    static int SetTexturePack(unsigned slot, const CQelString& name);
    // The slot's pack name; empty for an unused slot or one above 3.
    static CQelString GetCurrentTexturePack(unsigned slot);
    // Empties every slot.
    static void UnloadTexturePacks();

    // The desktop size of display 0, read once and kept (0 x 0 when it
    // cannot be read). ForgetDesktopResolution has it read again.
    static void GetDesktopResolution(unsigned* width, unsigned* height);
    static void ForgetDesktopResolution();
    // Within the desktop; twice the desktop for a full-screen HiDPI mode.
    static int IsWithinDesktopResolution(unsigned width, unsigned height);
    // At least 1024 x 720.
    static int IsSupportedResolution(unsigned width, unsigned height);
    // Full screen desired, no readable desktop mode, or within the desktop
    // (read afresh).
    static int IsValidResolution(unsigned width, unsigned height);
    // The index of the display mode nearest by depth, then width, height and
    // refresh rate; -1 when no listed mode qualifies.
    static int GetNearestVideoMode(unsigned width, unsigned height, unsigned depth, unsigned refresh);
    // The index of the first mode of exactly that size and depth whose rate
    // is the one asked for (or below 2); -1 when none.
    static int GetExactVideoMode(unsigned width, unsigned height, unsigned depth, unsigned refresh);

private:
    static CQelString s_aTexturePacks[kNumTexturePackSlots];
    static unsigned s_nDesktopWidth;
    static unsigned s_nDesktopHeight;
};

// The bridge the client created; null outside its services.
extern COzmaraInterface* g_pOzmaraInterface;
