/*
 * Loads one intact structured file and four damaged or mismatched ones by name, and checks both
 * the load flag and the text added to the warnings log. The bytes are built in memory, written
 * into the override directory and reached through the resource manager once that directory is
 * added. The log grows from case to case, so each case compares only what was appended since its
 * own start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "CResGFF.h"
#include "CResStruct.h"
#include "GffWriter.h"
#include "WarningsLog.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::ResManTest;

// A structured file the game cannot read (a creature, an area's objects,
// a conversation) is named in the warnings log with the byte where it goes
// wrong and what is wrong there, once; a good one loads without a word.
TEST_F(ResManTest, AStructuredFileThatDoesNotReadIsNamedWithTheByteAndTheFault) {
    const auto fill = [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, 12, "HitPoints");
        gff.WriteFieldCQelString(&top, CQelString("a creature of the demo"), "Tag");
    };
    const std::string utc = qeltest::WriteGffBytes("UTC ", fill);
    const std::string git = qeltest::WriteGffBytes("GIT ", fill);
    // The cuts below rely on this length: 40 bytes end inside the 56-byte header, while dropping
    // 20 from more than 100 leaves over 80, so that fault lies past the header.
    ASSERT_GT(utc.size(), 100u);
    std::string version = utc;
    version.replace(4, 4, "V9.9");
    const struct Case {
        const char* name;
        uint16_t type;
        const char* fileType;
        std::string bytes;
        std::string logged;  // how the line begins after "Warning: ", "" for none
    } cases[] = {
        {"goodcreature", 2027, "UTC ", utc, ""},
        {"cutcreature", 2027, "UTC ", utc.substr(0, 40),
         "In the game data file \"cutcreature.utc\" at byte 40: the file ends inside its 56-byte header (it may "
         "be cut short), so the game uses none of it"},
        {"cutobjects", 2023, "GIT ", git.substr(0, git.size() - 20),
         "In the game data file \"cutobjects.git\" at byte "},
        {"wrongtype", 2029, "DLG ", utc,
         "In the game data file \"wrongtype.dlg\" at byte 0: it is a \"UTC \" file where the game reads a \"DLG \" "
         "file, so the game uses none of it"},
        {"newversion", 2027, "UTC ", version,
         "In the game data file \"newversion.utc\" at byte 4: its version is \"V9.9\" where the game reads \"V3.2\""},
    };
    // A type number other than 2027 or 2023 gets the dlg extension, so a new type in the table
    // needs its own branch here.
    for (const Case& c : cases)
        Write(std::string("override/") + c.name + "." +
                  (c.type == 2027 ? "utc" : c.type == 2023 ? "git" : "dlg"),
              c.bytes);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    for (const Case& c : cases) {
        const std::string before = qeltest::ReadWarningsLog();
        // The second load must fail again yet add no second line, which the newline count below
        // checks.
        for (int load = 0; load < 2; ++load) {
            CResGFF gff(c.type, c.fileType, CResRef(c.name));
            EXPECT_EQ(gff.m_bLoaded, c.logged.empty() ? 1 : 0) << c.name;
        }
        const std::string added = qeltest::ReadWarningsLog().substr(before.size());
        if (c.logged.empty()) {
            EXPECT_EQ(added, "") << c.name;
            continue;
        }
        // Searching backwards from position 0 can match only at the start, making this a prefix
        // test; the cut git case leaves its byte offset open.
        EXPECT_EQ(added.rfind("Warning: " + c.logged, 0), 0u) << c.name << ": " << added;
        EXPECT_NE(added.find("(libsource/qelresman/CResGFF.cpp, line "), std::string::npos) << added;
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << c.name << ": " << added;
    }
}

}  // namespace
