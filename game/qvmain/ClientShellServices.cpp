#include "ClientShellServices.h"

#include "CAppManager.h"
#include "CClientShellServices.h"
#include "CObjectTableManager.h"
#include "OverrideDirectories.h"
#include "WinMain.h"

void InstallClientShellServices() {
    g_cClientShellServices.GetOverridePath = GetOverridePath;
    g_cClientShellServices.ReInitOzmara = ReInitOzmara;
    g_cClientShellServices.CreateServer = [] { return g_pAppManager != nullptr ? g_pAppManager->CreateServer(0) : 0; };
    g_cClientShellServices.DestroyServer = [] {
        if (g_pAppManager != nullptr)
            g_pAppManager->DestroyServer();
    };
    g_cClientShellServices.GetServer = []() -> CServerQelApp* {
        return g_pAppManager != nullptr ? g_pAppManager->m_pServer : nullptr;
    };
    g_cClientShellServices.GetReentrantServerStats = []() -> CQVReentrantServerStats* {
        return g_pAppManager != nullptr ? g_pAppManager->m_pServerStats : nullptr;
    };
    g_cClientShellServices.RemovePlayerFromClientObjectTables = [](uint32_t playerId) {
        if (g_pAppManager != nullptr)
            g_pAppManager->GetObjectTableManager(0)->RemovePlayer(playerId);
    };
}

void RemoveClientShellServices() {
    g_cClientShellServices = CClientShellServices{};
}
