// A room layout text read by a scene: the bytes are served as the layout
// resource; the rooms and tracks it names have no models, so only the
// reading and the visibility look-up after it run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "Scene.h"
#include "ServedResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Disk reads and writes stay in a private folder.
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_room_layout").c_str()) == 0;
    if (!entered)
        return 0;
    qelfuzz::ServedResource served(".lyt", data, size);
    Scene scene("fuzzscene");
    volatile int rooms = scene.SpawnRooms("fuzzed");
    (void)rooms;
    return 0;
}
