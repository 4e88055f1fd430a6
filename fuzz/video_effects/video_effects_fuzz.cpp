// The "VideoEffects" table as the client reads one of its rows to switch a
// full-screen video effect on, then off. Input: the row (a signed byte),
// then the table's 2DA text or binary form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzClientSettings.h"
#include "../common/FuzzSeeds.h"
#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CQVRules.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    qelfuzz::StartClientSettings("fuzz_video_effects");
    g_pQelResMan = new CQelResMan();
    g_pRules = new CQVRules();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // One client for the process: the effect is switched off after each input.
    static CClientQelAppInternal* client = new CClientQelAppInternal();
    // The table reads its bytes where they lie, until it is replaced.
    static std::string bytes;
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    delete arrays->m_pVideoEffectsTable;
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    arrays->m_pVideoEffectsTable = new C2DA();
    arrays->m_pVideoEffectsTable->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    client->EnableVideoEffect(static_cast<int8_t>(data[0]));
    client->DisableVideoEffect();
    return 0;
}
