#pragma once
#include <cstddef>
#include <functional>

namespace qeltest {

// The size of the largest single heap block asked for while fn runs. Known
// only where the sanitizer runtime reports every allocation; elsewhere
// LargestAllocationKnown() is false and the result is 0.
bool LargestAllocationKnown();
size_t LargestAllocationDuring(const std::function<void()>& fn);

}  // namespace qeltest
