// Counts the allocations of the test program. Without sanitizers the global
// operator new is replaced by one that counts. Sanitizer runtimes bring
// their own operator new; there the runtime's allocation hook counts every
// allocation (operator new and malloc alike) once a test has asked for
// counting, so figures that only benchmarks read stay 0 there.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "BuildKind.h"

#ifdef QEL_TEST_SANITIZED
#include <sanitizer/allocator_interface.h>
#define QEL_NO_COUNTING 1
#endif

namespace {

std::atomic<size_t> g_allocations{0};

#ifndef QEL_NO_COUNTING
void* Allocate(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
#else
void CountAllocation(const volatile void*, size_t) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
#endif

}  // namespace

namespace qeltest {

bool AllocationCounting() {
#ifdef QEL_NO_COUNTING
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
    return hooked;
#else
    return true;
#endif
}

size_t AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace qeltest

#ifndef QEL_NO_COUNTING
void* operator new(size_t size) {
    return Allocate(size);
}

void* operator new[](size_t size) {
    return Allocate(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
#endif
