// Hands the input to the client as one message of the object stream or of
// the messages about items and projectiles: the first byte picks the frame
// (its low four bits index the table below; for the inventory answers its
// high four bits are the minor), the rest is the body. Objects the seeds add
// stay between runs, so later inputs reach the paths of known objects; the
// creatures among them get stand-in models with animation lengths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "ObjectStreamClient.h"

namespace {

struct Pick {
    uint8_t major;
    uint8_t minor;  // 0xFF: the selector's high four bits
};

const Pick kPicks[16] = {{5, 1},  {5, 2},  {5, 3},    {5, 6},  {5, 7},  {5, 8},  {5, 4},  {5, 1},
                         {34, 1}, {34, 2}, {12, 0xFF}, {13, 1}, {30, 1}, {30, 2}, {5, 1}, {5, 1}};

qeltest::ObjectStreamClient* MakeClient() {
    qeltest::ObjectStreamClient* client = new qeltest::ObjectStreamClient();
    // Two base items, the second with two more variation bytes.
    CQVBaseItemArray* items = g_pRules->m_pBaseItemArray;
    delete[] items->m_pBaseItems;
    items->m_pBaseItems = new CQVBaseItem[2];
    items->m_nNumBaseItems = 2;
    items->m_pBaseItems[1].m_nModelType = 1;
    items->m_pBaseItems[1].m_nItemType = 31;
    return client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qeltest::ObjectStreamClient* client = MakeClient();
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    const Pick& pick = kPicks[data[0] & 15];
    const uint8_t minor = pick.minor == 0xFF ? static_cast<uint8_t>(data[0] >> 4) : pick.minor;
    client->Handle(pick.major, minor, data + 1, size - 1);
    client->GiveModels({0x80000010u, 0x80000011u, 0x80000012u});
    client->Settle({0x80000010u, 0x80000011u, 0x80000012u});
    return 0;
}
