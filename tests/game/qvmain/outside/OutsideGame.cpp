/*
 * Keeps one game process, its private X server and its temporary folder, and watches the game by
 * polling. Start makes the folder and the server, then hands over to StartAgain, which clears what
 * the last run left and launches the process. WaitUntil is the common loop: it reads the state
 * file, looks for the window, lets the watchdog look, asks the condition and then checks the
 * process. Running is where an ended game is reaped, so calling it can change m_nGame and
 * m_nExitCode.
 */
#include "OutsideGame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PlayProcess.h"
#include "ProcessStacks.h"
#include "XServer.h"

namespace outside {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StopProcess(pid_t& pid) {
    // kill takes -1 as every process the user may signal and 0 as the caller's own process group,
    // so an unset pid has to stop here.
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    // Waiting reaps the killed child, and the -1 set after it makes a second call do nothing.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace

// The X connection is closed between the two kills, while its server still runs.
OutsideGame::~OutsideGame() {
    StopProcess(m_nGame);
    m_cX.Disconnect();
    StopProcess(m_nServer);
}

std::string OutsideGame::StartServer() {
    const std::string failed = StartXvfb(m_nServer, m_sDisplay);
    if (!failed.empty())
        return failed;
    if (!m_cX.Open(m_sDisplay))
        return "no XTest on " + m_sDisplay;
    return m_cX.BindKeys(m_vExtraKeys) ? "" : "no spare keys on " + m_sDisplay;
}

std::string OutsideGame::Start(const std::string& playScript, const std::string& buildDir) {
    // mkdtemp writes the folder's real name over the six X's, so this must be a writable array.
    char folder[] = "/tmp/qvoutsideXXXXXX";
    if (mkdtemp(folder) == nullptr)
        return "no folder";
    m_sFolder = folder;
    namespace fs = std::filesystem;
    fs::create_directories(m_sFolder + "/scripts");
    for (const char* dir : {"data", "config", "state", "cache", "run", "tmp"})
        fs::create_directories(m_sFolder + "/user/" + dir);
    fs::copy_file(playScript, m_sFolder + "/scripts/play");
    // The game's sound goes to a wave file (OpenAL Soft's file output).
    std::ofstream(m_sFolder + "/alsoft.conf") << "[general]\nsample-type = int16\nchannels = stereo\nfrequency = 22050\n"
                                                 "[wave]\nfile = "
                                              << m_sFolder << "/sound.wav\n";
    const std::string server = StartServer();
    if (!server.empty())
        return server;
    m_sBuildDir = buildDir;
    return StartAgain();
}

std::string OutsideGame::StartAgain() {
    if (Running())
        return "the game still runs";
    // Read before m_nExitCode is reset below: a code of 0 or more means an earlier run was reaped,
    // perhaps by the Running() call just above.
    const bool again = m_nExitCode >= 0;
    PlayProcess play{m_sFolder, m_sDisplay, m_sBuildDir, again,
                     {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", m_sFolder + "/alsoft.conf"}}};
    play.env.insert(play.env.end(), m_vEnv.begin(), m_vEnv.end());
    // The window of the last run is gone: the new one is looked up.
    m_bWindow = false;
    m_nExitCode = -1;
    // A state file left from the last run would let a wait succeed on the old game's panels before
    // the new one has written anything.
    std::filesystem::remove(m_sFolder + "/gui.txt");
    m_cState = GuiState();
    m_cPicture.Reset();
    m_bReported = false;
    m_nGame = play.Start();
    return m_nGame > 0 ? "" : "no fork";
}

bool OutsideGame::Running() {
    if (m_nGame <= 0)
        return false;
    int status = 0;
    // With WNOHANG waitpid returns 0 at once while the child lives, so this can be asked on each
    // poll.
    if (waitpid(m_nGame, &status, WNOHANG) != m_nGame)
        return true;
    // The status can be collected once, so it is kept here. A game ended by signal 11 gives 128 +
    // 11 = 139.
    m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_nGame = -1;
    return false;
}

const GuiState& OutsideGame::State() {
    // Parsed into a local first, so a file that is missing or does not parse leaves the last good
    // state in place. A successful parse replaces m_cState, and pointers into the old one must not
    // be used after it.
    GuiState state;
    if (state.Parse(ReadFile(m_sFolder + "/gui.txt")))
        m_cState = state;
    return m_cState;
}

bool OutsideGame::Read(Screen& screen) {
    if (!m_bWindow && m_nGame > 0)
        m_bWindow = m_cX.FindWindowOf(m_nGame) != 0;
    // (A window the game puts up anew, at a change of mode, the driver
    // follows.)
    if (!m_bWindow || !m_cX.Read(screen.rgb))
        return false;
    screen.width = m_cX.Width();
    screen.height = m_cX.Height();
    // A test's own read feeds the watchdog too, just as a read made by Watch does.
    m_cPicture.Picture(PictureWatch::Hash(screen.rgb), Now());
    return true;
}

bool OutsideGame::Watch() {
    const double now = Now();
    // Uses the state last parsed, so State() has to run before Watch, as it does in WaitUntil.
    m_cPicture.World(m_cState.world, m_cState.worldClock, m_cState.TopLayout(), now, m_cState.frames);
    if (m_bWindow && m_cPicture.PictureDue(now) && m_cPicture.Fault().empty()) {
        std::vector<uint8_t> rgb;
        if (m_cX.Read(rgb))
            m_cPicture.Picture(PictureWatch::Hash(rgb), now);
    }
    if (m_cPicture.Fault().empty())
        return true;
    // Later waits fail on the same fault, but the failure and the stacks are put out once.
    if (!m_bReported) {
        m_bReported = true;
        ADD_FAILURE() << "the picture's watchdog: " << m_cPicture.Fault();
        if (Running())
            PrintStuckProcess(stdout, m_nGame, m_cPicture.Fault(), m_sFolder + "/play.log");
    }
    return false;
}

bool OutsideGame::WaitUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        State();
        if (!m_bWindow && m_nGame > 0)
            m_bWindow = m_cX.FindWindowOf(m_nGame) != 0;
        // Asked before the condition, so a picture fault fails the wait even if the condition
        // holds by now.
        if (!Watch())
            return false;
        if (condition())
            return true;
        // The condition gets one last look, as the game's end may be the very thing waited for.
        if (!Running())
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool OutsideGame::WaitForTop(const std::string& layout, double seconds) {
    return WaitUntil([&] { return m_cState.TopLayout() == layout; }, seconds);
}

bool OutsideGame::PressUntilGone(const std::string& key, const std::string& layout, double seconds) {
    return !key.empty() && m_cX.Key(key.c_str()) &&
           WaitUntil([&] { return m_cState.TopLayout() != layout; }, seconds);
}

int OutsideGame::SoundPeak() const {
    const std::string wave = ReadFile(m_sFolder + "/sound.wav");
    // The samples follow the "data" chunk's header (its size is written
    // only at the end).
    const size_t data = wave.size() >= 12 ? wave.find("data", 12) : std::string::npos;
    if (data == std::string::npos)
        return -1;
    int peak = 0;
    // Skips the four letters of "data" and the four bytes of its size; at + 1 keeps an odd last
    // byte out.
    for (size_t at = data + 8; at + 1 < wave.size(); at += 2) {
        // Low byte first: 0x00 0x80 becomes 0x8000, which is -32768, and its absolute value 32768
        // fits the int.
        const int sample = static_cast<int16_t>(static_cast<uint8_t>(wave[at]) | static_cast<uint8_t>(wave[at + 1]) << 8);
        peak = std::max(peak, std::abs(sample));
    }
    return peak;
}

void OutsideGame::RemoveFolder() {
    StopProcess(m_nGame);
    std::error_code error;
    std::filesystem::remove_all(m_sFolder, error);
}

void OutsideGame::PrintStacksIfRunning(const std::string& why) {
    if (Running())
        PrintStuckProcess(stdout, m_nGame, why, "");
}

// A sanitizer report the game has begun is read to its end (its stack is
// still being symbolized when a check fails on the game having stopped
// answering): up to a minute, or until the report stops growing.
std::string OutsideGame::Log() const {
    std::string log = ReadFile(m_sFolder + "/play.log");
    // True for a report begun but not ended. A log without one skips the loop below and is
    // returned at once.
    const auto reporting = [](const std::string& text) {
        return text.find("ERROR: AddressSanitizer") != std::string::npos && text.find("==ABORTING") == std::string::npos;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto lastGrowth = std::chrono::steady_clock::now();
    while (reporting(log) && std::chrono::steady_clock::now() < until &&
           std::chrono::steady_clock::now() - lastGrowth < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string now = ReadFile(m_sFolder + "/play.log");
        if (now.size() != log.size())
            lastGrowth = std::chrono::steady_clock::now();
        log = std::move(now);
    }
    return log;
}

}  // namespace outside
