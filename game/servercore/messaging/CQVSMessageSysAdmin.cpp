// The server's end of the administrator text channel: the client, as the
// administrator, has modules loaded, run and saved, asks for the server's
// status and lists, relays announcements and sets server options.
#include <cstdlib>
#include <cstring>
#include <string>

#include "CNetLayer.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "CQelArrayList.h"
#include "CQelBase.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"

namespace {

// Longest argument in bytes, counted after the blank that precedes it. Load, Save and Say all pass
// it to ParseGetString.
constexpr uint32_t kMaxArgument = 256;
constexpr uint64_t kSysAdminNoObject = 0x7F000000;
const uint32_t kAllAdmins = CNetLayer::PLAYERID_ALL_SERVERADMINS;
const uint16_t kSysAdminTypeModule = 2011;
const uint16_t kTypeModuleFile = 2062;

// Fetched anew on every call and null while no server exists, so callers test the result before
// using it.
CServerQelAppInternal* SysAdminServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Only a connection the net layer knows as an administrator may command.
int IsAdministrator(CServerQelAppInternal* server, uint32_t playerId) {
    // Without a net layer the lookup yields null, and then nobody counts as an administrator.
    CNetLayerPlayerInfo* info = server->m_pNetLayer != nullptr ? server->m_pNetLayer->GetPlayerInfo(playerId)
                                                               : nullptr;
    return info != nullptr && info->m_bSysAdmin;
}

// The leading decimal number of a save folder's name; -1 without digits.
long long LeadingNumber(const char* text) {
    // A blank or sign in front also gives -1, since the first character itself has to be a digit.
    if (text == nullptr || *text < '0' || *text > '9') {
        return -1;
    }
    long long value = 0;
    // The bound is tested before each digit is added, so value stays below 1000000000000 and
    // cannot overflow. A longer run of digits is cut there, still far above any 32-bit save number
    // it is compared with.
    for (; *text >= '0' && *text <= '9' && value < 100000000000LL; ++text) {
        value = value * 10 + (*text - '0');
    }
    return value;
}

// 1 when a folder of "SAVES:" is named with that number.
int SaveNumberTaken(uint32_t number) {
    CQelArrayList<CQelString> folders;
    // When the list cannot be had, the number counts as free.
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&folders, CQelString("SAVES:"), 0xFFFF, 1, 0)) {
        return 0;
    }
    for (int i = 0; i < folders.m_nCount; ++i) {
        // Numbers are compared, not text, so leading zeros do not matter: a folder "000007 - Camp"
        // takes number 7. A folder without leading digits gives -1, which no unsigned number
        // equals.
        if (LeadingNumber(folders[i].CStr()) == static_cast<long long>(number)) {
            return 1;
        }
    }
    return 0;
}

// "<number> <name>": 1 with both, the number at least 2, the name not empty.
int ParseSaveArgument(const CQelString& argument, uint32_t* number, CQelString* name) {
    const char* text = argument.CStr();
    const char* blank = std::strchr(text, ' ');
    if (blank == nullptr || blank == text || blank[1] == '\0') {
        return 0;
    }
    long long value = 0;
    for (const char* c = text; c < blank; ++c) {
        // The limit is checked before the multiplication. The largest value let through,
        // 268435455, can grow to 2684354559 at most, which still fits the 32-bit result.
        if (*c < '0' || *c > '9' || value > 0xFFFFFFF) {
            return 0;
        }
        value = value * 10 + (*c - '0');
    }
    if (value < 2) {
        return 0;
    }
    *number = static_cast<uint32_t>(value);
    *name = CQelString(blank + 1);
    return 1;
}

// Adds one line per file to text and raises count, without resetting either, so calls for several
// folders build up one list. A folder that cannot be listed adds nothing.
void AppendModuleFiles(CQelString& text, int& count, const char* alias, uint16_t type) {
    CQelArrayList<CQelString> files;
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&files, CQelString(alias), type, 0, 0)) {
        return;
    }
    for (int i = 0; i < files.m_nCount; ++i) {
        std::string name = files[i].CStr();
        // Drops the last four characters, the room of a dot and a three-letter extension. Names of
        // four characters or fewer stay whole.
        if (name.size() > 4) {
            name.resize(name.size() - 4);
        }
        // The line break comes first, so entries can be put straight behind a heading. A file
        // "intro.abc" in "MODULES:" becomes "intro:MODULES:intro".
        text = text + "\n" + name.c_str() + ":" + alias + name.c_str();
        ++count;
    }
}

}  // namespace

// Consumes word, and the dot if asked for, from the front of the text. Cursor and length move only
// on a match, so callers can try one word after another at the same place. It compares a prefix:
// "Load" also matches the start of "Loader", and what follows is for the caller to check.
int CQVSMessage::ParseToken(const char* word, uint8_t** cursor, uint32_t& length, int withDot) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(word));
    const uint32_t needed = n + (withDot ? 1u : 0u);
    // The length test must come first, as it keeps the comparison and the look at the dot inside
    // the frame.
    if (length < needed || std::memcmp(*cursor, word, n) != 0 || (withDot && (*cursor)[n] != '.'))
        return 0;
    *cursor += needed;
    length -= needed;
    return 1;
}

// Takes the rest of the frame as one argument, which has to start with a blank. With a maxLength
// the argument must hold 1 to maxLength bytes; with 0 it may be empty or of any length. On failure
// out is left alone.
int CQVSMessage::ParseGetString(const uint8_t* text, uint32_t length, CQelString& out, uint32_t maxLength) {
    if (length == 0 || text[0] != ' ')
        return 0;
    const uint32_t rest = length - 1;
    if (maxLength != 0 && (rest == 0 || rest > maxLength))
        return 0;
    out = CQelString(reinterpret_cast<const char*>(text + 1), static_cast<int>(rest));
    return 1;
}

int CQVSMessage::GetTokenPair(const uint8_t* text, uint32_t length, CQelString& group, CQelString& name,
                              CQelString& value) {
    group = "";
    name = "";
    value = "";
    if (text == nullptr) {
        return 0;
    }
    uint32_t dot = 0;
    while (dot < length && text[dot] != '.' && text[dot] != ' ') {
        ++dot;
    }
    // A blank ahead of any dot means there is no group. Text that starts with a blank always ends
    // here.
    if (dot < length && text[dot] == ' ') {
        return 0;
    }
    if (dot == length) {
        if (dot == 0) {
            return 0;
        }
        group = CQelString(reinterpret_cast<const char*>(text), static_cast<int>(dot));
        return 1;
    }
    group = CQelString(reinterpret_cast<const char*>(text), static_cast<int>(dot));
    uint32_t blank = dot + 1;
    while (blank < length && text[blank] != ' ' && text[blank] != '.') {
        ++blank;
    }
    // A second dot before the blank, as in "A.B.C d", is refused; the group is already set and has
    // to be emptied again.
    if (blank < length && text[blank] == '.') {
        group = "";
        return 0;
    }
    name = CQelString(reinterpret_cast<const char*>(text + dot + 1), static_cast<int>(blank - dot - 1));
    if (blank == length) {
        if (blank == dot + 1) {
            group = "";
            return 0;
        }
        return 2;
    }
    // The blank is the last character, as in "A.B ", so a value was announced but none follows.
    if (blank + 1 == length) {
        group = "";
        name = "";
        return 0;
    }
    value = CQelString(reinterpret_cast<const char*>(text + blank + 1), static_cast<int>(length - blank - 1));
    return 3;
}

// Replies start with a capital "S", while commands arrive with a small "s". The text is sent
// without a closing zero, as the frame's size gives its end.
int CQVSMessage::SendServerToServerAdminMessage(uint32_t playerId, const CQelString& text) {
    CServerQelAppInternal* server = SysAdminServer();
    CNetLayer* net = server != nullptr ? server->m_pNetLayer : nullptr;
    if (net == nullptr) {
        return 0;
    }
    std::string frame = "S";
    frame += text.CStr();
    return net->SendMessageToPlayer(playerId, reinterpret_cast<uint8_t*>(frame.data()),
                                    static_cast<uint32_t>(frame.size()), 0);
}

int CQVSMessage::SendServerToServerAdminServerStatus(uint32_t playerId) {
    CServerQelAppInternal* server = SysAdminServer();
    if (server == nullptr) {
        return 0;
    }
    CQelString text;
    // Idle carries no module name, the other two states do. A mode not listed here sends nothing
    // and returns 0.
    switch (server->m_nServerMode) {
        case CServerQelAppInternal::SERVER_MODE_NONE:
            text.Format("%s.%s", "ServerStatus", "Idle");
            break;
        case CServerQelAppInternal::SERVER_MODE_LOADED:
            text.Format("%s.%s %s", "ServerStatus", "ModuleLoaded", server->GetModuleName().CStr());
            break;
        case CServerQelAppInternal::SERVER_MODE_RUNNING:
            text.Format("%s.%s %s", "ServerStatus", "ModuleRunning", server->GetModuleName().CStr());
            break;
        default:
            return 0;
    }
    return SendServerToServerAdminMessage(playerId, text);
}

// The entries are gathered first because their total stands in the heading before them. One file
// in each folder gives "ServerStatus.ModuleList 2" followed by two lines.
int CQVSMessage::SendServerToServerAdminModuleList(uint32_t playerId) {
    CQelString entries;
    int count = 0;
    AppendModuleFiles(entries, count, "MODULES:", kSysAdminTypeModule);
    AppendModuleFiles(entries, count, "VQMFILES:", kTypeModuleFile);
    CQelString text;
    text.Format("ServerStatus.ModuleList %d", count);
    return SendServerToServerAdminMessage(playerId, text + entries);
}

int CQVSMessage::SendServerToServerAdminPlayerList(uint32_t playerId) {
    CServerQelAppInternal* server = SysAdminServer();
    if (server == nullptr) {
        return 0;
    }
    CQelString text;
    text.Format("%s.%s ", "ServerStatus", "PlayerList");
    return SendServerToServerAdminMessage(playerId, text + server->GetPlayerListString());
}

// Works through the frame with one cursor that each matched word moves forward. The sender's
// rights are checked before any command is looked at. A return of 1 means the command was
// recognised, not that it succeeded.
int CQVSMessage::HandleServerAdminToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size) {
    CServerQelAppInternal* server = SysAdminServer();
    if (frame == nullptr || size == 0 || frame[0] != 's' || server == nullptr || !IsAdministrator(server, playerId))
        return 0;
    uint8_t* cursor = frame + 1;
    uint32_t length = size - 1;

    if (ParseToken("Echo", &cursor, length, 0)) {
        // What follows the word and one more character goes back.
        const uint32_t start = size > 6 ? 6 : size;
        // For "sEcho hi" start is 6 and "hi" goes back. A bare "sEcho" has only 5 bytes, so start
        // is held at 5 and the reply is empty.
        CQelString echo(reinterpret_cast<const char*>(frame + start), static_cast<int>(size - start));
        SendServerToServerAdminMessage(playerId, echo);
    }

    if (ParseToken("ServerStatus", &cursor, length, 1)) {
        // The word only picks the reply; it is sent after the check below that nothing follows the
        // word.
        int (CQVSMessage::*reply)(uint32_t) = nullptr;
        if (ParseToken("GetStatus", &cursor, length, 0)) {
            reply = &CQVSMessage::SendServerToServerAdminServerStatus;
        } else if (ParseToken("GetModuleList", &cursor, length, 0)) {
            reply = &CQVSMessage::SendServerToServerAdminModuleList;
        } else if (ParseToken("GetPlayerList", &cursor, length, 0)) {
            reply = &CQVSMessage::SendServerToServerAdminPlayerList;
        }
        if (reply != nullptr) {
            if (length != 0) {
                return 0;
            }
            (this->*reply)(playerId);
            return 1;
        }
    }

    if (ParseToken("Module", &cursor, length, 1)) {
        if (ParseToken("Load", &cursor, length, 0)) {
            if (length == 0) {
                return 0;
            }
            CQelString name;
            // A bad argument skips the load but still returns 1; only a Load with nothing behind
            // it returns 0.
            if (ParseGetString(cursor, length, name, kMaxArgument)) {
                auto* player = static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(playerId, 1));
                CServerQelAppModuleLoad::LoadModule(*server, name, player);
            }
            return 1;
        }
        if (ParseToken("Run", &cursor, length, 0)) {
            if (length != 0) {
                return 0;
            }
            CServerQelAppModuleLoad::RunModule(*server);
            return 1;
        }
        if (ParseToken("Save", &cursor, length, 0)) {
            if (length == 0) {
                return 0;
            }
            CQelString argument;
            CQelString name;
            uint32_t number = 0;
            // The order matters: number is valid only once ParseSaveArgument has succeeded, and
            // only then is it looked up. A number already in use is not saved over.
            if (ParseGetString(cursor, length, argument, kMaxArgument) && ParseSaveArgument(argument, &number, &name) &&
                !SaveNumberTaken(number)) {
                CServerQelAppSave::SaveGame(*server, number, name, nullptr, 0);
            }
            return 1;
        }
    }

    int result = 0;
    if (ParseToken("Control", &cursor, length, 1)) {
        CQelString text;
        if (ParseToken("Boot", &cursor, length, 1) || ParseToken("SAPass", &cursor, length, 1)) {
            if (!ParseGetString(cursor, length, text, kMaxArgument)) {
                return 0;
            }
        } else if (ParseToken("Say", &cursor, length, 0)) {
            if (!ParseGetString(cursor, length, text, kMaxArgument)) {
                return 0;
            }
            // Administrators first, then players: a connection that is
            // both hears it twice.
            for (CQelLinkedListNode* pos = server->m_lSysAdminList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
                SendServerToPlayerChatMessage(CHAT_SERVER_TELL, kSysAdminNoObject, text,
                                              server->m_lSysAdminList.GetAtPos(pos)->m_nPlayerID,
                                              CQelString(""));
            }
            for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
                SendServerToPlayerChatMessage(CHAT_SERVER_TELL, kSysAdminNoObject, text,
                                              server->m_lPlayerList.GetAtPos(pos)->m_nPlayerID,
                                              CQelString(""));
            }
            // No return is needed here: the cursor still stands on the blank before the text, so
            // GetTokenPair gives 0, the option loop does not run and this 1 is returned.
            result = 1;
        }
    }

    // Option lines: each line's value runs to the end of the frame; only its
    // part before the line break sets the option.
    CServerInfo* info = server->m_pServerInfo;
    CQelString group;
    CQelString name;
    CQelString value;
    // Takes one option per pass. With "A.B 1\nC.D 0" the first pass sets A.B to "1" and the second
    // sets C.D to "0". A closing line break leaves length 0, which ends the loop.
    while (info != nullptr && GetTokenPair(cursor, length, group, name, value) == 3) {
        const int row = info->FindOptionIndex(group, name);
        // Row 0 stands for an unknown option. It ends the whole run, while options set before it
        // stay set and keep the result at 1.
        if (row == 0) {
            break;
        }
        const char* text = value.CStr();
        const char* lineBreak = std::strchr(text, '\n');
        CQelString line = lineBreak != nullptr ? CQelString(text, static_cast<int>(lineBreak - text)) : value;
        info->SetOption(row, line);
        SendServerToServerAdminMessage(kAllAdmins, group + "." + name + " " + value);
        result = 1;
        const uint8_t* next = static_cast<const uint8_t*>(std::memchr(cursor, '\n', length));
        if (next == nullptr) {
            break;
        }
        // Counts the line break too, so cursor and length keep describing the same rest: 6 bytes
        // for "A.B 1" and its break.
        length -= static_cast<uint32_t>(next + 1 - cursor);
        cursor = const_cast<uint8_t*>(next + 1);
    }
    return result;
}
