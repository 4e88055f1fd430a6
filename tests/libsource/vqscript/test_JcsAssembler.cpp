#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JcsAssembler.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The code part of an assembled file, as hex.
std::string CodeHex(const std::string& source) {
    std::string error;
    const std::string bytes = jcsasm::AssembleOrEmpty(source, &error);
    EXPECT_EQ(error, "") << source;
    return bytes.size() >= 13 ? Hex(bytes.substr(13)) : "?";
}

// Written by hand from the instruction table, one or more per length class,
// so that the assembler and the interpreter cannot share a misreading.
TEST(JcsAssembler, GoldenHexPerLengthClass) {
    struct Case {
        const char* source;
        const char* hex;
    };
    const Case cases[] = {
        // 2 bytes: opcode and type only.
        {"RETN", "2000"},
        {"ADD.II", "1420"},
        {"ADD.VF", "143b"},
        {"RESERVE.E2", "0212"},
        {"NEG.F", "1904"},
        {"EQ.EE3", "0b33"},
        {"SAVEBP", "2a00"},
        {"lab: STATEALL lab2\n RETN\nlab2:", "1c042000"},
        // 4 bytes: structure equality with its size; the empty string.
        {"EQ.TT 12", "0b24000c"},
        {"NE.TT -4", "0c24fffc"},
        {"CONST.S \"\"", "04050000"},
        // 4 + length: a string constant.
        {"CONST.S \"Ab\\x00\"", "04050003416200"},
        // 5 bytes: command id and unsigned argument count.
        {"CMD 300 200", "0500012cc8"},
        // 6 bytes: 32-bit operands.
        {"CONST.I -2", "0403fffffffe"},
        {"CONST.F 1.5", "04043fc00000"},
        {"CONST.F 0x7fc00001", "04047fc00001"},
        {"CONST.O 0", "040600000000"},
        {"MOVSP -8", "1b00fffffff8"},
        {"INCSP -4", "2403fffffffc"},
        {"DECBP.F 8", "280400000008"},
        {"top: JMP top", "1d0000000000"},
        {"JZ next\nnext: RETN", "1f00000000062000"},
        {"RETN\nback: CALL back-2", "20001e00fffffffe"},
        {"JNZ 3", "250000000003"},
        // 8 bytes: offset and size, or the three destruct values.
        {"COPYDOWNSP -8 4", "0101fffffff80004"},
        {"COPYTOPBP.#0 -12 12", "2700fffffff4000c"},
        {"DESTRUCT 12 4 4", "2101000c00040004"},
        // 10 bytes: store state with both slice sizes.
        {"STATE here 8 16\nhere: RETN", "2c0a00000008000000102000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeHex(c.source), c.hex) << c.source;
    }
}

TEST(JcsAssembler, HeaderAndDirectives) {
    std::string error;
    const std::string plain = jcsasm::AssembleOrEmpty("RETN", &error);
    EXPECT_EQ(Hex(plain), Hex(std::string("JCS V1.0B\0\0\0\x0f", 13)) + "2000");
    EXPECT_EQ(Hex(jcsasm::AssembleOrEmpty(".header \"JCS V2.0\"\nRETN")), Hex("JCS V2.0") + "2000");
    // Truncated operands and raw bytes: opcode 0 and 45, a negative length.
    EXPECT_EQ(CodeHex("CONST.I 5\n.size 4"), "04030000");
    EXPECT_EQ(CodeHex("RETN\n.size 4"), "20000000");
    EXPECT_EQ(CodeHex(".bytes 00 03 2d 03 04 05 ff fe"), "00032d030405fffe");
}

TEST(JcsAssembler, Errors) {
    const char* bad[] = {
        "FOO",                        // unknown mnemonic
        "ADD.XY",                     // unknown suffix
        "JMP nowhere",                // unknown label
        "a: RETN\na: RETN",           // defined twice
        "CONST.I",                    // missing operand
        "CMD 1 256",                  // argument count is one byte
        "CONST.S \"unterminated",
        ".bytes 1ff",
        "STATE.I x 0 0\nx:",          // the type byte is the resume target
    };
    for (const char* source : bad) {
        std::string error;
        std::vector<uint8_t> out;
        EXPECT_FALSE(jcsasm::Assemble(source, &out, &error)) << source;
        EXPECT_NE(error.find("line"), std::string::npos) << error;
    }
    // A resume target that does not fit the type byte.
    std::string far = "STATEALL far\n";
    for (int i = 0; i < 128; ++i) {
        far += "RETN\n";
    }
    far += "far: RETN\n";
    std::string error;
    std::vector<uint8_t> out;
    EXPECT_FALSE(jcsasm::Assemble(far, &out, &error));
    EXPECT_NE(error.find("type byte"), std::string::npos) << error;
    EXPECT_FALSE(jcsasm::Assemble("back: RETN\nSTATEALL back", &out, &error));
}

// Assemble, disassemble, assemble again: the same bytes, also for code that
// is not well formed.
TEST(JcsAssembler, DisassemblyRoundTrips) {
    const char* sources[] = {
        "start: CONST.I 1\nCONST.F -0.0\nCONST.F 0x7fc00000\nCONST.F 0.1\nCONST.S \"a\\\"b\\\\c\\n\\xff\"\n"
        "CONST.O 0\nCMD 65535 0\nADD.II\nEQ.TT 8\nNE.SS\nCOPYDOWNSP -8 4\nCOPYTOPBP -4 4\nMOVSP -12\n"
        "STATE resume 0 8\nJMP done\nresume: INCSP -4\nDECBP.F 4\nDESTRUCT 12 4 4\nCALL start\n"
        "STATEALL done\nJZ start+1\nJNZ 100\ndone: RETN\n",
        ".header \"JCS V1.1B\\x00\\x00\\x00\\x01\"\nRETN\n",
        ".header \"JC\"\n",
        ".bytes 00 01 2d 05 04 05 ff f0 04 05 00 09 41\n",
        "CONST.I 5\n.size 3\n",
        "CONST.#32 7\nNEG.#200\nRESERVE.#0\n",
    };
    for (const char* source : sources) {
        std::string error;
        const std::string first = jcsasm::AssembleOrEmpty(source, &error);
        ASSERT_FALSE(first.empty()) << source << ": " << error;
        const std::string listing = jcsasm::Disassemble(first);
        const std::string second = jcsasm::AssembleOrEmpty(listing, &error);
        EXPECT_EQ(Hex(second), Hex(first)) << listing << error;
    }
}

}  // namespace
