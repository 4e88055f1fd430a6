// Shared by the fuzz programs that show a keyword-text model on the
// recording GL table of the renderer's unit tests (their include path has
// tests/libsource/OZMARA).
#pragma once

#include <cstddef>
#include <cstdint>

#include "FuzzTextModel.h"
#include "GLDataRecorder.h"

namespace qelfuzz {

// For one input: the input served as model text and the recording GL table
// installed; both undone at the end of the scope.
class RecordedModelText {
public:
    RecordedModelText(const uint8_t* data, size_t size) {
        ServeModelText(data, size);
        gltest::Install();
    }
    ~RecordedModelText() {
        gltest::Uninstall();
        gltest::Rec() = gltest::Recording{};
        StopServingModelText();
    }
    RecordedModelText(const RecordedModelText&) = delete;
    RecordedModelText& operator=(const RecordedModelText&) = delete;
};

}  // namespace qelfuzz
