// The solver on a small hostile game: the input is a configuration holding a game,
// then a line "%%" and two bytes of seed. The first game defined that deals at most
// 520 cards is searched under a tight memory and time cap; the search must keep
// within its memory, never find the engine refusing what it accepted before, and a
// solution it finds must replay to a win.
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/history.h"
#include "engine/table.h"
#include "fuzz_support.h"
#include "solve/search.h"
#include "solve/solve_main.h"

using namespace qarn;

namespace {

constexpr int MAX_CARDS = 520;

int cards_of(const GameRule& game) {
    int suits = 0;
    for (int bit = 1; bit <= 8; bit <<= 1)
        suits += (game.deck_suits & bit) != 0;
    return game.decks * suits * 13;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::reset_all_state();
    std::vector<std::string> parts = fuzz::split_parts(input, 2);
    read_config_text("/nonexistent/fuzz", parts[0]);
    const GameRule* game = nullptr;
    for (const auto& g : catalogues.games_owned)
        if (cards_of(*g) <= MAX_CARDS) {
            game = g.get();
            break;
        }
    if (!game) return 0;
    fuzz::ByteReader seed_bytes{parts.size() > 1 ? std::string_view(parts[1]) : ""};
    uint16_t seed = seed_bytes.word();

    SearchLimits limits;
    limits.memory_bytes = size_t{4} << 20;
    limits.seconds = 0.05;
    Card* deck = new_shuffled_deck(*game, seed);
    Pile* table = new_game_table(*game, deck);
    SearchResult found = search_deal(table, limits);
    clear_history();
    free_game_table(table);
    free_cards(deck);

    fuzz::check(found.outcome != SearchOutcome::fault, "the engine accepts what it accepted");
    fuzz::check(found.outcome != SearchOutcome::interrupted, "no stop flag, no interruption");
    fuzz::check(found.peak_bytes <= limits.memory_bytes, "the search keeps within its memory");
    if (found.outcome == SearchOutcome::won) {
        std::vector<std::string> words;
        fuzz::check(replay_solution(*game, seed, found.solution, true, words),
                    "a solution replays to a win");
    }
    return 0;
}
