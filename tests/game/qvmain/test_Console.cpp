/*
 * Drives the in-game console through the window message handlers, with the interpreter, the text
 * layer and the keyboard mode replaced by a table of fakes. Characters go in as WM_CHAR and named
 * keys as WM_KEYDOWN; results are read back from g_cConsole and from what the fakes recorded. The
 * fakes keep their state in two globals, gFake and gConsoleClient, which each test starts with in
 * fresh condition and may change halfway to steer the next call. The console key toggles, so loops
 * over cases reset the console before opening it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientShellServices.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelInput.h"
#include "CWorldTimer.h"
#include "Console.h"
#include "ConsoleServices.h"
#include "PVXPaths.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"
#include "WinMsgPump.h"
#include "test_WinMainFakes.h"

using namespace shelltest;

namespace {

const unsigned short kConsoleKey = '`';
const WPARAM kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kReturn = 13, kEscape = 27, kF10 = 121;

struct Post {
    std::string text;
    int column;
    int row;
    float seconds;
};

// The interpreter, text layer and input system as the console sees them.
struct FakeServices {
    // Oldest entry first, so index 0 is where Up stops.
    std::vector<std::string> history;
    std::vector<std::string> candidates;
    std::string completed;  // empty: no completion
    std::vector<std::string> interpreted;
    std::vector<Post> posts;
    int keyboardMode = 0;
    int clears = 0;
};
FakeServices gFake;

// The lambdas capture nothing and work on gFake, so assigning a fresh FakeServices changes what an
// installed table answers without installing it again.
ConsoleServices FakeTable() {
    ConsoleServices s{};
    s.Interp = [](char* line) -> char* {
        gFake.interpreted.push_back(line);
        // The result is a writable char*, which a string literal cannot give, and it must outlive
        // the call, hence the static array.
        static char result[] = "done";
        return result;
    };
    // An empty line has no help, so null stands for "post nothing".
    s.PreInterp = [](const char* line) -> const char* { return line[0] != '\0' ? "help text" : nullptr; };
    // The pointers put in out refer to the strings in gFake.candidates and hold only until that
    // vector changes. The completion is answered apart from the candidates, so a test can have a
    // list to show and no text to complete.
    s.Completion = [](const char*, std::vector<const char*>& out) -> const char* {
        out.clear();
        for (const std::string& c : gFake.candidates)
            out.push_back(c.c_str());
        return gFake.completed.empty() ? nullptr : gFake.completed.c_str();
    };
    s.HistoryCount = [] { return static_cast<int>(gFake.history.size()); };
    // at() throws on an index outside the history, so a console that walked past either end would
    // fail the test instead of reading stray memory.
    s.HistoryEntry = [](int i) { return gFake.history.at(static_cast<size_t>(i)).c_str(); };
    s.PostString = [](const char* text, int column, int row, float seconds) {
        gFake.posts.push_back({text, column, row, seconds});
    };
    s.GetKeyboardMode = [] { return gFake.keyboardMode; };
    s.KeyboardModeOn = [] { gFake.keyboardMode = 1; };
    s.KeyboardModeOff = [] { gFake.keyboardMode = 0; };
    s.ClearInputEvents = [] { ++gFake.clears; };
    return s;
}

// Kept outside the client because the client is made by a factory function during setup; tests set
// the answers here and read the counts without having to reach that object.
struct ConsoleClientRecord {
    int language = 0;
    int capture = 0;
    int playBack = 0;
    // Owned by the test that opens it; null means there is nowhere to write the capture.
    CQelFile* file = nullptr;
    CWorldTimer timer;
    int keyboardModalOffs = 0;
    std::vector<int> guiKeys;
    // What the GUI answers to a key press, non-zero meaning that it took the character.
    int guiTakes = 0;
};
ConsoleClientRecord gConsoleClient;

// Each getter reads the record at the time of the call, so a test can switch capture, playback or
// language between two key presses.
class ConsoleClient : public FakeClient {
public:
    int GetCaptureEvents() override { return gConsoleClient.capture; }
    int GetCaptureEventPlayBack() override { return gConsoleClient.playBack; }
    CQelFile* GetCaptureEventFile() override { return gConsoleClient.file; }
    CWorldTimer* GetWorldTimer() override { return &gConsoleClient.timer; }
    int GetClientLanguage() override { return gConsoleClient.language; }
    void TurnOffKeyboardModal() override { ++gConsoleClient.keyboardModalOffs; }
};

// Notes each character before answering, so even a character that the GUI declines is recorded.
class RecordingGui : public CQVGuiManager {
public:
    int HandleKeyPress(int character) override {
        gConsoleClient.guiKeys.push_back(character);
        return gConsoleClient.guiTakes;
    }
};

class ConsoleTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gFake = FakeServices{};
        gConsoleClient = ConsoleClientRecord{};
        // The factory has to be in place before the application manager is constructed, since the
        // next lines already use the client it holds.
        CAppManager::s_pfnNewClient = []() -> CClientQelApp* { return new ConsoleClient(); };
        g_pAppManager = new CAppManager();
        g_pAppManager->m_pClient->m_pcInternal->m_pGuiManager = new RecordingGui();
        g_ConsoleServices = FakeTable();
        ResetConsole();
        // With cheats enabled the console key really opens the console; tests about the setting
        // itself write another file.
        SetSettings("[Game Options]\nEnableCheats=1\n");
    }
    void TearDown() override {
        delete g_pQelBase;
        // Nulled because SetSettings deletes this pointer again when the next test is set up.
        g_pQelBase = nullptr;
        g_ConsoleServices = DefaultConsoleServices();
        ResetConsole();
        ShellTest::TearDown();
    }

    // A fresh base object over a settings file with this text (none: null).
    static void SetSettings(const char* text) {
        delete g_pQelBase;
        std::string path;
        ASSERT_TRUE(PVX::TranslatePathText(kSettingsIniName, path));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Removing the old file first is what makes null mean "no settings file", and not the text
        // of the previous case.
        std::filesystem::remove(path);
        if (text != nullptr)
            std::ofstream(path) << text;
        // Created last, when the temporary stream has been destroyed and the file is complete on
        // disk.
        g_pQelBase = new CQelBase();
    }

    // Characters go in as WM_CHAR, keys named by the table as WM_KEYDOWN.
    static void Type(const std::string& text) {
        // The cast keeps a char above 127 from being sign-extended into a different character
        // code.
        for (char c : text)
            HandleWMCharMessage(static_cast<unsigned char>(c));
    }
    // A null window matters only during playback, where it marks a recorded key; with playback off
    // the key acts like a live one.
    static void Key(WPARAM key) { HandleWMKeyDownMessage(nullptr, key, 0); }
    // Needs a closed console: the same key closes an open one, and the assertion would then fail.
    static void Open() {
        HandleWMCharMessage(kConsoleKey);
        ASSERT_EQ(g_cConsole.m_bOpen, 1);
    }
    static std::string Line() { return g_cConsole.m_szLine; }
};

// One step of typing: a character, or a virtual key when key is non-zero.
struct ConsoleStep {
    char character;
    WPARAM key;
};

// The cursor is the index at which the next character goes in, so at the end of the line it equals
// the length.
struct EditCase {
    const char* name;
    std::vector<ConsoleStep> steps;
    const char* line;
    int cursor;
};

// The insertion case, traced: "ac" leaves the cursor at 2, Left moves it to 1, and "b" goes in
// there, giving "abc" with the cursor at 2. Backspace removes the character before the cursor: in
// "abc" with the cursor at 2 that is "b", which leaves "ac" and 1.
TEST_F(ConsoleTest, EditingKeys) {
    const EditCase cases[] = {
        {"insert before the cursor", {{'a', 0}, {'c', 0}, {0, kLeft}, {'b', 0}}, "abc", 2},
        {"backspace at 0 changes nothing", {{'a', 0}, {'b', 0}, {0, kLeft}, {0, kLeft}, {8, 0}}, "ab", 0},
        {"backspace in the middle", {{'a', 0}, {'b', 0}, {'c', 0}, {0, kLeft}, {8, 0}}, "ac", 1},
        {"left stops at 0, right at the end",
         {{'a', 0}, {0, kLeft}, {0, kLeft}, {0, kRight}, {0, kRight}, {'b', 0}},
         "ab",
         2},
        {"escape empties the line", {{'a', 0}, {0, kEscape}}, "", 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its console open, so without this Open would close it.
        ResetConsole();
        Open();
        for (const ConsoleStep& s : c.steps) {
            if (s.key != 0)
                Key(s.key);
            else
                HandleWMCharMessage(static_cast<unsigned char>(s.character));
        }
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(g_cConsole.m_nCursor, c.cursor);
    }
}

TEST_F(ConsoleTest, FullLineKeepsAtMost501Characters) {
    Open();
    const std::string full(CConsole::kMaxLineLength, 'x');
    Type(full + "y");
    EXPECT_EQ(Line(), full) << "a character typed at the end of a full line is lost";
    // Five presses more than the line is long, so the cursor also has to stop at 0.
    for (int i = 0; i < CConsole::kMaxLineLength + 5; ++i)
        Key(kLeft);
    Type("z");
    EXPECT_EQ(Line(), "z" + full.substr(1)) << "inserting into a full line drops its last character";
    EXPECT_EQ(g_cConsole.m_nCursor, 1);
    // Typing goes on from cursor 1 until long after the cursor has reached the end; whatever is
    // pushed out or lost, the length must not change.
    for (int i = 0; i < 600; ++i)
        Type("w");
    EXPECT_EQ(Line().size(), static_cast<size_t>(CConsole::kMaxLineLength));
}

// A null line stands for the shortened long entry. The position is the index of the recalled
// entry, or the number of entries when the walk has gone past the newest.
struct HistoryCase {
    const char* name;
    std::vector<WPARAM> keys;
    const char* line;
    int position;
};

// After a reset the position is 0, so one Down recalls entry 1, "two". Three Downs reach 3, past
// the newest, where the line is empty; Right then steps back to 2, "three". In the last case three
// Downs and two Ups go 1, 2, 3, 2, 1 and end on the long entry.
TEST_F(ConsoleTest, HistoryRecall) {
    const HistoryCase cases[] = {
        {"up stops at the oldest", {kDown, kDown, kUp, kUp, kUp, kUp}, "one", 0},
        {"down walks forward", {kDown}, "two", 1},
        {"down past the newest empties the line", {kDown, kDown, kDown, kDown}, "", 3},
        {"right on an empty line past the newest recalls the newest",
         {kDown, kDown, kDown, kRight},
         "three",
         2},
        {"long entries are cut to 80 characters", {kDown, kDown, kDown, kUp, kUp}, nullptr, 1},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetConsole();
        // Filled anew for each case, because the long-entry case overwrites entry 1.
        gFake.history = {"one", "two", "three"};
        if (c.line == nullptr)
            gFake.history[1] = std::string(100, 'h');
        Open();
        for (WPARAM key : c.keys)
            Key(key);
        const std::string expected = c.line != nullptr ? c.line : std::string(80, 'h');
        EXPECT_EQ(Line(), expected);
        // A recalled entry leaves the cursor at its end, ready for more typing.
        EXPECT_EQ(g_cConsole.m_nCursor, static_cast<int>(expected.size()));
        EXPECT_EQ(g_nHistoryPosition, c.position);
    }
}

TEST_F(ConsoleTest, UpWithEmptyHistoryChangesNothing) {
    Open();
    Type("ab");
    // Puts the cursor inside the line: a recall would move it to the end, so a cursor still at 1
    // shows that the line was not rewritten.
    Key(kLeft);
    Key(kUp);
    Key(kDown);
    EXPECT_EQ(Line(), "ab");
    EXPECT_EQ(g_cConsole.m_nCursor, 1);
}

// Column 4 tells candidates from the other posts: prompt and help text start at column 0, an
// entered line at column 2.
std::vector<Post> CandidatePosts() {
    std::vector<Post> found;
    for (const Post& p : gFake.posts)
        if (p.column == 4)
            found.push_back(p);
    return found;
}

// A page holds 15 of the 20 candidates, in rows 6 to 20. The second Tab starts at index 5 and so
// ends exactly on the last one, cmd119. Moving on by five each time, the five Tabs start at 0, 5,
// 10, 15 and 20, and 20 wraps to 0.
TEST_F(ConsoleTest, TabPagesThroughManyCandidates) {
    for (int i = 0; i < 20; ++i)
        gFake.candidates.push_back("cmd" + std::to_string(100 + i));
    gFake.completed = "cmd1";
    Open();
    Type("c\t");
    EXPECT_EQ(Line(), "cmd1");
    EXPECT_EQ(g_cConsole.m_nCursor, 4);
    std::vector<Post> shown = CandidatePosts();
    ASSERT_EQ(shown.size(), 15u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, "cmd" + std::to_string(100 + i));
        EXPECT_EQ(shown[i].row, 6 + static_cast<int>(i));
        EXPECT_FLOAT_EQ(shown[i].seconds, 4.0f);
    }
    gFake.posts.clear();
    Type("\t");
    shown = CandidatePosts();
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown.front().text, "cmd105") << "the next Tab starts at the sixth";
    EXPECT_EQ(shown.back().text, "cmd119");
    gFake.posts.clear();
    // Three pages of 15 make 45 posts, so index 30 is the first row of the third page, which is
    // the fifth Tab in all.
    Type("\t\t\t");
    shown = CandidatePosts();
    ASSERT_EQ(shown.size(), 45u);
    EXPECT_EQ(shown[30].text, "cmd100") << "the list wraps round";
    EXPECT_EQ(shown[44].text, "cmd114");
}

// The second number is what one Tab shows; a single candidate is not listed at all.
struct FewCandidatesCase {
    int count;
    size_t shown;
};

TEST_F(ConsoleTest, TabWithFewCandidates) {
    const FewCandidatesCase cases[] = {{0, 0}, {1, 0}, {3, 3}, {14, 14}};
    for (const FewCandidatesCase& c : cases) {
        SCOPED_TRACE(c.count);
        ResetConsole();
        gFake.posts.clear();
        gFake.candidates.clear();
        for (int i = 0; i < c.count; ++i)
            gFake.candidates.push_back("n" + std::to_string(i));
        Open();
        // Two Tabs, so twice the list is expected, and the post at index c.shown is the first of
        // the second Tab. For three candidates that is index 3, "n0" again, where a paged list
        // would have moved on.
        Type("n\t\t");
        std::vector<Post> shown = CandidatePosts();
        ASSERT_EQ(shown.size(), 2 * c.shown);
        if (c.shown > 0) {
            EXPECT_EQ(shown[c.shown].text, "n0") << "short lists always start at the first";
            EXPECT_FLOAT_EQ(shown[0].seconds, 1.0f);
        }
        // The help text is looked for among all posts, also with no candidates, since it does not
        // depend on there being a list.
        bool preInterp = false;
        for (const Post& p : gFake.posts)
            preInterp |= p.text == "help text" && p.column == 0 && p.row == 1 && p.seconds == 1.0f;
        EXPECT_TRUE(preInterp);
    }
}

struct ConsoleKeyCase {
    int language;
    unsigned short key;
    unsigned short notKey;
};

TEST_F(ConsoleTest, ConsoleKeyDependsOnLanguage) {
    const ConsoleKeyCase cases[] = {{5, 3, '`'}, {2, 0xB0, '`'}, {0, '`', 0xB0}, {1, '`', 3}};
    for (const ConsoleKeyCase& c : cases) {
        SCOPED_TRACE(c.language);
        ResetConsole();
        // Opening the console in the previous case switched the mode on, and the wrong key would
        // then be handed to the GUI.
        gFake.keyboardMode = 0;
        gConsoleClient.language = c.language;
        g_bMouseCameraRotateToggle = true;
        EXPECT_EQ(HandleWMCharMessage(c.notKey), 0);
        EXPECT_EQ(g_cConsole.m_bOpen, 0);
        EXPECT_EQ(HandleWMCharMessage(c.key), 1);
        EXPECT_EQ(g_cConsole.m_bOpen, 1);
        // The last case also sends the character 3, as its wrong key, and expects rotation to stay
        // on: 3 turns it off only where it is the console key.
        EXPECT_EQ(g_bMouseCameraRotateToggle, c.key != 3) << "the character 3 turns camera rotation off";
    }
}

struct CheatsCase {
    const char* settings;
    int opens;
};

// Only the value 1 opens the console. A missing file, a missing or empty entry, 2, and a number
// too large for 64 bits all leave it closed, yet the key still returns 1, so it is not treated as
// ordinary input.
TEST_F(ConsoleTest, ConsoleKeyIsTakenButOpensOnlyWithCheats) {
    const CheatsCase cases[] = {
        {nullptr, 0},
        {"[Game Options]\nOther=1\n", 0},
        {"[Game Options]\nEnableCheats=\n", 0},
        {"[Game Options]\nEnableCheats=2\n", 0},
        {"[Game Options]\nEnableCheats=99999999999999999999\n", 0},
        {"[Game Options]\nEnableCheats=1\n", 1},
    };
    for (const CheatsCase& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(no file)");
        ResetConsole();
        gFake = FakeServices{};
        gConsoleClient.keyboardModalOffs = 0;
        SetSettings(c.settings);
        EXPECT_EQ(HandleWMCharMessage(kConsoleKey), 1);
        EXPECT_EQ(g_cConsole.m_bOpen, c.opens);
        // The expected flag doubles as a count: one opening switches the mode on, clears the input
        // events once and turns the modal keyboard off once, while a refused one does none of
        // these.
        EXPECT_EQ(gFake.keyboardMode, c.opens);
        EXPECT_EQ(gFake.clears, c.opens);
        EXPECT_EQ(gConsoleClient.keyboardModalOffs, c.opens);
    }
}

TEST_F(ConsoleTest, ClosingRestoresKeyboardModeAndKeepsTheLine) {
    Open();
    Type("ab");
    HandleWMCharMessage(kConsoleKey);
    EXPECT_EQ(g_cConsole.m_bOpen, 0);
    EXPECT_EQ(gFake.keyboardMode, 0) << "the console switched keyboard mode on, so it switches it off";
    EXPECT_EQ(Line(), "ab");

    gFake.keyboardMode = 1;
    Open();
    Key(kEscape);
    EXPECT_EQ(g_cConsole.m_bOpen, 0);
    EXPECT_EQ(gFake.keyboardMode, 1) << "keyboard mode was already on";
}

// Return only closes the console, echoes the line and sets m_bEntered; the interpreter runs in the
// next pass of the frame loop, which then clears line and flag. These messages go through the
// window procedure to cover the whole route.
TEST_F(ConsoleTest, ReturnRunsTheLineThroughTheInterpreterAtTheNextFrame) {
    WinMessageHandler(nullptr, WM_CHAR, kConsoleKey, 0);
    for (char c : std::string("give 5"))
        WinMessageHandler(nullptr, WM_CHAR, static_cast<unsigned char>(c), 0);
    WinMessageHandler(nullptr, WM_KEYDOWN, kReturn, 0);
    EXPECT_EQ(g_cConsole.m_bOpen, 0);
    EXPECT_EQ(g_cConsole.m_bEntered, 1);
    EXPECT_TRUE(gFake.interpreted.empty());
    // Typing may have posted help text before, so only the last two posts are compared.
    ASSERT_GE(gFake.posts.size(), 2u);
    EXPECT_EQ(gFake.posts[gFake.posts.size() - 2].text, "* ");
    EXPECT_EQ(gFake.posts.back().text, "give 5");
    EXPECT_EQ(gFake.posts.back().column, 2);

    gFake.posts.clear();
    RunOnGameThread([] { UpdateScreen(0.0f, 0, 0); });
    EXPECT_TRUE(gFake.interpreted.empty()) << "the frame drawn during a load runs nothing";
    RunOnGameThread([] { FrameLoopPass(nullptr); });
    ASSERT_EQ(gFake.interpreted.size(), 1u);
    EXPECT_EQ(gFake.interpreted[0], "give 5");
    ASSERT_EQ(gFake.posts.size(), 1u) << "a closed console posts only the result";
    EXPECT_EQ(gFake.posts[0].text, "done");
    EXPECT_EQ(gFake.posts[0].row, 1);
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(g_cConsole.m_bEntered, 0);
    // A second pass shows that the line was used up and does not run again.
    RunOnGameThread([] { FrameLoopPass(nullptr); });
    EXPECT_EQ(gFake.interpreted.size(), 1u);
}

TEST_F(ConsoleTest, OpenConsolePostsPromptAndLineEachFrame) {
    Open();
    Type("ab");
    // Drops what opening and typing posted, so that the count below covers a single call.
    gFake.posts.clear();
    PostConsoleLine();
    ASSERT_EQ(gFake.posts.size(), 2u);
    EXPECT_EQ(gFake.posts[0].text, ">");
    EXPECT_EQ(gFake.posts[1].text, "ab");
    EXPECT_FLOAT_EQ(gFake.posts[1].seconds, 5.0f);
    EXPECT_TRUE(gFake.interpreted.empty());
}

struct ClosedKeyCase {
    int keyboardMode;
    WPARAM key;
    std::vector<int> guiKeys;
    int result;
};

// In keyboard mode the arrows reach the GUI as characters 28 to 31, in the order left, up, right,
// down, and Return as 13. F10 is taken without reaching the GUI, and with the mode off nothing is
// passed on.
TEST_F(ConsoleTest, KeysWithTheConsoleClosed) {
    const ClosedKeyCase cases[] = {
        {1, kLeft, {28}, 0}, {1, kUp, {29}, 0},     {1, kRight, {30}, 0}, {1, kDown, {31}, 0},
        {0, kLeft, {}, 0},   {1, kReturn, {13}, 0}, {1, kF10, {}, 1},     {0, 65, {}, 0},
    };
    for (const ClosedKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        gConsoleClient.guiKeys.clear();
        gFake.keyboardMode = c.keyboardMode;
        EXPECT_EQ(HandleWMKeyDownMessage(nullptr, c.key, 0), c.result);
        EXPECT_EQ(gConsoleClient.guiKeys, c.guiKeys);
    }
    gConsoleClient.guiKeys.clear();
    gFake.keyboardMode = 1;
    // For a character the handler returns the GUI's own answer. Of the three q's below only the
    // first two reach the GUI, because the third comes with keyboard mode off.
    gConsoleClient.guiTakes = 1;
    EXPECT_EQ(HandleWMCharMessage('q'), 1);
    gConsoleClient.guiTakes = 0;
    EXPECT_EQ(HandleWMCharMessage('q'), 0);
    gFake.keyboardMode = 0;
    EXPECT_EQ(HandleWMCharMessage('q'), 0);
    EXPECT_EQ(gConsoleClient.guiKeys, (std::vector<int>{'q', 'q'}));
}

TEST_F(ConsoleTest, RealServicesUseTheInputSystemsKeyboardMode) {
    g_ConsoleServices = DefaultConsoleServices();
    RunOnGameThread([] {
        HandleWMCharMessage(kConsoleKey);
        Type("ab");
        EXPECT_EQ(Line(), "") << "without an input system there is no keyboard mode";
        // Closes the console again, so that the press after the input system exists is an opening
        // one.
        HandleWMCharMessage(kConsoleKey);
        // Made after the default table was installed, so the services have to look the input
        // system up at each call and cannot keep an earlier pointer.
        g_pQelInput = new CQelInput();
        ASSERT_EQ(g_pQelInput->GetKeyboardMode(), 0);
        HandleWMCharMessage(kConsoleKey);
        EXPECT_EQ(g_pQelInput->GetKeyboardMode(), 1);
        Type("ab");
        EXPECT_EQ(Line(), "ab");
        delete g_pQelInput;
        g_pQelInput = nullptr;
    });
}

// Each line holds the time, K for a key or C for a character, and the decimal code. The snapshot
// is divided by 1000 and truncated: 123456789 is written as 123456. A line needs both capture
// switched on and a file, so the first 65 and the final 66 leave none.
TEST_F(ConsoleTest, CaptureWritesKeyAndCharacterLines) {
    std::string path = m_env.Root().Join("capture.txt");
    gConsoleClient.file = new CQelFile(("NOALIAS:" + path).c_str(), 0xFFFF, "w");
    ASSERT_EQ(gConsoleClient.file->FileOpened(), 1);
    gConsoleClient.timer.m_nSnapshotTime = 123456789;
    Key(65);  // no capture yet
    gConsoleClient.capture = 1;
    Key(65);
    HandleWMCharMessage('a');
    Key(kLeft);  // keyboard mode off: the arrow is written and goes nowhere
    // Closed before it is read back, so that all lines are in the file.
    delete gConsoleClient.file;
    gConsoleClient.file = nullptr;
    Key(66);  // no file
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "123456 K 65\n123456 C 97\n123456 K 37\n");
}

// While playback runs, the window's own keys are ignored and the recorded
// keys, which playback hands over through the shell without a window, act.
TEST_F(ConsoleTest, PlayBackIgnoresLiveKeysAndReplaysRecordedOnes) {
    ASSERT_NE(g_cClientShellServices.HandleWMKeyDownMessage, nullptr);
    ASSERT_NE(g_cClientShellServices.HandleWMCharMessage, nullptr);
    Open();
    Type("ab");
    gConsoleClient.playBack = 1;
    // The handle only has to be non-null to mark the key as coming from the window. The cursor
    // stays at 2; the replayed Left moves it to 1, and "x" then goes between "a" and "b".
    HandleWMKeyDownMessage(reinterpret_cast<HWND>(1), kLeft, 0);
    EXPECT_EQ(g_cConsole.m_nCursor, 2);
    g_cClientShellServices.HandleWMKeyDownMessage(kLeft);
    EXPECT_EQ(g_cConsole.m_nCursor, 1);
    g_cClientShellServices.HandleWMCharMessage('x');
    EXPECT_EQ(Line(), "axb");
}

// A recorded Return, Escape or arrow key carries its character as a line of
// its own: replayed, the key does not hand the character on a second time.
TEST_F(ConsoleTest, AReplayedKeyGivesItsRecordedCharacterOnce) {
    // The console stays closed here, so with keyboard mode on the characters go to the GUI, where
    // they can be counted.
    gFake.keyboardMode = 1;
    gConsoleClient.playBack = 1;
    for (WPARAM key : {kReturn, kLeft, kEscape}) {
        SCOPED_TRACE(key);
        gConsoleClient.guiKeys.clear();
        // Left is the only one of the three whose character, 28, differs from its key code; Return
        // and Escape are 13 and 27 both ways.
        const unsigned short character = key == kLeft ? 28 : static_cast<unsigned short>(key);
        g_cClientShellServices.HandleWMKeyDownMessage(static_cast<unsigned>(key));
        g_cClientShellServices.HandleWMCharMessage(character);
        EXPECT_EQ(gConsoleClient.guiKeys, std::vector<int>{character});
    }
}

}  // namespace
