#pragma once
// Requests to end the game that come from outside its windows: SIGTERM,
// SIGINT and SIGHUP (a desktop's log-out, kill, a terminal's Ctrl-C, the
// terminal closed under the game). The frame loop takes them at its next
// pass and ends the game as its Exit does: the loop stops, the game shuts
// down and saves its settings, exit code 0. A second request of any kind,
// while the game ends, ends the process at once.
// (The display's loss is the platform layer's: PVXDisplayWatch.h.)
class ExitRequests {
public:
    // The program's exit code when a signal ended it.
    static const int kExitCode = 0;

    // Handles the three requests from now on (the program's start).
    static void Install();
    // Whether a signal asked the game to end since the last Clear.
    static bool Signalled();
    static void Clear();
    // The signal handler, for tests to call as the system would (it puts
    // back every request's default action).
    static void OnSignal(int signal);
};
