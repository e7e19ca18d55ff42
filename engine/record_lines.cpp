// The line format shared by the scores and stats files: the field reader and the
// UTC time format.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <new>

#include "engine/records.h"

namespace qarn {

namespace {

constexpr const char* TIME_FORMAT = "%Y-%m-%dT%H:%M:%SZ";

bool ends_field(int c) {
    return c == ',' || c == '\n' || c == EOF;
}

// Blanks before a number; a line feed is not one, so a number never reaches into
// the next line.
bool is_number_blank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The characters up to the next ",", line feed or end of file, as they are. The
// character that ends the field stays unread.
std::string read_text(std::FILE* in) {
    std::string text;
    int c;
    while (!ends_field(c = std::getc(in))) {
        try {
            text.push_back(static_cast<char>(c));
        } catch (const std::bad_alloc&) {
            std::printf(text.empty() ? "malloc() failed\n" : "realloc() failed\n");
            while (!ends_field(c = std::getc(in))) {
            }
            break;
        }
    }
    if (c != EOF) std::ungetc(c, in);
    return text;
}

// An optional "-" and decimal digits after blanks; 0 without digits, and values
// beyond 32 bits stop at the nearest limit. The character after them stays unread.
int32_t read_integer(std::FILE* in) {
    int c;
    do
        c = std::getc(in);
    while (is_number_blank(c));
    bool negative = c == '-';
    if (negative) c = std::getc(in);
    int64_t value = 0;
    while (c >= '0' && c <= '9') {
        if (value <= int64_t{INT32_MAX} + 1) value = value * 10 + (c - '0');
        c = std::getc(in);
    }
    if (c != EOF) std::ungetc(c, in);
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// One "%d" of sscanf at text[at]: blanks, a sign, at least one digit. Values beyond
// the limits of int stop there.
bool scan_int(const std::string& text, size_t& at, int& value) {
    size_t i = at;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
        if (v <= INT_MAX) v = v * 10 + (text[i] - '0');
    if (negative) v = -v;
    value = static_cast<int>(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v);
    at = i;
    return true;
}

// "%d-%d-%dT%d:%d:%dZ" as UTC; the parts that cannot be read come from the current
// time, and 0 when not even the year can be read.
int64_t parse_utc_time(const std::string& text) {
    static constexpr char separators[] = {'-', '-', 'T', ':', ':'};
    int parts[6];
    int count = 0;
    size_t at = 0;
    while (count < 6 && scan_int(text, at, parts[count])) {
        count++;
        if (count == 6 || at >= text.size() || text[at] != separators[count - 1]) break;
        at++;
    }
    if (count == 0) return 0;
    time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The year is limited so that the year since 1900 stays an int.
    int year = parts[0] < INT_MIN + 1900 ? INT_MIN + 1900 : parts[0];
    tm.tm_year = year - 1900;
    if (count > 1) tm.tm_mon = parts[1] - (parts[1] > INT_MIN ? 1 : 0);
    if (count > 2) tm.tm_mday = parts[2];
    if (count > 3) tm.tm_hour = parts[3];
    if (count > 4) tm.tm_min = parts[4];
    if (count > 5) tm.tm_sec = parts[5];
    errno = 0;
    time_t t = timegm(&tm);
    if (t == -1 && errno == EOVERFLOW) return 0;
    return t;
}

// Skips to the end of the field; true when a "," ended it (the line goes on).
bool skip_field(std::FILE* in) {
    int c;
    while (!ends_field(c = std::getc(in))) {
    }
    return c == ',';
}

template <typename T> void store(const RecordField* field, T value) {
    if (!field) return;
    if (T* const* destination = std::get_if<T*>(field)) **destination = std::move(value);
}

void store_empty(char type, const RecordField* field) {
    if (type == 's') store(field, std::string());
    if (type == 'i') store(field, int32_t{0});
    if (type == 't') store(field, int64_t{0});
}

} // namespace

bool read_record(std::FILE* in, std::string_view types, std::span<const RecordField> fields) {
    int c;
    do
        c = std::getc(in);
    while (c == '\n');
    if (c == EOF) return false;
    std::ungetc(c, in);

    bool line_goes_on = true;
    for (size_t i = 0; i < types.size(); i++) {
        const RecordField* field = i < fields.size() ? &fields[i] : nullptr;
        char type = types[i];
        if (!line_goes_on) {
            store_empty(type, field);
            continue;
        }
        if (type == 's') store(field, read_text(in));
        if (type == 'i') store(field, read_integer(in));
        if (type == 't') store(field, parse_utc_time(read_text(in)));
        line_goes_on = skip_field(in);
    }
    if (line_goes_on)
        while ((c = std::getc(in)) != '\n' && c != EOF) {
        }
    return true;
}

bool read_score_record(std::FILE* in, ScoreRecord& r) {
    const RecordField fields[] = {&r.time, &r.game, &r.won, &r.score, &r.duration};
    return read_record(in, "tsiii", fields);
}

std::optional<std::string> format_utc_time(int64_t time) {
    time_t t = static_cast<time_t>(time);
    std::tm tm;
    errno = 0;
    if (!gmtime_r(&t, &tm)) return std::nullopt;
    char buffer[26]; // at most 25 characters
    size_t length = std::strftime(buffer, sizeof buffer, TIME_FORMAT, &tm);
    if (length == 0) {
        errno = ERANGE;
        return std::nullopt;
    }
    return std::string(buffer, length);
}

} // namespace qarn
