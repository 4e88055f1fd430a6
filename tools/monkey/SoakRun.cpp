/*
 * Plays the game under seeded random input on an X display of its own until the time is up, a
 * fault is found or the stop flag is set. Run makes a temporary folder, starts the server and the
 * game, then loops: GameRunning reaps an ended game, Watch reads the GUI state, the pixels and the
 * log, and the pass goes either to a move of Road or to one random action. Helpers report trouble
 * by adding to m_aFaults, and an entry there ends the loop. m_nGame is shared by nearly all of
 * them: positive while the child must still be reaped, -1 once it has been.
 */
#include "SoakRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "KeyMapSetting.h"
#include "PlayProcess.h"
#include "ProcessStacks.h"
#include "XServer.h"

namespace {

// A file that cannot be opened and an empty one both give "", so callers read "" as nothing new
// yet. Binary mode keeps string lengths equal to byte offsets, which ScanLog relies on when it
// passes its position as from.
std::string ReadFile(const std::string& path, size_t from = 0) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    in.seekg(static_cast<std::streamoff>(from));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Waits up to the seconds for the child to end; its status word, or -1
// while it still runs.
int WaitFor(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        // An error, such as ECHILD for a child already reaped, counts as ended, so EndProcess does
        // not go on to SIGKILL.
        if (done < 0)
            return 0;
        Sleep(50);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// Asks with SIGTERM, allows ten seconds, then kills and reaps. The pid is set to -1 through the
// reference, so a second call does nothing; the server gets such a second call when the destructor
// follows a full Run.
void EndProcess(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (WaitFor(pid, 10.0) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

double Megabytes(long kilobytes) {
    return static_cast<double>(kilobytes) / 1024.0;
}

// Minutes and seconds with the fraction cut off and no hours: 125.9 gives "2:05" and 3725 gives
// "62:05".
std::string Stamp(double seconds) {
    const long whole = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

const char* const kSanitizerMarks[] = {
    "ERROR: AddressSanitizer",           "ERROR: LeakSanitizer",     "runtime error:",
    "ERROR: UndefinedBehaviorSanitizer", "WARNING: ThreadSanitizer", "WARNING: MemorySanitizer",
    // The renderer's checking mode (QEL_GL_CHECK).
    "GL check: ",
};

}  // namespace

// A Run that went its full length has already ended both processes. This matters when Run returned
// early, for example with the server up but the game not started. The game goes before the display
// it draws on.
SoakRun::~SoakRun() {
    if (m_nGame > 0) {
        kill(m_nGame, SIGKILL);
        waitpid(m_nGame, nullptr, 0);
    }
    m_cX.Disconnect();
    EndProcess(m_nServer);
}

// Counted from the m_tStart that Run sets. The m_t members of type double hold these seconds,
// while the time_point ones hold raw clock readings, so the two kinds must not be mixed.
double SoakRun::Seconds() const {
    return std::chrono::duration<double>(Clock::now() - m_tStart).count();
}

// Finds the VmRSS line and lets strtol skip the blanks and stop at the unit: "VmRSS:   51200 kB"
// gives 51200. A process that is gone has no such file, and a zombie's file has no such line; both
// give -1.
long SoakRun::ResidentKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Takes the mark that stands earliest in the text, whatever its place in the table; npos is the
// largest size_t, so a mark not found loses in std::min. For "a\nx runtime error: y\nb" the mark
// is at 4 and the newline before it at 1, so the result runs from 2 up to the newline at 20: "x
// runtime error: y". On a last line without a newline the length is too large and substr cuts it
// at the end of the text.
std::string SoakRun::SanitizerLine(const std::string& text) {
    size_t first = std::string::npos;
    for (const char* mark : kSanitizerMarks)
        first = std::min(first, text.find(mark));
    if (first == std::string::npos)
        return "";
    const size_t start = text.rfind('\n', first);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return text.substr(from, text.find('\n', first) - from);
}

std::string SoakRun::StartServer() {
    const std::string failed = StartXvfb(m_nServer, m_sDisplay);
    if (!failed.empty())
        return failed;
    // When this fails the server is already running; m_nServer keeps its pid so that the
    // destructor can end it.
    return m_cX.Open(m_sDisplay) ? "" : "no XTest on " + m_sDisplay;
}

// Puts back everything that belongs to one start of the game, while the totals of the whole soak
// carry on. Used for the first start and after a clean exit.
std::string SoakRun::StartGame() {
    ++m_nRun;
    m_bWindow = false;
    m_sLastState.clear();
    m_tGameStart = m_tResponse = Clock::now();
    m_cState = outside::GuiState();
    // The watchdog's counts must be added to the totals before Reset; Report adds the current
    // start's counts on top of these.
    m_nPictures += m_cPicture.Pictures();
    m_nSlowFrames += m_cPicture.SlowFrames();
    m_nSlowTold = 0;
    m_cPicture.Reset();
    m_cRoad.Stop();
    m_tArrived = -1.0;
    // Each start of the game takes the tour from its first title menu.
    m_bTourDue = true;
    // Restarts the count towards Road's Escape presses, so time spent away from play in the
    // previous start is not held against this one.
    m_tInPlay = Seconds();
    const PlayProcess play{m_sFolder, m_sDisplay, m_cOptions.buildDir, true, {}};
    m_nGame = play.Start();
    return m_nGame > 0 ? "" : "no fork";
}

// Besides answering, this reaps the child and clears m_nGame, so the exit status is seen once and
// has to be judged here. A false return does not tell a clean exit from a fault; Run looks at
// m_aFaults for that.
bool SoakRun::GameRunning() {
    if (m_nGame <= 0)
        return false;
    int status = 0;
    if (waitpid(m_nGame, &status, WNOHANG) != m_nGame)
        return true;
    m_nGame = -1;
    // Scanned before the exit status is judged, so a sanitizer's report stands in the list ahead
    // of the exit code that goes with it. It can also turn an exit with code 0 into a fault.
    ScanLog();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // An exit that StopGame asked for is not one of the clean exits on the way, and nothing is
        // started again.
        if (m_bStopping)
            return false;
        ++m_nCleanExits;
        std::printf("soak: %s the game ended (exit code 0); starting it again\n", Stamp(Seconds()).c_str());
        return false;
    }
    // Reached while stopping too: a game that dies of the signal, instead of handling it and
    // returning 0, is a fault.
    Fault(WIFEXITED(status) ? "the game ended with exit code " + std::to_string(WEXITSTATUS(status))
                            : "the game ended on signal " + std::to_string(WTERMSIG(status)) + " (" +
                                  strsignal(WTERMSIG(status)) + ")");
    return false;
}

// Searches again on each call until a window is found, then answers from m_bWindow. Watch clears
// that flag when reading the window fails, which sets the search going again.
bool SoakRun::FindWindow() {
    if (!m_bWindow && m_nGame > 0 && m_cX.FindWindowOf(m_nGame)) {
        m_bWindow = true;
        m_tResponse = Clock::now();
        m_cX.Focus();
    }
    return m_bWindow;
}

// An entry reads like "2:05 run 1: the game ended with exit code 3". Adding one is enough to end
// the soak, as Run's loop goes on just while the list is empty.
void SoakRun::Fault(const std::string& what) {
    m_aFaults.push_back(Stamp(Seconds()) + " run " + std::to_string(m_nRun) + ": " + what);
    std::printf("soak: FAULT %s\n", m_aFaults.back().c_str());
}

void SoakRun::Hang(const std::string& what) {
    Fault(what);
    // The stacks of every thread, for the report, before the game ends.
    const std::string stacks = m_sFolder + "/hang-stacks.txt";
    if (FILE* out = std::fopen(stacks.c_str(), "w")) {
        PrintStuckProcess(out, m_nGame, what, m_sFolder + "/play.log");
        std::fclose(out);
        std::printf("%ssoak: the stacks of the hung game are in %s\n", ReadFile(stacks).c_str(), stacks.c_str());
    }
    // Killed and reaped here with m_nGame cleared, so neither GameRunning nor StopGame sees this
    // process again and reports the SIGKILL as a second fault.
    kill(m_nGame, SIGKILL);
    waitpid(m_nGame, nullptr, 0);
    m_nGame = -1;
}

void SoakRun::ScanLog() {
    const std::string text = ReadFile(m_sFolder + "/play.log", m_nLogScanned);
    // A line still being written is read again next time.
    const size_t end = text.rfind('\n');
    if (end == std::string::npos)
        return;
    const std::string line = SanitizerLine(text.substr(0, end + 1));
    // Moves past whole lines alone: with "ab\ncd" the newline is at 2, the position grows by 3 and
    // "cd" is left for the next scan. The position moves whether or not a report was found, so the
    // same report is not told twice. Of several reports in one stretch the first becomes the
    // fault.
    m_nLogScanned += end + 1;
    if (!line.empty())
        Fault("sanitizer report: " + line);
}

void SoakRun::Sample() {
    if (m_nGame <= 0 || Clock::now() - m_tSample < std::chrono::duration<double>(m_cOptions.sampleSeconds))
        return;
    // Set before the process is checked, so a sample that has to be skipped is tried again after a
    // full period and not on the next pass.
    m_tSample = Clock::now();
    // Only the game's own process: scripts/play runs as bash until it
    // starts the game in its place.
    std::error_code error;
    const std::string program =
        std::filesystem::read_symlink("/proc/" + std::to_string(m_nGame) + "/exe", error).filename().string();
    if (error || program != "qvgame")
        return;
    const long kilobytes = ResidentKilobytes(m_nGame);
    if (kilobytes < 0)
        return;
    m_aSamples.push_back({Seconds(), m_nRun, kilobytes});
    // Opened for appending and closed again for the one row, so the rows so far are in the file
    // even if the soak is cut short.
    std::ofstream(m_sFolder + "/rss.tsv", std::ios::app)
        << static_cast<long>(Seconds()) << '\t' << m_nRun << '\t' << kilobytes << '\n';
    // Prints at the first sample and then when the minute changes: samples at 59 s and 61 s fall
    // in minutes 0 and 1 and print, 61 s and 119 s do not. The size test has to come first, as
    // size() - 2 would wrap round with a single sample.
    if (m_aSamples.size() == 1 || static_cast<long>(m_aSamples.back().seconds) / 60 !=
                                      static_cast<long>(m_aSamples[m_aSamples.size() - 2].seconds) / 60)
        std::printf("soak: %s rss %.1f MB, %ld actions, on %s\n", Stamp(Seconds()).c_str(),
                    Megabytes(kilobytes), m_nActions, m_cState.TopLayout().c_str());
    std::fflush(stdout);
}

bool SoakRun::Watch() {
    // Compared after ScanLog, which returns nothing; a longer list is how a report in the log is
    // noticed.
    const size_t faults = m_aFaults.size();
    const std::string text = ReadFile(m_sFolder + "/gui.txt");
    // Empty text is passed over, so a file not there yet, or caught empty while being rewritten,
    // does not count as a response.
    if (!text.empty() && text != m_sLastState) {
        m_sLastState = text;
        m_tResponse = Clock::now();
        // Parsed into a fresh state, so text that does not parse leaves the last good m_cState in
        // place. The change in the file still counted as a response.
        outside::GuiState state;
        if (state.Parse(text)) {
            m_cState = state;
            m_aScreens.insert(state.TopLayout());
        }
    }
    const double now = Seconds();
    // Told on each pass, also when the state is the same as before: a frame count that stands
    // still can be timed only against a now that moves on.
    m_cPicture.World(m_cState.world, m_cState.worldClock, m_cState.TopLayout(), now, m_cState.frames);
    if (m_cPicture.SlowFrames() != m_nSlowTold) {
        m_nSlowTold = m_cPicture.SlowFrames();
        m_fLongestSlowFrame = std::max(m_fLongestSlowFrame, m_cPicture.LastSlowFrame());
        std::printf("soak: %s a slow frame: the game's frame count stood for %.1f s (on %s)\n", Stamp(now).c_str(),
                    m_cPicture.LastSlowFrame(), m_cState.TopLayout().c_str());
    }
    // The window's pixels, sampled: the watchdog's picture, and a game still
    // drawing while the screen stays the same (a view turned with the mouse
    // held).
    if (m_bWindow && m_cPicture.PictureDue(now)) {
        std::vector<uint8_t> rgb;
        const auto start = Clock::now();
        if (m_cX.Read(rgb)) {
            const uint64_t hash = PictureWatch::Hash(rgb);
            // Covers the read and the hash together, and successful reads alone; Report divides
            // the sum by the number of pictures.
            m_fPictureCost += std::chrono::duration<double>(Clock::now() - start).count();
            if (hash != m_nPixelHash)
                m_tResponse = Clock::now();
            m_nPixelHash = hash;
            m_cPicture.Picture(hash, now);
        } else {
            // The window went (a change of display mode): find it again.
            m_bWindow = false;
        }
    }
    const double quiet = std::chrono::duration<double>(Clock::now() - m_tResponse).count();
    // Kept ahead of the checks below, so a load that itself becomes the fault still shows as the
    // longest in the report.
    m_fLongestLoad = std::max(m_fLongestLoad, m_cPicture.LoadSeconds(now));
    ScanLog();
    // A report in the log comes before the hang checks. The game is then left alive for StopGame
    // to end, whereas Hang kills it at once.
    if (m_aFaults.size() != faults)
        return false;
    if (!m_cPicture.Fault().empty()) {
        Hang(m_cPicture.Fault());
        return false;
    }
    const double sinceStart = std::chrono::duration<double>(Clock::now() - m_tGameStart).count();
    if (!m_bWindow && !FindWindow() && sinceStart > m_cOptions.startSeconds) {
        Hang("no window " + std::to_string(static_cast<int>(sinceStart)) + " s after the game's start");
        return false;
    }
    if (m_bWindow && quiet > m_cOptions.hangSeconds) {
        Hang("no response for " + std::to_string(static_cast<int>(quiet)) +
             " s (neither the GUI state nor the window's pixels changed)");
        return false;
    }
    return true;
}

// The layout is matched by its first eight letters, so variants of the main menu count as well.
// The control's own visible and enabled flags are not asked: the box of Exit is barred even when
// the button is greyed out. A BTN_EXIT on other layouts stays clickable.
bool SoakRun::Clickable(int x, int y) const {
    for (const outside::Panel& panel : m_cState.panels) {
        if (!panel.Visible() || panel.layout.compare(0, 8, "mainmenu") != 0)
            continue;
        for (const outside::Control& control : panel.controls)
            if (control.tag == "BTN_EXIT" && control.box.Holds(x, y))
                return false;
    }
    return true;
}

void SoakRun::ControlCentre(uint32_t pick, int& x, int& y) const {
    // The controls a player can reach: the top modal panel's, else every
    // visible panel's; list rows count as controls.
    std::vector<const outside::Box*> boxes;
    const outside::Panel* modal = nullptr;
    // No break here: with several visible modal panels the last in the list wins.
    for (const outside::Panel& panel : m_cState.panels)
        if (panel.Visible() && panel.modal)
            modal = &panel;
    for (const outside::Panel& panel : m_cState.panels) {
        if (!panel.Visible() || (modal != nullptr && &panel != modal))
            continue;
        for (const outside::Control& control : panel.controls) {
            // A hidden or disabled control takes its rows out with it.
            if (!control.visible || !control.enabled)
                continue;
            if (control.box.width > 0 && control.box.height > 0)
                boxes.push_back(&control.box);
            for (const outside::Control& row : control.rows)
                if (row.box.width > 0 && row.box.height > 0)
                    boxes.push_back(&row.box);
        }
    }
    // With nothing to click, x and y keep the values the caller put in, so a control click falls
    // back to the action's random point.
    if (boxes.empty())
        return;
    // The modulo maps a pick of any size onto the list: 17 with 5 boxes takes index 2. The
    // pointers lead into m_cState, so the state must not be replaced while they are in use.
    const outside::Box& box = *boxes[pick % boxes.size()];
    // A box may reach past the window's edge: left -40 and width 60 have their middle at -10,
    // which becomes 0.
    x = std::clamp(box.left + box.width / 2, 0, m_cX.Width() - 1);
    y = std::clamp(box.top + box.height / 2, 0, m_cX.Height() - 1);
}

void SoakRun::Perform(const MonkeyAction& a) {
    int x = MonkeyInput::ToPixel(a.x, m_cX.Width()), y = MonkeyInput::ToPixel(a.y, m_cX.Height());
    const int toX = MonkeyInput::ToPixel(a.toX, m_cX.Width()),
              toY = MonkeyInput::ToPixel(a.toY, m_cX.Height());
    // Done before the Clickable test, so a control click whose pick lands on Exit is turned away
    // like a random one.
    if (a.kind == MonkeyAction::kControlClick)
        ControlCentre(a.pick, x, y);
    const bool clicks = a.kind == MonkeyAction::kClick || a.kind == MonkeyAction::kRightClick ||
                        a.kind == MonkeyAction::kDoubleClick || a.kind == MonkeyAction::kDrag ||
                        a.kind == MonkeyAction::kControlClick;
    // For a drag this tests the point where the button goes down; the point of release is not
    // tested.
    if (clicks && !Clickable(x, y)) {
        m_cX.MoveTo(x, y);
        return;
    }
    switch (a.kind) {
        case MonkeyAction::kClick:
        case MonkeyAction::kControlClick:
            m_cX.Click(x, y);
            break;
        case MonkeyAction::kRightClick:
            m_cX.MoveTo(x, y);
            Sleep(100);
            m_cX.Button(3, true);
            Sleep(80);
            m_cX.Button(3, false);
            break;
        case MonkeyAction::kDoubleClick:
            m_cX.MoveTo(x, y);
            Sleep(100);
            // The second press follows the first by about 100 ms: 40 held and 60 released.
            for (int i = 0; i < 2; ++i) {
                m_cX.Button(1, true);
                Sleep(40);
                m_cX.Button(1, false);
                Sleep(60);
            }
            break;
        case MonkeyAction::kDrag: {
            m_cX.MoveTo(x, y);
            Sleep(100);
            // A drag by the right button one time in four (it turns the view).
            const int button = (a.pick & 3) == 0 ? 3 : 1;
            m_cX.Button(button, true);
            const int steps = 8;
            for (int i = 1; i <= steps; ++i) {
                // Whole milliseconds per step: a holdMs of 400 gives 50 each, and one below 8
                // gives no pause at all.
                Sleep(a.holdMs / steps);
                // Multiplying before dividing keeps the integer steps even and lands exactly on
                // the target at i = 8. From x = 100 to 50 the first step is -50 * 1 / 8 = -6, so
                // 94.
                m_cX.MoveTo(x + (toX - x) * i / steps, y + (toY - y) * i / steps);
            }
            m_cX.Button(button, false);
            break;
        }
        case MonkeyAction::kKeyTap:
            m_cX.HoldKey(a.key, 0.06);
            break;
        case MonkeyAction::kKeyHold:
            m_cX.HoldKey(a.key, a.holdMs / 1000.0);
            break;
        case MonkeyAction::kWheel:
            m_cX.MoveTo(x, y);
            for (int i = 0; i < std::abs(a.turns); ++i) {
                // X reports the wheel as buttons: 4 is one notch up, 5 one notch down.
                m_cX.Button(a.turns > 0 ? 4 : 5, true);
                m_cX.Button(a.turns > 0 ? 4 : 5, false);
                Sleep(30);
            }
            break;
        case MonkeyAction::kMove:
        case MonkeyAction::kKinds:
            m_cX.MoveTo(x, y);
            break;
    }
}

// Must run before Road in each pass, as Road decides by the m_sTop, m_tTopSince and m_tInPlay set
// here. The time since the last call goes to the screen on top now: last counted at 10.0 and
// called at 10.6, it adds 0.6 s to the present one, even if that has just appeared.
void SoakRun::CountScreenTime() {
    const double now = Seconds();
    const std::string top = m_bWindow ? m_cState.TopLayout() : std::string("(no window)");
    m_aScreenSeconds[top] += now - m_tCounted;
    m_tCounted = now;
    // Visits are counted on a change of screen, so staying on the title counts once.
    if (top != m_sTop) {
        m_sTop = top;
        m_tTopSince = now;
        if (top == AreaRoad::kTitle)
            ++m_nTitleVisits;
    }
    if (AreaRoad::InPlay(m_cState))
        m_tInPlay = now;
}

AreaRoad::Keys SoakRun::Keys() const {
    AreaRoad::Keys keys;
    std::error_code error;
    // A missing folder sets error and the loop does not start, so the road gets its default keys.
    // The first settings file found ends the walk.
    for (std::filesystem::recursive_directory_iterator entry(m_sFolder + "/user/data", error), end;
         !error && entry != end; entry.increment(error))
        if (entry->path().filename() == "qvmirel2.ini") {
            const std::string settings = ReadFile(entry->path().string());
            // The defaults where the settings bind no key the road can name.
            for (auto [action, key] : {std::pair{"224", &keys.pause}, std::pair{"239", &keys.useTarget},
                                       std::pair{"205", &keys.nextTarget}}) {
                const std::string bound = KeyOfAction(settings, action);
                if (!bound.empty())
                    *key = bound;
            }
            // The newline in front ties the match to the start of a line.
            keys.reverseButtons = settings.find("\nReverse Mouse Buttons=1") != std::string::npos;
            break;
        }
    return keys;
}

// True means the pass is used up, even when that was just a short wait, and Run then sends no
// random input. A road that is under way therefore has the pointer and keyboard to itself.
bool SoakRun::Road() {
    const double now = Seconds();
    // The title visits, in numbers: the fifth with no tour due gives 5 % 4 = 1 and starts one
    // after 5 s, the eighth gives 0 and is left alone. A tour that is due starts after 1 s
    // whatever the count.
    if (!m_cRoad.Active()) {
        // From the title menu the player's tour is taken at once at the
        // game's first title menu and after the quit from play (a second
        // game in the same process), otherwise after a few seconds of the
        // monkey's input there, three visits in four: the fourth leaves the
        // menus and character generation to the monkey alone.
        if (m_sTop == AreaRoad::kTitle && now - m_tTopSince >= (m_bTourDue ? 1.0 : 5.0) &&
            (m_nTitleVisits % 4 != 0 || m_bTourDue)) {
            m_bTourDue = false;
            ++m_nRoads;
            // Read again for each tour and each quit, so a binding changed in the settings file
            // since the last one is picked up.
            m_cRoad.SetKeys(Keys());
            m_cRoad.BeginTour(now);
            std::printf("soak: %s the player's tour (a new character, the fight, the race, the save %s, the quit "
                        "and the load of %s)\n",
                        Stamp(now).c_str(), m_cRoad.SaveName().c_str(), m_cRoad.LoadName().c_str());
            std::fflush(stdout);
            return true;
        }
        // A tour due waits for the title menu to settle.
        if (m_bTourDue && m_sTop == AreaRoad::kTitle) {
            Sleep(100);
            return true;
        }
        // In play a while after a tour: the quit to the title, for a
        // second game in the same process.
        if (m_tArrived >= 0.0 && now - m_tArrived > kPlaySeconds && AreaRoad::InPlay(m_cState)) {
            // Back to -1, which stands for no arrival to count from, so one arrival leads to one
            // quit.
            m_tArrived = -1.0;
            m_cRoad.SetKeys(Keys());
            m_cRoad.BeginQuit(now);
            m_bTourDue = true;
            std::printf("soak: %s the quit to the title\n", Stamp(now).c_str());
            return true;
        }
        // Long away from the area and the title (deep in character
        // generation's screens): backed out by Escape towards the title.
        if (m_sTop != AreaRoad::kTitle && now - m_tInPlay > 240.0 && now - m_tBackOut > 3.0) {
            // Spaces the Escapes more than 3 s apart; the passes between them return false and go
            // to random input.
            m_tBackOut = now;
            m_cX.Key("Escape");
            return true;
        }
        return false;
    }
    const RoadMove move = m_cRoad.Next(m_cState, now);
    if (!move.note.empty()) {
        // Counted by the leg, the tour's save name left out.
        m_aLegs[move.note.substr(0, move.note.find(" soak"))] += move.kind == RoadMove::kGaveUp ? 0 : 1;
        std::printf("soak: %s %s%s\n", Stamp(now).c_str(), move.kind == RoadMove::kGaveUp ? "the road gave up: " : "",
                    move.note.c_str());
    }
    switch (move.kind) {
        case RoadMove::kWait:
            Sleep(100);
            break;
        case RoadMove::kPoint:
            // Comes in from three pixels away, so the pointer really moves even if it already
            // stood on the point.
            m_cX.MoveTo(move.x - 3, move.y - 3);
            Sleep(50);
            m_cX.MoveTo(move.x, move.y);
            Sleep(100);
            break;
        case RoadMove::kClick:
            if (m_cRoad.GetKeys().reverseButtons) {
                // The game takes the right button for the left.
                m_cX.MoveTo(move.x, move.y);
                Sleep(100);
                m_cX.Button(3, true);
                Sleep(80);
                m_cX.Button(3, false);
            } else {
                m_cX.Click(move.x, move.y);
            }
            break;
        case RoadMove::kKey:
            m_cX.Key(move.key.c_str());
            break;
        case RoadMove::kArrived:
            // Counts whichever road was active, the tour or the quit, while m_nRoads counts tours
            // alone.
            ++m_nArrived;
            m_tArrived = now;
            std::printf("soak: %s the road's end (on %s)\n", Stamp(now).c_str(), m_sTop.c_str());
            break;
        case RoadMove::kGaveUp:
            std::printf("soak: %s the road gave up on %s\n", Stamp(now).c_str(), m_sTop.c_str());
            break;
    }
    std::fflush(stdout);
    return true;
}

void SoakRun::StopGame() {
    if (m_nGame <= 0)
        return;
    // Set before the first GameRunning below, which would otherwise count the exit as one on the
    // way.
    m_bStopping = true;
    if (FindWindow() && m_cX.Close()) {
        // The close may ask first: its question is answered yes.
        for (int i = 0; i < 200 && GameRunning(); ++i) {
            Sleep(100);
            // Watch no longer runs at this point, so the state is kept fresh here; without that
            // the question would not be seen.
            const std::string text = ReadFile(m_sFolder + "/gui.txt");
            if (text != m_sLastState && m_cState.Parse(text))
                m_sLastState = text;
            const outside::Control* ok = m_cState.FindControl("confirm_p", "BTN_OK");
            // One click in ten rounds, about one a second, leaves the game time to answer before
            // the next.
            if (ok != nullptr && m_cState.TopLayout() == "confirm_p" && i % 10 == 5)
                m_cX.Click(ok->box.left + ok->box.width / 2, ok->box.top + ok->box.height / 2);
        }
    }
    if (m_nGame > 0) {
        // The game ends on SIGTERM as on a close.
        kill(m_nGame, SIGTERM);
        for (int i = 0; i < 300 && GameRunning(); ++i)
            Sleep(100);
    }
    if (m_nGame > 0) {
        Fault("the game did not end on the window's close nor on SIGTERM");
        PrintStuckProcess(stdout, m_nGame, "the game did not end", m_sFolder + "/play.log");
        kill(m_nGame, SIGKILL);
        waitpid(m_nGame, nullptr, 0);
        m_nGame = -1;
    }
}

// Returns 1 also when faults were found; the caller has to ask Faults(). On a return of 0 the
// folder stays, and a server already started is ended by the destructor.
int SoakRun::Run(const volatile sig_atomic_t& stop) {
    m_tStart = m_tSample = Clock::now();
    m_tCounted = 0.0;
    // An array and not a pointer to a literal, because mkdtemp writes the real name over the X
    // letters.
    char folder[] = "/tmp/qvsoakXXXXXX";
    if (mkdtemp(folder) == nullptr) {
        m_aFaults.push_back("no folder");
        return 0;
    }
    m_sFolder = folder;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(m_sFolder + "/scripts", error);
    for (const char* dir : {"data", "config", "state", "cache", "run", "tmp"})
        fs::create_directories(m_sFolder + "/user/" + dir, error);
    // A scripts folder that could not be made shows up here, as the copy then fails.
    fs::copy_file(m_cOptions.playScript, m_sFolder + "/scripts/play", error);
    if (error) {
        m_aFaults.push_back("cannot copy " + m_cOptions.playScript + ": " + error.message());
        return 0;
    }
    const std::string server = StartServer();
    // Holds the first failure of the two: the game is not started when the server did not come up.
    const std::string game = server.empty() ? StartGame() : server;
    if (!game.empty()) {
        m_aFaults.push_back(game);
        return 0;
    }
    std::printf("soak: seed %llu, %.1f minutes, the build %s, the run's folder %s\n",
                static_cast<unsigned long long>(m_cOptions.seed), m_cOptions.minutes,
                m_cOptions.buildDir.c_str(), m_sFolder.c_str());
    std::fflush(stdout);
    const double seconds = m_cOptions.minutes * 60.0;
    while (stop == 0 && Seconds() < seconds && m_aFaults.empty()) {
        if (!GameRunning()) {
            if (!m_aFaults.empty())
                break;
            const std::string again = StartGame();
            if (!again.empty()) {
                Fault(again);
                break;
            }
        }
        // Comes first among the steps of a pass, because Sample, CountScreenTime, Road and Perform
        // all work from the m_cState it reads.
        if (!Watch())
            break;
        Sample();
        CountScreenTime();
        if (!m_bWindow) {
            Sleep(200);
            continue;
        }
        if (Road())
            continue;
        // Drawn just when it will be performed, so passes taken by the road use up none of the
        // seeded sequence.
        const MonkeyAction action = m_cInput.Next();
        Perform(action);
        ++m_nActions;
        Sleep(action.pauseMs);
    }
    if (stop != 0)
        std::printf("soak: %s stopped by a signal\n", Stamp(Seconds()).c_str());
    // The game is stopped while the display connection is still open, since closing its window
    // goes through m_cX. The server follows last.
    StopGame();
    m_cX.Disconnect();
    EndProcess(m_nServer);
    // Picks up what was written to the log up to the end, also when StopGame had to kill the game,
    // a path that makes no scan. It must come before the folder is removed, as a report found here
    // keeps the folder.
    ScanLog();
    if (m_aFaults.empty() && !m_cOptions.keep)
        fs::remove_all(m_sFolder, error);
    return 1;
}

// Meant to be called soon after Run: the time in the first line is read from the running clock and
// goes on growing.
void SoakRun::Report(FILE* out) const {
    std::fprintf(out,
                 "soak: seed %llu: %ld actions in %s, %d start(s) of the game, %d clean exit(s) on the way\n",
                 static_cast<unsigned long long>(m_cOptions.seed), m_nActions, Stamp(Seconds()).c_str(),
                 m_nRun, m_nCleanExits);
    if (!m_aSamples.empty()) {
        long low = m_aSamples.front().kilobytes, high = low;
        for (const RssSample& s : m_aSamples) {
            low = std::min(low, s.kilobytes);
            high = std::max(high, s.kilobytes);
        }
        std::fprintf(
            out, "soak: resident memory: first %.1f MB, lowest %.1f, highest %.1f, last %.1f (%zu samples)\n",
            Megabytes(m_aSamples.front().kilobytes), Megabytes(low), Megabytes(high),
            Megabytes(m_aSamples.back().kilobytes), m_aSamples.size());
    }
    std::string screens;
    for (const std::string& screen : m_aScreens)
        screens += " " + (screen.empty() ? std::string("(none)") : screen);
    std::fprintf(out, "soak: %zu screens reached:%s\n", m_aScreens.size(), screens.c_str());
    std::vector<std::pair<double, std::string>> longest;
    double total = 0.0;
    for (const auto& [screen, seconds] : m_aScreenSeconds) {
        longest.emplace_back(seconds, screen.empty() ? std::string("(none)") : screen);
        total += seconds;
    }
    // Sorting through reverse iterators puts the largest first; the seconds lead in the pair, so
    // they decide before the name does.
    std::sort(longest.rbegin(), longest.rend());
    std::string shares;
    for (size_t i = 0; i < longest.size() && i < 12; ++i)
        shares += " " + longest[i].second + " " + std::to_string(static_cast<int>(longest[i].first + 0.5)) + " s";
    const auto play = m_aScreenSeconds.find(AreaRoad::kInPlay);
    // The share is taken of the time counted on all screens: 90 s in play of 360 s prints 25%.
    // With no time counted, or play not reached, it prints 0 instead of dividing by zero or
    // reading past the map's end.
    std::fprintf(out, "soak: time on top:%s; in play (the HUD on top) %.0f%% of %.0f s\n", shares.c_str(),
                 total > 0.0 && play != m_aScreenSeconds.end() ? 100.0 * play->second / total : 0.0, total);
    std::fprintf(out, "soak: the player's tour taken %d time(s), a road at its end %d time(s)\n", m_nRoads,
                 m_nArrived);
    std::string legs;
    for (const auto& [leg, done] : m_aLegs)
        legs += (legs.empty() ? " " : "; ") + leg + " " + std::to_string(done);
    std::fprintf(out, "soak: the tour's legs done:%s\n", legs.empty() ? " none" : legs.c_str());
    // StartGame adds a start's counts to the total when the next start begins, so those of the
    // last one are still in m_cPicture.
    const unsigned long pictures = m_nPictures + m_cPicture.Pictures();
    std::fprintf(out,
                 "soak: the picture's watchdog read the window %lu time(s), %.1f ms a read; the longest load %.1f s "
                 "(the limit %.0f s)\n",
                 pictures, pictures > 0 ? 1000.0 * m_fPictureCost / static_cast<double>(pictures) : 0.0,
                 m_fLongestLoad, m_cOptions.loadSeconds);
    std::fprintf(out,
                 "soak: slow frames (the frame count standing over %.1f s outside a load): %lu, the longest %.1f s "
                 "(a fault past %.0f s with the same picture while the world runs)\n",
                 PictureWatch::kSlowFrameSeconds, m_nSlowFrames + m_cPicture.SlowFrames(), m_fLongestSlowFrame,
                 PictureWatch::kLongFrameSeconds);
    if (m_aFaults.empty()) {
        std::fprintf(out, "soak: no fault found\n");
        return;
    }
    for (const std::string& fault : m_aFaults)
        std::fprintf(out, "soak: FAULT %s\n", fault.c_str());
    if (!m_sFolder.empty())
        std::fprintf(out, "soak: the game's log: %s/play.log\n", m_sFolder.c_str());
}
