/*
 * Fills the client's callback table, g_cClientShellServices, so that client code can reach the
 * application manager, the renderer, the console and the window loop through its entries. The
 * entries that need g_pAppManager look it up when they are called, not when they are installed,
 * and fall back to 0, null or no action while it is null. Installing therefore does not depend on
 * the manager existing yet, and removing swaps in a default-built table.
 */
#include "ClientShellServices.h"

#include "CAchievements.h"
#include "CAppManager.h"
#include "CClientShellServices.h"
#include "CObjectTableManager.h"
#include "Console.h"
#include "OverrideDirectories.h"
#include "OzmBackEnd.h"
#include "OzmShaderWarmUp.h"
#include "WinMain.h"

void InstallClientShellServices() {
    g_cClientShellServices.GetOverridePath = GetOverridePath;
    g_cClientShellServices.GetLocalizationFolderName = GetLocalizationFolderName;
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
    g_cClientShellServices.UpdateScreen = [](float frameTime) {
        if (g_pAppManager != nullptr)
            UpdateScreen(frameTime, 0, 0);
    };
    g_cClientShellServices.PumpMessages = messagepump;
    // Each call runs one step, after OzmMakeCurrent. A result of 0 means either that Step returned
    // false or that there is no application manager.
    g_cClientShellServices.WarmUpRenderer = [] {
        if (g_pAppManager == nullptr)
            return 0;
        OzmMakeCurrent();
        return OzmShaderWarmUp::Step() ? 1 : 0;
    };
    g_cClientShellServices.GetExitProgram = [] { return g_bExitProgram; };
    // Only raises the flag that GetExitProgram reports; nothing is shut down here.
    g_cClientShellServices.ExitProgram = [] { g_bExitProgram = 1; };
    g_cClientShellServices.GetRenderWindowActive = [] { return g_bRenderWindowActive; };
    g_cClientShellServices.EvaluateAchievementMovie = [](const char* movie) {
        Achievements::EvaluateAchievementMovie(movie);
    };
    g_cClientShellServices.OnDialogOptionChosen = [](int row) { Achievements::OnDialogOptionChosen(row); };
    g_cClientShellServices.OnEndDialog = [] { Achievements::OnEndDialog(); };
    // The null window marks the key as a replayed one: during playback HandleWMKeyDownMessage
    // drops keys that carry a window but lets these through.
    g_cClientShellServices.HandleWMKeyDownMessage = [](unsigned key) {
        return HandleWMKeyDownMessage(nullptr, static_cast<WPARAM>(key), 0);
    };
    g_cClientShellServices.HandleWMCharMessage = HandleWMCharMessage;
    g_cClientShellServices.GetCheatsEnabled = ConsoleCheatsEnabled;
}

void RemoveClientShellServices() {
    // Assigning a fresh table replaces every entry at once, so a new entry in the installer needs
    // no matching line here.
    g_cClientShellServices = CClientShellServices{};
}
