// The configuration lexer: readers for each token shape over a source held in memory
// or read from an open file a window at a time, line and column counting for
// messages, and the error flag. There is no token
// stream: parsers call the reader for the token they expect next. Every string a
// reader returns belongs to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qarn {

// The end-of-file marker returned by read_char; it belongs to no character class.
constexpr int END_OF_FILE = -1;

// Character classes as in the C locale; the end-of-file marker and bytes 128-255
// belong to none of them.
constexpr bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool is_letter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// The usual size of the window of a file source.
constexpr size_t SOURCE_WINDOW = 64 * 1024;

// The bytes of one configuration source and the reading position in them. A text
// source holds all its bytes; a file source holds a window of the file that read_char
// moves along, so that a large file costs no more memory than the window.
struct Source {
    std::string bytes;             // the whole text, or the window of the file
    size_t pos = 0;                // offset in the source of the next byte to read
    size_t window_start = 0;       // offset in the source of bytes[0]
    int fd = -1;                   // the file the window is read from (not owned); -1 for text
    size_t file_size = 0;          // a file source ends here, whatever the file does meanwhile
    size_t window = SOURCE_WINDOW; // bytes read into the window at a time
};

// A reading position recorded by save_position.
struct SourcePosition {
    int64_t offset = 0;
    int line = 1;
    int column = 1;
};

// Where reading stands; one for the whole program.
struct ReaderState {
    std::optional<std::string> file_name; // the file being read, none between files
    int line = 1;
    int column = 1;                // 1 + characters consumed on the current line
    int column_before_newline = 1; // the column when the last line feed was read
    bool error = false;            // set by report_error
    int include_depth = 0;         // files being read, one inside the other
};

extern ReaderState reader_state;
void reset_reader_state();

enum KeywordId : uint8_t {
    KW_NONE = 0,
    KW_UNDEFINED,
    KW_THEME,
    KW_GAME,
    KW_NAME,
    KW_TITLE,
    KW_HEART,
    KW_DIAMOND,
    KW_SPADE,
    KW_CLUB,
    KW_WIDTH,
    KW_HEIGHT,
    KW_TOP,
    KW_MIDDLE,
    KW_BOTTOM,
    KW_EMPTY,
    KW_BACK,
    KW_RED,
    KW_BLACK,
    KW_COLOR,
    KW_FG,
    KW_BG,
    KW_REPEAT,
    KW_FOUNDATION,
    KW_TABLEAU,
    KW_STOCK,
    KW_WASTE,
    KW_CELL,
    KW_X,
    KW_Y,
    KW_DEAL,
    KW_HIDE,
    KW_FIRST_RANK,
    KW_FIRST_SUIT,
    KW_NEXT_RANK,
    KW_NEXT_SUIT,
    KW_MOVE_GROUP,
    KW_FROM,
    KW_WIN_RANK,
    KW_REDEAL,
    KW_X_SPACING,
    KW_Y_SPACING,
    KW_X_MARGIN,
    KW_Y_MARGIN,
    KW_LEFT_PADDING,
    KW_RIGHT_PADDING,
    KW_INCLUDE,
    KW_GAME_DIR,
    KW_THEME_DIR,
    KW_DEFAULT_GAME,
    KW_DEFAULT_THEME,
    KW_CLASS,
    KW_SAME_CLASS,
    KW_SCORES,
    KW_SCORES_FILE,
    KW_STATS,
    KW_STATS_FILE,
    KW_SHOW_SCORE,
    KW_SMART_CURSOR,
    KW_KEEP_VERTICAL_POSITION,
    KW_ALT_CURSOR,
    KW_RANK,
    KW_TEXT,
    KW_ALIGN,
    KW_FORMAT,
    KW_UTF8,
    KW_DECKS,
    KW_DECK_SUITS,
    KW_VALID_GROUP,
    KW_TO = 70,
    KW_TURN,
    KW_SHOW_MENU,
    KW_WINNABLE_ONLY
};

// The first eight bytes of a word, zero-padded, as one number: keywords are told apart
// by it, and by their length, before their bytes are compared.
constexpr uint64_t word_prefix(std::string_view word) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < word.size() && i < 8; ++i)
        prefix |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
    return prefix;
}

struct Keyword {
    std::string_view text;
    KeywordId id;
    uint64_t prefix; // word_prefix(text)
    constexpr Keyword(std::string_view keyword, KeywordId keyword_id)
        : text(keyword), id(keyword_id), prefix(word_prefix(keyword)) {}
};

// A table of keywords with an index that finds a word's only candidate at once: each
// keyword has a slot of its own, picked by a hash of its first eight bytes and its
// length with a multiplier chosen, when the table is made, to keep them apart. A
// table that no multiplier keeps apart is searched from its start.
struct KeywordTable {
    static constexpr unsigned SLOT_BITS = 6;
    std::span<const Keyword> keywords;
    uint64_t multiplier = 0;                             // 0: no index
    std::array<uint8_t, size_t{1} << SLOT_BITS> slots{}; // 1 + the index of its keyword, or 0

    template <size_t N> constexpr KeywordTable(const Keyword (&table)[N]) : keywords(table) {
        uint64_t candidate = 0x9E3779B97F4A7C15;
        for (int attempt = 0; N < slots.size() && attempt < 4096; ++attempt) {
            candidate = candidate * 6364136223846793005u + 1442695040888963407u;
            multiplier = candidate | 1;
            slots.fill(0);
            size_t placed = 0;
            for (; placed < N; ++placed) {
                uint8_t& slot = slots[slot_of(table[placed].prefix, table[placed].text.size())];
                if (slot != 0) break;
                slot = static_cast<uint8_t>(placed + 1);
            }
            if (placed == N) return;
        }
        multiplier = 0;
    }

    constexpr size_t slot_of(uint64_t prefix, size_t size) const {
        return static_cast<size_t>(((prefix ^ (size * 0xC2B2AE3D27D4EB4Fu)) * multiplier) >>
                                   (64 - SLOT_BITS));
    }

    // The keyword whose first eight bytes and length these are, if there is one; its
    // bytes after the eighth are still to be compared.
    const Keyword* candidate(uint64_t prefix, size_t size) const {
        if (multiplier == 0) {
            for (const Keyword& keyword : keywords)
                if (keyword.prefix == prefix && keyword.text.size() == size) return &keyword;
            return nullptr;
        }
        uint8_t slot = slots[slot_of(prefix, size)];
        if (slot == 0) return nullptr;
        const Keyword& keyword = keywords[slot - 1u];
        return keyword.prefix == prefix && keyword.text.size() == size ? &keyword : nullptr;
    }
};

// The next byte, or END_OF_FILE. Inline for the bytes already in the window; at its
// end, read_char_refill reads the next window (or finds the end of the file).
int read_char_refill(Source& src);
inline int read_char(Source& src) {
    // Unsigned: a position before the window wraps to a large offset as well.
    size_t at = src.pos - src.window_start;
    if (at >= src.bytes.size()) [[unlikely]]
        return read_char_refill(src);
    int c = static_cast<unsigned char>(src.bytes[at]);
    ++src.pos;
    ReaderState& r = reader_state;
    if (c == '\n') {
        r.column_before_newline = r.column;
        r.column = 1;
        ++r.line;
    } else {
        ++r.column;
    }
    return c;
}

inline void unread_char(int c, Source& src) {
    ReaderState& r = reader_state;
    // The end of the file is not a byte: pushing it back leaves the position alone.
    if (c != END_OF_FILE && src.pos > 0) --src.pos;
    if (--r.column <= 0) {
        --r.line;
        r.column = r.column_before_newline;
    }
}

// Blanks and comments. Inline where there are none, or a single space, before a byte
// in the window; the rest is skipped by skip_blank_run.
void skip_blank_run(Source& src);
inline void skip_blank(Source& src) {
    size_t at = src.pos - src.window_start;
    if (at < src.bytes.size() && src.bytes.size() - at > 1) {
        auto c = static_cast<unsigned char>(src.bytes[at]);
        if (!is_blank(c) && c != '#') return;
        auto next = static_cast<unsigned char>(src.bytes[at + 1]);
        if (c == ' ' && !is_blank(next) && next != '#') {
            ++src.pos;
            ++reader_state.column;
            return;
        }
    }
    skip_blank_run(src);
}
// A word, or none (nothing consumed) when the next character is not a letter.
std::optional<std::string> read_word(Source& src);
// Blanks and comments, then a quoted value or a line value. A NUL byte ends the text
// kept: the value is read to its end, and only the bytes before the NUL are returned.
std::string read_value(Source& src);
// read_value as a view: into the window when the value and the byte that ends it lie
// there (valid until the next read), otherwise into storage, which then holds it.
std::string_view read_value_view(Source& src, std::string& storage);
void replace_string(std::optional<std::string>& field, Source& src);
// Blanks and comments, then an optionally negative integer; 0 when no digit follows.
int16_t read_int(Source& src);
// An offset as read: base, and the step that each repeat index adds to it (0 when no
// '+' followed the first number). at(k) wraps as 16-bit arithmetic does.
struct Offset {
    int16_t base = 0;
    int16_t step = 0;
    int16_t at(int16_t k) const {
        // Unsigned 32-bit product: two uint16_t would promote to int and overflow.
        uint32_t moved =
            static_cast<uint32_t>(static_cast<uint16_t>(step)) * static_cast<uint16_t>(k);
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(base) + moved));
    }
};
// An integer a, optionally followed directly by '+' and an integer b (b 0 counts as 1).
Offset read_offset_parts(Source& src);
// read_offset_parts at the repeat index k: a + b * k.
int16_t read_offset(Source& src, int16_t k);
// An integer, or a word stored into name (then -1 is returned).
int16_t read_int_or_word(Source& src, std::optional<std::string>& name);
KeywordId read_keyword(Source& src, const KeywordTable& table);
bool expect_char(int c, Source& src);
// Sets the error flag and prints "file:line:column: error: " and the message.
void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
SourcePosition save_position(const Source& src);
// Goes back to a saved position; the bytes read again are claimed from the budget
// below. False, with the position unchanged and the refusal reported once, when the
// budget is spent.
bool restore_position(Source& src, const SourcePosition& position);
// Moves to a position where reading has been before, with the column that its last
// line feed left, as if everything up to it had been read again; nothing is claimed.
void resume_at(Source& src, const SourcePosition& position, int column_before_newline);

// What the configuration of one run may lex in all: every byte of every file read,
// and every byte that a repeat reads once more. Far beyond any real configuration,
// it bounds the time that reading takes and the memory that what is read can fill.
constexpr uint64_t MAX_LEXED_BYTES = uint64_t{256} << 20;
constexpr const char* MSG_TOO_MUCH_CONFIGURATION =
    "more than 256 MiB of configuration read in one run";

struct LexBudget {
    uint64_t lexed = 0;    // bytes claimed so far
    bool reported = false; // a repeat was refused for the budget
};

extern LexBudget lex_budget;
void reset_lex_budget();
// Claims count bytes; false, and nothing claimed, when they do not fit.
bool claim_lexed_bytes(uint64_t count);

} // namespace qarn
