/*
 * Adds the client's forms of two field types to the CQVMessage codec: object ids as eight raw
 * bytes, and localised strings sent as text or as a talk-table reference.
 */
#include "CQVCMessage.h"

#include <cstring>

#include "CTlkTable.h"
#include "STR_RES.h"

CQVCMessage::CQVCMessage() = default;

CQVCMessage::~CQVCMessage() = default;

uint64_t CQVCMessage::ReadOBJECTIDClient() {
    uint64_t id = 0;
    // Copied bytewise because the body position need not be aligned; a null pointer leaves the id
    // 0.
    if (const uint8_t* at = ReadVOIDPtr(sizeof(id))) {
        std::memcpy(&id, at, sizeof(id));
    }
    return id;
}

void CQVCMessage::WriteOBJECTIDClient(uint64_t id) {
    WriteVOIDPtr(&id, sizeof(id));
}

CQelString CQVCMessage::ReadCQelLocStringClient(CResRef& soundName, float* soundLength) {
    soundName = CResRef();
    if (soundLength != nullptr) {
        *soundLength = 0.0f;
    }
    if (ReadBOOL() == 0) {
        return ReadCQelString();
    }
    uint8_t gender = ReadBYTE();
    uint32_t stringRef = ReadDWORD();
    STR_RES entry;
    // Overflow is tested before the fetch, so a reference read past the body is not looked up.
    if (MessageReadOverflow() || g_pTlkTable == nullptr || !g_pTlkTable->Fetch(stringRef, entry, gender)) {
        return CQelString();
    }
    soundName = entry.sSound;
    if (soundLength != nullptr) {
        *soundLength = entry.fSoundLength;
    }
    return entry.szText;
}

CQelString CQVCMessage::ReadCQelLocStringClient() {
    CResRef sound;
    return ReadCQelLocStringClient(sound, nullptr);
}
