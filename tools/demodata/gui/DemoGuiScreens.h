#pragma once
// The writers of the demo data's screen layouts, one file per screen
// (Layout<Screen>.cpp); DemoGui.cpp lists them.
#include <string>
#include <vector>

#include "DemoModule.h"

namespace demodata {

// LayoutMessageBoxes.cpp
std::string WriteConfirmLayout();
std::string WriteDatapadLayout();
// LayoutFade.cpp
std::string WriteFadeLayout();
std::string WriteToolTipLayout();
// The HUD ("mipc28x6_p") and the textures it draws.
std::string WriteMainInterfaceLayout();
std::vector<DemoModuleFile> MainInterfaceTextures();
// LayoutPause.cpp, LayoutLoadScreen.cpp, LayoutTopMenu.cpp, LayoutMessages.cpp
std::string WritePauseLayout();
std::string WriteLoadScreenLayout();
std::string WriteTopMenuLayout();
std::string WriteMessagesLayout();
// LayoutMainMenu.cpp: the title menu ("mainmenu8x6_p").
std::string WriteMainMenuLayout();
std::vector<DemoModuleFile> MainMenuTextures();
// LayoutSaveLoad.cpp: the save and load screen and the save name panel.
std::string WriteSaveLoadLayout();
std::string WriteSaveNameLayout();
// The character generation screen ("maincg_p").
std::string WriteMainCharGenLayout();
// LayoutPartySelection.cpp, LayoutAbilities.cpp
std::string WritePartySelectionLayout();
std::string WriteAbilitiesLayout();
// LayoutInventory.cpp, LayoutContainer.cpp, LayoutStore.cpp; the textures
// of their item rows (LayoutItemRows.cpp).
std::string WriteInventoryLayout();
std::string WriteContainerLayout();
std::string WriteStoreLayout();
std::vector<DemoModuleFile> ItemRowTextures();
// The equipment screen and the pictures of its empty slots (LayoutEquip.cpp).
std::string WriteEquipLayout();
std::vector<DemoModuleFile> EquipSlotTextures();
// LayoutJournal.cpp, LayoutMap.cpp, LayoutGalaxyMap.cpp
std::string WriteJournalLayout();
std::string WriteMapLayout();
std::string WriteGalaxyMapLayout();
// LayoutDialog.cpp: the cinematic and the computer conversation panels.
std::string WriteDialogLayout();
std::string WriteComputerLayout();
std::string WriteComputerCameraLayout();
// The new-character screens: class selection, quick-or-custom choice,
// quick path, portrait and name; the player portraits ("portraits.2da" and
// their textures) and the name generator's letter tables.
std::string WriteClassSelectionLayout();
std::string WriteQuickOrCustomLayout();
std::string WriteQuickPathLayout();
std::string WritePortraitLayout();
std::string WriteNameLayout();
// LayoutOptionsMain.cpp, LayoutOptionsFeedback.cpp, LayoutOptionsMouse.cpp,
// LayoutGameplay.cpp, LayoutKeyMapping.cpp: the options screens.
std::string WriteOptionsMainLayout();
std::string WriteOptionsFeedbackLayout();
std::string WriteOptionsMouseLayout();
std::string WriteGameplayLayout();
std::string WriteKeyMappingLayout();
// LayoutAutoPause.cpp, LayoutOptionsSound.cpp, LayoutOptionsGraphics.cpp,
// LayoutInGameOptions.cpp: the other options screens.
std::string WriteAutoPauseLayout();
std::string WriteOptionsSoundLayout();
std::string WriteOptionsSoundAdvancedLayout();
std::string WriteOptionsGraphicsLayout();
std::string WriteOptionsGraphicsAdvancedLayout();
std::string WriteOptionsResolutionLayout();
std::string WriteInGameOptionsLayout();
std::vector<DemoModuleFile> PortraitFiles();
std::vector<DemoModuleFile> NameGeneratorFiles();
// The loading pictures, the load bar and logo, and the floating button
// images.
std::vector<DemoModuleFile> LoadScreenTextures();
// LayoutBarkBubble.cpp, LayoutStatusSummary.cpp, LayoutDeathDisplay.cpp: the
// bark bubble, the area-transition prompt, the status summary, the death
// display and the textures they draw.
std::string WriteBarkBubbleLayout();
std::string WriteAreaTransitionLayout();
std::string WriteStatusSummaryLayout();
std::string WriteDeathDisplayLayout();
std::vector<DemoModuleFile> StatusPanelTextures();
// LayoutCardGame.cpp: the card game's set-up screen, wager pop-up and table,
// and the card pictures and lights.
std::string WriteCardSetupLayout();
std::string WriteCardWagerLayout();
std::string WriteCardTableLayout();
std::vector<DemoModuleFile> CardGameTextures();
// LayoutTitleMovies.cpp, LayoutTitleMusic.cpp: the title menu's galleries;
// their tables, movies and the legal notice image.
std::string WriteTitleMoviesLayout();
std::string WriteTitleMusicLayout();
std::vector<DemoModuleFile> TitleGalleryFiles();
// LayoutWorkbench.cpp: the workbench's entry list, hand-over step and
// upgrade screen.
std::string WriteUpgradeSelectionLayout();
std::string WriteUpgradeItemsLayout();
std::string WriteUpgradeLayout();
// LayoutCrafting.cpp: the workbench's and the lab station's creation and
// breakdown screens.
std::string WriteComponentLayout();
std::string WriteChemicalLayout();
// LayoutSkimmerUpgrade.cpp: the racing vehicle's upgrade screen.
std::string WriteSkimmerUpgradeLayout();
// The custom path's steps: LayoutAbilityScores.cpp, LayoutSkillScreen.cpp,
// LayoutSkillInfo.cpp.
std::string WriteAbilityScoresLayout();
std::string WriteSkillScreenLayout();
std::string WriteSkillInfoLayout();
// LayoutCustomPath.cpp, LayoutFeatScreen.cpp (feats and powers).
std::string WriteCustomPathLayout();
std::string WriteFeatScreenLayout();
std::string WritePowerScreenLayout();
// "override/custom.txt" and "override/gamepad.txt".
std::vector<DemoModuleFile> DemoStringTableFiles();

// LayoutCredits.cpp (and the "credits" table), LayoutDemoScreen.cpp,
// LayoutDebugMenu.cpp: the end credits, the demo screen and the developer
// menus' panel.
std::string WriteCreditsLayout();
std::vector<DemoModuleFile> CreditsFiles();
std::string WriteDemoScreenLayout();
std::string WriteDebugMenuLayout();
// LayoutQuickMenu.cpp: the quick menu's, the help pictures' and the demo
// screen's textures.
std::vector<DemoModuleFile> QuickMenuTextures();
// LayoutLevelUp.cpp (level-up step panel and character sheet).
std::string WriteLevelUpPanelLayout();
std::string WriteCharacterSheetLayout();

}  // namespace demodata
