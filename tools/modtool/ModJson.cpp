/*
 * Keeps JSON as a tree of values, reads such a tree from text and writes it back. ParseJson gives
 * the text to a JsonReader, which passes over it with a single cursor: Value looks at the next
 * byte and picks the function for that kind, and Members and Items call Value again one level
 * deeper. A 0 from one of them goes straight up to Read, which hands out the message that Fail
 * kept. In the other direction WriteIndented tries a value on one line through WriteInline and
 * breaks it up when it does not fit. Numbers stay text in the tree; ToInt64 and ToUInt64 convert
 * them on request.
 */
#include "ModJson.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace modtool {

// The text is not checked here and WriteInline prints it unchanged, so the caller must pass
// something that is a number in JSON.
JsonValue JsonValue::Number(const std::string& text) {
    JsonValue v;
    v.m_eKind = kNumber;
    v.m_sText = text;
    return v;
}

JsonValue JsonValue::Integer(int64_t value) {
    // The longest result, -9223372036854775808, takes 20 characters and the terminator, well
    // within 32.
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return Number(text);
}

JsonValue JsonValue::Unsigned(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    return Number(text);
}

JsonValue JsonValue::String(const std::string& bytes) {
    JsonValue v;
    v.m_eKind = kString;
    v.m_sText = bytes;
    return v;
}

JsonValue JsonValue::Array() {
    JsonValue v;
    v.m_eKind = kArray;
    return v;
}

JsonValue JsonValue::Object() {
    JsonValue v;
    v.m_eKind = kObject;
    return v;
}

const JsonValue* JsonValue::Find(const char* name) const {
    if (m_eKind != kObject) {
        return nullptr;
    }
    // A linear search in stored order, so when a name occurs twice the earlier member wins.
    for (const auto& member : m_aMembers) {
        if (member.first == name) {
            return &member.second;
        }
    }
    return nullptr;
}

// The reference points into the vector: another Add to the same value may move the items and leave
// it dangling. The kind is not checked, and the writer looks at items only in an array.
JsonValue& JsonValue::Add(JsonValue item) {
    m_aItems.push_back(std::move(item));
    return m_aItems.back();
}

JsonValue& JsonValue::Add(const std::string& name, JsonValue value) {
    m_aMembers.emplace_back(name, std::move(value));
    return m_aMembers.back().second;
}

namespace {

// Digits only, with an optional minus sign: a whole number as JSON writes one.
bool IsWhole(const std::string& text) {
    // Starts after the sign, so both "" and "-" have nothing left at the next test and are
    // refused. Leading zeros pass here; the reader is what keeps them out of parsed text.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

// Works on the written form, not the value: "1e3" and "5.0" are refused although they are whole.
// On a 0 return *out is left as it was.
int JsonValue::ToInt64(int64_t minimum, int64_t maximum, int64_t* out) const {
    if (m_eKind != kNumber || !IsWhole(m_sText)) {
        return 0;
    }
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise refuse a good number. 9223372036854775808 sets it and is refused even when
    // maximum is the largest int64.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(m_sText.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value < minimum || value > maximum) {
        return 0;
    }
    *out = value;
    return 1;
}

int JsonValue::ToUInt64(uint64_t maximum, uint64_t* out) const {
    // The minus sign must be refused before strtoull, which accepts it and wraps: "-1" would come
    // back as 18446744073709551615. IsWhole comes first and guarantees that there is a character
    // at index 0.
    if (m_eKind != kNumber || !IsWhole(m_sText) || m_sText[0] == '-') {
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(m_sText.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value > maximum) {
        return 0;
    }
    *out = value;
    return 1;
}

namespace {

// Recursive descent over a text held by reference, which must outlive the reader. One reader
// serves one Read, since the cursor and the error are never reset.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_sText(text) {}

    int Read(JsonValue* out, std::string* error) {
        SkipSpace();
        // When this fails, *out may already hold the part of the tree read so far; callers should
        // use it only after a 1.
        if (!Value(out, 0)) {
            *error = m_sError;
            return 0;
        }
        SkipSpace();
        // One value must fill the text: in "1 2" the cursor stops at the 2 and the text is
        // refused.
        if (m_nAt != m_sText.size()) {
            Fail("text follows the end of the value");
            *error = m_sError;
            return 0;
        }
        return 1;
    }

private:
    int Fail(const char* what) {
        // Only the first failure is recorded. The place comes from the cursor at the moment of the
        // call, so a function that wants to point at an earlier byte moves m_nAt back before it
        // calls Fail.
        if (m_sError.empty()) {
            char place[64];
            std::snprintf(place, sizeof(place), "line %d, column %d: ", m_nLine,
                          static_cast<int>(m_nAt - m_nLineStart) + 1);
            m_sError = std::string(place) + what;
        }
        return 0;
    }

    bool AtEnd() const { return m_nAt >= m_sText.size(); }
    // Gives 0 at the end of the text, which matches no token, so callers can test for a character
    // without a bounds check. A zero byte in the text looks the same; AtEnd tells the two apart.
    char Peek() const { return AtEnd() ? 0 : m_sText[m_nAt]; }

    void SkipSpace() {
        while (!AtEnd()) {
            const char c = m_sText[m_nAt];
            // The one place where lines are counted. That is enough because String refuses raw
            // control characters, so a line break cannot go by inside a token.
            if (c == '\n') {
                ++m_nLine;
                m_nLineStart = m_nAt + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++m_nAt;
        }
    }

    int Literal(const char* word) {
        const size_t n = std::strlen(word);
        // compare stops at the end of the text, so a cut-off "tru" simply differs. What follows
        // the word is left to the caller: in "truex" the x is refused as the next thing read.
        if (m_sText.compare(m_nAt, n, word) != 0) {
            return Fail("expected a value (a number, a text in quotes, true, false, null, [ or {)");
        }
        m_nAt += n;
        return 1;
    }

    int Value(JsonValue* out, int depth) {
        // The outermost value has depth 0 and each container adds one. The check keeps hostile or
        // broken nesting from exhausting the stack.
        if (depth > kJsonMaxDepth) {
            return Fail("nested too deeply");
        }
        out->SetPlace(m_nLine, static_cast<int>(m_nAt - m_nLineStart) + 1);
        // The assignments below replace *out whole, its place included, so line and column are
        // kept here and set again at the end. For a container they name its opening bracket, not
        // its last element.
        const int line = out->GetLine();
        const int column = out->GetColumn();
        const char c = Peek();
        int ok = 0;
        if (c == '{') {
            *out = JsonValue::Object();
            ok = Members(out, depth);
        } else if (c == '[') {
            *out = JsonValue::Array();
            ok = Items(out, depth);
        } else if (c == '"') {
            std::string bytes;
            ok = String(&bytes);
            *out = JsonValue::String(bytes);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::string text;
            ok = Number(&text);
            *out = JsonValue::Number(text);
        } else if (c == 't') {
            // true and false enter the tree as the numbers 1 and 0, so ToInt64 takes them and
            // writing the tree back gives 1 or 0.
            ok = Literal("true");
            *out = JsonValue::Number("1");
        } else if (c == 'f') {
            ok = Literal("false");
            *out = JsonValue::Number("0");
        } else if (c == 'n') {
            ok = Literal("null");
            *out = JsonValue();
        } else {
            ok = Fail(AtEnd() ? "the text ends where a value was due"
                              : "expected a value (a number, a text in quotes, true, false, null, [ or {)");
        }
        out->SetPlace(line, column);
        return ok;
    }

    // Entered with the cursor on the opening brace and left, on success, just past the closing
    // one. Items does the same with brackets.
    int Members(JsonValue* out, int depth) {
        ++m_nAt;
        SkipSpace();
        // An empty object is accepted only here. After a comma the loop insists on a name, so
        // {"a": 1,} is refused.
        if (Peek() == '}') {
            ++m_nAt;
            return 1;
        }
        for (;;) {
            SkipSpace();
            if (Peek() != '"') {
                return Fail("expected a member name in quotes");
            }
            std::string name;
            if (!String(&name)) {
                return 0;
            }
            SkipSpace();
            if (Peek() != ':') {
                return Fail("expected ':' after the member name");
            }
            ++m_nAt;
            SkipSpace();
            JsonValue value;
            if (!Value(&value, depth + 1)) {
                return 0;
            }
            // Repeated names are not refused: both members are stored and written again, while
            // Find sees the first.
            out->Add(name, std::move(value));
            SkipSpace();
            if (Peek() == ',') {
                ++m_nAt;
                continue;
            }
            if (Peek() == '}') {
                ++m_nAt;
                return 1;
            }
            return Fail("expected ',' or '}' after the member");
        }
    }

    int Items(JsonValue* out, int depth) {
        ++m_nAt;
        SkipSpace();
        if (Peek() == ']') {
            ++m_nAt;
            return 1;
        }
        for (;;) {
            SkipSpace();
            JsonValue value;
            // After a comma a value is due, so in [1,] Value meets the bracket and refuses it.
            if (!Value(&value, depth + 1)) {
                return 0;
            }
            out->Add(std::move(value));
            SkipSpace();
            if (Peek() == ',') {
                ++m_nAt;
                continue;
            }
            if (Peek() == ']') {
                ++m_nAt;
                return 1;
            }
            return Fail("expected ',' or ']' after the element");
        }
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    int Escape(std::string* out) {
        const char c = Peek();
        // The cursor moves past the escape character first; the default case steps back so that
        // the reported column is that of the unknown character.
        ++m_nAt;
        switch (c) {
            case '"':
                out->push_back('"');
                return 1;
            case '\\':
                out->push_back('\\');
                return 1;
            case '/':
                out->push_back('/');
                return 1;
            case 'b':
                out->push_back('\b');
                return 1;
            case 'f':
                out->push_back('\f');
                return 1;
            case 'n':
                out->push_back('\n');
                return 1;
            case 'r':
                out->push_back('\r');
                return 1;
            case 't':
                out->push_back('\t');
                return 1;
            case 'u':
                break;
            default:
                --m_nAt;
                return Fail("unknown escape after '\\'");
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            // At the end of the text Peek gives 0, which is no digit, so a cut-off escape stops
            // here.
            const int digit = HexDigit(Peek());
            if (digit < 0) {
                return Fail("expected four hexadecimal digits after \\u");
            }
            value = value * 16 + digit;
            ++m_nAt;
        }
        if (value > 0xFF) {
            // Back over four digits, the u and the backslash, so that the error points at the
            // start of the escape.
            m_nAt -= 6;
            return Fail("\\u escapes stand for single bytes, \\u0000 to \\u00ff");
        }
        out->push_back(static_cast<char>(value));
        return 1;
    }

    int String(std::string* out) {
        ++m_nAt;
        for (;;) {
            if (AtEnd()) {
                return Fail("the text ends inside a string");
            }
            // Compared as unsigned: where char is signed, a byte such as 0xE9 would be negative
            // and be taken for a control character below.
            const unsigned char c = static_cast<unsigned char>(m_sText[m_nAt]);
            if (c == '"') {
                ++m_nAt;
                return 1;
            }
            if (c < 0x20) {
                return Fail("a control character inside a string (write it as \\u00XX)");
            }
            ++m_nAt;
            if (c == '\\') {
                if (!Escape(out)) {
                    return 0;
                }
            } else {
                out->push_back(static_cast<char>(c));
            }
        }
    }

    int Digits(std::string* out) {
        const size_t start = m_nAt;
        while (Peek() >= '0' && Peek() <= '9') {
            out->push_back(Peek());
            ++m_nAt;
        }
        // At least one digit is needed, which refuses "-", "1." and "1e".
        return m_nAt > start ? 1 : Fail("expected a digit");
    }

    int Number(std::string* out) {
        if (Peek() == '-') {
            out->push_back('-');
            ++m_nAt;
        }
        // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
        // refuses the 1 as unexpected text.
        if (Peek() == '0') {
            out->push_back('0');
            ++m_nAt;
        } else if (!Digits(out)) {
            return 0;
        }
        if (Peek() == '.') {
            out->push_back('.');
            ++m_nAt;
            if (!Digits(out)) {
                return 0;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            // An upper case E is stored as e, so 1E5 is kept, and later written, as 1e5.
            out->push_back('e');
            ++m_nAt;
            if (Peek() == '+' || Peek() == '-') {
                out->push_back(Peek());
                ++m_nAt;
            }
            if (!Digits(out)) {
                return 0;
            }
        }
        return 1;
    }

    const std::string& m_sText;
    size_t m_nAt = 0;
    int m_nLine = 1;
    // Index of the first byte of the current line. Columns are m_nAt minus this plus 1, counted in
    // bytes, so a tab counts as one and a multi-byte character as several.
    size_t m_nLineStart = 0;
    std::string m_sError;
};

// Compared with the indent plus the value's own text; a member name before it and a comma after it
// are not counted.
constexpr size_t kJsonLineWidth = 110;

// Plain values, and arrays of them, may share a line.
bool IsFlat(const JsonValue& v) {
    switch (v.GetKind()) {
        case JsonValue::kArray:
            for (const JsonValue& item : v.GetItems()) {
                if (item.GetKind() == JsonValue::kArray || item.GetKind() == JsonValue::kObject) {
                    return false;
                }
            }
            return true;
        case JsonValue::kObject:
            // An object may hold arrays of plain values and still be flat, but no object inside
            // it. So {"a": [1, 2]} is flat, while [[1, 2]] is not.
            for (const auto& member : v.GetMembers()) {
                const JsonValue::Kind kind = member.second.GetKind();
                if (kind == JsonValue::kObject || (kind == JsonValue::kArray && !IsFlat(member.second))) {
                    return false;
                }
            }
            return true;
        default:
            return true;
    }
}

void WriteInline(const JsonValue& v, std::string& out) {
    switch (v.GetKind()) {
        case JsonValue::kNull:
            out += "null";
            return;
        case JsonValue::kBool:
        case JsonValue::kNumber:
            out += v.GetText();
            return;
        case JsonValue::kString:
            out += QuoteJson(v.GetText());
            return;
        case JsonValue::kArray: {
            out += '[';
            const char* comma = "";
            for (const JsonValue& item : v.GetItems()) {
                out += comma;
                WriteInline(item, out);
                comma = ", ";
            }
            out += ']';
            return;
        }
        case JsonValue::kObject: {
            out += '{';
            const char* comma = "";
            for (const auto& member : v.GetMembers()) {
                out += comma;
                out += QuoteJson(member.first);
                out += ": ";
                WriteInline(member.second, out);
                comma = ", ";
            }
            out += '}';
            return;
        }
    }
}

void WriteIndented(const JsonValue& v, size_t indent, std::string& out) {
    const bool container = v.GetKind() == JsonValue::kArray || v.GetKind() == JsonValue::kObject;
    // The flat test comes first so that a deep tree is not built as one long line at each level
    // only to be thrown away.
    if (!container || IsFlat(v)) {
        std::string line;
        WriteInline(v, line);
        // Plain values are written here whatever their length, since there is nowhere to break
        // them.
        if (!container || indent + line.size() <= kJsonLineWidth) {
            out += line;
            return;
        }
    }
    const std::string inner(indent + 2, ' ');
    if (v.GetKind() == JsonValue::kArray) {
        // Reached when even two characters pass the width: at indent 110 an empty array needs 112,
        // and without this test it would be split over two lines.
        if (v.GetItems().empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < v.GetItems().size(); ++i) {
            out += inner;
            WriteIndented(v.GetItems()[i], indent + 2, out);
            // The comma goes after each element but the last, as the reader refuses a trailing
            // one.
            out += i + 1 < v.GetItems().size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "]";
        return;
    }
    if (v.GetMembers().empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    for (size_t i = 0; i < v.GetMembers().size(); ++i) {
        out += inner + QuoteJson(v.GetMembers()[i].first) + ": ";
        WriteIndented(v.GetMembers()[i].second, indent + 2, out);
        out += i + 1 < v.GetMembers().size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "}";
}

}  // namespace

int ParseJson(const std::string& text, JsonValue* out, std::string* error) {
    JsonReader reader(text);
    return reader.Read(out, error);
}

std::string WriteJson(const JsonValue& value) {
    std::string out;
    WriteIndented(value, 0, out);
    out += '\n';
    return out;
}

std::string QuoteJson(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        // Unsigned for the range tests and for %04x: a negative char would be widened to an int
        // and print as eight digits instead of two after the zeros.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace modtool
