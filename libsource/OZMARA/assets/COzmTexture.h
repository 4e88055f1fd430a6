#pragma once
// Texture handles. Game code, materials and the scene hold COzmTexture
// handles (reference textures) that stand for one shared COzmTextureBasic of
// the texture cache. A handle's accessors read the basic texture behind it,
// or give a neutral answer when there is none. Game thread only.
#include "List.h"
#include "SafePointer.h"
#include "Vector.h"

class COzmTextureBasic;
class TextureController;

// Font metrics from a texture's parameter text.
struct COzmFontInfo {
    int numchars = 0;
    float fontheight = 0.0f;
    float baselineheight = 0.0f;
    float texturewidth = 0.0f;
    float spacingR = 0.0f;
    float spacingB = 0.0f;
    List<Vector> upperleftcoords;
    List<Vector> lowerrightcoords;

    // Applies one line of parameter text (the font keywords; coordinate
    // lists read their entries from the stream being read).
    void ParseField(char* line);
};

namespace Ozmara {
// Texture formats shared by the cache, the readers and the GL back end. 7
// also stands for "not decided" on an uncompressed texture.
enum OzmaraTextureFormats {
    OZM_FORMAT_RGBA = 0,
    OZM_FORMAT_RGB = 1,
    OZM_FORMAT_TWO_BYTES = 2,
    OZM_FORMAT_ONE_BYTE = 3,
    OZM_FORMAT_BGRA = 4,
    OZM_FORMAT_LUMINANCE_COMPRESSED = 5,
    OZM_FORMAT_LUMINANCE_ALPHA_COMPRESSED = 6,
    OZM_FORMAT_DXT1 = 7,
    OZM_FORMAT_DXT5 = 8
};
}  // namespace Ozmara

class COzmTexture {
public:
    COzmTexture() = default;
    COzmTexture(const COzmTexture&) = delete;
    COzmTexture& operator=(const COzmTexture&) = delete;
    // Detaches from the referenced texture (releasing it) and clears every
    // safe pointer still aimed at this handle.
    virtual ~COzmTexture();

    virtual COzmTextureBasic* AsCOzmTextureBasic() { return nullptr; }
    // The referenced texture, or this one when it refers to none.
    virtual COzmTexture* GetReferencedTexture();
    virtual bool IsCubeMap();
    virtual bool IsInvalid();
    virtual bool IsDiffuseBumpMap();
    virtual bool IsSpecularBumpMap();
    virtual bool IsBumpMap();
    virtual bool IsNormalMap();
    virtual bool IsUsingGlobalAlpha();
    virtual bool IsFullyLoaded();
    virtual bool IsEnvironmentMapped();
    virtual bool IsProcessed();
    virtual bool IsTxiLoaded();
    virtual COzmFontInfo* GetFontInfo();
    virtual unsigned char* GetImage();
    virtual char* GetName();
    virtual int GetFileRange();
    virtual int GetWidth();
    virtual int GetHeight();
    virtual int GetDepth();
    virtual int GetBPP();
    virtual int GetNumMipMaps();
    virtual int GetNumX();
    virtual int GetNumY();
    virtual int GetClamp();
    virtual int GetCompressedSize();
    virtual float GetEnvMapAlpha();
    virtual bool GetMipMap();
    virtual bool GetFilter();
    virtual bool GetMapTexelsToPixels();
    virtual float GetBumpMapScaling();
    virtual float GetBumpIntensity();
    virtual float GetSpecularBumpIntensity();
    virtual float GetDiffuseBumpIntensity();
    virtual Vector GetSpecularColor();
    virtual Ozmara::OzmaraTextureFormats GetCompressionFormat();
    virtual int GetTxiSize();
    virtual unsigned char* GetTxiData();
    virtual Ozmara::OzmaraTextureFormats GetTextureFormat();
    virtual void SetTextureFormat(Ozmara::OzmaraTextureFormats format);
    virtual void SetTxiData(unsigned char* text, int length);
    virtual void SetTxiLoaded(bool loaded);
    // Makes tile i's GL id the current one (ignored outside the tiles).
    virtual void IncrementTIDIndex(int i);
    // Uploads image (or, when null, the held image) and returns the current
    // GL id; the caller keeps ownership of image.
    virtual unsigned glImage(bool sub, unsigned char* image);
    virtual void FreeImage() {}
    virtual void Bind();
    virtual TextureController* GetController();

    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepth(int depth);
    void SetFilter(bool filter);
    // Setting it also queues the texture for rebuilding.
    void SetIsEnvironmentMapped(bool mapped);
    // True when the handle resolves to the null texture.
    bool IsNull();

    SafePointerList<COzmTexture> m_SafePointers;
    SafePointer<COzmTexture> m_pReferencedTexture;

protected:
    // The basic texture behind this handle, or null.
    COzmTextureBasic* Basic();
};

// Creation, lookup and release.
COzmTexture* OzmTextureGet(char* name, COzmTexture* target, char* fileName, int* scheme, int schemeCount);
// A new handle on the cached texture of the name (and file name).
COzmTexture* OzmTextureGetReference(const char* name, const char* fileName);
COzmTextureBasic* OzmTextureFind(char* name, char* fileName, int* scheme, int schemeCount);
unsigned short OzmTextureCalculateHashID(const char* text, short count, const int* values);
COzmTexture* OzmTextureGetNULL();
COzmTextureBasic* OzmTextureGetNormalizationCubeMap();
// Destroys the texture unless a safe pointer still points at it. Null does
// nothing.
void OzmTextureRelease(COzmTexture* texture);

// Per-texture operations.
unsigned OzmTextureGetTID(COzmTexture* texture);
void OzmTextureBindTID(unsigned tid, bool cube, bool threeD);
// The bound 2D texture sampled without anisotropy: the GUI's glyphs and
// images lie flat on the screen, a texel about a pixel, where anisotropic
// filtering only smears them (some drivers filter along a made-up axis).
void OzmTextureSampleFlat();
int OzmTextureSetAttributes(COzmTexture* texture, char* name);
int OzmTextureMessage(COzmTexture* texture, char* line);
void OzmTextureSetLayered(COzmTexture* texture, char* fileName, int* scheme, int count);
int OzmTextureReplaceSingleReference(COzmTexture* handle, char* oldName, char* newFileName, char* fileToMatch,
                                     int* scheme, int count);
class COzmScene;
int OzmTextureReplaceTileReferences(COzmScene* scene, const Vector& position, char* newName, char* oldName);

// Cache-wide operations.
void OzmTextureSetModeStatic();
void OzmTextureSetModeDynamic();
void OzmTextureResetAll();
// The per-frame step: builds and uploads the textures queued for refresh;
// its result is what OzmMakeCurrent hands back (1).
int OzmTextureMakeCurrent();
void OzmTextureBuildAndStoreAll();
void OzmTextureForceControllerUpdate();
void OzmTextureSuspendUpdates();
void OzmTextureResumeUpdates();
List<int>* OzmTextureGetOrdering();
int OzmTextureGetMaxTexID();
bool OzmTextureEnvMapDisabled();
void OzmClearPalette();
int OzmTextureSetDim(int width, int height);
// Does nothing, by design.
void OzmTextureClearAll();

// Cache-wide state.
extern bool g_bModeIsDynamic;
extern bool g_bIsSuspended;
extern bool g_bTextureRefsGotRefreshed;
extern int countbasictextures;
extern int basictexturecount;
extern int countbinds;
extern int texcurrentframe;
extern float maxdeltat;
extern List<COzmTextureBasic*> RefreshTextures;
extern List<int> TextureIndices;
extern int maxtexid;
// The palette for layered textures: rows of 256 RGBA colours. Nothing fills
// it yet, so layered textures are refused.
extern unsigned char* paletteimage;
extern int paletteheight;
// The texture memory budget (OzmTextureMemory.h).
#include "OzmTextureMemory.h"
