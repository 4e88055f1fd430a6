#include "ExitRequests.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t sSignalled = 0;

// Both requests, each blocked while the handler runs: one that comes then
// waits and meets the default action the handler has put back.
void FillRequestMask(sigset_t& mask) {
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
}

}  // namespace

// The first request asks; from then on the next one of either kind ends the
// process its default way (SA_RESETHAND would put back only the delivered
// signal's).
void ExitRequests::OnSignal(int) {
    sSignalled = 1;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGTERM, &fallback, nullptr);
    sigaction(SIGINT, &fallback, nullptr);
}

// SA_RESTART keeps other threads' reads and writes whole.
void ExitRequests::Install() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    FillRequestMask(action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool ExitRequests::Signalled() {
    return sSignalled != 0;
}

void ExitRequests::Clear() {
    sSignalled = 0;
}
