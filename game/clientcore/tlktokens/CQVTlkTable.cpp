/*
 * Turns a parsed talk-table token into its text from the state of the game. GetTokenValue sorts
 * tokens by kind: some need the current creature, some the module's clock, and the rest are
 * settled in place or from input settings. Client and server state is reached through the function
 * pointers in m_cServices, each tested before use. A branch that finds no source leaves the
 * passed-in value standing. Set m_pCurrentObject before expanding a text, as the creature tokens
 * and GetObjectGender read it.
 */
#include "CQVTlkTable.h"

#include <cstring>

#include "CGameObject.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCModule.h"
#include "CQVClass.h"
#include "CQVGlobalVariableTable.h"
#include "CQVPartyTable.h"
#include "CQVRace.h"
#include "CQVRules.h"

CQVTlkTable* g_pQVTlkTable = nullptr;

namespace {

// The numbers are compared with the token's m_nKind, and NeedsCreature and GetTokenValue test
// ranges of them, so a kind that is moved or inserted can land in the wrong branch.
enum TokenKind {
    kGUIText = 0,
    kGenderedGUIText = 1,
    kPCName = 2,
    kPCFirstName = 3,
    kPCLastName = 4,
    kRaceConverName = 5,
    kRaceConverNameLower = 6,
    kRaceString = 7,
    kClassName = 8,
    kClassNameLower = 9,
    kClassLevel = 10,
    kAlignment = 11,
    kAlignmentForm1 = 12,
    kUnused = 13,
    kGoodEvil = 14,
    kYear = 15,
    kHour12 = 16,
    kMonth = 17,
    kTimeOfDay = 18,
    kConditionStart = 19,
    kConditionElse = 20,
    kEmpty = 21,
    kConditionEnd = 22,
    kPCFullName = 23,
    kCharacter = 24,
    kEventKey = 25,
    kMouseButton = 26,
    kBounty = 27,
};

const int kHoursInDay = 24;
// The second row serves reversed buttons and swaps the entries within each pair: value 0 reads
// 48726 normally and 48725 when reversed.
const uint32_t kMouseButtonRefs[2][4] = {{48726, 48725, 48728, 48727}, {48725, 48726, 48727, 48728}};

bool NeedsCreature(int kind) {
    // Covers kinds 2 to 12, 14 and 23; kind 13 lies between them but falls through to the default
    // case, which leaves the value alone.
    return (kind >= kPCName && kind <= kAlignmentForm1) || kind == kGoodEvil || kind == kPCFullName;
}

CQelString StripSpaces(const CQelString& value) {
    const char* text = value.CStr();
    size_t start = 0;
    size_t end = std::strlen(text);
    while (start < end && text[start] == ' ') {
        ++start;
    }
    while (end > start && text[end - 1] == ' ') {
        --end;
    }
    // Only spaces at the two ends go, while tabs and line feeds stay. A text of nothing but spaces
    // leaves start equal to end and becomes empty.
    return CQelString(text + start, static_cast<int>(end - start));
}

}  // namespace

CQVTlkTable::CQVTlkTable() : m_pCurrentObject(nullptr), m_nFlags(0), m_nReserved(0) {}

CQVTlkTable::~CQVTlkTable() = default;

CQelString CQVTlkTable::GetGUIString(uint32_t stringRef) {
    // The installed service returns text that is already expanded, so ParseStr runs only on the
    // fallback path.
    if (m_cServices.GetGUIString != nullptr) {
        return m_cServices.GetGUIString(stringRef);
    }
    CQelString text = GetSimpleString(stringRef);
    ParseStr(text);
    return text;
}

unsigned char CQVTlkTable::GetObjectGender() const {
    if (m_pCurrentObject == nullptr || m_pCurrentObject->AsQVCObject() == nullptr) {
        return GENDER_MALE;
    }
    CQVCCreature* creature = m_pCurrentObject->AsQVCCreature();
    if (creature == nullptr || creature->m_pStats == nullptr ||
        creature->m_pStats->m_nGender > GENDER_FEMALE) {
        return GENDER_MALE;
    }
    return creature->m_pStats->m_nGender;
}

void CQVTlkTable::GetTokenValue(const CTlkTableToken& token, CQelString& value) {
    const int kind = token.m_nKind;
    if (NeedsCreature(kind)) {
        CreatureValue(token, value);
    } else if (kind >= kYear && kind <= kTimeOfDay) {
        ModuleValue(token, value);
    } else {
        switch (kind) {
            case kGUIText:
                value = GetGUIString(static_cast<uint32_t>(token.m_nValues[0]));
                break;
            case kGenderedGUIText:
                value =
                    GetGUIString(static_cast<uint32_t>(token.m_nValues[m_nGender == GENDER_FEMALE ? 1 : 0]));
                break;
            case kConditionStart:
            case kConditionElse:
                value = "";
                // Start and else tokens act alike: with bit 0 of m_nFlags set, both begin dropping
                // the literal text, and with it clear both let the text through. The end token
                // lifts the suppression in either case.
                m_bSuppressText = static_cast<int>(m_nFlags & 1u);
                break;
            case kEmpty:
                value = "";
                break;
            case kConditionEnd:
                value = "";
                m_bSuppressText = 0;
                break;
            case kCharacter: {
                // The token carries a character code; code 0 gives a length of 0 and so an empty
                // text.
                char c = static_cast<char>(token.m_nLastValue);
                value = CQelString(&c, c != 0 ? 1 : 0);
                break;
            }
            case kEventKey:
                KeyValue(token, value);
                break;
            case kMouseButton: {
                int reversed =
                    m_cServices.GetReverseMouseButtons != nullptr ? m_cServices.GetReverseMouseButtons() : 0;
                uint32_t last = static_cast<uint32_t>(token.m_nLastValue);
                // A value above 3 has no button and takes the text of reference 0; the unsigned
                // cast sends negative values the same way.
                value = GetSimpleString(last <= 3 ? kMouseButtonRefs[reversed != 0 ? 1 : 0][last] : 0);
                break;
            }
            case kBounty: {
                CQVGlobalVariableTable* globals = m_cServices.GetGlobalVariableTable != nullptr
                                                      ? m_cServices.GetGlobalVariableTable()
                                                      : nullptr;
                if (globals != nullptr) {
                    char bounty = 0;
                    globals->GetValueNumber(CQelString("300OXL_Bounty"), bounty);
                    // The cast reads the byte as signed even where plain char is unsigned: 3 shows
                    // as 1500, and a byte of 0xFF as -500.
                    value.Format("%d", static_cast<signed char>(bounty) * 500);
                }
                break;
            }
            default:
                break;
        }
    }
    value = StripSpaces(value);
}

// Without an object, or with one that is not a creature, the token's last value serves as the
// reference of a substitute text. The result is 1 only when the creature's statistics were used.
int CQVTlkTable::CreatureValue(const CTlkTableToken& token, CQelString& value) {
    const unsigned char saved = m_nGender;
    int settled = 0;
    CQVCCreature* creature = nullptr;
    if (m_pCurrentObject == nullptr) {
        value = GetGUIString(static_cast<uint32_t>(token.m_nLastValue));
    } else if (m_pCurrentObject->AsQVCObject() == nullptr) {
        value = "NO OBJECT";
    } else if ((creature = m_pCurrentObject->AsQVCCreature()) == nullptr) {
        value = GetGUIString(static_cast<uint32_t>(token.m_nLastValue));
    } else if (creature->m_pStats == nullptr) {
        value = "NO STATS";
    } else {
        StatsValue(token, *creature->m_pStats, value);
        settled = 1;
    }
    // GetGUIString may run ParseStr on this same table while the value is being built, so the
    // gender in force on entry is put back. A saved byte above GENDER_FEMALE comes back as
    // GENDER_MALE.
    m_nGender = saved > GENDER_FEMALE ? GENDER_MALE : saved;
    return settled;
}

void CQVTlkTable::StatsValue(const CTlkTableToken& token, const CQVCCreatureStats& stats, CQelString& value) {
    CQVPartyTable* party = m_cServices.GetPartyTable != nullptr ? m_cServices.GetPartyTable() : nullptr;
    // The class name and class level tokens both read class 0, so a creature's further classes do
    // not appear.
    const uint8_t cls = stats.GetClass(0);
    // A race or class number beyond the rules' tables, or missing rules, gives null here, and the
    // cases below then leave value as it came.
    const CQVRace* race = g_pRules != nullptr && stats.m_nRace < g_pRules->m_nNumRaces
                              ? &g_pRules->m_lstRaces[stats.m_nRace]
                              : nullptr;
    const CQVClass* classRecord =
        g_pRules != nullptr && cls < g_pRules->m_nNumClasses ? &g_pRules->m_lstClasses[cls] : nullptr;
    switch (token.m_nKind) {
        case kPCName:
        case kPCFullName:
            // Names come from the party table and not from the creature's statistics, so they are
            // the same whichever creature is current.
            if (party != nullptr) {
                value = party->m_sPCName;
            }
            break;
        case kPCFirstName:
            if (party != nullptr) {
                value = party->GetPCFirstName();
            }
            break;
        case kPCLastName:
            if (party != nullptr) {
                value = party->GetPCLastName();
            }
            break;
        case kRaceConverName:
        case kRaceConverNameLower:
            if (race != nullptr) {
                value = token.m_nKind == kRaceConverName ? race->GetConverNameText()
                                                         : race->GetConverNameLowerText();
            }
            break;
        case kRaceString:
            value = stats.GetRaceString();
            break;
        case kClassName:
        case kClassNameLower:
            if (classRecord != nullptr) {
                value = token.m_nKind == kClassName ? classRecord->GetNameText()
                                                    : classRecord->GetNameLowerText();
            }
            break;
        case kClassLevel:
            value.Format("%d", stats.GetClassLevel(0));
            break;
        case kAlignment:
        case kAlignmentForm1:
            value = stats.GetAlignmentString(token.m_nKind == kAlignment ? 0 : 1);
            break;
        case kGoodEvil: {
            const int goodEvil = stats.m_nGoodEvil;
            // Three bands pick the text: up to 40 takes the third reference, 41 to 59 the second,
            // and 60 or more the first.
            const int which = goodEvil < 41 ? 2 : (goodEvil < 60 ? 1 : 0);
            value = GetGUIString(static_cast<uint32_t>(token.m_nValues[which]));
            break;
        }
        default:
            break;
    }
}

void CQVTlkTable::ModuleValue(const CTlkTableToken& token, CQelString& value) {
    CQVCModule* module = m_cServices.GetModule != nullptr ? m_cServices.GetModule() : nullptr;
    if (module == nullptr) {
        return;
    }
    const int hour = module->m_nCurrentHour;
    switch (token.m_nKind) {
        case kYear:
            value.Format("%u", module->m_nCurrentYear);
            break;
        case kHour12: {
            const int half = kHoursInDay / 2;
            // Shifting by one around the remainder makes the range 1 to 12 instead of 0 to 11:
            // hour 0 gives 11 + 1 = 12, hour 12 also 12, and hour 13 gives 1.
            value.Format("%d", (hour + half - 1) % half + 1);
            break;
        }
        case kMonth:
            value.Format("%d", module->m_nCurrentMonth);
            break;
        case kTimeOfDay: {
            const int dawn = module->m_nDawnHour;
            const int dusk = module->m_nDuskHour;
            // Reference 0 is for night; the hours from dawn through dusk are split into three
            // parts. With dawn 6 and dusk 18, hours 6 to 10 give 1, 11 to 14 give 2 and 15 to 18
            // give 3. The + 1 in the divisor counts dusk itself and keeps the result from reaching
            // 4. If dusk lies before dawn, the night test catches every hour, so the division
            // never meets a zero divisor.
            const int which = hour < dawn || hour > dusk ? 0 : (hour - dawn) * 3 / (dusk - dawn + 1) + 1;
            value = GetGUIString(static_cast<uint32_t>(token.m_nValues[which]));
            break;
        }
        default:
            break;
    }
}

void CQVTlkTable::KeyValue(const CTlkTableToken& token, CQelString& value) {
    // The text of reference 0 stands unless a key and its display text are found below.
    value = GetSimpleString(0);
    int first = 0;
    int second = 0;
    int is2Button = 0;
    if (m_cServices.GetEventKeys == nullptr ||
        !m_cServices.GetEventKeys(token.m_nLastValue, &first, &second, &is2Button)) {
        return;
    }
    // The second key is used only for an event with two buttons and a token whose first value is 2
    // or more.
    const int key = is2Button && token.m_nValues[0] >= 2 ? second : first;
    if (key != 0 && m_cServices.GetDisplayCharacterForKey != nullptr) {
        value = m_cServices.GetDisplayCharacterForKey(key);
    }
}
