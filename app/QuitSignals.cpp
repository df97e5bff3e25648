#include "app/QuitSignals.h"

#include <signal.h>

#include <csignal>

namespace app {

namespace {
volatile std::sig_atomic_t received = 0;
struct sigaction previousTerm {}, previousInt {};

void OnSignal(int sig) {
    if (received != 0) {
        // Asked twice: the game is not getting through its frames; end it the default way.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    received = sig;
}
}  // namespace

QuitSignals::QuitSignals() {
    received = 0;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // a save in progress goes on; the loop sees the flag after the frame
    ::sigaction(SIGTERM, &sa, &previousTerm);
    ::sigaction(SIGINT, &sa, &previousInt);
}

QuitSignals::~QuitSignals() {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
}

int QuitSignals::Received() { return received; }

}  // namespace app
