// Signals that end the program while it plays: SIGHUP, SIGTERM, SIGINT and SIGQUIT.
// Their handler only notes the signal. A key read that sees it reports the end of
// input (term_read_key), the play loop then ends as on a quit answered yes, the game
// start restores the terminal, and the entry point ends the process by the signal.
#pragma once

#include <csignal>

namespace qarn {

// Installs the handler for the four signals, replacing whatever handled them (curses
// installs its own for SIGINT and SIGTERM). Interrupted system calls are not resumed,
// so a blocking read returns when a signal arrives.
void catch_end_signals();
// The signal noted by the handler, or 0 when none has arrived.
int end_signal();
// A flag for a long computation to watch (a search's stop flag): raised by the end
// signals and, when fd is not negative, by input arriving on fd (through SIGIO), and
// at once when input already waits there. Until stop_watch, the handler of SIGIO is
// replaced and fd raises SIGIO; the flag stays down when fd cannot do that.
const volatile std::sig_atomic_t* start_watch(int fd);
void stop_watch();
// Forgets a noted signal (for tests).
void reset_end_signal();
// Waits until fd has input (or its end) to read, or one of the signals arrives, with
// no gap in which a signal could arrive unseen, or at most `milliseconds` when that
// is not negative; true when fd is ready.
bool wait_for_input(int fd, int milliseconds = -1);

} // namespace qarn
