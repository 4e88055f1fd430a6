#pragma once
// The writers of the demo data's screen layouts, one file per screen
// (Layout<Screen>.cpp); DemoGui.cpp lists them.
#include <string>

namespace demodata {

// LayoutMessageBoxes.cpp
std::string WriteConfirmLayout();
std::string WriteDatapadLayout();
// LayoutFade.cpp
std::string WriteFadeLayout();
std::string WriteToolTipLayout();

}  // namespace demodata
