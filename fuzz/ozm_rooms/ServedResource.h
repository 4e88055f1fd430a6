// Serves fuzzed bytes to a scene as the resource "fuzzed" of one extension
// for as long as the object lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "OzmResource.h"

namespace qelfuzz {

class ServedResource {
public:
    ServedResource(const char* extension, const uint8_t* data, size_t size) {
        s_extension = extension;
        s_bytes.assign(reinterpret_cast<const char*>(data), size);
        OzmGetResource = Serve;
        OzmReleaseResource = Release;
    }
    ~ServedResource() {
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
    }
    ServedResource(const ServedResource&) = delete;
    ServedResource& operator=(const ServedResource&) = delete;

private:
    static void* Serve(char* name, char* extension, int* size) {
        if (std::string(name) != "fuzzed" || std::string(extension) != s_extension)
            return nullptr;
        *size = static_cast<int>(s_bytes.size());
        return s_bytes.data();
    }
    static void Release(void*, int) {}

    static inline std::string s_bytes;
    static inline const char* s_extension = "";
};

}  // namespace qelfuzz
