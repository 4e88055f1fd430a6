/*
 * Turns a compiled script back into source that JcsAssembler.cpp assembles to the same bytes.
 * Disassemble deals with the header, then walks the code once with Decode to find where
 * instructions start and which of them are jump or resume targets, and a second time to print
 * them. Bytes that form no known instruction are printed as .bytes, and a target that does not
 * land on an instruction stays a raw offset, so damaged input still comes back unchanged.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "JcsAssembler.h"
#include "JcsOpcodes.h"

namespace jcsasm {

namespace {

// The bytes are widened to unsigned before shifting, because a first byte of 80 hex or more would
// overflow a signed int.
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

int16_t Get16(const uint8_t* p) {
    return static_cast<int16_t>((p[0] << 8) | p[1]);
}

// Produces a string that ParseString reads back byte for byte. Control characters and bytes from
// 7F hex up become two-digit \x escapes; a raw newline would break the line-based source.
std::string Quote(const uint8_t* data, size_t size) {
    std::string out = "\"";
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

// One decoded instruction; length 0 when the bytes at its position do not
// form a whole instruction of a known form.
struct Decoded {
    size_t length = 0;
    int opcode = 0;
    int type = 0;
};

// Finds the length from the instruction's kind, opcode and type bytes included, and has to match
// what Assembler::Instruction emits. It reads no byte at or beyond size.
Decoded Decode(const uint8_t* code, size_t size, size_t pos) {
    Decoded d;
    if (pos + 2 > size) {
        return d;
    }
    d.opcode = code[pos];
    d.type = code[pos + 1];
    const OpcodeInfo& info = GetOpcodeInfo(d.opcode);
    size_t length = 0;
    switch (info.kind) {
        case kNone: case kStateAll: length = 2; break;
        case kOffsetSize: case kDestruct: length = 8; break;
        case kCommand: length = 5; break;
        case kEquality: length = d.type == 0x24 ? 4 : 2; break;
        case kOffset: case kJump: length = 6; break;
        case kState: length = 10; break;
        case kConstant:
            if (d.type == 5) {
                // The length field must itself lie within the code before it is read. For the text
                // "abc" the instruction is 4 + 3 = 7 bytes long.
                if (pos + 4 > size || Get16(code + pos + 2) < 0) {
                    return Decoded();
                }
                length = 4 + static_cast<size_t>(Get16(code + pos + 2));
            } else {
                length = 6;
            }
            break;
    }
    // An empty name marks an opcode without an instruction. A known one whose operands run past
    // the end of the code is also given up as raw bytes.
    if (info.name[0] == 0 || pos + length > size) {
        return Decoded();
    }
    d.length = length;
    return d;
}

std::string Label(size_t pos) {
    return "L" + std::to_string(pos);
}

// Nine significant digits are enough to bring back a finite float, and the conversion is checked
// bit by bit. Infinities, NaNs and a failed check fall back to the raw bits in hex, which the
// assembler stores as they are.
std::string FloatText(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", value);
        const float back = std::strtof(text, nullptr);
        uint32_t backBits;
        std::memcpy(&backBits, &back, sizeof backBits);
        if (backBits == bits) {
            return text;
        }
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", bits);
    return hex;
}

}  // namespace

std::string Disassemble(const uint8_t* data, size_t size) {
    std::string out = "; disassembled by jcsdis\n";
    // Too short for a full header: the whole input goes into .header with no code after it. Empty
    // input gives an empty .header, which assembles to nothing again.
    if (size < kHeaderSize) {
        return out + ".header " + Quote(data, size) + "\n";
    }
    const uint8_t* code = data + kHeaderSize;
    const size_t codeSize = size - kHeaderSize;
    const uint32_t total = static_cast<uint32_t>(size);
    // The header the assembler would write for a file of this size. If the data differs in the
    // text or the length field, its own 13 bytes are kept through .header.
    const uint8_t standard[kHeaderSize] = {'J', 'C', 'S', ' ', 'V', '1', '.', '0', 'B',
                                           uint8_t(total >> 24), uint8_t(total >> 16), uint8_t(total >> 8),
                                           uint8_t(total)};
    if (std::memcmp(data, standard, kHeaderSize) != 0) {
        out += ".header " + Quote(data, kHeaderSize) + "\n";
    }
    // First pass: instruction starts and the targets that land on them.
    std::set<size_t> starts;
    std::vector<std::pair<size_t, Decoded>> decoded;
    for (size_t pos = 0; pos < codeSize;) {
        Decoded d = Decode(code, codeSize, pos);
        decoded.push_back({pos, d});
        if (d.length > 0) {
            starts.insert(pos);
        }
        // Undecodable bytes are stepped over two at a time, or one at the end of the code. The
        // .bytes branch below prints the same number, so no byte is lost or repeated.
        pos += d.length > 0 ? d.length : (pos + 2 <= codeSize ? 2 : 1);
    }
    std::set<size_t> labels;
    auto targetOf = [&](size_t pos, long long offset) -> long long { return static_cast<long long>(pos) + offset; };
    for (const auto& [pos, d] : decoded) {
        if (d.length == 0) {
            continue;
        }
        const OperandKind kind = GetOpcodeInfo(d.opcode).kind;
        long long target = -1;
        if (kind == kJump) {
            target = targetOf(pos, Get32(code + pos + 2));
        } else if (kind == kStateAll || kind == kState) {
            target = targetOf(pos, d.type);
        }
        // A target inside an instruction, among raw bytes or at the very end of the code gets no
        // label, because no label line would be printed there. A jump at 10 with offset 8 gets L18
        // if an instruction starts at 18.
        if (target >= 0 && starts.count(static_cast<size_t>(target)) != 0) {
            labels.insert(static_cast<size_t>(target));
        }
    }
    auto targetText = [&](size_t pos, long long offset) {
        const long long target = targetOf(pos, offset);
        if (target >= 0 && labels.count(static_cast<size_t>(target)) != 0) {
            return Label(static_cast<size_t>(target));
        }
        // Without a label the offset is printed as stored, and the assembler's Target takes such a
        // number unchanged.
        return std::to_string(offset);
    };
    for (const auto& [pos, d] : decoded) {
        if (labels.count(pos) != 0) {
            out += Label(pos) + ":\n";
        }
        if (d.length == 0) {
            out += "  .bytes";
            const size_t n = pos + 2 <= codeSize ? 2 : 1;
            for (size_t i = 0; i < n; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", code[pos + i]);
                out += hex;
            }
            out += "\n";
            continue;
        }
        const OpcodeInfo& info = GetOpcodeInfo(d.opcode);
        const uint8_t* operands = code + pos + 2;
        std::string line = std::string("  ") + info.name;
        // STATE and STATEALL use the type byte as their resume distance, and the assembler refuses
        // a suffix on them. Elsewhere the suffix is left out when it equals the default, except
        // for opcode 4, which has it spelled out. A type without a name is written as # and its
        // number.
        if ((info.kind != kStateAll && info.kind != kState) && (d.type != info.defaultType || d.opcode == 4)) {
            const std::string suffix = TypeSuffixName(d.type);
            line += "." + (suffix.empty() ? "#" + std::to_string(d.type) : suffix);
        }
        switch (info.kind) {
            case kNone:
                break;
            case kStateAll:
                line += " " + targetText(pos, d.type);
                break;
            case kOffsetSize:
                line += " " + std::to_string(Get32(operands)) + " " + std::to_string(Get16(operands + 4));
                break;
            case kCommand:
                // The id is printed unsigned because the assembler accepts 0 to 65535 here and
                // would refuse a negative number. The other 16-bit operands may be signed.
                line += " " + std::to_string(static_cast<uint16_t>(Get16(operands))) + " " +
                        std::to_string(operands[2]);
                break;
            case kEquality:
                if (d.type == 0x24) {
                    line += " " + std::to_string(Get16(operands));
                }
                break;
            case kOffset:
                line += " " + std::to_string(Get32(operands));
                break;
            case kJump:
                line += " " + targetText(pos, Get32(operands));
                break;
            case kDestruct:
                line += " " + std::to_string(Get16(operands)) + " " + std::to_string(Get16(operands + 2)) + " " +
                        std::to_string(Get16(operands + 4));
                break;
            case kState:
                // The resume target lives in the type byte but is printed first, the order in
                // which the assembler expects the three operands.
                line += " " + targetText(pos, d.type) + " " + std::to_string(Get32(operands)) + " " +
                        std::to_string(Get32(operands + 4));
                break;
            case kConstant:
                if (d.type == 5) {
                    // The text starts after the two length bytes, and d.length minus the four
                    // leading bytes is its size.
                    line += " " + Quote(operands + 2, d.length - 4);
                } else if (d.type == 4) {
                    line += " " + FloatText(static_cast<uint32_t>(Get32(operands)));
                } else {
                    line += " " + std::to_string(Get32(operands));
                }
                break;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace jcsasm
