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
// The player's tour goes further, as a player plays the demo: a new
// character into the area, the fight with the raider to its end (the
// raider targeted by the next-target key, attacked by the key that acts on
// the target, a pause let go on), the race and back (its gate targeted and
// used, the vehicle steered by the pointer), a save of a name of the tour's
// own, the quit to the title and the load of that save. From play, the
// quit to the title alone (the next tour's new character is then a second
// game in the same process).
#include <string>
#include <vector>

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
    // What the road did, for the soak's report ("" for nothing to tell):
    // a leg of the tour done or given up.
    std::string note;
};

class AreaRoad {
public:
    // The layouts of the title menu and of the HUD in play.
    static const char* const kTitle;
    static const char* const kInPlay;

    // The X key symbol names of the key map's actions the tour uses.
    struct Keys {
        std::string pause = "space", useTarget = "Return", nextTarget = "Tab";
        // The settings swap the mouse's buttons: a click is the right one's.
        bool reverseButtons = false;
    };
    const Keys& GetKeys() const { return m_cKeys; }
    void SetKeys(const Keys& keys) { m_cKeys = keys; }

    // Sets out from the title menu; by the load screen once a save was made.
    void Begin(double now);
    // The player's tour from the title menu, and the quit to the title from
    // play.
    void BeginTour(double now);
    void BeginQuit(double now);
    // The tour's save: its name.
    const std::string& SaveName() const { return m_sSaveName; }
    const std::string& LoadName() const { return m_sLoadName; }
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

    enum Leg { kNewGameLeg, kSaveLeg, kLoadLeg, kQuitLeg, kFightLeg, kRaceLeg };

private:
    RoadMove Point(const outside::GuiState& state, const outside::Box& box);
    RoadMove Advance(double now);
    RoadMove Finish(RoadMove::Kind kind);
    void Start(const std::vector<Leg>& legs, double now);
    void StartLeg(double now);
    // The end of the leg's steps: the next leg once its end is reached.
    RoadMove EndOfSteps(const outside::GuiState& state, double now);
    RoadMove NextLeg(double now, const std::string& note);
    RoadMove Fight(const outside::GuiState& state, double now);
    RoadMove Race(const outside::GuiState& state, double now);
    // The object as the target, then the key that acts on it every few
    // seconds; a pause let go on.
    RoadMove TargetAndUse(const outside::GuiState& state, const char* tag, double now, double every);
    RoadMove KeyMove(const std::string& key);
    const char* Words(const char* words) const;

    Keys m_cKeys;
    std::vector<Leg> m_aLegs;
    size_t m_nLeg = 0;
    std::string m_sSaveName = "soak", m_sLoadName = "soak";
    int m_nTours = 0, m_nTargetKeys = 0, m_nPhase = 0;
    double m_tLeg = 0.0, m_tKey = 0.0, m_tUse = 0.0, m_tSteer = 0.0;

    const Step* m_pSteps = nullptr;
    int m_nSteps = 0, m_nAt = 0, m_nTyped = 0, m_nBest = 0;
    bool m_bSaved = false;
    // The pointer was sent to the control's centre and the click is due
    // once the GUI sees it there.
    bool m_bPointed = false;
    int m_nPointTries = 0, m_nPointX = -1, m_nPointY = -1;
    double m_tProgress = 0.0, m_tLastMove = 0.0, m_tStepDone = 0.0, m_tMissing = -1.0;
};
