// Major 18: attack rolls, the attack summary and the breakdowns of attacks,
// threats, defenses, effect applications and deflections, one combat-log
// line each.
#include <cstdlib>
#include <string>

#include "CClientQelApp.h"
#include "CGuiInGame.h"
#include "CQVCMessage.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"

namespace {

// The name of an attack kind; column B when second is set.
uint32_t AttackKindName(int32_t kind, bool second) {
    struct Row {
        int32_t kind;
        uint32_t a, b;
    };
    // The kinds are unique, so row order does not matter; a second row for the same kind would
    // never be reached. Kinds 1 and 16 share both texts. Kind 7, for example, gives 42033, or
    // 42074 when second is set.
    static constexpr Row kRows[] = {{1, 42031, 42072},  {16, 42031, 42072},   {2, 42035, 42076},
                                    {3, 42036, 42077},  {4, 42032, 42073},    {5, 42037, 42078},
                                    {6, 42038, 42079},  {7, 42033, 42074},    {8, 42040, 42081},
                                    {9, 42034, 42075},  {10, 42039, 42080},   {14, 48178, 48177},
                                    {15, 48541, 48542}, {18, 113790, 113791}, {19, 124290, 124291}};
    for (const Row& row : kRows)
        if (row.kind == kind)
            return second ? row.b : row.a;
    // A kind without a row, such as 11 or 17, gives string reference 0, which the callers hand on
    // to the string lookup.
    return 0;
}

// The range is tested before the cast because GetFeat takes 16 bits: 65536 would otherwise narrow
// to 0 and find the wrong feat. Null also stands for rules that are not there yet, so callers must
// test the result.
CQVFeat* FeatOf(int32_t id) {
    return g_pRules != nullptr && id >= 0 && id <= 0xFFFF ? g_pRules->GetFeat(static_cast<uint16_t>(id)) : nullptr;
}

// Null when the rules or their spell array do not exist; the id itself goes to GetSpell unchecked.
CQVSpell* CCAttackPowerOf(int32_t id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(id)
                                                                    : nullptr;
}

// Zero counts as positive. Callers print this sign next to std::abs of the value, so that -3
// becomes "-" and 3 and the minus is not shown twice.
const char* SignOf(int value) {
    return value < 0 ? "-" : "+";
}

}  // namespace

// An id that finds no feat gives an empty name, so a breakdown can still show the value that
// belongs to it.
CQelString CQVCMessage::FeatNameText(int32_t feat) {
    CQVFeat* entry = FeatOf(feat);
    return entry != nullptr ? App()->GetGUIString(static_cast<uint32_t>(entry->m_nNameStrref)) : CQelString();
}

CQelString CQVCMessage::PowerNameText(int32_t power) {
    CQVSpell* entry = CCAttackPowerOf(power);
    return entry != nullptr ? App()->GetGUIString(static_cast<uint32_t>(entry->m_nName)) : CQelString();
}

namespace {

// A piece " + <value>" of a negative value reads "- 4", not "+ -4"; a
// piece that brings its own leading space after the line's joint space
// reads with one space, not two.
CQelString WithReadableSigns(const CQelString& line) {
    // The null test is needed because building a std::string from a null pointer is undefined.
    std::string text = line.CStr() != nullptr ? line.CStr() : "";
    for (size_t at = text.find("+ -"); at != std::string::npos; at = text.find("+ -", at + 1)) {
        // Only a digit after the minus makes it a sign, so "5 + -4" becomes "5 - 4", while "+ -"
        // in front of a word or at the end of the line stays as it is.
        if (at + 3 < text.size() && text[at + 3] >= '0' && text[at + 3] <= '9')
            text.replace(at, 3, "- ");
    }
    // The search resumes at the same position after an erase, so a run of three or more spaces
    // also shrinks to one.
    for (size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at))
        text.erase(at, 1);
    return CQelString(text.c_str());
}

}  // namespace

// The handlers can join their pieces without care for signs or double spaces, since each
// combat-log line is tidied here. Without an in-game GUI the line is dropped.
void CQVCMessage::AppendToCombatLog(const CQelString& line, uint8_t colour) {
    if (CGuiInGame* gui = App()->GetInGameGui())
        gui->AppendToCombatBuffer(WithReadableSigns(line), 128, colour);
}

// Appends one optional part of a breakdown and returns 1, or leaves the text alone and returns 0
// when the value is zero. It uses token 0, so a caller must finish its optional parts before it
// sets the tokens of the line that will hold them.
int CQVCMessage::GetSingleCustomTokenStringPart(int value, uint32_t stringRef, CQelString& text) {
    if (value == 0)
        return 0;
    SetFeedbackToken(0, value);
    text = text + App()->GetGUIStringReset(stringRef);
    return 1;
}

// The reads must keep this order and these widths, as they walk through the message. Nothing is
// logged until the overflow tests have passed, so a short message leaves no partial line.
int CQVCMessage::HandleAttackRoll() {
    const uint64_t attacker = ReadOBJECTIDClient();
    const uint64_t target = ReadOBJECTIDClient();
    const int modifier = ReadCHAR();
    const int roll = ReadBYTE();
    const uint8_t kind = ReadBYTE();
    const int hit = ReadBOOL();
    if (MessageReadOverflow())
        return 0;
    const int hasExtra = ReadBOOL();
    if (MessageReadOverflow())
        return 0;
    // The extra byte is in the message only when the flag before it is set; reading it regardless
    // would run past the attack's data. Only kinds 16 and 17 show it.
    const int extra = hasExtra == 1 ? ReadBYTE() : 0;
    const CQelString result = App()->GetGUIString(hit == 1 ? 1410 : 1411);
    CQelString kindWord;
    switch (kind) {
        case 1:
            kindWord = App()->GetGUIString(1371);
            break;
        case 2:
            kindWord = App()->GetGUIString(1390);
            break;
        case 4:
            kindWord = App()->GetGUIString(1373);
            break;
        case 16:
        case 17:
            // These two texts contain a number of their own, so they are expanded here, before
            // token 0 is needed for the attacker's name.
            SetFeedbackToken(0, extra);
            kindWord = App()->GetGUIStringReset(kind == 16 ? 1419 : 1418);
            break;
        default:
            break;
    }
    SetFeedbackToken(0, App()->GetFeedbackName(attacker));
    SetFeedbackToken(2, App()->GetFeedbackName(target));
    SetFeedbackToken(1, result);
    SetFeedbackToken(3, kindWord);
    SetFeedbackToken(4, roll);
    // Sign and size are separate tokens, while the sum keeps the signed value: roll 12 with
    // modifier -3 shows 12, "-", 3 and a total of 9.
    SetFeedbackToken(5, CQelString(SignOf(modifier)));
    SetFeedbackToken(6, std::abs(modifier));
    SetFeedbackToken(7, roll + modifier);
    SetFeedbackToken(8, CQelString());
    AppendToCombatLog(App()->GetGUIStringReset(1405), 0);
    return 1;
}

int CQVCMessage::HandleRoll() {
    const uint64_t object = ReadOBJECTIDClient();
    const int roll = ReadBYTE();
    const int modifier = ReadCHAR();
    if (MessageReadOverflow())
        return 0;
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    // The total fills both token 1 and token 5, because the text has a place for it before and
    // after the roll and its modifier.
    SetFeedbackToken(1, roll + modifier);
    SetFeedbackToken(2, roll);
    SetFeedbackToken(3, CQelString(SignOf(modifier)));
    SetFeedbackToken(4, std::abs(modifier));
    SetFeedbackToken(5, roll + modifier);
    AppendToCombatLog(App()->GetGUIStringReset(1412), 0);
    return 1;
}

// Builds one line from sentences that are expanded one after the other. They all reuse the low
// token numbers, so each must be expanded before the tokens of the next are set.
int CQVCMessage::HandleAttackSummary() {
    const uint64_t attacker = ReadOBJECTIDClient();
    const uint64_t target = ReadOBJECTIDClient();
    const int32_t result = ReadINT();
    const uint16_t feat = ReadWORD();
    int32_t values[3], switches[3];
    for (int32_t& value : values)
        value = ReadINT();
    for (int32_t& value : switches)
        value = ReadINT();
    const int32_t attackKind = ReadINT();
    const int second = ReadBOOL();
    const int switch4 = ReadBOOL();
    const int switch5 = ReadBOOL();
    if (MessageReadOverflow())
        return 0;
    // Results 1 to 3 count as a hit and all others as a miss, including 8 and 9, which also get a
    // text of their own further down.
    const bool hit = result >= 1 && result <= 3;
    auto append = [&](CQelString& line, uint32_t ref, const char* after) {
        line = line + App()->GetGUIStringReset(ref) + CQelString(after);
    };
    SetFeedbackToken(0, App()->GetFeedbackName(attacker));
    SetFeedbackToken(1, App()->GetGUIString(hit ? 42043 : 42044));
    SetFeedbackToken(2, App()->GetFeedbackName(target));
    CQelString line;
    append(line, 42042, ". ");
    // Feat 0 means that no feat was used, so it is never named here.
    if (feat != 0) {
        SetFeedbackToken(0, FeatNameText(feat));
        append(line, 42046, ". ");
    }
    SetFeedbackToken(0, App()->GetGUIString(hit ? 42133 : 42134));
    SetFeedbackToken(1, values[0]);
    SetFeedbackToken(2, values[1]);
    // A negative third value is shown as 0; values of 15, 4 and -1 read as 15, 4 and 0.
    SetFeedbackToken(3, values[2] < 0 ? 0 : values[2]);
    append(line, 42119, "");
    static constexpr uint32_t kSwitchTexts[3] = {1511, 1459, 42303};
    for (int i = 0; i < 3; ++i)
        if (switches[i] != 0)
            append(line, kSwitchTexts[i], " ");
    // At most one of these two texts appears, and switch4 wins when both are set.
    if (switch4 != 0)
        append(line, 42390, " ");
    else if (switch5 != 0)
        append(line, 42391, " ");
    if (result == 9)
        append(line, 42421, " ");
    else if (result == 8)
        append(line, 42411, " ");
    if (attackKind != 0) {
        SetFeedbackToken(0, App()->GetFeedbackName(target));
        SetFeedbackToken(1, App()->GetGUIString(AttackKindName(attackKind, second != 0)));
        append(line, 42030, "");
    }
    AppendToCombatLog(line, 1);
    return 1;
}

int CQVCMessage::HandleAttackBreakdown() {
    // All 31 fields are read up front, whether shown or not, and are used by index below. A field
    // added to the message shifts every index after it.
    int32_t i[31];
    for (int32_t& value : i)
        value = ReadINT();
    CQelString line;
    auto piece = [&](uint32_t ref) { line = line + App()->GetGUIStringReset(ref); };
    SetFeedbackToken(0, App()->GetGUIStringReset(i[7] != 0 ? 42315 : 42314));
    SetFeedbackToken(1, i[0]);
    piece(42146);
    SetFeedbackToken(0, i[1]);
    piece(42316);
    // Either of these fields replaces the whole list of modifiers by a single text; i[19] is
    // tested first.
    if (i[19] != 0) {
        line = line + CQelString(" ") + App()->GetGUIStringReset(42390);
    } else if (i[20] != 0) {
        line = line + CQelString(" ") + App()->GetGUIStringReset(42391);
    } else {
        auto valued = [&](int32_t value, uint32_t ref) {
            if (value == 0)
                return;
            SetFeedbackToken(0, value);
            piece(ref);
        };
        auto named = [&](const CQelString& name, int32_t value) {
            SetFeedbackToken(0, name);
            SetFeedbackToken(1, value);
            piece(42318);
        };
        // Unlike the optional parts after it, this value is shown even when it is zero.
        SetFeedbackToken(0, i[17]);
        piece(42392);
        if (i[18] != 0) {
            // i[18] alone decides whether the part appears: 2 with i[9] at 3 shows 5, but 0 with 3
            // shows nothing. The sum is formed in 64 bits so that the addition cannot overflow.
            SetFeedbackToken(0, static_cast<int64_t>(i[18]) + i[9]);
            piece(42333);
        }
        valued(i[8], 42334);
        if (i[5] != 0 && i[6] != 0)
            named(FeatNameText(i[5]), i[6]);
        // The order of value and id differs between pairs: here the value comes first, at i[11],
        // with its feat at i[12], while the pair above has the feat at i[5] and its value at i[6].
        if (i[11] != 0)
            named(FeatNameText(i[12]), i[11]);
        valued(i[13], 42330);
        valued(i[14], 42317);
        valued(i[21], 48201);
        if (i[23] != 0)
            named(FeatNameText(i[22]), i[23]);
        if (i[25] != 0)
            named(PowerNameText(i[24]), i[25]);
        if (i[27] != 0)
            named(PowerNameText(i[26]), i[27]);
        valued(i[28], 126694);
        if (i[30] != 0)
            named(PowerNameText(i[29]), i[30]);
        // i[4] takes the place of i[3], with its own text, whenever it is not zero; the two are
        // never shown together. If both are zero, valued adds nothing.
        valued(i[4] != 0 ? i[4] : i[3], i[4] != 0 ? 42375 : 42154);
        valued(i[15], 42331);
        valued(i[16], 42332);
    }
    AppendToCombatLog(line, 0);
    return 0;
}

int CQVCMessage::HandleThreatBreakdown() {
    int32_t j[7];
    for (int32_t& value : j)
        value = ReadINT();
    // j[2] only decides whether there is a line at all. The test comes after the loop so that all
    // seven fields have been taken from the message.
    if (j[2] == 0)
        return 0;
    SetFeedbackToken(0, j[0]);
    SetFeedbackToken(1, j[1]);
    SetFeedbackToken(2, App()->GetGUIString(j[6] == 0 ? 1393 : 1392));
    SetFeedbackToken(3, j[3]);
    SetFeedbackToken(4, j[4]);
    AppendToCombatLog(App()->GetGUIStringReset(42148), 0);
    return 0;
}

int CQVCMessage::HandleDefenseBreakdown() {
    int32_t e[9];
    for (int32_t& value : e)
        value = ReadINT();
    if (e[0] == 0)
        return 0;
    SetFeedbackToken(0, e[0]);
    CQelString line = App()->GetGUIStringReset(42149);
    // Fields and texts are paired by position, so both arrays must change together. Field 3 is
    // read but not shown, which is why the indexes jump from 2 to 4.
    static constexpr int kFields[7] = {1, 2, 4, 5, 6, 7, 8};
    static constexpr uint32_t kTexts[7] = {42338, 42339, 42340, 42341, 42342, 42343, 42427};
    for (int k = 0; k < 7; ++k)
        GetSingleCustomTokenStringPart(e[kFields[k]], kTexts[k], line);
    AppendToCombatLog(line, 0);
    return 0;
}

int CQVCMessage::HandleEffectBreakdown() {
    const uint64_t object = ReadOBJECTIDClient();
    ReadINT();
    const int32_t attackKind = ReadINT();
    int32_t outcome = 0;
    // Seven integers are read and each overwrites the one before, so only the last counts as the
    // outcome.
    for (int k = 0; k < 7; ++k)
        outcome = ReadINT();
    // Outcomes -1 and 1 log nothing. Of the rest, 2 has its own text and all others share 42158.
    if (outcome == -1 || outcome == 1)
        return 0;
    const CQelString prefix = App()->GetGUIStringReset(42157);
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    if (attackKind != 0)
        SetFeedbackToken(1, App()->GetGUIStringReset(AttackKindName(attackKind, false)));
    AppendToCombatLog(prefix + App()->GetGUIStringReset(outcome == 2 ? 42160 : 42158), 0);
    return 0;
}

int CQVCMessage::HandleDeflectBreakdown() {
    const uint64_t object = ReadOBJECTIDClient();
    int32_t g[17];
    for (int32_t& value : g)
        value = ReadINT();
    if (g[2] == 0)
        return 0;
    // The breakdown is finished before the line's tokens are set, since its parts use tokens 0 and
    // 1 themselves. It then goes into the line as token 2.
    CQelString breakdown;
    GetSingleCustomTokenStringPart(g[3], 42316, breakdown);
    auto named = [&](int32_t value, const CQelString& name) {
        SetFeedbackToken(0, name);
        SetFeedbackToken(1, value);
        breakdown = breakdown + App()->GetGUIStringReset(42318);
    };
    auto featName = [](int32_t id) {
        CQVFeat* feat = FeatOf(id);
        return feat != nullptr ? feat->GetNameText() : CQelString();
    };
    auto powerName = [](int32_t id) {
        CQVSpell* power = CCAttackPowerOf(id);
        return power != nullptr ? power->GetSpellNameText() : CQelString();
    };
    // In each of these pairs the value comes first and the id after it. The value alone decides
    // whether the part appears; an id that finds nothing leaves the name empty.
    if (g[4] != 0)
        named(g[4], featName(g[5]));
    if (g[13] != 0)
        named(g[13], featName(g[14]));
    if (g[15] != 0)
        named(g[15], featName(g[16]));
    if (g[9] != 0)
        named(g[9], powerName(g[10]));
    if (g[11] != 0)
        named(g[11], powerName(g[12]));
    GetSingleCustomTokenStringPart(g[6], 42419, breakdown);
    GetSingleCustomTokenStringPart(g[7], 42420, breakdown);
    GetSingleCustomTokenStringPart(g[8], 42620, breakdown);
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    SetFeedbackToken(1, g[2]);
    SetFeedbackToken(2, breakdown);
    SetFeedbackToken(3, g[1]);
    AppendToCombatLog(App()->GetGUIStringReset(42417), 0);
    return 0;
}
