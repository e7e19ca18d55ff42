#include "screen/dialogs.h"

#include <cstdarg>

#include "config/config_file.h"
#include "screen/colors.h"
#include "screen/frame.h"
#include "screen/menu.h"
#include "screen/terminal.h"

namespace qarn {

void show_message(const char* format, ...) {
    // The menu bar is drawn over row 0 in every frame: beside it the message stays.
    int col = settings.show_menu ? menu_bar_width() + 1 : 0;
    term_move(0, col);
    term_clear_to_eol();
    term_move(0, col);
    va_list arguments;
    va_start(arguments, format);
    term_vprintf(format, arguments);
    va_end(arguments);
}

bool ask_yes_no(const char* question) {
    show_message("%s (Y/N)", question);
    int key = term_read_key();
    return key == 'y' || key == 'Y';
}

void pause_message(const char* format, ...) {
    term_clear();
    term_move(0, 0);
    va_list arguments;
    va_start(arguments, format);
    term_vprintf(format, arguments);
    va_end(arguments);
    term_printf("\nPress any key to continue");
    term_refresh();
    term_read_key();
    term_clear();
}

namespace {

// A filled box of the table's colours in the middle of the screen, with one line of
// text per row from its second row on; then waits for a key.
void show_box(int height, int width, const char* const* lines, int count) {
    ScreenPosition origin = dialog_origin(height, width);
    term_set_pair(PAIR_TABLE);
    draw_box(origin.row, origin.col, height, width, true);
    for (int i = 0; i < count; i++)
        term_put_utf8_at(origin.row + 1 + i, origin.col + 2, lines[i]);
    term_read_key();
}

} // namespace

void show_help() {
    static constexpr const char* lines[] = {
        "Use the arrow keys or h, j, k, and l to move the cursor.",
        "Press space to select the card under the cursor.",
        "With a card selected, move the cursor again and press",
        "Enter or m to move the selected card to the position",
        "under the cursor.",
        "Press n for a hint, R to deal the same cards again.",
        "Start qarn with -w to be dealt winnable deals only.",
    };
    show_box(9, 60, lines, 7);
}

void show_about() {
    // Each line at most 46 columns: the box's inside, a blank kept at either end.
    static constexpr const char* lines[] = {
        "qarn 1.6.0",
        "(c) 2026 The qarn developers, MIT License",
        "Manual: man qarn, or man -l docs/qarn.6",
    };
    show_box(5, 50, lines, 3);
}

} // namespace qarn
