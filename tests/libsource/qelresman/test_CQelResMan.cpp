/*
 * Runs a CQelResMan against real files in a temporary game folder and checks which source answers
 * for a name, which bytes come back and what happens to attached resources when sources change.
 * Sources are key files, whose bytes lie in archives, and folders reached through aliases; a name
 * and a type number together pick one entry. The tests that read data write the files first, add
 * the source, attach a TestRes and then call Demand, or Request followed by Update. Folders are
 * listed when they are added or rebuilt, so the order of writing a file and adding its folder
 * matters. Tests that add sources also remove them before the fixture deletes the manager.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "CQelFileThread.h"
#include "CQelKeyTable.h"
#include "CQelStringList.h"
#include "KeyFileWriter.h"
#include "WarningsLog.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::Attach;
using qeltest::TestRes;

// Type numbers the manager gives to .tga and .2da files, as NamesAndTypesFromFileNames checks. Key
// file entries must use the same numbers, or a loose file would not shadow the archived one.
const unsigned short kTga = 3;
const unsigned short k2da = 2017;

}  // namespace

class CQelResManTest : public qeltest::ResManTest {
protected:
    // A key file "HD0:MAINKEY" with two data archives:
    // one.qif: shared.tga; two.qif: only.2da, UPPER.tga (upper case in the key file).
    void WriteKeyFile() {
        qeltest::KeyFileContents key;
        key.archives = {{"data\\one.qif", 0, 1}, {"data\\two.qif", 0, 1}};
        // KeyId takes the archive's place in the list above, then the resource's place inside that
        // archive. KeyId(1, 1) is therefore the second entry of two.qif, "key upper", and
        // reordering either list changes which bytes a name serves.
        key.keys = {{"shared", kTga, qeltest::KeyId(0, 0)},
                    {"only", k2da, qeltest::KeyId(1, 0)},
                    {"UPPER", kTga, qeltest::KeyId(1, 1)}};
        Write("mainkey.key", qeltest::WriteKeyFile(key));
        Write("data/one.qif", qeltest::WriteQiffFile({{"key shared", kTga}}));
        Write("data/two.qif", qeltest::WriteQiffFile({{"key only", k2da}, {"key upper", kTga}}));
    }
    // Gives the bytes a fresh resource loads for the name, or "<null>" so that a failed Demand
    // shows up as an ordinary string mismatch. The bytes are copied out before the delete because
    // Bytes() reads the resource's own buffer.
    std::string DemandBytes(const char* name, unsigned short type) {
        TestRes* res = Attach(name, type);
        std::string bytes = res->Demand() != nullptr ? res->Bytes() : "<null>";
        delete res;
        return bytes;
    }
};

namespace {

// Puts tables straight into the manager's lists, all holding the same key, so the table that
// answers shows the search order without any files being read.
TEST_F(CQelResManTest, SourcesAreSearchedByKindThenNewestFirst) {
    // Hand-made tables stand in for encapsulated files and images.
    enum { D, E1, I, E2, K };
    // The enum order is the order the cases expect: directory, encapsulated with priority 1,
    // image, encapsulated with priority 2, key file. E1 and E2 go into the same list, yet one
    // beats the image and the other loses to it.
    struct Source {
        unsigned kind, priority, idFlag;
        uint32_t kindBits;
        CQelLinkedList<CQelKeyTable>* list;
    } sources[] = {
        {kQelSourceDirectory, 0, kQelTableIdDirectory, 3, &m_man->m_lDirectories},
        {kQelSourceEncapsulated, 1, kQelTableIdEncapsulated, 2, &m_man->m_lEncapsulated},
        {kQelSourceImage, 0, kQelTableIdImage, 1, &m_man->m_lResourceImages},
        {kQelSourceEncapsulated, 2, kQelTableIdEncapsulated, 2, &m_man->m_lEncapsulated},
        {kQelSourceKeyFile, 0, 0, 0, &m_man->m_lKeyTables},
    };
    // Sources are added in the order of present, and winner is the one that must answer. {I, E1}
    // and {E2, I} together place the image between the two encapsulated priorities.
    struct Case {
        std::vector<int> present;
        int winner;
    } cases[] = {
        {{K, D}, D}, {{I, E1}, E1}, {{E2, I}, I}, {{K, E2}, E2}, {{K, E2, I, E1, D}, D}, {{K}, K},
    };
    for (const Case& c : cases) {
        for (int s : c.present) {
            // The test does not delete the table. RemoveKeyTable at the end of the case takes it
            // out again, so the next case can use the same fake names and starts with empty lists.
            auto* t = new CQelKeyTable();
            t->m_nKind = sources[s].kind;
            t->m_nPriority = sources[s].priority;
            t->m_nTableId = sources[s].idFlag | (s + 1);
            t->m_sName = CQelString(("fake" + std::to_string(s)).c_str());
            ASSERT_EQ(t->AllocateTable(7), 1);
            // The top two bits of the key id carry the kind: 3 << 30 gives 0xC0000000 for a
            // directory, 2 << 30 gives 0x80000000 for an encapsulated file. The field is unsigned,
            // so the shift into bit 31 is well defined.
            t->AddKey(CResRef("x"), kTga, sources[s].kindBits << 30, 0, CQelString());
            sources[s].list->AddHead(t);
        }
        CQelKeyTable* table = nullptr;
        CKeyTableEntry* entry = nullptr;
        // The key was stored as "x" and is asked for as "X", so every case also checks that names
        // match whatever their case.
        ASSERT_EQ(m_man->GetKeyEntry(CResRef("X"), kTga, &table, &entry), 1);
        EXPECT_EQ(table->m_sName, CQelString(("fake" + std::to_string(c.winner)).c_str())) << c.winner;
        // Same name, other type: a miss. table still points at the last winner here, so the null
        // check proves that a miss clears it.
        EXPECT_EQ(m_man->GetKeyEntry(CResRef("x"), k2da, &table, &entry), 0);
        EXPECT_EQ(table, nullptr);
        for (int s : c.present) {
            EXPECT_EQ(
                m_man->RemoveKeyTable(CQelString(("fake" + std::to_string(s)).c_str()), sources[s].kind), 1);
        }
    }
}

// Answers of earlier lookups never outlive a change of the sources: each
// step asks again for names already asked for, hits and misses alike.
TEST_F(CQelResManTest, LookupsFollowSourcesAddedRemovedAndRebuilt) {
    WriteKeyFile();
    // shared.tga lies in both folders and in the key file, so the name of the answering table
    // tells which source won. fresh is in none of them yet.
    Alias("DIR1", ".\\dir1");
    Alias("DIR2", ".\\dir2");
    Write("dir1/shared.tga", "dir1 shared");
    Write("dir2/shared.tga", "dir2 shared");
    ASSERT_EQ(m_man->AddFixedKeyTableFile(CQelString("HD0:MAINKEY")), 1);
    // Returns the name of the table that answers, or "none". On a hit it also checks that Exists
    // reports the same kind, so the two ways of asking cannot drift apart unnoticed.
    auto winner = [&](const char* name) -> std::string {
        CQelKeyTable* table = nullptr;
        CKeyTableEntry* entry = nullptr;
        if (!m_man->GetKeyEntry(CResRef(name), kTga, &table, &entry)) {
            EXPECT_EQ(table, nullptr);
            EXPECT_EQ(entry, nullptr);
            return "none";
        }
        EXPECT_EQ(entry->m_cResRef, CResRef(name));
        unsigned kind = 0;
        EXPECT_EQ(m_man->Exists(CResRef(name), kTga, &kind), 1);
        EXPECT_EQ(kind, table->m_nKind);
        return table->m_sName.CStr();
    };
    EXPECT_EQ(winner("shared"), "HD0:MAINKEY");
    EXPECT_EQ(winner("fresh"), "none");
    // A folder beats the key file, and of two folders the one added later wins, so the answer goes
    // from HD0:MAINKEY to DIR1: and then to DIR2:.
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR1:")), 1);
    EXPECT_EQ(winner("shared"), "DIR1:");
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR2:")), 1);
    EXPECT_EQ(winner("shared"), "DIR2:");
    EXPECT_EQ(winner("fresh"), "none");
    Write("dir1/fresh.tga", "new file");
    EXPECT_EQ(winner("fresh"), "none");  // not listed until the folder is read again
    // Rebuilding reads the folder again, and the earlier "none" for fresh must be forgotten with
    // it.
    ASSERT_EQ(m_man->UpdateResourceDirectory(CQelString("DIR1:")), 1);
    EXPECT_EQ(winner("fresh"), "DIR1:");
    EXPECT_EQ(DemandBytes("fresh", kTga), "new file");
    // Sources go away newest first, and each removal must uncover the next one that holds shared:
    // DIR1:, then the key file, then nothing.
    ASSERT_EQ(m_man->RemoveResourceDirectory(CQelString("DIR2:")), 1);
    EXPECT_EQ(winner("shared"), "DIR1:");
    ASSERT_EQ(m_man->RemoveResourceDirectory(CQelString("DIR1:")), 1);
    EXPECT_EQ(winner("shared"), "HD0:MAINKEY");
    EXPECT_EQ(winner("fresh"), "none");
    ASSERT_EQ(m_man->RemoveFixedKeyTableFile(CQelString("HD0:MAINKEY")), 1);
    EXPECT_EQ(winner("shared"), "none");
    // A source re-added under the same name answers again.
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR2:")), 1);
    EXPECT_EQ(winner("shared"), "DIR2:");
    EXPECT_EQ(DemandBytes("shared", kTga), "dir2 shared");
}

// Mixes a key file with several folders and checks the bytes served, the kind reported and the
// list of names by type. Names that exist twice are there on purpose, so a wrong search order
// shows in the bytes.
TEST_F(CQelResManTest, OverrideBytesWinOverTheKeyFile) {
    WriteKeyFile();
    Write("override/shared.tga", "override shared");
    Write("override/Mixed.TGA", "mixed case file");
    Alias("DIR1", ".\\dir1");
    Alias("DIR2", ".\\dir2");
    Write("dir1/n.tga", "older");
    Write("dir2/n.tga", "newer");
    // Only the override folder's subfolders are keyed, and its own files hide theirs.
    Write("override/a.tga", "top a");
    Write("override/sub/a.tga", "sub a");
    Write("override/sub/deep.tga", "in subfolder");
    Write("dir1/sub/hidden.tga", "not keyed");
    ASSERT_EQ(m_man->AddFixedKeyTableFile(CQelString("HD0:MAINKEY")), 1);
    // n.tga is in both folders, and DIR2: is added after DIR1:, so "newer" has to win.
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR1:")), 1);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR2:")), 1);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    EXPECT_EQ(m_man->AddResourceDirectory(CQelString("NOALIAS")), 1);  // an empty folder still builds
    // A failed add leaves nothing to clean up; the loop at the end removes just the five sources
    // whose add returned 1.
    EXPECT_EQ(m_man->AddFixedKeyTableFile(CQelString("HD0:missing")), 0);
    EXPECT_EQ(m_man->AddKeyTable(CQelString("HD0:MAINKEY"), 9, 0), 0);
    struct Case {
        const char* name;
        unsigned short type;
        const char* bytes;
        unsigned kind;
    } cases[] = {
        {"shared", kTga, "override shared", kQelSourceDirectory},
        {"only", k2da, "key only", kQelSourceKeyFile},
        {"upper", kTga, "key upper", kQelSourceKeyFile},
        {"n", kTga, "newer", kQelSourceDirectory},
        {"mixed", kTga, "mixed case file", kQelSourceDirectory},
        {"a", kTga, "top a", kQelSourceDirectory},
        {"deep", kTga, "in subfolder", kQelSourceDirectory},
    };
    // The names are asked for in lower case although the sources hold UPPER and Mixed.TGA, so the
    // case on disk and in the key file must not matter.
    for (const Case& c : cases) {
        EXPECT_EQ(DemandBytes(c.name, c.type), c.bytes) << c.name;
        unsigned kind = 0;
        EXPECT_EQ(m_man->Exists(CResRef(c.name), c.type, &kind), 1) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    // The third argument is a kind here, not a place to store one. The key file still answers for
    // shared although the override folder shadows it in a plain lookup.
    EXPECT_EQ(m_man->Exists(CResRef("shared"), kTga, unsigned(kQelSourceKeyFile)), 1);
    // only exists as a .2da, so asking for it as a .tga must miss.
    EXPECT_EQ(m_man->Exists(CResRef("only"), kTga, nullptr), 0);
    EXPECT_EQ(m_man->Exists(CResRef("hidden"), kTga, nullptr), 0);

    // The list belongs to the caller, who deletes it. It comes sorted, in lower case and with each
    // name once, although shared, n and a each occur in two places.
    CQelStringList* tgas = m_man->GetResOfType(kTga, 0);
    ASSERT_NE(tgas, nullptr);
    std::string names;
    for (int i = 0; i < tgas->GetCount(); ++i) {
        names += std::string(tgas->GetString(i)->CStr()) + " ";
    }
    EXPECT_EQ(names, "a deep mixed n shared upper ");
    delete tgas;
    // With no resource of the type the answer is null, not an empty list, so a caller has to test
    // the pointer before use.
    EXPECT_EQ(m_man->GetResOfType(4, 0), nullptr);
    EXPECT_EQ(m_man->GetResOfType(kTga, 1), nullptr);

    for (const char* dir : {"HD0:MAINKEY", "DIR1:", "DIR2:", "OVERRIDE:", "NOALIAS"}) {
        unsigned kind = std::string(dir) == "HD0:MAINKEY" ? kQelSourceKeyFile : kQelSourceDirectory;
        EXPECT_EQ(m_man->RemoveKeyTable(CQelString(dir), kind), 1) << dir;
    }
    // The folder is already gone, so a second removal reports 0.
    EXPECT_EQ(m_man->RemoveResourceDirectory(CQelString("OVERRIDE:")), 0);
}

// Queues several reads and follows them through Update one call at a time, then mixes queued reads
// with Demand and CancelRequest.
TEST_F(CQelResManTest, UpdateServesOneQueuedReadPerFrame) {
    WriteKeyFile();
    Write("override/d.tga", "dir bytes");
    Write("override/e.tga", "e bytes");
    ASSERT_EQ(m_man->AddFixedKeyTableFile(CQelString("HD0:MAINKEY")), 1);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    // The first round makes no file thread and the second does; both must show the same order and
    // the same states.
    for (int threaded = 0; threaded < 2; ++threaded) {
        if (threaded) {
            g_QelFileThread = new CQelFileThread();
        }
        // One file from the folder and one from each archive, so the queue has to switch between
        // sources.
        TestRes* res[3] = {Attach("d", kTga), Attach("only", k2da), Attach("shared", kTga)};
        // No source holds this name, yet Request accepts it. It is asked for first and so stands
        // at the head of the queue, where it must not block the others.
        TestRes* lost = Attach("nosuch", kTga);
        EXPECT_EQ(lost->Request(), 1);
        for (TestRes* r : res) {
            EXPECT_EQ(r->Request(), 1);
        }
        // A second Request on a queued resource raises its count without a second read:
        // m_nServiced is still 1 once it has loaded.
        EXPECT_EQ(res[0]->Request(), 1);
        EXPECT_EQ(res[0]->m_nRequests, 2);
        m_man->Update();  // the unattached resource leaves the queue
        for (int i = 0; i < 3; ++i) {
            // One Update starts the read of this resource and leaves the next one's status at 0,
            // which shows that reads do not overlap.
            m_man->Update();
            EXPECT_TRUE(res[i]->m_nStatus & CRes::kReading) << i;
            if (i + 1 < 3) {
                EXPECT_EQ(res[i + 1]->m_nStatus, 0u) << i;
            }
            // How many Updates a read needs is not fixed, least of all with a thread, so the test
            // goes by the status and not by a count.
            while (!(res[i]->m_nStatus & CRes::kLoaded)) {
                m_man->Update();
            }
            EXPECT_EQ(res[i]->m_nServiced, 1);
            EXPECT_EQ(res[i]->m_nRequests, 0);
        }
        EXPECT_EQ(res[0]->Bytes(), "dir bytes");
        EXPECT_EQ(res[1]->Bytes(), "key only");
        EXPECT_EQ(res[2]->Bytes(), "key shared");
        EXPECT_EQ(m_man->m_pQueueHead, nullptr);
        // The data is already loaded, so there is nothing to queue and Request answers 0.
        EXPECT_EQ(res[0]->Request(), 0);

        // Demand finishes a read in flight; a cancelled read frees its buffer.
        TestRes* a = Attach("upper", kTga);
        TestRes* b = Attach("e", kTga);
        a->Request();
        b->Request();
        m_man->Update();
        ASSERT_TRUE(a->m_nStatus & CRes::kReading);
        ASSERT_NE(a->Demand(), nullptr);
        EXPECT_EQ(a->Bytes(), "key upper");
        // Demand on a has taken it out of the way, so this Update reaches b and starts its read.
        m_man->Update();
        ASSERT_TRUE(b->m_nStatus & CRes::kReading);
        EXPECT_EQ(b->CancelRequest(), 0);
        EXPECT_EQ(b->GetData(), nullptr);
        EXPECT_EQ(b->m_nStatus, 0u);
        // b is deleted below, so the manager must not keep it as the resource being read.
        EXPECT_EQ(m_man->m_pCurrentRes, nullptr);
        // Of these resources a alone was demanded; the others were requested and have no demand to
        // give back.
        a->Release();
        for (TestRes* r : {res[0], res[1], res[2], lost, a, b}) {
            delete r;
        }
        // The thread goes after the resources that read through it, and the pointer is cleared so
        // that later code sees no thread.
        delete g_QelFileThread;
        g_QelFileThread = nullptr;
    }
    // Each byte charged in both rounds has come back, the cancelled read's buffer included.
    EXPECT_EQ(m_man->m_nMemoryLeft, m_man->m_nTotalMemory);
    m_man->RemoveFixedKeyTableFile(CQelString("HD0:MAINKEY"));
    m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
}

// Follows two demanded resources while their sources change beneath them. The kind held in m_nID
// shows which source a resource hangs on at each step.
TEST_F(CQelResManTest, RebuildAndDestroyMoveAttachedObjects) {
    WriteKeyFile();
    Write("override/keep.tga", "keep");
    ASSERT_EQ(m_man->AddFixedKeyTableFile(CQelString("HD0:MAINKEY")), 1);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    TestRes* keep = Attach("keep", kTga);
    TestRes* shared = Attach("shared", kTga);
    ASSERT_NE(keep->Demand(), nullptr);
    ASSERT_NE(shared->Demand(), nullptr);
    EXPECT_EQ(shared->Bytes(), "key shared");
    EXPECT_EQ(QelResId::Kind(shared->m_nID), QelResId::kKindKeyFile);

    // A rebuilt directory keeps its objects and takes over keys it now shadows.
    Write("override/shared.tga", "override shared");
    // Adding a name that is already there rebuilds its table in place, so the count stays at 1 and
    // no second directory appears.
    EXPECT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    EXPECT_EQ(m_man->m_lDirectories.Count(), 1);
    EXPECT_EQ(QelResId::Kind(keep->m_nID), QelResId::kKindDirectory);
    EXPECT_EQ(QelResId::Kind(shared->m_nID), QelResId::kKindDirectory);
    EXPECT_TRUE(shared->m_pKeyEntry->m_cResRef == "shared");
    EXPECT_EQ(shared->Bytes(), "key shared");  // still demanded: the old bytes stay until released
    // The bytes came from the key file while the resource now belongs to the directory. The last
    // release therefore frees them at once, and the next Demand reads the new file.
    shared->Release();
    EXPECT_EQ(shared->GetData(), nullptr);
    ASSERT_NE(shared->Demand(), nullptr);
    EXPECT_EQ(shared->Bytes(), "override shared");

    // keep has no other source: removing the directory waits for its last
    // release, and lookups no longer see the directory meanwhile.
    EXPECT_EQ(m_man->RemoveResourceDirectory(CQelString("OVERRIDE:")), 1);
    EXPECT_EQ(m_man->m_lPendingRemoval.Count(), 1);
    // The warnings log says so in a player's words, naming the folder as the
    // game data has it and the source by its place in the source tree.
    const std::string log = qeltest::ReadWarningsLog();
    EXPECT_NE(log.find("Warning: The game data \"override\" was closed while the game still used some of its "
                       "contents"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(libsource/qelresman/CQelResMan.cpp, line "), std::string::npos) << log;
    EXPECT_EQ(log.find("OVERRIDE:"), std::string::npos) << log;
    EXPECT_EQ(m_man->Exists(CResRef("keep"), kTga, nullptr), 0);
    EXPECT_EQ(keep->Bytes(), "keep");
    // Update tries the waiting removal again. While keep is demanded the directory stays; the
    // first Update after its release destroys it and empties the waiting list.
    m_man->Update();
    EXPECT_EQ(m_man->m_lDirectories.Count(), 1);
    keep->Release();
    m_man->Update();
    EXPECT_EQ(m_man->m_lDirectories.Count(), 0);
    EXPECT_EQ(m_man->m_lPendingRemoval.Count(), 0);
    // The object outlives its source: it is detached and can load nothing more, but the test still
    // owns it and deletes it below.
    EXPECT_EQ(keep->m_nID, CRes::kNoId);
    EXPECT_EQ(keep->Demand(), nullptr);

    // Destroying the directory handed the demanded shared back to the key file.
    EXPECT_EQ(QelResId::Kind(shared->m_nID), QelResId::kKindKeyFile);
    // The same rule the other way round: the override bytes stay until released, and the key
    // file's bytes come with the next Demand.
    EXPECT_EQ(shared->Bytes(), "override shared");
    shared->Release();
    ASSERT_NE(shared->Demand(), nullptr);
    EXPECT_EQ(shared->Bytes(), "key shared");
    shared->Release();
    delete keep;
    delete shared;
    m_man->RemoveFixedKeyTableFile(CQelString("HD0:MAINKEY"));
}

TEST_F(CQelResManTest, NamesAndTypesFromFileNames) {
    // The name ends at the first dot and the type is the part up to the next one, so "a.2da.bak"
    // gives a and 2da. Without a dot the name is empty, an unknown extension gives 0xFFFF, and 19
    // letters are cut to 16.
    struct Case {
        const char* file;
        const char* name;
        unsigned short type;
    } cases[] = {
        {"door01.tga", "door01", kTga}, {".hidden.tga", "", 0xFFFF},
        {"noext", "", 0xFFFF},          {"x.zzz", "x", 0xFFFF},
        {"a.2da.bak", "a", k2da},       {"abcdefghijklmnopqrs.tga", "abcdefghijklmnop", kTga},
    };
    for (const Case& c : cases) {
        // Starts with a value so that the rows expecting an empty name prove it was overwritten.
        CResRef name("junk");
        CQelResMan::GetResRefFromFile(name, CQelString(c.file));
        EXPECT_TRUE(name == c.name) << c.file;
        EXPECT_EQ(CQelResMan::GetResTypeFromFile(CQelString(c.file)), c.type) << c.file;
    }
    EXPECT_TRUE(CQelResMan::GetIsStaticType(2027));
    EXPECT_FALSE(CQelResMan::GetIsStaticType(2017));
}

}  // namespace

TEST_F(CQelResManTest, UpdateRebuildsTheNamedDirectoryOnly) {
    Alias("DIR1", ".\\dir1");
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR1:")), 1);
    // Written after the folder was listed, so the lookup misses until the rebuild.
    Write("dir1/late.tga", "added later");
    EXPECT_EQ(m_man->Exists(CResRef("late"), kTga, nullptr), 0);
    EXPECT_EQ(m_man->UpdateResourceDirectory(CQelString("dir1:")), 1);  // names compare ignoring case
    EXPECT_EQ(DemandBytes("late", kTga), "added later");
    // Updating a folder that was not added reports 0 and does not add it.
    EXPECT_EQ(m_man->UpdateResourceDirectory(CQelString("DIR9:")), 0);
    for (const char* dir : {"OVERRIDE:", "DIR1:"}) {
        EXPECT_EQ(m_man->RemoveResourceDirectory(CQelString(dir)), 1) << dir;
    }
}

// A source rebuilt, whether asked for by name or added a second time, says so
// on standard output with its slots' address and its name; one built the
// first time says nothing.
TEST_F(CQelResManTest, ARebuiltSourceIsAnnouncedOnStandardOutput) {
    Alias("DIR1", ".\\dir1");
    Write("dir1/a.tga", "a");
    // Only one capture can be open at a time, so each call under test gets its own CaptureStdout
    // and GetCapturedStdout pair.
    testing::internal::CaptureStdout();
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("DIR1:")), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const struct {
        const char* how;
        int (*rebuild)(CQelResMan&);
    } ways[] = {
        {"update", [](CQelResMan& man) { return man.UpdateResourceDirectory(CQelString("dir1:")); }},
        {"added again", [](CQelResMan& man) { return man.AddResourceDirectory(CQelString("DIR1:")); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        testing::internal::CaptureStdout();
        EXPECT_EQ(way.rebuild(*m_man), 1);
        const std::string said = testing::internal::GetCapturedStdout();
        // regex_match has to cover the whole output, so a second line would fail. The name appears
        // as it was first added, DIR1:, even when the update asked for dir1:.
        EXPECT_TRUE(std::regex_match(said, std::regex("#### Rebuild Table: [0-9a-f]+ DIR1:\n"))) << said;
    }
    EXPECT_EQ(m_man->RemoveResourceDirectory(CQelString("DIR1:")), 1);
}
