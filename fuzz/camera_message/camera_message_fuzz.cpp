// Tuning text for the death and navigate cameras, one line per message,
// each camera stepped after every line: no value a line sets may stall a
// step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "COzmObject.h"
#include "CQVCameraDeath.h"
#include "CQVCameraNavigate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    COzmObject body;
    body.SetPosition(Vector(1.0f, 2.0f, 0.0f));
    COzmObject deathCamera;
    deathCamera.SetPosition(Vector(0.0f, -3.0f, 2.0f));
    auto* death = new CQVCameraDeath(&deathCamera, &body);
    deathCamera.SetBehavior(death);
    COzmObject flyCamera;
    auto* navigate = new CQVCameraNavigate(&flyCamera);
    flyCamera.SetBehavior(navigate);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        death->Message(line.c_str());
        navigate->Message(line.c_str());
        death->Control(1.0f / 30.0f);
        navigate->Control(1.0f / 30.0f);
        start = end + 1;
    }
    return 0;
}
