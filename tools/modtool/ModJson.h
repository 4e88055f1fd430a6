#pragma once
// The JSON the modding tool writes and reads: a value tree, a reader that
// names the line and column of what it refuses, and a writer whose output
// depends on the tree alone (members in their stored order, one element a
// line unless an array or object holds only plain values and fits a line).
//
// Strings are byte strings: the writer gives the printable ASCII bytes as
// they are and every other byte as \u00XX; the reader takes \u0000 to
// \u00ff as those bytes and any byte of 0x80 or above as itself, so a text
// goes through a dump and a build unchanged in any encoding.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace modtool {

class JsonValue {
public:
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };

    JsonValue() = default;
    static JsonValue Number(const std::string& text);
    static JsonValue Integer(int64_t value);
    static JsonValue Unsigned(uint64_t value);
    static JsonValue String(const std::string& bytes);
    static JsonValue Array();
    static JsonValue Object();

    Kind GetKind() const { return m_eKind; }
    // The number as written, or the string's bytes.
    const std::string& GetText() const { return m_sText; }
    const std::vector<JsonValue>& GetItems() const { return m_aItems; }
    const std::vector<std::pair<std::string, JsonValue>>& GetMembers() const { return m_aMembers; }
    // The first member of that name; null when none or not an object.
    const JsonValue* Find(const char* name) const;
    // Where the reader found the value (1-based), 0 for built values.
    int GetLine() const { return m_nLine; }
    int GetColumn() const { return m_nColumn; }

    JsonValue& Add(JsonValue item);
    JsonValue& Add(const std::string& name, JsonValue value);

    // A number without fraction or exponent within the range; 0 otherwise.
    int ToInt64(int64_t minimum, int64_t maximum, int64_t* out) const;
    int ToUInt64(uint64_t maximum, uint64_t* out) const;

    void SetPlace(int line, int column) {
        m_nLine = line;
        m_nColumn = column;
    }

private:
    Kind m_eKind = kNull;
    std::string m_sText;
    std::vector<JsonValue> m_aItems;
    std::vector<std::pair<std::string, JsonValue>> m_aMembers;
    int m_nLine = 0;
    int m_nColumn = 0;
};

// Nesting deeper than this is refused: the reader recurses once a level.
constexpr int kJsonMaxDepth = 200;

// Parses the whole text (one value, white space around it). 0 with error
// set to "line L, column C: what was wrong" when it is not JSON.
int ParseJson(const std::string& text, JsonValue* out, std::string* error);
// The text of the value with a final line break.
std::string WriteJson(const JsonValue& value);
// A string's bytes quoted as the writer quotes them.
std::string QuoteJson(const std::string& bytes);

}  // namespace modtool
