#pragma once
// Scene-graph functions the application shell calls.
#include <cstdint>

// A scene of objects. Only the animation stamp exists so far: an object
// animates at most once per stamp.
class OzmScene {
public:
    uint32_t m_nAnimationStamp = 0;
};

// Switch the head light (GL light 0) through the device's switch
// COzmInternal::m_nHeadLightEnabled: the GL call is made unless the switch
// already says so (it starts undetermined). Enable returns the switch's
// previous value.
int OzmEnableHeadLight();
void OzmDisableHeadLight();

// Called by the scene before it draws the objects of some render buckets, so
// that window messages are served during long draws; null calls nothing.
extern void (*OzmRenderCallback)();
