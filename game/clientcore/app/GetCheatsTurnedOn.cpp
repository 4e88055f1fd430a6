/*
 * Reads the cheat setting from the settings file at each call and marks the party table when the
 * setting is not 0.
 */
#include "GetCheatsTurnedOn.h"

#include <cstdlib>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVPartyTable.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CServerQelApp.h"

int GetCheatsTurnedOn() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    if (server == nullptr || g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return 0;
    CQelString value;
    if (!g_pQelBase->m_pcIni->ReadIniEntry(value, CClientOptions::kSettingsFile, "Game Options", "EnableCheats"))
        return 0;
    // Text that does not start with a number reads as 0. A setting of 2 marks the game below, yet
    // the answer is still 0.
    const long setting = std::strtol(value.CStr(), nullptr, 10);
    if (setting == 0)
        return 0;
    if (CQVPartyTable* party = server->GetPartyTable())
        party->m_bCheatUsed = 1;
    return setting == 1 ? 1 : 0;
}
