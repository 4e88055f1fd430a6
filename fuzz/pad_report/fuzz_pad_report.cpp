// The first byte picks the reader: even, a pad input report; odd, the
// calibration cache (which must also survive a write and read back).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PadCalibration.h"
#include "PadReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) == 0) {
        XINPUT_GAMEPAD gamepad{};
        uint8_t lights = 0;
        PadReport::Decode(rest, length, &gamepad, &lights);
        return 0;
    }
    PadCalibrationTable table;
    if (!PadCalibration::Parse(reinterpret_cast<const char*>(rest), length, table))
        return 0;
    const std::string text = PadCalibration::Format(table);
    PadCalibrationTable again;
    if (!PadCalibration::Parse(text.data(), text.size(), again) || PadCalibration::Format(again) != text)
        std::abort();
    return 0;
}
