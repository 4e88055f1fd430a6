#include "CQVSMessage.h"

#include <cstring>

#include "CNetLayer.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"

namespace {

CServerQelAppInternal* Server() {
    return CServerQelAppInternal::s_pInternal;
}

// The string's own text, in the writer's order: the player's language,
// language 0, the module language, then whatever text it holds first.
bool SelectOwnText(const CQelLocString& text, int language, int moduleLanguage, uint8_t gender, CQelString* out) {
    if (text.GetStringLoc(language, out, gender)) {
        return true;
    }
    if (language != 0 && text.GetStringLoc(0, out, gender)) {
        return true;
    }
    if (moduleLanguage != 0 && moduleLanguage != language && text.GetStringLoc(moduleLanguage, out, gender)) {
        return true;
    }
    return text.GetStringCount() > 0 && text.GetString(0u, nullptr, out, nullptr);
}

}  // namespace

CQVSMessage::CQVSMessage() : m_nWritePlayerId(0xFFFFFFFFu), m_pReadBuffer(nullptr), m_nReadSize(0), m_nReadPosition(0) {}

CQVSMessage::~CQVSMessage() = default;

int CQVSMessage::SendServerToPlayerMessage(uint32_t playerId, uint8_t major, uint8_t minor, uint8_t* frame,
                                           uint32_t length) {
    CServerQelAppInternal* server = Server();
    CNetLayer* net = server != nullptr ? server->m_pNetLayer : nullptr;
    if (net == nullptr) {
        return 0;
    }
    if (length == 0) {
        uint8_t header[kHeaderSize] = {'P', major, minor};
        return net->SendMessageToPlayer(playerId, header, kHeaderSize, 0);
    }
    // The header is stamped into the frame itself: a buffer too short for it
    // is not written to.
    if (frame == nullptr || length < kHeaderSize) {
        return 0;
    }
    frame[0] = 'P';
    frame[1] = major;
    frame[2] = minor;
    return net->SendMessageToPlayer(playerId, frame, length, 0);
}

void CQVSMessage::WriteOBJECTIDServer(uint64_t id) {
    const uint64_t wire = id == kInvalidObjectId ? id : (id | kServerIdBit);
    WriteDWORD(static_cast<uint32_t>(wire));
    WriteDWORD(static_cast<uint32_t>(wire >> 32));
}

uint64_t CQVSMessage::ReadOBJECTIDServer() {
    if (m_nReadPosition > m_nReadSize || m_nReadSize - m_nReadPosition < 8) {
        m_nReadPosition = m_nReadSize + 1;
        return 0;
    }
    uint64_t value = 0;
    for (int b = 0; b < 8; ++b) {
        value |= static_cast<uint64_t>(m_pReadBuffer[m_nReadPosition + b]) << (8 * b);
    }
    m_nReadPosition += 8;
    return value & 0x7FFFFFFFu;
}

void CQVSMessage::WriteCQelLocStringServer(CQelLocString& text, uint8_t gender) {
    CServerQelAppInternal* server = Server();
    if (server == nullptr) {
        return;
    }
    const int language = server->GetPlayerLanguage(m_nWritePlayerId);
    CQelString own;
    if (SelectOwnText(text, language, server->GetModuleLanguage(), gender, &own)) {
        WriteBOOL(0);
        WriteCQelString(own);
    } else if (text.m_dwStrRef == kNoStringRef) {
        WriteBOOL(0);
        WriteCQelString(CQelString());
    } else {
        WriteBOOL(1);
        WriteBYTE(gender);
        WriteDWORD(text.m_dwStrRef);
    }
}

int CQVSMessage::GetLocStringServer(uint32_t playerId, CQelLocString& first, CQelLocString& second, CQelString& out,
                                    uint8_t gender) {
    out = "";
    CServerQelAppInternal* server = Server();
    if (server == nullptr) {
        return 0;
    }
    const int language = server->GetPlayerLanguage(playerId);
    CQelString a;
    CQelString b;
    first.GetString(language, &a, gender);
    second.GetString(language, &b, gender);
    if (a.CStr()[0] != '\0' && b.CStr()[0] != '\0') {
        out = a + CQelString(" ") + b;
    } else {
        out = a + b;
    }
    return 1;
}

int CQVSMessage::GetLocStringServerTime(uint32_t playerId, CQelLocString& text, CQelString& out, float& seconds,
                                        uint8_t gender) {
    out = "";
    seconds = 0.0f;
    CServerQelAppInternal* server = Server();
    if (server == nullptr) {
        return 0;
    }
    const int language = server->GetPlayerLanguage(playerId);
    if (SelectOwnText(text, language, server->GetModuleLanguage(), gender, &out)) {
        return 1;
    }
    if (text.m_dwStrRef != kNoStringRef && g_pTlkTable != nullptr) {
        STR_RES entry;
        if (g_pTlkTable->Fetch(text.m_dwStrRef, entry, 0)) {
            out = entry.szText;
            seconds += entry.fSoundLength;
        }
    }
    return 1;
}

void CQVSMessage::CreateWriteMessage(uint32_t sizeHint, uint32_t playerId, int) {
    m_aWriteBuffer.clear();
    m_aWriteBuffer.reserve(static_cast<size_t>(sizeHint) + kHeaderSize);
    m_aWriteBuffer.resize(kHeaderSize, 0);
    m_nWritePlayerId = playerId;
}

int CQVSMessage::GetWriteMessage(uint8_t** data, uint32_t* length) {
    const bool written = !m_aWriteBuffer.empty();
    if (data != nullptr) {
        *data = written ? m_aWriteBuffer.data() : nullptr;
    }
    if (length != nullptr) {
        *length = static_cast<uint32_t>(m_aWriteBuffer.size());
    }
    return written ? 1 : 0;
}

void CQVSMessage::WriteBYTE(uint8_t value) {
    m_aWriteBuffer.push_back(value);
}

void CQVSMessage::WriteDWORD(uint32_t value) {
    for (int b = 0; b < 4; ++b) {
        m_aWriteBuffer.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
}

void CQVSMessage::WriteBOOL(int value) {
    WriteDWORD(static_cast<uint32_t>(value));
}

void CQVSMessage::WriteCQelString(const CQelString& text) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(text.CStr()));
    WriteDWORD(length);
    WriteVOIDPtr(text.CStr(), length);
}

void CQVSMessage::SetReadMessage(const uint8_t* data, uint32_t length, uint32_t, int) {
    m_pReadBuffer = data;
    m_nReadSize = data != nullptr ? length : 0;
    m_nReadPosition = 0;
}

void CQVSMessage::WriteVOIDPtr(const void* data, uint32_t size) {
    if (data == nullptr || size == 0) {
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_aWriteBuffer.insert(m_aWriteBuffer.end(), bytes, bytes + size);
}

int CQVSMessage::HandlePlayerToServerMessage(uint32_t, uint8_t*, uint32_t) {
    return 0;
}

int CQVSMessage::HandleServerAdminToServerMessage(uint32_t, uint8_t*, uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerShutDownServer(uint32_t, uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerModule_SetPauseState(uint8_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLoadBar_EndStallEvent(int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerServerStatus(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToServerAdminServerStatus(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerCharList(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerGameObjUpdate(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerGameObjUpdate_ObjControl(CQVSPlayer*, uint64_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLogin_NeedCharacter(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToServerAdminPlayerList(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerPlayerList_Delete(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLogin_Confirm(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerModule_Info(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLogin_CharacterQuery(CQVSPlayer*, uint8_t, const int32_t*, const uint8_t*,
                                                        uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerExportReply(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerPlayModuleCharacterListResponse(uint32_t, uint64_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientMusicPlay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientMusicSetDelay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientMusicChangeTrack(uint32_t, int, int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientBattleMusicPlay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientBattleMusicChange(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientSoundLoopPlay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientSoundLoopChange(uint32_t, int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientSoundVolumeChange(uint32_t, int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerArea_Weather(CQVSPlayer*, uint8_t, int, uint8_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerArea_VisualEffect(CQVSPlayer*, int, const Vector&) {
    return 0;
}

int CQVSMessage::SendServerToPlayerArea_ClientArea(CQVSPlayer*, CQVSArea*, float, float, float, const Vector&,
                                                   int) {
    return 0;
}
