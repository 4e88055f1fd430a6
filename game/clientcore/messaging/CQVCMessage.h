#pragma once
#include <cstdint>

#include "CQVMessage.h"

class CNetLayer;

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

    // The layer the player-to-server frames go through; not owned.
    void SetNetLayer(CNetLayer* layer) { m_pNetLayer = layer; }
    // Asks the server for its status: 'p', major 1, minor 0, no body. 1
    // when sent; 0 without a net layer or when the layer refuses it.
    virtual int SendPlayerToServerStatus_RequestStatus();
    // Toggles the server's player pause (pause level two) directly; no
    // frame is sent. 1; 0 without a server.
    virtual int SendPlayerToServerInput_TogglePauseRequest();
    // Save and load requests: major 3, minor 4 (save) or 5 (load); the
    // save number, then the save's two names. 1 when sent.
    virtual int SendPlayerToServerModule_SaveGame(uint32_t number, const CQelString& first, const CQelString& second);
    virtual int SendPlayerToServerModule_LoadGame(uint32_t number, const CQelString& first, const CQelString& second);
    // Unlock the target with the tool item (0x7F000000 none): major 6,
    // minor 12; the two ids. 1 when sent.
    virtual int SendPlayerToServerInput_UnlockObject(uint64_t targetId, uint64_t itemId);

    // Fills the header ('p', major, minor) of the message written since
    // CreateWriteMessage and hands it to the net layer for the server; 1
    // when sent.
    int SendPlayerToServerFrame(uint8_t major, uint8_t minor);

protected:
    CNetLayer* m_pNetLayer = nullptr;
};
