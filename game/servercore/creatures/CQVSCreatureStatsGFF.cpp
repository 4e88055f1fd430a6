// The statistics block of a saved creature: reading it from a creature
// struct, writing it back, and the known-powers lists of the classes.
#include <algorithm>

#include "C2DA.h"
#include "CCombatInformation.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVClass.h"
#include "CQVLevelStats.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CQVVisibilityNode.h"

namespace {

// Row of the ranges table that belongs to players. ReadPerceptionRange uses it for them without
// reading a field, and refuses it when any other creature stores it.
const int kPlayerRangesRow = 12;
// A stored perception value that is not a row itself: it sends the reader to the appearance table
// for the row. It is also the default when the field is absent.
const int kPerceptionByAppearance = 11;
// Fixed length of the creature's own skill list on both reading and writing, independent of how
// many skills the rules define.
const int kSavedSkills = 8;

// Takes a pointer to member, so the checks for missing rules and missing tables are made once
// here. Callers have to test the result for null, which also covers a table that was not loaded.
C2DA* CreatureStatsGFFTable(C2DA* CTwoDimArrays::*table) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*table : nullptr;
}

// The primary and secondary ranges of a row of "Ranges"; 0 when either is
// missing.
int ReadRangesRow(int row, float* primary, float* secondary) {
    // The chain stops at the first failure, so the primary range may already be filled in when 0
    // comes back. Callers should use the two outputs only after a nonzero result.
    C2DA* ranges = CreatureStatsGFFTable(&CTwoDimArrays::m_pRangesTable);
    return ranges != nullptr && ranges->GetFLOATEntry(row, CQelString("PrimaryRange"), primary) &&
           ranges->GetFLOATEntry(row, CQelString("SecondaryRange"), secondary);
}

// Resolves an object id to an item, giving null when there is no server, no object under that id,
// or an object that is not an item.
CQVSItem* CreatureStatsGFFItemOf(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

// Gives an empty string when the id does not resolve to an item, so an empty equipment slot is
// saved with an empty name.
CQelString ItemName(uint32_t id) {
    CQelString name;
    if (CQVSItem* item = CreatureStatsGFFItemOf(id)) {
        item->m_lsLocalizedName.GetString(0, &name);
    }
    return name;
}

// Writes a list of powers as one struct per power. At most limit entries are written, counted from
// the front, and the rest are dropped.
void WriteSpellList(CResGFF* gff, CResStruct* parent, const char* label, const std::vector<int32_t>& powers,
                    uint32_t structId, size_t limit) {
    // An empty vector adds no list at all. The readers treat a missing list as nothing to add, so
    // the label can be left out.
    if (powers.empty()) {
        return;
    }
    CResList list;
    CResStruct element;
    gff->AddList(&list, parent, label);
    for (size_t i = 0; i < powers.size() && i < limit; ++i) {
        gff->AddListElement(&element, &list, structId);
        // The field is 16 bits wide, so the value is cut to its low word: -1 would be stored as
        // 0xFFFF, the same value the readers use when the field is missing.
        gff->WriteFieldWORD(&element, static_cast<uint16_t>(powers[i]), "Spell");
    }
}

}  // namespace

// Fills the class slots from the struct and returns 0 or one of the kRead error codes. Slots
// handled before an error keep their new values, so a caller that gets an error is left with
// partly loaded stats.
int CQVSCreatureStats::ReadClassList(CResGFF* gff, CResStruct* s) {
    int found = 0;
    CResList list;
    CResStruct element;
    if (gff->GetList(&list, s, "ClassList")) {
        const uint32_t count = gff->GetListCount(&list);
        // A list that is present but empty is an error of its own, distinct from a missing list,
        // which may be acceptable further down.
        if (count == 0) {
            return kReadNoClasses;
        }
        // Entries beyond kMaxClasses are ignored, which also keeps the slot index inside
        // m_ClassInfo.
        m_nNumMultiClasses = static_cast<uint8_t>(std::min<uint32_t>(count, kMaxClasses));
        for (uint8_t slot = 0; slot < m_nNumMultiClasses; ++slot) {
            // An unreadable entry leaves its slot as it was and still counts towards
            // m_nNumMultiClasses.
            if (!gff->GetListElement(&element, &list, slot)) {
                continue;
            }
            CQVSCreatureStats_ClassInfo& info = m_ClassInfo[slot];
            // The slot's present class is the default, and -1 in the struct likewise means no
            // change.
            const int32_t cls = gff->ReadFieldINT(&element, "Class", found, info.m_nClass);
            if (found && cls != -1) {
                // 255 marks an unused slot, so 254 is the highest id that can be accepted. With
                // rules loaded the id must also be below the number of classes. The test comes
                // before the cast, since 256 would otherwise turn into class 0.
                if (cls < 0 || cls > 254 || (g_pRules != nullptr && cls >= g_pRules->m_nNumClasses)) {
                    return kReadBadClass;
                }
                info.m_nClass = static_cast<uint8_t>(cls);
            }
            // A slot without a class gets no level and no powers per day.
            if (info.m_nClass == 255) {
                continue;
            }
            // The level is stored as a short but kept as a byte, so it is clamped before the cast:
            // 300 becomes 255 and -1 becomes 0, where a bare cast would give 44 and 255.
            const int16_t level = gff->ReadFieldSHORT(&element, "ClassLevel", found, info.m_nLevel);
            SetClassLevel(slot, static_cast<uint8_t>(std::clamp<int16_t>(level, 0, 255)));
            // Negative levels are not taken from the struct; a loaded class starts without them.
            info.m_nNegativeLevels = 0;
            CResList perDay;
            CResStruct first;
            // Just the first entry of the per-day list is used, matching the single entry that
            // SaveClassInfo writes. Other classes skip the list even if the struct has one.
            if (CQVClass::IsTarn(info.m_nClass) && gff->GetList(&perDay, &element, "SpellsPerDayList") &&
                gff->GetListElement(&first, &perDay, 0)) {
                const uint8_t left = gff->ReadFieldBYTE(&first, "NumSpellsLeft", found, 0);
                info.m_nPowersPerDayLeft = left;
                info.m_nPowersPerDay = left;
            }
        }
        // A second slot that ended up empty is dropped, so that the creature counts as
        // single-classed.
        if (m_nNumMultiClasses == 2 && m_ClassInfo[1].m_nClass == 255) {
            m_nNumMultiClasses = 1;
        }
    } else if (m_nNumMultiClasses == 0 || m_ClassInfo[0].m_nLevel == 0) {
        return kReadNoClassList;
    }
    // Both slots holding the same class is refused. The test stands outside the list branch, so it
    // also covers classes that were set before the load.
    if (m_nNumMultiClasses == 2 && m_ClassInfo[0].m_nClass == m_ClassInfo[1].m_nClass) {
        return kReadBadClass;
    }
    return 0;
}

// Rebuilds the record of what was gained at each level. The number of records comes from GetLevel,
// so ReadClassList must have set the class levels first. Existing records are reused, and powers
// and feats are added to what they already hold.
void CQVSCreatureStats::ReadLevelHistory(CResGFF* gff, CResStruct* s) {
    int found = 0;
    CResList list;
    if (!gff->GetList(&list, s, "LvlStatList")) {
        return;
    }
    const int levels = GetLevel(0);
    for (int i = 0; i < levels; ++i) {
        // The vector holds raw pointers to records allocated here. A missing record is created
        // before the element is looked up, so index i stands for the same level even when the list
        // is shorter than the level count.
        if (i >= static_cast<int>(m_lstLevelStats.size())) {
            m_lstLevelStats.push_back(new CQVLevelStats());
        }
        CQVLevelStats* record = m_lstLevelStats[i];
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            continue;
        }
        // SaveClassInfo leaves this field out at the first level and where no ability was raised,
        // so the record's own value has to be the default.
        record->m_nAbilityGain = gff->ReadFieldBYTE(&element, "LvlStatAbility", found, record->m_nAbilityGain);
        record->m_nHitDie = gff->ReadFieldBYTE(&element, "LvlStatHitDie", found, record->m_nHitDie);
        record->m_nPsiGain = gff->ReadFieldBYTE(&element, "LvlStatPsi", found, record->m_nPsiGain);
        record->m_nClass = gff->ReadFieldBYTE(&element, "LvlStatClass", found, record->m_nClass);
        CResList inner;
        CResStruct entry;
        // Pass 0 reads the powers gained at this level and pass 1 the powers given up. Both lists
        // have the same layout and differ only in label and target.
        for (int removed = 0; removed < 2; ++removed) {
            if (gff->GetList(&inner, &element, removed ? "KnownRemoveList0" : "KnownList0")) {
                for (uint32_t k = 0; k < gff->GetListCount(&inner) && gff->GetListElement(&entry, &inner, k); ++k) {
                    const uint16_t spell = gff->ReadFieldWORD(&entry, "Spell", found, 0xFFFF);
                    (removed ? record->m_lstPowersRemoved : record->m_lstPowersAdded).push_back(spell);
                }
            }
        }
        // The fallback is the creature's own skill point count. ReadSkillsAndAbilities runs later
        // in the load, so at this moment that count is still the one from before the struct's
        // top-level value is read.
        record->m_nSkillPoints = gff->ReadFieldWORD(&element, "SkillPoints", found, m_nSkillPoints);
        if (gff->GetList(&inner, &element, "SkillList")) {
            // Stops after eight entries or at the end of the list, whichever comes first. The
            // saved list can be longer, since SaveClassInfo writes one entry for each skill in the
            // rules.
            for (uint32_t k = 0; k < kSavedSkills && gff->GetListElement(&entry, &inner, k); ++k) {
                const uint8_t rank = gff->ReadFieldBYTE(&entry, "Rank", found, 0);
                // The change is signed but travels as a byte: 255 in the struct comes back as -1.
                record->SetSkillRankChange(static_cast<uint16_t>(k), static_cast<int8_t>(rank));
            }
        }
        if (gff->GetList(&inner, &element, "FeatList")) {
            for (uint32_t k = 0; k < gff->GetListCount(&inner) && gff->GetListElement(&entry, &inner, k); ++k) {
                const uint16_t feat = gff->ReadFieldWORD(&entry, "Feat", found, 0);
                // Without this test an entry lacking the field would add feat 0, the default of
                // the read.
                if (found) {
                    record->AddFeat(feat);
                }
            }
        }
    }
}

// Sets the owner's spot and listen ranges and returns 0 or kReadBadPerception. It depends on
// m_bIsPC and m_nAppearanceType, so both must be read from the struct before this is called.
int CQVSCreatureStats::ReadPerceptionRange(CResGFF* gff, CResStruct* s) {
    CQVSCreature* owner = m_pBaseCreature;
    float primary = 0.0f;
    float secondary = 0.0f;
    int row = kPlayerRangesRow;
    if (!m_bIsPC) {
        int found = 0;
        row = gff->ReadFieldBYTE(s, "PerceptionRange", found, kPerceptionByAppearance);
        if (row == kPlayerRangesRow) {
            return kReadBadPerception;
        }
        // GetINTEntry overwrites row with the value found for this appearance, and the lookup
        // below then uses that row.
        if (row == kPerceptionByAppearance) {
            C2DA* appearance = CreatureStatsGFFTable(&CTwoDimArrays::m_pAppearanceTable);
            if (appearance == nullptr ||
                !appearance->GetINTEntry(m_nAppearanceType, CQelString("PERCEPTIONDIST"), &row)) {
                return kReadBadPerception;
            }
        }
    }
    // A player whose row cannot be read keeps the ranges it had and the load goes on. For any
    // other creature the same failure ends the load.
    if (!ReadRangesRow(row, &primary, &secondary)) {
        return m_bIsPC ? 0 : kReadBadPerception;
    }
    if (owner != nullptr) {
        owner->m_fSpotRange = primary;
        owner->m_fListenRange = secondary;
    }
    return 0;
}

// Turns the saved points into live ones. The struct holds current points measured against the
// base, without the part of the maximum that comes from elsewhere, so that part is added back
// here. The owner must not be null, and class levels and ability scores must already be set.
void CQVSCreatureStats::ReadCurrentPoints(CResGFF* gff, CResStruct* s) {
    CQVSCreature* owner = m_pBaseCreature;
    int found = 0;
    const int16_t baseHP = gff->ReadFieldSHORT(s, "HitPoints", found, static_cast<int16_t>(owner->m_nBaseHitPoints));
    owner->m_nBaseHitPoints = baseHP;
    m_nBasePsiPoints = gff->ReadFieldSHORT(s, "PsiPoints", found, m_nBasePsiPoints);
    // A missing current value defaults to the base, which reads as no damage taken.
    const int16_t currentHP = gff->ReadFieldSHORT(s, "CurrentHitPoints", found, baseHP);
    const int16_t currentPsi = gff->ReadFieldSHORT(s, "CurrentPsi", found, m_nBasePsiPoints);
    // These three fall back to fixed values, not to what the owner holds, so loading a struct
    // without them resets them.
    owner->m_nBonusPsiPoints = gff->ReadFieldINT(s, "BonusPsiPoints", found, 0);
    owner->m_bPlayerCreated = gff->ReadFieldINT(s, "PlayerCreated", found, 0);
    owner->m_nAssignedPup = gff->ReadFieldINT(s, "AssignedPup", found, -1);
    if (m_bIsPC) {
        // Keeps the distance from the maximum. With base 24, saved current 14 and a maximum of 40,
        // the result is 14 + 40 - 24 = 30, ten below the maximum, just as 14 is ten below 24.
        owner->m_nCurrentHitPoints = currentHP + owner->GetMaxHitPoints(1) - baseHP;
        m_nCurrentPsiPoints = static_cast<int16_t>(owner->GetMaxPsiPoints() + currentPsi - m_nBasePsiPoints);
        return;
    }
    const int level = GetLevel(0);
    // Applies the ability modifier once per level, with a floor of one point per level for the
    // total. At level 4, base 10, current 8 and modifier 1 give 14, which is above 4, so the
    // result is 8 + 4 = 12.
    auto relative = [level](int base, int current, int modifier) {
        if (base + modifier * level > level) {
            return current + modifier * level;
        }
        // Here the total would fall to the floor or below, so the floor acts as the maximum. At
        // level 4, base 6 and modifier -1 give 2: a current of 6 becomes 4, and a current of 5
        // becomes 5 + 4 - 6 = 3, one point down in both scales.
        return current >= base ? level : current + level - base;
    };
    owner->m_nCurrentHitPoints = relative(baseHP, currentHP, m_nConstitutionModifier);
    m_nCurrentPsiPoints = static_cast<int16_t>(relative(m_nBasePsiPoints, currentPsi, m_nWisdomModifier));
}

// Restores which objects the creature perceives. Each entry pairs an object id with one byte of
// packed flags.
void CQVSCreatureStats::ReadPerceptionList(CResGFF* gff, CResStruct* s) {
    CResList list;
    CResStruct element;
    if (!gff->GetList(&list, s, "PerceptionList")) {
        return;
    }
    int found = 0;
    for (uint32_t i = 0; i < gff->GetListCount(&list) && gff->GetListElement(&element, &list, i); ++i) {
        const uint32_t id = gff->ReadFieldDWORD(&element, "ObjectId", found, 0);
        const uint8_t data = gff->ReadFieldBYTE(&element, "PerceptionData", found, 0);
        // The seen, heard and invisible bits are reduced to 0 or 1, while the sanctuary part is
        // two bits wide and gives 0 to 3 after the shift.
        m_pBaseCreature->AddToVisibleList(id, data & kPerceptionSeen ? 1 : 0, data & kPerceptionHeard ? 1 : 0,
                                          (data >> kPerceptionSanctuaryShift) & 3,
                                          data & kPerceptionInvisible ? 1 : 0);
    }
}

// Reads skill points, skill ranks, movement rate and special abilities. Special abilities are
// appended to those already present, so a second read of the same struct would add them again.
void CQVSCreatureStats::ReadSkillsAndAbilities(CResGFF* gff, CResStruct* s) {
    int found = 0;
    CResList list;
    CResStruct element;
    m_nSkillPoints = gff->ReadFieldWORD(s, "SkillPoints", found, m_nSkillPoints);
    if (gff->GetList(&list, s, "SkillList")) {
        // The ranks are copied before they are cleared, because an entry without a Rank field
        // falls back to the old rank. Skills past the end of the list stay at 0: a list of three
        // entries leaves skills 3 to 7 at 0.
        std::vector<int8_t> previous = m_lstSkillRanks;
        for (uint8_t skill = 0; skill < kSavedSkills; ++skill) {
            SetSkillRank(skill, 0);
        }
        for (uint32_t i = 0; i < kSavedSkills && gff->GetListElement(&element, &list, i); ++i) {
            const uint8_t current = i < previous.size() ? static_cast<uint8_t>(previous[i]) : 0;
            SetSkillRank(static_cast<uint8_t>(i),
                         static_cast<int8_t>(gff->ReadFieldBYTE(&element, "Rank", found, current)));
        }
    }
    // Every read overwrites found, so it has to be tested before the next read. A struct without
    // MovementRate is asked for WalkRate, and if that is absent too the present rate is set again.
    const uint8_t rate = gff->ReadFieldBYTE(s, "MovementRate", found, static_cast<uint8_t>(m_nMovementRate));
    if (found) {
        SetMovementRate(rate);
    } else {
        SetMovementRate(gff->ReadFieldINT(s, "WalkRate", found, m_nMovementRate));
    }
    // Every entry of the list is read, however long it is.
    if (gff->GetList(&list, s, "SpecAbilityList")) {
        for (uint32_t i = 0; i < gff->GetListCount(&list) && gff->GetListElement(&element, &list, i); ++i) {
            CQVSCreatureStats_SpecialAbility ability;
            ability.m_nPower = gff->ReadFieldWORD(&element, "Spell", found, 0);
            ability.m_nFlags = gff->ReadFieldBYTE(&element, "SpellFlags", found, 0);
            ability.m_nCasterLevel = gff->ReadFieldBYTE(&element, "SpellCasterLevel", found, 0);
            m_lstSpecialAbilities.push_back(ability);
        }
    }
}

// Loads the whole block and returns 0 or the first error. Most absent fields keep the value
// already held. The order matters: the player flag and appearance come before perception, classes
// before the level history, and abilities and classes before the current points. An error return
// leaves the fields read so far in place.
int CQVSCreatureStats::ReadStatsFromGff(CResGFF* gff, CResStruct* s, CQVSCreatureAppearanceInfo* appearanceOut) {
    CQVSCreature* owner = m_pBaseCreature;
    if (gff == nullptr || s == nullptr || owner == nullptr) {
        return kReadNoClassList;
    }
    int found = 0;
    // The two names fall back to empty strings when absent, while the description keeps its old
    // text.
    m_lsFirstName = gff->ReadFieldCQelLocString(s, "FirstName", found, CQelLocString());
    m_lsLastName = gff->ReadFieldCQelLocString(s, "LastName", found, CQelLocString());
    m_lsDescription = gff->ReadFieldCQelLocString(s, "Description", found, m_lsDescription);
    // Read early because perception, level history and current points all branch on this flag.
    m_bIsPC = gff->ReadFieldBYTE(s, "IsPC", found, static_cast<uint8_t>(m_bIsPC));
    SetTag(gff->ReadFieldCQelString(s, "Tag", found, owner->m_sTag));
    m_cConversation = gff->ReadFieldCResRef(s, "Conversation", found, m_cConversation);
    m_bInterruptable = gff->ReadFieldBYTE(s, "Interruptable", found, static_cast<uint8_t>(m_bInterruptable));
    m_nAge = gff->ReadFieldINT(s, "Age", found, m_nAge);
    // Values above 4 are brought down to 4 instead of failing the load.
    m_nGender = std::min<uint8_t>(gff->ReadFieldBYTE(s, "Gender", found, m_nGender), 4);
    m_nStartingPackage = gff->ReadFieldBYTE(s, "StartingPackage", found, m_nStartingPackage);
    // Without rules loaded there is no table to check races and classes
    // against: the ids are taken as they are.
    const uint8_t race = gff->ReadFieldBYTE(s, "Race", found, static_cast<uint8_t>(m_nRace));
    // Checked before m_nRace is assigned, so a refused race leaves the old one in place.
    if (g_pRules != nullptr && race >= g_pRules->m_nNumRaces) {
        return kReadBadRace;
    }
    m_nRace = race;
    m_sSubRace = gff->ReadFieldCQelString(s, "Subrace", found, m_sSubRace);
    m_nSubRaceIndex = gff->ReadFieldBYTE(s, "SubraceIndex", found, m_nSubRaceIndex);
    m_sDeity = gff->ReadFieldCQelString(s, "Deity", found, m_sDeity);

    SetSTRBase(gff->ReadFieldBYTE(s, "Str", found, m_nStrengthBase));
    SetDEXBase(gff->ReadFieldBYTE(s, "Dex", found, m_nDexterityBase));
    SetINTBase(gff->ReadFieldBYTE(s, "Int", found, m_nIntelligenceBase));
    SetWISBase(gff->ReadFieldBYTE(s, "Wis", found, m_nWisdomBase));
    SetCONBase(gff->ReadFieldBYTE(s, "Con", found, m_nConstitutionBase), 0);
    SetCHABase(gff->ReadFieldBYTE(s, "Cha", found, m_nCharismaBase));
    // Signed value stored in a byte field; the casts here and in SaveStats mirror each other, so
    // -1 travels as 255.
    m_nNaturalBaseAC =
        static_cast<int8_t>(gff->ReadFieldBYTE(s, "NaturalAC", found, static_cast<uint8_t>(m_nNaturalBaseAC)));
    owner->m_nSoundSetFile = gff->ReadFieldWORD(s, "SoundSetFile", found, owner->m_nSoundSetFile);

    // For a party member the three amounts in the struct are passed over and the present ones
    // stay.
    if (!owner->m_bPartyMember) {
        owner->SetGold(static_cast<int32_t>(
            gff->ReadFieldDWORD(s, "Gold", found, static_cast<uint32_t>(owner->GetGold()))));
        owner->SetComponent(static_cast<int32_t>(
            gff->ReadFieldDWORD(s, "ItemComponent", found, static_cast<uint32_t>(owner->GetComponent()))));
        owner->SetChemical(static_cast<int32_t>(
            gff->ReadFieldDWORD(s, "Chemicals", found, static_cast<uint32_t>(owner->GetChemical()))));
    }
    // Invulnerable wins when the struct has it, and Plot is consulted only otherwise. SaveStats
    // writes Plot alone.
    const uint8_t invulnerable =
        gff->ReadFieldBYTE(s, "Invulnerable", found, static_cast<uint8_t>(owner->m_bPlotObject));
    owner->m_bPlotObject =
        found ? invulnerable : gff->ReadFieldBYTE(s, "Plot", found, static_cast<uint8_t>(owner->m_bPlotObject));
    owner->m_bMin1HP = gff->ReadFieldBYTE(s, "Min1HP", found, static_cast<uint8_t>(owner->m_bMin1HP));
    owner->m_bPartyInteract =
        gff->ReadFieldBYTE(s, "PartyInteract", found, static_cast<uint8_t>(owner->m_bPartyInteract));
    // The struct holds the opposite of the member, so both the default and the result are
    // inverted. If the creature is reorienting and the field is absent, the default is 0, the
    // comparison with 0 is true, and the flag stays set.
    owner->m_bReorienting =
        gff->ReadFieldBYTE(s, "NotReorienting", found, static_cast<uint8_t>(!owner->m_bReorienting)) == 0;
    owner->m_bHologram = gff->ReadFieldBYTE(s, "Hologram", found, static_cast<uint8_t>(owner->m_bHologram));
    owner->m_bIgnoreCrePath = gff->ReadFieldBYTE(s, "IgnoreCrePath", found, owner->m_bIgnoreCrePath) != 0;
    owner->m_nMultiplierSet = gff->ReadFieldBYTE(s, "MultiplierSet", found, owner->m_nMultiplierSet);
    owner->m_nPCLevelAtSpawn = gff->ReadFieldBYTE(s, "PCLevelAtSpawn", found, owner->m_nPCLevelAtSpawn);
    owner->m_bWillNotRender =
        gff->ReadFieldBYTE(s, "WillNotRender", found, static_cast<uint8_t>(owner->m_bWillNotRender));
    owner->m_bConfused = gff->ReadFieldBYTE(s, "Confused", found, static_cast<uint8_t>(owner->m_bConfused));
    owner->m_bDisarmable = gff->ReadFieldBYTE(s, "Disarmable", found, static_cast<uint8_t>(owner->m_bDisarmable));

    SetExperience(gff->ReadFieldDWORD(s, "Experience", found, m_nExperience), 0);
    // The default 0xFFFF means there is no portrait id. That value and 0xFFFE make the loader take
    // the portrait by resource name instead, which is why SaveStats can leave PortraitId out when
    // it writes a name.
    const uint16_t portraitId = gff->ReadFieldWORD(s, "PortraitId", found, 0xFFFF);
    owner->SetPortraitId(portraitId);
    if (portraitId >= 0xFFFE) {
        m_cPortrait = gff->ReadFieldCResRef(s, "Portrait", found, m_cPortrait);
    }
    m_nGoodEvil = std::min<uint8_t>(gff->ReadFieldBYTE(s, "GoodEvil", found, static_cast<uint8_t>(m_nGoodEvil)), 100);
    // The cast to signed char keeps -1 recognisable on platforms where plain char is unsigned. A
    // stored or defaulted -1 means no separate value, and the good-evil value just read is used,
    // so m_nGoodEvil must be set first.
    int companion = static_cast<signed char>(gff->ReadFieldCHAR(s, "BaseCNPCAlignment", found, -1));
    if (companion == -1) {
        companion = m_nGoodEvil;
    }
    m_nBaseCompanionAlignment = static_cast<int16_t>(std::clamp(companion, -1, 100));
    // This and the current form fall back to fixed values, so an absent field resets them.
    m_nFuryDamageBonus = static_cast<int8_t>(gff->ReadFieldCHAR(s, "FuryDamageBonus", found, -1));
    owner->m_nCurrentForm = static_cast<int32_t>(gff->ReadFieldDWORD(s, "CurrentForm", found, 0));

    m_nColourSkin = gff->ReadFieldBYTE(s, "Color_Skin", found, m_nColourSkin);
    m_nColourHair = gff->ReadFieldBYTE(s, "Color_Hair", found, m_nColourHair);
    m_nColourTattoo1 = gff->ReadFieldBYTE(s, "Color_Tattoo1", found, m_nColourTattoo1);
    m_nColourTattoo2 = gff->ReadFieldBYTE(s, "Color_Tattoo2", found, m_nColourTattoo2);
    m_nPhenotype = static_cast<uint8_t>(gff->ReadFieldINT(s, "Phenotype", found, m_nPhenotype));
    m_nAppearanceType = gff->ReadFieldWORD(s, "Appearance_Type", found, m_nAppearanceType);
    m_nAppearanceHead = gff->ReadFieldBYTE(s, "Appearance_Head", found, m_nAppearanceHead);
    // Head 0 is never kept; it is replaced by head 1.
    if (m_nAppearanceHead == 0) {
        m_nAppearanceHead = 1;
    }
    m_nDuplicatingHead = gff->ReadFieldBYTE(s, "DuplicatingHead", found, m_nDuplicatingHead);
    m_bUseBackupHead = gff->ReadFieldBYTE(s, "UseBackupHead", found, static_cast<uint8_t>(m_bUseBackupHead));
    // Tail and wings are cleared instead of read, so the appearance handed back below carries 0
    // for both.
    m_nTail = 0;
    m_nWings = 0;
    m_nFactionId = gff->ReadFieldWORD(s, "FactionID", found, static_cast<uint16_t>(m_nFactionId));
    m_fBlindSpot = gff->ReadFieldFLOAT(s, "BlindSpot", found, m_fBlindSpot);
    m_fChallengeRating = gff->ReadFieldFLOAT(s, "ChallengeRating", found, m_fChallengeRating);
    m_nAIState = static_cast<uint16_t>(gff->ReadFieldINT(s, "AIState", found, m_nAIState));
    owner->m_nBodyBag = gff->ReadFieldBYTE(s, "BodyBag", found, owner->m_nBodyBag);

    // Both steps that can fail from here on end the load at once, before any points, feats or
    // combat data are touched.
    if (int error = ReadPerceptionRange(gff, s)) {
        return error;
    }
    if (int error = ReadClassList(gff, s)) {
        return error;
    }
    // Stored as shorts but kept as signed bytes, so only -128 to 127 survives the trip.
    m_nWillSaveAdjustment = static_cast<int8_t>(gff->ReadFieldSHORT(s, "willbonus", found, m_nWillSaveAdjustment));
    m_nFortSaveAdjustment = static_cast<int8_t>(gff->ReadFieldSHORT(s, "fortbonus", found, m_nFortSaveAdjustment));
    m_nReflexSaveAdjustment = static_cast<int8_t>(gff->ReadFieldSHORT(s, "refbonus", found, m_nReflexSaveAdjustment));
    if (m_bIsPC) {
        ReadLevelHistory(gff, s);
    }
    ReadCurrentPoints(gff, s);

    // The maxima are noted before the feats are added, so that whatever the feats change can be
    // measured afterwards.
    const int16_t maxHP = owner->GetMaxHitPoints(1);
    const int16_t maxPsi = owner->GetMaxPsiPoints();
    CResList feats;
    CResStruct element;
    if (gff->GetList(&feats, s, "FeatList")) {
        for (uint32_t i = 0; i < gff->GetListCount(&feats) && gff->GetListElement(&element, &feats, i); ++i) {
            const uint16_t feat = gff->ReadFieldWORD(&element, "Feat", found, 0);
            if (found) {
                AddFeat(feat);
            }
        }
    }
    // Current points move by the same amount as the maximum, which leaves damage unchanged. With
    // 20 of 30 points and a feat that lifts the maximum to 36, the creature ends at 26 of 36,
    // still ten down.
    owner->m_nCurrentHitPoints += owner->GetMaxHitPoints(1) - maxHP;
    m_nCurrentPsiPoints = static_cast<int16_t>(m_nCurrentPsiPoints + owner->GetMaxPsiPoints() - maxPsi);

    ReadPerceptionList(gff, s);
    CResStruct round;
    // Combat data is loaded only into a combat round the owner already has; none is created here.
    if (gff->GetStructFromStruct(&round, s, "CombatRoundData") && owner->m_pcCombatRound != nullptr) {
        owner->m_pcCombatRound->LoadCombatRound(gff, &round);
    }
    // The caller may pass null if it does not want the appearance copied out. The colour slots are
    // filled in the order skin, hair, first tattoo, second tattoo.
    if (appearanceOut != nullptr) {
        appearanceOut->m_nAppearanceType = m_nAppearanceType;
        appearanceOut->m_nGender = m_nGender;
        appearanceOut->m_nPhenotype = m_nPhenotype;
        appearanceOut->m_nHead = m_nAppearanceHead;
        appearanceOut->m_nDuplicatingHead = m_nDuplicatingHead;
        appearanceOut->m_bUseBackupHead = m_bUseBackupHead;
        appearanceOut->m_nTail = m_nTail;
        appearanceOut->m_nWings = m_nWings;
        appearanceOut->m_nColours[0] = m_nColourSkin;
        appearanceOut->m_nColours[1] = m_nColourHair;
        appearanceOut->m_nColours[2] = m_nColourTattoo1;
        appearanceOut->m_nColours[3] = m_nColourTattoo2;
    }
    ReadSkillsAndAbilities(gff, s);
    // Created on first need, both here and in SaveStats, so either may be the first to run.
    if (m_pCombatInformation == nullptr) {
        m_pCombatInformation = new CCombatInformation();
    }
    m_pCombatInformation->LoadData(gff, s);
    return 0;
}

// Adds the known powers of each class. ReadStatsFromGff does not do this, so it is a separate
// call, and it must come after the class slots are filled because m_nNumMultiClasses bounds the
// loop. It returns 1 even when there is nothing to read.
int CQVSCreatureStats::ReadSpellsFromGff(CResGFF* gff, CResStruct* s) {
    CResList classes;
    if (gff == nullptr || s == nullptr || !gff->GetList(&classes, s, "ClassList")) {
        return 1;
    }
    int found = 0;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        CResStruct element;
        CResList known;
        CResStruct entry;
        // A class without the list is normal, since a class with no powers is saved without one.
        if (!gff->GetListElement(&element, &classes, slot) || !gff->GetList(&known, &element, "KnownList0")) {
            continue;
        }
        for (uint32_t i = 0; i < gff->GetListCount(&known) && gff->GetListElement(&entry, &known, i); ++i) {
            AddKnownSpell(slot, gff->ReadFieldWORD(&entry, "Spell", found, 0xFFFF));
        }
    }
    return 1;
}

// Writes classes, the player's level history, skills, feats and special abilities into the same
// struct. The list and element handles are reused, so the fields of one element must be written
// before the next one is added through the same handle.
int CQVSCreatureStats::SaveClassInfo(CResGFF* gff, CResStruct* s) {
    CResList list;
    CResStruct element;
    CResList inner;
    CResStruct entry;
    gff->AddList(&list, s, "ClassList");
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        const CQVSCreatureStats_ClassInfo& info = m_ClassInfo[slot];
        gff->AddListElement(&element, &list, 2);
        gff->WriteFieldINT(&element, info.m_nClass, "Class");
        gff->WriteFieldSHORT(&element, info.m_nLevel, "ClassLevel");
        if (CQVClass::IsTarn(info.m_nClass)) {
            gff->AddList(&inner, &element, "SpellsPerDayList");
            gff->AddListElement(&entry, &inner, 17767);
            gff->WriteFieldBYTE(&entry, info.m_nPowersPerDayLeft, "NumSpellsLeft");
        }
        // The cap limits how many powers per class reach the struct; any beyond
        // kMaxKnownPowersSaved are not saved.
        WriteSpellList(gff, &element, "KnownList0", info.m_lstKnownPowers[0], 3, kMaxKnownPowersSaved);
    }
    // The level history goes with the player character whether or not a
    // companion is steered at the time of saving.
    if (m_bIsPC) {
        gff->AddList(&list, s, "LvlStatList");
        // Takes the smaller of level count and record count, so a history shorter than the level
        // does not lead to an index past its end.
        const int levels = std::min<int>(GetLevel(0), static_cast<int>(m_lstLevelStats.size()));
        // Without rules loaded the count is 0, and each level gets an empty skill list.
        const int skills = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
        for (int i = 0; i < levels; ++i) {
            const CQVLevelStats* record = m_lstLevelStats[i];
            gff->AddListElement(&element, &list, 0);
            // Omitted at the first level and where no ability was raised; the reader then keeps
            // the default of its record.
            if (i != 0 && record->m_nAbilityGain != CQVLevelStats::kNoAbility) {
                gff->WriteFieldBYTE(&element, record->m_nAbilityGain, "LvlStatAbility");
            }
            gff->WriteFieldBYTE(&element, record->m_nHitDie, "LvlStatHitDie");
            gff->WriteFieldBYTE(&element, record->m_nPsiGain, "LvlStatPsi");
            gff->WriteFieldBYTE(&element, record->m_nClass, "LvlStatClass");
            // The limit is the vector's own size, so the history is written in full, unlike the
            // capped list of the class.
            WriteSpellList(gff, &element, "KnownList0", record->m_lstPowersAdded, 0, record->m_lstPowersAdded.size());
            WriteSpellList(gff, &element, "KnownRemoveList0", record->m_lstPowersRemoved, 0,
                           record->m_lstPowersRemoved.size());
            gff->WriteFieldWORD(&element, record->m_nSkillPoints, "SkillPoints");
            gff->AddList(&inner, &element, "SkillList");
            for (int skill = 0; skill < skills; ++skill) {
                gff->AddListElement(&entry, &inner, 0);
                gff->WriteFieldBYTE(&entry, static_cast<uint8_t>(record->GetSkillRankChange(skill)), "Rank");
            }
            gff->AddList(&inner, &element, "FeatList");
            for (uint16_t feat : record->m_lstFeats) {
                gff->AddListElement(&entry, &inner, 0);
                gff->WriteFieldWORD(&entry, feat, "Feat");
            }
        }
    }
    gff->WriteFieldWORD(s, m_nSkillPoints, "SkillPoints");
    gff->AddList(&list, s, "SkillList");
    // Always eight entries, with 0 for skills the vector does not reach, so that position in the
    // list identifies the skill.
    for (uint8_t skill = 0; skill < kSavedSkills; ++skill) {
        int8_t rank = skill < m_lstSkillRanks.size() ? m_lstSkillRanks[skill] : 0;
        gff->AddListElement(&element, &list, 0);
        // Only -128 is changed by this, to -127. Negative ranks wrap into the byte, so -127 is
        // written as 129 and the reader's cast turns it back.
        gff->WriteFieldBYTE(&element, static_cast<uint8_t>(rank < -126 ? -127 : rank), "Rank");
    }
    if (!m_lstFeats.empty()) {
        gff->AddList(&list, s, "FeatList");
        for (uint16_t feat : m_lstFeats) {
            gff->AddListElement(&element, &list, 1);
            gff->WriteFieldWORD(&element, feat, "Feat");
        }
    }
    if (!m_lstSpecialAbilities.empty()) {
        gff->AddList(&list, s, "SpecAbilityList");
        for (const CQVSCreatureStats_SpecialAbility& ability : m_lstSpecialAbilities) {
            gff->AddListElement(&element, &list, 4);
            gff->WriteFieldWORD(&element, static_cast<uint16_t>(ability.m_nPower), "Spell");
            gff->WriteFieldBYTE(&element, ability.m_nFlags, "SpellFlags");
            gff->WriteFieldBYTE(&element, ability.m_nCasterLevel, "SpellCasterLevel");
        }
    }
    return 1;
}

// Writes the whole block, including classes and combat information, and returns 1. With a null
// argument or no owner it returns 0 before anything is written.
int CQVSCreatureStats::SaveStats(CResGFF* gff, CResStruct* s) {
    CQVSCreature* owner = m_pBaseCreature;
    if (gff == nullptr || s == nullptr || owner == nullptr) {
        return 0;
    }
    gff->WriteFieldCQelLocString(s, m_lsFirstName, "FirstName");
    gff->WriteFieldCQelLocString(s, m_lsLastName, "LastName");
    gff->WriteFieldCQelLocString(s, m_lsDescription, "Description");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bIsPC), "IsPC");
    gff->WriteFieldCQelString(s, owner->m_sTag, "Tag");
    gff->WriteFieldCResRef(s, m_cConversation, "Conversation");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bInterruptable), "Interruptable");
    gff->WriteFieldINT(s, m_nAge, "Age");
    gff->WriteFieldBYTE(s, m_nGender, "Gender");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nRace), "Race");
    gff->WriteFieldCQelString(s, m_sSubRace, "Subrace");
    gff->WriteFieldBYTE(s, m_nSubRaceIndex, "SubraceIndex");
    gff->WriteFieldBYTE(s, m_nStartingPackage, "StartingPackage");
    gff->WriteFieldCQelString(s, m_sDeity, "Deity");
    // Number of classes less one: 0 for a single class and 1 for two. With no class at all the
    // cast wraps to 255.
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nNumMultiClasses - 1), "MClassLevUpIn");
    gff->WriteFieldSHORT(s, m_nWillSaveAdjustment, "willbonus");
    gff->WriteFieldSHORT(s, m_nFortSaveAdjustment, "fortbonus");
    gff->WriteFieldSHORT(s, m_nReflexSaveAdjustment, "refbonus");
    // A party member's own counters: what it holds beyond the party's stock,
    // which the party table saves (a loaded member pools them again).
    const bool member = owner->m_bPartyMember != 0;
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(member ? owner->m_nGold : owner->GetGold()), "Gold");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(member ? owner->m_nComponents : owner->GetComponent()),
                         "ItemComponent");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(member ? owner->m_nChemicals : owner->GetChemical()), "Chemicals");
    // Saving throws and armour class are computed totals. The readers above rebuild from the base
    // values and adjustments and do not take these fields back.
    gff->WriteFieldCHAR(s, static_cast<char>(GetReflexSavingThrow(0)), "RefSaveThrow");
    gff->WriteFieldCHAR(s, static_cast<char>(GetWillSavingThrow(0)), "WillSaveThrow");
    gff->WriteFieldCHAR(s, static_cast<char>(GetFortSavingThrow(0)), "FortSaveThrow");
    gff->WriteFieldSHORT(s, owner->GetArmorClass(), "ArmorClass");
    gff->WriteFieldBYTE(s, m_nStrengthBase, "Str");
    gff->WriteFieldBYTE(s, m_nDexterityBase, "Dex");
    gff->WriteFieldBYTE(s, m_nIntelligenceBase, "Int");
    gff->WriteFieldBYTE(s, m_nWisdomBase, "Wis");
    gff->WriteFieldBYTE(s, m_nConstitutionBase, "Con");
    gff->WriteFieldBYTE(s, m_nCharismaBase, "Cha");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nNaturalBaseAC), "NaturalAC");
    gff->WriteFieldWORD(s, owner->m_nSoundSetFile, "SoundSetFile");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bPlotObject), "Plot");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bDisarmable), "Disarmable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bMin1HP), "Min1HP");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bPartyInteract), "PartyInteract");
    gff->WriteFieldBYTE(s, owner->m_bReorienting ? 0 : 1, "NotReorienting");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bHologram), "Hologram");
    gff->WriteFieldBYTE(s, owner->m_bIgnoreCrePath, "IgnoreCrePath");
    gff->WriteFieldBYTE(s, owner->m_nMultiplierSet, "MultiplierSet");
    gff->WriteFieldBYTE(s, owner->m_nPCLevelAtSpawn, "PCLevelAtSpawn");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bWillNotRender), "WillNotRender");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(owner->m_bConfused), "Confused");
    gff->WriteFieldBYTE(s, owner->m_nBodyBag, "BodyBag");
    // The maxima and current points are fetched once, so the fields derived from them below agree
    // with one another.
    const int16_t maxHP = owner->GetMaxHitPoints(1);
    const int16_t currentHP = owner->GetCurrentHitPoints(1);
    const int16_t maxPsi = owner->GetMaxPsiPoints();
    gff->WriteFieldSHORT(s, static_cast<int16_t>(owner->m_nBaseHitPoints), "HitPoints");
    // The reverse of the player branch in ReadCurrentPoints. With 30 of 40 points and a base of
    // 24, this stores 30 + 24 - 40 = 14. The plain current value goes to PregameCurrent.
    gff->WriteFieldSHORT(s, static_cast<int16_t>(currentHP + owner->m_nBaseHitPoints - maxHP), "CurrentHitPoints");
    gff->WriteFieldSHORT(s, maxHP, "MaxHitPoints");
    gff->WriteFieldSHORT(s, currentHP, "PregameCurrent");
    gff->WriteFieldSHORT(s, m_nBasePsiPoints, "PsiPoints");
    // Same shift as for hit points: what is stored is the distance from the maximum, applied to
    // the base.
    gff->WriteFieldSHORT(s, static_cast<int16_t>(m_nCurrentPsiPoints + m_nBasePsiPoints - maxPsi), "CurrentPsi");
    gff->WriteFieldINT(s, owner->m_nBonusPsiPoints, "BonusPsiPoints");
    gff->WriteFieldINT(s, owner->m_nAssignedPup, "AssignedPup");
    gff->WriteFieldINT(s, owner->m_bPlayerCreated, "PlayerCreated");
    gff->WriteFieldSHORT(s, maxPsi, "MaxPsiPoints");
    gff->WriteFieldDWORD(s, m_nExperience, "Experience");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nMovementRate), "MovementRate");
    // Exactly one of the two portrait fields is written. A missing PortraitId is what leads the
    // reader to the name.
    if (owner->GetPortraitId() == 0xFFFF) {
        gff->WriteFieldCResRef(s, owner->GetPortrait(), "Portrait");
    } else {
        gff->WriteFieldWORD(s, owner->GetPortraitId(), "PortraitId");
    }
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nGoodEvil), "GoodEvil");
    gff->WriteFieldCHAR(s, static_cast<char>(m_nBaseCompanionAlignment), "BaseCNPCAlignment");
    gff->WriteFieldCHAR(s, static_cast<char>(m_nFuryDamageBonus), "FuryDamageBonus");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(owner->m_nCurrentForm), "CurrentForm");
    gff->WriteFieldBYTE(s, m_nColourSkin, "Color_Skin");
    gff->WriteFieldBYTE(s, m_nColourHair, "Color_Hair");
    gff->WriteFieldBYTE(s, m_nColourTattoo1, "Color_Tattoo1");
    gff->WriteFieldBYTE(s, m_nColourTattoo2, "Color_Tattoo2");
    gff->WriteFieldINT(s, m_nPhenotype, "Phenotype");
    gff->WriteFieldWORD(s, m_nAppearanceType, "Appearance_Type");
    gff->WriteFieldBYTE(s, m_nAppearanceHead, "Appearance_Head");
    gff->WriteFieldBYTE(s, m_nDuplicatingHead, "DuplicatingHead");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bUseBackupHead), "UseBackupHead");
    gff->WriteFieldBYTE(s, m_nTail, "Tail");
    gff->WriteFieldBYTE(s, m_nWings, "Wings");
    gff->WriteFieldWORD(s, static_cast<uint16_t>(m_nFactionId), "FactionID");
    gff->WriteFieldFLOAT(s, m_fBlindSpot, "BlindSpot");
    gff->WriteFieldFLOAT(s, m_fChallengeRating, "ChallengeRating");
    gff->WriteFieldINT(s, m_nAIState, "AIState");
    SaveClassInfo(gff, s);
    // May still be null if the creature was never loaded from a struct, and the code below writes
    // through the pointer.
    if (m_pCombatInformation == nullptr) {
        m_pCombatInformation = new CCombatInformation();
    }
    CCombatInformation* info = m_pCombatInformation;
    // The item names are refreshed from the equipped items just before saving, so they follow the
    // ids held at that moment.
    info->m_sLeftString = ItemName(info->m_nLeftEquip);
    info->m_sRightString = ItemName(info->m_nRightEquip);
    CQVSItem* right = CreatureStatsGFFItemOf(info->m_nRightEquip);
    // Ends up null when the right-hand item, the rules or the base item array is missing, in which
    // case the damage dice keep their previous values.
    const CQVBaseItem* base = right != nullptr && g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
                                  ? g_pRules->m_pBaseItemArray->GetBaseItem(right->m_nBaseItem)
                                  : nullptr;
    if (base != nullptr) {
        info->m_nDamageDice = base->m_nNumDice;
        info->m_nDamageDie = base->m_nDieToRoll;
    }
    // Has to follow the updates above, because it is the step that puts the names and dice into
    // the struct.
    info->SaveData(gff, s);
    return 1;
}
