#pragma once
// The UI task queue. Window-system work must run on the UI thread (the main
// thread); other threads post it here and wait until it has run. Tasks run
// in posting order, outside the queue's lock: while one runs (and waits,
// say, for the X server), other threads may post and wake.
#include <future>
#include <thread>
#include <utility>

namespace PVX {
namespace Internal {

// The thread that ran the program's static initialisation: the main thread,
// which becomes the UI thread.
extern std::thread::id mUIThreadID;

bool IsUIThread();

// Runs task on the UI thread and returns once it has run. Called on the UI
// thread itself, the task runs at once (posting it would wait forever).
void DoUITask(std::packaged_task<void()>&& task);

// UI thread: when no task is queued, waits up to waitMs for one (or for a
// wake-up); then runs every queued task, oldest first.
void RunUITasks(unsigned waitMs);

// Ends the UI thread's current wait early, e.g. when the game thread ends.
void WakeUIThread();

// Calls f on the UI thread: straight through there, else through DoUITask.
template <class F>
void CallOnUIThread(F&& f) {
    if (IsUIThread())
        f();
    else
        DoUITask(std::packaged_task<void()>(std::forward<F>(f)));
}

}  // namespace Internal
}  // namespace PVX
