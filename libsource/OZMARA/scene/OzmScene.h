#pragma once
// Scene-graph functions the application shell calls.
#include <cstdint>

// A scene of objects. Only the animation stamp exists so far: an object
// animates at most once per stamp.
class OzmScene {
public:
    uint32_t m_nAnimationStamp = 0;
};

// Switches the head light (GL light 0) off.
void OzmDisableHeadLight();

// Called by the scene before it draws the objects of some render buckets, so
// that window messages are served during long draws; null calls nothing.
extern void (*OzmRenderCallback)();
