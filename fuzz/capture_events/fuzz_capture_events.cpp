// Feeds arbitrary bytes to the reader of event-capture files. A file is
// either refused or read into nodes in time order whose frames lie within
// the net layer's limit.
#include <cstdint>
#include <cstdlib>

#include "CNetLayer.h"
#include "CPlayBackEventNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CQelLinkedList<CPlayBackEventNode> nodes;
    if (ReadCaptureEvents(data, size, nodes)) {
        int32_t last = INT32_MIN;
        for (CQelLinkedListNode* pos = nodes.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            const CPlayBackEventNode* node = nodes.GetAtPos(pos);
            if (node->m_nTime < last || node->m_nFrameLength > CNetLayer::kMaxPayload ||
                (node->m_nFrameLength > 0) != (node->m_pFrame != nullptr))
                std::abort();
            last = node->m_nTime;
        }
    } else if (nodes.Count() != 0) {
        std::abort();
    }
    ClearPlayBackEventList(nodes);
    return 0;
}
