// Theme text for the screen: conversion of a theme's UTF-8 suit glyphs, face strings
// and rank labels into code page 437 bytes (one byte per screen column), and the suit glyph
// of a card. Conversion rewrites the theme's own strings in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/theme_records.h"
#include "engine/card.h"

namespace qarn {

// Converts the suit glyphs, the face strings and the rank labels once, when
// theme.utf8 is set, and clears the flag. Name and title stay as they are.
void convert_theme_utf8(Theme& theme);

// Rewrites one string from UTF-8 to code-page bytes; a code point without a byte
// becomes "?" with a message on standard output. A null string is left alone.
void convert_utf8_string(std::string& text);
void convert_utf8_string(std::optional<std::string>& text);

// The code-page byte of a code point: the 32 pictures and the 128 characters of
// 0x80-0xFF (letters, symbols, shades, box lines, blocks, Greek). Any other code point prints
// "Unknown code point: %04x\n" and gives '?'.
char cp437_glyph(uint32_t code_point);

// The theme's glyph for the card's suit; empty for placeholders and unset glyphs.
const std::string& suit_glyph(const Card* card, const Theme& theme);

} // namespace qarn
