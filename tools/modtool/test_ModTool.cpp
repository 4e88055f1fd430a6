/*
 * Runs the tool's commands inside the test process through RunModTool and checks the status, the
 * output and the error text. Each test writes its input into the fixture's temporary folder, calls
 * Tool with the arguments a user would type, and reads back the files the command made. Input
 * comes from the demo module, from the project's writers for GFF, key, data, image and table
 * files, or from literal text. Damaged files are mostly made by cutting or altering good ones, so
 * the cut lengths depend on how those formats are laid out.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CResGFF.h"
#include "DemoModule.h"
#include "GffWriter.h"
#include "KeyFileWriter.h"
#include "ModTool.h"
#include "RimWriter.h"
#include "TempDir.h"
#include "TwoDAWriter.h"

namespace {

namespace fs = std::filesystem;

// What one run gave: the exit status and the texts that main would send to stdout and stderr. In
// these tests 0 is success, 1 is bad input and 2 is a wrong command line.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Starts with fresh strings on each call, so err holds the messages of this run alone.
ToolRun Tool(std::vector<std::string> args) {
    ToolRun r;
    r.status = modtool::RunModTool(args, &r.out, &r.err);
    return r;
}

// The first four bytes name the kind of file, such as "UTC ", and differ from one to the next, so
// the version in bytes 4 to 7 is tested instead. The size test comes first because compare throws
// when its start lies past the end of the string.
bool IsGff(const std::string& bytes) {
    return bytes.size() >= 8 && bytes.compare(4, 4, "V3.2") == 0;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare with content that is not empty.
std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return bytes;
    }
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
        bytes.append(chunk, n);
    }
    std::fclose(f);
    return bytes;
}

// GoogleTest makes a new fixture object for each test, so no test sees the files of another.
class ModToolTest : public testing::Test {
protected:
    // The demo's files below the folder, as tools/demodata writes them.
    void WriteDemo() {
        for (const demodata::DemoModuleFile& file : demodata::DemoModuleFiles()) {
            // A failed ASSERT leaves just this function, not the test that called it. That is why
            // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(m_dir.WriteFile("demo/" + file.path, file.bytes)) << file.path;
        }
    }
    qeltest::TempDir m_dir;
};

// Every GFF file of the demo, loose or inside a module, and the talk table
// come back byte for byte from their dumps, with no note that they would not.
TEST_F(ModToolTest, EveryDemoFileRebuildsByteForByte) {
    ASSERT_NO_FATAL_FAILURE(WriteDemo());
    std::vector<std::string> files;
    // Modules are unpacked beside "demo" and not inside it, so the folder being walked does not
    // change under the iterator.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_dir.Join("demo"))) {
        if (e.is_regular_file() && e.path().extension() == ".mod") {
            const std::string into = m_dir.Join("unpacked/" + e.path().stem().string());
            const ToolRun r = Tool({"extract", e.path().string(), into});
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
    // This walk starts at the root, so it meets both the loose files and those just unpacked.
    // Files are chosen by content, whatever their extension.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_dir.Path())) {
        if (e.is_regular_file() && IsGff(ReadAll(e.path().string()))) {
            files.push_back(e.path().string());
        }
    }
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(files.empty());
    const std::string json = m_dir.Join("dump.json");
    // The two work files are created after the walk has ended, so the rebuilt GFF is not itself in
    // the list. Each round overwrites them.
    const std::string built = m_dir.Join("built.bin");
    for (const std::string& file : files) {
        const ToolRun dump = Tool({"gff-dump", file, json});
        ASSERT_EQ(dump.status, 0) << dump.err;
        // A dump can succeed and still carry a note, so the status alone is not enough and the
        // error text must be empty too.
        EXPECT_EQ(dump.err, "") << file;
        const ToolRun build = Tool({"gff-build", json, built});
        ASSERT_EQ(build.status, 0) << build.err;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not two long
        // runs of binary bytes.
        EXPECT_TRUE(ReadAll(built) == ReadAll(file)) << file;
    }
    std::printf("%zu GFF files of the demo rebuilt\n", files.size());
    // The talk table is named by its path because its version is not the one IsGff looks for.
    const std::string tlk = m_dir.Join("demo/dialog.tlk");
    const ToolRun dump = Tool({"tlk-dump", tlk, json});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    const ToolRun build = Tool({"tlk-build", json, m_dir.Join("built.tlk")});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(ReadAll(m_dir.Join("built.tlk")) == ReadAll(tlk));
}

// A field added to a dump that carries "order" is refused with the way out;
// without "order" the file is built in the order of the text.
TEST_F(ModToolTest, AnEditedDumpBuildsOrSaysWhy) {
    // "After" is written to the top struct before the list's element is filled, so the fields are
    // not created in the order in which they nest. The dump is expected to record this under
    // "order", and the rest of the test depends on that.
    const std::string gff = qeltest::WriteGffBytes("UTC ", [](CResGFF& g, CResStruct& top) {
        CResList list;
        g.AddList(&list, &top, "Items");
        g.WriteFieldINT(&top, 7, "After");
        CResStruct element;
        g.AddListElement(&element, &list, 3);
        g.WriteFieldBYTE(&element, 1, "Stack");
    });
    ASSERT_TRUE(m_dir.WriteFile("a.utc", gff));
    // With no output file named, the JSON comes back in the run's output text.
    const ToolRun dump = Tool({"gff-dump", m_dir.Join("a.utc")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    ASSERT_NE(dump.out.find("\"order\""), std::string::npos) << dump.out;
    std::string edited = dump.out;
    // Must match the dump's own spacing exactly, since it is searched for as plain text.
    const std::string stack = "{\"label\": \"Stack\", \"type\": \"byte\", \"value\": 1}";
    ASSERT_NE(edited.find(stack), std::string::npos) << edited;
    // Adds a second field to the list element while "order" still describes the old set of fields,
    // which is the conflict the build must refuse.
    edited.replace(edited.find(stack), stack.size(),
                   stack + ", {\"label\": \"Charges\", \"type\": \"byte\", \"value\": 2}");
    ASSERT_TRUE(m_dir.WriteFile("edited.json", edited));
    ToolRun build = Tool({"gff-build", m_dir.Join("edited.json"), m_dir.Join("b.utc")});
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find("remove \"order\""), std::string::npos) << build.err;
    // Erases from the comma before "order" up to the last closing brace, which stays to end the
    // top object. Both searches must succeed, and the assertion on "order" above makes sure of the
    // first.
    edited.erase(edited.find(",\n  \"order\""), edited.rfind('}') - edited.find(",\n  \"order\""));
    ASSERT_TRUE(m_dir.WriteFile("edited.json", edited));
    build = Tool({"gff-build", m_dir.Join("edited.json"), m_dir.Join("b.utc")});
    ASSERT_EQ(build.status, 0) << build.err << edited;
    const std::string bytes = ReadAll(m_dir.Join("b.utc"));
    CResGFF read;
    ASSERT_EQ(read.LoadGFFFromMemory("UTC ", bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    CResStruct top;
    read.GetTopLevelStruct(&top);
    CResList list;
    ASSERT_TRUE(read.GetList(&list, &top, "Items"));
    CResStruct element;
    ASSERT_TRUE(read.GetListElement(&element, &list, 0));
    // The reads set found, which tells a stored value from a default returned for an absent field.
    int found = 0;
    EXPECT_EQ(read.ReadFieldBYTE(&element, "Charges", found), 2);
    EXPECT_EQ(found, 1);
    // The field written after the list must still be there once the file is built without "order".
    EXPECT_EQ(read.ReadFieldINT(&top, "After", found), 7);
}

// Bad input gets the file, the place and what was wrong, and status 1; a
// wrong command line status 2.
TEST_F(ModToolTest, BadInputIsNamedWithItsPlace) {
    ASSERT_NO_FATAL_FAILURE(WriteDemo());
    const std::string module = ReadAll(m_dir.Join("demo/modules/demo.mod"));
    // 50000 bytes keep the header but lose data that it points to, while the 100 bytes of the next
    // file are fewer than the 160 of the header itself. The two must give different messages.
    ASSERT_TRUE(m_dir.WriteFile("cut.mod", module.substr(0, 50000)));
    ASSERT_TRUE(m_dir.WriteFile("short.mod", module.substr(0, 100)));
    // Replaces the first 8 bytes, type and version, and leaves the rest intact, so nothing else
    // can cause the refusal.
    ASSERT_TRUE(m_dir.WriteFile("wrong.mod", "ERF V1.0" + module.substr(8)));
    const std::string gff = qeltest::WriteGffBytes(
        "UTC ", [](CResGFF& g, CResStruct& top) { g.WriteFieldSHORT(&top, 5, "HitPoints"); });
    ASSERT_TRUE(m_dir.WriteFile("cut.utc", gff.substr(0, 60)));
    ASSERT_TRUE(m_dir.WriteFile("deep.utc", qeltest::WriteGffBytes("UTC ", [](CResGFF& g, CResStruct& top) {
                                    CResStruct at = top;
                                    // Each new struct goes inside the one before it. 70 levels
                                    // pass the limit of 60 that the expected message names.
                                    for (int i = 0; i < 70; ++i) {
                                        CResStruct inner;
                                        g.AddStructToStruct(&inner, &at, "Inner", 0);
                                        at = inner;
                                    }
                                })));
    ASSERT_TRUE(m_dir.WriteFile("twice.json",
                                "{\"gff\": \"UTC \", \"struct\": {\"type\": 4294967295, \"fields\": [\n"
                                "  {\"label\": \"Items\", \"type\": \"list\", \"value\": []},\n"
                                "  {\"label\": \"Items\", \"type\": \"list\", \"value\": []}]}}"));
    ASSERT_TRUE(m_dir.WriteFile("syntax.json", "{\"gff\": \"UTC \",\n \"struct\": {\"type\": 1,}}"));
    // 40000 is above 32767, the largest value of a short.
    ASSERT_TRUE(m_dir.WriteFile("range.json",
                                "{\"gff\": \"UTC \", \"struct\": {\"type\": 4294967295, \"fields\": [\n"
                                "  {\"label\": \"HitPoints\", \"type\": \"short\", \"value\": 40000}]}}"));
    ASSERT_TRUE(m_dir.WriteFile("type.json",
                                "{\"gff\": \"UTC \", \"struct\": {\"type\": 4294967295, \"fields\": [\n"
                                "  {\"label\": \"HitPoints\", \"type\": \"half\", \"value\": 4}]}}"));
    // A bare 20-byte header: the count at byte 12 is 9 and the texts are said to start at 20, but
    // no entry follows. The zeros inside mean the string must be built with a length, and sizeof -
    // 1 leaves out the terminator.
    const char kBadTlk[] = "TLK V3.0\0\0\0\0\x09\0\0\0\x14\0\0\0";
    ASSERT_TRUE(m_dir.WriteFile("bad.tlk", std::string(kBadTlk, sizeof(kBadTlk) - 1)));
    ASSERT_TRUE(m_dir.WriteFile("notlk.tlk", "XYZ"));
    ASSERT_TRUE(m_dir.WriteFile("bad.2da", "not a table"));
    // Each case gives the arguments, the expected status and a piece of the error text. The piece
    // usually includes the place, so a message with the right words but the wrong position fails.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* said;
    } kCases[] = {
        {{"list", m_dir.Join("cut.mod")}, 1, "past the end of the file"},
        {{"list", m_dir.Join("short.mod")}, 1, "shorter than the 160-byte header"},
        {{"list", m_dir.Join("wrong.mod")},
         1,
         "byte 0: the file type and version are \"ERF V1.0\" where the game wants \"MOD V1.0\""},
        {{"list", m_dir.Join("missing.mod")}, 1, "cannot read"},
        {{"list", m_dir.Join("cut.utc")}, 1, "the tool reads archives ending in"},
        {{"gff-dump", m_dir.Join("cut.utc")}, 1, "cut.utc: the game's GFF reader refuses it"},
        {{"gff-dump", m_dir.Path()}, 1, "it is a folder"},
        {{"gff-dump", m_dir.Join("deep.utc")}, 1, "struct 60 lies deeper than 60 structs within structs"},
        {{"gff-build", m_dir.Join("twice.json"), m_dir.Join("o")},
         1,
         "line 3, column 13: the label \"Items\" comes twice in this struct; the game reads only the first"},
        {{"gff-build", m_dir.Join("syntax.json"), m_dir.Join("o")},
         1,
         "syntax.json: line 2, column 23: expected a member name"},
        {{"gff-build", m_dir.Join("range.json"), m_dir.Join("o")},
         1,
         "range.json: line 2, column 52: field \"HitPoints\": a whole number from -32768 to 32767 was due"},
        {{"gff-build", m_dir.Join("type.json"), m_dir.Join("o")},
         1,
         "line 2, column 34: unknown field type \"half\""},
        {{"tlk-dump", m_dir.Join("bad.tlk")}, 1, "byte 12: the header counts 9 entries, but only 0 fit"},
        {{"tlk-dump", m_dir.Join("notlk.tlk")}, 1, "byte 0: not a talk table"},
        {{"2da-check", m_dir.Join("bad.2da")}, 1, "bad.2da: the game's table reader refuses it"},
        {{"gff-dump"}, 2, "usage: modtool gff-dump"},
        {{"unpack", "x"}, 2, "unknown command \"unpack\""},
    };
    for (const auto& c : kCases) {
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args[0] << " said: " << r.err;
    }
    // What the game's reader says of a file it refuses comes first, in the
    // words the game's warnings log gives it.
    const ToolRun cut = Tool({"2da-check", m_dir.Join("bad.2da")});
    const size_t engine = cut.err.find("In the game data file \"bad.2da\"");
    EXPECT_NE(engine, std::string::npos) << cut.err;
    // npos is the largest value of its type, so this comparison alone would also pass if the
    // refusal were missing. The same command in the table above already checks that it is there.
    EXPECT_LT(engine, cut.err.find("the game's table reader refuses it")) << cut.err;
}

// A folder packed into a module lists and unpacks to the same files; a file
// the archive cannot key is refused before anything is written.
TEST_F(ModToolTest, PackListExtractKeepTheFiles) {
    ASSERT_TRUE(m_dir.WriteFile("in/alpha.utc", "creature"));
    ASSERT_TRUE(m_dir.WriteFile("in/beta.2da", "2DA V2.0\n\nA\n0 1\n"));
    ToolRun r = Tool({"pack", m_dir.Join("in"), m_dir.Join("out.mod")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tool({"list", m_dir.Join("out.mod")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Ties the listing to the packed file: the type number for "utc" and 8, the length of
    // "creature". The padding is part of the expected text, so a change to the column widths
    // breaks this line.
    EXPECT_NE(r.out.find("alpha.utc                 2027          8"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("beta.2da"), std::string::npos) << r.out;
    r = Tool({"extract", m_dir.Join("out.mod"), m_dir.Join("back")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(m_dir.ReadFile("back/alpha.utc"), "creature");
    EXPECT_EQ(m_dir.ReadFile("back/beta.2da"), "2DA V2.0\n\nA\n0 1\n");
    // The folder still holds the two good files, so one unknown extension must be enough to refuse
    // the whole pack.
    ASSERT_TRUE(m_dir.WriteFile("in/gamma.zzz", "x"));
    r = Tool({"pack", m_dir.Join("in"), m_dir.Join("out2.mod")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("gamma.zzz: the game knows no resource type of the extension \"zzz\""),
              std::string::npos)
        << r.err;
    // A new archive name is used for the refused pack, since out.mod already exists from the first
    // one and would hide a file left behind.
    EXPECT_FALSE(fs::exists(m_dir.Join("out2.mod")));
}

TEST_F(ModToolTest, KeyFilesListAndExtractFromTheirDataArchives) {
    qeltest::KeyFileContents key;
    key.archives.push_back({"data\\models.qif", 0, 1});
    // The keys are listed in the opposite order to the resources: "ring" points at index 1 and
    // "box" at index 0. An extraction that followed the key order would swap the contents and fail
    // below.
    key.keys.push_back({"ring", 2002, qeltest::KeyId(0, 1)});
    key.keys.push_back({"box", 2002, qeltest::KeyId(0, 0)});
    ASSERT_TRUE(m_dir.WriteFile("game/mainkey.key", qeltest::WriteKeyFile(key)));
    // The data archive holds contents and types without names; those come from the key file. The
    // key file stores the path with a backslash, so the tool has to turn it into a path below the
    // key file's folder.
    ASSERT_TRUE(m_dir.WriteFile("game/data/models.qif",
                                qeltest::WriteQiffFile({{"box bytes", 2002}, {"ring!", 2002}})));
    ToolRun r = Tool({"list", m_dir.Join("game/mainkey.key")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ring.mdl                  2002 data\\models.qif #1"), std::string::npos) << r.out;
    r = Tool({"extract", m_dir.Join("game/mainkey.key"), m_dir.Join("out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(m_dir.ReadFile("out/box.mdl"), "box bytes");
    EXPECT_EQ(m_dir.ReadFile("out/ring.mdl"), "ring!");
    // The demo's key file names nothing: an empty listing, as the game takes it.
    ASSERT_TRUE(m_dir.WriteFile("empty/mainkey.key", qeltest::WriteKeyFile({})));
    r = Tool({"list", m_dir.Join("empty/mainkey.key")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The key file is cut to 60 bytes and put in a folder of its own, so it can keep the name
    // mainkey.key.
    ASSERT_TRUE(m_dir.WriteFile("cut/mainkey.key", qeltest::WriteKeyFile(key).substr(0, 60)));
    r = Tool({"list", m_dir.Join("cut/mainkey.key")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("mainkey.key: the game's key-file reader refuses it"), std::string::npos) << r.err;
}

TEST_F(ModToolTest, ResourceImagesListAndExtract) {
    // Type 4 must come out as .wav and type 3 as .tga. The 9 expected in the listing is the length
    // of "RIFF wave".
    ASSERT_TRUE(m_dir.WriteFile("rims/global.rim",
                                qeltest::WriteRimFile({{"hum", 4, "RIFF wave"}, {"logo", 3, "tga"}})));
    ToolRun r = Tool({"list", m_dir.Join("rims/global.rim")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("hum.wav                      4          9"), std::string::npos) << r.out;
    r = Tool({"extract", m_dir.Join("rims/global.rim"), m_dir.Join("out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(m_dir.ReadFile("out/hum.wav"), "RIFF wave");
    EXPECT_EQ(m_dir.ReadFile("out/logo.tga"), "tga");
    // The image is cut to 130 bytes, and the refusal must come from the listing already, before
    // any extraction.
    ASSERT_TRUE(
        m_dir.WriteFile("rims/cut.rim", qeltest::WriteRimFile({{"hum", 4, "RIFF wave"}}).substr(0, 130)));
    r = Tool({"list", m_dir.Join("rims/cut.rim")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cut.rim: the game's resource-image reader refuses it"), std::string::npos) << r.err;
}

// The check names text in a number column (which the game reads as 0) and a
// column the rules look up that the table lacks.
TEST_F(ModToolTest, TableCheckNamesMisreadCellsAndMissingColumns) {
    // The file name matters: the rules know a table called gender, and the check for missing
    // columns depends on that. "Count" holds two whole numbers and one text, so the numbers win
    // and "three" is the cell to report.
    ASSERT_TRUE(m_dir.WriteFile(
        "gender.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                          {"Name", "Count"}, {{"male", "1"}, {"female", "2"}, {"other", "three"}}))));
    const ToolRun r = Tool({"2da-check", m_dir.Join("gender.2da")});
    // Notes do not make the check fail, so the status stays 0 and they are looked for in the
    // output, not in the error text.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 rows, 2 columns"), std::string::npos) << r.out;
    // The column was written as "Count" and is expected back in lower case, as the table reader
    // gives its labels.
    EXPECT_NE(r.out.find("column 1 \"count\": int"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find("note: row 2 (\"2\"), column \"count\": \"three\" in a column of whole numbers; the game "
                   "reads it as 0"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("note: column \"GENDER\" is missing"), std::string::npos) << r.out;
}

}  // namespace
