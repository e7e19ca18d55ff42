// The small dialogs of a game in progress: the message line on the top row, the
// yes/no prompt, the full-screen message pause and the help and about boxes.
// Formats are literals of the program; texts from files go in as "%s" arguments.
#pragma once

namespace qarn {

// One line on row 0, which stays until row 0 is written again; beside the menu bar
// when the bar is shown.
void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows "question (Y/N)" on row 0 and reads one key: true for 'y' or 'Y'.
bool ask_yes_no(const char* question);
// A full-screen message followed by "Press any key to continue"; waits for a key.
void pause_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The two information boxes; each waits for a key, the caller clears the screen.
void show_help();
void show_about();

} // namespace qarn
