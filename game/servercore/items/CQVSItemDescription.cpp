// The examine text of an item that the item screens show under the pointer:
// what using it requires, its weapon values, its attack and defence
// modifiers and its other properties, then its identified description.
// Figures come from the base item and the passive properties in force;
// labels are talk-table texts, only ever appended, never used as formats.
#include <string>
#include <vector>

#include "C2DA.h"
#include "CQVBaseItem.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"

namespace {

// Passed in place of a cost or parameter value when a line has no use for that name.
// GetPropertyStrings then leaves the matching string as it was, which is empty for callers that go
// through NamesOf.
const uint16_t kNoCost = 0xFFFF;
const uint8_t kNoParam = 255;
// The one base item treated as a weapon even when its weapon type is 0. It gets no critical threat
// line, and its damage is a single bonus instead of a range.
const int32_t kGauntlet = 45;
// Talk-table references of the labels, resolved through Text each time a line is built.
const int32_t kTextDamage = 31385;
const int32_t kTextVersus = 1395;
const int32_t kTextPhysical = 38552;
const int32_t kTextAttack = 38566;
const int32_t kTextOnHit = 38583;
const int32_t kTextChance = 38574;
const int32_t kTextSeconds = 47878;
const int32_t kTextDC = 48756;

// Copies the characters into a std::string before the temporary that GetGUIText returns is gone,
// so the result can be kept. Reference -1 gives an empty string.
std::string Text(int32_t reference) {
    return CQVSItem::GetGUIText(reference).CStr();
}

std::string ItemDescriptionNumber(int value) {
    return std::to_string(value);
}

// "+low" when the ends are equal, else "+low-high".
std::string Amount(int low, int high) {
    // Amount(2, 2) gives "+2" and Amount(2, 8) gives "+2-8". The sign is a literal, so the
    // function suits bonuses only.
    std::string text = "+";
    text += ItemDescriptionNumber(low);
    if (low != high) {
        text += "-";
        text += ItemDescriptionNumber(high);
    }
    return text;
}

// Null while the rules or their tables are absent. Every caller checks for that and falls back to
// an empty name or 0.
CTwoDimArrays* ItemDescriptionTables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

// The text of the "NAME" reference of a rule-table row; empty when unread.
std::string RowName(C2DA* CTwoDimArrays::*member, int row) {
    // The member pointer picks which rule table to read, so one function serves the feat, gender,
    // subrace and other tables that have a "NAME" column.
    CTwoDimArrays* tables = ItemDescriptionTables();
    C2DA* table = tables != nullptr ? tables->*member : nullptr;
    int reference = 0;
    if (table == nullptr || row < 0 || table->GetINTEntry(row, CQelString("NAME"), &reference) == 0) {
        return std::string();
    }
    return Text(reference);
}

// Turns a property's cost value, which is a row number, into the figure in the "Value" column of
// the given cost table. A missing table or unread entry counts as 0.
int CostValueOf(int costTable, int row) {
    CTwoDimArrays* tables = ItemDescriptionTables();
    C2DA* table = tables != nullptr ? tables->GetIPRPCostTable(static_cast<uint8_t>(costTable)) : nullptr;
    int value = 0;
    if (table == nullptr || table->GetINTEntry(row, CQelString("Value"), &value) == 0) {
        return 0;
    }
    return value;
}

// Null until both the server and its facade exist, so callers must test the result.
CQVPartyTable* PartyTable() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && server->m_pFacade != nullptr ? server->m_pFacade->GetPartyTable() : nullptr;
}

// The names of one property (long form).
struct Names {
    // In order: property name, subtype name, cost name and parameter name, as NamesOf fills them.
    std::string n, s, c, r;
};

Names NamesOf(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value = kNoParam) {
    // Each call starts with new strings because GetPropertyStrings does not clear what it does not
    // produce. Reusing strings would carry a name over from the property before.
    CQelString name, subtypeName, costName, paramName;
    CQVSItem::GetPropertyStrings(type, subtype, costValue, param1Value, name, subtypeName, costName,
                                 paramName, 0);
    return Names{name.CStr(), subtypeName.CStr(), costName.CStr(), paramName.CStr()};
}

// The parameter name is left out unless the caller passes the parameter value itself, as OnHit
// does.
Names NamesOf(const CQVItemProperty& p, uint8_t param1Value = kNoParam) {
    return NamesOf(p.m_nPropertyName, p.m_nSubType, p.m_nCostValue, param1Value);
}

// Builds the text of one item; the sections append to m_sText in order.
class ItemDescription {
public:
    // Filters once, so every section works on passive properties in force without testing again.
    // The list holds pointers into the item's own vector, so that vector must not change while
    // this object lives. Active properties are not gathered here; Uses reads them from the item.
    ItemDescription(CQVSItem& item, const CQVBaseItem& base) : m_rItem(item), m_rBase(base) {
        for (const CQVItemProperty& p : item.m_lPassiveProperties) {
            if (item.IsPropertyInForce(p)) {
                m_lProperties.push_back(&p);
            }
        }
    }

    // Appends each piece in order.
    template <typename... Pieces>
    void Put(const Pieces&... pieces) {
        (m_sText.append(pieces), ...);
    }

    // Runs the sections in display order. They all append to the same text, so a second call on
    // one object would repeat everything.
    std::string Build() {
        Requirements();
        if (m_rBase.m_nWeaponType != 0 || m_rItem.m_nBaseItem == kGauntlet) {
            WeaponValues();
        }
        AttackModifiers();
        Defence();
        Miscellaneous();
        return m_sText;
    }

private:
    bool Has(std::initializer_list<uint16_t> types) const {
        for (const CQVItemProperty* p : m_lProperties) {
            for (uint16_t type : types) {
                if (p->m_nPropertyName == type) {
                    return true;
                }
            }
        }
        return false;
    }

    // The result keeps the order of the item's property list, not the order in which the types are
    // named. The break stops a property from being added twice.
    std::vector<const CQVItemProperty*> OfType(std::initializer_list<uint16_t> types) const {
        std::vector<const CQVItemProperty*> found;
        for (const CQVItemProperty* p : m_lProperties) {
            for (uint16_t type : types) {
                if (p->m_nPropertyName == type) {
                    found.push_back(p);
                    break;
                }
            }
        }
        return found;
    }

    // Adds the raw cost values, without a cost table lookup. This fits only types whose cost value
    // is the amount itself.
    int SumCost(uint16_t type) const {
        int sum = 0;
        for (const CQVItemProperty* p : OfType({type})) {
            sum += p->m_nCostValue;
        }
        return sum;
    }

    // Compares only within the same type and subtype. Equal values do not beat each other, so two
    // properties of value 3 both pass, while a 1 beside a 3 does not.
    bool Strongest(const CQVItemProperty& p) const {
        return m_rItem.GetExistsHigherValuedProperty(p.m_nPropertyName, p.m_nSubType, p.m_nCostValue) == 0;
    }

    bool RequiresFeat(uint16_t feat) const {
        for (uint8_t i = 0; i < m_rBase.m_nRequiredFeats; ++i) {
            if (m_rBase.GetRequiredFeat(i) == feat) {
                return true;
            }
        }
        return false;
    }

    // The number a name carries behind its first word; 0 when it has none.
    static int NumberIn(const std::string& text, char literal) {
        int value = 0;
        // The return code can be ignored because ReadTextNumber sets the value to 0 when it finds
        // no number.
        CQVSItem::ReadTextNumber(text.c_str(), literal, &value);
        return value;
    }

    // Each part writes its own heading and closing blank line, and nothing at all when it has no
    // entries.
    void Requirements() {
        Attributes();
        Feats();
        NamedList(60, 47995, &CTwoDimArrays::m_pGenderTable);
        NamedList(61, 48013, &CTwoDimArrays::m_pSubraceTable);
        PlayerCharacter();
        Companion();
    }

    void Attributes() {
        bool any = false;
        for (const CQVItemProperty* p : OfType({69})) {
            // The heading waits for the first property, so an item without this requirement gets
            // neither the heading nor the blank line below.
            if (!any) {
                Put(Text(117597), ":\n");
                any = true;
            }
            // Subtypes 0 to 5 select the labels 117591 to 117596, so subtype 2 takes 117593. A
            // higher subtype has no label here and shows only its number.
            if (p->m_nSubType <= 5) {
                Put(Text(117591 + p->m_nSubType), ": ");
            }
            // The cost value is a row of cost table 26; the required figure is read from that row.
            Put(ItemDescriptionNumber(CostValueOf(26, p->m_nCostValue)), "\n");
        }
        if (any) {
            m_sText += "\n";
        }
    }

    // Collects the feats the base item requires, then those the item adds through type 57, whose
    // subtype is the feat. Feat 0 stands for no feat in both sources. The heading is written only
    // after the list is known to hold something.
    void Feats() {
        std::vector<uint16_t> feats;
        bool weaponFeatShown = false;
        for (uint8_t i = 0; i < m_rBase.m_nRequiredFeats; ++i) {
            uint16_t feat = m_rBase.GetRequiredFeat(i);
            if (feat == 0) {
                continue;
            }
            // Of the three weapon-proficiency feats only the first kind applies.
            if (feat >= 4 && feat <= 6) {
                if (weaponFeatShown) {
                    continue;
                }
                weaponFeatShown = true;
                // The choice looks at the whole requirement list, preferring 4, then 6, then 5.
                // With 5 listed before 6, the entry takes the place of the 5 but shows feat 6, and
                // the later 6 is skipped.
                feat = RequiresFeat(4) ? 4 : RequiresFeat(6) ? 6 : 5;
            }
            feats.push_back(feat);
        }
        for (const CQVItemProperty* p : OfType({57})) {
            if (p->m_nSubType != 0) {
                feats.push_back(p->m_nSubType);
            }
        }
        if (feats.empty()) {
            return;
        }
        Put(Text(38536), ":\n");
        for (uint16_t feat : feats) {
            std::string name = RowName(&CTwoDimArrays::m_pFeatTable, feat);
            // Only the first colon is replaced, so "Name:Kind" becomes "Name - Kind". A name
            // without a colon stays as it is.
            const size_t colon = name.find(':');
            if (colon != std::string::npos) {
                name = name.substr(0, colon) + " - " + name.substr(colon + 1);
            }
            Put(name, "\n");
        }
        m_sText += "\n";
    }

    // Lists the properties of one type under a heading. The subtype is the row of the given table
    // that holds the name.
    void NamedList(uint16_t type, int32_t header, C2DA* CTwoDimArrays::*table) {
        const std::vector<const CQVItemProperty*> found = OfType({type});
        if (found.empty()) {
            return;
        }
        Put(Text(header), ":\n");
        for (const CQVItemProperty* p : found) {
            Put(RowName(table, p->m_nSubType), "\n");
        }
        m_sText += "\n";
    }

    void PlayerCharacter() {
        const std::vector<const CQVItemProperty*> found = OfType({62});
        if (found.empty()) {
            return;
        }
        Put(Text(48026), ":\n");
        for (const CQVItemProperty* p : found) {
            // Subtype 0 means the current player character, whose name comes from the party table.
            // Other subtypes are rows of a rule table. With no party table, the line for subtype 0
            // stays empty.
            if (p->m_nSubType != 0) {
                m_sText += RowName(&CTwoDimArrays::m_pIPRPPCTable, p->m_nSubType);
            } else if (CQVPartyTable* party = PartyTable()) {
                m_sText += party->m_sPCName.CStr();
            }
            m_sText += "\n";
        }
        m_sText += "\n";
    }

    void Companion() {
        CQVPartyTable* party = PartyTable();
        // The section depends on the party as well as on the item: an influence of -1 for entry 1,
        // or no party table, leaves it out.
        if (party == nullptr || party->GetInfluence(1) == -1) {
            return;
        }
        switch (m_rItem.m_nBaseItem) {
            case 35:
            case 36:
            case 37:
            case 97:
            case 98:
            case 99:
            case 102:
                Put(Text(130590), ":\n", Text(102045), "\n\n");
                break;
            default:
                break;
        }
    }

    void WeaponValues() {
        Damage();
        // The two calls differ in their line ending: type 12 ends its line, while type 13 also
        // leaves a blank line after it.
        DamageVersus(12, "\n");
        DamageVersus(13, "\n\n");
        EnhancementNames();
        ExtraDamageKinds();
        Range();
        // The damage line of this base item is a plain bonus, so the threat range and multiplier
        // are left out.
        if (m_rItem.m_nBaseItem != kGauntlet) {
            CriticalThreat();
        }
        OnHit();
        if (m_rBase.m_nWeaponSize == 2) {
            Put(Text(42145), "\n\n");
        }
    }

    void Damage() {
        // Type 31 overrides the whole calculation: dice, bonuses and penalties are ignored and the
        // damage is shown as 1.
        if (Has({31})) {
            Put(Text(kTextDamage), ": 1\n");
            return;
        }
        // Starts from the dice alone: two dice of six sides give 2 to 12. A type 5 bonus of 3
        // makes that 5 to 15, and a type 15 penalty of 1 then makes it 4 to 14.
        int low = m_rBase.m_nNumDice;
        int high = m_rBase.m_nNumDice * m_rBase.m_nDieToRoll;
        const unsigned flags = static_cast<unsigned>(m_rItem.GetDamageFlags());
        CQelString kinds;
        CQVSItem::GetDamageTypeString(flags, kinds);
        const std::string t = kinds.CStr();
        for (const CQVItemProperty* p : OfType({15, 5, 11})) {
            if (p->m_nPropertyName == 15) {
                low -= p->m_nCostValue;
                high -= p->m_nCostValue;
            } else if (p->m_nPropertyName == 5) {
                // Type 5 counts here and again in the attack bonus of AttackModifiers.
                low += p->m_nCostValue;
                high += p->m_nCostValue;
            } else if ((flags & (1u << (p->m_nSubType % 32))) != 0) {
                int rangeLow = 0, rangeHigh = 0;
                CQVSItem::GetPropertyDamageRange(p->m_nCostValue, rangeLow, rangeHigh);
                low += rangeLow;
                high += rangeHigh;
            }
        }
        // Nothing can be shown for a maximum of 0, as on an item without dice or bonuses.
        if (high == 0) {
            return;
        }
        Put(Text(kTextDamage), ": ");
        if (m_rItem.m_nBaseItem == kGauntlet) {
            Put(t, t.empty() ? "" : " ", "+", ItemDescriptionNumber(high), "\n\n");
        } else {
            // Penalties can push the low end below 1, so it is raised for display. One die of four
            // sides with a penalty of 2 runs from -1 to 2 and is shown as "1-2".
            Put(t, t.empty() ? "" : ", ", ItemDescriptionNumber(low < 1 ? 1 : low), "-",
                ItemDescriptionNumber(high), "\n\n");
        }
    }

    // Damage against a kind of foe (types 12 and 13): one summed line.
    void DamageVersus(uint16_t type, const char* end) {
        const std::vector<const CQVItemProperty*> found = OfType({type});
        if (found.empty()) {
            return;
        }
        int low = 0, high = 0;
        for (const CQVItemProperty* p : found) {
            int rangeLow = 0, rangeHigh = 0;
            CQVSItem::GetPropertyDamageRange(p->m_nCostValue, rangeLow, rangeHigh);
            low += rangeLow;
            high += rangeHigh;
        }
        const CQVItemProperty& last = *found.back();
        // The cost name is not asked for because the summed amount takes its place. The parameter
        // value is passed because the parameter name opens the line.
        const Names names = NamesOf(type, last.m_nSubType, kNoCost, last.m_nParam1Value);
        Put(names.r, ": ", Amount(low, high), " ", Text(kTextVersus), " ", names.s, end);
    }

    void EnhancementNames() {
        for (const CQVItemProperty* p : OfType({16})) {
            if (!Strongest(*p)) {
                continue;
            }
            // The bonus is taken from the subtype name, so a name of the form "word +2" gives 2.
            // The cost name follows in brackets.
            const Names names = NamesOf(*p);
            Put(names.n, ": +", ItemDescriptionNumber(NumberIn(names.s, '+')), " (", names.c, ")\n\n");
        }
    }

    // Subtypes 0, 1 and 2 form one group, shown under the common physical label. Every other
    // subtype is a group of its own.
    static int DamageGroup(uint16_t subtype) { return subtype <= 2 ? 0 : subtype; }

    // Damage bonuses of kinds the weapon does not deal, summed per kind.
    void ExtraDamageKinds() {
        const unsigned flags = static_cast<unsigned>(m_rItem.GetDamageFlags());
        std::vector<const CQVItemProperty*> extra;
        for (const CQVItemProperty* p : OfType({11})) {
            if ((flags & (1u << (p->m_nSubType % 32))) == 0) {
                extra.push_back(p);
            }
        }
        // Groups already printed. Each group is summed when its first member is met, so the line
        // follows the property order. Bonuses of 1-4 on subtype 0 and 2-2 on subtype 2 become one
        // entry, "+3-6", with the physical label.
        std::vector<int> done;
        for (const CQVItemProperty* p : extra) {
            const int group = DamageGroup(p->m_nSubType);
            bool seen = false;
            for (int g : done) {
                seen = seen || g == group;
            }
            if (seen) {
                continue;
            }
            int low = 0, high = 0;
            for (const CQVItemProperty* member : extra) {
                if (DamageGroup(member->m_nSubType) == group) {
                    int rangeLow = 0, rangeHigh = 0;
                    CQVSItem::GetPropertyDamageRange(member->m_nCostValue, rangeLow, rangeHigh);
                    low += rangeLow;
                    high += rangeHigh;
                }
            }
            const Names names = NamesOf(*p);
            // An empty list means nothing has been printed yet, so the property name is written
            // once as heading and later groups are joined by commas.
            if (done.empty()) {
                Put(names.n, ": ");
            } else {
                Put(", ");
            }
            Put(Amount(low, high), " ", (group == 0 ? Text(kTextPhysical) : names.s));
            done.push_back(group);
        }
        if (!done.empty()) {
            m_sText += "\n\n";
        }
    }

    void Range() {
        if (m_rBase.m_nRangedWeapon == 0) {
            return;
        }
        // The cast drops the fraction, so a range of 28.9 is shown as "28m".
        Put(Text(38565), ": ", ItemDescriptionNumber(static_cast<int>(m_rBase.m_fMaxAttackRange)), "m\n\n");
    }

    void CriticalThreat() {
        Put(Text(38571), ":\n");
        int threat = m_rBase.m_nCritThreat;
        // Doubles the threat once, however many type 28 properties the item has.
        if (Has({28})) {
            threat *= 2;
        }
        int low = 0, high = 0;
        for (const CQVItemProperty* p : OfType({49})) {
            int rangeLow = 0, rangeHigh = 0;
            CQVSItem::GetPropertyDamageRange(p->m_nCostValue, rangeLow, rangeHigh);
            low += rangeLow;
            high += rangeHigh;
        }
        // The threat counts the die results up to 20. A threat of 2 gives 21 - 2 = 19 and so
        // "19-20"; doubled to 4 it gives "17-20".
        Put(ItemDescriptionNumber(21 - threat), "-20,x", ItemDescriptionNumber(m_rBase.m_nCritMult));
        // The summed type 49 damage follows the multiplier and is left out when there is none.
        if (low != 0 || high != 0) {
            Put(" +", ItemDescriptionNumber(low), "-", ItemDescriptionNumber(high));
        }
        m_sText += "\n\n";
    }

    void OnHit() {
        for (const CQVItemProperty* p : OfType({32})) {
            // The parameter value is passed on purpose: several of the layouts below print the
            // parameter name.
            const Names names = NamesOf(*p, p->m_nParam1Value);
            int chance = 0, rounds = 0, dc = 0;
            CQVSItem::GetPropertyChanceDurationDC(p->m_nCostValue, p->m_nParam1Value, chance, rounds, dc);
            const std::string head = Text(kTextOnHit) + ": ";
            const uint16_t subtype = p->m_nSubType;
            // The subtype decides which figures make sense. Subtypes 0 to 5 show chance, duration
            // and difficulty, with a round counted as three seconds, so 2 rounds read as 6.
            // Subtypes above 11 print nothing.
            if (subtype <= 5) {
                Put(head, names.s, " ", ItemDescriptionNumber(chance), "% ", Text(kTextChance), ", ",
                    ItemDescriptionNumber(rounds * 3), " ", Text(kTextSeconds), ", ", Text(kTextDC), " ",
                    ItemDescriptionNumber(dc), "\n\n");
            } else if (subtype == 6 || subtype == 8 || subtype == 9) {
                Put(head, names.s, " ", names.r, " ", names.c, "\n\n");
            } else if (subtype == 7) {
                // For this subtype the parameter is a row of the poison table, and the difficulty
                // comes from there instead of from the cost value.
                Put(head, names.r, " ", Text(kTextDC), " ",
                    ItemDescriptionNumber(PoisonSave(p->m_nParam1Value)), "\n\n");
            } else if (subtype == 10) {
                Put(head, names.s, " ", ", ", names.c, "\n\n");
            } else if (subtype == 11) {
                Put(head, names.s, " ", Text(kTextDC), " ", ItemDescriptionNumber(dc), "\n\n");
            }
        }
    }

    static int PoisonSave(int row) {
        CTwoDimArrays* tables = ItemDescriptionTables();
        C2DA* poison = tables != nullptr ? tables->m_pPoisonTable : nullptr;
        int value = 0;
        if (poison == nullptr || poison->GetINTEntry(row, CQelString("DC_SAVE"), &value) == 0) {
            return 0;
        }
        return value;
    }

    void AttackModifiers() {
        int bonus = 0;
        if (Has({38, 8, 41, 5})) {
            // Types 5 and 38 raise the attack and types 8 and 41 lower it. Values 2 and 1 against
            // a penalty of 4 give 3 - 4 = -1. A total of 0 prints no line.
            bonus = SumCost(5) + SumCost(38) - SumCost(8) - SumCost(41);
        }
        if (bonus != 0) {
            // Only a positive total needs a sign added, since a negative number brings its own.
            Put(Text(kTextAttack), ": ", bonus > 0 ? "+" : "", ItemDescriptionNumber(bonus));
            if (m_rItem.m_nBaseItem == kGauntlet && g_pTlkTable != nullptr) {
                m_sText += g_pTlkTable->GetSimpleString(114160).CStr();
            }
            m_sText += "\n";
        }
        if (Has({6, 7, 39, 40})) {
            // The heading is already there when a general bonus was printed, so it is written only
            // when that bonus was 0.
            if (bonus == 0) {
                Put(Text(kTextAttack), ": ");
            }
            // Handles one type at a time, because the same subtype number in two types may not be
            // merged. Within a type, equal subtypes are summed into one line: values 1 and 2 for
            // one subtype give "+3".
            for (uint16_t type : {6, 7, 39, 40}) {
                const std::vector<const CQVItemProperty*> found = OfType({type});
                std::vector<uint16_t> done;
                for (const CQVItemProperty* p : found) {
                    bool seen = false;
                    for (uint16_t subtype : done) {
                        seen = seen || subtype == p->m_nSubType;
                    }
                    if (seen) {
                        continue;
                    }
                    done.push_back(p->m_nSubType);
                    int sum = 0;
                    for (const CQVItemProperty* q : found) {
                        sum += q->m_nSubType == p->m_nSubType ? q->m_nCostValue : 0;
                    }
                    Put("+", ItemDescriptionNumber(sum), " ", Text(kTextVersus), " ", NamesOf(*p).s, "\n");
                }
            }
        }
        m_sText += "\n";
    }

    void Defence() {
        ArmourClass();
        // Item type 15 never shows a dexterity limit, whatever its base item or properties say.
        if (m_rBase.m_nItemType != 15) {
            DexterityLimit();
        }
        if (Has({2, 3, 4, 14, 17})) {
            for (const CQVItemProperty* p : OfType({2, 3, 4, 14, 17})) {
                if (!Strongest(*p)) {
                    continue;
                }
                const Names names = NamesOf(*p);
                const std::string versus = names.c + " " + Text(kTextVersus) + " " + names.s + "\n\n";
                // Types 2 to 4 start with a plus sign and the cost name; types 14 and 17 start
                // with the property name instead.
                if (p->m_nPropertyName <= 4) {
                    Put("+", versus);
                } else {
                    Put(names.n, ": ", versus);
                }
            }
        }
    }

    void ArmourClass() {
        int ac = m_rBase.m_nBaseAC;
        for (const CQVItemProperty* p : OfType({1})) {
            // With an enchant value of 0 all type 1 bonuses add up; otherwise only the strongest
            // count. On a base of 5, bonuses of 1 and 3 give 9 in the first case and 8 in the
            // second.
            if (m_rBase.m_nACEnchant == 0 || Strongest(*p)) {
                ac += p->m_nCostValue;
            }
        }
        const std::vector<const CQVItemProperty*> penalties = OfType({20});
        if (!penalties.empty() && Strongest(*penalties.front())) {
            ac -= penalties.front()->m_nCostValue;
        }
        if (ac != 0) {
            Put(Text(38593), ": ", ItemDescriptionNumber(ac), "\n\n");
        }
    }

    void DexterityLimit() {
        const int base = m_rBase.m_nDexBonus;
        const int sum = SumCost(68);
        int value = base + sum;
        // A base of 255 means no limit, so an adjustment then becomes the limit by itself. Without
        // this step, 255 + 3 would wrap to 2 in the mask below instead of giving 3.
        if (base == 255 && sum != 0) {
            value = sum;
        }
        value &= 0xFF;
        // Still 255 after the adjustment means no limit, and no line is written.
        if (value != 255) {
            Put(Text(42144), ": +", ItemDescriptionNumber(value), "\n\n");
        }
    }

    // Uses of the activate-item properties; at most the charges allow.
    int MaxUses(uint16_t costValue) const {
        // Values 2 to 6 divide the full charge by 5 down to 1, rounding down. With 50 maximum
        // charges, value 2 gives 10 uses and value 6 gives 50.
        if (costValue >= 2 && costValue <= 6) {
            return m_rItem.m_nMaxCharges / (7 - costValue);
        }
        // Values 8 to 12 stand for 1 to 5 uses.
        if (costValue >= 8 && costValue <= 12) {
            return costValue - 7;
        }
        if (costValue >= 14 && costValue <= 18) {
            return 1;
        }
        // No countable limit; Uses then prints a fixed text instead of "left/max".
        return 0;
    }

    // The grouped lines come first, then OtherProperty goes through the whole list and picks the
    // types that get a line of their own.
    void Miscellaneous() {
        Uses();
        Immunities();
        Abilities();
        Resistances();
        Skills();
        for (const CQVItemProperty* p : m_lProperties) {
            OtherProperty(*p);
        }
    }

    void Uses() {
        for (int i = 0; i < m_rItem.GetActivePropertiesCount(); ++i) {
            const CQVItemProperty& p = *m_rItem.GetActiveProperty(i);
            // The force test is needed here because the constructor filtered only the passive
            // list.
            if (p.m_nPropertyName != 10 || !m_rItem.IsPropertyInForce(p)) {
                continue;
            }
            if (p.m_nCostValue == 1) {
                Put(Text(783), "\n\n");
                continue;
            }
            Put(Text(41899), ": ");
            const int max = MaxUses(p.m_nCostValue);
            if (max != 0) {
                // Uses left are looked up by position in the active list, so the loop index must
                // stay the index of that list.
                const int left = m_rItem.GetUsedActivePropertyUsesLeft(static_cast<uint8_t>(i));
                Put(ItemDescriptionNumber(left), "/", ItemDescriptionNumber(max), "\n\n");
            } else {
                Put(Text(41900), "\n\n");
            }
        }
    }

    void Immunities() {
        const std::vector<const CQVItemProperty*> found = OfType({24});
        // All immunities share one line: the first brings the property name, the others only add
        // their subtype name.
        for (size_t i = 0; i < found.size(); ++i) {
            const Names names = NamesOf(*found[i]);
            if (i == 0) {
                Put(names.n, ": ", names.s);
            } else {
                Put(", ", names.s);
            }
        }
        if (!found.empty()) {
            m_sText += "\n\n";
        }
    }

    void Abilities() {
        if (!Has({26, 33, 27, 34})) {
            return;
        }
        // The heading can go out before the Strongest filter, because the highest value of any
        // type and subtype passes it, so at least one entry follows.
        Put(Text(41935), ": ");
        // Tracks what was printed, not the loop position, since skipped properties must not leave
        // a comma behind.
        bool first = true;
        for (const CQVItemProperty* p : OfType({26, 33, 27, 34})) {
            if (!Strongest(*p)) {
                continue;
            }
            const Names names = NamesOf(*p);
            Put(first ? "" : ", ");
            first = false;
            // Types 26 and 27 are bonuses and print their cost name behind a plus. For the other
            // two the number is read out of a cost name such as "word -2" and printed behind a
            // minus.
            if (p->m_nPropertyName == 26 || p->m_nPropertyName == 27) {
                Put(names.s, " +", names.c);
            } else {
                Put(names.s, " -", ItemDescriptionNumber(NumberIn(names.c, '-')));
            }
        }
        m_sText += "\n\n";
    }

    void Resistances() {
        if (!Has({36, 21})) {
            return;
        }
        Put(Text(41936), ": ");
        bool first = true;
        for (const CQVItemProperty* p : OfType({36, 21})) {
            if (!Strongest(*p)) {
                continue;
            }
            const Names names = NamesOf(*p);
            Put(first ? "" : ", ", names.s, " ", names.c);
            first = false;
        }
        m_sText += "\n\n";
    }

    void Skills() {
        const std::vector<const CQVItemProperty*> found = OfType({55, 56});
        if (found.empty()) {
            return;
        }
        // Nets the type 55 bonuses against the type 56 penalties, giving one figure for the line.
        const int d = SumCost(55) - SumCost(56);
        const std::string n = NamesOf(*found.front()).n;
        // Only the part of the property name before the colon serves as label; without a colon the
        // figure stands alone.
        const size_t colon = n.find(':');
        if (colon != std::string::npos) {
            Put(n.substr(0, colon), ": ", " ");
        }
        Put(d >= 1 ? "+" : "", ItemDescriptionNumber(d), "\n\n");
    }

    // Gives the remaining types one line each. A type without a case prints nothing, either
    // because a section above covers it or because it is not shown. Types tested with Strongest
    // skip weaker duplicates of the same subtype.
    void OtherProperty(const CQVItemProperty& p) {
        const uint16_t type = p.m_nPropertyName;
        switch (type) {
            case 8:
            case 19:
                if (Strongest(p)) {
                    const Names names = NamesOf(p);
                    Put(names.s, ": ", names.c, "\n\n");
                }
                break;
            case 9: {
                const Names names = NamesOf(p);
                Put(names.n, ": ", names.s, "\n\n");
                break;
            }
            case 18:
                if (Strongest(p)) {
                    const Names names = NamesOf(p);
                    int chance = 0, rounds = 0, dc = 0;
                    CQVSItem::GetPropertyChanceDurationDC(p.m_nCostValue, p.m_nParam1Value, chance, rounds,
                                                          dc);
                    Put(Text(41898), ": ", ItemDescriptionNumber(chance), "% ", Text(kTextChance), ", ",
                        ItemDescriptionNumber(rounds * 3), Text(kTextSeconds), " ", Text(kTextVersus), " ",
                        names.s, "\n\n");
                }
                break;
            case 25:
                if (Strongest(p)) {
                    // Literal 0 reads a number without a sign, so a cost name of the form "word 3"
                    // is shown as "+3".
                    Put(Text(41930), ": +", ItemDescriptionNumber(NumberIn(NamesOf(p).c, 0)), "\n\n");
                }
                break;
            case 29:
            case 47:
            case 50:
                // These types are fully told by their name, so no cost name is requested.
                Put(NamesOf(type, p.m_nSubType, kNoCost).n, "\n\n");
                break;
            case 35:
            case 54:
                if (Strongest(p)) {
                    const Names names = NamesOf(p);
                    Put(names.n, ": ", names.c, "\n\n");
                }
                break;
            case 43:
            case 44:
                Put(Text(41934), ": ", NamesOf(p).s, "\n\n");
                break;
            default:
                break;
        }
    }

    // References only: the item and its base item must outlive this object, as they do in
    // GetPropertyDescription, where it is a temporary.
    CQVSItem& m_rItem;
    const CQVBaseItem& m_rBase;
    std::vector<const CQVItemProperty*> m_lProperties;
    std::string m_sText;
};

}  // namespace

// Joins the built sections and the description. Item types 46, 6 and 49 skip the sections, as does
// an item without a base item.
CQelString CQVSItem::GetPropertyDescription() {
    std::string text;
    const CQVBaseItem* base = GetBaseItem();
    // Without its base item an item shows its description alone.
    if (base != nullptr && base->m_nItemType != 46 && base->m_nItemType != 6 && base->m_nItemType != 49) {
        text = ItemDescription(*this, *base).Build();
    }
    // Language 0 is used when the service has no language function set.
    const int language = g_cServerQelAppServices.GetClientLanguage != nullptr
                             ? g_cServerQelAppServices.GetClientLanguage()
                             : 0;
    CQelString description;
    m_lsDescIdentified.GetString(language, &description, 0);
    // An item without a description in that language gets a stock text, so the result does not end
    // without one.
    if (description.CStr()[0] == '\0') {
        description = GetGUIText(32172);
    }
    text += description.CStr();
    return CQelString(text.c_str());
}
