#pragma once
#include <cstdint>

#include "CQelString.h"

// The state and options of the game server: what the server last reported
// about itself, the lists it sent, the current module name, the difficulty
// level and a table of named options that can be set by section and option
// name. Each half keeps its own record: the client fills its copy from the
// administrator channel's replies, the server sets its start-up values and
// answers option changes. The option table points into the record itself,
// so a record cannot be copied. Game thread only.
class CServerInfo {
public:
    static constexpr int kNumOptions = 50;
    static constexpr int kNumJoiningSwitches = 22;
    static constexpr int kNumPlayOptions = 10;
    static constexpr int kNumResetOptions = 5;

    // Status bits.
    static constexpr uint32_t STATUS_SERVER_REPLY = 0x001;
    static constexpr uint32_t STATUS_OPTION_SET = 0x002;
    static constexpr uint32_t STATUS_MODULE_LIST = 0x010;
    static constexpr uint32_t STATUS_PLAYER_LIST = 0x020;
    static constexpr uint32_t STATUS_SAVE_GAME_LIST = 0x080;
    static constexpr uint32_t STATUS_VAULT_LIST = 0x100;

    // Kinds of option rows.
    enum OptionKind { OPTION_PLACEHOLDER = 0, OPTION_SWITCH = 1, OPTION_NUMBER = 2 };

    struct Option {
        const char* m_sSection;
        const char* m_sOption;
        // Null for the placeholder rows 0 and 48.
        int32_t* m_pValue;
        int32_t m_nKind;
    };

    CServerInfo();
    virtual ~CServerInfo();
    CServerInfo(const CServerInfo&) = delete;
    CServerInfo& operator=(const CServerInfo&) = delete;

    // The row of section and option (both compared exactly, case and all),
    // searched from row 1 on; 0 when no row matches.
    int FindOptionIndex(const CQelString& section, const CQelString& option) const;
    // Sets row from the value text: a switch becomes 1 when the text begins
    // with '1', else 0; a number takes the text's leading integer; a
    // placeholder keeps nothing. Every row in range sets the option-set
    // status bit. 0 for a row outside the table, else 1.
    int SetOption(int row, const CQelString& value);
    // Stores the level clamped to 0 to 4.
    void SetDifficultyLevel(int level);
    void SetModuleName(const CQelString& name) { m_sModuleName = name; }
    const Option& GetOption(int row) const { return m_aOptions[row]; }

    uint32_t m_nStatus;
    // 0 idle, 1 module loaded, 2 module running.
    int16_t m_nServerState;
    // The last list of each kind received.
    CQelString m_sModuleList;
    CQelString m_sPlayerList;
    CQelString m_sSaveGameList;
    CQelString m_sVaultList;
    // Option rows 1 to 22.
    int32_t m_aJoiningSwitches[kNumJoiningSwitches];
    // Rows 23 to 26.
    int32_t m_nMaxPlayers;
    int32_t m_nMaxParties;
    int32_t m_nMaxItemPoints;
    int32_t m_nMaxStatTotal;
    // Row 27: while a creature's experience falls, levels are taken away
    // only while its level is above this.
    int32_t m_nMinLevel;
    // Row 28: a creature at or above this level cannot level up.
    int32_t m_nMaxLevel;
    // Read by the server's shutdown: with it a graceful shutdown warns the
    // players first.
    int32_t m_bGracefulShutdown;
    // Rows 29 to 38.
    int32_t m_aPlayOptions[kNumPlayOptions];
    // Row 49: a player's pause input toggles the game's pause only while set.
    int32_t m_bPauseAndPlay;
    // While 1 the server refuses to let a party member leave or be removed.
    int32_t m_bPartyChangeLocked;
    // While set a creature may not equip or use an item whose minimum equip
    // level is above its own.
    int32_t m_bItemLevelRestriction;
    // Rows 39 to 43.
    int32_t m_aResetOptions[kNumResetOptions];
    // Rows 44 to 47.
    int32_t m_bAutoSaveAtIntervals;
    int32_t m_bAutoSaveAtSavePoints;
    int32_t m_bAutoSaveOnPlayerChange;
    int32_t m_nAutoSaveInterval;
    CQelString m_sModuleName;
    // 0 to 4: the server record's difficulty.
    int32_t m_nDifficultyLevel;

private:
    void FillOptionTable();

    Option m_aOptions[kNumOptions];
};
