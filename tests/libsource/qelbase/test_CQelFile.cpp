/*
 * Drives CQelFile on real files in a temporary folder: whole-or-nothing reads, writes, replacing
 * an existing file, and reads done in the background. Opening happens in the constructor, so a
 * test checks FileOpened before relying on the file. Background reads go from ReadAsync to the
 * worker in g_QelFileThread and are polled with ReadAsyncComplete. That pointer, g_pQelBase and
 * the runtime's initialized mark are process-wide, so the tests that set them put them back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelFileThread.h"
#include "PVXRuntime.h"
#include "TempDir.h"

namespace {

// Passed as the resource type when the name already carries its full file name.
const unsigned short kNoExtension = 0xFFFF;

// "NOALIAS:" is no alias, so the name resolves to the path after the colon.
CQelString Named(const qeltest::TempDir& dir, const char* file) {
    return CQelString(("NOALIAS:" + dir.Join(file)).c_str());
}

// The byte at offset i is 'a' + i % 26, so a read from a wrong place shows up: offset 36, for
// example, holds 'k'.
std::string Bytes(size_t n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
        bytes.push_back(static_cast<char>('a' + i % 26));
    }
    return bytes;
}

TEST(CQelFile, ShortReadsFailWholeAndLeaveTheStreamUsable) {
    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("f.bin", Bytes(38)));
    CQelFile file(Named(dir, "f.bin"), kNoExtension, "rb");
    ASSERT_EQ(file.FileOpened(), 1);

    char buffer[64] = {};
    // 4 x 10 asks for 40 of 38 bytes, and the result is 0, not the 9 elements that would fit. The
    // seek then sets a known position, and 4 x 9 succeeds. Read returns bytes, not elements.
    EXPECT_EQ(file.Read(buffer, 4, 10), 0u);
    EXPECT_EQ(file.Seek(0, 0), 1);
    EXPECT_EQ(file.Read(buffer, 4, 9), 36u);
    EXPECT_EQ(std::string(buffer, 36), Bytes(36));
    EXPECT_EQ(file.GetOffset(), 36u);
    EXPECT_EQ(file.GetSize(), 38u);
    // Asked again because GetSize must leave the read position where it was.
    EXPECT_EQ(file.GetOffset(), 36u);

    CQelString text("unchanged");
    // Only 2 bytes remain after offset 36, so a text read of 3 fails and must not touch the
    // string.
    EXPECT_EQ(file.Read(text, 3), 0u);
    EXPECT_STREQ(text.CStr(), "unchanged");
    EXPECT_EQ(file.SeekBeginning(), 1);
    EXPECT_EQ(file.Read(text, 3), 3u);
    EXPECT_STREQ(text.CStr(), "abc");
    EXPECT_EQ(file.SeekEnd(), 1);
    EXPECT_EQ(file.GetOffset(), 38u);
}

TEST(CQelFile, NamesResolveThroughTheAliasesWithTheTypeExtension) {
    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("modules/abc.mod", "module"));
    ASSERT_TRUE(dir.WriteFile("modules/abc", "bare"));
    CQelBase base;
    // CQelFile resolves aliases through this global, so it is set before the first file is
    // constructed and cleared at the end, since base lives only as long as the test.
    g_pQelBase = &base;
    base.m_pcAliasList->Add("MODULES", dir.Join("modules").c_str());
    const struct {
        const char* name;
        unsigned short type;
        const char* expect;  // null: the file does not open
    } cases[] = {
        {"MODULES:abc", 2011, "module"},
        {"modules:abc", kNoExtension, "bare"},
        {"abc", 2011, nullptr},  // no alias at all
    };
    for (const auto& c : cases) {
        CQelFile file(c.name, c.type, "rb");
        ASSERT_EQ(file.FileOpened(), c.expect != nullptr ? 1 : 0) << c.name;
        if (c.expect != nullptr) {
            CQelString text;
            EXPECT_EQ(file.Read(text, file.GetSize()), file.GetSize());
            EXPECT_STREQ(text.CStr(), c.expect);
        }
    }
    g_pQelBase = nullptr;
}

TEST(CQelFile, TextReadsStopAtTheFirstZeroByte) {
    qeltest::TempDir dir;
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    ASSERT_TRUE(dir.WriteFile("t.bin", std::string("ab\0cd", 5)));
    CQelFile file(Named(dir, "t.bin"), kNoExtension, "rb");
    CQelString text;
    // The count and the offset cover all 5 bytes read, although the string keeps only the 2 before
    // the zero.
    EXPECT_EQ(file.Read(text, 5), 5u);
    EXPECT_STREQ(text.CStr(), "ab");
    EXPECT_EQ(file.GetOffset(), 5u);
}

TEST(CQelFile, WritesReadBack) {
    qeltest::TempDir dir;
    {
        // The folder "sub" does not exist yet; opening for writing has to create it.
        CQelFile file(Named(dir, "sub/w.bin"), kNoExtension, "wb");
        ASSERT_EQ(file.FileOpened(), 1);
        const uint16_t words[3] = {1, 2, 3};
        EXPECT_EQ(file.Write(words, 2, 3), 6u);
        EXPECT_EQ(file.Write(CQelString("xyz")), 3u);
        EXPECT_EQ(file.Flush(), 1);
        EXPECT_EQ(file.GetSize(), 9u);
    }
    // 3 words of 2 bytes and 3 characters make 9. The words are stored low byte first, as they lie
    // in memory.
    EXPECT_EQ(dir.ReadFile("sub/w.bin"), std::string("\1\0\2\0\3\0xyz", 9));
}

// A full disk, as a file size limit: writes past it fail (EFBIG) instead
// of raising SIGXFSZ. The limit is lifted before each assertion.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_original);
        // The signal is ignored before the limit drops, since its default action would end the
        // process on the first write past the limit.
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_original;
        // Only the soft limit is lowered; the hard one stays, so Lift can raise it again without
        // special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { Lift(); }
    // May run twice, once by hand and once from the destructor: it sets the same saved values
    // again.
    void Lift() {
        setrlimit(RLIMIT_FSIZE, &m_original);
        signal(SIGXFSZ, m_oldHandler);
    }

private:
    struct rlimit m_original;
    void (*m_oldHandler)(int);
};

TEST(CQelFile, CloseReportsEveryFailedWriteAndAReplacingFileKeepsTheOldOne) {
    qeltest::TempDir dir;
    const std::string old = Bytes(40);
    const std::string fresh = Bytes(3000);
    // Small writes succeed inside the stream's buffer: only Close can tell.
    for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{39}, rlim_t{512}, rlim_t{2999}}) {
        ASSERT_TRUE(dir.WriteFile("r.bin", old));
        int closed = 1;
        {
            // The last argument 1 asks for a replacing file: r.bin keeps its old content until
            // Close succeeds, and "r.bin.writing" must be gone after a failure too.
            CQelFile file(Named(dir, "r.bin"), kNoExtension, "wb", 1);
            ASSERT_EQ(file.FileOpened(), 1);
            FileSizeLimit full(limit);
            for (size_t at = 0; at < fresh.size(); at += 100) {
                file.Write(fresh.data() + at, 1, 100);
            }
            // The result is kept in a variable so that it can be checked after the limit is
            // lifted.
            closed = file.Close();
            full.Lift();
        }
        EXPECT_EQ(closed, 0) << limit;
        EXPECT_EQ(dir.ReadFile("r.bin"), old) << limit;
        EXPECT_FALSE(std::filesystem::exists(dir.Join("r.bin.writing"))) << limit;

        int plainClosed = 1;
        {
            CQelFile plain(Named(dir, "p.bin"), kNoExtension, "wb");
            // Declared after the file, so it is destroyed first, and the limit is off again before
            // the check below the block.
            FileSizeLimit full(limit);
            plain.Write(fresh.data(), 1, 3000);
            plainClosed = plain.Close();
        }
        EXPECT_EQ(plainClosed, 0) << limit;
    }
    {
        CQelFile file(Named(dir, "r.bin"), kNoExtension, "wb", 1);
        EXPECT_EQ(file.Write(fresh.data(), 1, 3000), 3000u);
        EXPECT_EQ(dir.ReadFile("r.bin"), old) << "in place only once closed";
        EXPECT_EQ(file.Close(), 1);
        // A second Close finds nothing open and returns 0.
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(dir.ReadFile("r.bin"), fresh);
    {
        CQelFile dropped(Named(dir, "r.bin"), kNoExtension, "wb", 1);
        dropped.Write(old.data(), 1, 40);
    }
    EXPECT_EQ(dir.ReadFile("r.bin"), fresh) << "a file destroyed unclosed replaces nothing";
    EXPECT_FALSE(std::filesystem::exists(dir.Join("r.bin.writing")));
}

TEST(CQelFile, AFileThatDidNotOpenDoesNothing) {
    qeltest::TempDir dir;
    CQelFile file(Named(dir, "missing.bin"), kNoExtension, "rb");
    char buffer[4];
    CQelString text("kept");
    EXPECT_EQ(file.FileOpened(), 0);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(file.GetOffset(), 0u);
    // An unopened file reports its size as 0xFFFFFFFF, which sets it apart from an empty file; its
    // offset is plain 0.
    EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(file.Read(buffer, 1, 4), 0u);
    EXPECT_EQ(file.Read(text, 2), 0u);
    EXPECT_STREQ(text.CStr(), "kept");
    EXPECT_EQ(file.Write(buffer, 1, 4), 0u);
    EXPECT_EQ(file.Write(CQelString("x")), 0u);
    EXPECT_EQ(file.Seek(0, 0), 0);
}

class CQelFileAsync : public testing::Test {
protected:
    void SetUp() override {
        // The runtime is marked initialized before the worker is created and unmarked only after
        // it is deleted; TearDown mirrors this order.
        PVX::Internal::SetInitialized(true);
        g_QelFileThread = new CQelFileThread;
        ASSERT_NE(g_QelFileThread->m_hThread, nullptr);
    }
    void TearDown() override {
        delete g_QelFileThread;
        g_QelFileThread = nullptr;
        PVX::Internal::SetInitialized(false);
    }
    // Polls without a time limit, so a request that is never reported done would hang the test.
    // The buffer must stay alive until this returns.
    static void WaitFor(CQelFile& file) {
        while (!file.ReadAsyncComplete()) {
            std::this_thread::yield();
        }
    }
};

TEST_F(CQelFileAsync, BackToBackRequestsAllComplete) {
    const int kRequests = 10000;
    qeltest::TempDir dir;
    std::string content;
    for (int i = 0; i < kRequests; ++i) {
        // Multiplying by an odd number modulo 2^32 gives a different value for each i, so data
        // from the wrong request cannot pass as the right one.
        uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
        content.append(reinterpret_cast<const char*>(&v), 4);
    }
    ASSERT_TRUE(dir.WriteFile("a.bin", content));
    CQelFile file(Named(dir, "a.bin"), kNoExtension, "rb");
    ASSERT_EQ(file.FileOpened(), 1);
    // Sized up front, so the addresses handed to the worker stay valid.
    std::vector<uint32_t> got(kRequests, 0);
    // Each request is handed over the moment the previous one reports done,
    // often before the worker has gone back to sleep.
    for (int i = 0; i < kRequests; ++i) {
        // No seek is needed: each read continues where the previous one stopped.
        file.ReadAsync(&got[i], 4, 1);
        WaitFor(file);
    }
    EXPECT_EQ(std::memcmp(got.data(), content.data(), content.size()), 0);
    // The count belongs to the last request alone, 4 bytes and not the 40000 of the whole run.
    EXPECT_EQ(g_QelFileThread->m_nBytesRead, 4);
    EXPECT_EQ(g_QelFileThread->m_pRequestStream, nullptr);
}

TEST_F(CQelFileAsync, ReadFromAFileThatDidNotOpenCompletesEmpty) {
    qeltest::TempDir dir;
    CQelFile file(Named(dir, "missing.bin"), kNoExtension, "rb");
    char buffer[4] = {'k', 'e', 'p', 't'};
    file.ReadAsync(buffer, 1, 4);
    WaitFor(file);
    // A request that cannot be served still has to complete, with 0 bytes and the buffer
    // untouched; otherwise the caller would wait forever.
    EXPECT_EQ(g_QelFileThread->m_nBytesRead, 0);
    EXPECT_EQ(std::string(buffer, 4), "kept");
}

TEST(CQelFileThread, EndsWhetherNeverStartedOrAsleep) {
    PVX::Internal::SetInitialized(true);
    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("s.bin", "abcd"));
    for (bool used : {false, true}) {
        SCOPED_TRACE(used ? "asleep after a read" : "never started");
        g_QelFileThread = new CQelFileThread;
        if (used) {
            CQelFile file(Named(dir, "s.bin"), kNoExtension, "rb");
            char buffer[4] = {};
            file.ReadAsync(buffer, 4, 1);
            while (!file.ReadAsyncComplete()) {
                std::this_thread::yield();
            }
            EXPECT_EQ(std::string(buffer, 4), "abcd");
        }
        // The worker needs no request to end. A destructor that hung would
        // keep this test from finishing: it is left behind and reported.
        auto ended = std::make_shared<std::promise<void>>();
        std::future<void> done = ended->get_future();
        CQelFileThread* worker = g_QelFileThread;
        std::thread([worker, ended] {
            delete worker;
            ended->set_value();
        }).detach();
        // The wait is bounded here because joining a thread stuck in the destructor would hang as
        // well.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        g_QelFileThread = nullptr;
    }
    PVX::Internal::SetInitialized(false);
}

TEST(CQelFileThread, WithoutAWorkerReadsHappenAtOnce) {
    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("s.bin", "abcd"));
    CQelFile file(Named(dir, "s.bin"), kNoExtension, "rb");
    char buffer[4] = {};
    // With g_QelFileThread null the read is done inside this call, so completion is reported at
    // once, with no waiting loop.
    file.ReadAsync(buffer, 4, 1);
    EXPECT_EQ(file.ReadAsyncComplete(), 1);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
}

}  // namespace
