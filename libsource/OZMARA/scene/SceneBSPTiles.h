#pragma once
// The scene's space partition as the texture cache asks it.
#include "List.h"
#include "Vector.h"

class OzmScene;
class COzmTexture;

// Empties out and fills it with the texture handles of the tile whose
// partition node holds the position. The partition comes with the scene's
// culling issue; until then no scene has one and the list stays empty.
void SceneBSPGetTileTextures(OzmScene* scene, const Vector& position, List<COzmTexture*>& out);
