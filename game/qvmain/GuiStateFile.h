#pragma once
// The GUI's state for a program watching the game from outside: with
// PVX_GUI_DUMP naming a file, each drawn frame whose GUI differs from the
// last one written replaces that file (written beside it, then renamed, so
// a reader never sees half of it) with the manager's state dump and its
// looks, after a first line "gui <width> <height> gamma <exponent> mouse
// <x> <y>" (the pointer where the GUI last saw it).
// Without the variable nothing is written.
#include <string>

class CQVGuiManager;

class GuiStateFile {
public:
    // Reads PVX_GUI_DUMP and forgets what was written.
    static void Start();
    // Writes the manager's state when it changed since the last write.
    static void Frame(const CQVGuiManager* manager);

private:
    static std::string s_sPath;
    static std::string s_sLast;
};
