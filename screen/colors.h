// Colours of the active theme: colour names, the theme's own palette entries (set up
// and put back), the five colour pairs all drawing uses, and the colour listing.
// Messages go to standard output, also while curses owns the screen.
#pragma once

#include <optional>
#include <string>

#include "config/theme_records.h"

namespace qarn {

constexpr int PAIR_TABLE = 1; // the theme's default_colors: background, texts, boxes
constexpr int PAIR_EMPTY = 2; // the place of an empty pile
constexpr int PAIR_BACK = 3;  // a face-down card
constexpr int PAIR_RED = 4;   // a face-up heart or diamond
constexpr int PAIR_BLACK = 5; // a face-up spade or club

// The colour that one half of a ColorPair stands for: a definition of the theme with
// that name, else a standard colour name, else the number.
int resolve_color(const Theme& theme, int number, const std::optional<std::string>& name);

// A colour the terminal can show in place of the one asked for.
struct FittedColor {
    int color;
    bool bold; // a foreground shown bright through bold
    bool operator==(const FittedColor&) const = default;
};

// The nearest colour that a terminal of `colors` colours has to `color`: the colour
// itself when the terminal has it (or it is -1, the terminal's own); with 8 colours
// 8-15 become 0-7, bold for a foreground; an index of the 256-colour palette becomes
// the nearest of the terminal's first 16 (8 when it has fewer, a foreground with
// bold). An index no terminal has (256 and up) is kept, for the caller to report.
FittedColor fit_color(int color, int colors, bool foreground);

// Writes the theme's colour definitions into the palette (named ones get 16, 17, ...
// in list order, remembering the entries they replace) and defines pairs 1 to 5,
// each colour fitted to the terminal (fit_color). A card's or empty place's pair
// that the fitting makes the same as the table's, where the theme has them differ,
// is drawn bold so that it still stands out. Colour must have been started
// (term_start_colors).
void setup_theme_colors(Theme& theme);
// Puts back the palette entries that setup_theme_colors changed.
void restore_theme_colors(const Theme& theme);
// Without colours (-m, or a terminal that has none): red cards are drawn bold, so
// that they stand apart from black ones.
void setup_mono_attributes();

// The colour listing: starts curses, shows the colours, waits for a key, ends curses.
void list_colors();
// The listing's text and colour cells, from the cursor on; list_colors without the
// terminal's start and end.
void draw_color_list();

} // namespace qarn
