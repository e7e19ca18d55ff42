#include "screen/end_signals.h"

#include <poll.h>

#include <csignal>

namespace qarn {

namespace {

constexpr int handled_signals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The one piece of state a signal handler may write.
struct EndSignals {
    volatile sig_atomic_t signal = 0;
};

EndSignals end_signals;

extern "C" void note_end_signal(int signal) {
    end_signals.signal = signal;
}

sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : handled_signals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void catch_end_signals() {
    struct sigaction action = {};
    action.sa_handler = note_end_signal;
    action.sa_flags = 0; // no SA_RESTART: a blocked read must return
    action.sa_mask = handled_set();
    for (int s : handled_signals)
        sigaction(s, &action, nullptr);
}

int end_signal() {
    return end_signals.signal;
}

void reset_end_signal() {
    end_signals.signal = 0;
}

bool wait_for_input(int fd, int milliseconds) {
    // The signals stay blocked from the check of the flag until ppoll unblocks them
    // atomically; one arriving in between is delivered inside ppoll and ends it.
    sigset_t handled = handled_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    bool ready = false;
    if (!end_signals.signal) {
        sigset_t during = previous;
        for (int s : handled_signals)
            sigdelset(&during, s);
        pollfd input = {fd, POLLIN, 0};
        timespec limit = {milliseconds / 1000, milliseconds % 1000 * 1000000L};
        ready = ppoll(&input, 1, milliseconds < 0 ? nullptr : &limit, &during) > 0;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ready;
}

} // namespace qarn
