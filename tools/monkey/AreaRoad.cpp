#include "AreaRoad.h"

#include <cstring>
#include <iterator>

namespace {

using Step = AreaRoad::Step;

// A new character of the first combat class by the quick path, its name
// the name screen's random one.
const Step kNewGame[] = {
    {AreaRoad::kTitle, "BTN_NEWGAME", nullptr, nullptr},
    {"classsel_p", "BTN_SEL4", nullptr, nullptr},
    {"qorcpnl_p", "QUICK_CHAR_BTN", nullptr, nullptr},
    {"quickpnl_p", "BTN_STEPNAME1", nullptr, nullptr},
    {"portcust_p", "BTN_ACCEPT", nullptr, nullptr},
    {"quickpnl_p", "BTN_STEPNAME2", nullptr, nullptr},
    {"name_p", "BTN_RANDOM", nullptr, nullptr},
    {"name_p", "END_BTN", nullptr, nullptr},
    {"quickpnl_p", "BTN_STEPNAME3", nullptr, nullptr},
};

// The save the later roads load, through the game's menu.
const Step kSave[] = {
    {AreaRoad::kInPlay, "BTN_OPT", nullptr, nullptr},
    {"optionsingame_p", "BTN_SAVEGAME", nullptr, nullptr},
    {"saveload_p", "LB_GAMES", "", nullptr},
    {"saveload_p", "BTN_SAVELOAD", nullptr, nullptr},
    {"savename_p", nullptr, nullptr, "soak"},
    {"savename_p", "BTN_OK", nullptr, nullptr},
};

const Step kLoad[] = {
    {AreaRoad::kTitle, "BTN_LOADGAME", nullptr, nullptr},
    {"saveload_p", "LB_GAMES", "soak", nullptr},
    {"saveload_p", "BTN_SAVELOAD", nullptr, nullptr},
};

// The boxes a road puts away on its way by their OK: the help a screen
// shows the first time (and the load's question), the status summary.
const char* const kBoxes[] = {"confirm_p", "statussummary_p"};

// Between two moves, in seconds.
constexpr double kPace = 0.4;
// A click after which the screen it was made on is still there this long
// is made again.
constexpr double kAgain = 8.0;
// No step for this long: the road gives up (a sanitized load of the area
// on a loaded machine takes up to a few minutes).
constexpr double kGiveUp = 300.0;
// A step's screen shown without its control this long: the road gives up.
constexpr double kMissing = 10.0;

// Whether the step's screen is the one shown: on top, or the HUD under
// the pause's banner.
bool OnStepScreen(const outside::GuiState& state, const char* layout) {
    const std::string top = state.TopLayout();
    if (top == layout)
        return true;
    return std::strcmp(layout, AreaRoad::kInPlay) == 0 && top == "pause_p" && AreaRoad::InPlay(state);
}

const outside::Box* StepBox(const outside::GuiState& state, const Step& step) {
    const outside::Control* control = state.FindControl(step.layout, step.tag);
    if (control == nullptr || !control->enabled)
        return nullptr;
    if (step.rowWords == nullptr)
        return &control->box;
    for (const outside::Control& row : control->rows)
        if (row.text.find(step.rowWords) != std::string::npos && row.box.width > 0 && row.box.height > 0)
            return &row.box;
    return nullptr;
}

}  // namespace

const char* const AreaRoad::kTitle = "mainmenu8x6_p";
const char* const AreaRoad::kInPlay = "mipc28x6_p";

bool AreaRoad::InPlay(const outside::GuiState& state) {
    return state.Shown(kInPlay) && !state.Shown("loadscreen_p");
}

void AreaRoad::Begin(double now) {
    m_pSteps = m_bSaved ? kLoad : kNewGame;
    m_nSteps = m_bSaved ? static_cast<int>(std::size(kLoad)) : static_cast<int>(std::size(kNewGame));
    m_nAt = m_nBest = 0;
    m_nTyped = 0;
    m_bSaving = false;
    m_bPointed = false;
    m_tProgress = now;
    m_tLastMove = now - kPace;
    m_tMissing = -1.0;
}

RoadMove AreaRoad::Finish(RoadMove::Kind kind) {
    m_pSteps = nullptr;
    RoadMove move;
    move.kind = kind;
    return move;
}

RoadMove AreaRoad::Point(const outside::GuiState& state, const outside::Box& box) {
    RoadMove move;
    move.x = box.left + box.width / 2;
    move.y = box.top + box.height / 2;
    const bool same = m_bPointed && move.x == m_nPointX && move.y == m_nPointY;
    if (same && ((state.mouseX == move.x && state.mouseY == move.y) || m_nPointTries >= 5)) {
        m_bPointed = false;
        move.kind = RoadMove::kClick;
        return move;
    }
    m_nPointTries = same ? m_nPointTries + 1 : 1;
    m_bPointed = true;
    m_nPointX = move.x;
    m_nPointY = move.y;
    move.kind = RoadMove::kPoint;
    return move;
}

RoadMove AreaRoad::Advance(double now) {
    ++m_nAt;
    m_nTyped = 0;
    // A click made again after one unheeded is no headway.
    if (m_nAt > m_nBest) {
        m_nBest = m_nAt;
        m_tProgress = now;
    }
    m_tStepDone = now;
    return RoadMove{};
}

RoadMove AreaRoad::Next(const outside::GuiState& state, double now) {
    if (!Active())
        return RoadMove{};
    if (now - m_tProgress > kGiveUp)
        return Finish(RoadMove::kGaveUp);
    if (now - m_tLastMove < kPace)
        return RoadMove{};
    m_tLastMove = now;
    const std::string top = state.TopLayout();
    for (const char* box : kBoxes)
        if (top == box) {
            const outside::Control* ok = state.FindControl(box, "BTN_OK");
            return ok != nullptr ? Point(state, ok->box) : RoadMove{};
        }
    if (m_nAt == m_nSteps) {
        if (!InPlay(state) || (top != kInPlay && top != "pause_p")) {
            // The save's name taken, its menu is left by Escape.
            if (m_bSaving && top == "optionsingame_p") {
                RoadMove move;
                move.kind = RoadMove::kKey;
                move.key = "Escape";
                return move;
            }
            return RoadMove{};
        }
        if (m_bSaving || m_bSaved) {
            m_bSaved = true;
            return Finish(RoadMove::kArrived);
        }
        m_bSaving = true;
        m_pSteps = kSave;
        m_nSteps = static_cast<int>(std::size(kSave));
        m_nAt = m_nBest = 0;
        m_tProgress = now;
        return RoadMove{};
    }
    // A click the screen did not take (still the screen it was made on, the
    // next step's not shown): made again.
    if (m_nAt > 0 && !OnStepScreen(state, m_pSteps[m_nAt].layout) &&
        OnStepScreen(state, m_pSteps[m_nAt - 1].layout) && now - m_tStepDone > kAgain) {
        --m_nAt;
        m_nTyped = 0;
    }
    const Step& step = m_pSteps[m_nAt];
    if (!OnStepScreen(state, step.layout))
        return RoadMove{};
    if (step.typed != nullptr) {
        if (step.typed[m_nTyped] == '\0')
            return Advance(now);
        RoadMove move;
        move.kind = RoadMove::kKey;
        move.key = std::string(1, step.typed[m_nTyped++]);
        return move;
    }
    const outside::Box* box = StepBox(state, step);
    if (box == nullptr) {
        // Its screen shows, its control does not (the save deleted on the
        // load screen, the title's load button off without saves): the
        // road gives up at once rather than hold the monkey back, and
        // without its save the next road makes a new character.
        if (m_tMissing < 0.0)
            m_tMissing = now;
        if (now - m_tMissing < kMissing)
            return RoadMove{};
        if (m_pSteps == kLoad)
            m_bSaved = false;
        return Finish(RoadMove::kGaveUp);
    }
    m_tMissing = -1.0;
    RoadMove move = Point(state, *box);
    if (move.kind == RoadMove::kClick)
        Advance(now);
    return move;
}
