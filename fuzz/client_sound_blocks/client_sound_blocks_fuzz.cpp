// The area message's sound object block and ambient sound block, each read
// by its own object: the first byte picks the reader, the rest is the block.
// A read object then runs a few frames of its update over a moving clock;
// the client's object services run as the client starts them, without a
// sound engine.
#include <cstddef>
#include <cstdint>

#include "../common/FuzzClientWorld.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCSoundObject.h"
#include "CWorldTimer.h"

namespace {

void Advance(CWorldTimer* timer, unsigned ms) {
    unsigned day = 0, time = 0, newDay = 0, newTime = 0;
    timer->GetWorldTime(&day, &time);
    timer->AddWorldTimes(day, time, 0, ms, &newDay, &newTime);
    timer->SetWorldTime(newDay, newTime, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qelfuzz::ClientWorld* world = new qelfuzz::ClientWorld();
    if (size == 0) {
        return 0;
    }
    const size_t length = size - 1;
    qelfuzz::ClientReadMessage read(data + 1, length);
    CQVCMessage& message = read.message;
    CQVCModule* module = world->app.m_pModule;
    module->m_nTimeOfDayState = static_cast<uint8_t>(data[0] >> 4);
    module->m_nCurrentHour = static_cast<uint8_t>(data[0] >> 3);
    if ((data[0] & 1) == 0) {
        CQVCArea area;
        auto* object = new CQVCSoundObject();
        const int loaded = object->LoadFromMessage(&message);
        qelfuzz::Check(loaded == (message.MessageReadOverflow() ? 0 : 1));
        qelfuzz::Check(object->m_aSounds.size() <= length / 16);
        if (!loaded || !object->AddToArea(&area)) {
            delete object;
            return 0;
        }
        for (int i = 0; i < 8; ++i) {
            object->UpdateTimeOfDay();
            object->AIUpdate();
            qelfuzz::Check(object->m_nCurrentIndex >= 0);
            qelfuzz::Check(object->m_aSounds.empty() || static_cast<size_t>(object->m_nCurrentIndex) < object->m_aSounds.size());
            Advance(world->app.m_pWorldTimer, 700);
        }
        object->ChangePosition(object->m_vPosition);
        object->Stop();
        // The area's unload deletes the object.
    } else {
        CQVCAmbientSound sound(nullptr);
        const int loaded = sound.LoadFromMessage(&message);
        qelfuzz::Check(loaded == (message.MessageReadOverflow() ? 0 : 1));
        qelfuzz::Check(sound.m_nMusicDelay >= 1);
        sound.StartSounds();
        for (int i = 0; i < 8; ++i) {
            sound.UpdateTimeOfDay();
            sound.Update();
            sound.Thunder(i & 1);
            Advance(world->app.m_pPauseTimer, 4000);
        }
        sound.StopSounds(data[0] & 2);
    }
    return 0;
}
