// What the benchmarks share: the bundled classic theme, the dealt two-deck game they
// draw and play, and the processor time they measure.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_records.h"
#include "screen/glyphs.h"

namespace qarn::bench {

// Two decks: ten tableaus of six cards (the top one face up), a waste, eight
// foundations on the top row and the stock with the rest.
inline GameRule two_deck_game() {
    GameRule game;
    game.decks = 2;
    auto add = [&](PileKind kind, int x, int y, int deal, int hide) {
        auto rule = make_pile_rule(kind);
        rule->x = static_cast<int16_t>(x);
        rule->y = static_cast<int16_t>(y);
        rule->deal = static_cast<int16_t>(deal);
        rule->hide = static_cast<int16_t>(hide);
        game.piles.push_back(std::move(rule));
    };
    for (int x = 0; x < 10; ++x)
        add(PileKind::tableau, x, 1, 6, -1);
    add(PileKind::waste, 1, 0, 0, 0);
    for (int x = 2; x < 10; ++x)
        add(PileKind::foundation, x, 0, 0, 0);
    add(PileKind::stock, 0, 0, DEAL_REST, 0);
    return game;
}

// The bundled classic theme, converted for the terminal; null, with a message on
// standard error, when it cannot be read.
inline Theme* classic_theme() {
    const char* theme_file = QARN_SOURCE_DIR "/themes/classic";
    Theme* theme = read_config_file(theme_file) ? find_theme("classic") : nullptr;
    if (!theme) {
        std::fprintf(stderr, "cannot read the classic theme from %s\n", theme_file);
        return nullptr;
    }
    convert_theme_utf8(*theme);
    return theme;
}

inline double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace qarn::bench
