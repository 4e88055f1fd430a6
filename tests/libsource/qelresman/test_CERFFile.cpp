/*
 * Tests the archive format from both ends: CERFFile writes, reads, compares and unpacks archives,
 * and the resource manager mounts them and serves their entries. Writing follows a fixed order:
 * Create, SetVersion, WriteHeader, WriteStringTable, then SetNumEntries with WriteResource, or
 * ImportFiles in their place, and Finish last. Reading calls Read for the header and then
 * ReadHeaderVariance for the strings, keys and resource list. The fixture's aliases keep archives,
 * source files and unpacked files in separate folders, and its helpers write an archive or fetch
 * one resource as a string.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CERFFile.h"
#include "CQelEncapsulatedFile.h"
#include "CQelKeyTable.h"
#include "CResGFF.h"
#include "PVXClock.h"
#include "WarningsLog.h"
#include "test_CQelResManFixture.h"

namespace {

const unsigned short kTypeTGA = 3;
const unsigned short kTypeUTC = 2027;

// Reads a little-endian 32-bit value by starting at the highest byte and shifting down to the
// lowest: 03 00 00 00 gives 3. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended over the others. The caller must make sure that four bytes exist at the offset.
uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

struct Entry {
    const char* name;
    unsigned short type;
    std::string bytes;
};

// Shared by RecordProgress and the test that passes it as a callback. A plain function has no
// object to store into, so the test clears this list before each run it measures.
std::vector<std::pair<int, int>> g_progress;

// Also checks that the last two arguments given to ImportFiles or ExportFilesFromERF, 10 and 90
// here, reach the callback unchanged.
int RecordProgress(int done, int total, int a, int b) {
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 90);
    g_progress.emplace_back(done, total);
    return 1;
}

// 2024-02-01 12:00 UTC: build year 124, day 31 in any time zone within 12 hours.
void FixedClock(struct timespec* now) {
    now->tv_sec = 1706788800;
    now->tv_nsec = 0;
}

class ERFTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        Alias("ERFSAVE", Root().Join("saves").c_str());
        Alias("ERFGIP", Root().Join("gip").c_str());
        Alias("ERFOUT", Root().Join("out").c_str());
        // The out folder has to exist up front because some tests place a link or a folder inside
        // it before they unpack.
        ASSERT_EQ(mkdir(Root().Join("out").c_str(), 0755), 0);
    }
    // Drops the archives that a test left mounted. Each table is taken off the list, emptied and
    // then deleted, and this comes before the base TearDown because the loop still works through
    // m_man.
    void TearDown() override {
        while (m_man->m_lEncapsulated.Count() > 0) {
            CQelKeyTable* table = m_man->m_lEncapsulated.RemoveHead();
            table->DestroyTable();
            delete table;
        }
        ResManTest::TearDown();
    }
    // Returns the table at the head of the manager's list. Call it only after an archive has been
    // added, as it does not check for an empty list.
    CQelKeyTable* Newest() { return m_man->m_lEncapsulated.GetAtPos(m_man->m_lEncapsulated.GetHeadPos()); }

    // Writes path + ".sav" with room for capacity entries.
    int WriteArchive(const char* path, const char* version, unsigned capacity,
                     const std::vector<Entry>& entries, std::vector<CERFString> strings = {}) {
        // Returns nonzero only if every step worked. The strings must be in place before
        // WriteStringTable runs, since their size moves the key list that follows them.
        CERFFile erf;
        erf.m_lStrings = std::move(strings);
        if (!erf.Create(path)) {
            return 0;
        }
        erf.SetVersion(version);
        int ok = erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(capacity);
        for (const Entry& e : entries) {
            // The CRes only borrows the bytes of the entry. Its pointer is cleared again before it
            // goes out of scope, so the string stays their sole owner.
            CRes res;
            res.m_pResource = const_cast<char*>(e.bytes.data());
            res.m_nSize = static_cast<uint32_t>(e.bytes.size());
            // Once a step has failed, ok stays 0 and the remaining entries are not written.
            ok = ok && erf.WriteResource(e.name, e.type, &res, 0, nullptr);
            res.m_pResource = nullptr;
        }
        // Finish stands first so that it runs even when ok is already 0.
        return erf.Finish() && ok;
    }

    std::string Serve(const char* name, unsigned short type) {
        qeltest::TestRes* res = qeltest::Attach(name, type);
        std::string out = res->Demand() != nullptr ? res->Bytes() : "<none>";
        if (res->GetDemands() > 0) {
            res->Release();
        }
        m_man->ReleaseResObject(res);
        delete res;
        return out;
    }
};

// Room is made for three entries but two are written, so the third slot must come out as a
// placeholder that the mounted table does not count.
TEST_F(ERFTest, WrittenLayoutServesEntriesAndSkipsPlaceholders) {
    PVX::SetWallClockSource(FixedClock);
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTC ", "V3.2");
    gff.WriteFieldINT(&top, 42, "Value");
    {
        // The inner scope destroys the writer before the file is read back.
        CERFFile erf;
        ASSERT_TRUE(erf.Create("ERFSAVE:game"));
        erf.SetVersion("MOD V1.0");
        ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(3));
        CRes raw;
        std::string hello = "hello";
        raw.m_pResource = hello.data();
        raw.m_nSize = 5;
        EXPECT_TRUE(erf.WriteResource("Portrait", kTypeTGA, &raw, 0, nullptr));
        EXPECT_TRUE(erf.WriteResource("pc", kTypeUTC, &gff, 1, nullptr));
        raw.m_pResource = nullptr;
        EXPECT_TRUE(erf.Finish());
    }
    PVX::SetWallClockSource(nullptr);
    std::string f = Root().ReadFile("saves/game.sav");
    // The header takes 160 bytes, three keys of 24 bytes take 72 and three resource entries of 8
    // bytes take 24, which makes the 96; "hello" adds 5.
    ASSERT_GE(f.size(), 160u + 96u + 5u);
    EXPECT_EQ(f.substr(0, 8), "MOD V1.0");
    // Pairs of offset and expected value. With no strings the string block and the key list both
    // start at 160, and the resource list starts after three keys at 232. The fixed clock gives
    // year 124, counted from 1900, and day 31, counted from 0.
    const uint32_t kHeader[][2] = {{8, 0},    {12, 0},        {16, 3},   {20, 160},
                                   {24, 160}, {28, 160 + 72}, {32, 124}, {36, 31}};
    for (const auto& field : kHeader) {
        EXPECT_EQ(Get32(f, field[0]), field[1]) << "offset " << field[0];
    }
    EXPECT_EQ(std::string(f.data() + 160, 16), std::string("portrait\0\0\0\0\0\0\0\0", 16));
    // The second key starts at 160 + 24, and its id, 16 bytes in, is its index in the resource
    // list.
    EXPECT_EQ(Get32(f, 160 + 24 + 16), 1u);
    // The unused third key starts at 160 + 48 with an empty name and has type 0xFFFF in the low
    // half of the word 20 bytes in.
    EXPECT_EQ(std::string(f.data() + 160 + 48, 16), std::string(16, '\0'));
    EXPECT_EQ(Get32(f, 160 + 48 + 20) & 0xFFFF, 0xFFFFu);
    // The third resource entry, at 232 + 16, has no data; its offset and size both hold the filler
    // 0xBAADF00D.
    EXPECT_EQ(Get32(f, 232 + 16), 0xBAADF00Du);
    EXPECT_EQ(Get32(f, 232 + 20), 0xBAADF00Du);
    EXPECT_EQ(f.substr(Get32(f, 232), Get32(f, 236)), "hello");

    ASSERT_EQ(m_man->AddEncapsulatedResourceFile("ERFSAVE:game", 1), 1);
    // Two and not three: the placeholder gets no key.
    EXPECT_EQ(Newest()->GetEntryCount(1), 2u);
    EXPECT_EQ(Serve("portrait", kTypeTGA), "hello");
    CResGFF loaded(kTypeUTC, "UTC ", CResRef("pc"));
    ASSERT_TRUE(loaded.m_bLoaded);
    CResStruct loadedTop;
    loaded.GetTopLevelStruct(&loadedTop);
    int found = 0;
    EXPECT_EQ(loaded.ReadFieldINT(&loadedTop, "Value", found), 42);
}

TEST_F(ERFTest, WritingRefusesWhatCannotBeKeyed) {
    Write("gip/a.utc", "abc");
    Write("gip/noext", "abc");
    Write("gip/a.zzz", "abc");
    Write("gip/seventeencharsxyz.utc", "abc");
    CERFFile erf;
    ASSERT_TRUE(erf.Create("ERFSAVE:refuse"));
    erf.SetVersion("MOD V1.0");
    ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(1));
    // The order matters because there is room for one entry. The refused paths come first and must
    // not use up the slot, then a.utc takes it, and the same path is refused when it comes again.
    // The long name has 17 characters, one more than the 16-byte name field holds.
    const struct {
        const char* path;
        int result;
    } kCases[] = {
        {"ERFGIP:missing.utc", 0},           {"ERFGIP:noext", 0}, {"ERFGIP:a.zzz", 0},
        {"ERFGIP:seventeencharsxyz.utc", 0}, {"ERFGIP:a.utc", 1}, {"ERFGIP:a.utc", 0},  // capacity reached
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(erf.WriteResource(CQelString(c.path), nullptr), c.result) << c.path;
    }
    EXPECT_EQ(erf.m_nEntryCount, 1u);
}

TEST_F(ERFTest, StringsPrecedeKeysAndReadBack) {
    std::vector<CERFString> strings = {{0, "Hello"}, {2, "Bonjour"}};
    ASSERT_TRUE(WriteArchive("ERFSAVE:str", "MOD V1.0", 1, {{"a", kTypeTGA, "x"}}, strings));
    std::string f = Root().ReadFile("saves/str.sav");
    EXPECT_EQ(Get32(f, 8), 2u);
    // Each string costs 8 bytes besides its text: 8 + 5 for "Hello" and 8 + 7 for "Bonjour" make
    // 28. The key list therefore starts at 160 + 28 = 188, and the resource list one 24-byte key
    // later.
    EXPECT_EQ(Get32(f, 12), 28u);
    EXPECT_EQ(Get32(f, 24), 188u);
    EXPECT_EQ(Get32(f, 28), 188u + 24u);

    CERFFile erf;
    ASSERT_EQ(erf.Read("ERFSAVE:str"), 1);
    ASSERT_EQ(erf.ReadHeaderVariance("ERFSAVE:str"), 1);
    ASSERT_EQ(erf.m_lStrings.size(), 2u);
    EXPECT_EQ(erf.m_lStrings[1].m_nLanguage, 2u);
    EXPECT_EQ(erf.m_lStrings[1].m_sText, "Bonjour");
    ASSERT_EQ(erf.m_lKeys.size(), 1u);
    EXPECT_EQ(erf.m_lResources[0].m_nSize, 1u);

    ASSERT_EQ(m_man->AddEncapsulatedResourceFile("ERFSAVE:str", 2), 1);
    // The cast relies on the table having been built from an archive file, as the line above has
    // just done.
    auto* reader = static_cast<CQelEncapsulatedFile*>(Newest()->m_ppArchives[0]);
    CQelString text;
    EXPECT_TRUE(reader->m_cLocStrings.GetString(2, &text));
    EXPECT_STREQ(text.CStr(), "Bonjour");
}

TEST_F(ERFTest, KindDecidesRequiredFileType) {
    // The version text has to fit the file extension: a .sav needs "MOD V1.0" and refuses "ERF
    // V1.0", while an .erf does the reverse. The last row has a fitting version but no entries,
    // and that is refused as well.
    const struct {
        const char* ext;
        const char* version;
        unsigned entries;
        int built;
    } kCases[] = {
        {"sav", "MOD V1.0", 1, 1}, {"sav", "ERF V1.0", 1, 0}, {"erf", "MOD V1.0", 1, 0},
        {"erf", "ERF V1.0", 1, 1}, {"hak", "HAK V1.0", 1, 1}, {"mod", "MOD V1.0", 1, 1},
        {"vqm", "MOD V1.0", 1, 1}, {"mod", "MOD V1.1", 1, 0}, {"mod", "MOD V1.0", 0, 0},
    };
    int row = 0;
    for (const auto& c : kCases) {
        // A fresh name per row leaves one file with that name on disk. The archive is added
        // without an extension, so an older file of the same name could be picked instead.
        std::string name = "k" + std::to_string(row++);
        std::vector<Entry> entries;
        if (c.entries > 0) {
            entries.push_back({"a", kTypeTGA, "x"});
        }
        ASSERT_TRUE(WriteArchive(("ERFSAVE:" + name).c_str(), c.version, c.entries, entries));
        ASSERT_EQ(rename(Root().Join("saves/" + name + ".sav").c_str(),
                         Root().Join("saves/" + name + "." + c.ext).c_str()),
                  0);
        // The rename went past the code that looks paths up, so what it remembers is cleared
        // before the archive is searched under its new extension.
        PVXPathCase::Clear();
        EXPECT_EQ(m_man->AddEncapsulatedResourceFile(("ERFSAVE:" + name).c_str(), 1), c.built)
            << c.ext << " " << c.version << " " << c.entries;
    }
}

TEST_F(ERFTest, VqmHidesModOfTheSameName) {
    ASSERT_TRUE(WriteArchive("ERFSAVE:m", "MOD V1.0", 1, {{"a", kTypeTGA, "from mod"}}));
    // Both archives are first written as m.sav, so this one must be moved away before the next is
    // written over it.
    ASSERT_EQ(rename(Root().Join("saves/m.sav").c_str(), Root().Join("saves/m.mod").c_str()), 0);
    ASSERT_TRUE(WriteArchive("ERFSAVE:m", "MOD V1.0", 1, {{"a", kTypeTGA, "from vqm"}}));
    ASSERT_EQ(rename(Root().Join("saves/m.sav").c_str(), Root().Join("saves/m.vqm").c_str()), 0);
    PVXPathCase::Clear();
    ASSERT_EQ(m_man->AddEncapsulatedResourceFile("ERFSAVE:m", 2), 1);
    EXPECT_EQ(Serve("a", kTypeTGA), "from vqm");
}

TEST_F(ERFTest, DamagedArchivesServeOnlyWhatLiesInside) {
    ASSERT_TRUE(
        WriteArchive("ERFSAVE:good", "MOD V1.0", 2, {{"a", kTypeTGA, "alpha"}, {"b", kTypeTGA, "beta"}}));
    const std::string good = Root().ReadFile("saves/good.sav");
    // Two keys of 24 bytes follow the header, so the resource list starts at 208. The first entry
    // holds the offset of "a" there and its size 4 bytes later.
    const uint32_t res0 = 160 + 48;
    // Each row gives an offset to overwrite, the value put there, whether the archive can be
    // added, and what "a" and "b" then serve. SIZE_MAX as the offset means a cut to that many
    // bytes instead. A bad header or key list stops the mount, a bad resource list or string block
    // mounts but serves nothing, and damage to one entry costs just that entry: key id 7 with two
    // resources loses "a" and leaves "b".
    const qeltest::DamagedFile kCases[] = {
        {"truncated header", SIZE_MAX, 100, 0, "<none>", "<none>"},
        {"key count past end", 16, 0x10000000, 0, "<none>", "<none>"},
        {"key list past end", 24, 0xFFFFFFF0, 0, "<none>", "<none>"},
        {"resource list past end", 28, 0xFFFFFFF0, 1, "<none>", "<none>"},
        {"strings past end", 12, 0x7FFFFFFF, 1, "<none>", "<none>"},
        {"string entries past block", 8, 3, 1, "<none>", "<none>"},
        {"data size past end", res0 + 4, 0xFFFFFF00, 1, "<none>", "beta"},
        {"data offset past end", res0, 0x7FFFFFF0, 1, "<none>", "beta"},
        {"key id past list", 160 + 16, 7, 1, "<none>", "beta"},
    };
    int row = 0;
    for (const auto& c : kCases) {
        const std::string bytes = qeltest::Damaged(good, c);
        std::string name = "d" + std::to_string(row++);
        Write("saves/" + name + ".sav", bytes);
        EXPECT_EQ(m_man->AddEncapsulatedResourceFile(("ERFSAVE:" + name).c_str(), 1), c.built) << c.what;
        EXPECT_EQ(Serve("a", kTypeTGA), c.a) << c.what;
        EXPECT_EQ(Serve("b", kTypeTGA), c.b) << c.what;
        // Unmounted after each row, or its "a" and "b" could answer for the next damaged archive.
        m_man->RemoveEncapsulatedResourceFile(("ERFSAVE:" + name).c_str());

        CERFFile erf;
        // Read looks at the header alone, so it fails just for the file cut to 100 bytes, which is
        // shorter than the 160-byte header.
        EXPECT_EQ(erf.Read(("ERFSAVE:" + name).c_str()), c.at == SIZE_MAX ? 0 : 1) << c.what;
        if (erf.ReadHeaderVariance(("ERFSAVE:" + name).c_str()) == 0) {
            // A failed read must leave both lists empty, not partly filled.
            EXPECT_TRUE(erf.m_lKeys.empty() && erf.m_lResources.empty()) << c.what;
        }
    }
    CERFFile missing;
    EXPECT_EQ(missing.Read("ERFSAVE:missing"), 0);
    EXPECT_EQ(missing.ReadHeaderVariance("ERFSAVE:missing"), 0);
}

// A 50-file save: written from a folder, added as a source, unpacked again.
TEST_F(ERFTest, ImportedFolderServesAndUnpacksByteIdentical) {
    const char* kExt[] = {"utc", "uti", "git", "are", "ifo", "res", "tga"};
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 50; ++i) {
        std::string name = "file" + std::to_string(i) + "." + kExt[i % 7];
        // Sizes run from 1 byte for file 0 to 48,854 for file 49, with file 7 the exception at
        // 614,403. The fill pattern is shifted by i, so contents served under the wrong name show
        // up.
        std::string bytes(i == 7 ? 600 * 1024 + 3 : 1 + i * 997, '\0');
        for (size_t k = 0; k < bytes.size(); ++k) {
            bytes[k] = static_cast<char>((k * 31 + i) & 0xFF);
        }
        Write("gip/" + name, bytes);
        files.emplace_back(name, bytes);
    }
    g_progress.clear();
    {
        CERFFile erf;
        ASSERT_TRUE(erf.Create("ERFSAVE:game"));
        erf.SetVersion("MOD V1.0");
        ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable());
        // SetNumEntries is not called here; ImportFiles finds the number of files itself, which
        // the total of 50 in the progress calls confirms.
        EXPECT_EQ(erf.ImportFiles("ERFGIP:", nullptr, RecordProgress, 10, 90), 1);
        EXPECT_TRUE(erf.Finish());
    }
    ASSERT_EQ(g_progress.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        // Packing reports the index of each file, 0 to 49, and makes no closing call.
        EXPECT_EQ(g_progress[i], std::make_pair(i, 50));
    }

    ASSERT_EQ(m_man->AddEncapsulatedResourceFile("ERFSAVE:game", 1), 1);
    for (const auto& [name, bytes] : files) {
        size_t dot = name.find('.');
        unsigned short type = g_pQelBase->GetResTypeFromExtension(CQelString(name.c_str() + dot + 1));
        // Comparing inside EXPECT_TRUE makes a mismatch print the file name and not the contents,
        // which can be 600 KB.
        EXPECT_TRUE(Serve(name.substr(0, dot).c_str(), type) == bytes) << name;
    }

    g_progress.clear();
    CERFFile reader;
    ASSERT_EQ(reader.Read("ERFSAVE:game"), 1);
    ASSERT_EQ(reader.ReadHeaderVariance("ERFSAVE:game"), 1);
    reader.ExportFilesFromERF("ERFSAVE:game", "ERFOUT:", nullptr, RecordProgress, 10, 90);
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(Root().ReadFile("out/" + name) == bytes) << name;
    }
    // Unpacking makes one call more than packing, a closing 50 of 50.
    ASSERT_EQ(g_progress.size(), 51u);
    EXPECT_EQ(g_progress[49], std::make_pair(49, 50));
    EXPECT_EQ(g_progress[50], std::make_pair(50, 50));
}

// The read-back a save makes before it commits: every entry of the packed
// archive against the file it was packed from.
TEST_F(ERFTest, PackedFolderReadsBackAgainstItsFiles) {
    const std::string big(70 * 1024 + 5, 'b');
    struct Case {
        const char* what;
        const char* file;       // rewritten after packing; null: none
        std::string bytes;      // its new bytes
        long cut;               // archive cut to this many bytes; -1: whole
        int matches;
    };
    const Case cases[] = {
        {"as packed", nullptr, "", -1, 1},
        {"a byte changed past the first chunk", "big.utc", big.substr(0, big.size() - 1) + "c", -1, 0},
        {"a file grew", "pc.ifo", "party!", -1, 0},
        {"a file went", "pc.ifo", "", -1, 0},
        {"the archive cut inside the data", nullptr, "", 2000, 0},
    };
    for (const Case& c : cases) {
        // Both files are written again for each row, because the row before may have changed or
        // deleted one.
        Write("gip/big.utc", big);
        Write("gip/pc.ifo", "party");
        {
            CERFFile erf;
            ASSERT_TRUE(erf.Create("ERFSAVE:game"));
            erf.SetVersion("MOD V1.0");
            ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable());
            ASSERT_EQ(erf.ImportFiles("ERFGIP:", nullptr, nullptr, 0, 0), 1);
            ASSERT_TRUE(erf.Finish());
        }
        // A file name with empty new bytes means that the file is deleted.
        if (c.file != nullptr && c.bytes.empty()) {
            ASSERT_EQ(unlink(Root().Join(std::string("gip/") + c.file).c_str()), 0);
        } else if (c.file != nullptr) {
            Write(std::string("gip/") + c.file, c.bytes);
        }
        // The header and the lists for two entries end at 160 + 2 * 32 = 224, so a cut at 2000
        // still lets both reads succeed and leaves the loss for MatchesFolder to find.
        if (c.cut >= 0) {
            ASSERT_EQ(truncate(Root().Join("saves/game.sav").c_str(), c.cut), 0);
        }
        CERFFile reader;
        ASSERT_EQ(reader.Read("ERFSAVE:game"), 1) << c.what;
        ASSERT_EQ(reader.ReadHeaderVariance("ERFSAVE:game"), 1) << c.what;
        EXPECT_EQ(reader.MatchesFolder("ERFSAVE:game", "ERFGIP:"), c.matches) << c.what;
    }
}

TEST_F(ERFTest, UnpackingWritesOnlyPlainNamesAndFollowsNoLink) {
    Write("outside.utc", "keep");
    ASSERT_EQ(symlink(Root().Join("outside.utc").c_str(), Root().Join("out/link.utc").c_str()), 0);
    // The writer accepts these names, so it is the unpacking that has to refuse them. The name
    // "link" is harmless in itself, but a link of that name already stands in the target folder
    // and points at outside.utc.
    ASSERT_TRUE(WriteArchive("ERFSAVE:shared", "MOD V1.0", 6,
                             {{"..\\up", kTypeUTC, "bad"},
                              {"../up", kTypeUTC, "bad"},
                              {"c:up", kTypeUTC, "bad"},
                              {"..", kTypeUTC, "bad"},
                              {"link", kTypeUTC, "bad"},
                              {"ok", kTypeUTC, "good"}}));
    CERFFile erf;
    ASSERT_EQ(erf.Read("ERFSAVE:shared"), 1);
    ASSERT_EQ(erf.ReadHeaderVariance("ERFSAVE:shared"), 1);
    erf.ExportFilesFromERF("ERFSAVE:shared", "ERFOUT:", nullptr, nullptr, 0, 0);
    EXPECT_EQ(Root().ReadFile("out/ok.utc"), "good");
    EXPECT_EQ(Root().ReadFile("outside.utc"), "keep");
    // This is where "../up" would have landed, one level above the out folder.
    EXPECT_NE(access(Root().Join("up.utc").c_str(), F_OK), 0);
    EXPECT_NE(access(Root().Join("out/..utc").c_str(), F_OK), 0);
}

// Unpacking into an alias whose folder does not exist yet creates it; a
// target that cannot be written is reported and the rest still unpack.
TEST_F(ERFTest, UnpackingCreatesTheFolderAndReportsAFailedWrite) {
    // The entry that will fail stands between two others, so finding the last one shows that
    // unpacking went on after the failure.
    ASSERT_TRUE(WriteArchive(
        "ERFSAVE:game", "MOD V1.0", 3,
        {{"first", kTypeUTC, "one"}, {"blocked", kTypeUTC, "two"}, {"last", kTypeUTC, "three"}}));
    Alias("ERFNEW", Root().Join("new/game").c_str());
    CERFFile erf;
    ASSERT_EQ(erf.Read("ERFSAVE:game"), 1);
    ASSERT_EQ(erf.ReadHeaderVariance("ERFSAVE:game"), 1);
    erf.ExportFilesFromERF("ERFSAVE:game", "ERFNEW:", nullptr, nullptr, 0, 0);
    EXPECT_EQ(Root().ReadFile("new/game/first.utc"), "one");
    EXPECT_EQ(Root().ReadFile("new/game/blocked.utc"), "two");
    EXPECT_EQ(Root().ReadFile("new/game/last.utc"), "three");
    EXPECT_EQ(qeltest::ReadWarningsLog(), "");

    // A folder standing where a file should go cannot be written over.
    ASSERT_EQ(mkdir(Root().Join("out/blocked.utc").c_str(), 0755), 0);
    // The same reader unpacks a second time without reading the archive again; its lists remain
    // valid.
    erf.ExportFilesFromERF("ERFSAVE:game", "ERFOUT:", nullptr, nullptr, 0, 0);
    EXPECT_EQ(Root().ReadFile("out/first.utc"), "one");
    EXPECT_EQ(Root().ReadFile("out/last.utc"), "three");
    const std::string log = qeltest::ReadWarningsLog();
    EXPECT_NE(log.find("blocked.utc"), std::string::npos) << log;
    EXPECT_EQ(log.find("first.utc"), std::string::npos) << log;
}

}  // namespace

namespace {

// A module archive cut short (at 50,000 bytes of 90,000) keeps the
// resources that lie before the cut; the archive is named in the warnings
// log once, with the first resource it lost and where it ends. A whole
// archive says nothing.
TEST_F(ERFTest, AnArchiveCutShortIsNamedWithTheFirstResourceItLost) {
    // The lists for three entries end at byte 256, so "floor" runs from about 30,256 to 60,256.
    // The cut at 50,000 falls inside it, which leaves "walls" whole and loses both "floor" and
    // "roof".
    const std::vector<Entry> entries = {{"walls", kTypeTGA, std::string(30000, 'w')},
                                        {"floor", kTypeTGA, std::string(30000, 'f')},
                                        {"roof", kTypeTGA, std::string(30000, 'r')}};
    ASSERT_TRUE(WriteArchive("ERFSAVE:whole", "MOD V1.0", 3, entries));
    ASSERT_TRUE(WriteArchive("ERFSAVE:cut", "MOD V1.0", 3, entries));
    ASSERT_EQ(truncate(Root().Join("saves/cut.sav").c_str(), 50000), 0);
    ASSERT_EQ(m_man->AddEncapsulatedResourceFile(CQelString("ERFSAVE:whole"), 1), 1);
    EXPECT_EQ(qeltest::ReadWarningsLog(), "");
    // The whole archive has to go first, or it could serve the resources that the cut one has
    // lost.
    ASSERT_EQ(m_man->RemoveEncapsulatedResourceFile(CQelString("ERFSAVE:whole")), 1);
    // The cut archive is added three times in all, so the single line counted at the end shows
    // that it is named once and not once per mount.
    for (int add = 0; add < 2; ++add) {
        ASSERT_EQ(m_man->AddEncapsulatedResourceFile(CQelString("ERFSAVE:cut"), 1), 1);
        ASSERT_EQ(m_man->RemoveEncapsulatedResourceFile(CQelString("ERFSAVE:cut")), 1);
    }
    ASSERT_EQ(m_man->AddEncapsulatedResourceFile(CQelString("ERFSAVE:cut"), 1), 1);
    EXPECT_EQ(Serve("walls", kTypeTGA), std::string(30000, 'w'));
    // Part of this data is still in the file, but a resource is served whole or not at all.
    EXPECT_EQ(Serve("floor", kTypeTGA), "<none>");
    const std::string log = qeltest::ReadWarningsLog();
    EXPECT_EQ(log.rfind("Warning: In the game data file \"erfsave/cut.sav\" at byte 50000: the data of 2 of its 3 resources, \"floor.tga\" the first, lies "
                            "past the end of the file (it may be cut short); the game goes without them "
                            "(libsource/qelresman/CQelEncapsulatedFile.cpp, line ",
                        0),
              0u)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
