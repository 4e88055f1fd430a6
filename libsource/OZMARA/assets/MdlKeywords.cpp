/*
 * Turns the argument text of model keyword lines into numbers, vectors, words, lists and node
 * controllers. A caller matches a line with MdlKeyword and hands the text behind the keyword to
 * one of the parsers. The list parsers go on reading from the current stream, as text lines or one
 * raw block, so they move the position from which the next keyword line is read. ParseListCount
 * chooses between the two forms and caps the count by the bytes left. Values for a controller
 * become a single key at time 0 in the node's shared data list.
 */
#include "MdlKeywords.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MaxTree.h"
#include "MdlNode.h"
#include "NewController.h"
#include "OzmResource.h"

namespace {

// An upper bound on entries when a stream cannot tell its size (a pipe).
constexpr long kUnknownStreamEntries = 1L << 20;

bool IsWordEnd(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Built by shifts, so neither the machine's byte order nor the alignment of the block matters:
// bytes 01 02 00 00 give 513.
uint32_t LittleEndian32(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

float FloatAt(const unsigned char* at) {
    const uint32_t bits = LittleEndian32(at);
    float value;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A list of plain values: the raw form reads count entries of entryBytes
// each as one block; otherwise the line forms.
template <typename T, typename Text, typename Raw>
void ParsePlainList(char* argument, List<T>& list, int entryBytes, Text text, Raw fromBytes) {
    int count = 0;
    bool raw = false;
    if (ParseListCount(argument, 1, &count, &raw) && raw) {
        const long left = CurrentStreamBytesLeft();
        // ParseListCount capped the count at one byte per entry, which is too loose for raw
        // entries. With 30 bytes left and 12-byte entries, a count of 10 becomes 2. A negative
        // size means unknown and sets no cap.
        if (left >= 0 && count > left / entryBytes)
            count = static_cast<int>(left / entryBytes);
        if (count <= 0)
            return;
        OpenResource* stream = GetResource(nullptr);
        unsigned char* block = OzmResGetDataBytes(static_cast<unsigned>(count) * entryBytes, stream);
        if (block == nullptr)
            return;
        list.allocate(list.count + count);
        for (int i = 0; i < count; ++i) {
            T entry{};
            fromBytes(block + static_cast<size_t>(i) * entryBytes, entry);
            list.Add(entry);
        }
        OzmResFreeDataBytes(stream, block);
        return;
    }
    ParseLineList(argument, list, text);
}

}  // namespace

// Line ends are not skipped, so an empty argument stays empty.
char* skipspace(char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// Does not skip leading blanks, so text starting with one gives an empty word. The size must be at
// least 1, as the terminator is written in every case.
void firstword(const char* text, char* word, int size) {
    int n = 0;
    while (!IsWordEnd(text[n]) && n < size - 1) {
        word[n] = text[n];
        ++n;
    }
    word[n] = '\0';
}

char* MdlKeyword(char* line, const char* keyword) {
    if (line == nullptr)
        return nullptr;
    const size_t length = std::strlen(keyword);
    // The character after the keyword must end a word: "Radius 5" matches "radius", "radius2" does
    // not. It is read only after the whole keyword matched, so it lies within the line or is its
    // terminator.
    if (strncasecmp(line, keyword, length) != 0 || !IsWordEnd(line[length]))
        return nullptr;
    return line + length;
}

// Stops at the first text that is not a number and returns how many were read; "1 2 x" gives 2 and
// leaves later values untouched.
int ParseNumbers(const char* argument, float* values, int max) {
    int n = 0;
    const char* at = argument;
    while (n < max) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at)
            break;
        values[n++] = value;
        at = end;
    }
    return n;
}

void ParseFloat(const char* argument, float& value) {
    ParseNumbers(argument, &value, 1);
}

// Tries a decimal number first, then TRUE or FALSE in either case. Anything else leaves the value
// alone, so callers can set a default beforehand.
void ParseInt(const char* argument, int& value) {
    const char* at = argument;
    while (*at == ' ' || *at == '\t')
        ++at;
    char* end = nullptr;
    const long read = std::strtol(at, &end, 10);
    if (end != at) {
        value = static_cast<int>(read);
        return;
    }
    char word[8];
    firstword(at, word, sizeof word);
    if (strcasecmp(word, "TRUE") == 0)
        value = 1;
    else if (strcasecmp(word, "FALSE") == 0)
        value = 0;
}

void ParseShort(const char* argument, uint16_t& value) {
    char* end = nullptr;
    const long read = std::strtol(argument, &end, 10);
    if (end != argument)
        value = static_cast<uint16_t>(read);
}

// The digit must stand alone: "2" or "01" changes nothing.
void ParseFlag(const char* argument, unsigned char& value) {
    char word[8];
    firstword(skipspace(const_cast<char*>(argument)), word, sizeof word);
    if (strcasecmp(word, "true") == 0 || std::strcmp(word, "1") == 0)
        value = 1;
    else if (strcasecmp(word, "false") == 0 || std::strcmp(word, "0") == 0)
        value = 0;
}

// Only the components read are replaced, so "1 2" sets x and y and keeps z.
void ParseVector(const char* argument, Vector& value) {
    float read[3];
    const int n = ParseNumbers(argument, read, 3);
    for (int i = 0; i < n; ++i)
        value[i] = read[i];
}

Quaternion ParseOrientation(const char* argument) {
    float read[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ParseNumbers(argument, read, 4);
    const Vector axis(read[0], read[1], read[2]);
    // An axis of zero length has no direction to turn about, so it gives the default quaternion,
    // as do missing numbers.
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
        return Quaternion();
    return Quaternion(axis, read[3]);
}

void ParseWord(const char* argument, char* word, int size) {
    firstword(skipspace(const_cast<char*>(argument)), word, size);
}

// Returns false without touching the outputs when no number leads the argument. Otherwise raw is
// set when further text follows the number on the line. entryBytes must not be 0, as it divides
// the bytes left.
bool ParseListCount(const char* argument, int entryBytes, int* count, bool* raw) {
    const char* at = skipspace(const_cast<char*>(argument));
    char* end = nullptr;
    long n = std::strtol(at, &end, 10);
    if (end == at)
        return false;
    at = skipspace(end);
    *raw = !IsWordEnd(*at);
    if (n < 0)
        n = 0;
    long left = CurrentStreamBytesLeft();
    if (left < 0)
        left = kUnknownStreamEntries;
    // Keeps a count larger than the stream could hold from driving a huge allocation: 1000000 with
    // 600 bytes left and entryBytes 1 becomes 600.
    if (n > left / entryBytes)
        n = left / entryBytes;
    *count = static_cast<int>(n);
    return true;
}

void ParseFloatList(char* argument, List<float>& list) {
    ParsePlainList(
        argument, list, 4, [](char* line, float& v) { ParseFloat(line, v); },
        [](const unsigned char* at, float& v) { v = FloatAt(at); });
}

void ParseIntList(char* argument, List<int>& list) {
    ParsePlainList(
        argument, list, 4, [](char* line, int& v) { ParseInt(line, v); },
        [](const unsigned char* at, int& v) { v = static_cast<int>(LittleEndian32(at)); });
}

void ParseUIntList(char* argument, List<uint32_t>& list) {
    ParsePlainList(
        argument, list, 4,
        [](char* line, uint32_t& v) {
            // Seeded with the old value, which ParseInt keeps when it can read nothing. A text
            // entry of -1 becomes 4294967295.
            int read = static_cast<int>(v);
            ParseInt(line, read);
            v = static_cast<uint32_t>(read);
        },
        [](const unsigned char* at, uint32_t& v) { v = LittleEndian32(at); });
}

void ParseVectorList(char* argument, List<Vector>& list) {
    ParsePlainList(
        argument, list, 12, [](char* line, Vector& v) { ParseVector(line, v); },
        [](const unsigned char* at, Vector& v) {
            v = Vector(FloatAt(at), FloatAt(at + 4), FloatAt(at + 8));
        });
}

// The two forms differ in meaning: a text line holds an axis and an angle to be converted, while a
// raw entry's four floats go straight into the quaternion.
void ParseOrientationList(char* argument, List<Quaternion>& list) {
    ParsePlainList(
        argument, list, 16, [](char* line, Quaternion& q) { q = ParseOrientation(line); },
        [](const unsigned char* at, Quaternion& q) {
            q = Quaternion(FloatAt(at), FloatAt(at + 4), FloatAt(at + 8), FloatAt(at + 12));
        });
}

void ParseWordList(char* argument, List<char*>& list, int size) {
    // Remembers where the new entries begin, so that filling the gaps afterwards leaves earlier
    // entries alone. Each word is its own array of size bytes, to be freed by whoever holds the
    // list.
    const int first = list.count;
    ParseLineList(argument, list, [size](char* line, char*& word) {
        word = new char[static_cast<size_t>(size)];
        ParseWord(line, word, size);
    });
    // Entries the stream ended before still hold a (empty) word.
    for (int i = first; i < list.count; ++i)
        if (list[i] == nullptr) {
            list[i] = new char[static_cast<size_t>(size)];
            list[i][0] = '\0';
        }
}

// Reads a list of lists: each array starts with a line holding its length, followed by one index
// per line. Without an outer count the arrays run until "endlist" or the end of the stream. The
// caller takes over the arrays.
void ParseIndexArrays(char* argument, List<uint32_t*>& arrays, List<uint32_t>& counts) {
    int count = 0;
    bool raw = false;
    const bool counted = ParseListCount(argument, 1, &count, &raw);
    for (int i = 0; !counted || i < count; ++i) {
        char* line = NextTrimmedLine();
        if (line == nullptr || (!counted && std::strncmp(line, "endlist", 7) == 0))
            break;
        int k = 0;
        bool unused = false;
        if (!ParseListCount(line, 1, &k, &unused))
            k = 0;
        // Zeroed, with one element to spare, so an empty array still has storage and indices the
        // stream ended before read as 0. The stored count stays k even then.
        uint32_t* indices = new uint32_t[static_cast<size_t>(k) + 1]();
        for (int j = 0; j < k; ++j) {
            char* entry = NextTrimmedLine();
            if (entry == nullptr)
                break;
            int value = 0;
            ParseInt(entry, value);
            indices[j] = static_cast<uint32_t>(value);
        }
        arrays.Add(indices);
        counts.Add(static_cast<uint32_t>(k));
    }
}

// No current stream counts as 0 bytes left, which makes ParseListCount reduce any count to 0.
long CurrentStreamBytesLeft() {
    OpenResource* stream = GetResource(nullptr);
    if (stream == nullptr)
        return 0;
    if (stream->m_pFile != nullptr)
        return OzmFileBytesLeft(stream->m_pFile);
    return stream->m_nRemaining > 0 ? stream->m_nRemaining : 0;
}

char* NextTrimmedLine() {
    char* line = OzmResGetNextLine();
    return line != nullptr ? skipspace(line) : nullptr;
}

// Appends the time and then the values to the node's data list, and a controller that points at
// both. Counts of 1 and 3 are stored as they are and 4 is converted from axis and angle. Any other
// count stores only the time, with 0 columns.
void AddGenericControllerSingle(MdlNode* node, uint32_t code, const float* values, int count) {
    // Key time and value indices are 16-bit.
    if (node == nullptr || node->m_pControllerData.count + 1 + 4 > 0xFFFF)
        return;
    float key[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t columns = 0;
    int stored = 0;
    if (count == 1 || count == 3) {
        columns = static_cast<uint8_t>(count);
        stored = count;
        for (int i = 0; i < count; ++i)
            key[i] = values[i];
    } else if (count == 4) {
        const Quaternion q = ParseOrientationValues(values);
        key[0] = q.x;
        key[1] = q.y;
        key[2] = q.z;
        key[3] = q.w;
        columns = NewController::kQuaternion;
        stored = 4;
    }
    NewController controller{};
    controller.m_nType = GetOffset64(code, node->m_nTypeFlags);
    controller.m_nBase = -1;
    controller.m_nKeys = 1;
    controller.m_nColumns = columns;
    List<uint32_t>& data = node->m_pControllerData;
    // Both indices are taken just before their data is added: with 10 entries present, the time
    // sits at 10 and the values start at 11.
    controller.m_nTimeIndex = static_cast<uint16_t>(data.count);
    data.Add(0);  // time 0
    controller.m_nDataIndex = static_cast<uint16_t>(data.count);
    for (int i = 0; i < stored; ++i) {
        uint32_t bits;
        // The data list holds 32-bit words, so each float goes in as its bit pattern.
        std::memcpy(&bits, &key[i], sizeof bits);
        data.Add(bits);
    }
    node->m_pControllers.Add(controller);
}

void ParseControllerValue(MdlNode* node, uint32_t code, const char* argument) {
    // Room for a fifth number lets a line with too many be counted as 5 rather than pass for an
    // orientation of four.
    float values[5];
    const int n = ParseNumbers(argument, values, 5);
    AddGenericControllerSingle(node, code, values, n);
}

Quaternion ParseOrientationValues(const float* values) {
    const Vector axis(values[0], values[1], values[2]);
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
        return Quaternion();
    return Quaternion(axis, values[3]);
}

// Compares names ignoring case and returns the first match, parents before children.
MdlNode* FindMdlNode(MdlNode* node, const char* name) {
    if (node == nullptr || name == nullptr)
        return nullptr;
    // Iterative, so that a deep tree cannot exhaust the stack.
    List<MdlNode*> pending;
    pending.Add(node);
    while (pending.count > 0) {
        MdlNode* next = pending[--pending.count];
        if (strcasecmp(next->TranslateNodeName(), name) == 0)
            return next;
        // Pushed last to first so that the first child comes off next, and its whole subtree is
        // searched before its siblings.
        for (int i = next->m_pChildren.count - 1; i >= 0; --i)
            pending.Add(next->m_pChildren[i]);
    }
    return nullptr;
}
