#include "config/lexer.h"

#include <gtest/gtest.h>

#include "config_test_support.h"

#include "config/catalogue.h"
#include "config/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace qarn {
namespace {

using testing_support::rest;

Source make_source(std::string text) {
    return testing_support::make_source(std::move(text), "test.cfg");
}

// A source that reads the file at path, size bytes, a window of the given size at a
// time; its fd is negative when the file cannot be opened.
Source windowed_source(const std::string& path, size_t size, size_t window) {
    Source src = make_source("");
    src.fd = open(path.c_str(), O_RDONLY);
    src.file_size = size;
    src.window = window;
    return src;
}

// What a reader returned, as text, so one table covers every reader.
using Reader = std::function<std::string(Source&)>;

const Reader word = [](Source& s) {
    auto w = read_word(s);
    return w ? "word:" + *w : std::string("null");
};
const Reader value = [](Source& s) { return "value:" + read_value(s); };
const Reader integer = [](Source& s) { return "int:" + std::to_string(read_int(s)); };

struct TokenCase {
    int line;
    const char* input;
    const Reader* reader;
    const char* result;
    const char* unread;
};

TEST(Lexer, TokenShapesAndWhatStaysUnread) {
    const TokenCase cases[] = {
        {__LINE__, "game_dir x", &word, "word:game_dir", " x"},
        {__LINE__, "utf8=1", &word, "word:utf8", "=1"},
        {__LINE__, "_name", &word, "null", "_name"},
        {__LINE__, "9lives", &word, "null", "9lives"},
        {__LINE__, " name", &word, "null", " name"}, // no blanks skipped
        {__LINE__, "Game", &word, "word:Game", ""},
        {__LINE__, "na\xe9me", &word, "word:na", "\xe9me"},
        {__LINE__, "", &word, "null", ""},
        {__LINE__, "  Klondike  # comment\nx", &value, "value:Klondike  ", "# comment\nx"},
        {__LINE__, "\"Klondike\"  # comment\n", &value, "value:Klondike", "  # comment\n"},
        {__LINE__, "\"a # b\nc\" d", &value, "value:a # b\nc", " d"},
        {__LINE__, "\"open to the end", &value, "value:open to the end", ""},
        {__LINE__, "# only a comment\nname x\n", &value, "value:name x", ""},
        {__LINE__, "cr\r\nnext", &value, "value:cr", "next"},
        {__LINE__, "cr\rnext", &value, "value:cr", "next"},
        {__LINE__, "\xc3\xa9t\xc3\xa9\n", &value, "value:\xc3\xa9t\xc3\xa9", ""},
        {__LINE__, "", &value, "value:", ""},
        {__LINE__, "  12x", &integer, "int:12", "x"},
        {__LINE__, "-x", &integer, "int:0", "x"},
        {__LINE__, "+5", &integer, "int:0", "+5"},
        {__LINE__, "-17 ", &integer, "int:-17", " "},
        {__LINE__, "# c\n 42", &integer, "int:42", ""},
        {__LINE__, "32768", &integer, "int:-32768", ""},
        {__LINE__, "70000", &integer, "int:4464", ""},
        {__LINE__, "abc", &integer, "int:0", "abc"},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Source src = make_source(c.input);
        EXPECT_EQ((*c.reader)(src), c.result);
        EXPECT_EQ(rest(src), c.unread);
        EXPECT_FALSE(reader_state.error);
    }
}

TEST(Lexer, ReadOffsetUsesTheRepeatIndex) {
    struct Case {
        int line;
        const char* input;
        int16_t k;
        int16_t result;
        const char* unread;
    } cases[] = {
        {__LINE__, "3", 4, 3, ""},       {__LINE__, "3+2", 4, 11, ""},
        {__LINE__, "3+", 4, 7, ""},      {__LINE__, "0+-1", 4, -4, ""},
        {__LINE__, "2+3", 4, 14, ""},    {__LINE__, "2+", 4, 6, ""},
        {__LINE__, "2 +3", 4, 2, " +3"}, {__LINE__, "2+ 3", 4, 14, ""},
        {__LINE__, "3+1", 0, 3, ""},     {__LINE__, "1+1 }", 6, 7, " }"},
        {__LINE__, "0+-1", -1, 1, ""},   {__LINE__, "1+-300", 300, -24463, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Source src = make_source(c.input);
        EXPECT_EQ(read_offset(src, c.k), c.result);
        EXPECT_EQ(rest(src), c.unread);
    }
}

TEST(Lexer, ReadIntOrWordKeepsTheNameForNumbers) {
    std::optional<std::string> name = "red";
    Source src = make_source(" 3 blue");
    EXPECT_EQ(read_int_or_word(src, name), 3);
    EXPECT_EQ(name, "red");
    EXPECT_EQ(read_int_or_word(src, name), -1);
    EXPECT_EQ(name, "blue");
    src = make_source(" \"x\"");
    EXPECT_EQ(read_int_or_word(src, name), -1);
    EXPECT_EQ(name, std::nullopt);
    EXPECT_EQ(rest(src), "\"x\"");
    src = make_source("-2");
    EXPECT_EQ(read_int_or_word(src, name), -2);
}

TEST(Lexer, ReplaceStringKeepsTheLastValue) {
    std::optional<std::string> field;
    Source src = make_source("first\nsecond\n");
    replace_string(field, src);
    replace_string(field, src);
    EXPECT_EQ(field, "second");
}

constexpr Keyword test_table[] = {{"name", KW_NAME}, {"title", KW_TITLE}, {"utf8", KW_UTF8}};

TEST(Lexer, KeywordsMatchExactlyAndReportTheRest) {
    testing::internal::CaptureStdout();
    Source src = make_source("  # lead\n title Name utf8 }");
    EXPECT_EQ(read_keyword(src, test_table), KW_TITLE);
    EXPECT_EQ(read_keyword(src, test_table), KW_UNDEFINED);
    EXPECT_EQ(read_keyword(src, test_table), KW_UTF8);
    EXPECT_EQ(read_keyword(src, test_table), KW_NONE);
    EXPECT_EQ(rest(src), "}");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "test.cfg:2:12: error: undefined keyword: Name\n");
    EXPECT_TRUE(reader_state.error);
}

// Keywords that share their first eight bytes, that are the start of another, or are
// one letter long, found through the table's index; words near them are not.
TEST(Lexer, KeywordIndexFindsEveryKeywordAndNothingElse) {
    static constexpr Keyword keywords[] = {
        {"default_game", KW_DEFAULT_GAME},
        {"default_theme", KW_DEFAULT_THEME},
        {"scores", KW_SCORES},
        {"scores_file", KW_SCORES_FILE},
        {"keep_vertical_position", KW_KEEP_VERTICAL_POSITION},
        {"x", KW_X},
        {"x_spacing", KW_X_SPACING},
        {"x_margin", KW_X_MARGIN},
        {"left_padding", KW_LEFT_PADDING},
        {"right_padding", KW_RIGHT_PADDING},
        {"utf8", KW_UTF8},
    };
    static constexpr KeywordTable table{keywords};
    static_assert(table.multiplier != 0);
    std::string text;
    for (const Keyword& k : keywords)
        text += std::string(k.text) + "\n";
    const char* near[] = {"default_gam",
                          "default_games",
                          "default_gamf",
                          "default_",
                          "scores_filf",
                          "scoresx",
                          "X",
                          "xx",
                          "keep_vertical_positioN",
                          "utf9",
                          "y"};
    for (const char* other : near)
        text += std::string(other) + "\n";
    testing::internal::CaptureStdout();
    Source src = make_source(text);
    for (const Keyword& k : keywords)
        EXPECT_EQ(read_keyword(src, table), k.id) << k.text;
    for (const char* other : near)
        EXPECT_EQ(read_keyword(src, table), KW_UNDEFINED) << other;
    EXPECT_EQ(read_keyword(src, table), KW_NONE);
    std::string messages = testing::internal::GetCapturedStdout();
    for (const char* other : near)
        EXPECT_NE(messages.find(std::string("undefined keyword: ") + other + "\n"),
                  std::string::npos);
}

TEST(Lexer, ExpectCharConsumesWhatItLooksAt) {
    testing::internal::CaptureStdout();
    Source src = make_source("{x");
    EXPECT_TRUE(expect_char('{', src));
    EXPECT_FALSE(expect_char('}', src));
    EXPECT_EQ(rest(src), "");
    EXPECT_FALSE(expect_char('}', src)); // at the end of the file
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "test.cfg:1:3: error: unexpected 'x', expected '}'\n"
              "test.cfg:1:4: error: unexpected '\xff', expected '}'\n");
}

TEST(Lexer, ReportErrorWithoutAFileHasNoPrefix) {
    reset_reader_state();
    testing::internal::CaptureStdout();
    report_error("%s: error: %s", "missing.cfg", "No such file or directory");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "missing.cfg: error: No such file or directory\n");
    EXPECT_TRUE(reader_state.error);
}

TEST(Lexer, LinesAndColumnsFollowLineFeedsOnly) {
    Source src = make_source("ab\ncd");
    read_char(src);
    read_char(src);
    EXPECT_EQ(reader_state.column, 3);
    int lf = read_char(src);
    EXPECT_EQ(lf, '\n');
    EXPECT_EQ(reader_state.line, 2);
    EXPECT_EQ(reader_state.column, 1);
    unread_char(lf, src); // back to the end of the previous line
    EXPECT_EQ(reader_state.line, 1);
    EXPECT_EQ(reader_state.column, 3);
    EXPECT_EQ(rest(src), "\ncd");
    read_char(src);
    read_char(src);
    EXPECT_EQ(reader_state.line, 2);
    EXPECT_EQ(reader_state.column, 2);

    // Carriage returns alone never start a line, but still end line values.
    src = make_source("a\rb\rc");
    EXPECT_EQ(read_value(src), "a");
    EXPECT_EQ(read_value(src), "b");
    EXPECT_EQ(read_value(src), "c");
    EXPECT_EQ(reader_state.line, 1);
    EXPECT_EQ(reader_state.column, 7); // five bytes and the end of the file
}

TEST(Lexer, ThePushedBackEndOfFileIsReadAgain) {
    Source src = make_source("x");
    read_char(src);
    int end = read_char(src);
    EXPECT_EQ(end, END_OF_FILE);
    EXPECT_EQ(reader_state.column, 3);
    unread_char(end, src);
    EXPECT_EQ(reader_state.column, 2);
    EXPECT_EQ(read_char(src), END_OF_FILE);
}

TEST(Lexer, SavedPositionsRestoreOffsetLineAndColumn) {
    Source src = make_source("one\n  two three");
    read_word(src);
    skip_blank(src);
    SourcePosition p = save_position(src);
    EXPECT_EQ(p.offset, 6);
    EXPECT_EQ(p.line, 2);
    EXPECT_EQ(p.column, 3);
    read_word(src);
    skip_blank(src);
    read_word(src);
    restore_position(src, p);
    EXPECT_EQ(read_word(src), "two");
    EXPECT_EQ(reader_state.line, 2);
    EXPECT_EQ(reader_state.column, 6);
}

// Every reader takes its token the same way whether the source holds all its bytes or
// a window of a file that ends anywhere in the token: the results, the reader state
// after each read and the messages are those of the whole text, for windows of every
// size from one byte up. Each reader runs over the whole text, a character read after
// each of its reads, from a position restored at the start (in an earlier window).
TEST(Lexer, EveryWindowSizeReadsTheSameTokens) {
    using namespace std::string_literals;
    const std::string text =
        "theme x\n# a comment to the end of its line\n  title  Klondike  # after a value\n"
        "\"quoted # value\nover two lines\" 12x -7 3+2 4+ +5\r\nvalue_with_cr\rnext {\n"
        "a_word_that_is_longer_than_the_smallest_windows_0123456789\n\t\v\f utf8 "
        "\xc3\xa9t\xc3\xa9 Game}\n42\n-7\nname a\0b\n   \n# a comment at the end of the file"s;
    std::optional<std::string> name;
    std::string storage;
    const std::vector<Reader> readers = {
        [](Source& s) { return "kw:" + std::to_string(read_keyword(s, test_table)); },
        value,
        [&](Source& s) { return "view:" + std::string(read_value_view(s, storage)); },
        integer,
        word,
        [](Source& s) {
            skip_blank(s);
            return std::string("skip");
        },
        [](Source& s) { return "offset:" + std::to_string(read_offset(s, 3)); },
        [](Source& s) { return "expect:" + std::to_string(expect_char('{', s)); },
        [&](Source& s) {
            return "or:" + std::to_string(read_int_or_word(s, name)) + name.value_or("-");
        },
    };
    // Every reader in turn over the source, each read written down with the state it
    // leaves, then the messages.
    auto transcript = [&](Source& src) {
        std::string out;
        auto note = [&](const std::string& what) {
            out += what + "@" + std::to_string(reader_state.line) + ":" +
                   std::to_string(reader_state.column) + "/" +
                   std::to_string(reader_state.column_before_newline) + " ";
        };
        SourcePosition start = save_position(src);
        name.reset();
        testing::internal::CaptureStdout();
        for (const Reader& reader : readers) {
            restore_position(src, start);
            for (int step = 0; step < 500; ++step) {
                note(reader(src));
                int c = read_char(src);
                note("char:" + std::to_string(c));
                if (c == END_OF_FILE) break;
            }
        }
        return out + testing::internal::GetCapturedStdout();
    };
    // Besides the text above: keywords that a line feed or the end of the file ends, and
    // quoted values with line breaks, then open to the end of the file.
    const std::string quoted = "\"quoted # value\nover two lines\" rest\n\"open to the end";
    testing_support::TempDir dir;
    for (const std::string& source : {text, std::string("title\nname\n\nutf8"), quoted}) {
        Source in_memory = make_source(source);
        const std::string reference = transcript(in_memory);
        if (source == text) {
            EXPECT_NE(reference.find("1:6: error: undefined keyword: theme"), std::string::npos);
            EXPECT_NE(reference.find("int:42@"), std::string::npos);
            EXPECT_NE(reference.find("view:ame a@12:1"), std::string::npos); // up to the NUL
        }
        if (source == quoted) {
            EXPECT_NE(reference.find("value:quoted # value\nover two lines@2:16"),
                      std::string::npos);
        }
        std::string path = dir.write("windows", source);
        for (size_t window : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, size_t{13},
                              size_t{64}, SOURCE_WINDOW}) {
            SCOPED_TRACE("window of " + std::to_string(window) + " bytes");
            Source src = windowed_source(path, source.size(), window);
            const int fd = src.fd;
            ASSERT_GE(fd, 0);
            EXPECT_EQ(transcript(src), reference);
            close(fd);
        }
    }
}

// A position restored to anywhere before the window, the byte just before it included,
// is read from there: every reader finds there what the whole text has (a position a
// byte before the window was once taken as inside it).
TEST(Lexer, RestoredPositionsBeforeTheWindowAreReadFromThere) {
    const std::string text = "a  b\n  # c\n name\t7 x";
    testing_support::TempDir dir;
    std::string path = dir.write("back", text);
    // What skip_blank and read_keyword leave from a position, with the state after.
    auto from = [](Source& src, const SourcePosition& position) {
        restore_position(src, position);
        skip_blank(src);
        std::string out = std::to_string(src.pos) + "@" + std::to_string(reader_state.line) +
                          ":" + std::to_string(reader_state.column);
        restore_position(src, position);
        out += " kw:" + std::to_string(read_keyword(src, test_table)) + "@" +
               std::to_string(src.pos) + ":" + std::to_string(reader_state.column);
        return out;
    };
    testing::internal::CaptureStdout();
    for (size_t window : {size_t{1}, size_t{2}, size_t{3}}) {
        for (size_t offset = 0; offset < text.size(); ++offset) {
            SCOPED_TRACE("window " + std::to_string(window) + ", offset " + std::to_string(offset));
            Source whole = make_source(text);
            while (whole.pos < offset)
                read_char(whole);
            SourcePosition position = save_position(whole);
            std::string expected = from(whole, position);

            Source src = windowed_source(path, text.size(), window);
            const int fd = src.fd;
            ASSERT_GE(fd, 0);
            while (src.pos < offset)
                read_char(src);
            position = save_position(src);
            // On past the window that holds the position, then back to it.
            while (src.window_start <= offset && read_char(src) != END_OF_FILE) {
            }
            EXPECT_EQ(from(src, position), expected);
            close(fd);
        }
    }
    testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

// How errors inside blocks recover, seen through whole files.
TEST(LexerRecovery, StrayTokensEndTheBlockWhereTheyStand) {
    struct Case {
        int line;
        const char* text;
        const char* output;
    } cases[] = {
        {__LINE__, "theme x }\n", "t.cfg:1:8: error: unexpected 'x', expected '{'\n"},
        {__LINE__, "game {\n name g\n  abc 1\n}\n",
         "t.cfg:3:6: error: undefined keyword: abc\n"
         "t.cfg:3:8: error: unexpected '1', expected '}'\n"},
        {__LINE__, "game {\n name g\n  abc def\n}\n",
         "t.cfg:3:6: error: undefined keyword: abc\n"
         "t.cfg:3:10: error: undefined keyword: def\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        reset_reader_state();
        reset_catalogues();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(read_config_text("t.cfg", c.text));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
    reset_catalogues();
}

} // namespace
} // namespace qarn
