/*
 * Declares a bordered text control and a variant with a second border for its active state.
 * SetExtent is the one place that divides the area between border and text, and the variant
 * overrides it to respect both borders.
 */
#pragma once
// A label: a border with a text; and the label with a highlight border.
// Labels do not take focus. Game thread only.
#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"
#include "CQelString.h"

class CQVGuiLabel : public CQVGuiControl {
public:
    CQVGuiLabel();

    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text, const CQVGuiBorderParams& border,
                            float alpha);
    // Copies the model's text and border parameters, not its extent; a null model changes nothing.
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiLabel* model, float alpha);

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    CQVGuiLabel* AsLabel() override { return this; }
    void SetEnabled(int enabled) override;
    void ReSetFont() override { m_cText.m_cParams.ReSetFont(); }
    void Load(CResGFF* gff, CResStruct& s) override;

    void SetText(const CQelString& text) { m_cText.m_cParams.SetText(text); }
    const CQelString& GetText() const { return m_cText.m_cParams.m_sText; }
    void SetBorderFillStyle(int style) { m_cBorder.m_cParams.SetFillStyle(style); }

    CQVGuiBorder m_cBorder;
    // Its extent is derived from the border by SetExtent, so setting it directly lasts until the
    // next layout.
    CQVGuiText m_cText;
};

class CQVGuiLabelHilight : public CQVGuiLabel {
public:
    // These two add overloads rather than override the base's, and would hide them without the
    // using declaration below.
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text, const CQVGuiBorderParams& border,
                            const CQVGuiBorderParams& highlight);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiLabelHilight* model);
    using CQVGuiLabel::Initialize;

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    void SetActive(int active) override;
    CQVGuiLabelHilight* AsLabelHilight() override { return this; }
    void Load(CResGFF* gff, CResStruct& s) override;

    // Takes the same extent as m_cBorder and is drawn in its place, not over it, while the label
    // is active.
    CQVGuiBorder m_cHilight;
};
