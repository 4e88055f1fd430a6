/*
 * Builds the game's rule data from named tables and answers feat, dice, difficulty and damage
 * questions from it. The constructor runs the load steps one after another; each step with a table
 * of its own opens it, reads cells by column, copies them into arrays owned by the rules object
 * and releases the table on return. Lists are indexed by row number, so a row's position is its
 * id. The class step passes the rules object on while it is still being built, so the steps before
 * it must already have filled what classes may look up. The query methods only read the loaded
 * arrays.
 */
#include "CQVRules.h"

#include <cstdint>

#include "C2DA.h"
#include "CQVBaseItemArray.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVRace.h"
#include "CQVSkill.h"
#include "CQVSpellArray.h"
#include "CQVTableRow.h"
#include "CQelDebug.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

// The constructor does not assign this pointer, so a load step that needs the rules object gets it
// as an argument, as LoadClassRow passes this to CQVClass::LoadFeatsTable.
CQVRules* g_pRules = nullptr;

namespace {

// A table read by one load step and released when the step ends.
struct RulesTempTable {
    C2DA table;
    // Tying load and release to the object's scope lets a step return early on an empty table and
    // still release it.
    explicit RulesTempTable(const char* name) : table(CResRef(name), 0) { table.Load2DArray(); }
    ~RulesTempTable() { table.Unload2DArray(); }
};

// The table's rows, cut to what a count of the given maximum can hold.
int ClampedRows(const C2DA& table, int maximum, const char* what) {
    // The maximum follows from the type of the count member: 127 for int8_t, 255 for uint8_t,
    // 0xFFFF for uint16_t. Without the cut, 256 skills would be stored as a count of 0. With it,
    // 300 skill rows become 255 and ids 0 to 254 exist.
    int rows = table.GetNumRows();
    if (rows > maximum) {
        CQelString message;
        message.Format("%s table has %d rows; only the first %d are used", what, rows, maximum);
        CQelDebug::Warning(__LINE__, __FILE__, message.CStr());
        rows = maximum;
    }
    return rows;
}

// "STR" to "CHA" as 0 to 5; -1 for anything else.
int AbilityIndex(const CQelString& text) {
    // This order is the numbering of CQVSkill::m_nKeyAbility. It differs from the order of the
    // adjustment fields in CQVRace, so an index from here must not be used to walk those.
    static const char* const kAbilities[] = {"STR", "DEX", "CON", "INT", "WIS", "CHA"};
    for (int i = 0; i < 6; ++i) {
        if (text == kAbilities[i]) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Pointers start null and counts zero because a step that meets an empty table returns without
// allocating; the destructor and the range checks then work on those starting values.
CQVRules::CQVRules()
    : m_fPrimaryRanges(),
      m_fSecondaryRanges(),
      m_pBaseItemArray(nullptr),
      m_nExperienceTable(),
      m_pSpellArray(nullptr),
      m_lstFeats(nullptr),
      m_lstMasterFeatNames(nullptr),
      m_lstMasterFeatDescriptions(nullptr),
      m_lstMasterFeatIcons(nullptr),
      m_pnValidFeats(nullptr),
      m_nNumFeats(0),
      m_nNumValidFeats(0),
      m_nNumMasterFeats(0),
      m_nNumClasses(0),
      m_nNumRaces(0),
      m_nNumSkills(0),
      m_lstClasses(nullptr),
      m_lstRaces(nullptr),
      m_lstSkills(nullptr),
      m_p2DArrays(nullptr),
      m_nDifficultySettings() {
    LoadRanges();
    m_p2DArrays = new CTwoDimArrays();
    m_p2DArrays->Load2DArrays();
    m_pSpellArray = new CQVSpellArray();
    m_pSpellArray->Load();
    // Feats come before classes because LoadClassRow hands this object to the class's feat loader,
    // which can then find the feat list in place.
    LoadFeats();
    LoadMasterFeats();
    m_pBaseItemArray = new CQVBaseItemArray();
    m_pBaseItemArray->Load();
    LoadExperienceTable();
    LoadSkills();
    LoadClasses();
    LoadRaces();
    LoadDifficultySettings();
}

// Frees what the load steps allocated. Lists that were never allocated are still null, which
// delete[] accepts; only the 2DA collection needs a check, since a method is called on it before
// it is deleted.
CQVRules::~CQVRules() {
    if (m_p2DArrays != nullptr) {
        m_p2DArrays->UnLoad2DArrays();
        delete m_p2DArrays;
    }
    delete m_pBaseItemArray;
    delete m_pSpellArray;
    delete[] m_lstFeats;
    delete[] m_pnValidFeats;
    delete[] m_lstClasses;
    delete[] m_lstRaces;
    delete[] m_lstSkills;
    delete[] m_lstMasterFeatNames;
    delete[] m_lstMasterFeatDescriptions;
    delete[] m_lstMasterFeatIcons;
}

void CQVRules::LoadRanges() {
    // Slots 0 to 4 match their row numbers, but slot 5 reads row 19, so the slot index cannot
    // stand in for the row. A cell that cannot be read gives 0.
    static const int kRows[kNumRanges] = {0, 1, 2, 3, 4, 19};
    RulesTempTable t("Ranges");
    for (int slot = 0; slot < kNumRanges; ++slot) {
        CQVTableRow r{t.table, kRows[slot]};
        float value;
        m_fPrimaryRanges[slot] = r.TryFloat("PrimaryRange", &value) ? value : 0.0f;
        m_fSecondaryRanges[slot] = r.TryFloat("SecondaryRange", &value) ? value : 0.0f;
    }
}

void CQVRules::LoadFeats() {
    RulesTempTable t("Feat");
    int rows = ClampedRows(t.table, 0xFFFF, "Feat");
    if (rows == 0) {
        return;
    }
    // Both lists are sized for all rows, named or not, so the feat id stays equal to the row and
    // the list of valid ids cannot outgrow its array. LoadFeatRow appends at m_nNumValidFeats, so
    // this step relies on that count being 0 on entry, as the constructor leaves it.
    m_lstFeats = new CQVFeat[rows];
    m_pnValidFeats = new uint16_t[rows];
    m_nNumFeats = static_cast<uint16_t>(rows);
    for (int row = 0; row < rows; ++row) {
        LoadFeatRow(t.table, row, m_lstFeats[row]);
    }
}

// Fills one feat. Cells read with Int overwrite the field in any case, while most of those read
// with TryInt or TryText leave the value set by the CQVFeat constructor when the cell is
// unreadable.
void CQVRules::LoadFeatRow(const C2DA& table, int row, CQVFeat& feat) {
    static const char* const kCompanions[7] = {"SENTRINE", "TAVIK", "GRUMBOR", "ZR52",
                                               "K4R4",     "BRASK", "SORELL"};
    CQVTableRow r{table, row};
    int value;
    // The name is taken from "Name" if the table has that column, otherwise from "Feat". A row
    // without a readable name loses its valid flag, is not listed in m_pnValidFeats and keeps its
    // other fields as constructed.
    if (!r.TryInt(table.GetColumnIndex("Name") >= 0 ? "Name" : "Feat", &value)) {
        feat.m_nFlags &= static_cast<uint8_t>(~CQVFeat::FLAG_VALID);
        return;
    }
    feat.m_nNameStrref = value;
    m_pnValidFeats[m_nNumValidFeats++] = static_cast<uint16_t>(row);
    feat.m_nDescriptionStrref = r.Int("Description");
    CQelString icon;
    if (r.TryText("Icon", &icon)) {
        feat.m_cIcon = icon;
    }
    feat.m_nCategory = r.Int("Category");
    feat.m_nMaxCR = r.Int("MaxCR");
    feat.m_nMinAttackBonus = static_cast<uint8_t>(r.Int("MinAttackBonus"));
    feat.m_nMinCharLevel = static_cast<uint8_t>(r.Int("MinCharLevel"));
    feat.m_nMinSTR = static_cast<uint8_t>(r.Int("MinSTR"));
    feat.m_nMinDEX = static_cast<uint8_t>(r.Int("MinDEX"));
    feat.m_nMinINT = static_cast<uint8_t>(r.Int("MinINT"));
    feat.m_nMinWIS = static_cast<uint8_t>(r.Int("MinWIS"));
    for (int i = 0; i < 2; ++i) {
        CQelString column;
        // These columns count from 1 (PrereqFeat1, PrereqFeat2), whereas the OrReqFeat columns
        // below count from 0 to 4.
        column.Format("PrereqFeat%d", i + 1);
        if (r.TryInt(column.CStr(), &value)) {
            feat.m_nRequiredFeats[i] = static_cast<uint16_t>(value);
        }
    }
    for (int i = 0; i < 5; ++i) {
        CQelString column;
        column.Format("OrReqFeat%d", i);
        if (r.TryInt(column.CStr(), &value)) {
            feat.m_nOrRequiredFeats[i] = static_cast<uint16_t>(value);
        }
    }
    if (r.TryInt("REQSKILL", &value)) {
        feat.m_nRequiredSkill = static_cast<uint16_t>(value);
    }
    if (r.TryInt("SUCCESSOR", &value)) {
        feat.m_nSuccessor = value;
    }
    for (int i = 0; i < 7; ++i) {
        if (r.TryInt(kCompanions[i], &value)) {
            feat.m_nCompanionGrantLevel[i] = static_cast<uint8_t>(value);
        }
    }
    // Only the valid bit survives from the constructor; the other bits are rebuilt from the row,
    // so an unreadable cell clears its flag. Nothing here sets the valid bit, so it has to be set
    // already when the row is loaded.
    uint8_t flags = feat.m_nFlags & CQVFeat::FLAG_VALID;
    // This column must equal 1 exactly, while the other flag columns test only the lowest bit: a 3
    // sets the all-classes flag but not this one.
    flags |= r.Int("GainMultiple") == 1 ? CQVFeat::FLAG_GAIN_MULTIPLE : 0;
    flags |= (r.Int("AllClassesCanUse") & 1) ? CQVFeat::FLAG_ALL_CLASSES_CAN_USE : 0;
    if (r.TryInt("SpellId", &value)) {
        feat.m_nSpellId = value;
    }
    if (r.TryInt("UsesPerDay", &value)) {
        feat.m_nUsesPerDay = static_cast<uint8_t>(value);
    }
    // 255 means no master feat. It cannot clash with a loaded one, since LoadMasterFeats keeps at
    // most 127 rows, ids 0 to 126.
    feat.m_nMasterFeat = r.TryInt("MASTERFEAT", &value) ? static_cast<uint8_t>(value) : 255;
    if (r.TryInt("TargetSelf", &value)) {
        flags |= (value & 1) ? CQVFeat::FLAG_TARGET_SELF : 0;
    }
    flags |= (r.Int("HostileFeat") & 1) ? CQVFeat::FLAG_HOSTILE : 0;
    feat.m_nFlags = flags;
}

void CQVRules::LoadMasterFeats() {
    RulesTempTable t("MasterFeats");
    int rows = ClampedRows(t.table, 127, "MasterFeats");
    m_nNumMasterFeats = static_cast<int8_t>(rows);
    if (rows == 0) {
        return;
    }
    // Three parallel arrays share one index, the master feat id, and so must have the same length.
    m_lstMasterFeatNames = new int32_t[rows];
    m_lstMasterFeatDescriptions = new int32_t[rows];
    m_lstMasterFeatIcons = new CResRef[rows];
    for (int row = 0; row < rows; ++row) {
        CQVTableRow r{t.table, row};
        m_lstMasterFeatNames[row] = r.Int("STRREF");
        m_lstMasterFeatDescriptions[row] = r.Int("DESCRIPTION");
        m_lstMasterFeatIcons[row] = r.Text("ICON");
    }
}

void CQVRules::LoadExperienceTable() {
    RulesTempTable t("EXPTABLE");
    // Reads a fixed 51 rows whatever the table's own row count is; for rows past its end the entry
    // is whatever Int gives for an unreadable cell.
    for (int row = 0; row < kNumExperienceLevels; ++row) {
        m_nExperienceTable[row] = CQVTableRow{t.table, row}.Int("XP");
    }
}

void CQVRules::LoadSkills() {
    // Pairs each yes/no column with its flag bit. A new skill flag needs a line here and a
    // constant in CQVSkill; the loop below needs no change.
    static const struct {
        const char* column;
        uint8_t flag;
    } kFlags[] = {
        {"Untrained", CQVSkill::FLAG_UNTRAINED},
        {"ArmorCheckPenalty", CQVSkill::FLAG_ARMOR_CHECK_PENALTY},
        {"AllClassesCanUse", CQVSkill::FLAG_ALL_CLASSES_CAN_USE},
        {"HostileSkill", CQVSkill::FLAG_HOSTILE},
        {"NPCCanUse", CQVSkill::FLAG_NPC_CAN_USE},
        {"AutomechCanUse", CQVSkill::FLAG_AUTOMECH_CAN_USE},
    };
    RulesTempTable t("Skills");
    int rows = ClampedRows(t.table, 255, "Skills");
    m_nNumSkills = static_cast<uint8_t>(rows);
    if (rows == 0) {
        return;
    }
    m_lstSkills = new CQVSkill[rows];
    for (int row = 0; row < rows; ++row) {
        CQVTableRow r{t.table, row};
        CQVSkill& skill = m_lstSkills[row];
        skill.m_nNameStrref = r.Int("Name");
        skill.m_nDescriptionStrref = r.Int("Description");
        skill.m_sIcon = r.Text("Icon");
        // Strength is the fallback when the cell holds none of the six abbreviations, because
        // AbilityIndex then returns -1.
        skill.m_nKeyAbility = 0;
        int ability = AbilityIndex(r.Text("KeyAbility"));
        if (ability >= 0) {
            skill.m_nKeyAbility = ability;
        }
        skill.m_nCategory = r.Int("Category");
        skill.m_nMaxCR = r.Int("MaxCR");
        // Each listed bit is either set or cleared, so the default flags of the CQVSkill
        // constructor do not outlast the load. Only the lowest bit of the cell counts.
        for (const auto& f : kFlags) {
            if (r.Int(f.column) & 1) {
                skill.m_nFlags |= f.flag;
            } else {
                // The complement is computed as an int, so it is cut back to eight bits before the
                // mask is applied.
                skill.m_nFlags &= static_cast<uint8_t>(~f.flag);
            }
        }
    }
}

void CQVRules::LoadClasses() {
    RulesTempTable t("CLASSES");
    int rows = ClampedRows(t.table, 255, "CLASSES");
    m_nNumClasses = static_cast<uint8_t>(rows);
    if (rows == 0) {
        return;
    }
    m_lstClasses = new CQVClass[rows];
    // One object serves all rows, so whatever the class loaders keep in it carries over from one
    // class to the next; it is destroyed when this step ends.
    CQVClassTables shared;
    for (int row = 0; row < rows; ++row) {
        LoadClassRow(t.table, shared, row, m_lstClasses[row]);
    }
}

// Fills one class from its row and from the further tables that the row names. Columns read with
// Int are always written. Those read with TryInt or TryText change the class only when the cell is
// readable, and otherwise its constructed value stays.
void CQVRules::LoadClassRow(const C2DA& table, CQVClassTables& shared, int row, CQVClass& cls) {
    CQVTableRow r{table, row};
    cls.m_nName = r.Int("Name");
    cls.m_nSkillPointBase = static_cast<uint8_t>(r.Int("SkillPointBase"));
    cls.m_nNameLower = r.Int("Lower");
    cls.m_nNamePlural = r.Int("Plural");
    cls.m_nDescription = r.Int("Description");
    cls.m_sIcon = r.Text("Icon");
    cls.m_nHitDie = static_cast<uint8_t>(r.Int("HitDie"));
    cls.m_nSpellDie = static_cast<uint8_t>(r.Int("PsiDie"));
    CQelString text;
    if (r.TryText("AttackBonusTable", &text))
        cls.LoadAttackBonusTable(text);
    if (r.TryText("FeatsTable", &text))
        cls.LoadFeatsTable(this, shared, text);
    if (r.TryText("SavingThrowTable", &text))
        cls.LoadSavingThrowTable(text);
    if (r.TryText("SkillsTable", &text))
        cls.LoadSkillsTable(shared, text);
    if (r.TryText("SpellGainTable", &text))
        cls.LoadSpellGainTable(shared, text);
    if (r.TryText("SpellKnownTable", &text))
        cls.LoadSpellKnownTable(text);
    if (r.TryText("FeatGain", &text))
        cls.LoadFeatGain(shared, text);
    if (r.TryText("ArmorClassColumn", &text))
        cls.LoadArmorClassTable(shared, text);
    // Unlike the loaders above, this one runs for every class, because no column of the row names
    // a table for it.
    cls.LoadSpellsTable(shared);
    int value;
    if (r.TryInt("PlayerClass", &value))
        cls.m_bIsPlayerClass = value != 0;
    if (r.TryInt("SpellCaster", &value))
        cls.m_bIsSpellCasterClass = value != 0;
    if (r.TryInt("AlignRestrict", &value))
        cls.m_nAlignRestrict = static_cast<uint8_t>(value);
    if (r.TryInt("AlignRstrctType", &value))
        cls.m_nAlignRstrctType = static_cast<uint8_t>(value);
    // An unknown abbreviation must be tested before the cast, since -1 would turn into 255 as a
    // uint8_t.
    if (r.TryText("PrimaryAbil", &text) && AbilityIndex(text) >= 0) {
        cls.m_nPrimaryAbility = static_cast<uint8_t>(AbilityIndex(text));
    }
    cls.m_nRecommendedSTR = static_cast<uint8_t>(r.Int("Str"));
    cls.m_nRecommendedDEX = static_cast<uint8_t>(r.Int("Dex"));
    cls.m_nRecommendedCON = static_cast<uint8_t>(r.Int("Con"));
    cls.m_nRecommendedINT = static_cast<uint8_t>(r.Int("Int"));
    cls.m_nRecommendedWIS = static_cast<uint8_t>(r.Int("Wis"));
    cls.m_nRecommendedCHA = static_cast<uint8_t>(r.Int("Cha"));
}

void CQVRules::LoadRaces() {
    RulesTempTable t("RacialTypes");
    int rows = ClampedRows(t.table, 255, "RacialTypes");
    m_nNumRaces = static_cast<uint8_t>(rows);
    if (rows == 0) {
        return;
    }
    m_lstRaces = new CQVRace[rows];
    for (int row = 0; row < rows; ++row) {
        CQVTableRow r{t.table, row};
        CQVRace& race = m_lstRaces[row];
        int value;
        race.m_nNameStrref = r.Int("Name");
        race.m_nConverNameStrref = r.Int("ConverName");
        race.m_nConverNameLowerStrref = r.Int("ConverNameLower");
        race.m_nNamePluralStrref = r.Int("NamePlural");
        race.m_nDescriptionStrref = r.Int("Description");
        // Biography, favoured class and the player-race mark keep their constructed values when
        // the cell is unreadable; the plain Int reads around them overwrite the field regardless.
        if (r.TryInt("Biography", &value))
            race.m_nBiographyStrref = value;
        if (r.TryInt("Favored", &value))
            race.m_nFavoredClass = static_cast<uint8_t>(value);
        if (r.TryInt("PlayerRace", &value))
            race.m_bIsPlayerRace = value != 0;
        // The adjustments are signed, so a penalty such as -2 is kept as -2.
        race.m_nSTRAdjust = static_cast<int8_t>(r.Int("STRAdjust"));
        race.m_nDEXAdjust = static_cast<int8_t>(r.Int("DEXAdjust"));
        race.m_nINTAdjust = static_cast<int8_t>(r.Int("INTAdjust"));
        race.m_nCHAAdjust = static_cast<int8_t>(r.Int("CHAAdjust"));
        race.m_nWISAdjust = static_cast<int8_t>(r.Int("WISAdjust"));
        race.m_nCONAdjust = static_cast<int8_t>(r.Int("CONAdjust"));
        race.m_nEndurance = static_cast<uint8_t>(r.Int("Endurance"));
        race.m_nAge = r.Int("Age");
        race.m_nAppearance = static_cast<uint16_t>(r.Int("Appearance"));
        CQelString featsTable;
        if (r.TryText("FeatsTable", &featsTable)) {
            race.LoadFeatsTable(featsTable);
        }
    }
}

void CQVRules::LoadDifficultySettings() {
    RulesTempTable t("DiffSettings");
    // Columns are addressed by number, and column 0 is skipped. The value in row 4 of column 3
    // lands in block 2, entry 4, which GetDifficultyOption(4, 2) returns.
    for (int column = 1; column <= kNumDifficulties; ++column) {
        for (int row = 0; row < kNumDifficultyOptions; ++row) {
            int value = 0;
            m_nDifficultySettings[column - 1][row] =
                t.table.GetINTEntry(row, column, &value) ? static_cast<uint8_t>(value) : 0;
        }
    }
}

// The range check comes first, so with an empty table (count 0) the null list is not touched. The
// result points into the array this object owns; callers must not delete it.
CQVFeat* CQVRules::GetFeat(uint16_t id) const {
    if (id >= m_nNumFeats || !m_lstFeats[id].IsValid()) {
        return nullptr;
    }
    return &m_lstFeats[id];
}

uint16_t CQVRules::RollDice(uint8_t count, uint8_t sides) const {
    // Returning here also keeps a zero from reaching the modulo below, and no random number is
    // drawn.
    if (count == 0 || sides == 0) {
        return 0;
    }
    uint16_t total = 0;
    for (int i = 0; i < count; ++i) {
        // Each die draws one random number. The largest total, 255 dice of 255 sides, is 65025 and
        // still fits in 16 bits.
        total = static_cast<uint16_t>(total + rand_wincompatible() % sides + 1);
    }
    return total;
}

// Takes one type at a time. A combined value such as 3 matches no case and costs 0, not the sum of
// the costs for 1 and 2.
uint8_t CQVRules::GetMetaMagicLevelCost(uint8_t type) const {
    switch (type) {
        case 1:
            return 2;
        case 2:
        case 16:
        case 32:
            return 1;
        case 4:
            return 3;
        case 8:
            return 4;
        default:
            return 0;
    }
}

uint8_t CQVRules::GetDifficultyOption(int option, int difficulty) const {
    // Both arguments are signed ints, so negative values have to be refused as well. Note that the
    // array is indexed by difficulty first, the reverse of the parameter order.
    if (option < 0 || option >= kNumDifficultyOptions || difficulty < 0 || difficulty >= kNumDifficulties) {
        return 0;
    }
    return m_nDifficultySettings[difficulty][option];
}

// Products are taken in 64 bits so that large table values cannot overflow;
// divisions truncate toward zero.
int CQVRules::GetWeightedDamageAmount(int amount, int maximum, int weightUp, int weightDown,
                                      int percent) const {
    const int64_t max = maximum;
    // The upward weight is tested first and every path in this block returns, so it wins when both
    // weights are 1.
    if (weightUp == 1) {
        if (percent == 0) {
            return amount;
        }
        // Covers 100 percent, where the modulo below would otherwise divide by zero.
        if (int64_t(percent) * max / 100 == max) {
            return maximum;
        }
        // With amount 4, maximum 10 and percent 30, r runs from 0 to 69. An r of 0 adds 3 and
        // gives 7; an r of 45 adds 75 * 10 / 100 = 7 and gives 11, which is cut to 10.
        int r = rand_wincompatible() % (100 - percent);
        int64_t result = amount + (int64_t(r) + percent) * max / 100;
        return static_cast<int>(result > max ? max : result);
    }
    if (weightDown == 1 && percent != 0) {
        // Below 100 percent the missing share of the maximum is taken off, without a random draw.
        // Amount 6, maximum 8 and percent 75 lose 25 * 8 / 100 = 2 and give 4; a result of 0 or
        // less becomes 1.
        if (percent < 100) {
            int64_t result = amount - (100 - int64_t(percent)) * max / 100;
            return result <= 0 ? 1 : static_cast<int>(result);
        }
        // Handled apart because the modulo below would be by zero.
        if (percent == 100) {
            return amount;
        }
        // Above 100 percent a random share is added: with percent 150, r runs from 0 to 49, so a
        // maximum of 8 adds 0 to 3.
        int r = rand_wincompatible() % (percent - 100);
        return static_cast<int>(amount + int64_t(r) * max / 100);
    }
    return amount;
}
