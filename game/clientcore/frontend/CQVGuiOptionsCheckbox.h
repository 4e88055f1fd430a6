#pragma once
// The check box of the options screens: a toggle whose box is a 25 x 25
// square at the left of its extent, centred on its height, and whose text
// starts 30 units to the right of the box's left edge. Its borders take
// the interface's text and highlight colours, whatever the layout says.
// Game thread only.
#include "CQVGuiButton.h"

class CQVGuiOptionsCheckbox : public CQVGuiButtonToggle {
public:
    static constexpr int kBoxSize = 25;
    static constexpr int kTextOffset = 30;

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    void Load(CResGFF* gff, CResStruct& s) override;
    // Takes the look of a list's prototype row (a toggle or a button),
    // then the options colours, at the extent.
    void InitializeFrom(CQVGuiControl* prototype, const CQVGuiExtent& extent);

    // The square of the box in an extent.
    static CQVGuiExtent BoxExtent(const CQVGuiExtent& extent);

private:
    void ApplyColours();
};
