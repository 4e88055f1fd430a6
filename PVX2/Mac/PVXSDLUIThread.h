#pragma once
// Runs a call on the UI thread and hands back its result: directly when
// already there, else as a UI task the caller waits for.
#include <future>
#include <type_traits>
#include <utility>

#include "PVXUITasks.h"

namespace PVX {
namespace SDL {

template <class F>
auto RunOnUIThread(F&& f) -> decltype(f()) {
    using Result = decltype(f());
    if (Internal::IsUIThread())
        return f();
    if constexpr (std::is_void_v<Result>) {
        Internal::DoUITask(std::packaged_task<void()>(std::forward<F>(f)));
    } else {
        Result result{};
        Internal::DoUITask(std::packaged_task<void()>([&] { result = f(); }));
        return result;
    }
}

}  // namespace SDL
}  // namespace PVX
