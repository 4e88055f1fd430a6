// A room layout text read by a scene: the bytes are served as the layout
// resource; the rooms and tracks it names have no models, so only the
// reading and the visibility look-up after it run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "OzmResource.h"
#include "Scene.h"

namespace {

std::string g_bytes;

void* Serve(char* name, char* extension, int* size) {
    if (std::string(name) != "fuzzed" || std::string(extension) != ".lyt")
        return nullptr;
    *size = static_cast<int>(g_bytes.size());
    return g_bytes.data();
}

void Release(void*, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Disk reads and writes stay in a private folder.
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_room_layout").c_str()) == 0;
    if (!entered)
        return 0;
    g_bytes.assign(reinterpret_cast<const char*>(data), size);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    Scene scene("fuzzscene");
    volatile int rooms = scene.SpawnRooms("fuzzed");
    (void)rooms;
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    return 0;
}
