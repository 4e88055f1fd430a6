/*
 * Takes a cached texture from registration to GL upload to removal. The constructor files it in a
 * list ordered by hash and in a static or dynamic list, and the destructor undoes this.
 * BuildAndStoreTexture is the main path: ConstructImage reads pixels through LoadImagePLT plus
 * ImageDecode when a scheme is set, otherwise through LoadImageA, then glImage uploads them tile
 * by tile and FreeImage drops them unless they are processed. m_bImageLent records whether the
 * pixels go back through a release callback or are deleted, and m_bConstructed stops a second read
 * until Reset clears it.
 */
#include "COzmTextureBasic.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GLRender.h"
#include "OzmGLTexture.h"
#include "OzmImage.h"
#include "OzmImageRead.h"
#include "OzmTextureMemory.h"
#include "OzmGLExt.h"
#include "TextureController.h"

SafePointer<COzmTexture> COzmTextureBasic::m_pNullTexture;
List<COzmTextureBasic*> COzmTextureBasic::m_OrderedTextureList;
List<COzmTextureBasic*> COzmTextureBasic::m_StaticTextureList;
List<COzmTextureBasic*> COzmTextureBasic::m_DynamicTextureList;
bool COzmTextureBasic::m_bLowEndEnvMapEnabled = false;

namespace {

// The array reference fixes the room at 32 bytes, so a longer name is cut to 31 characters and a
// terminator, and null becomes an empty string.
void TextureBasicCopyName(char (&to)[32], const char* from) {
    std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

// Scans the whole list instead of stopping at the first match, so a texture entered more than once
// leaves no pointer behind.
void RemoveAll(List<COzmTextureBasic*>& list, COzmTextureBasic* texture) {
    for (int i = list.count - 1; i >= 0; --i)
        if (list[i] == texture)
            list.Remove(texture);
}

// Tiles of the texture: numx x numy, each side taken as 1 when it is not
// between 1 and the image's size along it.
int TileCount(const COzmTextureBasic& t) {
    // For an image 256 wide, numx 4 gives 4 columns, while 0 or 300 falls back to 1. The limit
    // keeps a tile at least one texel wide.
    const int nx = t.m_nNumX >= 1 && t.m_nNumX <= t.m_nWidth ? t.m_nNumX : 1;
    const int ny = t.m_nNumY >= 1 && t.m_nNumY <= t.m_nHeight ? t.m_nNumY : 1;
    return nx * ny;
}

// Gives a reader's image back through the release callback, or deletes it.
void GiveBack(unsigned char* image, int width, int height, int bytesPerPixel, int uncompressedSize, int txiSize,
              bool processed) {
    if (image == nullptr)
        return;
    // Memory must go back the way it came: delete[] is right only when no release callback is
    // installed.
    if (OzmReleaseRaster != nullptr)
        OzmReleaseRaster(image, width, height, bytesPerPixel, 0, uncompressedSize, txiSize, processed);
    else
        delete[] image;
}

}  // namespace

// A cube map is recognised by shape alone, for example 256 x 1536. Its levels are then sized for
// one face and multiplied by six at the end, so firstLevelSize must be that of one face.
int OzmTextureCompressedChainSize(int firstLevelSize, int width, int height, int bytesPerPixel, int mipCount) {
    const bool cube = width > 0 && height == 6 * width;
    int64_t total = firstLevelSize;
    int w = width, h = cube ? height / 6 : height;
    for (int level = 1; level < mipCount; ++level) {
        w /= 2;
        h /= 2;
        // Blocks cover 4 x 4 texels and sides round up, so a side of 2 still takes one block. A
        // 256 x 256 image with 3 bytes per pixel and 3 levels gives 32768 + 8192 + 2048 = 43008. A
        // side halved to 0 adds nothing.
        total += static_cast<int64_t>((w + 3) / 4) * (bytesPerPixel == 3 ? 8 : 16) * ((h + 3) / 4);
    }
    if (cube)
        total *= 6;
    // The sum is kept in 64 bits so that a total too large for an int can be detected; it is
    // returned as 0.
    return total > 0x7FFFFFFF || total < 0 ? 0 : static_cast<int>(total);
}

// Sides stop at 1 here, unlike in the compressed sum, where they can reach 0. For 4 x 2 at 4 bytes
// and 3 levels the sum is 32 + 8 + 4 = 44. A level count below 1 is taken as 1.
uint64_t OzmTextureUncompressedChainSize(int width, int height, int bytesPerPixel, int levels) {
    uint64_t total = 0;
    for (int level = 0; level < (levels > 1 ? levels : 1); ++level) {
        total += static_cast<uint64_t>(width) * height * bytesPerPixel;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return total;
}

COzmTextureBasic::COzmTextureBasic(const char* name, const char* fileName)
    : m_pFontInfo(new COzmFontInfo), m_bDynamic(g_bModeIsDynamic) {
    TextureBasicCopyName(m_sFileName, fileName);
    TextureBasicCopyName(m_sName, name != nullptr && name[0] != '\0' ? name : fileName);
    // The hash must be set before AddToOrderedLists, which sorts by it.
    m_nHashID = OzmTextureCalculateHashID(m_sFileName, 0, nullptr);
    AddToOrderedLists();
    ++countbasictextures;
}

COzmTextureBasic::~COzmTextureBasic() {
    delete m_pFontInfo;
    m_pFontInfo = nullptr;
    delete[] m_pScheme;
    m_pScheme = nullptr;
    delete m_pController;
    m_pController = nullptr;
    // Takes the texture's share out of the memory counters while its ids and image are still held.
    // Temporary textures skip this step.
    if (!m_bTemporary) {
        TEXTUREMEMORYSTATS counted;
        GetMemoryUsage(&counted);
        OzmTextureUncountMemory(counted);
    }
    DeleteTIDs();
    delete[] m_pTxiData;
    m_pTxiData = nullptr;
    FreeImage();
    --countbasictextures;
    RemoveFromOrderedLists();
    // The refresh queue holds plain pointers, so an entry left here would point at freed memory.
    RemoveAll(RefreshTextures, this);
}

// The id array and its count are cleared together. m_nCurrentTID is not touched, so callers must
// set or clear it themselves, as glImage and Reset do.
void COzmTextureBasic::DeleteTIDs() {
    if (m_pTIDs != nullptr) {
        OzmGlDeleteTextures(m_nTIDCount, m_pTIDs);
        delete[] m_pTIDs;
    }
    m_pTIDs = nullptr;
    m_nTIDCount = 0;
}

// The callback is given the image's sizes from the members, so these must still describe the held
// image when this runs. Change them only afterwards.
void COzmTextureBasic::DropImage(int compressedChainSize) {
    if (m_bImageLent && OzmReleaseRaster != nullptr)
        OzmReleaseRaster(m_pImage, m_nWidth, m_nHeight, m_nBPP, compressedChainSize,
                         static_cast<int>(m_nUncompressedSize), m_nTxiSize, m_bProcessed);
    else if (!m_bImageLent)
        delete[] m_pImage;
    m_bImageLent = false;
    m_pImage = nullptr;
}

void COzmTextureBasic::FreeImage() {
    if (m_pImage == nullptr)
        return;
    // Makes the next Init read the parameter resource again instead of the kept copy. With no
    // image held the function has already returned and the flag stays as it was.
    m_bTxiLoaded = false;
    const int chain = m_nCompressedSize != 0
                          ? OzmTextureCompressedChainSize(m_nCompressedSize, m_nWidth, m_nHeight, m_nBPP, m_nMipCount)
                          : 0;
    DropImage(chain);
}

unsigned COzmTextureBasic::glImage(bool sub) {
    if (m_pImage == nullptr) {
        m_nCurrentTID = 0;
        return 0;
    }
    const int tiles = TileCount(*this);
    // Ids are made again when the tile count differs from the one they were made for: after numx
    // and numy go from 1 x 1 to 2 x 2, the single id is deleted and four are generated. Otherwise
    // the existing ids are reused.
    if (m_pTIDs == nullptr || m_nCurrentTID == 0 || m_nTIDCount != tiles) {
        DeleteTIDs();
        m_pTIDs = new unsigned[static_cast<size_t>(tiles)]();
        m_nTIDCount = tiles;
        OzmGlGenTextures(tiles, m_pTIDs);
        m_nCurrentTID = m_pTIDs[0];
    }
    for (int i = 0; i < tiles; ++i) {
        // GL uploads go to the bound texture, so the tile's id has to be bound before its pixels
        // are sent.
        OzmTextureBindTID(m_pTIDs[i], m_bCube, m_b3D);
        if (m_bCube && m_bProcessed)
            GLRender::CreateProcessedCubeTexture(this, sub, i);
        else if (m_bCube)
            GLRender::CreateCubeTexture(this, sub, i);
        else if (m_bProcessed)
            GLRender::CreateProcessedTexture(this, sub, i);
        else
            GLRender::CreateTexture(this, sub, i);
    }
    // In fixed-function GL an enabled cube map or 3D target takes precedence over 2D on the same
    // unit, so one left on would override later 2D textures.
    if (m_bCube && OzmCubeMapAvailable())
        OzmGlDisable(kOzmGlTextureCubeMap);
    if (m_b3D)
        OzmGlDisable(kOzmGlTexture3D);
    return m_nCurrentTID;
}

void COzmTextureBasic::Reset() {
    // Must come first: FreeImage works out the chain size from the compressed size, format and mip
    // count, which are zeroed below.
    FreeImage();
    m_nCompressedSize = 0;
    m_nUncompressedSize = 0;
    m_nTxiSize = 0;
    m_nMipCount = 0;
    m_nLoadedDownSampleLevel = 0;
    m_nDownSampleLevel = m_nDownSampleMin;
    m_bMemorySizeStale = true;
    // Lets the next BuildAndStoreTexture construct the image again.
    m_bConstructed = false;
    m_bProcessed = false;
    m_bTxiLoaded = false;
    delete[] m_pTxiData;
    m_pTxiData = nullptr;
    DeleteTIDs();
    m_nCurrentTID = 0;
}

void COzmTextureBasic::ConstructImage() {
    // The gamma of the parameter text applies to the image held when
    // construction starts; a freshly read image is used as read.
    ImageGammaCorrect(m_nWidth, m_nHeight, m_nBPP, m_pImage, m_fGamma);
    if (m_pScheme != nullptr) {
        // Layered textures need the palette; without one they are refused.
        if (paletteimage != nullptr)
            LoadImagePLT();
        // The decoder's output is uncompressed, so a size left from an earlier image must not make
        // the upload path take it for compressed data.
        m_nCompressedSize = 0;
        if (m_pImage != nullptr) {
            // The layered source is released only after decoding, because the decoder reads from
            // it. The result is a separate buffer owned by this texture, with four bytes per
            // pixel.
            unsigned char* decoded = ImageDecode(m_pImage, m_nWidth, m_nHeight, paletteimage, paletteheight,
                                                 m_pScheme, m_nSchemeCount);
            if (m_bImageLent) {
                if (OzmReleaseLayeredRaster != nullptr)
                    OzmReleaseLayeredRaster(m_pImage, m_nWidth, m_nHeight);
            } else {
                delete[] m_pImage;
            }
            m_pImage = decoded;
            m_bImageLent = false;
            m_nBPP = 4;
        }
        // A value other than -1 also keeps BuildAndStoreTexture from computing the mean.
        m_fAlphaMean = 1.0f;
    } else {
        LoadImageA();
    }
    if (m_pImage == nullptr) {
        if (m_nBumpMapKind != 0)
            m_nBPP = 1;
        if (m_nWidth < 2)
            m_nWidth = 2;
        if (m_nHeight < 2)
            m_nHeight = 2;
        // Only a texture with a controller gets a placeholder, of the default size and with every
        // byte 127. A depth of 0 counts as one slice, so 64 x 64 needs 16384 bytes. If the size
        // comes out as 0, the texture is marked invalid instead.
        const size_t blank =
            m_pController != nullptr
                ? ImageByteSize(m_nDefaultWidth, m_nDefaultHeight, (m_nDepth > 1 ? m_nDepth : 1) * 4)
                : 0;
        if (blank != 0) {
            m_nWidth = m_nDefaultWidth;
            m_nHeight = m_nDefaultHeight;
            m_nBPP = 4;
            m_pImage = new unsigned char[blank];
            std::memset(m_pImage, 127, blank);
        } else {
            m_bInvalid = true;
        }
    }
    // Set even when no image was found, so a failed read is not repeated on every build.
    m_bConstructed = true;
}

void COzmTextureBasic::LoadImageA() {
    FreeImage();
    // A texture made without a file name is looked up by its own name.
    if (m_sFileName[0] == '\0')
        TextureBasicCopyName(m_sFileName, m_sName);
    int compressed = 0, uncompressed = 0, txi = 0, mips = 0;
    bool processed = false;
    if (m_nFileRange > 0) {
        // Every frame must be found, uncompressed and of the first frame's
        // size; otherwise the texture has no image.
        struct Frame {
            unsigned char* image;
            int width, height, bpp, uncompressed, txi;
            bool processed;
        };
        std::vector<Frame> frames;
        bool usable = true;
        for (int i = 0; i < m_nFileRange && usable; ++i) {
            char name[64];
            Frame f{};
            Ozmara::OzmaraTextureFormats format = m_eFormat;
            int compressedSize = 0;
            // Two spellings are tried for a frame: with base name "fire", frame 3 is looked up as
            // "fire3" and then as "fire03".
            std::snprintf(name, sizeof name, "%s%d", m_sFileName, i);
            f.image = OzmGetImageWrapper(name, &f.width, &f.height, &f.bpp, &compressedSize, &f.uncompressed,
                                         &f.txi, &format, &m_fAlphaMean, &f.processed, &mips, false);
            if (f.image == nullptr) {
                std::snprintf(name, sizeof name, "%s0%d", m_sFileName, i);
                f.image = OzmGetImageWrapper(name, &f.width, &f.height, &f.bpp, &compressedSize, &f.uncompressed,
                                             &f.txi, &format, &m_fAlphaMean, &f.processed, &mips, false);
            }
            // Stored before the checks below, so that a frame that is refused is still given back
            // at the end. It also means frames[0] exists whenever the size comparison is reached.
            if (f.image != nullptr)
                frames.push_back(f);
            usable = f.image != nullptr && compressedSize == 0 &&
                     ImageByteSize(f.width, f.height * m_nFileRange, f.bpp) != 0 &&
                     (frames.size() == 1 || (f.width == frames[0].width && f.height == frames[0].height &&
                                             f.bpp == frames[0].bpp));
            m_eFormat = format;
        }
        if (usable) {
            const Frame& first = frames[0];
            const size_t frameBytes = ImageByteSize(first.width, first.height, first.bpp);
            // Frames are stacked from top to bottom in one buffer: four of 64 x 64 become a 64 x
            // 256 image with numy 4, which glImage then cuts into one GL texture per frame. A cube
            // map keeps its numy, since its stacked parts are faces.
            m_pImage = new unsigned char[frameBytes * frames.size()];
            for (size_t i = 0; i < frames.size(); ++i)
                std::memcpy(m_pImage + i * frameBytes, frames[i].image, frameBytes);
            m_nWidth = first.width;
            m_nHeight = first.height * m_nFileRange;
            m_nBPP = first.bpp;
            if (!m_bCube)
                m_nNumY = m_nFileRange;
            m_nCompressedSize = 0;
        }
        for (const Frame& f : frames)
            GiveBack(f.image, f.width, f.height, f.bpp, f.uncompressed, f.txi, f.processed);
        // The stacked buffer was allocated here, so it must be deleted and not handed to the
        // release callback.
        m_bImageLent = false;
        return;
    }
    // Block-compressed files are asked for only when the image stays whole: no cube map, a single
    // tile and no controller.
    const bool allowCompressed = !m_bCube && m_nNumX * m_nNumY == 1 && m_pController == nullptr;
    // Sizes are read into locals and copied to the members only after the checks, so a refused
    // image leaves the members' sizes as they were. The alpha mean is the exception, as the
    // readers get the member itself.
    int width = 0, height = 0, bpp = m_nBPP;
    Ozmara::OzmaraTextureFormats format = m_eFormat;
    unsigned char* image = OzmGetImageWrapper(m_sFileName, &width, &height, &bpp, &compressed, &uncompressed, &txi,
                                              &format, &m_fAlphaMean, &processed, &mips, allowCompressed);
    if (image == nullptr)
        return;
    // A reader's sizes that cannot describe an image are refused.
    // An uncompressed processed image must hold every level its header
    // names (one at least): the upload reads them all.
    const bool sane =
        compressed != 0 ? width > 0 && height > 0 && (bpp == 3 || bpp == 4)
                        : ImageByteSize(width, height, bpp) != 0 && bpp <= 4 &&
                              (!processed || OzmTextureUncompressedChainSize(width, height, bpp, mips) <=
                                                 static_cast<uint64_t>(uncompressed > 0 ? uncompressed : 0));
    if (!sane || static_cast<int>(format) < 0 || static_cast<int>(format) > 8) {
        if (OzmReleaseRaster != nullptr)
            OzmReleaseRaster(image, width, height, bpp,
                             compressed != 0 ? OzmTextureCompressedChainSize(compressed, width, height, bpp, mips) : 0,
                             uncompressed, txi, processed);
        else
            delete[] image;
        return;
    }
    m_pImage = image;
    m_nWidth = width;
    m_nHeight = height;
    m_nBPP = bpp;
    m_eFormat = format;
    m_nCompressedSize = compressed;
    m_nUncompressedSize = static_cast<unsigned>(uncompressed);
    m_nTxiSize = txi;
    m_bProcessed = processed;
    m_nMipCount = static_cast<short>(mips);
    // With a release callback the reader keeps ownership and the image is lent; without one the
    // texture owns it and DropImage deletes it.
    m_bImageLent = OzmReleaseRaster != nullptr;
}

void COzmTextureBasic::LoadImagePLT() {
    FreeImage();
    if (m_sFileName[0] == '\0')
        TextureBasicCopyName(m_sFileName, m_sName);
    int width = 0, height = 0, third = 0;
    unsigned char* image = OzmGetLayeredRaster(m_sFileName, &width, &height, &third);
    // Set before the null check, so these two values hold even when no layered image was found.
    m_nBPP = 2;
    m_eFormat = Ozmara::OZM_FORMAT_RGBA;
    if (image == nullptr)
        return;
    // Checked at four bytes per pixel, not two, because ImageDecode turns the layered image into
    // one of that size.
    if (ImageByteSize(width, height, 4) == 0) {
        if (OzmReleaseRaster == nullptr)
            delete[] image;
        else if (OzmReleaseLayeredRaster != nullptr)
            OzmReleaseLayeredRaster(image, width, height);
        return;
    }
    m_pImage = image;
    m_nWidth = width;
    m_nHeight = height;
    m_bImageLent = OzmReleaseRaster != nullptr;
}

void COzmTextureBasic::BuildAndStoreTexture() {
    // This cube map is computed, not read from a file, so the normal construct and upload steps
    // are skipped.
    if (m_bNormalizationCubeMap) {
        if (std::strcmp(m_sName, "NormCubeMap") == 0)
            AsNormalizeVectorCubeMap();
        return;
    }
    if (!m_bConstructed)
        ConstructImage();
    if (m_pImage != nullptr) {
        glImage(false);
        // The value -1 means that neither a reader nor the parameter text gave a mean. Compressed
        // blocks cannot be averaged byte by byte, so they count as 1.
        if (m_fAlphaMean == -1.0f)
            m_fAlphaMean = m_nCompressedSize != 0 ? 1.0f : ImageGetAlphaMean(m_pImage, m_nWidth, m_nHeight, m_nBPP);
    }
    // Runs after the upload and before the image is freed.
    if (m_nCompressedSize == 0 && m_pController != nullptr)
        m_pController->Init();
    if (!m_bProcessed)
        FreeImage();
}

// The table has 256 entries whatever the count. A count of 10 copies entries 0 to 9 and zeroes the
// rest; 300 is cut to 256, and a negative one becomes 0. Null values give a zeroed table.
void COzmTextureBasic::SetScheme(const int* values, int count) {
    if (m_pScheme == nullptr)
        m_pScheme = new int[256]();
    if (count < 0)
        count = 0;
    if (count > 256)
        count = 256;
    for (int i = 0; i < 256; ++i)
        m_pScheme[i] = i < count && values != nullptr ? values[i] : 0;
    m_nSchemeCount = static_cast<short>(count);
}

void COzmTextureBasic::AddToOrderedLists() {
    int at = 0;
    // Stepping past equal hashes puts a new texture behind the older ones: 5 inserted into 3, 5,
    // 5, 9 goes to index 3.
    while (at < m_OrderedTextureList.count && m_OrderedTextureList[at]->m_nHashID <= m_nHashID)
        ++at;
    m_OrderedTextureList.Insert(this, at);
    (m_bDynamic ? m_DynamicTextureList : m_StaticTextureList).Add(this);
}

// m_bDynamic picks the list, so it must not change between registration and removal; otherwise the
// wrong list is searched and a stale pointer stays.
void COzmTextureBasic::RemoveFromOrderedLists() {
    RemoveAll(m_OrderedTextureList, this);
    RemoveAll(m_bDynamic ? m_DynamicTextureList : m_StaticTextureList, this);
}

void COzmTextureBasic::AsNormalizeVectorCubeMap() {
    // With all three levels at 0 this map is not down-sampled.
    m_nDownSampleMax = m_nDownSampleMin = m_nDownSampleLevel = 0;
    m_bNormalizationCubeMap = true;
    m_nBPP = 3;
    m_bMipMap = m_bFilter = m_bCube = true;
    m_nWidth = 256;
    // Six faces of 256 x 256 stacked, the same 6 to 1 shape that the chain size function takes for
    // a cube map.
    m_nHeight = 1536;
    if (m_pTIDs == nullptr) {
        m_pTIDs = new unsigned[1]();
        m_nTIDCount = 1;
    }
    OzmGlGenTextures(1, m_pTIDs);
    m_nCurrentTID = m_pTIDs[0];
    OzmGlEnable(kOzmGlTextureCubeMap);
    // The stage number tracks the active texture unit, so it is set along with the unit here and
    // must return to 0 with it below.
    GLRender::cm_uiCurrentStage = 1;
    if (OzmMultiTextureAvailable())
        OzmGlActiveTextureARB(kOzmGlTexture0 + 1);
    OzmGlBindTexture(kOzmGlTextureCubeMap, m_nCurrentTID);
    OzmGlTexParameteri(kOzmGlTextureCubeMap, kOzmGlTextureMaxAnisotropy, GLRender::cm_nAnisotropy);
    // Keeps the record of what is bound on unit 1 in step with the direct bind above, which does
    // not go through OzmTextureBindTID.
    GLRender::cm_nGLCurrentTID[1] = m_nCurrentTID;
    GLRender::MakeNormalizationCubeMap(256);
    // The filters belong to the cube map bound above.
    OzmGlTexParameteri(kOzmGlTextureCubeMap, kOzmGlTextureMagFilter, kOzmGlLinear);
    OzmGlTexParameteri(kOzmGlTextureCubeMap, kOzmGlTextureMinFilter, kOzmGlLinearMipmapLinear);
    OzmGlDisable(kOzmGlTextureCubeMap);
    GLRender::cm_uiCurrentStage = 0;
    if (OzmMultiTextureAvailable())
        OzmGlActiveTextureARB(kOzmGlTexture0);
}

// Tries the processed reader, then block-compressed files if allowed, then 16-bit images, then
// plain ones; the first image found wins. Only the processed reader sets processed and mipCount,
// so callers must start them at false and 0.
unsigned char* OzmGetImageWrapper(char* fileName, int* width, int* height, int* bytesPerPixel,
                                  int* compressedSize, int* uncompressedSize, int* txiSize,
                                  Ozmara::OzmaraTextureFormats* format, float* alphaMean, bool* processed,
                                  int* mipCount, bool allowCompressed) {
    *compressedSize = *uncompressedSize = *txiSize = 0;
    // These arrive as char and are widened through unsigned char, so a value above 127 does not
    // turn negative.
    char bpp = 0, mips = 0;
    unsigned char* image = OzmGetProcessedRaster(fileName, width, height, &bpp, compressedSize, uncompressedSize,
                                                 txiSize, alphaMean, &mips);
    if (image != nullptr) {
        *bytesPerPixel = static_cast<unsigned char>(bpp);
        *mipCount = static_cast<unsigned char>(mips);
        *processed = true;
        // Another byte count leaves the format as the caller passed it in.
        if (*compressedSize != 0) {
            if (*bytesPerPixel == 4)
                *format = Ozmara::OZM_FORMAT_DXT5;
            else if (*bytesPerPixel == 3)
                *format = Ozmara::OZM_FORMAT_DXT1;
        } else if (*bytesPerPixel == 4) {
            *format = Ozmara::OZM_FORMAT_RGBA;
        } else if (*bytesPerPixel == 3) {
            *format = Ozmara::OZM_FORMAT_RGB;
        } else if (*bytesPerPixel == 1) {
            *format = Ozmara::OZM_FORMAT_ONE_BYTE;
        }
        return image;
    }
    if (allowCompressed && OzmTextureCompressionAvailable()) {
        image = OzmGetS3TCImage(fileName, width, height, bytesPerPixel, compressedSize, alphaMean);
        if (image != nullptr) {
            *format = *bytesPerPixel == 4 ? Ozmara::OZM_FORMAT_DXT5 : Ozmara::OZM_FORMAT_DXT1;
            return image;
        }
        *compressedSize = 0;
    }
    // The 16-bit reader takes the format as an int and may change it, so the result is
    // range-checked before it is cast back.
    int sixteenFormat = static_cast<int>(*format);
    image = OzmGet16bitImage(fileName, width, height, alphaMean, &sixteenFormat);
    *bytesPerPixel = 2;
    if (image != nullptr) {
        if (sixteenFormat >= 0 && sixteenFormat <= 8) {
            *format = static_cast<Ozmara::OzmaraTextureFormats>(sixteenFormat);
            return image;
        }
        // A format number the back end has no format for: refused.
        GiveBack(image, *width, *height, 2, 0, 0, false);
        return nullptr;
    }
    image = OzmGetRaster(fileName, width, height, bytesPerPixel);
    if (image == nullptr)
        return nullptr;
    if (*bytesPerPixel == 4)
        *format = Ozmara::OZM_FORMAT_RGBA;
    else if (*bytesPerPixel == 3)
        *format = Ozmara::OZM_FORMAT_RGB;
    else if (*bytesPerPixel == 1)
        *format = Ozmara::OZM_FORMAT_ONE_BYTE;
    return image;
}
