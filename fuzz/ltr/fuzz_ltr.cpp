#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CQVNameGen.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResLTR.h"
#include "WinRuntimeExtras.h"

namespace {

// A resource manager with no sources: the name filter never loads.
void SetUpManager() {
    static bool done = [] {
        static CQelBase base;
        g_pQelBase = &base;
        g_pQelResMan = new CQelResMan();
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpManager();
    std::vector<uint8_t> bytes(data, data + size);
    CResLTR* res = new CResLTR();
    res->m_pResource = bytes.data();
    res->m_nSize = static_cast<uint32_t>(size);
    if (res->OnResourceServiced()) {
        // Bind the unpacked table straight to a generator (no name, so the
        // generator does not hand it back to the manager).
        CQVNameGen gen;
        gen.m_pRes = res;
        gen.m_bLoaded = 1;
        srand_wincompatible(size);
        for (uint8_t maximum : {0, 4, 9}) {
            gen.GetRandomName(maximum);
        }
        gen.m_bLoaded = 0;
        gen.m_pRes = nullptr;
    }
    res->OnResourceFreed();
    res->m_pResource = nullptr;
    res->m_nSize = 0;
    delete res;
    return 0;
}
