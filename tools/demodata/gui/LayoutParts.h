#pragma once
// The parts the demo screens' layouts share (LayoutParts.cpp): scrolled
// lists whose prototype row the screens copy, labels, buttons and frame
// bars.
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "LayoutWriter.h"

namespace demodata {

void DemoScrollList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    int protoType, int protoHeight);
void DemoLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill = nullptr);
void DemoButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text);
// LBL_BAR1 to LBL_BAR<count>, ids from id on.
void DemoFrameBars(CResGFF& gff, const CResList& controls, int& id, int count);

}  // namespace demodata
