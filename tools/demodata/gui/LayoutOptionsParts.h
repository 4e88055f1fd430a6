#pragma once
// The parts the options screens' layouts share (LayoutOptionsParts.cpp):
// buttons and check boxes linked up and down, volume-style sliders, the
// description box and the title.
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "LayoutWriter.h"

namespace demodata {

void OptionsButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   const char* text, int up, int down, int left = -1, int right = -1);
// A check box's four borders: its frame in every state, filled when checked.
void OptionsCheckboxBorders(CResGFF& gff, const CResStruct& c);
void OptionsCheckbox(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, int up, int down);
void OptionsSlider(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   int maxValue, int up, int down);
// The description list box, its prototype a label.
void OptionsDescription(CResGFF& gff, const CResList& controls, const char* tag, int id,
                        qeltest::GuiRect rect);
void OptionsTitle(CResGFF& gff, const CResList& controls, const char* tag, int id, const char* text);

}  // namespace demodata
