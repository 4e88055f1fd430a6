// Shared by the fuzz programs that hand the client frames or message bodies
// from the server: the client application with its object services started
// as the client starts them, its message object, administrator channel,
// server information and journals; what it sends back goes to a net layer
// without a peer. Made once per process and kept to its end.
#pragma once

#include "CClientMsgSysAdmin.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CNetLayer.h"
#include "CQVCJournal.h"
#include "CQVCMessage.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CServerInfo.h"
#include "CTlkTable.h"

namespace qelfuzz {

struct ClientFrameWorld {
    ClientFrameWorld() {
        g_pQelBase = &base;
        g_pQelResMan = new CQelResMan();
        g_pTlkTable = new CTlkTable();
        CClientQelAppInternal* app = client.m_pcInternal;
        app->StartObjectServices();
        app->m_pQVCMessage = new CQVCMessage();
        app->m_pSysAdmin = new CClientMsgSysAdmin();
        app->m_pServerInfo = new CServerInfo();
        app->m_pQuestJournal = new CQVCJournal();
        app->m_pWorldJournal = new CQVCWorldJournal();
        app->m_pQVCMessage->SetNetLayer(&net);
        app->m_pQVCMessage->SetClientApp(&client);
        app->m_pSysAdmin->SetNetLayer(&net);
        app->m_pSysAdmin->SetServerInfo(app->m_pServerInfo);
    }
    CQelBase base;
    CNetLayer net;
    CClientQelApp client;
};

}  // namespace qelfuzz
