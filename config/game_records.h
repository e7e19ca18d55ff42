// Game definitions as the `game` blocks describe them: GameRule, PileRule and the
// rule enumerations. Plain records shared by the parser and the engine, without the
// parser. A GameRule owns its strings and pile rules; once registered it lives for
// the whole run and every deal of that game refers to its PileRule records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qarn {

enum class PileKind : uint8_t { none = 0, any, tableau, stock, foundation, cell, waste };

enum class SuitRule : uint8_t {
    none = 0,
    any,
    heart,
    diamond,
    spade,
    club,
    red,
    black,
    same,
    same_color,
    diff,
    diff_color
};

// 1 to 13 are the card ranks ace to king; the named values above them are rules.
enum class RankRule : uint8_t {
    none = 0,
    a = 1,
    j = 11,
    q = 12,
    k = 13,
    any = 14,
    same,
    down,
    up,
    up_down,
    lower,
    higher,
    empty
};

enum class MoveGroup : uint8_t { group = 0, any, one, all };

// The `deal` value "rest": every card still in the deck.
constexpr int16_t DEAL_REST = 32767;

// Deck suit mask bits of `deck_suits`.
constexpr int16_t DECK_HEARTS = 1, DECK_DIAMONDS = 2, DECK_SPADES = 4, DECK_CLUBS = 8;

constexpr bool is_card_rank(RankRule r) {
    return r >= RankRule::a && r <= RankRule::k;
}

struct PileRule {
    PileKind kind = PileKind::any;
    int16_t x = 0;
    int16_t y = 0;
    int16_t deal = 0;
    int16_t redeal = -1; // allowed redeals, -1 without limit
    int16_t hide = 0;    // n > 0: n bottom cards face down; n < 0: all but the top -n
    SuitRule first_suit = SuitRule::any;
    RankRule first_rank = RankRule::any;
    SuitRule next_suit = SuitRule::any;
    RankRule next_rank = RankRule::any;
    MoveGroup move_group = MoveGroup::one;
    PileKind from = PileKind::any;
    PileKind to = PileKind::any;
    RankRule win_rank = RankRule::none;
    int16_t pile_class = 0;
    int16_t turn = 0;
    std::unique_ptr<PileRule> same_class;  // rules for moves from a pile of the same class
    std::unique_ptr<PileRule> valid_group; // building rule a moved group must follow

    // Out of line (game_records.cpp): the release of the sub-rules, inlined level after
    // level down their recursion, would be written out many times over wherever a
    // rule is released.
    ~PileRule();
};

// A rule of the given kind with the common defaults and those of its kind.
inline std::unique_ptr<PileRule> make_pile_rule(PileKind kind) {
    auto rule = std::make_unique<PileRule>();
    rule->kind = kind;
    switch (kind) {
    case PileKind::tableau: rule->next_rank = RankRule::down; break;
    case PileKind::stock:
        rule->to = PileKind::waste;
        rule->turn = 1;
        rule->first_suit = SuitRule::none;
        rule->first_rank = RankRule::none;
        rule->next_suit = SuitRule::none;
        rule->next_rank = RankRule::none;
        break;
    case PileKind::foundation:
        rule->first_rank = RankRule::a;
        rule->next_suit = SuitRule::same;
        rule->next_rank = RankRule::up;
        rule->win_rank = RankRule::k;
        break;
    case PileKind::cell: rule->next_rank = RankRule::none; break;
    case PileKind::waste: rule->from = PileKind::stock; break;
    default: break;
    }
    return rule;
}

struct GameRule {
    std::optional<std::string> name;
    std::optional<std::string> title;
    int16_t decks = 1;
    int16_t deck_suits = 15;
    std::vector<std::unique_ptr<PileRule>> piles; // in the order of the pile blocks
};

} // namespace qarn
