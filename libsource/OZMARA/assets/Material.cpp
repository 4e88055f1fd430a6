/*
 * Turns the texture names of a model part and the text settings that go with its first texture
 * into the texture references, blend factors and flags used at draw time. Loading runs in a fixed
 * order: the first texture goes into its slot, its settings text is parsed line by line, and the
 * bump and environment map names found there are then resolved and freed. Drawing code then binds
 * the slots and sets the blending from the stored factors. Texture slots change through one helper
 * that releases what they held, and each live material is listed in a global list.
 */
#include "Material.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "COzmTextureBasic.h"
#include "CQelDebug.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeTriMesh.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGlobals.h"
#include "OzmKeywordValue.h"
#include "OzmResource.h"
#include "Part.h"

// Holds plain pointers and owns nothing: the constructor adds each material and the destructor
// takes it out.
List<Material*> materials;
bool usenewalpha = true;
// Alpha test reference for punchthrough materials: with 0.35, a fragment of alpha 0.3 is dropped
// and one of 0.4 is drawn.
float materialalpha = 0.35f;
float g_fGlobalAlpha = 1.0f;

namespace {

// The word NULL in any case counts as no texture, just like a null or empty name.
bool NamesTexture(const char* name) {
    return name != nullptr && name[0] != '\0' && strcasecmp(name, "NULL") != 0;
}

// Stores a name keyword's word in a new buffer; an empty word stores nothing.
void StoreName(char*& stored, const char* argument) {
    // The word is read into a local buffer first, so an empty argument leaves an earlier name in
    // place. When a keyword is repeated, the last non-empty word wins.
    char word[Material::kNameBytes];
    OzmReadWordValue(argument, word, sizeof word);
    if (word[0] == '\0')
        return;
    delete[] stored;
    stored = new char[Material::kNameBytes];
    std::memcpy(stored, word, sizeof word);
}

void FreeName(char*& name) {
    delete[] name;
    // Clearing the pointer lets the destructor free the same name again after InitializeTextures
    // has done so.
    name = nullptr;
}

char* MaterialSkipBlanks(char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

void DepthMask(bool on) {
    if (g_OzmGlAssets.DepthMask)
        g_OzmGlAssets.DepthMask(on ? 1 : 0);
}

void AlphaFunc(float reference) {
    if (g_OzmGlAssets.AlphaFunc)
        g_OzmGlAssets.AlphaFunc(kOzmGlGreater, reference);
}

}  // namespace

COzmTexture* LoadTexture(char* name) {
    if (!NamesTexture(name))
        return OzmTextureGetNULL();
    return OzmTextureGetReference(name, nullptr);
}

// The one pair added here means index 0 exists from the start; ParseField overwrites it and
// SetBlendingMode falls back to it without a check.
Material::Material() {
    m_lSourceBlend.Add(Ozmara::OZM_BLEND_SRC_ALPHA);
    m_lDestinationBlend.Add(Ozmara::OZM_BLEND_ONE_MINUS_SRC_ALPHA);
    materials.Add(this);
}

Material::~Material() {
    ClearTextures();
    FreeName(m_pBumpMapTextureName);
    FreeName(m_pBumpyShinyTextureName);
    FreeName(m_pEnvMapTextureName);
    materials.Remove(this);
}

// The slot is switched before the release, so the old texture is no longer held by this slot when
// it is let go. Setting the texture already there releases nothing.
void Material::Assign(SafePointer<COzmTexture>& slot, COzmTexture* texture) {
    COzmTexture* old = slot.Get();
    slot.Set(texture);
    if (old != nullptr && old != texture)
        OzmTextureRelease(old);
}

void Material::ClearTextures() {
    for (SafePointer<COzmTexture>& slot : m_pTextures)
        Assign(slot, nullptr);
    Assign(m_pBumpMapTexture, nullptr);
    Assign(m_pEnvMapTexture, nullptr);
}

// Slot 0 must be filled before Init, which looks there for settings text already loaded. Init
// leaves map names in the name fields, so they are resolved after it and then freed. A null name
// puts the shared NULL texture in its slot, not an empty pointer.
void Material::InitializeTextures(char* name0, char* name1, char* name2, char* name3) {
    Assign(m_pTextures[0], LoadTexture(name0));
    if (NamesTexture(name0))
        Init(name0);
    Assign(m_pTextures[1], LoadTexture(name1));
    Assign(m_pTextures[2], LoadTexture(name2));
    Assign(m_pTextures[3], LoadTexture(name3));
    if (NamesTexture(m_pBumpMapTextureName))
        Assign(m_pBumpMapTexture, OzmTextureGetReference(m_pBumpMapTextureName, nullptr));
    FreeName(m_pBumpMapTextureName);
    if (NamesTexture(m_pBumpyShinyTextureName))
        Assign(m_pEnvMapTexture, OzmTextureGetReference(m_pBumpyShinyTextureName, nullptr));
    FreeName(m_pBumpyShinyTextureName);
    // This shares one slot with the bumpyshiny map and runs later, so envmaptexture wins when both
    // are given. The first texture is marked as environment mapped even if the name given is NULL.
    if (m_pEnvMapTextureName != nullptr) {
        if (NamesTexture(m_pEnvMapTextureName))
            Assign(m_pEnvMapTexture, OzmTextureGetReference(m_pEnvMapTextureName, nullptr));
        if (m_pTextures[0].Get() != nullptr)
            m_pTextures[0].Get()->SetIsEnvironmentMapped(true);
    }
    FreeName(m_pEnvMapTextureName);
}

void Material::LoadTextures(Part* part) {
    if (part == nullptr || part->m_pNode == nullptr)
        return;
    if (part->AsPartTriMesh() != nullptr) {
        if (MdlNodeTriMesh* mesh = part->m_pNode->AsMdlNodeTriMesh())
            InitializeTextures(mesh->m_szTextureName0, mesh->m_szTextureName1, nullptr, nullptr);
    } else if (part->AsPartEmitter() != nullptr) {
        if (MdlNodeEmitter* emitter = part->m_pNode->AsMdlNodeEmitter())
            InitializeTextures(emitter->m_sData.m_szTexture, nullptr, nullptr, nullptr);
    }
}

void Material::Init(char* name) {
    COzmTexture* first = m_pTextures[0].Get();
    if (first != nullptr && first->IsTxiLoaded()) {
        constexpr int kLineBytes = 8192;
        char line[kLineBytes];
        const unsigned char* text = first->GetTxiData();
        const int size = first->GetTxiSize();
        int at = 0;
        while (text != nullptr && at < size) {
            int end = at;
            while (end < size && text[end] != '\n')
                ++end;
            if (end < size)
                ++end;
            // The newline stays in the line: for "decal 1" and a newline, end goes from 7 to 8 and
            // 8 bytes are copied. A line over 8191 bytes is cut and its rest skipped, since the
            // next one starts at end.
            const int length = end - at < kLineBytes - 1 ? end - at : kLineBytes - 1;
            std::memcpy(line, text + at, static_cast<size_t>(length));
            line[length] = '\0';
            ParseField(MaterialSkipBlanks(line));
            at = end;
        }
        return;
    }
    int size = 0;
    OpenResource* stream = OzmResGet(name, ".txi", &size, true);
    if (stream == nullptr)
        return;
    // A negative size is a complemented length: -1 gives 0 and -121 gives 120. The value is passed
    // to OzmResFree with its sign unchanged.
    const int length = size < 0 ? ~size : size;
    if (length != 0) {
        // Only text held in memory is handed to the texture, and this comes before the line
        // reading so that the cursor is still at the start.
        if (first != nullptr && stream->m_pFile == nullptr && stream->m_pCursor != nullptr && stream->m_nRemaining > 0)
            first->SetTxiData(const_cast<unsigned char*>(stream->m_pCursor),
                              length < stream->m_nRemaining ? length : stream->m_nRemaining);
        while (char* line = OzmResGetNextLine(stream))
            ParseField(MaterialSkipBlanks(line));
    }
    OzmResFree(stream, size);
    if (first != nullptr)
        first->SetTxiLoaded(true);
}

// Handles one line, with leading blanks already skipped by Init. Unknown keywords are ignored, and
// map names are only stored here, to be looked up by InitializeTextures.
void Material::ParseField(char* line) {
    if (line == nullptr)
        return;
    if (char* arg = OzmKeywordArgument(line, "bumpmaptexture")) {
        StoreName(m_pBumpMapTextureName, arg);
    } else if (char* arg = OzmKeywordArgument(line, "bumpyshinytexture")) {
        StoreName(m_pBumpyShinyTextureName, arg);
    } else if (char* arg = OzmKeywordArgument(line, "envmaptexture")) {
        StoreName(m_pEnvMapTextureName, arg);
    } else if (char* arg = OzmKeywordArgument(line, "blending")) {
        char word[32];
        OzmReadWordValue(arg, word, sizeof word);
        // Any other word leaves the current factors as they are; the comparison is case sensitive.
        if (std::strcmp(word, "additive") == 0) {
            m_lSourceBlend[0] = Ozmara::OZM_BLEND_SRC_ALPHA;
            m_lDestinationBlend[0] = Ozmara::OZM_BLEND_ONE;
        } else if (std::strcmp(word, "punchthrough") == 0) {
            m_lSourceBlend[0] = Ozmara::OZM_BLEND_ONE;
            m_lDestinationBlend[0] = Ozmara::OZM_BLEND_ZERO;
        }
    } else if (char* arg = OzmKeywordArgument(line, "decal")) {
        OzmReadFlagValue(arg, m_bDecal);
    } else if (char* arg = OzmKeywordArgument(line, "renderbmlmtype")) {
        OzmReadIntValue(arg, m_nRenderBmlmType);
    } else if (char* arg = OzmKeywordArgument(line, "wateralpha")) {
        OzmReadFloatValue(arg, m_fWaterAlpha);
    }
}

void Material::PurgeBadTexture(SafePointer<COzmTexture>& slot) {
    OzmTextureGetNULL();
    COzmTexture* texture = slot.Get();
    if (texture == nullptr || !texture->IsInvalid())
        return;
    // The slot still refers to the texture, so the release keeps it.
    OzmTextureRelease(texture->GetReferencedTexture());
}

unsigned Material::BindSlot(SafePointer<COzmTexture>& slot) {
    PurgeBadTexture(slot);
    COzmTexture* texture = slot.Get();
    if (texture == nullptr) {
        // Binding id 0 keeps the texture of an earlier draw from staying bound when the slot is
        // empty.
        OzmTextureBindTID(0, false, false);
        return 0;
    }
    texture->Bind();
    return OzmTextureGetTID(texture);
}

unsigned Material::BindTexture0() {
    return BindSlot(m_pTextures[0]);
}

unsigned Material::BindTexture1() {
    return BindSlot(m_pTextures[1]);
}

unsigned Material::BindEnvMap() {
    return BindSlot(m_pEnvMapTexture);
}

unsigned Material::GetTextureTID() {
    return OzmTextureGetTID(m_pTextures[0].Get());
}

void Material::SetBlendingMode(int mode) {
    // A mode outside either list uses pair 0; with only the constructor's pair, modes -1 and 1
    // both end up there.
    if (mode < 0 || mode >= m_lSourceBlend.count || mode >= m_lDestinationBlend.count)
        mode = 0;
    const Ozmara::OzmaraBlendModes source = m_lSourceBlend[mode];
    const Ozmara::OzmaraBlendModes destination = m_lDestinationBlend[mode];
    OzmGlBlendFunc(blendTranslationTable[source], blendTranslationTable[destination]);
    // Depth writes are off for additive blending alone. The mask is set on every call, so one
    // material's setting does not carry over to the next.
    DepthMask(!(source == Ozmara::OZM_BLEND_SRC_ALPHA && destination == Ozmara::OZM_BLEND_ONE));
    if (usenewalpha) {
        const bool punch = source == Ozmara::OZM_BLEND_ONE && destination == Ozmara::OZM_BLEND_ZERO;
        // The test passes alpha greater than the reference, so 0 drops only fully transparent
        // fragments.
        AlphaFunc(punch ? materialalpha : 0.0f);
    }
}

// Uses pair 0 and, unlike SetBlendingMode, leaves the depth mask as it was.
void Material::SetGUIBlendingMode() {
    const Ozmara::OzmaraBlendModes source = m_lSourceBlend[0];
    const Ozmara::OzmaraBlendModes destination = m_lDestinationBlend[0];
    OzmGlBlendFunc(blendTranslationTable[source], blendTranslationTable[destination]);
    if (usenewalpha) {
        const bool punch = source == Ozmara::OZM_BLEND_ONE && destination == Ozmara::OZM_BLEND_ZERO;
        AlphaFunc(punch ? materialalpha : 0.0f);
    }
}

void Material::SetMaterialColor(Vector color, float alpha) {
    COzmTexture* first = m_pTextures[0].Get();
    if (first == nullptr || !first->IsUsingGlobalAlpha() || !g_OzmGlAssets.Materialfv)
        return;
    // The two alphas multiply: 0.5 with a global alpha of 0.5 gives 0.25.
    const float diffuse[4] = {color.x, color.y, color.z, alpha * g_fGlobalAlpha};
    g_OzmGlAssets.Materialfv(kOzmGlFront, kOzmGlDiffuse, diffuse);
}

// More than a query, as it can empty the bump map slot. A texture not fully loaded counts as a
// bump map for now, because its kind is judged only after loading.
bool Material::HasBumpMap() {
    COzmTexture* bump = m_pBumpMapTexture.Get();
    if (bump == nullptr)
        return false;
    if (!bump->IsFullyLoaded() || bump->IsBumpMap())
        return true;
    // Asked for in the middle of a frame: logged, not shown in a box that
    // would stop the frame. The map is dropped, so it is logged once.
    const std::string file = std::string(bump->GetName()) + ".tga";
    CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), "",
                           "the texture is named as a bump map but is not one, so the surface is drawn without it");
    Assign(m_pBumpMapTexture, nullptr);
    return false;
}

// A cube map in the shared environment slot is what marks the bumpyshiny case; HasEnvMap can be
// true for the same texture.
bool Material::HasBumpyShinyMap() {
    COzmTexture* env = m_pEnvMapTexture.Get();
    return env != nullptr && env->IsCubeMap();
}

bool Material::HasEnvMap() {
    COzmTexture* env = m_pEnvMapTexture.Get();
    return env != nullptr && !env->IsNull() && !env->IsInvalid();
}

bool Material::BumpMapIsSpecular() {
    COzmTexture* bump = m_pBumpMapTexture.Get();
    return bump != nullptr && bump->IsSpecularBumpMap();
}

void Material::SetDownSampling(int n) {
    // The longest text, with an 11-character number, takes 26 bytes with its terminator.
    char line[32];
    std::snprintf(line, sizeof line, "downsamplemax %d", n);
    OzmTextureMessage(m_pTextures[0].Get(), line);
}

// A real first texture is replaced through its reference, except the one named below, which is
// left alone. An empty slot or the NULL texture gets a new reference instead, if a file name is
// given.
void Material::ReplaceTexture(char* name, char* fileName) {
    COzmTexture* first = m_pTextures[0].Get();
    if (first != nullptr && !first->IsNull()) {
        const char* current = first->GetName();
        if (current == nullptr || strcasecmp(current, "P_Tavik_Arm") != 0)
            OzmTextureReplaceSingleReference(first, name, fileName, nullptr, nullptr, 0);
        return;
    }
    if (fileName != nullptr)
        Assign(m_pTextures[0], OzmTextureGetReference(name, fileName));
}

void Material::ReplaceTexture(char* oldName, char* fileName, char* name, int* scheme, int count) {
    COzmTexture* first = m_pTextures[0].Get();
    if (first != nullptr && first->IsNull()) {
        if (name == nullptr)
            return;
        // The NULL texture is swapped for a named one first, so the steps below do not alter the
        // shared NULL texture.
        Assign(m_pTextures[0], OzmTextureGetReference(name, nullptr));
    }
    // The replacement happens inside this condition. A result of 0 ends the work; any other
    // result, or a missing file name, goes on to the layered setup with the same scheme.
    if (fileName != nullptr && fileName[0] != '\0' &&
        OzmTextureReplaceSingleReference(m_pTextures[0].Get(), oldName, fileName, fileName, scheme, count) == 0)
        return;
    OzmTextureSetLayered(m_pTextures[0].Get(), fileName, scheme, count);
}
