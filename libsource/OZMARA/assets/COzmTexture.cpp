/*
 * Implements the texture handle as a thin layer over a shared basic texture. Accessors call
 * Basic(), which resolves the reference and asks the result for its COzmTextureBasic, then read or
 * change that object or fall back to a neutral value. Because the state lives in the basic
 * texture, a change made through one handle shows through every handle that refers to the same
 * one. Marking a texture as environment mapped also puts it in RefreshTextures, the queue of
 * textures to rebuild.
 */
#include "COzmTexture.h"

#include <cstring>

#include "COzmTextureBasic.h"
#include "TextureController.h"

namespace {

bool Queued(COzmTextureBasic* basic) {
    for (int i = 0; i < RefreshTextures.count; ++i)
        if (RefreshTextures[i] == basic)
            return true;
    return false;
}

}  // namespace

// The linear search keeps a texture from being added twice, so queueing it again before it is
// rebuilt costs no second build.
void OzmTextureQueueRefresh(COzmTextureBasic* basic) {
    if (basic != nullptr && !Queued(basic))
        RefreshTextures.Add(basic);
}

COzmTexture::~COzmTexture() {
    // The pointer is saved and the link cut before the release, because OzmTextureRelease keeps a
    // texture that a safe pointer still aims at. With two handles on one texture, destroying the
    // first leaves it alive and destroying the second lets it go.
    COzmTexture* referenced = m_pReferencedTexture.Get();
    m_pReferencedTexture.Set(nullptr);
    OzmTextureRelease(referenced);
    m_SafePointers.ClearAll();
}

COzmTexture* COzmTexture::GetReferencedTexture() {
    COzmTexture* referenced = m_pReferencedTexture.Get();
    // Falling back to this object lets a basic texture answer for itself through the same
    // accessors.
    return referenced != nullptr ? referenced : this;
}

COzmTextureBasic* COzmTexture::Basic() {
    // A plain handle that refers to nothing resolves to itself, and its AsCOzmTextureBasic gives
    // null, so callers must test the result.
    return GetReferencedTexture()->AsCOzmTextureBasic();
}

bool COzmTexture::IsCubeMap() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_bCube;
}

bool COzmTexture::IsInvalid() {
    COzmTextureBasic* b = Basic();
    // With no basic texture behind it, a handle counts as invalid unless it resolves to the null
    // texture.
    if (b == nullptr)
        return !IsNull();
    return b->m_bInvalid;
}

bool COzmTexture::IsBumpMap() {
    COzmTextureBasic* b = Basic();
    if (b == nullptr)
        return false;
    // A processed texture needs only a nonzero kind. Before processing, the pixel size must also
    // fit: kind 1 with 1 byte per pixel or kind 2 with 4, so an unprocessed kind 2 texture with 3
    // is not yet a bump map.
    return (b->m_nBumpMapKind != 0 && b->m_bProcessed) || (b->m_nBumpMapKind == 1 && b->m_nBPP == 1) ||
           (b->m_nBumpMapKind == 2 && b->m_nBPP == 4);
}

bool COzmTexture::IsNormalMap() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_nBumpMapKind == 2 && b->m_nBPP == 4;
}

bool COzmTexture::IsDiffuseBumpMap() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && IsBumpMap() && b->m_bIsDiffuseBumpMap;
}

bool COzmTexture::IsSpecularBumpMap() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && IsBumpMap() && b->m_bIsSpecularBumpMap;
}

bool COzmTexture::IsUsingGlobalAlpha() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_bUsesGlobalAlpha;
}

bool COzmTexture::IsFullyLoaded() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_bConstructed;
}

bool COzmTexture::IsEnvironmentMapped() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_bIsEnvironmentMapped;
}

bool COzmTexture::IsProcessed() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_bProcessed;
}

bool COzmTexture::IsTxiLoaded() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && b->m_bTxiLoaded;
}

COzmFontInfo* COzmTexture::GetFontInfo() {
    COzmTextureBasic* b = Basic();
    return b != nullptr ? b->m_pFontInfo : nullptr;
}

unsigned char* COzmTexture::GetImage() {
    COzmTextureBasic* b = Basic();
    return b != nullptr ? b->m_pImage : nullptr;
}

char* COzmTexture::GetName() {
    COzmTextureBasic* b = Basic();
    return b != nullptr ? b->m_sName : nullptr;
}

// Generates the getters whose neutral answer is zero; the 0 becomes false, 0.0 or a null pointer
// according to the return type.
#define OZM_TEXTURE_FIELD(type, getter, field) \
    type COzmTexture::getter() {               \
        COzmTextureBasic* b = Basic();         \
        return b != nullptr ? b->field : 0;    \
    }
OZM_TEXTURE_FIELD(int, GetFileRange, m_nFileRange)
OZM_TEXTURE_FIELD(int, GetWidth, m_nWidth)
OZM_TEXTURE_FIELD(int, GetHeight, m_nHeight)
OZM_TEXTURE_FIELD(int, GetDepth, m_nDepth)
OZM_TEXTURE_FIELD(int, GetBPP, m_nBPP)
OZM_TEXTURE_FIELD(int, GetNumMipMaps, m_nMipCount)
OZM_TEXTURE_FIELD(int, GetNumX, m_nNumX)
OZM_TEXTURE_FIELD(int, GetNumY, m_nNumY)
OZM_TEXTURE_FIELD(int, GetClamp, m_nClamp)
OZM_TEXTURE_FIELD(int, GetCompressedSize, m_nCompressedSize)
OZM_TEXTURE_FIELD(bool, GetMipMap, m_bMipMap)
OZM_TEXTURE_FIELD(bool, GetFilter, m_bFilter)
OZM_TEXTURE_FIELD(bool, GetMapTexelsToPixels, m_bMapTexelsToPixels)
OZM_TEXTURE_FIELD(float, GetBumpMapScaling, m_fBumpMapScaling)
OZM_TEXTURE_FIELD(float, GetBumpIntensity, m_fBumpIntensity)
OZM_TEXTURE_FIELD(int, GetTxiSize, m_nTxiSize)
OZM_TEXTURE_FIELD(unsigned char*, GetTxiData, m_pTxiData)
#undef OZM_TEXTURE_FIELD

float COzmTexture::GetEnvMapAlpha() {
    COzmTextureBasic* b = Basic();
    return b != nullptr ? b->m_fEnvMapAlpha : 1.0f;
}

float COzmTexture::GetSpecularBumpIntensity() {
    COzmTextureBasic* b = Basic();
    // The stored intensity counts only while the texture qualifies as a specular bump map;
    // otherwise it reads as 0.
    return b != nullptr && IsSpecularBumpMap() ? b->m_fSpecularBumpIntensity : 0.0f;
}

float COzmTexture::GetDiffuseBumpIntensity() {
    COzmTextureBasic* b = Basic();
    return b != nullptr && IsDiffuseBumpMap() ? b->m_fDiffuseBumpIntensity : 0.0f;
}

Vector COzmTexture::GetSpecularColor() {
    COzmTextureBasic* b = Basic();
    return b != nullptr ? b->m_vSpecularColor : Vector();
}

Ozmara::OzmaraTextureFormats COzmTexture::GetCompressionFormat() {
    COzmTextureBasic* b = Basic();
    // DXT1 is also the answer for an uncompressed or absent texture, so it means something only
    // when the compressed size is nonzero.
    return b != nullptr && b->m_nCompressedSize != 0 ? b->m_eFormat : Ozmara::OZM_FORMAT_DXT1;
}

Ozmara::OzmaraTextureFormats COzmTexture::GetTextureFormat() {
    COzmTextureBasic* b = Basic();
    if (b == nullptr)
        return Ozmara::OZM_FORMAT_DXT1;
    // An uncompressed texture still marked DXT1 has no format decided, so it is derived from the
    // bytes per pixel and stored: 4 gives RGBA, 3 gives RGB. Later calls return the stored format
    // even if the pixel size has changed since. Compressed DXT1 data skips this step.
    if (b->m_nCompressedSize == 0 && b->m_eFormat == Ozmara::OZM_FORMAT_DXT1) {
        switch (b->m_nBPP) {
            case 4: b->m_eFormat = Ozmara::OZM_FORMAT_RGBA; break;
            case 3: b->m_eFormat = Ozmara::OZM_FORMAT_RGB; break;
            case 2: b->m_eFormat = Ozmara::OZM_FORMAT_TWO_BYTES; break;
            default: b->m_eFormat = Ozmara::OZM_FORMAT_ONE_BYTE; break;
        }
    }
    return b->m_eFormat;
}

void COzmTexture::SetTextureFormat(Ozmara::OzmaraTextureFormats format) {
    COzmTextureBasic* b = Basic();
    // A compressed texture keeps its format, since that describes how its data is encoded.
    if (b != nullptr && b->m_nCompressedSize == 0)
        b->m_eFormat = format;
}

void COzmTexture::SetTxiData(unsigned char* text, int length) {
    COzmTextureBasic* b = Basic();
    if (b == nullptr || text == nullptr || length < 1)
        return;
    // The old text is replaced by a private copy, so the caller keeps its own buffer. Null or
    // empty input has already returned, leaving the old text in place.
    delete[] b->m_pTxiData;
    b->m_pTxiData = new unsigned char[static_cast<size_t>(length)];
    std::memcpy(b->m_pTxiData, text, static_cast<size_t>(length));
    b->m_nTxiSize = length;
}

void COzmTexture::SetTxiLoaded(bool loaded) {
    if (COzmTextureBasic* b = Basic())
        b->m_bTxiLoaded = loaded;
}

void COzmTexture::IncrementTIDIndex(int i) {
    COzmTextureBasic* b = Basic();
    if (b != nullptr && b->m_pTIDs != nullptr && i >= 0 && i < b->TIDCount())
        b->m_nCurrentTID = b->m_pTIDs[i];
}

unsigned COzmTexture::glImage(bool sub, unsigned char* image) {
    COzmTextureBasic* b = Basic();
    if (b == nullptr)
        return 0;
    if (image == nullptr)
        return b->glImage(sub);
    // The caller's image is uploaded in place of the held one, which stays.
    unsigned char* held = b->m_pImage;
    b->m_pImage = image;
    const unsigned id = b->glImage(sub);
    // Putting the held image back keeps the basic texture from holding on to memory the caller
    // owns.
    b->m_pImage = held;
    return id;
}

void COzmTexture::Bind() {
    // The null texture is treated like a missing one: id 0 is bound, and no controller runs.
    COzmTextureBasic* b = IsNull() ? nullptr : Basic();
    if (b == nullptr) {
        OzmTextureBindTID(0, false, false);
        return;
    }
    // A nonzero depth selects the 3D binding and takes precedence over the cube flag.
    if (b->m_nDepth != 0)
        OzmTextureBindTID(b->m_nCurrentTID, false, true);
    else
        OzmTextureBindTID(b->m_nCurrentTID, b->m_bCube, false);
    if (b->m_pController != nullptr)
        b->m_pController->Control();
    b->m_bBoundSinceControllerUpdate = true;
}

TextureController* COzmTexture::GetController() {
    COzmTextureBasic* b = Basic();
    // When this object is itself the basic texture, forwarding could call this same method again
    // without end, so the answer is null.
    return b != nullptr && b != this ? b->GetController() : nullptr;
}

void COzmTexture::SetWidth(int width) {
    if (COzmTextureBasic* b = Basic())
        b->m_nWidth = width;
}

void COzmTexture::SetHeight(int height) {
    if (COzmTextureBasic* b = Basic())
        b->m_nHeight = height;
}

void COzmTexture::SetDepth(int depth) {
    if (COzmTextureBasic* b = Basic())
        b->m_nDepth = depth;
}

void COzmTexture::SetFilter(bool filter) {
    if (COzmTextureBasic* b = Basic())
        b->m_bFilter = filter;
}

void COzmTexture::SetIsEnvironmentMapped(bool mapped) {
    COzmTextureBasic* b = Basic();
    if (b == nullptr)
        return;
    b->m_bIsEnvironmentMapped = mapped;
    // Only switching the mapping on queues a rebuild; switching it off just changes the flag.
    if (mapped)
        OzmTextureQueueRefresh(b);
}

bool COzmTexture::IsNull() {
    COzmTexture* null = COzmTextureBasic::m_pNullTexture.Get();
    // Until a null texture exists, no handle counts as null.
    return null != nullptr && GetReferencedTexture() == null;
}
