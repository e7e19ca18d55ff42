// Signals that end the program while it plays. Every signal whose default action
// ends the process either ends it the orderly way or first puts the terminal back:
// - SIGHUP, SIGTERM, SIGINT, SIGQUIT and the other signals sent from outside
//   (SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT,
//   SIGXCPU and the real-time signals): their handler only notes the signal. A key
//   read that sees it reports the end of input (term_read_key), the play loop then
//   ends as on a quit answered yes, the game start restores the terminal, and the
//   entry point ends the process by the signal.
// - SIGPIPE and SIGXFSZ are ignored: a write then fails with EPIPE or EFBIG, which
//   the writer reports, and nothing is left half done.
// - The signals of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
//   SIGSYS) leave the terminal as term_set_emergency_restore describes, then take
//   their former course.
#pragma once

#include <termios.h>

#include <csignal>
#include <string>

namespace qarn {

// Installs the handler for the signals sent from outside, replacing whatever handled
// them (curses installs its own for SIGINT and SIGTERM), and ignores SIGPIPE and
// SIGXFSZ. Interrupted system calls are not resumed, so a blocking read returns when
// a signal arrives.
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
// True for a signal whose default would dump core: the program ends with the status
// a shell shows for it instead.
bool dumps_core(int signal);

// While the screen is open: on a fault, `reset` (the terminal's own sequences that
// leave screen mode) is written to `fd` and the line settings `modes` are put back,
// before the signal takes its former course (the default, or a sanitizer's report).
void catch_fault_signals(int fd, const termios& modes, std::string reset);
// Gives the fault signals back to their former handlers.
void release_fault_signals();

} // namespace qarn
