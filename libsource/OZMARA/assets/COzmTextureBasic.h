#pragma once
// One cached image of the texture cache, shared by every handle that names
// its file (and palette scheme). Images are read lazily by the per-frame
// step, uploaded to one GL texture per tile and freed again (processed
// images excepted).
#include <cstdint>

#include "COzmTexture.h"

class COzmTextureBasic : public COzmTexture {
public:
    COzmTextureBasic(const char* name, const char* fileName);
    ~COzmTextureBasic() override;

    COzmTextureBasic* AsCOzmTextureBasic() override { return this; }
    void FreeImage() override;
    TextureController* GetController() override { return m_pController; }

    // Uploads the held image to the tiles' GL textures; the current id.
    using COzmTexture::glImage;
    unsigned glImage(bool sub);
    void Reset();
    void ConstructImage();
    void LoadImageA();
    void LoadImagePLT();
    void BuildAndStoreTexture();
    void SetScheme(const int* values, int count);
    void AddToOrderedLists();
    void RemoveFromOrderedLists();
    void AsNormalizeVectorCubeMap();
    // Reads and applies the texture's parameter text.
    void Init(char* name);
    // Applies one line of parameter text to the texture, its font info and
    // its controller.
    void ParseField(char* line);
    // The counted memory of the texture at its down-sample level (cached
    // until stale) and its share.
    void GetMemoryUsage(TEXTUREMEMORYSTATS* stats);
    // Whether one more down-sample level can still be counted.
    bool CanDownSampleFurther();
    // Raises the down-sample level by n (up to the maximum).
    void SetNewDownSampleLevel(int n);
    // Number of GL ids the texture holds (numx x numy when they were made).
    int TIDCount() const { return m_nTIDCount; }

    float m_fBumpMapScaling = 1.0f;
    float m_fBumpIntensity = 1.0f;
    float m_fAlphaMean = -1.0f;
    float m_fGamma = 1.0f;
    float m_fEnvMapAlpha = 1.0f;
    float m_fDiffuseBumpIntensity = 1.0f;
    float m_fSpecularBumpIntensity = 1.0f;
    TextureController* m_pController = nullptr;
    COzmFontInfo* m_pFontInfo;
    int* m_pScheme = nullptr;
    unsigned* m_pTIDs = nullptr;
    unsigned char* m_pImage = nullptr;
    unsigned char* m_pTxiData = nullptr;
    Vector m_vSpecularColor{1.0f, 1.0f, 1.0f};
    unsigned m_nCurrentTID = 0;
    int m_nCompressedSize = 0;
    unsigned m_nUncompressedSize = 0;
    int m_nTxiSize = 0;
    int m_nWidth = 2;
    int m_nHeight = 2;
    int m_nDepth = 0;
    int m_nBPP = 0;
    Ozmara::OzmaraTextureFormats m_eFormat = Ozmara::OZM_FORMAT_DXT1;
    char m_sName[32];
    char m_sFileName[32];
    short m_nDownSampleMax = 15;
    short m_nDownSampleMin = 0;
    short m_nDownSampleLevel = 0;
    short m_nLoadedDownSampleLevel = 0;
    short m_nClamp = 0;
    short m_nNumX = 1;
    short m_nNumY = 1;
    short m_nFileRange = 0;
    short m_nDefaultWidth = 2;
    short m_nDefaultHeight = 2;
    short m_nSchemeCount = 0;
    short m_nMipCount = 0;
    unsigned short m_nHashID = 0;
    bool m_bTemporary = false;
    bool m_bDynamic;
    int m_nBumpMapKind = 0;
    bool m_bIsDiffuseBumpMap = true;
    bool m_bIsSpecularBumpMap = true;
    bool m_bIsEnvironmentMapped = false;
    bool m_bCube = false;
    bool m_bMipMap = true;
    bool m_bFilter = true;
    bool m_bUsesGlobalAlpha = false;
    bool m_bMapTexelsToPixels = false;
    bool m_bConstructed = false;
    bool m_bInvalid = false;
    bool m_bNormalizationCubeMap = false;
    bool m_bImageLent = false;
    bool m_bMemorySizeStale = true;
    bool m_bProcessed = false;
    bool m_bTxiLoaded = false;
    bool m_bBoundSinceControllerUpdate = true;
    unsigned m_nMemorySize = 0xFFFFFFFF;
    bool m_b3D = false;

    static SafePointer<COzmTexture> m_pNullTexture;
    static List<COzmTextureBasic*> m_OrderedTextureList;
    static List<COzmTextureBasic*> m_StaticTextureList;
    static List<COzmTextureBasic*> m_DynamicTextureList;
    static bool m_bLowEndEnvMapEnabled;

private:
    // The texture's own keywords of one line.
    void ParseTextureKeyword(char* line);
    void DeleteTIDs();
    // Gives the held image back (lent) or deletes it (owned).
    void DropImage(int compressedChainSize);
    int m_nTIDCount = 0;
};

// Adds the texture to RefreshTextures unless it is there.
void OzmTextureQueueRefresh(COzmTextureBasic* basic);

// The image lookup in the fixed format order; null when no reader has it.
unsigned char* OzmGetImageWrapper(char* fileName, int* width, int* height, int* bytesPerPixel,
                                  int* compressedSize, int* uncompressedSize, int* txiSize,
                                  Ozmara::OzmaraTextureFormats* format, float* alphaMean, bool* processed,
                                  int* mipCount, bool allowCompressed);
// Bytes of a compressed chain after its first level (mip count levels, six
// faces for a cube map whose height is six times its width).
int OzmTextureCompressedChainSize(int firstLevelSize, int width, int height, int bytesPerPixel, int mipCount);
// Bytes of an uncompressed chain as the upload reads it: levels w x h,
// w/2 x h/2 ... down to 1 x 1, one at least.
uint64_t OzmTextureUncompressedChainSize(int width, int height, int bytesPerPixel, int levels);
