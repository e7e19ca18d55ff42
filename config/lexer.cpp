#include "config/lexer.h"

#include <unistd.h>

#include <algorithm>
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

int read_char(Source& src) {
    ReaderState& r = reader_state;
    if (src.pos < src.window_start || src.pos - src.window_start >= src.bytes.size()) {
        if (!fill_window(src)) {
            ++r.column;
            return END_OF_FILE;
        }
    }
    int c = static_cast<unsigned char>(src.bytes[src.pos++ - src.window_start]);
    if (c == '\n') {
        r.column_before_newline = r.column;
        r.column = 1;
        ++r.line;
    } else {
        ++r.column;
    }
    return c;
}

void unread_char(int c, Source& src) {
    ReaderState& r = reader_state;
    // The end of the file is not a byte: pushing it back leaves the position alone.
    if (c != END_OF_FILE && src.pos > 0) --src.pos;
    if (--r.column <= 0) {
        --r.line;
        r.column = r.column_before_newline;
    }
}

void skip_blank(Source& src) {
    for (;;) {
        int c = read_char(src);
        if (is_blank(c)) continue;
        if (c == '#') {
            do
                c = read_char(src);
            while (c != '\n' && c != END_OF_FILE);
            continue;
        }
        unread_char(c, src);
        return;
    }
}

std::optional<std::string> read_word(Source& src) {
    int c = read_char(src);
    if (!is_letter(c)) {
        unread_char(c, src);
        return std::nullopt;
    }
    std::string word;
    while (is_letter(c) || is_digit(c) || c == '_') {
        word.push_back(static_cast<char>(c));
        c = read_char(src);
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
        while ((c = read_char(src)) != '"' && c != END_OF_FILE)
            value.push_back(static_cast<char>(c));
        return value;
    }
    unread_char(c, src);
    for (;;) {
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

void replace_string(std::optional<std::string>& field, Source& src) {
    field = read_value(src);
}

int16_t read_int(Source& src) {
    skip_blank(src);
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
    // 16-bit arithmetic that wraps without any check.
    uint16_t value = 0;
    while (is_digit(c)) {
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        c = read_char(src);
    }
    unread_char(c, src);
    return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - value) : value);
}

int16_t read_offset(Source& src, int16_t k) {
    int16_t a = read_int(src);
    int c = read_char(src);
    if (c != '+') {
        unread_char(c, src);
        return a;
    }
    int16_t b = read_int(src);
    if (b == 0) b = 1;
    // Unsigned 32-bit product: two uint16_t would promote to int and overflow.
    uint32_t step = static_cast<uint32_t>(static_cast<uint16_t>(b)) * static_cast<uint16_t>(k);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + step));
}

int16_t read_int_or_word(Source& src, std::optional<std::string>& name) {
    skip_blank(src);
    int c = read_char(src);
    unread_char(c, src);
    if (is_digit(c) || c == '-') return read_int(src);
    name = read_word(src);
    return -1;
}

KeywordId read_keyword(Source& src, KeywordTable table) {
    skip_blank(src);
    std::optional<std::string> word = read_word(src);
    if (!word) return KW_NONE;
    for (const Keyword& keyword : table)
        if (keyword.text == *word) return keyword.id;
    report_error("undefined keyword: %s", word->c_str());
    return KW_UNDEFINED;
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
