// Major 18: damage reports, and the checks, powers and detections around
// single creatures, as lines of the message and combat logs.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "CClientQelApp.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCMessage.h"
#include "CQVCObject.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTlkTable.h"

namespace {

// Fourteen damage types at 0 to 13, followed by the total at 14. The name table covers only the
// types, so loops over names must stop before kDamageTotal.
constexpr int kDamageEntries = 15;
constexpr int kDamageTotal = 14;
// The name of each damage type; entries 0 to 2 share one.
constexpr uint32_t kDamageNames[14] = {1423, 1423, 1423, 1422, 1440, 1441, 1442,
                                       1443, 1444, 1445, 1446, 1447, 1448, 41902};
constexpr uint32_t kSuccessWord = 1392;
constexpr uint32_t kFailureWord = 1393;

// Takes the text straight from the talk table instead of through App(), and gives an empty string
// while there is no table.
CQelString SimpleText(uint32_t stringRef) {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(stringRef) : CQelString();
}

const char* CCChecksSignOf(int value) {
    return value < 0 ? "-" : "+";
}

// " c (b + d " or " c (b - d ": a power's cost against its base cost, the
// parenthesis left open.
CQelString CostText(int32_t cost, int32_t base) {
    CQelString text;
    // The difference is taken in 64 bits, so neither the subtraction nor the negation below can
    // overflow. A cost of 7 against a base of 10 gives " 7 (10 - 3 ", and equal costs give "+ 0".
    // The caller adds the closing parenthesis.
    const int64_t difference = static_cast<int64_t>(cost) - base;
    if (difference >= 0)
        text.Format(" %d (%d + %lld ", cost, base, static_cast<long long>(difference));
    else
        text.Format(" %d (%d - %lld ", cost, base, static_cast<long long>(-difference));
    return text;
}

// Null when the rules, their spell array or the power itself cannot be found; each caller decides
// what to show then.
CQVSpell* CCChecksPowerOf(int32_t id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(id)
                                                                    : nullptr;
}

// A sum of 16-bit values as the 16-bit value it wraps to.
int WrappedSum(std::initializer_list<int16_t> values) {
    // The addition is done unsigned, where wrapping is well defined, and only the result is turned
    // back into a signed value: 32767 plus 1 gives 32768, which reads as -32768.
    uint16_t sum = 0;
    for (int16_t value : values)
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(value));
    return static_cast<int16_t>(sum);
}

}  // namespace

CQelString CQVCMessage::ObjectNameOrEmpty(uint64_t id) {
    // The result of the lookup is not tested; the name starts out empty, so a lookup that fills in
    // nothing leaves an empty string.
    CQelString name;
    App()->GetObjectName(id, name);
    return name;
}

// Lines go out as they were built: the tidying of signs and double spaces in AppendToCombatLog
// does not apply to this log. Without an in-game GUI the line is dropped.
void CQVCMessage::AppendToMessageLog(const CQelString& line, uint8_t colour) {
    if (CGuiInGame* gui = App()->GetInGameGui())
        gui->AppendToMsgBuffer(line, 128, colour);
}

// Each entry is a flag, followed by a 16-bit word only if the flag is set. Returns 0 on overflow,
// in which case the array may be only partly filled and must not be used. testAfterWord only makes
// the overflow show sooner; the test at the end catches it either way.
int CQVCMessage::ReadDamageEntries(int32_t* entries, int testAfterWord) {
    for (int k = 0; k < kDamageEntries; ++k) {
        const int present = ReadBOOL();
        if (MessageReadOverflow())
            return 0;
        // -1 marks an absent entry. It cannot be mistaken for an amount, since a word is never
        // negative, and it keeps a damage of 0 that was sent apart from one that was not.
        entries[k] = -1;
        if (present != 0) {
            entries[k] = ReadWORD();
            if (testAfterWord && MessageReadOverflow())
                return 0;
        }
    }
    return !MessageReadOverflow();
}

// Gives the inside of a parenthesis and its closing mark; the callers have already written " (".
// With no entries present the result is just ")". The total at index 14 is left out, as the
// callers show it themselves.
CQelString CQVCMessage::DamageBreakdown(const int32_t* entries) {
    CQelString text;
    bool first = true;
    int32_t shared = 0;
    bool anyShared = false;
    // The first three types share one name, so they are added up and shown once: 3 and 4 with the
    // third absent read as a single 7. The flag keeps a sum of 0 visible as long as one of them
    // was sent.
    for (int k = 0; k < 3; ++k)
        if (entries[k] != -1) {
            shared += entries[k];
            anyShared = true;
        }
    if (anyShared) {
        SetFeedbackToken(0, shared);
        text = App()->GetGUIStringReset(kDamageNames[0]);
        first = false;
    }
    for (int k = 3; k < kDamageTotal; ++k) {
        if (entries[k] == -1)
            continue;
        SetFeedbackToken(0, entries[k]);
        const CQelString piece = App()->GetGUIStringReset(kDamageNames[k]);
        text = first ? text + piece : text + CQelString(" ") + piece;
        first = false;
    }
    return text + CQelString(")");
}

int CQVCMessage::HandlePartyDamage() {
    const uint64_t object = ReadOBJECTIDClient();
    int32_t entries[kDamageEntries];
    if (!ReadDamageEntries(entries, 1))
        return 0;
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    SetFeedbackToken(1, entries[kDamageTotal]);
    // The line's tokens are spent before the breakdown sets its own.
    const CQelString line = App()->GetGUIStringReset(1402) + CQelString(" (");
    // DamageBreakdown sets token 0 again for each part, so it may only run once the line above has
    // been expanded.
    AppendToCombatLog(line + DamageBreakdown(entries), 0);
    return 1;
}

int CQVCMessage::HandleDamage() {
    const uint64_t source = ReadOBJECTIDClient();
    const uint64_t target = ReadOBJECTIDClient();
    int32_t entries[kDamageEntries];
    if (!ReadDamageEntries(entries, 0))
        return 0;
    SetFeedbackToken(0, App()->GetFeedbackName(source));
    SetFeedbackToken(1, App()->GetFeedbackName(target));
    SetFeedbackToken(2, entries[kDamageTotal]);
    const CQelString line = App()->GetGUIStringReset(1403) + CQelString(" (");
    AppendToCombatLog(line + DamageBreakdown(entries), 0);
    // The damage line is already in the log at this point. If the optional text after it cannot be
    // read, the handler returns 0 but that line stays.
    const int hasText = ReadBOOL();
    if (MessageReadOverflow())
        return 0;
    if (hasText != 0) {
        const CQelString text = ReadCQelString();
        if (MessageReadOverflow())
            return 0;
        AppendToCombatLog(text, 0);
    }
    return 1;
}

int CQVCMessage::HandleDamageBreakdown() {
    int32_t i[31];
    for (int32_t& value : i)
        value = ReadINT();
    // i[14] is the total; without a positive total there is no line.
    if (i[14] <= 0)
        return 0;
    // The first three types are folded into slot 2, counting positive amounts only. Slots 0 and 1
    // stay zero, so the loop below skips them and the shared name appears once.
    int32_t amounts[14] = {};
    for (int k = 0; k < 3; ++k)
        if (i[k] > 0)
            amounts[2] += i[k];
    for (int k = 3; k < 14; ++k)
        amounts[k] = i[k];
    CQelString breakdown;
    bool first = true;
    for (int k = 0; k < 14; ++k) {
        if (amounts[k] <= 0)
            continue;
        SetFeedbackToken(0, amounts[k]);
        const CQelString piece = App()->GetGUIStringReset(kDamageNames[k]);
        // Type 12 goes to the front of what has been collected so far, although it comes late in
        // the order; all other types are added at the end. With types 3 and 12 present, 12 is
        // shown first.
        if (first)
            breakdown = piece;
        else if (k == 12)
            breakdown = piece + CQelString(" + ") + breakdown;
        else
            breakdown = breakdown + CQelString(" + ") + piece;
        first = false;
    }
    struct Piece {
        bool when;
        int32_t value;
        const char* joint;
        uint32_t text;
    };
    // Each row holds its own condition: some parts appear for any value but zero, others only for
    // positive ones. The parts follow the damage types in this order, and the joint carries the
    // sign, so 42433 and 42434 read as deductions.
    const Piece pieces[] = {{i[16] != 0, i[16], " ", 42154},   {i[21] != 0, i[21], " ", 42363},
                            {i[18] > 0, i[18], " + ", 42155},  {i[30] != 0, i[30], " + ", 113780},
                            {i[20] > 0, i[20], " + ", 42156},  {i[23] != 0, i[23], " - ", 42433},
                            {i[24] != 0, i[24], " - ", 42434}};
    for (const Piece& piece : pieces) {
        if (!piece.when)
            continue;
        SetFeedbackToken(0, piece.value);
        breakdown = breakdown + CQelString(piece.joint) + App()->GetGUIStringReset(piece.text);
    }
    if (i[28] != 0) {
        // The id is looked up only when there is an amount to show, and an unknown power still
        // shows the amount, with an empty name.
        CQVSpell* power = CCChecksPowerOf(i[29]);
        SetFeedbackToken(0, power != nullptr ? power->GetSpellNameText() : CQelString());
        SetFeedbackToken(1, i[28]);
        breakdown = breakdown + CQelString(" - ") + App()->GetGUIStringReset(49125);
    }
    CQelString total;
    // A positive i[22] puts a text of its own in front of the total, inside the same token.
    if (i[22] > 0) {
        SetFeedbackToken(0, i[22]);
        total = App()->GetGUIStringReset(42386);
    }
    total = total + CQelString(static_cast<int>(i[14]));
    SetFeedbackToken(0, total);
    SetFeedbackToken(1, breakdown);
    AppendToCombatLog(App()->GetGUIStringReset(42150), 0);
    return 0;
}

int CQVCMessage::HandleObjectNotice() {
    const uint64_t object = ReadOBJECTIDClient();
    const uint32_t stringRef = ReadDWORD();
    if (MessageReadOverflow())
        return 0;
    const CQelString text = App()->GetGUIString(stringRef);
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    SetFeedbackToken(1, text);
    AppendToMessageLog(App()->GetGUIStringReset(1401), 0);
    return 1;
}

int CQVCMessage::HandleKillExperience() {
    const uint64_t victim = ReadOBJECTIDClient();
    const uint64_t credited = ReadOBJECTIDClient();
    const int32_t experience = ReadINT();
    if (MessageReadOverflow())
        return 0;
    // The message names the victim first, but the line starts with the creature that gets the
    // experience, so the two ids swap places here.
    SetFeedbackToken(0, App()->GetFeedbackName(credited));
    SetFeedbackToken(1, App()->GetFeedbackName(victim));
    SetFeedbackToken(2, experience);
    AppendToCombatLog(App()->GetGUIStringReset(1407), 0);
    return 1;
}

int CQVCMessage::HandleSavingThrow() {
    const uint8_t kind = ReadBYTE();
    // This byte is not used, but it must be read to bring the following fields into place.
    ReadBYTE();
    const int roll = ReadBYTE();
    const int modifier1 = ReadCHAR();
    const int modifier2 = ReadCHAR();
    const int difficulty = ReadBYTE();
    const uint64_t creature = ReadOBJECTIDClient();
    if (MessageReadOverflow())
        return 0;
    CQelString modifiers;
    // These parts use token 0, so they are put together before the creature's name takes it.
    // modifier2 comes first in the text, and a modifier of zero is left out.
    GetSingleCustomTokenStringPart(modifier2, 42387, modifiers);
    GetSingleCustomTokenStringPart(modifier1, 42388, modifiers);
    SetFeedbackToken(0, App()->GetFeedbackName(creature));
    SetFeedbackToken(1, kind == 3   ? App()->GetGUIString(1376)
                        : kind == 2 ? App()->GetGUIString(1374)
                        : kind == 1 ? App()->GetGUIString(1375)
                                    : CQelString());
    // The outcome is worked out here from the total alone, and a total equal to the difficulty
    // succeeds: 14 + 3 - 2 gives 15, which passes against 15. The roll itself has no special
    // values.
    const int total = roll + modifier1 + modifier2;
    SetFeedbackToken(2, App()->GetGUIString(total < difficulty ? kFailureWord : kSuccessWord));
    SetFeedbackToken(3, total);
    SetFeedbackToken(4, roll);
    SetFeedbackToken(5, modifiers);
    SetFeedbackToken(6, difficulty);
    AppendToCombatLog(App()->GetGUIStringReset(1406), 0);
    return 1;
}

int CQVCMessage::HandlePowerUse() {
    const uint64_t caster = ReadOBJECTIDClient();
    ReadOBJECTIDClient();
    const int32_t powerId = ReadINT();
    const int hasName = ReadBOOL();
    // The name is in the message only when the flag is set, so the read must depend on it or the
    // costs after it would be misread.
    const CQelString received = hasName != 0 ? ReadCQelLocStringClient() : CQelString();
    const int32_t baseCost = ReadINT();
    const int32_t cost = ReadINT();
    ReadINT();
    const int32_t saving = ReadINT();
    ReadINT();
    if (MessageReadOverflow())
        return 1;
    // The power is needed even when a name was received, because its m_nAltMessage decides which
    // text is used. An unknown power logs nothing and still returns 1.
    CQVSpell* power = CCChecksPowerOf(powerId);
    if (power == nullptr)
        return 1;
    CQelString line;
    SetFeedbackToken(0, App()->GetFeedbackName(caster));
    // An alternative message replaces the usual sentence and gets only the caster's name; the
    // power's name is not set for it. Otherwise a received name goes before the one from the
    // power.
    if (power->m_nAltMessage != 0) {
        line = App()->GetGUIStringReset(static_cast<uint32_t>(power->m_nAltMessage));
    } else {
        SetFeedbackToken(1, hasName != 0 ? received : App()->GetGUIString(static_cast<uint32_t>(power->m_nName)));
        line = App()->GetGUIStringReset(32292);
    }
    // Closes the parenthesis that CostText left open. The saving part below does not depend on the
    // cost, so a free use with a saving still shows the saving.
    if (cost != 0)
        line = line + CQelString(" ") + SimpleText(42006) + CostText(cost, baseCost) +
               SimpleText(saving != 0 ? 131356 : 42008) + CQelString(")");
    if (saving != 0) {
        CQelString amount;
        amount.Format(" %d ", saving);
        line = line + CQelString(" ") + SimpleText(48451) + amount;
    }
    AppendToCombatLog(line, 1);
    return 1;
}

int CQVCMessage::HandleSkillUse() {
    const uint64_t user = ReadOBJECTIDClient();
    const uint64_t object = ReadOBJECTIDClient();
    const uint32_t skill = ReadDWORD();
    const int roll = ReadBYTE();
    const int modifier = ReadCHAR();
    const int difficulty = ReadBYTE();
    ReadBOOL();
    const uint8_t outcome = ReadBYTE();
    const uint32_t second = ReadDWORD();
    if (MessageReadOverflow())
        return 0;
    const CQelString skillName = App()->GetGUIString(skill);
    const CQelString secondText = App()->GetGUIString(second);
    CQelString word;
    // Outcomes 0, 2 and 3 read as failure, 1 and 4 as success. Outcome 5 has no word and no log
    // line; it only leads to a floating text.
    if (outcome == 0 || outcome == 2 || outcome == 3)
        word = App()->GetGUIString(kFailureWord);
    else if (outcome == 1 || outcome == 4)
        word = App()->GetGUIString(kSuccessWord);
    if (outcome != 5) {
        SetFeedbackToken(0, App()->GetFeedbackName(user));
        SetFeedbackToken(1, word);
        SetFeedbackToken(2, skillName);
        SetFeedbackToken(3, roll + modifier);
        SetFeedbackToken(4, roll);
        SetFeedbackToken(5, CQelString(CCChecksSignOf(modifier)));
        SetFeedbackToken(6, secondText);
        SetFeedbackToken(7, std::abs(modifier));
        SetFeedbackToken(8, difficulty);
        AppendToMessageLog(App()->GetGUIStringReset(1408), 0);
    }
    // skill is a string reference that serves both as the name and as the identity of the skill.
    // Only these four can show floating text, and 1530 and 329 do not show it for outcome 1.
    const bool anySkill = skill == 1529 || skill == 1530 || skill == 1531 || skill == 329;
    CQelString floating;
    if ((outcome == 0 && anySkill) || (outcome == 1 && (skill == 1529 || skill == 1531)))
        floating = word;
    else if (outcome == 3 && anySkill)
        floating = App()->GetGUIString(1519);
    else if (outcome == 5 && skill == 329)
        floating = App()->GetGUIString(1370);
    else
        return 1;
    CGameObject* target = nullptr;
    CGameObjectArray* objects = App()->GetGameObjectArray();
    // A failed lookup may not count on what it left in target, so the pointer is set back to null
    // before it is used.
    if (objects == nullptr || objects->GetGameObject(object, target) != CGameObjectArray::SUCCESS)
        target = nullptr;
    CQVCObject* twin = target != nullptr ? target->AsQVCObject() : nullptr;
    if (twin == nullptr)
        return 1;
    CQelString text;
    text.Format("%s *%s*", skillName.CStr(), floating.CStr());
    // The full form is the two texts plus 3 characters, so it is kept only while they come to at
    // most 17 together. A name of 12 and a word of 7 make 22, and only the word is shown. strlen
    // counts bytes.
    if (std::strlen(text.CStr()) > 20)
        text.Format("*%s*", floating.CStr());
    twin->SetFeedbackInfo(text);
    return 1;
}

int CQVCMessage::HandleResistanceResult() {
    const uint64_t object = ReadOBJECTIDClient();
    const uint8_t result = ReadBYTE();
    if (MessageReadOverflow())
        return 0;
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    CQelString line;
    // Result 1 has a sentence of its own that needs only the name. Result 0 fills the failure word
    // into the other sentence, and any other value fills in 1400.
    if (result == 1) {
        line = App()->GetGUIStringReset(38598);
    } else {
        SetFeedbackToken(1, App()->GetGUIString(result != 0 ? 1400 : kFailureWord));
        line = App()->GetGUIStringReset(38597);
    }
    AppendToCombatLog(line, 0);
    return 1;
}

int CQVCMessage::HandlePowerCost() {
    // The string and the last integer are not shown, but reading them keeps the costs between
    // them, and whatever follows, in place.
    ReadCQelString();
    const int32_t baseCost = ReadINT();
    const int32_t cost = ReadINT();
    ReadINT();
    if (cost != 0)
        AppendToCombatLog(SimpleText(42006) + CostText(cost, baseCost) + SimpleText(42008) + CQelString(")"), 0);
    return 1;
}

int CQVCMessage::HandlePowerList() {
    const uint64_t object = ReadOBJECTIDClient();
    const int count = ReadBYTE();
    if (MessageReadOverflow())
        return 0;
    const CQelString name = App()->GetFeedbackName(object);
    SetFeedbackToken(0, name);
    CQelString line = App()->GetGUIStringReset(0) + CQelString(" : ") + name + CQelString(" : ");
    for (int k = 0; k < count; ++k) {
        // The line is logged only after the last id, so a message that ends early drops the whole
        // list. A count of 0 still logs the name with nothing after it.
        const uint16_t id = ReadWORD();
        if (MessageReadOverflow())
            return 0;
        if (k > 0)
            line = line + CQelString(", ");
        CQVSpell* power = CCChecksPowerOf(id);
        if (power != nullptr)
            line = line + App()->GetGUIString(static_cast<uint32_t>(power->m_nName));
    }
    AppendToCombatLog(line, 0);
    return 1;
}

int CQVCMessage::HandleStealthDetection() {
    const uint64_t first = ReadOBJECTIDClient();
    const uint64_t second = ReadOBJECTIDClient();
    const int detected = ReadBOOL();
    // Numbered from 1 so that the indexes match the order in the message; s[0] is not used.
    int16_t s[11] = {};
    for (int k = 1; k <= 10; ++k)
        s[k] = ReadSHORT();
    if (MessageReadOverflow())
        return 0;
    // All values have been read by now, so a result without detection can leave quietly with 1.
    if (detected == 0)
        return 1;
    const CQelString name1 = ObjectNameOrEmpty(first);
    const CQelString name2 = ObjectNameOrEmpty(second);
    // The first creature's parts are the odd fields up to 7 and then 8 to 10; the second's are 2,
    // 4 and 6. With s[1] at 10, s[3] at 4, s[5] at 2 and the rest at 0, total1 is 16.
    const int total1 = WrappedSum({s[1], s[3], s[5], s[7], s[8], s[9], s[10]});
    const int total2 = WrappedSum({s[2], s[4], s[6]});
    SetFeedbackToken(0, name1);
    SetFeedbackToken(1, name2);
    SetFeedbackToken(2, total1);
    SetFeedbackToken(3, total2);
    AppendToMessageLog(App()->GetGUIStringReset(38023), 1);
    // Expanding the line above has used up the tokens, so the name and total are set again for the
    // detailed line.
    SetFeedbackToken(0, name1);
    SetFeedbackToken(1, total1);
    SetFeedbackToken(2, s[1]);
    SetFeedbackToken(3, s[3]);
    CQelString line = App()->GetGUIStringReset(42123);
    // Same order as kBonusTexts, which is matched by position. s[1] and s[3] are missing here
    // because the line has fixed places for them; only these five are left out when zero.
    const int16_t bonuses[5] = {s[5], s[7], s[8], s[9], s[10]};
    static constexpr uint32_t kBonusTexts[5] = {42125, 42126, 42127, 42128, 42129};
    for (int k = 0; k < 5; ++k) {
        if (bonuses[k] == 0)
            continue;
        SetFeedbackToken(0, bonuses[k]);
        line = line + CQelString(" + ") + App()->GetGUIStringReset(kBonusTexts[k]);
    }
    AppendToMessageLog(line, 0);
    SetFeedbackToken(0, name2);
    SetFeedbackToken(1, total2);
    SetFeedbackToken(2, s[2]);
    SetFeedbackToken(3, s[4]);
    line = App()->GetGUIStringReset(42122);
    if (s[6] != 0) {
        SetFeedbackToken(0, s[6]);
        line = line + CQelString(" + ") + App()->GetGUIStringReset(42125);
    }
    AppendToMessageLog(line, 0);
    return 1;
}

int CQVCMessage::HandleResistanceRoll() {
    const uint64_t first = ReadOBJECTIDClient();
    const uint64_t second = ReadOBJECTIDClient();
    const int x = ReadBYTE();
    const int y = ReadBYTE();
    const int z = ReadBYTE();
    if (MessageReadOverflow())
        return 0;
    // The second object leads the line and the first follows after two of the numbers, so the
    // tokens do not follow the order in the message.
    SetFeedbackToken(0, App()->GetFeedbackName(second));
    SetFeedbackToken(1, x);
    SetFeedbackToken(2, y);
    SetFeedbackToken(3, App()->GetFeedbackName(first));
    SetFeedbackToken(4, z);
    AppendToCombatLog(App()->GetGUIStringReset(42019), 0);
    return 1;
}

int CQVCMessage::HandleMineDetection() {
    const uint64_t first = ReadOBJECTIDClient();
    const uint64_t second = ReadOBJECTIDClient();
    const int16_t s1 = ReadSHORT();
    const int16_t s2 = ReadSHORT();
    const int16_t s3 = ReadSHORT();
    if (MessageReadOverflow())
        return 0;
    const CQelString name1 = ObjectNameOrEmpty(first);
    const CQelString name2 = ObjectNameOrEmpty(second);
    // Two values make up the first creature's total, which is shown against s3: 8 and 5 give 13.
    // The detailed line below uses the same text as the stealth report, with name, total and the
    // two parts in the same places.
    const int total = WrappedSum({s1, s2});
    SetFeedbackToken(0, name1);
    SetFeedbackToken(1, name2);
    SetFeedbackToken(2, total);
    SetFeedbackToken(3, s3);
    AppendToMessageLog(App()->GetGUIStringReset(42132), 1);
    SetFeedbackToken(0, name1);
    SetFeedbackToken(1, total);
    SetFeedbackToken(2, s1);
    SetFeedbackToken(3, s2);
    AppendToMessageLog(App()->GetGUIStringReset(42123), 0);
    return 1;
}

int CQVCMessage::HandlePoison() {
    const uint64_t object = ReadOBJECTIDClient();
    // The reference is read as a signed integer and cast, because string references are unsigned.
    // It selects the text that fills token 1.
    const uint32_t stringRef = static_cast<uint32_t>(ReadINT());
    SetFeedbackToken(0, App()->GetFeedbackName(object));
    SetFeedbackToken(1, SimpleText(stringRef));
    AppendToCombatLog(App()->GetGUIStringReset(47873), 0);
    return 0;
}
