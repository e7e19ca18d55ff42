// When a search must stop: at a deadline, or when a flag is raised (by a signal
// handler, say). The search asks `must_stop` within an expansion as well as between
// expansions, so the answer has to be cheap: the flag is read at every call, the
// clock at every 16th.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>

namespace qarn {

using SearchClock = std::chrono::steady_clock;

struct SearchStop {
    SearchClock::time_point deadline = SearchClock::time_point::max();
    const volatile std::sig_atomic_t* flag = nullptr; // nonzero: stop now
    uint32_t calls = 0;       // counts the calls, to read the clock at every 16th
    bool stopped = false;     // once stopped, a search stays stopped
    bool interrupted = false; // stopped by the flag rather than the deadline
};

// True once the flag was raised or the deadline has passed, and from then on.
inline bool must_stop(SearchStop& stop) {
    if (stop.stopped) return true;
    if (stop.flag && *stop.flag) {
        stop.interrupted = true;
        return stop.stopped = true;
    }
    if ((++stop.calls & 15) == 0 && SearchClock::now() >= stop.deadline) stop.stopped = true;
    return stop.stopped;
}

} // namespace qarn
