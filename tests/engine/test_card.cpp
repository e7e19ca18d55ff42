/*
 * Checks the random generator, the doubly linked card lists, and the building and shuffling of
 * decks. Most list tests write their cards as text in a TestList, change the links with the
 * engine's functions, then compare the text and the prev and next links. The shuffle is held to a
 * result worked out by hand, to a computation on plain vectors and to a slower shuffle on lists.
 * The generator has one state shared by all callers, so tests that expect given numbers seed or
 * reset it first, and some draw one more number to prove how many were used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/card.h"
#include "engine/engine_state.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::cards_text;

// A list headed by a deck placeholder, holding cards written as text.
struct TestList {
    Card* head = new_card(DECK_PLACEHOLDER, 0);
    explicit TestList(std::string_view text) {
        // A temporary pile lends the head to place_cards. It ends with the constructor, while the
        // cards stay linked behind head.
        Pile pile;
        pile.cards = head;
        PileRule rule;
        pile.rule = &rule;
        test::place_cards(&pile, text);
    }
    // Frees only what still hangs on head. A test that takes cards out must free them or append
    // them to a list again.
    ~TestList() { free_cards(head); }
    // Index 0 is the first card after the placeholder. The walk has no bounds check, so the index
    // must not pass the end of the list.
    Card* at(int index) const {
        Card* c = head->next;
        for (int i = 0; i < index; i++)
            c = c->next;
        return c;
    }
};

// Every next is matched by the prev of the following record.
bool links_consistent(const Card* first) {
    // The argument must be the true start of a list, so a part cut off with a leftover prev fails
    // here.
    if (first->prev) return false;
    for (const Card* c = first; c->next; c = c->next)
        if (c->next->prev != c) return false;
    return true;
}

class CardTest : public test::EngineTest {};

TEST_F(CardTest, GeneratorMatchesTheStandardSampleRand) {
    srand(1);
    // The first value by hand: 1 * 1103515245 + 12345 = 1103527590, and its bits from 16 upwards
    // give 16838.
    std::vector<int> got;
    for (int i = 0; i < 5; i++)
        got.push_back(rand());
    EXPECT_EQ(got, (std::vector<int>{16838, 5758, 10113, 17515, 31051}));

    // The state is 1 before the first srand, so an unseeded run equals seed 1.
    reset_engine_state();
    EXPECT_EQ(rand(), 16838);

    // Only the 16-bit seed counts; results stay within 0..32767.
    srand(65535);
    uint32_t state = 65535;
    for (int i = 0; i < 1000; i++) {
        // Unsigned 32-bit arithmetic wraps modulo 2^32, which the generator relies on; the mask
        // then keeps 15 bits.
        state = state * 1103515245u + 12345u;
        int r = rand();
        ASSERT_EQ(r, static_cast<int>((state >> 16) & 0x7fff));
        ASSERT_LE(r, 32767);
    }
}

TEST_F(CardTest, NewCardIsFaceUpAtOriginWithoutLinks) {
    Card* c = new_card(DIAMOND, 12);
    EXPECT_EQ(c->suit, DIAMOND);
    EXPECT_EQ(c->rank, 12);
    EXPECT_EQ(c->face_up, 1);
    EXPECT_EQ(c->x, 0);
    EXPECT_EQ(c->y, 0);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(c->next, nullptr);
    free_cards(c);
    // Freeing a null list has to be harmless.
    free_cards(nullptr);
}

TEST_F(CardTest, CountFirstAndLast) {
    TestList list("Ah 2s 3d");
    EXPECT_EQ(count_cards(nullptr), 0);
    EXPECT_EQ(count_cards(list.head), 4); // the placeholder counts
    EXPECT_EQ(count_cards(list.at(1)), 2);
    // The walk back ends at the placeholder, not at the first real card.
    EXPECT_EQ(first_card(list.at(2)), list.head);
    EXPECT_EQ(last_card(list.at(0)), list.at(2));
    EXPECT_EQ(last_card(list.head), list.at(2));

    // An empty pile's last card is its placeholder, not null, so callers have to test for a
    // placeholder before they use the card.
    Card* empty = new_card(TABLEAU_PLACEHOLDER, 0);
    EXPECT_EQ(last_card(empty), empty);
    EXPECT_EQ(first_card(empty), empty);
    free_cards(empty);
}

TEST_F(CardTest, UnlinkAndCutKeepListsConsistent) {
    TestList list("Ah 2s 3d 4c");
    Card* two = unlink_card(list.at(1));
    EXPECT_EQ(two->prev, nullptr);
    EXPECT_EQ(two->next, nullptr);
    EXPECT_EQ(cards_text(list.head), "Ah 3d 4c");
    EXPECT_TRUE(links_consistent(list.head));
    free_cards(two);

    // With the two gone, index 1 is now the three. The cut leaves two separate lists, and the
    // upper one has to be freed on its own.
    Card* three = cut_before(list.at(1));
    EXPECT_EQ(cards_text(list.head), "Ah");
    EXPECT_EQ(list.at(0)->next, nullptr);
    EXPECT_EQ(three->prev, nullptr);
    EXPECT_EQ(cards_text(three), "3d 4c");
    free_cards(three);

    // Unlinking the top card leaves the card below as the new top.
    Card* ace = unlink_card(list.at(0));
    EXPECT_EQ(list.head->next, nullptr);
    free_cards(ace);
}

TEST_F(CardTest, AppendMovesACardAndEverythingAboveIt) {
    TestList from("Ah 2s 3d 4c");
    TestList to("Kh Qs");
    append_cards(to.at(0), from.at(1)); // any record of the receiving list will do
    EXPECT_EQ(cards_text(from.head), "Ah");
    EXPECT_EQ(from.at(0)->next, nullptr);
    EXPECT_EQ(cards_text(to.head), "Kh Qs 2s 3d 4c");
    // Both destructors run at the end, so a card still reachable from its old list would be freed
    // twice.
    EXPECT_TRUE(links_consistent(from.head));
    EXPECT_TRUE(links_consistent(to.head));
}

TEST_F(CardTest, FreeCardsDetachesFromTheRecordBelow) {
    TestList list("Ah 2s 3d");
    // Frees the two and the three. The ace's next has to be cleared as well, or the destructor of
    // the list would follow it into freed records.
    free_cards(list.at(1));
    EXPECT_EQ(cards_text(list.head), "Ah");
    EXPECT_EQ(list.at(0)->next, nullptr);
}

TEST_F(CardTest, BuildDeckOrder) {
    const std::string hearts = "Ah 2h 3h 4h 5h 6h 7h 8h 9h 10h Jh Qh Kh";
    const std::string diamonds = "Ad 2d 3d 4d 5d 6d 7d 8d 9d 10d Jd Qd Kd";
    const std::string spades = "As 2s 3s 4s 5s 6s 7s 8s 9s 10s Js Qs Ks";
    const std::string clubs = "Ac 2c 3c 4c 5c 6c 7c 8c 9c 10c Jc Qc Kc";
    const std::string full = hearts + " " + diamonds + " " + spades + " " + clubs;
    struct Case {
        int line;
        int decks;
        int suits;
        std::string cards;
    };
    // The suits are a bit mask: 1 hearts, 2 diamonds, 4 spades, 8 clubs. So 5 gives hearts and
    // spades, and 15 the full deck. No suits, or a deck count of zero or less, leaves the
    // placeholder alone.
    const Case cases[] = {
        {__LINE__, 1, 15, full},
        {__LINE__, 2, 15, full + " " + full},
        {__LINE__, 1, 5, hearts + " " + spades},
        {__LINE__, 1, 8, clubs},
        {__LINE__, 1, 0, ""},
        {__LINE__, 0, 15, ""},
        {__LINE__, -1, 15, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Card* deck = build_deck(c.decks, c.suits);
        EXPECT_EQ(deck->suit, DECK_PLACEHOLDER);
        EXPECT_EQ(deck->rank, 0);
        EXPECT_EQ(cards_text(deck), c.cards);
        EXPECT_TRUE(links_consistent(deck));
        free_cards(deck);
    }
    Card* two = build_deck(2, 15);
    // Two decks of 52 cards and the placeholder.
    EXPECT_EQ(count_cards(two), 105);
    free_cards(two);
}

TEST_F(CardTest, ShuffleByRandomInsertion) {
    TestList list("Ah 2h 3h"); // c1, c2, c3
    Card* c1 = list.at(0);
    Card* c2 = list.at(1);
    Card* c3 = list.at(2);
    srand(1);
    // Only real cards are shuffled; the placeholder stays behind in the list and gets them back
    // below, so that the destructor frees them.
    Card* first = shuffle_cards(cut_before(list.head->next));
    // 16838 % 2 == 0 puts c2 first; 5758 % 3 == 1 puts c3 after it.
    EXPECT_EQ(first, c2);
    EXPECT_EQ(c2->next, c3);
    EXPECT_EQ(c3->next, c1);
    EXPECT_EQ(c1->next, nullptr);
    EXPECT_TRUE(links_consistent(first));
    EXPECT_EQ(rand(), 10113); // exactly two values were used
    append_cards(list.head, first);
    EXPECT_EQ(cards_text(list.head), "2h 3h Ah");
}

TEST_F(CardTest, ShuffleOfShortListsUsesNoRandomValue) {
    srand(1);
    EXPECT_EQ(shuffle_cards(nullptr), nullptr);
    TestList one("7c");
    Card* seven = one.at(0);
    // A single card has only one possible place, so no number is drawn and the next rand() is
    // still the first of seed 1.
    EXPECT_EQ(shuffle_cards(cut_before(seven)), seven);
    EXPECT_EQ(rand(), 16838);
    append_cards(one.head, seven);
}

// The deal written out again with plain vectors: the generator, the deck order and
// insertion at position r.
std::vector<std::string> independent_shuffle(uint16_t seed, int decks, int suits) {
    const char* suit_letters = "hdsc";
    const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    std::vector<std::string> deck;
    for (int d = 0; d < decks; d++)
        for (int s = 0; s < 4; s++)
            if (suits & (1 << s))
                for (const char* r : ranks)
                    deck.push_back(std::string(r) + suit_letters[s]);
    uint32_t state = seed;
    std::vector<std::string> out;
    for (size_t i = 0; i < deck.size(); i++) {
        // The first card is placed without drawing a number; drawing one would shift every later
        // position.
        if (i == 0) {
            out.push_back(deck[0]);
            continue;
        }
        state = state * 1103515245u + 12345u;
        // There is one more possible place than there are cards: 0 puts the card in front and
        // out.size() puts it at the end.
        size_t r = ((state >> 16) & 0x7fff) % (out.size() + 1);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(r), deck[i]);
    }
    return out;
}

std::string joined(const std::vector<std::string>& cards) {
    std::string text;
    for (const std::string& card : cards)
        text += (text.empty() ? "" : " ") + card;
    return text;
}

TEST_F(CardTest, SeededDeckMatchesAnIndependentComputation) {
    for (uint16_t seed : {uint16_t{0}, uint16_t{1}, uint16_t{4242}, uint16_t{65535}}) {
        SCOPED_TRACE(seed);
        for (int decks : {1, 2}) {
            GameRule game;
            // The suits keep the rule's default, which has to be all four to agree with the 15
            // passed below.
            game.decks = static_cast<int16_t>(decks);
            Card* deck = new_shuffled_deck(game, seed);
            std::vector<std::string> expected = independent_shuffle(seed, decks, 15);
            EXPECT_EQ(cards_text(deck), joined(expected));
            EXPECT_TRUE(links_consistent(deck));
            free_cards(deck);
        }
    }
    // Seed 1 written out, so that the order is pinned on every machine and compiler.
    GameRule game;
    Card* deck = new_shuffled_deck(game, 1);
    EXPECT_EQ(cards_text(deck),
              "2d Ac 3d 6c 5h As 8s Kh Qh 5s 8c 5c Jc 4c Kd 2s 3s 10s Js 6h 10h 8h 9c 9h 7c 8d "
              "10d 10c 3c 9s Qd Jh 2h 4h Qs 3h Ah Ad 4s 9d 5d Ks 7s 7h 7d 2c 6s 6d Qc Kc 4d Jd");
    free_cards(deck);
}

// The shuffle as it was first written: each card walked to its place in the list.
Card* insertion_shuffle(Card* first) {
    // The list must have at least one card, since first is used without a check.
    Card* rest = first->next;
    first->prev = nullptr;
    first->next = nullptr;
    int length = 1;
    while (rest) {
        Card* card = rest;
        // Moves on before the card's next is overwritten, or the rest of the deck would be lost.
        rest = rest->next;
        // r is the number of cards that will lie before this one, from 0 to length.
        int r = rand() % (length + 1);
        if (r == 0) {
            card->prev = nullptr;
            card->next = first;
            first->prev = card;
            first = card;
        } else {
            // Goes r - 1 steps to the r-th card: r = 1 stays on the first, r = length reaches the
            // last, which has no next to link back. The walk makes the whole shuffle quadratic in
            // the deck size.
            Card* after = first;
            for (int i = 1; i < r; i++)
                after = after->next;
            card->prev = after;
            card->next = after->next;
            if (after->next) after->next->prev = card;
            after->next = card;
        }
        length++;
    }
    return first;
}

TEST_F(CardTest, ShuffleGivesTheDeckOfTheInsertionShuffleForEverySeed) {
    struct DeckCase {
        int line;
        int decks;
        int suits;
    };
    const DeckCase cases[] = {
        {__LINE__, 1, 15}, {__LINE__, 1, 1},  {__LINE__, 1, 5},  {__LINE__, 2, 15},
        {__LINE__, 3, 9},  {__LINE__, 4, 15}, {__LINE__, 7, 15}, {__LINE__, 10, 15},
    };
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        // Steps of 97 sample 676 seeds from the whole 16-bit range. The counter is wider than a
        // seed because a 16-bit one would wrap before reaching 65536 and never stop.
        for (uint32_t seed = 0; seed < 65536; seed += 97) {
            Card* ours = build_deck(c.decks, c.suits);
            Card* theirs = build_deck(c.decks, c.suits);
            srand(static_cast<uint16_t>(seed));
            append_cards(ours, shuffle_cards(cut_before(ours->next)));
            // Kept now, since seeding for the second shuffle overwrites the shared state.
            uint32_t state_after = engine_state.rand_state;
            srand(static_cast<uint16_t>(seed));
            append_cards(theirs, insertion_shuffle(cut_before(theirs->next)));
            ASSERT_EQ(cards_text(ours), cards_text(theirs)) << "seed " << seed;
            ASSERT_TRUE(links_consistent(ours));
            ASSERT_EQ(last_card(ours)->next, nullptr);
            EXPECT_EQ(state_after, engine_state.rand_state); // the same values consumed
            free_cards(ours);
            free_cards(theirs);
        }
    }
}

// The largest deck the language allows is dealt; the insertion shuffle took hours.
TEST_F(CardTest, LargestDeckShufflesEveryCard) {
    GameRule game;
    game.decks = 32767;
    Card* deck = new_shuffled_deck(game, 12345);
    ASSERT_TRUE(links_consistent(deck));
    // One row of 14 for each suit value below 16, indexed by rank, with column 0 unused as ranks
    // start at 1.
    std::vector<int> seen(16 * 14, 0);
    int count = 0;
    for (const Card* c = deck->next; c; c = c->next, ++count)
        ++seen[c->suit * 14 + c->rank];
    // That is 1703884 cards. Together with the counts per suit and rank below, it shows that none
    // was lost, doubled or changed.
    EXPECT_EQ(count, 32767 * 52);
    for (uint8_t suit : {HEART, DIAMOND, SPADE, CLUB})
        for (int rank = 1; rank <= 13; ++rank)
            EXPECT_EQ(seen[suit * 14 + rank], 32767);
    free_cards(deck);
}

TEST_F(CardTest, EmptyDeckShufflesToNothing) {
    GameRule game;
    game.deck_suits = 0;
    Card* deck = new_shuffled_deck(game, 7);
    EXPECT_EQ(deck->next, nullptr);
    // The first value after seeding with 7. Getting it from rand() shows that the seed was set
    // even though there was nothing to shuffle.
    uint32_t state = 7 * 1103515245u + 12345u;
    EXPECT_EQ(rand(), static_cast<int>((state >> 16) & 0x7fff)); // no value consumed
    free_cards(deck);
}

} // namespace
} // namespace qarn
