/*
 * Keeps a creature's character sheet for the client: classes, skills, feats, known powers, names,
 * portrait and combat values, and builds the power menu from them. Rules data comes through
 * g_pRules and engine calls through g_cQVCCreatureStatsServices, and both are tested before use,
 * so a missing table or hook gives a neutral answer. Class data is held per slot and summed or
 * searched over the slots in use. Total skill ranks are stored, so UpdateAbilityModifiedSkillRanks
 * must run after ranks, abilities or the dexterity adjustment change. GetMenuInfo filters known
 * powers, merges them into lines and then marks each as usable or not.
 */
#include "CQVCCreatureStats.h"

#include <algorithm>
#include <cstring>

#include "C2DA.h"
#include "CCombatInformation.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVSpell.h"
#include "CQelArrayList.h"
#include "CQVClass.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CQVSpellArray.h"
#include "CQelResMan.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"

CQVCCreatureStatsServices g_cQVCCreatureStatsServices;

namespace {

constexpr unsigned short kStatsTgaType = 3;
constexpr uint32_t kWisdomArmourPower = 179;
constexpr uint8_t kAbilityDexterity = 1;
constexpr uint8_t kAbilityWisdom = 4;
constexpr uint8_t kSkillWithPowers = 2;
constexpr uint16_t kSkillTwoFeat = 201;
constexpr uint32_t kSkillTwoPowers[] = {156, 157, 158};
// Indexed by skill: skill 0 gives feat 184 and skill 3 gives 183. Skill 4 holds 0xFFFF in place of
// a feat.
constexpr uint16_t kClassSkillFeats[] = {184, 185, 188, 183, 0xFFFF, 186, 187, 189};

// An achievement id with the eight powers that must all be known before it is paid out.
struct PowerAchievement {
    int id;
    uint32_t powers[8];
};
constexpr PowerAchievement kPowerAchievements[] = {
    {39, {17, 137, 180, 36, 134, 175, 44, 13}},
    {38, {155, 11, 31, 177, 161, 25, 38, 32}},
};

// Portrait columns by good/evil band: 0-10, 11-20, 21-30, 31-40.
const char* const kPortraitColumns[] = {"BaseResRefVVVE", "BaseResRefVVE", "BaseResRefVE", "BaseResRefE"};

// Gives null for a missing table or an id beyond it, so a slot with no valid class is simply
// skipped by the callers.
const CQVClass* StatsClassRecord(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

// The limit is GetNumSkills, not the table's own count, so a skill that has a record here also
// fits the rank arrays.
const CQVSkill* StatsSkillRecord(uint8_t skill) {
    return g_pRules != nullptr && g_pRules->m_lstSkills != nullptr && skill < CQVCCreatureStats::GetNumSkills()
               ? &g_pRules->m_lstSkills[skill]
               : nullptr;
}

bool ListHolds(const std::vector<uint16_t>& list, uint16_t feat) {
    return std::find(list.begin(), list.end(), feat) != list.end();
}

}  // namespace

// Starts with one level 1 class, an empty second slot and a good/evil value of 50, in the middle.
// The combat record is created here and owned by this object, while the owner is only pointed to.
CQVCCreatureStats::CQVCCreatureStats(CQVCCreature* owner)
    : m_nRace(CRACE_HUMAN),
      m_nSubRaceIndex(0),
      m_nGender(0),
      m_nNumClasses(1),
      m_nStartingPackage(0),
      m_nCurrentAbilityScore{8, 8, 8, 8, 8, 8},
      m_nAbilityScore{},
      m_nDexModifierAdjustment(0),
      m_nAbilityModifier{},
      m_nBaseMaxHitPoints(0),
      m_nTemporaryHitPoints(0),
      m_nCurrentHitPoints(0),
      m_nMaxHitPoints(0),
      m_nArmourClass(0),
      m_nDamageLevel(0),
      m_nExperience(0),
      m_nFortitudeSave(0),
      m_nWillSave(0),
      m_nReflexSave(0),
      m_bUseMonkAttackTables(0),
      m_nBaseAttackBonus(0),
      m_pCombatInformation(new CCombatInformation()),
      m_bCombatInformationReceived(0),
      m_nGoodEvil(50),
      m_nTotalSkillRank{},
      m_nSkillRank{},
      m_nAge(0),
      m_nAbilityPointsLeft(0),
      m_nSkillPoints(0),
      m_nClass{CCLASS_SOLDIER, kNoClass},
      m_nClassLevel{1, 0},
      m_nSpellsPerDayLeft{},
      m_nPortraitId(kNoPortrait),
      m_nMaxPsiPoints(0),
      m_nBasePsiPoints(0),
      m_nCurrentPsiPoints(0),
      m_nTemporaryPsiPoints(0),
      m_pOwner(owner) {}

CQVCCreatureStats::~CQVCCreatureStats() {
    delete m_pCombatInformation;
}

int CQVCCreatureStats::UsedSlots() const {
    // The class count can be set to more than there are slots; the cap keeps loops over the slot
    // arrays inside them.
    return std::min<int>(m_nNumClasses, kNumClassSlots);
}

void CQVCCreatureStats::ClearFeats() {
    m_lstFeats.clear();
    m_lstBonusFeats.clear();
    m_lstFeatUses.clear();
}

void CQVCCreatureStats::ClearSkills() {
    std::memset(m_nSkillRank, 0, sizeof(m_nSkillRank));
    std::memset(m_nTotalSkillRank, 0, sizeof(m_nTotalSkillRank));
}

void CQVCCreatureStats::ClearKnownSpells() {
    // Clears only the slots in use. The version that takes a slot can also clear one beyond the
    // class count.
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        m_lstKnownSpells[slot].clear();
    }
}

void CQVCCreatureStats::ClearKnownSpells(uint8_t slot) {
    if (slot < kNumClassSlots) {
        m_lstKnownSpells[slot].clear();
    }
}

// Takes ownership of the record and deletes the one it replaces. Passing the record already held
// does nothing, since deleting it would leave a dangling pointer. The flag tells a received record
// from the one made in the constructor.
void CQVCCreatureStats::SetCombatInformation(CCombatInformation* record) {
    if (record == nullptr || record == m_pCombatInformation) {
        return;
    }
    delete m_pCombatInformation;
    m_pCombatInformation = record;
    if (m_bCombatInformationReceived == 0) {
        m_bCombatInformationReceived = 1;
    }
}

// ---- Classes and levels ------------------------------------------------------

void CQVCCreatureStats::SetClass(uint8_t slot, uint8_t classId) {
    if (slot < kNumClassSlots) {
        m_nClass[slot] = classId;
    }
}

void CQVCCreatureStats::SetClassLevel(uint8_t slot, uint8_t level) {
    if (slot < kNumClassSlots) {
        m_nClassLevel[slot] = level;
    }
}

uint8_t CQVCCreatureStats::GetClass(uint8_t slot) const {
    return slot < kNumClassSlots ? m_nClass[slot] : kNoClass;
}

uint8_t CQVCCreatureStats::GetClassLevel(uint8_t slot) const {
    return slot < kNumClassSlots ? m_nClassLevel[slot] : 0;
}

uint8_t CQVCCreatureStats::GetClassLevelSum() const {
    int sum = 0;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        sum += m_nClassLevel[slot];
    }
    // The sum is limited to 255 before the cast, so it cannot wrap to a small level.
    return static_cast<uint8_t>(std::min(sum, 255));
}

namespace {

// The "LevelMult" cell of a level-balance row: the HUD asks every frame for
// every creature it shows, so each row's value is read once per loaded table
// (a few rows are in use at a time).
float LevelMultiplier(const C2DA* table, int row) {
    struct Entry {
        int row = -1;
        float value = 0.0f;
    };
    static Entry s_aEntries[16];
    static const C2DA* s_pTable = nullptr;
    static uint32_t s_nSerial = 0;
    static int s_nColumn = -1;
    const int column = CTwoDimArrays::COL2DA_AUTOBALANCE_LEVELMULT;
    // The load serial is compared as well as the pointer, so a table loaded again at the same
    // address does not get old values. Any change empties all sixteen entries.
    if (table != s_pTable || table->GetLoadSerial() != s_nSerial || column != s_nColumn) {
        for (Entry& entry : s_aEntries) {
            entry.row = -1;
        }
        s_pTable = table;
        s_nSerial = table->GetLoadSerial();
        s_nColumn = column;
    }
    // Rows that are equal modulo 16 share an entry: 3 and 19 replace each other and are read again
    // each time they alternate. That costs time but does not give a wrong value, because the row
    // is compared below.
    Entry& entry = s_aEntries[static_cast<unsigned>(row) % 16];
    if (entry.row != row) {
        // Set to 0 first, so a cell that cannot be read counts as 0 and does not keep the value of
        // the row held before. That 0 is kept like any other value.
        entry.value = 0.0f;
        table->GetFLOATEntry(row, column, &entry.value);
        entry.row = row;
    }
    return entry.value;
}

}  // namespace

// The HUD asks every frame for every creature it shows: the "LevelMult"
// column is resolved once, when its table loads, its cells read once and
// the player level global found once.
uint8_t CQVCCreatureStats::GetLevel() const {
    const int sum = GetClassLevelSum();
    const CQVCCreatureStatsServices& s = g_cQVCCreatureStatsServices;
    int row = 0;
    int levelAtSpawn = 0;
    // Without an owner, a hook or a balance row the level is just the class sum. Row 0 means that
    // the creature is not balanced.
    if (m_pOwner == nullptr || s.GetTwinLevelBalance == nullptr ||
        !s.GetTwinLevelBalance(m_pOwner, &row, &levelAtSpawn) || row == 0) {
        return static_cast<uint8_t>(sum);
    }
    float multiplier = 0.0f;
    const C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                            ? g_pRules->m_p2DArrays->m_pAutoBalanceTable
                            : nullptr;
    if (table != nullptr) {
        multiplier = LevelMultiplier(table, row);
    }
    // A level stored at spawn wins over the player's current one, so such a creature does not grow
    // with the player. Only a 0 leads to the global.
    int playerLevel = levelAtSpawn;
    if (playerLevel == 0) {
        // Made once: the name's text is not copied per call.
        static const CQelString kPlayerLevelGlobal("G_PC_LEVEL");
        static CQVCCreatureStatsServices::GlobalHandle s_cPlayerLevel;
        if (s.GetGlobalNumberByHandle != nullptr) {
            playerLevel = s.GetGlobalNumberByHandle(kPlayerLevelGlobal, &s_cPlayerLevel);
        } else if (s.GetGlobalNumber != nullptr) {
            playerLevel = s.GetGlobalNumber(kPlayerLevelGlobal);
        }
    }
    if (playerLevel <= 0) {
        playerLevel = 1;
    }
    // With a class sum of 3, a player level of 10 and a multiplier of 0.75, the product 7.5 is cut
    // to 7 and the level is 3 + 7 - 1 = 9.
    int level = sum + static_cast<int>(static_cast<float>(playerLevel) * multiplier) - 1;
    if (level < 0) {
        level = 1;
    }
    return static_cast<uint8_t>(std::min(level, 255));
}

CQelString CQVCCreatureStats::GetClassesString(char separator) const {
    CQelString text;
    bool first = true;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        const CQVClass* record = StatsClassRecord(m_nClass[slot]);
        if (record == nullptr) {
            continue;
        }
        // The flag, not the slot number, decides on the separator, so a skipped slot leaves no
        // stray one at the front. Levels 3 and 2 with a slash give a text of the form "A (3)/B
        // (2)".
        if (!first) {
            const char sep[2] = {separator, 0};
            text = text + CQelString(sep);
        }
        first = false;
        CQelString level;
        level.Format(" (%d)", m_nClassLevel[slot]);
        text = text + record->GetNameText() + level;
    }
    return text;
}

// ---- Abilities, skills and feats ---------------------------------------------

int8_t CQVCCreatureStats::CalcStatModifier(uint8_t score) {
    // The half is rounded down: scores 10 and 11 give 0, 15 gives 2, and 8 gives -1.
    return static_cast<int8_t>(score / 2 - 5);
}

int CQVCCreatureStats::GetNumSkills() {
    // Capped at kMaxSkills because the result bounds loops and lookups over the rank arrays.
    // Without rules there are no skills, and those loops do nothing.
    return g_pRules != nullptr && g_pRules->m_lstSkills != nullptr ? std::min<int>(g_pRules->m_nNumSkills, kMaxSkills)
                                                                   : 0;
}

int8_t CQVCCreatureStats::GetSkillModifier(uint8_t skill) const {
    const CQVSkill* record = StatsSkillRecord(skill);
    if (record == nullptr || record->m_nKeyAbility < 0 || record->m_nKeyAbility >= kNumAbilities) {
        return 0;
    }
    const int key = record->m_nKeyAbility;
    int modifier = CalcStatModifier(m_nCurrentAbilityScore[key]);
    // The adjustment belongs to dexterity alone, so skills with another key ability are not
    // changed by it.
    if (key == kAbilityDexterity) {
        modifier += m_nDexModifierAdjustment;
    }
    return static_cast<int8_t>(modifier);
}

void CQVCCreatureStats::UpdateAbilityModifiedSkillRanks() {
    for (int skill = 0; skill < GetNumSkills(); ++skill) {
        const CQVSkill* record = StatsSkillRecord(static_cast<uint8_t>(skill));
        const bool untrained = (record->m_nFlags & CQVSkill::FLAG_UNTRAINED) != 0;
        // Rank 3 with a key score of 14 gives 3 + 2 = 5. A skill usable untrained gets its
        // modifier even at rank 0, while any other stays at 0 until it has a rank, so a high
        // ability alone does not open it.
        m_nTotalSkillRank[skill] =
            untrained || m_nSkillRank[skill] != 0
                ? static_cast<int8_t>(m_nSkillRank[skill] + GetSkillModifier(static_cast<uint8_t>(skill)))
                : 0;
    }
}

int8_t CQVCCreatureStats::GetSkillRank(uint8_t skill) const {
    return skill < GetNumSkills() ? m_nTotalSkillRank[skill] : 0;
}

int CQVCCreatureStats::GetCanUseSkill(uint8_t skill) const {
    const CQVSkill* record = StatsSkillRecord(skill);
    if (record == nullptr) {
        return 0;
    }
    // Skill 2 has ways in of its own: any one of the three powers or feat 201 makes it usable,
    // before flags and classes are looked at.
    if (skill == kSkillWithPowers) {
        for (uint32_t power : kSkillTwoPowers) {
            if (HasSpell(0, power)) {
                return 1;
            }
        }
        if (HasFeat(kSkillTwoFeat)) {
            return 1;
        }
    }
    // A skill that needs training depends on the creature's own rank alone. The class check below
    // is reached only by untrained skills.
    if ((record->m_nFlags & CQVSkill::FLAG_UNTRAINED) == 0) {
        return m_nSkillRank[skill] > 0 ? 1 : 0;
    }
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        const CQVClass* cls = StatsClassRecord(m_nClass[slot]);
        if (cls != nullptr && cls->IsSkillUseable(skill)) {
            return 1;
        }
    }
    return 0;
}

// Returns kNoFeat past the end, so a caller can count up from 0 until it sees that value.
uint16_t CQVCCreatureStats::GetFeat(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_lstFeats.size() ? m_lstFeats[static_cast<size_t>(index)]
                                                                        : kNoFeat;
}

// Looks at the normal feats only. FeatAcquired and HasClassSkillFeat also accept bonus feats.
int CQVCCreatureStats::HasFeat(uint16_t feat) const {
    return ListHolds(m_lstFeats, feat) ? 1 : 0;
}

uint16_t CQVCCreatureStats::GetClassSkillFeat(uint8_t skill) {
    return skill < std::size(kClassSkillFeats) ? kClassSkillFeats[skill] : kNoFeat;
}

int CQVCCreatureStats::HasClassSkillFeat(uint8_t skill) const {
    const uint16_t feat = GetClassSkillFeat(skill);
    // A skill without a feat must fail before the lists are searched, or a stored kNoFeat value
    // would count as a match.
    return feat != kNoFeat && (ListHolds(m_lstFeats, feat) || ListHolds(m_lstBonusFeats, feat)) ? 1 : 0;
}

int CQVCCreatureStats::FeatAcquired(uint16_t feat, int) const {
    return feat != kNoFeat && (ListHolds(m_lstFeats, feat) || ListHolds(m_lstBonusFeats, feat)) ? 1 : 0;
}

// Duplicates are kept, and RemoveFeat erases only the first match, so a feat added twice is still
// held after one removal. The bonus list works the same way.
void CQVCCreatureStats::AddFeat(uint16_t feat) {
    m_lstFeats.push_back(feat);
}

void CQVCCreatureStats::RemoveFeat(uint16_t feat) {
    auto found = std::find(m_lstFeats.begin(), m_lstFeats.end(), feat);
    if (found != m_lstFeats.end()) {
        m_lstFeats.erase(found);
    }
}

int CQVCCreatureStats::HasBonusFeat(uint16_t feat) const {
    return ListHolds(m_lstBonusFeats, feat) ? 1 : 0;
}

void CQVCCreatureStats::AddBonusFeat(uint16_t feat) {
    m_lstBonusFeats.push_back(feat);
}

void CQVCCreatureStats::RemoveBonusFeat(uint16_t feat) {
    auto found = std::find(m_lstBonusFeats.begin(), m_lstBonusFeats.end(), feat);
    if (found != m_lstBonusFeats.end()) {
        m_lstBonusFeats.erase(found);
    }
}

// Updates the feat's entry if there is one and appends it otherwise, so this method leaves at most
// one entry per feat.
void CQVCCreatureStats::SetFeatRemainingUses(uint16_t feat, uint8_t uses) {
    for (CFeatUseListEntry& entry : m_lstFeatUses) {
        if (entry.m_nFeat == feat) {
            entry.m_nUsesLeft = uses;
            return;
        }
    }
    m_lstFeatUses.push_back(CFeatUseListEntry{feat, uses});
}

// ---- Powers --------------------------------------------------------------------

void CQVCCreatureStats::AddKnownSpell(uint8_t slot, uint32_t power) {
    // The upper limit keeps the cast to int from turning negative. A power must exist in the spell
    // table and is added only once per slot, though two slots may both hold it.
    if (slot >= kNumClassSlots || g_pRules == nullptr || g_pRules->m_pSpellArray == nullptr ||
        power > 0x7FFFFFFFu || g_pRules->m_pSpellArray->GetSpell(static_cast<int>(power)) == nullptr ||
        HasKnownSpell(slot, power)) {
        return;
    }
    m_lstKnownSpells[slot].push_back(power);
}

void CQVCCreatureStats::RemoveKnownSpell(uint8_t slot, uint32_t power) {
    if (slot >= kNumClassSlots || g_pRules == nullptr || g_pRules->m_pSpellArray == nullptr ||
        power > 0x7FFFFFFFu || g_pRules->m_pSpellArray->GetSpell(static_cast<int>(power)) == nullptr) {
        return;
    }
    std::vector<uint32_t>& known = m_lstKnownSpells[slot];
    auto found = std::find(known.begin(), known.end(), power);
    if (found != known.end()) {
        known.erase(found);
    }
}

// Works for any valid slot, even one beyond the class count; HasSpell asks only the slots in use.
int CQVCCreatureStats::HasKnownSpell(uint8_t slot, uint32_t power) const {
    if (slot >= kNumClassSlots) {
        return 0;
    }
    const std::vector<uint32_t>& known = m_lstKnownSpells[slot];
    return std::find(known.begin(), known.end(), power) != known.end() ? 1 : 0;
}

int CQVCCreatureStats::HasSpell(uint8_t level, uint32_t power) const {
    // Powers are all kept at level 0, so a question about another level has no match.
    if (level != 0) {
        return 0;
    }
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (HasKnownSpell(static_cast<uint8_t>(slot), power)) {
            return 1;
        }
    }
    return 0;
}

uint32_t CQVCCreatureStats::GetKnownSpell(uint8_t slot, uint8_t level, int index) const {
    if (slot >= kNumClassSlots || level != 0 || index < 0 ||
        static_cast<size_t>(index) >= m_lstKnownSpells[slot].size()) {
        // The value for no power. It is above the limit in AddKnownSpell, so it cannot be mistaken
        // for a stored one.
        return 0xFFFFFFFFu;
    }
    return m_lstKnownSpells[slot][static_cast<size_t>(index)];
}

int CQVCCreatureStats::GetNumberKnownSpells(uint8_t slot, uint8_t level) const {
    return slot < kNumClassSlots && level == 0 ? static_cast<int>(m_lstKnownSpells[slot].size()) : 0;
}

uint8_t CQVCCreatureStats::GetSpellsPerDayLeft(uint8_t slot, uint8_t level) const {
    return slot < kNumClassSlots && level == 0 ? m_nSpellsPerDayLeft[slot] : 0;
}

void CQVCCreatureStats::PayoutPowerAchievements() {
    if (g_cQVCCreatureStatsServices.UnlockAchievement == nullptr) {
        return;
    }
    for (const PowerAchievement& achievement : kPowerAchievements) {
        bool all = true;
        for (uint32_t power : achievement.powers) {
            // The eight powers may be spread over the two slots. Nothing here remembers a payout,
            // so a complete set is reported on every call.
            if (!HasKnownSpell(0, power) && !HasKnownSpell(1, power)) {
                all = false;
                break;
            }
        }
        if (all) {
            g_cQVCCreatureStatsServices.UnlockAchievement(achievement.id);
        }
    }
}

// ---- Names, race, portrait, alignment ----------------------------------------

CQelString CQVCCreatureStats::GetFirstName() const {
    const char* name = m_sFullName.CStr();
    const char* blank = std::strchr(name, ' ');
    // Splits at the first blank only: "A B C" gives "A" here and "B C" from GetLastName. A name
    // without a blank is all first name, and the last name is empty.
    return blank == nullptr ? m_sFullName : m_sFullName.Left(static_cast<int>(blank - name));
}

CQelString CQVCCreatureStats::GetLastName() const {
    const char* blank = std::strchr(m_sFullName.CStr(), ' ');
    return blank == nullptr ? CQelString() : CQelString(blank + 1);
}

CQelString CQVCCreatureStats::GetRaceString() const {
    // A subrace text, when set, replaces the race name and needs no rules table.
    if (m_sSubRace.CStr()[0] != 0) {
        return m_sSubRace;
    }
    if (g_pRules == nullptr || g_pRules->m_lstRaces == nullptr || m_nRace >= g_pRules->m_nNumRaces) {
        return CQelString();
    }
    return g_pRules->m_lstRaces[m_nRace].GetNameText();
}

CQelString CQVCCreatureStats::GetAlignmentString(int) const {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(0) : CQelString();
}

void CQVCCreatureStats::SetPortraitId(uint16_t id) {
    CResRef name;
    if (g_cQVCCreatureStatsServices.GetPortraitName != nullptr && g_cQVCCreatureStatsServices.GetPortraitName(id, &name)) {
        m_cPortrait = name;
    }
    // The id is stored even when no name was found for it. The old image name then stays, and
    // GetPortrait looks up the table by the new id.
    m_nPortraitId = id;
}

CResRef CQVCCreatureStats::GetPortrait(int flag) const {
    const C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                            ? g_pRules->m_p2DArrays->m_pPortraitTable
                            : nullptr;
    // Values above 40 use the plain portrait. This also keeps the band below within the four
    // columns.
    if (flag == 0 || table == nullptr || m_nGoodEvil > 40) {
        return m_cPortrait;
    }
    // The tens are closed at the top: 11 and 20 both give band 1, 21 gives 2 and 40 gives 3.
    const int band = m_nGoodEvil <= 10 ? 0 : (m_nGoodEvil - 1) / 10;
    CQelString name;
    if (!table->GetCQelStringEntry(m_nPortraitId, CQelString(kPortraitColumns[band]), &name)) {
        return m_cPortrait;
    }
    return CResRef(name);
}

// Tests the name with an "m" added. If no such image exists, the caller's portrait is overwritten
// with a default for the gender, so the argument is ready to use after either result.
bool CQVCCreatureStats::CheckCustomPortrait(CResRef& portrait, int female) {
    CResRef medium = portrait;
    medium += CQelString("m");
    unsigned kind = 0;
    if (portrait.IsValid() && g_pQelResMan != nullptr && g_pQelResMan->Exists(medium, kStatsTgaType, &kind)) {
        return true;
    }
    portrait = CResRef(female ? "po_hu_f_99_" : "po_hu_m_99_");
    return false;
}

// ---- Combat values -------------------------------------------------------------

int16_t CQVCCreatureStats::GetArmorClass(int withWisdom) const {
    if (withWisdom != 1 || m_pOwner == nullptr || !HasSpell(0, kWisdomArmourPower) ||
        g_cQVCCreatureStatsServices.GetTwinBodyUnarmoured == nullptr ||
        g_cQVCCreatureStatsServices.GetTwinBodyUnarmoured(m_pOwner) != 1) {
        return m_nArmourClass;
    }
    const int wisdom = CalcStatModifier(m_nCurrentAbilityScore[kAbilityWisdom]);
    // Only a positive modifier counts: armour class 12 with wisdom 16 gives 15, while wisdom 8
    // leaves it at 12.
    return static_cast<int16_t>(wisdom > 0 ? m_nArmourClass + wisdom : m_nArmourClass);
}

uint8_t CQVCCreatureStats::CalculateNumAttacks() const {
    int sum = 0;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        const CQVClass* cls = StatsClassRecord(m_nClass[slot]);
        if (cls != nullptr) {
            sum += cls->GetAttackBonus(m_nClassLevel[slot]);
        }
    }
    // The division rounds up: a sum of 1 to 5 gives one attack, 6 gives two and 11 gives three. A
    // sum of 0 would come out as none, so it is set to 1.
    return static_cast<uint8_t>(sum == 0 ? 1 : (sum + 4) / 5);
}

void CQVCCreatureStats::InitializeCombatInformation() {
    if (m_pCombatInformation == nullptr) {
        return;
    }
    CCombatInformation& info = *m_pCombatInformation;
    // Ability 0 sets both the attack and the damage modifier. Set the scores and classes before
    // this call, because the values are copied and do not follow later changes.
    const int8_t strength = CalcStatModifier(m_nCurrentAbilityScore[0]);
    info.m_nNumAttacks = CalculateNumAttacks();
    info.m_nOnHandAttackModifier = strength;
    info.m_nOnHandDamageModifier = strength;
    info.m_nUnarmedDamageDice = 0;
    info.m_nUnarmedDamageDie = 0;
    info.m_nOnHandCriticalRange = 1;
}

float CQVCCreatureStats::GetMinSpellRange(const CQelString& rangeCode) {
    // Range code -> index of the kept "Ranges" rows 0 to 4 and 19.
    static const struct {
        const char* code;
        int index;
    } kMenuRangeRows[] = {{"T", 1}, {"P", 1}, {"S", 2}, {"M", 3}, {"L", 4}, {"W", 5}};
    if (g_pRules == nullptr) {
        return 0.0f;
    }
    for (const auto& row : kMenuRangeRows) {
        if (rangeCode == CQelString(row.code)) {
            return g_pRules->m_fSecondaryRanges[row.index];
        }
    }
    return 0.0f;  // an unknown code has no minimum range
}

namespace {

// One power line kept by GetMenuInfo: the best-ranked known power of a group.
struct MenuPowerLine {
    const CQVSpell* record;
    uint16_t rank;
    uint16_t group;
    uint32_t power;
};

bool MenuPowerPassesFilters(uint32_t power, const CQVSpell& record, int raceMask, int subraceFlag, int goodEvil,
                            int stances) {
    // Without the hook each global reads as 0, so none of the three tests below hides a power.
    const auto global = [](const char* name) {
        return g_cQVCCreatureStatsServices.GetGlobalNumber != nullptr
                   ? g_cQVCCreatureStatsServices.GetGlobalNumber(CQelString(name))
                   : 0;
    };
    if ((record.m_nExclusion & raceMask) != 0) {
        return false;
    }
    // Each setting of the flag hides its own pair of powers, so the powers of the two kinds are
    // not offered together.
    if (subraceFlag == 0 ? (power == 182 || power == 184) : (power == 181 || power == 200)) {
        return false;
    }
    if ((power == 200 && global("000_Human_Conf_Active") > 0) ||
        (power == 269 && global("000_Automech_Conf_Active") > 0) ||
        (power == 184 && global("000_Beast_Conf_Active") > 0)) {
        return false;
    }
    // The first group needs a good/evil value of 40 or less and the second one of 60 or more. A
    // creature at the starting value of 50 is offered neither.
    if ((power >= 144 && power <= 149 && goodEvil > 40) || (power >= 167 && power <= 172 && goodEvil < 60)) {
        return false;
    }
    const bool stance = power >= 258 && power <= 268;
    // The menu shows either only stances or only other powers, never a mix.
    return stances != 0 ? stance : !stance;
}

// Keeps the lines in ascending group order with one line per group, which the early returns below
// rely on.
void MergeMenuPowerLine(std::vector<MenuPowerLine>& lines, const MenuPowerLine& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        MenuPowerLine& element = lines[i];
        // Group 21 takes over the line of group 20, and group 17 that of group 16, whatever their
        // ranks. The place in the order stays right because the groups are neighbours.
        if ((line.group == 21 && element.group == 20) || (line.group == 17 && element.group == 16)) {
            element = line;
            return;
        }
        if (element.group == line.group) {
            // Only a higher rank replaces the power; at equal rank the one found first stays.
            if (element.rank < line.rank) {
                element.record = line.record;
                element.rank = line.rank;
                element.power = line.power;
            }
            return;
        }
        // The first larger group marks the place to insert. If there is none, the line goes at the
        // end.
        if (element.group > line.group) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), line);
            return;
        }
    }
    lines.push_back(line);
}

}  // namespace

// Appends one entry per menu line to the list and does not clear it first. Powers that cannot be
// used now are still listed, with the reason in their flags. Nothing is added in restricted mode
// or without a spell table.
void CQVCCreatureStats::GetMenuInfo(CQelArrayList<CQVGuiInterfaceAction>& list, int kind, int psiPoints,
                                    int raceMask, int itemMask, float distanceSquared, int roomPsiRating,
                                    int psiBodyLevel, int currentHitPoints, int formsOnly, int currentForm,
                                    int subraceFlag, int charismaModifier) {
    if (g_cQVCCreatureStatsServices.GetPlayerRestrictMode != nullptr &&
        g_cQVCCreatureStatsServices.GetPlayerRestrictMode() != 0) {
        return;
    }
    const CQVSpellArray* spells = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    if (spells == nullptr) {
        return;
    }
    // Shared by all class slots, so the best power of a group wins even when the ranks come from
    // different classes.
    std::vector<MenuPowerLine> lines;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        for (uint32_t power : m_lstKnownSpells[slot]) {
            const CQVSpell* record = spells->GetSpell(static_cast<int>(power));
            if (record == nullptr ||
                !MenuPowerPassesFilters(power, *record, raceMask, subraceFlag, m_nGoodEvil, formsOnly)) {
                continue;
            }
            for (uint8_t index = 0; index < record->m_nSubRadialSpellCount; ++index) {
                // The code packs kind, group and rank: 1213 is kind 1, group 21, rank 3. A power
                // can have several codes and so appear in more than one menu or group.
                const int code = record->GetSubRadialSpell(index);
                if (code / 1000 != kind) {
                    continue;
                }
                MergeMenuPowerLine(lines, {record, static_cast<uint16_t>(code % 10),
                                           static_cast<uint16_t>((code % 1000) / 10), power});
            }
        }
    }
    const unsigned available = static_cast<unsigned>(psiPoints);
    for (const MenuPowerLine& line : lines) {
        const CQVSpell& record = *line.record;
        CQVGuiInterfaceAction entry;
        entry.m_sText = g_cQVCCreatureStatsServices.GetGUIString != nullptr
                            ? g_cQVCCreatureStatsServices.GetGUIString(static_cast<uint32_t>(record.m_nName))
                            : CQelString();
        // The extra bit marks the id as a power; it has to be removed to get the power number
        // back.
        entry.m_nActionId = line.power | CQVGuiInterfaceAction::kPowerBit;
        entry.m_cIcon = record.m_resrefIcon;
        const unsigned cost = static_cast<unsigned>(record.GetAdjustedPsiPoints(
            m_nGoodEvil, 1, roomPsiRating, currentForm, static_cast<int8_t>(charismaModifier)));
        bool usable = false;
        int reason = 0;
        if (psiBodyLevel == -1) {
            usable = cost <= available;
            reason = usable ? 0 : 1;
        } else {
            // Part of the cost is paid in hit points. A cost of 20 at level 1 takes 40 percent, so
            // 8 hit points and 12 psi points. The share is rounded down, so a cost of 15 at level
            // 0 takes 7 and 8.
            const unsigned share = psiBodyLevel == 0 ? 50 : psiBodyLevel == 1 ? 40 : psiBodyLevel == 2 ? 30 : 0;
            const unsigned taken = cost * share / 100;
            if (cost - taken > available) {
                reason = 1;
            } else if (currentHitPoints - static_cast<int>(taken) > 0) {
                usable = true;
            } else {
                reason = 7;
            }
        }
        const float minimum = GetMinSpellRange(record.m_sRange);
        // Compared as squares, so no root is needed. A target exactly at the minimum range is
        // still too close, and this reason replaces one about cost.
        if (!(minimum * minimum < distanceSquared)) {
            reason = 4;
            usable = false;
        }
        // A forbidden item overrides all earlier reasons. A missing required item is reported only
        // if nothing else stands in the way, and every bit of the required mask must be present.
        if ((itemMask & record.m_nForbidItemMask) != 0) {
            reason = 2;
            usable = false;
        } else if (usable && (itemMask & record.m_nRequireItemMask) != record.m_nRequireItemMask) {
            reason = 3;
            usable = false;
        }
        // Bit 0 says usable and the bits from 1 up hold the reason, so a power that is too close
        // gets 4 << 1 = 8. The top three bits keep what the entry had.
        entry.m_nFlags = static_cast<uint8_t>((entry.m_nFlags & 0xE0) | (usable ? 1 : 0) | (reason << 1));
        list.Add(entry);
    }
}
