#pragma once
// The texture memory budget. Every basic texture counts the memory of its
// image at its down-sample level; the dynamic and the static texture lists
// each get a share of the budget, and when a list stays above its threshold
// for long enough, or exceeds its share outright, its largest textures that
// can still shrink are counted one down-sample level lower. Game thread
// only.
#include <cstdint>

#include "List.h"

class COzmTextureBasic;

// Bytes: the total and the shares of light maps, compressed textures, cube
// maps and bump maps.
struct TEXTUREMEMORYSTATS {
    uint32_t total;
    uint32_t lightmap;
    uint32_t compressed;
    uint32_t cubemap;
    uint32_t bumpmap;
};

extern int maxtexmem;
extern float g_fDynamicMemoryRatio;
extern float memcheckratio;
extern float maxtimeformemoryoverflow;
extern float currentoverflow;
extern uint32_t usedtexturememory;
extern uint32_t useddynamictexturememory;
extern uint32_t usedstatictexturememory;
extern uint32_t usedlightmapmemory;
extern uint32_t usedcomptexmemory;
extern uint32_t usedcubemapmemory;
extern uint32_t usedbumpmapmemory;
extern TEXTUREMEMORYSTATS g_dynamicTMS;
extern TEXTUREMEMORYSTATS g_staticTMS;

// Takes effect at the next OzmTextureSetMem.
void OzmTextureSetDynamicMemoryRatio(float ratio);
// Sets the budget, reads every texture again, down-samples both lists to
// their shares and uploads everything; 1 when the textures fit.
int OzmTextureSetMem(int bytes);
// Re-applies the budget and rebuilds the debug font (with a context).
// The device calls it after it made its GL context.
void OzmTextureRefreshAll();
// Counts the list (constructing textures not yet read) and down-samples it
// when it is above budget x ratio: at once above the budget, else once the
// frame times spent above the threshold pass maxtimeformemoryoverflow.
void OzmTextureMemCheck(List<COzmTextureBasic*>& list, int budget, TEXTUREMEMORYSTATS* stats, float ratio);
// Takes a texture's statistics off the display counters (the total and the
// four shares), as it is destroyed; a counter never goes below 0.
void OzmTextureUncountMemory(const TEXTUREMEMORYSTATS& stats);
// The statistics of the list's textures that are not temporary.
void OzmTextureCalculateNewTexMem(List<COzmTextureBasic*>& list, TEXTUREMEMORYSTATS* stats);
