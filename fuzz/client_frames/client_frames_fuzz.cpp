// Hands the input to the client as frames from the server: the first byte's
// low bit says whether the login was confirmed, then each frame is a 16-bit
// little-endian length and that many bytes, which go to the message object
// ('P' frames) or the administrator channel (any other), as the client's
// frame routing hands them on. The client's object services run as the
// client starts them; what it sends back goes to a net layer without a peer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../common/FuzzClientFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qelfuzz::ClientFrameWorld* world = new qelfuzz::ClientFrameWorld();
    if (size < 1 || size > (1u << 18)) {
        return 0;
    }
    g_bLoggedIn = data[0] & 1;
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8);
        at += 2;
        if (length > size - at) {
            break;
        }
        // A frame of its own, as the net layer hands one over.
        std::vector<uint8_t> frame(data + at, data + at + length);
        at += length;
        world->client.HandleMessage(0, frame.empty() ? nullptr : frame.data(),
                                    static_cast<uint32_t>(frame.size()), 0);
    }
    return 0;
}
