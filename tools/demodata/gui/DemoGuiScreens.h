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
// LayoutDialog.cpp: the cinematic and the computer conversation panels.
std::string WriteDialogLayout();
std::string WriteComputerLayout();
// The loading pictures, the load bar and logo, and the floating button
// images.
std::vector<DemoModuleFile> LoadScreenTextures();
// "override/custom.txt" and "override/gamepad.txt".
std::vector<DemoModuleFile> DemoStringTableFiles();

}  // namespace demodata
