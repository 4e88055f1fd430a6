/*
 * Turns tables held in memory into a folder of 2DA files that the game's own resource manager can
 * load. Tables wait in a map keyed by resource name, Mount writes each to the temporary folder,
 * and Remount builds a manager that finds the folder through the RULESTEST alias. The global base
 * and manager pointers refer to objects owned here, so code under test must finish with them
 * before the world is destroyed.
 */
#include "RulesWorld.h"

#include <algorithm>
#include <cctype>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"

namespace qeltest {

namespace {

// The name as a resource name: lower-cased and cut to 16 characters (so the
// table "AutomechDischarge" lives in "automechdischarg.2da").
std::string Lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.substr(0, 16);
}

}  // namespace

const std::vector<std::string>& CachedTableNames() {
    static const std::vector<std::string> kNames = {
        "Appearance",
        "GENDER",
        "SURFACEMAT",
        "visualeffects",
        "VFX_Persistent",
        "CreatureSpeed",
        "DoorTypes",
        "GenericDoors",
        "Placeables",
        "Loadscreens",
        "IPRP_MeleeCost",
        "ItemPropDef",
        "Portraits",
        "IPRP_DAMAGECOST",
        "Traps",
        "LightColor",
        "cursors",
        "AmbientMusic",
        "AmbientSound",
        "FootstepSounds",
        "AppearanceSndSet",
        "WeaponSounds",
        "AmmunitionTypes",
        "keymap",
        "BindableKeys",
        "placeableobjsnds",
        "CameraStyle",
        "tutorial",
        "difficultyopt",
        "gamma",
        "aiscripts",
        "StateScripts",
        "poison",
        "disease",
        "RepAdjust",
        "FractionalCR",
        "EncDifficulty",
        "ExcitedDuration",
        "Regeneration",
        "XPTable",
        "IPRP_MONSTCOST",
        "IPRP_BONUSCOST",
        "IPRP_SRCOST",
        "IPRP_NEG5COST",
        "Ranges",
        "IPRP_ONHIT",
        "IPRP_ONHITDUR",
        "DamageHitVisual",
        "Animations",
        "bodybag",
        "PsiAdjust",
        "GameEffects",
        "Repute",
        "WeaponDischarge",
        "AutomechDischarge",
        "Plot",
        "CombatAnimations",
        "DialogAnimations",
        "NPC",
        "Spells",
        "Feat",
        "Formations",
        "GrenadeSND",
        "Planetary",
        "FeedBackText",
        "PsiShields",
        "Heads",
        "ItemValue",
        "VideoEffects",
        "Movies",
        "EffectIcon",
        "removefxondeath",
        "TexPacks",
        "Subrace",
        "IPRP_PC",
        "Influence",
        "ItemCreate",
        "ChemicalCreate",
        "SkimmerUpgrade",
        "MusicTable",
        "AlienVO",
        "Emotion",
        "AutoBalance",
    };
    return kNames;
}

// The base object comes first because its alias list has to know RULESTEST before Remount names
// that folder.
RulesWorld::RulesWorld() : m_base(new CQelBase()) {
    g_pQelBase = m_base.get();
    m_base->m_pcAliasList->Add("RULESTEST", m_data.Path().c_str());
}

// The manager is destroyed while the base object and its global are still valid.
RulesWorld::~RulesWorld() {
    m_resman.reset();
    g_pQelResMan = nullptr;
    m_base.reset();
    g_pQelBase = nullptr;
}

void RulesWorld::Add(const std::string& name, const TwoDATable& table) {
    m_tables[Lower(name)] = table;
}

// Takes effect if called before Mount. A file that Mount has already written stays in the folder.
void RulesWorld::Remove(const std::string& name) {
    m_tables.erase(Lower(name));
}

void RulesWorld::AddCachedTables() {
    for (const std::string& name : CachedTableNames()) {
        // emplace keeps an entry that is already there, so a test's own table survives, and a
        // later Add still replaces the filler.
        m_tables.emplace(Lower(name), qeltest::NumberedTable({"value"}, {{"1"}}));
    }
}

void RulesWorld::Mount() {
    for (const auto& [name, table] : m_tables) {
        m_data.WriteFile(name + ".2da", WriteTwoDAText(table));
    }
    Remount();
}

void RulesWorld::Remount() {
    // The old manager is destroyed before the new one is constructed, so the two never exist
    // together and no loaded table carries over.
    m_resman.reset();
    m_resman.reset(new CQelResMan());
    g_pQelResMan = m_resman.get();
    g_pQelResMan->AddResourceDirectory("RULESTEST:");
}

}  // namespace qeltest
