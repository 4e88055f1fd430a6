// The start of a new game on the in-process server, as character
// generation asks for it: each step is checked, and a failed start leaves
// neither a server nor a half-changed client behind.
#include <string>

#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCLevelUpStats.h"
#include "CQVClass.h"
#include "CQVRules.h"
#include "CQVCMessage.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiPanel.h"
#include "CQelDebug.h"
#include "CServerQelApp.h"
#include "QelNames.h"

void (*g_pfnNewGameStep)(int step) = nullptr;

namespace {

// The class and gender of the character a game started without the
// character generation screens plays: the first class of the rules.
constexpr uint8_t kDefaultClass = 0;
constexpr uint8_t kDefaultGender = 0;

// The class's recommended base scores, in the quick path's order; a score
// the class does not recommend stays as it is.
void GiveRecommendedScores(CQVCCreature& candidate) {
    auto* stats = dynamic_cast<CQVCLevelUpStats*>(candidate.m_pStats);
    const uint8_t classId = stats != nullptr ? stats->GetCurrentClass() : 255;
    if (stats == nullptr || g_pRules == nullptr || g_pRules->m_lstClasses == nullptr ||
        classId >= g_pRules->m_nNumClasses)
        return;
    const CQVClass& rules = g_pRules->m_lstClasses[classId];
    auto pick = [](uint8_t recommended, uint8_t current) { return recommended != 0 ? recommended : current; };
    stats->SetSTRBase(pick(rules.m_nRecommendedSTR, stats->m_nAbilityScore[0]));
    stats->SetDEXBase(pick(rules.m_nRecommendedDEX, stats->m_nAbilityScore[1]), 1);
    stats->SetCONBase(pick(rules.m_nRecommendedCON, stats->m_nAbilityScore[2]));
    stats->SetWISBase(pick(rules.m_nRecommendedWIS, stats->m_nAbilityScore[4]));
    stats->SetINTBase(pick(rules.m_nRecommendedINT, stats->m_nAbilityScore[3]));
    stats->SetCHABase(pick(rules.m_nRecommendedCHA, stats->m_nAbilityScore[5]));
}

void NewGameStep(int step) {
    if (g_pfnNewGameStep != nullptr)
        g_pfnNewGameStep(step);
}

}  // namespace

int CClientQelAppInternal::StartNewGame(const CQelString& module) {
    CQVCCreature* candidate = CQVGuiClassSelection::NewCandidate(kDefaultClass, kDefaultGender);
    GiveRecommendedScores(*candidate);
    const int started = StartNewGame(module, candidate, nullptr);
    // The character file holds all the server needs of it.
    delete candidate;
    return started;
}

int CClientQelAppInternal::StartNewGame(const CQelString& module, CQVCCreature* character,
                                        CQVGuiPanel* requester) {
    // The server splits administrator texts at line breaks: only a resource
    // name may stand in the command.
    if (!QelIsResourceName(module) || character == nullptr || character->m_pStats == nullptr ||
        g_cClientShellServices.CreateServer == nullptr)
        return 0;
    int unpauseableRaised = 0;
    int connecting = 0;
    auto fail = [&](const char* why) {
        CQelDebug::Warning(__LINE__, __FILE__, why);
        if (g_cClientShellServices.DestroyServer != nullptr)
            g_cClientShellServices.DestroyServer();
        // The connect went to the server that is gone: the next start may
        // connect again.
        if (connecting && m_pNetLayer != nullptr)
            m_pNetLayer->m_bConnecting = 0;
        if (unpauseableRaised && m_pInGameGui != nullptr)
            m_pInGameGui->SetGlobalUnpauseableState(0);
        m_bPlayerCharacterSet = 0;
        return 0;
    };

    NewGameStep(1);
    // The menu music fades out; without it there is nothing to wait for.
    if (m_pMenuMusic != nullptr)
        BusyWaitMenuMusic();
    NewGameStep(2);
    if (m_pInGameGui != nullptr) {
        m_pInGameGui->SetGlobalUnpauseableState(1);
        unpauseableRaised = 1;
    }
    NewGameStep(3);
    character->m_pStats->m_nBasePsiPoints = 0;

    NewGameStep(4);
    // A new game while one is in play: the old twins point into the old
    // area, so the old game goes whole before the new server is made.
    if (m_pModule != nullptr)
        LeaveGameInPlay();
    if (!g_cClientShellServices.CreateServer())
        return fail("CClientQelApp: the new game's server did not start");

    NewGameStep(5);
    CServerQelApp* server = Server();
    CQVGlobalVariableTable* globals = server != nullptr ? server->GetGlobalVariableTable() : nullptr;
    if (globals == nullptr)
        return fail("CClientQelApp: the new game's server has no story globals");
    // A name the game's catalogue does not declare keeps no value; the
    // game goes on without it.
    globals->SetValueNumber(CQelString("G_PC_LEVEL"), 1);
    globals->SetValueNumber(CQelString("G_PC_Align_Val"), 50);
    globals->SetValueNumber(CQelString("GBL_GAME_COMPLETE"), static_cast<char>(m_cOptions.m_nGameCompleted));

    NewGameStep(6);
    if (!character->SaveCharGenCreature())
        return fail("CClientQelApp: the new character's file could not be written");

    NewGameStep(7);
    if (m_pNetLayer == nullptr)
        return fail("CClientQelApp: the new game has no net layer");
    // A connect still pending went to a server that is gone now.
    m_pNetLayer->m_bConnecting = 0;
    connecting = 1;
    if (!m_pNetLayer->StartConnectToSession(0, m_sClientName, CQelString(""), 10,
                                            CNetLayer::CONNECTTYPE_PLAYER))
        return fail("CClientQelApp: the new game could not connect to its server");

    NewGameStep(8);
    if (m_pQVCMessage == nullptr || !m_pQVCMessage->SendPlayerToServerStatus_RequestStatus())
        return fail("CClientQelApp: the new game's status request was not sent");

    NewGameStep(9);
    CQelString command;
    command.Format("%c%s.%s %s", 's', "Module", "Load", module.CStr());
    // The text's bytes without a terminator.
    std::string text = command.CStr();
    if (!m_pNetLayer->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, reinterpret_cast<uint8_t*>(text.data()),
                                          static_cast<uint32_t>(text.size()), 0))
        return fail("CClientQelApp: the new game's module load was not sent");

    NewGameStep(10);
    // The login sends the character file under this placeholder name.
    m_sPlayerCharacterName = CQelString("temp");
    m_bPlayerCharacterSet = 1;

    NewGameStep(11);
    if (requester != nullptr)
        requester->MarkForDeletion(0);

    NewGameStep(12);
    SetInputClass(0, 1);

    NewGameStep(13);
    // The module's load screen, music and hint show until its area does.
    StopLoadMusic();
    SetLoadScreenByModuleName(module);
    SetLoadMusic(GetLoadMusicByModuleName(module));
    ShowLoadScreen(1, 1, 0);
    SetLoadScreenHint(GetNextLoadScreenHintSTRREF(module, 0));
    return 1;
}
