#pragma once
// Shot overrides the conversation screen sets for particular pairs of
// speaker and listener and clears before every other two-participant shot;
// the conversation camera reads them. 0 means no override: the focus
// fraction, the distance factor and the side angle of the shot kind stand.
// Game thread only.

inline float OrvekHackCameraFocus = 0.0f;
inline float OrvekHackCameraDistance = 0.0f;
inline float OrvekHackCameraYaw = 0.0f;
