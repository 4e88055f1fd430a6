#pragma once
#include <cstdint>

// A loaded conversation of a server object. Running conversations comes with
// the conversation subsystem; an object only owns and deletes its one.
class CQVSDialog {
public:
    CQVSDialog();
    virtual ~CQVSDialog();

    // Ends the running conversation; nothing runs yet.
    virtual void StopDialog() {}
    // A player's reply to the running conversation; 0 when none runs.
    virtual int HandleReply(uint32_t /*playerId*/, uint32_t /*reply*/, int /*flag*/, uint32_t /*value*/) {
        return 0;
    }

    // Set when the player skips the line on screen; the running
    // conversation moves past it.
    int32_t m_bSkipLine = 0;
};
