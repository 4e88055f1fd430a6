// The server's end of the administrator text channel: the client, as the
// administrator, has modules loaded and run.
#include <cstring>

#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"

namespace {

constexpr uint32_t kMaxModuleName = 256;

}  // namespace

int CQVSMessage::ParseToken(const char* word, uint8_t** cursor, uint32_t& length, int withDot) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(word));
    const uint32_t needed = n + (withDot ? 1u : 0u);
    if (length < needed || std::memcmp(*cursor, word, n) != 0 || (withDot && (*cursor)[n] != '.'))
        return 0;
    *cursor += needed;
    length -= needed;
    return 1;
}

int CQVSMessage::ParseGetString(const uint8_t* text, uint32_t length, CQelString& out, uint32_t maxLength) {
    if (length == 0 || text[0] != ' ')
        return 0;
    const uint32_t rest = length - 1;
    if (maxLength != 0 && (rest == 0 || rest > maxLength))
        return 0;
    out = CQelString(reinterpret_cast<const char*>(text + 1), static_cast<int>(rest));
    return 1;
}

int CQVSMessage::HandleServerAdminToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (frame == nullptr || size == 0 || frame[0] != 's' || server == nullptr)
        return 0;
    uint8_t* cursor = frame + 1;
    uint32_t length = size - 1;
    if (!ParseToken("Module", &cursor, length, 1))
        return 0;
    if (ParseToken("Load", &cursor, length, 0)) {
        if (length == 0)
            return 0;
        CQelString name;
        if (ParseGetString(cursor, length, name, kMaxModuleName)) {
            auto* player = static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(playerId, 1));
            CServerQelAppModuleLoad::LoadModule(*server, name, player);
        }
        return 1;
    }
    if (ParseToken("Run", &cursor, length, 0)) {
        if (length != 0)
            return 0;
        CServerQelAppModuleLoad::RunModule(*server);
        return 1;
    }
    return 0;
}
