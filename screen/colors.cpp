/*
 * Turns the colours a theme asks for into curses pairs the terminal can show, and prints a sample
 * sheet of the palette. setup_theme_colors first writes the theme's own palette entries, because
 * resolve_color hands out the index stored there; each pair then goes through resolve_color and
 * fit_color before define_pair registers it. The old components are kept in the theme itself for
 * restore_theme_colors. The sample sheet numbers its pairs from 1 as well, so it replaces the
 * theme's pairs.
 */
#include "screen/colors.h"

#include <algorithm>
#include <cstdio>
#include <utility>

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

// The colours of the palette as xterm sets them at start, which most terminals
// follow: 0-15 the basic colours, 16-231 a 6x6x6 cube, 232-255 a ramp of greys.
struct Rgb {
    int red, green, blue;
};

// clang-format off
constexpr Rgb basic_colors[16] = {
    {0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
    {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
// clang-format on

Rgb palette_rgb(int color) {
    // A negative number would index before the table; fit_color returns those before it asks for
    // components.
    if (color < 16) return basic_colors[color];
    if (color >= 232) {
        int grey = 8 + 10 * (color - 232);
        return {grey, grey, grey};
    }
    // Steps 0 to 5 give 0, 95, 135, 175, 215 and 255. Colour 208 is cube entry 192, with steps 5,
    // 2 and 0, so it comes out as 255, 135, 0.
    auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
    int cube = color - 16;
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// How far apart two colours look: the distance of their components plus that of
// their saturation, so that a grey is never taken for a colour.
int distance(const Rgb& a, const Rgb& b) {
    auto square = [](int d) { return d * d; };
    auto saturation = [](const Rgb& c) {
        return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue});
    };
    return square(a.red - b.red) + square(a.green - b.green) + square(a.blue - b.blue) +
           square(saturation(a) - saturation(b));
}

// The two halves of a pair as the theme gives them and as the terminal shows them.
struct PairColors {
    // Both forms are kept so that setup_theme_colors can tell a clash caused by the fitting from
    // one the theme asked for.
    int fg, bg;
    FittedColor fitted_fg, fitted_bg;
};

PairColors fit_pair(const Theme& theme, const ColorPair& colors) {
    PairColors p;
    p.fg = resolve_color(theme, colors.fg, colors.fg_name);
    p.bg = resolve_color(theme, colors.bg, colors.bg_name);
    p.fitted_fg = fit_color(p.fg, term_colors(), true);
    p.fitted_bg = fit_color(p.bg, term_colors(), false);
    return p;
}

void define_pair(int pair, const PairColors& p, bool bold) {
    int fg = p.fitted_fg.color, bg = p.fitted_bg.color;
    // After fit_color, a terminal that has colours gets here only with an index of 256 or more.
    if (fg >= term_colors()) std::printf("Unsupported color index: %d\n", fg);
    if (bg >= term_colors()) std::printf("Unsupported color index: %d\n", bg);
    term_init_pair(pair, fg, bg);
    term_set_pair_bold(pair, bold || p.fitted_fg.bold);
}

// One cell of the listing in a pair of its own.
void color_cell(int& pair, int fg, int bg, const char* format, int number) {
    // A fresh number for each cell, because redefining a curses pair would also recolour the cells
    // already drawn with it.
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

FittedColor fit_color(int color, int colors, bool foreground) {
    if (color < colors || color < 0 || color >= 256 || colors <= 0) return {color, false};
    if (color < 16 && colors >= 8) return {color - 8, foreground};
    // The terminal's first colours, and with fewer than 16 a bright foreground through
    // bold as well.
    int shown = std::min(colors, 16);
    // A foreground may also match colours 8 to 15, reached through bold. With 8 colours, 196 (255,
    // 0, 0) matches 9 exactly as a foreground and becomes 1 with bold; as a background it can only
    // pick from 0 to 7 and becomes plain 1.
    int candidates = foreground && shown >= 8 ? 16 : shown;
    Rgb wanted = palette_rgb(color);
    int best = 0;
    for (int k = 1; k < candidates; ++k) {
        if (distance(palette_rgb(k), wanted) < distance(palette_rgb(best), wanted)) best = k;
    }
    if (best >= shown) return {best - 8, true};
    return {best, false};
}

int resolve_color(const Theme& theme, int number, const std::optional<std::string>& name) {
    if (!name) return number;
    // The theme's names come first, so a theme can redefine a standard name such as red; of equal
    // names the first counts. A name found nowhere falls back to the number.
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
        // A named definition uses up its number even when the write below fails; an unnamed one
        // overwrites the entry at its own index.
        int k = d.name ? ++n : d.index;
        int red = 0, green = 0, blue = 0;
        // Read before the write below, or the old components would be lost.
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
    PairColors table = fit_pair(theme, theme.default_colors);
    define_pair(PAIR_TABLE, table, false);
    const std::pair<int, const CardFace*> faces[] = {
        {PAIR_EMPTY, &theme.empty},
        {PAIR_BACK, &theme.back},
        {PAIR_RED, &theme.red},
        {PAIR_BLACK, &theme.black},
    };
    for (const auto& [pair, face] : faces) {
        PairColors p = fit_pair(theme, face->colors);
        // Example with 8 colours: the table is 7 on 4 and the back is 7 on 12. Background 12 fits
        // to 4, both pairs become 7 on 4, and the back is drawn bold. Where the theme itself gives
        // both the same colours, no bold is added.
        bool merged = p.fitted_fg == table.fitted_fg && p.fitted_bg == table.fitted_bg &&
                      (p.fg != table.fg || p.bg != table.bg);
        define_pair(pair, p, merged);
    }
}

void restore_theme_colors(const Theme& theme) {
    for (const ColorDefinition& d : theme.color_definitions) {
        if (d.index != 0) term_init_color(d.index, d.saved_red, d.saved_green, d.saved_blue);
    }
}

void setup_mono_attributes() {
    term_set_pair_bold(PAIR_RED, true);
}

void draw_color_list() {
    term_printf("Colors: %d  Color pairs: %d\n", term_colors(), term_color_pairs());
    term_printf("Standard colors\n");
    for (int c = 0; c < 8; ++c) {
        for (const ColorName& name : color_names) {
            if (name.number == c) {
                // Eight columns, the width of the two four-column cells that eight_colors draws
                // for each colour.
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
                // Each line shows 18 of the 36 entries with red step r: green steps 0 to 2 in the
                // first half, 3 to 5 in the second, where black text suits the lighter colours.
                // For half 1, r 2 and c 20 the entry is 16 + 72 + 20 = 108.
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
