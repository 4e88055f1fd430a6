/*
 * Checks that WriteIniEntries stores several entries as one unit: one rewrite of the file, the
 * same result as single writes in the same order, and no partial change when an entry is refused.
 * The rewrite is counted from outside, by watching the folder with inotify for the rename that
 * puts the new file in place. The remaining tests compare the file's bytes with what the same
 * CQelIni reads back, to tell a refused batch from one that is held in memory.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "CQelIni.h"
#include "TempDir.h"

namespace {

class IniBatchTest : public testing::Test {
protected:
    std::string Path(const char* name) const { return m_env.Root().Join(name); }
    std::string Read(const char* name) const { return m_env.Root().ReadFile(name); }
    CQelString File(const char* name) const { return CQelString(Path(name).c_str()); }
    std::string Get(const char* file, const char* section, const char* key) {
        CQelString value("<none>");
        m_ini.ReadIniEntry(value, File(file), CQelString(section), CQelString(key));
        return value.CStr();
    }

    qeltest::IsolatedEnvironment m_env;
    CQelIni m_ini;
};

// Renames of files called name into the folder, counted from inotify events.
int CountRenamesInto(int fd, const char* name) {
    // Room for 16 events with names of the greatest length. The alignment is needed because the
    // bytes are read below as inotify_event structures.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    int count = 0;
    ssize_t length;
    // The descriptor must be non-blocking: once the queue is empty, read returns -1 and the loop
    // ends, where a blocking one would wait for ever.
    while ((length = read(fd, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && std::strcmp(event->name, name) == 0) {
                ++count;
            }
            // Events vary in size: len is the room taken by the name with its padding, so the next
            // event starts that far behind the fixed part.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return count;
}

// A batch is one rewrite of the file that leaves it as the single writes
// would have, in the same order.
TEST_F(IniBatchTest, WritesEveryEntryWithOneRewrite) {
    ASSERT_TRUE(m_env.Root().WriteFile("s.ini", "[A]\nx=1\n"));
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The watch starts after s.ini was created and before the batch, so the events counted come
    // from the batch. It is on the folder because a rename into place is reported there.
    ASSERT_GE(inotify_add_watch(fd, m_env.Root().Path().c_str(), IN_MOVED_TO), 0);
    const CQelIniEntry entries[] = {
        {"A", "y", CQelString("2")},
        {"A", "x", CQelString("3")},
        {"B", "z", CQelString("4")},
        {"B", "w", CQelString("")},
    };
    EXPECT_EQ(m_ini.WriteIniEntries(File("s.ini"), entries, 4), 1);
    EXPECT_EQ(CountRenamesInto(fd, "s.ini"), 1);
    close(fd);
    // y is new and goes directly below [A], above x, which is replaced in place. B is added at the
    // end with z, and then w goes below its header, ahead of z.
    EXPECT_EQ(Read("s.ini"), "[A]\ny=2\nx=3\n\n[B]\nw=\nz=4\n");

    // The same through single writes, for comparison.
    ASSERT_TRUE(m_env.Root().WriteFile("t.ini", "[A]\nx=1\n"));
    for (const CQelIniEntry& entry : entries) {
        ASSERT_EQ(m_ini.WriteIniEntry(entry.m_sValue, File("t.ini"), CQelString(entry.m_sSection),
                                      CQelString(entry.m_sKey)),
                  1);
    }
    EXPECT_EQ(Read("t.ini"), Read("s.ini"));
}

// One entry the file could not hold refuses the whole batch before anything
// changes, in the file or in the cache.
TEST_F(IniBatchTest, OneBadEntryRefusesTheBatch) {
    const std::string before = "[A]\nx=1\n";
    ASSERT_TRUE(m_env.Root().WriteFile("s.ini", before));
    const std::string longValue(CQelIni::kMaxLineBytes, 'v');
    // Each batch begins with a valid change of x to 2, so a batch applied up to its bad entry
    // would show as "2" in the cache. The long value alone fills kMaxLineBytes, and "k=" takes its
    // line over the limit.
    const CQelIniEntry bad[][2] = {
        {{"A", "x", CQelString("2")}, {"A", "k=", CQelString("1")}},
        {{"A", "x", CQelString("2")}, {"A]", "k", CQelString("1")}},
        {{"A", "x", CQelString("2")}, {"A", "k", CQelString("1\n[B]")}},
        {{"A", "x", CQelString("2")}, {"A", "k", CQelString(longValue.c_str())}},
        {{"A", "x", CQelString("2")}, {nullptr, "k", CQelString("1")}},
        {{"A", "x", CQelString("2")}, {"A", nullptr, CQelString("1")}},
    };
    for (const auto& batch : bad) {
        EXPECT_EQ(m_ini.WriteIniEntries(File("s.ini"), batch, 2), 0);
        EXPECT_EQ(Get("s.ini", "A", "x"), "1");
    }
    // A null array and a count of zero are refused as well, the latter even though the entry at
    // the front is valid.
    EXPECT_EQ(m_ini.WriteIniEntries(File("s.ini"), nullptr, 1), 0);
    EXPECT_EQ(m_ini.WriteIniEntries(File("s.ini"), bad[0], 0), 0);
    EXPECT_EQ(Read("s.ini"), before);
}

// A read-only file keeps its bytes; every entry of the batch is held for
// the session.
TEST_F(IniBatchTest, ReadOnlyFileHoldsTheWholeBatch) {
    const std::string before = "[A]\nx=1\n";
    ASSERT_TRUE(m_env.Root().WriteFile("ro.ini", before));
    ASSERT_EQ(chmod(Path("ro.ini").c_str(), 0444), 0);
    const CQelIniEntry entries[] = {{"A", "x", CQelString("2")}, {"B", "y", CQelString("3")}};
    // 0 says that the file was not changed; the entries themselves are applied for the session.
    EXPECT_EQ(m_ini.WriteIniEntries(File("ro.ini"), entries, 2), 0);
    // Moves the cache to another file, so both entries must be found among the held changes.
    ASSERT_TRUE(m_env.Root().WriteFile("other.ini", "[S]\nA=1\n"));
    EXPECT_EQ(Get("other.ini", "S", "A"), "1");
    EXPECT_EQ(Get("ro.ini", "A", "x"), "2");
    EXPECT_EQ(Get("ro.ini", "B", "y"), "3");
    EXPECT_EQ(Read("ro.ini"), before);
    ASSERT_EQ(chmod(Path("ro.ini").c_str(), 0644), 0);
}

}  // namespace
