/*
 * Checks the Win32-style thread calls: creation, suspending, waiting, exit codes, stack sizes,
 * sleeping, critical sections, names and ids. A typical test starts a small thread function, waits
 * on its handle and then reads what the function left in sCalls or behind its parameter. The
 * fixture marks the runtime as initialized, without which CreateThread refuses to work. Ids are
 * counted per process, so their test runs in a child process whose exit code gives the failing
 * step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

#include "PVXLastError.h"
#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "PVXWinCriticalSection.h"

namespace {

class ThreadsTest : public ::testing::Test {
protected:
    // Repeated for each test, because NothingStartsBeforeTheRuntimeIsUp leaves the flag false.
    void SetUp() override { PVX::Internal::SetInitialized(true); }
};

// Shared by several tests, so each one that reads it sets it to 0 before starting its thread.
std::atomic<int> sCalls{0};

DWORD CountCall(LPVOID) {
    ++sCalls;
    return 7;
}

DWORD WaitForFlag(LPVOID flag) {
    // Polls about every millisecond. The flag lives on the test's stack, so the test has to wait
    // for the thread before it returns.
    while (!static_cast<std::atomic<bool>*>(flag)->load())
        Sleep(1);
    return 0;
}

TEST_F(ThreadsTest, SuspendedThreadRunsOnlyAfterResume) {
    sCalls = 0;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, CountCall, nullptr, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // The 50 ms also give a wrongly started thread time to run, which makes the zero count below
    // meaningful.
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(sCalls.load(), 0);
    // The expected result is 0, not the previous suspend count of 1 that Windows would report.
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), 0u);
    EXPECT_EQ(sCalls.load(), 1);
    // Read before CloseHandle, while the handle is still held. The cast passes through HANDLE_Mac
    // because a direct cast from a void pointer would not adjust for a base class.
    EXPECT_EQ(static_cast<ThreadHANDLE*>(static_cast<HANDLE_Mac*>(thread))->GetExitCode(), 7u);
    EXPECT_EQ(CloseHandle(thread), 1);
}

TEST_F(ThreadsTest, TimedWaitOnARunningThread) {
    std::atomic<bool> release{false};
    HANDLE thread = CreateThread(nullptr, 0, WaitForFlag, &release, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    auto start = std::chrono::steady_clock::now();
    // 258 is WAIT_TIMEOUT. A zero timeout only polls, so the call must come back well within 100
    // ms.
    EXPECT_EQ(WaitForSingleObject(thread, 0), 258u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(WaitForSingleObject(thread, 20), 258u);
    release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), 0u);
    // A finished thread stays signaled, so waiting again succeeds at once.
    EXPECT_EQ(WaitForSingleObject(thread, 0), 0u);
    CloseHandle(thread);
}

DWORD SuspendSelfThenCount(LPVOID) {
    // The worker stops itself here, so the count can rise only after another thread resumes it.
    SuspendThread(GetCurrentThread_Win32());
    ++sCalls;
    return 0;
}

TEST_F(ThreadsTest, SelfSuspendedWorkerWaitsForResume) {
    sCalls = 0;
    HANDLE thread = CreateThread(nullptr, 0, SuspendSelfThenCount, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(sCalls.load(), 0);
    // The gate is a flag: keep resuming until the worker has passed it.
    while (WaitForSingleObject(thread, 10) == WAIT_TIMEOUT)
        ResumeThread(thread);
    EXPECT_EQ(sCalls.load(), 1);
    CloseHandle(thread);
}

DWORD ExitEarly(LPVOID) {
    // ExitThread does not return, so no return statement follows.
    ExitThread(42);
}

TEST_F(ThreadsTest, ExitThreadEndsTheWaitWithItsCode) {
    HANDLE thread = CreateThread(nullptr, 0, ExitEarly, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), 0u);
    EXPECT_EQ(static_cast<ThreadHANDLE*>(static_cast<HANDLE_Mac*>(thread))->GetExitCode(), 42u);
    CloseHandle(thread);
}

DWORD RecordStackSize(LPVOID out) {
    pthread_attr_t attributes;
    // Stays 0 if the attributes cannot be read, a value that no case expects.
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    *static_cast<size_t*>(out) = size;
    return 0;
}

TEST_F(ThreadsTest, StackSizeHasA512KiBFloor) {
    struct Case {
        SIZE_T requested;
        size_t expected;
    } cases[] = {
        {0, 524288},
        {65536, 524288},
        {8388608, 8388608},
    };
    // Requests of 0 and 65536 are both raised to 524288 (512 * 1024), while 8388608 is above the
    // floor and kept.
    for (const Case& c : cases) {
        size_t size = 0;
        HANDLE thread = CreateThread(nullptr, c.requested, RecordStackSize, &size, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // The thread writes to size on this stack, so it must end before the value is read or goes
        // out of scope.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_EQ(size, c.expected) << c.requested;
    }
}

TEST_F(ThreadsTest, NothingStartsBeforeTheRuntimeIsUp) {
    PVX::Internal::SetInitialized(false);
    // Starts at 99 so that the 0 below proves the failed call cleared it.
    DWORD id = 99;
    EXPECT_EQ(CreateThread(nullptr, 0, CountCall, nullptr, 0, &id), nullptr);
    EXPECT_EQ(id, 0u);
}

TEST_F(ThreadsTest, HandleChecks) {
    int notAHandle = 0;
    EXPECT_EQ(CloseHandle(nullptr), 1);
    EXPECT_EQ(CloseHandle(INVALID_HANDLE_VALUE), 1);
    // Cleared so that the error read below can only come from the next call.
    SetLastError(0);
    EXPECT_EQ(CloseHandle(&notAHandle), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // A null handle counts as done even with INFINITE, so this must not block.
    EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), 0u);
    EXPECT_EQ(WaitForSingleObject(&notAHandle, 0), WAIT_FAILED);
}

TEST_F(ThreadsTest, SleepLengths) {
    struct Case {
        DWORD ms;
        int atLeastMs;
        int belowMs;
    } cases[] = {{0, 0, 50}, {1, 1, 100}, {30, 30, 500}};
    // The lower bound is the requested time; the upper one leaves room for scheduling delays.
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        Sleep(c.ms);
        auto slept = std::chrono::steady_clock::now() - start;
        EXPECT_GE(slept, std::chrono::milliseconds(c.atLeastMs)) << c.ms;
        EXPECT_LT(slept, std::chrono::milliseconds(c.belowMs)) << c.ms;
    }
}

TEST_F(ThreadsTest, CriticalSectionIsRecursive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EXPECT_NE(section.LockSemaphore, nullptr);
    EXPECT_EQ(section.SpinCount, 150u);
    EXPECT_EQ(section.LockCount, 0);
    EXPECT_EQ(section.OwningThread, nullptr);

    EnterCriticalSection(&section);
    // Entered twice, so it takes two leaves before the other thread can get in.
    EnterCriticalSection(&section);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered.load());
    LeaveCriticalSection(&section);
    // One level is still held; the pause gives the other thread the chance to enter wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered.load());
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered.load());

    DeleteCriticalSection(&section);
    EXPECT_EQ(section.LockSemaphore, nullptr);
    EXPECT_EQ(section.SpinCount, 0u);
}

TEST(ThreadNameTest, NameText) {
    struct Case {
        const char* name;
        DWORD id;
        const char* text;
    } cases[] = {
        {"PVX::Main", 1, "PVX::Main"},
        {"WinMain", 2, "WinMain (Win 2)"},
        {"Win", 3, "Win (Win 3)"},
        {"", 4, "(Win 4)"},
    };
    // The main thread's name stays bare, the others gain their id, and an empty name leaves no
    // leading space.
    for (const Case& c : cases)
        EXPECT_EQ(PVX::ThreadNameFor(c.name, c.id), c.text);
}

// Ids are handed out once per process, so this runs in a fresh one.
struct IdsSeen {
    DWORD id = 0;
    // Linux limits thread names to 15 characters plus the terminator, which "WinMain (Win 2)"
    // fills exactly.
    char name[32] = {0};
};

DWORD RecordId(LPVOID out) {
    IdsSeen* seen = static_cast<IdsSeen*>(out);
    seen->id = GetCurrentThreadId();
    pthread_getname_np(pthread_self(), seen->name, sizeof(seen->name));
    return 0;
}

// Returns 0, or the number of the first failing step. The early query reports 2 without using it
// up: the main thread then takes 1 and the first created thread still gets 2.
int CheckIdsInFreshProcess() {
    if (GetCurrentThreadId() != 2)  // nothing assigned yet
        return 1;
    PVX::Internal::SetInitialized(true);
    PVX::PrepareMainThread();
    if (GetCurrentThreadId() != 1)
        return 2;
    IdsSeen game, worker;
    HANDLE first = CreateThread(nullptr, 0, RecordId, &game, 0, nullptr);
    WaitForSingleObject(first, INFINITE);
    HANDLE second = CreateThread(nullptr, 0, RecordId, &worker, 0, nullptr);
    WaitForSingleObject(second, INFINITE);
    if (game.id != 2 || std::strcmp(game.name, "WinMain (Win 2)") != 0)
        return 3;
    if (worker.id != 3 || std::strcmp(worker.name, "Win (Win 3)") != 0)
        return 4;
    if (PVX::GetThreadHANDLEByID(2) == nullptr || PVX::GetThreadHANDLEByID(3) != nullptr)
        return 5;  // the game thread stays registered, workers leave
    DWORD foreignId = 0;
    // A thread not made by CreateThread also gets the next id when it asks for one, here 4.
    std::thread foreign([&] { foreignId = GetCurrentThreadId(); });
    foreign.join();
    return foreignId == 4 ? 0 : 6;
}

TEST(ThreadIdsDeathTest, MainGameAndWorkerIds) {
    // This style runs the test binary again for the child, so the id counter starts afresh
    // whatever tests ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(CheckIdsInFreshProcess()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
