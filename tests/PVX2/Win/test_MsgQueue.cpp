/*
 * Checks the per-thread message queues: the order of retrieval, waiting, posting, purging, and
 * sends within and between threads. Test bodies run on a QueueThread, which has a queue of its
 * own, while the main test thread has none and acts as the outside poster or sender. Sent messages
 * reach echo procedures that log into gRecorder and return 1000 (ANSI) or 2000 (wide) plus wParam,
 * so a result shows which procedure answered which message. Results gathered on a thread are read
 * after Join, and atomic flags order the steps before that.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "WinMsgPump.h"
#include "test_MsgQueueSupport.h"

using namespace msgtest;

namespace {

// Message number and wParam, enough to tell the queued messages in these tests apart.
typedef std::pair<UINT, WPARAM> MsgQueueGot;

// Makes the state that sending relies on: an initialized runtime, a main thread with an id, and
// mWinMainRunning set, without which a send to another thread gives up and returns 0.
class MsgQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVX::Internal::SetInitialized(true);
        // The id outlives a test, so the main thread is prepared once per process and later tests
        // skip this.
        if (ThreadHANDLE::CurrentID() == 0)
            PVX::PrepareMainThread();  // the UI thread's id
        PVX::Internal::mWinMainRunning = true;
        // Discards calls left over from an earlier test, since the recorder is shared.
        gRecorder.Take();
    }
    void TearDown() override { PVX::Internal::mWinMainRunning = false; }

    FakeWindows windows;
};

// Everything the calling thread's queue yields for the range, removing it.
std::vector<MsgQueueGot> Drain(UINT min = 0, UINT max = 0) {
    std::vector<MsgQueueGot> got;
    MSG msg;
    // The limit of 32 keeps a queue that fails to remove its messages from looping here forever.
    while (got.size() < 32 && PeekMessageA(&msg, nullptr, min, max, PM_REMOVE))
        got.emplace_back(msg.message, msg.wParam);
    return got;
}

void AddInput(DWORD thread, UINT message, WPARAM wParam, HWND window = nullptr) {
    MSG msg = {window, message, wParam, 0, 0, {0, 0}};
    // Goes in beside the posting functions, which is how the tests put messages into the input
    // part of the queue.
    MSG_Mac::AddToQueue(msg, thread, false);
}

void WaitUntil(const std::atomic<bool>& flag) {
    while (!flag)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A row queues its steps in order on a fresh thread, then compares what comes out. The rows show
// that posted messages overtake input, and that WM_QUIT comes last when added as input but first
// when PostQuitMessage posts it.
TEST_F(MsgQueueTest, RetrievalOrder) {
    enum Kind { kPost, kInput, kQuit };
    struct Step {
        Kind kind;
        UINT message;
        WPARAM wParam;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        UINT min, max;
        std::vector<MsgQueueGot> expected;
    };
    // A range of 0 to 0 means no filter. In the WM_TIMER row four entries shrink to two, because
    // the posted and the input timer with id 1 count as the same. In the out-of-range row WM_CHAR
    // stays queued while WM_QUIT comes out despite the filter.
    const Case cases[] = {
        {"posted overtakes input",
         {{kInput, WM_KEYDOWN, 1}, {kInput, WM_CHAR, 2}, {kPost, WM_USER, 3}},
         0,
         0,
         {{WM_USER, 3}, {WM_KEYDOWN, 1}, {WM_CHAR, 2}}},
        {"input before timer before quit",
         {{kInput, WM_QUIT, 0}, {kInput, WM_TIMER, 5}, {kInput, WM_KEYDOWN, 1}, {kPost, WM_USER, 3}},
         0,
         0,
         {{WM_USER, 3}, {WM_KEYDOWN, 1}, {WM_TIMER, 5}, {WM_QUIT, 0}}},
        {"PostQuitMessage is a posted message",
         {{kInput, WM_KEYDOWN, 1}, {kQuit, 0, 0}},
         0,
         0,
         {{WM_QUIT, 0}, {WM_KEYDOWN, 1}}},
        {"quit outside the range comes out once the range is empty",
         {{kQuit, 0, 0}, {kInput, WM_KEYDOWN, 1}, {kInput, WM_CHAR, 2}},
         WM_KEYDOWN,
         WM_KEYDOWN,
         {{WM_KEYDOWN, 1}, {WM_QUIT, 0}}},
        {"message 0 is never returned", {{kInput, WM_NULL, 1}, {kPost, WM_NULL, 2}}, 0, 0, {}},
        {"message 0 is never returned from a range", {{kInput, WM_NULL, 1}, {kPost, WM_NULL, 2}}, 0, 5, {}},
        {"WM_TIMER deduplicated by window and id",
         {{kPost, WM_TIMER, 1}, {kPost, WM_TIMER, 1}, {kPost, WM_TIMER, 2}, {kInput, WM_TIMER, 1}},
         0,
         0,
         {{WM_TIMER, 1}, {WM_TIMER, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MsgQueueGot> got;
        MSG first = {};
        MSG peeked = {};
        // A new thread for each row gives it an empty queue, so leftovers such as that WM_CHAR
        // cannot reach the next one.
        QueueThread thread([&] {
            DWORD self = GetCurrentThreadId();
            for (const Step& step : c.steps) {
                if (step.kind == kPost)
                    PostMessage_Core(self, nullptr, step.message, step.wParam, 0, false);
                else if (step.kind == kInput)
                    AddInput(self, step.message, step.wParam);
                else
                    PostQuitMessage(99);
            }
            // Two peeks with PM_NOREMOVE must show the same message, and the draining that follows
            // must still find it.
            PeekMessageA(&first, nullptr, c.min, c.max, PM_NOREMOVE);
            PeekMessageA(&peeked, nullptr, c.min, c.max, PM_NOREMOVE);
            got = Drain(c.min, c.max);
        });
        thread.Join();
        EXPECT_EQ(got, c.expected);
        if (!c.expected.empty()) {
            EXPECT_EQ(first.message, c.expected[0].first);
            EXPECT_EQ(peeked.message, first.message);
            // AddInput stores the point 0, 0, so 12, 34 shows that the cursor position is filled
            // in on the way through the queue.
            EXPECT_EQ(first.pt.x, 12);
            EXPECT_EQ(first.pt.y, 34);
        }
    }
}

TEST_F(MsgQueueTest, GetMessageWaitsForAMessageAndEndsAtQuit) {
    MSG msg;
    // A result of -1 means an error, here no queue and below a null MSG, as opposed to 0 for
    // WM_QUIT.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);  // this thread has no queue

    std::vector<std::pair<MsgQueueGot, BOOL>> got;
    std::atomic<bool> waiting{false};
    QueueThread thread([&] {
        EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
        // Set before the first blocking call. The pause on the main thread then gives GetMessageA
        // time to block, so that the post has to wake it; if it is late, the test still holds.
        waiting = true;
        MSG received;
        BOOL result;
        // The loop stops at 0 and at -1, so a failing GetMessageA cannot spin forever. WM_QUIT
        // itself is recorded before the loop ends.
        do {
            result = GetMessageA(&received, nullptr, 0, 0);
            got.push_back({{received.message, received.wParam}, result});
        } while (result > 0);
    });
    WaitUntil(waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage_Core(thread.Id(), nullptr, WM_USER, 1, 0, false);
    PostMessage_Core(thread.Id(), nullptr, WM_QUIT, 0, 0, false);
    thread.Join();
    std::vector<std::pair<MsgQueueGot, BOOL>> expected = {{{WM_USER, 1}, 1}, {{WM_QUIT, 0}, 0}};
    EXPECT_EQ(got, expected);
}

// The frame loop's wait between probes of a still picture: a message
// already queued or added during the wait ends it at once and stays queued;
// otherwise the whole time passes, on a thread without a queue too.
TEST_F(MsgQueueTest, WaitMessageTimeoutEndsAtAMessageOrAfterItsTime) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    Clock::time_point start = Clock::now();
    // Without a queue nothing can arrive, so the call has to sleep its full time and return 0.
    EXPECT_EQ(WaitMessageTimeout(30), 0);  // this thread has no queue
    EXPECT_GE(ms(start), 30);

    std::atomic<bool> waiting{false};
    std::vector<std::pair<BOOL, long long>> waits;
    std::vector<MsgQueueGot> left;
    QueueThread thread([&] {
        Clock::time_point begin = Clock::now();
        // Values in a braced list are evaluated left to right, so the wait is over before ms reads
        // the clock. The same two calls as ordinary function arguments would have no such order.
        waits.push_back({WaitMessageTimeout(30), ms(begin)});
        waiting = true;
        begin = Clock::now();
        waits.push_back({WaitMessageTimeout(5000), ms(begin)});
        begin = Clock::now();
        // The message that ended the second wait is still queued, so this wait must return at
        // once.
        waits.push_back({WaitMessageTimeout(5000), ms(begin)});
        left = Drain();
    });
    WaitUntil(waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage_Core(thread.Id(), nullptr, WM_USER, 2, 0, false);
    thread.Join();
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[0].first, 0) << "a wait with nothing queued";
    EXPECT_GE(waits[0].second, 30);
    EXPECT_EQ(waits[1].first, 1) << "a wait that a posted message ends";
    // Half of the 5000 ms timeout: generous for a loaded machine, yet clearly short of a wait that
    // ran its full time.
    EXPECT_LT(waits[1].second, 2500) << "the posted message did not end the wait";
    EXPECT_EQ(waits[2].first, 1) << "a wait with a message queued";
    EXPECT_LT(waits[2].second, 2500) << "the queued message did not end the wait at once";
    EXPECT_EQ(left, std::vector<MsgQueueGot>({{WM_USER, 2}})) << "the waits took the message";
}

TEST_F(MsgQueueTest, TranslateMessage) {
    struct Case {
        UINT message;
        WPARAM wParam;
        BOOL result;
        std::vector<MsgQueueGot> queued;
    };
    // The four key messages report 1 whether or not they produce a character. Among these rows
    // only WM_KEYDOWN with VK_BACK queues a WM_CHAR; the key 0x0D queues nothing here.
    const Case cases[] = {
        {WM_KEYDOWN, VK_BACK, 1, {{WM_CHAR, VK_BACK}}},
        {WM_KEYDOWN, 0x0D, 1, {}},
        {WM_KEYUP, VK_BACK, 1, {}},
        {WM_SYSKEYDOWN, VK_BACK, 1, {}},
        {WM_SYSKEYUP, 0x41, 1, {}},
        {WM_CHAR, 'a', 0, {}},
    };
    QueueThread thread([&] {
        HWND window = windows.Create(GetCurrentThreadId(), AnsiEchoProc);
        EXPECT_EQ(TranslateMessage(nullptr), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            MSG msg = {window, c.message, c.wParam, 0x1234, 0, {0, 0}};
            EXPECT_EQ(TranslateMessage(&msg), c.result);
            MSG queued;
            // Looks at the whole message before Drain removes it, because Drain keeps just the
            // number and wParam. The WM_CHAR must carry over the window and lParam of the key
            // message.
            bool any = PeekMessageA(&queued, nullptr, 0, 0, PM_NOREMOVE);
            EXPECT_EQ(Drain(), c.queued);
            if (any) {
                EXPECT_EQ(queued.hwnd, window);
                EXPECT_EQ(queued.lParam, 0x1234);
            }
        }
    });
}

TEST_F(MsgQueueTest, PostingDispatchAndPurge) {
    QueueThread thread([&] {
        DWORD self = GetCurrentThreadId();
        HWND first = windows.Create(self, AnsiEchoProc);
        HWND second = windows.Create(self, AnsiEchoProc);
        // This window is left out by the broadcast and gets a message only when addressed by its
        // own handle.
        HWND hidden = windows.Create(self, AnsiEchoProc, false, false);

        const Uint32 before = SDL_GetTicks();
        // Reports success although nothing is queued. That leaves three messages: the broadcast to
        // first and to second, then the direct post to hidden.
        EXPECT_EQ(PostMessageA(nullptr, WM_USER, 1, 0), 1);  // goes nowhere
        EXPECT_EQ(PostMessageA(HWND_BROADCAST, WM_USER, 2, 0), 1);
        EXPECT_EQ(PostMessageA(hidden, WM_USER, 3, 0), 1);
        const Uint32 after = SDL_GetTicks();
        std::vector<MSG> got;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            got.push_back(msg);
        // A fatal assertion returns from this lambda alone, which is enough to protect the
        // indexing below.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].hwnd, first);
        EXPECT_EQ(got[1].hwnd, second);
        EXPECT_EQ(got[2].hwnd, hidden);
        for (const MSG& m : got) {  // stamped with SDL's milliseconds since start-up
            EXPECT_GE(m.time, before);
            EXPECT_LE(m.time, after);
        }

        EXPECT_EQ(DispatchMessageA(nullptr), 0);
        // The echo procedure adds 1000 to wParam 3. Once the window is killed, the same stored
        // message must give 0 and not reach the procedure.
        EXPECT_EQ(DispatchMessageA(&got[2]), 1003);
        windows.Kill(hidden);
        EXPECT_EQ(DispatchMessageA(&got[2]), 0);
        EXPECT_EQ(PostMessageA(hidden, WM_USER, 4, 0), 1);  // a dead window counts as null
        EXPECT_TRUE(Drain().empty());

        PostMessageA(first, WM_USER, 5, 0);
        PostMessageA(second, WM_USER, 6, 0);
        PostMessageA(first, WM_USER, 7, 0);
        // Purging one window takes out 5 and 7 and leaves 6 for the other; purging with null
        // empties the queue.
        MSG_Mac::PurgeHWNDFromQueue(first);
        EXPECT_EQ(Drain(), (std::vector<MsgQueueGot>{{WM_USER, 6}}));
        PostMessageA(first, WM_USER, 8, 0);
        PostMessageA(second, WM_USER, 9, 0);
        MSG_Mac::PurgeHWNDFromQueue(nullptr);
        EXPECT_TRUE(Drain().empty());

        windows.Kill(first);
        windows.Kill(second);
        // With no window left to receive it, a broadcast returns 0, unlike a post to a null
        // window, which returns 1.
        EXPECT_EQ(PostMessageA(HWND_BROADCAST, WM_USER, 10, 0), 0);
    });
}

TEST_F(MsgQueueTest, SendsToTheOwnThreadCallAtOnce) {
    QueueThread thread([&] {
        HWND window = windows.Create(GetCurrentThreadId(), AnsiEchoProc);
        EXPECT_EQ(SendMessageA(window, WM_USER, 5, 0), 1005);
        // On the own thread the notify call also runs the procedure at once and returns its
        // result, 1006. The send to a null window reaches no procedure, hence two recorded calls.
        EXPECT_EQ(SendNotifyMessageA(window, WM_USER, 6, 0), 1006);
        EXPECT_EQ(SendMessageA(nullptr, WM_USER, 7, 0), 0);
        EXPECT_EQ(gRecorder.Take().size(), 2u);
    });
}

TEST_F(MsgQueueTest, CrossThreadSendsAreServedByTheOwnersPump) {
    std::atomic<bool> pump{false};
    // The thread holds back until told to pump, which lets the test show that a notify is queued
    // and not run.
    QueueThread thread([&] {
        WaitUntil(pump);
        PumpUntilQuit();
    });
    // The windows are created here but belong to the other thread, so sends from this thread have
    // to cross over.
    HWND ansi = windows.Create(thread.Id(), AnsiEchoProc);
    HWND wide = windows.Create(thread.Id(), WideEchoProc, true);

    EXPECT_EQ(SendNotifyMessageA(ansi, WM_USER, 1, 0), 1);  // returns before any pump
    EXPECT_TRUE(gRecorder.Take().empty());
    pump = true;
    // Blocks until the owner's pump has run the procedure. The earlier notify is served first, so
    // it heads the expected calls.
    EXPECT_EQ(SendMessageA(ansi, WM_USER, 7, 0), 1007);
    EXPECT_EQ(SendMessageW(wide, WM_USER, 8, 0), 2008);
    // The broadcast reaches both windows in the order of their creation, and its result is 1 and
    // not the sum or the last of their answers.
    EXPECT_EQ(SendMessageA(HWND_BROADCAST, WM_USER, 9, 0), 1);
    PostMessage_Core(thread.Id(), nullptr, WM_QUIT, 0, 0, false);
    thread.Join();
    std::vector<Call> expected = {{ansi, WM_USER, 1, 0},
                                  {ansi, WM_USER, 7, 0},
                                  {wide, WM_USER, 8, 0},
                                  {ansi, WM_USER, 9, 0},
                                  {wide, WM_USER, 9, 0}};
    EXPECT_EQ(gRecorder.Take(), expected);
}

// Covers two cases: a send started when WinMain is no longer running, and one that is already
// waiting when it ends. The owner does not pump during either, so a return can come only from the
// sender giving up.
TEST_F(MsgQueueTest, SendAfterWinMainEndsGivesZeroWithin8ms) {
    const auto limit = std::chrono::milliseconds(8);
    const auto slack = std::chrono::milliseconds(25);  // scheduling on a loaded machine
    std::atomic<bool> pump{false};
    QueueThread thread([&] {
        WaitUntil(pump);
        PumpUntilQuit();
    });
    HWND window = windows.Create(thread.Id(), AnsiEchoProc);

    PVX::Internal::mWinMainRunning = false;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageA(window, WM_USER, 1, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, limit);

    // Already waiting when WinMain ends.
    PVX::Internal::mWinMainRunning = true;
    std::atomic<bool> returned{false};
    // Starts at -1 so that the final 0 must have come from the send. It and returnedAt are not
    // atomic and are read only after join.
    LRESULT result = -1;
    std::chrono::steady_clock::time_point returnedAt;
    std::thread sender([&] {
        result = SendMessageA(window, WM_USER, 2, 0);
        returnedAt = std::chrono::steady_clock::now();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // While WinMain runs, an unanswered send has to keep waiting; 30 ms is well past the 8 ms
    // limit.
    EXPECT_FALSE(returned);
    // Taken before the flag is cleared, so the measured time covers the sender's whole reaction:
    // at most 8 + 25 = 33 ms.
    auto ended = std::chrono::steady_clock::now();
    PVX::Internal::mWinMainRunning = false;
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(returnedAt - ended, limit + slack);

    // The abandoned sends are never served later.
    pump = true;
    PostMessage_Core(thread.Id(), nullptr, WM_QUIT, 0, 0, false);
    thread.Join();
    EXPECT_TRUE(gRecorder.Take().empty());
}

TEST_F(MsgQueueTest, ThreadsSendingToEachOtherDoNotBlock) {
    std::atomic<int> ready{0};
    std::atomic<int> done{0};
    HWND windowOf[2] = {nullptr, nullptr};
    LRESULT results[2] = {0, 0};
    // Both threads sit in SendMessageA at once, so each must serve the other's message while
    // waiting for its own answer, or the two would lock up.
    auto body = [&](int self) {
        windowOf[self] = windows.Create(GetCurrentThreadId(), AnsiEchoProc);
        ++ready;
        // Both windows must exist before either send. The atomic counter also makes the handle
        // written by the other thread visible here.
        while (ready < 2)
            std::this_thread::yield();
        results[self] = SendMessageA(windowOf[1 - self], WM_USER, static_cast<WPARAM>(self), 0);
        // Keep serving until the other send is answered too.
        ++done;
        MSG msg;
        while (done < 2)
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    };
    QueueThread a([&] { body(0); });
    QueueThread b([&] { body(1); });
    a.Join();
    b.Join();
    // The senders pass their own index as wParam, so thread 0 gets 1000 and thread 1 gets 1001
    // from the other's window.
    EXPECT_EQ(results[0], 1000);
    EXPECT_EQ(results[1], 1001);
}

}  // namespace
