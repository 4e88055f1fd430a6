// Combat and feedback messages (major 18): each message type lays its
// payload out in its own order; the minor of the frame is the type.
#include "CGameObjectArray.h"
#include "CQVCCMessageData.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CServerQelAppInternal.h"

namespace {

// Turns a filled CQVCCMessageData into one combat message and sends it to one player.
// SendServerToPlayerCCMessage filters the type, opens the write message, lets WriteCCMessageBody
// choose the layout by type, and passes on to SendWrittenMessage, which fetches the finished frame
// and sends it. The data object holds numbered integers, floats, strings and object ids whose
// meaning depends on the type. The helpers all append to the same open message, so the order of
// their calls is the order on the wire, and changing an order or a width changes what the receiver
// must read.
const uint8_t kMajorCCMessage = 18;
const uint64_t kCombatNoObject = CGameObjectArray::INVALIDOBJID;
// The entries take integers 0 to 14 of the message data.
const int kCombatDamageEntries = 15;
// The feedback number travels in integer 9, clear of integers 0 to 3, which WriteFeedbackBody
// sends as arguments.
const int kFeedbackNumber = 9;

}  // namespace

// Nonzero adds a debug string to messages of type 3. The state is sent as a BOOL ahead of the
// string, so a receiver can tell whether one follows.
int g_bEnableCombatDebugging = 0;

namespace {

bool OneOf(int value, std::initializer_list<int> set) {
    for (int member : set) {
        if (member == value) {
            return true;
        }
    }
    return false;
}

// Null covers three cases alike: no server yet, the invalid id, and an id that finds no item.
// Callers therefore need no checks of their own before asking.
CQVSItem* ExistingItem(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && id != kCombatNoObject ? server->GetItemByGameObjectID(id) : nullptr;
}

}  // namespace

// Both ends are included: first 0 and last 6 write seven INTs.
void CQVSMessage::WriteIntegerRun(const CQVCCMessageData& data, int first, int last) {
    for (int i = first; i <= last; ++i) {
        WriteINT(data.GetInteger(i));
    }
}

// Each entry starts with a BOOL, so entries without an amount cost no WORD and the receiver still
// counts fifteen.
void CQVSMessage::WriteDamageEntries(const CQVCCMessageData& data) {
    for (int k = 0; k < kCombatDamageEntries; ++k) {
        const int32_t amount = data.GetInteger(k);
        // A negative amount marks an unused entry, while zero is a real amount: -1 writes BOOL 0
        // alone, 0 writes BOOL 1 and WORD 0.
        if (amount < 0) {
            WriteBOOL(0);
        } else {
            WriteBOOL(1);
            WriteWORD(static_cast<uint16_t>(amount));
        }
    }
}

// BOOL 1 and the item's name when the id names an existing item; nothing
// otherwise (the caller decides whether a BOOL 0 stands in its place).
int CQVSMessage::WriteItemNameIfExists(uint64_t itemId) {
    CQVSItem* item = ExistingItem(itemId);
    if (item == nullptr) {
        return 0;
    }
    WriteBOOL(1);
    WriteCQelLocStringServer(item->m_lsLocalizedName, 0);
    return 1;
}

// The number selects which arguments follow, and several of the tests below can match one number,
// so their sequence fixes the layout. Number 71, for example, writes the WORD, object 0 if valid,
// integer 0, then integer 1. Number 62 skips integer 0 and writes integers 1 and 2.
void CQVSMessage::WriteFeedbackBody(const CQVCCMessageData& data) {
    const int number = data.GetInteger(kFeedbackNumber);
    const uint64_t object = data.GetObjectID(0);
    WriteWORD(static_cast<uint16_t>(number));
    // An invalid object is left out without a marker. Numbers 50 and 51 use object 0 as an item
    // whose name is sent further down, and 160 to 165 send object 1 instead, so none of these
    // write object 0 here.
    if (object != kCombatNoObject && !OneOf(number, {50, 51, 160, 161, 162, 163, 164, 165})) {
        WriteOBJECTIDServer(object);
    }
    if (OneOf(number, {1, 5, 71, 108, 148, 149, 151, 182, 183, 222, 228, 233, 234})) {
        WriteINT(data.GetInteger(0));
    }
    if (OneOf(number, {62, 63, 64, 66, 67, 68, 69, 70, 71, 108, 142})) {
        WriteINT(data.GetInteger(1));
    }
    if (OneOf(number, {62, 66, 67, 70, 142})) {
        WriteINT(data.GetInteger(2));
    }
    // The float comes after integers 1 and 2, which the two tests above already wrote for 142.
    if (number == 142) {
        WriteFLOAT(data.GetFloat(0));
    }
    // No BOOL 0 is written when the item is gone; the message then ends after the number.
    if (number == 50 || number == 51) {
        WriteItemNameIfExists(object);
    }
    if (number == 4 || number == 47) {
        WriteItemNameIfExists(data.GetObjectID(1));
    }
    // For 93 and 94 the argument goes out only together with the object id written above, so
    // without a valid object the body is just the number.
    if (number == 93 && object != kCombatNoObject) {
        WriteINT(data.GetInteger(0));
    }
    if (number == 94 && object != kCombatNoObject) {
        WriteCQelString(data.GetString(0));
    }
    if (number == 160) {
        WriteOBJECTIDServer(data.GetObjectID(1));
        WriteCQelString(data.GetString(0));
        WriteCQelString(data.GetString(1));
        WriteINT(data.GetInteger(0));
    }
    // These five share one prefix of object 1, string 1 and integers 0 and 1; 163 appends a
    // further string and two integers after it.
    if (number >= 161 && number <= 165) {
        WriteOBJECTIDServer(data.GetObjectID(1));
        WriteCQelString(data.GetString(1));
        WriteINT(data.GetInteger(0));
        WriteINT(data.GetInteger(1));
        if (number == 163) {
            WriteCQelString(data.GetString(2));
            WriteINT(data.GetInteger(2));
            WriteINT(data.GetInteger(3));
        }
    }
    if (number == 204) {
        WriteCQelString(data.GetString(0));
    }
    if (number == 143) {
        WriteINT(data.GetInteger(0));
    }
}

// Writes the body of one message type; 0 for a number that is no type.
int CQVSMessage::WriteCCMessageBody(uint8_t type, const CQVCCMessageData& d) {
    // The indexes follow the data's numbering, not the order of writing, so gaps and swaps such as
    // objects 0, 2, 1 in type 8 are part of the layout.
    switch (type) {
        case 1:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteDWORD(static_cast<uint32_t>(d.GetInteger(0)));
            break;
        case 2:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteDamageEntries(d);
            break;
        case 3:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteDamageEntries(d);
            // The BOOL is written in both states, because the receiver needs it to know whether
            // the string follows.
            WriteBOOL(g_bEnableCombatDebugging ? 1 : 0);
            if (g_bEnableCombatDebugging) {
                WriteCQelString(d.GetString(0));
            }
            break;
        case 4:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteINT(d.GetInteger(0));
            break;
        case 5:
        // These types have no payload; the sender handles them before any body is written.
        case 6:
            break;
        case 7:
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(0)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(1)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(2)));
            WriteCHAR(static_cast<int8_t>(d.GetInteger(3)));
            WriteCHAR(static_cast<int8_t>(d.GetInteger(4)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(5)));
            WriteOBJECTIDServer(static_cast<uint32_t>(d.GetInteger(6)));
            break;
        case 8:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(2));
            WriteINT(d.GetInteger(0));
            // Here the name is optional in the middle of the body, so a BOOL 0 must hold its place
            // or the five integers after it would be read as a name.
            if (!WriteItemNameIfExists(d.GetObjectID(1))) {
                WriteBOOL(0);
            }
            WriteIntegerRun(d, 1, 5);
            break;
        case 9:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteDWORD(static_cast<uint32_t>(d.GetInteger(0)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(1)));
            WriteCHAR(static_cast<int8_t>(d.GetInteger(2)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(3)));
            WriteBOOL(static_cast<uint32_t>(d.GetInteger(4)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(5)));
            WriteDWORD(static_cast<uint32_t>(d.GetInteger(6)));
            break;
        case 10:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(0)));
            break;
        case 11:
            WriteFeedbackBody(d);
            break;
        case 12:
            WriteCQelString(d.GetString(0));
            WriteIntegerRun(d, 0, 2);
            break;
        case 13:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteCHAR(static_cast<int8_t>(d.GetInteger(0)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(1)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(2)));
            WriteBOOL(static_cast<uint32_t>(d.GetInteger(3)));
            // The value is sent only from 1 upwards: 3 gives BOOL 1 and BYTE 3, while 0 or a
            // negative value gives BOOL 0 alone.
            if (d.GetInteger(4) >= 1) {
                WriteBOOL(1);
                WriteBYTE(static_cast<uint8_t>(d.GetInteger(4)));
            } else {
                WriteBOOL(0);
            }
            break;
        case 14:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(0)));
            WriteCHAR(static_cast<int8_t>(d.GetInteger(1)));
            break;
        case 15: {
            WriteOBJECTIDServer(d.GetObjectID(0));
            // The count is narrowed before both uses, so the BYTE sent and the number of WORDs
            // written agree. A count of 3 sends BYTE 3 and then integers 1, 2 and 3.
            const uint8_t count = static_cast<uint8_t>(d.GetInteger(0));
            WriteBYTE(count);
            for (int i = 1; i <= count; ++i) {
                WriteWORD(static_cast<uint16_t>(d.GetInteger(i)));
            }
            break;
        }
        case 16:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteBOOL(static_cast<uint32_t>(d.GetInteger(0)));
            for (int i = 1; i <= 10; ++i) {
                WriteSHORT(static_cast<int16_t>(d.GetInteger(i)));
            }
            break;
        case 17:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(0)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(1)));
            WriteBYTE(static_cast<uint8_t>(d.GetInteger(2)));
            break;
        case 18:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            WriteINT(d.GetInteger(0));
            WriteWORD(static_cast<uint16_t>(d.GetInteger(1)));
            WriteIntegerRun(d, 2, 8);
            for (int i = 9; i <= 11; ++i) {
                WriteBOOL(static_cast<uint32_t>(d.GetInteger(i)));
            }
            break;
        case 19:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteOBJECTIDServer(d.GetObjectID(1));
            for (int i = 0; i <= 2; ++i) {
                WriteSHORT(static_cast<int16_t>(d.GetInteger(i)));
            }
            break;
        case 20:
        case 23:
            WriteIntegerRun(d, 0, 30);
            break;
        case 21:
            WriteIntegerRun(d, 0, 6);
            break;
        case 22:
            WriteIntegerRun(d, 0, 8);
            break;
        case 25:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteIntegerRun(d, 0, 8);
            break;
        case 26:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteIntegerRun(d, 0, 16);
            break;
        case 27:
            WriteOBJECTIDServer(d.GetObjectID(0));
            WriteINT(d.GetInteger(0));
            break;
        // Type 24 has no layout and ends here along with 0 and anything above 27.
        default:
            return 0;
    }
    return 1;
}

int CQVSMessage::SendServerToPlayerCCMessage(uint32_t playerId, uint8_t type, CQVCCMessageData* data, void*) {
    // This rejects the same numbers that have no case in WriteCCMessageBody, whose result is not
    // looked at below. A type added there must be let through here too.
    if (data == nullptr || type == 0 || type == 24 || type > 27) {
        return 0;
    }
    // A resistance roll against no resistance is not worth telling.
    if (type == 17 && data->GetInteger(2) == 0) {
        return 1;
    }
    // With no payload there is no need to open a write message, so an empty frame goes straight
    // out.
    if (type == 5 || type == 6) {
        return SendServerToPlayerMessage(playerId, kMajorCCMessage, type, nullptr, 0);
    }
    CreateWriteMessage(64, 0xFFFFFFFFu, 1);
    WriteCCMessageBody(type, *data);
    return SendWrittenMessage(playerId, kMajorCCMessage, type);
}

// Closes the message begun with CreateWriteMessage and sends it under the given major and minor;
// call it once the whole body is written. Returns 0 when there is no frame to fetch, otherwise the
// result of the send.
int CQVSMessage::SendWrittenMessage(uint32_t playerId, uint8_t major, uint8_t minor) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(playerId, major, minor, frame, length);
}
