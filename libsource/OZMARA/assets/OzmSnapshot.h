#pragma once
// Snapshots of the rendered scene. Writing them comes with the texture
// memory budget; until then nothing is written.

// Renders the scene without the pause overlay, scaled to size pixels, as the
// save picture of name.
void OzmSaveGameSnapshot(char* name, int size, bool withoutOverlay);
