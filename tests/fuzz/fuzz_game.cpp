// A game block: the input is what follows the keyword `game` (a leading "game" is
// skipped, so that game files serve as seeds). The game read must keep within its
// limits, and its rules must be usable for a deal of a deck of reasonable size.
#include <string>

#include "config/catalogue.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "engine/card.h"
#include "engine/table.h"
#include "fuzz_support.h"

using namespace qarn;

namespace {

int depth_of(const PileRule* rule) {
    int depth = 0;
    for (; rule; rule = rule->same_class ? rule->same_class.get() : rule->valid_group.get())
        ++depth;
    return depth;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::reset_all_state();
    reader_state.file_name = "fuzz";
    Source src{text, 0};
    fuzz::skip_keyword(src, "game");
    parse_game(src);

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
