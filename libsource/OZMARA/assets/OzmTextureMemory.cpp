/*
 * Counts the bytes textures take up and lowers the resolution of the largest ones until a list
 * fits its share. OzmTextureSetMem drives this: it resets the cached textures, runs
 * OzmTextureMemCheck on the dynamic and then the static list, copies the two results to the used
 * counters, and only then builds and uploads. A texture caches its size; SetNewDownSampleLevel
 * marks that size stale, and the next GetMemoryUsage works it out from the new level without
 * needing the smaller image.
 */
#include "OzmTextureMemory.h"

#include <cstring>
#include <queue>

#include "COzmInternal.h"
#include "COzmTextureBasic.h"
#include "OzmGlobals.h"
#include "OzmImage.h"
#include "PostedString.h"

int maxtexmem = 0x1000000;
float g_fDynamicMemoryRatio = 0.5f;
float memcheckratio = 0.8f;
float maxtimeformemoryoverflow = 50.0f;
// Adds up DeltaT over checks that found a list above its threshold; one timer serves both lists.
float currentoverflow = 0.0f;
uint32_t usedtexturememory = 0;
uint32_t useddynamictexturememory = 0;
uint32_t usedstatictexturememory = 0;
uint32_t usedlightmapmemory = 0;
uint32_t usedcomptexmemory = 0;
uint32_t usedcubemapmemory = 0;
uint32_t usedbumpmapmemory = 0;
TEXTUREMEMORYSTATS g_dynamicTMS = {};
TEXTUREMEMORYSTATS g_staticTMS = {};

namespace {

void AddStats(TEXTUREMEMORYSTATS& to, const TEXTUREMEMORYSTATS& from) {
    to.total += from.total;
    to.lightmap += from.lightmap;
    to.compressed += from.compressed;
    to.cubemap += from.cubemap;
    to.bumpmap += from.bumpmap;
}

void SubtractStats(TEXTUREMEMORYSTATS& from, const TEXTUREMEMORYSTATS& what) {
    from.total -= what.total;
    from.lightmap -= what.lightmap;
    from.compressed -= what.compressed;
    from.cubemap -= what.cubemap;
    from.bumpmap -= what.bumpmap;
}

// Halves the size shift times: 256 shifted by 2 gives 64. A negative shift leaves it unchanged,
// and 31 or more gives 0, because shifting an int by its full width is undefined.
int Shifted(int size, int shift) {
    return shift > 0 && shift < 31 ? size >> shift : (shift >= 31 ? 0 : size);
}

// The stored width and height belong to the loaded level, so the shift covers just the levels
// beyond it. An uncompressed 256 by 128 image of 3 bytes a pixel, one level down and not in 16-bit
// colour, counts 128 * 64 * 4 = 32768 bytes, or 43690 with mipmaps.
uint32_t CountedSize(COzmTextureBasic& t) {
    const int shift = t.m_nDownSampleLevel - t.m_nLoadedDownSampleLevel;
    const int width = Shifted(t.m_nWidth, shift);
    const int height = Shifted(t.m_nHeight, shift);
    if (t.m_nCompressedSize > 0)
        return static_cast<uint32_t>(ImageGetS3TCSize(width, height, t.m_nBPP));
    int bytes = t.m_nBPP;
    if (COzmInternal::m_nColorDepth == 16 && bytes > 2)
        bytes = 2;
    else if (bytes == 3)
        bytes = 4;
    uint64_t size = static_cast<uint64_t>(width > 2 ? width : 2) * static_cast<uint64_t>(height > 2 ? height : 2) *
                    static_cast<uint64_t>(bytes > 0 ? bytes : 0);
    if (t.m_bMipMap)
        size = 4 * size / 3;
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

}  // namespace

void COzmTextureBasic::GetMemoryUsage(TEXTUREMEMORYSTATS* stats) {
    *stats = TEXTUREMEMORYSTATS{};
    // The size of an image not yet constructed cannot be worked out, so the statistics stay zero
    // and the stale mark remains.
    if (m_bMemorySizeStale) {
        if (!m_bConstructed)
            return;
        m_nMemorySize = CountedSize(*this);
        m_bMemorySizeStale = false;
    }
    stats->total = m_nMemorySize;
    // The first match takes the bytes, so a compressed cube map counts under cube maps and not
    // under compressed textures.
    if (std::strstr(m_sFileName, "_lm") != nullptr || std::strstr(m_sFileName, "_a00") != nullptr)
        stats->lightmap = m_nMemorySize;
    else if (m_bCube)
        stats->cubemap = m_nMemorySize;
    else if (IsBumpMap())
        stats->bumpmap = m_nMemorySize;
    else if (m_nCompressedSize > 0)
        stats->compressed = m_nMemorySize;
}

bool COzmTextureBasic::CanDownSampleFurther() {
    if (m_nDownSampleLevel >= m_nDownSampleMax)
        return false;
    const int shift = m_nDownSampleLevel - m_nLoadedDownSampleLevel;
    // Both sides must be above 2: a 4 by 4 image may still go to 2 by 2, but a 64 by 2 image
    // stays.
    return Shifted(m_nWidth, shift) > 2 && Shifted(m_nHeight, shift) > 2;
}

// n is a step added to the present level, not the level to set.
void COzmTextureBasic::SetNewDownSampleLevel(int n) {
    const int raised = m_nDownSampleLevel + n;
    m_nDownSampleLevel = static_cast<short>(raised < m_nDownSampleMax ? raised : m_nDownSampleMax);
    if (m_nDownSampleLevel != m_nLoadedDownSampleLevel) {
        m_bMemorySizeStale = true;
        OzmTextureQueueRefresh(this);
    }
}

void OzmTextureSetDynamicMemoryRatio(float ratio) {
    g_fDynamicMemoryRatio = ratio;
}

void OzmTextureUncountMemory(const TEXTUREMEMORYSTATS& stats) {
    // The counters are unsigned, so taking 150 from 100 would wrap to a huge number; it gives 0
    // here instead.
    auto uncount = [](uint32_t& counter, uint32_t bytes) { counter = counter > bytes ? counter - bytes : 0; };
    uncount(usedtexturememory, stats.total);
    uncount(usedlightmapmemory, stats.lightmap);
    uncount(usedcomptexmemory, stats.compressed);
    uncount(usedcubemapmemory, stats.cubemap);
    uncount(usedbumpmapmemory, stats.bumpmap);
}

void OzmTextureCalculateNewTexMem(List<COzmTextureBasic*>& list, TEXTUREMEMORYSTATS* stats) {
    *stats = TEXTUREMEMORYSTATS{};
    // Images are constructed before the count, temporary ones included, because GetMemoryUsage can
    // report zero for one that is not.
    for (int i = 0; i < list.count; ++i)
        if (!list[i]->m_bConstructed)
            list[i]->ConstructImage();
    for (int i = 0; i < list.count; ++i) {
        if (list[i]->m_bTemporary)
            continue;
        TEXTUREMEMORYSTATS one;
        list[i]->GetMemoryUsage(&one);
        AddStats(*stats, one);
    }
}

namespace {

// A texture that can still shrink, ordered as the budget check picks them:
// the largest, then the one with the larger remaining range, then the
// earlier one in the list.
struct Candidate {
    uint32_t size;
    int range;
    int index;
    bool operator<(const Candidate& other) const {
        if (size != other.size)
            return size < other.size;
        if (range != other.range)
            return range < other.range;
        // priority_queue hands out its greatest element, so the smaller index has to compare as
        // the greater.
        return index > other.index;
    }
};

Candidate CandidateOf(COzmTextureBasic* t, int index) {
    TEXTUREMEMORYSTATS s;
    t->GetMemoryUsage(&s);
    return Candidate{s.total, t->m_nDownSampleMax - t->m_nDownSampleLevel, index};
}

}  // namespace

void OzmTextureMemCheck(List<COzmTextureBasic*>& list, int budget, TEXTUREMEMORYSTATS* stats, float ratio) {
    OzmTextureCalculateNewTexMem(list, stats);
    int64_t used = stats->total;
    // With a budget of 1000 and a ratio of 0.8, a list using 700 passes, one using 900 waits for
    // the timer, and one using 1100 is shrunk at once. At a ratio of 1 the wait never applies.
    const float threshold = static_cast<float>(budget) * ratio;
    if (static_cast<float>(used) <= threshold) {
        currentoverflow = 0.0f;
        return;
    }
    currentoverflow += DeltaT;
    if (currentoverflow <= maxtimeformemoryoverflow && used <= budget)
        return;
    currentoverflow = 0.0f;
    // Only the texture just shrunk changes its place, so a heap picks the
    // same textures as a scan of the whole list each time.
    std::priority_queue<Candidate> heap;
    for (int i = 0; i < list.count; ++i)
        if (list[i]->CanDownSampleFurther())
            heap.push(CandidateOf(list[i], i));
    while (static_cast<float>(used) > threshold && !heap.empty()) {
        const int index = heap.top().index;
        heap.pop();
        COzmTextureBasic* t = list[index];
        TEXTUREMEMORYSTATS before, after;
        t->GetMemoryUsage(&before);
        // A temporary texture can be picked and shrunk, but its bytes were never in used, so
        // shrinking it does not bring the total down.
        const bool counted = !t->m_bTemporary;
        if (counted)
            SubtractStats(*stats, before);
        t->SetNewDownSampleLevel(1);
        t->GetMemoryUsage(&after);
        if (counted) {
            AddStats(*stats, after);
            used += static_cast<int64_t>(after.total) - static_cast<int64_t>(before.total);
        }
        if (t->CanDownSampleFurther())
            heap.push(CandidateOf(t, index));
    }
}

int OzmTextureSetMem(int bytes) {
    maxtexmem = bytes;
    const float ratio = g_fDynamicMemoryRatio;
    RefreshTextures = COzmTextureBasic::m_OrderedTextureList;
    for (int i = 0; i < RefreshTextures.count; ++i)
        RefreshTextures[i]->Reset();
    // A budget of 16777216 at a ratio of 0.5 gives the dynamic list 8388608. The static list gets
    // the remainder, so rounding loses no bytes.
    const int dynamicBudget = static_cast<int>(static_cast<float>(bytes) * ratio);
    OzmTextureMemCheck(COzmTextureBasic::m_DynamicTextureList, dynamicBudget, &g_dynamicTMS, memcheckratio);
    useddynamictexturememory = g_dynamicTMS.total;
    OzmTextureMemCheck(COzmTextureBasic::m_StaticTextureList, maxtexmem - dynamicBudget, &g_staticTMS, 1.0f);
    usedstatictexturememory = g_staticTMS.total;
    usedlightmapmemory = g_dynamicTMS.lightmap + g_staticTMS.lightmap;
    usedcomptexmemory = g_dynamicTMS.compressed + g_staticTMS.compressed;
    usedcubemapmemory = g_dynamicTMS.cubemap + g_staticTMS.cubemap;
    usedbumpmapmemory = g_dynamicTMS.bumpmap + g_staticTMS.bumpmap;
    usedtexturememory = useddynamictexturememory + usedstatictexturememory;
    // Replaces whatever the checks queued with the full list, so that textures which were not
    // shrunk are uploaded too.
    RefreshTextures = COzmTextureBasic::m_OrderedTextureList;
    OzmTextureBuildAndStoreAll();
    return static_cast<int64_t>(usedtexturememory) <= static_cast<int64_t>(maxtexmem) ? 1 : 0;
}

void OzmTextureRefreshAll() {
    OzmTextureSetMem(maxtexmem);
    // The debug font's display lists are rebuilt with the textures.
    OzmFreeFont();
    OzmInitFont();
}
