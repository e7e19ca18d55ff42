#include "screen/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace qarn {

namespace {

// Signals from outside whose default ends the process; the real-time signals are
// added when the set is made, their numbers being known only at run time.
constexpr int handled_signals[] = {SIGHUP,    SIGTERM, SIGINT, SIGQUIT, SIGALRM,   SIGUSR1, SIGUSR2,
                                   SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGXCPU};
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t FAULT_COUNT = sizeof fault_signals / sizeof fault_signals[0];

// The pieces of state a signal handler may touch, and what a watch has changed.
struct EndSignals {
    volatile sig_atomic_t signal = 0;
    volatile sig_atomic_t watch_flag = 0; // raised while a watch is on
    int watched_fd = -1;
    int watched_fd_flags = 0;     // its file status flags before the watch
    struct sigaction previous_io; // the handler of SIGIO before the watch
    // Set up before the fault handler is installed, read only by it.
    int fd = -1;
    termios modes{};
    char reset[512] = {};
    size_t reset_length = 0;
    struct sigaction former[FAULT_COUNT] = {};
    bool faults_caught = false;
};

EndSignals end_signals;

extern "C" void note_end_signal(int signal) {
    end_signals.signal = signal;
    end_signals.watch_flag = 1;
}

extern "C" void note_input(int) {
    end_signals.watch_flag = 1;
}

// Only async-signal-safe calls: the terminal is put back, the former handler comes
// back, and the signal, raised again, reaches it once this handler returns (a fault
// that repeats when its instruction runs again reaches it as well).
extern "C" void restore_on_fault(int signal) {
    EndSignals& e = end_signals;
    if (e.reset_length > 0 && write(e.fd, e.reset, e.reset_length) < 0) {
        // Nothing more can be done for the screen.
    }
    tcsetattr(e.fd, TCSANOW, &e.modes);
    for (size_t i = 0; i < FAULT_COUNT; i++)
        if (fault_signals[i] == signal) sigaction(signal, &e.former[i], nullptr);
    raise(signal);
}

template <typename Each> void for_each_handled(Each each) {
    for (int s : handled_signals)
        each(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; s++)
        each(s);
}

sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for_each_handled([&set](int s) { sigaddset(&set, s); });
    return set;
}

} // namespace

void catch_end_signals() {
    struct sigaction action = {};
    action.sa_handler = note_end_signal;
    action.sa_flags = 0; // no SA_RESTART: a blocked read must return
    action.sa_mask = handled_set();
    for_each_handled([&action](int s) { sigaction(s, &action, nullptr); });
    for (int s : ignored_signals)
        std::signal(s, SIG_IGN);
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

bool dumps_core(int signal) {
    return signal == SIGQUIT || signal == SIGXCPU;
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
        for_each_handled([&during](int s) { sigdelset(&during, s); });
        pollfd input = {fd, POLLIN, 0};
        timespec limit = {milliseconds / 1000, milliseconds % 1000 * 1000000L};
        ready = ppoll(&input, 1, milliseconds < 0 ? nullptr : &limit, &during) > 0;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ready;
}

void catch_fault_signals(int fd, const termios& modes, std::string reset) {
    EndSignals& e = end_signals;
    release_fault_signals();
    e.fd = fd;
    e.modes = modes;
    e.reset_length = std::min(reset.size(), sizeof e.reset);
    std::memcpy(e.reset, reset.data(), e.reset_length);
    struct sigaction action = {};
    action.sa_handler = restore_on_fault;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < FAULT_COUNT; i++)
        sigaction(fault_signals[i], &action, &e.former[i]);
    e.faults_caught = true;
}

void release_fault_signals() {
    EndSignals& e = end_signals;
    if (!e.faults_caught) return;
    for (size_t i = 0; i < FAULT_COUNT; i++)
        sigaction(fault_signals[i], &e.former[i], nullptr);
    e.faults_caught = false;
}

} // namespace qarn
