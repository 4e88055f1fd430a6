/*
 * Checks the manager's calls that change the disk: wiping folders, copying and deleting files,
 * making a folder and asking for free space. The wipe tests build a tree with links that lead out
 * of it, then look at the real paths afterwards to see what went and what stayed. Results are
 * checked on disk as well as by return value, since a call could report success and still touch
 * the wrong file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_CQelResManFixture.h"

namespace {

class CQelResManFiles : public qeltest::ResManTest {
protected:
    // lstat looks at the link itself, so a link counts as present until it is removed, whatever
    // became of its target.
    bool Exists(const std::string& relative) {
        struct stat info;
        return lstat(Root().Join(relative).c_str(), &info) == 0;
    }
    // tempclient/ with resource files, other files, subfolders and links
    // to a folder and a file outside it.
    void WriteTree() {
        for (const char* file :
             {"tempclient/a.tga", "tempclient/B.TGA", "tempclient/notes.xyz", "tempclient/.hidden",
              "tempclient/sub/c.tga", "tempclient/sub/deep/d.tga", "outside/t.tga", "outside/u.tga"}) {
            Write(file, "x");
        }
        // A relative link target is resolved from the folder that holds the link: "../outside"
        // from within tempclient, plain "outside" from the root.
        ASSERT_EQ(symlink("../outside", Root().Join("tempclient/lnk").c_str()), 0);
        ASSERT_EQ(symlink("../outside/t.tga", Root().Join("tempclient/lnk.tga").c_str()), 0);
        ASSERT_EQ(symlink("outside", Root().Join("linked").c_str()), 0);
    }
};

TEST_F(CQelResManFiles, WipeRemovesResourceFilesByRealNameAndFollowsNoLinks) {
    // With both flags 0 the files in sub stay. With subdirectories set they go too, but the
    // folders that held them remain, and so does notes.xyz.
    struct Case {
        const char* what;
        int allLevels, subdirectories;
        std::vector<const char*> gone, kept;
    } cases[] = {
        {"files only",
         0,
         0,
         {"tempclient/a.tga", "tempclient/B.TGA", "tempclient/.hidden", "tempclient/lnk.tga"},
         {"tempclient/notes.xyz", "tempclient/sub/c.tga", "tempclient/lnk", "outside/t.tga",
          "outside/u.tga"}},
        {"subfolders kept",
         0,
         1,
         {"tempclient/a.tga", "tempclient/sub/c.tga", "tempclient/sub/deep/d.tga"},
         {"tempclient/sub/deep", "tempclient/notes.xyz", "outside/t.tga"}},
    };
    for (const Case& c : cases) {
        WriteTree();
        EXPECT_EQ(m_man->CleanDirectory(CQelString("TEMPCLIENT:"), c.allLevels, c.subdirectories), 1)
            << c.what;
        for (const char* path : c.gone) {
            EXPECT_FALSE(Exists(path)) << c.what << " " << path;
        }
        for (const char* path : c.kept) {
            EXPECT_TRUE(Exists(path)) << c.what << " " << path;
        }
        // symlink fails when the name is already taken, so the whole tree has to go before the
        // next case can build it again.
        std::string cmd = "rm -rf '" + Root().Join("tempclient") + "' '" + Root().Join("outside") + "' '" +
                          Root().Join("linked") + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    for (const char* file : {"modules/m/a.tga", "modules/m/x/y/b.2da", "modules/m/.tmp"}) {
        Write(file, "x");
    }
    // Unlike CleanDirectory above, this takes the named folder itself as well, but the folder the
    // alias stands for must remain.
    EXPECT_EQ(m_man->NukeDirectory(CQelString("MODULES:m"), 1, 1), 1);
    EXPECT_FALSE(Exists("modules/m"));
    EXPECT_TRUE(Exists("modules"));
}

TEST_F(CQelResManFiles, WipeRefusesRootsOutsideTheUserAndGameData) {
    WriteTree();
    // mkdtemp writes the final name over the X letters, so this must be a writable array and not a
    // pointer to a literal.
    char outside[] = "/var/tmp/wipetestXXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    std::string outsideFile = std::string(outside) + "/x.tga";
    ASSERT_EQ(std::system(("touch '" + outsideFile + "'").c_str()), 0);
    Alias("FAR", outside);
    Alias("LINKED", ".\\linked");
    // Refused are an empty path, an undefined alias, the game folder itself in two spellings, a
    // folder elsewhere on disk and a link inside the game folder that leads away.
    // "NOPE:tempclient" must not fall back to the real tempclient.
    const char* refused[] = {"", "NOPE:", "NOPE:tempclient", "HD0:", "HD0:.", "FAR:", "LINKED:"};
    for (const char* path : refused) {
        EXPECT_EQ(m_man->NukeDirectory(CQelString(path), 1, 1), 0) << path;
    }
    struct stat info;
    EXPECT_EQ(lstat(outsideFile.c_str(), &info), 0);
    EXPECT_TRUE(Exists("outside/t.tga"));
    EXPECT_TRUE(Exists("tempclient/a.tga"));
    // This folder is not below Root(), so the test removes it itself.
    std::system(("rm -rf '" + std::string(outside) + "'").c_str());
}

TEST_F(CQelResManFiles, CopyAndRemoveReportWhatHappened) {
    std::string big(100000, 'q');
    Write("saves/one.sav", big);
    Write("saves/folder.tga/keep", "x");
    Alias("DEV", "/dev");
    // With this type the path is used as written. With a real type the extension is added, so
    // "two" with 2017 means two.2da.
    const unsigned short kNone = 0xFFFF;
    EXPECT_EQ(
        m_man->FileCopy(CQelString("HD0:saves\\one.sav"), CQelString("HD0:saves\\two.sav"), kNone, kNone), 1);
    EXPECT_EQ(Root().ReadFile("saves/two.sav"), big);
    EXPECT_EQ(
        m_man->FileCopy(CQelString("HD0:saves\\one.sav"), CQelString("HD0:saves\\one.sav"), kNone, kNone), 0);
    // A missing source must fail without leaving an empty target behind.
    EXPECT_EQ(m_man->FileCopy(CQelString("HD0:saves\\none"), CQelString("HD0:saves\\x"), kNone, kNone), 0);
    EXPECT_FALSE(Exists("saves/x"));
    // A full device takes the bytes short: failure, and the device is not removed.
    EXPECT_EQ(m_man->FileCopy(CQelString("HD0:saves\\one.sav"), CQelString("DEV:full"), kNone, kNone), 0);
    struct stat info;
    EXPECT_EQ(stat("/dev/full", &info), 0);

    EXPECT_EQ(m_man->RemoveFile(CQelString("HD0:saves\\two"), 2017), 0);  // no two.2da
    EXPECT_EQ(m_man->RemoveFile(CQelString("HD0:saves\\two.sav"), kNone), 1);
    EXPECT_FALSE(Exists("saves/two.sav"));
    // Type 3 turns this into folder.tga, which is a folder, so RemoveFile must refuse it and keep
    // its contents.
    EXPECT_EQ(m_man->RemoveFile(CQelString("HD0:saves\\folder"), 3), 0);
    EXPECT_TRUE(Exists("saves/folder.tga/keep"));
    EXPECT_EQ(m_man->CreateDirectory2(CQelString("HD0:saves\\new")), 1);
    EXPECT_TRUE(Exists("saves/new"));
    unsigned long long bytes = 0;
    EXPECT_EQ(m_man->GetFreeDiskSpace(CQelString("HD0:saves"), &bytes), 1);
    EXPECT_GT(bytes, 0u);
    // Without a colon there is no alias to resolve, so the call fails.
    EXPECT_EQ(m_man->GetFreeDiskSpace(CQelString("nocolon"), &bytes), 0);
}

}  // namespace
