// Extension detection and the capability queries on arbitrary extension
// and renderer strings (the driver's text is read as it comes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "GLRender.h"
#include "OzmGLExt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first line is the renderer name, the rest the extension list.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const std::string renderer = cut == std::string::npos ? std::string() : text.substr(0, cut);
    const std::string list = cut == std::string::npos ? text : text.substr(cut + 1);
    GLExtensionLists lists{list.c_str(), list.c_str(), renderer.c_str()};
    GLRender::Shutdown(1);
    GLRender::existingextensions = 0;
    OzmResetCapabilityQueries();
    GLRender::SetExtensionLists(&lists);
    OzmInitExtensions();
    const unsigned word = GLRender::existingextensions;
    if (word & 0x200u)  // the unassigned bit
        __builtin_trap();
    if (CheckExtension(list.c_str(), reinterpret_cast<const unsigned char*>(list.c_str())) &&
        list.find(' ') != std::string::npos && list.find_first_not_of(' ') != std::string::npos &&
        list.find('\0') == std::string::npos && list.front() != ' ' && list.back() != ' ')
        __builtin_trap();  // a list of several tokens is no single token of itself
    OzmBumpyShinyAvailable();
    OzmOnePassEnvMapAvailable();
    OzmCheckFrameBufferModificationsAvailable();
    OzmQueryAntiAliasingMode(static_cast<int>(word & 7));
    GLRender::SetExtensionLists(nullptr);
    return 0;
}
