#pragma once
// Animation speeds and times as the client takes them from the server and
// the model tables, held to what its timers can play.
#include <cmath>
#include <cstdint>

namespace AnimationTime {

// The smallest speed a playable animation has; 0 plays at the length as is.
constexpr float kMinSpeed = 0.01f;
// The longest time (ms) one animation or camera effect lasts.
constexpr uint32_t kMaxMilliseconds = 600000;

// A speed the client plays: finite, and 0 or at least kMinSpeed in size.
inline bool PlayableSpeed(float speed) {
    return std::isfinite(speed) && (speed == 0.0f || std::fabs(speed) >= kMinSpeed);
}

// A time in milliseconds as a whole count: 0 for NaN and for times up to 0,
// at most limit.
inline uint32_t Milliseconds(float ms, uint32_t limit = kMaxMilliseconds) {
    if (!(ms > 0.0f)) {
        return 0;
    }
    return ms >= static_cast<float>(limit) ? limit : static_cast<uint32_t>(ms);
}

}  // namespace AnimationTime
