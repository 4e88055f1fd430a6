#include "CClientMsgSysAdmin.h"

CClientMsgSysAdmin::CClientMsgSysAdmin() = default;

CClientMsgSysAdmin::~CClientMsgSysAdmin() = default;

int CClientMsgSysAdmin::HandleServerToSysAdminMessage(uint32_t, uint8_t*, uint32_t) {
    return 1;
}
