#pragma once
// The writers of the demo data's screen layouts, one file per screen
// (Layout<Screen>.cpp); DemoGui.cpp lists them.
#include <string>

namespace demodata {

}  // namespace demodata
