// The client area reads the body of the area message: every input is a
// body. The client's object services run as the client starts them, with
// the renderer's neutral scene; a load either builds the area or leaves
// nothing of it behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CClientQelAppInternal.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "OzmTextureUpdates.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct World {
    World() {
        g_pQelBase = &base;
        g_pQelResMan = new CQelResMan();
        app.StartObjectServices();
        app.m_pModule = new CQVCModule();
    }
    CQelBase base;
    CClientQelAppInternal app;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    std::unique_ptr<uint8_t[]> body(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) {
        std::memcpy(body.get(), data, size);
    }
    CQVCMessage message;
    message.SetReadMessage(size > 0 ? body.get() : nullptr, static_cast<uint32_t>(size), 0, 0);
    {
        CQVCArea area;
        const int loaded = area.LoadArea(&message, nullptr, nullptr, 0);
        Check(OzmTextureUpdatesSuspended() == 0);
        if (loaded) {
            Check(area.m_pScene != nullptr && area.m_pSun != nullptr);
            area.Update(0.033f);
        } else {
            Check(area.m_pScene == nullptr && area.m_aMapPins.empty() && area.m_aSoundObjects.empty());
        }
        area.UnloadArea();
        Check(area.m_aSoundObjects.empty() && area.m_aStaticPlaceables.empty());
    }
    (void)world;
    return 0;
}
