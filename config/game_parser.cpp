#include "config/game_parser.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalogue.h"

namespace qarn {

RepeatReading repeat_reading;
void reset_repeat_reading() {
    repeat_reading = RepeatReading{};
}

namespace {

// Limits that keep a hostile file from exhausting the stack, the time or the memory:
// nested repeat, same_class and valid_group blocks, repeat passes in one game, and
// pile blocks (piles and their sub-rules) kept for one game.
constexpr int MAX_BLOCK_DEPTH = 64;
constexpr int MAX_REPEAT_PASSES = 4096;

// The values of a pile block that are read as offsets, in this order.
constexpr int16_t PileRule::*offset_fields[] = {
    &PileRule::x,    &PileRule::y,          &PileRule::deal, &PileRule::redeal,
    &PileRule::hide, &PileRule::pile_class, &PileRule::turn,
};
enum OffsetField : uint8_t {
    OFFSET_X,
    OFFSET_Y,
    OFFSET_DEAL,
    OFFSET_REDEAL,
    OFFSET_HIDE,
    OFFSET_CLASS,
    OFFSET_TURN
};

// For each offset value of a rule read in a repeat, the step that the repeat index
// adds to it (Offset), and the steps of its sub-rules: each a node of
// GameParseState::step_nodes, or none.
constexpr uint32_t NO_STEPS = UINT32_MAX;
struct RuleSteps {
    int16_t step[std::size(offset_fields)] = {};
    uint32_t same_class = NO_STEPS;
    uint32_t valid_group = NO_STEPS;
};

// A pile of the game, read directly in the body of the innermost repeat, with a step
// that is not 0.
struct SteppedPile {
    size_t pile;    // its place in GameRule::piles
    uint32_t steps; // the node of its own rule
};

struct GameParseState {
    int depth = 0;         // repeat and sub-rule blocks being read, one inside the other
    int repeat_passes = 0; // passes made so far in the current game
    bool passes_reported = false;
    int pile_blocks = 0; // pile blocks kept so far in the current game
    bool piles_reported = false;
    int repeat_depth = 0; // repeats being read, one inside the other
    // The piles with steps of the repeats being read, in the order of the piles, and
    // the steps of their rules.
    std::vector<SteppedPile> stepped;
    std::vector<RuleSteps> step_nodes;
};

GameParseState parse_state;

// A new game definition: the state of the last one goes, the room it took stays.
void start_game_state() {
    std::vector<SteppedPile> stepped = std::move(parse_state.stepped);
    std::vector<RuleSteps> step_nodes = std::move(parse_state.step_nodes);
    stepped.clear();
    step_nodes.clear();
    parse_state = GameParseState{};
    parse_state.stepped = std::move(stepped);
    parse_state.step_nodes = std::move(step_nodes);
}

// A new node of steps, all 0.
uint32_t new_step_node() {
    parse_state.step_nodes.emplace_back();
    return static_cast<uint32_t>(parse_state.step_nodes.size() - 1);
}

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
constexpr KeywordTable game_table{game_keywords};
static_assert(game_table.multiplier != 0, "every keyword has a slot of its own");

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
constexpr KeywordTable pile_table{pile_keywords};
static_assert(pile_table.multiplier != 0, "every keyword has a slot of its own");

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

// Stores an offset value read at the repeat index k, and its step when steps are kept.
void store_offset(PileRule& rule, uint32_t steps, OffsetField field, Offset value, int16_t k) {
    rule.*offset_fields[field] = value.at(k);
    if (steps != NO_STEPS) parse_state.step_nodes[steps].step[field] = value.step;
}

// deal value: "rest" | offset
void parse_deal(Source& src, PileRule& rule, uint32_t steps, int16_t k) {
    skip_blank(src);
    std::optional<std::string> w = read_word(src);
    if (!w)
        store_offset(rule, steps, OFFSET_DEAL, read_offset_parts(src), k);
    else if (*w == "rest")
        store_offset(rule, steps, OFFSET_DEAL, Offset{DEAL_REST, 0}, k);
    else
        report_error("undefined deal value: %s", w->c_str());
}

std::unique_ptr<PileRule> read_pile(Source& src, PileKind kind, int16_t k, uint32_t steps);

// What the first pass of a repeat did. A later pass reads the same bytes from the same
// positions and so does the same, but for two things: the values read as offsets,
// which the index moves on by their steps, and the limits of the game and the run,
// which a later pass may reach. So when the first pass reported nothing, a later pass
// that cannot reach a limit is made without reading: it appends copies of the first
// pass's piles with their offset values at its own index, claims the passes, pile
// blocks and bytes that reading would claim, and ends where the first pass ended.
struct FirstPass {
    bool repeatable = false;
    size_t piles_from = 0, piles_to = 0;     // the piles it appended
    size_t stepped_from = 0, stepped_to = 0; // their steps in parse_state.stepped
    int passes = 0;                          // passes made by the repeats inside it
    int pile_blocks = 0;                     // pile blocks it kept
    uint64_t lexed = 0;                      // bytes those repeats read again
    SourcePosition end;                      // where it ended
    int end_column_before_newline = 1;
};

// Reads the first pass (index 0) and notes what it did.
void read_first_pass(Source& src, GameRule& game, FirstPass& first) {
    GameParseState& state = parse_state;
    first.piles_from = game.piles.size();
    first.stepped_from = state.stepped.size();
    const int passes = state.repeat_passes, pile_blocks = state.pile_blocks;
    const uint64_t lexed = lex_budget.lexed;
    // The error flag tells whether this pass reported anything.
    const bool had_error = reader_state.error;
    reader_state.error = false;
    parse_game_body(src, game, 0);
    const bool reported = reader_state.error;
    reader_state.error = had_error || reported;
    // A limit that this pass reached without a message (one reported before) ends the
    // repeat before its second pass, in the loop of parse_repeat or in restore_position.
    first.repeatable = repeat_reading.replay && !reported;
    first.piles_to = game.piles.size();
    first.stepped_to = state.stepped.size();
    first.passes = state.repeat_passes - passes;
    first.pile_blocks = state.pile_blocks - pile_blocks;
    first.lexed = lex_budget.lexed - lexed;
    first.end = save_position(src);
    first.end_column_before_newline = reader_state.column_before_newline;
}

// Whether a pass that does what the first did stays within every limit. (The passes
// are counted before each inner pass but the first: none of those counts can reach
// the limit when the total stays within it.)
bool within_limits(const FirstPass& first) {
    return parse_state.repeat_passes + first.passes <= MAX_REPEAT_PASSES &&
           parse_state.pile_blocks + first.pile_blocks <= MAX_PILE_BLOCKS &&
           first.lexed <= MAX_LEXED_BYTES - lex_budget.lexed;
}

// A copy of a rule read at index 0 as it reads at index k: with steps, each offset
// value is moved on by its step. (Made whole, sub-rules first, so that no field is
// assigned over: the compiler would write out the release of what it held, again and
// again down the recursion.)
std::unique_ptr<PileRule> copy_rule(const PileRule& rule, uint32_t steps, int16_t k) {
    const RuleSteps* node = steps != NO_STEPS ? &parse_state.step_nodes[steps] : nullptr;
    std::unique_ptr<PileRule> same_class, valid_group;
    if (rule.same_class)
        same_class = copy_rule(*rule.same_class, node ? node->same_class : NO_STEPS, k);
    if (rule.valid_group)
        valid_group = copy_rule(*rule.valid_group, node ? node->valid_group : NO_STEPS, k);
    auto copy = std::unique_ptr<PileRule>(new PileRule{
        .kind = rule.kind,
        .x = rule.x,
        .y = rule.y,
        .deal = rule.deal,
        .redeal = rule.redeal,
        .hide = rule.hide,
        .first_suit = rule.first_suit,
        .first_rank = rule.first_rank,
        .next_suit = rule.next_suit,
        .next_rank = rule.next_rank,
        .move_group = rule.move_group,
        .from = rule.from,
        .to = rule.to,
        .win_rank = rule.win_rank,
        .pile_class = rule.pile_class,
        .turn = rule.turn,
        .same_class = std::move(same_class),
        .valid_group = std::move(valid_group),
    });
    if (node)
        for (size_t f = 0; f < std::size(offset_fields); ++f)
            (*copy).*offset_fields[f] = Offset{rule.*offset_fields[f], node->step[f]}.at(k);
    return copy;
}

// A later pass, index k, made from the first (see FirstPass).
void repeat_first_pass(Source& src, GameRule& game, const FirstPass& first, int16_t k) {
    GameParseState& state = parse_state;
    state.repeat_passes += first.passes;
    state.pile_blocks += first.pile_blocks;
    claim_lexed_bytes(first.lexed);
    size_t stepped = first.stepped_from;
    for (size_t p = first.piles_from; p < first.piles_to; ++p) {
        uint32_t steps = NO_STEPS;
        if (stepped < first.stepped_to && state.stepped[stepped].pile == p)
            steps = state.stepped[stepped++].steps;
        std::unique_ptr<PileRule> copy = copy_rule(*game.piles[p], steps, k);
        game.piles.push_back(std::move(copy));
    }
    resume_at(src, first.end, first.end_column_before_newline);
    ++repeat_reading.replayed;
}

// repeat: count, then a block of game keywords read once per pass with its index.
// Past the limits the block is read once, or not at all, so that its '{' ends the
// enclosing block as a stray character would.
void parse_repeat(Source& src, GameRule& game) {
    int16_t n = read_int(src);
    if (n <= 0 || !enter_block()) return;
    ++parse_state.repeat_depth;
    const size_t stepped_before = parse_state.stepped.size();
    const size_t nodes_before = parse_state.step_nodes.size();
    SourcePosition start = save_position(src);
    FirstPass first;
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
        if (i == 0) {
            read_first_pass(src, game, first);
            // Room for the piles of the passes to come, up to the limit of the game.
            if (first.repeatable) {
                size_t piles =
                    game.piles.size() + size_t(n - 1) * (first.piles_to - first.piles_from);
                game.piles.reserve(std::min(piles, static_cast<size_t>(MAX_PILE_BLOCKS)));
            }
        } else if (first.repeatable && within_limits(first))
            repeat_first_pass(src, game, first, i);
        else
            parse_game_body(src, game, i);
    }
    // The steps of this repeat's piles are of no use to the repeats around it, whose
    // index these piles do not read.
    parse_state.stepped.resize(stepped_before);
    parse_state.step_nodes.resize(nodes_before);
    --parse_state.repeat_depth;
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

// A same_class or valid_group block: a sub-rule of the pile's own kind. With steps
// kept for the pile (`steps`, its node), the sub-rule kept has a node of its own.
void parse_sub_rule(Source& src, std::unique_ptr<PileRule>& field, uint32_t steps,
                    uint32_t RuleSteps::*field_steps, PileKind kind, int16_t k) {
    if (!enter_block()) return;
    bool keep = keep_pile_block();
    uint32_t node = keep && steps != NO_STEPS ? new_step_node() : NO_STEPS;
    std::unique_ptr<PileRule> rule = read_pile(src, kind, k, node);
    if (keep) {
        field = std::move(rule);
        if (steps != NO_STEPS) parse_state.step_nodes[steps].*field_steps = node;
    }
    leave_block();
}

// A pile block of the game. Inside a repeat its steps are kept, for the later passes.
void add_pile(Source& src, GameRule& game, PileKind kind, int16_t k) {
    bool keep = keep_pile_block();
    GameParseState& state = parse_state;
    const bool stepping = keep && repeat_reading.replay && state.repeat_depth > 0;
    const size_t nodes_before = state.step_nodes.size();
    const uint32_t steps = stepping ? new_step_node() : NO_STEPS;
    std::unique_ptr<PileRule> rule = read_pile(src, kind, k, steps);
    if (!keep) return;
    if (stepping) {
        // Of use only when a step is not 0.
        bool any = false;
        for (size_t n = nodes_before; n < state.step_nodes.size() && !any; ++n)
            for (int16_t step : state.step_nodes[n].step)
                any = any || step != 0;
        if (any)
            state.stepped.push_back({game.piles.size(), steps});
        else
            state.step_nodes.resize(nodes_before);
    }
    game.piles.push_back(std::move(rule));
}

// pile block: '{' { pile keyword value } '}'; with steps, the step of each offset
// value read is kept there.
std::unique_ptr<PileRule> read_pile(Source& src, PileKind kind, int16_t k, uint32_t steps) {
    std::unique_ptr<PileRule> rule = make_pile_rule(kind);
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, pile_table)) {
        case KW_X: store_offset(*rule, steps, OFFSET_X, read_offset_parts(src), k); break;
        case KW_Y: store_offset(*rule, steps, OFFSET_Y, read_offset_parts(src), k); break;
        case KW_REDEAL: store_offset(*rule, steps, OFFSET_REDEAL, read_offset_parts(src), k); break;
        case KW_HIDE: store_offset(*rule, steps, OFFSET_HIDE, read_offset_parts(src), k); break;
        case KW_CLASS: store_offset(*rule, steps, OFFSET_CLASS, read_offset_parts(src), k); break;
        case KW_TURN: store_offset(*rule, steps, OFFSET_TURN, read_offset_parts(src), k); break;
        case KW_DEAL: parse_deal(src, *rule, steps, k); break;
        case KW_FIRST_SUIT: rule->first_suit = parse_suit_rule(src); break;
        case KW_NEXT_SUIT: rule->next_suit = parse_suit_rule(src); break;
        case KW_FIRST_RANK: rule->first_rank = parse_rank_rule(src); break;
        case KW_NEXT_RANK: rule->next_rank = parse_rank_rule(src); break;
        case KW_WIN_RANK: rule->win_rank = parse_rank_rule(src); break;
        case KW_MOVE_GROUP: rule->move_group = parse_move_group(src); break;
        case KW_FROM: rule->from = parse_pile_kind(src); break;
        case KW_TO: rule->to = parse_pile_kind(src); break;
        case KW_SAME_CLASS:
            parse_sub_rule(src, rule->same_class, steps, &RuleSteps::same_class, kind, k);
            break;
        case KW_VALID_GROUP:
            parse_sub_rule(src, rule->valid_group, steps, &RuleSteps::valid_group, kind, k);
            break;
        case KW_NONE:
            skip_blank(src);
            expect_char('}', src);
            return rule;
        default: break;
        }
    }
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

std::unique_ptr<PileRule> parse_pile(Source& src, PileKind kind, int16_t k) {
    return read_pile(src, kind, k, NO_STEPS);
}

// game block: '{' { game keyword value | repeat count block | pile keyword block } '}'
void parse_game_body(Source& src, GameRule& game, int16_t k) {
    if (parse_state.depth == 0) start_game_state(); // a new game definition
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, game_table)) {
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
