// Themes as the `theme` blocks describe them: Theme with its ColorPair, CardFace,
// FaceText and ColorDefinition parts. Plain records shared by the parser and the
// screen, without the parser. A Theme owns its strings and lists; once registered
// it lives for the whole run (the screen converts it in place once).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qarn {

// A colour by number, or by name when the name is set (the name takes precedence).
struct ColorPair {
    int16_t fg = 7;
    std::optional<std::string> fg_name;
    int16_t bg = 0;
    std::optional<std::string> bg_name;
};

enum class TextFormat : uint8_t { none = 0, rank, suit, rank_suit, suit_rank };
enum class TextAlign : uint8_t { left = 0, right };

struct FaceText {
    TextFormat format = TextFormat::none;
    int16_t x = 0;
    int16_t y = 0;
    TextAlign align = TextAlign::left;
};

struct CardFace {
    ColorPair colors;
    std::optional<std::string> top;
    std::optional<std::string> middle;
    std::optional<std::string> bottom;
    int16_t left_padding = 1;
    int16_t right_padding = 1;
    std::vector<FaceText> texts; // newest first: the element written last comes first
};

struct ColorDefinition {
    std::optional<std::string> name; // null when the colour was given by number
    int16_t index = 0;               // its number; assigned at run time for a named colour
    int16_t red = 0, green = 0, blue = 0;
    int16_t saved_red = 0, saved_green = 0, saved_blue = 0;
};

struct Theme {
    std::optional<std::string> name;
    std::optional<std::string> title;
    std::optional<std::string> heart;
    std::optional<std::string> spade;
    std::optional<std::string> diamond;
    std::optional<std::string> club;
    std::array<std::string, 13> rank_labels{"A", "2", "3",  "4", "5", "6", "7",
                                            "8", "9", "10", "J", "Q", "K"};
    int16_t width = 6;
    int16_t height = 4;
    int16_t x_spacing = 2;
    int16_t y_spacing = 1;
    int16_t x_margin = 2;
    int16_t y_margin = 1;
    int16_t utf8 = 1;
    std::vector<ColorDefinition> color_definitions; // newest first
    ColorPair default_colors;
    CardFace empty;
    CardFace back;
    CardFace red;
    CardFace black;
};

} // namespace qarn
