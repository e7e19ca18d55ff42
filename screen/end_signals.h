// Signals that end the program while it plays: SIGHUP, SIGTERM, SIGINT and SIGQUIT.
// Their handler only notes the signal. A key read that sees it reports the end of
// input (term_read_key), the play loop then ends as on a quit answered yes, the game
// start restores the terminal, and the entry point ends the process by the signal.
#pragma once

namespace qarn {

// Installs the handler for the four signals, replacing whatever handled them (curses
// installs its own for SIGINT and SIGTERM). Interrupted system calls are not resumed,
// so a blocking read returns when a signal arrives.
void catch_end_signals();
// The signal noted by the handler, or 0 when none has arrived.
int end_signal();
// Forgets a noted signal (for tests).
void reset_end_signal();
// Waits until fd has input (or its end) to read, or one of the signals arrives, with
// no gap in which a signal could arrive unseen, or at most `milliseconds` when that
// is not negative; true when fd is ready.
bool wait_for_input(int fd, int milliseconds = -1);

} // namespace qarn
