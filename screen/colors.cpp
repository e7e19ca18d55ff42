#include "screen/colors.h"

#include <cstdio>

#include "screen/terminal.h"

namespace qarn {

namespace {

struct ColorName {
    const char* name;
    int number;
};

constexpr ColorName color_names[] = {
    {"default", -1},
    {"black", term_color::black},
    {"red", term_color::red},
    {"green", term_color::green},
    {"yellow", term_color::yellow},
    {"blue", term_color::blue},
    {"magenta", term_color::magenta},
    {"cyan", term_color::cyan},
    {"white", term_color::white},
    {"bright_black", term_color::black + 8},
    {"bright_red", term_color::red + 8},
    {"bright_green", term_color::green + 8},
    {"bright_yellow", term_color::yellow + 8},
    {"bright_blue", term_color::blue + 8},
    {"bright_magenta", term_color::magenta + 8},
    {"bright_cyan", term_color::cyan + 8},
    {"bright_white", term_color::white + 8},
};

void define_pair(const Theme& theme, int pair, const ColorPair& colors) {
    int fg = resolve_color(theme, colors.fg, colors.fg_name);
    int bg = resolve_color(theme, colors.bg, colors.bg_name);
    if (fg >= term_colors()) std::printf("Unsupported color index: %d\n", fg);
    if (bg >= term_colors()) std::printf("Unsupported color index: %d\n", bg);
    term_init_pair(pair, fg, bg);
}

// One cell of the listing in a pair of its own.
void color_cell(int& pair, int fg, int bg, const char* format, int number) {
    ++pair;
    term_init_pair(pair, fg, bg);
    term_set_pair(pair);
    term_printf(format, number);
    term_set_pair(0);
}

// Two cells per colour: the colour on black, then black on the colour.
void eight_colors(int& pair, int first) {
    for (int c = first; c < first + 8; ++c) {
        color_cell(pair, c, term_color::black, " %2d ", c);
        color_cell(pair, term_color::black, c, " %2d ", c);
    }
}

} // namespace

int resolve_color(const Theme& theme, int number, const std::optional<std::string>& name) {
    if (!name) return number;
    for (const ColorDefinition& d : theme.color_definitions) {
        if (d.name == name) return d.index;
    }
    for (const ColorName& c : color_names) {
        if (*name == c.name) return c.number;
    }
    return number;
}

void setup_theme_colors(Theme& theme) {
    int n = 15;
    for (ColorDefinition& d : theme.color_definitions) {
        int k = d.name ? ++n : d.index;
        int red = 0, green = 0, blue = 0;
        term_color_content(k, red, green, blue);
        d.saved_red = static_cast<int16_t>(red);
        d.saved_green = static_cast<int16_t>(green);
        d.saved_blue = static_cast<int16_t>(blue);
        if (term_init_color(k, d.red, d.green, d.blue)) {
            d.index = static_cast<int16_t>(k);
        } else {
            std::string shown = d.name ? *d.name : std::to_string(d.index);
            std::printf("Unable to initialize color: %s\n", shown.c_str());
        }
    }
    define_pair(theme, PAIR_TABLE, theme.default_colors);
    define_pair(theme, PAIR_EMPTY, theme.empty.colors);
    define_pair(theme, PAIR_BACK, theme.back.colors);
    define_pair(theme, PAIR_RED, theme.red.colors);
    define_pair(theme, PAIR_BLACK, theme.black.colors);
}

void restore_theme_colors(const Theme& theme) {
    for (const ColorDefinition& d : theme.color_definitions) {
        if (d.index != 0) term_init_color(d.index, d.saved_red, d.saved_green, d.saved_blue);
    }
}

void draw_color_list() {
    term_printf("Colors: %d  Color pairs: %d\n", term_colors(), term_color_pairs());
    term_printf("Standard colors\n");
    for (int c = 0; c < 8; ++c) {
        for (const ColorName& name : color_names) {
            if (name.number == c) {
                term_printf("%-8s", name.name);
                break;
            }
        }
    }
    term_printf("\n");
    int pair = 0;
    eight_colors(pair, 0);
    if (term_colors() > 8) {
        term_printf("\nHigh-intensity colors\n");
        eight_colors(pair, 8);
    }
    if (term_colors() > 16) {
        term_printf("\n216 colors\n");
        for (int half = 0; half < 2; ++half) {
            int fg = half == 0 ? term_color::white : term_color::black;
            for (int r = 0; r < 6; ++r) {
                for (int c = 18 * half; c < 18 * half + 18; ++c)
                    color_cell(pair, fg, 16 + 36 * r + c, " %3d", 16 + 36 * r + c);
                term_printf("\n");
            }
        }
        term_printf("Grayscale colors\n");
        for (int c = 232; c < 256; ++c)
            color_cell(pair, c < 244 ? term_color::white : term_color::black, c, "%3d", c);
    }
}

void list_colors() {
    term_init();
    term_cursor_visibility(0);
    term_start_colors();
    draw_color_list();
    term_read_key();
    term_end();
}

} // namespace qarn
