// Deals of growing decks: the time of one shuffled deal of 1, 10, 100, 1000 and 32767
// decks, and the time per card against the one-deck deal. The shuffle grows as
// n log n, so the ratio for the largest deck stays within a small factor of the
// floor log2(n) / log2(52) that its size alone asks for; the former insertion walk
// made it grow with n itself (about 7 s for 1000 decks). Usage: deal_bench.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "config/game_records.h"
#include "engine/card.h"
#include "engine/table.h"

namespace {

double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Seconds per deal of a deck of `decks` decks, over enough deals to measure.
double seconds_per_deal(int decks) {
    qarn::GameRule game;
    game.decks = static_cast<int16_t>(decks);
    int deals = 0;
    double start = cpu_seconds();
    double elapsed = 0;
    do {
        qarn::Card* deck = qarn::new_shuffled_deck(game, static_cast<uint16_t>(deals));
        qarn::free_cards(deck);
        ++deals;
        elapsed = cpu_seconds() - start;
    } while (elapsed < 0.3);
    return elapsed / deals;
}

} // namespace

int main() {
    const double one = seconds_per_deal(1) / 52;
    for (int decks : {1, 10, 100, 1000, 32767}) {
        double cards = 52.0 * decks;
        double per_card = seconds_per_deal(decks) / cards;
        double floor = std::log2(cards) / std::log2(52.0);
        std::printf("%5d decks: %9.3f ms per deal, %6.1f ns per card, ratio %.2f (floor %.2f)\n",
                    decks, per_card * cards * 1e3, per_card * 1e9, per_card / one, floor);
    }
    return 0;
}
