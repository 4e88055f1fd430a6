/*
 * Parses the input as a room layout, then reads back the parsed rooms, tracks, obstacles and door
 * hooks through the same object, so that a count that disagrees with its stored entries leads to a
 * bad read.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CLYT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLYT layout;
    layout.ParseLayout(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    // Read every parsed entry back.
    float sum = 0.0f;
    for (int i = 0; i < layout.GetRoomCount(); ++i) {
        sum += layout.GetRoomPosition(i).x + static_cast<float>(layout.GetRoomName(i).GetLength());
    }
    for (int i = 0; i < layout.GetTrackCount(); ++i) {
        sum += layout.GetTrackPosition(i).y + static_cast<float>(layout.GetTrackName(i).GetLength());
    }
    for (int i = 0; i < layout.GetObstacleCount(); ++i) {
        sum += layout.GetObstaclePosition(i).z + static_cast<float>(layout.GetObstacleName(i).GetLength());
    }
    for (const CLYT::DoorHook& hook : layout.m_pDoorHooks) {
        // strlen walks each name up to its terminator, so the whole string is read.
        sum += static_cast<float>(std::strlen(hook.m_sFirst.CStr()) + std::strlen(hook.m_sSecond.CStr())) +
               hook.m_fOrientation[3];
    }
    // The volatile store makes the sum count as used; without it the compiler could drop the reads
    // above.
    volatile float sink = sum;
    (void)sink;
    return 0;
}
