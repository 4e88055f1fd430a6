// Hands the input to the client as one object-update message: the first
// byte picks the minor (its low three bits index 1, 2, 3, 6, 7, 8, 4 and
// 1 again), the rest is the body. Creatures the seeds add stay between
// runs, so later inputs reach the paths of known creatures.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ObjectStreamClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qeltest::ObjectStreamClient* client = new qeltest::ObjectStreamClient();
    static const uint8_t kMinors[8] = {1, 2, 3, 6, 7, 8, 4, 1};
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    client->Handle(kMinors[data[0] & 7], data + 1, size - 1);
    client->Settle({0x80000010u, 0x80000011u, 0x80000012u});
    return 0;
}
