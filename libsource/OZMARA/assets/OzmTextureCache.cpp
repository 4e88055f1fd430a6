// The texture cache's free functions: creation, lookup, release, binding,
// the per-frame build step and the cache-wide switches.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "GLRender.h"
#include "OzmGLTexture.h"
#include "OzmGlobals.h"
#include "OzmGLExt.h"
#include "OzmTextureUpdates.h"
#include "Scene.h"
#include "SceneBSP.h"

bool g_bModeIsDynamic = true;
// While set, OzmTextureMakeCurrent leaves the queue alone. OzmTextureBuildAndStoreAll does not
// test it, so a direct call still uploads.
bool g_bIsSuspended = false;
bool g_bTextureRefsGotRefreshed = false;
int countbasictextures = 0;
int basictexturecount = 0;
int countbinds = 0;
int texcurrentframe = 0;
float maxdeltat = 0.0f;
List<COzmTextureBasic*> RefreshTextures;
List<int> TextureIndices;
int maxtexid = 0;
unsigned char* paletteimage = nullptr;
int paletteheight = 0;

namespace {

bool Empty(const char* text) {
    return text == nullptr || text[0] == '\0';
}

COzmTextureBasic* BasicOf(COzmTexture* handle) {
    return handle != nullptr ? handle->GetReferencedTexture()->AsCOzmTextureBasic() : nullptr;
}

// The GL ids of the static textures in list order; ids of 0 left out when
// asked.
void CollectIndices(bool skipZero) {
    // maxtexid is worked out anew with the list, so OzmTextureGetMaxTexID answers for the last
    // collection and can fall as well as rise.
    TextureIndices.Reset();
    maxtexid = 0;
    List<COzmTextureBasic*>& statics = COzmTextureBasic::m_StaticTextureList;
    for (int i = 0; i < statics.count; ++i) {
        COzmTextureBasic* t = statics[i];
        if (t->m_bInvalid || t->m_pTIDs == nullptr)
            continue;
        for (int j = 0; j < t->TIDCount(); ++j) {
            const int id = static_cast<int>(t->m_pTIDs[j]);
            if (skipZero && id == 0)
                continue;
            TextureIndices.Add(id);
            if (id > maxtexid)
                maxtexid = id;
        }
    }
}

// Stable insertion sort by descending alpha mean.
void InsertionSortTexture(List<COzmTextureBasic*>& list) {
    // Means of 0.2, 0.9 and 0.5 become 0.9, 0.2, 0.5 after the first pass and 0.9, 0.5, 0.2 after
    // the second.
    for (int i = 1; i < list.count; ++i) {
        COzmTextureBasic* t = list[i];
        int j = i - 1;
        while (j >= 0 && list[j]->m_fAlphaMean < t->m_fAlphaMean) {
            list[j + 1] = list[j];
            --j;
        }
        list[j + 1] = t;
    }
}

}  // namespace

// Folds the text and then the values into a running product modulo 65101. Capitals are lowered
// because OzmTextureFind compares file names without regard to case, and names it takes as equal
// must hash alike. "ab" gives 97, then 97 * 98 = 9506, and "ba" gives 9506 too, so a matching hash
// does not prove a matching name. Null text counts as empty, and null values are skipped whatever
// the count.
unsigned short OzmTextureCalculateHashID(const char* text, short count, const int* values) {
    int32_t h = 0;
    auto step = [&h](int32_t v) {
        // Multiplied as unsigned, because a large scheme value can overflow and signed overflow is
        // undefined.
        const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(h) * static_cast<uint32_t>(v));
        // A hash of 0 would hold the later products at 0, so the next value starts it afresh. A
        // wrapped product can leave a negative remainder, which the final mask brings into 16
        // bits.
        h = (h != 0 ? product : v) % 65101;
    };
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        const signed char c = static_cast<signed char>(*p);
        step(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    for (int i = 0; values != nullptr && i < count; ++i)
        step(values[i]);
    return static_cast<unsigned short>(h & 0xFFFF);
}

// Without a file name, the first texture with a matching name wins and the scheme is ignored. With
// one, the file name and scheme decide and the name is ignored.
COzmTextureBasic* OzmTextureFind(char* name, char* fileName, int* scheme, int schemeCount) {
    List<COzmTextureBasic*>& ordered = COzmTextureBasic::m_OrderedTextureList;
    if (Empty(fileName)) {
        for (int i = 0; i < ordered.count; ++i)
            if (name != nullptr && strcasecmp(ordered[i]->m_sName, name) == 0)
                return ordered[i];
        return nullptr;
    }
    const unsigned short hash = OzmTextureCalculateHashID(fileName, static_cast<short>(schemeCount), scheme);
    int i = 0;
    // Relies on the list being in ascending m_nHashID order: the scan stops at the first hash not
    // below the wanted one, and textures sharing that hash follow directly.
    while (i < ordered.count && ordered[i]->m_nHashID < hash)
        ++i;
    for (; i < ordered.count && ordered[i]->m_nHashID == hash; ++i) {
        COzmTextureBasic* t = ordered[i];
        if (t->m_nSchemeCount != schemeCount || strcasecmp(t->m_sFileName, fileName) != 0)
            continue;
        bool same = true;
        // With a count of 0 the file name alone decides; with a larger count, a missing scheme on
        // either side is a mismatch.
        for (int k = 0; k < schemeCount && same; ++k)
            same = scheme != nullptr && t->m_pScheme != nullptr && t->m_pScheme[k] == scheme[k];
        if (same)
            return t;
    }
    return nullptr;
}

COzmTexture* OzmTextureGet(char* name, COzmTexture* target, char* fileName, int* scheme, int schemeCount) {
    // A given target is wrapped in a new handle and the other arguments are ignored. Without a
    // target the cached texture itself is returned, not a handle.
    if (target != nullptr) {
        COzmTexture* handle = new COzmTexture;
        handle->m_pReferencedTexture.Set(target);
        return handle;
    }
    char file[32];
    // The name stands in for an empty file name. Both copies are cut to 31 characters, and the
    // lookup uses the cut forms.
    std::snprintf(file, sizeof file, "%s", !Empty(fileName) ? fileName : (name != nullptr ? name : ""));
    char nameCopy[32];
    std::snprintf(nameCopy, sizeof nameCopy, "%s", name != nullptr ? name : "");
    if (COzmTextureBasic* found = OzmTextureFind(nameCopy, file, scheme, schemeCount))
        return found;
    COzmTextureBasic* texture = new COzmTextureBasic(nameCopy, file);
    texture->Init(texture->m_sFileName);
    RefreshTextures.Add(texture);
    return texture;
}

COzmTexture* OzmTextureGetReference(const char* name, const char* fileName) {
    char nameCopy[32], fileCopy[32];
    std::snprintf(nameCopy, sizeof nameCopy, "%s", name != nullptr ? name : "");
    std::snprintf(fileCopy, sizeof fileCopy, "%s", fileName != nullptr ? fileName : "");
    // The handle is new on each call even when the texture comes from the cache, so one user can
    // be re-pointed without affecting the others.
    COzmTexture* handle = new COzmTexture;
    handle->m_pReferencedTexture.Set(OzmTextureGet(nameCopy, nullptr, fileCopy, nullptr, 0));
    return handle;
}

COzmTexture* OzmTextureGetNULL() {
    // Lives until the program ends; the pointer below keeps it from ever
    // being released.
    static COzmTexture nullTexture;
    if (COzmTextureBasic::m_pNullTexture.Get() == nullptr)
        COzmTextureBasic::m_pNullTexture.Set(&nullTexture);
    return COzmTextureBasic::m_pNullTexture.Get();
}

COzmTextureBasic* OzmTextureGetNormalizationCubeMap() {
    if (!OzmCubeMapAvailable())
        return nullptr;
    char name[] = "NormCubeMap";
    if (COzmTextureBasic* found = OzmTextureFind(name, name, nullptr, 0))
        return found;
    COzmTextureBasic* cube = new COzmTextureBasic(name, name);
    cube->AsNormalizeVectorCubeMap();
    return cube;
}

void OzmTextureRelease(COzmTexture* texture) {
    // The safe pointers act as a reference count. A caller has to clear or move its own pointer
    // before calling, or the texture stays.
    if (texture == nullptr || texture->m_SafePointers.Count() > 0)
        return;
    delete texture;
}

unsigned OzmTextureGetTID(COzmTexture* texture) {
    if (texture == nullptr || texture->IsNull())
        return 0;
    COzmTextureBasic* basic = BasicOf(texture);
    return basic != nullptr ? basic->m_nCurrentTID : 0;
}

void OzmTextureBindTID(unsigned tid, bool cube, bool threeD) {
    if (OzmCubeMapAvailable()) {
        if (cube)
            OzmGlEnable(kOzmGlTextureCubeMap);
        else
            OzmGlDisable(kOzmGlTextureCubeMap);
    } else {
        // Without cube map support the request falls through to the 3D or 2D target below.
        cube = false;
    }
    if (threeD)
        OzmGlEnable(kOzmGlTexture3D);
    else
        OzmGlDisable(kOzmGlTexture3D);
    const unsigned target = cube ? kOzmGlTextureCubeMap : (threeD ? kOzmGlTexture3D : kOzmGlTexture2D);
    OzmGlBindTexture(target, tid);
    // Texture parameters go to the texture bound to the target, so this has to follow the bind. It
    // also undoes an earlier OzmTextureSampleFlat on the same 2D texture.
    OzmGlTexParameteri(target, kOzmGlTextureMaxAnisotropy, GLRender::cm_nAnisotropy);
    if (GLRender::cm_uiCurrentStage < 6)
        GLRender::cm_nGLCurrentTID[GLRender::cm_uiCurrentStage] = tid;
    ++countbinds;
}

void OzmTextureSampleFlat() {
    OzmGlTexParameteri(kOzmGlTexture2D, kOzmGlTextureMaxAnisotropy, 1);
}

int OzmTextureSetAttributes(COzmTexture* texture, char* name) {
    COzmTextureBasic* basic = BasicOf(texture);
    if (basic == nullptr)
        return 0;
    basic->Init(name);
    OzmTextureQueueRefresh(basic);
    return 1;
}

int OzmTextureMessage(COzmTexture* texture, char* line) {
    COzmTextureBasic* basic = BasicOf(texture);
    if (basic == nullptr || line == nullptr)
        return 0;
    basic->ParseField(line);
    OzmTextureQueueRefresh(basic);
    return 1;
}

void OzmTextureSetLayered(COzmTexture* texture, char* fileName, int* scheme, int count) {
    COzmTextureBasic* basic = BasicOf(texture);
    if (basic == nullptr)
        return;
    // The file name and scheme feed the hash that orders the list, so the texture leaves the list
    // before they change and returns with its new hash. Changed in place, it would break the order
    // OzmTextureFind scans by.
    basic->RemoveFromOrderedLists();
    if (!Empty(fileName))
        std::snprintf(basic->m_sFileName, sizeof basic->m_sFileName, "%s", fileName);
    basic->SetScheme(scheme, count);
    basic->m_nBPP = 4;
    basic->m_nHashID = OzmTextureCalculateHashID(basic->m_sFileName, basic->m_nSchemeCount, basic->m_pScheme);
    basic->AddToOrderedLists();
    OzmTextureQueueRefresh(basic);
}

int OzmTextureReplaceSingleReference(COzmTexture* handle, char* oldName, char* newFileName, char* fileToMatch,
                                     int* scheme, int count) {
    COzmTextureBasic* old = BasicOf(handle);
    // Only a reference handle can be re-pointed.
    if (old == nullptr || handle->AsCOzmTextureBasic() != nullptr)
        return 0;
    if (oldName != nullptr && strcasecmp(oldName, old->m_sName) != 0)
        return 0;
    const bool mapped = handle->IsEnvironmentMapped();
    if (!old->m_bDynamic)
        g_bModeIsDynamic = false;
    // Copied because detach may delete the old texture while its name is still needed for the
    // lookup.
    char oldTextureName[32];
    std::snprintf(oldTextureName, sizeof oldTextureName, "%s", old->m_sName);
    bool replaced = false;
    COzmTexture* created = nullptr;
    // The handle's pointer is cleared before the release, since OzmTextureRelease keeps a texture
    // that is still pointed to. old becomes null because the texture may be gone.
    auto detach = [&]() {
        handle->m_pReferencedTexture.Set(nullptr);
        OzmTextureRelease(old);
        old = nullptr;
        replaced = true;
    };
    // fileToMatch takes the place of newFileName in the lookup. The old texture is let go
    // beforehand only when it already uses that file.
    if (fileToMatch != nullptr) {
        if (strcasecmp(fileToMatch, old->m_sFileName) == 0)
            detach();
        created = OzmTextureGet(oldTextureName, nullptr, fileToMatch, scheme, count);
    } else if (oldName != nullptr) {
        detach();
        created = OzmTextureGet(oldName, nullptr, newFileName, scheme, count);
    } else {
        created = OzmTextureGet(oldTextureName, nullptr, newFileName, scheme, count);
    }
    COzmTextureBasic* fresh = created->AsCOzmTextureBasic();
    fresh->m_bIsEnvironmentMapped = mapped;
    // Dynamic mode is set here whatever the mode was on entry, so a caller working in static mode
    // has to set it again.
    g_bModeIsDynamic = true;
    if (replaced) {
        handle->m_pReferencedTexture.Set(fresh);
    } else if (fresh == old) {
        return 0;
    } else {
        handle->m_pReferencedTexture.Set(fresh);
        OzmTextureRelease(old);
    }
    // With a scheme, the result is 1 only while the new texture's image is not yet constructed.
    return scheme == nullptr || !fresh->m_bConstructed ? 1 : 0;
}

// Re-points the first handle found at the position that refers to the old texture, then stops;
// other handles there keep the old one.
int OzmTextureReplaceTileReferences(COzmScene* scene, const Vector& position, char* newName, char* oldName) {
    COzmTextureBasic* old = OzmTextureFind(oldName, oldName, nullptr, 0);
    if (old == nullptr)
        return 0;
    if (!old->m_bDynamic)
        g_bModeIsDynamic = false;
    COzmTexture* fresh = OzmTextureGet(newName, nullptr, nullptr, nullptr, 0);
    g_bModeIsDynamic = true;
    if (fresh->IsInvalid()) {
        OzmTextureRelease(fresh);
        return 0;
    }
    List<COzmTexture*> handles;
    SceneBSPGetTileTextures(dynamic_cast<Scene*>(scene), position, handles);
    for (int i = 0; i < handles.count; ++i) {
        COzmTexture* handle = handles[i];
        if (handle != nullptr && handle->m_pReferencedTexture.Get() == old) {
            handle->m_pReferencedTexture.Set(fresh);
            OzmTextureRelease(old);
            return 1;
        }
    }
    return 0;
}

void OzmTextureSetModeStatic() {
    g_bModeIsDynamic = false;
}

void OzmTextureSetModeDynamic() {
    g_bModeIsDynamic = true;
}

void OzmTextureResetAll() {
    // Overwriting the queue instead of adding to it keeps a texture that was already waiting from
    // being listed twice.
    RefreshTextures = COzmTextureBasic::m_OrderedTextureList;
    for (int i = 0; i < RefreshTextures.count; ++i)
        RefreshTextures[i]->Reset();
}

int OzmTextureMakeCurrent() {
    if (!g_bIsSuspended && RefreshTextures.count > 0)
        OzmTextureBuildAndStoreAll();
    if (DeltaT > maxdeltat)
        maxdeltat = DeltaT;
    ++texcurrentframe;
    return 1;
}

void OzmTextureBuildAndStoreAll() {
    if (RefreshTextures.count == 0)
        return;
    g_bTextureRefsGotRefreshed = true;
    while (RefreshTextures.count > 0) {
        COzmTextureBasic* texture = RefreshTextures[RefreshTextures.count - 1];
        // Taken off before it is built, so that a refresh requested during the build is not lost;
        // the loop then picks it up again.
        RefreshTextures.Remove(texture);
        texture->BuildAndStoreTexture();
    }
    // Sorted before CollectIndices runs, because that takes the ids in list order.
    InsertionSortTexture(COzmTextureBasic::m_StaticTextureList);
    basictexturecount = COzmTextureBasic::m_OrderedTextureList.count;
    CollectIndices(false);
}

void OzmTextureForceControllerUpdate() {
    List<COzmTextureBasic*>& ordered = COzmTextureBasic::m_OrderedTextureList;
    for (int i = 0; i < ordered.count; ++i) {
        COzmTextureBasic* t = ordered[i];
        if (t->m_bBoundSinceControllerUpdate && t->m_pController != nullptr) {
            t->Bind();
            // Cleared after Bind, so the flag ends up false whatever Bind does to it.
            t->m_bBoundSinceControllerUpdate = false;
        }
    }
}

void OzmTextureSuspendUpdates() {
    g_bIsSuspended = true;
}

void OzmTextureResumeUpdates() {
    g_bIsSuspended = false;
}

int OzmTextureUpdatesSuspended() {
    return g_bIsSuspended ? 1 : 0;
}

List<int>* OzmTextureGetOrdering() {
    CollectIndices(true);
    return &TextureIndices;
}

int OzmTextureGetMaxTexID() {
    return maxtexid;
}

bool OzmTextureEnvMapDisabled() {
    return COzmTextureBasic::m_bLowEndEnvMapEnabled;
}

void OzmClearPalette() {
    delete[] paletteimage;
    // Cleared so that a second call deletes a null pointer, which does nothing.
    paletteimage = nullptr;
    paletteheight = 0;
}

int OzmTextureSetDim(int, int) {
    return 0;
}

void OzmTextureClearAll() {}
