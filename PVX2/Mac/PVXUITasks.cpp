#include "PVXUITasks.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace PVX {
namespace Internal {

std::thread::id mUIThreadID = std::this_thread::get_id();

namespace {

struct UITaskQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> tasks;
    bool wakeRequested = false;
};

// Never destroyed: threads may still post while the process exits.
UITaskQueue& Queue() {
    static UITaskQueue* queue = new UITaskQueue;
    return *queue;
}

}  // namespace

bool IsUIThread() {
    return std::this_thread::get_id() == mUIThreadID;
}

void DoUITask(std::packaged_task<void()>&& task) {
    if (IsUIThread()) {
        task();
        return;
    }
    std::future<void> done = task.get_future();
    UITaskQueue& queue = Queue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.tasks.push_back(std::move(task));
    }
    queue.wake.notify_one();
    done.wait();
}

void RunUITasks(unsigned waitMs) {
    UITaskQueue& queue = Queue();
    std::deque<std::packaged_task<void()>> batch;
    {
        std::unique_lock<std::mutex> lock(queue.mutex);
        if (queue.tasks.empty()) {
            queue.wake.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [&] { return !queue.tasks.empty() || queue.wakeRequested; });
        }
        queue.wakeRequested = false;
        batch.swap(queue.tasks);
    }
    // The tasks run without the lock: a task may wait for a thread that
    // posts or wakes meanwhile (the window's creation waits for the X
    // server's map event). What is posted while they run waits for the
    // next call, after the events are pumped.
    for (std::packaged_task<void()>& task : batch)
        task();
}

void WakeUIThread() {
    UITaskQueue& queue = Queue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.wakeRequested = true;
    }
    queue.wake.notify_one();
}

}  // namespace Internal
}  // namespace PVX
