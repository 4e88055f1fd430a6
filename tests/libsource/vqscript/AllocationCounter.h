#pragma once
#include <cstddef>

namespace qeltest {

// Allocations counted in this test program so far.
size_t AllocationCount();
// Starts counting where it is not always on and tells whether the count is
// kept: the replaced operator new counts from the start; in sanitizer builds
// the runtime's allocation hook counts from the first call on, every malloc
// included.
bool AllocationCounting();

}  // namespace qeltest
