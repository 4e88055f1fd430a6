#include "ExitRequests.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t sSignalled = 0;

const int kRequests[] = {SIGTERM, SIGINT, SIGHUP};

// Every request, each blocked while the handler runs: one that comes then
// waits and meets the default action the handler has put back.
void FillRequestMask(sigset_t& mask) {
    sigemptyset(&mask);
    for (int request : kRequests)
        sigaddset(&mask, request);
}

}  // namespace

// The first request asks; from then on the next one of any kind ends the
// process its default way (SA_RESETHAND would put back only the delivered
// signal's).
void ExitRequests::OnSignal(int) {
    sSignalled = 1;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int request : kRequests)
        sigaction(request, &fallback, nullptr);
}

// SA_RESTART keeps other threads' reads and writes whole.
void ExitRequests::Install() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    FillRequestMask(action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int request : kRequests)
        sigaction(request, &action, nullptr);
}

bool ExitRequests::Signalled() {
    return sSignalled != 0;
}

void ExitRequests::Clear() {
    sSignalled = 0;
}
