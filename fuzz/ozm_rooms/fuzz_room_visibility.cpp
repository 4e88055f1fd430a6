// A room visibility text read by a scene of four rooms, then written back
// out and read once more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "COzmRoom.h"
#include "Scene.h"
#include "ServedResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Disk reads and writes stay in a private folder.
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_room_visibility").c_str()) == 0;
    if (!entered)
        return 0;
    qelfuzz::ServedResource served(".vis", data, size);
    Scene scene("fuzzscene");
    for (const char* name : {"r0", "r1", "r2", "r3"})
        scene.m_pRooms.Add(new COzmRoom(name));
    if (scene.LoadVisibility("fuzzed") == 1 && scene.SaveVisibility(".", "written") == 1) {
        // The written graph reads back through the disk path.
        volatile int again = scene.LoadVisibility("written");
        (void)again;
    }
    return 0;
}
