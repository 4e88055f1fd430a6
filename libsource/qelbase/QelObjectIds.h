#pragma once
#include <cstdint>

// The object id that names no object: what the object tables hand out for
// none and what a message carries in an object field never written. The
// object tables and the message codec both use it, so it lives below them.
inline constexpr uint64_t QEL_INVALID_OBJECT_ID = 0x7F000000;
