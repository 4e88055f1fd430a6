/*
 * Covers compiled scripts from their header check to the two ways a machine hands out their code.
 * ReadScriptCode makes a copy that the caller frees with delete[], while LendScriptCode points
 * into the resource until ReturnScriptCode is called. The scripts are assembled from source text
 * into a ScriptSource under a name, and the machine looks them up by that name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CQelString.h"
#include "CResJCS.h"
#include "CVirtualMachineInternal.h"
#include "JcsAssembler.h"
#include "ScriptSource.h"

namespace {

// An accepted header takes 13 bytes: eight for tag and version, the 'B', and four more whose value
// does not matter here, as both 0xdeadbeef and zeros pass.
TEST(CResJCS, HeaderTable) {
    struct Case {
        std::string bytes;
        int accepted;
    };
    const std::string size("\xde\xad\xbe\xef", 4);
    // ':' comes right after '9' in ASCII, so read as a digit it would be 10 and "0.:" would add up
    // to version 1.0; it has to be refused. The row with the embedded NUL passes its length of 9,
    // since a plain literal would end at the NUL.
    const Case cases[] = {
        {"JCS V1.0B" + size, 1},
        {"JCS V1.0B" + std::string(4, '\0'), 1},
        {"JCS V1.xB" + size, 1},   // a non-digit minor counts as 0
        {"JCS V1 B" + size.substr(0, 1) + size, 0},  // byte 6 must be '.'
        {std::string("JCS V1.\0B", 9) + size, 1},
        {"JCS V1.1B" + size, 0},
        {"JCS V0.9B" + size, 0},
        {"JCS V2.0B" + size, 0},
        {"JCS V0.:B" + size, 0},
        {"jcs v1.0B" + size, 0},
        {"JCS V1.0b" + size, 0},
        {"JCS V1.0X" + size, 0},
        {"JCS V1.0B" + size.substr(0, 3), 0},  // 12 bytes
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CResJCS::CheckHeader(c.bytes.data(), uint32_t(c.bytes.size())), c.accepted) << c.bytes;
    }
}

TEST(CResJCS, ServicedOnceAndFreed) {
    CResJCS res;
    EXPECT_EQ(res.OnResourceServiced(), 0);
    char data[20] = {};
    res.m_pResource = data;
    res.m_nSize = 20;
    EXPECT_EQ(res.OnResourceServiced(), 1);
    // The size taken at the first servicing is kept: the later 5 is ignored and GetJCSSize still
    // answers 20.
    res.m_nSize = 5;
    EXPECT_EQ(res.OnResourceServiced(), 1);
    EXPECT_EQ(res.GetJCSSize(), 20u);
    EXPECT_EQ(res.GetJCSDataPtr(), data);
    EXPECT_EQ(res.OnResourceFreed(), 1);
    EXPECT_EQ(res.GetJCSDataPtr(), nullptr);
    EXPECT_EQ(res.GetJCSSize(), 0u);
    // data is declared after res and so goes away first; clearing the pointer keeps the destructor
    // of res from meeting a dead array.
    res.m_pResource = nullptr;
}

// Reads through the resource manager: the assembler's output is found by
// name as type 2010 and its header accepted or refused.
TEST(CResJCS, ScriptsAreReadByNameAndChecked) {
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("good", "CONST.I 7\nRETN\n"));
    ASSERT_TRUE(source.PutSource("newer", ".header \"JCS V1.1B\\x00\\x00\\x00\\x00\"\nRETN\n"));
    ASSERT_TRUE(source.PutSource("lower", ".header \"jcs v1.0B\\x00\\x00\\x00\\x00\"\nRETN\n"));
    ASSERT_TRUE(source.PutSource("short", ".header \"JCS V1.0B\\x00\\x00\\x00\"\n"));
    ASSERT_TRUE(source.PutSource("bare", ""));
    CVirtualMachineInternal machine;
    struct Case {
        const char* name;
        int result;
        int size;
    };
    // Result 0 means the code was read, -96 that the header was refused and -95 that no script was
    // found. The size leaves out the header: CONST.I takes 6 bytes and RETN 2, which makes 8. A
    // bare header is valid but yields size 0 and no code.
    const Case cases[] = {
        {"good", 0, 8}, {"GOOD", 0, 8}, {"newer", -96, 0}, {"lower", -96, 0}, {"short", -96, 0},
        {"bare", 0, 0}, {"missing", -95, 0}, {"", -95, 0}, {"../good", -95, 0},
        {"a_name_far_too_long", -95, 0},
    };
    for (const Case& c : cases) {
        // The non-null start value and the size of -1 show that the call writes both outputs even
        // when it fails. It must set code to null there, or the delete[] below would free address
        // 1.
        uint8_t* code = reinterpret_cast<uint8_t*>(1);
        int size = -1;
        EXPECT_EQ(machine.ReadScriptCode(CQelString(c.name), &code, &size), c.result) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(code == nullptr, c.size == 0) << c.name;
        delete[] code;
        EXPECT_EQ(machine.m_pRes, nullptr) << "the binding is let go";
    }
}

// Lent code answers as a copy would, from the resource's own bytes, which
// stay demanded and bound until the code is given back.
TEST(CResJCS, LentCodeIsTheScriptsOwnBytesUntilGivenBack) {
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("good", "CONST.I 7\nRETN\n"));
    ASSERT_TRUE(source.PutSource("newer", ".header \"JCS V1.1B\\x00\\x00\\x00\\x00\"\nRETN\n"));
    ASSERT_TRUE(source.PutSource("bare", ""));
    CVirtualMachineInternal machine;
    CVirtualMachineInternal copier;
    struct Case {
        const char* name;
        int result;
        int size;
    };
    const Case cases[] = {{"good", 0, 8},     {"GOOD", 0, 8},   {"newer", -96, 0}, {"bare", 0, 0},
                          {"missing", -95, 0}, {"", -95, 0},     {"../good", -95, 0}, {"good", 0, 8}};
    for (const Case& c : cases) {
        const uint8_t* code = reinterpret_cast<const uint8_t*>(1);
        int size = -1;
        EXPECT_EQ(machine.LendScriptCode(CQelString(c.name), &code, &size), c.result) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(code == nullptr, c.size == 0) << c.name;
        // Only a successful lend binds the resource, and an empty script counts as one: "bare" has
        // null code but still holds a demand.
        if (c.result == 0) {
            ASSERT_NE(machine.m_pRes, nullptr) << c.name;
            EXPECT_EQ(machine.m_pRes->GetDemands(), 1) << c.name;
            uint8_t* copy = nullptr;
            int copySize = 0;
            ASSERT_EQ(copier.ReadScriptCode(CQelString(c.name), &copy, &copySize), 0) << c.name;
            ASSERT_EQ(copySize, size) << c.name;
            // For an empty script both pointers are null, so the size test has to come before
            // memcmp.
            EXPECT_EQ(size == 0 || std::memcmp(copy, code, static_cast<size_t>(size)) == 0, true) << c.name;
            delete[] copy;
            EXPECT_EQ(copier.m_pRes, nullptr);
            // The copier demanded the same resource for its read and let go of it again, so only
            // the loan is left in the count.
            EXPECT_EQ(machine.m_pRes->GetDemands(), 1) << c.name;
        }
        // Giving back twice, or after a failed lend, must do no harm.
        machine.ReturnScriptCode();
        machine.ReturnScriptCode();
        EXPECT_EQ(machine.m_pRes, nullptr) << c.name;
    }
    // A read gives back code still lent.
    const uint8_t* code = nullptr;
    int size = 0;
    ASSERT_EQ(machine.LendScriptCode(CQelString("good"), &code, &size), 0);
    // Kept because the read below clears machine.m_pRes. Both machines share this one resource, so
    // its demands go from 2 to 1 when the read ends the first loan, and the copier's loan remains.
    CRes* lent = machine.m_pRes;
    ASSERT_EQ(copier.LendScriptCode(CQelString("good"), &code, &size), 0);
    EXPECT_EQ(lent->GetDemands(), 2);
    uint8_t* copy = nullptr;
    ASSERT_EQ(machine.ReadScriptCode(CQelString("good"), &copy, &size), 0);
    delete[] copy;
    EXPECT_EQ(machine.m_pRes, nullptr);
    EXPECT_EQ(lent->GetDemands(), 1);
    copier.ReturnScriptCode();
}

TEST(CResJCS, ReplacedScriptIsReadAfresh) {
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("swap", "RETN\n"));
    CVirtualMachineInternal machine;
    uint8_t* code = nullptr;
    int size = 0;
    ASSERT_EQ(machine.ReadScriptCode("swap", &code, &size), 0);
    EXPECT_EQ(size, 2);
    delete[] code;
    // The new bytes must be found under the old name: the size goes from 2 to 8, so a result kept
    // from the first read would show.
    ASSERT_TRUE(source.PutSource("swap", "CONST.I 1\nRETN\n"));
    ASSERT_EQ(machine.ReadScriptCode("swap", &code, &size), 0);
    EXPECT_EQ(size, 8);
    delete[] code;
    ASSERT_TRUE(source.Remove("swap"));
    EXPECT_EQ(machine.ReadScriptCode("swap", &code, &size), -95);
}

// So is a script whose code was lent, though its resource stays bound.
TEST(CResJCS, ReplacedScriptIsLentAfresh) {
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("swap", "RETN\n"));
    CVirtualMachineInternal machine;
    const uint8_t* code = nullptr;
    int size = 0;
    ASSERT_EQ(machine.LendScriptCode("swap", &code, &size), 0);
    EXPECT_EQ(size, 2);
    // The loan ends before the script is replaced, so no code is out while its bytes change.
    machine.ReturnScriptCode();
    ASSERT_TRUE(source.PutSource("swap", "CONST.I 1\nRETN\n"));
    ASSERT_EQ(machine.LendScriptCode("swap", &code, &size), 0);
    EXPECT_EQ(size, 8);
    machine.ReturnScriptCode();
    ASSERT_TRUE(source.Remove("swap"));
    EXPECT_EQ(machine.LendScriptCode("swap", &code, &size), -95);
}

}  // namespace
