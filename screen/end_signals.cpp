#include "screen/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace qarn {

namespace {

constexpr int handled_signals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The state that signal handlers write, and what a watch has changed.
struct EndSignals {
    volatile sig_atomic_t signal = 0;
    volatile sig_atomic_t watch_flag = 0; // raised while a watch is on
    int watched_fd = -1;
    int watched_fd_flags = 0;     // its file status flags before the watch
    struct sigaction previous_io; // the handler of SIGIO before the watch
};

EndSignals end_signals;

extern "C" void note_end_signal(int signal) {
    end_signals.signal = signal;
    end_signals.watch_flag = 1;
}

extern "C" void note_input(int) {
    end_signals.watch_flag = 1;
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

const volatile std::sig_atomic_t* start_watch(int fd) {
    stop_watch();
    EndSignals& e = end_signals;
    e.watch_flag = e.signal ? 1 : 0;
    if (fd < 0) return &e.watch_flag;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return &e.watch_flag;
    struct sigaction action = {};
    action.sa_handler = note_input;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGIO, &action, &e.previous_io);
    if (fcntl(fd, F_SETOWN, getpid()) == 0 && fcntl(fd, F_SETFL, flags | O_ASYNC) == 0) {
        e.watched_fd = fd;
        e.watched_fd_flags = flags;
    } else {
        sigaction(SIGIO, &e.previous_io, nullptr);
    }
    // Input that came before SIGIO was asked for raises no signal.
    pollfd input = {fd, POLLIN, 0};
    if (poll(&input, 1, 0) > 0) e.watch_flag = 1;
    return &e.watch_flag;
}

void stop_watch() {
    EndSignals& e = end_signals;
    if (e.watched_fd < 0) return;
    // No more SIGIO is raised once the flag is off; only then does its handler go.
    fcntl(e.watched_fd, F_SETFL, e.watched_fd_flags);
    sigaction(SIGIO, &e.previous_io, nullptr);
    e.watched_fd = -1;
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
