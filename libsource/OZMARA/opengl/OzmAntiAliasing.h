#pragma once
// The anti-aliasing switch: the sample count the renderer device asks for
// at its next start.

// Samples now (0 none) and before the last change (-1 before any).
extern int g_nAliasingMode;
extern int g_nOldAliasingMode;

// The old mode becomes the current one and samples the current; 1. Takes
// effect at the next device start.
int OzmSetAntiAliasingMode(int samples);
