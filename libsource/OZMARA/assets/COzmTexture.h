#pragma once
// Texture handles. The texture cache that fills them comes with the
// renderer's texture issue; until then no name yields a texture and a
// release has nothing to give back.

class COzmTexture {
public:
    virtual ~COzmTexture() {}
};

// The cached texture of the image file name, counting one more user; null
// when there is none.
COzmTexture* OzmTextureGetReference(const char* name, const char* palette);
// One user less; the texture goes with its last user. Null does nothing.
void OzmTextureRelease(COzmTexture* texture);

// The texture cache's steps the renderer device runs. Without the cache
// they have nothing to do.
// The per-frame step: builds and uploads the textures queued for refresh;
// its result is what OzmMakeCurrent hands back (1).
int OzmTextureMakeCurrent();
// After the GL render system starts: reloads the debug font and re-applies
// the texture memory budget.
void OzmTextureRefreshAll();
// Does nothing, by design.
void OzmTextureClearAll();

// The texture memory budget: the share of it kept for dynamic textures
// (taken at the next OzmTextureSetMem) and the budget in bytes. Without the
// cache there is nothing to reset or evict, so the budget is always met.
extern float g_fDynamicMemoryRatio;
extern int maxtexmem;
void OzmTextureResetAll();
void OzmTextureSetDynamicMemoryRatio(float ratio);
// 1 when the textures in use fit the new budget.
int OzmTextureSetMem(int bytes);
