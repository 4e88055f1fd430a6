// The rule tables in the running game on the demo data: the start-up
// cache reads its tables in a fixed order and stops at the first one
// missing, so the demo writes every one; in the started demo each cached
// table is loaded, and the faction table gives the module its standard
// factions with the player's foe.
#include <gtest/gtest.h>

#include "C2DA.h"
#include "CFactionManager.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

// Starts the demo through NewGame, then checks the rule tables the running game holds and the
// factions built with them. Each entry of kCachedTables pairs a printable name with a pointer to a
// CTwoDimArrays member, so a single loop can check each listed field of the live
// g_pRules->m_p2DArrays. The area must be entered before that, since the loop reads the running
// game's own cache and loads nothing itself. A second CTwoDimArrays is then filled from the same
// resources to test the load's return value, and last the server's faction manager is asked for
// pointers and reputations.
struct CachedTable {
    const char* name;
    C2DA* CTwoDimArrays::*member;
};

// The name is used only in failure messages, while the member pointer decides which field is
// tested, so a mismatched pair would check one table and report another. Keep the entries in the
// order the load reads them: the loop ends at the first null field and names it as the stopping
// point, which is true only while both orders agree. A table absent from this list is not checked
// one by one.
const CachedTable kCachedTables[] = {
    {"Appearance", &CTwoDimArrays::m_pAppearanceTable},
    {"GENDER", &CTwoDimArrays::m_pGenderTable},
    {"SURFACEMAT", &CTwoDimArrays::m_pSurfaceMaterialTable},
    {"visualeffects", &CTwoDimArrays::m_pVisualEffectTable},
    {"VFX_Persistent", &CTwoDimArrays::m_pPersistentVisualEffectTable},
    {"CreatureSpeed", &CTwoDimArrays::m_pCreatureSpeedTable},
    {"DoorTypes", &CTwoDimArrays::m_pDoorTypesTable},
    {"GenericDoors", &CTwoDimArrays::m_pGenericDoorsTable},
    {"Placeables", &CTwoDimArrays::m_pPlaceablesTable},
    {"Loadscreens", &CTwoDimArrays::m_pAreaTransitionTable},
    {"IPRP_MeleeCost", &CTwoDimArrays::m_pIPRPMeleeTable},
    {"ItemPropDef", &CTwoDimArrays::m_pItemPropDefTable},
    {"Portraits", &CTwoDimArrays::m_pPortraitTable},
    {"IPRP_DAMAGECOST", &CTwoDimArrays::m_pIPRPDamageTable},
    {"Traps", &CTwoDimArrays::m_pTrapsTable},
    {"LightColor", &CTwoDimArrays::m_pLightColorTable},
    {"cursors", &CTwoDimArrays::m_pCursorTable},
    {"AmbientMusic", &CTwoDimArrays::m_pAmbientMusicTable},
    {"AmbientSound", &CTwoDimArrays::m_pAmbientSoundTable},
    {"FootstepSounds", &CTwoDimArrays::m_pFootstepSoundsTable},
    {"AppearanceSndSet", &CTwoDimArrays::m_pAppearanceSoundsTable},
    {"WeaponSounds", &CTwoDimArrays::m_pWeaponSoundsTable},
    {"AmmunitionTypes", &CTwoDimArrays::m_pAmmunitionTypesTable},
    {"keymap", &CTwoDimArrays::m_pKeymapTable},
    {"BindableKeys", &CTwoDimArrays::m_pBindableKeyTable},
    {"placeableobjsnds", &CTwoDimArrays::m_pPlaceableSoundsTable},
    {"CameraStyle", &CTwoDimArrays::m_pCameraStyleTable},
    {"tutorial", &CTwoDimArrays::m_pTutorialTable},
    {"difficultyopt", &CTwoDimArrays::m_pDifficultyOptionsTable},
    {"gamma", &CTwoDimArrays::m_pGammaTable},
    {"StateScripts", &CTwoDimArrays::m_pStateScriptsTable},
    {"poison", &CTwoDimArrays::m_pPoisonTable},
    {"disease", &CTwoDimArrays::m_pDiseaseTable},
    {"RepAdjust", &CTwoDimArrays::m_pRepAdjustmentsTable},
    {"FractionalCR", &CTwoDimArrays::m_pFractionalCRTable},
    {"EncDifficulty", &CTwoDimArrays::m_pEncounterDifficultyTable},
    {"ExcitedDuration", &CTwoDimArrays::m_pExcitedDurationTable},
    {"Regeneration", &CTwoDimArrays::m_pRegenerationTable},
    {"XPTable", &CTwoDimArrays::m_pXpBaseTable},
    {"IPRP_MONSTCOST", &CTwoDimArrays::m_pIPRPMonsterDamageTable},
    {"IPRP_BONUSCOST", &CTwoDimArrays::m_pIPRPBonusCostTable},
    {"IPRP_SRCOST", &CTwoDimArrays::m_pIPRPSRCostTable},
    {"IPRP_NEG5COST", &CTwoDimArrays::m_pIPRPNeg5CostTable},
    {"Ranges", &CTwoDimArrays::m_pRangesTable},
    {"IPRP_ONHIT", &CTwoDimArrays::m_pOnHitTable},
    {"IPRP_ONHITDUR", &CTwoDimArrays::m_pOnHitDurationTable},
    {"DamageHitVisual", &CTwoDimArrays::m_pDamageHitVisualTable},
    {"Animations", &CTwoDimArrays::m_pAnimationsTable},
    {"bodybag", &CTwoDimArrays::m_pBodyBagTable},
    {"PsiAdjust", &CTwoDimArrays::m_pPsiAdjustTable},
    {"GameEffects", &CTwoDimArrays::m_pGameEffectsTable},
    {"Repute", &CTwoDimArrays::m_pReputeTable},
    {"WeaponDischarge", &CTwoDimArrays::m_pWeaponDischargeTable},
    {"AutomechDischarge", &CTwoDimArrays::m_pAutomechDischargeTable},
    {"Plot", &CTwoDimArrays::m_pPlotXPTable},
    {"CombatAnimations", &CTwoDimArrays::m_pCombatAnimationsTable},
    {"DialogAnimations", &CTwoDimArrays::m_pDialogAnimationsTable},
    {"NPC", &CTwoDimArrays::m_pNPCTable},
    {"Spells", &CTwoDimArrays::m_pSpellsTable},
    {"Feat", &CTwoDimArrays::m_pFeatTable},
    {"Formations", &CTwoDimArrays::m_pFormationsTable},
    {"GrenadeSND", &CTwoDimArrays::m_pGrenadeSoundTable},
    {"Planetary", &CTwoDimArrays::m_pPlanetaryTable},
    {"FeedBackText", &CTwoDimArrays::m_pFeedBackTextTable},
    {"PsiShields", &CTwoDimArrays::m_pPsiShieldsTable},
    {"Heads", &CTwoDimArrays::m_pHeadsTable},
    {"ItemValue", &CTwoDimArrays::m_pItemValuesTable},
    {"VideoEffects", &CTwoDimArrays::m_pVideoEffectsTable},
    {"Movies", &CTwoDimArrays::m_pMoviesTable},
    {"EffectIcon", &CTwoDimArrays::m_pEffectIconTable},
    {"removefxondeath", &CTwoDimArrays::m_pRemoveFXOnDeathTable},
    {"TexPacks", &CTwoDimArrays::m_pTexPacksTable},
    {"Subrace", &CTwoDimArrays::m_pSubraceTable},
    {"IPRP_PC", &CTwoDimArrays::m_pIPRPPCTable},
    {"Influence", &CTwoDimArrays::m_pInfluenceTable},
    {"ItemCreate", &CTwoDimArrays::m_pItemCreateTable},
    {"ChemicalCreate", &CTwoDimArrays::m_pChemicalCreateTable},
    {"SkimmerUpgrade", &CTwoDimArrays::m_pSkimmerUpgradeTable},
    {"MusicTable", &CTwoDimArrays::m_pMusicTable},
    {"AlienVO", &CTwoDimArrays::m_pAlienVOTable},
    {"Emotion", &CTwoDimArrays::m_pEmotionTable},
    {"AutoBalance", &CTwoDimArrays::m_pAutoBalanceTable},
    {"aiscripts", &CTwoDimArrays::m_pAIScriptsTable},
};

using DemoRulesInPlay = NewGame;

TEST_F(DemoRulesInPlay, EveryCachedTableIsLoadedInTheStartedDemo) {
    EnterDemoArea();
    // Fatal, like the check on the arrays below, because the loop reads through both pointers.
    ASSERT_NE(g_pRules, nullptr);
    CTwoDimArrays* tables = g_pRules->m_p2DArrays;
    ASSERT_NE(tables, nullptr);
    for (const CachedTable& table : kCachedTables) {
        // The member pointer is applied to the live object; for the entry "Feat" this reads
        // tables->m_pFeatTable.
        C2DA* loaded = tables->*table.member;
        // A null field ends the whole test here, as the next lines dereference it and later fields
        // would likely be null for the same reason, hiding the first gap under many failures.
        ASSERT_NE(loaded, nullptr) << table.name << ": the load stopped before it";
        // This check and the row count are non-fatal, so one run reports each table that is
        // present but not loaded or empty.
        EXPECT_TRUE(loaded->IsLoaded()) << table.name;
        // A table with column headings but no rows fails here, even if it counts as loaded.
        EXPECT_GT(loaded->GetNumRows(), 0) << table.name;
    }
    // The same load again, on the game's resources, runs to its end.
    CTwoDimArrays fresh;
    // A separate object takes this load, so the result 1 speaks for a complete pass of its own and
    // not for pointers the running game already held.
    EXPECT_EQ(fresh.Load2DArrays(), 1);
    // The factions come from the table: the standard ones resolved by name,
    // the first hostile faction (the raider's) the player's foe, the first
    // friendly one (the guard's) not.
    CFactionManager* factions = Server()->m_pFactionManager;
    // Fatal because each check below goes through this pointer.
    ASSERT_NE(factions, nullptr);
    EXPECT_NE(factions->m_pPlayer, nullptr);
    EXPECT_NE(factions->m_pNeutral, nullptr);
    // Compares addresses: the faction at index 1 must be the very object kept in m_pHostile1, not
    // merely one with equal values. Index 3 and m_pFriendly1 are matched the same way.
    EXPECT_EQ(factions->GetFaction(1), factions->m_pHostile1);
    EXPECT_EQ(factions->GetFaction(3), factions->m_pFriendly1);
    // Both reputation calls pass 0 as the second argument and differ only in the first, so faction
    // 1 must give 0 and faction 3 must give 100. If the two factions' values were exchanged in the
    // table, both lines would fail.
    EXPECT_EQ(factions->GetNPCFactionReputation(1, 0), 0);
    EXPECT_EQ(factions->GetNPCFactionReputation(3, 0), 100);
}

}  // namespace
}  // namespace newgame
