/*
 * Sets up and tears down the client world that the input tests run in. SDL and the scan maps are
 * prepared once per suite, while every test gets its own twin world, started server, GUI manager
 * and input layer. SetUp replaces globals of the client and TearDown puts them back, so one test's
 * state does not reach the next. NewCreature and MakeLeader then fill the world, and Key feeds it
 * made-up keyboard events.
 */
#include "InputWorld.h"

#include <cstdlib>

#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQelInput.h"
#include "ClientObjectServerLink.h"
#include "DInput_Mac.h"
#include "KeyMap.h"
#include "OzmGlobals.h"

namespace inputtest {

namespace {
// The GetServer lambda captures nothing, so it finds the server through this variable.
CServerQelApp* s_pServer = nullptr;
}  // namespace

void InputTest::SetUpTestSuite() {
    // Must come before SDL_Init, which reads it to pick the video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    PVX::KeyMap::BuildScanMaps();
}

void InputTest::TearDownTestSuite() {
    SDL_Quit();
}

void InputTest::SetUp() {
    m_world = std::make_unique<twintest::TwinWorld>();
    ASSERT_NO_FATAL_FAILURE(StartServer(&InstallClientObjectServerLink));
    // The in-process server as the client reaches it.
    s_pServer = m_pServer;
    g_cClientShellServices.GetServer = [] { return s_pServer; };
    m_nSavedWidth = g_nScreenWidth;
    m_nSavedHeight = g_nScreenHeight;
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    Client()->m_pGuiManager = new CQVGuiManager();
    Client()->m_pGuiManager->SetSize(800, 600);
    g_pQelInput = new CQelInput();
    g_pQelInput->SetActive(1);
}

void InputTest::TearDown() {
    delete g_pQelInput;
    g_pQelInput = nullptr;
    // Reset before StopServer, so that GetServer cannot hand out a stopped server.
    g_cClientShellServices = CClientShellServices{};
    s_pServer = nullptr;
    StopServer();
    m_world.reset();
    g_nScreenWidth = m_nSavedWidth;
    g_nScreenHeight = m_nSavedHeight;
    // The tests write these input globals directly.
    g_bMouseCameraRotateToggle = false;
    g_bLeftMouseDown = 0;
    g_bShiftActionState = 0;
    g_bFreeLook = 0;
}

CQVCCreature* InputTest::NewCreature(float x, float y, int hostile) {
    CQVSCreature* server = new CQVSCreature();
    // Above zero, because a creature with 0 hit points counts as dead.
    server->m_nCurrentHitPoints = 10;
    server->m_vPosition = Vector(x, y, 0.0f);
    CQVCCreature* twin = new CQVCCreature();
    m_world->Enter(twin, server->m_idSelf);
    twin->m_vPosition = Vector(x, y, 0.0f);
    twin->m_nReputation = hostile ? 2 : 0;
    return twin;
}

CQVCCreature* InputTest::MakeLeader() {
    CQVCCreature* leader = NewCreature(0.0f, 0.0f, 0);
    CQVParty* party = Client()->m_pParty;
    party->m_nCount = 1;
    party->m_aMembers[0].m_oidCharacter = leader->m_idSelf;
    Client()->m_oidPlayerCreature = leader->m_idSelf;
    return leader;
}

void InputTest::Key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    DInputMac_ProcessEvent(e);
}

}  // namespace inputtest
