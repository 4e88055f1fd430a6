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
                    int protoType, int protoHeight,
                    void (*protoBorders)(CResGFF&, const CResStruct&) = nullptr);
void DemoLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill = nullptr);
void DemoButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text);
// The colours the game gives its message boxes once one has been shown:
// the frame and fill, and the texts. The boxes' layouts start with them, so
// that the first box looks as every later one.
extern const Vector kDemoBoxColour;
extern const Vector kDemoBoxTextColour;
// A border struct as qeltest::WriteGuiBorder writes it, tinted the colour.
void DemoTintedBorder(CResGFF& gff, const CResStruct& parent, const char* label, const char* corner,
                      const char* edge, const char* fill, int fillStyle, int dimension, const Vector& colour);
// A text struct as qeltest::WriteGuiText writes it, in the colour.
void DemoColouredText(CResGFF& gff, const CResStruct& parent, const char* font, const char* text, uint32_t strRef,
                      int alignment, const Vector& colour);
// Where the frame bar LBL_BAR<bar> (from 1) lies on a full screen: along
// its edges, crossing no control.
qeltest::GuiRect DemoFrameBarRect(int bar);
// LBL_BAR1 to LBL_BAR<count>, ids from id on.
void DemoFrameBars(CResGFF& gff, const CResList& controls, int& id, int count);

}  // namespace demodata
