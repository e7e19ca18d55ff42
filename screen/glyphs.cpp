/*
 * Turns UTF-8 theme text into single code page bytes by decoding each sequence to a code point and
 * searching a table built at compile time by inverting the code page. A theme is converted as a
 * whole, in place, and its suit glyphs are then looked up by card.
 */
#include "screen/glyphs.h"

#include <array>
#include <cstdio>
#include <utility>

#include "screen/cp437.h"

namespace qarn {

namespace {

// The code points that have a byte: the pictures of 0x01-0x1F and 0x7F and every
// character of 0x80-0xFF (letters, symbols, shades, box lines, blocks, Greek), taken
// from the code page table itself, so that any text the terminal can show converts.
constexpr int GLYPH_COUNT = 32 + 128;

// GLYPH_COUNT must match the bytes accepted here: one too many would index past the array and fail
// to compile, one too few would leave a zero pair at the end.
constexpr std::array<std::pair<char16_t, uint8_t>, GLYPH_COUNT> make_glyph_table() {
    std::array<std::pair<char16_t, uint8_t>, GLYPH_COUNT> table{};
    size_t n = 0;
    for (int b = 0; b < 256; ++b) {
        if (is_cp437_picture_byte(static_cast<uint8_t>(b)) || b >= 0x80)
            table[n++] = {cp437_unicode[b], static_cast<uint8_t>(b)};
    }
    return table;
}

constexpr auto glyph_table = make_glyph_table();

// Lookups return references, so the empty result needs an object that outlives the call.
const std::string no_glyph;

const std::string& glyph_or_empty(const std::optional<std::string>& glyph) {
    return glyph ? *glyph : no_glyph;
}

} // namespace

// ASCII is not in the table and would give '?'; the string conversion copies those bytes itself.
char cp437_glyph(uint32_t code_point) {
    for (const auto& [unicode, byte] : glyph_table) {
        if (unicode == code_point) return static_cast<char>(byte);
    }
    std::printf("Unknown code point: %04x\n", static_cast<unsigned>(code_point));
    return '?';
}

// Rewriting in place works because each output byte uses up at least one input byte, so write
// never passes read.
void convert_utf8_string(std::string& text) {
    size_t write = 0;
    uint32_t pending = 0;
    auto flush = [&] {
        if (pending != 0) text[write++] = cp437_glyph(pending);
        pending = 0;
    };
    for (size_t read = 0; read < text.size() && text[read] != '\0'; ++read) {
        auto b = static_cast<uint8_t>(text[read]);
        if (b < 0x80) {
            flush();
            text[write++] = static_cast<char>(b);
        } else if (b < 0xC0) {
            // Each continuation byte adds six bits: E2 99 A5 goes from 2 to 153 to 9829, which is
            // U+2665, the heart.
            pending = pending * 64 + (b & 0x3F);
        } else {
            flush();
            if (b < 0xE0)
                pending = b & 0x1F;
            else if (b < 0xF0)
                pending = b & 0x0F;
            else if (b < 0xF8)
                pending = b & 0x07;
        }
    }
    // A sequence is written only when the next one starts, so the last needs this flush.
    flush();
    text.resize(write);
}

void convert_utf8_string(std::optional<std::string>& text) {
    if (text) convert_utf8_string(*text);
}

void convert_theme_utf8(Theme& theme) {
    if (theme.utf8 == 0) return;
    // The flag guards against a second pass, which would take the converted bytes from 0x80 up for
    // UTF-8.
    theme.utf8 = 0;
    convert_utf8_string(theme.heart);
    convert_utf8_string(theme.spade);
    convert_utf8_string(theme.diamond);
    convert_utf8_string(theme.club);
    for (CardFace* face : {&theme.empty, &theme.back, &theme.red, &theme.black}) {
        convert_utf8_string(face->top);
        convert_utf8_string(face->middle);
        convert_utf8_string(face->bottom);
    }
    for (std::string& label : theme.rank_labels)
        convert_utf8_string(label);
}

const std::string& suit_glyph(const Card* card, const Theme& theme) {
    switch (card->suit) {
    case HEART: return glyph_or_empty(theme.heart);
    case SPADE: return glyph_or_empty(theme.spade);
    case DIAMOND: return glyph_or_empty(theme.diamond);
    case CLUB: return glyph_or_empty(theme.club);
    default: return no_glyph;
    }
}

} // namespace qarn
