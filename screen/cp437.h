// Code page 437: the character that each byte of a converted theme string shows.
// This is the one table the terminal layer uses to put code-page bytes on a
// Unicode terminal, and the glyph conversion looks code points up in the same table.
// Bytes 0x01-0x1F and 0x7F hold the pictures of the PC character set; the terminal
// shows them only in raw output mode.
#pragma once

#include <array>
#include <cstdint>

namespace qarn {

namespace cp437_detail {

// 0x00-0x1F: a blank, then the pictures ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲
// ▼.
constexpr char16_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18
};

// 0x7F: ⌂.
constexpr char16_t house = 0x2302;

// 0x80-0xFF: letters, symbols, shades, box lines and blocks, Greek and mathematics.
constexpr char16_t high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

constexpr std::array<char16_t, 256> make_table() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20)
            table[b] = low[b];
        else if (b < 0x7F)
            table[b] = static_cast<char16_t>(b);
        else if (b == 0x7F)
            table[b] = house;
        else
            table[b] = high[b - 0x80];
    }
    return table;
}

} // namespace cp437_detail

// The Unicode character of every code page 437 byte.
inline constexpr std::array<char16_t, 256> cp437_unicode = cp437_detail::make_table();

namespace cp437_detail {

// The closest ASCII character of every byte, for terminals whose locale cannot show
// the pictures: suits are their initials (H D C S), letters lose their accents,
// Greek letters become the Latin ones they look like, box lines become + - |.
constexpr char ascii_low[] = " oOHDCS*#o#mfdd*><|!PS_|^v><L-^v";
constexpr char ascii_high[] = "CueaaaaceeeiiiAA"
                              "EaAooouuyOUcLYPf"
                              "aiounNao?--%%!<>"
                              ":##|++++++|+++++"
                              "++++-++++++++-++"
                              "+++++++++++#####"
                              "aBGpSsutFOOd8fen"
                              "=+><||/~o..vn2# ";
static_assert(sizeof ascii_low == 33 && sizeof ascii_high == 129);

constexpr std::array<char, 256> make_ascii_table() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20)
            table[b] = ascii_low[b];
        else if (b < 0x7F)
            table[b] = static_cast<char>(b);
        else if (b == 0x7F)
            table[b] = '^';
        else
            table[b] = ascii_high[b - 0x80];
    }
    return table;
}

// The arms of the box characters 0xB3-0xDA, single and double lines alike.
enum : uint8_t { UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8 };
constexpr uint8_t UD = UP | DOWN, LR = LEFT | RIGHT, ALL = UD | LR;
constexpr uint8_t box_arms[0xDB - 0xB3] = {
    UD,         UD | LEFT,   UD | LEFT,    UD | LEFT,    DOWN | LEFT,  DOWN | LEFT, UD | LEFT, // B3
    UD,         DOWN | LEFT, UP | LEFT,    UP | LEFT,    UP | LEFT,    DOWN | LEFT,            // BA
    UP | RIGHT, UP | LR,     DOWN | LR,    UD | RIGHT,   LR,           ALL,                    // C0
    UD | RIGHT, UD | RIGHT,  UP | RIGHT,   DOWN | RIGHT, UP | LR,      DOWN | LR,              // C6
    UD | RIGHT, LR,          ALL,          UP | LR,      UP | LR,      DOWN | LR,              // CC
    DOWN | LR,  UP | RIGHT,  UP | RIGHT,   DOWN | RIGHT, DOWN | RIGHT, ALL,                    // D2
    ALL,        UP | LEFT,   DOWN | RIGHT,                                                     // D8
};

} // namespace cp437_detail

// The closest ASCII character of every code page 437 byte (box lines as + - |).
inline constexpr std::array<char, 256> cp437_ascii = cp437_detail::make_ascii_table();

// Which arms of a line-drawing character the byte is (cp437_line_up and so on), or 0
// for the bytes that are not box characters.
constexpr uint8_t cp437_line_up = cp437_detail::UP, cp437_line_down = cp437_detail::DOWN,
                  cp437_line_left = cp437_detail::LEFT, cp437_line_right = cp437_detail::RIGHT;
constexpr uint8_t cp437_box_arms(uint8_t b) {
    return b >= 0xB3 && b <= 0xDA ? cp437_detail::box_arms[b - 0xB3] : 0;
}

// True for the bytes whose character is a picture only in raw output mode.
constexpr bool is_cp437_picture_byte(uint8_t b) {
    return (b >= 0x01 && b < 0x20) || b == 0x7F;
}

} // namespace qarn
