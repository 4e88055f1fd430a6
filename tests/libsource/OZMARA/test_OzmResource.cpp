// Resource streams (memory and disk) and running command files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ConsoleFunc.h"
#include "OzmConsole.h"
#include "OzmResource.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace {

// What the resource bridge would serve: name.extension -> bytes, with the
// size handed out as written (negative sizes in complement form).
struct ServedResource {
    std::string bytes;
    // Kept apart from the length of bytes, so a test can announce less than is stored and notice a
    // read past the announced end.
    int size;
};
// Map elements do not move when others are added, so pointers handed out stay valid and can be
// compared on release.
std::map<std::string, ServedResource> gServed;
std::vector<std::pair<const void*, int>> gReleased;

// Name and extension are joined as they come, so the extension has to bring its own dot to match a
// key.
void* ServeResource(char* name, char* extension, int* size) {
    auto it = gServed.find(std::string(name) + extension);
    if (it == gServed.end())
        return nullptr;
    *size = it->second.size;
    return it->second.bytes.data();
}

// Only logs the call; the bytes still belong to gServed.
void ReleaseResource(void* data, int size) {
    gReleased.emplace_back(data, size);
}

std::vector<std::string> gRan;
void Record(char* text) {
    gRan.push_back(text);
}

}  // namespace

class StreamTest : public testing::Test {
protected:
    void SetUp() override {
        // The list of open streams is global, and a leftover would become the current stream for
        // calls that name none.
        ASSERT_EQ(Resources().count, 0);
        ASSERT_TRUE(folder.Enter(dir.Path()));
        gServed.clear();
        gReleased.clear();
        gRan.clear();
    }
    void TearDown() override {
        // Without callbacks the reader goes to the disk, which is how the next test has to start.
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        // Every test must free or remove the streams it opened.
        EXPECT_EQ(Resources().count, 0);
    }
    // Called by the tests and not by SetUp, since some of them check the disk first without a
    // bridge.
    void InstallBridge() {
        OzmGetResource = ServeResource;
        OzmReleaseResource = ReleaseResource;
    }
    void Serve(const std::string& key, const std::string& bytes, int size) { gServed[key] = {bytes, size}; }

    // Members are destroyed in reverse order, so folder goes before the directory it entered.
    qeltest::TempDir dir;
    qeltest::WorkingFolder folder;
};

namespace {

// Reads until null marks the end, copying each line before the next call can reuse the buffer. A
// null stream means the current one.
std::vector<std::string> ReadLines(void* stream) {
    std::vector<std::string> lines;
    while (char* line = OzmResGetNextLine(stream))
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(StreamTest, MemoryStreamReadsLinesAndReturnsTheLastWithoutLineFeed) {
    InstallBridge();
    // 5 + 4 + 4 = 13 bytes, counting the line ends, which a memory stream returns unchanged.
    Serve("m.txt", "one\r\ntwo\nlast", 13);
    int size = 0;
    OpenResource* stream = OzmResGet("m", ".txt", &size, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(size, 13);
    EXPECT_EQ(stream->m_nLine, -1);
    EXPECT_EQ(ReadLines(nullptr), (std::vector<std::string>{"one\r\n", "two\n", "last"}));
    EXPECT_EQ(OzmResGetNextLine(), nullptr);
    OzmResFree(stream, size);
    ASSERT_EQ(gReleased.size(), 1u);
    EXPECT_EQ(gReleased[0].first, gServed["m.txt"].bytes.data());
    EXPECT_EQ(gReleased[0].second, 13);
    EXPECT_EQ(OzmResGetNextLine(), nullptr);
    EXPECT_EQ(OzmResGetData(4), nullptr);
}

TEST_F(StreamTest, NegativeSizeIsComplementedAndHandedBackUnchanged) {
    InstallBridge();
    Serve("n.mdl", "abcdefXYZ", -7);  // ~(-7) = 6 bytes
    int size = 0;
    OpenResource* stream = OzmResGet("n", ".mdl", &size, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(size, -7);
    EXPECT_EQ(stream->m_nRemaining, 6);
    // The stored XYZ must not appear, because reading stops after the 6 bytes announced.
    EXPECT_EQ(ReadLines(stream), (std::vector<std::string>{"abcdef"}));
    OzmResFree(stream, size);
    ASSERT_EQ(gReleased.size(), 1u);
    EXPECT_EQ(gReleased[0].second, -7);
}

TEST_F(StreamTest, FreeingANestedStreamRestoresThePreviousOne) {
    InstallBridge();
    Serve("outer.txt", "o1\no2\n", 6);
    Serve("inner.txt", "i1\n", 3);
    OpenResource* outer = OzmResGet("outer", ".txt", nullptr, true);
    ASSERT_STREQ(OzmResGetNextLine(), "o1\n");
    OpenResource* inner = OzmResGet("inner", ".txt", nullptr, true);
    // The stream opened last is the current one.
    EXPECT_EQ(GetResource(nullptr), inner);
    EXPECT_STREQ(OzmResGetNextLine(), "i1\n");
    // With the inner stream gone the outer one is current again and keeps its position, so the
    // next line is o2.
    OzmResFree(inner, 0);
    EXPECT_EQ(GetResource(inner), nullptr);
    EXPECT_EQ(GetResource(nullptr), outer);
    EXPECT_STREQ(OzmResGetNextLine(), "o2\n");
    // Removing takes the stream off the list without freeing it.
    OzmResRemove(outer);
    EXPECT_EQ(GetResource(nullptr), nullptr);
    // A removed stream is still readable through its pointer.
    EXPECT_EQ(OzmResGetDataBytes(0, outer),
              reinterpret_cast<unsigned char*>(gServed["outer.txt"].bytes.data()) + 6);
    EXPECT_EQ(OzmResGetDataBytes(1, outer), nullptr);
    OzmResFree(outer, 0);
}

TEST_F(StreamTest, DataBytesNeverRunPastTheEnd) {
    InstallBridge();
    Serve("d.bin", "0123456789", 10);
    OpenResource* stream = OzmResGet("d", ".bin", nullptr, true);
    unsigned char* at = OzmResGetDataBytes(4, stream);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(at), 4), "0123");
    // Asking for 0 bytes returns the current position and moves nothing.
    EXPECT_EQ(OzmResGetDataBytes(0, stream), at + 4);
    // Six bytes are left. A request for more is refused whole and leaves the position alone, so
    // asking for exactly 6 still succeeds afterwards.
    EXPECT_EQ(OzmResGetDataBytes(7, stream), nullptr);
    EXPECT_EQ(OzmResGetDataBytes(0xFFFFFFFFu, stream), nullptr);
    EXPECT_EQ(OzmResGetDataBytes(6, stream), at + 4);
    EXPECT_EQ(OzmResGetDataBytes(1, stream), nullptr);
    OzmResFree(stream, 0);

    ASSERT_TRUE(dir.WriteFile("d.bin", "0123456789"));
    OpenResource* disk = OzmResGet("d", "bin", nullptr, false);
    ASSERT_NE(disk, nullptr);
    unsigned char* block = OzmResGetDataBytes(3, disk);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "012");
    // A block read from disk is handed back separately, before its stream is freed.
    OzmResFreeDataBytes(disk, block);
    // Seven bytes remain, so 8 is refused, and so is a huge count.
    EXPECT_EQ(OzmResGetDataBytes(8, disk), nullptr);
    EXPECT_EQ(OzmResGetDataBytes(0x7FFFFFFFu, disk), nullptr);
    OzmResFree(disk, 0);
}

TEST_F(StreamTest, DataBlocksAndLongLinesStayInsideTheLineBuffer) {
    InstallBridge();
    const std::string longLine(9000, 'x');
    Serve("l.txt", longLine + "\nabc", static_cast<int>(longLine.size()) + 4);
    OpenResource* stream = OzmResGet("l", ".txt", nullptr, true);
    // The line buffer gives 8191 characters plus the terminator; the other 809 of the 9000 come
    // with the next call.
    EXPECT_EQ(std::string(OzmResGetNextLine()).size(), 8191u);
    EXPECT_EQ(std::string(OzmResGetNextLine()), std::string(809, 'x') + "\n");
    EXPECT_STREQ(OzmResGetData(2), "ab");
    // Unlike OzmResGetDataBytes, this call shortens an oversized request to what is left, here a
    // single byte.
    EXPECT_STREQ(OzmResGetData(100000), "c");
    EXPECT_EQ(OzmResGetData(1), nullptr);
    OzmResFree(stream, 0);
}

TEST_F(StreamTest, DiskStreamsOpenWithoutACallbackEvenWithTheNoDiskFlag) {
    ASSERT_TRUE(dir.WriteFile("sub/f.txt", "a\rb\r\nc"));
    int size = 0;
    OpenResource* stream = OzmResGet("sub\\f", "txt", &size, true);
    ASSERT_NE(stream, nullptr);
    // For a disk stream the reported size is 1, not the number of bytes.
    EXPECT_EQ(size, 1);
    // Disk reading turns a lone CR and a CR LF pair into one line feed, whereas a memory stream
    // keeps them.
    EXPECT_EQ(ReadLines(nullptr), (std::vector<std::string>{"a\n", "b\n", "c"}));
    EXPECT_EQ(stream->m_nLine, 4);
    OzmResFree(stream, 0);

    // With a callback installed the flag keeps the reader off the disk.
    InstallBridge();
    // The bridge does not serve this name, and the flag forbids looking on the disk; without the
    // flag the next call finds the file there.
    EXPECT_EQ(OzmResGet("sub/f", "txt", nullptr, true), nullptr);
    stream = OzmResGet("sub/f", ".txt", nullptr, false);
    ASSERT_NE(stream, nullptr);
    OzmResFree(stream, 0);
    // The stream came from the disk, so freeing it must not call the bridge.
    EXPECT_TRUE(gReleased.empty());
}

TEST_F(StreamTest, NamesThatLeaveTheFolderOpenNothing) {
    // A file exists both in the working folder and one level above, so an escaping name would find
    // something to open if it were let through.
    ASSERT_TRUE(dir.WriteFile("inside/x.txt", "x"));
    ASSERT_TRUE(dir.WriteFile("x.txt", "x"));
    ASSERT_TRUE(folder.Leave());
    ASSERT_TRUE(folder.Enter(dir.Join("inside")));
    for (const char* name : {"../x", "..\\x", "inside/../../x", "/etc/hostname", "\\x", "C:x",
                             "{kApplicationSupportFolderType}\\x", "OVERRIDE:x", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OzmResGet(name, "txt", nullptr, false), nullptr);
    }
    // The plain name opens, so the refusals above come from the form of the names and not from a
    // missing file.
    OpenResource* ok = OzmResGet("x", "txt", nullptr, false);
    ASSERT_NE(ok, nullptr);
    OzmResFree(ok, 0);
}

TEST_F(StreamTest, DofileRunsEachCommandLineOnce) {
    ConsoleFunc say("say", Record);
    // Blank lines and the indented # line run nothing, blanks around a command are dropped, and
    // the last line needs no line feed. The bracket runs first and leaves an empty result, so
    // "inner" is logged before "three".
    ASSERT_TRUE(
        dir.WriteFile("config.txt", "\n   \t\n  # say no\nsay one  \r\n\tsay two\nsay [say inner]three"));
    char name[] = "config.txt";
    EXPECT_STREQ(dofile(name), "Done executing file 'config.txt'");
    EXPECT_EQ(gRan, (std::vector<std::string>{"one", "two", "inner", "three"}));

    char missing[] = "startup.txt";
    EXPECT_STREQ(dofile(missing), "ERROR:  file 'startup.txt' doesn't exist");
    ASSERT_TRUE(dir.WriteFile("plain", "say plain\n"));
    char plain[] = "plain";
    gRan.clear();
    EXPECT_STREQ(dofile(plain), "Done executing file 'plain'");
    EXPECT_EQ(gRan, (std::vector<std::string>{"plain"}));
    // The file exists one level up, yet a name leaving the folder is reported as missing.
    char escaping[] = "../config.txt";
    EXPECT_STREQ(dofile(escaping), "ERROR:  file '../config.txt' doesn't exist");

    // The bridge is asked first.
    InstallBridge();
    // The name that failed above now succeeds, since the bridge serves it without a file on disk.
    Serve("startup.txt", "say served\n", 11);
    gRan.clear();
    EXPECT_STREQ(dofile(missing), "Done executing file 'startup.txt'");
    EXPECT_EQ(gRan, (std::vector<std::string>{"served"}));
    ASSERT_EQ(gReleased.size(), 1u);
    // dofile releases with a size of 0, not with the 11 it was served.
    EXPECT_EQ(gReleased[0].second, 0);
}
