#pragma once
// Screenshots as PNG files, and the contact sheet that puts the road's
// screens side by side, each shrunk to one cell size.
#include <string>
#include <vector>

#include "LayoutCheck.h"

namespace outside {

bool SavePng(const Screen& screen, const std::string& path);
// The screens in rows of four, each shrunk to the cell (a box filter).
Screen MakeContactSheet(const std::vector<Screen>& screens, int cellWidth, int cellHeight);

}  // namespace outside
