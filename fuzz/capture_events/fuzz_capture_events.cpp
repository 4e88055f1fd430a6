// Feeds arbitrary bytes to the reader of event-capture files. A file is
// either refused or read into nodes whose frames lie within the net layer's
// limit: in time order, or, for a file with frame lines, in the file's order
// with each frame line's flag 0 or 1.
#include <cstdint>
#include <cstdlib>

#include "CNetLayer.h"
#include "CPlayBackEventNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CQelLinkedList<CPlayBackEventNode> nodes;
    if (ReadCaptureEvents(data, size, nodes)) {
        bool framed = false, ordered = true;
        int32_t last = INT32_MIN;
        for (CQelLinkedListNode* pos = nodes.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            const CPlayBackEventNode* node = nodes.GetAtPos(pos);
            if (node->m_nFrameLength > CNetLayer::kMaxPayload ||
                (node->m_nFrameLength > 0) != (node->m_pFrame != nullptr) || node->m_bLoadFrame > 1)
                std::abort();
            framed = framed || node->m_cKind == 'F';
            ordered = ordered && node->m_nTime >= last;
            last = node->m_nTime;
        }
        if (!framed && !ordered)
            std::abort();
    } else if (nodes.Count() != 0) {
        std::abort();
    }
    ClearPlayBackEventList(nodes);
    return 0;
}
