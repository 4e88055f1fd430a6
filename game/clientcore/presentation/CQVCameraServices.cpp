/*
 * Connects the camera code to the running client through one table of functions, which callers
 * test for null before use. Installing stores the application and fills the table; entries that
 * need the application look it up when called and, if it or its party is absent, do nothing or
 * give a neutral answer such as 0, null or the id 0x7F000000. Removing empties the table again.
 */
#include "CQVCameraServices.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVParty.h"
#include "CQVSArea.h"
#include "CServerQelAppInternal.h"
#include "WinEventTranslation.h"

CQVCameraServices g_cQVCameraServices;

namespace {

CClientQelAppInternal* g_pCameraApp = nullptr;
// One slot: a second store replaces the first, and a restore with no store before it moves the
// cursor to (0, 0).
POINT g_cStoredMouse = {0, 0};

}  // namespace

void InstallClientCameraServices(CClientQelAppInternal* app) {
    g_pCameraApp = app;
    CQVCameraServices& s = g_cQVCameraServices;
    s.GetOptions = []() -> CClientOptions* { return g_pCameraApp != nullptr ? &g_pCameraApp->m_cOptions : nullptr; };
    s.GetCombatMode = [] { return g_pCameraApp != nullptr ? static_cast<int>(g_pCameraApp->m_bCombatMode) : 0; };
    s.HideMouse = [](int reasons) {
        if (g_pCameraApp != nullptr)
            g_pCameraApp->HideMouse(reasons);
    };
    s.ShowMouse = [](int reasons) {
        if (g_pCameraApp != nullptr)
            g_pCameraApp->ShowMouse(reasons);
    };
    s.StoreMousePosition = [] { GetCursorPos(&g_cStoredMouse); };
    s.RestoreMousePosition = [] { SetCursorPos(g_cStoredMouse.x, g_cStoredMouse.y); };
    s.ShrinkLineByCreatures = [](const Vector& from, const Vector& to, Vector* end) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CQVSArea* area = server != nullptr ? server->GetCurrentArea() : nullptr;
        // Returning 0 tells the caller to keep its own line; without an area, end is not written.
        return area != nullptr ? area->ShrinkLineByCreatures(from, to, end) : 0;
    };
    s.GetPartyLeader = []() -> uint64_t {
        CQVParty* party = g_pCameraApp != nullptr ? g_pCameraApp->m_pParty : nullptr;
        return party != nullptr ? party->GetCharacter(0) : uint64_t(0x7F000000);
    };
    s.GetPlayerCharacter = []() -> CQVCCreature* {
        CQVParty* party = g_pCameraApp != nullptr ? g_pCameraApp->m_pParty : nullptr;
        return party != nullptr ? party->GetPlayerCharacter() : nullptr;
    };
    // The party keeps the client's current full-screen video effect.
    s.EnableVideoEffect = [](int effect) {
        if (CQVParty* party = g_pCameraApp != nullptr ? g_pCameraApp->m_pParty : nullptr)
            party->EnableVideoEffect(effect);
    };
    s.DisableVideoEffect = [] {
        if (CQVParty* party = g_pCameraApp != nullptr ? g_pCameraApp->m_pParty : nullptr)
            party->DisableVideoEffect();
    };
    s.GetLastTarget = []() -> uint64_t {
        return g_pCameraApp != nullptr ? g_pCameraApp->GetLastTarget() : uint64_t(0x7F000000);
    };
    s.GetHSMode = [] { return g_nHSMode; };
    s.GetInputClass = [] { return g_pCameraApp != nullptr ? g_pCameraApp->m_nInputClass : 0; };
    s.GetScreenShown = [] {
        // Just status 3 counts as a shown screen; the follow camera then shows the mouse even in
        // rotate mode.
        CGuiInGame* gui = g_pCameraApp != nullptr ? g_pCameraApp->m_pInGameGui : nullptr;
        return gui != nullptr && gui->GetQVGuiStatus() == 3 ? 1 : 0;
    };
}

void RemoveClientCameraServices(const CClientQelAppInternal* app) {
    // Removal by an application other than the installed one does nothing, so a newer install
    // survives the late teardown of an older one.
    if (g_pCameraApp != app)
        return;
    g_pCameraApp = nullptr;
    g_cQVCameraServices = CQVCameraServices();
}
