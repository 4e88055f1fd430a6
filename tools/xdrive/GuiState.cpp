/*
 * Reads the text a running game writes about its windows into panels, controls and scene objects,
 * and answers questions about them. Parse takes the text line by line: the first line must match,
 * and each later line is told apart by its opening word or indent. A looks line goes to the
 * control, row or cell read just before it, so the order of lines carries the structure. Boxes
 * inside a panel are stored shifted by the panel's corner, and the lookups pass over panels that
 * are hidden or about to go.
 */
#include "GuiState.h"

#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace outside {

namespace {

constexpr unsigned kPanelVisible = 0x004;
constexpr unsigned kPanelRemovePending = 0x100;
constexpr unsigned kPanelDeletePending = 0x200;
constexpr unsigned kPanelDrawn = 0x040;
constexpr int kOpaqueAlpha = 230;

// The word after the line's start and the rest, split at the first space
// (an empty word for a doubled space).
std::string Word(const std::string& line, size_t& at) {
    // Clamping the position lets callers go on asking for words past the end and still compare it
    // with the line's size.
    if (at >= line.size()) {
        at = line.size();
        return std::string();
    }
    const size_t end = line.find(' ', at);
    std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end + 1;
    return word;
}

// Taking the first and the last quote keeps an apostrophe inside the text: 'Don't go' gives Don't
// go. With one quote or none the result is empty.
std::string Quoted(const std::string& line) {
    const size_t open = line.find('\'');
    const size_t close = line.rfind('\'');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : std::string();
}

// The whole word as a decimal number within [low, high].
bool Number(const std::string& word, long low, long high, int& out) {
    if (word.empty() || word.size() > 12)
        return false;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // The conversion must stop exactly at the word's end, so "12a" is refused. The caller's
    // variable is written only on success.
    if (end != word.c_str() + word.size() || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool Flag(const std::string& word, bool& out) {
    int value = 0;
    if (!Number(word, 0, 1, value))
        return false;
    out = value != 0;
    return true;
}

// Both limits are allowed. Because each part is checked before a panel's corner is added, a sum
// stays within 2,000,000 either way, far from an int's overflow.
bool InRange(int value) {
    return value >= -GuiState::kMaxBoxCoordinate && value <= GuiState::kMaxBoxCoordinate;
}

bool InRange(const Box& box) {
    return InRange(box.left) && InRange(box.top) && InRange(box.width) && InRange(box.height);
}

// "object <kind> <x> <y> <on> <target> <tag>".
bool ParseObject(const std::string& line, SceneObject& object) {
    // The caller has already matched "object ", which is 7 characters long.
    size_t at = 7;
    object.kind = Word(line, at);
    const int limit = GuiState::kMaxObjectCoordinate;
    // Each call to Word moves the position on, and the tests run left to right, so their order
    // must stay the order of the words on the line.
    if (object.kind.empty() || object.kind.size() > 16 || !Number(Word(line, at), -limit, limit, object.x) ||
        !Number(Word(line, at), -limit, limit, object.y) || !Flag(Word(line, at), object.on) ||
        !Flag(Word(line, at), object.target))
        return false;
    object.tag = Word(line, at);
    return !object.tag.empty() && object.tag.size() <= GuiState::kMaxTag && at == line.size();
}

bool ParseLooks(const std::string& line, Control& control) {
    TextLooks& t = control.looks;
    // The three formats are tried in turn, and a line of another kind fails at its first literal
    // word, before any number is stored.
    if (std::sscanf(line.c_str(), "    text %d %d %d %d room %d %d widest %d lines %d rgb %d %d %d", &t.box.left,
                    &t.box.top, &t.box.width, &t.box.height, &t.roomWidth, &t.roomHeight, &t.widest, &t.lines,
                    &t.rgb[0], &t.rgb[1], &t.rgb[2]) == 11) {
        t.present = true;
        const size_t at = line.find(" line ");
        if (at != std::string::npos)
            t.lineHeight = std::atoi(line.c_str() + at + 6);
        t.unavailable = line.size() >= 12 && line.compare(line.size() - 12, 12, " unavailable") == 0;
        return InRange(t.box) && InRange(t.roomWidth) && InRange(t.roomHeight) && InRange(t.widest) &&
               InRange(t.lineHeight);
    }
    char state[4] = {};
    Box mark;
    if (std::sscanf(line.c_str(), "    toggle %3s %d %d %d %d", state, &mark.left, &mark.top, &mark.width,
                    &mark.height) == 5) {
        // Any word but "on" gives 0 here, and the return below then accepts only "off".
        control.toggle = std::string(state) == "on" ? 1 : 0;
        control.mark = mark;
        return InRange(mark) && (control.toggle == 1 || std::string(state) == "off");
    }
    char name[64] = {}, role[16] = {};
    ImageLooks image;
    const int read = std::sscanf(line.c_str(), "    image %63s %d %d %15s %d", name, &image.width, &image.height,
                                 role, &image.band);
    // Name, width and height are enough; without the last two words the role stays empty and the
    // band 0.
    if (read >= 3 && InRange(image.width) && InRange(image.height) && InRange(image.band)) {
        image.name = name;
        image.role = role;
        image.missing = line.size() >= 8 && line.compare(line.size() - 8, 8, " missing") == 0;
        // Images add up in the order of their lines, while a second text or toggle line replaces
        // the first.
        control.images.push_back(image);
        return true;
    }
    return false;
}

}  // namespace

// A pending removal or deletion outweighs the visible bit: flags 0x044 count as visible and drawn,
// 0x004 as visible only, 0x144 as neither.
bool Panel::Visible() const {
    return (flags & kPanelVisible) != 0 && (flags & (kPanelRemovePending | kPanelDeletePending)) == 0;
}

bool Panel::Drawn() const {
    return Visible() && (flags & kPanelDrawn) != 0;
}

std::vector<size_t> GuiState::DrawOrder() const {
    std::vector<size_t> order;
    // Two passes keep the listed order within each group: panels that are plain, modal, plain give
    // 0, 2, 1.
    for (int modal = 0; modal < 2; ++modal)
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i].modal == (modal == 1))
                order.push_back(i);
    return order;
}

namespace {

// The frame loop's count of finished frames on the first line ("frames N").
unsigned long long FinishedFrames(const std::string& head) {
    const size_t at = head.find(" frames ");
    unsigned long long count = 0;
    if (at == std::string::npos || std::sscanf(head.c_str() + at + 8, "%llu", &count) != 1)
        return 0;
    return count;
}

}  // namespace

// False can come after part of the file is stored, so the members form a whole state only when the
// result is true.
bool GuiState::Parse(const std::string& text) {
    panels.clear();
    objects.clear();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "gui %d %d gamma %f mouse %d %d", &width, &height, &gamma, &mouseX,
                                              &mouseY) != 5 ||
        !InRange(width) || !InRange(height) || !InRange(mouseX) || !InRange(mouseY))
        return false;
    world.clear();
    worldClock = 0;
    frames = FinishedFrames(line);
    Control* last = nullptr;
    while (std::getline(in, line)) {
        // Accepted once, before the first panel. A repeated or later world line matches no other
        // kind and makes the parse fail.
        if (line.compare(0, 6, "world ") == 0 && panels.empty() && world.empty()) {
            char state[16] = {0};
            if (std::sscanf(line.c_str(), "world %15s %llu", state, &worldClock) != 2)
                return false;
            world = state;
            continue;
        }
        // Object lines may stand anywhere after the first line, and they leave the current control
        // as it is.
        if (line.compare(0, 7, "object ") == 0) {
            SceneObject object;
            if (objects.size() >= kMaxObjects || !ParseObject(line, object))
                return false;
            objects.push_back(object);
            continue;
        }
        if (line.compare(0, 6, "panel ") == 0) {
            size_t at = 6;
            Panel panel;
            panel.layout = Word(line, at);
            if (std::sscanf(line.c_str() + at, "%d %d %d %d flags %x", &panel.box.left, &panel.box.top,
                            &panel.box.width, &panel.box.height, &panel.flags) != 5 ||
                !InRange(panel.box))
                return false;
            panel.modal = line.size() >= 6 && line.compare(line.size() - 6, 6, " modal") == 0;
            panels.push_back(panel);
            // Until the panel's first control is read, back and image lines describe the panel
            // itself.
            last = nullptr;
            continue;
        }
        if (panels.empty())
            return false;
        Panel& panel = panels.back();
        if (line.compare(0, 8, "    row ") == 0) {
            Control row;
            row.isRow = true;
            if (std::sscanf(line.c_str(), "    row %d %d %d %d %d", &row.id, &row.box.left, &row.box.top,
                            &row.box.width, &row.box.height) != 5 ||
                panel.controls.empty() || !InRange(row.box))
                return false;
            // The file gives places relative to the panel: a row at 20 in a panel at 100 is stored
            // at 120.
            row.box.left += panel.box.left;
            row.box.top += panel.box.top;
            row.visible = true;
            row.text = Quoted(line);
            panel.controls.back().rows.push_back(row);
            // Taken anew after each push_back, because a growing vector may move its elements and
            // leave an older pointer dangling.
            last = &panel.controls.back().rows.back();
            continue;
        }
        if (line.compare(0, 9, "    cell ") == 0) {
            Control cell;
            cell.isRow = true;
            if (std::sscanf(line.c_str(), "    cell %d %d %d %d", &cell.box.left, &cell.box.top, &cell.box.width,
                            &cell.box.height) != 4 ||
                panel.controls.empty() || panel.controls.back().rows.empty() || !InRange(cell.box))
                return false;
            cell.box.left += panel.box.left;
            cell.box.top += panel.box.top;
            cell.visible = true;
            cell.text = Quoted(line);
            Control& row = panel.controls.back().rows.back();
            // A cell's line has no id of its own, so the cell carries its row's.
            cell.id = row.id;
            row.cells.push_back(cell);
            last = &row.cells.back();
            continue;
        }
        if (last == nullptr && line.compare(0, 9, "    back ") == 0) {
            // Any back line but "none" counts as filled, while opaque also needs four numbers:
            // "back 0 0 0 128" is filled but not opaque.
            panel.filled = line != "    back none";
            int rgba[4] = {0, 0, 0, 0};
            panel.opaque = std::sscanf(line.c_str(), "    back %d %d %d %d", &rgba[0], &rgba[1], &rgba[2],
                                       &rgba[3]) == 4 &&
                           rgba[3] >= kOpaqueAlpha;
            continue;
        }
        if (last == nullptr && line.compare(0, 10, "    image ") == 0) {
            // A temporary control lets the panel's images share ParseLooks. A line it cannot read
            // is passed over here, while the same line after a control ends the parse.
            Control holder;
            if (ParseLooks(line, holder))
                panel.images.push_back(holder.images.back());
            continue;
        }
        // This must come before the control case, since a control's line also begins with two
        // spaces.
        if (line.compare(0, 4, "    ") == 0) {
            if (last == nullptr || !ParseLooks(line, *last))
                return false;
            // Text and mark boxes are places and need the panel's corner added; an image line
            // gives only sizes and a band.
            if (line.compare(0, 9, "    text ") == 0) {
                last->looks.box.left += panel.box.left;
                last->looks.box.top += panel.box.top;
            }
            if (line.compare(0, 11, "    toggle ") == 0) {
                last->mark.left += panel.box.left;
                last->mark.top += panel.box.top;
            }
            continue;
        }
        // "  <id> <tag> ...", the tag possibly empty.
        Control control;
        int visible = 0, enabled = 0, active = 0;
        // Skips the two spaces of the indent. In "  7  10 20 30 40 v1 e1 a0" the doubled space
        // yields an empty tag, and the box still starts at 10.
        size_t at = 2;
        const std::string id = Word(line, at);
        control.tag = Word(line, at);
        if (line.compare(0, 2, "  ") != 0 || id.empty() ||
            std::sscanf(line.c_str() + at, "%d %d %d %d v%d e%d a%d", &control.box.left, &control.box.top,
                        &control.box.width, &control.box.height, &visible, &enabled, &active) != 7 ||
            !InRange(control.box))
            return false;
        control.id = std::atoi(id.c_str());
        control.box.left += panel.box.left;
        control.box.top += panel.box.top;
        control.visible = visible != 0;
        control.enabled = enabled != 0;
        control.active = active != 0;
        control.text = Quoted(line);
        // The closing quote is part of the match, so the word "list" within the text is not
        // enough.
        control.isList = line.find("' list ") != std::string::npos;
        panel.controls.push_back(control);
        last = &panel.controls.back();
    }
    return true;
}

bool GuiState::Overlay(const std::string& layout) {
    return layout == "top_p" || layout == "fade_p" || layout == "barkbubble_p";
}

std::string GuiState::TopLayout() const {
    std::string modal, top;
    // Later panels overwrite earlier ones, so the last match wins. A modal panel counts even when
    // its layout is an overlay, and with no match the result is empty.
    for (const Panel& panel : panels) {
        if (!panel.Visible())
            continue;
        if (panel.modal)
            modal = panel.layout;
        if (!Overlay(panel.layout))
            top = panel.layout;
    }
    return !modal.empty() ? modal : top;
}

// With duplicate tags the first object wins. The pointer leads into the state's own vector and
// does not outlive the next Parse.
const SceneObject* GuiState::FindObject(const std::string& tag) const {
    for (const SceneObject& object : objects)
        if (object.tag == tag)
            return &object;
    return nullptr;
}

const Panel* GuiState::Find(const std::string& layout) const {
    for (const Panel& panel : panels)
        if (panel.Visible() && panel.layout == layout)
            return &panel;
    return nullptr;
}

bool GuiState::Shown(const std::string& layout) const {
    return Find(layout) != nullptr;
}

const Control* GuiState::FindControl(const std::string& layout, const std::string& tag) const {
    const Panel* panel = Find(layout);
    if (panel == nullptr)
        return nullptr;
    // Searches only the first visible panel of that layout and only its direct controls, not their
    // rows or cells.
    for (const Control& control : panel->controls)
        if (control.visible && control.tag == tag)
            return &control;
    return nullptr;
}

}  // namespace outside
