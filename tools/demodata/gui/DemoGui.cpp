/*
 * Turns a table of screen names and writer functions into the interface files of the demo data.
 * The table holds function pointers, so building it writes no layout; a writer runs when one
 * layout is asked for by name or when the whole file list is made. Both routes read the same
 * table, so a screen added there reaches both. The full list then takes in the fonts, textures and
 * string tables from their own makers, and nothing here touches the disk.
 */
#include "DemoGui.h"

#include "DemoGuiScreens.h"

#include <utility>

namespace demodata {

// Each name is the bare resource name: the folder and the ".gui" ending are added in DemoGuiFiles,
// so "pause_p" becomes "override/pause_p.gui". Names must be unique, since a lookup stops at the
// first match while the file list would hold both entries under one path.
const std::vector<DemoGuiLayout>& DemoGuiLayouts() {
    // One line per screen; each screen's table lives in its own file.
    static const std::vector<DemoGuiLayout> layouts = {
        {"confirm_p", WriteConfirmLayout},
        {"datapad_p", WriteDatapadLayout},
        {"fade_p", WriteFadeLayout},
        {"tooltip8x6_p", WriteToolTipLayout},
        {"mipc28x6_p", WriteMainInterfaceLayout},
        {"pause_p", WritePauseLayout},
        {"loadscreen_p", WriteLoadScreenLayout},
        {"top_p", WriteTopMenuLayout},
        {"messages_p", WriteMessagesLayout},
        {"mainmenu8x6_p", WriteMainMenuLayout},
        {"saveload_p", WriteSaveLoadLayout},
        {"savename_p", WriteSaveNameLayout},
        {"maincg_p", WriteMainCharGenLayout},
        {"partyselect_p", WritePartySelectionLayout},
        {"abilities_p", WriteAbilitiesLayout},
        {"inventory_p", WriteInventoryLayout},
        {"container_p", WriteContainerLayout},
        {"store_p", WriteStoreLayout},
        {"equip_p", WriteEquipLayout},
        {"barkbubble_p", WriteBarkBubbleLayout},
        {"areatrans_p", WriteAreaTransitionLayout},
        {"statussummary_p", WriteStatusSummaryLayout},
        {"gameover_p", WriteDeathDisplayLayout},
        {"journal_p", WriteJournalLayout},
        {"map_p", WriteMapLayout},
        {"galaxymap_p", WriteGalaxyMapLayout},
        {"dialog_p", WriteDialogLayout},
        {"computer_p", WriteComputerLayout},
        {"computercam_p", WriteComputerCameraLayout},
        {"classsel_p", WriteClassSelectionLayout},
        {"qorcpnl_p", WriteQuickOrCustomLayout},
        {"quickpnl_p", WriteQuickPathLayout},
        {"portcust_p", WritePortraitLayout},
        {"name_p", WriteNameLayout},
        {"dorvinsetup_p", WriteCardSetupLayout},
        {"dorvinwager_p", WriteCardWagerLayout},
        {"dorvingame_p", WriteCardTableLayout},
        {"titlemovie_p", WriteTitleMoviesLayout},
        {"titlemusic_p", WriteTitleMusicLayout},
        {"optionsmain_p", WriteOptionsMainLayout},
        {"optfeedback_p", WriteOptionsFeedbackLayout},
        {"optmouse_p", WriteOptionsMouseLayout},
        {"optgameplay_p", WriteGameplayLayout},
        {"optkeymapping_p", WriteKeyMappingLayout},
        {"optautopause_p", WriteAutoPauseLayout},
        {"optsound_p", WriteOptionsSoundLayout},
        {"optsoundadv_p", WriteOptionsSoundAdvancedLayout},
        {"optgraphics_p", WriteOptionsGraphicsLayout},
        {"optgraphicadv_p", WriteOptionsGraphicsAdvancedLayout},
        {"optresolution_p", WriteOptionsResolutionLayout},
        {"optionsingame_p", WriteInGameOptionsLayout},
        {"upgradesel_p", WriteUpgradeSelectionLayout},
        {"upgradeitems_p", WriteUpgradeItemsLayout},
        {"upgrade_p", WriteUpgradeLayout},
        {"component_p", WriteComponentLayout},
        {"chemical_p", WriteChemicalLayout},
        {"skimmerup_p", WriteSkimmerUpgradeLayout},
        {"credits_p", WriteCreditsLayout},
        {"demo_p", WriteDemoScreenLayout},
        {"debug_p", WriteDebugMenuLayout},
        {"abchrgen_p", WriteAbilityScoresLayout},
        {"skchrgen_p", WriteSkillScreenLayout},
        {"skillinfo_p", WriteSkillInfoLayout},
        {"custpnl_p", WriteCustomPathLayout},
        {"ftchrgen_p", WriteFeatScreenLayout},
        {"pwrlvlup_p", WritePowerScreenLayout},
        {"leveluppnl_p", WriteLevelUpPanelLayout},
        {"character_p", WriteCharacterSheetLayout},
    };
    // The table is a function-local static, built on the first call, so the reference stays valid
    // for later callers.
    return layouts;
}

// Walks the table in order and runs only the matching writer: "pause_p" passes five entries and
// then calls WritePauseLayout. The bytes are made anew on each call.
std::string DemoGuiLayoutBytes(const std::string& name) {
    for (const DemoGuiLayout& layout : DemoGuiLayouts()) {
        // The comparison is by content and exact in case, so "Pause_P" finds nothing.
        if (name == layout.name)
            return layout.write();
    }
    return std::string();
}

std::vector<DemoModuleFile> DemoGuiFiles() {
    std::vector<DemoModuleFile> files;
    for (const DemoGuiLayout& layout : DemoGuiLayouts())
        files.push_back({std::string("override/") + layout.name + ".gui", layout.write()});
    // The loop keeps the returned vector alive until it ends, so its elements can be moved out
    // instead of copying their bytes.
    for (DemoModuleFile& file : DemoGuiFontFiles())
        files.push_back(std::move(file));
    for (DemoModuleFile& file : MainInterfaceTextures())
        files.push_back(std::move(file));
    // The braces form an initializer list, whose elements are const, so these groups are copied,
    // not moved. All six vectors are built before the first is appended.
    for (const auto& group : {LoadScreenTextures(), DemoStringTableFiles(), MainMenuTextures(), ItemRowTextures(),
                              PortraitFiles(), NameGeneratorFiles()})
        files.insert(files.end(), group.begin(), group.end());
    for (DemoModuleFile& file : StatusPanelTextures()) files.push_back(std::move(file));
    for (DemoModuleFile& file : CardGameTextures()) files.push_back(std::move(file));
    for (DemoModuleFile& file : TitleGalleryFiles()) files.push_back(std::move(file));
    for (DemoModuleFile& file : CreditsFiles()) files.push_back(std::move(file));
    for (DemoModuleFile& file : QuickMenuTextures()) files.push_back(std::move(file));
    for (DemoModuleFile& file : EquipSlotTextures()) files.push_back(std::move(file));
    for (DemoModuleFile& file : DemoIconFiles()) files.push_back(std::move(file));
    return files;
}

}  // namespace demodata
