/*
 * Applies the server's administrator texts to the server information record and sends the client's
 * own texts the other way. An incoming frame is split once by GetTokenPair and offered to
 * HandleStatusReply; only when that answers -1 is the same text read again by HandleOptionLines.
 * Both readings rest on SplitText, which works with offsets and lengths because a frame has no
 * terminator. The two private handlers use m_pServerInfo untested, since the frame handler has
 * already refused a null one.
 */
#include "CClientMsgSysAdmin.h"

#include <cstring>
#include <vector>

#include "CNetLayer.h"
#include "CServerInfo.h"

namespace {

constexpr uint8_t kDirectionServerToAdmin = 'S';
constexpr uint8_t kDirectionAdminToServer = 's';

CQelString Text(const uint8_t* bytes, uint32_t length) {
    return length == 0 ? CQelString()
                       : CQelString(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
}

// The first of the two bytes at or after from; length when neither.
uint32_t FindEither(const uint8_t* text, uint32_t from, uint32_t length, uint8_t a, uint8_t b) {
    while (from < length && text[from] != a && text[from] != b) {
        ++from;
    }
    return from;
}

// The count of parts of text, with the offsets of the '.' after the group
// and of the blank after the command (each length when absent).
int SplitText(const uint8_t* text, uint32_t length, uint32_t& dot, uint32_t& stop) {
    // Both start as absent; the early returns before the second search leave stop there, and
    // GetTokenPair's tests against length rely on it.
    dot = stop = length;
    if (text == nullptr || length == 0) {
        return 0;
    }
    dot = FindEither(text, 0, length, '.', ' ');
    if (dot < length && text[dot] == ' ') {
        return 0;
    }
    if (dot == length) {
        return dot > 0 ? 1 : 0;
    }
    stop = FindEither(text, dot + 1, length, ' ', '.');
    if (stop < length && text[stop] == '.') {
        return 0;
    }
    if (stop == length) {
        return stop - dot - 1 > 0 ? 2 : 0;
    }
    // In "ServerStatus.ModuleLoaded mod1" dot is 12, stop 25 and length 30, so there are 3 parts;
    // the arguments start at 26 and may hold further blanks and dots.
    return stop + 1 == length ? 0 : 3;
}

}  // namespace

CClientMsgSysAdmin::CClientMsgSysAdmin() = default;

CClientMsgSysAdmin::~CClientMsgSysAdmin() = default;

int CClientMsgSysAdmin::GetTokenPair(const uint8_t* text, uint32_t length, CQelString& group,
                                     CQelString& command, CQelString& arguments) {
    uint32_t dot = 0, stop = 0;
    const int count = SplitText(text, length, dot, stop);
    // A count of 0 can still leave a group: "Module.A.B" gives "Module" with an empty command,
    // while a text whose first separator is a blank gives three empty strings.
    group = count >= 1 || (dot < length && text[dot] == '.') ? Text(text, dot) : CQelString();
    // A blank that ends the text keeps the command read before it.
    const bool endsInBlank = count == 0 && stop + 1 == length && text[stop] == ' ';
    command = count >= 2 || endsInBlank ? Text(text + dot + 1, stop - dot - 1) : CQelString();
    arguments = count == 3 ? Text(text + stop + 1, length - stop - 1) : CQelString();
    return count;
}

int CClientMsgSysAdmin::SendSysAdminToServerMessage(const CQelString& text) {
    if (m_pNetLayer == nullptr) {
        return 0;
    }
    const size_t length = std::strlen(text.CStr());
    // One extra byte for the direction, none for a terminator; an empty text still sends the
    // single byte 's'.
    std::vector<uint8_t> frame(length + 1);
    frame[0] = kDirectionAdminToServer;
    std::memcpy(frame.data() + 1, text.CStr(), length);
    return m_pNetLayer->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, frame.data(),
                                            static_cast<uint32_t>(frame.size()), 0);
}

int CClientMsgSysAdmin::HandleStatusReply(const CQelString& group, const CQelString& command,
                                          const CQelString& arguments, int count) {
    if (count < 2) {
        return -1;
    }
    CServerInfo& info = *m_pServerInfo;
    if (group == CQelString("ServerStatus")) {
        if (command == CQelString("Idle")) {
            info.m_nServerState = 0;
            info.m_nStatus |= CServerInfo::STATUS_SERVER_REPLY;
        } else if (command == CQelString("ModuleLoaded") || command == CQelString("ModuleRunning")) {
            info.m_nServerState = command == CQelString("ModuleLoaded") ? 1 : 2;
            info.m_nStatus |= CServerInfo::STATUS_SERVER_REPLY;
            info.SetModuleName(arguments);
        } else if (command == CQelString("ModuleList")) {
            // A reply without arguments has count 2 and is accepted too: it empties the stored
            // list and still sets the status bit.
            info.m_sModuleList = arguments;
            info.m_nStatus |= CServerInfo::STATUS_MODULE_LIST;
        } else if (command == CQelString("GetBannedList")) {
        } else if (command == CQelString("CharactervaultList")) {
            info.m_sVaultList = arguments;
            info.m_nStatus |= CServerInfo::STATUS_VAULT_LIST;
        } else if (command == CQelString("PlayerList")) {
            info.m_sPlayerList = arguments;
            info.m_nStatus |= CServerInfo::STATUS_PLAYER_LIST;
        } else {
            return -1;
        }
        return 1;
    }
    if (group == CQelString("Module") && command == CQelString("SavegameList")) {
        info.m_sSaveGameList = arguments;
        info.m_nStatus |= CServerInfo::STATUS_SAVE_GAME_LIST;
        return 1;
    }
    return -1;
}

// Applies lines in order until one does not split into three parts or names no known option; the
// lines applied before it stay, and the result is then still 1.
int CClientMsgSysAdmin::HandleOptionLines(const uint8_t* text, uint32_t length) {
    int result = 0;
    for (;;) {
        uint32_t dot = 0, stop = 0;
        if (SplitText(text, length, dot, stop) != 3) {
            return result;
        }
        const int row = m_pServerInfo->FindOptionIndex(Text(text, dot), Text(text + dot + 1, stop - dot - 1));
        if (row == 0) {
            return result;
        }
        // The arguments run on to the end of the text; the value is the
        // line up to the first newline.
        const uint8_t* value = text + stop + 1;
        const uint8_t* end = text + length;
        const auto* newline =
            static_cast<const uint8_t*>(std::memchr(value, '\n', static_cast<size_t>(end - value)));
        m_pServerInfo->SetOption(
            row, Text(value, static_cast<uint32_t>((newline != nullptr ? newline : end) - value)));
        result = 1;
        if (newline == nullptr) {
            return result;
        }
        // With "A.B 1", a newline and "C.D 2", 11 bytes in all, the newline is at 5 and the next
        // round gets the last 5 bytes. A newline at the very end leaves length 0, which ends the
        // loop at the split.
        length = static_cast<uint32_t>(end - (newline + 1));
        text = newline + 1;
    }
}

int CClientMsgSysAdmin::HandleServerToSysAdminMessage(uint32_t, uint8_t* frame, uint32_t size) {
    // The size is tested before frame[0] is read. A frame of 'S' alone passes, but its empty text
    // matches nothing and gives 0.
    if (frame == nullptr || size == 0 || frame[0] != kDirectionServerToAdmin || m_pServerInfo == nullptr) {
        return 0;
    }
    CQelString group, command, arguments;
    const int count = GetTokenPair(frame + 1, size - 1, group, command, arguments);
    const int status = HandleStatusReply(group, command, arguments, count);
    if (status >= 0) {
        return status;
    }
    return HandleOptionLines(frame + 1, size - 1);
}
