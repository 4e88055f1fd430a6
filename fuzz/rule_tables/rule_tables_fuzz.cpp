// Input: one selector byte naming a rule table (its place in RuleTables()),
// then the table's 2DA text. The rules of the valid set are loaded once for
// the run; an input replaces one table and reloads only what reads it: a
// cached game table through its own loader, the item-property lists
// through theirs, the talk table's "StringTokens" and the sound engine's
// "PriorityGroups" through the talk table and the sound engine, a table of
// the rules' own load steps (classes with their per-class tables, master
// feats, experience, skills, races, difficulty, base items) through that
// step alone on the run's rules, into lists of its own that are freed after
// the read while the valid ones go back, and any other table through a
// fresh rules object of its own. Then what reads the table's rows reads
// them: the classes' rows after every load (the class answers look at the
// rules' other lists too), the objects that read rows (an area of effect, a
// body bag, the AI master's reputation adjustments) after a load of a table
// they read or fresh rules; after any other load they would read only the
// valid tables again. Then the valid table goes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzServerObjects.h"
#include "CQVBaseItemArray.h"
#include "CQVClass.h"
#include "CQVRace.h"
#include "CQVSkill.h"
#include "CQVRules.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSPlaceable.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CServerAIMaster.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "RuleTables.h"
#include "TlkWriter.h"

namespace {

std::vector<std::pair<std::string, qeltest::TwoDATable>> g_tables;
// Of each table (by its place in g_tables), its file and its valid text,
// which every input that replaces the table writes back.
struct TableFile {
    std::filesystem::path path;
    std::string text;
};
std::vector<TableFile> g_files;
// The run's resource manager reads both folders; the one of a fresh rules
// object only the folder of the tables the rules read themselves, so that
// it skips the cached tables the run's rules already hold.
CQelResMan* g_pRunResMan = nullptr;
CQelResMan* g_pOwnResMan = nullptr;

bool ReadByFreshRules(const std::string& name);

std::filesystem::path OwnFolder() {
    return qelfuzz::ScratchFolder("fuzz_rule_tables") / "own";
}

std::filesystem::path TablePath(const std::string& name) {
    return (ReadByFreshRules(name) ? OwnFolder() : qelfuzz::ScratchFolder("fuzz_rule_tables")) / (name + ".2da");
}

void SetUp() {
    g_tables = qelfuzz::RuleTables();
    const std::filesystem::path& folder = qelfuzz::ScratchFolder("fuzz_rule_tables");
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("RULESFUZZ", folder.c_str());
    std::filesystem::create_directories(OwnFolder());
    g_pQelBase->m_pcAliasList->Add("RULESOWN", OwnFolder().c_str());
    for (const auto& [name, table] : g_tables) {
        g_files.push_back({TablePath(name), qeltest::WriteTwoDAText(table)});
        qelfuzz::WriteBytes(g_files.back().path, g_files.back().text.data(), g_files.back().text.size());
    }
    qeltest::TlkFile talk;
    talk.entries = {qeltest::TlkEntry("<FirstName> in <Year>")};
    const std::string bytes = qeltest::WriteTlk(talk);
    qelfuzz::WriteBytes(folder / "dialog.tlk", bytes.data(), bytes.size());
    // The sound engine reads its groups with no audio device behind it.
    g_cQelSoundAPI.quick_startup = [](S32, S32, U32, S32, S32) -> S32 { return 0; };
    qelfuzz::UseObjectTable();
    g_pRunResMan = new CQelResMan();
    g_pRunResMan->AddResourceDirectory("RULESFUZZ:");
    g_pRunResMan->AddResourceDirectory("RULESOWN:");
    g_pOwnResMan = new CQelResMan();
    g_pOwnResMan->AddResourceDirectory("RULESOWN:");
    g_pQelResMan = g_pRunResMan;
    g_pRules = new CQVRules();
}

void ReadClassRows() {
    for (int i = 0; i < g_pRules->m_nNumClasses; ++i) {
        const CQVClass& cls = g_pRules->m_lstClasses[i];
        uint8_t level = 0;
        for (uint8_t l : {uint8_t(0), uint8_t(1), uint8_t(60), uint8_t(255)}) {
            cls.GetAttackBonus(l);
            cls.GetFortSaveBonus(l);
            cls.GetArmorBonus(l);
            cls.GetSpellGain(l, 1);
        }
        cls.IsSkillClassSkill(1);
        cls.IsGrantedFeat(1, level);
        cls.GetRecommendedFeat(0);
    }
}

void ReadObjectRows() {
    for (int32_t row : {-1, 0, 1, 2, 1000}) {
        CQVSAreaOfEffectObject zone;
        zone.LoadAreaEffect(row);
    }
    for (uint16_t row : {uint16_t(0), uint16_t(1), uint16_t(217), uint16_t(0xFFFF)}) {
        CQVSPlaceable bag;
        bag.LoadBodyBag(row);
    }
    // One master for the run: the load replaces every adjustment it holds.
    static CServerAIMaster* master = new CServerAIMaster();
    master->LoadReputationAdjustments();
}

void ReadRows() {
    ReadClassRows();
    ReadObjectRows();
}

// The cached tables the objects of ReadObjectRows read (or may read while
// they are made).
bool ReadByObjects(const std::string& name) {
    static const char* const kTables[] = {"vfx_persistent", "placeables", "repadjust",
                                          "bodybag",        "appearance", "portraits"};
    for (const char* table : kTables) {
        if (name == table) {
            return true;
        }
    }
    return false;
}

using Loader = int (CTwoDimArrays::*)();

// The cached game tables by resource name, each with its own loader.
const std::map<std::string, Loader>& CachedLoaders() {
    static const std::map<std::string, Loader> loaders = {
        {"appearance", &CTwoDimArrays::Load2DArrays_Appearance},
        {"gender", &CTwoDimArrays::Load2DArrays_Gender},
        {"surfacemat", &CTwoDimArrays::Load2DArrays_SurfaceMaterial},
        {"visualeffects", &CTwoDimArrays::Load2DArrays_VisualEffect},
        {"vfx_persistent", &CTwoDimArrays::Load2DArrays_PersistentVisualEffect},
        {"creaturespeed", &CTwoDimArrays::Load2DArrays_CreatureSpeed},
        {"doortypes", &CTwoDimArrays::Load2DArrays_DoorTypes},
        {"genericdoors", &CTwoDimArrays::Load2DArrays_GenericDoors},
        {"placeables", &CTwoDimArrays::Load2DArrays_Placeables},
        {"loadscreens", &CTwoDimArrays::Load2DArrays_AreaTransition},
        {"iprp_meleecost", &CTwoDimArrays::Load2DArrays_IPRPMelee},
        {"itempropdef", &CTwoDimArrays::Load2DArrays_ItemPropDef},
        {"portraits", &CTwoDimArrays::Load2DArrays_Portrait},
        {"iprp_damagecost", &CTwoDimArrays::Load2DArrays_IPRPDamage},
        {"traps", &CTwoDimArrays::Load2DArrays_Traps},
        {"lightcolor", &CTwoDimArrays::Load2DArrays_LightColor},
        {"cursors", &CTwoDimArrays::Load2DArrays_Cursor},
        {"ambientmusic", &CTwoDimArrays::Load2DArrays_AmbientMusic},
        {"ambientsound", &CTwoDimArrays::Load2DArrays_AmbientSound},
        {"footstepsounds", &CTwoDimArrays::Load2DArrays_FootstepSounds},
        {"appearancesndset", &CTwoDimArrays::Load2DArrays_AppearanceSounds},
        {"weaponsounds", &CTwoDimArrays::Load2DArrays_WeaponSounds},
        {"ammunitiontypes", &CTwoDimArrays::Load2DArrays_AmmunitionTypes},
        {"keymap", &CTwoDimArrays::Load2DArrays_Keymap},
        {"bindablekeys", &CTwoDimArrays::Load2DArrays_BindableKey},
        {"placeableobjsnds", &CTwoDimArrays::Load2DArrays_PlaceableSounds},
        {"camerastyle", &CTwoDimArrays::Load2DArrays_CameraStyle},
        {"tutorial", &CTwoDimArrays::Load2DArrays_Tutorial},
        {"difficultyopt", &CTwoDimArrays::Load2DArrays_DifficultyOptions},
        {"gamma", &CTwoDimArrays::Load2DArrays_Gamma},
        {"statescripts", &CTwoDimArrays::Load2DArrays_StateScripts},
        {"poison", &CTwoDimArrays::Load2DArrays_Poison},
        {"disease", &CTwoDimArrays::Load2DArrays_Disease},
        {"repadjust", &CTwoDimArrays::Load2DArrays_RepAdjustments},
        {"fractionalcr", &CTwoDimArrays::Load2DArrays_FractionalCR},
        {"encdifficulty", &CTwoDimArrays::Load2DArrays_EncounterDifficulty},
        {"excitedduration", &CTwoDimArrays::Load2DArrays_ExcitedDuration},
        {"regeneration", &CTwoDimArrays::Load2DArrays_Regeneration},
        {"xptable", &CTwoDimArrays::Load2DArrays_XpBase},
        {"iprp_monstcost", &CTwoDimArrays::Load2DArrays_IPRPMonsterDamage},
        {"iprp_bonuscost", &CTwoDimArrays::Load2DArrays_IPRPBonusCost},
        {"iprp_srcost", &CTwoDimArrays::Load2DArrays_IPRPSRCost},
        {"iprp_neg5cost", &CTwoDimArrays::Load2DArrays_IPRPNeg5Cost},
        {"ranges", &CTwoDimArrays::Load2DArrays_Ranges},
        {"iprp_onhit", &CTwoDimArrays::Load2DArrays_OnHit},
        {"iprp_onhitdur", &CTwoDimArrays::Load2DArrays_OnHitDuration},
        {"damagehitvisual", &CTwoDimArrays::Load2DArrays_DamageHitVisual},
        {"animations", &CTwoDimArrays::Load2DArrays_Animations},
        {"bodybag", &CTwoDimArrays::Load2DArrays_BodyBag},
        {"psiadjust", &CTwoDimArrays::Load2DArrays_PsiAdjust},
        {"gameeffects", &CTwoDimArrays::Load2DArrays_GameEffects},
        {"repute", &CTwoDimArrays::Load2DArrays_Repute},
        {"weapondischarge", &CTwoDimArrays::Load2DArrays_WeaponDischarge},
        {"automechdischarg", &CTwoDimArrays::Load2DArrays_AutomechDischarge},
        {"plot", &CTwoDimArrays::Load2DArrays_PlotXP},
        {"combatanimations", &CTwoDimArrays::Load2DArrays_CombatAnimations},
        {"dialoganimations", &CTwoDimArrays::Load2DArrays_DialogAnimations},
        {"npc", &CTwoDimArrays::Load2DArrays_NPC},
        {"spells", &CTwoDimArrays::Load2DArrays_Spells},
        {"feat", &CTwoDimArrays::Load2DArrays_Feat},
        {"formations", &CTwoDimArrays::Load2DArrays_Formations},
        {"grenadesnd", &CTwoDimArrays::Load2DArrays_GrenadeSound},
        {"planetary", &CTwoDimArrays::Load2DArrays_Planetary},
        {"feedbacktext", &CTwoDimArrays::Load2DArrays_FeedBackText},
        {"psishields", &CTwoDimArrays::Load2DArrays_PsiShields},
        {"heads", &CTwoDimArrays::Load2DArrays_Heads},
        {"itemvalue", &CTwoDimArrays::Load2DArrays_ItemValues},
        {"videoeffects", &CTwoDimArrays::Load2DArrays_VideoEffects},
        {"movies", &CTwoDimArrays::Load2DArrays_Movies},
        {"effecticon", &CTwoDimArrays::Load2DArrays_EffectIcon},
        {"removefxondeath", &CTwoDimArrays::Load2DArrays_RemoveFXOnDeath},
        {"texpacks", &CTwoDimArrays::Load2DArrays_TexPacks},
        {"subrace", &CTwoDimArrays::Load2DArrays_Subrace},
        {"iprp_pc", &CTwoDimArrays::Load2DArrays_IPRPPC},
        {"influence", &CTwoDimArrays::Load2DArrays_Influence},
        {"itemcreate", &CTwoDimArrays::Load2DArrays_ItemCreate},
        {"chemicalcreate", &CTwoDimArrays::Load2DArrays_ChemicalCreate},
        {"skimmerupgrade", &CTwoDimArrays::Load2DArrays_SkimmerUpgrade},
        {"musictable", &CTwoDimArrays::Load2DArrays_Music},
        {"alienvo", &CTwoDimArrays::Load2DArrays_AlienVO},
        {"emotion", &CTwoDimArrays::Load2DArrays_Emotion},
        {"autobalance", &CTwoDimArrays::Load2DArrays_AutoBalance},
        {"aiscripts", &CTwoDimArrays::Load2DArrays_AIScripts},
    };
    return loaders;
}

// Holds a member's value and puts it back when it goes; the member is
// `empty` meanwhile.
template <typename T>
class Taken {
public:
    Taken(T& slot, T empty) : m_slot(slot), m_held(slot) { slot = empty; }
    ~Taken() { m_slot = m_held; }
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;

private:
    T& m_slot;
    T m_held;
};

// The rules' load step that reads the table, run on the run's rules into
// lists of its own; the rows are read and the valid lists go back. Cheaper
// than fresh rules, which parse every other rule table again.
void LoadClassesAndRead(CQVRules& r) {
    Taken<CQVClass*> list(r.m_lstClasses, nullptr);
    Taken<uint8_t> count(r.m_nNumClasses, 0);
    r.LoadClasses();
    ReadClassRows();
    delete[] r.m_lstClasses;
}

void LoadMasterFeatsAndRead(CQVRules& r) {
    Taken<int32_t*> names(r.m_lstMasterFeatNames, nullptr);
    Taken<int32_t*> descriptions(r.m_lstMasterFeatDescriptions, nullptr);
    Taken<CResRef*> icons(r.m_lstMasterFeatIcons, nullptr);
    Taken<int8_t> count(r.m_nNumMasterFeats, 0);
    r.LoadMasterFeats();
    ReadClassRows();
    delete[] r.m_lstMasterFeatNames;
    delete[] r.m_lstMasterFeatDescriptions;
    delete[] r.m_lstMasterFeatIcons;
}

void LoadSkillsAndRead(CQVRules& r) {
    Taken<CQVSkill*> list(r.m_lstSkills, nullptr);
    Taken<uint8_t> count(r.m_nNumSkills, 0);
    r.LoadSkills();
    ReadClassRows();
    delete[] r.m_lstSkills;
}

void LoadRacesAndRead(CQVRules& r) {
    Taken<CQVRace*> list(r.m_lstRaces, nullptr);
    Taken<uint8_t> count(r.m_nNumRaces, 0);
    r.LoadRaces();
    ReadClassRows();
    delete[] r.m_lstRaces;
}

void LoadExperienceAndRead(CQVRules& r) {
    int32_t held[CQVRules::kNumExperienceLevels];
    std::memcpy(held, r.m_nExperienceTable, sizeof held);
    r.LoadExperienceTable();
    ReadClassRows();
    std::memcpy(r.m_nExperienceTable, held, sizeof held);
}

void LoadDifficultyAndRead(CQVRules& r) {
    uint8_t held[CQVRules::kNumDifficulties][CQVRules::kNumDifficultyOptions];
    std::memcpy(held, r.m_nDifficultySettings, sizeof held);
    r.LoadDifficultySettings();
    ReadClassRows();
    std::memcpy(r.m_nDifficultySettings, held, sizeof held);
}

void LoadBaseItemsAndRead(CQVRules& r) {
    Taken<CQVBaseItemArray*> items(r.m_pBaseItemArray, new CQVBaseItemArray());
    r.m_pBaseItemArray->Load();
    ReadClassRows();
    delete r.m_pBaseItemArray;
}

// The tables (of the folder the run's cached tables are not in) with the
// step that reads them; every other such table is read by fresh rules.
const std::map<std::string, void (*)(CQVRules&)>& StepLoaders() {
    static const std::map<std::string, void (*)(CQVRules&)> steps = {
        {"classes", LoadClassesAndRead},     {"cls_st_x", LoadClassesAndRead},
        {"cls_atk_x", LoadClassesAndRead},   {"cls_spgn_tarn", LoadClassesAndRead},
        {"classpowergain", LoadClassesAndRead}, {"cls_spkn_x", LoadClassesAndRead},
        {"acbonus", LoadClassesAndRead},     {"featgain", LoadClassesAndRead},
        {"masterfeats", LoadMasterFeatsAndRead}, {"exptable", LoadExperienceAndRead},
        {"skills", LoadSkillsAndRead},       {"racialtypes", LoadRacesAndRead},
        {"race_feat", LoadRacesAndRead},     {"diffsettings", LoadDifficultyAndRead},
        {"baseitems", LoadBaseItemsAndRead},
    };
    return steps;
}

bool IsItemPropertyTable(const std::string& name) {
    return name.rfind("iprp_", 0) == 0;
}

bool ReadByFreshRules(const std::string& name) {
    return CachedLoaders().count(name) == 0 && !IsItemPropertyTable(name) && name != "stringtokens" &&
           name != "prioritygroups";
}

// Reloads a cached game table or the item-property lists from the file.
void ReloadCached(const std::string& name) {
    CTwoDimArrays* tables = g_pRules->m_p2DArrays;
    const auto cached = CachedLoaders().find(name);
    if (cached != CachedLoaders().end()) {
        (tables->*cached->second)();
    } else {
        tables->LoadIPRPCostTables();
        tables->LoadIPRPParamTables();
    }
}

// Reloads what reads the table and reads the rows; rules built for the
// input are freed again, leaving the run's rules in place.
void LoadAndRead(const std::string& name) {
    if (name == "stringtokens") {
        CTlkTable talk;
        talk.OpenFile(CQelString("RULESFUZZ:dialog"));
        return;
    }
    if (name == "prioritygroups") {
        delete new CQelSound(4, 4, 0, 0);
        return;
    }
    const auto step = StepLoaders().find(name);
    if (step != StepLoaders().end()) {
        step->second(*g_pRules);
        return;
    }
    if (ReadByFreshRules(name)) {
        CQVRules* run = g_pRules;
        g_pQelResMan = g_pOwnResMan;
        g_pRules = new CQVRules();
        ReadRows();
        delete g_pRules;
        g_pRules = run;
        g_pQelResMan = g_pRunResMan;
        return;
    }
    ReloadCached(name);
    if (ReadByObjects(name)) {
        ReadRows();
    } else {
        ReadClassRows();
    }
}

// Whether the run's rules hold a load of the table (a cached game table or
// the item-property lists) that an input replaces until it goes back.
bool HeldByRunRules(const std::string& name) {
    return !ReadByFreshRules(name) && StepLoaders().count(name) == 0 && name != "stringtokens" &&
           name != "prioritygroups";
}

// Writes the valid table back; a table the run's rules hold goes back by
// reloading the valid one (a load step's lists went back already).
void PutBack(size_t selected) {
    const TableFile& file = g_files[selected];
    qelfuzz::WriteBytes(file.path, file.text.data(), file.text.size());
    const std::string& name = g_tables[selected].first;
    if (HeldByRunRules(name)) {
        ReloadCached(name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    if (g_tables.empty()) {
        SetUp();
        // Every cached table has its loader here.
        if (CachedLoaders().size() != qeltest::CachedTableNames().size()) {
            std::abort();
        }
    }
    const size_t selected = data[0] % g_tables.size();
    const std::string& name = g_tables[selected].first;
    qelfuzz::WriteBytes(g_files[selected].path, data + 1, size - 1);
    LoadAndRead(name);
    PutBack(selected);
    return 0;
}
