#include "config/game_parser.h"

#include <string>
#include <string_view>

#include "config/catalogue.h"

namespace qarn {

namespace {

// Limits that keep a hostile file from exhausting the stack, the time or the memory:
// nested repeat, same_class and valid_group blocks, repeat passes in one game, and
// pile blocks (piles and their sub-rules) kept for one game.
constexpr int MAX_BLOCK_DEPTH = 64;
constexpr int MAX_REPEAT_PASSES = 4096;

struct GameParseState {
    int depth = 0;         // repeat and sub-rule blocks being read, one inside the other
    int repeat_passes = 0; // passes made so far in the current game
    bool passes_reported = false;
    int pile_blocks = 0; // pile blocks kept so far in the current game
    bool piles_reported = false;
};

GameParseState parse_state;

// True when one more nested block may be read; reports the refusal otherwise.
bool enter_block() {
    if (parse_state.depth >= MAX_BLOCK_DEPTH) {
        report_error("blocks nested too deeply");
        return false;
    }
    ++parse_state.depth;
    return true;
}

void leave_block() {
    --parse_state.depth;
}

constexpr Keyword game_keywords[] = {
    {"name", KW_NAME},
    {"title", KW_TITLE},
    {"repeat", KW_REPEAT},
    {"tableau", KW_TABLEAU},
    {"foundation", KW_FOUNDATION},
    {"cell", KW_CELL},
    {"stock", KW_STOCK},
    {"waste", KW_WASTE},
    {"decks", KW_DECKS},
    {"deck_suits", KW_DECK_SUITS},
};

constexpr Keyword pile_keywords[] = {
    {"x", KW_X},
    {"y", KW_Y},
    {"deal", KW_DEAL},
    {"redeal", KW_REDEAL},
    {"hide", KW_HIDE},
    {"first_rank", KW_FIRST_RANK},
    {"first_suit", KW_FIRST_SUIT},
    {"next_rank", KW_NEXT_RANK},
    {"next_suit", KW_NEXT_SUIT},
    {"move_group", KW_MOVE_GROUP},
    {"from", KW_FROM},
    {"win_rank", KW_WIN_RANK},
    {"class", KW_CLASS},
    {"same_class", KW_SAME_CLASS},
    {"valid_group", KW_VALID_GROUP},
    {"to", KW_TO},
    {"turn", KW_TURN},
};

// The words of one rule enumeration; a word outside the table gives the fallback.
template <typename Value> struct RuleWord {
    std::string_view word;
    Value value;
};

constexpr RuleWord<PileKind> pile_kind_words[] = {
    {"none", PileKind::none},
    {"any", PileKind::any},
    {"tableau", PileKind::tableau},
    {"stock", PileKind::stock},
    {"foundation", PileKind::foundation},
    {"cell", PileKind::cell},
    {"waste", PileKind::waste},
};

constexpr RuleWord<SuitRule> suit_rule_words[] = {
    {"any", SuitRule::any},
    {"heart", SuitRule::heart},
    {"diamond", SuitRule::diamond},
    {"spade", SuitRule::spade},
    {"club", SuitRule::club},
    {"red", SuitRule::red},
    {"black", SuitRule::black},
    {"same", SuitRule::same},
    {"same_color", SuitRule::same_color},
    {"diff", SuitRule::diff},
    {"diff_color", SuitRule::diff_color},
};

constexpr RuleWord<RankRule> rank_rule_words[] = {
    {"a", RankRule::a},         {"2", RankRule{2}},           {"3", RankRule{3}},
    {"4", RankRule{4}},         {"5", RankRule{5}},           {"6", RankRule{6}},
    {"7", RankRule{7}},         {"8", RankRule{8}},           {"9", RankRule{9}},
    {"10", RankRule{10}},       {"j", RankRule::j},           {"q", RankRule::q},
    {"k", RankRule::k},         {"any", RankRule::any},       {"same", RankRule::same},
    {"down", RankRule::down},   {"up", RankRule::up},         {"up_down", RankRule::up_down},
    {"lower", RankRule::lower}, {"higher", RankRule::higher}, {"empty", RankRule::empty},
};

constexpr RuleWord<MoveGroup> move_group_words[] = {
    {"group", MoveGroup::group},
    {"any", MoveGroup::any},
    {"one", MoveGroup::one},
    {"all", MoveGroup::all},
};

// A string value looked up exactly in words.
template <typename Value, size_t N>
Value parse_rule_word(Source& src, const RuleWord<Value> (&words)[N], Value fallback) {
    std::string storage;
    std::string_view v = read_value_view(src, storage);
    // Most rule words are a letter or two: the first byte rules out most of them.
    for (const RuleWord<Value>& w : words)
        if (w.word.size() == v.size() && (v.empty() || w.word[0] == v[0]) && w.word == v)
            return w.value;
    return fallback;
}

// The deck suit mask of a `deck_suits` value: h, d, s and c set their bits.
int16_t parse_deck_suits(Source& src) {
    std::string v = read_value(src);
    int16_t mask = 0;
    for (char c : v) {
        switch (c) {
        case 'h': mask |= DECK_HEARTS; break;
        case 'd': mask |= DECK_DIAMONDS; break;
        case 's': mask |= DECK_SPADES; break;
        case 'c': mask |= DECK_CLUBS; break;
        default: break;
        }
    }
    return mask;
}

// deal value: "rest" | offset
void parse_deal(Source& src, PileRule& rule, int16_t k) {
    skip_blank(src);
    std::optional<std::string> w = read_word(src);
    if (!w)
        rule.deal = read_offset(src, k);
    else if (*w == "rest")
        rule.deal = DEAL_REST;
    else
        report_error("undefined deal value: %s", w->c_str());
}

// repeat: count, then a block of game keywords read once per pass with its index.
// Past the limits the block is read once, or not at all, so that its '{' ends the
// enclosing block as a stray character would.
void parse_repeat(Source& src, GameRule& game) {
    int16_t n = read_int(src);
    if (n <= 0 || !enter_block()) return;
    SourcePosition start = save_position(src);
    for (int16_t i = 0; i < n; ++i) {
        if (i > 0 && parse_state.repeat_passes >= MAX_REPEAT_PASSES) {
            if (!parse_state.passes_reported) report_error("too many repeat passes");
            parse_state.passes_reported = true;
            break;
        }
        // A game past its pile limit makes no more passes: they would all be dropped.
        if (i > 0 && parse_state.piles_reported) break;
        if (!restore_position(src, start)) break;
        ++parse_state.repeat_passes;
        parse_game_body(src, game, i);
    }
    leave_block();
}

// True when one more pile block may be kept for the game; reports the first refusal.
// A refused block is still read, and dropped, so that reading goes on after it.
bool keep_pile_block() {
    if (parse_state.pile_blocks < MAX_PILE_BLOCKS) {
        ++parse_state.pile_blocks;
        return true;
    }
    if (!parse_state.piles_reported)
        report_error("more than %d pile blocks in one game", MAX_PILE_BLOCKS);
    parse_state.piles_reported = true;
    return false;
}

// A same_class or valid_group block: a sub-rule of the pile's own kind.
void parse_sub_rule(Source& src, std::unique_ptr<PileRule>& field, PileKind kind, int16_t k) {
    if (!enter_block()) return;
    bool keep = keep_pile_block();
    std::unique_ptr<PileRule> rule = parse_pile(src, kind, k);
    if (keep) field = std::move(rule);
    leave_block();
}

// A pile block of the game.
void add_pile(Source& src, GameRule& game, PileKind kind, int16_t k) {
    bool keep = keep_pile_block();
    std::unique_ptr<PileRule> rule = parse_pile(src, kind, k);
    if (keep) game.piles.push_back(std::move(rule));
}

} // namespace

SuitRule parse_suit_rule(Source& src) {
    return parse_rule_word(src, suit_rule_words, SuitRule::none);
}

RankRule parse_rank_rule(Source& src) {
    return parse_rule_word(src, rank_rule_words, RankRule::none);
}

MoveGroup parse_move_group(Source& src) {
    return parse_rule_word(src, move_group_words, MoveGroup::one);
}

PileKind parse_pile_kind(Source& src) {
    return parse_rule_word(src, pile_kind_words, PileKind::any);
}

// pile block: '{' { pile keyword value } '}'
std::unique_ptr<PileRule> parse_pile(Source& src, PileKind kind, int16_t k) {
    std::unique_ptr<PileRule> rule = make_pile_rule(kind);
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, pile_keywords)) {
        case KW_X: rule->x = read_offset(src, k); break;
        case KW_Y: rule->y = read_offset(src, k); break;
        case KW_REDEAL: rule->redeal = read_offset(src, k); break;
        case KW_HIDE: rule->hide = read_offset(src, k); break;
        case KW_CLASS: rule->pile_class = read_offset(src, k); break;
        case KW_TURN: rule->turn = read_offset(src, k); break;
        case KW_DEAL: parse_deal(src, *rule, k); break;
        case KW_FIRST_SUIT: rule->first_suit = parse_suit_rule(src); break;
        case KW_NEXT_SUIT: rule->next_suit = parse_suit_rule(src); break;
        case KW_FIRST_RANK: rule->first_rank = parse_rank_rule(src); break;
        case KW_NEXT_RANK: rule->next_rank = parse_rank_rule(src); break;
        case KW_WIN_RANK: rule->win_rank = parse_rank_rule(src); break;
        case KW_MOVE_GROUP: rule->move_group = parse_move_group(src); break;
        case KW_FROM: rule->from = parse_pile_kind(src); break;
        case KW_TO: rule->to = parse_pile_kind(src); break;
        case KW_SAME_CLASS: parse_sub_rule(src, rule->same_class, kind, k); break;
        case KW_VALID_GROUP: parse_sub_rule(src, rule->valid_group, kind, k); break;
        case KW_NONE:
            skip_blank(src);
            expect_char('}', src);
            return rule;
        default: break;
        }
    }
}

// game block: '{' { game keyword value | repeat count block | pile keyword block } '}'
void parse_game_body(Source& src, GameRule& game, int16_t k) {
    if (parse_state.depth == 0) parse_state = GameParseState{}; // a new game definition
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, game_keywords)) {
        case KW_NAME: replace_string(game.name, src); break;
        case KW_TITLE: replace_string(game.title, src); break;
        case KW_DECKS: game.decks = read_int(src); break;
        case KW_DECK_SUITS: game.deck_suits = parse_deck_suits(src); break;
        case KW_REPEAT: parse_repeat(src, game); break;
        case KW_TABLEAU: add_pile(src, game, PileKind::tableau, k); break;
        case KW_FOUNDATION: add_pile(src, game, PileKind::foundation, k); break;
        case KW_CELL: add_pile(src, game, PileKind::cell, k); break;
        case KW_STOCK: add_pile(src, game, PileKind::stock, k); break;
        case KW_WASTE: add_pile(src, game, PileKind::waste, k); break;
        case KW_NONE:
            skip_blank(src);
            expect_char('}', src);
            return;
        default: break;
        }
    }
}

void parse_game(Source& src) {
    auto game = std::make_unique<GameRule>();
    parse_game_body(src, *game, 0);
    register_game(std::move(game));
}

} // namespace qarn
