/*
 * Reads a texture's parameter text and applies it line by line. Init takes the lines from the kept
 * copy or from the ".txi" resource and hands them to ParseField, which offers them to the
 * texture's keyword tables, the font info and the controller in turn. The tables pair a keyword
 * with a pointer to a member, so one loop serves a whole value type. Coordinate lists are the
 * exception to one line at a time: ReadVectorList pulls its entries from the stream being read.
 */
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "COzmTextureBasic.h"
#include "OzmGLExt.h"
#include "OzmKeywordValue.h"
#include "OzmResource.h"
#include "TextureControllers.h"

namespace {

char* SkipBlanks(char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

}  // namespace

void COzmTextureBasic::Init(char* name) {
    if (m_bTxiLoaded) {
        // The kept copy, one line (up to and with its line feed) at a time;
        // a line longer than the buffer is cut.
        constexpr int kLineBytes = 8192;
        char line[kLineBytes];
        int at = 0;
        while (m_pTxiData != nullptr && at < m_nTxiSize) {
            int end = at;
            // The line feed belongs to the line, and the last line may lack one: "a\nbc" gives
            // bytes 0 to 1, then 2 to 3.
            while (end < m_nTxiSize && m_pTxiData[end] != '\n')
                ++end;
            if (end < m_nTxiSize)
                ++end;
            // At most 8191 bytes are copied, leaving room for the terminator. The position still
            // moves to the true end, so the rest of a cut line is skipped and not parsed as a new
            // one.
            const int length = end - at < kLineBytes - 1 ? end - at : kLineBytes - 1;
            std::memcpy(line, m_pTxiData + at, static_cast<size_t>(length));
            line[length] = '\0';
            ParseField(SkipBlanks(line));
            at = end;
        }
    } else {
        // An earlier run may have deleted the font info, and ParseField fills it only if it
        // exists.
        if (m_pFontInfo == nullptr)
            m_pFontInfo = new COzmFontInfo;
        int size = 0;
        OpenResource* stream = OzmResGet(name, ".txi", &size, true);
        if (stream != nullptr) {
            // A negative size carries the length as its bitwise complement: -101 means 100 and -1
            // means 0. The signed value itself is what OzmResFree gets below.
            const int length = size < 0 ? ~size : size;
            if (length != 0) {
                // Only a stream held in memory can be kept as a copy, and it is taken before
                // reading lines moves the stream on. The smaller of the two lengths keeps the copy
                // within the remaining bytes.
                if (stream->m_pFile == nullptr && stream->m_pCursor != nullptr && stream->m_nRemaining > 0)
                    SetTxiData(const_cast<unsigned char*>(stream->m_pCursor),
                               length < stream->m_nRemaining ? length : stream->m_nRemaining);
                while (char* line = OzmResGetNextLine(stream))
                    ParseField(SkipBlanks(line));
            }
            OzmResFree(stream, size);
            // Without upper-left coordinates the text describes no font, so the object made above
            // is dropped.
            if (m_pFontInfo != nullptr && m_pFontInfo->upperleftcoords.count == 0) {
                delete m_pFontInfo;
                m_pFontInfo = nullptr;
            }
        } else {
            delete m_pFontInfo;
            m_pFontInfo = nullptr;
        }
        // Set even when no resource was found; the next Init then uses the kept copy, or does
        // nothing if there is none, until FreeImage or Reset clears the flag.
        m_bTxiLoaded = true;
    }
    // Has to come last, because a "cube" line in the text can switch the flag on where cube maps
    // are not supported.
    if (!OzmCubeMapAvailable())
        m_bCube = false;
}

namespace {

// The texture keywords of one value form, each with its field.
template <typename Field>
struct TextureKeyword {
    const char* keyword;
    Field COzmTextureBasic::*field;
};

// To add a parameter, put it in the table of its field's type; ParseTextureKeyword picks the
// reader by table. The first match ends the search.
const TextureKeyword<short> kShortKeywords[] = {
    {"filerange", &COzmTextureBasic::m_nFileRange},       {"defaultwidth", &COzmTextureBasic::m_nDefaultWidth},
    {"defaultheight", &COzmTextureBasic::m_nDefaultHeight}, {"downsamplemax", &COzmTextureBasic::m_nDownSampleMax},
    {"downsamplemin", &COzmTextureBasic::m_nDownSampleMin}, {"clamp", &COzmTextureBasic::m_nClamp},
    {"numx", &COzmTextureBasic::m_nNumX},                 {"numy", &COzmTextureBasic::m_nNumY},
};

const TextureKeyword<bool> kFlagKeywords[] = {
    {"mipmap", &COzmTextureBasic::m_bMipMap},
    {"filter", &COzmTextureBasic::m_bFilter},
    {"maptexelstopixels", &COzmTextureBasic::m_bMapTexelsToPixels},
    {"isdiffusebumpmap", &COzmTextureBasic::m_bIsDiffuseBumpMap},
    {"isspecularbumpmap", &COzmTextureBasic::m_bIsSpecularBumpMap},
    {"cube", &COzmTextureBasic::m_bCube},
    {"temporary", &COzmTextureBasic::m_bTemporary},
    {"useglobalalpha", &COzmTextureBasic::m_bUsesGlobalAlpha},
    {"isenvironmentmapped", &COzmTextureBasic::m_bIsEnvironmentMapped},
};

const TextureKeyword<float> kFloatKeywords[] = {
    {"gamma", &COzmTextureBasic::m_fGamma},
    {"alphamean", &COzmTextureBasic::m_fAlphaMean},
    {"bumpmapscaling", &COzmTextureBasic::m_fBumpMapScaling},
    {"bumpintensity", &COzmTextureBasic::m_fBumpIntensity},
    {"envmapalpha", &COzmTextureBasic::m_fEnvMapAlpha},
    {"diffusebumpintensity", &COzmTextureBasic::m_fDiffuseBumpIntensity},
    {"specularbumpintensity", &COzmTextureBasic::m_fSpecularBumpIntensity},
};

const struct {
    const char* keyword;
    float COzmFontInfo::*field;
} kFontFloatKeywords[] = {
    {"fontheight", &COzmFontInfo::fontheight}, {"baselineheight", &COzmFontInfo::baselineheight},
    {"texturewidth", &COzmFontInfo::texturewidth}, {"spacingR", &COzmFontInfo::spacingR},
    {"spacingB", &COzmFontInfo::spacingB},
};

// No text names more coordinates than this; a larger count is refused.
constexpr int kMaxListCount = 65536;

bool IsEndList(const char* line) {
    // Eight bytes hold "endlist" and its terminator exactly.
    char word[8];
    OzmReadWordValue(line, word, sizeof word);
    return strcasecmp(word, "endlist") == 0;
}

// A list of vectors whose entries follow on the lines of the stream being
// read: "count" and that many lines, "count word" and a raw block of that
// many three-float entries, or lines up to "endlist".
void ReadVectorList(const char* argument, List<Vector>& list) {
    list.Reset();
    // A count of -1 stands for a list without a count, which runs to "endlist"; it also applies
    // when the argument does not start with a number.
    int count = -1;
    char extra[32] = "";
    if (std::sscanf(argument, "%d %31s", &count, extra) < 1)
        count = -1;
    // The list has been emptied by now, so a refused count leaves it empty.
    if (count > kMaxListCount)
        return;
    if (count >= 0 && extra[0] != '\0') {
        // An entry is three 4-byte floats. With the count limited to 65536 the product is at most
        // 786432 and cannot overflow.
        const unsigned bytes = static_cast<unsigned>(count) * 12u;
        unsigned char* block = bytes != 0 ? OzmResGetDataBytes(bytes, nullptr) : nullptr;
        if (block == nullptr)
            return;
        for (int i = 0; i < count; ++i) {
            float xyz[3];
            // Copied instead of read through a float pointer, as the raw block need not be aligned
            // for floats.
            std::memcpy(xyz, block + 12 * i, sizeof xyz);
            list.Add(Vector(xyz[0], xyz[1], xyz[2]));
        }
        OzmResFreeDataBytes(nullptr, block);
        return;
    }
    for (int i = 0; count < 0 || i < count; ++i) {
        char* line = OzmResGetNextLine();
        if (line == nullptr || (count < 0 && IsEndList(line)))
            return;
        // Lines past the limit are still consumed up to "endlist", so they are not taken for
        // keywords afterwards, but they are no longer stored.
        if (count < 0 && i >= kMaxListCount)
            continue;
        Vector v;
        OzmReadVectorValue(line, v);
        list.Add(v);
    }
}

}  // namespace

void COzmFontInfo::ParseField(char* line) {
    if (char* arg = OzmKeywordArgument(line, "numchars")) {
        OzmReadIntValue(arg, numchars);
        return;
    }
    for (const auto& k : kFontFloatKeywords) {
        if (char* arg = OzmKeywordArgument(line, k.keyword)) {
            OzmReadFloatValue(arg, this->*k.field);
            return;
        }
    }
    // These two keywords advance the stream, so the caller's next line is the one after the list.
    if (char* arg = OzmKeywordArgument(line, "upperleftcoords"))
        ReadVectorList(arg, upperleftcoords);
    else if (char* arg2 = OzmKeywordArgument(line, "lowerrightcoords"))
        ReadVectorList(arg2, lowerrightcoords);
}

// Every line goes to the texture's keywords, then to the font info, then to
// the controller (which may have been made by this very line).
void COzmTextureBasic::ParseField(char* line) {
    if (line == nullptr)
        return;
    ParseTextureKeyword(line);
    if (m_pFontInfo != nullptr)
        m_pFontInfo->ParseField(line);
    if (m_pController != nullptr)
        m_pController->ParseField(line);
    // Repeated after each line, so a positive minimum takes effect whichever line sets it, and the
    // level starts from there.
    if (m_nDownSampleMin > 0)
        m_nDownSampleLevel = m_nDownSampleMin;
}

void COzmTextureBasic::ParseTextureKeyword(char* line) {
    if (char* arg = OzmKeywordArgument(line, "proceduretype")) {
        char word[32];
        OzmReadWordValue(arg, word, sizeof word);
        // An empty type word leaves the present controller in place. Otherwise the old one is
        // deleted first, so a repeated "proceduretype" line replaces it without a leak.
        if (word[0] != '\0') {
            delete m_pController;
            // The address of m_b3D is handed over so that creating the controller can also set
            // whether the texture is 3D, which glImage uses when binding.
            m_pController = NewTextureController(word, this, &m_b3D);
        }
        return;
    }
    for (const auto& k : kShortKeywords) {
        if (char* arg = OzmKeywordArgument(line, k.keyword)) {
            OzmReadShortValue(arg, this->*k.field);
            return;
        }
    }
    for (const auto& k : kFlagKeywords) {
        if (char* arg = OzmKeywordArgument(line, k.keyword)) {
            OzmReadFlagValue(arg, this->*k.field);
            return;
        }
    }
    for (const auto& k : kFloatKeywords) {
        if (char* arg = OzmKeywordArgument(line, k.keyword)) {
            OzmReadFloatValue(arg, this->*k.field);
            return;
        }
    }
    if (char* arg = OzmKeywordArgument(line, "isbumpmap"))
        OzmReadIntValue(arg, m_nBumpMapKind);
    else if (char* arg2 = OzmKeywordArgument(line, "specularcolor"))
        OzmReadVectorValue(arg2, m_vSpecularColor);
}
