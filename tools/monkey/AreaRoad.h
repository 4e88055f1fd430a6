#pragma once
// The soak's way from the title menu into the demo area, so that the
// monkey's input plays the game and not only its menus: the first time a
// new character by the quick path (a class, the portrait, a random name),
// then a save named "soak" made through the game's menu; every later time
// that save loaded from the title's load screen. It reads the GUI state and
// says one move at a time (the pointer to a control, its click, a key);
// the help and summary boxes on the way are put away by their OK. A road
// that makes no headway for a time gives up, and the monkey plays on from
// wherever it is.
#include <string>

#include "GuiState.h"

struct RoadMove {
    enum Kind {
        kWait,
        // The pointer to x, y; then, once the GUI saw it there, the click.
        kPoint,
        kClick,
        kKey,
        // The road got the player into the area (and saved once).
        kArrived,
        kGaveUp
    };
    Kind kind = kWait;
    int x = 0, y = 0;
    // The X key symbol name of a key move.
    std::string key;
};

class AreaRoad {
public:
    // The layouts of the title menu and of the HUD in play.
    static const char* const kTitle;
    static const char* const kInPlay;

    // Sets out from the title menu; by the load screen once a save was made.
    void Begin(double now);
    bool Active() const { return m_pSteps != nullptr; }
    // Leaves the road (the game ended); the save stays known.
    void Stop() { m_pSteps = nullptr; }
    // Whether the road's save is there to load.
    bool Saved() const { return m_bSaved; }
    // The next move for the state the game last wrote, at the time now
    // (seconds, any steady origin).
    RoadMove Next(const outside::GuiState& state, double now);
    // In play in the area: the HUD shown, no load screen over it.
    static bool InPlay(const outside::GuiState& state);

    struct Step {
        const char* layout;
        // The control clicked; with a list's tag, its first row holding the
        // words.
        const char* tag;
        const char* rowWords;
        // Keys typed instead of a click (letters).
        const char* typed;
    };

private:
    RoadMove Point(const outside::GuiState& state, const outside::Box& box);
    RoadMove Advance(double now);
    RoadMove Finish(RoadMove::Kind kind);

    const Step* m_pSteps = nullptr;
    int m_nSteps = 0, m_nAt = 0, m_nTyped = 0, m_nBest = 0;
    bool m_bSaved = false, m_bSaving = false;
    // The pointer was sent to the control's centre and the click is due
    // once the GUI sees it there.
    bool m_bPointed = false;
    int m_nPointTries = 0, m_nPointX = -1, m_nPointY = -1;
    double m_tProgress = 0.0, m_tLastMove = 0.0, m_tStepDone = 0.0, m_tMissing = -1.0;
};
