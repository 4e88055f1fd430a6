#include "CQVGuiStateDump.h"

#include <algorithm>
#include <cstdio>

#include "COzmGUIImage.h"
#include "COzmGUIString.h"
#include "CQVGuiButton.h"
#include "CQVGuiEditbox.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVGuiProgressBar.h"

namespace {

std::string ControlText(CQVGuiControl* control) {
    if (CQVGuiLabel* label = control->AsLabel())
        return label->GetText().CStr();
    if (CQVGuiButton* button = control->AsButton())
        return button->GetText().CStr();
    if (CQVGuiEditbox* box = control->AsEditBox())
        return box->GetValue().CStr();
    return std::string();
}

// A controller-button glyph byte (16 to 22) as the fonts draw it: a
// bracketed button name while a game pad is in use and the glyph is among
// its line's first 8 characters; otherwise nothing, with the space after it.
bool IsButtonGlyph(unsigned char c) {
    return c >= 16 && c <= 22;
}

std::string GlyphName(unsigned char c) {
    static const char* const kNames[] = {"[A]", "[B]", "[X]", "[Y]", "[D]", "[?]", "[?]"};
    return kNames[c - 16];
}

// With the looks, a text is written as the screen shows it: its line
// breaks as a backslash and an n, so that each control keeps to one line of
// the dump, and its button glyphs as the fonts draw them.
std::string OneLine(const std::string& text, int detail) {
    if (detail != CQVGuiStateDump::kLooks)
        return text;
    const bool padInUse = OzmIsJoystickConnected();
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
            column = 0;
            continue;
        }
        if (IsButtonGlyph(c)) {
            if (padInUse && column < 8) {
                out += GlyphName(c);
            } else if (i + 1 < text.size() && text[i + 1] == ' ') {
                ++i;
                ++column;
            }
            ++column;
            continue;
        }
        out += static_cast<char>(c);
        ++column;
    }
    return out;
}

bool IsModal(const CQVGuiManager& manager, const CQVGuiPanel* panel) {
    for (int i = 0; i < manager.GetModalCount(); ++i) {
        if (manager.GetModalPanel(i) == panel)
            return true;
    }
    return false;
}

int Channel(float value) {
    const float byte = value * 255.0f + 0.5f;
    return byte < 0.0f ? 0 : byte > 255.0f ? 255 : static_cast<int>(byte);
}

// The text's line: where its lines lie in the room the control gives it,
// moved by (dx, dy) onto the panel, its line height, and whether the
// control shows its unavailable look.
std::string TextLooks(CQVGuiText& text, int dx, int dy, bool unavailable = false) {
    if (text.m_cParams.m_sText.CStr()[0] == '\0')
        return std::string();
    const CQVGuiExtent& room = text.GetExtent();
    int widest = 0, lines = 0;
    if (auto* string = dynamic_cast<COzmGUIStringInternal*>(text.m_pString)) {
        lines = string->m_lLineLengths.count;
        for (int i = 0; i < string->m_lLineWidths.count; ++i)
            widest = std::max(widest, string->m_lLineWidths[i]);
    }
    const int height = std::min(room.m_nHeight, lines * text.GetFontHeight());
    int left = room.m_nLeft, top = room.m_nTop;
    const int alignment = text.m_cParams.GetAlignment();
    if ((alignment & COzmGUIString::kAlignCentre) != 0)
        left += (room.m_nWidth - widest) / 2;
    else if ((alignment & COzmGUIString::kAlignRight) != 0)
        left += room.m_nWidth - widest;
    if ((alignment & COzmGUIString::kAlignMiddle) != 0)
        top += (room.m_nHeight - height) / 2;
    else if ((alignment & COzmGUIString::kAlignBottom) != 0)
        top += room.m_nHeight - height;
    const Vector& c = text.m_cParams.m_vColor;
    char line[256];
    std::snprintf(line, sizeof line, "    text %d %d %d %d room %d %d widest %d lines %d rgb %d %d %d line %d%s\n",
                  left + dx, top + dy, widest, height, room.m_nWidth, room.m_nHeight, widest, lines, Channel(c.x),
                  Channel(c.y), Channel(c.z), text.GetFontHeight(), unavailable ? " unavailable" : "");
    return line;
}

// The image's line; a corner's or an edge's names the border's width.
std::string ImageLooks(const CResRef& name, COzmGUIImage* image, const char* role, int width) {
    char text[32];
    name.CopyToString(text);
    if (text[0] == '\0')
        return std::string();
    char line[128];
    std::snprintf(line, sizeof line, "    image %s %d %d %s", text, image != nullptr ? image->GetImageWidth() : 0,
                  image != nullptr ? image->GetImageHeight() : 0, role);
    std::string out = line;
    if (width >= 0)
        out += " " + std::to_string(width);
    if (image != nullptr && image->IsImageMissing())
        out += " missing";
    return out + "\n";
}

std::string BorderLooks(const CQVGuiBorder& border) {
    const int width = border.m_cParams.GetBorderDim();
    return ImageLooks(border.m_cParams.m_cCorner, border.m_pCorner, "corner", width) +
           ImageLooks(border.m_cParams.m_cEdge, border.m_pEdge, "edge", width) +
           ImageLooks(border.m_cParams.m_cFill, border.m_pFill, "fill", -1);
}

// The pictures the control draws besides its border (its icons).
std::string PictureLooks(CQVGuiObject& object) {
    constexpr int kMaxPictures = 8;
    CQVGuiPicture pictures[kMaxPictures];
    const int count = std::min(object.GetPictures(pictures, kMaxPictures), kMaxPictures);
    std::string out;
    for (int i = 0; i < count; ++i)
        if (pictures[i].name != nullptr)
            out += ImageLooks(*pictures[i].name, pictures[i].image, "icon", -1);
    return out;
}

// A toggle's state and the box of the border its state draws (its mark):
// "toggle on|off <left> <top> <width> <height>".
std::string ToggleLooks(const CQVGuiBorder& drawn, int selected, int dx, int dy) {
    const CQVGuiExtent& e = drawn.GetExtent();
    char line[96];
    std::snprintf(line, sizeof line, "    toggle %s %d %d %d %d\n", selected != 0 ? "on" : "off",
                  e.m_nLeft + dx, e.m_nTop + dy, e.m_nWidth, e.m_nHeight);
    return line;
}

// What the visible control's own parts draw: its text and border (a
// toggle's the one of its state).
std::string PartLooks(CQVGuiControl* control, int dx, int dy) {
    if (CQVGuiButtonToggle* toggle = control->AsButtonToggle()) {
        const int on = toggle->GetSelected();
        const CQVGuiBorder& drawn =
            on != 0 ? (toggle->IsActive() ? toggle->m_cHilightSelected : toggle->m_cSelected)
                    : (toggle->IsActive() ? toggle->m_cHilight : toggle->m_cBorder);
        return TextLooks(toggle->m_cText, dx, dy, !toggle->IsEnabled() || toggle->m_bShownUnavailable) +
               BorderLooks(drawn) + ToggleLooks(drawn, on, dx, dy);
    }
    if (CQVGuiButton* button = control->AsButton())
        return TextLooks(button->m_cText, dx, dy, !button->IsEnabled() || button->m_bShownUnavailable) +
               BorderLooks(button->IsActive() ? button->m_cHilight : button->m_cBorder);
    if (CQVGuiLabel* label = control->AsLabel())
        return TextLooks(label->m_cText, dx, dy) + BorderLooks(label->m_cBorder);
    if (CQVGuiEditbox* box = control->AsEditBox())
        return TextLooks(box->m_cText, dx, dy, !box->IsEnabled()) + BorderLooks(box->m_cBorder);
    if (CQVGuiListBox* list = control->AsListBox())
        return BorderLooks(list->m_cBorder);
    return std::string();
}

// What the visible control draws, moved by (dx, dy) onto the panel.
std::string Looks(CQVGuiControl* control, int dx, int dy) {
    if (!control->IsVisible())
        return std::string();
    return PartLooks(control, dx, dy) + PictureLooks(*control);
}

// What the panel draws under its controls: the colour its viewport is
// filled with ("back none" without one; "back shade" for the shade of
// translucent black) and the images of its border.
std::string PanelLooks(CQVGuiPanel& panel) {
    const Vector& c = panel.m_vColor;
    const int alpha = Channel(panel.m_fAlpha);
    char line[96];
    if ((c.x == -1.0f && c.y == -1.0f && c.z == -1.0f) || alpha == 0)
        std::snprintf(line, sizeof line, "    back none\n");
    else if (c.x == -2.0f && c.y == -2.0f && c.z == -2.0f)
        std::snprintf(line, sizeof line, "    back shade %d\n", alpha * 150 / 255);
    else
        std::snprintf(line, sizeof line, "    back %d %d %d %d\n", Channel(c.x), Channel(c.y), Channel(c.z), alpha);
    return line + BorderLooks(panel.m_cBorder) + PictureLooks(panel);
}

// The visible controls a row holds besides its own text (a key-map row's
// key box, say), one "cell" line each, placed as the row is.
std::string RowCells(CQVGuiControl& row, const CQVGuiExtent& inner, int detail) {
    std::string out;
    char line[512];
    for (int c = 0; c < row.m_lChildren.m_nCount; ++c) {
        CQVGuiControl* cell = row.m_lChildren[c];
        if (cell == nullptr || !cell->IsVisible())
            continue;
        const CQVGuiExtent& e = cell->GetExtent();
        std::snprintf(line, sizeof line, "    cell %d %d %d %d '%s'\n", inner.m_nLeft + e.m_nLeft,
                      inner.m_nTop + e.m_nTop, e.m_nWidth, e.m_nHeight, OneLine(ControlText(cell), detail).c_str());
        out += line;
        if (detail == CQVGuiStateDump::kLooks)
            out += Looks(cell, inner.m_nLeft, inner.m_nTop);
    }
    return out;
}

// The rows the list shows, placed on the panel as its controls are.
std::string ListRows(const CQVGuiListBox& list, int detail) {
    std::string out;
    char line[512];
    const CQVGuiExtent& inner = list.GetInnerExtent();
    const int end = std::min(list.GetNumControls(), list.GetTopIndex() + list.GetVisibleCount());
    for (int i = std::max(0, list.GetTopIndex()); i < end; ++i) {
        CQVGuiControl* row = list.GetControl(i);
        if (row == nullptr)
            continue;
        const CQVGuiExtent& r = row->GetExtent();
        std::snprintf(line, sizeof line, "    row %d %d %d %d %d '%s'\n", i, inner.m_nLeft + r.m_nLeft,
                      inner.m_nTop + r.m_nTop, r.m_nWidth, r.m_nHeight, OneLine(ControlText(row), detail).c_str());
        out += line;
        if (detail == CQVGuiStateDump::kLooks)
            out += Looks(row, inner.m_nLeft, inner.m_nTop);
        out += RowCells(*row, inner, detail);
    }
    return out;
}

}  // namespace

std::string CQVGuiStateDump::Write(const CQVGuiManager& manager, int detail) {
    std::string out;
    char line[512];
    for (int p = 0; p < manager.GetPanelCount(); ++p) {
        CQVGuiPanel* panel = manager.GetPanel(p);
        if (panel == nullptr)
            continue;
        const CQVGuiExtent& e = panel->GetExtent();
        std::snprintf(line, sizeof line, "panel %s %d %d %d %d flags %03x%s\n", panel->GetLayoutName(),
                      e.m_nLeft, e.m_nTop, e.m_nWidth, e.m_nHeight, panel->GetFlags(),
                      IsModal(manager, panel) ? " modal" : "");
        out += line;
        if (detail == kLooks)
            out += PanelLooks(*panel);
        for (int c = 0; c < panel->GetControlCount(); ++c) {
            CQVGuiControl* control = panel->GetControl(c);
            if (control == nullptr)
                continue;
            const CQVGuiExtent& x = control->GetExtent();
            std::snprintf(line, sizeof line, "  %d %s %d %d %d %d v%d e%d a%d '%s'", control->GetId(),
                          control->GetTag().CStr(), x.m_nLeft, x.m_nTop, x.m_nWidth, x.m_nHeight,
                          control->IsVisible(), control->IsEnabled(), control->IsActive(),
                          OneLine(ControlText(control), detail).c_str());
            out += line;
            if (CQVGuiProgressBar* bar = control->AsProgressBar()) {
                std::snprintf(line, sizeof line, " bar %d/%d", bar->GetCurValue(), bar->GetMaxValue());
                out += line;
            }
            CQVGuiListBox* list = control->AsListBox();
            if (list != nullptr) {
                std::snprintf(line, sizeof line, " list %d/%d", list->GetSelectedIndex(),
                              list->GetNumControls());
                out += line;
            }
            out += "\n";
            if (detail == kLooks)
                out += Looks(control, 0, 0);
            if (list != nullptr)
                out += ListRows(*list, detail);
        }
    }
    return out;
}
