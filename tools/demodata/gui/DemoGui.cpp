#include "DemoGui.h"

#include "DemoGuiScreens.h"

#include <utility>

namespace demodata {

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
        {"barkbubble_p", WriteBarkBubbleLayout},
        {"areatrans_p", WriteAreaTransitionLayout},
        {"statussummary_p", WriteStatusSummaryLayout},
        {"gameover_p", WriteDeathDisplayLayout},
        {"journal_p", WriteJournalLayout},
        {"map_p", WriteMapLayout},
        {"galaxymap_p", WriteGalaxyMapLayout},
        {"dialog_p", WriteDialogLayout},
        {"computer_p", WriteComputerLayout},
        {"classsel_p", WriteClassSelectionLayout},
        {"qorcpnl_p", WriteQuickOrCustomLayout},
        {"quickpnl_p", WriteQuickPathLayout},
        {"portcust_p", WritePortraitLayout},
        {"name_p", WriteNameLayout},
        {"abchrgen_p", WriteAbilityScoresLayout},
        {"skchrgen_p", WriteSkillScreenLayout},
        {"skillinfo_p", WriteSkillInfoLayout},
        {"custpnl_p", WriteCustomPathLayout},
        {"ftchrgen_p", WriteFeatScreenLayout},
        {"pwrlvlup_p", WritePowerScreenLayout},
        {"leveluppnl_p", WriteLevelUpPanelLayout},
        {"character_p", WriteCharacterSheetLayout},
    };
    return layouts;
}

std::string DemoGuiLayoutBytes(const std::string& name) {
    for (const DemoGuiLayout& layout : DemoGuiLayouts()) {
        if (name == layout.name)
            return layout.write();
    }
    return std::string();
}

std::vector<DemoModuleFile> DemoGuiFiles() {
    std::vector<DemoModuleFile> files;
    for (const DemoGuiLayout& layout : DemoGuiLayouts())
        files.push_back({std::string("override/") + layout.name + ".gui", layout.write()});
    for (DemoModuleFile& file : DemoGuiFontFiles())
        files.push_back(std::move(file));
    for (DemoModuleFile& file : MainInterfaceTextures())
        files.push_back(std::move(file));
    for (const auto& group : {LoadScreenTextures(), DemoStringTableFiles(), MainMenuTextures(), ItemRowTextures(),
                              PortraitFiles(), NameGeneratorFiles()})
        files.insert(files.end(), group.begin(), group.end());
    for (DemoModuleFile& file : StatusPanelTextures()) files.push_back(std::move(file));
    return files;
}

}  // namespace demodata
