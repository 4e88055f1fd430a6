// The texts that name an item's properties: one property's names from the
// item-property tables, damage ranges and kinds, on-hit values, the property
// list of one upgrade type and the compact list of the upgrade screens.
// Every label is talk-table text; none of it is ever used as a format.
#include <memory>
#include <string>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "QelNames.h"

namespace {

// A reference of -1 stands for "no text": ShortName returns it to leave a name out, and GetGUIText
// answers it with an empty string.
const int32_t kNoText = -1;
// Passed as cost value or first parameter, these two markers make GetPropertyStrings skip that
// part. AddProperty does not test them.
const uint16_t kItemPropertyTextNoCost = 0xFFFF;
const uint8_t kItemPropertyTextNoParam = 255;
const uint16_t kDamageBonus = 11;
const uint16_t kEnhancement = 5;
const int32_t kItemPropertyTextTextPhysical = 38552;
const int32_t kTextProperties = 1545;
const int32_t kTextEnhancement = 375;
const int32_t kItemPropertyTextTextDamage = 31385;
const int kCompactLines = 5;

// Null while the rules or their tables are absent. The lookups below pass that null on, and
// ReadInt turns it into "not read", so callers need no check of their own.
CTwoDimArrays* ItemPropertyTextTables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

C2DA* ItemPropDef() {
    CTwoDimArrays* tables = ItemPropertyTextTables();
    return tables != nullptr ? tables->m_pItemPropDefTable : nullptr;
}

// The index is a plain int read from a table cell, while the getter takes a byte. Without the
// range check 256 would wrap to 0 and pick the wrong table.
C2DA* CostTable(int index) {
    CTwoDimArrays* tables = ItemPropertyTextTables();
    return tables != nullptr && index >= 0 && index < 256
               ? tables->GetIPRPCostTable(static_cast<uint8_t>(index))
               : nullptr;
}

C2DA* ParamTable(int index) {
    CTwoDimArrays* tables = ItemPropertyTextTables();
    return tables != nullptr && index >= 0 && index < 256
               ? tables->GetIPRPParamTable(static_cast<uint8_t>(index))
               : nullptr;
}

// 1 when the cell was read; *out is 0 otherwise.
int ReadInt(const C2DA* table, int row, const char* column, int* out) {
    *out = 0;
    // A null table or a negative row counts as a cell that could not be read. The second reset
    // clears whatever a failed read may have left in *out, so callers can use the value without
    // testing the result.
    if (table == nullptr || row < 0 || table->GetINTEntry(row, CQelString(column), out) == 0) {
        *out = 0;
        return 0;
    }
    return 1;
}

// The text of the "Name" reference at the row; empty when it cannot be read.
CQelString NameText(const C2DA* table, int row) {
    int reference = 0;
    return ReadInt(table, row, "Name", &reference) ? CQVSItem::GetGUIText(reference) : CQelString();
}

// A subtype table named by a rule table, loaded for the time of one lookup.
std::unique_ptr<C2DA> LoadSubtypeTable(const C2DA* itemPropDef, int type) {
    CQelString name;
    // The caller owns the table and it is freed with the pointer, so no text reference may depend
    // on it afterwards. Null covers three cases: no name in the row, a name that is no resource
    // name, and a table that fails to load.
    if (itemPropDef == nullptr ||
        itemPropDef->GetCQelStringEntry(type, CQelString("SubTypeResRef"), &name) == 0 ||
        !QelIsResourceName(name)) {
        return nullptr;
    }
    std::unique_ptr<C2DA> table(new C2DA(CResRef(name), 0));
    if (table->Load2DArray() == 0) {
        return nullptr;
    }
    return table;
}

// Tests only that the row names a table, without loading it. It can therefore be true where
// LoadSubtypeTable still returns null, a case AddProperty has to handle separately.
bool HasSubtypeTable(const C2DA* itemPropDef, int type) {
    CQelString name;
    return itemPropDef != nullptr &&
           itemPropDef->GetCQelStringEntry(type, CQelString("SubTypeResRef"), &name) != 0 &&
           QelIsResourceName(name);
}

// The short form's name reference; kNoText leaves the name out.
int32_t ShortName(int32_t reference) {
    // Works on references, not on texts, so it holds in any language. The first group loses its
    // name, the next ones get another label (675 becomes 686), and the rest stay as they are.
    switch (reference) {
        case 48014:
        case 659:
        case 678:
        case 680:
        case 705:
            return kNoText;
        case 662:
            return 129935;
        case 672:
            return 129931;
        case 673:
            return 129933;
        case 675:
            return 686;
        case 700:
            return 129930;
        default:
            return reference;
    }
}

// What the short form does with a subtype reference.
enum class ShortSubtype { kKeep, kNone, kDropProperty };

// Only 731 and 798 change the reference, both to the shared physical label. kNone keeps the
// property but gives no subtype text, while kDropProperty makes the caller give up the whole
// property.
ShortSubtype ShortSubtypeKind(int32_t* reference) {
    switch (*reference) {
        case 0:
        case 727:
        case 728:
            return ShortSubtype::kNone;
        case 729:
        case 730:
        case 796:
        case 797:
            return ShortSubtype::kDropProperty;
        case 731:
        case 798:
            *reference = kItemPropertyTextTextPhysical;
            return ShortSubtype::kKeep;
        default:
            return ShortSubtype::kKeep;
    }
}

// The six characters are compared directly, so the answer does not depend on the locale, nor on
// whether char is signed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

CQelString CQVSItem::GetGUIText(int32_t stringRef) {
    if (stringRef == kNoText) {
        return CQelString();
    }
    // Only -1 is held back above. Another negative reference goes on as a large unsigned number,
    // for instance -2 as 4294967294.
    const uint32_t reference = static_cast<uint32_t>(stringRef);
    if (g_cQVSItemServices.GetGUIString != nullptr) {
        return g_cQVSItemServices.GetGUIString(reference);
    }
    if (g_pTlkTable == nullptr) {
        return CQelString();
    }
    CQelString text = g_pTlkTable->GetSimpleString(reference);
    g_pTlkTable->ParseStr(text);
    return text;
}

// The four texts are written only when found and are not cleared at the start, so pass them in
// empty. Otherwise an old text survives an early return or a missing table cell.
void CQVSItem::GetPropertyStrings(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value,
                                  CQelString& name, CQelString& subtypeName, CQelString& costName,
                                  CQelString& paramName, int shortForm) {
    C2DA* itemPropDef = ItemPropDef();
    int32_t nameRef = 0;
    if (!ReadInt(itemPropDef, type, "Name", &nameRef)) {
        return;
    }
    // The exchange must come before the text is fetched, because ShortName knows references only.
    if (shortForm) {
        nameRef = ShortName(nameRef);
    }
    if (nameRef != kNoText) {
        name = GetGUIText(nameRef);
    }
    std::unique_ptr<C2DA> subtypes = LoadSubtypeTable(itemPropDef, type);
    if (subtypes != nullptr) {
        int32_t subtypeRef = 0;
        if (ReadInt(subtypes.get(), subtype, "Name", &subtypeRef)) {
            // The long form skips the exchange and keeps the subtype's own reference, whatever its
            // value.
            ShortSubtype kind = shortForm ? ShortSubtypeKind(&subtypeRef) : ShortSubtype::kKeep;
            if (kind == ShortSubtype::kDropProperty) {
                // The name was already filled in above and has to be taken back. With all four
                // texts empty, GetPropertiesOnlyDescription writes no line for this property.
                name = CQelString();
                return;
            }
            if (kind == ShortSubtype::kKeep) {
                subtypeName = GetGUIText(subtypeRef);
            }
        }
    }
    int costTable = 0;
    // A lookup in two steps: the property's row gives the number of a cost table, and the cost
    // value is the row in that table. References of 0 or below give no cost text.
    if (costValue != kItemPropertyTextNoCost && ReadInt(itemPropDef, type, "CostTableResRef", &costTable)) {
        int32_t costRef = 0;
        if (ReadInt(CostTable(costTable), costValue, "Name", &costRef) && costRef > 0) {
            costName = GetGUIText(costRef);
        }
    }
    if (param1Value != kItemPropertyTextNoParam) {
        int paramTable = 0;
        // The property's own parameter table comes first; the subtype's row is asked only when
        // that cell cannot be read. AddProperty does it the other way round. The subtype table may
        // be null here, which ReadInt accepts.
        if (ReadInt(itemPropDef, type, "Param1ResRef", &paramTable)) {
            paramName = NameText(ParamTable(paramTable), param1Value);
        } else if (ReadInt(subtypes.get(), subtype, "Param1ResRef", &paramTable)) {
            paramName = NameText(ParamTable(paramTable), param1Value);
        }
    }
}

// The cost value is the row of the damage table. Without a readable row it is a fixed amount, so 7
// gives 7 to 7. A row with 0 dice gives 1 to the cost value, and 2 dice of 6 give 2 to 12.
void CQVSItem::GetPropertyDamageRange(uint16_t costValue, int& low, int& high) {
    CTwoDimArrays* tables = ItemPropertyTextTables();
    const C2DA* costs = tables != nullptr ? tables->m_pIPRPDamageTable : nullptr;
    int dice = 0;
    if (!ReadInt(costs, costValue, "NumDice", &dice)) {
        low = high = costValue;
        return;
    }
    if (dice == 0) {
        low = 1;
        high = costValue;
        return;
    }
    int die = 0;
    ReadInt(costs, costValue, "Die", &die);
    low = dice;
    high = dice * die;
}

void CQVSItem::GetDamageTypeString(unsigned flags, CQelString& out) {
    // Bits 3 to 13, one name each; the three physical kinds share one name.
    static const int32_t kKindTexts[] = {38553, 38554, 38555, 38556, 38557, 38558,
                                         38559, 38560, 38561, 38562, 41903};
    // Pass the text in empty. With no physical bit set, the names are put straight after whatever
    // it held; with one set, the old content is replaced.
    std::string text = out.CStr();
    bool first = true;
    if ((flags & 7u) != 0) {
        text = GetGUIText(kItemPropertyTextTextPhysical).CStr();
        first = false;
    }
    // The table index is the bit less 3, so its eleven entries must stay in bit order. Flags 0x09
    // give the physical label, then ", " and the text of 38553.
    for (int bit = 3; bit <= 13; ++bit) {
        if ((flags & (1u << bit)) == 0) {
            continue;
        }
        if (!first) {
            text += ", ";
        }
        text += GetGUIText(kKindTexts[bit - 3]).CStr();
        first = false;
    }
    out = text.c_str();
}

// The parameter picks the row for chance and duration, and the cost value picks the row of cost
// table 25 for the DC. ReadInt writes 0 for a cell it cannot read, so all three results are set in
// any case.
void CQVSItem::GetPropertyChanceDurationDC(uint16_t costValue, uint8_t param1Value, int& chance,
                                           int& durationRounds, int& dc) {
    CTwoDimArrays* tables = ItemPropertyTextTables();
    const C2DA* durations = tables != nullptr ? tables->m_pOnHitDurationTable : nullptr;
    ReadInt(durations, param1Value, "EffectChance", &chance);
    ReadInt(durations, param1Value, "DurationRounds", &durationRounds);
    ReadInt(CostTable(25), costValue, "Value", &dc);
}

int CQVSItem::GetExistsHigherValuedProperty(uint16_t type, uint16_t subtype, uint16_t value) {
    // Looks at passive properties only, and only at those in force. The comparison is strict: a
    // second property of equal value does not count as higher.
    for (const CQVItemProperty& p : m_lPassiveProperties) {
        if (IsPropertyInForce(p) && p.m_nPropertyName == type && p.m_nSubType == subtype &&
            p.m_nCostValue > value) {
            return 1;
        }
    }
    return 0;
}

// Builds one line of the form "Name: Subtype, Cost, Parameter" and leaves out the parts the tables
// do not call for. Without a readable name no line is added.
void CQVSItem::AddProperty(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value,
                           CQelArrayList<CQelString>& lines) {
    C2DA* itemPropDef = ItemPropDef();
    int32_t nameRef = 0;
    if (!ReadInt(itemPropDef, type, "Name", &nameRef)) {
        return;
    }
    const bool hasSubtypes = HasSubtypeTable(itemPropDef, type);
    int costTable = 0;
    // Cost table 0 means "no cost part", so a failed read needs no flag. Parameter table 0 is a
    // usable table, which is why hasParams is kept apart from its number.
    ReadInt(itemPropDef, type, "CostTableResRef", &costTable);
    int paramTable = 0;
    bool hasParams = ReadInt(itemPropDef, type, "Param1ResRef", &paramTable) != 0;
    std::string line = GetGUIText(nameRef).CStr();
    if (hasSubtypes || costTable != 0 || hasParams) {
        line += ":";
    }
    if (hasSubtypes) {
        std::unique_ptr<C2DA> subtypes = LoadSubtypeTable(itemPropDef, type);
        // The row names a subtype table that does not load. The half-built line is dropped and the
        // list stays as it was.
        if (subtypes == nullptr) {
            return;
        }
        int32_t subtypeRef = 0;
        const bool named = ReadInt(subtypes.get(), subtype, "Name", &subtypeRef) != 0;
        int value = 0;
        // The subtype's row may replace the property's tables. A cost table of 0 there leaves the
        // earlier choice standing, whereas a parameter table replaces it as soon as the cell can
        // be read, 0 included.
        if (ReadInt(subtypes.get(), subtype, "CostTableResRef", &value) && value != 0) {
            costTable = value;
        }
        if (ReadInt(subtypes.get(), subtype, "Param1ResRef", &value)) {
            paramTable = value;
            hasParams = true;
        }
        line += " ";
        // The first three subtypes of this property share the one physical label instead of using
        // their own names.
        if (type == kDamageBonus && subtype <= 2) {
            line += GetGUIText(kItemPropertyTextTextPhysical).CStr();
        } else if (named) {
            line += GetGUIText(subtypeRef).CStr();
        }
        // Must follow the overrides above, since they decide whether another part comes. The comma
        // depends on a part being due, not on its text being non-empty.
        if (costTable != 0 || hasParams) {
            line += ",";
        }
    }
    if (costTable != 0) {
        line += " ";
        line += NameText(CostTable(costTable), costValue).CStr();
        if (hasParams) {
            line += ",";
        }
    }
    if (hasParams) {
        line += " ";
        line += NameText(ParamTable(paramTable), param1Value).CStr();
    }
    lines.Add(CQelString(line.c_str()));
}

// Uses up the list: each round writes the smallest line and deletes it, so the list is empty
// afterwards. An empty list leaves the output untouched, without even the heading.
void CQVSItem::GetSortedPropertyStrings(CQelArrayList<CQelString>& lines, CQelString& out) {
    if (lines.m_nCount == 0) {
        return;
    }
    std::string text = GetGUIText(kTextProperties).CStr();
    text += ":\n";
    while (lines.m_nCount > 0) {
        int smallest = 0;
        for (int i = 1; i < lines.m_nCount; ++i) {
            if (lines[i] < lines[smallest]) {
                smallest = i;
            }
        }
        text += lines[smallest].CStr();
        text += "\n";
        lines.DelIndex(smallest);
    }
    out = text.c_str();
}

// Gathers the properties of one upgrade type from both lists. The order of collection does not
// matter, because GetSortedPropertyStrings sorts the lines before joining them.
CQelString CQVSItem::GetKeyedPropertyString(uint8_t upgradeType) {
    CQelArrayList<CQelString> lines;
    for (const std::vector<CQVItemProperty>* list : {&m_lActiveProperties, &m_lPassiveProperties}) {
        for (const CQVItemProperty& p : *list) {
            if (p.m_nUpgradeType != upgradeType) {
                continue;
            }
            // Enhancement does not go through AddProperty, as its one line names two effects: a
            // cost value of 3 gives the enhancement label with " +3", a comma, and the damage
            // label with " +3".
            if (p.m_nPropertyName != kEnhancement) {
                AddProperty(p.m_nPropertyName, p.m_nSubType, p.m_nCostValue, p.m_nParam1Value, lines);
                continue;
            }
            std::string line;
            if (p.m_nCostValue != 0) {
                const std::string value = std::to_string(p.m_nCostValue);
                line = std::string(GetGUIText(kTextEnhancement).CStr()) + " +" + value + ", " +
                       GetGUIText(kItemPropertyTextTextDamage).CStr() + " +" + value;
            }
            lines.Add(CQelString(line.c_str()));
        }
    }
    CQelString out;
    GetSortedPropertyStrings(lines, out);
    return out;
}

CQelString CQVSItem::GetPropertiesOnlyDescription() {
    std::string text;
    int written = 0;
    // The limit counts lines written, not properties looked at. One that yields no text takes no
    // place, and the search goes on to the next.
    for (size_t i = 0; i < m_lPassiveProperties.size() && written < kCompactLines; ++i) {
        const CQVItemProperty& p = m_lPassiveProperties[i];
        CQelString nameText, subtypeText, costText, paramText;
        // The parameter marker keeps paramText empty, and the final 1 asks for the short form,
        // which may blank all the texts. The four strings are made anew in each round because the
        // call does not clear them.
        GetPropertyStrings(p.m_nPropertyName, p.m_nSubType, p.m_nCostValue, kItemPropertyTextNoParam,
                           nameText, subtypeText, costText, paramText, 1);
        const std::string n = nameText.CStr();
        const std::string s = subtypeText.CStr();
        const std::string c = costText.CStr();
        text += n;
        if (!c.empty()) {
            if (n.empty()) {
                // The empty name must be tested first, since back() on an empty string is
                // undefined. A name ending in "+" takes the value directly, so "Name +" and "3"
                // give "Name +3"; other names give "Name: 3".
                text += c;
            } else if (n.back() == '+') {
                text += c;
            } else {
                text += ": " + c;
            }
        }
        if (!s.empty()) {
            // The separator depends on what is already written: "Name: Cost, Subtype", "Name:
            // Subtype", "Cost Subtype" or the subtype alone.
            if (!n.empty() && !c.empty()) {
                text += ", " + s;
            } else if (!n.empty()) {
                text += ": " + s;
            } else if (!c.empty()) {
                text += " " + s;
            } else {
                text += s;
            }
        }
        if (!n.empty() || !s.empty() || !c.empty()) {
            text += "\n";
            ++written;
        }
    }
    return CQelString(text.c_str());
}

// Skips the first word, then an optional literal, then reads a signed whole number. With '=' as
// literal, "size = -12 x" gives -12 and returns 1; text after the digits is ignored. On failure it
// returns 0 with *out at 0.
int CQVSItem::ReadTextNumber(const char* text, char literal, int* out) {
    *out = 0;
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (IsBlank(*p)) {
        ++p;
    }
    // The first word: everything up to the next blank.
    if (*p == '\0') {
        return 0;
    }
    // The word ends at a blank only, not at the literal. "size=5" is thus taken as one word and
    // nothing is left to read, so the call fails.
    while (*p != '\0' && !IsBlank(*p)) {
        ++p;
    }
    while (IsBlank(*p)) {
        ++p;
    }
    // A literal of 0 means that none is expected. Otherwise it must be the next character after
    // the blanks.
    if (literal != 0) {
        if (*p != literal) {
            return 0;
        }
        ++p;
        while (IsBlank(*p)) {
            ++p;
        }
    }
    bool negative = false;
    // The sign has to touch the digits: "- 5" fails at the digit test below.
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return 0;
    }
    // Saturates rather than overflows on an overlong number.
    const long long kLimit = 2147483647LL;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Held one above the limit, so that a negative number can still reach -2147483648. It also
        // keeps the next multiplication by ten far inside the 64-bit range.
        if (value > kLimit + 1) {
            value = kLimit + 1;
        }
    }
    if (negative) {
        value = -value;
    } else if (value > kLimit) {
        value = kLimit;
    }
    *out = static_cast<int>(value);
    return 1;
}
