#pragma once
// The GUI state file the game writes for a watcher outside (PVX_GUI_DUMP),
// read back: its panels, their controls and the rows their lists show,
// each with the looks the file gives (the text's box and colour, the
// images drawn and their textures' sizes). Positions are the window's
// pixels.
#include <string>
#include <vector>

namespace outside {

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool Holds(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

struct TextLooks {
    bool present = false;
    Box box;
    int roomWidth = 0, roomHeight = 0, widest = 0, lines = 0;
    int rgb[3] = {0, 0, 0};
    // One line's height (0 when the file does not say).
    int lineHeight = 0;
    // The control shows its unavailable look.
    bool unavailable = false;
};

struct ImageLooks {
    std::string name;
    int width = 0, height = 0;
    // The border's part it draws: "corner" and "edge" along the sides,
    // "fill" (or none named) over the whole box; or "icon", a picture the
    // control or panel draws besides its border, within its box.
    std::string role;
    // A corner's or an edge's: how far in from the box's sides it reaches.
    int band = 0;
    // The game looked for its texture and found none: a blank box.
    bool missing = false;
    bool Fills() const { return role.empty() || role == "fill"; }
    // Drawn without a texture.
    bool Blank() const { return width == 0 || height == 0 || missing; }
};

struct Control {
    int id = 0;
    std::string tag;
    Box box;
    bool visible = false, enabled = false, active = false;
    std::string text;
    bool isRow = false;
    bool isList = false;
    TextLooks looks;
    std::vector<ImageLooks> images;
    std::vector<Control> rows;
    // A row's cells: the controls it holds besides its text (a key-map
    // row's key box), in the row's order.
    std::vector<Control> cells;
    // A toggle's state (1 on, 0 off; -1 not a toggle) and the box of the
    // border its state draws (its mark).
    int toggle = -1;
    Box mark;
};

struct Panel {
    std::string layout;
    Box box;
    unsigned flags = 0;
    bool modal = false;
    // The panel fills its box (a colour or translucent black) under its
    // controls; the images of its border.
    bool filled = false;
    // The fill is a colour nearly opaque (alpha 230 of 255 or more): what
    // lies under the panel does not show through.
    bool opaque = false;
    std::vector<ImageLooks> images;
    std::vector<Control> controls;
    // Shown and staying: a panel the game has marked to go (removed at its
    // next update, as the pause notice once the game goes on) is not.
    bool Visible() const;
    // Visible and drawn.
    bool Drawn() const;
};

// An object of the player's area: its kind ("creature", "door", ...), the
// window's point of its centre (-1 -1 behind the camera), whether that
// point is in the window, whether it is the player's target, its tag.
struct SceneObject {
    std::string kind;
    int x = -1, y = -1;
    bool on = false, target = false;
    std::string tag;
};

struct GuiState {
    // The limits of the file: object lines, a tag's length, an object's
    // coordinates, and any box's coordinates and sizes.
    static constexpr size_t kMaxObjects = 256;
    static constexpr size_t kMaxTag = 64;
    static constexpr int kMaxObjectCoordinate = 99999;
    static constexpr int kMaxBoxCoordinate = 1000000;

    int width = 0, height = 0;
    float gamma = 1.0f;
    // Where the GUI last saw the pointer.
    int mouseX = -1, mouseY = -1;
    // Whether the game world moves: "none" (no area in play), "loading",
    // "paused" or "running" ("" from a file without the line), and its
    // clock in quarter seconds.
    std::string world;
    unsigned long long worldClock = 0;
    // The frames the game has finished, shown or skipped as still (0 from a
    // file that does not say).
    unsigned long long frames = 0;
    std::vector<Panel> panels;
    std::vector<SceneObject> objects;

    // Reads the file's text; false when it is not a state file.
    bool Parse(const std::string& text);
    // A layout that is no screen on top of its own: the bars that stay
    // over every screen in play (the top menu and the fade) and a bark,
    // which shows over play a while.
    static bool Overlay(const std::string& layout);
    // The layout of the panel on top: the last visible modal one, else
    // the last visible panel listed that is no overlay.
    std::string TopLayout() const;
    const Panel* Find(const std::string& layout) const;
    // The panels' indices in the order the manager draws them: those off
    // the modal stack as listed, then the modal ones.
    std::vector<size_t> DrawOrder() const;
    bool Shown(const std::string& layout) const;
    // The visible control of the tag on the visible panel, or null.
    const Control* FindControl(const std::string& layout, const std::string& tag) const;
    // The object of the tag, or null.
    const SceneObject* FindObject(const std::string& tag) const;
};

}  // namespace outside
