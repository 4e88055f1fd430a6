#pragma once
// Scene-graph functions the application shell calls.

// Switches the head light (GL light 0) off.
void OzmDisableHeadLight();

// Called by the scene before it draws the objects of some render buckets, so
// that window messages are served during long draws; null calls nothing.
extern void (*OzmRenderCallback)();
