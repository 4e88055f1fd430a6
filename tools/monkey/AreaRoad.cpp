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

// Stand for the road's save name and the name of the save its load
// picks in a step's words.
const char kTheSaveName[] = "\x01";
const char kTheLoadName[] = "\x02";
// The load list's words of the game's autosave (the race's gate writes
// it on the way in).
const char kAutosaveWords[] = "Autosave";

// The save the later roads load, through the game's menu.
const Step kSave[] = {
    {AreaRoad::kInPlay, "BTN_OPT", nullptr, nullptr},
    {"optionsingame_p", "BTN_SAVEGAME", nullptr, nullptr},
    {"saveload_p", "LB_GAMES", "", nullptr},
    {"saveload_p", "BTN_SAVELOAD", nullptr, nullptr},
    {"savename_p", nullptr, nullptr, kTheSaveName},
    {"savename_p", "BTN_OK", nullptr, nullptr},
};

const Step kLoad[] = {
    {AreaRoad::kTitle, "BTN_LOADGAME", nullptr, nullptr},
    {"saveload_p", "LB_GAMES", kTheLoadName, nullptr},
    {"saveload_p", "BTN_SAVELOAD", nullptr, nullptr},
};

// The quit to the title from play (its question answered as a box).
const Step kQuit[] = {
    {AreaRoad::kInPlay, "BTN_OPT", nullptr, nullptr},
    {"optionsingame_p", "BTN_QUIT", nullptr, nullptr},
};

struct LegSteps {
    const Step* steps;
    int count;
};

// The steps of each leg by its number; the fight and the race have none.
const LegSteps kLegSteps[] = {
    {kNewGame, static_cast<int>(std::size(kNewGame))},
    {kSave, static_cast<int>(std::size(kSave))},
    {kLoad, static_cast<int>(std::size(kLoad))},
    {kQuit, static_cast<int>(std::size(kQuit))},
    {nullptr, 0},
    {nullptr, 0},
};

// The fight and the race end within these seconds, or the road gives up.
constexpr double kFightSeconds = 180.0;
constexpr double kRaceSeconds = 300.0;
// Next-target keys before a click on the object's point is tried.
constexpr int kTargetKeys = 24;

// The boxes a road puts away on its way by their OK: the help a screen
// shows the first time (and the load's question), the status summary.
const char* const kBoxes[] = {"confirm_p", "statussummary_p"};

// The save leg's step after the save screen's Save click: from there on a
// box says why the save is not made.
constexpr int kSaveAfterButton = 4;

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

// The words of the message box on top (its list's rows).
std::string BoxWords(const outside::GuiState& state) {
    std::string words;
    if (const outside::Control* list = state.FindControl("confirm_p", "LB_MESSAGE"))
        for (const outside::Control& row : list->rows)
            words += (words.empty() ? "" : " ") + row.text;
    return words;
}

const outside::Box* StepBox(const outside::GuiState& state, const Step& step, const char* rowWords) {
    const outside::Control* control = state.FindControl(step.layout, step.tag);
    if (control == nullptr || !control->enabled)
        return nullptr;
    if (rowWords == nullptr)
        return &control->box;
    for (const outside::Control& row : control->rows)
        if (row.text.find(rowWords) != std::string::npos && row.box.width > 0 && row.box.height > 0)
            return &row.box;
    return nullptr;
}

// The step is the click on the HUD's menu button, the HUD is on top and
// the button is not shown.
bool MenuByEscape(const outside::GuiState& state, const Step& step) {
    return std::strcmp(step.layout, AreaRoad::kInPlay) == 0 && std::strcmp(step.tag, "BTN_OPT") == 0 &&
           state.TopLayout() == AreaRoad::kInPlay && AreaRoad::InPlay(state);
}

}  // namespace

const char* const AreaRoad::kTitle = "mainmenu8x6_p";
const char* const AreaRoad::kInPlay = "mipc28x6_p";

bool AreaRoad::InPlay(const outside::GuiState& state) {
    return state.Shown(kInPlay) && !state.Shown("loadscreen_p");
}

void AreaRoad::Begin(double now) {
    m_sSaveName = m_sLoadName = "soak";
    if (m_bSaved)
        Start({kLoadLeg}, now);
    else
        Start({kNewGameLeg, kSaveLeg}, now);
}

void AreaRoad::BeginTour(double now) {
    // A name of two letters of its own for each tour, none the start of
    // another.
    const int tour = m_nTours++ % (26 * 26);
    m_sSaveName = std::string("soak") + static_cast<char>('a' + tour / 26) + static_cast<char>('a' + tour % 26);
    // Every second tour loads the race's autosave instead of its own save.
    m_sLoadName = tour % 2 == 1 ? kAutosaveWords : m_sSaveName;
    Start({kNewGameLeg, kFightLeg, kRaceLeg, kSaveLeg, kQuitLeg, kLoadLeg}, now);
}

void AreaRoad::BeginQuit(double now) {
    Start({kQuitLeg}, now);
}

void AreaRoad::Start(const std::vector<Leg>& legs, double now) {
    m_aLegs = legs;
    m_nLeg = 0;
    m_tLastMove = now - kPace;
    StartLeg(now);
}

void AreaRoad::StartLeg(double now) {
    const LegSteps& leg = kLegSteps[m_aLegs[m_nLeg]];
    // A fight or a race is active without steps of its own.
    m_pSteps = leg.steps != nullptr ? leg.steps : kQuit;
    m_nSteps = leg.count;
    m_nAt = m_nBest = 0;
    m_nTyped = 0;
    m_nPhase = 0;
    m_nTargetKeys = 0;
    m_bPointed = false;
    m_tProgress = now;
    m_tMissing = -1.0;
}

RoadMove AreaRoad::NextLeg(double now, const std::string& note) {
    ++m_nLeg;
    RoadMove move;
    if (m_nLeg >= m_aLegs.size())
        move = Finish(RoadMove::kArrived);
    else
        StartLeg(now);
    move.note = note;
    return move;
}

const char* AreaRoad::Words(const char* words) const {
    if (words == kTheSaveName)
        return m_sSaveName.c_str();
    return words == kTheLoadName ? m_sLoadName.c_str() : words;
}

RoadMove AreaRoad::KeyMove(const std::string& key) {
    RoadMove move;
    move.kind = RoadMove::kKey;
    move.key = key;
    return move;
}

RoadMove AreaRoad::EndOfSteps(const outside::GuiState& state, double now) {
    const std::string top = state.TopLayout();
    const bool inPlay = InPlay(state) && (top == kInPlay || top == "pause_p");
    switch (m_aLegs[m_nLeg]) {
        case kNewGameLeg:
            return inPlay ? NextLeg(now, "") : RoadMove{};
        case kLoadLeg:
            return inPlay ? NextLeg(now, "loaded the save " + m_sLoadName) : RoadMove{};
        case kSaveLeg:
            // The save screen that stays after the name's OK made no save.
            if (top == "saveload_p") {
                if (now - m_tStepDone < kMissing)
                    return RoadMove{};
                RoadMove move = Finish(RoadMove::kGaveUp);
                move.note = "the save screen stayed after the name's OK";
                return move;
            }
            // The save's name taken, its menu is left by Escape.
            if (top == "optionsingame_p")
                return KeyMove("Escape");
            if (!inPlay)
                return RoadMove{};
            m_bSaved = true;
            return NextLeg(now, "saved as " + m_sSaveName);
        case kQuitLeg:
            return top == kTitle ? NextLeg(now, "quit to the title") : RoadMove{};
        case kFightLeg:
        case kRaceLeg:
            break;
    }
    return RoadMove{};
}

RoadMove AreaRoad::TargetAndUse(const outside::GuiState& state, const char* tag, double now, double every) {
    const std::string top = state.TopLayout();
    if (top == kTitle || top.empty())
        return RoadMove{};
    if (top == "pause_p" || top != kInPlay || !InPlay(state)) {
        // The pause let go on; another screen (a word on the way, the
        // game's menu an Escape brought) put away.
        if (now - m_tKey < (top == "pause_p" ? 1.5 : 5.0))
            return RoadMove{};
        m_tKey = now;
        return KeyMove(top == "pause_p" ? m_cKeys.pause : "Escape");
    }
    const outside::SceneObject* object = state.FindObject(tag);
    if (object == nullptr)
        return RoadMove{};
    if (object->target) {
        m_nTargetKeys = 0;
        if (now - m_tUse < every)
            return RoadMove{};
        m_tUse = now;
        return KeyMove(m_cKeys.useTarget);
    }
    if (m_nTargetKeys < kTargetKeys || !object->on) {
        if (now - m_tKey < 0.5)
            return RoadMove{};
        m_tKey = now;
        m_nTargetKeys = (m_nTargetKeys + 1) % (2 * kTargetKeys);
        return KeyMove(m_cKeys.nextTarget);
    }
    // Not reached by the key: a click on its point.
    outside::Box box;
    box.left = object->x - 1;
    box.top = object->y - 1;
    box.width = box.height = 3;
    RoadMove move = Point(state, box);
    if (move.kind == RoadMove::kClick)
        m_nTargetKeys = 0;
    return move;
}

RoadMove AreaRoad::Fight(const outside::GuiState& state, double now) {
    if (m_nPhase == 0) {
        m_nPhase = 1;
        m_tLeg = now;
    }
    if (state.FindControl(kInPlay, "LBL_LEVELUP1") != nullptr)
        return NextLeg(now, "the raider fell");
    if (now - m_tLeg > kFightSeconds) {
        RoadMove move = Finish(RoadMove::kGaveUp);
        move.note = "the fight did not end";
        return move;
    }
    m_tProgress = now;
    return state.Shown("loadscreen_p") ? RoadMove{} : TargetAndUse(state, "demo_raider", now, 1.5);
}

RoadMove AreaRoad::Race(const outside::GuiState& state, double now) {
    if (m_nPhase == 0) {
        m_nPhase = 1;
        m_tLeg = now;
    }
    if (now - m_tLeg > kRaceSeconds) {
        RoadMove move = Finish(RoadMove::kGaveUp);
        move.note = m_nPhase == 1 ? "the race did not start" : m_nPhase == 2 ? "the race's area did not come"
                                                                              : "the race did not end";
        return move;
    }
    m_tProgress = now;
    const std::string top = state.TopLayout();
    const bool loading = state.Shown("loadscreen_p");
    const bool inPlay = InPlay(state) && (top == kInPlay || top == "pause_p");
    // The race is an area of its own: the gate's area left and come back
    // to.
    const bool atTheGate = state.FindObject("racegate01") != nullptr;
    if (m_nPhase == 1) {
        // The gate used: a load takes the player to the race.
        if (loading || (InPlay(state) && !atTheGate)) {
            m_nPhase = 2;
            return RoadMove{};
        }
        return TargetAndUse(state, "racegate01", now, 6.0);
    }
    if (loading)
        return RoadMove{};
    if (m_nPhase == 2 && !atTheGate && !state.objects.empty())
        m_nPhase = 3;
    if (m_nPhase == 3 && inPlay && atTheGate)
        return NextLeg(now, "the race run and back");
    if (m_nPhase == 2 || atTheGate)
        return RoadMove{};
    // Steered by the pointer either way of the middle, then a click there.
    if (now - m_tSteer < 1.0)
        return RoadMove{};
    m_tSteer = now;
    RoadMove move;
    move.kind = m_nTargetKeys++ % 3 == 2 ? RoadMove::kClick : RoadMove::kPoint;
    move.x = state.width / 2 + (move.kind == RoadMove::kClick ? 0 : (m_nTargetKeys % 3 == 1 ? 60 : -60));
    move.y = state.height / 2;
    return move;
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
    // A box once the save was asked for says why it was not made (a
    // refusal on the save screen, a failure after the name's OK): the road
    // gives up with its words rather than asking again.
    if (m_aLegs[m_nLeg] == kSaveLeg && m_nAt >= kSaveAfterButton && top == "confirm_p") {
        RoadMove move = Finish(RoadMove::kGaveUp);
        move.note = std::string(m_nAt < m_nSteps ? "the save was refused: " : "the save failed: ") + BoxWords(state);
        return move;
    }
    for (const char* box : kBoxes)
        if (top == box) {
            const outside::Control* ok = state.FindControl(box, "BTN_OK");
            return ok != nullptr ? Point(state, ok->box) : RoadMove{};
        }
    if (m_aLegs[m_nLeg] == kFightLeg)
        return Fight(state, now);
    if (m_aLegs[m_nLeg] == kRaceLeg)
        return Race(state, now);
    if (m_nAt == m_nSteps)
        return EndOfSteps(state, now);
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
        const char* typed = Words(step.typed);
        if (typed[m_nTyped] == '\0')
            return Advance(now);
        RoadMove move;
        move.kind = RoadMove::kKey;
        move.key = std::string(1, typed[m_nTyped++]);
        return move;
    }
    const outside::Box* box = StepBox(state, step, Words(step.rowWords));
    if (box == nullptr && MenuByEscape(state, step)) {
        // The HUD's menu bar hidden (the game's setting that hides the
        // in-game interface): the game's menu comes by Escape.
        Advance(now);
        return KeyMove("Escape");
    }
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
