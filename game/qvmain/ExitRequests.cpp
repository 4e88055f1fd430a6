#include "ExitRequests.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t sSignalled = 0;

}  // namespace

void ExitRequests::OnSignal(int) {
    sSignalled = 1;
}

// SA_RESETHAND: the first signal asks, the next one ends the process its
// default way. SA_RESTART keeps other threads' reads and writes whole.
void ExitRequests::Install() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool ExitRequests::Signalled() {
    return sSignalled != 0;
}

void ExitRequests::Clear() {
    sSignalled = 0;
}
