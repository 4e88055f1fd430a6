// Re-skinning of a scene object: texture swaps and layered recolouring of
// its materials, restoring the model's own textures, down-sampling, texture
// attributes, the environment map and the bumped-out overlay.
#include <strings.h>

#include <cstring>
#include <string>

#include "COzmTexture.h"
#include "Gob.h"
#include "Material.h"
#include "MdlNodeTriMesh.h"
#include "OzmResource.h"
#include "Part.h"

namespace {

// Changes how an object looks by rewriting the materials hanging in its part tree. TextureWalk
// visits a part and then its children, depth first, and the helpers built on it fill a list of
// materials, mesh parts or textures; the Gob methods then work through that list. Texture names
// travel as local string copies, since the material calls want writable text. References from
// OzmTextureGetReference are paired with OzmTextureRelease: the environment map and texture slot 3
// of a material keep theirs until ReleaseSlot gives them back. While an environment map is set,
// newly swapped base textures have to be marked again, because the mark sits on the texture and
// not on the object.
template <typename Visit>
void TextureWalk(Part* part, Visit&& visit) {
    if (part == nullptr)
        return;
    visit(part);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        TextureWalk(part->m_pChildren[i], visit);
}

// Null stands for a null part, a part that is no mesh and a mesh without a material alike, so
// callers need one test.
Material* MaterialOf(Part* part) {
    PartTriMesh* mesh = part != nullptr ? part->AsPartTriMesh() : nullptr;
    return mesh != nullptr ? mesh->m_pMaterial : nullptr;
}

bool ListHolds(const List<Material*>& list, const Material* item) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] == item)
            return true;
    return false;
}

// A writable copy of a name for the material calls, which take char*.
std::string Copy(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// The pointer leads into the string itself, so the string must be a named variable that outlives
// the call it is passed to.
char* Writable(std::string& text) {
    return text.data();
}

// Only the base texture in slot 0 is marked; a material with that slot empty is passed over.
void MarkEnvironmentMapped(List<Material*>& materials) {
    for (int i = 0; i < materials.count; ++i)
        if (COzmTexture* base = materials[i]->m_pTextures[0].Get())
            base->SetIsEnvironmentMapped(true);
}

// The layer values widened to integers; at most kMaxTextureLayers of them.
int WidenLayers(unsigned count, const unsigned short* values, int* out) {
    if (values == nullptr)
        return 0;
    // The callers' arrays have exactly kMaxTextureLayers entries, so the count is cut before
    // anything is written. Entries past the returned count stay uninitialised and must not be
    // read.
    const unsigned kept = count < kMaxTextureLayers ? count : kMaxTextureLayers;
    for (unsigned i = 0; i < kept; ++i)
        out[i] = values[i];
    return static_cast<int>(kept);
}

// One parameter-text line: "blending <word>" sets the pair.
void BlendingLine(const char* line, const char* end, int pair[2]) {
    while (line < end && (*line == ' ' || *line == '\t'))
        ++line;
    const char* word = line;
    // A carriage return ends a word too: the text is split at line feeds, so lines ending in both
    // characters still carry it here.
    while (line < end && *line != ' ' && *line != '\t' && *line != '\r' && *line != '\n')
        ++line;
    // The length is compared first, so that "blendings" does not match and the comparison stays
    // inside a line that need not end in a zero.
    if (line - word != 8 || strncasecmp(word, "blending", 8) != 0)
        return;
    while (line < end && (*line == ' ' || *line == '\t'))
        ++line;
    const char* value = line;
    while (line < end && *line != ' ' && *line != '\t' && *line != '\r' && *line != '\n')
        ++line;
    const long length = line - value;
    // An unknown word leaves the pair alone, so the caller's default or the result of an earlier
    // line stands. Among several known lines the last one wins.
    if (length == 8 && strncasecmp(value, "additive", 8) == 0) {
        pair[0] = 0;
        pair[1] = 2;
    } else if (length == 12 && strncasecmp(value, "punchthrough", 12) == 0) {
        pair[0] = 2;
        pair[1] = 3;
    }
}

// The slot is emptied before the release, so it does not point at a texture that the release may
// have ended. An empty slot is left as it is, which makes a second call harmless.
void ReleaseSlot(SafePointer<COzmTexture>& slot) {
    if (COzmTexture* texture = slot.Get()) {
        slot.Set(nullptr);
        OzmTextureRelease(texture);
    }
}

}  // namespace

// Parts may share a material, so each is listed once and later gets one call. Found materials are
// appended; out is not emptied first.
void findallmaterials(Part* part, List<Material*>& out) {
    TextureWalk(part, [&](Part* p) {
        if (Material* material = MaterialOf(p))
            if (!ListHolds(out, material))
                out.Add(material);
    });
}

// Unlike findallmaterials this keeps every mesh, even where two share a material, because the
// callers need each mesh's own name or model node.
void findalltrimeshparts(Part* part, List<PartTriMesh*>& out) {
    TextureWalk(part, [&](Part* p) {
        if (PartTriMesh* mesh = p->AsPartTriMesh())
            out.Add(mesh);
    });
}

// Has the plain function form that EnumParts takes. The cast relies on each COzmPart handed in
// being a Part.
int PartHasMaterial(COzmPart* part) {
    return MaterialOf(static_cast<Part*>(part)) != nullptr ? 1 : 0;
}

// Matches, ignoring case, the name of the texture behind the handle in slot 0. Several handles may
// refer to one texture, so the duplicate check compares the referenced textures and not the
// handles.
void GetAllNamedTextures(Part* part, List<COzmTexture*>& out, const char* name) {
    if (name == nullptr)
        return;
    TextureWalk(part, [&](Part* p) {
        Material* material = MaterialOf(p);
        COzmTexture* handle = material != nullptr ? material->m_pTextures[0].Get() : nullptr;
        COzmTexture* texture = handle != nullptr ? handle->GetReferencedTexture() : nullptr;
        if (texture == nullptr || texture->IsInvalid())
            return;
        const char* own = texture->GetName();
        if (own == nullptr || strcasecmp(own, name) != 0)
            return;
        for (int i = 0; i < out.count; ++i)
            if (out[i] == texture)
                return;
        out.Add(texture);
    });
}

// The pair starts as 0 and 1, which is also the answer for missing text or text without a known
// blending line. For example "blending additive" gives 0 and 2.
void FindTextureBlending(const unsigned char* text, int size, int pair[2]) {
    pair[0] = 0;
    pair[1] = 1;
    if (text == nullptr || size <= 0)
        return;
    const char* at = reinterpret_cast<const char*>(text);
    const char* end = at + size;
    while (at < end) {
        // The search is bounded by size because the text need not end in a zero; a last line
        // without a line feed runs up to end.
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (lineEnd == nullptr)
            lineEnd = end;
        BlendingLine(at, lineEnd, pair);
        at = lineEnd + 1;
    }
}

// A null or empty first name hands each material a null original and answers 0. With a name the
// swap is followed by the environment marking and the process flag, and the answer is 1 whether or
// not a material used that name.
int Gob::ReplaceTexture(const char* first, const char* second) {
    List<Material*> found;
    findallmaterials(m_pRootPart, found);
    std::string replacement = Copy(second);
    // Copy turns null into an empty string, so the pointer is chosen separately to let the
    // materials tell a null name from an empty one.
    char* secondText = second != nullptr ? Writable(replacement) : nullptr;
    if (first == nullptr || first[0] == '\0') {
        for (int i = 0; i < found.count; ++i)
            found[i]->ReplaceTexture(nullptr, secondText);
        return 0;
    }
    std::string original = Copy(first);
    for (int i = 0; i < found.count; ++i)
        found[i]->ReplaceTexture(Writable(original), secondText);
    // The swap may have put other textures into slot 0, and those do not carry the mark yet.
    if (m_pEnvironmentMap.Get() != nullptr)
        MarkEnvironmentMapped(found);
    SetProcessFlag();
    return 1;
}

int Gob::ReplaceTexture(const char* layered, const char* name, unsigned count, const unsigned short* values,
                        unsigned) {
    int widened[kMaxTextureLayers];
    const int kept = WidenLayers(count, values, widened);
    std::string layeredText = Copy(layered);
    std::string nameText = Copy(name);
    char* layeredArgument = layered != nullptr && layered[0] != '\0' ? Writable(layeredText) : nullptr;
    List<PartTriMesh*> meshes;
    findalltrimeshparts(m_pRootPart, meshes);
    // Goes by mesh and not by material because the call takes the part's name. A material shared
    // by two meshes is therefore called twice, once with each name.
    for (int i = 0; i < meshes.count; ++i) {
        if (meshes[i]->m_pMaterial == nullptr)
            continue;
        std::string partName = Copy(meshes[i]->Name());
        meshes[i]->m_pMaterial->ReplaceTexture(layeredArgument, name != nullptr ? Writable(nameText) : nullptr,
                                               Writable(partName), widened, kept);
    }
    if (m_pEnvironmentMap.Get() != nullptr) {
        List<Material*> found;
        findallmaterials(m_pRootPart, found);
        MarkEnvironmentMapped(found);
    }
    SetProcessFlag();
    return 1;
}

// Every material below the part is given the name of the part asked for, not that of its own mesh.
// Answers 0, with nothing changed, when the part is not found.
int Gob::ReplaceTextureSubtree(const char* partName, const char* name, unsigned count,
                               const unsigned short* values) {
    Part* part = FindPart(m_pRootPart, partName);
    if (part == nullptr)
        return 0;
    int widened[kMaxTextureLayers];
    const int kept = WidenLayers(count, values, widened);
    std::string nameText = Copy(name);
    std::string partText = Copy(partName);
    List<Material*> found;
    findallmaterials(part, found);
    for (int i = 0; i < found.count; ++i)
        found[i]->ReplaceTexture(nullptr, name != nullptr ? Writable(nameText) : nullptr, Writable(partText), widened,
                                 kept);
    if (m_pEnvironmentMap.Get() != nullptr)
        MarkEnvironmentMapped(found);
    SetProcessFlag();
    return 1;
}

// Takes the name from the model node, which the swaps in this code do not write to, so it works
// after any number of them. Meshes without a node or a material are skipped.
int Gob::RestoreTexture() {
    List<PartTriMesh*> meshes;
    findalltrimeshparts(m_pRootPart, meshes);
    for (int i = 0; i < meshes.count; ++i) {
        MdlNodeTriMesh* node = meshes[i]->m_pNode != nullptr ? meshes[i]->m_pNode->AsMdlNodeTriMesh() : nullptr;
        if (node == nullptr || meshes[i]->m_pMaterial == nullptr)
            continue;
        // The name may fill its whole field with no closing zero, so the copy has one byte more
        // and is closed by hand.
        char own[sizeof(node->m_szTextureName0) + 1];
        std::memcpy(own, node->m_szTextureName0, sizeof(node->m_szTextureName0));
        own[sizeof(node->m_szTextureName0)] = '\0';
        meshes[i]->m_pMaterial->ReplaceTexture(nullptr, own);
    }
    return 1;
}

// Answers 0 when the setting is already as wanted, otherwise the number of meshes whose material
// was told. Zero can thus also mean that no mesh had a usable texture name.
int Gob::SetCanDownSample(char allow) {
    const bool wanted = allow != 0;
    if (wanted == m_bCanDownSample)
        return 0;
    m_bCanDownSample = wanted;
    List<PartTriMesh*> meshes;
    findalltrimeshparts(m_pRootPart, meshes);
    int changed = 0;
    for (int i = 0; i < meshes.count; ++i) {
        MdlNodeTriMesh* node = meshes[i]->m_pNode != nullptr ? meshes[i]->m_pNode->AsMdlNodeTriMesh() : nullptr;
        if (node == nullptr || meshes[i]->m_pMaterial == nullptr)
            continue;
        // The length is bounded by the field for names without a closing zero. The test for "NULL"
        // is exact in case.
        const std::string texture(node->m_szTextureName0,
                                  strnlen(node->m_szTextureName0, sizeof(node->m_szTextureName0)));
        if (texture.empty() || texture == "NULL")
            continue;
        meshes[i]->m_pMaterial->SetDownSampling(allow);
        ++changed;
    }
    return changed;
}

int Gob::SetTextureAttributes(const char* textureName, const char* attributes) {
    List<COzmTexture*> found;
    GetAllNamedTextures(m_pRootPart, found, textureName);
    std::string text = Copy(attributes);
    for (int i = 0; i < found.count; ++i)
        OzmTextureSetAttributes(found[i], Writable(text));
    return found.count > 0 ? 1 : 0;
}

int Gob::SetEnvironmentMap(const char* name) {
    const char* wanted = name != nullptr && name[0] != '\0' ? name : "NULL";
    // The new reference is taken before the old map is released, so a failed lookup leaves the
    // current map in place.
    COzmTexture* map = OzmTextureGetReference(wanted, nullptr);
    if (map == nullptr)
        return 0;
    if (map->IsInvalid()) {
        // An invalid texture still came with a reference, which has to be given back here.
        OzmTextureRelease(map);
        return 0;
    }
    ReleaseSlot(m_pEnvironmentMap);
    // The reference taken above now belongs to the slot, which is why there is no release on this
    // path.
    m_pEnvironmentMap.Set(map);
    if (!map->IsNull()) {
        List<Material*> found;
        findallmaterials(m_pRootPart, found);
        MarkEnvironmentMapped(found);
    }
    return 1;
}

void Gob::EnableRenderBumpedOut(const char* textureName, float value) {
    m_bRenderBumpedOut = true;
    List<COzmPart*> parts;
    EnumParts(PartHasMaterial, &parts);
    // This reference serves only to read the blending text and is given back before the materials
    // are touched; each slot takes its own below.
    COzmTexture* overlay = OzmTextureGetReference(textureName != nullptr ? textureName : "NULL", nullptr);
    if (overlay == nullptr)
        return;
    int pair[2] = {0, 1};
    if (overlay->IsTxiLoaded()) {
        FindTextureBlending(overlay->GetTxiData(), overlay->GetTxiSize(), pair);
    } else {
        int size = 0;
        OpenResource* stream = OzmResGet(overlay->GetName(), ".txi", &size, true);
        if (stream == nullptr) {
            overlay->SetTxiLoaded(true);
            OzmTextureRelease(overlay);
            return;
        }
        // A negative size is read as the complement of the length: -101 becomes 100.
        const int length = size < 0 ? ~size : size;
        // A stream lying in memory is handed to the overlay in one piece, cut to what the stream
        // still holds. Any other stream is read line by line, and then only the pair is kept.
        if (stream->m_pFile == nullptr && stream->m_pCursor != nullptr && stream->m_nRemaining > 0 && length > 0) {
            overlay->SetTxiData(const_cast<unsigned char*>(stream->m_pCursor),
                                length < stream->m_nRemaining ? length : stream->m_nRemaining);
            FindTextureBlending(overlay->GetTxiData(), overlay->GetTxiSize(), pair);
        } else {
            while (char* line = OzmResGetNextLine(stream))
                BlendingLine(line, line + std::strlen(line), pair);
        }
        OzmResFree(stream, size);
        overlay->SetTxiLoaded(true);
    }
    OzmTextureRelease(overlay);
    // Each material holds its own handle on the overlay.
    for (int i = 0; i < parts.count; ++i) {
        Material* material = MaterialOf(static_cast<Part*>(parts[i]));
        if (material == nullptr)
            continue;
        // Gives back the overlay of an earlier call, whose reference would otherwise be lost when
        // the slot is overwritten.
        ReleaseSlot(material->m_pTextures[3]);
        material->m_pTextures[3].Set(OzmTextureGetReference(textureName != nullptr ? textureName : "NULL", nullptr));
        // Entry 1 is written below, so both lists are first filled up to two entries: an empty
        // list gets two, a list of one gets one, and a longer list keeps its length.
        for (List<Ozmara::OzmaraBlendModes>* modes : {&material->m_lSourceBlend, &material->m_lDestinationBlend})
            while (modes->count < 2)
                modes->Add(Ozmara::OZM_BLEND_SRC_ALPHA);
        material->m_lSourceBlend[1] = static_cast<Ozmara::OzmaraBlendModes>(pair[0]);
        material->m_lDestinationBlend[1] = static_cast<Ozmara::OzmaraBlendModes>(pair[1]);
    }
    m_fBumpedOutValue = value;
}

void Gob::DisableRenderBumpedOut() {
    if (!m_bRenderBumpedOut)
        return;
    m_bRenderBumpedOut = false;
    List<Material*> found;
    findallmaterials(m_pRootPart, found);
    // A slot without an overlay is skipped by ReleaseSlot, so materials that were never given one
    // need no test.
    for (int i = 0; i < found.count; ++i)
        ReleaseSlot(found[i]->m_pTextures[3]);
    m_fBumpedOutValue = 0.0f;
}
