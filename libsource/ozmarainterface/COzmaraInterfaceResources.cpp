// The bridge's resource and raster callbacks and its holder look-ups.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "COzmaraInterface.h"
#include "COzmaraModels.h"
#include "COzmaraTextures.h"
#include "CQelResMan.h"
#include "ModelRegistry.h"
#include "OzmImageRead.h"
#include "OzmResource.h"
#include "QelNames.h"

// The list owns its holders until GetModelInternal fetches them or the bridge is destroyed. It
// must stay sorted, because the search in GetModelInternal stops at the first greater name.
std::vector<COzmaraModel*> COzmaraInterface::m_lstRequestedModel;

namespace {

// Each of these must equal the kResourceType of its holder class: HolderOf compares a record with
// the constant and ReleaseHolder compares it with the class. If they differed, the raster would
// not be released.
const unsigned short kTypeTGA = 3;
const unsigned short kTypeTPC = 3007;
const unsigned short kTypeDDS = 2033;
const unsigned short kType4PC = 2059;

// Parameter text handed out from inside a processed texture, by its
// address: the holder that keeps it.
struct ProcessedText {
    // Not owned by the entry alone: rasters and other users may hold demands on the same holder.
    COzmaraProcessedTexture* holder;
    // Hand-outs of this text not yet given back. Each one stands for one demand on the holder, and
    // the entry goes when the count reaches 0.
    int count;
};
// Built on first use. The key is the text's address because that is all ReleaseResource gets back
// besides the size.
std::map<const void*, ProcessedText>& ProcessedTexts() {
    static std::map<const void*, ProcessedText> texts;
    return texts;
}

// Null gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char above 127 can be.
std::string Lower(const char* name) {
    std::string lower = name != nullptr ? name : "";
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The holder of the resource name when one loaded it, else null.
template <typename Holder>
Holder* RecordedHolder(Holder* fresh) {
    // A resource without demands is treated as having no holder, whatever the table says about it.
    if (fresh->m_pRes == nullptr || fresh->m_pRes->GetDemands() == 0)
        return nullptr;
    const COzmaraHolderRecord* record = OzmaraHolderRecordOfRes(fresh->m_pRes);
    // The type is compared before the cast below, since static_cast does not check what the
    // pointer really refers to.
    if (record == nullptr || record->m_nType != Holder::kResourceType || record->m_pHolder == nullptr)
        return nullptr;
    return static_cast<Holder*>(record->m_pHolder);
}

// One holder per loaded resource: the recorded one gets another demand; a
// new one is kept when it loads.
template <typename Holder>
Holder* GetHolder(const char* name) {
    // Each successful call adds one demand, to be paid back by one ReleaseHolder. Names are
    // lower-cased, so asking for "Wall01" and then "WALL01" gives the same holder twice, and it
    // takes two releases to let it go.
    if (!QelIsResourceName(name) || g_pQelResMan == nullptr)
        return nullptr;
    // This holder is first of all a probe: building it finds the resource, through which an
    // earlier holder can be looked up. If there is one, the probe is deleted and the earlier
    // holder is loaded once more.
    Holder* holder = new Holder(CResRef(Lower(name).c_str()), 0);
    if (Holder* recorded = RecordedHolder(holder)) {
        delete holder;
        holder = recorded;
    }
    if (holder->Load())
        return holder;
    // After a failed load a recorded holder may still be held for earlier callers and must
    // survive; only one with nothing held is deleted.
    if (holder->GetHeld() == 0)
        delete holder;
    return nullptr;
}

// Releases one demand when the holder is the one recorded for its
// resource; deletes it with its last demand.
template <typename Holder>
void ReleaseHolder(Holder* holder) {
    // Null is accepted, so callers can pass the result of HolderOf straight on.
    if (holder == nullptr || !holder->Demanded())
        return;
    const COzmaraHolderRecord* record = OzmaraHolderRecordOfRes(holder->m_pRes);
    // The pointer is compared as well as the type, so a holder that is not the recorded one for
    // its resource cannot give up a demand here.
    if (record == nullptr || record->m_nType != Holder::kResourceType || record->m_pHolder != holder)
        return;
    holder->Unload();
    if (holder->GetHeld() == 0)
        delete holder;
}

// The holder recorded for data handed out, when its type is type.
template <typename Holder>
Holder* HolderOf(const void* data, unsigned short type) {
    // Gives null for null data, for an address without a record and for a record of another type;
    // ReleaseHolder then does nothing.
    const COzmaraHolderRecord* record = data != nullptr ? OzmaraHolderRecordOf(data) : nullptr;
    if (record == nullptr || record->m_nType != type)
        return nullptr;
    return static_cast<Holder*>(record->m_pHolder);
}

// Reads a header through a temporary holder.
template <typename Holder, typename Read>
int ReadHeader(const char* name, Read read) {
    // A refused name returns 0 without calling read, so the caller's output values stay as they
    // were.
    if (name == nullptr || std::strlen(name) > 16 || !QelIsResourceName(name) || g_pQelResMan == nullptr)
        return 0;
    // The holder lives only for this call. The header callbacks hand out no data, so the renderer
    // has nothing to give back after them.
    Holder holder(CResRef(Lower(name).c_str()), 0);
    return read(holder);
}

// Returns 0 when the resource does not exist, so no real source kind may be 0. The resource
// manager is used unchecked; GetHighestPriorityTextureFormat tests it first.
unsigned SourceOf(const char* name, unsigned short type) {
    unsigned kind = 0;
    return g_pQelResMan->Exists(CResRef(Lower(name).c_str()), type, &kind) ? kind : 0;
}

// Finds the parameter text inside a TPC image. On success the holder keeps the demand taken here,
// because the text lies in its data; ReleaseResource gives that demand back.
void* TextOfProcessed(const char* name, int* size) {
    COzmaraProcessedTexture* holder = COzmaraInterface::GetProcessedTextureInternal(name);
    if (holder == nullptr)
        return nullptr;
    const unsigned char* text = holder->GetProcessedTextureTXIPtr();
    const unsigned length = holder->GetProcessedTextureTXISize();
    // The upper limit keeps the complement below negative: ~0 is -1, ~25 is -26 and ~0x7FFFFFFF is
    // the lowest int. Even an empty text is thus told apart from an ordinary resource, whose size
    // is never negative.
    if (text == nullptr || length > 0x7FFFFFFF) {
        COzmaraInterface::ReleaseProcessedTextureInternal(holder);
        return nullptr;
    }
    // A new entry starts with count 0, so the increment is right for the first hand-out too.
    // Asking twice for the same text gives count 2 and two demands on one holder.
    ProcessedText& entry = ProcessedTexts()[text];
    entry.holder = holder;
    ++entry.count;
    *size = ~static_cast<int>(length);
    return const_cast<unsigned char*>(text);
}

}  // namespace

// The get and release callbacks belong together: a release finds its holder through the records
// and the text table behind the matching get, so replacing only one of a pair would break that
// link.
void COzmaraInterface::InstallCallbacks() {
    OzmGetResource = GetResource;
    OzmReleaseResource = ReleaseResource;
    OzmGetRaster = GetRaster;
    OzmGetRasterHeader = ReadRasterHeader;
    OzmGetS3TCImage = GetCompressedRaster;
    OzmGetS3TCHeader = ReadCompressedRasterHeader;
    OzmGet16bitImage = Get16BitRaster;
    OzmGet16bitImageHeader = Get16BitRasterHeader;
    OzmGetLayeredRaster = GetLayeredRaster;
    OzmGetProcessedRaster = GetProcessedRaster;
    OzmGetProcessedRasterHeader = ReadProcessedRasterHeader;
    OzmReleaseRaster = ReleaseRaster;
    OzmReleaseLayeredRaster = ReleaseLayeredRaster;
}

// A successful look-up leaves one demand on the holder, which keeps the returned data in memory.
// The size is written only when data is returned.
void* COzmaraInterface::GetResource(char* name, char* extension, int* size) {
    if (extension == nullptr || size == nullptr || name == nullptr)
        return nullptr;
    // The dot is dropped and the rest put in upper case, so ".mdl", "mdl" and "MDL" all reach the
    // same branch.
    std::string ext = extension[0] == '.' ? extension + 1 : extension;
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string lower = Lower(name);
    // GetModelInternal needs somewhere to write these; they matter only to RequestModel.
    int insert = 0, position = 0;
    void* data = nullptr;
    unsigned length = 0;
    if (ext == "MDL") {
        if (COzmaraModel* h = GetModelInternal(lower.c_str(), false, &insert, &position))
            data = h->GetDataPtr(), length = h->GetDataSize();
    } else if (ext == "MDX") {
        if (COzmaraModelX* h = GetModelXInternal(lower.c_str()))
            data = h->GetDataPtr(), length = h->GetDataSize();
    } else if (ext == "TXI") {
        // A separate TXI resource wins. Only when none can be loaded is the text inside a TPC
        // image used, and that path returns at once because its size is coded differently.
        if (COzmaraTXI* h = GetTXIInternal(lower.c_str()))
            data = const_cast<char*>(h->GetTXIDataPtr()), length = h->GetTXIDataSize();
        else
            return TextOfProcessed(lower.c_str(), size);
    } else if (ext == "TGA") {
        if (COzmaraTexture* h = GetTextureInternal(lower.c_str()))
            data = h->GetTextureDataPtr(), length = h->GetTextureDataSize();
    } else if (ext == "TPC") {
        if (COzmaraProcessedTexture* h = GetProcessedTextureInternal(lower.c_str()))
            data = const_cast<unsigned char*>(h->GetProcessedTextureDataPtr()), length = h->GetTextureSize();
    } else if (ext == "VIS") {
        if (COzmaraVisibility* h = GetVisibilityInternal(lower.c_str()))
            data = const_cast<char*>(h->GetVisibilityDataPtr()), length = h->GetVisibilityDataSize();
    }
    // A length above 0x7FFFFFFF is cut to that value below, since ReleaseResource takes a negative
    // size for text from a TPC image.
    if (data == nullptr)
        return nullptr;
    *size = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
    return data;
}

void COzmaraInterface::ReleaseResource(void* data, int size) {
    if (data == nullptr)
        return;
    // The sign chooses the table: negative sizes are looked up among the processed texts, others
    // among the holder records.
    if (size < 0) {
        auto it = ProcessedTexts().find(data);
        if (it == ProcessedTexts().end())
            return;
        // The holder is copied out first because erasing the entry destroys it. The entry goes
        // before the release, as the last release may free the text whose address is the key.
        COzmaraProcessedTexture* holder = it->second.holder;
        if (--it->second.count == 0)
            ProcessedTexts().erase(it);
        ReleaseProcessedTextureInternal(holder);
        return;
    }
    // From here the size is not used; the record found by address gives both the type and the
    // holder.
    const COzmaraHolderRecord* record = OzmaraHolderRecordOf(data);
    if (record == nullptr)
        return;
    switch (record->m_nType) {
        case 2002:
            ReleaseModelInternal(static_cast<COzmaraModel*>(record->m_pHolder));
            break;
        case 3008:
            ReleaseModelXInternal(static_cast<COzmaraModelX*>(record->m_pHolder));
            break;
        case 2022:
            ReleaseTXIInternal(static_cast<COzmaraTXI*>(record->m_pHolder));
            break;
        case 3001:
            ReleaseVisibilityInternal(static_cast<COzmaraVisibility*>(record->m_pHolder));
            break;
        default:
            break;
    }
}

// ---- rasters

unsigned char* COzmaraInterface::GetRaster(char* name, int* width, int* height, int* bytesPerPixel) {
    // On success the demand taken here stays with the raster until ReleaseRaster.
    COzmaraTexture* holder = GetTextureInternal(name);
    unsigned w = 0, h = 0;
    unsigned char bits = 0;
    if (holder == nullptr)
        return nullptr;
    // Without usable attributes the demand is given back, so a null result leaves nothing for the
    // renderer to release. The other raster functions do the same.
    if (!holder->GetTextureAttrib(&w, &h, &bits)) {
        ReleaseTextureInternal(holder);
        return nullptr;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *bytesPerPixel = bits / 8;
    // The pixel size was turned from bits to bytes above: 24 bits give 3 and 32 give 4.
    return static_cast<unsigned char*>(holder->GetTextureDataPtr());
}

int COzmaraInterface::ReadRasterHeader(char* name, int* width, int* height, int* bytesPerPixel) {
    return ReadHeader<COzmaraTexture>(
        name, [&](COzmaraTexture& h) { return h.ReadTextureHeader(width, height, bytesPerPixel); });
}

unsigned char* COzmaraInterface::GetCompressedRaster(char* name, int* width, int* height, int* bytesPerPixel,
                                                     int* firstLevelSize, float* alphaMean) {
    // Serves the container only if it ranks first among the three formats allowed here. A TGA in a
    // directory outranks a container in a key archive, and the call then returns null without
    // loading anything.
    if (GetHighestPriorityTextureFormat(name, false, true, true, true) != kTypeDDS)
        return nullptr;
    COzmaraCompressedTexture* holder = GetCompressedTextureInternal(name);
    if (holder == nullptr)
        return nullptr;
    unsigned w = 0, h = 0, first = 0;
    unsigned char bpp = 0;
    if (!holder->GetCompressedTextureAttrib(&w, &h, &bpp, &first, alphaMean)) {
        ReleaseCompressedTextureInternal(holder);
        return nullptr;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *bytesPerPixel = bpp;
    *firstLevelSize = static_cast<int>(first);
    return const_cast<unsigned char*>(holder->GetCompressedTextureDataPtr());
}

// Does not rank the formats, so a header may be readable for a name whose raster
// GetCompressedRaster turns down.
int COzmaraInterface::ReadCompressedRasterHeader(char* name, int* width, int* height, int* bytesPerPixel,
                                                 int* firstLevelSize, float* alphaMean) {
    return ReadHeader<COzmaraCompressedTexture>(name, [&](COzmaraCompressedTexture& h) {
        return h.ReadTextureHeader(width, height, bytesPerPixel, firstLevelSize, alphaMean);
    });
}

unsigned char* COzmaraInterface::Get16BitRaster(char* name, int* width, int* height, float* alphaMean,
                                                int* format) {
    // Only the 16-bit format and TGA compete here. From the same kind of source the 16-bit image
    // wins; a TGA from a higher-ranked source makes this return null.
    if (GetHighestPriorityTextureFormat(name, false, false, true, true) != kType4PC)
        return nullptr;
    COzmara16BitTexture* holder = Get16BitTextureInternal(name);
    if (holder == nullptr)
        return nullptr;
    unsigned w = 0, h = 0;
    if (!holder->GetTextureAttrib(&w, &h, alphaMean, format)) {
        Release16BitTextureInternal(holder);
        return nullptr;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return const_cast<unsigned char*>(holder->GetTextureDataPtr());
}

int COzmaraInterface::Get16BitRasterHeader(char* name, int* width, int* height, float* alphaMean, int* format) {
    return ReadHeader<COzmara16BitTexture>(
        name, [&](COzmara16BitTexture& h) { return h.ReadTextureHeader(width, height, alphaMean, format); });
}

// Layered textures take no part in the format ranking, so the look-up goes directly to the holder.
unsigned char* COzmaraInterface::GetLayeredRaster(char* name, int* width, int* height, int* third) {
    COzmaraLayeredTexture* holder = GetLayeredTextureInternal(name);
    if (holder == nullptr)
        return nullptr;
    unsigned w = 0, h = 0, t = 0;
    if (!holder->GetTextureAttrib(&w, &h, &t)) {
        ReleaseLayeredTextureInternal(holder);
        return nullptr;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *third = static_cast<int>(t);
    return const_cast<unsigned char*>(holder->GetTextureDataPtr());
}

unsigned char* COzmaraInterface::GetProcessedRaster(char* name, int* width, int* height, char* bytesPerPixel,
                                                    int* compressedSize, int* uncompressedSize, int* txiSize,
                                                    float* alphaMean, char* mipCount) {
    // All four formats compete. TPC wins within one kind of source, but any other format from a
    // higher-ranked source makes this return null.
    if (GetHighestPriorityTextureFormat(name, true, true, true, true) != kTypeTPC)
        return nullptr;
    COzmaraProcessedTexture* holder = GetProcessedTextureInternal(name);
    if (holder == nullptr)
        return nullptr;
    if (!holder->GetProcessedTextureAttrib(width, height, bytesPerPixel, compressedSize, uncompressedSize, txiSize,
                                           alphaMean, mipCount)) {
        ReleaseProcessedTextureInternal(holder);
        return nullptr;
    }
    return const_cast<unsigned char*>(holder->GetProcessedTextureDataPtr());
}

int COzmaraInterface::ReadProcessedRasterHeader(char* name, int* width, int* height, char* bytesPerPixel,
                                                int* compressedSize, int* uncompressedSize, float* alphaMean,
                                                char* mipCount) {
    return ReadHeader<COzmaraProcessedTexture>(name, [&](COzmaraProcessedTexture& h) {
        return h.ReadProcessedTextureHeader(width, height, bytesPerPixel, compressedSize, uncompressedSize,
                                            alphaMean, mipCount);
    });
}

// The side table names the holder of every raster handed out, so the
// sizes given back are not needed to find it; a raster of another kind
// releases nothing.
void COzmaraInterface::ReleaseRaster(void* data, int, int, int bytesPerPixel, int compressedSize, int, int,
                                     bool processed) {
    // This test has to come first: a processed raster also has a compressed size and would
    // otherwise be looked up as a compressed container and not be found.
    if (processed)
        ReleaseProcessedTextureInternal(HolderOf<COzmaraProcessedTexture>(data, kTypeTPC));
    else if (compressedSize != 0)
        ReleaseCompressedTextureInternal(HolderOf<COzmaraCompressedTexture>(data, kTypeDDS));
    else if (bytesPerPixel == 2)
        Release16BitTextureInternal(HolderOf<COzmara16BitTexture>(data, kType4PC));
    else
        ReleaseTextureInternal(HolderOf<COzmaraTexture>(data, kTypeTGA));
}

// Both HolderOf and ReleaseHolder check the type, so 6 has to match the kResourceType of the
// layered holder for the release to happen.
void COzmaraInterface::ReleaseLayeredRaster(void* data, int, int) {
    ReleaseLayeredTextureInternal(HolderOf<COzmaraLayeredTexture>(data, 6));
}

unsigned short COzmaraInterface::GetHighestPriorityTextureFormat(const char* name, bool processed,
                                                                 bool compressed, bool sixteenBit, bool tga) {
    if (!QelIsResourceName(name) || g_pQelResMan == nullptr)
        return 0xFFFF;
    // The two arrays run in parallel, and their order is the format ranking within one kind of
    // source.
    const unsigned short types[4] = {kTypeTPC, kTypeDDS, kType4PC, kTypeTGA};
    const bool allowed[4] = {processed, compressed, sixteenBit, tga};
    unsigned sources[4];
    for (int i = 0; i < 4; ++i)
        sources[i] = allowed[i] ? SourceOf(name, types[i]) : 0;
    // The outer loop goes by source and the inner one by format. With a TPC in a key archive and a
    // TGA in a directory the directory pass finds 3 first; with both in encapsulated files the
    // result is 3007. A format that is missing or not allowed has source 0 and matches no pass.
    const unsigned kindOrder[4] = {kQelSourceDirectory, kQelSourceImage, kQelSourceEncapsulated, kQelSourceKeyFile};
    for (unsigned kind : kindOrder)
        for (int i = 0; i < 4; ++i)
            if (sources[i] == kind)
                return types[i];
    return 0xFFFF;
}

// ---- models

COzmaraModel* COzmaraInterface::GetModelInternal(const char* name, bool request, int* insert, int* position) {
    *insert = 1;
    *position = -1;
    // A refused name returns null with insert still 1, so callers must test the pointer before
    // they look at insert.
    if (!QelIsResourceName(name) || g_pQelResMan == nullptr)
        return nullptr;
    const std::string lower = Lower(name);
    COzmaraModel* holder = nullptr;
    // With "a_door" and "c_lamp" in the list, "b_box" stops at index 1, which becomes its
    // position. A name greater than all entries leaves -1, meaning append. The comparison is
    // case-sensitive and relies on holders being built from lower-cased names.
    for (size_t i = 0; i < m_lstRequestedModel.size(); ++i) {
        const int order = std::strcmp(m_lstRequestedModel[i]->m_cResRef.GetResRefStr(), lower.c_str());
        if (order == 0) {
            *insert = 0;
            if (request)
                return m_lstRequestedModel[i];
            // A fetch takes the holder off the list, so ownership passes to the caller, who
            // returns it through ReleaseModelInternal.
            holder = m_lstRequestedModel[i];
            m_lstRequestedModel.erase(m_lstRequestedModel.begin() + static_cast<long>(i));
            break;
        }
        if (order > 0) {
            *position = static_cast<int>(i);
            break;
        }
    }
    if (holder == nullptr)
        holder = new COzmaraModel(CResRef(lower.c_str()), request ? 1 : 0);
    // A model that is already loaded is shared. Clearing insert keeps RequestModel from listing a
    // holder that belongs to those who loaded it.
    if (COzmaraModel* recorded = RecordedHolder(holder)) {
        *insert = 0;
        // The holder taken from the list can itself be the recorded one; deleting it would destroy
        // the object about to be returned.
        if (recorded != holder)
            delete holder;
        holder = recorded;
    }
    // A request ends before Load, so the returned holder carries no extra demand for the caller.
    if (request)
        return holder;
    if (holder->Load())
        return holder;
    // As in GetHolder, a holder that others still hold survives a failed load.
    if (holder->GetHeld() == 0)
        delete holder;
    return nullptr;
}

// Does nothing for a name that is refused, already listed or already loaded. The caller gets
// nothing back and has nothing to release.
void COzmaraInterface::RequestModel(const char* name) {
    int insert = 0, position = -1;
    COzmaraModel* holder = GetModelInternal(name, true, &insert, &position);
    if (holder == nullptr || insert != 1)
        return;
    // Inserting before the first greater name keeps the list sorted.
    if (position < 0)
        m_lstRequestedModel.push_back(holder);
    else
        m_lstRequestedModel.insert(m_lstRequestedModel.begin() + position, holder);
}

// Goes through the normal fetch, so an earlier request for the same model is used up by this call.
// When 0 is returned the text is left unchanged.
int COzmaraInterface::ReadModelText(const CResRef& name, std::string& text) {
    int insert = 0, position = 0;
    COzmaraModel* holder = GetModelInternal(name.GetResRefStr(), false, &insert, &position);
    if (holder == nullptr)
        return 0;
    const char* data = static_cast<const char*>(holder->GetDataPtr());
    // The bytes are copied before the release, which may free them. The explicit length keeps zero
    // bytes within the data; a holder without data gives an empty text and still returns 1.
    text.assign(data != nullptr ? data : "", data != nullptr ? holder->GetDataSize() : 0);
    ReleaseModelInternal(holder);
    return 1;
}

// Asks the model registry, not the list of requested models. Null is ruled out before the name is
// compared.
bool COzmaraInterface::IsResident(const char* name) {
    return name != nullptr && strcasecmp(name, "NULL") != 0 && BinaryFindModel(name) != nullptr;
}

// ---- the holder family

COzmaraModelX* COzmaraInterface::GetModelXInternal(const char* name) {
    return GetHolder<COzmaraModelX>(name);
}
// Null from here makes GetResource try the text inside a TPC image.
COzmaraTXI* COzmaraInterface::GetTXIInternal(const char* name) {
    return GetHolder<COzmaraTXI>(name);
}
COzmaraVisibility* COzmaraInterface::GetVisibilityInternal(const char* name) {
    return GetHolder<COzmaraVisibility>(name);
}
COzmaraTexture* COzmaraInterface::GetTextureInternal(const char* name) {
    return GetHolder<COzmaraTexture>(name);
}
COzmaraLayeredTexture* COzmaraInterface::GetLayeredTextureInternal(const char* name) {
    return GetHolder<COzmaraLayeredTexture>(name);
}
COzmara16BitTexture* COzmaraInterface::Get16BitTextureInternal(const char* name) {
    return GetHolder<COzmara16BitTexture>(name);
}
COzmaraCompressedTexture* COzmaraInterface::GetCompressedTextureInternal(const char* name) {
    return GetHolder<COzmaraCompressedTexture>(name);
}
// Serves whole images, rasters and parameter texts alike, so one holder can carry demands from
// several of these at once.
COzmaraProcessedTexture* COzmaraInterface::GetProcessedTextureInternal(const char* name) {
    return GetHolder<COzmaraProcessedTexture>(name);
}
// Takes back a model fetched with request false. A holder returned for a request must not be
// passed here, since the demand dropped would be someone else's.
void COzmaraInterface::ReleaseModelInternal(COzmaraModel* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::ReleaseModelXInternal(COzmaraModelX* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::ReleaseTXIInternal(COzmaraTXI* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::ReleaseVisibilityInternal(COzmaraVisibility* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::ReleaseTextureInternal(COzmaraTexture* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::ReleaseLayeredTextureInternal(COzmaraLayeredTexture* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::Release16BitTextureInternal(COzmara16BitTexture* holder) {
    ReleaseHolder(holder);
}
void COzmaraInterface::ReleaseCompressedTextureInternal(COzmaraCompressedTexture* holder) {
    ReleaseHolder(holder);
}
// Gives up one demand only: if both the raster and the parameter text of an image are out, the
// holder stays until both have come back.
void COzmaraInterface::ReleaseProcessedTextureInternal(COzmaraProcessedTexture* holder) {
    ReleaseHolder(holder);
}
