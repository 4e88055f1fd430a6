#pragma once
#include <cstdint>

// The client's end of the administrator text channel: reads the server's
// status and option replies (frames whose direction byte is 'S'). The
// channel's readers and senders come with the administrator protocol; until
// then a reply is taken and left unread. Game thread only.
class CClientMsgSysAdmin {
public:
    CClientMsgSysAdmin();
    virtual ~CClientMsgSysAdmin();
    CClientMsgSysAdmin(const CClientMsgSysAdmin&) = delete;
    CClientMsgSysAdmin& operator=(const CClientMsgSysAdmin&) = delete;

    // 1 for every frame.
    virtual int HandleServerToSysAdminMessage(uint32_t playerId, uint8_t* frame, uint32_t size);
};
