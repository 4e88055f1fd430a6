/*
 * Turns script source into the bytes of a compiled script, a header followed by big-endian code.
 * Assemble hands the text to Assembler::Run, which cuts it into lines and feeds them twice through
 * SplitWords and Statement; Statement takes off labels and passes the rest to Directive or
 * Instruction. Both passes append to m_code, whose size serves as the current position: the first
 * pass fills m_labels, the second lets Target turn names into relative offsets. This holds
 * together because a statement has the same length in both passes. Failures come back as false
 * with m_error set, and Run adds the line number.
 */
#include "JcsAssembler.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "JcsOpcodes.h"

namespace jcsasm {

namespace {

struct Line {
    int number = 0;
    std::string text;
};

// Appends the low 16 bits, high byte first. A negative value goes out in two's complement, so -2
// gives FF FE, the same bytes as 65534.
void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
    }
}

// Splits a line into words; a quoted string stays one word with its quotes.
bool SplitWords(const std::string& text, std::vector<std::string>* words, std::string* error) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A quoted string is consumed whole further down, so a semicolon inside one is text and
        // does not start a comment.
        if (c == ';') {
            break;
        }
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. A backslash at the very end of the line pushes j past the text,
                // which the test below reports as unterminated.
                j += text[j] == '\\' ? 2 : 1;
            }
            if (j >= text.size()) {
                *error = "unterminated string";
                return false;
            }
            words->push_back(text.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != ',' && text[j] != ';' &&
               text[j] != '\r') {
            ++j;
        }
        words->push_back(text.substr(i, j - i));
        i = j;
    }
    return true;
}

// Reads an optional sign, then decimal or 0x digits, and fails unless the whole text is used. The
// sign is applied last, so results range from -0xFFFFFFFF to 0xFFFFFFFF and narrower limits are
// left to the caller. A bare "0x" is too short for the prefix test, is read as decimal and fails
// at the x.
bool ParseInteger(const std::string& text, long long* out) {
    if (text.empty()) {
        return false;
    }
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') {
        i = 1;
    }
    int base = 10;
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) {
        return false;
    }
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = value * base + digit;
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic cannot wrap however long the text is.
        if (value > 0xFFFFFFFFull) {
            return false;
        }
    }
    *out = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    return true;
}

// The number is stored before the limits are checked, so *out may hold the rejected value after a
// failure. A range such as -32768 to 65535 admits both the signed and the unsigned spelling of a
// 16-bit field: -1 and 65535 give the same bytes.
bool ParseRange(const std::string& text, long long low, long long high, long long* out, std::string* error) {
    if (!ParseInteger(text, out) || *out < low || *out > high) {
        *error = "bad number '" + text + "'";
        return false;
    }
    return true;
}

bool ParseString(const std::string& word, std::string* out, std::string* error) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
        *error = "expected a quoted string";
        return false;
    }
    out->clear();
    // The bound leaves out the closing quote. An escape moves i forward inside the body, so the
    // same bound is tested again after the backslash.
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        char c = word[i];
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        ++i;
        if (i + 1 >= word.size()) {
            *error = "bad escape";
            return false;
        }
        switch (word[i]) {
            case 'n': out->push_back('\n'); break;
            case 't': out->push_back('\t'); break;
            case '\\': out->push_back('\\'); break;
            case '"': out->push_back('"'); break;
            case 'x': {
                long long v = 0;
                // The escape takes exactly two digits: \x414 is the byte 41 hex followed by the
                // character 4. With one digit before the closing quote, the quote falls into the
                // substring and ParseInteger refuses it.
                if (i + 2 >= word.size() || !ParseInteger("0x" + word.substr(i + 1, 2), &v)) {
                    *error = "bad \\x escape";
                    return false;
                }
                out->push_back(static_cast<char>(v));
                i += 2;
                break;
            }
            default:
                *error = "bad escape";
                return false;
        }
    }
    return true;
}

// Names hold no + or -, which lets Target cut "loop+4" at the sign, and do not start with a digit,
// so a name cannot be mistaken for a raw offset.
bool IsLabelName(const std::string& text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

// State of a single assembly. Run resets the code and directive settings for each pass but not
// m_labels, so an instance is good for one source.
class Assembler {
public:
    bool Run(const std::string& source, std::vector<uint8_t>* out, std::string* error);

private:
    // Emits one line; with m_final false only sizes and labels count.
    bool Statement(const std::vector<std::string>& words);
    bool Instruction(const std::string& mnemonic, const std::vector<std::string>& args);
    bool Directive(const std::vector<std::string>& words);
    // The relative offset of a target from the current instruction.
    bool Target(const std::string& text, long long* offset);
    bool Fail(const std::string& message) {
        m_error = message;
        return false;
    }

    bool m_final = false;
    // Code of the current pass without the header. Label positions and offsets are measured by its
    // size.
    std::vector<uint8_t> m_code;
    std::string m_header;
    bool m_customHeader = false;
    // Length set by .size, applied after both passes; -1 means the code keeps its own length.
    long long m_size = -1;
    std::map<std::string, long long> m_labels;
    std::string m_error;
};

// A number is taken as the offset itself, folded to signed 32 bits, so 0xFFFFFFFE means -2.
// Anything else must be a label with an optional adjustment. The caller must make sure m_code ends
// where the current instruction begins, since the result is relative to that point.
bool Assembler::Target(const std::string& text, long long* offset) {
    long long raw = 0;
    if (ParseInteger(text, &raw)) {
        if (raw < INT32_MIN || raw > UINT32_MAX) {
            return Fail("offset out of range");
        }
        *offset = static_cast<int32_t>(static_cast<uint32_t>(raw));
        return true;
    }
    std::string name = text;
    long long adjust = 0;
    const size_t sign = text.find_first_of("+-");
    if (sign != std::string::npos) {
        name = text.substr(0, sign);
        // The sign stays with the number: "loop-4" becomes the name loop and the adjustment -4.
        if (!ParseInteger(text.substr(sign), &adjust)) {
            return Fail("bad target '" + text + "'");
        }
    }
    if (!IsLabelName(name)) {
        return Fail("bad target '" + text + "'");
    }
    // Labels further down are not known yet in the first pass. Zero will do, because the field it
    // fills has a fixed width and later positions do not depend on it.
    if (!m_final) {
        *offset = 0;
        return true;
    }
    // With the label at 40 and the instruction at 28 the offset is 12; "label+2" gives 14.
    auto it = m_labels.find(name);
    if (it == m_labels.end()) {
        return Fail("unknown label '" + name + "'");
    }
    *offset = it->second + adjust - static_cast<long long>(m_code.size());
    return true;
}

// Checks the mnemonic, the suffix and the operand count before emitting, then appends the opcode
// byte, the type byte and the operands in the layout of the instruction's kind. The disassembler's
// Decode relies on the same lengths, so a change of layout has to be made in both.
bool Assembler::Instruction(const std::string& word, const std::vector<std::string>& args) {
    const size_t dot = word.find('.');
    const std::string name = word.substr(0, dot);
    const int opcode = FindOpcode(name);
    if (opcode < 0) {
        return Fail("unknown mnemonic '" + name + "'");
    }
    const OpcodeInfo& info = GetOpcodeInfo(opcode);
    int type = info.defaultType;
    if (dot != std::string::npos) {
        type = TypeFromSuffix(word.substr(dot + 1));
        if (type < 0) {
            return Fail("unknown type suffix '" + word.substr(dot + 1) + "'");
        }
        if (info.kind == kStateAll || info.kind == kState) {
            return Fail("the resume target is STATE's type byte");
        }
    }
    size_t expected = 0;
    switch (info.kind) {
        case kNone: case kStateAll: expected = info.kind == kStateAll ? 1 : 0; break;
        case kOffsetSize: case kCommand: expected = 2; break;
        case kConstant: case kOffset: case kJump: expected = 1; break;
        case kEquality: expected = type == 0x24 ? 1 : 0; break;
        case kDestruct: case kState: expected = 3; break;
    }
    if (args.size() != expected) {
        return Fail(name + " takes " + std::to_string(expected) + " operand(s)");
    }
    const size_t start = m_code.size();
    long long a = 0, b = 0, c = 0;
    if (info.kind == kStateAll || info.kind == kState) {
        if (!Target(args[0], &a)) {
            return false;
        }
        // The type byte is unsigned, so the resume point cannot lie behind the instruction.
        // STATEALL at 20 with its label at 30 gets type 10. The test waits for the final pass,
        // when label offsets are real.
        if (m_final && (a < 0 || a > 255)) {
            return Fail("resume target " + std::to_string(a) + " bytes away does not fit the type byte");
        }
        type = static_cast<int>(a);
    }
    m_code.push_back(static_cast<uint8_t>(opcode));
    m_code.push_back(static_cast<uint8_t>(type));
    std::string error;
    switch (info.kind) {
        case kNone: case kStateAll:
            return true;
        case kOffsetSize:
            if (!ParseRange(args[0], INT32_MIN, UINT32_MAX, &a, &error) || !ParseRange(args[1], -32768, 65535, &b, &error)) {
                return Fail(error);
            }
            Put32(m_code, static_cast<uint32_t>(a));
            Put16(m_code, static_cast<int>(b));
            return true;
        case kCommand:
            // The command is a number or the name of an engine command.
            if (FindCommand(args[0]) >= 0) {
                // A known command name wins; other text has to be a number that fits the unsigned
                // 16-bit id. The argument count then takes one byte, which makes the instruction
                // five bytes long.
                a = FindCommand(args[0]);
            } else if (!ParseRange(args[0], 0, 65535, &a, &error)) {
                return Fail(error);
            }
            if (!ParseRange(args[1], 0, 255, &b, &error)) {
                return Fail(error);
            }
            Put16(m_code, static_cast<int>(a));
            m_code.push_back(static_cast<uint8_t>(b));
            return true;
        case kEquality:
            if (type == 0x24) {
                if (!ParseRange(args[0], -32768, 65535, &a, &error)) {
                    return Fail(error);
                }
                Put16(m_code, static_cast<int>(a));
            }
            return true;
        case kOffset:
            if (!ParseRange(args[0], INT32_MIN, UINT32_MAX, &a, &error)) {
                return Fail(error);
            }
            Put32(m_code, static_cast<uint32_t>(a));
            return true;
        case kJump:
            // Target measures from the end of m_code, so the two bytes already emitted are taken
            // off first and put back afterwards. Left in place, they would make label offsets two
            // too small.
            m_code.resize(start);
            if (!Target(args[0], &a)) {
                return false;
            }
            m_code.push_back(static_cast<uint8_t>(opcode));
            m_code.push_back(static_cast<uint8_t>(type));
            Put32(m_code, static_cast<uint32_t>(a));
            return true;
        case kDestruct:
            for (const std::string& arg : args) {
                if (!ParseRange(arg, -32768, 65535, &c, &error)) {
                    return Fail(error);
                }
                Put16(m_code, static_cast<int>(c));
            }
            return true;
        case kState:
            if (!ParseRange(args[1], INT32_MIN, UINT32_MAX, &b, &error) ||
                !ParseRange(args[2], INT32_MIN, UINT32_MAX, &c, &error)) {
                return Fail(error);
            }
            Put32(m_code, static_cast<uint32_t>(b));
            Put32(m_code, static_cast<uint32_t>(c));
            return true;
        case kConstant:
            break;
    }
    // Constants are laid out by type: 5 is a string with a 16-bit length in front, 4 a float, and
    // the rest a plain 32-bit integer.
    if (type == 5) {
        std::string text;
        if (!ParseString(args[0], &text, &error)) {
            return Fail(error);
        }
        // The disassembler reads the length as a signed 16-bit number and rejects negative ones,
        // so 32767 is the longest string that survives a round trip.
        if (text.size() > 32767) {
            return Fail("string constant longer than 32767 bytes");
        }
        Put16(m_code, static_cast<int>(text.size()));
        m_code.insert(m_code.end(), text.begin(), text.end());
        return true;
    }
    const std::string& arg = args[0];
    // A 0x operand skips the float parser and is stored as the raw bit pattern below. That is how
    // FloatText spells infinities and NaNs, while "1.5" is converted here and stored as 3F C0 00
    // 00.
    if (type == 4 && !(arg.size() > 2 && (arg.compare(0, 2, "0x") == 0 || arg.compare(0, 2, "0X") == 0))) {
        char* end = nullptr;
        const float value = std::strtof(arg.c_str(), &end);
        if (end == arg.c_str() || *end != 0) {
            return Fail("bad float '" + arg + "'");
        }
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(m_code, bits);
        return true;
    }
    if (!ParseRange(arg, INT32_MIN, UINT32_MAX, &a, &error)) {
        return Fail(error);
    }
    Put32(m_code, static_cast<uint32_t>(a));
    return true;
}

// .bytes adds code at the current position, while .header and .size only record a setting that Run
// applies at the end. Those two may therefore stand anywhere in the source, and the last one of
// each counts.
bool Assembler::Directive(const std::vector<std::string>& words) {
    const std::string& name = words[0];
    std::string error;
    if (name == ".header") {
        if (words.size() != 2 || !ParseString(words[1], &m_header, &error)) {
            return Fail(error.empty() ? ".header takes one string" : error);
        }
        m_customHeader = true;
        return true;
    }
    if (name == ".bytes") {
        for (size_t i = 1; i < words.size(); ++i) {
            long long v = 0;
            // Bytes are hexadecimal without a prefix, so "10" is sixteen. The length test also
            // turns down padded forms such as "0ff".
            if (!ParseInteger("0x" + words[i], &v) || v > 255 || words[i].size() > 2) {
                return Fail("bad byte '" + words[i] + "'");
            }
            m_code.push_back(static_cast<uint8_t>(v));
        }
        return true;
    }
    if (name == ".size") {
        if (words.size() != 2 || !ParseRange(words[1], 0, 1 << 20, &m_size, &error)) {
            return Fail(".size takes one byte count");
        }
        return true;
    }
    return Fail("unknown directive '" + name + "'");
}

bool Assembler::Statement(const std::vector<std::string>& input) {
    std::vector<std::string> words = input;
    // Several labels may precede one instruction and all get its position. A lone colon is too
    // short to count as a label and ends up as an unknown mnemonic.
    while (!words.empty() && words[0].size() > 1 && words[0].back() == ':') {
        const std::string label = words[0].substr(0, words[0].size() - 1);
        if (!IsLabelName(label)) {
            return Fail("bad label '" + label + "'");
        }
        // Labels are recorded in the first pass only; doing it again in the second would report
        // each one as a duplicate.
        if (!m_final) {
            if (m_labels.count(label) != 0) {
                return Fail("label '" + label + "' defined twice");
            }
            m_labels[label] = static_cast<long long>(m_code.size());
        }
        words.erase(words.begin());
    }
    if (words.empty()) {
        return true;
    }
    if (words[0][0] == '.') {
        return Directive(words);
    }
    return Instruction(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
}

bool Assembler::Run(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    std::vector<Line> lines;
    size_t start = 0;
    // The bound includes source.size(), so an empty source yields one empty line and a trailing
    // newline an extra one; both assemble to nothing. Carriage returns are dropped later as
    // separators.
    for (int number = 1; start <= source.size(); ++number) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        lines.push_back({number, source.substr(start, end - start)});
        start = end + 1;
    }
    for (int pass = 0; pass < 2; ++pass) {
        m_final = pass == 1;
        m_code.clear();
        m_customHeader = false;
        m_size = -1;
        for (const Line& line : lines) {
            std::vector<std::string> words;
            std::string split;
            // A non-empty split means the line could not be cut into words. Statement is then
            // skipped, and the message comes from split instead of m_error.
            if (!SplitWords(line.text, &words, &split) || (split.empty() && !Statement(words))) {
                *error = "line " + std::to_string(line.number) + ": " + (split.empty() ? m_error : split);
                return false;
            }
        }
    }
    // Done before the header is written so that its length field counts the resized code: .size 2
    // gives a total of 15. Label positions are not affected by the cut.
    if (m_size >= 0) {
        m_code.resize(static_cast<size_t>(m_size), 0);
    }
    out->clear();
    if (m_customHeader) {
        out->assign(m_header.begin(), m_header.end());
    } else {
        const char* text = "JCS V1.0B";
        out->assign(text, text + 9);
        Put32(*out, static_cast<uint32_t>(kHeaderSize + m_code.size()));
    }
    out->insert(out->end(), m_code.begin(), m_code.end());
    return true;
}

}  // namespace

// On failure *out keeps its earlier contents, since Run touches it only after both passes succeed.
// A null error pointer is allowed.
bool Assemble(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    Assembler assembler;
    std::string ignored;
    return assembler.Run(source, out, error != nullptr ? error : &ignored);
}

// An empty result can also be a success, for a source with an empty .header and no code. The error
// text is left untouched on success, so pass in an empty string to tell the two apart.
std::string AssembleOrEmpty(const std::string& source, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Assemble(source, &bytes, error)) {
        return std::string();
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace jcsasm
