/*
 * Writes key files and archives, some valid and some with damaged bytes, into temporary folders
 * and checks what the table, archive and manager classes make of them. A key maps a name and type
 * to an ID, and the ID picks an entry in an archive. The first tests build a CQelKeyTable directly
 * and one drives an archive object by itself. The last two go through CQelResMan, where an object
 * is bound, demanded or requested, released and then unbound.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelKeyTable.h"
#include "CQelResFile.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "KeyFileWriter.h"
#include "TempDir.h"

namespace {

const unsigned short kKeyFileTypeTGA = 3;
const unsigned short kKeyFileTypeMDL = 2002;

// Overwrites four bytes in place, lowest byte first, so 0xFFFFFFF0 is stored as F0 FF FF FF. The
// string must already reach at + 4, since operator[] does not grow it.
void Set32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

}  // namespace

// "HD0:" and "CD0:" point at two temporary folders.
class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pQelBase = &m_base;
        m_base.m_pcAliasList->Add("HD0", m_hd0.Path().c_str());
        m_base.m_pcAliasList->Add("CD0", m_cd0.Path().c_str());
    }
    // Runs after the test's own objects are gone, so resource objects still
    // reach the manager when they are destroyed.
    void TearDown() override {
        g_pQelResMan = nullptr;
        g_pQelBase = nullptr;
    }

    // Replaces the key file and loads it into the given table, returning 1 on success and 0 on
    // refusal. The 3 comes back in the loaded IDs, from bit 14 upwards.
    int Build(CQelKeyTable& table, const std::string& keyFile) {
        m_hd0.WriteFile("mainkey.key", keyFile);
        return table.BuildNewTable(kQelSourceKeyFile, "HD0:MAINKEY", 3, 0);
    }

    qeltest::IsolatedEnvironment m_env;
    qeltest::TempDir m_hd0;
    qeltest::TempDir m_cd0;
    CQelBase m_base;
};

namespace {

// The two keys share a name once case is ignored, and their IDs are crossed: the TGA key points at
// entry 1, the MDL key at entry 0. A lookup that ignored the type would return the wrong bytes.
qeltest::KeyFileContents OneArchive() {
    qeltest::KeyFileContents c;
    c.archives = {{"data\\x.qif", 0, 1}};
    c.keys = {{"Door01", kKeyFileTypeTGA, qeltest::KeyId(0, 1)},
              {"door01", kKeyFileTypeMDL, qeltest::KeyId(0, 0)}};
    return c;
}

std::string TwoResources() {
    return qeltest::WriteQiffFile({{"first", kKeyFileTypeMDL}, {"second!", kKeyFileTypeTGA}});
}

}  // namespace

TEST_F(KeyFileTest, SlotCountFollowsTheKeyCount) {
    // The rows agree with 1023 + keys * 20 / 17, rounded down: 17 keys add 20 and give 1043, 10000
    // keys add 11764 and give 12787. Zero keys is accepted because the file still lists an
    // archive; a file with neither is refused in a later test.
    const struct {
        unsigned keys;
        unsigned slots;
    } cases[] = {{0, 1023}, {1, 1024}, {17, 1043}, {10000, 12787}};
    for (const auto& c : cases) {
        qeltest::KeyFileContents contents;
        contents.archives = {{"data\\x.qif", 0, 1}};
        for (unsigned i = 0; i < c.keys; ++i) {
            contents.keys.push_back(
                {"k" + std::to_string(i), kKeyFileTypeTGA, qeltest::KeyId(0, i & 0x3FFF)});
        }
        CQelKeyTable table;
        ASSERT_EQ(Build(table, qeltest::WriteKeyFile(contents)), 1) << c.keys;
        EXPECT_EQ(table.m_nTableSize, c.slots) << c.keys;
        EXPECT_EQ(table.GetEntryCount(1), c.keys);
        if (c.keys > 0) {
            EXPECT_NE(table.FindKey(CResRef(("k" + std::to_string(c.keys - 1)).c_str()), kKeyFileTypeTGA),
                      nullptr);
        }
    }
}

TEST_F(KeyFileTest, KeysAreLowerCasedStampedAndServedByTheirArchive) {
    m_hd0.WriteFile("data/x.qif", TwoResources());
    qeltest::KeyFileContents contents = OneArchive();
    // Both spellings fold to one name and type. The first points at entry 0 with the two top bits
    // set, the second at entry 1 without them, so the final check can tell which was kept.
    contents.keys.push_back({"dup", kKeyFileTypeTGA, 0xC0000000 | qeltest::KeyId(0, 0)});
    contents.keys.push_back({"DUP", kKeyFileTypeTGA, qeltest::KeyId(0, 1)});
    CQelKeyTable table;
    ASSERT_EQ(Build(table, qeltest::WriteKeyFile(contents)), 1);
    ASSERT_EQ(table.m_nArchiveCount, 1u);
    CQelPackedFile* archive = table.m_ppArchives[0];
    EXPECT_STREQ(archive->m_sName.CStr(), "HD0:data\\x");
    EXPECT_EQ(archive->m_bHeaderLoaded, 1);
    EXPECT_EQ(archive->m_bOpen, 1);  // kept open while the header is loaded

    CKeyTableEntry* e = table.FindKey(CResRef("DOOR01"), kKeyFileTypeTGA);
    ASSERT_NE(e, nullptr);
    // Table number 3 sits above the 14-bit entry index: 3 << 14 is 49152, and entry 1 makes it
    // 49153. The archive calls below take this stamped ID as it is and still reach entry 1.
    EXPECT_EQ(e->m_nID, (3u << 14) | 1u);
    char buffer[16] = {};
    EXPECT_EQ(archive->GetResourceSize(e->m_nID), 7u);
    EXPECT_EQ(archive->ReadResource(e->m_nID, buffer, sizeof(buffer), 0), 7u);
    EXPECT_STREQ(buffer, "second!");
    EXPECT_EQ(archive->ReadResource(e->m_nID, buffer, 3, 0), 3u);  // shorter buffer
    // The first duplicate wins; its kind bits are cleared.
    EXPECT_EQ(table.FindKey(CResRef("dup"), kKeyFileTypeTGA)->m_nID, 3u << 14);
}

TEST_F(KeyFileTest, ArchiveFallsBackToCd0UnlessPinned) {
    // Each case has its own key-file folder and alias.
    const struct {
        const char* alias;
        uint16_t location;
        bool beside;
        const char* expected;
    } cases[] = {
        {"HDA", 1, false, "HDA:data\\x"},
        {"HDB", 2, false, "CD0:data\\x"},
        {"HDC", 2, true, "HDC:data\\x"},
    };
    m_cd0.WriteFile("data/x.qif", TwoResources());
    for (const auto& c : cases) {
        // Declared before the table, so the folder is deleted after the table has been destroyed.
        qeltest::TempDir folder;
        m_base.m_pcAliasList->Add(c.alias, folder.Path().c_str());
        if (c.beside) {
            folder.WriteFile("data/x.qif", TwoResources());
        }
        qeltest::KeyFileContents contents = OneArchive();
        contents.archives[0].location = c.location;
        folder.WriteFile("mainkey.key", qeltest::WriteKeyFile(contents));
        CQelKeyTable table;
        ASSERT_EQ(table.BuildNewTable(kQelSourceKeyFile, CQelString(c.alias) + ":MAINKEY", 3, 0), 1)
            << c.alias;
        EXPECT_STREQ(table.m_ppArchives[0]->m_sName.CStr(), c.expected) << c.alias;
        // Of the three rows, HDA alone expects 0: location 1 with nothing beside the key file,
        // although CD0: has a copy. The build still returns 1 there.
        EXPECT_EQ(table.m_ppArchives[0]->m_bHeaderLoaded, c.location != 1 || c.beside ? 1 : 0) << c.alias;
    }
}

TEST_F(KeyFileTest, HostileKeyFilesFailCleanly) {
    const std::string good = qeltest::WriteKeyFile(OneArchive());
    // A 24-byte header, one 12-byte archive entry at 24 and 11 name bytes at 36 put the key table
    // at 47; byte 46 is the name's terminator.
    const uint32_t keyTable = 24 + 12 + 11;  // archive table, then "data\x.qif\0"
    // Offsets 8 and 12 hold the archive and key counts, 16 and 20 the positions of their tables,
    // and 24 + 4 the archive's name offset. 0x40000000 archives of 12 bytes need 0x300000000
    // bytes, which is 0 in 32 bits, so a size computed that way would look small enough.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"truncated header", [](std::string& b) { b.resize(20); }},
        {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
        {"wrong version", [](std::string& b) { b[5] = '2'; }},
        {"no keys and no archives", [](std::string& b) { Set32(b, 8, 0), Set32(b, 12, 0); }},
        {"huge key count", [](std::string& b) { Set32(b, 12, 0xFFFFFFFF); }},
        {"key table beyond the file", [](std::string& b) { Set32(b, 20, 0xFFFFFFF0); }},
        {"truncated keys", [](std::string& b) { b.resize(b.size() - 1); }},
        {"huge archive count", [](std::string& b) { Set32(b, 8, 0x40000000); }},
        {"archive table after the key table", [](std::string& b) { Set32(b, 16, keyTable + 1); }},
        {"name offset before the stretch", [](std::string& b) { Set32(b, 24 + 4, 4); }},
        {"name offset past the stretch", [](std::string& b) { Set32(b, 24 + 4, keyTable); }},
        {"name offset far outside", [](std::string& b) { Set32(b, 24 + 4, 0xFFFFFFFF); }},
        {"unterminated name", [](std::string& b) { b[keyTable - 1] = 'q'; }},
        {"name without a dot", [](std::string& b) { b[24 + 12 + 6] = '_'; }},
        {"name climbing out", [](std::string& b) { b.replace(24 + 12, 5, "..\\.."); }},
        {"name with an alias", [](std::string& b) { b[24 + 12 + 1] = ':'; }},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        CQelKeyTable table;
        EXPECT_EQ(Build(table, bytes), 0) << c.what;
        // A refused file must leave nothing half built, whatever stage the check failed at.
        EXPECT_EQ(table.m_nTableSize, 0u) << c.what;
        EXPECT_EQ(table.m_nArchiveCount, 0u) << c.what;
    }
    // One table takes three refused calls, for an empty name, an absent file and a source kind of
    // 9, and then a good build. This shows that a failure leaves the table usable.
    CQelKeyTable table;
    m_hd0.WriteFile("mainkey.key", good);
    EXPECT_EQ(table.BuildNewTable(kQelSourceKeyFile, "", 3, 0), 0);
    EXPECT_EQ(table.BuildNewTable(kQelSourceKeyFile, "HD0:missing", 3, 0), 0);
    EXPECT_EQ(table.BuildNewTable(9, "HD0:MAINKEY", 3, 0), 0);
    EXPECT_EQ(Build(table, good), 1);
}

TEST_F(KeyFileTest, HostileArchivesServeNothing) {
    const std::string good = TwoResources();
    // A 20-byte header and two 16-byte entries put the data at 52, and its 5 + 7 bytes end the
    // file at 64.
    const uint32_t dataStart = 20 + 2 * 16;
    // Two rows miss by one byte: 58 + 7 and 52 + 13 both give 65 against a length of 64. Others
    // aim at 32-bit overflow: 0x20000000 entries of 16 bytes come to 0, and 52 + 0xFFFFFFF0 comes
    // to 36.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"truncated header", [](std::string& b) { b.resize(19); }},
        {"wrong magic", [](std::string& b) { b[0] = 'K'; }},
        {"wrong version", [](std::string& b) { b[4] = 'v'; }},
        {"no resources", [](std::string& b) { Set32(b, 8, 0); }},
        {"huge count", [](std::string& b) { Set32(b, 8, 0x20000000); }},
        {"table beyond the file", [](std::string& b) { Set32(b, 16, dataStart); }},
        {"table offset far outside", [](std::string& b) { Set32(b, 16, 0xFFFFFFF0); }},
        {"entry beyond the archive", [](std::string& b) { Set32(b, 20 + 16 + 4, dataStart + 6); }},
        {"entry size beyond the archive", [](std::string& b) { Set32(b, 20 + 8, 13); }},
        {"entry wrapping around", [](std::string& b) { Set32(b, 20 + 8, 0xFFFFFFF0); }},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        m_hd0.WriteFile("data/x.qif", bytes);
        CQelKeyTable table;
        // A broken archive does not fail the key file: the build returns 1 and its keys can be
        // found, but the archive reports size 0 and reads nothing.
        ASSERT_EQ(Build(table, qeltest::WriteKeyFile(OneArchive())), 1) << c.what;
        CQelPackedFile* archive = table.m_ppArchives[0];
        EXPECT_EQ(archive->m_bHeaderLoaded, 0) << c.what;
        EXPECT_EQ(archive->m_bOpen, 0) << c.what;
        char buffer[8];
        uint32_t id = table.FindKey(CResRef("door01"), kKeyFileTypeMDL)->m_nID;
        EXPECT_EQ(archive->GetResourceSize(id), 0u) << c.what;
        // Takes a reference so that the read below is refused for the missing header and not for
        // want of an open file. DeleteRefCount() gives it back.
        EXPECT_EQ(archive->AddRefCount(), 1) << c.what;
        EXPECT_EQ(archive->ReadResource(id, buffer, sizeof(buffer), 0), 0u) << c.what;
        archive->DeleteRefCount();
    }
}

TEST_F(KeyFileTest, ArchiveReferencesOpenAndCloseTheFiles) {
    m_hd0.WriteFile("data/x.qif", TwoResources());
    CQelResFile archive;
    archive.m_sName = "HD0:data\\x";
    char buffer[8] = {};
    EXPECT_EQ(archive.ReadResource(0, buffer, 8, 0), 0u);  // no header yet
    ASSERT_EQ(archive.LoadHeader(0), 1);
    // LoadHeader() keeps a reference of its own, which UnloadHeader() drops below; the count of 0
    // there shows that the refused reads left none behind.
    EXPECT_EQ(archive.m_nRefCount, 1);
    EXPECT_EQ(archive.m_nSize, TwoResources().size());
    EXPECT_EQ(archive.ReadResource(qeltest::KeyId(0, 2), buffer, 8, 0), 0u);  // past the table
    EXPECT_EQ(archive.ReadResource(0, nullptr, 8, 0), 0u);
    // Background reads are counted apart from the reference held by the header. The buffer has to
    // stay in place until the polling loop has seen the read finish.
    EXPECT_EQ(archive.AddAsyncRefCount(), 1);
    EXPECT_EQ(archive.m_bAsyncOpen, 1);
    archive.ReadResourceAsync(0, buffer, 8, 0);
    while (!archive.GetAsyncFile()->ReadAsyncComplete()) {
    }
    EXPECT_STREQ(buffer, "first");
    EXPECT_EQ(archive.DeleteAsyncRefCount(), 0);
    EXPECT_EQ(archive.m_bAsyncOpen, 0);
    archive.UnloadHeader();
    EXPECT_EQ(archive.m_bOpen, 0);
    EXPECT_EQ(archive.m_nRefCount, 0);
    EXPECT_EQ(archive.LoadHeader(0), 1);  // loads again
}

TEST_F(KeyFileTest, DemandServesTheWinningSourcesBytes) {
    m_hd0.WriteFile("data/one.qif",
                    qeltest::WriteQiffFile({{"key a", kKeyFileTypeTGA}, {"key c", kKeyFileTypeMDL}}));
    m_hd0.WriteFile("data/two.qif", qeltest::WriteQiffFile({{"key b", kKeyFileTypeTGA}}));
    m_hd0.WriteFile("override/a.tga", "override a");
    qeltest::KeyFileContents contents;
    // The archive number in an ID is the position in this list, so KeyId(1, 0) leads to two.qif
    // and the text "key b".
    contents.archives = {{"data\\one.qif", 0, 1}, {"data\\two.qif", 0, 2}};
    contents.keys = {{"A", kKeyFileTypeTGA, qeltest::KeyId(0, 0)},
                     {"c", kKeyFileTypeMDL, qeltest::KeyId(0, 1)},
                     {"b", kKeyFileTypeTGA, qeltest::KeyId(1, 0)}};
    m_hd0.WriteFile("mainkey.key", qeltest::WriteKeyFile(contents));
    CQelResMan resman;
    g_pQelResMan = &resman;
    ASSERT_EQ(resman.AddKeyTable("HD0:MAINKEY", kQelSourceKeyFile, 0), 1);
    ASSERT_EQ(resman.AddResourceDirectory("HD0:override"), 1);
    const struct {
        const char* name;
        unsigned short type;
        const char* bytes;  // null: not served
    } cases[] = {
        {"a", kKeyFileTypeTGA, "override a"},
        {"b", kKeyFileTypeTGA, "key b"},
        {"C", kKeyFileTypeMDL, "key c"},
        {"c", kKeyFileTypeTGA, nullptr},
    };
    for (const auto& c : cases) {
        CRes res;
        resman.SetResObject(CResRef(c.name), c.type, &res);
        const char* data = static_cast<const char*>(res.Demand());
        // The name c exists as MDL but is asked for as TGA. Without a match Demand() returns null,
        // and there is no demand to release.
        if (c.bytes == nullptr) {
            EXPECT_EQ(data, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(std::string(data, res.GetSize()), c.bytes) << c.name;
        res.Release();
        resman.ReleaseResObject(&res);
    }
    // The same bytes through a queued background read.
    CRes queued;
    resman.SetResObject(CResRef("b"), kKeyFileTypeTGA, &queued);
    ASSERT_EQ(queued.Request(), 1);
    // Update() has to be called for a queued read to advance. The limit of ten calls turns a stuck
    // read into a failed assertion below instead of an endless loop.
    for (int frame = 0; frame < 10 && !(queued.m_nStatus & CRes::kLoaded); ++frame) {
        resman.Update();
    }
    ASSERT_NE(queued.GetData(), nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(queued.GetData()), queued.GetSize()), "key b");
    resman.ReleaseResObject(&queued);
    EXPECT_EQ(resman.RemoveResourceDirectory("HD0:override"), 1);
    EXPECT_EQ(resman.RemoveFixedKeyTableFile("HD0:MAINKEY"), 1);
}

TEST_F(KeyFileTest, RebuildingTheKeyFileMovesOrLetsGoOfItsObjects) {
    m_hd0.WriteFile("data/x.qif", TwoResources());
    qeltest::KeyFileContents before = OneArchive();  // door01 as TGA and MDL
    before.keys.push_back({"gone", kKeyFileTypeTGA, qeltest::KeyId(0, 0)});
    m_hd0.WriteFile("mainkey.key", qeltest::WriteKeyFile(before));
    CQelResMan resman;
    g_pQelResMan = &resman;
    ASSERT_EQ(resman.AddFixedKeyTableFile("HD0:MAINKEY"), 1);
    CRes kept;
    CRes gone;
    CRes reading;
    resman.SetResObject(CResRef("door01"), kKeyFileTypeTGA, &kept);
    resman.SetResObject(CResRef("gone"), kKeyFileTypeTGA, &gone);
    resman.SetResObject(CResRef("door01"), kKeyFileTypeMDL, &reading);
    ASSERT_NE(kept.Demand(), nullptr);
    ASSERT_NE(gone.Demand(), nullptr);
    ASSERT_EQ(reading.Request(), 1);
    // One call starts the read without finishing it; the next assertion makes sure that a read
    // really is in flight when the table is rebuilt.
    resman.Update();
    ASSERT_TRUE(reading.m_nStatus & CRes::kReading);

    m_hd0.WriteFile("mainkey.key", qeltest::WriteKeyFile(OneArchive()));
    // Adding the same name again rebuilds the table from the rewritten file. Entry pointers from
    // before are then stale, so the objects must be moved to the new entries.
    ASSERT_EQ(resman.AddFixedKeyTableFile("HD0:MAINKEY"), 1);
    CQelKeyTable* table = resman.GetTable(&kept);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(kept.m_pKeyEntry, table->FindKey(CResRef("door01"), kKeyFileTypeTGA));
    EXPECT_EQ(kept.m_pKeyEntry->m_pRes, &kept);
    EXPECT_EQ(std::string(static_cast<const char*>(kept.GetData()), kept.GetSize()), "second!");
    // The read in flight was finished before its archive went away.
    EXPECT_EQ(resman.m_pCurrentRes, nullptr);
    EXPECT_TRUE(reading.m_nStatus & CRes::kLoaded);
    EXPECT_EQ(reading.m_pKeyEntry, table->FindKey(CResRef("door01"), kKeyFileTypeMDL));
    EXPECT_EQ(std::string(static_cast<const char*>(reading.GetData()), reading.GetSize()), "first");
    // No source has "gone" any more: still demanded, it keeps its bytes but
    // no longer points into the freed slots; its last release frees them.
    EXPECT_EQ(gone.m_pKeyEntry, nullptr);
    EXPECT_EQ(gone.m_nID, CRes::kNoId);
    EXPECT_NE(gone.GetData(), nullptr);
    gone.Release();
    EXPECT_EQ(gone.GetData(), nullptr);
    kept.Release();
    // The object named reading was requested and not demanded, so it needs no Release() before
    // this loop.
    for (CRes* res : {&kept, &gone, &reading}) {
        resman.ReleaseResObject(res);
    }
    EXPECT_EQ(resman.RemoveFixedKeyTableFile("HD0:MAINKEY"), 1);
}
