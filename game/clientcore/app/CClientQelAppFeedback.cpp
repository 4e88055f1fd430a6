// Feedback notices turned into lines of the message and combat logs, and
// the cached talk-table texts of the GUI.
#include <array>
#include <cmath>
#include <initializer_list>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CQVBaseItem.h"
#include "CQVCCMessageData.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCObject.h"
#include "CQVCPlaceable.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVTlkTable.h"
#include "CQelInput.h"
#include "CQelInputEventDesc.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CQelRawInputInternal.h"
#include "OrvekLocalizedStrings.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"
#include "QelNames.h"

namespace {

// Object types of the client object table.
constexpr uint8_t kObjectTypePlaceable = 9;
constexpr uint8_t kObjectTypeDoor = 10;
// A locked door's sound comes from the height of its lock.
constexpr float kLockedDoorSoundHeight = 1.5f;

// How a feedback type builds its line; the tokens each kind sets are named
// after the payload values they take.
enum FeedbackKind : uint8_t {
    // This is the value a default-constructed row holds, so a type that the table builder leaves
    // out ends in the default case of FeedbackText, gives an empty text and adds no line to a log.
    kShowNothing,
    kPlain,            // the text, fetched plain
    kPlainReset,       // the text, fetched with reset
    kName,             // token 0 name
    kNameInt0,         // tokens 0 name, 1 integer 0
    kNameInt0Int1,     // tokens 0 name, 1 integer 0, 2 integer 1
    kInt0,             // token 0 integer 0
    kInt1Int0,         // tokens 0 integer 1, 1 integer 0
    kStr0,             // token 0 string 0
    kNameStr0,         // tokens 0 name, 1 string 0
    kInt0Name,         // tokens 0 integer 0, 1 name
    kReferenceInInt0,  // the text of the reference in integer 0, with reset
    kStr0Whole,        // string 0 as it is
    kSpecial,          // built by its own rule
};

// One entry of the table that is indexed by feedback type. The combat flag picks the log and the
// reference names the talk-table text. A reference of 0 does not switch a row off: the kinds that
// use the reference still fetch entry 0. What silences a row is its kind.
struct FeedbackRow {
    FeedbackKind kind = kShowNothing;
    bool combat = false;
    uint32_t reference = 0;
};

// One more than the highest type in the table, 235. AddFeedbackMessage compares against it before
// indexing, so a row for a higher type needs this number raised as well.
constexpr int kFeedbackTypes = 236;
using FeedbackTable = std::array<FeedbackRow, kFeedbackTypes>;

struct TypeText {
    int type;
    uint32_t reference;
};

// Replaces the whole row of each listed type, so of two calls that name the same type the later
// one wins. The types must lie in 0 to 235, because the array index is not checked.
void SetRows(FeedbackTable& table, FeedbackKind kind, bool combat, std::initializer_list<TypeText> rows) {
    for (const TypeText& row : rows)
        table[static_cast<size_t>(row.type)] = FeedbackRow{kind, combat, row.reference};
}

// Covers both ends, first and last, and gives the rows reference 0; types with a text of their own
// are set again after it.
void SetRange(FeedbackTable& table, FeedbackKind kind, bool combat, int first, int last) {
    for (int type = first; type <= last; ++type)
        table[static_cast<size_t>(type)] = FeedbackRow{kind, combat, 0};
}

// The order of the steps matters, since ranges and lists overlap and later writes replace earlier
// ones. A range first lays down a common kind with reference 0, and the lists after it fill in the
// known references. For example, 125 to 141 all become combat name lines, then 125 gets 1479 and
// 126 gets 1480, while 127 is in no later list and stays at 0.
FeedbackTable MakeFeedbackTable() {
    FeedbackTable t{};
    SetRows(t, kPlain, false,
            {{0, 1435},   {6, 1428},    {7, 1429},    {11, 1438},   {14, 1430},   {15, 1431},   {16, 1432},
             {21, 1433},  {23, 1434},   {58, 1451},   {59, 1427},   {60, 1452},   {82, 1461},   {96, 1468},
             {98, 1470},  {117, 1473},  {119, 1475},  {121, 1477},  {122, 1476},  {123, 1478},  {189, 1502},
             {190, 1503}, {191, 1504},  {192, 1505},  {193, 1506},  {194, 1507},  {199, 1510},  {207, 1512},
             {208, 1513}, {209, 1514},  {212, 1515},  {218, 1516},  {229, 47993}, {232, 117590}, {235, 130591}});
    for (int type : {2,   3,   8,   9,   12,  17,  18,  19,  20,  22,  33,  45,  52,  54,  55,  56,  57,  61,
                     65,  74,  75,  76,  77,  78,  79,  80,  81,  97,  99,  100, 101, 102, 103, 106, 107, 118,
                     120, 124, 147, 150, 152, 186, 187, 188, 196, 197, 200, 210, 211, 213, 219, 220, 221, 224})
        t[static_cast<size_t>(type)] = FeedbackRow{kPlain, false, 0};
    // Type 223 is the one plain text that goes to the combat log, which is why it stands apart
    // from the loop above.
    t[223] = FeedbackRow{kPlain, true, 0};
    SetRows(t, kPlainReset, false,
            {{201, 0}, {205, 1508}, {206, 1509}, {214, 0}, {215, 0}, {216, 0}, {217, 0}, {225, 0}, {226, 0}});

    SetRange(t, kName, false, 31, 44);
    // The range just laid down also covered 33, which takes no name token; this puts back the
    // plain row that the earlier loop had given it.
    t[33] = FeedbackRow{kPlain, false, 0};
    SetRows(t, kName, false, {{31, 1426}, {38, 1425}, {44, 1424}, {46, 0}, {48, 0}, {202, 0}});
    SetRange(t, kName, true, 125, 141);
    SetRows(t, kName, true,
            {{125, 1479}, {126, 1480}, {128, 1481}, {129, 1482}, {130, 1483}, {131, 1484}, {132, 1485},
             {133, 1486}, {134, 1487}, {135, 1488}, {137, 1489}, {138, 1490}, {144, 1491}, {145, 0},
             {146, 1492}, {227, 42531}});
    SetRows(t, kNameInt0, false, {{63, 1454}, {64, 1455}, {69, 0}, {151, 1495}});
    SetRows(t, kNameInt0, true, {{228, 1031}});
    SetRows(t, kNameInt0Int1, false, {{66, 1456}, {67, 1457}, {70, 0}});
    SetRows(t, kInt0, false, {{1, 1436}, {143, 42438}, {148, 1493}, {149, 1494}, {233, 128117}, {234, 128118}});
    SetRows(t, kInt1Int0, false, {{71, 0}});
    SetRows(t, kStr0, false, {{50, 1449}, {51, 1450}});
    SetRows(t, kNameStr0, false, {{4, 0}, {47, 0}});
    SetRows(t, kInt0Name, false, {{5, 0}});
    SetRows(t, kReferenceInInt0, false, {{93, 0}});
    SetRows(t, kStr0Whole, false, {{94, 0}, {204, 0}});
    for (int type : {13, 62, 68, 72, 108, 142, 160, 182, 183, 184, 222})
        t[static_cast<size_t>(type)] = FeedbackRow{kSpecial, false, 0};
    // The loop above wrote its rows with the combat flag off, so 62 and 68 have to be switched to
    // the combat log after it.
    t[62].combat = true;
    t[68].combat = true;
    return t;
}

// The table is built on the first call and shared from then on; callers get a reference to the
// constant table, not a copy.
const FeedbackTable& FeedbackRows() {
    static const FeedbackTable table = MakeFeedbackTable();
    return table;
}

// The payload's values; a null payload reads as an empty one.
int32_t IntegerOf(const CQVCCMessageData* data, int n) {
    return data != nullptr ? data->GetInteger(n) : 0;
}
float FloatOf(const CQVCCMessageData* data, int n) {
    return data != nullptr ? data->GetFloat(n) : 0.0f;
}
CQelString StringOf(const CQVCCMessageData* data, int n) {
    return data != nullptr ? data->GetString(n) : CQelString();
}
uint64_t ObjectOf(const CQVCCMessageData* data) {
    // With no payload the object is 0x7F000000, the same value the frame code uses for "no
    // object", rather than 0.
    return data != nullptr ? data->GetObjectID(0) : 0x7F000000;
}

bool IsEmpty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

// A float truncated toward zero, in decimal.
CQelString TruncatedText(float value) {
    // Truncation comes before formatting because "%.0f" alone would round: 2.9 gives "2" here, not
    // "3". Adding 0.0 turns a negative zero into a positive one, so -0.4 gives "0" instead of
    // "-0". A NaN is caught first and also shown as "0".
    CQelString text;
    if (std::isnan(value))
        text.Format("0");
    else
        text.Format("%.0f", static_cast<double>(std::trunc(value)) + 0.0);
    return text;
}

// Ability names by the ability index of type 142 (3 and 4 crossed).
constexpr uint32_t kAbilityNames[6] = {211, 212, 213, 215, 214, 216};
// Immunity descriptors of type 62 by the first matching bit from bit 3 on.
constexpr uint32_t kImmunityNames[11] = {1422, 1440, 1441, 1442, 1443, 1444, 1445, 1446, 1447, 1448, 41902};

// Picks one text for a mask that may have several bits set. Any of the bits 0 to 2 wins at once
// with 1423; otherwise the lowest set bit from 3 to 13 decides. A mask of 0x18 has bits 3 and 4,
// so bit 3 gives index 0 and 1422; 0x2000 is bit 13, index 10, and gives 41902. With none of these
// bits set the result is 0, which the caller treats as no descriptor.
uint32_t ImmunityDescriptor(int32_t bits) {
    if ((bits & 7) != 0)
        return 1423;
    // The bounds belong to kImmunityNames: bits 3 to 13 map to its eleven entries 0 to 10, so the
    // loop and the array must change together.
    for (int bit = 3; bit <= 13; ++bit)
        if ((bits & (1 << bit)) != 0)
            return kImmunityNames[bit - 3];
    return 0;
}

// Missing rules, a missing spell array or an index without a spell all give an empty name, so the
// line is still built, with an empty token.
CQelString SpellName(int32_t index) {
    if (g_pRules == nullptr || g_pRules->m_pSpellArray == nullptr)
        return CQelString();
    CQVSpell* spell = g_pRules->m_pSpellArray->GetSpell(index);
    return spell != nullptr ? spell->GetSpellNameText() : CQelString();
}

}  // namespace

namespace {
// The client whose cache the talk table's game tokens read.
CClientQelAppInternal* s_pGUIStringOwner = nullptr;
}  // namespace

// The callbacks capture nothing and find the client through s_pGUIStringOwner. A later call on
// another client therefore redirects the callbacks of tables set up before, and the client must
// stay alive for as long as a table may call them.
void CClientQelAppInternal::InstallGUIStringService(CQVTlkTable* talk) {
    s_pGUIStringOwner = this;
    talk->m_cServices.GetGUIString = [](uint32_t stringRef) { return s_pGUIStringOwner->GetGUIString(stringRef); };
    // Key tokens: the keys bound to an input event (in any input class) and
    // their display names; three special keys are named by the custom
    // string table.
    talk->m_cServices.GetEventKeys = [](int event, int* first, int* second, int* is2Button) {
        // A return of 0 means that the event has no binding or that there is no input object; the
        // three outputs are then left unwritten, so the caller has to look at the result first.
        const CQelInputEventDesc* desc = g_pQelInput != nullptr ? g_pQelInput->GetEvent(event, -1) : nullptr;
        if (desc == nullptr)
            return 0;
        *first = desc->m_nControl;
        *is2Button = desc->Is2Button() ? 1 : 0;
        *second = desc->Is2Button() ? static_cast<const CQelInputeventDesc2ButtonAxis*>(desc)->m_nControl2 : 0;
        return 1;
    };
    talk->m_cServices.GetDisplayCharacterForKey = [](int key) {
        return s_pGUIStringOwner->GetDisplayCharacterForKey(key);
    };
    CQelRawInputInternal::SetCustomStringSource(GetLocalizedCustomString);
}

// Looks the reference up in a cache sorted by reference and fills it on a miss. The search ends at
// the first entry not below the reference. With 649, 1435 and 1439 cached, asking for 1437 moves
// low to 2 and then high to 2: entry 2 is 1439, no match, so the new text goes in at 2 and the
// order holds.
CQelString CClientQelAppInternal::GetGUIString(unsigned long stringRef) {
    int low = 0, high = m_aGUIStrings.m_nCount;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_aGUIStrings[middle].m_nStrRef < stringRef)
            low = middle + 1;
        else
            high = middle;
    }
    CQelString text;
    if (low < m_aGUIStrings.m_nCount && m_aGUIStrings[low].m_nStrRef == stringRef) {
        text = m_aGUIStrings[low].m_sString;
    } else {
        if (g_pTlkTable != nullptr)
            text = g_pTlkTable->GetSimpleString(static_cast<uint32_t>(stringRef));
        // Inserting at the position the search found keeps the array sorted and free of
        // duplicates, which the binary search above relies on.
        m_aGUIStrings.Insert(CGuiStringStruct{stringRef, text}, low);
    }
    // The tokens are replaced in the local copy after the cache has been served. The cache thus
    // keeps the text as it was before this step, and a later call with other token values gets a
    // line filled in afresh.
    if (g_pTlkTable != nullptr)
        g_pTlkTable->ParseStr(text);
    return text;
}

// Clears the talk table's parsing state before the fetch, so that the text is not parsed for an
// object an earlier user left set. The current object is cleared before the gender is asked for,
// so the gender is determined with no object set. Of the flags, bit 0 alone is cleared and the
// rest stay.
CQelString CClientQelAppInternal::GetGUIStringReset(unsigned long stringRef) {
    if (g_pQVTlkTable != nullptr) {
        g_pQVTlkTable->m_pCurrentObject = nullptr;
        g_pQVTlkTable->m_nGender = g_pQVTlkTable->GetObjectGender();
        g_pQVTlkTable->m_nFlags &= ~1u;
    }
    return GetGUIString(stringRef);
}

CQelString CClientQelAppInternal::GetFeedbackName(uint64_t id) {
    CQelString name;
    if (!GetObjectName(id, name) || IsEmpty(name))
        name = GetGUIString(649);
    return name;
}

// Takes ownership of the payload and deletes it on all paths, also for a type outside the table or
// when nothing is shown; the caller must not touch it afterwards. The type selects a row, the
// row's kind builds the text, and the row's flag chooses the log. The prefix is added after the
// test for emptiness, so a prefix alone does not make a line.
void CClientQelAppInternal::AddFeedbackMessage(uint16_t type, CQVCCMessageData* data, const CQelString& prefix) {
    CQelString text;
    bool combat = false;
    if (type < kFeedbackTypes) {
        const FeedbackRow& row = FeedbackRows()[type];
        combat = row.combat;
        // The text is built even when there is no in-game GUI to show it, so what goes with it,
        // such as setting tokens or playing the locked sound of type 13, still happens.
        text = FeedbackText(type, row.kind, row.reference, data);
    }
    if (!IsEmpty(text) && m_pInGameGui != nullptr) {
        const CQelString line = prefix + text;
        if (combat)
            m_pInGameGui->AppendToCombatBuffer(line, 128, 0);
        else
            m_pInGameGui->AppendToMsgBuffer(line, 128, 0);
    }
    delete data;
}

// Sets the tokens first and fetches the text last, because GetGUIString replaces tokens while it
// fetches; a token set later would miss the line. For type 66 with the integers 3 and 5, token 0
// is the object's name, token 1 is "3" and token 2 is "5", and then text 1456 is fetched and
// filled in. The payload is just read here; AddFeedbackMessage deletes it.
CQelString CClientQelAppInternal::FeedbackText(uint16_t type, int kind, uint32_t reference,
                                               const CQVCCMessageData* data) {
    const uint64_t object = ObjectOf(data);
    switch (kind) {
        case kPlain:
            return GetGUIString(reference);
        case kPlainReset:
            return GetGUIStringReset(reference);
        case kName:
            SetFeedbackToken(0, GetFeedbackName(object));
            return GetGUIStringReset(reference);
        case kNameInt0:
            SetFeedbackToken(0, GetFeedbackName(object));
            SetFeedbackToken(1, IntegerOf(data, 0));
            return GetGUIStringReset(reference);
        case kNameInt0Int1:
            SetFeedbackToken(0, GetFeedbackName(object));
            SetFeedbackToken(1, IntegerOf(data, 0));
            SetFeedbackToken(2, IntegerOf(data, 1));
            return GetGUIStringReset(reference);
        case kInt0:
            SetFeedbackToken(0, IntegerOf(data, 0));
            return GetGUIStringReset(reference);
        case kInt1Int0:
            SetFeedbackToken(0, IntegerOf(data, 1));
            SetFeedbackToken(1, IntegerOf(data, 0));
            return GetGUIStringReset(reference);
        case kStr0:
            SetFeedbackToken(0, StringOf(data, 0));
            return GetGUIStringReset(reference);
        case kNameStr0:
            SetFeedbackToken(0, GetFeedbackName(object));
            SetFeedbackToken(1, StringOf(data, 0));
            return GetGUIStringReset(reference);
        case kInt0Name:
            SetFeedbackToken(0, IntegerOf(data, 0));
            SetFeedbackToken(1, GetFeedbackName(object));
            return GetGUIStringReset(reference);
        case kReferenceInInt0:
            return GetGUIStringReset(static_cast<uint32_t>(IntegerOf(data, 0)));
        case kStr0Whole:
            // The string does not pass through the talk table, so tokens written in it are not
            // replaced.
            return StringOf(data, 0);
        case kSpecial:
            return SpecialFeedbackText(type, data);
        default:
            return CQelString();
    }
}

// Handles the types whose tokens or references depend on payload values. The cases name their
// references themselves, so the one in the table row is not used for them; the row's combat flag
// still applies. A type without a case gives an empty text, which is not logged.
CQelString CClientQelAppInternal::SpecialFeedbackText(uint16_t type, const CQVCCMessageData* data) {
    const uint64_t object = ObjectOf(data);
    CQelString text;
    switch (type) {
        case 13:
            // Besides the line for the log, a locked object plays its sound and gets a feedback
            // text of its own.
            ShowLockedFeedback(object);
            return GetGUIString(1437);
        case 62: {
            // The descriptor is itself fetched through the token parser, so token 0 is emptied
            // first to keep a value left by an earlier line out of it. The result is held in a
            // local until the line's own tokens are set.
            SetFeedbackToken(0, CQelString());
            const uint32_t descriptor = ImmunityDescriptor(IntegerOf(data, 1));
            const CQelString name = descriptor != 0 ? GetGUIStringReset(descriptor) : CQelString();
            SetFeedbackToken(0, GetFeedbackName(object));
            SetFeedbackToken(1, name);
            return GetGUIStringReset(1458);
        }
        case 68:
            SetFeedbackToken(0, GetFeedbackName(object));
            SetFeedbackToken(1, SpellName(IntegerOf(data, 0)));
            // The same template as type 62, with the spell's name in the place of the immunity
            // descriptor.
            return GetGUIStringReset(1458);
        case 222:
            SetFeedbackToken(0, SpellName(IntegerOf(data, 0)));
            return GetGUIStringReset(0);
        case 72: {
            // The name comes from the player's creature and not from the payload's object; a
            // missing creature or an empty name falls back to the same text 649 as
            // GetFeedbackName.
            CQVCCreature* player = GetPlayerCreature();
            CQelString name = player != nullptr ? player->GetName() : CQelString();
            if (IsEmpty(name))
                name = GetGUIString(649);
            SetFeedbackToken(0, name);
            return GetGUIStringReset(0);
        }
        case 108: {
            const int32_t amount = IntegerOf(data, 1);
            // Three steps by amount: 10 and above take 41921, 5 to 9 take 41922, and anything
            // lower, negative values included, takes 41923. So 9 gives 41922 and 4 gives 41923.
            SetFeedbackToken(0, GetGUIString(amount > 9 ? 41921 : amount >= 5 ? 41922 : 41923));
            SetFeedbackToken(1, GetGUIString(IntegerOf(data, 0) == 2 ? 41924 : 41925));
            return GetGUIStringReset(1471);
        }
        case 142: {
            const int32_t ability = IntegerOf(data, 0);
            SetFeedbackToken(0, GetFeedbackName(object));
            // The range check keeps a bad index from reading outside the six names; such an index
            // falls back to reference 0. Index 3 gives 215 and index 4 gives 214.
            SetFeedbackToken(1, GetGUIStringReset(ability >= 0 && ability < 6 ? kAbilityNames[ability] : 0));
            SetFeedbackToken(2, IntegerOf(data, 1));
            SetFeedbackToken(3, TruncatedText(FloatOf(data, 0)));
            return GetGUIStringReset(42408);
        }
        case 160: {
            // The tag and the text are kept in locals because Format below takes pointers into
            // them, which must stay valid during the call.
            const CQelString tag = StringOf(data, 1);
            const CQelString what = GetGUIString(static_cast<uint32_t>(IntegerOf(data, 0)));
            CQelString described;
            // Shows the low 32 bits of the object id as eight hexadecimal digits; a line without a
            // payload would read 7f000000.
            described.Format("OID: %08x, Tag: %s, %s", static_cast<unsigned>(object & 0xFFFFFFFFu), tag.CStr(),
                             what.CStr());
            SetFeedbackToken(0, described);
            SetFeedbackToken(1, StringOf(data, 0));
            return GetGUIStringReset(1496);
        }
        case 182:
        case 183: {
            const CQelString label = GetGUIString(type == 182 ? 1536 : 1537);
            // Label and number are joined directly instead of through a token, so with integer 0
            // at 5 the line is the label, a space and "5".
            text.Format("%s %i", label.CStr(), static_cast<int>(IntegerOf(data, 0)));
            return text;
        }
        case 184: {
            const CQelString label = GetGUIString(32296);
            const CQelString entry = StringOf(data, 0);
            text.Format("%s %s", label.CStr(), entry.CStr());
            return text;
        }
        default:
            return text;
    }
}

// Tries the id as a door first and as a placeable only if that fails, and does nothing if it is
// neither. The sound is optional: when a table, a sound name or the sound engine is missing, the
// object still gets its feedback text at the end.
void CClientQelAppInternal::ShowLockedFeedback(uint64_t id) {
    CGameObject* door = GetTypedObject(id, kObjectTypeDoor);
    CGameObject* other = door == nullptr ? GetTypedObject(id, kObjectTypePlaceable) : nullptr;
    CQVCPlaceable* placeable = other != nullptr ? other->AsQVCPlaceable() : nullptr;
    CQVCObject* twin = door != nullptr ? door->AsQVCObject() : placeable;
    if (twin == nullptr)
        return;
    // The locked sound of the object's kind, a door's raised to its lock.
    CQVCDoor* doorTwin = door != nullptr ? door->AsQVCDoor() : nullptr;
    const CResRef doorSound = doorTwin != nullptr ? doorTwin->GetLockedSound() : CResRef();
    if (doorTwin != nullptr && doorSound.GetResRefStr()[0] != '\0' && g_pQelSound != nullptr)
        g_pQelSound->Play3DOneShotSound(doorSound, doorTwin->m_vPosition, kLockedDoorSoundHeight, 22, 0, 0,
                                        0.0f, 0.0f);
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    int soundKind = 0;
    CQelString sound;
    // The order of the conditions carries the lookup. The placeable's appearance row yields
    // soundKind, and the next call uses that as its row in the sounds table, so the two cannot be
    // swapped. A failed lookup or a cell that is not a resource name ends the chain without a
    // sound.
    if (placeable != nullptr && tables != nullptr && tables->m_pPlaceablesTable != nullptr &&
        tables->m_pPlaceableSoundsTable != nullptr &&
        tables->m_pPlaceablesTable->GetINTEntry(placeable->m_nAppearance,
                                                CTwoDimArrays::COL2DA_PLACEABLES_SOUNDAPPTYPE, &soundKind) &&
        tables->m_pPlaceableSoundsTable->GetCQelStringEntry(soundKind, CTwoDimArrays::COL2DA_PLACEABLESOUNDS_LOCKED,
                                                           &sound) &&
        QelIsResourceName(sound) && g_pQelSound != nullptr)
        g_pQelSound->Play3DOneShotSound(CResRef(sound), placeable->m_vPosition, 0.0f, 22, 0, 0, 0.0f, 0.0f);
    twin->SetFeedbackInfo(GetGUIString(1439));
}

// Stores the value in the talk table for the next text that is parsed; without a talk table the
// value is dropped.
void SetFeedbackToken(int token, const CQelString& text) {
    if (g_pTlkTable != nullptr)
        g_pTlkTable->SetCustomToken(token, text);
}

// Formats the number in plain decimal with its sign and hands it to the text overload. The 32-bit
// payload integers widen to this type, and the cast to long long matches "%lld" whatever type
// int64_t stands for on the platform.
void SetFeedbackToken(int token, int64_t value) {
    CQelString text;
    text.Format("%lld", static_cast<long long>(value));
    SetFeedbackToken(token, text);
}

CQelString CClientQelApp::GetGUIStringReset(unsigned long stringRef) {
    return m_pcInternal->GetGUIStringReset(stringRef);
}

CQelString CClientQelApp::GetFeedbackName(uint64_t id) {
    return m_pcInternal->GetFeedbackName(id);
}

CQelString CClientQelApp::GetGUIString(unsigned long stringRef) {
    return m_pcInternal->GetGUIString(stringRef);
}

// Ownership of the payload passes through this call to the internal object, which deletes it.
void CClientQelApp::AddFeedbackMessage(uint16_t type, CQVCCMessageData* data, const CQelString& prefix) {
    m_pcInternal->AddFeedbackMessage(type, data, prefix);
}
