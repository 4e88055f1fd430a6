// The player-character file the creature made by character generation
// writes ("TEMP:temp", a "QIC " GFF) for the server to read at login, and
// the name a player character is stored under.
#include <cstdio>
#include <string>

#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVClass.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelLocString.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "PVXPaths.h"
#include "QelNames.h"

namespace {

// Gathers a creature's stats, look and starting items into one GFF tree and stores it under a
// fixed name. SaveCharGenCreature drives this: it creates the tree, has WriteCharGenCreature fill
// the top struct, then writes the file, and it deletes the file if a step fails. The small Write
// helpers take the parent struct as an argument because the same powers, skills and feats go in
// twice, once for the character and once for its level record. GetSaveCreatureFilename stands
// apart from that path and only shares the resource type number, which it uses to look for
// existing names.
constexpr uint16_t kCharacterFileType = 2015;
const char kCharacterFile[] = "TEMP:temp";

struct ScriptField {
    const char* label;
    const char* script;
};

// Each row becomes one resource-name field on the top struct: the label is the field name, the
// script its value. The loop at the end of WriteCharGenCreature walks the table, so a new row
// needs no other change here.
const ScriptField kScripts[] = {
    {"ScriptHeartbeat", "k_hen_heartbt01"}, {"ScriptOnNotice", "k_hen_percept01"},
    {"ScriptSpellAt", "k_def_spellat01"},   {"ScriptAttacked", "k_hen_attacked01"},
    {"ScriptDamaged", "k_def_damage01"},    {"ScriptDisturbed", ""},
    {"ScriptEndRound", "k_hen_combend01"},  {"ScriptDialogue", "k_hen_dialogue01"},
    {"ScriptSpawn", "k_hen_spawn01"},       {"ScriptRested", ""},
    {"ScriptDeath", ""},                    {"ScriptUserDefine", "k_def_userdef01"},
    {"ScriptOnBlocked", "k_def_blocked01"}, {"ScriptEndDialogue", ""},
};

// The text without its trailing blanks.
CQelString TrimRight(const CQelString& text) {
    std::string kept(text.CStr());
    // Only spaces are dropped, not tabs, and text made up of spaces alone ends up empty. The empty
    // test must come first, since back() on an empty string is undefined.
    while (!kept.empty() && kept.back() == ' ') {
        kept.pop_back();
    }
    return CQelString(kept.c_str());
}

// Writes the powers known in class slot 0 at spell level 0. With none known, no list is added at
// all, unlike the skill and feat lists, which are added even when empty.
void WriteKnownPowers(CResGFF& gff, const CResStruct& parent, const CQVCCreatureStats& stats) {
    const uint8_t slot = 0;
    const int count = stats.GetNumberKnownSpells(slot, 0);
    if (count <= 0) {
        return;
    }
    char label[32];
    // Slot 0 gives the label "KnownList0". A uint8_t has at most three digits, so the label needs
    // no more than 13 bytes with its terminator.
    std::snprintf(label, sizeof(label), "%s%d", "KnownList", slot);
    CResList list;
    gff.AddList(&list, &parent, label);
    for (int i = 0; i < count; ++i) {
        CResStruct element;
        gff.AddListElement(&element, &list, 0);
        gff.WriteFieldWORD(&element, static_cast<uint16_t>(stats.GetKnownSpell(slot, 0, i)), "Spell");
    }
}

void WriteSkills(CResGFF& gff, const CResStruct& parent, const CQVCCreatureStats& stats) {
    CResList list;
    gff.AddList(&list, &parent, "SkillList");
    const int count = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
    // An element carries no skill number: its position is the skill's index, so a skill without
    // ranks still needs its element. Without loaded rules the count is 0 and the list stays empty.
    for (int i = 0; i < count; ++i) {
        CResStruct element;
        gff.AddListElement(&element, &list, 0);
        // The rules may name more skills than the stats array holds. Indexes from kMaxSkills on
        // get rank 0 instead of a read past its end.
        const int8_t rank = i < CQVCCreatureStats::kMaxSkills ? stats.m_nSkillRank[i] : 0;
        gff.WriteFieldBYTE(&element, static_cast<uint8_t>(rank), "Rank");
    }
}

void WriteFeats(CResGFF& gff, const CResStruct& parent, const CQVCCreatureStats& stats) {
    CResList list;
    gff.AddList(&list, &parent, "FeatList");
    for (int i = 0; i < stats.GetFeatCount(); ++i) {
        CResStruct element;
        gff.AddListElement(&element, &list, 0);
        gff.WriteFieldWORD(&element, stats.GetFeat(i), "Feat");
    }
}

// Looks a class up in the rules table, giving null when the rules or the table are not loaded or
// the id is out of range. With 6 classes, ids 0 to 5 are valid. The pointer leads into the table,
// so callers must not free it.
const CQVClass* ClassRules(uint8_t classId) {
    if (g_pRules == nullptr || g_pRules->m_lstClasses == nullptr || classId >= g_pRules->m_nNumClasses) {
        return nullptr;
    }
    return &g_pRules->m_lstClasses[classId];
}

uint8_t HitDie(uint8_t classId) {
    const CQVClass* rules = ClassRules(classId);
    return rules != nullptr ? rules->m_nHitDie : 0;
}

// The Psi points the class's first level brings: its whole die, as every
// later level records it.
uint8_t PsiDie(uint8_t classId) {
    const CQVClass* rules = ClassRules(classId);
    return rules != nullptr ? rules->m_nSpellDie : 0;
}

// Removes the file the name stands for; a missing file is no failure.
void RemoveFile(const char* name, uint16_t type) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return;
    }
    // The alias name is first resolved to a path, which is then translated for the platform. If
    // the translation fails, nothing is deleted.
    const CQelString path = g_pQelBase->m_pcAliasList->ResolveFileName(CQelString(name), type);
    std::string real;
    if (PVX::TranslatePathText(path.CStr(), real)) {
        std::remove(real.c_str());
    }
}

}  // namespace

// Fills an already created top struct. Without stats it returns 0 before adding a field, which
// makes SaveCharGenCreature skip the file write.
int CQVCCreature::WriteCharGenCreature(CResGFF& gff, CResStruct& top) {
    if (m_pStats == nullptr) {
        return 0;
    }
    const CQVCCreatureStats& stats = *m_pStats;
    const CCAppearanceInfo& look = m_cAppearanceInfo;

    // The whole name goes into "FirstName" and "LastName" is written without text. The joining
    // space would be left dangling when there is no last name, hence the trim: "Bob" and "" give
    // "Bob " and then "Bob".
    CQelString fullName = stats.GetFirstName() + " " + stats.GetLastName();
    CQelLocString names;
    names.AddString(0, TrimRight(fullName), 0);
    gff.WriteFieldCQelLocString(&top, names, "FirstName");
    gff.WriteFieldCQelLocString(&top, CQelLocString(), "LastName");
    CQelLocString description;
    // An empty description is still written as a field, but with no string entry in it.
    if (stats.m_sDescription.CStr()[0] != '\0') {
        description.AddString(0, stats.m_sDescription, 0);
    }
    gff.WriteFieldCQelLocString(&top, description, "Description");
    gff.WriteFieldDWORD(&top, m_nGold, "Gold");
    gff.WriteFieldINT(&top, 1, "PlayerCreated");
    gff.WriteFieldDWORD(&top, m_nItemComponents, "ItemComponent");
    gff.WriteFieldDWORD(&top, m_nChemicals, "Chemicals");
    gff.WriteFieldCResRef(&top, stats.m_cConversation, "Conversation");
    gff.WriteFieldINT(&top, stats.m_nAge, "Age");
    gff.WriteFieldBYTE(&top, stats.m_nGender, "Gender");
    gff.WriteFieldBYTE(&top, static_cast<uint8_t>(stats.m_nRace), "Race");
    gff.WriteFieldCQelString(&top, stats.m_sSubRace, "Subrace");
    gff.WriteFieldBYTE(&top, stats.m_nSubRaceIndex, "SubraceIndex");
    gff.WriteFieldBYTE(&top, stats.m_nStartingPackage, "StartingPackage");
    gff.WriteFieldCQelString(&top, stats.m_sDeity, "Deity");
    gff.WriteFieldSHORT(&top, stats.m_nArmourClass, "ArmorClass");
    gff.WriteFieldCHAR(&top, static_cast<char>(stats.m_nReflexSave), "RefSaveThrow");
    gff.WriteFieldCHAR(&top, static_cast<char>(stats.m_nWillSave), "WillSaveThrow");
    gff.WriteFieldCHAR(&top, static_cast<char>(stats.m_nFortitudeSave), "FortSaveThrow");
    // Stored as an index, not a count: one class gives 0.
    gff.WriteFieldBYTE(&top, static_cast<uint8_t>(stats.m_nNumClasses - 1), "MClassLevUpIn");
    gff.WriteFieldWORD(&top, m_nSoundSetIndex, "SoundSetFile");

    CResList classes;
    gff.AddList(&classes, &top, "ClassList");
    CResStruct slot0;
    gff.AddListElement(&slot0, &classes, 0);
    gff.WriteFieldSHORT(&slot0, static_cast<int16_t>(stats.GetClassLevel(0)), "ClassLevel");
    gff.WriteFieldINT(&slot0, stats.GetClass(0), "Class");
    WriteKnownPowers(gff, slot0, stats);

    gff.WriteFieldWORD(&top, static_cast<uint16_t>(stats.m_nSkillPoints), "SkillPoints");
    WriteSkills(gff, top, stats);
    WriteFeats(gff, top, stats);

    // The base scores: the server adds the race's adjustments itself.
    static const char* const kAbilities[] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
    // The labels pair with the scores by index, so their order must match m_nAbilityScore and
    // kNumAbilities must not exceed the six labels.
    for (int i = 0; i < CQVCCreatureStats::kNumAbilities; ++i) {
        gff.WriteFieldBYTE(&top, stats.m_nAbilityScore[i], kAbilities[i]);
    }

    const int16_t base = stats.m_nBaseMaxHitPoints;
    const int16_t maximum = stats.GetMaxHitPoints();
    const int16_t pregame = stats.m_nCurrentHitPoints;
    // Carries the missing points over to the base value: base 8, maximum 10 and current 7 give 8 -
    // 10 + 7 = 5, still 3 short.
    gff.WriteFieldSHORT(&top, static_cast<int16_t>(base - maximum + pregame), "CurrentHitPoints");
    gff.WriteFieldSHORT(&top, base, "HitPoints");
    gff.WriteFieldSHORT(&top, maximum, "MaxHitPoints");
    gff.WriteFieldSHORT(&top, pregame, "PregameCurrent");
    const int16_t psi = stats.m_nBasePsiPoints;
    const int16_t maxPsi = stats.m_nMaxPsiPoints;
    // The same shift as for hit points, with temporary points added on top: base 4, maximum 6,
    // current 5 and temporary 2 give 4 - 6 + 5 + 2 = 5.
    gff.WriteFieldSHORT(&top,
                        static_cast<int16_t>(psi - maxPsi + stats.m_nCurrentPsiPoints + stats.m_nTemporaryPsiPoints),
                        "CurrentPsi");
    gff.WriteFieldSHORT(&top, psi, "PsiPoints");
    gff.WriteFieldSHORT(&top, maxPsi, "MaxPsiPoints");

    // The level history gets a single entry, built from class slot 0. It repeats the full powers,
    // skills and feats written above, so a change to those helpers alters both places.
    CResList levels;
    gff.AddList(&levels, &top, "LvlStatList");
    CResStruct level;
    gff.AddListElement(&level, &levels, 0);
    gff.WriteFieldBYTE(&level, HitDie(stats.GetClass(0)), "LvlStatHitDie");
    gff.WriteFieldBYTE(&level, PsiDie(stats.GetClass(0)), "LvlStatPsi");
    gff.WriteFieldBYTE(&level, stats.GetClass(0), "LvlStatClass");
    WriteKnownPowers(gff, level, stats);
    gff.WriteFieldWORD(&level, static_cast<uint16_t>(stats.m_nSkillPoints), "SkillPoints");
    WriteSkills(gff, level, stats);
    WriteFeats(gff, level, stats);

    gff.WriteFieldDWORD(&top, stats.m_nExperience, "Experience");
    gff.WriteFieldWORD(&top, stats.m_nPortraitId, "PortraitId");
    gff.WriteFieldCResRef(&top, stats.GetPortrait(0), "Portrait");
    gff.WriteFieldBYTE(&top, static_cast<uint8_t>(stats.m_nGoodEvil), "GoodEvil");
    gff.WriteFieldCHAR(&top, static_cast<char>(m_nBaseCNPCAlignment), "BaseCNPCAlignment");
    gff.WriteFieldBYTE(&top, look.m_nSkinColour, "Color_Skin");
    gff.WriteFieldBYTE(&top, look.m_nHairColour, "Color_Hair");
    gff.WriteFieldBYTE(&top, look.m_nTattoo1Colour, "Color_Tattoo1");
    gff.WriteFieldBYTE(&top, look.m_nTattoo2Colour, "Color_Tattoo2");
    gff.WriteFieldINT(&top, look.m_nPhenotype, "Phenotype");
    // Taken from the creature's own member, not from the look's m_nAppearanceType as the
    // neighbouring fields are. If the two differ, the file follows the creature.
    gff.WriteFieldWORD(&top, m_nAppearanceType, "Appearance_Type");
    gff.WriteFieldBYTE(&top, look.m_nHead, "Appearance_Head");
    gff.WriteFieldBYTE(&top, look.m_nDuplicatingHead, "DuplicatingHead");
    gff.WriteFieldBYTE(&top, static_cast<uint8_t>(look.m_bUseBackupHead), "UseBackupHead");
    gff.WriteFieldBYTE(&top, look.m_nTail, "Tail");
    gff.WriteFieldBYTE(&top, look.m_nWings, "Wings");

    CResList items;
    gff.AddList(&items, &top, "ItemList");
    // An element holds just the item's resource name, with no other item data.
    for (const CResRef& item : stats.m_lstStartingItems) {
        CResStruct element;
        gff.AddListElement(&element, &items, 0);
        gff.WriteFieldCResRef(&element, item, "InventoryRes");
    }
    for (const ScriptField& field : kScripts) {
        gff.WriteFieldCResRef(&top, CResRef(field.script), field.label);
    }
    return 1;
}

int CQVCCreature::SaveCharGenCreature() {
    CResGFF gff;
    CResStruct top;
    // The order matters: the tree must exist before it is filled, and the short-circuit keeps a
    // half-filled tree from reaching the disk.
    int written = gff.CreateGFFFile(&top, "QIC ", "V2.0") && WriteCharGenCreature(gff, top) &&
                  gff.WriteGFFFile(CQelString(kCharacterFile), kCharacterFileType);
    if (!written) {
        // The login must not read an earlier character in its place.
        RemoveFile(kCharacterFile, kCharacterFileType);
    }
    return written ? 1 : 0;
}

// Both parameters are ignored; the name comes from the stats. First and last name are joined
// without a space, so "Bob" and "Lee" give "BobLee" here but "Bob Lee" in the file's name field.
// Without stats the name passed on is empty.
CQelString CQVCCreature::GetSaveCreatureFilename(const CQelString&, const CQelString&) {
    const CQelString fullName =
        m_pStats != nullptr ? m_pStats->GetFirstName() + m_pStats->GetLastName() : CQelString();
    // Tells whether a character file of that name is already among the resources. Without a
    // resource manager it answers 0, so every name counts as free. It captures nothing, and its
    // unused second argument receives the null passed below.
    auto exists = [](const CQelString& name, void*) {
        unsigned kind = 0;
        return g_pQelResMan != nullptr && g_pQelResMan->Exists(CResRef(name), kCharacterFileType, &kind) ? 1 : 0;
    };
    return QelCharacterFileName(fullName, exists, nullptr);
}
