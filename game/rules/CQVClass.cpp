/*
 * Turns the rule tables into plain arrays held by each class record, then answers per-level,
 * skill, feat and spell questions from those arrays without touching a table again. Loaders
 * replace what an earlier run left, and columns are looked up by name, often built from a prefix
 * passed by the caller. One order matters: LoadSpellGainTable fills the spell-level counts that
 * LoadSpellKnownTable uses to size its rows. Tables named for one class are read and dropped
 * within the loader, while shared ones stay in CQVClassTables. The skill queries and IsFeatUseable
 * also need g_pRules and answer 0 without it.
 */
#include "CQVClass.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "C2DA.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CResRef.h"
#include "TlkText.h"

namespace {

// A table read once by a loader and released when the loader returns. A
// table that cannot be loaded reads as empty.
struct TempTable {
    // The destructor unloads on each way out of a loader, so the loaders need no cleanup of their
    // own.
    C2DA table;
    explicit TempTable(const CQelString& name) : table(CResRef(name), 0) { table.Load2DArray(); }
    ~TempTable() { table.Unload2DArray(); }
};

// Indexed by the Table enum, so the order here must match the enum's order; a name out of place
// would load the wrong table without any error.
const char* const kClassTableNames[CQVClassTables::NUM_TABLES] = {
    "Feat", "skills", "CLS_SPGN_TARN", "ClassPowerGain", "featgain", "ACBonus", "spells"};

// Clears the output before the read, so a caller that ignores the return value gets 0 and not the
// value of the cell read before.
int ReadInt(const C2DA& table, int row, C2DAColumn column, int* out) {
    *out = 0;
    return table.GetINTEntry(row, column, out);
}

// These overloads let RecommendedWalk return an id from any of the three entry types, chosen at
// compile time.
int EntryId(const CQVClassFeat& e) {
    return e.m_nFeat;
}
int EntryId(const CQVClassSkill& e) {
    return e.m_nSkill;
}
int EntryId(const CQVClassSpell& e) {
    return e.m_nSpell;
}

// Walks the entries in order: one recommended exactly n wins at once;
// otherwise each unrecommended entry becomes the answer and advances the
// counter (from firstCounter) until the counter reaches n; -1 when none.
// eligible(entry) gives whether the entry takes part and its recommendation.
template <typename Entry, typename Eligible>
int RecommendedWalk(const Entry* entries, int count, int n, int firstCounter, Eligible eligible) {
    int result = -1;
    int counter = firstCounter;
    for (int i = 0; i < count; ++i) {
        std::pair<bool, int> e = eligible(entries[i]);
        if (!e.first) {
            continue;
        }
        // Tested before the fallback and on each eligible entry, even after the counter has
        // reached n, because a later exact match must still beat the fallback. For n = 0 the first
        // unrecommended entry matches here.
        if (e.second == n) {
            return EntryId(entries[i]);
        }
        if (e.second == 0 && counter != n) {
            result = EntryId(entries[i]);
            ++counter;
        }
    }
    return result;
}

// Maps level L to index L - 1. Level 0 and levels above count give 0 and do not read outside the
// array.
uint8_t LevelEntry(const uint8_t* entries, int count, int level) {
    return (level >= 1 && level <= count) ? entries[level - 1] : 0;
}

}  // namespace

// Null arrays go with zero counts, so the queries find nothing and the destructor has nothing to
// free if no loader has run.
CQVClass::CQVClass()
    : m_nName(-1),
      m_nNameLower(0),
      m_nNamePlural(-1),
      m_nDescription(-1),
      m_lstBaseAttackBonus(),
      m_nHitDie(0),
      m_nSpellDie(0),
      m_nSkillPointBase(0),
      m_lstFortSaveThrowBonus(),
      m_lstWillSaveThrowBonus(),
      m_lstRefSaveThrowBonus(),
      m_pArmorClassBonus(nullptr),
      m_pSpellsKnownPerLevel(nullptr),
      m_lstSpellLevelsPerLevel(),
      m_lstSpellGainPerLevel(),
      m_lstBonusFeatsPerLevel(),
      m_lstRegularFeatsPerLevel(),
      m_pClassSkills(nullptr),
      m_nNumClassSkills(0),
      m_pClassFeats(nullptr),
      m_nNumClassFeats(0),
      m_pClassSpells(nullptr),
      m_nNumClassSpells(0),
      m_nPrimaryAbility(0),
      m_nRecommendedSTR(0),
      m_nRecommendedDEX(0),
      m_nRecommendedCON(0),
      m_nRecommendedINT(0),
      m_nRecommendedWIS(0),
      m_nRecommendedCHA(0),
      m_nAlignRestrict(0),
      m_nAlignRstrctType(0),
      m_bIsPlayerClass(0),
      m_bIsSpellCasterClass(0) {}

// Copying is deleted in the class, so each array has one owner and is freed once.
CQVClass::~CQVClass() {
    FreeSpellsKnown();
    delete[] m_pClassSkills;
    delete[] m_pClassFeats;
    delete[] m_pArmorClassBonus;
    delete[] m_pClassSpells;
}

// Frees the rows before the array that points to them, then clears the pointer so that a reload or
// the destructor does not free it twice.
void CQVClass::FreeSpellsKnown() {
    if (m_pSpellsKnownPerLevel != nullptr) {
        for (int i = 0; i < kMaxLevels; ++i) {
            delete[] m_pSpellsKnownPerLevel[i];
        }
        delete[] m_pSpellsKnownPerLevel;
        m_pSpellsKnownPerLevel = nullptr;
    }
}

uint8_t CQVClass::GetAttackBonus(uint8_t level) const {
    return LevelEntry(m_lstBaseAttackBonus, kMaxAttackLevels, level);
}

uint8_t CQVClass::GetFortSaveBonus(uint8_t level) const {
    return LevelEntry(m_lstFortSaveThrowBonus, kMaxAttackLevels, level);
}

uint8_t CQVClass::GetRefSaveBonus(uint8_t level) const {
    return LevelEntry(m_lstRefSaveThrowBonus, kMaxAttackLevels, level);
}

uint8_t CQVClass::GetWillSaveBonus(uint8_t level) const {
    return LevelEntry(m_lstWillSaveThrowBonus, kMaxAttackLevels, level);
}

// Indexes by level itself, not level - 1, because the array has kMaxLevels + 1 entries: level 1
// reads row 1 and level 50 reads the last, row 50. Row 0 is loaded but not returned.
int CQVClass::GetArmorBonus(int level) const {
    if (m_pArmorClassBonus == nullptr || level < 1 || level > kMaxLevels) {
        return 0;
    }
    return m_pArmorClassBonus[level];
}

// The spell level only decides whether there is an answer; the gain is the same for each spell
// level the class level has. With a count of 3, spell levels 0 to 2 pass and 3 gives 255. A count
// of 0 gives 255 for any spell level.
uint8_t CQVClass::GetSpellGain(uint8_t level, uint8_t spellLevel) const {
    if (level < 1 || level > kMaxLevels || spellLevel >= m_lstSpellLevelsPerLevel[level - 1]) {
        return 255;
    }
    return m_lstSpellGainPerLevel[level - 1];
}

uint8_t CQVClass::GetSpellsKnownPerLevel(uint8_t level, uint8_t spellLevel, uint8_t, uint16_t,
                                         uint8_t) const {
    // The spell-level test also bounds the last index, since each row was allocated with that same
    // count. The unnamed parameters have no effect.
    if (m_pSpellsKnownPerLevel == nullptr || level < 1 || level > kMaxLevels ||
        spellLevel >= m_lstSpellLevelsPerLevel[level - 1] || m_pSpellsKnownPerLevel[level - 1] == nullptr) {
        return 0;
    }
    return m_pSpellsKnownPerLevel[level - 1][spellLevel];
}

// Returns the table's value as it stands, so callers should test for nonzero and not compare with
// 1.
int CQVClass::IsSkillClassSkill(uint16_t skill) const {
    if (g_pRules == nullptr || skill >= g_pRules->m_nNumSkills) {
        return 0;
    }
    for (int i = 0; i < m_nNumClassSkills; ++i) {
        if (m_pClassSkills[i].m_nSkill == skill) {
            return m_pClassSkills[i].m_nClassSkill;
        }
    }
    return 0;
}

// Being listed is enough, even with a class-skill value of 0. GetSkillKind relies on this to tell
// a cross-class skill from one the class cannot use.
int CQVClass::IsSkillUseable(uint16_t skill) const {
    if (g_pRules == nullptr || skill >= g_pRules->m_nNumSkills) {
        return 0;
    }
    if (g_pRules->m_lstSkills[skill].m_nFlags & CQVSkill::FLAG_ALL_CLASSES_CAN_USE) {
        return 1;
    }
    for (int i = 0; i < m_nNumClassSkills; ++i) {
        if (m_pClassSkills[i].m_nSkill == skill) {
            return 1;
        }
    }
    return 0;
}

// The loader appends the entries in feat-table row order, so they are
// sorted by feat id: the choice rules ask for every feat of the table.
const CQVClassFeat* CQVClass::FindFeat(uint16_t feat) const {
    const CQVClassFeat* begin = m_pClassFeats;
    const CQVClassFeat* end = begin + m_nNumClassFeats;
    // Rows can be skipped at load, so a feat id is not an index into this array. The search stops
    // at the first id not below the one asked for, and the equality test then rejects a near miss:
    // among ids 2, 5 and 9, a search for 6 stops at 9 and gives null.
    const CQVClassFeat* found = std::lower_bound(
        begin, end, feat, [](const CQVClassFeat& entry, uint16_t id) { return entry.m_nFeat < id; });
    return found != end && found->m_nFeat == feat ? found : nullptr;
}

// The feat must exist in the rules as well as in this class's list.
int CQVClass::IsFeatUseable(uint16_t feat) const {
    return g_pRules != nullptr && g_pRules->GetFeat(feat) != nullptr && FindFeat(feat) != nullptr;
}

int CQVClass::IsNormalFeat(uint16_t feat) const {
    const CQVClassFeat* entry = FindFeat(feat);
    return entry != nullptr ? (entry->m_nListKind & 1) : 0;
}

// Shifts bit 1 down so the answer is 0 or 1: list kinds 2 and 3 give 1, kind 1 gives 0.
int CQVClass::IsBonusFeat(uint16_t feat) const {
    const CQVClassFeat* entry = FindFeat(feat);
    return entry != nullptr ? (entry->m_nListKind >> 1) & 1 : 0;
}

// Sets level to 255 first, so the caller has a defined value on failure too. A feat that can be
// chosen, with a nonzero list kind, is not reported here even if its entry holds a granted level.
int CQVClass::IsGrantedFeat(uint16_t feat, uint8_t& level) const {
    level = 255;
    const CQVClassFeat* entry = FindFeat(feat);
    if (entry == nullptr || entry->m_nListKind != 0) {
        return 0;
    }
    level = entry->m_nGrantedLevel;
    return 1;
}

// Gives the same level as IsGrantedFeat, with 255 for a feat that is not listed or can be chosen.
uint8_t CQVClass::GetLevelFeatGranted(uint16_t feat) const {
    for (int i = 0; i < m_nNumClassFeats; ++i) {
        if (m_pClassFeats[i].m_nFeat == feat && m_pClassFeats[i].m_nListKind == 0) {
            return m_pClassFeats[i].m_nGrantedLevel;
        }
    }
    return 255;
}

int CQVClass::IsPCGrantedFeat(uint16_t feat) const {
    const CQVClassFeat* entry = FindFeat(feat);
    return entry != nullptr && entry->m_nPCGrantedLevel == 1;
}

// Starting the counter at -1 makes the fallback count from zero: n = 0 gives the first
// unrecommended feat and n = 1 the second, unless a feat is recommended exactly n.
int CQVClass::GetRecommendedFeat(int n) const {
    return RecommendedWalk(m_pClassFeats, m_nNumClassFeats, n, -1, [](const CQVClassFeat& e) {
        return std::pair<bool, int>(true, e.m_nRecommended);
    });
}

// LoadSkillsTable stores -1 where the cell could not be read. That is neither a rank from 0 up nor
// the 0 the fallback accepts, so such skills are passed over.
int CQVClass::GetRecommendedSkill(int n) const {
    return RecommendedWalk(m_pClassSkills, m_nNumClassSkills, n, -1, [](const CQVClassSkill& e) {
        return std::pair<bool, int>(true, e.m_nRecommended);
    });
}

// The counter starts at 0 here, so the fallback for n = 1 is the first eligible unrecommended
// spell, not the second as for feats and skills. Ineligible spells do not advance it.
int CQVClass::GetRecommendedSpell(int lightPath, int n) const {
    return RecommendedWalk(m_pClassSpells, m_nNumClassSpells, n, 0, [lightPath](const CQVClassSpell& e) {
        return std::pair<bool, int>(e.m_nUserType == 1 || e.m_nUserType == 5,
                                    lightPath ? e.m_nLightRecommended : e.m_nDarkRecommended);
    });
}

// The ids are class-table rows written into the code, so moving rows in that table means changing
// this list as well.
int CQVClass::IsTarn(int classId) {
    switch (classId) {
        case 3:
        case 4:
        case 5:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            return 1;
        default:
            return 0;
    }
}

// The record keeps only the string reference; the text is looked up at each call.
CQelString CQVClass::GetNameText() const {
    return TlkText(m_nName);
}

CQelString CQVClass::GetNameLowerText() const {
    return TlkText(m_nNameLower);
}

// Row 0 holds level 1, matching LevelEntry. The column is found once, before the loop, and a cell
// that cannot be read counts as 0.
void CQVClass::LoadAttackBonusTable(const CQelString& tableName) {
    TempTable t(tableName);
    const C2DAColumn bab = t.table.GetColumn("BAB");
    int value;
    for (int row = 0; row < kMaxAttackLevels; ++row) {
        m_lstBaseAttackBonus[row] = ReadInt(t.table, row, bab, &value) ? static_cast<uint8_t>(value) : 0;
    }
}

void CQVClass::LoadSavingThrowTable(const CQelString& tableName) {
    TempTable t(tableName);
    const C2DAColumn fort = t.table.GetColumn("FortSave");
    const C2DAColumn will = t.table.GetColumn("WillSave");
    const C2DAColumn ref = t.table.GetColumn("RefSave");
    int value;
    for (int row = 0; row < kMaxAttackLevels; ++row) {
        // The return values can be ignored because ReadInt resets value each time; otherwise a
        // failed read would copy the previous column's bonus.
        ReadInt(t.table, row, fort, &value);
        m_lstFortSaveThrowBonus[row] = static_cast<uint8_t>(value);
        ReadInt(t.table, row, will, &value);
        m_lstWillSaveThrowBonus[row] = static_cast<uint8_t>(value);
        ReadInt(t.table, row, ref, &value);
        m_lstRefSaveThrowBonus[row] = static_cast<uint8_t>(value);
    }
}

// Value-initialises the slots to null, which is how Get knows that a table has not been loaded
// yet.
CQVClassTables::CQVClassTables() : m_pTables() {}

CQVClassTables::~CQVClassTables() {
    for (C2DA* table : m_pTables) {
        if (table != nullptr) {
            table->Unload2DArray();
            delete table;
        }
    }
}

// The reference stays valid until the set is destroyed. A table that failed to load still fills
// its slot, so the load is not tried again.
const C2DA& CQVClassTables::Get(Table table) {
    // A reference to the slot, so the assignment below stores the new table in the array.
    C2DA*& slot = m_pTables[table];
    if (slot == nullptr) {
        slot = new C2DA(CResRef(kClassTableNames[table]), 0);
        slot->Load2DArray();
    }
    return *slot;
}

void CQVClass::LoadSkillsTable(CQVClassTables& tables, const CQelString& prefix) {
    // Clears the old list before the early return, so a reload from an empty table leaves no stale
    // entries or count.
    delete[] m_pClassSkills;
    m_pClassSkills = nullptr;
    m_nNumClassSkills = 0;
    const C2DA& t = tables.Get(CQVClassTables::SKILLS);
    // The count is kept in 16 bits; without the cap, 65536 rows would be stored as 0.
    int rows = t.GetNumRows() > 0xFFFF ? 0xFFFF : t.GetNumRows();
    if (rows == 0) {
        return;
    }
    m_pClassSkills = new CQVClassSkill[rows];
    m_nNumClassSkills = static_cast<uint16_t>(rows);
    const C2DAColumn classColumn = t.GetColumn(prefix + "_Class");
    const C2DAColumn recoColumn = t.GetColumn(prefix + "_Reco");
    for (int row = 0; row < rows; ++row) {
        CQVClassSkill& entry = m_pClassSkills[row];
        int value;
        entry.m_nSkill = static_cast<uint16_t>(row);
        ReadInt(t, row, classColumn, &value);
        entry.m_nClassSkill = value;
        // A failed read becomes -1 so that it differs from a 0 written in the table, which
        // RecommendedWalk treats as a fallback candidate.
        entry.m_nRecommended = ReadInt(t, row, recoColumn, &value) ? value : -1;
    }
}

void CQVClass::LoadFeatsTable(CQVRules* rules, CQVClassTables& tables, const CQelString& prefix) {
    delete[] m_pClassFeats;
    m_pClassFeats = nullptr;
    m_nNumClassFeats = 0;
    const C2DA& t = tables.Get(CQVClassTables::FEATS);
    int rows = t.GetNumRows() > 0xFFFF ? 0xFFFF : t.GetNumRows();
    if (rows == 0 || rules == nullptr) {
        return;
    }
    // Sized for the worst case. Rows skipped below leave unset entries at the end, so readers must
    // stop at m_nNumClassFeats and not at the table's row count.
    m_pClassFeats = new CQVClassFeat[rows];
    const C2DAColumn list = t.GetColumn(prefix + "_List");
    const C2DAColumn granted = t.GetColumn(prefix + "_Granted");
    const C2DAColumn pcGranted = t.GetColumn(prefix + "_PC_Granted");
    const C2DAColumn recom = t.GetColumn(prefix + "_Recom");
    for (int row = 0; row < rows; ++row) {
        if (rules->GetFeat(static_cast<uint16_t>(row)) == nullptr) {
            continue;
        }
        int value;
        ReadInt(t, row, list, &value);
        // List value 4 keeps the feat out of the class altogether, so FindFeat will not find it.
        if (value == 4) {
            continue;
        }
        // The count grows only after both skips, which leaves no gaps and keeps the ids ascending
        // for the binary search in FindFeat.
        CQVClassFeat& entry = m_pClassFeats[m_nNumClassFeats++];
        entry.m_nFeat = static_cast<uint16_t>(row);
        // Maps list values to the two choice bits: 0 becomes 1 (normal), 1 becomes 3 (normal and
        // bonus), 2 becomes 2 (bonus), and the rest become 0 (only granted). A cell that cannot be
        // read comes through as 0 and so counts as normal.
        entry.m_nListKind = value == 0 ? 1 : value == 1 ? 3 : value == 2 ? 2 : 0;
        ReadInt(t, row, granted, &value);
        entry.m_nGrantedLevel = static_cast<uint8_t>(value);
        ReadInt(t, row, pcGranted, &value);
        entry.m_nPCGrantedLevel = static_cast<uint8_t>(value);
        ReadInt(t, row, recom, &value);
        entry.m_nRecommended = value;
    }
}

void CQVClass::LoadSpellGainTable(CQVClassTables& tables, const CQelString& column) {
    if (column == "") {
        return;
    }
    const C2DA& levels = tables.Get(CQVClassTables::SPELL_LEVELS);
    const C2DA& gain = tables.Get(CQVClassTables::SPELL_GAIN);
    const C2DAColumn numLevels = levels.GetColumn("NumSpellLevels");
    const C2DAColumn gainColumn = gain.GetColumn(column);
    int value;
    for (int row = 0; row < kMaxLevels; ++row) {
        ReadInt(levels, row, numLevels, &value);
        m_lstSpellLevelsPerLevel[row] = static_cast<uint8_t>(value);
        // Without spell levels the stored gain is left alone; GetSpellGain checks the count first
        // and does not reach it.
        if (m_lstSpellLevelsPerLevel[row] != 0) {
            // 255 is also what GetSpellGain returns for a level out of range, so callers see one
            // marker for no value.
            m_lstSpellGainPerLevel[row] =
                ReadInt(gain, row, gainColumn, &value) ? static_cast<uint8_t>(value) : 255;
        }
    }
}

// Run this after LoadSpellGainTable, and again if the counts change: GetSpellsKnownPerLevel checks
// against the current counts, while the rows keep the length they had here.
void CQVClass::LoadSpellKnownTable(const CQelString& tableName) {
    FreeSpellsKnown();
    TempTable t(tableName);
    m_pSpellsKnownPerLevel = new uint8_t*[kMaxLevels];
    for (int row = 0; row < kMaxLevels; ++row) {
        // Levels without spells keep this null, which FreeSpellsKnown can delete and
        // GetSpellsKnownPerLevel tests for.
        m_pSpellsKnownPerLevel[row] = nullptr;
        int count = m_lstSpellLevelsPerLevel[row];
        if (count == 0) {
            continue;
        }
        m_pSpellsKnownPerLevel[row] = new uint8_t[count];
        for (int j = 0; j < count; ++j) {
            CQelString column;
            // Builds one column name per spell level from 0, so a count of 3 reads SpellLevel0 to
            // SpellLevel2.
            column.Format("SpellLevel%d", j);
            int value = 0;
            m_pSpellsKnownPerLevel[row][j] =
                t.table.GetINTEntry(row, column, &value) ? static_cast<uint8_t>(value) : 0;
        }
    }
}

void CQVClass::LoadFeatGain(CQVClassTables& tables, const CQelString& prefix) {
    const C2DA& t = tables.Get(CQVClassTables::FEAT_GAIN);
    const C2DAColumn regular = t.GetColumn(prefix + "_REG");
    const C2DAColumn bonus = t.GetColumn(prefix + "_BON");
    int value;
    for (int row = 0; row < kMaxLevels; ++row) {
        // A cell that cannot be read leaves the old value in place, which is 0 after construction;
        // the other loaders overwrite it.
        if (ReadInt(t, row, regular, &value)) {
            m_lstRegularFeatsPerLevel[row] = static_cast<uint8_t>(value);
        }
        if (ReadInt(t, row, bonus, &value)) {
            m_lstBonusFeatsPerLevel[row] = static_cast<uint8_t>(value);
        }
    }
}

void CQVClass::LoadArmorClassTable(CQVClassTables& tables, const CQelString& column) {
    delete[] m_pArmorClassBonus;
    m_pArmorClassBonus = new int8_t[kMaxLevels + 1];
    const C2DA& t = tables.Get(CQVClassTables::ARMOR_CLASS);
    const C2DAColumn bonus = t.GetColumn(column);
    int value;
    // Runs through kMaxLevels inclusive, one row more than the other per-level loaders, because
    // GetArmorBonus indexes by level. The signed type lets the table hold negative values.
    for (int row = 0; row <= kMaxLevels; ++row) {
        m_pArmorClassBonus[row] = ReadInt(t, row, bonus, &value) ? static_cast<int8_t>(value) : 0;
    }
}

// Takes no class prefix, so each class loading from the same set gets the same list;
// GetRecommendedSpell filters it by user type when asked.
void CQVClass::LoadSpellsTable(CQVClassTables& tables) {
    delete[] m_pClassSpells;
    m_pClassSpells = nullptr;
    m_nNumClassSpells = 0;
    const C2DA& t = tables.Get(CQVClassTables::SPELLS);
    int rows = t.GetNumRows() > 0xFFFF ? 0xFFFF : t.GetNumRows();
    if (rows == 0) {
        return;
    }
    m_pClassSpells = new CQVClassSpell[rows];
    m_nNumClassSpells = static_cast<uint16_t>(rows);
    const C2DAColumn light = t.GetColumn("Light_Recom");
    const C2DAColumn dark = t.GetColumn("Dark_Recom");
    const C2DAColumn userType = t.GetColumn("UserType");
    for (int row = 0; row < rows; ++row) {
        CQVClassSpell& entry = m_pClassSpells[row];
        int value;
        entry.m_nSpell = static_cast<uint16_t>(row);
        ReadInt(t, row, light, &value);
        // A failed read leaves 0 here, which makes the spell a fallback candidate and not an
        // excluded one.
        entry.m_nLightRecommended = value;
        ReadInt(t, row, dark, &value);
        entry.m_nDarkRecommended = value;
        ReadInt(t, row, userType, &value);
        entry.m_nUserType = static_cast<uint8_t>(value);
    }
}
