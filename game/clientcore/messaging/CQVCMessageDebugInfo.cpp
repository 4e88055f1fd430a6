// Major 33: the server's debug information about a creature, an item or a
// placeable, written with what the client knows of the object as a block of
// lines in the message history.
#include "C2DA.h"
#include "CClientQelApp.h"
#include "CGuiInGame.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVCPlaceable.h"
#include "CQVClass.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "TlkText.h"

namespace {

// The category the history keeps debug lines under.
constexpr uint32_t kDebugLineType = 0x10000000;
// Each of the three handlers prints this same line first and last, so a block stays recognisable
// among other history text. It goes out only after the message is read and the object found, so a
// refused message leaves no half-open frame.
constexpr const char* kFrame = "******************";
// Equipped slots the server names: bits 0 to 19 of the mask.
constexpr int kNumSlots = 20;

// Pairs one bit of the equipment mask with its label. m_nBit must have exactly one bit set: its
// position is also the index of the item's name, and __builtin_ctz is undefined for zero.
struct SlotLabel {
    uint32_t m_nBit;
    const char* m_pLabel;
};
// The order the lines show in; bits 0x800, 0x1000, 0x2000, 0x40000 and
// 0x80000 are counted but not shown.
constexpr SlotLabel kSlotLabels[] = {
    {0x1, "    Head: "},          {0x2, "    Chest: "},        {0x4, "    Boots: "},
    {0x8, "    Arms: "},          {0x10, "    RightHand: "},    {0x20, "    LeftHand: "},
    {0x40, "    Cloak: "},        {0x100, "    RightForeArm: "}, {0x80, "    LeftForeArm: "},
    {0x200, "    Neck: "},        {0x400, "    Belt: "},         {0x4000, "    CWeapon1: "},
    {0x8000, "    CWeapon2: "},   {0x10000, "    CWeapon3: "},  {0x20000, "    CArmor: "},
};

// The wide signed parameter holds every integer type passed here without loss and matches %lld. A
// uint8_t of 65 prints as 65, not as the letter A, and a uint32_t of 4294967295 does not turn into
// -1.
CQelString Number(long long value) {
    CQelString text;
    text.Format("%lld", value);
    return text;
}

// Wrapping a literal makes the + in the line expressions join strings; two bare literals could not
// be added.
CQelString Str(const char* text) {
    return CQelString(text);
}

CQelString ResRefText(const CResRef& name) {
    CQelString text;
    name.CopyToString(text);
    return text;
}

// The "LABEL" cell of the row; empty when the table or the cell is missing.
CQelString LabelOf(const C2DA* table, int row) {
    CQelString label;
    // Callers pass whatever RulesTable gives them, null included. In that case, or for a negative
    // row, the label stays as constructed and the printed line simply ends after its prefix.
    if (table != nullptr && row >= 0)
        table->GetCQelStringEntry(row, CQelString("LABEL"), &label);
    return label;
}

// Takes a pointer to member rather than the table itself, so the rules and their table set are
// tested for null before the member is read. A caller names the table, as in
// &CTwoDimArrays::m_pAppearanceTable.
C2DA* RulesTable(C2DA* CTwoDimArrays::*table) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*table : nullptr;
}

// The talk-table text of the row's "STRINGREF"; empty without one.
CQelString PropertyText(const C2DA& properties, int row) {
    int stringRef = 0;
    // Without this early return a row lacking the cell would show the talk-table text of reference
    // 0, the value stringRef starts with.
    if (!properties.GetINTEntry(row, CQelString("STRINGREF"), &stringRef))
        return CQelString();
    return TlkText(stringRef);
}

// Valid ids run from 0 to m_nNumClasses - 1. The result points into the rules' own array, so
// callers must not free it; null means the id or the rules are missing.
const CQVClass* ClassOf(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

const CQVSpell* PowerOf(uint32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
               ? g_pRules->m_pSpellArray->GetSpell(static_cast<int>(power))
               : nullptr;
}

// The known powers of each class: its name, and for a class with level-0
// powers the Psi uses left and the powers' names.
void AppendKnownSpells(CGuiInGame* gui, const CQVCCreatureStats& stats) {
    gui->AppendToMsgBuffer(Str("KnownSpells: "), kDebugLineType, 0);
    // Bounded twice: by the creature's own class count and by the number of slots the stats can
    // hold, so an oversized count does not lead past the last slot.
    for (uint8_t slot = 0; slot < stats.m_nNumClasses && slot < CQVCCreatureStats::kNumClassSlots; ++slot) {
        const uint8_t classId = stats.GetClass(slot);
        const CQVClass* cls = ClassOf(classId);
        gui->AppendToMsgBuffer(Str("    Class: ") + (cls != nullptr ? cls->GetNameText() : CQelString()),
                               kDebugLineType, 0);
        const int known = stats.GetNumberKnownSpells(slot, 0);
        // A class without level-0 powers still gets its name line above, but no level, uses or
        // power lines.
        if (known <= 0)
            continue;
        gui->AppendToMsgBuffer(Str("        Level: ") + Number(0), kDebugLineType, 0);
        if (CQVClass::IsTarn(classId))
            gui->AppendToMsgBuffer(Str("        SpellsPerDayLeft: ") + Number(stats.GetSpellsPerDayLeft(slot, 0)),
                                   kDebugLineType, 0);
        for (int i = 0; i < known; ++i) {
            // A power id with no entry in the spell array is passed over, so fewer names than the
            // known count may appear.
            if (const CQVSpell* power = PowerOf(stats.GetKnownSpell(slot, 0, i)))
                gui->AppendToMsgBuffer(Str("            ") + power->GetSpellNameText(), kDebugLineType, 0);
        }
    }
}

}  // namespace

// Works in two stages: the whole body is read into locals, then the creature is looked up and the
// block printed. The reads must keep this order because the body carries no field tags. It returns
// 1 once the block is written and 0, with nothing printed, when the body is short or the creature,
// its stats, its area or the GUI is missing.
int CQVCMessage::HandleServerToPlayerDebugInfo_Creature(uint64_t id) {
    const CQelString tag = ReadCQelString();
    const CQelString faction = ReadCQelString();
    const CResRef conversation = ReadCResRef(16);
    const int16_t currentHitPoints = ReadSHORT();
    const int16_t maxHitPoints = ReadSHORT();
    const int16_t armourClass = ReadSHORT();
    const int32_t aiLevel = ReadINT();
    const float challengeRating = ReadFLOAT();
    const CQelString areaTag = ReadCQelString();
    // Only set bits have a name in the body, in ascending bit order. A mask of 0x11 is followed by
    // two strings, stored at slotNames[0] and slotNames[4], so equipped ends at 2 and the Head and
    // RightHand lines appear.
    const uint32_t mask = ReadDWORD();
    CQelString slotNames[kNumSlots];
    int equipped = 0;
    for (int slot = 0; slot < kNumSlots && !MessageReadOverflow(); ++slot) {
        if (mask & (1u << slot)) {
            slotNames[slot] = ReadCQelString();
            ++equipped;
        }
    }
    const uint32_t carried = ReadDWORD();
    std::vector<CQelString> carriedNames;
    // A count past the body ends at the first read that overflows.
    for (uint32_t i = 0; i < carried && !MessageReadOverflow(); ++i)
        carriedNames.push_back(ReadCQelString());
    // One check covers all the reads above, since none of the values has reached the GUI yet.
    if (MessageReadOverflow())
        return 0;

    CQVCCreature* creature = App()->GetCreatureByGameObjectID(id);
    CGuiInGame* gui = App()->GetInGameGui();
    // Stats and area are dereferenced without further tests below, so both must be present before
    // the first line is printed.
    if (creature == nullptr || creature->m_pStats == nullptr || creature->m_pArea == nullptr || gui == nullptr)
        return 0;
    const CQVCCreatureStats& stats = *creature->m_pStats;
    auto line = [gui](const CQelString& text) { gui->AppendToMsgBuffer(text, kDebugLineType, 0); };

    line(Str(kFrame));
    line(Str("FirstName: ") + stats.GetFirstName() + Str("    LastName: ") + stats.GetLastName() + Str("    Tag: ") +
         tag);
    line(Str("Conversation File: ") + ResRefText(conversation));
    line(Str("Appearance: ") + LabelOf(RulesTable(&CTwoDimArrays::m_pAppearanceTable), creature->GetAppearanceType()) +
         Str("    Race: ") + stats.GetRaceString() + Str("    Class: ") + stats.GetClassesString(' '));
    line(Str("Faction: ") + faction + Str("    AI Level: ") + Number(aiLevel));
    line(Str("CurrentHP: ") + Number(currentHitPoints) + Str("    MaxHP: ") + Number(maxHitPoints) +
         Str("    AC: ") + Number(armourClass));
    CQelString position;
    // The position and area name come from the client's own creature, while the area tag beside
    // them comes from the message, so the line can reveal where the two disagree.
    position.Format("%.2f, %.2f, %.2f", creature->m_vPosition.x, creature->m_vPosition.y, creature->m_vPosition.z);
    line(Str("Area Name: ") + creature->m_pArea->m_sName + Str("    Area Tag: ") + areaTag + Str("    Pos: ") +
         position);
    // Counts every name received, including those in slots without a label. A mask of 0x801 prints
    // 2 here but is followed only by the Head line.
    line(Str("EquippedItems: ") + Number(equipped));
    for (const SlotLabel& slot : kSlotLabels) {
        // The bit's position recovers the index used while reading: 0x100 has eight trailing
        // zeros, so RightForeArm takes slotNames[8]. Display order can therefore change freely
        // without touching the read loop.
        if (mask & slot.m_nBit)
            line(Str(slot.m_pLabel) + slotNames[__builtin_ctz(slot.m_nBit)]);
    }
    line(Str("RepositoryItems: ") + Number(carried));
    for (const CQelString& name : carriedNames)
        line(Str("    ") + name);
    AppendKnownSpells(gui, stats);
    CQelString rating;
    rating.Format("%.2f", static_cast<double>(challengeRating));
    line(Str("ChallengeRating: ") + rating);
    line(Str(kFrame));
    return 1;
}

// Reads the tag and the passive property rows first, then combines them with the client's item.
// The active properties come from that item, the passive ones from the message.
int CQVCMessage::HandleServerToPlayerDebugInfo_Item(uint64_t id) {
    const CQelString tag = ReadCQelString();
    const int32_t passiveCount = ReadINT();
    std::vector<uint16_t> passive;
    // A zero or negative count reads nothing; one larger than the body stops at the first read
    // that overflows, and the check below then refuses the message.
    for (int32_t i = 0; i < passiveCount && !MessageReadOverflow(); ++i)
        passive.push_back(ReadWORD());
    if (MessageReadOverflow())
        return 0;

    C2DA properties{CResRef("itemprops")};
    // The property table is loaded for this call alone. Every return after this point has to
    // unload it first, as the missing-item path and the normal end both do.
    if (!properties.Load2DArray())
        return 0;
    CQVCItem* item = App()->GetItemByGameObjectID(id);
    CGuiInGame* gui = App()->GetInGameGui();
    if (item == nullptr || gui == nullptr) {
        properties.Unload2DArray();
        return 0;
    }
    auto line = [gui](const CQelString& text) { gui->AppendToMsgBuffer(text, kDebugLineType, 0); };
    // An unknown base item is not an error: base stays null and the BaseType text is left empty.
    const CQVBaseItem* base = g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
                                  ? g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(item->m_nBaseItem))
                                  : nullptr;

    line(Str(kFrame));
    line(Str("Name: ") + item->GetName(0) + Str("    Tag: ") + tag + Str("    BaseType: ") +
         (base != nullptr ? base->GetNameText() : CQelString()));
    line(Str("Weight: ") + Number(0) + Str("    AC: ") + Number(item->m_nArmourClass));
    line(Str("ActiveProperties: ") + Number(item->GetNumActiveProperties()));
    for (int i = 0; i < item->GetNumActiveProperties(); ++i) {
        // The count printed above includes entries that come back null here, which get no line of
        // their own.
        if (const CQVCItem::ActiveProperty* property = item->GetActiveProperty(i))
            line(Str("    ") + PropertyText(properties, property->m_nPropertyName));
    }
    line(Str("PassiveProperties: ") + Number(passiveCount));
    // The rows are unsigned 16-bit values used directly as row numbers in the property table. A
    // row without a talk-table reference still prints, as an indented blank.
    for (uint16_t row : passive)
        line(Str("    ") + PropertyText(properties, row));
    line(Str(kFrame));
    properties.Unload2DArray();
    return 1;
}

// Follows the same read, check, look up, print order as the creature handler. Nearly everything
// shown is taken from the message; the client's placeable supplies only the appearance row, which
// is turned into a label.
int CQVCMessage::HandleServerToPlayerDebugInfo_Placeable(uint64_t id) {
    const CQelString name = ReadCQelLocStringClient();
    const CQelString tag = ReadCQelString();
    // Hardness and the three saves are single unsigned bytes, 0 to 255, whereas hit points are
    // signed 16-bit and may print with a minus sign.
    const uint8_t hardness = ReadBYTE();
    const int16_t hitPoints = ReadSHORT();
    const uint8_t fortitude = ReadBYTE();
    const uint8_t reflex = ReadBYTE();
    const uint8_t will = ReadBYTE();
    const CResRef templateName = ReadCResRef(16);
    const CQelString faction = ReadCQelString();
    if (MessageReadOverflow())
        return 0;

    CQVCPlaceable* placeable = App()->GetPlaceableByGameObjectID(id);
    CGuiInGame* gui = App()->GetInGameGui();
    // The placeable is required even though only its appearance is used; without it none of the
    // server's values are shown.
    if (placeable == nullptr || gui == nullptr)
        return 0;
    auto line = [gui](const CQelString& text) { gui->AppendToMsgBuffer(text, kDebugLineType, 0); };

    line(Str(kFrame));
    line(Str("Name: ") + name + Str("    Tag: ") + tag + Str("    Appearance: ") +
         LabelOf(RulesTable(&CTwoDimArrays::m_pPlaceablesTable), placeable->m_nAppearance));
    line(Str("Hardness: ") + Number(hardness) + Str("    HP: ") + Number(hitPoints));
    line(Str("FortitudeSave: ") + Number(fortitude) + Str("    ReflexSave: ") + Number(reflex) +
         Str("    WillSave: ") + Number(will));
    line(Str("TemplateResRef: ") + ResRefText(templateName));
    line(Str("Faction: ") + faction);
    line(Str(kFrame));
    return 1;
}
