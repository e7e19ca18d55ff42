// A game block: the input is what follows the keyword `game` (a leading "game" is
// skipped, so that game files serve as seeds). The game read must keep within its
// limits, and its rules must be usable for a deal of a deck of reasonable size. The
// block is read twice, with the later passes of its repeats made from the first and
// read again: the game, the messages and where reading ends must be the same.
#include <sstream>
#include <string>

#include "config/catalogue.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "engine/card.h"
#include "engine/table.h"
#include "fuzz_support.h"
#include "tests/support/game_text.h"

using namespace qarn;

namespace {

int depth_of(const PileRule* rule) {
    int depth = 0;
    for (; rule; rule = rule->same_class ? rule->same_class.get() : rule->valid_group.get())
        ++depth;
    return depth;
}

// What reading the block showed: its messages, the game and where reading stood.
struct Reading {
    std::string messages, game, after;
};

Reading read_block(const std::string& text, bool replay) {
    fuzz::reset_all_state();
    repeat_reading.replay = replay;
    reader_state.file_name = "fuzz";
    Source src{text, 0};
    Reading reading;
    reading.messages = fuzz::captured_stdout([&] {
        fuzz::skip_keyword(src, "game");
        // parse_game, with the game described before it is registered (or dropped).
        auto game = std::make_unique<GameRule>();
        parse_game_body(src, *game, 0);
        reading.game = testing_support::describe(*game);
        register_game(std::move(game));
    });
    const ReaderState& r = reader_state;
    std::ostringstream after;
    after << r.line << ":" << r.column << ":" << r.column_before_newline << " " << r.error << " "
          << lex_budget.lexed << " " << lex_budget.reported << " " << src.pos;
    reading.after = after.str();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Reading read = read_block(text, false);
    Reading made = read_block(text, true);
    fuzz::check(made.messages == read.messages, "repeats made from the first pass: messages");
    fuzz::check(made.game == read.game, "repeats made from the first pass: game");
    fuzz::check(made.after == read.after, "repeats made from the first pass: reading state");

    for (const auto& game : catalogues.games_owned) {
        fuzz::check(game->name.has_value(), "registered games have a name");
        fuzz::check(game->piles.size() <= static_cast<size_t>(MAX_PILE_BLOCKS), "pile limit");
        for (const auto& rule : game->piles)
            fuzz::check(depth_of(rule.get()) <= 66, "sub-rule nesting limit");
        if (game->decks > 8) continue; // the deal of huge decks has its own test
        Card* deck = new_shuffled_deck(*game, 1234);
        int cards = count_cards(deck) - 1;
        Pile* table = new_game_table(*game, deck);
        int dealt = count_cards(deck) - 1;
        for (Pile* p = table; p; p = p->next)
            dealt += count_cards(p->cards) - 1;
        fuzz::check(dealt == cards, "the deal keeps every card");
        free_game_table(table);
        free_cards(deck);
    }
    return 0;
}
