/*
 * Passes a player's reply to the object's conversation, answering 0 without one.
 */
#include "CQVSDialog.h"
#include "CQVSObject.h"

int CQVSObject::ReplyDialog(uint32_t playerId, uint32_t reply, int flag, uint32_t value, int) {
    return m_pDialog != nullptr ? m_pDialog->HandleReply(playerId, reply, flag, value) : 0;
}
