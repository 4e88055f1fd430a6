#pragma once
// Scene-graph functions the application shell calls.

// Switch the head light (GL light 0) through the device's switch
// COzmInternal::m_nHeadLightEnabled: the GL call is made unless the switch
// already says so (it starts undetermined). Enable returns the switch's
// previous value.
int OzmEnableHeadLight();
void OzmDisableHeadLight();

// Called by the scene before it draws the objects of some render buckets, so
// that window messages are served during long draws; null calls nothing.
extern void (*OzmRenderCallback)();
