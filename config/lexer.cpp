#include "config/lexer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace qarn {

ReaderState reader_state;

void reset_reader_state() {
    reader_state = ReaderState{};
}

namespace {

// Reads the window of a file source that starts at its reading position; false at the
// end of the file. A read error is reported once and ends the file there.
bool fill_window(Source& src) {
    if (src.fd < 0 || src.pos >= src.file_size) return false;
    size_t wanted = std::min(std::max<size_t>(src.window, 1), src.file_size - src.pos);
    src.bytes.resize(wanted);
    ssize_t n;
    do
        n = pread(src.fd, src.bytes.data(), wanted, static_cast<off_t>(src.pos));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        const char* reason = std::strerror(errno);
        src.fd = -1;
        report_error("%s: error: %s", reader_state.file_name.value_or("").c_str(), reason);
        n = 0;
    }
    src.bytes.resize(static_cast<size_t>(n));
    src.window_start = src.pos;
    return n > 0;
}

} // namespace

int read_char_refill(Source& src) {
    ReaderState& r = reader_state;
    if (!fill_window(src)) {
        ++r.column;
        return END_OF_FILE;
    }
    return read_char(src);
}

namespace {

// The bytes that may go on a word: letters, digits and underscores.
constexpr std::array<bool, 256> word_bytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c < 256; ++c)
        bytes[static_cast<size_t>(c)] = is_letter(c) || is_digit(c) || c == '_';
    return bytes;
}();

bool is_word_char(unsigned char c) {
    return word_bytes[c];
}

// Consumes the bytes from the reading position on, up to the end of the window, that
// `keep` takes (never a line feed), as read_char would one by one, and returns them
// as a view into the window. The readers take the runs of their tokens this way and
// read the byte that ends a run, or the first one of the next window, with read_char.
template <typename Keep>
std::string_view take_run(Source& src, Keep keep) {
    size_t at = src.pos - src.window_start;
    if (at >= src.bytes.size()) return {};
    const char* bytes = src.bytes.data() + at;
    size_t available = src.bytes.size() - at;
    size_t n = 0;
    while (n < available && keep(static_cast<unsigned char>(bytes[n])))
        ++n;
    src.pos += n;
    reader_state.column += static_cast<int>(n);
    return {bytes, n};
}

// A word that lies in the window together with the byte after it: consumed as
// read_word consumes it (that byte read and pushed back) and returned as a view into
// the window, which stays valid until the next read. Otherwise nothing is consumed.
[[gnu::always_inline]] inline bool word_in_window(Source& src, std::string_view& word) {
    size_t at = src.pos - src.window_start;
    const std::string& bytes = src.bytes;
    if (at >= bytes.size() || !is_letter(static_cast<unsigned char>(bytes[at]))) return false;
    size_t end = at + 1;
    while (end < bytes.size() && is_word_char(static_cast<unsigned char>(bytes[end])))
        ++end;
    if (end == bytes.size()) return false;
    ReaderState& r = reader_state;
    src.pos += end - at;
    r.column += static_cast<int>(end - at);
    // A line feed read and pushed back leaves its trace in the column kept for it.
    if (bytes[end] == '\n') r.column_before_newline = r.column;
    word = std::string_view(bytes).substr(at, end - at);
    return true;
}

} // namespace

namespace {

// The end of the run of spaces that starts at bytes[at], the most common blanks (the
// indentation of every line), looked at eight bytes at a time.
size_t skip_spaces(const char* bytes, size_t at, size_t size) {
    constexpr uint64_t spaces = 0x2020202020202020;
    while (size - at >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        if (uint64_t other = word ^ spaces) {
            int bits = std::endian::native == std::endian::little ? std::countr_zero(other)
                                                                  : std::countl_zero(other);
            return at + static_cast<size_t>(bits / 8);
        }
        at += 8;
    }
    while (at < size && bytes[at] == ' ')
        ++at;
    return at;
}

// Any run of blanks and comments, across windows.
[[gnu::noinline]] void skip_blanks_and_comments(Source& src) {
    ReaderState& r = reader_state;
    bool in_comment = false;
    for (;;) {
        // The blanks and comments in the window, without a read per byte. The line
        // feed that ends a comment is taken as a blank: it counts the same either way.
        size_t at = src.pos - src.window_start;
        const size_t size = src.bytes.size();
        if (at < size) {
            const char* bytes = src.bytes.data();
            size_t from = at; // the byte in the reader state's column
            bool stopped = false;
            while (at < size) {
                if (in_comment) {
                    const void* line_feed = std::memchr(bytes + at, '\n', size - at);
                    if (!line_feed) {
                        at = size;
                        break;
                    }
                    at = static_cast<size_t>(static_cast<const char*>(line_feed) - bytes);
                    in_comment = false;
                }
                at = skip_spaces(bytes, at, size);
                if (at == size) break;
                char c = bytes[at];
                if (c == '\n') {
                    r.column_before_newline = r.column + static_cast<int>(at - from);
                    r.column = 1;
                    ++r.line;
                    from = at + 1;
                } else if (c == '#') {
                    in_comment = true;
                } else if (!is_blank(static_cast<unsigned char>(c))) {
                    stopped = true;
                    break;
                }
                ++at;
            }
            r.column += static_cast<int>(at - from);
            src.pos = src.window_start + at;
            if (stopped) return;
        }
        // The window is used up: the next character the slow way, which reads the next
        // window or finds the end of the file.
        int c = read_char(src);
        if (in_comment) {
            in_comment = c != '\n' && c != END_OF_FILE;
            continue;
        }
        if (is_blank(c)) continue;
        if (c == '#') {
            in_comment = true;
            continue;
        }
        unread_char(c, src);
        return;
    }
}

} // namespace

void skip_blank_run(Source& src) {
    // The usual run, taken here: the spaces before a line feed, the line feed and the
    // indentation of the next line, then a byte of a token, all in the window.
    const size_t at = src.pos - src.window_start;
    const size_t size = src.bytes.size();
    const char* bytes = src.bytes.data();
    if (at < size) {
        size_t end = skip_spaces(bytes, at, size);
        size_t line_feed = size;
        if (end < size && bytes[end] == '\n') {
            line_feed = end;
            end = skip_spaces(bytes, end + 1, size);
        }
        if (end < size && !is_blank(static_cast<unsigned char>(bytes[end])) && bytes[end] != '#') {
            ReaderState& r = reader_state;
            if (line_feed < size) {
                r.column_before_newline = r.column + static_cast<int>(line_feed - at);
                r.column = static_cast<int>(end - line_feed);
                ++r.line;
            } else {
                r.column += static_cast<int>(end - at);
            }
            src.pos = src.window_start + end;
            return;
        }
    }
    skip_blanks_and_comments(src);
}

std::optional<std::string> read_word(Source& src) {
    int c = read_char(src);
    if (!is_letter(c)) {
        unread_char(c, src);
        return std::nullopt;
    }
    std::string word(1, static_cast<char>(c));
    for (;;) {
        word += take_run(src, is_word_char);
        c = read_char(src);
        if (c == END_OF_FILE || !is_word_char(static_cast<unsigned char>(c))) break;
        word.push_back(static_cast<char>(c));
    }
    unread_char(c, src);
    return word;
}

namespace {

// The value read by read_value: the bytes up to its end, where a NUL byte ends the
// text that is kept (the rest of the value is read and dropped), so that a name
// holds exactly what is listed and what can be asked for.
std::string read_value_bytes(Source& src) {
    std::string value;
    int c = read_char(src);
    if (c == '"') {
        // Everything up to the closing quote, line breaks and '#' included.
        for (;;) {
            value += take_run(src, [](unsigned char b) { return b != '"' && b != '\n'; });
            c = read_char(src);
            if (c == '"' || c == END_OF_FILE) return value;
            value.push_back(static_cast<char>(c));
        }
    }
    unread_char(c, src);
    for (;;) {
        value += take_run(src, [](unsigned char b) { return b != '\n' && b != '\r' && b != '#'; });
        c = read_char(src);
        if (c == END_OF_FILE || c == '\n') return value;
        if (c == '\r') {
            int after = read_char(src);
            if (after != '\n') unread_char(after, src);
            return value;
        }
        if (c == '#') {
            unread_char(c, src); // the comment is skipped by the next reader
            return value;
        }
        value.push_back(static_cast<char>(c));
    }
}

} // namespace

std::string read_value(Source& src) {
    skip_blank(src);
    std::string value = read_value_bytes(src);
    size_t nul = value.find('\0');
    if (nul != std::string::npos) value.resize(nul);
    return value;
}

std::string_view read_value_view(Source& src, std::string& storage) {
    skip_blank(src);
    // A line value that ends in the window with a line feed or a '#'; quoted values, and
    // values that a carriage return or the window's end stops, are read the usual way.
    size_t at = src.pos - src.window_start;
    const size_t size = src.bytes.size();
    if (at < size && src.bytes[at] != '"') {
        const char* bytes = src.bytes.data();
        size_t end = at;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != '#')
            ++end;
        if (end < size && bytes[end] != '\r') {
            ReaderState& r = reader_state;
            std::string_view value(bytes + at, end - at);
            r.column += static_cast<int>(end - at);
            src.pos += end - at;
            if (bytes[end] == '\n') { // consumed; a '#' is left for the next reader
                r.column_before_newline = r.column;
                r.column = 1;
                ++r.line;
                ++src.pos;
            }
            return value.substr(0, value.find('\0'));
        }
    }
    storage = read_value(src);
    return storage;
}

namespace {

// Stores text into a string field, in the room the field has when it has one.
void store(std::optional<std::string>& field, std::string_view text) {
    if (field)
        field->assign(text);
    else
        field.emplace(text);
}

} // namespace

void replace_string(std::optional<std::string>& field, Source& src) {
    std::string storage;
    std::string_view value = read_value_view(src, storage);
    if (value.data() == storage.data())
        field = std::move(storage);
    else
        store(field, value);
}

namespace {

// 16-bit arithmetic that wraps without any check.
int16_t signed_value(uint16_t value, bool negative) {
    return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - value) : value);
}

} // namespace

int16_t read_int(Source& src) {
    skip_blank(src);
    // A number that lies in the window with the byte after it: taken there, consumed as
    // below (that byte read and pushed back).
    size_t at = src.pos - src.window_start;
    const size_t size = src.bytes.size();
    if (at < size) {
        const char* bytes = src.bytes.data();
        size_t end = at + (bytes[at] == '-');
        if (end < size && is_digit(static_cast<unsigned char>(bytes[end]))) {
            uint16_t value = 0;
            for (; end < size && is_digit(static_cast<unsigned char>(bytes[end])); ++end)
                value = static_cast<uint16_t>(value * 10 + (bytes[end] - '0'));
            if (end < size) {
                ReaderState& r = reader_state;
                r.column += static_cast<int>(end - at);
                src.pos += end - at;
                if (bytes[end] == '\n') r.column_before_newline = r.column;
                return signed_value(value, bytes[at] == '-');
            }
        }
    }
    bool negative = false;
    int c = read_char(src);
    if (c == '-') {
        negative = true;
        c = read_char(src);
    }
    if (!is_digit(c)) {
        unread_char(c, src); // a '-' that was read stays consumed
        return 0;
    }
    uint16_t value = 0;
    while (is_digit(c)) {
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        c = read_char(src);
    }
    unread_char(c, src);
    return signed_value(value, negative);
}

Offset read_offset_parts(Source& src) {
    Offset offset{read_int(src), 0};
    int c = read_char(src);
    if (c != '+') {
        unread_char(c, src);
        return offset;
    }
    offset.step = read_int(src);
    if (offset.step == 0) offset.step = 1;
    return offset;
}

int16_t read_offset(Source& src, int16_t k) {
    return read_offset_parts(src).at(k);
}

int16_t read_int_or_word(Source& src, std::optional<std::string>& name) {
    skip_blank(src);
    int c = read_char(src);
    unread_char(c, src);
    if (is_digit(c) || c == '-') return read_int(src);
    std::string_view word;
    if (word_in_window(src, word))
        store(name, word);
    else
        name = read_word(src);
    return -1;
}

namespace {

// word_prefix of a word with `available` bytes readable from its start: one load when
// there are eight.
uint64_t word_prefix_in(std::string_view word, size_t available) {
    if constexpr (std::endian::native == std::endian::little) {
        if (available >= 8) {
            uint64_t bytes;
            std::memcpy(&bytes, word.data(), 8);
            return word.size() >= 8 ? bytes : bytes & ((uint64_t{1} << (8 * word.size())) - 1);
        }
    }
    return word_prefix(word);
}

// A word that is no keyword of the table, reported.
[[gnu::noinline, gnu::cold]] KeywordId undefined_keyword(std::string_view word) {
    report_error("undefined keyword: %.*s", static_cast<int>(word.size()), word.data());
    return KW_UNDEFINED;
}

// The id of the keyword that a word read is, or KW_UNDEFINED, reported; `available`
// bytes can be read from the word's start.
[[gnu::always_inline]] inline KeywordId keyword_id(std::string_view word, size_t available,
                                                   const KeywordTable& table) {
    // The first eight bytes and the length rule out the other keywords at once.
    const Keyword* keyword = table.candidate(word_prefix_in(word, available), word.size());
    if (keyword && (word.size() <= 8 || keyword->text.substr(8) == word.substr(8)))
        return keyword->id;
    return undefined_keyword(word);
}

// read_keyword for a word that does not lie in the window with the byte after it.
[[gnu::noinline]] KeywordId read_keyword_slowly(Source& src, const KeywordTable& table) {
    std::optional<std::string> word = read_word(src);
    return word ? keyword_id(*word, 0, table) : KW_NONE;
}

} // namespace

KeywordId read_keyword(Source& src, const KeywordTable& table) {
    skip_blank(src);
    // Most words are matched where they lie in the window, without a string of their own.
    std::string_view word;
    if (!word_in_window(src, word)) {
        // A byte that is no letter (nor a blank, after skip_blank), read and pushed back
        // by read_word, which leaves the reader state as it was.
        size_t at = src.pos - src.window_start;
        if (at < src.bytes.size() && !is_letter(static_cast<unsigned char>(src.bytes[at])))
            return KW_NONE;
        return read_keyword_slowly(src, table);
    }
    return keyword_id(word, static_cast<size_t>(src.bytes.data() + src.bytes.size() - word.data()),
                      table);
}

bool expect_char(int c, Source& src) {
    int found = read_char(src);
    if (found == c) return true;
    report_error("unexpected '%c', expected '%c'", found == END_OF_FILE ? 0xFF : found, c);
    return false;
}

void report_error(const char* format, ...) {
    ReaderState& r = reader_state;
    r.error = true;
    if (r.file_name) std::printf("%s:%d:%d: error: ", r.file_name->c_str(), r.line, r.column);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
}

SourcePosition save_position(const Source& src) {
    return SourcePosition{static_cast<int64_t>(src.pos), reader_state.line, reader_state.column};
}

LexBudget lex_budget;

void reset_lex_budget() {
    lex_budget = LexBudget{};
}

bool claim_lexed_bytes(uint64_t count) {
    if (count > MAX_LEXED_BYTES - lex_budget.lexed) return false;
    lex_budget.lexed += count;
    return true;
}

void resume_at(Source& src, const SourcePosition& position, int column_before_newline) {
    src.pos = static_cast<size_t>(position.offset);
    reader_state.line = position.line;
    reader_state.column = position.column;
    reader_state.column_before_newline = column_before_newline;
}

bool restore_position(Source& src, const SourcePosition& position) {
    auto target = static_cast<size_t>(position.offset);
    if (target < src.pos && !claim_lexed_bytes(src.pos - target)) {
        if (!lex_budget.reported) report_error("%s", MSG_TOO_MUCH_CONFIGURATION);
        lex_budget.reported = true;
        return false;
    }
    src.pos = target;
    reader_state.line = position.line;
    reader_state.column = position.column;
    return true;
}

} // namespace qarn
