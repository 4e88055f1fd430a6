/*
 * Keeps the server's options as plain fields and reaches them by name through a table of 50 rows.
 * The constructor sets the start values and then builds the table, joining the fixed names and
 * kinds to the addresses of the record's own fields. A caller turns a section and option name into
 * a row with FindOptionIndex and passes that row to SetOption, which writes through the stored
 * address, so field and table cannot disagree.
 */
#include "CServerInfo.h"

#include <cstring>

#include "QelNumbers.h"

namespace {

// The fixed part of an option row; kind uses the numbers of CServerInfo::OptionKind, 1 for a
// switch and 2 for a number.
struct OptionName {
    const char* section;
    const char* option;
    int32_t kind;
};

const char kJoining[] = "JoiningRestrictions";
const char kPlay[] = "PlayOptions";
const char kReset[] = "ResetOption";
const char kAutoSave[] = "AutoSave";
const char kUndefined[] = "Undefined";

// The position in this list is the row number, and FillOptionTable binds fields by that number.
// Inserting or moving a line without changing the numbers there would tie names to the wrong
// fields.
const OptionName kOptionNames[CServerInfo::kNumOptions] = {
    {kUndefined, "UndefinedOption", 0},
    {kJoining, "AllowLocal", 1},
    {kJoining, "AllowServer", 1},
    {kJoining, "AllowVault", 1},
    {kJoining, "FixedParties", 1},
    {kJoining, "AllowFighter", 1},
    {kJoining, "AllowBarbarian", 1},
    {kJoining, "AllowRanger", 1},
    {kJoining, "AllowPaladin", 1},
    {kJoining, "AllowWizard", 1},
    {kJoining, "AllowSorcerer", 1},
    {kJoining, "AllowCleric", 1},
    {kJoining, "AllowDruid", 1},
    {kJoining, "AllowRogue", 1},
    {kJoining, "AllowBard", 1},
    {kJoining, "AllowMonk", 1},
    {kJoining, "AllowHuman", 1},
    {kJoining, "AllowElf", 1},
    {kJoining, "AllowDwarf", 1},
    {kJoining, "AllowGnome", 1},
    {kJoining, "AllowHalfling", 1},
    {kJoining, "AllowHalfOrc", 1},
    {kJoining, "AllowHalfElf", 1},
    {kJoining, "MaxPlayers", 2},
    {kJoining, "MaxParties", 2},
    {kJoining, "MaxItemPoints", 2},
    {kJoining, "MaxStatTotal", 2},
    {kJoining, "MinLevel", 2},
    {kJoining, "MaxLevel", 2},
    {kPlay, "AllKillable", 1},
    {kPlay, "NonPartyKillable", 1},
    {kPlay, "RequireResurrection", 1},
    {kPlay, "LoseStolenItems", 1},
    {kPlay, "LoseItems", 1},
    {kPlay, "LoseExp", 1},
    {kPlay, "LoseGold", 1},
    {kPlay, "LoseGoldNum", 2},
    {kPlay, "LoseExpNum", 2},
    {kPlay, "LoseItemsNum", 2},
    {kReset, "OnVacant", 1},
    {kReset, "OnVictory", 1},
    {kReset, "OnFailure", 1},
    {kReset, "OnDeath", 1},
    {kReset, "OnPartyDeath", 1},
    {kAutoSave, "AtIntervals", 1},
    {kAutoSave, "AtSavePoints", 1},
    {kAutoSave, "OnPlayerChange", 1},
    {kAutoSave, "Interval", 2},
    {kUndefined, "UndefinedOption", 0},
    {kPlay, "PauseAndPlay", 1},
};

}  // namespace

CServerInfo::CServerInfo()
    : m_nStatus(0),
      m_nServerState(0),
      m_aJoiningSwitches{},
      m_nMaxPlayers(0),
      m_nMaxParties(0),
      m_nMaxItemPoints(0),
      m_nMaxStatTotal(0),
      m_nMinLevel(1),
      m_nMaxLevel(50),
      m_bGracefulShutdown(1),
      m_aPlayOptions{},
      m_bPauseAndPlay(1),
      m_bPartyChangeLocked(0),
      m_bItemLevelRestriction(0),
      m_aResetOptions{},
      m_bAutoSaveAtIntervals(0),
      m_bAutoSaveAtSavePoints(0),
      m_bAutoSaveOnPlayerChange(0),
      m_nAutoSaveInterval(0),
      m_nDifficultyLevel(2) {
    // Gives m_aOptions its first contents, so it must run before any lookup or change of an
    // option.
    FillOptionTable();
}

CServerInfo::~CServerInfo() = default;

void CServerInfo::FillOptionTable() {
    // Starts out all null; rows 0 and 48 get no address below and stay so, which is how SetOption
    // knows a placeholder.
    int32_t* values[kNumOptions] = {};
    for (int i = 0; i < kNumJoiningSwitches; ++i) {
        values[1 + i] = &m_aJoiningSwitches[i];
    }
    values[23] = &m_nMaxPlayers;
    values[24] = &m_nMaxParties;
    values[25] = &m_nMaxItemPoints;
    values[26] = &m_nMaxStatTotal;
    values[27] = &m_nMinLevel;
    values[28] = &m_nMaxLevel;
    // These rows mix kinds in one array: 29 to 35 are switches, 36 to 38 numbers. LoseGoldNum, row
    // 36, is thus m_aPlayOptions[7].
    for (int i = 0; i < kNumPlayOptions; ++i) {
        values[29 + i] = &m_aPlayOptions[i];
    }
    for (int i = 0; i < kNumResetOptions; ++i) {
        values[39 + i] = &m_aResetOptions[i];
    }
    values[44] = &m_bAutoSaveAtIntervals;
    values[45] = &m_bAutoSaveAtSavePoints;
    values[46] = &m_bAutoSaveOnPlayerChange;
    values[47] = &m_nAutoSaveInterval;
    values[49] = &m_bPauseAndPlay;
    for (int row = 0; row < kNumOptions; ++row) {
        m_aOptions[row] = Option{kOptionNames[row].section, kOptionNames[row].option, values[row],
                                 kOptionNames[row].kind};
    }
}

int CServerInfo::FindOptionIndex(const CQelString& section, const CQelString& option) const {
    // Starting at 1 leaves 0 free to mean no match. Row 48 is still searched, so the placeholder
    // names "Undefined" and "UndefinedOption" give 48.
    for (int row = 1; row < kNumOptions; ++row) {
        if (std::strcmp(m_aOptions[row].m_sSection, section.CStr()) == 0 &&
            std::strcmp(m_aOptions[row].m_sOption, option.CStr()) == 0) {
            return row;
        }
    }
    return 0;
}

int CServerInfo::SetOption(int row, const CQelString& value) {
    if (row < 0 || row >= kNumOptions) {
        return 0;
    }
    const Option& entry = m_aOptions[row];
    if (entry.m_pValue != nullptr) {
        // Only the first character counts for a switch: "1" and "10" give 1, while "01", "true"
        // and an empty text give 0.
        if (entry.m_nKind == OPTION_SWITCH) {
            *entry.m_pValue = value.CStr()[0] == '1' ? 1 : 0;
        } else if (entry.m_nKind == OPTION_NUMBER) {
            *entry.m_pValue = QelParseInt(value.CStr());
        }
    }
    // Reached for placeholders too, so setting row 0, the answer to an unknown name, stores no
    // value but still marks the status and returns 1.
    m_nStatus |= STATUS_OPTION_SET;
    return 1;
}

void CServerInfo::SetDifficultyLevel(int level) {
    // For example, -3 is stored as 0 and 7 as 4, while 2, the start value, stays 2.
    m_nDifficultyLevel = level < 0 ? 0 : (level > 4 ? 4 : level);
}
