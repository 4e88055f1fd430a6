#pragma once
// A soak of the game as a player starts it: an X server of its own (Xvfb),
// a copy of scripts/play run in a fresh folder on it with a built tree's
// programs, and the seeded monkey's input sent to the window through XTest
// until the time is up. Watched all along: the game's end (a crash, an exit
// code other than 0; a clean exit starts the game again), the sanitizers'
// reports in its log, hangs (neither the GUI state file nor the window's
// pixels changed for a time while input came in, or no window after the
// start) and its resident memory, sampled from /proc.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AreaRoad.h"
#include "GuiState.h"
#include "MonkeyInput.h"
#include "PictureWatch.h"
#include "XDriver.h"

struct SoakOptions {
    std::string playScript;
    std::string buildDir;
    double minutes = 2.0;
    uint64_t seed = 0;
    // No response (no GUI or pixel change) for this long is a hang.
    double hangSeconds = 90.0;
    // A load on the load screen for longer than this is a fault.
    double loadSeconds = 20.0;
    // The game's window must be up this long after its start.
    double startSeconds = 300.0;
    double sampleSeconds = 10.0;
    // Keeps the run's folder (its log, the memory samples) also when the
    // run found nothing.
    bool keep = false;
};

struct RssSample {
    double seconds = 0.0;
    int run = 0;
    long kilobytes = 0;
};

class SoakRun {
public:
    explicit SoakRun(const SoakOptions& options)
        : m_cOptions(options), m_cInput(options.seed), m_cPicture(PictureWatch::kFrozenSeconds, options.loadSeconds) {}
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // Runs until the time is up, the first fault or the stop flag; 0 when
    // the run could not start (Faults says why), else 1.
    int Run(const volatile sig_atomic_t& stop);
    const std::vector<std::string>& Faults() const { return m_aFaults; }
    const std::vector<RssSample>& Samples() const { return m_aSamples; }
    // Seconds with each screen on top, and the roads into the area taken
    // and ended there.
    const std::map<std::string, double>& ScreenSeconds() const { return m_aScreenSeconds; }
    int RoadsTaken() const { return m_nRoads; }
    int RoadsArrived() const { return m_nArrived; }
    // The run's folder: the game's log and the memory samples.
    const std::string& Folder() const { return m_sFolder; }
    void Report(FILE* out) const;
    // The resident memory of the process in kilobytes, from /proc; -1 when
    // it cannot be read.
    static long ResidentKilobytes(pid_t pid);
    // The first line of the text that a sanitizer writes at a report, or "".
    static std::string SanitizerLine(const std::string& text);

private:
    using Clock = std::chrono::steady_clock;
    double Seconds() const;
    std::string StartServer();
    std::string StartGame();
    // Ends the game: the window's close (a question on the way answered
    // yes), then SIGTERM, then SIGKILL.
    void StopGame();
    bool GameRunning();
    bool FindWindow();
    void Perform(const MonkeyAction& action);
    // The player's tour: set out from the title, one move of it while it
    // goes; the quit to the title a while after; false when the monkey's
    // input is due instead.
    bool Road();
    // The keys the settings bind to the tour's actions.
    AreaRoad::Keys Keys() const;
    // The monkey plays on this long after a tour before the quit.
    static constexpr double kPlaySeconds = 60.0;
    // Counts the time on the screen on top.
    void CountScreenTime();
    // A point a click may go to: the main menu's Exit is passed over (the
    // soak wants the one process), the pointer just moves there instead.
    bool Clickable(int x, int y) const;
    void ControlCentre(uint32_t pick, int& x, int& y) const;
    // Reads the state file and the window; false on a fault.
    bool Watch();
    void ScanLog();
    void Sample();
    void Fault(const std::string& what);
    void Hang(const std::string& what);

    SoakOptions m_cOptions;
    MonkeyInput m_cInput;
    XDriver m_cX;
    outside::GuiState m_cState;
    std::string m_sFolder, m_sDisplay, m_sLastState;
    pid_t m_nServer = -1, m_nGame = -1;
    bool m_bWindow = false, m_bStopping = false;
    int m_nRun = 0, m_nCleanExits = 0;
    long m_nActions = 0;
    size_t m_nLogScanned = 0;
    uint64_t m_nPixelHash = 0;
    // The watchdog on the picture and the loads; the seconds its reads of
    // the window took, and the longest load it saw.
    PictureWatch m_cPicture;
    double m_fPictureCost = 0.0, m_fLongestLoad = 0.0;
    unsigned long m_nPictures = 0;
    // The slow frames the watchdog saw in earlier starts of the game, the
    // ones of this start already told, and the longest.
    unsigned long m_nSlowFrames = 0, m_nSlowTold = 0;
    double m_fLongestSlowFrame = 0.0;
    Clock::time_point m_tStart, m_tGameStart, m_tResponse, m_tSample;
    std::vector<std::string> m_aFaults;
    std::vector<RssSample> m_aSamples;
    // The top screens the run showed.
    std::set<std::string> m_aScreens;
    std::map<std::string, double> m_aScreenSeconds;
    std::string m_sTop;
    AreaRoad m_cRoad;
    int m_nRoads = 0, m_nArrived = 0, m_nTitleVisits = 0;
    // The tour's legs by what they told, and how often each was done.
    std::map<std::string, int> m_aLegs;
    double m_tArrived = -1.0;
    bool m_bTourDue = false;
    double m_tCounted = 0.0, m_tTopSince = 0.0, m_tInPlay = 0.0, m_tBackOut = 0.0;
};
