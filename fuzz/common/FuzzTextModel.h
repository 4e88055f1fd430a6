// Shared by the fuzz harnesses that read a keyword-text model: every
// resource the renderer asks for is served the input's bytes, and a tree is
// fed the served text line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "MaxTree.h"
#include "OzmResource.h"

namespace qelfuzz {

namespace detail {

inline std::string g_modelText;

inline void* ServeModelText(char*, char*, int* size) {
    *size = static_cast<int>(g_modelText.size());
    return g_modelText.data();
}

inline void ReleaseModelText(void*, int) {}

}  // namespace detail

// Serves `size` bytes of data for every resource until StopServingModelText.
inline void ServeModelText(const uint8_t* data, size_t size) {
    detail::g_modelText.assign(reinterpret_cast<const char*>(data), size);
    OzmGetResource = detail::ServeModelText;
    OzmReleaseResource = detail::ReleaseModelText;
}

inline void StopServingModelText() {
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
}

// Parses the served text of resource `name` into the tree, line by line.
inline void FeedModelText(MaxTree* tree, const char* name) {
    OpenResource* stream = OzmResGet(name, ".txt", nullptr, true);
    if (stream == nullptr)
        return;
    for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
        tree->m_pParseField(tree, line);
    OzmResFree(stream, 0);
}

}  // namespace qelfuzz
