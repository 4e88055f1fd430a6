/*
 * Records the largest heap request made while a callback runs. LargestAllocationDuring clears
 * g_largest and raises g_watching around the call, and OnMalloc, called by the sanitizer runtime,
 * updates the maximum; without a sanitizer nothing is recorded.
 */
#include "LargestAllocation.h"

#include <atomic>

#include "BuildKind.h"

#ifdef QEL_TEST_SANITIZED
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

#ifdef QEL_TEST_SANITIZED
void OnMalloc(const volatile void*, size_t size) {
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once size is stored or a value at least as
    // large is there.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

bool InstallHooks() {
    return __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}
#endif

}  // namespace

namespace qeltest {

bool LargestAllocationKnown() {
#ifdef QEL_TEST_SANITIZED
    // The static initialiser runs once, so repeated calls do not install the hooks again.
    static const bool installed = InstallHooks();
    return installed;
#else
    return false;
#endif
}

size_t LargestAllocationDuring(const std::function<void()>& fn) {
    const bool known = LargestAllocationKnown();
    g_largest.store(0);
    g_watching.store(known);
    fn();
    g_watching.store(false);
    return g_largest.load();
}

}  // namespace qeltest
