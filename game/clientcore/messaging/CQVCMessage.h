#pragma once
#include <cstdint>

#include "CQVMessage.h"

// The client's message object over the shared body codec: its own forms of
// the object-id and localised-string fields. The client holds server ids in
// their client form (bit 31 set), so it reads and writes ids unchanged.
// Game thread only.
class CQVCMessage : public CQVMessage {
public:
    CQVCMessage();
    ~CQVCMessage() override;

    uint64_t ReadOBJECTIDClient();
    void WriteOBJECTIDClient(uint64_t id);
    // A localised string: BOOL is-string-reference; then either BYTE gender
    // and DWORD talk-table reference, fetched for that gender, or a
    // CQelString. The sound outputs are cleared first and filled only from
    // a talk-table entry that was found; soundLength may be null.
    CQelString ReadCQelLocStringClient(CResRef& soundName, float* soundLength);
    CQelString ReadCQelLocStringClient();

    // A server-to-player frame (direction byte 'P'). The handlers of the
    // server's majors come with the client's message readers; until then
    // the frame is taken and left unread. 1 for every frame.
    virtual int HandleServerToPlayerMessage(uint32_t playerId, uint8_t* frame, uint32_t size);
};
