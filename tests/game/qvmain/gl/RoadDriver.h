// The game on the display, driven only by SDL input events as a player
// gives them. Each click goes to the centre of the control the GUI state
// dump names on the panel expected on top. The frames run at a fixed step
// of the clock. As the program's start does, the game thread has its
// message queue, the game's window is made before the client starts, SDL's
// events are translated into window messages and pumped, and the window is
// shown, raised and given the input focus (no window manager runs under
// Xvfb to give it). The steps of the road are free functions over the
// driver, so that one test can walk them all in order.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CQVCCreature.h"
#include "CQVCObject.h"
#include "CQVSArea.h"
#include "CQVSDoor.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "KeyMap.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVGuiPortraitCharGen.h"
#include "DrawnGlFixture.h"
#include "GuiStateDump.h"
#include "DInput_Mac.h"
#include "HWND_Mac.h"
#include "WinEventTranslation.h"
#include "ThreadHANDLE.h"
#include "WinWindows.h"
#include "PVXPerformanceCounter.h"
#include "PVXSDL.h"

namespace road {

// A frame is 1/30 s of the clock. Waits that poll the clock inside one
// frame on the game's thread (the sound fades) move it on by 10 ms per
// reading past the first few hundred, so they end without holding the
// test. Other threads read it without moving it: how often they read
// follows the machine's speed, and a recording and its replay must see
// the same time in the same frame.
inline constexpr uint64_t kRoadFrameUs = 33333;
inline constexpr int kRoadReadsPerFrame = 300;
inline std::atomic<uint64_t> g_roadNowUs{1000000};
inline std::atomic<int> g_roadReads{0};
// Set before the clock is installed; threads the game started earlier read it.
inline std::atomic<std::thread::id> g_roadGameThread;

inline uint64_t RoadClock() {
    if (std::this_thread::get_id() == g_roadGameThread.load() && g_roadReads.fetch_add(1) > kRoadReadsPerFrame)
        return g_roadNowUs.fetch_add(10000) + 10000;
    return g_roadNowUs.load();
}

// Frames a screen is waited for, and the key map's pause.
inline constexpr int kRoadScreenFrames = 60;
inline constexpr int kRoadPauseAction = 224;
// Frames the pointer may take to show again after a load screen (half a
// second of frames, however fast they run).
inline constexpr int kRoadCursorFrames = 600;

struct RoadPoint {
    int x = -1, y = -1;
};

class RoadDriven : public drawngl::DrawnGame {
public:
    // The game's window is made first, as the program makes it before the
    // client starts.
    void SetUp() override {
        // The game thread's handle with its message queue, as the program's
        // start gives the thread that runs the game.
        m_savedThread = ThreadHANDLE::CurrentID();
        static ThreadHANDLE* gameThread = new ThreadHANDLE(nullptr, nullptr, 0, false);
        ThreadHANDLE::SetCurrentID(gameThread->GetID());
        g_roadGameThread = std::this_thread::get_id();
        PVX::SetPerformanceCounterSource(RoadClock, 1000000);
        if (std::getenv("DISPLAY") != nullptr) {
            // SDL as the program's start brings it up, with the key maps
            // that turn SDL's keys into the game's.
            PVX::SDL::Init();
            ASSERT_EQ(InitOpenGLWindow(nullptr, 1), 1);
        }
        m_enemySightedPause = true;
        m_statusSummaryBox = true;
        drawngl::DrawnGame::SetUp();
        if (!m_started)
            return;
        // As the program does once the client is up.
        m_client->SetInputActive(1, 0);
        // SDL's events become window messages as the program's start sets
        // them up; its main thread's loop pumps them (Frames).
        PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, MSG_Mac::ProcessEvent);
        PVX::SDL::SetEventHandler(PVX::SDL::kStageDirectInput, DInputMac_ProcessEvent);
        MSG_Mac::Init();
    }
    void TearDown() override {
        m_afterFrame = nullptr;
        drawngl::DrawnGame::TearDown();
        if (g_hRenderWnd != nullptr) {
            DestroyWindow(g_hRenderWnd);
            g_hRenderWnd = nullptr;
        }
        PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, nullptr);
        PVX::SDL::SetEventHandler(PVX::SDL::kStageDirectInput, nullptr);
        PVX::SetPerformanceCounterSource(nullptr, 0);
        ThreadHANDLE::SetCurrentID(m_savedThread);
    }
    DWORD m_savedThread = 0;
    // Run after each frame, when set: what a recording and its replay
    // watch the screens for.
    std::function<void()> m_afterFrame;
    // The code the program's frame loop ended with (the quit message
    // taken, or the exit flag set), -1 while it runs.
    int m_exitCode = -1;
    void Frame() override { EXPECT_TRUE(FrameOrEnd()) << "the program's frame loop ended"; }
    // The road's clock, which the watchdog reads without moving it.
    double WatchSeconds() override { return static_cast<double>(g_roadNowUs.load()) / 1e6; }
    // One frame of the game's own loop (the passes that only take a window
    // message first): false when the loop ends instead, with its code in
    // m_exitCode.
    bool FrameOrEnd() {
        g_roadNowUs.fetch_add(kRoadFrameUs);
        g_roadReads = 0;
        const unsigned long before = FrameLoopFrameCount();
        for (int pass = 0; pass < 100 && FrameLoopFrameCount() == before; ++pass)
            if (!LoopPass())
                return false;
        WatchThePicture();
        if (m_afterFrame)
            m_afterFrame();
        return true;
    }
    // One pass of the program's frame loop: false when the loop ends as the
    // program's does (the quit message taken, or the exit flag set), with
    // the code the program returns then in m_exitCode.
    bool LoopPass() {
        WPARAM code = 0;
        if (!FrameLoopPass(&code)) {
            m_exitCode = static_cast<int>(code);
            return false;
        }
        if (g_bExitProgram) {
            m_exitCode = static_cast<int>(RunFrameLoop());
            return false;
        }
        return true;
    }
    unsigned WindowId() {
        return g_hRenderWnd != nullptr && g_hRenderWnd->GetSDLWindow() != nullptr
                   ? SDL_GetWindowID(g_hRenderWnd->GetSDLWindow())
                   : 0;
    }
    void Push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The window takes the pointer and the keys, as a window manager would
    // give them when the player clicks into it.
    void Focus() {
        SDL_Window* window = g_hRenderWnd->GetSDLWindow();
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        for (Uint8 kind : {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_ENTER, SDL_WINDOWEVENT_FOCUS_GAINED}) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = WindowId();
            event.window.event = kind;
            Push(event);
        }
        Frames(1);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            usleep(2000);
            PVX::SDL::ProcessEvents();
            Frame();
        }
    }
    // One frame as Frames runs it; false when the program's loop ended.
    bool FrameUnlessEnded() {
        usleep(2000);
        PVX::SDL::ProcessEvents();
        return FrameOrEnd();
    }
    // The pointer's motion to the point, queued for the next frame.
    void PushMotion(RoadPoint at) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = at.x;
        event.motion.y = at.y;
        event.motion.xrel = 1;
        Push(event);
    }
    void MoveTo(RoadPoint at) {
        PushMotion(at);
        Frames(1);
    }
    // A press or release of the button, queued for the next frame; clicks 2
    // is the second of a double click as SDL reports it.
    void PushButton(Uint32 type, RoadPoint at, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = WindowId();
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = at.x;
        event.button.y = at.y;
        Push(event);
    }
    void Button(Uint32 type, RoadPoint at, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
        PushButton(type, at, button, clicks);
        Frames(1);
    }
    void Click(RoadPoint at) {
        MoveTo(at);
        Button(SDL_MOUSEBUTTONDOWN, at);
        Button(SDL_MOUSEBUTTONUP, at);
    }
    // The panel of the layout is shown (on top or not).
    bool Shown(const std::string& layout) {
        for (int i = 0; i < Manager()->GetPanelCount(); ++i) {
            CQVGuiPanel* panel = Manager()->GetPanel(i);
            if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible) &&
                !panel->GetFlag(CQVGuiPanel::kDeletePending) && panel->GetLayoutName() == layout)
                return true;
        }
        return false;
    }
    // Frames until the panel is on top (at most the frames given).
    bool WaitFor(const std::string& layout, int frames = kRoadScreenFrames) {
        for (int i = 0; i < frames && TopLayout() != layout; ++i)
            Frames(1);
        return TopLayout() == layout;
    }
    bool WaitForTop(const std::string& layout) { return WaitFor(layout); }
    // Frames until the check holds (at most the frames given); with a
    // pause action, a pause on the way (a hostile sighted) is let go on.
    template <typename Check>
    bool FramesUntil(Check check, int frames, int pauseAction = 0) {
        for (int i = 0; i < frames && !check(); ++i) {
            Frames(1);
            if (pauseAction != 0 && TopLayout() == "pause_p")
                PressAction(pauseAction);
        }
        return check();
    }
    // A hostile creature's sighting pauses the game: the pause key lets it
    // go on.
    void GoOnIfPaused() {
        if (TopLayout() == "pause_p") {
            PressAction(kRoadPauseAction);
            Frames(2);
        }
    }
    // A screen's first-time help boxes, when they show over the screen:
    // each put away by its OK (BeforeHelpOk sees each first).
    virtual void BeforeHelpOk() {}
    void DismissHelp() {
        for (int i = 0; i < 5; ++i) {
            if (TopLayout() == "confirm_p") {
                BeforeHelpOk();
                ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
                Frames(2);
            }
            Frames(1);
        }
    }
    // Where the player stands, from the game dump's player line; the area
    // empty without one.
    struct PlayerPlace {
        float x = 0.0f, y = 0.0f;
        std::string area;
    };
    PlayerPlace Player() {
        PlayerPlace at;
        char area[64] = {};
        float z = 0.0f;
        if (std::sscanf(DumpLine("player ").c_str(), "player %f %f %f area %63s", &at.x, &at.y, &z, area) == 4)
            at.area = area;
        return at;
    }
    // The list's rows on the panel of the layout, as the state dump gives
    // them: their screen centres and texts (from the opening quote).
    struct ListRow {
        RoadPoint centre;
        std::string text;
    };
    std::vector<ListRow> ListRows(const std::string& layout, const std::string& listTag) {
        std::istringstream dump(qeltest::GuiStateDump(*Manager()));
        std::string line;
        std::vector<ListRow> rows;
        bool inPanel = false, inList = false;
        int panelLeft = 0, panelTop = 0;
        while (std::getline(dump, line)) {
            char name[64] = {};
            int l = 0, t = 0, w = 0, h = 0, index = 0;
            if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5) {
                inPanel = layout == name;
                inList = false;
                panelLeft = l;
                panelTop = t;
            } else if (std::sscanf(line.c_str(), " row %d %d %d %d %d", &index, &l, &t, &w, &h) == 5) {
                const size_t quote = line.find('\'');
                if (inPanel && inList)
                    rows.push_back({RoadPoint{panelLeft + l + w / 2, panelTop + t + h / 2},
                                    quote != std::string::npos ? line.substr(quote) : std::string()});
            } else if (std::sscanf(line.c_str(), " %d %63s", &index, name) == 2) {
                inList = listTag == name;
            }
        }
        return rows;
    }
    // The centre of the list's row whose text holds the words; (-1, -1)
    // without one.
    RoadPoint RowWith(const std::string& layout, const std::string& listTag, const std::string& words) {
        for (const ListRow& row : ListRows(layout, listTag))
            if (row.text.find(words) != std::string::npos)
                return row.centre;
        return RoadPoint{};
    }
    // The texts of the list's rows, one per line.
    std::string RowTexts(const std::string& layout, const std::string& listTag) {
        std::string out;
        for (const ListRow& row : ListRows(layout, listTag))
            out += row.text + "\n";
        return out;
    }
    // The state dump's line of the control on the panel, "" when not listed.
    std::string ControlLine(const std::string& layout, const std::string& tag) {
        std::istringstream dump(qeltest::GuiStateDump(*Manager()));
        std::string line;
        bool inPanel = false;
        while (std::getline(dump, line)) {
            char name[64] = {};
            int l = 0, t = 0, w = 0, h = 0, id = 0;
            if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5)
                inPanel = layout == name;
            else if (inPanel && line.compare(0, 8, "    row ") != 0 &&
                     std::sscanf(line.c_str(), " %d %63s", &id, name) == 2 && tag == name)
                return line;
        }
        return std::string();
    }
    // The quoted text of the control's line in the state dump, "" without one.
    std::string ControlText(const std::string& layout, const std::string& tag) {
        const std::string line = ControlLine(layout, tag);
        const size_t open = line.find('\'');
        const size_t close = line.rfind('\'');
        return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : std::string();
    }
    // The screen centre of the visible control of the tag on the panel of
    // the layout, as the state dump gives them.
    RoadPoint Centre(const std::string& layout, const std::string& tag) {
        std::istringstream dump(qeltest::GuiStateDump(*Manager()));
        std::string line;
        bool inPanel = false;
        int panelLeft = 0, panelTop = 0;
        RoadPoint found;
        while (std::getline(dump, line)) {
            char name[64] = {};
            int l = 0, t = 0, w = 0, h = 0, visible = 0;
            if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5) {
                inPanel = layout == name;
                panelLeft = l;
                panelTop = t;
                continue;
            }
            int id = 0;
            if (inPanel &&
                std::sscanf(line.c_str(), " %d %63s %d %d %d %d v%d", &id, name, &l, &t, &w, &h, &visible) ==
                    7 &&
                tag == name && visible == 1) {
                found.x = panelLeft + l + w / 2;
                found.y = panelTop + t + h / 2;
            }
        }
        return found;
    }
    // A click on the control, which must be on the panel on top. As the
    // player, it aims once the pointer shows (a screen that follows a load
    // screen shows it half a second later; moves before then do not reach
    // the screens).
    void ClickOn(const std::string& layout, const std::string& tag) {
        ASSERT_TRUE(WaitForTop(layout)) << "on top: " << TopLayout() << "\n"
                                        << qeltest::GuiStateDump(*Manager());
        ASSERT_TRUE(FramesUntil([] { return IsCursorCurrentlyVisible() != 0; }, kRoadCursorFrames))
            << "the pointer stays hidden over " << layout;
        const RoadPoint at = Centre(layout, tag);
        ASSERT_GE(at.x, 0) << tag << "\n" << qeltest::GuiStateDump(*Manager());
        Click(at);
    }
    // The summary box the game shows once the party has gained something
    // (its quarter second's wait after play resumes), with a row's text
    // that holds the words; its OK button closes it and play goes on.
    void CloseTheStatusSummary(const std::string& words) {
        ASSERT_TRUE(WaitForTop("statussummary_p")) << Dump();
        EXPECT_NE(qeltest::GuiStateDump(*Manager()).find(words), std::string::npos) << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK"));
        Frames(2);
        EXPECT_NE(TopLayout(), "statussummary_p") << Dump();
    }
    // The title menu's New Game, a class candidate (the button of the
    // class selection), the quick path, the portrait (paged with its
    // arrow), the name and Play, into the demo module.
    void NewGameByMouse(const char* candidate = "BTN_SEL4");
    CClientQelApp* Client() { return m_client; }
    CGuiInGame* Gui() { return m_client->m_pcInternal->m_pInGameGui; }

    // ---- Keys through the key map, the game's state and screenshots ----

    // The SDL scan code of the key the key map binds to the action
    // ("Action<id><suffix>"): the binding the settings file names (the game
    // writes every default binding there), through the input layer's key
    // codes. SDL_SCANCODE_UNKNOWN when unbound.
    SDL_Scancode KeyOf(int action, const char* suffix = "") {
        CQelString name;
        name.Format("Action%d%s", action, suffix);
        CQelString value;
        if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr ||
            !g_pQelBase->m_pcIni->ReadIniEntry(value, CQelString(CClientOptions::kSettingsFile),
                                               CQelString("Keymapping"), name) ||
            value.CStr() == nullptr)
            return SDL_SCANCODE_UNKNOWN;
        const int keyCode = CQelInput::GetKeyboardKeyCode(std::atoi(value.CStr()));
        const PVX::KeyMap::KeyRow* rows = PVX::KeyMap::GetKeyRows();
        for (int i = 0; keyCode != 0 && i < PVX::KeyMap::kKeyRows; ++i)
            if (rows[i].directInput == keyCode)
                return static_cast<SDL_Scancode>(rows[i].scancode);
        return SDL_SCANCODE_UNKNOWN;
    }
    void Key(Uint32 type, SDL_Scancode code) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = WindowId();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        Push(event);
    }
    // Holds the action's key down for the frames, then lets it go.
    void HoldAction(int action, const char* suffix, int frames) {
        const SDL_Scancode code = KeyOf(action, suffix);
        ASSERT_NE(code, SDL_SCANCODE_UNKNOWN) << "no key for action " << action << suffix;
        Key(SDL_KEYDOWN, code);
        Frames(frames);
        Key(SDL_KEYUP, code);
        Frames(1);
    }
    void PressAction(int action) { HoldAction(action, "", 1); }
    // Press and release of the key, then two frames.
    void Tap(SDL_Scancode code) {
        Key(SDL_KEYDOWN, code);
        Key(SDL_KEYUP, code);
        Frames(2);
    }
    // Text typed into the window, as SDL hands over a burst of typing: up
    // to a text event's worth of characters a frame.
    void Type(const std::string& text) {
        constexpr size_t kPerEvent = sizeof(SDL_TextInputEvent::text) - 1;
        for (size_t at = 0; at < text.size(); at += kPerEvent) {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            event.text.windowID = WindowId();
            text.copy(event.text.text, kPerEvent, at);
            Push(event);
            Frames(1);
        }
    }

    // The game's side of the state dump: the player's line ("player <x>
    // <y> <z>", where the player sees its creature, "area <tag> xp
    // <experience> level <level>", the server's, then "client <0|1>",
    // whether the client has the player's creature; "player none client
    // <0|1>" without the server's), the target's line
    // ("target <tag>", "none" without one) and one line per
    // tagged object of the player's area ("object <tag> <x> <y> hp
    // <current>/<maximum> screen <x> <y>", the screen point where the game
    // puts the object's reticle, -1 -1 when not drawn or behind the camera;
    // a door adds "open <state>", 0 when shut).
    std::string GameDump() {
        std::string out;
        CServerQelAppInternal* server = Server();
        CQVSCreature* player = nullptr;
        if (server != nullptr) {
            if (CGameObject* object = server->GetGameObject(server->GetPlayerCreatureId()))
                player = object->AsQVSCreature();
        }
        CQVCCreature* twin = m_client->GetPlayerCreature();
        if (player == nullptr)
            return std::string("player none client ") + (twin != nullptr ? "1" : "0") + "\n";
        CQVSArea* area = player->GetArea();
        char line[256];
        Vector seen = player->m_vPosition;
        if (twin != nullptr)
            seen = twin->m_vPosition;
        std::snprintf(line, sizeof line, "player %.2f %.2f %.2f area %s xp %u level %d client %d\n", seen.x, seen.y,
                      seen.z, area != nullptr ? area->m_sTag.CStr() : "none",
                      player->m_pStats != nullptr ? player->m_pStats->m_nExperience : 0u,
                      player->m_pStats != nullptr ? player->m_pStats->GetLevel(0) : 0, twin != nullptr ? 1 : 0);
        out += line;
        // The player's target, as the HUD names it.
        const uint64_t target = m_client->m_pcInternal->m_oidLastTarget;
        CGameObject* targeted = server->GetGameObject(target & ~0x80000000ull);
        CQVSObject* targetObject = targeted != nullptr ? targeted->AsQVSObject() : nullptr;
        out += std::string("target ") + (targetObject != nullptr ? targetObject->m_sTag.CStr() : "none") + "\n";
        if (area == nullptr)
            return out;
        CGameObjectArray* clientObjects = m_client->GetGameObjectArray();
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            CGameObject* object = server->GetGameObject(area->m_aGameObjects[i]);
            CQVSObject* s = object != nullptr ? object->AsQVSObject() : nullptr;
            if (s == nullptr || s->m_sTag.CStr()[0] == '\0')
                continue;
            Vector screen(-1.0f, -1.0f, 0.0f);
            CGameObject* twin = nullptr;
            if (clientObjects != nullptr && clientObjects->GetGameObject(s->m_idSelf | 0x80000000u, twin) == 0 &&
                twin != nullptr && twin->AsQVCObject() != nullptr) {
                Vector at;
                // 2: behind the camera, where the point is a mirror image.
                if (twin->AsQVCObject()->GetReticlePoint(at) == 1)
                    screen = at;
            }
            std::snprintf(line, sizeof line, "object %s %.2f %.2f hp %d/%d screen %d %d", s->m_sTag.CStr(),
                          s->m_vPosition.x, s->m_vPosition.y, s->GetCurrentHitPoints(0), s->GetMaxHitPoints(0),
                          static_cast<int>(screen.x), static_cast<int>(screen.y));
            out += line;
            if (CQVSDoor* door = object->AsQVSDoor())
                out += " open " + std::to_string(door->GetOpenState());
            out += "\n";
        }
        return out;
    }
    std::string Dump() { return qeltest::GuiStateDump(*Manager()) + GameDump(); }
    // A top-menu screen opened by its button on the HUD (help put away);
    // the number its label shows, -1000 without one (the screen kept as a
    // shot of the layout's name); the screen closed by its button.
    int ShownNumber(const char* button, const char* layout, const char* tag, const char* close) {
        GoOnIfPaused();
        EXPECT_TRUE(WaitForTop("mipc28x6_p")) << Dump();
        ClickOn("mipc28x6_p", button);
        Frames(2);
        DismissHelp();
        EXPECT_TRUE(WaitForTop(layout)) << TopLayout() << "\n" << Dump();
        Frames(2);
        const std::string text = ControlText(layout, tag);
        SaveShot(layout);
        ClickOn(layout, close);
        Frames(2);
        return text.empty() ? -1000 : std::atoi(text.c_str());
    }
    // The defence the server reckons the player's creature has, -1 without
    // one.
    int Defence() {
        CQVSCreature* player = PlayerCreature();
        return player != nullptr ? player->GetArmorClass() : -1;
    }
    // The tag of the object under the pointer, as the client's hover finds
    // it; "" over none.
    std::string UnderThePointer() {
        CServerQelAppInternal* server = Server();
        if (server == nullptr)
            return std::string();
        CGameObject* object = server->GetGameObject(m_client->m_pcInternal->m_oidMouseOver & ~0x80000000ull);
        CQVSObject* s = object != nullptr ? object->AsQVSObject() : nullptr;
        return s != nullptr ? std::string(s->m_sTag.CStr()) : std::string();
    }
    // The player's line says the client has the player's creature.
    bool ClientHasPlayer() {
        const std::string line = DumpLine("player ");
        return line.size() >= 9 && line.compare(line.size() - 9, 9, " client 1") == 0;
    }
    // The line of the game dump that starts with the words, or "".
    std::string DumpLine(const std::string& start) {
        std::istringstream dump(GameDump());
        std::string line;
        while (std::getline(dump, line))
            if (line.compare(0, start.size(), start) == 0)
                return line;
        return std::string();
    }
    RoadPoint ObjectOnScreen(const std::string& tag) {
        const std::string line = DumpLine("object " + tag + " ");
        RoadPoint at;
        const size_t screen = line.find(" screen ");
        if (screen != std::string::npos)
            std::sscanf(line.c_str() + screen, " screen %d %d", &at.x, &at.y);
        return at;
    }

    // The player's figure's colour (250, 160, 210) under the ambient light
    // of 0.8 of the interface's 3D views, where they show it.
    static constexpr int kFigure[3] = {200, 128, 168};
    // A screenshot: the frame as the game draws it, read back before the
    // swap, RGBA from the top row down.
    struct Shot {
        std::vector<unsigned char> rgba;
        const unsigned char* At(int x, int y) const {
            return &rgba[4 * (static_cast<size_t>(drawngl::kHeight - 1 - y) * drawngl::kWidth +
                              static_cast<size_t>(x))];
        }
    };
    Shot Screenshot() {
        g_roadNowUs.fetch_add(kRoadFrameUs);
        g_roadReads = 0;
        return Shot{DrawAndRead()};
    }
    // The screenshot kept beside the test's build files, as
    // <m_shotPrefix><name>.tga.
    void SaveShot(const Shot& shot, const std::string& name) {
        FILE* out = std::fopen((std::string(QEL_DRAWN_FAILED) + "/" + m_shotPrefix + name + ".tga").c_str(), "wb");
        if (out == nullptr)
            return;
        const std::string tga = drawngl::FrameTga(shot.rgba);
        std::fwrite(tga.data(), 1, tga.size(), out);
        std::fclose(out);
    }
    void SaveShot(const std::string& name) { SaveShot(Screenshot(), name); }
    // What the road's screenshots are named with first.
    std::string m_shotPrefix = "road_";
    // The control's centre shows the colour within +-8 on each channel.
    void ExpectControlColour(const Shot& shot, const std::string& layout, const std::string& tag, int r, int g,
                             int b) {
        const RoadPoint at = Centre(layout, tag);
        ASSERT_GE(at.x, 0) << layout << " " << tag;
        ASSERT_LT(at.x, drawngl::kWidth);
        ASSERT_LT(at.y, drawngl::kHeight);
        const unsigned char* p = shot.At(at.x, at.y);
        EXPECT_TRUE(std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8)
            << layout << " " << tag << " at " << at.x << "," << at.y << " shows " << int(p[0]) << ","
            << int(p[1]) << "," << int(p[2]) << ", not " << r << "," << g << "," << b;
    }
    // The area view is drawn: in the band across the middle of the screen
    // most samples are not the clear colour (the first pixel of the frame
    // before the area, black).
    void ExpectAreaDrawn(const Shot& shot) {
        int drawn = 0, samples = 0;
        for (int x = 8; x < drawngl::kWidth; x += 16) {
            for (int y = drawngl::kHeight / 3; y < 2 * drawngl::kHeight / 3; y += 24) {
                const unsigned char* p = shot.At(x, y);
                drawn += p[0] + p[1] + p[2] > 12 ? 1 : 0;
                ++samples;
            }
        }
        EXPECT_GT(drawn * 2, samples) << "the area view shows " << drawn << " of " << samples << " samples";
    }

    // ---- The area's objects in the view ----

    // The band of the screen where the area's objects are looked for: clear
    // of the screen's edges, where the pointer turns the view.
    static constexpr int kViewLeft = 40, kViewRight = drawngl::kWidth - 40;
    static constexpr int kViewTop = 40, kViewBottom = drawngl::kHeight - 24;
    // Right of the HUD's action buttons along the bottom.
    static constexpr int kRightOfTheButtons = 560;
    // Whether a visible control of a shown panel (the fade's aside) lies
    // under the point or within the margin around it.
    bool UnderTheGui(RoadPoint at, int margin = 4) {
        std::istringstream dump(qeltest::GuiStateDump(*Manager()));
        std::string line;
        bool shown = false;
        int panelLeft = 0, panelTop = 0;
        while (std::getline(dump, line)) {
            char name[64] = {};
            int l = 0, t = 0, w = 0, h = 0, visible = 0, id = 0;
            unsigned flags = 0;
            if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d flags %x", name, &l, &t, &w, &h, &flags) == 6) {
                shown = (flags & CQVGuiPanel::kVisible) != 0 && std::string(name) != "fade_p";
                panelLeft = l;
                panelTop = t;
                continue;
            }
            if (shown && line.find("    row ") != 0 &&
                std::sscanf(line.c_str(), " %d %63s %d %d %d %d v%d", &id, name, &l, &t, &w, &h, &visible) == 7 &&
                visible == 1 && at.x >= panelLeft + l - margin && at.x < panelLeft + l + w + margin &&
                at.y >= panelTop + t - margin && at.y < panelTop + t + h + margin)
                return true;
        }
        return false;
    }
    // Whether the point lies between left and right, and, for a click, in
    // the band of the view and off the controls; else at any height.
    bool InTheView(RoadPoint at, int left, int right, bool forClick) {
        if (at.x < left || at.x > right || at.y < 0)
            return false;
        return !forClick || (at.y >= kViewTop && at.y <= kViewBottom && !UnderTheGui(at));
    }
    // The object's screen point once the view has come to rest (a new
    // target turns the view to look at it): frames until the point stays
    // put, at most 20; turned into the view again if it left it.
    RoadPoint AtRest(const std::string& tag) {
        RoadPoint at = ObjectOnScreen(tag);
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            const RoadPoint now = ObjectOnScreen(tag);
            const bool still = std::abs(now.x - at.x) <= 1 && std::abs(now.y - at.y) <= 1;
            at = now;
            if (still)
                break;
        }
        return InTheView(at, kViewLeft, kViewRight, true) ? at : TurnIntoView(tag);
    }
    // Turns the view by the key map's turn keys, a few frames at a time,
    // until the object's screen point lies in the view between left and
    // right; its screen point then, (-1, -1) when two full turns did not
    // bring it there. For a click the point must also be clear of the
    // controls: when the object shows only low behind the HUD's buttons (the
    // player stands close to it) it is looked for right of them as well.
    // The first turn key turns the view to the left (what it shows moves
    // right); the view turns toward the side the object shows on, to the
    // left when it is behind.
    RoadPoint TurnIntoView(const std::string& tag, int left = kViewLeft, int right = kViewRight,
                           bool forClick = true) {
        constexpr int kTurnAxis = 284;
        RoadPoint at;
        bool narrowed = false;
        for (int turn = 0; turn < 48; ++turn) {
            at = ObjectOnScreen(tag);
            if (InTheView(at, left, right, forClick))
                return at;
            if (forClick && !narrowed && at.x >= left && at.x <= right && at.y > drawngl::kHeight / 2) {
                // Low behind the HUD: looked for right of its buttons from
                // now on.
                left = std::max(left, kRightOfTheButtons);
                narrowed = true;
                continue;
            }
            const bool toTheRight = at.x > right && at.y >= 0;
            const bool near = at.y >= 0 && std::abs(at.x - (left + right) / 2) < 240;
            HoldAction(kTurnAxis, toTheRight ? "B" : "A", near ? 1 : 3);
        }
        at = ObjectOnScreen(tag);
        return InTheView(at, left, right, forClick) ? at : RoadPoint{};
    }
};

inline void RoadDriven::NewGameByMouse(const char* candidate) {
    RecordAdmin();
    m_client->DisplayMainMenu(1);
    ASSERT_NE(WindowId(), 0u) << "the game's window";
    Focus();
    // The menu answers after five draws.
    Frames(6);
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
    // The class selection's views and then the portrait step's show the
    // candidates' figures.
    ASSERT_TRUE(WaitForTop("classsel_p")) << TopLayout();
    ExpectControlColour(Screenshot(), "classsel_p", "3D_MODEL1", kFigure[0], kFigure[1], kFigure[2]);
    ASSERT_NO_FATAL_FAILURE(ClickOn("classsel_p", candidate));
    ASSERT_NO_FATAL_FAILURE(ClickOn("qorcpnl_p", "QUICK_CHAR_BTN"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME1"));
    ASSERT_TRUE(WaitForTop("portcust_p")) << TopLayout();
    ExpectControlColour(Screenshot(), "portcust_p", "LBL_HEAD", kFigure[0], kFigure[1], kFigure[2]);
    auto* portrait = dynamic_cast<CQVGuiPortraitCharGen*>(Manager()->GetTopModalPanel());
    ASSERT_NE(portrait, nullptr);
    const int page = portrait->GetIndex();
    ASSERT_NO_FATAL_FAILURE(ClickOn("portcust_p", "BTN_ARRR"));
    EXPECT_EQ(portrait->GetIndex(), (page + 1) % 4) << "the arrow pages on";
    ASSERT_NO_FATAL_FAILURE(ClickOn("portcust_p", "BTN_ACCEPT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME2"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("name_p", "END_BTN"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME3"));
    // The new game starts the first module, which the demo data writes as
    // the demo module.
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning 001grl"));
    for (int i = 0;
         i < 80 && (FirstPlayer() == nullptr || FirstPlayer()->m_nLoginState != CQVSPlayer::LOGIN_IN_GAME ||
                    !ClientHasPlayer());
         ++i)
        Frames(1);
    ASSERT_TRUE(ClientHasPlayer()) << "the player is in the demo area\n" << GameDump();
    EXPECT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, nullptr);
}

}  // namespace road
