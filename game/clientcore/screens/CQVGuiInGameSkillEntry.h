#pragma once
// A row of the abilities screen's skill view: an icon square at its left
// and the name beside it, framed by the list's row borders. Game thread
// only.
#include <cstdint>

#include "CQVGuiLabel.h"

class CQVGuiInGameSkillEntry : public CQVGuiLabelHilight {
public:
    // The kinds SetSkill shows.
    enum { kSkill = 0, kFeat = 1, kPower = 2 };
    // The height of a row (and side of its icon square) before the text scale.
    static constexpr int kRowSize = 42;

    // The two label-hilight set-ups build nothing: a row is built from a
    // prototype's text and borders.
    void Initialize(const CQVGuiExtent&, const CQVGuiTextParams&, const CQVGuiBorderParams&,
                    const CQVGuiBorderParams&) override {}
    void Initialize(const CQVGuiExtent&, CQVGuiLabelHilight*) override {}
    using CQVGuiLabelHilight::Initialize;
    void Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width);

    // Ignored for widths of 42 or less.
    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    void SetActive(int active) override;
    // The ability's icon.
    int GetPictures(CQVGuiPicture* out, int max) override;
    // Icon and name of a skill, feat or power ("inone" and string 0 for a
    // record the rules lack).
    void SetSkill(int id, int kind);

    CQVGuiBorder m_cIconFrame;
    CQVGuiBorder m_cIconFrameHilight;
    CQVGuiBorder m_cIcon;
};
