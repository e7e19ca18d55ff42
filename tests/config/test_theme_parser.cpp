/*
 * Checks how theme text becomes a Theme: the defaults, the stored values, the messages printed and
 * the place where reading stops. The fixture's parse runs one block from memory through
 * parse_theme, keeps the captured messages and the source, then looks the result up in the
 * catalogue as "t", so a block must end up with that name to hand a theme back. Text blocks within
 * a face also get a table of their own through parse_face_text, and the last test goes through
 * read_config_text. Catalogues and reader state are global, so the fixture clears the catalogues
 * before a parse and both after a test.
 */
#include "config/theme_parser.h"

#include <gtest/gtest.h>

#include "config_test_support.h"

#include <string>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"

namespace qarn {
namespace {

using testing_support::rest;

Source make_source(std::string text) {
    // This file name is the prefix of the messages the tests compare, as in "theme.cfg:2:9: error:
    // ...".
    return testing_support::make_source(std::move(text), "theme.cfg");
}

// "fg/bg", each number followed by ":name" when a name is stored.
std::string describe(const ColorPair& p) {
    // A colour given as a word shows as -1 plus the word, so "fg red" over the default background
    // gives "-1:red/0". Number and name are stored separately and can both be present, as in
    // "3:red/4".
    std::string text = std::to_string(p.fg);
    if (p.fg_name) text += ":" + *p.fg_name;
    text += "/" + std::to_string(p.bg);
    if (p.bg_name) text += ":" + *p.bg_name;
    return text;
}

std::string describe(const FaceText& e) {
    // The enums are printed as integers, so the expected strings depend on the order of their
    // values: format 0 is none, 1 rank, 2 suit, 3 rank_suit, 4 suit_rank; align 0 is left and 1
    // right.
    return "format " + std::to_string(int(e.format)) + " x " + std::to_string(e.x) + " y " +
           std::to_string(e.y) + " align " + std::to_string(int(e.align));
}

std::string labels(const Theme& t) {
    std::string all;
    // The separator depends on the text so far, not on the label, so an empty label in the middle
    // shows as two blanks: "A", "", "3" gives "A  3".
    for (const std::string& label : t.rank_labels)
        all += (all.empty() ? "" : " ") + label;
    return all;
}

class ThemeParser : public testing::Test {
  protected:
    void SetUp() override { reset_catalogues(); }
    // Reader state is reset here and not in parse, so an error flag raised by one parse can still
    // be set during a later one in the same test.
    void TearDown() override {
        reset_catalogues();
        reset_reader_state();
    }

    // Parses a theme block; returns the theme registered under the name "t", if any.
    Theme* parse(const std::string& text) {
        // Needed when a test parses twice: a "t" registered by the first call would otherwise be
        // found after a second block that ends under another name.
        reset_catalogues();
        src = make_source(text);
        // Errors go to standard output. The capture must be closed by GetCapturedStdout before
        // another one starts, as googletest allows one at a time.
        testing::internal::CaptureStdout();
        parse_theme(src);
        output = testing::internal::GetCapturedStdout();
        return find_theme("t");
    }

    // Kept after parse returns, so that a test can ask with rest(src) what was left unread.
    Source src;
    std::string output;
};

void expect_face_defaults(const CardFace& f) {
    EXPECT_EQ(describe(f.colors), "7/0");
    // nullopt means the line was not given, which differs from a line given as an empty string.
    EXPECT_EQ(f.top, std::nullopt);
    EXPECT_EQ(f.middle, std::nullopt);
    EXPECT_EQ(f.bottom, std::nullopt);
    EXPECT_EQ(f.left_padding, 1);
    EXPECT_EQ(f.right_padding, 1);
    EXPECT_TRUE(f.texts.empty());
}

TEST_F(ThemeParser, AThemeWithOnlyANameHasTheDefaults) {
    Theme* t = parse("{\n  name t\n}");
    EXPECT_EQ(output, "");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->title, std::nullopt);
    EXPECT_EQ(t->heart, std::nullopt);
    EXPECT_EQ(t->spade, std::nullopt);
    EXPECT_EQ(t->diamond, std::nullopt);
    EXPECT_EQ(t->club, std::nullopt);
    EXPECT_EQ(labels(*t), "A 2 3 4 5 6 7 8 9 10 J Q K");
    EXPECT_EQ(t->width, 6);
    EXPECT_EQ(t->height, 4);
    EXPECT_EQ(t->x_spacing, 2);
    EXPECT_EQ(t->y_spacing, 1);
    EXPECT_EQ(t->x_margin, 2);
    EXPECT_EQ(t->y_margin, 1);
    EXPECT_EQ(t->utf8, 1);
    EXPECT_TRUE(t->color_definitions.empty());
    EXPECT_EQ(describe(t->default_colors), "7/0");
    // The four faces start out alike; a default that differs for one of them would need its own
    // check here.
    for (const CardFace* f : {&t->empty, &t->back, &t->red, &t->black})
        expect_face_defaults(*f);
}

// Numbers are stored as given, with no range check on the height of -3. Quoted strings end at the
// closing quote, so blanks inside them are kept and a comment may follow. Unquoted strings run to
// the end of the line.
TEST_F(ThemeParser, KeywordsStoreTheirValues) {
    Theme* t = parse("{ name t\n"
                     "  title \"Wide  cards\"  # comment\n"
                     "  heart \xe2\x99\xa5\n  diamond D\n  spade \"S\"\n  club C \n"
                     "  width 9 height -3 x_spacing 0 y_spacing 4\n"
                     "  x_margin 5 y_margin 7 utf8 0\n"
                     "  name t\n"
                     "}");
    EXPECT_EQ(output, "");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->title, "Wide  cards");
    EXPECT_EQ(t->heart, "\xe2\x99\xa5");
    EXPECT_EQ(t->diamond, "D");
    EXPECT_EQ(t->spade, "S");
    // The blank before the line end belongs to the unquoted string.
    EXPECT_EQ(t->club, "C ");
    EXPECT_EQ(t->width, 9);
    EXPECT_EQ(t->height, -3);
    EXPECT_EQ(t->x_spacing, 0);
    EXPECT_EQ(t->y_spacing, 4);
    EXPECT_EQ(t->x_margin, 5);
    EXPECT_EQ(t->y_margin, 7);
    EXPECT_EQ(t->utf8, 0);
}

// The theme is registered under its final name alone, so the earlier name finds nothing in either
// order.
TEST_F(ThemeParser, TwoNameLinesTheSecondWins) {
    EXPECT_NE(parse("{ name first\n name t\n}"), nullptr);
    EXPECT_EQ(find_theme("first"), nullptr);
    EXPECT_EQ(parse("{ name t\n name second\n}"), nullptr);
    EXPECT_NE(find_theme("second"), nullptr);
}

TEST_F(ThemeParser, RankLinesReplaceOneLabelOrNothing) {
    // The bodies leave out the theme's closing brace. The loop adds it on a new line, because an
    // unquoted label such as X would otherwise take the brace as part of its text.
    struct Case {
        int line;
        const char* body;
        const char* labels;
    } cases[] = {
        {__LINE__, "rank 10 X", "A 2 3 4 5 6 7 8 9 X J Q K"},
        {__LINE__, "rank 1 \"As\" rank 13 Ki", "As 2 3 4 5 6 7 8 9 10 J Q Ki"},
        {__LINE__, "rank 12 D\n rank 12 O", "A 2 3 4 5 6 7 8 9 10 J O K"},
        {__LINE__, "rank 14 X", "A 2 3 4 5 6 7 8 9 10 J Q K"},
        {__LINE__, "rank 0 X", "A 2 3 4 5 6 7 8 9 10 J Q K"},
        {__LINE__, "rank -1 X", "A 2 3 4 5 6 7 8 9 10 J Q K"},
        {__LINE__, "rank 2 \"\"", "A  3 4 5 6 7 8 9 10 J Q K"},
    };
    for (const Case& c : cases) {
        // The checks in the loop share their source lines, so the table line in the trace is what
        // tells a failing case from the others.
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Theme* t = parse(std::string("{ name t\n ") + c.body + "\n}");
        EXPECT_EQ(output, "");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(labels(*t), c.labels);
        // The fields after the labels are untouched by a number out of range.
        EXPECT_EQ(t->width, 6);
        EXPECT_EQ(t->height, 4);
        EXPECT_EQ(t->x_spacing, 2);
    }
}

// A word sets the number to -1 and stores the name; a number changes the number alone. Colour
// values end at a blank, unlike unquoted strings, so "fg default bg default" fits on one line.
TEST_F(ThemeParser, ColoursByWordOrNumberInThemeAndFaces) {
    struct Case {
        int line;
        const char* body;
        const char* colors;
    } cases[] = {
        {__LINE__, "fg red", "-1:red/0"},
        {__LINE__, "fg 3", "3/0"},
        // A number keeps a name stored before, which stays in force.
        {__LINE__, "fg red\n bg 4\n fg 3", "3:red/4"},
        {__LINE__, "bg blue\n bg bright_white", "7/-1:bright_white"},
        {__LINE__, "fg -2 bg 15", "-2/15"},
        {__LINE__, "fg default bg default", "-1:default/-1:default"},
    };
    // Runs the same colour lines in the theme itself and inside two faces. The text before and
    // after wraps the body, and the function picks the pair that should have changed.
    struct Context {
        const char* before;
        const char* after;
        // The lambdas spell out their reference return type because a plain one would return a
        // copy and not convert to this pointer type.
        const ColorPair& (*colors)(const Theme&);
    } contexts[] = {
        {"", "", [](const Theme& t) -> const ColorPair& { return t.default_colors; }},
        {"back { ", " }", [](const Theme& t) -> const ColorPair& { return t.back.colors; }},
        {"black {\n", "\n}", [](const Theme& t) -> const ColorPair& { return t.black.colors; }},
    };
    for (const Context& context : contexts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "case at line " << c.line << " in \"" << context.before << "\"");
            Theme* t =
                parse(std::string("{ name t\n ") + context.before + c.body + context.after + "\n}");
            EXPECT_EQ(output, "");
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(describe(context.colors(*t)), c.colors);
        }
    }
}

// Definitions are put in front of earlier ones, so index 0 holds the last line of the text. A
// definition by name has index 0, and one by number has no name.
TEST_F(ThemeParser, ColourDefinitionsByNameOrNumberNewestFirst) {
    Theme* t = parse("{ name t\n"
                     "  color sea 0 300 1000\n"
                     "  color 12 1000 -1 70000\n"
                     "  fg sea\n"
                     "}");
    EXPECT_EQ(output, "");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->color_definitions.size(), 2u);
    const ColorDefinition& by_number = t->color_definitions[0];
    EXPECT_EQ(by_number.name, std::nullopt);
    EXPECT_EQ(by_number.index, 12);
    EXPECT_EQ(by_number.red, 1000);
    EXPECT_EQ(by_number.green, -1);
    // 70000 - 65536 = 4464. The -1 above fits in 16 signed bits and is kept as it is.
    EXPECT_EQ(by_number.blue, 4464); // 16-bit wrap-around
    const ColorDefinition& by_name = t->color_definitions[1];
    EXPECT_EQ(by_name.name, "sea");
    EXPECT_EQ(by_name.index, 0);
    EXPECT_EQ(by_name.red, 0);
    EXPECT_EQ(by_name.green, 300);
    EXPECT_EQ(by_name.blue, 1000);
    EXPECT_EQ(describe(t->default_colors), "-1:sea/0");
}

// The keyword gives up without a definition, and the theme then meets the stray character where it
// expects a keyword or its end. That character is consumed and closes the block, so the unread
// text starts just after it. The theme is still registered, since its name came first.
TEST_F(ThemeParser, AColourStartingWithNeitherDigitNorLetterAddsNothing) {
    struct Case {
        int line;
        const char* value;
        const char* output;
        // What remains in the source, from the character after the reported one.
        const char* unread;
    } cases[] = {
        {__LINE__, "-5 1 2 3", "theme.cfg:2:9: error: unexpected '-', expected '}'\n",
         "5 1 2 3\n}"},
        {__LINE__, "\"sea\" 1 2 3", "theme.cfg:2:9: error: unexpected '\"', expected '}'\n",
         "sea\" 1 2 3\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Theme* t = parse(std::string("{ name t\n color ") + c.value + "\n}");
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(rest(src), c.unread);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->color_definitions.empty());
    }
}

// The strings are unquoted or quoted and may hold any drawing characters, including a leading bar
// or backquote. Texts are stored in front of earlier ones, so the suit text written second is
// texts[0].
TEST_F(ThemeParser, FacesHoldStringsPaddingsAndTextsNewestFirst) {
    Theme* t = parse("{ name t\n"
                     "  red {\n"
                     "    top \",----.\"\n"
                     "    middle |    |\n"
                     "    bottom `----'\n"
                     "    left_padding 2 right_padding 0\n"
                     "    text { x 1 y 1 format rank_suit\n }\n"
                     "    text { x -1 y -2 align right\n format suit\n }\n"
                     "  }\n"
                     "}");
    EXPECT_EQ(output, "");
    ASSERT_NE(t, nullptr);
    const CardFace& red = t->red;
    EXPECT_EQ(red.top, ",----.");
    EXPECT_EQ(red.middle, "|    |");
    EXPECT_EQ(red.bottom, "`----'");
    EXPECT_EQ(red.left_padding, 2);
    EXPECT_EQ(red.right_padding, 0);
    ASSERT_EQ(red.texts.size(), 2u);
    EXPECT_EQ(describe(red.texts[0]), "format 2 x -1 y -2 align 1");
    EXPECT_EQ(describe(red.texts[1]), "format 3 x 1 y 1 align 0");
    for (const CardFace* f : {&t->empty, &t->back, &t->black})
        expect_face_defaults(*f);
}

// A second block starts again from the defaults instead of adding to the first: top, colour and
// text from the first block are gone, though the second mentions none of them.
TEST_F(ThemeParser, AFaceGivenTwiceKeepsOnlyTheSecond) {
    Theme* t = parse("{ name t\n"
                     "  empty { top AAA\n fg 1\n text { format rank\n } }\n"
                     "  empty { middle BBB\n }\n"
                     "}");
    EXPECT_EQ(output, "");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->empty.top, std::nullopt);
    EXPECT_EQ(t->empty.middle, "BBB");
    EXPECT_EQ(describe(t->empty.colors), "7/0");
    EXPECT_TRUE(t->empty.texts.empty());
}

// Format and align words are unquoted strings, so trailing blanks or a comment become part of the
// word and it no longer matches, leaving the value at 0. Quotes end the word early, which is why
// "suit" in quotes may be followed by a comment. Case matters too.
TEST(FaceText, AlignAndFormatWordsMatchExactly) {
    struct Case {
        int line;
        const char* body;
        const char* text;
        const char* output;
    } cases[] = {
        {__LINE__, "", "format 0 x 0 y 0 align 0", ""},
        {__LINE__, "format rank\n", "format 1 x 0 y 0 align 0", ""},
        {__LINE__, "format suit\n", "format 2 x 0 y 0 align 0", ""},
        {__LINE__, "format rank_suit\n", "format 3 x 0 y 0 align 0", ""},
        {__LINE__, "format suit_rank\n", "format 4 x 0 y 0 align 0", ""},
        {__LINE__, "format rank_suit  \n", "format 0 x 0 y 0 align 0", ""},
        {__LINE__, "format Rank\n", "format 0 x 0 y 0 align 0", ""},
        {__LINE__, "format \"suit\" # glyph only\n", "format 2 x 0 y 0 align 0", ""},
        {__LINE__, "align right\n", "format 0 x 0 y 0 align 1", ""},
        {__LINE__, "align Right\n", "format 0 x 0 y 0 align 0", ""},
        {__LINE__, "align right # comment\n", "format 0 x 0 y 0 align 0", ""},
        {__LINE__, "align left\n align right\n", "format 0 x 0 y 0 align 1", ""},
        {__LINE__, "x 3 y -1 x 4", "format 0 x 4 y -1 align 0", ""},
        // No repeat offsets in a text block: the '+' ends it.
        {__LINE__, "x 3+1", "format 0 x 3 y 0 align 0",
         "theme.cfg:1:7: error: unexpected '+', expected '}'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        // Bodies ending in a word carry their own line end, or the word would take in the closing
        // brace. Numbers stop by themselves and need none.
        Source src = make_source(std::string("{ ") + c.body + " }");
        testing::internal::CaptureStdout();
        FaceText e = parse_face_text(src);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(describe(e), c.text);
    }
}

// An undefined keyword is reported and the block goes on; an unexpected character is reported,
// consumed and ends the block. Reported columns are one past the text concerned: shadow fills
// columns 8 to 13 of its line and is reported at 14.
TEST_F(ThemeParser, ErrorsAreReportedWithTheirPositionsAndReadingGoesOn) {
    // The undefined keyword's number ends the face; the face's '}' then ends the theme.
    Theme* t = parse("{ name t\n"
                     " red { shadow 1 }\n"
                     "}");
    EXPECT_EQ(output, "theme.cfg:2:14: error: undefined keyword: shadow\n"
                      "theme.cfg:2:16: error: unexpected '1', expected '}'\n");
    // One brace is left over because the stray number used up the end of the face, and the face's
    // own brace then served the theme.
    EXPECT_EQ(rest(src), "\n}");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(reader_state.error);

    // Keywords of another block are undefined here.
    t = parse("{ name t\n"
              " top x\n"
              " back { width 3\n }\n"
              "}");
    // Both words are reported one after the other, and the back block after them is still read as
    // a face, where width is unknown in turn.
    EXPECT_EQ(output, "theme.cfg:2:5: error: undefined keyword: top\n"
                      "theme.cfg:2:7: error: undefined keyword: x\n"
                      "theme.cfg:3:14: error: undefined keyword: width\n"
                      "theme.cfg:3:16: error: unexpected '3', expected '}'\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rest(src), "\n}");
}

// The missing number after width leaves x to be read as the next keyword. That message shows that
// reading went on past the title even though the theme had no name to be registered under.
TEST_F(ThemeParser, AThemeWithoutANameIsReadCompletelyAndDropped) {
    EXPECT_EQ(parse("{ title Nameless\n width x\n}\nafter"), nullptr);
    EXPECT_EQ(output, "theme.cfg:2:9: error: undefined keyword: x\n");
    EXPECT_TRUE(list_themes().empty());
}

TEST_F(ThemeParser, TheConfigurationFileRegistersNamedThemes) {
    testing::internal::CaptureStdout();
    bool ok = read_config_text("top.cfg", "theme {\n"
                                          "  name ascii\n"
                                          "  utf8 0\n"
                                          "  back { top \"+--+\"\n fg 0 bg blue\n }\n"
                                          "}\n"
                                          "theme { title Unnamed\n}\n"
                                          "theme {\n name second\n}\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(ok);
    // Three blocks are read, but the unnamed one in the middle is dropped without a message and
    // does not stop the third.
    ASSERT_EQ(list_themes().size(), 2u);
    Theme* ascii = find_theme("ascii");
    ASSERT_NE(ascii, nullptr);
    EXPECT_EQ(ascii->utf8, 0);
    EXPECT_EQ(ascii->back.top, "+--+");
    EXPECT_EQ(describe(ascii->back.colors), "0/-1:blue");
    EXPECT_NE(find_theme("second"), nullptr);
}

} // namespace
} // namespace qarn
