// Hands the input to the client's debug-information readers: the first
// byte picks the object kind (creature, item, placeable), the rest is the
// body after the object id, as the server sends it. The client's object
// services run as the client starts them; the id names no object, so each
// reader parses its whole body and then finds nothing to show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../common/FuzzClientFrames.h"

namespace {

constexpr uint64_t kSomeObject = 0x80000010;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qelfuzz::ClientFrameWorld* world = new qelfuzz::ClientFrameWorld();
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    // A body of its own, as the dispatcher hands one over.
    std::vector<uint8_t> body(data + 1, data + size);
    CQVCMessage* message = world->client.m_pcInternal->m_pQVCMessage;
    message->SetReadMessage(body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()), 0, 0);
    switch (data[0] % 3) {
        case 0:
            message->HandleServerToPlayerDebugInfo_Creature(kSomeObject);
            break;
        case 1:
            message->HandleServerToPlayerDebugInfo_Item(kSomeObject);
            break;
        default:
            message->HandleServerToPlayerDebugInfo_Placeable(kSomeObject);
            break;
    }
    return 0;
}
