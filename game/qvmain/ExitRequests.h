#pragma once
// Requests to end the game that come from outside its windows: SIGTERM and
// SIGINT (a desktop's log-out, a terminal's Ctrl-C, kill). The frame loop
// takes them at its next pass and ends the game as its Exit does: the loop
// stops, the game shuts down and saves its settings, exit code 0. A second
// request of either kind, while the game ends, ends the process at once.
// (The display's loss is the platform layer's: PVXDisplayWatch.h.)
class ExitRequests {
public:
    // The program's exit code when a signal ended it.
    static const int kExitCode = 0;

    // Handles SIGTERM and SIGINT from now on (the program's start).
    static void Install();
    // Whether a signal asked the game to end since the last Clear.
    static bool Signalled();
    static void Clear();
    // The signal handler, for tests to call as the system would (it puts
    // back both signals' default actions).
    static void OnSignal(int signal);
};
