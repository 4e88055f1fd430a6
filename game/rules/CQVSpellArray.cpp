/*
 * Loads the power table into an array indexed by power id and hands out pointers into it. Load
 * finds the columns by name once, then fills one CQVSpell per row through LoadSpellRow, which
 * leaves sub-radial entries and projectile data to helpers. Words in cells become numeric codes by
 * way of small lookup tables, and lists of linked powers are brought to one form before the power
 * parses them. The source table is released once the rows are copied.
 */
#include "CQVSpellArray.h"

#include "C2DA.h"
#include "CQVSpell.h"
#include "CQVTableRow.h"
#include "CResRef.h"

namespace {

struct WordCode {
    const char* word;
    int code;
};

// Words must be in lower case here, since WordToCode lowers the cell text before comparing.
// "point" and "touch" share code 6.
const WordCode kCastAnimations[] = {
    {"self", 1},  {"dark", 2}, {"up", 3},      {"area", 4},  {"point", 6},  {"touch", 6},
    {"throw", 7}, {"jump", 8}, {"monster", 9}, {"fury", 10}, {"crush", 11}, {"monsterfury", 12},
};
const WordCode kProjectileTypes[] = {
    {"homing", 1}, {"ballistic", 2}, {"highballistic", 3}, {"accelerating", 5}, {"spiral", 6},
    {"linked", 7}, {"bounce", 8},    {"burst", 9},         {"grenade", 11},     {"test", 50},
};
const WordCode kSpawnPoints[] = {{"hand", 1}, {"head", 2}, {"throw", 3}};
const WordCode kOrientations[] = {{"target", 1}, {"path", 2}};

// Taking the array by reference lets N be deduced, so the loop covers a table of any length. An
// unlisted word gives 0, a code that none of the four tables uses.
template <size_t N>
int WordToCode(const WordCode (&table)[N], const CQelString& text) {
    CQelString lower = text.LowerCase();
    for (const WordCode& entry : table) {
        if (lower == entry.word) {
            return entry.code;
        }
    }
    return 0;
}

// Puts a '_' at either end that has no '_' or ':' separator.
CQelString NormaliseSpellList(const CQelString& text) {
    // "12_7" becomes "_12_7_". Empty text becomes a single "_", which serves as both ends and
    // which the parser turns into five ids of -1.
    CQelString result = text;
    if (result[0] != '_' && result[0] != ':') {
        result = CQelString("_") + result;
    }
    // The text holds at least one character by now, so index 0 is a valid start for finding the
    // last one.
    int last = 0;
    while (result[last + 1] != 0) {
        ++last;
    }
    if (result[last] != '_' && result[last] != ':') {
        result = result + "_";
    }
    return result;
}

// The spell table's columns, found by name once for the whole table: those
// read by name below, one per class level and one per kind of sub-radial.
enum SpellColumn {
    // The values index kSpellColumnNames and SpellColumns::of, so a new column goes at the same
    // position in both lists, before kNumSpellColumns.
    kPSIPRIORITY,
    kProj,
    kProjModel,
    kProjType,
    kProjSpwnPoint,
    kProjSound,
    kProjOrientation,
    kCategory,
    kMaxCR,
    kPrerequisites,
    kMasterSpell,
    kLabel,
    kName,
    kPsiPoints,
    kGoodEvil,
    kSpellDesc,
    kIconResRef,
    kRange,
    kTargetType,
    kImpactScript,
    kConjTime,
    kConjSoundMale,
    kConjSoundFemale,
    kConjSoundVFX,
    kConjHeadVisual,
    kConjHandVisual,
    kConjGrndVisual,
    kCastTime,
    kCastAnim,
    kCastHeadVisual,
    kCastHandVisual,
    kCastSound,
    kCastGrndVisual,
    kCatchTime,
    kCounter2,
    kUserType,
    kAltMessage,
    kHostileSetting,
    kFeatID,
    kExclusion,
    kRequireItemMask,
    kForbidItemMask,
    kItemTargeting,
    kFormMask,
    kNumSpellColumns
};
const char* const kSpellColumnNames[kNumSpellColumns] = {
    "PSIPRIORITY",
    "Proj",
    "ProjModel",
    "ProjType",
    "ProjSpwnPoint",
    "ProjSound",
    "ProjOrientation",
    "Category",
    "MaxCR",
    "Prerequisites",
    "MasterSpell",
    "Label",
    "Name",
    "PsiPoints",
    "GoodEvil",
    "SpellDesc",
    "IconResRef",
    "Range",
    "TargetType",
    "ImpactScript",
    "ConjTime",
    "ConjSoundMale",
    "ConjSoundFemale",
    "ConjSoundVFX",
    "ConjHeadVisual",
    "ConjHandVisual",
    "ConjGrndVisual",
    "CastTime",
    "CastAnim",
    "CastHeadVisual",
    "CastHandVisual",
    "CastSound",
    "CastGrndVisual",
    "CatchTime",
    "Counter2",
    "UserType",
    "AltMessage",
    "HostileSetting",
    "FeatID",
    "Exclusion",
    "RequireItemMask",
    "ForbidItemMask",
    "ItemTargeting",
    "FormMask",
};
// The order is that of the slots in m_nClassLevel, which CQVSpell::GetSpellLevel picks by class
// id; reordering here would give classes each other's levels.
const char* const kClassColumns[CQVSpell::kNumClassLevels] = {
    "Warden",     "Envoy",    "Vigilant", "Inate",    "WeapMstr",
    "TarnMaster", "Watchman", "Marauder", "VornLord", "Assassin"};
// The base sets each kind apart in the combined sub-radial number that LoadSubRadials builds, and
// the order here is the order of the entries.
const struct {
    const char* column;
    int base;
} kSubRadialKinds[] = {{"PSIFRIENDLY", 3000}, {"PSIHOSTILE", 1000}, {"PSIPASSIVE", 2000}};
constexpr int kNumSubRadialKinds = sizeof(kSubRadialKinds) / sizeof(kSubRadialKinds[0]);

// Column handles for one table, looked up by name once so that the row loop does not repeat the
// search for each cell.
struct SpellColumns {
    C2DAColumn of[kNumSpellColumns];
    C2DAColumn classLevel[CQVSpell::kNumClassLevels];
    C2DAColumn subRadial[kNumSubRadialKinds];

    explicit SpellColumns(const C2DA& table) {
        for (int i = 0; i < kNumSpellColumns; ++i) {
            of[i] = table.GetColumn(kSpellColumnNames[i]);
        }
        for (int i = 0; i < CQVSpell::kNumClassLevels; ++i) {
            classLevel[i] = table.GetColumn(kClassColumns[i]);
        }
        for (int i = 0; i < kNumSubRadialKinds; ++i) {
            subRadial[i] = table.GetColumn(kSubRadialKinds[i].column);
        }
    }
};

// Adds one entry for each kind whose cell is readable. They are gathered locally first because the
// power allocates its array to the exact count.
void LoadSubRadials(CQVSpell& spell, const CQVTableRow& r, const SpellColumns& c) {
    int entries[kNumSubRadialKinds];
    uint8_t count = 0;
    for (int kind = 0; kind < kNumSubRadialKinds; ++kind) {
        int value;
        if (r.TryInt(c.subRadial[kind], &value)) {
            int priority;
            if (!r.TryInt(c.of[kPSIPRIORITY], &priority)) {
                priority = 0;
            }
            // A PSIHOSTILE cell of 4 with a PSIPRIORITY of 2 gives 1000 + 40 + 2 = 1042. The same
            // priority goes into all entries of the row.
            entries[count++] = kSubRadialKinds[kind].base + 10 * value + priority;
        }
    }
    spell.SetSubRadialSpellCount(count);
    for (int i = 0; i < count; ++i) {
        spell.m_pSubRadialSpell[i] = entries[i];
    }
}

void LoadProjectile(CQVSpell& spell, const CQVTableRow& r, const SpellColumns& c) {
    spell.m_bProjectile = r.Int(c.of[kProj]);
    // Without a projectile the model, type and sound return to the constructor's defaults and the
    // other projectile columns are not read, so spawn point and orientation keep their values.
    if (spell.m_bProjectile == 0) {
        spell.m_resrefProjectile = "sp_sumfire";
        spell.m_nProjectileType = 1;
        spell.m_resrefProjectileSound = "amb_e14";
        return;
    }
    spell.m_resrefProjectile = r.Text(c.of[kProjModel]);
    spell.m_nProjectileType = WordToCode(kProjectileTypes, r.Text(c.of[kProjType]));
    spell.m_nProjectileSpawnPoint =
        static_cast<uint8_t>(WordToCode(kSpawnPoints, r.Text(c.of[kProjSpwnPoint])));
    spell.m_resrefProjectileSound = r.Text(c.of[kProjSound]);
    spell.m_nProjectileOrientation =
        static_cast<uint8_t>(WordToCode(kOrientations, r.Text(c.of[kProjOrientation])));
}

// Copies one row into its power. Nearly all fields are overwritten, so the constructor's defaults
// last only where a helper leaves a field alone.
void LoadSpellRow(CQVSpell& spell, const C2DA& table, const SpellColumns& c, int row) {
    CQVTableRow r{table, row};
    spell.m_nID = row;
    spell.m_nCategory = r.Int(c.of[kCategory]);
    spell.m_nMaxCR = r.Int(c.of[kMaxCR]);
    // The power stores the normalised text along with the parsed ids, so m_sPrerequisites starts
    // and ends with a separator even for a blank cell.
    spell.SetPrerequisites(NormaliseSpellList(r.Text(c.of[kPrerequisites])));
    spell.SetMasterSpells(NormaliseSpellList(r.Text(c.of[kMasterSpell])));
    spell.m_sLabel = r.Text(c.of[kLabel]);
    spell.m_nName = r.Int(c.of[kName]);
    spell.m_nPsiPoints = static_cast<uint8_t>(r.Int(c.of[kPsiPoints]));
    // Only the first character is kept; GetAdjustedPsiPoints compares it with capital 'G' and 'E',
    // so a lower-case letter counts as neither.
    spell.m_cGoodEvil = r.Text(c.of[kGoodEvil])[0];
    spell.m_nDescription = r.Int(c.of[kSpellDesc]);
    spell.m_resrefIcon = r.Text(c.of[kIconResRef]);
    spell.m_sRange = r.Text(c.of[kRange]).Left(1);
    spell.m_nTargetType = static_cast<uint16_t>(r.Int(c.of[kTargetType]));
    spell.m_sImpactScript = r.Text(c.of[kImpactScript]);
    for (int i = 0; i < CQVSpell::kNumClassLevels; ++i) {
        int value;
        // An unreadable cell means the class cannot use the power; 0 would instead read as a real
        // level.
        spell.m_nClassLevel[i] = r.TryInt(c.classLevel[i], &value) ? static_cast<uint8_t>(value) : 255;
    }
    spell.m_nConjureTime = r.Int(c.of[kConjTime]);
    spell.m_resrefConjureSoundMale = r.Text(c.of[kConjSoundMale]);
    spell.m_resrefConjureSoundFemale = r.Text(c.of[kConjSoundFemale]);
    spell.m_resrefConjureSoundVFX = r.Text(c.of[kConjSoundVFX]);
    spell.m_resrefConjureHeadVisual = r.Text(c.of[kConjHeadVisual]);
    spell.m_resrefConjureHandVisual = r.Text(c.of[kConjHandVisual]);
    spell.m_resrefConjureGroundVisual = r.Text(c.of[kConjGrndVisual]);
    spell.m_nCastTime = r.Int(c.of[kCastTime]);
    spell.m_nCastAnimation = static_cast<uint16_t>(WordToCode(kCastAnimations, r.Text(c.of[kCastAnim])));
    // Both animations come from the CastAnim column, so this copy has to follow the line above.
    spell.m_nConjureAnimation = spell.m_nCastAnimation;
    spell.m_resrefCastHeadVisual = r.Text(c.of[kCastHeadVisual]);
    spell.m_resrefCastHandVisual = r.Text(c.of[kCastHandVisual]);
    spell.m_resrefCastSound = r.Text(c.of[kCastSound]);
    spell.m_resrefCastGroundVisual = r.Text(c.of[kCastGrndVisual]);
    spell.m_nCatchTime = r.Int(c.of[kCatchTime]);
    LoadSubRadials(spell, r, c);
    int value;
    // -1 marks no counter power, because 0 is itself a valid power id.
    spell.m_nCounterSpell = r.TryInt(c.of[kCounter2], &value) ? value : -1;
    LoadProjectile(spell, r, c);
    spell.m_nUserType = static_cast<uint8_t>(r.Int(c.of[kUserType]));
    spell.m_nAltMessage = r.Int(c.of[kAltMessage]);
    spell.m_bHostile = r.Int(c.of[kHostileSetting]) != 0;
    spell.m_nFeatId = static_cast<uint16_t>(r.Int(c.of[kFeatID]));
    spell.m_nExclusion = r.Int(c.of[kExclusion]);
    spell.m_nRequireItemMask = r.Int(c.of[kRequireItemMask]);
    spell.m_nForbidItemMask = r.Int(c.of[kForbidItemMask]);
    spell.m_nItemTargeting = r.TryInt(c.of[kItemTargeting], &value) ? static_cast<uint8_t>(value) : 0;
    spell.m_nFormMask = r.Int(c.of[kFormMask]);
}

}  // namespace

CQVSpellArray::CQVSpellArray() : m_nNumSpells(0), m_pSpells(nullptr) {}

CQVSpellArray::~CQVSpellArray() {
    delete[] m_pSpells;
    m_pSpells = nullptr;
    m_nNumSpells = 0;
}

// Drops any earlier array first, so it can be called again; pointers obtained from GetSpell before
// that call are then no longer valid.
void CQVSpellArray::Load() {
    delete[] m_pSpells;
    m_pSpells = nullptr;
    m_nNumSpells = 0;
    C2DA table(CResRef("SPELLS"), 0);
    table.Load2DArray();
    int rows = table.GetNumRows();
    // An empty table leaves the array null and the count 0, and GetSpell then returns null for any
    // id.
    if (rows > 0) {
        m_pSpells = new CQVSpell[rows];
        m_nNumSpells = rows;
    }
    // Built only after the table is loaded, as the column names are looked up in it.
    const SpellColumns columns(table);
    for (int row = 0; row < rows; ++row) {
        LoadSpellRow(m_pSpells[row], table, columns, row);
    }
    table.Unload2DArray();
}

// The pointer refers to an element of this array, which keeps ownership.
CQVSpell* CQVSpellArray::GetSpell(int id) const {
    if (m_pSpells == nullptr || id < 0 || id >= m_nNumSpells) {
        return nullptr;
    }
    return &m_pSpells[id];
}
