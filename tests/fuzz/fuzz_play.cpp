// A hostile game dealt and played: the input is cut at a line "%%" into a game block
// (after the keyword `game`) and a script. The script's first two bytes are the seed;
// every further group of bytes is one of the play loop's actions on piles and cards
// it chooses. After each action every card list must be whole: each pile a
// placeholder followed by cards linked both ways, and every card of the deal in
// exactly one list.
#include <set>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "engine/actions.h"
#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "engine/table.h"
#include "fuzz_support.h"

using namespace qarn;

namespace {

struct Deal {
    Card* deck = nullptr;
    Pile* table = nullptr;
    std::vector<Pile*> piles;
    size_t cards = 0; // real cards of the deal
};

void check_list(Card* head, std::set<const Card*>& seen) {
    fuzz::check(head->prev == nullptr, "a list starts at its placeholder");
    fuzz::check(is_placeholder(head), "the first record is a placeholder");
    for (Card* c = head->next; c; c = c->next) {
        fuzz::check(c->prev && c->prev->next == c, "links match both ways");
        fuzz::check(!is_placeholder(c), "no placeholder inside a list");
        fuzz::check(seen.insert(c).second, "no card in two places");
    }
}

void check_deal(const Deal& d) {
    std::set<const Card*> seen;
    check_list(d.deck, seen);
    for (Pile* p : d.piles)
        check_list(p->cards, seen);
    fuzz::check(seen.size() == d.cards, "every card of the deal is in one list");
}

// The card `index` places below the top of the pile (the top for 0), or the
// placeholder when the pile has fewer cards.
Card* card_in(Pile* pile, int index) {
    Card* c = last_card(pile->cards);
    while (index-- > 0 && c != pile->cards)
        c = c->prev;
    return c;
}

void act(Deal& d, fuzz::ByteReader& script) {
    const size_t n = d.piles.size();
    uint8_t op = script.byte();
    Pile* a = d.piles[script.byte() % n];
    Pile* b = d.piles[script.byte() % n];
    Card* card = card_in(a, script.byte() % 16);
    switch (op % 11) {
    case 0:
        if (!is_placeholder(card)) move_cards(b, card, a, d.table);
        break;
    case 1:
        if (pile_kind(a) == PileKind::stock) turn_stock(last_card(a->cards), a, d.table);
        break;
    case 2:
        if (pile_kind(a) == PileKind::stock) redeal_stock(a, d.table);
        break;
    case 3: turn_up(last_card(a->cards)); break;
    case 4:
        if (!is_placeholder(card)) move_to_foundation(card, a, d.table);
        break;
    case 5:
        if (!is_placeholder(card)) move_to_cell(card, a, d.table);
        break;
    case 6: auto_step(d.table); break;
    case 7: undo(); break;
    case 8: redo(); break;
    case 9: is_won(d.table); break;
    case 10:
        while (auto_step(d.table)) {
        }
        break;
    }
    take_message();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts = fuzz::split_parts(input, 2);
    fuzz::reset_all_state();
    reader_state.file_name = "fuzz";
    Source src{parts[0], 0};
    skip_blank(src);
    SourcePosition start = save_position(src);
    std::optional<std::string> word = read_word(src);
    if (!word || *word != "game") restore_position(src, start);
    parse_game(src);
    if (catalogues.games_owned.empty()) return 0;
    const GameRule& game = *catalogues.games_owned.front();
    if (game.piles.empty() || game.decks > 8) return 0;

    fuzz::ByteReader script{parts.size() > 1 ? parts[1] : std::string_view()};
    Deal d;
    d.deck = new_shuffled_deck(game, script.word());
    d.cards = static_cast<size_t>(count_cards(d.deck) - 1);
    d.table = new_game_table(game, d.deck);
    for (Pile* p = d.table; p; p = p->next)
        d.piles.push_back(p);
    clear_history();
    check_deal(d);
    for (int steps = 0; !script.empty() && steps < 2000; ++steps) {
        act(d, script);
        check_deal(d);
    }
    // Undo everything, then redo it: the lists stay whole all the way.
    while (undo())
        check_deal(d);
    while (redo())
        check_deal(d);
    clear_history();
    free_game_table(d.table);
    free_cards(d.deck);
    return 0;
}
