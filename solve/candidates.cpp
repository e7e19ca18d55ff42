#include "solve/candidates.h"

#include <algorithm>
#include <bit>
#include <span>
#include <unordered_map>

#include "engine/moves.h"

namespace qarn {

namespace {

// A foundation to which the automatic moves offer the face-up cards below the top.
bool takes_groups_automatically(const Pile& pile) {
    return pile_kind(&pile) == PileKind::foundation && pile.rule->move_group != MoveGroup::one;
}

constexpr uint8_t SUITS[] = {HEART, DIAMOND, SPADE, CLUB};

// What refused_on_card says of every card on every top card, as bits.
Takes takes_of(const PileRule& rule) {
    Takes takes{};
    Card top, card;
    for (int t = 0; t <= 52; t++) {
        if (t == 52) {
            top.suit = PILE_PLACEHOLDER;
            top.rank = 0;
        } else {
            top.suit = SUITS[t / 13];
            top.rank = static_cast<uint8_t>(t % 13 + 1);
        }
        for (int c = 0; c < 52; c++) {
            card.suit = SUITS[c / 13];
            card.rank = static_cast<uint8_t>(c % 13 + 1);
            if (!refused_on_card(rule, &top, &card)) takes[t] |= uint64_t{1} << c;
        }
    }
    return takes;
}

} // namespace

const Takes& rule_table(RuleTables& tables, const PileRule& rule) {
    for (size_t r = 0; r < tables.rules.size(); r++)
        if (tables.rules[r] == &rule) return *tables.tables[r];
    // What refused_on_card reads of the rule.
    static thread_local std::unordered_map<uint32_t, std::unique_ptr<Takes>> made;
    uint32_t key = static_cast<uint32_t>(rule.first_suit) |
                   static_cast<uint32_t>(rule.first_rank) << 8 |
                   static_cast<uint32_t>(rule.next_suit) << 16 |
                   static_cast<uint32_t>(rule.next_rank) << 24;
    std::unique_ptr<Takes>& table = made[key];
    if (!table) table = std::make_unique<Takes>(takes_of(rule));
    tables.rules.push_back(&rule);
    tables.tables.push_back(table.get());
    return *table;
}

namespace {

// Marks a top card that the table does not know: refused_on_card is asked then.
constexpr uint64_t ASK = uint64_t{1} << 63;

// The cards a rule whose table is `takes` lets go on this top card, one bit per card
// of a deck.
uint64_t takes_on(const Takes& takes, const Card* top) {
    if (is_placeholder(top)) return takes[52];
    if (!top->face_up) return 0;
    int t = deck_index(top);
    return t < 0 ? ASK : takes[t];
}
uint64_t takes_on(const MoveTable::Destination& to, const Card* top) {
    return takes_on(*to.takes, top);
}

// refused_on_card's answer read from what takes_on found for the top card.
bool takes_card(uint64_t takes, const MoveTable::Destination& to, const Card* top,
                const Card* card) {
    int c = deck_index(card);
    if (c < 0 || takes == ASK) return !refused_on_card(*to.rule, top, card);
    return takes >> c & 1;
}

const MoveTable::Destination* destination(const MoveTable& table, uint32_t source, uint32_t pile) {
    for (const MoveTable::Destination& to : table.from[source])
        if (to.pile == pile) return &to;
    return nullptr;
}

// The piles that take cards from s, or with `only` that pile alone where it does.
std::span<const MoveTable::Destination> destinations_to(const MoveTable& table, uint32_t s,
                                                        uint32_t only) {
    if (only == UINT32_MAX) return table.from[s];
    const MoveTable::Destination* to = destination(table, s, only);
    return to ? std::span(to, 1) : std::span<const MoveTable::Destination>{};
}

// What takes_on found for each slot of the move table (a destination pile and the
// table it reads), while the top cards stay as they are: most sources share their
// destinations' tables. With `all`, every slot is found, and per kind of source the
// cards that some slot of its kind takes.
struct TakesSeen {
    std::vector<uint64_t> takes;
    std::vector<char> found;
    bool all = false;
    std::vector<uint64_t> kind_takes;
};

// An empty TakesSeen for the table, for one call that finds moves.
TakesSeen& takes_seen_afresh(const MoveTable& table) {
    static thread_local TakesSeen seen;
    seen.takes.resize(table.slots.size());
    seen.found.assign(table.slots.size(), 0);
    seen.all = false;
    return seen;
}

uint64_t takes_on_seen(const MoveTable::Destination& to, const Tops& tops, TakesSeen& seen) {
    if (!seen.all && !seen.found[to.slot]) {
        seen.found[to.slot] = 1;
        seen.takes[to.slot] = takes_on(to, tops[to.pile]);
    }
    return seen.takes[to.slot];
}

// A TakesSeen with every slot found, for a call that finds the moves of every pile.
TakesSeen& takes_seen_all(const MoveTable& table, const Tops& tops) {
    static thread_local TakesSeen seen;
    size_t n = table.slots.size();
    seen.takes.resize(n);
    seen.all = true;
    for (size_t k = 0; k < n; k++)
        seen.takes[k] = takes_on(*table.slots[k].second, tops[table.slots[k].first]);
    seen.kind_takes.assign(table.kind_slots.size(), 0);
    for (size_t g = 0; g < table.kind_slots.size(); g++)
        for (uint32_t k : table.kind_slots[g])
            seen.kind_takes[g] |= seen.takes[k];
    return seen;
}

// The lowest place in a pile, counted from its bottom card (0), of a card that each
// card above it up to the top card fits on by the rule's building.
uint32_t run_start(const Card* top, uint32_t top_index, const PileRule& rule) {
    uint32_t i = top_index;
    for (const Card* c = top; i > 0 && suit_fits(c, c->prev, rule.next_suit) &&
                              rank_fits(c, c->prev, rule.next_rank);
         c = c->prev)
        i--;
    return i;
}

// The places of the cards that move_cards lets go onto a destination together with
// the cards above them, judged by its conditions on a moved group alone (how many
// cards, how many free cells, the group's sequence): from `lowest` to the top, or
// with `exact` from `lowest` alone (UINT32_MAX: none). `top` is the pile's top card,
// at `top_index`, and `cells` the free cells of the table.
struct GroupReach {
    uint32_t lowest;
    bool exact;
};

GroupReach group_reach(const MoveTable::Destination& to, const Card* top, uint32_t top_index,
                       int cells) {
    switch (to.rule->move_group) {
    case MoveGroup::any: return {0, false};
    case MoveGroup::one: {
        if (cells <= 0) return {top_index, false};
        auto most = static_cast<uint32_t>(cells); // cards above the moved one
        uint32_t fewest = top_index > most ? top_index - most : 0;
        return {std::max(fewest, run_start(top, top_index, *to.rule)), false};
    }
    case MoveGroup::group: return {run_start(top, top_index, *to.group), false};
    case MoveGroup::all:
        // Exactly thirteen cards.
        if (top_index < 12 || run_start(top, top_index, *to.group) > top_index - 12)
            return {UINT32_MAX, true};
        return {top_index - 12, true};
    }
    return {UINT32_MAX, true};
}

bool within_reach(const GroupReach& reach, uint32_t index) {
    return reach.exact ? index == reach.lowest : index >= reach.lowest;
}

// The free cells of the table whose piles these are.
int free_cells(const std::vector<Pile*>& piles) {
    return piles.empty() ? 0 : free_cell_count(piles.front());
}

// Every move of a card of `s` with the cards above it that move_cards would accept,
// but for the moves onto a second empty pile of a group of interchangeable piles and
// the deeper cards of a pile not fanned; `tops` holds the top cards, `cells` counts
// the free cells (free_cell_count).
// With `only`, the moves onto that pile alone.
void moves_from(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                uint32_t s, std::vector<Candidate>& out, TakesSeen& seen, int cells,
                uint32_t only = UINT32_MAX) {
    // Per group of interchangeable piles: the card last offered to an empty one.
    static thread_local std::vector<const Card*> empty_tried;
    // The destinations that take some card of the pile, what they take on their top
    // card and the places from which they take a group.
    struct Open {
        const MoveTable::Destination* to;
        uint64_t takes;
        GroupReach reach;
    };
    static thread_local std::vector<Open> open;
    static thread_local std::vector<std::pair<uint32_t, GroupReach>> reaches; // by groups_as
    const Pile* source = piles[s];
    if (pile_empty(source)) return;
    // Only a tableau is drawn fanned: of any other pile the player sees and takes
    // the top card alone. Deeper cards leave a waste or a cell only by the
    // automatic moves, which offer them to foundations that take several cards.
    bool fanned = pile_kind(source) == PileKind::tableau;
    bool groups_taken = table.groups_taken[s];
    // Of a pile not fanned, or one whose every destination takes a card at a time with
    // no free cell to lend, where deeper cards nothing takes, the top card alone.
    const Card* top = tops[s];
    bool top_alone = (!fanned || (cells <= 0 && table.one_at_a_time[s])) && !groups_taken;
    Card* first = top_alone ? const_cast<Card*>(top) : source->cards->next;
    // The face-up cards offered, as bits of a deck (every bit where one is none of a
    // deck), and how many cards are offered.
    uint64_t held = 0;
    uint32_t offered = 0;
    for (const Card* c = first; c; c = c->next, offered++)
        if (c->face_up) held |= deck_bits(c);
    // No pile of any source of its kind takes any of them.
    if (seen.all && !(seen.kind_takes[table.source_kind[s]] & (held | ASK))) return;
    std::span<const MoveTable::Destination> destinations = destinations_to(table, s, only);
    open.clear();
    uint64_t anywhere = 0; // the cards some destination takes
    auto offer = [&](const MoveTable::Destination& to, uint64_t takes) {
        if (!(takes & (held | ASK))) return;
        open.push_back({&to, takes, {}});
        anywhere |= takes;
    };
    if (seen.all) {
        for (const MoveTable::Destination& to : destinations)
            offer(to, seen.takes[to.slot]);
    } else {
        for (const MoveTable::Destination& to : destinations)
            offer(to, takes_on_seen(to, tops, seen));
    }
    if (open.empty()) return;
    // The places of the first card offered and of the top card, from the bottom card.
    uint32_t index = top_alone ? static_cast<uint32_t>(count_cards(source->cards->next) - 1) : 0;
    uint32_t top_index = index + offered - 1;
    // One destination has no other empty pile of its group to compare with, and
    // neither has a pile with cards.
    bool alike = false;
    if (destinations.size() > 1)
        for (const Open& o : open)
            alike = alike || is_placeholder(tops[o.to->pile]);
    if (alike) empty_tried.assign(piles.size() + 1, nullptr);
    bool deeper = first != top;
    reaches.clear();
    for (Open& o : open) {
        if (!deeper && o.to->rule->move_group != MoveGroup::all) {
            o.reach = {top_index, false};
            continue;
        }
        auto seen_as = std::find_if(reaches.begin(), reaches.end(),
                                    [&o](const auto& r) { return r.first == o.to->groups_as; });
        if (seen_as != reaches.end()) {
            o.reach = seen_as->second;
        } else {
            o.reach = group_reach(*o.to, top, top_index, cells);
            reaches.push_back({o.to->groups_as, o.reach});
        }
    }
    // No destination takes a card below the lowest place any of them reaches.
    uint32_t lowest = UINT32_MAX;
    for (const Open& o : open)
        lowest = std::min(lowest, o.reach.lowest);
    for (; first && index < lowest; first = first->next)
        index++;
    for (Card* c = first; c; c = c->next, index++) {
        if (!c->face_up) continue;
        bool whole_choice = fanned || !c->next;
        if (!whole_choice && !groups_taken) continue;
        int ci = deck_index(c);
        bool known = ci >= 0 && !(anywhere & ASK);
        if (known && !(anywhere >> ci & 1)) continue; // no pile takes it
        for (const Open& o : open) {
            const MoveTable::Destination& to = *o.to;
            if (!whole_choice && !to.takes_groups) continue;
            if (!within_reach(o.reach, index)) continue;
            uint32_t d = to.pile;
            if (known ? !(o.takes >> ci & 1) : !takes_card(o.takes, to, tops[d], c)) continue;
            // Empty piles of one group are alike: the card goes to the first of them.
            int g = table.group[d];
            if (alike && g >= 0 && is_placeholder(tops[d])) {
                if (empty_tried[g] == c) continue;
                empty_tried[g] = c;
            }
            out.push_back({{ActionKind::move, s, d, index}, c});
        }
    }
}

} // namespace

MoveTable make_move_table(const std::vector<Pile*>& piles, const std::vector<int>& group) {
    MoveTable table;
    auto n = static_cast<uint32_t>(piles.size());
    table.from.resize(n);
    table.into.resize(n);
    table.groups_taken.assign(n, 0);
    table.group = group;
    for (uint32_t s = 0; s < n; s++) {
        const Pile* source = piles[s];
        bool automatic = pile_kind(source) != PileKind::foundation;
        for (uint32_t d = 0; d < n; d++) {
            if (d == s) continue;
            const PileRule& rule = move_rule(piles[d], source);
            if (rule.from != PileKind::any && rule.from != pile_kind(source)) continue;
            bool groups = automatic && takes_groups_automatically(*piles[d]);
            table.into[d].push_back({s, static_cast<uint32_t>(table.from[s].size())});
            const PileRule& sequence = group_rule(piles[d], source);
            // What judges a moved group: its number of cards and its sequence.
            auto judged_alike = [&rule, &sequence](const MoveTable::Destination& o) {
                return o.rule->move_group == rule.move_group &&
                       o.rule->next_suit == rule.next_suit &&
                       o.rule->next_rank == rule.next_rank &&
                       o.group->next_suit == sequence.next_suit &&
                       o.group->next_rank == sequence.next_rank;
            };
            std::vector<MoveTable::Destination>& from = table.from[s];
            auto groups_as = static_cast<uint32_t>(
                std::find_if(from.begin(), from.end(), judged_alike) - from.begin());
            const Takes* takes = &rule_table(table.takes, rule);
            auto slot = static_cast<uint32_t>(
                std::find(table.slots.begin(), table.slots.end(), std::pair{d, takes}) -
                table.slots.begin());
            if (slot == table.slots.size()) table.slots.push_back({d, takes});
            from.push_back({d, &rule, &sequence, takes, groups, groups_as, slot});
            if (groups) table.groups_taken[s] = 1;
        }
    }
    std::vector<std::pair<PileKind, int16_t>> kinds;
    for (uint32_t s = 0; s < n; s++) {
        bool one = true;
        for (const MoveTable::Destination& to : table.from[s])
            one = one && to.rule->move_group == MoveGroup::one;
        table.one_at_a_time.push_back(one);
        std::pair kind{pile_kind(piles[s]), piles[s]->rule->pile_class};
        auto k = static_cast<uint32_t>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
        if (k == kinds.size()) {
            kinds.push_back(kind);
            table.kind_slots.emplace_back();
        }
        table.source_kind.push_back(k);
        std::vector<uint32_t>& slots = table.kind_slots[k];
        for (const MoveTable::Destination& to : table.from[s])
            if (std::find(slots.begin(), slots.end(), to.slot) == slots.end())
                slots.push_back(to.slot);
    }
    return table;
}

bool never_left(const MoveTable& table, uint32_t pile) {
    for (const MoveTable::Destination& to : table.from[pile])
        for (uint64_t cards : *to.takes)
            if (cards) return false;
    return true;
}

namespace {

// True when `wide` takes on every top card every card that `narrow` takes.
bool takes_all_of(const Takes& wide, const Takes& narrow) {
    for (size_t t = 0; t < wide.size(); t++)
        if (narrow[t] & ~wide[t]) return false;
    return true;
}

// The waste's entry for the pile of `to`, where it takes from the waste every card
// that `to` takes; else null.
const MoveTable::Destination* also_from_waste(const MoveTable& table, uint32_t waste,
                                              const MoveTable::Destination& to) {
    const MoveTable::Destination* direct = destination(table, waste, to.pile);
    return direct && takes_all_of(*direct->takes, *to.takes) ? direct : nullptr;
}

} // namespace

std::vector<char> delayed_placements(const std::vector<Pile*>& piles, const MoveTable& table,
                                     uint32_t waste) {
    std::vector<char> delayed(piles.size(), 0);
    if (piles[waste]->rule->from != PileKind::stock || table.groups_taken[waste]) return {};
    bool cells = false;
    for (const Pile* pile : piles)
        cells = cells || pile_kind(pile) == PileKind::cell;
    bool any = false;
    for (const MoveTable::Destination& to : table.from[waste])
        if (pile_kind(piles[to.pile]) == PileKind::tableau &&
            piles[to.pile]->rule->win_rank == RankRule::none)
            delayed[to.pile] = 1, any = true;
    for (uint32_t d = 0; d < piles.size() && any; d++) {
        if (!delayed[d]) continue;
        const Takes& placed = *destination(table, waste, d)->takes;
        for (const MoveTable::Destination& to : table.from[d]) {
            const MoveTable::Destination* direct = also_from_waste(table, waste, to);
            MoveGroup group = to.rule->move_group;
            bool runs = group != MoveGroup::one || cells;
            bool fine = direct && group != MoveGroup::all;
            if (pile_kind(piles[to.pile]) == PileKind::tableau)
                fine = fine && takes_all_of(*direct->takes, placed);
            else
                fine = fine && !runs;
            if (!fine) return {};
        }
    }
    if (!any) return {};
    // A card from the waste on a foundation waits for the next card to go onto it, or
    // for its own move off, where it could as well have come from the waste then.
    for (const MoveTable::Destination& to : table.from[waste]) {
        uint32_t f = to.pile;
        if (pile_kind(piles[f]) != PileKind::foundation) continue;
        bool fine = true;
        for (const MoveTable::Destination& off : table.from[f])
            fine = fine && also_from_waste(table, waste, off);
        delayed[f] = fine;
    }
    return delayed;
}

uint64_t cards_followed(const MoveTable& table, uint32_t pile) {
    uint64_t followed = 0;
    for (const auto& destinations : table.from)
        for (const MoveTable::Destination& to : destinations)
            if (to.pile == pile)
                for (int t = 0; t < 52; t++)
                    if ((*to.takes)[t]) followed |= uint64_t{1} << t;
    return followed;
}

void find_card_places(const std::vector<Pile*>& piles, const MoveTable& table, CardPlaces& out) {
    out.usable = false;
    out.cards.assign(piles.size(), 0);
    uint64_t all = 0;
    for (uint32_t s = 0; s < piles.size(); s++) {
        const Pile* pile = piles[s];
        PileKind kind = pile_kind(pile);
        if (kind == PileKind::stock || kind == PileKind::waste) continue;
        bool fanned = kind == PileKind::tableau;
        if (!fanned && table.groups_taken[s]) return;
        uint32_t index = 0;
        for (Card* c = pile->cards->next; c; c = c->next, index++) {
            if (!c->face_up || (!fanned && c->next)) continue;
            int i = deck_index(c);
            if (i < 0 || (all >> i & 1)) return;
            all |= uint64_t{1} << i;
            out.cards[s] |= uint64_t{1} << i;
            out.card[i] = c;
            out.index[i] = index;
        }
    }
    out.usable = true;
}

void moves_onto(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                uint32_t d, std::vector<Candidate>& out, const CardPlaces* places) {
    out.clear();
    TakesSeen& seen = takes_seen_afresh(table);
    int cells = free_cells(piles);
    if (places && places->usable && !is_placeholder(tops[d]) && tops[d]->face_up &&
        deck_index(tops[d]) >= 0) {
        // One destination of known cards: the cards it takes, where they lie.
        for (const auto& [s, entry] : table.into[d]) {
            uint64_t cards = places->cards[s];
            if (!cards) continue;
            const MoveTable::Destination& to = table.from[s][entry];
            cards &= takes_on_seen(to, tops, seen);
            if (!cards) continue;
            const Card* top = tops[s];
            int t = deck_index(top);
            auto top_index = t >= 0 && (places->cards[s] >> t & 1)
                                 ? places->index[t]
                                 : static_cast<uint32_t>(count_cards(piles[s]->cards) - 2);
            GroupReach reach = group_reach(to, top, top_index, cells);
            size_t first = out.size();
            for (; cards; cards &= cards - 1) {
                int i = std::countr_zero(cards);
                if (within_reach(reach, places->index[i]))
                    out.push_back({{ActionKind::move, s, d, places->index[i]}, places->card[i]});
            }
            // From the bottom of the pile up, as moves_from offers them.
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                      [](const Candidate& a, const Candidate& b) {
                          return a.action.card < b.action.card;
                      });
        }
        return;
    }
    for (uint32_t s = 0; s < piles.size(); s++) {
        PileKind kind = pile_kind(piles[s]);
        if (s != d && kind != PileKind::stock && kind != PileKind::waste)
            moves_from(piles, table, tops, s, out, seen, cells, d);
    }
}

bool shifts_run(const std::vector<Pile*>& piles, const MoveTable& table, const Action& move,
                const Card* card) {
    if (pile_kind(piles[move.source]) != PileKind::tableau ||
        pile_kind(piles[move.dest]) != PileKind::tableau)
        return false;
    const Card* below = card->prev;
    if (!below || is_placeholder(below) || !below->face_up) return false;
    for (const MoveTable::Destination& to : table.from[move.source]) {
        if (pile_kind(piles[to.pile]) != PileKind::foundation) continue;
        const Card* top = last_card(piles[to.pile]->cards);
        if (takes_card(takes_on(to, top), to, top, below)) return false;
    }
    return true;
}

bool idle_move(const std::vector<Pile*>& piles, const Action& move, const Card* card) {
    const Pile* from = piles[move.source];
    const Pile* to = piles[move.dest];
    if (pile_kind(from) != PileKind::tableau || pile_kind(to) != PileKind::tableau) return false;
    const Card* below = card->prev;
    const Card* top = last_card(to->cards);
    // A whole pile onto an empty one only changes places.
    if (is_placeholder(below) && is_placeholder(top)) return true;
    if (is_placeholder(below) || !below->face_up) return false;
    const PileRule& runs = group_rule(to, from);
    auto joined = [&runs, card](const Card* host) {
        return suit_fits(card, host, runs.next_suit) && rank_fits(card, host, runs.next_rank);
    };
    // Part of a run onto an empty pile, off a card of the same run, where runs follow a
    // stricter rule than building: the run is only cut in two.
    if (is_placeholder(top)) {
        const PileRule& building = move_rule(to, from);
        return (runs.next_suit != building.next_suit || runs.next_rank != building.next_rank) &&
               joined(below);
    }
    // Built where it lies: the move back would be allowed.
    if (refused_on_card(move_rule(from, to), below, card)) return false;
    return joined(below) || !joined(top);
}

bool out_of_order(const Action& last, const Action& next) {
    if (last.kind != ActionKind::move || next.kind != ActionKind::move) return false;
    if (next.source == last.source || next.source == last.dest || next.dest == last.source ||
        next.dest == last.dest)
        return false;
    return next.source < last.source;
}

void find_tops(const std::vector<Pile*>& piles, Tops& tops) {
    tops.resize(piles.size());
    for (size_t i = 0; i < piles.size(); i++)
        tops[i] = last_card(piles[i]->cards);
}

bool may_take_on(const Pile* destination, const Card* top, const Card* card, const Pile* source) {
    const PileRule& rule = move_rule(destination, source);
    if (rule.from != PileKind::any && rule.from != pile_kind(source)) return false;
    return !refused_on_card(rule, top, card);
}

bool may_take(const Pile* destination, const Card* card, const Pile* source) {
    return may_take_on(destination, last_card(destination->cards), card, source);
}

bool candidate_actions(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                       std::vector<Candidate>& out) {
    out.clear();
    auto n = static_cast<uint32_t>(piles.size());
    for (uint32_t s = 0; s < n; s++) {
        const Pile* pile = piles[s];
        if (pile_kind(pile) == PileKind::stock || pile_empty(pile)) continue;
        if (!tops[s]->face_up) {
            out.push_back({{ActionKind::turn_up, s, 0, 0}, nullptr});
            return true;
        }
    }
    TakesSeen& seen = takes_seen_all(table, tops);
    int cells = free_cells(piles);
    for (uint32_t s = 0; s < n; s++) {
        const Pile* source = piles[s];
        if (pile_kind(source) == PileKind::stock)
            out.push_back({stock_action(piles, s), nullptr});
        else
            moves_from(piles, table, tops, s, out, seen, cells);
    }
    return false;
}

bool pass_moves(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                uint32_t stock, uint32_t waste, uint32_t steps, std::vector<PassMove>& out,
                uint32_t only) {
    out.clear();
    if (piles[waste]->rule->from != PileKind::stock || table.groups_taken[waste]) return false;
    // The destinations' tops stay as they are through the pass.
    static thread_local std::vector<uint64_t> takes;
    static thread_local std::vector<char> empty_tried; // per group, for the card at hand
    std::span<const MoveTable::Destination> destinations = destinations_to(table, waste, only);
    takes.resize(destinations.size());
    uint64_t anywhere = 0; // the cards some destination takes
    for (size_t k = 0; k < destinations.size(); k++) {
        takes[k] = takes_on(destinations[k], tops[destinations[k].pile]);
        anywhere |= takes[k];
    }
    bool known = !(anywhere & ASK);
    uint32_t step = 0;
    auto offer = [&](const Card* c) {
        step++;
        int i = deck_index(c);
        if (known && i >= 0 && !(anywhere >> i & 1)) return; // no pile takes it
        empty_tried.assign(piles.size() + 1, 0);
        for (size_t k = 0; k < destinations.size(); k++) {
            const MoveTable::Destination& to = destinations[k];
            uint32_t d = to.pile;
            if (!takes_card(takes[k], to, tops[d], c)) continue;
            // Empty piles of one group are alike: the card goes to the first of them.
            int g = table.group[d];
            if (g >= 0 && is_placeholder(tops[d])) {
                if (empty_tried[g]) continue;
                empty_tried[g] = 1;
            }
            out.push_back({step, d, c});
        }
    };
    // The cards in the order they are dealt: the waste's from its bottom, then the
    // stock's from its top. Each deal brings the last card it deals to the waste's top;
    // a redeal leaves the waste empty.
    static thread_local std::vector<const Card*> order;
    order.clear();
    for (const Card* c = piles[waste]->cards->next; c; c = c->next)
        order.push_back(c);
    size_t dealt = order.size();
    const Pile* from = piles[stock];
    for (const Card* c = last_card(from->cards); c != from->cards; c = c->prev)
        order.push_back(c);
    auto turn = static_cast<size_t>(std::max<int16_t>(from->rule->turn, 1));
    while (step < steps) {
        if (dealt == order.size()) {
            dealt = 0;
            step++;
        } else {
            dealt = std::min(dealt + turn, order.size());
            offer(order[dealt - 1]);
        }
    }
    return true;
}

void waste_moves(const std::vector<Pile*>& piles, const MoveTable& table, uint32_t waste,
                 const Tops& tops, std::vector<Candidate>& out) {
    out.clear();
    moves_from(piles, table, tops, waste, out, takes_seen_afresh(table), free_cells(piles));
    // A waste that takes cards from other piles than the stock.
    const PileKind from = piles[waste]->rule->from;
    if (from == PileKind::stock) return;
    for (uint32_t s = 0; s < piles.size(); s++) {
        const Pile* source = piles[s];
        if (s == waste || pile_kind(source) == PileKind::stock) continue;
        bool fanned = pile_kind(source) == PileKind::tableau;
        uint32_t index = 0;
        for (Card* c = source->cards->next; c; c = c->next, index++)
            if (c->face_up && (fanned || !c->next) &&
                may_take_on(piles[waste], tops[waste], c, source))
                out.push_back({{ActionKind::move, s, waste, index}, c});
    }
}

} // namespace qarn
