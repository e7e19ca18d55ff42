// The theme definition language: `theme` blocks with faces, text elements and
// colours. A parsed theme is handed to the catalogue, which keeps it if it has a name.
#pragma once

#include <cstddef>

#include "config/lexer.h"
#include "config/theme_records.h"

namespace qarn {

// Colour definitions kept for one theme and text elements for one face: far beyond
// what a terminal can show; more are read, reported once per theme and dropped.
constexpr size_t MAX_COLOR_DEFINITIONS = 256;
constexpr size_t MAX_FACE_TEXTS = 64;

// Reads the block after the keyword `theme` and registers the theme.
void parse_theme(Source& src);
CardFace parse_card_face(Source& src);
FaceText parse_face_text(Source& src);
void add_color_definition(Theme& theme, std::optional<std::string> name, int16_t index, int16_t red,
                          int16_t green, int16_t blue);

} // namespace qarn
