#pragma once
// What the party table asks of the client application above the server: the
// client party (its members, leader, follow records and the leader-to-be),
// the in-game GUI state the party table file carries (tutorial-window flags,
// last panel, the three message logs, the status summary, the journal
// screen's sort order), the galaxy-map and party-selection screens and the
// input class; and of the creature code, the default clothing. The client
// installs its calls when it starts and clears them when it goes; a call
// left null acts as absent, with the neutral answer given beside it. Game
// thread only.
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class CQVSCreature;
class CStatusSummary;

// One line of an in-game GUI log.
struct CPartyLogLine {
    CQelString m_sText;
    CQelString m_sSpeaker;  // conversation log only
    uint32_t m_nType = 0x10000000;
    uint8_t m_nColour = 0;
};

struct CQVPartyTableServices {
    enum Log { LOG_FEEDBACK = 0, LOG_DIALOG = 1, LOG_COMBAT = 2 };
    static constexpr int kTutorialFlagBytes = 33;

    // Client party (its members, leader and follow records are reached
    // through g_cServerQelAppServices and g_cQVCCreatureServices).
    void (*ClearClientParty)() = nullptr;  // nothing
    // Every follow record restarts at the point with the yaw (degrees); nothing.
    void (*ResetAllFollowData)(const Vector& point, float yaw, int placeFollowers) = nullptr;
    // The party member who becomes leader next (a server id); 0x7F000000.
    uint64_t (*GetFutureLeader)() = nullptr;
    void (*SetFutureLeader)(uint64_t serverId) = nullptr;  // nothing

    // In-game GUI state kept in the party table file.
    // Copies the 33 flag bytes; 0 (all clear).
    int (*GetTutorialWindowFlags)(uint8_t* flags) = nullptr;
    // Fills the front count bytes; nothing.
    void (*SetTutorialWindowFlags)(const uint8_t* flags, int count) = nullptr;
    int (*GetLastGuiPanel)() = nullptr;             // 0
    void (*SetLastGuiPanel)(int panel) = nullptr;   // nothing
    int (*GetLogCount)(int log) = nullptr;          // 0 (empty logs)
    // Line index of the log in its order; 0 when there is none.
    int (*GetLogLine)(int log, int index, CPartyLogLine* out) = nullptr;
    void (*AppendToLog)(int log, const CPartyLogLine& line) = nullptr;  // nothing
    // Empties the three logs (a table read replaces them whole); nothing.
    void (*ClearLogs)() = nullptr;
    // The summary shown after a load; the empty summary.
    void (*GetStatusSummary)(CStatusSummary* out) = nullptr;
    void (*SetStatusSummary)(const CStatusSummary& summary) = nullptr;  // nothing
    // The journal screen's sort order (process-wide); 0.
    int (*GetJournalSortOrder)() = nullptr;
    void (*SetJournalSortOrder)(int order) = nullptr;  // nothing

    // Screens and input.
    void (*ShowGalaxyMapGui)(int value) = nullptr;  // nothing
    void (*ShowPartySelection)(const CQelString& script, int forced1, int forced2, int flag) = nullptr;
    void (*SetInputClass)(int inputClass) = nullptr;  // nothing
};

extern CQVPartyTableServices g_cQVPartyTableServices;
