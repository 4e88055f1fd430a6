// Major 18: the party's combat and character feedback, turned into lines of
// the message and combat logs.
#include "CClientQelApp.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCCMessageData.h"
#include "CQVCMessage.h"
#include "CQVRules.h"

namespace {

// The fields a feedback type carries after its type word.
enum FeedbackFields : uint8_t {
    kNoFields,
    kInt,                   // INT: integer 0
    kIntUntested,           // INT, no overflow test: integer 0
    kObjectInt,             // OBJECTID, INT
    kObject,                // OBJECTID
    kObjectIntInt,          // OBJECTID, INT, INT
    kIntInt,                // INT, INT
    kObjectString,          // OBJECTID, string 0
    kString,                // string 0
    kObjectIntIntFloat,     // OBJECTID, INT, INT, FLOAT
    kObjectStringStringInt, // OBJECTID, strings 0 and 1, INT
    kObjectStringIntInt,    // OBJECTID, string 1, INT, INT
    kObjectTwoStringPairs,  // OBJECTID, string 1, INT, INT, string 2, INT, INT
    kObjectItemName,        // OBJECTID, item name as string 0
    kItemName,              // item name as string 0
};

// Turns a feedback type into the layout of its body, which decides both whether a data object is
// allocated and which reads follow. A type that is listed nowhere is no error: it gets kNoFields,
// and the message is passed on without data. A wrong entry here makes the reader take the wrong
// number of bytes.
FeedbackFields FieldsOf(uint16_t type) {
    switch (type) {
        case 1: case 143: case 148: case 149: case 182: case 183: case 233: case 234:
            return kInt;
        case 222:
            // Reads exactly like kInt but is exempt from the final overflow test, so a body that
            // runs short still produces a message.
            return kIntUntested;
        case 5: case 63: case 64: case 68: case 69: case 93: case 151: case 228:
            return kObjectInt;
        case 13: case 31: case 32: case 46: case 48: case 144: case 145: case 146: case 202: case 227:
            return kObject;
        case 62: case 66: case 67: case 70:
            return kObjectIntInt;
        case 71: case 108:
            return kIntInt;
        case 94:
            return kObjectString;
        case 204:
            return kString;
        case 142:
            return kObjectIntIntFloat;
        case 160:
            return kObjectStringStringInt;
        case 161: case 162: case 164: case 165:
            return kObjectStringIntInt;
        case 163:
            return kObjectTwoStringPairs;
        case 4: case 47:
            return kObjectItemName;
        case 50: case 51:
            return kItemName;
        default:
            // Both ranges include their ends, so 34, 44, 125 and 141 carry an object id. Type 45
            // lies just outside and has no fields, while 46 and 48 are listed above and 47 belongs
            // to the item-name layout.
            if ((type >= 34 && type <= 44) || (type >= 125 && type <= 141))
                return kObject;
            return kNoFields;
    }
}

// Gives an empty string when the rules, their base-item array or the item itself is missing, so
// the caller needs no test of its own and the message goes out with an empty name.
CQelString BaseItemName(int index) {
    if (g_pRules == nullptr || g_pRules->m_pBaseItemArray == nullptr)
        return CQelString();
    CQVBaseItem* item = g_pRules->m_pBaseItemArray->GetBaseItem(index);
    return item != nullptr ? item->GetNameText() : CQelString();
}

}  // namespace

// Passes the chosen handler's result straight back. Minors 0, 24 and those above 27 have no
// handler and give 0 with nothing read from the body.
int CQVCMessage::HandleServerToPlayerCCMessage(uint8_t minor) {
    switch (minor) {
        case 1:
            return HandleObjectNotice();
        case 2:
            return HandlePartyDamage();
        case 3:
            return HandleDamage();
        case 4:
            return HandleKillExperience();
        case 5:
        case 6:
            return ReadUnshownCombatMessage(minor);
        case 7:
            return HandleSavingThrow();
        case 8:
            return HandlePowerUse();
        case 9:
            return HandleSkillUse();
        case 10:
            return HandleResistanceResult();
        case 11:
            return HandleFeedbackCode();
        case 12:
            return HandlePowerCost();
        case 13:
            return HandleAttackRoll();
        case 14:
            return HandleRoll();
        case 15:
            return HandlePowerList();
        case 16:
            return HandleStealthDetection();
        case 17:
            return HandleResistanceRoll();
        case 18:
            return HandleAttackSummary();
        case 19:
            return HandleMineDetection();
        case 20:
            return HandleAttackBreakdown();
        case 21:
            return HandleThreatBreakdown();
        case 22:
            return HandleDefenseBreakdown();
        case 23:
            return HandleDamageBreakdown();
        case 25:
            return HandleEffectBreakdown();
        case 26:
            return HandleDeflectBreakdown();
        case 27:
            return HandlePoison();
        default:
            return 0;
    }
}

// Walks through the body of minors 5 and 6 field by field and drops the values. The return is 1
// when the reads stayed inside the body and 0 when they ran over. The two minors share most
// fields; the differences are the WORD, present for 6 only, and the number of flags.
int CQVCMessage::ReadUnshownCombatMessage(uint8_t minor) {
    ReadOBJECTIDClient();
    ReadOBJECTIDClient();
    if (minor == 5) {
        if (MessageReadOverflow())
            return 0;
    }
    ReadCHAR();
    ReadBYTE();
    // Kept, unlike its neighbours, because the values 16 and 17 announce one more byte further on.
    const uint8_t kind = ReadBYTE();
    if (minor == 6)
        ReadWORD();
    ReadBYTE();
    // Minor 5 carries four flags here and minor 6 two; the flag read after the loop is a separate
    // one that announces an optional byte.
    const int flags = minor == 5 ? 4 : 2;
    for (int i = 0; i < flags; ++i)
        ReadBOOL();
    const int extra = ReadBOOL();
    // Tested before extra and kind decide on the optional reads, since after an overflow neither
    // holds a real value. With extra 1 and kind 16, two more bytes follow; with extra 0 and kind
    // 3, none.
    if (MessageReadOverflow())
        return 0;
    if (extra == 1)
        ReadBYTE();
    if (kind == 16 || kind == 17)
        ReadBYTE();
    if (MessageReadOverflow())
        return 0;
    if (ReadBOOL() != 0)
        ReadCQelString();
    return MessageReadOverflow() ? 0 : 1;
}

// Reads the type word, fills a data object by its layout and hands both to the app. The data
// belongs to this function until that last call, so each exit before it has to go through fail()
// once the object exists.
int CQVCMessage::HandleFeedbackCode() {
    const uint16_t type = ReadWORD();
    if (MessageReadOverflow())
        return 0;
    const FeedbackFields fields = FieldsOf(type);
    // Stays null for a type without fields; the switch below touches it only in cases where it was
    // allocated.
    CQVCCMessageData* data = fields != kNoFields ? new CQVCCMessageData() : nullptr;
    // Captures data by reference and frees it before giving the handler's failure value. Deleting
    // a null pointer does nothing, so it also serves the layouts without data.
    auto fail = [&] {
        delete data;
        return 0;
    };
    switch (fields) {
        case kNoFields:
            break;
        case kInt:
        case kIntUntested:
            data->SetInteger(0, ReadINT());
            break;
        case kObjectInt:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetInteger(0, ReadINT());
            break;
        case kObject:
            data->SetObjectID(0, ReadOBJECTIDClient());
            break;
        // One read per statement fixes the order in which the body is consumed. Two reads as
        // arguments of the same call would be evaluated in an order that C++ does not specify.
        case kObjectIntInt:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetInteger(0, ReadINT());
            data->SetInteger(1, ReadINT());
            break;
        case kIntInt:
            data->SetInteger(0, ReadINT());
            data->SetInteger(1, ReadINT());
            break;
        case kObjectString:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetString(0, ReadCQelString());
            break;
        case kString:
            data->SetString(0, ReadCQelString());
            break;
        case kObjectIntIntFloat:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetInteger(0, ReadINT());
            data->SetInteger(1, ReadINT());
            data->SetFloat(0, ReadFLOAT());
            break;
        case kObjectStringStringInt:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetString(0, ReadCQelString());
            data->SetString(1, ReadCQelString());
            data->SetInteger(0, ReadINT());
            break;
        // The string goes to slot 1 and slot 0 is left unset, unlike the other layouts with a
        // single string, so the slot number must not be evened out.
        case kObjectStringIntInt:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetString(1, ReadCQelString());
            data->SetInteger(0, ReadINT());
            data->SetInteger(1, ReadINT());
            break;
        // The second group continues the numbering of the first: string 1 goes with integers 0 and
        // 1, string 2 with integers 2 and 3.
        case kObjectTwoStringPairs:
            data->SetObjectID(0, ReadOBJECTIDClient());
            data->SetString(1, ReadCQelString());
            data->SetInteger(0, ReadINT());
            data->SetInteger(1, ReadINT());
            data->SetString(2, ReadCQelString());
            data->SetInteger(2, ReadINT());
            data->SetInteger(3, ReadINT());
            break;
        case kObjectItemName:
        case kItemName: {
            if (fields == kObjectItemName)
                data->SetObjectID(0, ReadOBJECTIDClient());
            // Chooses between two encodings of different length, so the overflow test comes before
            // the choice.
            const int hasName = ReadBOOL();
            if (MessageReadOverflow())
                return fail();
            // Without the name the base-item byte follows; a flag other
            // than 0 or 1 still carries it, and names nothing.
            CQelString name;
            int baseItem = -1;
            if (hasName == 1)
                name = ReadCQelLocStringClient();
            else
                baseItem = ReadBYTE();
            if (MessageReadOverflow())
                return fail();
            // The name is looked up only once the byte is known to lie inside the body. With flag
            // 0 and byte 12 the text becomes the name of base item 12, or stays empty if there is
            // no such item.
            if (hasName == 0)
                name = BaseItemName(baseItem);
            data->SetString(0, name);
            break;
        }
    }
    // The fields were stored as they were read, so a short body is noticed only here and the
    // partly filled object is thrown away whole.
    if (fields != kIntUntested && MessageReadOverflow())
        return fail();
    // From here on data is neither used nor deleted by this function; it is null for a type
    // without fields.
    App()->AddFeedbackMessage(type, data, CQelString());
    return 1;
}
