// The drawing of a table with a hostile theme on a virtual screen: the input is cut
// at lines "%%" into a game block, a theme block and a script. The script sets the
// screen size, the seed, the cursor, the scroll, the selection and the settings that
// drawing reads, then draws frames, moving the cursor between them.
#include <string>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "config/theme_parser.h"
#include "engine/card.h"
#include "engine/table.h"
#include "fuzz_support.h"
#include "screen/colors.h"
#include "screen/draw.h"
#include "screen/frame.h"
#include "screen/glyphs.h"
#include "screen/terminal.h"
#include "screen/victory.h"
#include "screen/view_state.h"

using namespace qarn;

namespace {

// Parses text after an optional leading keyword.
void parse_block(const std::string& text, const char* keyword, void (*parse)(Source&)) {
    Source src{text, 0};
    skip_blank(src);
    SourcePosition start = save_position(src);
    std::optional<std::string> word = read_word(src);
    if (!word || *word != keyword) restore_position(src, start);
    parse(src);
}

int signed_small(uint8_t b) {
    return static_cast<int8_t>(b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    if (!term_open_virtual("xterm-256color", 25, 80)) return 1;
    term_start_colors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts = fuzz::split_parts(input, 3);
    fuzz::reset_all_state();
    reader_state.file_name = "fuzz";
    parse_block(parts[0], "game", parse_game);
    parse_block(parts.size() > 1 ? parts[1] : "{ name t\n}", "theme", parse_theme);
    if (catalogues.games_owned.empty() || catalogues.themes_owned.empty()) return 0;
    const GameRule& game = *catalogues.games_owned.front();
    Theme& theme = *catalogues.themes_owned.front();
    if (game.decks > 4) return 0;
    if (theme.utf8) convert_theme_utf8(theme);

    fuzz::ByteReader script{parts.size() > 2 ? parts[2] : std::string_view()};
    term_resize(1 + script.byte() % 60, 1 + script.byte() % 200);
    uint8_t flags = script.byte();
    settings.show_score = flags & 1;
    settings.alt_cursor = (flags >> 1) & 1;
    if (flags & 4) setup_theme_colors(theme);
    Card* deck = new_shuffled_deck(game, script.word());
    Pile* table = new_game_table(game, deck);
    view_state.cursor_x = signed_small(script.byte()) * 300;
    view_state.cursor_y = signed_small(script.byte()) * 300;
    view_state.scroll = signed_small(script.byte()) * 300;
    for (int frame = 0; frame < 8; ++frame) {
        uint8_t b = script.byte();
        if (b & 1 && view_state.card_under_cursor)
            view_state.selected_card = view_state.card_under_cursor;
        view_state.cursor_x += signed_small(script.byte());
        view_state.cursor_y += signed_small(script.byte());
        term_erase();
        draw_table_frame(table, theme);
        draw_cursor_marks(theme);
        if (b & 2)
            draw_victory_box(signed_small(script.byte()), signed_small(script.byte()), 1, 2, {});
        if (script.empty()) break;
    }
    if (flags & 4) restore_theme_colors(theme);
    view_state.selected_card = nullptr;
    free_game_table(table);
    free_cards(deck);
    return 0;
}
