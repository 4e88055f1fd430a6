// The client area reads the body of the area message: every input is a
// body. The client's object services run as the client starts them, with
// the renderer's neutral scene; a load either builds the area or leaves
// nothing of it behind.
#include <cstddef>
#include <cstdint>

#include "../common/FuzzClientWorld.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "OzmTextureUpdates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qelfuzz::ClientWorld* world = new qelfuzz::ClientWorld();
    qelfuzz::ClientReadMessage read(data, size);
    CQVCMessage& message = read.message;
    {
        CQVCArea area;
        const int loaded = area.LoadArea(&message, nullptr, nullptr, 0);
        qelfuzz::Check(OzmTextureUpdatesSuspended() == 0);
        if (loaded) {
            qelfuzz::Check(area.m_pScene != nullptr && area.m_pSun != nullptr);
            area.Update(0.033f);
        } else {
            qelfuzz::Check(area.m_pScene == nullptr && area.m_aMapPins.empty() && area.m_aSoundObjects.empty());
        }
        area.UnloadArea();
        qelfuzz::Check(area.m_aSoundObjects.empty() && area.m_aStaticPlaceables.empty());
    }
    (void)world;
    return 0;
}
