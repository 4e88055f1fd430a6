/*
 * Answers the tile texture query with an emptied list, whatever the position.
 */
#include "SceneBSPTiles.h"

void SceneBSPGetTileTextures(OzmScene*, const Vector&, List<COzmTexture*>& out) {
    out.Reset();
}
