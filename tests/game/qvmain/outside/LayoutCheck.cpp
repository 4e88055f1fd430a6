#include "LayoutCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace outside {

namespace {

// A colour of a text's box counts as its background when this share (in
// per cent) of the box's pixels or more show it; the text's own pixels
// (its colour within the tolerance) do not count.
constexpr long kLargeShare = 10;
constexpr int kTextTolerance = 24;
// Levels a smoothed edge of a text may lie off the blend of text and ground.
constexpr double kBlendTolerance = 8.0;

// The layouts of the boxes that exist to say something.
const char* const kTextBoxes[] = {"statussummary_p", "msgbox_p", "messagebox_p", "yesno_p", "okcancel_p"};

bool IsTextBox(const std::string& layout) {
    for (const char* name : kTextBoxes)
        if (layout == name)
            return true;
    return false;
}

bool IsButton(const Control& control) {
    const std::string& tag = control.tag;
    return tag.compare(0, 4, "BTN_") == 0 || (tag.size() > 4 && tag.compare(tag.size() - 4, 4, "_BTN") == 0);
}

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const int rgb[3]) {
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

bool Meet(const Box& a, const Box& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

std::string Where(const Panel& panel, const Control& control) {
    return panel.layout + " " + (control.isRow ? "row " + std::to_string(control.id) : control.tag);
}

// The visible texts of the panel: its controls' and its lists' rows'.
std::vector<const Control*> Texts(const Panel& panel) {
    std::vector<const Control*> texts;
    for (const Control& control : panel.controls) {
        if (!control.visible)
            continue;
        if (control.looks.present && !control.text.empty())
            texts.push_back(&control);
        for (const Control& row : control.rows)
            if (row.looks.present && !row.text.empty())
                texts.push_back(&row);
    }
    return texts;
}

// The text's lines as its control holds them (line breaks written "\n").
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find("\\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return lines;
        at = end + 2;
    }
}

// Where a log entry's pieces meet without their space: a closing bracket
// right before a letter or digit ("(base)1 bonus", "damage)Critical"), or a
// digit right before a capital ("9Critical"); npos when nowhere.
size_t GluedAt(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(text[i]);
        const unsigned char b = static_cast<unsigned char>(text[i + 1]);
        if (((a == ')' || a == ']') && std::isalnum(b)) || (std::isdigit(a) && std::isupper(b)))
            return i;
    }
    return std::string::npos;
}

// A line that holds punctuation and nothing else a reader could read.
bool OnlyPunctuation(const std::string& line) {
    bool mark = false;
    for (unsigned char c : line) {
        if (std::isalnum(c) || c >= 0x80)
            return false;
        mark |= std::ispunct(c) != 0;
    }
    return mark;
}

// The text's lines fit its control: a text taller than the control, or
// one wrapped onto more lines than the room inside the control's border
// holds, runs past it. No line is bare punctuation, but for a button's one
// line, which may be a glyph (an arrow, a plus).
void CheckLines(const Panel& panel, const Control& text, std::vector<std::string>& faults) {
    const TextLooks& looks = text.looks;
    const int tall = looks.lines * looks.lineHeight;
    const int room = looks.lines > 1 ? std::min(looks.roomHeight, text.box.height) : text.box.height;
    if (looks.lineHeight > 0 && tall > room)
        faults.push_back(Where(panel, text) + ": overrun: '" + text.text + "' " + std::to_string(looks.lines) +
                         " lines of " + std::to_string(looks.lineHeight) + " px in " + std::to_string(room));
    for (unsigned char c : text.text)
        if (c < 0x20 || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            faults.push_back(Where(panel, text) + ": control character: " + code + " in the text");
            break;
        }
    const std::vector<std::string> lines = Lines(text.text);
    if (lines.size() == 1 && IsButton(text))
        return;
    for (const std::string& line : lines)
        if (OnlyPunctuation(line))
            faults.push_back(Where(panel, text) + ": punctuation: '" + text.text + "' has a line '" + line + "'");
}

// The text colour as the screen shows it, through the frame's gamma.
void Shown(const int rgb[3], float gamma, int out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<int>(std::lround(255.0 * std::pow(rgb[i] / 255.0, static_cast<double>(gamma))));
}

// The screen shows the panel's texts: it is the panel on top, or clear of
// the panel on top.
bool OnTheScreen(const Panel& panel, const GuiState& state) {
    const Panel* top = state.Find(state.TopLayout());
    return top == nullptr || top == &panel || !Meet(top->box, panel.box);
}

void CheckPanel(const Panel& panel, const GuiState& state, const Screen& screen, std::vector<std::string>& faults) {
    const bool seen = OnTheScreen(panel, state);
    const std::vector<const Control*> texts = Texts(panel);
    for (size_t i = 0; i < texts.size(); ++i) {
        const Control& a = *texts[i];
        if (a.looks.widest > a.looks.roomWidth)
            faults.push_back(Where(panel, a) + ": too wide: '" + a.text + "' " + std::to_string(a.looks.widest) +
                             " px in " + std::to_string(a.looks.roomWidth));
        int background[3], text[3];
        CheckLines(panel, a, faults);
        // Inactive controls are outside the contrast rule.
        if (seen && (a.enabled || a.isRow) && !a.looks.unavailable) {
            Shown(a.looks.rgb, state.gamma, text);
            if (WorstBackgroundOf(screen, a.looks.box, text, background)) {
                const double ratio = ContrastRatio(text, background);
                if (ratio < 4.5) {
                    char detail[128];
                    std::snprintf(detail, sizeof detail, " %.2f:1 (%d,%d,%d on %d,%d,%d)", ratio, text[0], text[1],
                                  text[2], background[0], background[1], background[2]);
                    faults.push_back(Where(panel, a) + ": contrast: '" + a.text + "'" + detail);
                }
            }
        }
    }
    bool said = false;
    for (const Control* text : texts)
        said |= !IsButton(*text);
    if (IsTextBox(panel.layout) && !said)
        faults.push_back(panel.layout + " -: empty box: shown with no text");
    for (const ImageLooks& image : panel.images)
        if (image.Blank())
            faults.push_back(panel.layout + " -: no texture: image " + image.name);
    for (const Control& control : panel.controls) {
        if (!control.visible)
            continue;
        for (const ImageLooks& image : control.images)
            if (image.Blank())
                faults.push_back(Where(panel, control) + ": no texture: image " + image.name);
        for (const Control& row : control.rows)
            for (const ImageLooks& image : row.images)
                if (image.Blank())
                    faults.push_back(Where(panel, row) + ": no texture: image " + image.name);
        std::set<std::string> seen;
        for (const Control& row : control.rows)
            if (!row.text.empty() && !seen.insert(row.text).second)
                faults.push_back(panel.layout + " " + control.tag + ": repeated row: '" + row.text + "'");
        if (panel.layout == "messages_p")
            for (const Control& row : control.rows)
                if (const size_t at = GluedAt(row.text); at != std::string::npos)
                    faults.push_back(panel.layout + " " + control.tag + ": glued: '" + row.text + "' at '" +
                                     row.text.substr(at, 2) + "'");
    }
}

bool Holds(const Box& outer, const Box& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.left + outer.width >= inner.left + inner.width &&
           outer.top + outer.height >= inner.top + inner.height;
}

// Whether images drawn over the box hide the text: a fill wherever it
// meets the text, a frame (corners and edges alone) where the text reaches
// into the band along the box's sides.
bool Hides(const Box& box, const std::vector<ImageLooks>& images, bool filled, const Box& text) {
    bool fills = filled;
    int band = -1;
    for (const ImageLooks& image : images) {
        if (image.Fills())
            fills = true;
        else
            band = std::max(band, image.band);
    }
    if (!Meet(box, text))
        return false;
    if (fills)
        return true;
    const Box inside{box.left + band, box.top + band, box.width - 2 * band, box.height - 2 * band};
    return band >= 0 && !Holds(inside, text);
}

// A text of a panel the screen shows under an image drawn after it: a
// later control's on its own panel, or a later panel's fill, border or
// control's. The text's own control and its list draw theirs first.
void CheckHidden(const GuiState& state, std::vector<std::string>& faults) {
    const std::vector<size_t> order = state.DrawOrder();
    for (size_t place = 0; place < order.size(); ++place) {
        const Panel& panel = state.panels[order[place]];
        if (!panel.Drawn() || !OnTheScreen(panel, state))
            continue;
        for (size_t c = 0; c < panel.controls.size(); ++c) {
            const Control& owner = panel.controls[c];
            if (!owner.visible)
                continue;
            std::vector<const Control*> texts;
            if (owner.looks.present && !owner.text.empty())
                texts.push_back(&owner);
            for (const Control& row : owner.rows)
                if (row.looks.present && !row.text.empty())
                    texts.push_back(&row);
            for (const Control* text : texts) {
                const Box& box = text->looks.box;
                std::string over;
                for (size_t later = c + 1; later < panel.controls.size() && over.empty(); ++later) {
                    const Control& control = panel.controls[later];
                    if (control.visible && Hides(control.box, control.images, false, box))
                        over = Where(panel, control);
                }
                for (size_t p = place + 1; p < order.size() && over.empty(); ++p) {
                    const Panel& above = state.panels[order[p]];
                    if (!above.Drawn())
                        continue;
                    if (Hides(above.box, above.images, above.filled, box))
                        over = above.layout + " -";
                    for (const Control& control : above.controls)
                        if (over.empty() && control.visible && Hides(control.box, control.images, false, box))
                            over = Where(above, control);
                }
                if (!over.empty())
                    faults.push_back(Where(panel, *text) + ": hidden: '" + text->text + "' under " + over);
            }
        }
    }
}

// The control draws a picture over its whole box (a fill, or an image of
// no border part) that has a texture.
bool DrawsPicture(const Control& control) {
    for (const ImageLooks& image : control.images)
        if (image.Fills() && image.width > 0 && image.height > 0)
            return true;
    return false;
}

// The images fill the box (a fill image with its texture).
bool ShowsFill(const std::vector<ImageLooks>& images) {
    for (const ImageLooks& image : images)
        if (image.Fills() && !image.Blank())
            return true;
    return false;
}

bool DrawsFill(const Control& control) {
    return ShowsFill(control.images);
}

// Whether a panel drawn after the one at the order's place covers the
// text's box with something opaque (its opaque colour or fill image, or a
// visible control's fill): the text does not show. A frame alone, or a
// translucent shade, lets it show through.
bool Covered(const GuiState& state, const std::vector<size_t>& order, size_t place, const Box& text) {
    for (size_t p = place + 1; p < order.size(); ++p) {
        const Panel& panel = state.panels[order[p]];
        if (!panel.Drawn())
            continue;
        if ((panel.opaque || ShowsFill(panel.images)) && Holds(panel.box, text))
            return true;
        for (const Control& control : panel.controls)
            if (control.visible && DrawsFill(control) && Holds(control.box, text))
                return true;
    }
    return false;
}

// A picture of the panel wholly under a picture one of its later controls
// draws over it: the portrait under its own back plate.
void CheckBuried(const Panel& panel, std::vector<std::string>& faults) {
    for (size_t c = 0; c < panel.controls.size(); ++c) {
        const Control& under = panel.controls[c];
        if (!under.visible || !DrawsPicture(under))
            continue;
        for (size_t later = c + 1; later < panel.controls.size(); ++later) {
            const Control& over = panel.controls[later];
            // The marks the game adds over the view without a tag (the HUD's
            // hover reticle, drawn at half strength over the target's
            // indicator when both mark one object) bury nothing.
            if (over.visible && !over.tag.empty() && DrawsPicture(over) && Holds(over.box, under.box)) {
                faults.push_back(Where(panel, under) + ": buried: under " + Where(panel, over));
                break;
            }
        }
    }
}


// The names of the fill images that back a text somewhere on the screen:
// a border's tiles (a plain button's fill), not pictures.
std::set<std::string> Tiles(const GuiState& state) {
    std::set<std::string> tiles;
    auto add = [&](const Control& control) {
        if (!control.text.empty())
            for (const ImageLooks& image : control.images)
                if (image.Fills())
                    tiles.insert(image.name);
    };
    for (const Panel& panel : state.panels) {
        if (!panel.Drawn())
            continue;
        for (const Control& control : panel.controls) {
            if (!control.visible)
                continue;
            add(control);
            for (const Control& row : control.rows)
                add(row);
        }
    }
    return tiles;
}

// The images draw a picture: an icon, or a fill image with its texture
// that is not a tile.
bool ShowsPicture(const std::vector<ImageLooks>& images, const std::set<std::string>& tiles) {
    for (const ImageLooks& image : images)
        if (!image.Blank() && (image.role == "icon" || (image.Fills() && tiles.count(image.name) == 0)))
            return true;
    return false;
}

bool ShowsIcon(const std::vector<ImageLooks>& images) {
    for (const ImageLooks& image : images)
        if (!image.Blank() && image.role == "icon")
            return true;
    return false;
}

// A control a player acts on: a button or a check box.
bool IsActing(const Control& control) {
    const std::string& tag = control.tag;
    return tag.compare(0, 4, "BTN_") == 0 || tag.compare(0, 3, "CB_") == 0 ||
           (tag.size() > 4 && tag.compare(tag.size() - 4, 4, "_BTN") == 0);
}

// The row shows something: its text, a cell's text or a picture.
bool RowShows(const Control& row, const std::set<std::string>& tiles) {
    if (!row.text.empty() || ShowsPicture(row.images, tiles))
        return true;
    for (const Control& cell : row.cells)
        if (!cell.text.empty() || ShowsPicture(cell.images, tiles))
            return true;
    return false;
}

// An image without its texture (the no-texture rule names it).
bool AnyBlank(const std::vector<ImageLooks>& images) {
    for (const ImageLooks& image : images)
        if (image.Blank())
            return true;
    return false;
}

// Another control of the panel shows a text or a picture within the box (a
// label over a frame-only button, as party slots have; an action's icon in
// its column).
bool ShownWithin(const Panel& panel, const Control& owner, const std::set<std::string>& tiles) {
    for (const Control& control : panel.controls) {
        if (&control == &owner || !control.visible)
            continue;
        if (control.looks.present && !control.text.empty() && Meet(owner.box, control.looks.box))
            return true;
        if (ShowsPicture(control.images, tiles) && Meet(owner.box, control.box))
            return true;
    }
    return false;
}

// Buttons, check boxes and list rows that draw a plain fill with neither
// a text nor a picture on it: a player cannot tell what they are. (A
// control that draws nothing, or a frame alone, shows what lies under it.)
void CheckBlank(const Panel& panel, const std::set<std::string>& tiles, std::vector<std::string>& faults) {
    for (const Control& control : panel.controls) {
        if (!control.visible)
            continue;
        // A highlight may show differently (a class's figure in its slot):
        // the control is judged in its plain look.
        if (IsActing(control) && !control.active && control.text.empty() && ShowsFill(control.images) &&
            !ShowsPicture(control.images, tiles) && !AnyBlank(control.images) && !ShownWithin(panel, control, tiles))
            faults.push_back(Where(panel, control) + ": blank: shows neither a text nor a picture");
        for (const Control& row : control.rows)
            if (!RowShows(row, tiles) && !AnyBlank(row.images))
                faults.push_back(Where(panel, row) + ": blank: shows neither a text nor a picture");
    }
}

// A backdrop ("..BG" label drawing a fill) shown behind controls of its
// panel that all show nothing: an empty bar.
void CheckEmptyBackdrops(const Panel& panel, const std::set<std::string>& tiles, std::vector<std::string>& faults) {
    auto backdrop = [](const Control& c) {
        return c.tag.size() > 2 && c.tag.compare(c.tag.size() - 2, 2, "BG") == 0;
    };
    for (const Control& back : panel.controls) {
        if (!back.visible || !backdrop(back) || !ShowsFill(back.images) || back.box.width <= 0 || back.box.height <= 0)
            continue;
        int held = 0, showing = 0;
        for (const Control& other : panel.controls) {
            if (&other == &back || !other.visible || backdrop(other) || !Holds(back.box, other.box))
                continue;
            ++held;
            showing += !other.text.empty() || ShowsPicture(other.images, tiles) || !other.rows.empty() ? 1 : 0;
        }
        if (held > 0 && showing == 0)
            faults.push_back(Where(panel, back) + ": empty bar: what it backs shows nothing");
    }
}

// A label below a button whose caption it repeats, with no other text on
// its line: a word cut off from what it names (a key's caption without
// its key). A title above the buttons (a screen's or a view's) may repeat
// a button's caption.
void CheckStray(const Panel& panel, std::vector<std::string>& faults) {
    auto shown = [](const Control& c) { return c.visible && !c.text.empty() && c.looks.present; };
    for (const Control& label : panel.controls) {
        if (!shown(label) || IsActing(label))
            continue;
        const Control* button = nullptr;
        for (const Control& other : panel.controls)
            if (&other != &label && shown(other) && IsActing(other) && other.text == label.text &&
                label.box.top >= other.box.top + other.box.height)
                button = &other;
        if (button == nullptr)
            continue;
        const Box& at = label.looks.box;
        bool company = false;
        for (const Control& other : panel.controls) {
            const Box& b = other.looks.box;
            if (&other != &label && shown(other) && b.top < at.top + at.height && at.top < b.top + b.height)
                company = true;
        }
        if (!company)
            faults.push_back(Where(panel, label) + ": stray: '" + label.text + "' repeats " + button->tag +
                             " alone on its line");
    }
}

// The texts a row shows within the columns from left to right (its own
// and its cells').
bool ShowsTextIn(const Control& row, int left, int right) {
    auto within = [&](const Control& part) {
        return part.looks.present && !part.text.empty() && part.looks.box.left < right &&
               left < part.looks.box.left + part.looks.box.width;
    };
    if (within(row))
        return true;
    for (const Control& cell : row.cells)
        if (within(cell))
            return true;
    return false;
}

// A heading over a list: a label with a text, not one of the list's rows,
// just above the list (its bottom at most this far above the list's top)
// and within its width.
constexpr int kHeadingReach = 40;

// A list's column with a value in its heading or in some rows and none in
// others: a row without the text or a cell's text the other rows show, a
// heading with a row that shows nothing under it.
void CheckColumns(const Panel& panel, const std::set<std::string>& tiles, std::vector<std::string>& faults) {
    for (const Control& list : panel.controls) {
        if (!list.visible || list.rows.size() < 1)
            continue;
        size_t named = 0, cells = 0;
        for (const Control& row : list.rows) {
            named += row.text.empty() ? 0 : 1;
            cells = std::max(cells, row.cells.size());
        }
        if (named > 0 && named < list.rows.size())
            for (const Control& row : list.rows)
                if (row.text.empty()) {
                    faults.push_back(Where(panel, row) + ": empty column: no text where " + std::to_string(named) +
                                     " of " + std::to_string(list.rows.size()) + " rows of " + list.tag +
                                     " have one");
                    break;
                }
        for (size_t k = 0; k < cells; ++k) {
            size_t valued = 0;
            const Control* empty = nullptr;
            for (const Control& row : list.rows) {
                const bool value = k < row.cells.size() && !row.cells[k].text.empty();
                valued += value ? 1 : 0;
                if (!value && empty == nullptr)
                    empty = &row;
            }
            if (valued > 0 && empty != nullptr)
                faults.push_back(Where(panel, *empty) + ": empty column: no value in cell " + std::to_string(k + 1) +
                                 " where " + std::to_string(valued) + " of " + std::to_string(list.rows.size()) +
                                 " rows of " + list.tag + " have one");
        }
        for (const Control& heading : panel.controls) {
            if (!heading.visible || &heading == &list || heading.text.empty() || !heading.looks.present ||
                heading.isList || IsActing(heading))
                continue;
            const Box& h = heading.looks.box;
            // A caption over the whole list, not a column's heading.
            if (h.width * 2 > list.box.width)
                continue;
            const int gap = list.box.top - (heading.box.top + heading.box.height);
            if (gap < 0 || gap > kHeadingReach || h.left < list.box.left ||
                h.left + h.width > list.box.left + list.box.width)
                continue;
            for (const Control& row : list.rows)
                if (RowShows(row, tiles) && !ShowsTextIn(row, h.left, h.left + h.width)) {
                    faults.push_back(Where(panel, row) + ": empty column: nothing under the heading '" +
                                     heading.text + "' (" + heading.tag + ")");
                    break;
                }
        }
    }
}

// A room this share of a row's width or more, beside its icons (each as
// wide as the row is tall), holds a name.
constexpr int kNameRoomShare = 2;

// A list's row that shows icons and no text where the row has room for a
// name beside them: a player sees a picture and cannot tell what it names.
void CheckUnnamed(const Panel& panel, std::vector<std::string>& faults) {
    for (const Control& list : panel.controls) {
        if (!list.visible)
            continue;
        for (const Control& row : list.rows) {
            bool named = !row.text.empty();
            for (const Control& cell : row.cells)
                named |= !cell.text.empty();
            int icons = 0;
            for (const ImageLooks& image : row.images)
                icons += !image.Blank() && image.role == "icon" ? 1 : 0;
            const int room = row.box.width - icons * row.box.height;
            if (!named && icons > 0 && room * kNameRoomShare >= row.box.width)
                faults.push_back(Where(panel, row) + ": unnamed: " + std::to_string(icons) +
                                 " icon(s) and no name, with " + std::to_string(room) + " px of room");
        }
    }
}

// Two states of one kind of control a player must tell apart: their
// colours at least this ratio apart (WCAG's 3:1 for the parts of a
// control).
constexpr double kStateRatio = 3.0;

std::string StateDetail(double ratio, const int a[3], const int b[3]) {
    char detail[96];
    std::snprintf(detail, sizeof detail, " %.2f:1 (%d,%d,%d and %d,%d,%d)", ratio, a[0], a[1], a[2], b[0],
                  b[1], b[2]);
    return detail;
}

// The colour a toggle's mark shows: the commonest colour of its middle
// (the box less a quarter on each side, clear of its frame).
bool MarkColour(const Screen& screen, const Control& toggle, int rgb[3]) {
    const Box& m = toggle.mark;
    if (m.width < 4 || m.height < 4)
        return false;
    return BackgroundOf(screen, Box{m.left + m.width / 4, m.top + m.height / 4, m.width / 2, m.height / 2},
                        rgb);
}

// The states of the panel's controls as the screen shows them: a toggle
// on against one off (their marks' colours), an available button against
// one shown unavailable (their texts' colours). The pointer's highlight is
// a third state, left out.
void CheckStates(const Panel& panel, const GuiState& state, const Screen& screen,
                 std::vector<std::string>& faults) {
    const Control* on = nullptr;
    const Control* off = nullptr;
    const Control* available = nullptr;
    const Control* unavailable = nullptr;
    for (const Control& control : panel.controls) {
        if (!control.visible || control.active)
            continue;
        if (control.toggle == 1 && on == nullptr)
            on = &control;
        if (control.toggle == 0 && off == nullptr)
            off = &control;
        if (IsButton(control) && control.looks.present && !control.text.empty()) {
            const bool usable = control.enabled && !control.looks.unavailable;
            if (usable && available == nullptr)
                available = &control;
            if (!usable && unavailable == nullptr)
                unavailable = &control;
        }
    }
    int a[3], b[3];
    if (on != nullptr && off != nullptr && MarkColour(screen, *on, a) && MarkColour(screen, *off, b)) {
        const double ratio = ContrastRatio(a, b);
        if (ratio < kStateRatio)
            faults.push_back(Where(panel, *on) + ": states: on against " + off->tag + " off" +
                             StateDetail(ratio, a, b));
    }
    if (available != nullptr && unavailable != nullptr) {
        // Every available button against the unavailable one: the one
        // nearest to it in colour decides.
        const Control* nearest = nullptr;
        double worst = 0.0;
        Shown(unavailable->looks.rgb, state.gamma, b);
        for (const Control& control : panel.controls) {
            if (!control.visible || control.active || !IsButton(control) || !control.looks.present ||
                control.text.empty() || !control.enabled || control.looks.unavailable)
                continue;
            Shown(control.looks.rgb, state.gamma, a);
            const double ratio = ContrastRatio(a, b);
            if (nearest == nullptr || ratio < worst) {
                nearest = &control;
                worst = ratio;
            }
        }
        if (nearest != nullptr && worst < kStateRatio) {
            Shown(nearest->looks.rgb, state.gamma, a);
            faults.push_back(Where(panel, *nearest) + ": states: '" + nearest->text + "' available against " +
                             unavailable->tag + " '" + unavailable->text + "' unavailable" +
                             StateDetail(worst, a, b));
        }
    }
}

// What a panel shows of a control: its text's box and its picture's.
struct Part {
    const Panel* panel;
    const Control* control;
    Box box;
    bool text;
};

// The texts and the pictures the panel shows (its controls' and rows').
std::vector<Part> ShownParts(const Panel& panel) {
    std::vector<Part> parts;
    auto add = [&](const Control& control) {
        if (control.looks.present && !control.text.empty())
            parts.push_back({&panel, &control, control.looks.box, true});
        if (ShowsIcon(control.images) || DrawsFill(control))
            parts.push_back({&panel, &control, control.box, false});
    };
    for (const Control& control : panel.controls) {
        if (!control.visible)
            continue;
        add(control);
        for (const Control& row : control.rows) {
            add(row);
            for (const Control& cell : row.cells)
                add(cell);
        }
    }
    return parts;
}

// Whether the panel puts an opaque backdrop under the box before it draws
// the part of the control at the index: its own opaque colour or a fill
// image of the panel's, or a fill of one of its controls up to that one
// (the control's own included) that holds the box.
bool Backed(const Panel& panel, const Control& part, const Box& box) {
    if ((panel.opaque || ShowsFill(panel.images)) && Holds(panel.box, box))
        return true;
    for (const Control& control : panel.controls) {
        if (!control.visible)
            continue;
        bool own = &control == &part;
        if (DrawsFill(control) && Holds(control.box, box))
            return true;
        for (const Control& row : control.rows) {
            own |= &row == &part;
            if (DrawsFill(row) && Holds(row.box, box))
                return true;
            for (const Control& cell : row.cells)
                own |= &cell == &part;
        }
        if (own)
            return false;
    }
    return false;
}

// A panel drawn over another panel's texts or controls without an opaque
// backdrop under what it draws there: the two show through each other.
// Texts over texts are the overlap rule's.
void CheckBackdrops(const GuiState& state, std::vector<std::string>& faults) {
    const std::vector<size_t> order = state.DrawOrder();
    for (size_t upper = 1; upper < order.size(); ++upper) {
        const Panel& over = state.panels[order[upper]];
        if (!over.Drawn())
            continue;
        const std::vector<Part> mine = ShownParts(over);
        std::set<const Control*> reported;
        for (size_t lower = 0; lower < upper; ++lower) {
            const Panel& under = state.panels[order[lower]];
            if (!under.Drawn() || !Meet(under.box, over.box))
                continue;
            for (const Part& below : ShownParts(under)) {
                if (Covered(state, order, lower, below.box))
                    continue;
                for (const Part& above : mine) {
                    if ((above.text && below.text) || !Meet(above.box, below.box) || reported.count(above.control) ||
                        Backed(over, *above.control, above.box))
                        continue;
                    reported.insert(above.control);
                    faults.push_back(Where(over, *above.control) + ": no backdrop: drawn over " +
                                     Where(under, *below.control) +
                                     (below.text ? " '" + below.control->text + "'" : std::string()));
                }
            }
        }
    }
}

// Texts that meet, on one panel or on two where the later one drawn does
// not cover the earlier's text with something opaque (a pop-up's frame or
// translucent shade does not).
void CheckOverlaps(const GuiState& state, std::vector<std::string>& faults) {
    struct Text {
        const Panel* panel;
        const Control* control;
    };
    const std::vector<size_t> order = state.DrawOrder();
    std::vector<Text> texts;
    for (size_t place = 0; place < order.size(); ++place) {
        const Panel& panel = state.panels[order[place]];
        if (!panel.Drawn())
            continue;
        // The controls', the rows' and the rows' cells' texts.
        for (const Part& part : ShownParts(panel))
            if (part.text && !Covered(state, order, place, part.box))
                texts.push_back({&panel, part.control});
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const Control& a = *texts[i].control;
            const Control& b = *texts[j].control;
            if (Meet(a.looks.box, b.looks.box))
                faults.push_back(Where(*texts[i].panel, a) + ": overlap: '" + a.text + "' meets " +
                                 Where(*texts[j].panel, b) + " '" + b.text + "'");
        }
    }
}

}  // namespace

double ContrastRatio(const int a[3], const int b[3]) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// The box's pixels in colour bins of 5 bits a channel, each with its count
// and channel sums; false when the box is off the screen.
struct Bin {
    long count = 0, sum[3] = {0, 0, 0};
};
bool ColourBins(const Screen& screen, const Box& box, std::map<int, Bin>& bins, long& total) {
    const int left = std::max(0, box.left), top = std::max(0, box.top);
    const int right = std::min(screen.width, box.left + box.width);
    const int bottom = std::min(screen.height, box.top + box.height);
    if (left >= right || top >= bottom || screen.rgb.size() < static_cast<size_t>(screen.width) * screen.height * 3)
        return false;
    total = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = &screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3];
            Bin& bin = bins[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
            ++bin.count;
            ++total;
            for (int c = 0; c < 3; ++c)
                bin.sum[c] += p[c];
        }
    return true;
}

const Bin& Commonest(const std::map<int, Bin>& bins) {
    const Bin* best = nullptr;
    for (const auto& [key, bin] : bins)
        if (best == nullptr || bin.count > best->count)
            best = &bin;
    return *best;
}

void Mean(const Bin& bin, int out[3]) {
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<int>(bin.sum[c] / bin.count);
}

}  // namespace

bool BackgroundOf(const Screen& screen, const Box& box, int rgb[3]) {
    std::map<int, Bin> bins;
    long total = 0;
    if (!ColourBins(screen, box, bins, total))
        return false;
    Mean(Commonest(bins), rgb);
    return true;
}

namespace {

// The colour lies between the two (within a few levels of the line from
// one to the other), as a smoothed edge of a text over a ground gives.
bool BlendOf(const int colour[3], const int ground[3], const int text[3]) {
    double along = 0.0, length = 0.0;
    for (int c = 0; c < 3; ++c) {
        along += static_cast<double>(colour[c] - ground[c]) * (text[c] - ground[c]);
        length += static_cast<double>(text[c] - ground[c]) * (text[c] - ground[c]);
    }
    if (length <= 0.0)
        return false;
    const double t = along / length;
    if (t <= 0.0 || t >= 1.0)
        return false;
    for (int c = 0; c < 3; ++c)
        if (std::abs(ground[c] + t * (text[c] - ground[c]) - colour[c]) > kBlendTolerance)
            return false;
    return true;
}

}  // namespace

bool WorstBackgroundOf(const Screen& screen, const Box& box, const int text[3], int rgb[3]) {
    std::map<int, Bin> bins;
    long total = 0;
    if (!ColourBins(screen, box, bins, total))
        return false;
    const Bin* commonest = &Commonest(bins);
    Mean(*commonest, rgb);
    const int ground[3] = {rgb[0], rgb[1], rgb[2]};
    const auto isText = [&](const int colour[3]) {
        return std::abs(colour[0] - text[0]) <= kTextTolerance && std::abs(colour[1] - text[1]) <= kTextTolerance &&
               std::abs(colour[2] - text[2]) <= kTextTolerance;
    };
    long textPixels = 0;
    for (const auto& [key, bin] : bins) {
        int colour[3];
        Mean(bin, colour);
        if (isText(colour))
            textPixels += bin.count;
    }
    double worst = ContrastRatio(text, rgb);
    for (const auto& [key, bin] : bins) {
        if (&bin == commonest || bin.count * 100 < total * kLargeShare)
            continue;
        int colour[3];
        Mean(bin, colour);
        // The text's own pixels, and its smoothed edges: a blend of the
        // text over the commonest colour, no more of them than twice the
        // text's pixels (a band of such a colour is a background).
        if (isText(colour) || (bin.count <= 2 * textPixels && BlendOf(colour, ground, text)))
            continue;
        const double ratio = ContrastRatio(text, colour);
        if (ratio < worst) {
            worst = ratio;
            std::copy(colour, colour + 3, rgb);
        }
    }
    return true;
}

std::vector<std::string> CheckLayout(const GuiState& state, const Screen& screen) {
    std::vector<std::string> faults;
    const std::set<std::string> tiles = Tiles(state);
    for (const Panel& panel : state.panels)
        if (panel.Drawn()) {
            CheckPanel(panel, state, screen, faults);
            CheckBuried(panel, faults);
            CheckBlank(panel, tiles, faults);
            CheckColumns(panel, tiles, faults);
            CheckStray(panel, faults);
            CheckEmptyBackdrops(panel, tiles, faults);
            CheckUnnamed(panel, faults);
            if (OnTheScreen(panel, state))
                CheckStates(panel, state, screen, faults);
        }
    CheckOverlaps(state, faults);
    CheckHidden(state, faults);
    CheckBackdrops(state, faults);
    return faults;
}

}  // namespace outside
