#pragma once
// Scene-wide settings the client changes: part-control commands, the
// global wind, grass per walk surface, interleaved animations and the
// light and shadow strengths. Game thread only.
#include <string>

#include "OzmGrass.h"
#include "Vector.h"

class COzmObject;

// Strength of projected light and of shadows, 0 to 1; the shadow strength
// kept while a lightning flash lowers it; the camera weather emitters
// follow (not owned).
extern float projectionalpha;
extern float shadowalpha;
extern float g_fOldShadowAlpha;
extern COzmObject* g_pWeatherCamera;

// Runs a part-control command "<object> <part> <field line>": the field
// line (a model keyword line such as "color 1 0 0") is read into a scratch
// node of the part's kind whose controllers are applied to the live part at
// once. False, changing nothing, without two words, with an object or part
// name longer than 63 characters, or when the object or
// part does not exist. The value text is also kept per object, part and
// keyword (OzmGetControlPart).
bool OzmControlPart(const char* command);
// The values last given for "<object> <part> <property>", empty when none;
// and how many commands ran so far.
std::string OzmGetControlPart(const char* key);
unsigned OzmControlPartCount();

// The global wind and its deviation angles (degrees) of the scene named
// "mainscene", else of the scene named "scene"; false, changing nothing,
// when neither exists. The getters give what such a scene was last given.
bool OzmSetGlobalWind(const Vector& wind);
bool OzmSetGlobalWindVariation(float degrees1, float degrees2);
Vector OzmGetGlobalWind();
void OzmGetGlobalWindVariation(float& degrees1, float& degrees2);

void OzmEnableInterleavedAnimations();
void OzmDisableInterleavedAnimations();
int OzmInterleavedAnimationsEnabled();

