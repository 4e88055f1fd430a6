#pragma once
// The parts the item screens' layouts share (LayoutItemRows.cpp): item
// lists whose prototype the rows copy, labels, buttons and frame bars.
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "LayoutWriter.h"

namespace demodata {

void ItemScreenList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    int protoType, int protoHeight);
void ItemScreenLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill = nullptr);
void ItemScreenButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text);
// LBL_BAR1 to LBL_BAR<count>, ids from id on.
void ItemScreenBars(CResGFF& gff, const CResList& controls, int& id, int count);

}  // namespace demodata
