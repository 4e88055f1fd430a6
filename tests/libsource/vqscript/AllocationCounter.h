#pragma once
#include <cstddef>

namespace qeltest {

// Counts the calls of the global operator new in this test program.
size_t AllocationCount();
// False in sanitizer builds, whose runtime owns operator new.
bool AllocationCounting();

}  // namespace qeltest
