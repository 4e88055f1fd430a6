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
    CQelString result = text;
    if (result[0] != '_' && result[0] != ':') {
        result = CQelString("_") + result;
    }
    int last = 0;
    while (result[last + 1] != 0) {
        ++last;
    }
    if (result[last] != '_' && result[last] != ':') {
        result = result + "_";
    }
    return result;
}

void LoadSubRadials(CQVSpell& spell, const CQVTableRow& r) {
    static const struct {
        const char* column;
        int base;
    } kKinds[] = {{"PSIFRIENDLY", 3000}, {"PSIHOSTILE", 1000}, {"PSIPASSIVE", 2000}};
    int entries[3];
    uint8_t count = 0;
    for (const auto& kind : kKinds) {
        int value;
        if (r.TryInt(kind.column, &value)) {
            int priority;
            if (!r.TryInt("PSIPRIORITY", &priority)) {
                priority = 0;
            }
            entries[count++] = kind.base + 10 * value + priority;
        }
    }
    spell.SetSubRadialSpellCount(count);
    for (int i = 0; i < count; ++i) {
        spell.m_pSubRadialSpell[i] = entries[i];
    }
}

void LoadProjectile(CQVSpell& spell, const CQVTableRow& r) {
    spell.m_bProjectile = r.Int("Proj");
    if (spell.m_bProjectile == 0) {
        spell.m_resrefProjectile = "sp_sumfire";
        spell.m_nProjectileType = 1;
        spell.m_resrefProjectileSound = "amb_e14";
        return;
    }
    spell.m_resrefProjectile = r.Text("ProjModel");
    spell.m_nProjectileType = WordToCode(kProjectileTypes, r.Text("ProjType"));
    spell.m_nProjectileSpawnPoint = static_cast<uint8_t>(WordToCode(kSpawnPoints, r.Text("ProjSpwnPoint")));
    spell.m_resrefProjectileSound = r.Text("ProjSound");
    spell.m_nProjectileOrientation =
        static_cast<uint8_t>(WordToCode(kOrientations, r.Text("ProjOrientation")));
}

void LoadSpellRow(CQVSpell& spell, const C2DA& table, int row) {
    static const char* const kClassColumns[CQVSpell::kNumClassLevels] = {
        "Warden",     "Envoy",    "Vigilant", "Inate",    "WeapMstr",
        "TarnMaster", "Watchman", "Marauder", "VornLord", "Assassin"};
    CQVTableRow r{table, row};
    spell.m_nID = row;
    spell.m_nCategory = r.Int("Category");
    spell.m_nMaxCR = r.Int("MaxCR");
    spell.SetPrerequisites(NormaliseSpellList(r.Text("Prerequisites")));
    spell.SetMasterSpells(NormaliseSpellList(r.Text("MasterSpell")));
    spell.m_sLabel = r.Text("Label");
    spell.m_nName = r.Int("Name");
    spell.m_nPsiPoints = static_cast<uint8_t>(r.Int("PsiPoints"));
    spell.m_cGoodEvil = r.Text("GoodEvil")[0];
    spell.m_nDescription = r.Int("SpellDesc");
    spell.m_resrefIcon = r.Text("IconResRef");
    spell.m_sRange = r.Text("Range").Left(1);
    spell.m_nTargetType = static_cast<uint16_t>(r.Int("TargetType"));
    spell.m_sImpactScript = r.Text("ImpactScript");
    for (int i = 0; i < CQVSpell::kNumClassLevels; ++i) {
        int value;
        spell.m_nClassLevel[i] = r.TryInt(kClassColumns[i], &value) ? static_cast<uint8_t>(value) : 255;
    }
    spell.m_nConjureTime = r.Int("ConjTime");
    spell.m_resrefConjureSoundMale = r.Text("ConjSoundMale");
    spell.m_resrefConjureSoundFemale = r.Text("ConjSoundFemale");
    spell.m_resrefConjureSoundVFX = r.Text("ConjSoundVFX");
    spell.m_resrefConjureHeadVisual = r.Text("ConjHeadVisual");
    spell.m_resrefConjureHandVisual = r.Text("ConjHandVisual");
    spell.m_resrefConjureGroundVisual = r.Text("ConjGrndVisual");
    spell.m_nCastTime = r.Int("CastTime");
    spell.m_nCastAnimation = static_cast<uint16_t>(WordToCode(kCastAnimations, r.Text("CastAnim")));
    spell.m_nConjureAnimation = spell.m_nCastAnimation;
    spell.m_resrefCastHeadVisual = r.Text("CastHeadVisual");
    spell.m_resrefCastHandVisual = r.Text("CastHandVisual");
    spell.m_resrefCastSound = r.Text("CastSound");
    spell.m_resrefCastGroundVisual = r.Text("CastGrndVisual");
    spell.m_nCatchTime = r.Int("CatchTime");
    LoadSubRadials(spell, r);
    int value;
    spell.m_nCounterSpell = r.TryInt("Counter2", &value) ? value : -1;
    LoadProjectile(spell, r);
    spell.m_nUserType = static_cast<uint8_t>(r.Int("UserType"));
    spell.m_nAltMessage = r.Int("AltMessage");
    spell.m_bHostile = r.Int("HostileSetting") != 0;
    spell.m_nFeatId = static_cast<uint16_t>(r.Int("FeatID"));
    spell.m_nExclusion = r.Int("Exclusion");
    spell.m_nRequireItemMask = r.Int("RequireItemMask");
    spell.m_nForbidItemMask = r.Int("ForbidItemMask");
    spell.m_nItemTargeting = r.TryInt("ItemTargeting", &value) ? static_cast<uint8_t>(value) : 0;
    spell.m_nFormMask = r.Int("FormMask");
}

}  // namespace

CQVSpellArray::CQVSpellArray() : m_nNumSpells(0), m_pSpells(nullptr) {}

CQVSpellArray::~CQVSpellArray() {
    delete[] m_pSpells;
    m_pSpells = nullptr;
    m_nNumSpells = 0;
}

void CQVSpellArray::Load() {
    delete[] m_pSpells;
    m_pSpells = nullptr;
    m_nNumSpells = 0;
    C2DA table(CResRef("SPELLS"), 0);
    table.Load2DArray();
    int rows = table.GetNumRows();
    if (rows > 0) {
        m_pSpells = new CQVSpell[rows];
        m_nNumSpells = rows;
    }
    for (int row = 0; row < rows; ++row) {
        LoadSpellRow(m_pSpells[row], table, row);
    }
    table.Unload2DArray();
}

CQVSpell* CQVSpellArray::GetSpell(int id) const {
    if (m_pSpells == nullptr || id < 0 || id >= m_nNumSpells) {
        return nullptr;
    }
    return &m_pSpells[id];
}
