/*
 * Checks how UTF-8 text becomes code page 437 bytes, from a single code point through a whole
 * string to the glyphs of a theme, and how a card's suit picks its glyph. The conversions rewrite
 * their argument in place and report characters they cannot map on standard output, so several
 * tests capture that output around the call and compare it as well. A theme carries a flag, utf8,
 * that conversion clears; the theme tests depend on that state between calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/card.h"
#include "screen/cp437.h"
#include "screen/glyphs.h"

namespace qarn {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Gives an unset string a visible value, so a comparison fails with a readable message instead of
// dereferencing an empty optional.
std::string text_of(const std::optional<std::string>& text) {
    return text ? *text : "(null)";
}

TEST(ConvertUtf8String, ConvertsToCodePageBytes) {
    struct Case {
        int line;
        std::string input;
        std::string expected;
        std::string messages;
    };
    // Malformed input has fixed results too. A sequence cut short still yields a number: E2 gives
    // 2, 99 gives 0x19, and 2 * 64 + 0x19 is 0x99, hence "0099" and a single "?"; an "x" after it
    // survives. Input that decodes to zero, such as C0 80, adds no byte and no message. "A\x03"
    // and "B" are separate literals because B would otherwise be read as another hex digit of the
    // escape.
    const Case cases[] = {
        {__LINE__, "\xE2\x99\xA5", "\x03", ""},
        {__LINE__, "♠♣♥♦", "\x06\x05\x03\x04", ""},
        {__LINE__, "┌──┐", "\xDA\xC4\xC4\xBF", ""},
        {__LINE__, "╔═╗║╚╝", "\xC9\xCD\xBB\xBA\xC8\xBC", ""},
        {__LINE__, "░▒▓█▄▌▐▀", "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF", ""},
        {__LINE__, "☺⌂", "\x01\x7F", ""},
        {__LINE__, "Plain text, 10 J Q K", "Plain text, 10 J Q K", ""},
        {__LINE__, "A♥B",
         "A\x03"
         "B",
         ""},
        {__LINE__, "é", "\x82", ""},
        {__LINE__, "Ç½α∞■", "\x80\xAB\xE0\xEC\xFE", ""},
        {__LINE__, "€", "?", "Unknown code point: 20ac\n"},
        {__LINE__, "ő", "?", "Unknown code point: 0151\n"},
        {__LINE__, "\xE2\x99", "?", "Unknown code point: 0099\n"},
        {__LINE__,
         "\xE2\x99"
         "x",
         "?x", "Unknown code point: 0099\n"},
        {__LINE__, "\x80", "", ""},
        {__LINE__, "\xA5", "?", "Unknown code point: 0025\n"},
        {__LINE__, "\xF0\x9F\x82\xA1", "?", "Unknown code point: 1f0a1\n"},
        {__LINE__, "\xF8\x80x", "x", ""},
        {__LINE__, "\xC0\x80", "", ""},
        {__LINE__, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases are const and the conversion works in place, so each row converts a copy.
        std::string text = c.input;
        CaptureStdout();
        convert_utf8_string(text);
        EXPECT_EQ(GetCapturedStdout(), c.messages);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ConvertUtf8String, StopsAtEmbeddedNulAndLeavesNullAlone) {
    // The length, 3 + 1 + 3 bytes, is passed explicitly; without it the constructor would stop at
    // the NUL and the second glyph would never be in the string.
    std::string text("\xE2\x99\xA5\0\xE2\x99\xA6", 7);
    convert_utf8_string(text);
    EXPECT_EQ(text, "\x03");
    std::optional<std::string> none;
    convert_utf8_string(none);
    EXPECT_FALSE(none.has_value());
}

TEST(Cp437Glyph, MapsThePicturesAndTheBoxCharacters) {
    struct Case {
        int line;
        uint32_t code_point;
        int byte;
    };
    const Case cases[] = {
        {__LINE__, 0x263A, 0x01}, {__LINE__, 0x2665, 0x03}, {__LINE__, 0x2666, 0x04},
        {__LINE__, 0x2663, 0x05}, {__LINE__, 0x2660, 0x06}, {__LINE__, 0x2022, 0x07},
        {__LINE__, 0x25BC, 0x1F}, {__LINE__, 0x2302, 0x7F}, {__LINE__, 0x2591, 0xB0},
        {__LINE__, 0x2502, 0xB3}, {__LINE__, 0x2557, 0xBB}, {__LINE__, 0x2510, 0xBF},
        {__LINE__, 0x2514, 0xC0}, {__LINE__, 0x2500, 0xC4}, {__LINE__, 0x256C, 0xCE},
        {__LINE__, 0x256B, 0xD7}, {__LINE__, 0x2518, 0xD9}, {__LINE__, 0x250C, 0xDA},
        {__LINE__, 0x2580, 0xDF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cast matters where char is signed: 0xB0 would otherwise compare as -80 against 176.
        EXPECT_EQ(static_cast<uint8_t>(cp437_glyph(c.code_point)), c.byte);
    }
}

// Every character of the code page except plain ASCII (which never reaches the lookup)
// converts to its own byte; nothing else does.
TEST(Cp437Glyph, HasEveryCharacterOfTheCodePageAboveAscii) {
    // Counts the lookups that find a glyph: the 128 bytes from 0x80 up and 32 below it.
    int found = 0;
    CaptureStdout();
    for (int b = 0; b < 256; ++b) {
        char byte = cp437_glyph(cp437_unicode[b]);
        if (byte != '?') ++found;
        bool in_table = is_cp437_picture_byte(static_cast<uint8_t>(b)) || b >= 0x80;
        if (in_table) {
            EXPECT_EQ(static_cast<uint8_t>(byte), b) << b;
        }
    }
    std::string messages = GetCapturedStdout();
    // Besides the 160 glyphs, only the question mark itself maps to "?".
    EXPECT_EQ(found, 160);
    EXPECT_EQ(messages.find("Unknown code point: 00e9\n"), std::string::npos);
    // "A" must be reported, as plain ASCII is not in the lookup. This also shows that messages
    // were captured, without which the two absence checks would prove nothing.
    EXPECT_NE(messages.find("Unknown code point: 0041\n"), std::string::npos);
    EXPECT_EQ(messages.find("Unknown code point: 2665"), std::string::npos);
}

TEST(ConvertThemeUtf8, ConvertsGlyphsAndFaceStringsOnce) {
    Theme theme = Theme();
    theme.heart.emplace("♥");
    theme.spade.emplace("♠");
    theme.diamond.emplace("♦");
    theme.club.emplace("♣");
    theme.name.emplace("thé");
    theme.title.emplace("Thé ♥");
    theme.rank_labels[0] = "Å";
    theme.rank_labels[9] = "10";
    theme.rank_labels[12] = "K♔";
    theme.empty.top.emplace("┌");
    theme.back.middle.emplace("▒");
    theme.red.bottom.emplace("└");
    theme.black.top.emplace("─");
    CaptureStdout();
    convert_theme_utf8(theme);
    // The king's label holds the only character outside the code page, so exactly one message is
    // expected.
    EXPECT_EQ(GetCapturedStdout(), "Unknown code point: 2654\n");
    EXPECT_EQ(theme.utf8, 0);
    EXPECT_EQ(text_of(theme.heart), "\x03");
    EXPECT_EQ(text_of(theme.spade), "\x06");
    EXPECT_EQ(text_of(theme.diamond), "\x04");
    EXPECT_EQ(text_of(theme.club), "\x05");
    EXPECT_EQ(text_of(theme.empty.top), "\xDA");
    EXPECT_EQ(text_of(theme.back.middle), "\xB1");
    EXPECT_EQ(text_of(theme.red.bottom), "\xC0");
    EXPECT_EQ(text_of(theme.black.top), "\xC4");
    EXPECT_FALSE(theme.black.middle.has_value());
    // The name and title stay UTF-8, although "é" and "♥" both have code page bytes.
    EXPECT_EQ(text_of(theme.name), "thé");
    EXPECT_EQ(text_of(theme.title), "Thé ♥");
    // Rank labels convert like the rest; a character outside the code page is "?".
    EXPECT_EQ(theme.rank_labels[0], "\x8F");
    EXPECT_EQ(theme.rank_labels[9], "10");
    EXPECT_EQ(theme.rank_labels[12], "K?");
    EXPECT_EQ(theme.rank_labels[11], "Q");

    // With the flag now 0, a second call must change nothing. Converting twice would damage text:
    // Ñ becomes the byte A5, which a second pass would turn into "?".
    theme.heart.emplace("♥");
    convert_theme_utf8(theme);
    EXPECT_EQ(text_of(theme.heart), "♥");
}

TEST(ConvertThemeUtf8, LeavesACodePageThemeAlone) {
    Theme theme = Theme();
    theme.utf8 = 0;
    // A UTF-8 heart serves as the probe, since a conversion would visibly shorten it to the byte
    // 03.
    theme.heart.emplace("♥");
    convert_theme_utf8(theme);
    EXPECT_EQ(text_of(theme.heart), "♥");
}

TEST(SuitGlyph, GivesTheGlyphOfTheSuitCode) {
    Theme theme = Theme();
    theme.heart.emplace("H");
    theme.spade.emplace("S");
    theme.diamond.emplace("D");
    struct Case {
        int line;
        uint8_t suit;
        std::string glyph;
    };
    // Both an unset glyph and a placeholder suit give an empty string.
    const Case cases[] = {
        {__LINE__, HEART, "H"},
        {__LINE__, SPADE, "S"},
        {__LINE__, DIAMOND, "D"},
        {__LINE__, CLUB, ""}, // an unset glyph
        {__LINE__, TABLEAU_PLACEHOLDER, ""},
        {__LINE__, PILE_PLACEHOLDER, ""},
        {__LINE__, DECK_PLACEHOLDER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Card card;
        card.suit = c.suit;
        card.rank = 1;
        EXPECT_EQ(suit_glyph(&card, theme), c.glyph);
    }
}

} // namespace
} // namespace qarn
