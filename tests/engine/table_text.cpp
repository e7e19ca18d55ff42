/*
 * Turns engine records into short card text and back, builds deals for tests and prepares their
 * fixtures. On the way out, table_text calls pile_text for each pile, which gathers its cards
 * through cards_text and card_text; on the way in, place_cards splits a string at spaces and hands
 * each word to parse_card. A pile's list begins with a placeholder record, so the text leaves it
 * out and card_at counts from the record after it. The fixtures set up their base class first and
 * take it down last.
 */
#include "table_text.h"

#include <stdexcept>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"

namespace qarn::test {

namespace {

// Indexed by rank, from the ace at 1 to the king at 13. rank_value starts its search at 1, so the
// "?" in slot 0 is never read as a rank.
constexpr const char* rank_names[14] = {"?", "A", "2", "3",  "4", "5", "6",
                                        "7", "8", "9", "10", "J", "Q", "K"};

const char* kind_name(PileKind kind) {
    switch (kind) {
    case PileKind::none: return "none";
    case PileKind::any: return "any";
    case PileKind::tableau: return "tableau";
    case PileKind::stock: return "stock";
    case PileKind::foundation: return "foundation";
    case PileKind::cell: return "cell";
    case PileKind::waste: return "waste";
    }
    return "?";
}

uint8_t suit_code(char letter) {
    switch (letter) {
    case 'h': return HEART;
    case 'd': return DIAMOND;
    case 's': return SPADE;
    case 'c': return CLUB;
    }
    throw std::invalid_argument(std::string("bad suit letter ") + letter);
}

uint8_t rank_value(std::string_view name) {
    for (uint8_t r = 1; r <= 13; r++)
        if (name == rank_names[r]) return r;
    throw std::invalid_argument("bad rank " + std::string(name));
}

} // namespace

std::string card_text(const Card* card) {
    if (is_placeholder(card)) return "--";
    std::string text = card->rank <= 13 ? rank_names[card->rank] : "?";
    switch (card->suit) {
    case HEART: text += 'h'; break;
    case DIAMOND: text += 'd'; break;
    case SPADE: text += 's'; break;
    case CLUB: text += 'c'; break;
    default: text += '?'; break;
    }
    return card->face_up ? text : "[" + text + "]";
}

std::string cards_text(const Card* card) {
    std::string text;
    for (; card; card = card->next) {
        if (is_placeholder(card)) continue;
        if (!text.empty()) text += ' ';
        text += card_text(card);
    }
    return text;
}

std::string pile_text(const Pile* pile) {
    std::string cards = cards_text(pile->cards);
    std::string text = kind_name(pile_kind(pile));
    text += ':';
    if (!cards.empty()) text += ' ' + cards;
    return text;
}

std::string table_text(const Pile* first) {
    std::string text;
    for (const Pile* p = first; p; p = p->next)
        text += pile_text(p) + '\n';
    return text;
}

Card* card_at(const Pile* pile, int index) {
    Card* card = pile->cards->next;
    for (int i = 0; i < index && card; i++)
        card = card->next;
    if (!card) throw std::out_of_range("no card " + std::to_string(index));
    return card;
}

Card* parse_card(std::string_view word) {
    // Brackets are stripped only when something lies between them: "[10s]" becomes "10s", whose
    // last letter is the suit and whose first two characters are the rank.
    bool down = word.size() > 2 && word.front() == '[' && word.back() == ']';
    if (down) word = word.substr(1, word.size() - 2);
    if (word.size() < 2) throw std::invalid_argument("bad card " + std::string(word));
    // Both arguments are evaluated before the call, so a bad suit or rank throws before a card is
    // allocated.
    Card* card = new_card(suit_code(word.back()), rank_value(word.substr(0, word.size() - 1)));
    card->face_up = down ? 0 : 1;
    return card;
}

void place_cards(Pile* pile, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            pos++;
            continue;
        }
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        // Cards are linked on without asking the pile's rules and without a history step. If a
        // later word is bad, the cards before it stay on the pile.
        append_cards(pile->cards, parse_card(text.substr(pos, end - pos)));
        pos = end;
    }
}

PileRule& add_pile(GameRule& game, PileKind kind) {
    game.piles.push_back(make_pile_rule(kind));
    // The reference is to the rule itself, not to the list element pointing at it, so it stays
    // valid when more piles are added.
    return *game.piles.back();
}

// The game is moved into the member before the table is built from it, because the piles keep
// using its rules for as long as the deal lives.
TestDeal::TestDeal(GameRule g) : game(std::move(g)) {
    deck = build_deck(0, 0);
    table = new_game_table(game, deck);
}

TestDeal::TestDeal(GameRule g, uint16_t seed) : game(std::move(g)) {
    deck = new_shuffled_deck(game, seed);
    table = new_game_table(game, deck);
}

TestDeal::TestDeal(const GameRule* shared, uint16_t seed) {
    deck = new_shuffled_deck(*shared, seed);
    table = new_game_table(*shared, deck);
}

TestDeal::TestDeal(const GameRule* shared) {
    deck = build_deck(0, 0);
    table = new_game_table(*shared, deck);
}

TestDeal::~TestDeal() {
    free_game_table(table);
    free_cards(deck);
}

Pile* TestDeal::pile(int index) const {
    Pile* p = table;
    for (int i = 0; i < index && p; i++)
        p = p->next;
    if (!p) throw std::out_of_range("no pile " + std::to_string(index));
    return p;
}

namespace {

int steps(const HistoryEntry* entry) {
    int n = 0;
    for (; entry; entry = entry->next.get())
        n++;
    return n;
}

} // namespace

int undo_steps() {
    return steps(engine_state.history.undo.get());
}
int redo_steps() {
    return steps(engine_state.history.redo.get());
}

void ConfigEngineTest::SetUp() {
    EngineTest::SetUp();
    reset_config();
}

void ConfigEngineTest::TearDown() {
    reset_config();
    EngineTest::TearDown();
}

void ConfigEngineTest::reset_config() {
    reset_reader_state();
    reset_settings();
    reset_config_variables();
    reset_catalogues();
}

void BundledGamesTest::SetUp() {
    ConfigEngineTest::SetUp();
    // The capture must start before anything is read, so that a message from the reader or from
    // any bundled game fails the test.
    testing::internal::CaptureStdout();
    read_config_file(QARN_SOURCE_DIR "/qarnrc");
    load_all_games();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace qarn::test
