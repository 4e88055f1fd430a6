// The two pool managers without a context: handle order and reuse, the
// checks on dead handles, lock ranges and sizes, and the buffer-object
// manager's shadow copy, uploads and context change against a recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "BackEndFixture.h"
#include "GLDataRecorder.h"
#include "GLRender.h"
#include "RequestPoolManagerSys.h"
#include "RequestPoolManagerVBO.h"

namespace {

// The loop in the first test below also relies on this value: an unsigned counter that steps below
// 0 wraps round to it and so ends the loop.
constexpr unsigned kNo = RequestPoolManager::kNoPool;

// One row for each manager under test. make returns a new object that the caller owns; the fixture
// puts it straight into a unique_ptr.
struct ManagerKind {
    const char* name;
    RequestPoolManager* (*make)();
};

// The casts give both lambdas the return type RequestPoolManager*. Without them each would return
// its own class and would not convert to the function pointer in ManagerKind.
const ManagerKind kKinds[] = {
    {"System", [] { return static_cast<RequestPoolManager*>(new RequestPoolManagerSys); }},
    {"BufferObjects", [] { return static_cast<RequestPoolManager*>(new RequestPoolManagerVBO); }},
};

// Runs each test body once for each row of kKinds, so whatever is expected here of handles, locks
// and sizes holds for both managers alike. What only the buffer-object manager does is tested in
// BufferPoolTest.
class PoolManagerTest : public ::testing::TestWithParam<ManagerKind> {
protected:
    // The recorder goes in first, so that GL calls made while a manager is constructed already
    // reach it.
    void SetUp() override {
        gltest::Install();
        pools.reset(GetParam().make());
    }
    // The reverse of SetUp: the manager is destroyed while the recorder still stands in for GL,
    // since its destructor may have buffers to delete.
    void TearDown() override {
        pools.reset();
        gltest::Uninstall();
    }
    // Takes the size first, unlike RequestPoolGeneric, which takes the type first. A test that
    // needs only some live pool can then call it with no arguments.
    unsigned Request(unsigned size = 16, int type = 0) { return pools->RequestPoolGeneric(type, size, 2); }

    std::unique_ptr<RequestPoolManager> pools;
};

// Free handles behave as a stack. The first 100 slots go out as 99, 98 and so on down to 0. A
// request that finds none left doubles the slots to 200 and gets 100, the first new one; the rest
// of the new slots then go out from the top, beginning with 199.
TEST_P(PoolManagerTest, HandsOutHandlesFromTheTopAndDoublesWhenFull) {
    // A request for no bytes is refused before a handle is taken: the live count stays at 0 and
    // the next request still gets 99.
    EXPECT_EQ(Request(0), kNo);
    EXPECT_EQ(pools->GetLivePoolCount(), 0);
    EXPECT_EQ(Request(), 99u);
    EXPECT_EQ(Request(), 98u);
    pools->DeletePool(98);
    EXPECT_EQ(Request(), 98u);  // a deleted handle is the next one out
    for (unsigned expected = 97; expected != kNo; --expected)
        ASSERT_EQ(Request(), expected);  // down to 0: 100 live
    EXPECT_EQ(pools->GetCapacity(), 100u);
    EXPECT_EQ(Request(), 100u);  // the 101st live request
    EXPECT_EQ(pools->GetCapacity(), 200u);
    EXPECT_EQ(Request(), 199u);
    EXPECT_EQ(pools->GetLivePoolCount(), 102);
    // The pool made by the request that grew the slots must be as usable as the others, with
    // storage behind its handle.
    EXPECT_NE(pools->LockPool(100, 0, 0, 1), nullptr);
}

TEST_P(PoolManagerTest, DeadHandlesSecondLocksAndSecondDeletesChangeNothing) {
    const unsigned a = Request(32);
    EXPECT_EQ(pools->LockPool(kNo, 0, 0, 1), nullptr);
    EXPECT_EQ(pools->LockPool(5, 0, 0, 1), nullptr);  // never handed out
    // This handle lies beyond the 100 slots, so it must be held against the capacity before a slot
    // is looked up. Handle 5 above lies inside the slots and fails only because no pool is live
    // there.
    EXPECT_EQ(pools->LockPool(123456, 0, 0, 1), nullptr);
    EXPECT_EQ(pools->GetPool(kNo), 0u);
    EXPECT_EQ(pools->GetPoolSize(kNo), 0u);
    EXPECT_EQ(pools->ResizePool(kNo, 64), 0);
    pools->UnlockPool(a);  // not locked: nothing happens
    // The stray unlock above must not upset the lock state: this lock is granted, and the one
    // after it is refused until the pool is unlocked.
    ASSERT_NE(pools->LockPool(a, 0, 0, 1), nullptr);
    EXPECT_EQ(pools->LockPool(a, 0, 0, 1), nullptr);  // already locked
    pools->UnlockPool(a);
    EXPECT_NE(pools->LockPool(a, 0, 0, 1), nullptr);
    pools->UnlockPool(a);

    // A second delete must not put the handle on the stack twice, which
    // would hand one handle to two pools.
    pools->DeletePool(a);
    pools->DeletePool(a);
    pools->DeletePool(kNo);
    // Had the second delete pushed 99 again, the first two requests would both return 99 and the
    // second insert would report a duplicate.
    std::set<unsigned> handed;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(handed.insert(Request()).second);
    // Counts the three new pools only. If the repeated delete or the one of kNo had lowered the
    // count, it would be less than 3 here.
    EXPECT_EQ(pools->GetLivePoolCount(), 3);
}

TEST_P(PoolManagerTest, LockRangesStayInsideThePool) {
    const unsigned a = Request(64);
    // A length of 0 means the rest of the pool, so 60 and 0 give the last 4 bytes, while 64 and 0
    // leave nothing to lock. The last two rows overflow 32 bits: 0xFFFFFFF0 + 0x20 wraps to 0x10,
    // and 1 + 0xFFFFFFFF wraps to 0. A plain test of offset + length against 64 would let both
    // through.
    const struct {
        unsigned offset, length;
        bool given;
    } cases[] = {
        {0, 0, true},   {0, 64, true},  {63, 1, true},         {60, 0, true},
        {64, 0, false}, {0, 65, false}, {32, 33, false},       {0xFFFFFFF0u, 0x20u, false},
        {1, 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        unsigned char* at = static_cast<unsigned char*>(pools->LockPool(a, c.offset, c.length, 1));
        EXPECT_EQ(at != nullptr, c.given) << c.offset << "+" << c.length;
        if (at != nullptr) {
            // Fills the whole granted range, so a pointer that does not have the promised bytes
            // behind it can show up. For 60 and 0 that is 64 - 60 = 4 bytes.
            std::memset(at, 0x5A, c.length != 0 ? c.length : 64 - c.offset);
            // Needed before the next row, because a pool that is still locked refuses every
            // further lock and the rows after it would fail for the wrong reason.
            pools->UnlockPool(a);
        }
    }
}

TEST_P(PoolManagerTest, GrowingKeepsTheBytesAndShrinkingIsRefused) {
    const unsigned a = Request(8);
    auto* bytes = static_cast<unsigned char*>(pools->LockPool(a, 0, 0, 1));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(pools->ResizePool(a, 32), 0);  // not while the caller writes
    pools->UnlockPool(a);
    // A smaller size answers 0 and the same size answers 1, although neither changes the pool.
    EXPECT_EQ(pools->ResizePool(a, 4), 0);
    EXPECT_EQ(pools->ResizePool(a, 8), 1);
    ASSERT_EQ(pools->ResizePool(a, 32), 1);
    EXPECT_EQ(pools->GetPoolSize(a), 32u);
    // The pool is locked afresh because growing may move the storage; the pointer from the first
    // lock must not be used after the resize.
    bytes = static_cast<unsigned char*>(pools->LockPool(a, 0, 32, 8));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], i + 1);
    // The 24 bytes gained by growing from 8 to 32 read as zero.
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0);
    pools->UnlockPool(a);
}

// Pools made before the run's manager move to it under their handles, with
// their bytes and kind; the handles left free are handed out as before.
TEST_P(PoolManagerTest, TakesOverEarlierPoolsUnderTheirHandles) {
    // The source is the system manager in both runs, whichever kind takes over. Its three requests
    // give 99, 98 and 97, and deleting the middle one leaves a hole between two live handles.
    RequestPoolManagerSys early;
    const unsigned vertices = early.RequestPoolGeneric(0, 8, 2);
    const unsigned gone = early.RequestPoolGeneric(0, 8, 2);
    const unsigned indices = early.RequestPoolGeneric(1, 4, 2);
    std::memcpy(early.LockPool(vertices, 0, 0, 1), "vertdata", 8);
    early.UnlockPool(vertices);
    std::memcpy(early.LockPool(indices, 0, 0, 1), "idx!", 4);
    early.UnlockPool(indices);
    early.DeletePool(gone);
    pools->TakeOver(early);
    EXPECT_EQ(early.GetLivePoolCount(), 0);
    EXPECT_EQ(pools->GetLivePoolCount(), 2);
    const struct {
        unsigned handle;
        const char* bytes;
        int type;
    } kMoved[] = {{vertices, "vertdata", 0}, {indices, "idx!", 1}};
    // The text lengths, 8 and 4, equal the sizes requested above, so strlen serves both as the
    // expected size and as the number of bytes to compare.
    for (const auto& moved : kMoved) {
        SCOPED_TRACE(moved.bytes);
        const size_t size = std::strlen(moved.bytes);
        EXPECT_EQ(pools->GetPoolSize(moved.handle), size);
        EXPECT_EQ(pools->GetPoolType(moved.handle), moved.type);
        const void* read = pools->LockPool(moved.handle, 0, 0, RequestPoolManager::kReadOnly);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::memcmp(read, moved.bytes, size), 0);
        pools->UnlockPool(moved.handle);
    }
    EXPECT_FALSE(pools->IsLive(gone));
    // The hole at 98 is filled first. 97 is taken by the index pool, so the request after that
    // gets 96.
    EXPECT_EQ(Request(), gone);
    EXPECT_EQ(Request(), 96u);

    // Handles past the first slots grow the slots as a request would.
    RequestPoolManagerSys crowded;
    // The first 100 requests use handles 99 down to 0, and the 101st doubles the slots and gets
    // 100. A new manager has 100 slots, so taking over handle 100 has to grow it first.
    for (int i = 0; i < 101; ++i)
        ASSERT_NE(crowded.RequestPoolGeneric(0, 4, 2), kNo);
    std::unique_ptr<RequestPoolManager> next(GetParam().make());
    next->TakeOver(crowded);
    EXPECT_TRUE(next->IsLive(100));
    EXPECT_EQ(next->GetCapacity(), 200u);
    EXPECT_EQ(next->GetLivePoolCount(), 101);
    EXPECT_EQ(next->RequestPoolGeneric(0, 4, 2), 199u);
}

INSTANTIATE_TEST_SUITE_P(BothManagers, PoolManagerTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The manager is a plain member, so it is constructed before SetUp and destroyed after TearDown.
// Only what happens between the two, in the test body, runs with the recorder installed.
class BufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override { gltest::Install(); }
    void TearDown() override { gltest::Uninstall(); }
    RequestPoolManagerVBO pools;
};

TEST_F(BufferPoolTest, WritesReachTheBufferOnceAtTheNextDraw) {
    const unsigned a = pools.RequestPoolGeneric(0, 16, 2);
    ASSERT_EQ(a, 99u);
    EXPECT_NE(pools.GetBufferName(a), 0u);
    // The buffer name exists from the request on, but the shadow copy is made only when a lock
    // first needs it.
    EXPECT_EQ(pools.GetShadow(a), nullptr);  // nothing locked yet
    auto* bytes = static_cast<unsigned char*>(pools.LockPool(a, 0, 0, 16));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(pools.GetLockLength(a), 16u);  // 0 and 0 record the whole size
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0xA0 + i);
    pools.UnlockPool(a);
    ASSERT_NE(pools.LockPool(a, 4, 2, 1), nullptr);
    EXPECT_EQ(pools.GetLockOffset(a), 4u);
    EXPECT_EQ(pools.GetLockLength(a), 2u);
    pools.UnlockPool(a);
    // Counted just before the first fetch for a draw, so that the differences below come from
    // GetPool alone.
    const int uploadsBefore = gltest::CountBufferCalls("Data");
    // GetPool is the step at which a draw fetches its vertex buffer: it uploads the shadow if a
    // write lock has touched it since the last upload, and answers the buffer's name. The second
    // call finds nothing new to send.
    EXPECT_EQ(pools.GetPool(a), pools.GetBufferName(a));
    pools.GetPool(a);
    EXPECT_EQ(gltest::CountBufferCalls("Data"), uploadsBefore + 1);  // one upload for two writes
    const gltest::BufferCall& upload = gltest::Rec().buffers.back();
    // The upload carries the whole pool of 16 bytes, although the last lock covered only 2 of
    // them.
    ASSERT_EQ(upload.bytes.size(), 16u);
    EXPECT_EQ(upload.bytes[15], 0xAF);

    // Read-only locks upload nothing.
    ASSERT_NE(pools.LockPool(a, 0, 0, 8), nullptr);
    pools.UnlockPool(a);
    pools.GetPool(a);
    EXPECT_EQ(gltest::CountBufferCalls("Data"), uploadsBefore + 1);

    // A rewrite after the draw reaches the buffer at the next draw.
    auto* again = static_cast<unsigned char*>(pools.LockPool(a, 15, 1, 1));
    ASSERT_NE(again, nullptr);
    *again = 0x5A;
    pools.UnlockPool(a);
    pools.GetPool(a);
    ASSERT_EQ(gltest::CountBufferCalls("Data"), uploadsBefore + 2);
    const gltest::BufferCall& rewritten = gltest::Rec().buffers.back();
    ASSERT_EQ(rewritten.bytes.size(), 16u);
    // Only byte 15 was locked and rewritten. Byte 14 still holds 0xA0 + 14 = 0xAE, which shows
    // that the shadow outlives an upload and is sent again in full.
    EXPECT_EQ(rewritten.bytes[14], 0xAE);
    EXPECT_EQ(rewritten.bytes[15], 0x5A);
}

TEST_F(BufferPoolTest, IndexPoolsUploadToTheElementBinding) {
    const unsigned a = pools.RequestPoolGeneric(1, 8, 2);
    ASSERT_NE(pools.LockPool(a, 0, 0, 1), nullptr);
    pools.UnlockPool(a);
    // With a buffer on the element binding, GL takes the index pointer as an offset into it. The
    // answer is therefore 0, the start of the buffer, and not its name.
    EXPECT_EQ(pools.GetIndexPool(a), 0u);
    EXPECT_EQ(gltest::Rec().boundElement, pools.GetBufferName(a));
    const gltest::BufferCall& upload = gltest::Rec().buffers.back();
    EXPECT_EQ(upload.call, "Data");
    EXPECT_EQ(upload.target, static_cast<unsigned>(GL_ELEMENT_ARRAY_BUFFER_ARB));
    // Fetched as vertex data, a written index pool still fills its own
    // buffer, never the one the array binding holds.
    ASSERT_NE(pools.LockPool(a, 0, 0, 1), nullptr);
    pools.UnlockPool(a);
    pools.GetPool(a);
    EXPECT_EQ(gltest::Rec().buffers.back().name, pools.GetBufferName(a));
}

TEST_F(BufferPoolTest, BackUpAndRestoreRebuildBuffersFromTheirShadows) {
    // Neither pool is fetched for a draw before the backup, so the bytes written below exist only
    // in the shadow, and the second pool is never locked at all.
    const unsigned written = pools.RequestPoolGeneric(0, 8, 2);
    const unsigned untouched = pools.RequestPoolGeneric(0, 8, 2);
    auto* bytes = static_cast<unsigned char*>(pools.LockPool(written, 0, 0, 1));
    std::memcpy(bytes, "pooldata", 8);
    pools.UnlockPool(written);
    pools.BackUpPoolManager();
    EXPECT_EQ(pools.GetBufferName(written), 0u);
    // Both buffers are deleted, also that of the pool nobody wrote to.
    EXPECT_EQ(gltest::CountBufferCalls("Delete"), 2);
    pools.BackUpPoolManager();  // a second backup keeps the first one's marks
    pools.RestorePoolManager();
    EXPECT_NE(pools.GetBufferName(written), 0u);
    EXPECT_NE(pools.GetBufferName(untouched), 0u);
    // Each matching upload overwrites the flag, so the last one for that name decides. The name is
    // read after the restore and belongs to the new buffer.
    bool rebuilt = false;
    for (const gltest::BufferCall& c : gltest::Rec().buffers)
        if (c.call == "Data" && c.name == pools.GetBufferName(written))
            rebuilt = c.bytes == std::vector<uint8_t>{'p', 'o', 'o', 'l', 'd', 'a', 't', 'a'};
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(pools.GetPoolSize(written), 8u);
}

TEST(GLRenderPools, FrontTakesTheManagerDetectionMakesAndRefusesNegativeSizes) {
    ResetBackEnd();
    EXPECT_EQ(GLRender::manRef, nullptr);
    // GLRender holds its manager in static state, so the test starts and ends with a reset;
    // otherwise a manager left by an earlier test would stay in place.
    GLRender::InitializeSystemPoolManager();
    RequestPoolManager* first = GLRender::manRef;
    ASSERT_NE(dynamic_cast<RequestPoolManagerSys*>(first), nullptr);
    GLRender::InitializeVertexBufferObjectPoolManager();  // one manager per run
    EXPECT_EQ(GLRender::manRef, first);
    EXPECT_EQ(GLRender::GetPoolManager(), first);
    // Begins at 0 so that the -1 expected below can only come from the refused request writing to
    // it.
    int handle = 0;
    EXPECT_EQ(GLRender::RequestPool(0, -5, 2, 0, &handle), -1);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(GLRender::RequestPool(0, 12, 2, 0, &handle), 99);
    // The front takes signed numbers and the managers unsigned ones. Passed on unchecked, -1 would
    // become 0xFFFFFFFF, so negative values are refused at the front.
    EXPECT_EQ(GLRender::LockPool(handle, -1, 0, 1), nullptr);
    EXPECT_EQ(GLRender::LockPool(handle, 0, -1, 1), nullptr);
    EXPECT_EQ(GLRender::ResizePool(handle, -1), 0);
    const unsigned fog = GLRender::GetFogArraysInfoRef();
    // The fog pool comes from the same manager as the others and is 16 bytes long; the loop below
    // reads its first 12.
    EXPECT_EQ(first->GetPoolSize(fog), 16u);
    auto* words = static_cast<const unsigned char*>(GLRender::LockPool(static_cast<int>(fog), 0, 12, 8));
    ASSERT_NE(words, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(words[i], 0);
    GLRender::UnlockPool(static_cast<int>(fog));
    ResetBackEnd();
}

// A model read before the context keeps its pool handle: once detection
// makes the buffer-object manager, the handle names a buffer holding the
// bytes written before (not a dead handle that draws from address 0).
TEST(GLRenderPools, PoolsAskedForBeforeDetectionKeepTheirHandlesAndBytes) {
    gltest::Install();
    ResetBackEnd();
    ASSERT_EQ(GLRender::manRef, nullptr);
    int early = -1;
    // The request succeeds although manRef is still null. Such early pools have to be kept
    // somewhere until a manager is chosen.
    ASSERT_NE(GLRender::RequestPool(0, 8, 2, 0, &early), -1);
    auto* bytes = static_cast<unsigned char*>(GLRender::LockPool(early, 0, 8, 1));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "vertdata", 8);
    GLRender::UnlockPool(early);
    GLRender::InitializeVertexBufferObjectPoolManager();
    auto* buffers = dynamic_cast<RequestPoolManagerVBO*>(GLRender::manRef);
    ASSERT_NE(buffers, nullptr);
    const unsigned handle = static_cast<unsigned>(early);
    EXPECT_EQ(buffers->GetPoolSize(handle), 8u);
    const unsigned name = buffers->GetBufferName(handle);
    EXPECT_NE(name, 0u);
    // Fetching the pool as a draw would brings any pending upload about, so the search below finds
    // the bytes whether they were sent at the takeover or only now.
    EXPECT_EQ(GLRender::GetPoolManager()->GetPool(handle), name);
    bool uploaded = false;
    for (const gltest::BufferCall& c : gltest::Rec().buffers)
        if (c.call == "Data" && c.name == name)
            uploaded = c.bytes == std::vector<uint8_t>{'v', 'e', 'r', 't', 'd', 'a', 't', 'a'};
    EXPECT_TRUE(uploaded);
    // Reset comes before Uninstall so that the manager goes away while the recorder can still take
    // its calls.
    ResetBackEnd();
    gltest::Uninstall();
}

}  // namespace
