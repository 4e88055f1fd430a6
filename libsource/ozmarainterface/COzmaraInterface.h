#pragma once
// The renderer's bridge to the game: it serves every resource and raster
// the renderer reads from the resource manager (keeping each resource
// demanded exactly as long as the renderer holds its data), carries the
// texture packs, the models requested ahead of use, the texture memory
// budget and the choice of display modes. The client creates the one
// bridge when it starts its services and deletes it when it stops them; the
// callbacks stay installed after that. Game thread only.
#include <string>
#include <vector>

#include "CQelString.h"
#include "CResRef.h"

class COzmaraModel;
class COzmaraModelX;
class COzmaraTXI;
class COzmaraVisibility;
class COzmaraTexture;
class COzmaraLayeredTexture;
class COzmara16BitTexture;
class COzmaraCompressedTexture;
class COzmaraProcessedTexture;

class COzmaraInterface {
public:
    static const int kNumTexturePackSlots = 4;
    static const int kInitialTextureMemory = 0x1000000;

    // Installs the resource and raster callbacks and sets the texture
    // memory budget to 16 MiB.
    COzmaraInterface();
    // Unloads and deletes the requested models and clears the palette.
    ~COzmaraInterface();
    COzmaraInterface(const COzmaraInterface&) = delete;
    COzmaraInterface& operator=(const COzmaraInterface&) = delete;

    // Puts the resource and raster callbacks in place (the constructor does).
    static void InstallCallbacks();

    // Resources by file name and extension ("mdl", "mdx", "txi", "tga",
    // "tpc", "vis", with or without a dot, any case). A parameter text
    // carried inside a TPC image reports its size as ~size. Null when there
    // is none; every datum goes back through ReleaseResource.
    static void* GetResource(char* name, char* extension, int* size);
    static void ReleaseResource(void* data, int size);

    // The raster callbacks of the texture cache.
    static unsigned char* GetRaster(char* name, int* width, int* height, int* bytesPerPixel);
    static int ReadRasterHeader(char* name, int* width, int* height, int* bytesPerPixel);
    static unsigned char* GetCompressedRaster(char* name, int* width, int* height, int* bytesPerPixel,
                                              int* firstLevelSize, float* alphaMean);
    static int ReadCompressedRasterHeader(char* name, int* width, int* height, int* bytesPerPixel,
                                          int* firstLevelSize, float* alphaMean);
    static unsigned char* Get16BitRaster(char* name, int* width, int* height, float* alphaMean, int* format);
    static int Get16BitRasterHeader(char* name, int* width, int* height, float* alphaMean, int* format);
    static unsigned char* GetLayeredRaster(char* name, int* width, int* height, int* third);
    static unsigned char* GetProcessedRaster(char* name, int* width, int* height, char* bytesPerPixel,
                                             int* compressedSize, int* uncompressedSize, int* txiSize,
                                             float* alphaMean, char* mipCount);
    static int ReadProcessedRasterHeader(char* name, int* width, int* height, char* bytesPerPixel,
                                         int* compressedSize, int* uncompressedSize, float* alphaMean,
                                         char* mipCount);
    static void ReleaseRaster(void* data, int width, int height, int bytesPerPixel, int compressedSize, int size,
                              int txiSize, bool processed);
    static void ReleaseLayeredRaster(void* data, int width, int height);

    // The resource type to read a texture from: ranked first by the kind
    // of source holding it (directory, image, encapsulated file, key
    // archive), then TPC, compressed container, 16-bit, TGA; 0xFFFF when
    // none of the allowed formats exists.
    static unsigned short GetHighestPriorityTextureFormat(const char* name, bool processed, bool compressed,
                                                          bool sixteenBit, bool tga);

    // Texture packs: slot 1 holds the textures, slot 2 the GUI textures.
    // Load adds the encapsulated file (priority 2) and remembers its name.
    static int LoadTexturePack(unsigned slot, const CQelString& name);
    static bool UnloadTexturePack(unsigned slot);
    // 1 without change when the name is already the slot's; else unloads
    // the slot and loads the name.
    static int SetTexturePack(unsigned slot, const CQelString& name);
    // The slot's pack name; empty for an unused slot or one above 3.
    static CQelString GetCurrentTexturePack(unsigned slot);
    // Unloads every slot; a slot whose file cannot be removed is emptied.
    static void UnloadTexturePacks();

    // Requests a model file ahead of use (one holder per name).
    static void RequestModel(const char* name);
    // A model of that name is registered ("NULL" never is).
    static bool IsResident(const char* name);
    // The bytes of the model file of that name (the text form of a model
    // for the walkmesh loaders); 0 when there is none.
    static int ReadModelText(const CResRef& name, std::string& text);
    // Number of models requested and not yet fetched.
    static int GetRequestedModelCount() { return static_cast<int>(m_lstRequestedModel.size()); }

    // The holder look-ups and their release twins.
    static COzmaraModel* GetModelInternal(const char* name, bool request, int* insert, int* position);
    static COzmaraModelX* GetModelXInternal(const char* name);
    static COzmaraTXI* GetTXIInternal(const char* name);
    static COzmaraVisibility* GetVisibilityInternal(const char* name);
    static COzmaraTexture* GetTextureInternal(const char* name);
    static COzmaraLayeredTexture* GetLayeredTextureInternal(const char* name);
    static COzmara16BitTexture* Get16BitTextureInternal(const char* name);
    static COzmaraCompressedTexture* GetCompressedTextureInternal(const char* name);
    static COzmaraProcessedTexture* GetProcessedTextureInternal(const char* name);
    static void ReleaseModelInternal(COzmaraModel* holder);
    static void ReleaseModelXInternal(COzmaraModelX* holder);
    static void ReleaseTXIInternal(COzmaraTXI* holder);
    static void ReleaseVisibilityInternal(COzmaraVisibility* holder);
    static void ReleaseTextureInternal(COzmaraTexture* holder);
    static void ReleaseLayeredTextureInternal(COzmaraLayeredTexture* holder);
    static void Release16BitTextureInternal(COzmara16BitTexture* holder);
    static void ReleaseCompressedTextureInternal(COzmaraCompressedTexture* holder);
    static void ReleaseProcessedTextureInternal(COzmaraProcessedTexture* holder);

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

    // Requested models, sorted by lower-cased name.
    static std::vector<COzmaraModel*> m_lstRequestedModel;

private:
    static CQelString s_aTexturePacks[kNumTexturePackSlots];
    static unsigned s_nDesktopWidth;
    static unsigned s_nDesktopHeight;
};

// The bridge the client created; null outside its services.
extern COzmaraInterface* g_pOzmaraInterface;
