/*
 * Writes and reads object ids and localized strings in the server's message format, stamps and
 * sends frames to players, and passes the pause state to the client. Text is chosen by the
 * player's language, falling back through other languages and then to a string reference. The
 * running server object supplies languages, network layer and pause exclusions, so each method
 * that needs it checks for null first.
 */
#include "CQVSMessage.h"

#include <cstring>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"

namespace {

constexpr uint64_t kNoObjectId = 0x7F000000;

CServerQelAppInternal* MessageServer() {
    return CServerQelAppInternal::s_pInternal;
}

}  // namespace

// Tries the player's language, then language 0, then the module's language, and finally entry 0 of
// whatever strings exist; with language 2 and module language 3 the order is 2, 0, 3. False means
// the text has no string of its own that could be read, and callers then turn to its string
// reference.
bool CQVSMessage::SelectOwnText(const CQelLocString& text, int language, int moduleLanguage, uint8_t gender,
                                CQelString* out) {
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

CQVSMessage::CQVSMessage() = default;

CQVSMessage::~CQVSMessage() = default;

void CQVSMessage::WriteOBJECTIDServer(uint64_t id) {
    // The invalid id goes out unchanged, since adding the list bits could turn it into a value
    // that no longer compares equal to it.
    uint64_t wire = id == CGameObjectArray::INVALIDOBJID ? id : id | CGameObjectArray::LISTTYPE_MASK;
    WriteVOIDPtr(&wire, sizeof(wire));
}

uint64_t CQVSMessage::ReadOBJECTIDServer() {
    uint64_t id = 0;
    if (const uint8_t* at = ReadVOIDPtr(sizeof(id))) {
        std::memcpy(&id, at, sizeof(id));
    }
    // Strips bit 31 and everything above it, so 0x80000005 reads as 5. A failed read gives 0,
    // which is not the invalid id.
    return id & 0x7FFFFFFF;
}

int CQVSMessage::SendServerToPlayerMessage(uint32_t playerId, uint8_t major, uint8_t minor, uint8_t* frame,
                                           uint32_t length) {
    CServerQelAppInternal* server = MessageServer();
    CNetLayer* net = server != nullptr ? server->m_pNetLayer : nullptr;
    if (net == nullptr) {
        return 0;
    }
    // Length 0 means a message without a body: the frame pointer is ignored and a header is built
    // on the stack.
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

void CQVSMessage::WriteCQelLocStringServer(CQelLocString& text, uint8_t gender) {
    CServerQelAppInternal* server = MessageServer();
    if (server == nullptr) {
        return;
    }
    const int language = server->GetPlayerLanguage(m_nPlayerId);
    CQelString own;
    if (SelectOwnText(text, language, server->GetModuleLanguage(), gender, &own)) {
        // The leading flag tells the reader what follows: 0 for the text itself, 1 for a gender
        // byte and a string reference to look up. With neither text nor reference an empty string
        // is sent, so the layout still holds.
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
    CServerQelAppInternal* server = MessageServer();
    if (server == nullptr) {
        return 0;
    }
    const int language = server->GetPlayerLanguage(playerId);
    CQelString a;
    CQelString b;
    first.GetString(language, &a, gender);
    second.GetString(language, &b, gender);
    // The space is added only between two non-empty parts, so a lone first or last name gets no
    // stray blank.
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
    CServerQelAppInternal* server = MessageServer();
    if (server == nullptr) {
        return 0;
    }
    const int language = server->GetPlayerLanguage(playerId);
    if (SelectOwnText(text, language, server->GetModuleLanguage(), gender, &out)) {
        // The text's own strings carry no sound length, so seconds stays 0 here; only a talk table
        // entry sets it.
        return 1;
    }
    if (text.m_dwStrRef != kNoStringRef && g_pTlkTable != nullptr) {
        STR_RES entry;
        if (g_pTlkTable->Fetch(text.m_dwStrRef, entry, 0)) {
            out = entry.szText;
            seconds += entry.fSoundLength;
        }
    }
    // Success even when nothing was found: the caller then has an empty string and 0 seconds.
    return 1;
}


int CQVSMessage::SendServerToPlayerModule_SetPauseState(uint8_t bits, int on) {
    // The client is in this process: it is told directly, with the client
    // ids of the objects the active pause leaves moving.
    CServerQelAppInternal* server = MessageServer();
    CQelLinkedList<uint64_t>* listed = server != nullptr ? server->GetActiveExclusionList() : nullptr;
    CQelLinkedList<uint64_t>* list = nullptr;
    // An empty exclusion list is passed on as null, not as a list without entries.
    if (listed != nullptr && listed->GetHeadPos() != nullptr) {
        list = new CQelLinkedList<uint64_t>();
        for (CQelLinkedListNode* pos = listed->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            if (uint64_t* id = listed->GetAtPos(pos))
                list->AddTail(new uint64_t(*id == kNoObjectId ? *id : (*id | 0x80000000u)));
        }
    }
    if (g_cServerQelAppServices.SetClientPauseState != nullptr) {
        g_cServerQelAppServices.SetClientPauseState(bits, on, list);
        return 1;
    }
    // Without a callback nobody takes the copy, so its entries are deleted one by one before the
    // list itself.
    if (list != nullptr) {
        while (list->GetHeadPos() != nullptr)
            delete list->RemoveHead();
        delete list;
    }
    return 1;
}

