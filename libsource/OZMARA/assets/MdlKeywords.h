#pragma once
// Reading the model keyword syntax: the first word of a line is its
// keyword, the text right after the keyword its argument. Lists come in
// three forms: a count and that many lines; a count and a further word,
// then the entries as raw little-endian bytes; or no count, then lines up
// to one starting with "endlist". Counted lists pull their lines from the
// current resource stream and are capped by the bytes left in it, so that
// a count in the text can never size more than the text can fill.
#include <cstdint>
#include <cstring>

#include "List.h"
#include "Quaternion.h"
#include "Vector.h"

class MdlNode;
class MaxTree;

// Past spaces and tabs.
char* skipspace(char* text);
// The first word of text (up to a space, tab, CR, LF or the end) into word,
// cut to size - 1 characters.
void firstword(const char* text, char* word, int size);
// The argument of line when its first word is keyword (ignoring case), else
// null.
char* MdlKeyword(char* line, const char* keyword);

// Value forms; a value that does not read leaves the field.
void ParseFloat(const char* argument, float& value);
void ParseInt(const char* argument, int& value);
void ParseShort(const char* argument, uint16_t& value);
void ParseFlag(const char* argument, unsigned char& value);
// Three numbers; components not read stay as they were.
void ParseVector(const char* argument, Vector& value);
// Axis x, y, z and an angle in radians (missing numbers count as 0); a zero
// axis or angle gives the identity.
Quaternion ParseOrientation(const char* argument);
// The quaternion of an axis (values 0 to 2) and an angle (value 3); a zero
// axis gives the identity.
Quaternion ParseOrientationValues(const float* values);
// One word into a field of size bytes; empty when none.
void ParseWord(const char* argument, char* word, int size);
// Up to max numbers; how many were read.
int ParseNumbers(const char* argument, float* values, int max);

// Lists: the argument is the text after the list keyword. Entries are
// appended to the list.
void ParseFloatList(char* argument, List<float>& list);
void ParseIntList(char* argument, List<int>& list);
void ParseUIntList(char* argument, List<uint32_t>& list);
void ParseVectorList(char* argument, List<Vector>& list);
void ParseOrientationList(char* argument, List<Quaternion>& list);
// Words, each in a new block of size bytes (owned by the list's holder).
void ParseWordList(char* argument, List<char*>& list, int size);
// Reads a counted or "endlist" list of lines: read(line, entry) fills one
// entry. A count sizes the list even when the stream ends first (entries
// not reached stay value-initialised); it is capped by the bytes left in
// the stream, as every entry takes a line of at least one byte.
template <typename T, typename Read>
void ParseLineList(char* argument, List<T>& list, Read read);
// Index arrays: each entry is a count k and k lines of one index each.
void ParseIndexArrays(char* argument, List<uint32_t*>& arrays, List<uint32_t>& counts);

// The bytes left in the current stream; -1 when unknown or none is open.
long CurrentStreamBytesLeft();
// The next line of the current stream with leading spaces and tabs
// skipped, or null at its end.
char* NextTrimmedLine();

// One controller with one key at time 0: 1 value a float key, 3 a vector
// key, 4 an axis and angle turned into a quaternion key (x, y, z, w); any
// other count makes a controller that is never applied. The code is
// resolved for the node's kind. Nothing is added once the node's
// controller data could no longer be indexed.
void AddGenericControllerSingle(MdlNode* node, uint32_t code, const float* values, int count);
// Reads a controller value (1, 3 or 4 numbers) and adds its controller.
void ParseControllerValue(MdlNode* node, uint32_t code, const char* argument);

// Depth-first search of a subtree by name, ignoring case, the node itself
// first.
MdlNode* FindMdlNode(MdlNode* node, const char* name);
// Reads a node block from the current stream: the kind and name are in
// rest. The new node, attached to the tree and post-processed, or null when
// the block fails (a node without parent that is not the root).
MdlNode* ParseNode(char* rest, MaxTree* tree);
// The "parent" keyword: "NULL" makes the node the tree's root when the tree
// has none; otherwise the named node of the tree becomes its parent. The
// node is first taken from where it hung, so it is never owned twice, and
// it never hangs below itself.
void SetNodeParent(MdlNode* node, const char* name);

// The count of a list keyword's argument, capped by the bytes left (each
// entry taking at least entryBytes); false when there is none (an
// "endlist" list). raw is set when a further word follows the count.
bool ParseListCount(const char* argument, int entryBytes, int* count, bool* raw);

template <typename T, typename Read>
void ParseLineList(char* argument, List<T>& list, Read read) {
    int count = 0;
    bool raw = false;
    if (ParseListCount(argument, 1, &count, &raw)) {
        const int first = list.count;
        list.allocate(first + count);
        for (int i = 0; i < count; ++i)
            list.items[first + i] = T{};
        list.count = first + count;
        for (int i = 0; i < count; ++i) {
            char* line = NextTrimmedLine();
            if (line == nullptr)
                break;
            read(line, list.items[first + i]);
        }
        return;
    }
    for (char* line = NextTrimmedLine(); line != nullptr; line = NextTrimmedLine()) {
        if (std::strncmp(line, "endlist", 7) == 0)
            break;
        T entry{};
        read(line, entry);
        list.Add(entry);
    }
}
