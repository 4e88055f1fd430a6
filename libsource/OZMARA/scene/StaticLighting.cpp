#include "StaticLighting.h"

void DoStaticLightBuckets(Scene*) {}
