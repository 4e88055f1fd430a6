// Reads the input as a conversation file ("DLG ") with and without its
// replies, then walks what was loaded the way the runner does.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVSDialog.h"

namespace {

void Load(CResGFF& gff, int replies) {
    CQVSDialog dialog;
    if (!dialog.LoadDialog(&gff, replies)) {
        return;
    }
    for (const CQVSDialogLinkEntry& link : dialog.m_lStartingList) {
        (void)dialog.m_lEntries.at(link.m_nIndex);
    }
    for (const CQVSDialogEntry& entry : dialog.m_lEntries) {
        for (const CQVSDialogReplyLink& link : entry.m_lReplies) {
            (void)dialog.m_lReplies.at(link.m_nIndex);
        }
    }
    for (const CQVSDialogReply& reply : dialog.m_lReplies) {
        for (const CQVSDialogLinkEntry& link : reply.m_lEntries) {
            (void)dialog.m_lEntries.at(link.m_nIndex);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    Load(gff, 1);
    Load(gff, 0);
    return 0;
}
