#pragma once
#include <cstdint>

#include "CQelString.h"

class CNetLayer;
class CServerInfo;

// The client's end of the administrator text channel. A frame is one
// direction byte and text without terminator: 's' from the client to the
// server, 'S' back. Texts read group, '.', command, a blank and the
// arguments ("ServerStatus.ModuleLoaded mod1"). The server's status and
// list replies and its option lines are kept in the client's server
// information record. One object, owned by the client application; game
// thread only.
class CClientMsgSysAdmin {
public:
    CClientMsgSysAdmin();
    virtual ~CClientMsgSysAdmin();
    CClientMsgSysAdmin(const CClientMsgSysAdmin&) = delete;
    CClientMsgSysAdmin& operator=(const CClientMsgSysAdmin&) = delete;

    // Neither owned; the client's service start sets both.
    void SetNetLayer(CNetLayer* layer) { m_pNetLayer = layer; }
    void SetServerInfo(CServerInfo* info) { m_pServerInfo = info; }

    // Splits text[0 .. length - 1] into group, command and arguments; the
    // count of parts found, 0 to 3 (0 for a blank before any '.', a second
    // '.' in the command, an empty command, or a blank that ends the text).
    static int GetTokenPair(const uint8_t* text, uint32_t length, CQelString& group, CQelString& command,
                            CQelString& arguments);
    // Sends 's' and the text's characters to the server; the net layer's
    // result, 0 without one.
    int SendSysAdminToServerMessage(const CQelString& text);
    // One 'S' frame: 1 when its text was understood and applied, else 0.
    virtual int HandleServerToSysAdminMessage(uint32_t playerId, uint8_t* frame, uint32_t size);

private:
    // Status and list replies; -1 when the command is none of them.
    int HandleStatusReply(const CQelString& group, const CQelString& command, const CQelString& arguments,
                          int count);
    // Option lines from text on: 1 when at least one was applied.
    int HandleOptionLines(const uint8_t* text, uint32_t length);

    CNetLayer* m_pNetLayer = nullptr;
    CServerInfo* m_pServerInfo = nullptr;
};
