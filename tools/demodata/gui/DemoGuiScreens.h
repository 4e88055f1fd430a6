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
// LayoutSaveLoad.cpp: the save and load screen and the save name panel.
std::string WriteSaveLoadLayout();
std::string WriteSaveNameLayout();
// The character generation screen ("maincg_p").
std::string WriteMainCharGenLayout();
// The new-character screens: class selection, quick-or-custom choice,
// quick path, portrait and name; the player portraits ("portraits.2da" and
// their textures) and the name generator's letter tables.
std::string WriteClassSelectionLayout();
std::string WriteQuickOrCustomLayout();
std::string WriteQuickPathLayout();
std::string WritePortraitLayout();
std::string WriteNameLayout();
std::vector<DemoModuleFile> PortraitFiles();
std::vector<DemoModuleFile> NameGeneratorFiles();
// The loading pictures, the load bar and logo, and the floating button
// images.
std::vector<DemoModuleFile> LoadScreenTextures();
// "override/custom.txt" and "override/gamepad.txt".
std::vector<DemoModuleFile> DemoStringTableFiles();

}  // namespace demodata
