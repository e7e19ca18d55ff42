// Text of parsed games for the tests to compare: every stored field of a game and of
// its pile rules, sub-rules included.
#pragma once

#include <sstream>
#include <string>

#include "config/game_records.h"

namespace qarn::testing_support {

// Every stored field of a rule but its sub-rules, in field order.
inline std::string describe(const PileRule& r) {
    std::ostringstream out;
    out << "kind " << int(r.kind) << " x " << r.x << " y " << r.y << " deal " << r.deal
        << " redeal " << r.redeal << " hide " << r.hide << " first " << int(r.first_suit) << "/"
        << int(r.first_rank) << " next " << int(r.next_suit) << "/" << int(r.next_rank) << " group "
        << int(r.move_group) << " from " << int(r.from) << " to " << int(r.to) << " win "
        << int(r.win_rank) << " class " << r.pile_class << " turn " << r.turn;
    return out.str();
}

// A rule and its sub-rules, each in braces after the fields of its rule.
inline std::string describe_tree(const PileRule& r) {
    std::string text = describe(r);
    if (r.same_class) text += " same_class { " + describe_tree(*r.same_class) + " }";
    if (r.valid_group) text += " valid_group { " + describe_tree(*r.valid_group) + " }";
    return text;
}

// A game: its own fields on one line, then one line per pile rule.
inline std::string describe(const GameRule& game) {
    std::ostringstream out;
    out << "game " << (game.name ? "\"" + *game.name + "\"" : "(none)") << " title "
        << (game.title ? "\"" + *game.title + "\"" : "(none)") << " decks " << game.decks
        << " suits " << game.deck_suits << "\n";
    for (const auto& pile : game.piles)
        out << "  " << describe_tree(*pile) << "\n";
    return out.str();
}

} // namespace qarn::testing_support
