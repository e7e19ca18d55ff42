/*
 * Checks the configuration reader from the outside: text or a file goes in, and the tests compare
 * the success flag, the exact text printed on standard output, and the process-wide settings,
 * variables and catalogue lists left behind. The early tests cover path arithmetic and single
 * keywords, the later ones includes, error positions, nesting limits, malformed input and blocks.
 * Since that state outlives a read, the tables reset it before each row, while tests about
 * accumulation leave it alone between reads. Expected messages carry line and column, so they also
 * pin how far the reader had consumed the input when it complained.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/lexer.h"
#include "config_test_support.h"

namespace qarn {
namespace {

using testing_support::reset_config_state;
using testing_support::TempDir;

// Outcome of one read. The flag and the output are checked separately because they can disagree: a
// missing file read at the top level prints a message and still gives true.
struct Read {
    bool ok;
    std::string output;
};

// Reads text as if it were the contents of `path`, which need not exist: the path supplies the
// prefix of messages and the directory that relative names start from. The read has to finish
// before the capture is fetched, and the capture has to be fetched before another one starts,
// since googletest allows one standard output capture at a time.
Read read_text(const std::string& path, const std::string& text) {
    testing::internal::CaptureStdout();
    bool ok = read_config_text(path, text);
    return {ok, testing::internal::GetCapturedStdout()};
}

// Like read_text, but the contents come from disk, so the file itself can be missing or include
// itself by name.
Read read_file(const std::string& path) {
    testing::internal::CaptureStdout();
    bool ok = read_config_file(path);
    return {ok, testing::internal::GetCapturedStdout()};
}

// A variable's value, or "(null)".
std::string var(std::string_view name) {
    // An unset variable comes back as a null pointer; turning it into text lets a failed lookup
    // fail the comparison instead of dereferencing null.
    const std::string* value = get_config_var(name);
    return value ? *value : "(null)";
}

// The values that every read leaves behind: no file current, no nesting.
void expect_between_files() {
    // Includes change both values while they run, so a path that returned early without restoring
    // them would show here, even after a read that failed.
    EXPECT_FALSE(reader_state.file_name.has_value());
    EXPECT_EQ(reader_state.include_depth, 0);
}

// Gives each test a temporary directory of its own and default configuration state. The reset runs
// on both sides of a test, so nothing leaks in from an earlier suite or out to a later one in the
// same process.
class ConfigFile : public testing::Test {
  protected:
    void SetUp() override {
        reset_config_state();
        // An empty path means the directory could not be made. A fatal failure here keeps the test
        // body from running, which would otherwise write to paths starting at the root, such as
        // "/f.cfg".
        ASSERT_FALSE(dir.path.empty());
    }
    void TearDown() override { reset_config_state(); }
    TempDir dir;
};

TEST(Paths, JoinDirectoryPartAndAbsolutePaths) {
    struct JoinCase {
        // Filled with __LINE__ in each row, so the trace of a failure points at the row and not at
        // the loop. The other tables do the same.
        int line;
        const char* dir;
        const char* name;
        const char* joined;
        const char* resolved;
    };
    // path_join only glues, adding a slash unless the directory is empty or already ends in one,
    // so "a" and "/abs" give "a//abs". resolve_path lets an absolute name replace the directory
    // and gives "/abs"; on the other rows the two agree.
    const JoinCase joins[] = {
        {__LINE__, "dir", "file", "dir/file", "dir/file"},
        {__LINE__, "dir/", "file", "dir/file", "dir/file"},
        {__LINE__, "/", "x", "/x", "/x"},
        {__LINE__, ".", "sub/x.cfg", "./sub/x.cfg", "./sub/x.cfg"},
        {__LINE__, "a", "/abs", "a//abs", "/abs"},
        {__LINE__, "", "x", "x", "x"},
    };
    for (const JoinCase& c : joins) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(path_join(c.dir, c.name), c.joined);
        EXPECT_EQ(resolve_path(c.dir, c.name), c.resolved);
    }

    struct DirCase {
        int line;
        const char* path;
        const char* dir;
        bool absolute;
    };
    // The cut is at the last slash alone: "a//b" keeps one slash and gives "a/", and "a/" gives
    // "a". Without a slash the directory is ".", while a file in the root keeps "/" and not an
    // empty string. "C:x" has no slash, so it counts as a relative name in the current directory.
    const DirCase dirs[] = {
        {__LINE__, "a/b/c.cfg", "a/b", false},
        {__LINE__, "c.cfg", ".", false},
        {__LINE__, "/c.cfg", "/", true},
        {__LINE__, "/a/b", "/a", true},
        {__LINE__, "a/", "a", false},
        {__LINE__, "a//b", "a/", false},
        {__LINE__, "", ".", false},
        {__LINE__, "./x", ".", false},
        {__LINE__, "C:x", ".", false},
    };
    for (const DirCase& c : dirs) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(dir_part(c.path), c.dir);
        EXPECT_EQ(is_absolute_path(c.path), c.absolute);
    }
}

// A directory can be opened for reading on POSIX systems, so a check by opening alone would accept
// it; the last expectation guards against that.
TEST_F(ConfigFile, FileExistsOnlyForReadableNonDirectories) {
    std::string file = dir.write("f.cfg", "");
    EXPECT_TRUE(file_exists(file));
    EXPECT_FALSE(file_exists(dir.at("missing")));
    EXPECT_FALSE(file_exists(dir.make_dir("sub")));
}

TEST_F(ConfigFile, EmptyOrCommentOnlyFileChangesNothing) {
    const char* texts[] = {"", "# only a comment", "\n\n \t\r\n", "# one\n   # two\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        reset_config_state();
        Read r = read_text(dir.at("a.cfg"), text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(settings.show_menu, 0);
        EXPECT_FALSE(settings.scores_file.has_value());
        EXPECT_TRUE(config_variables.entries.empty());
        EXPECT_TRUE(catalogues.game_dirs.empty());
        EXPECT_FALSE(reader_state.error);
        expect_between_files();
    }
}

TEST_F(ConfigFile, IntegerSettings) {
    struct Case {
        int line;
        const char* text;
        // A pointer to member, so that one loop can check a different setting in each row through
        // `settings.*c.field`.
        int Settings::*field;
        int value;
        bool ok;
        const char* output;
    };
    // Numbers end up as signed 16-bit values: 70000 - 65536 = 4464, and twenty nines, being one
    // less than a multiple of 65536, have all low 16 bits set and give -1. A comment or line break
    // may stand between keyword and number, and a keyword with no number before the end of the
    // file stores 0 without an error. Columns in messages lie just past the word: x stands in
    // column 11 and is reported at 12.
    const Case cases[] = {
        {__LINE__, "show_score 1\n", &Settings::show_score, 1, true, ""},
        {__LINE__, "smart_cursor 2\n", &Settings::smart_cursor, 2, true, ""},
        {__LINE__, "keep_vertical_position 3", &Settings::keep_vertical_position, 3, true, ""},
        {__LINE__, "alt_cursor -4\n", &Settings::alt_cursor, -4, true, ""},
        {__LINE__, "show_menu # the bar\n 5\n", &Settings::show_menu, 5, true, ""},
        {__LINE__, "scores 6\n", &Settings::scores, 6, true, ""},
        {__LINE__, "stats 7\n", &Settings::stats, 7, true, ""},
        {__LINE__, "winnable_only 1\n", &Settings::winnable_only, 1, true, ""},
        {__LINE__, "show_menu 1\nshow_menu 0\n", &Settings::show_menu, 0, true, ""},
        {__LINE__, "show_score 70000\n", &Settings::show_score, 4464, true, ""},
        {__LINE__, "stats 99999999999999999999\n", &Settings::stats, -1, true, ""},
        // A value that is not a number stores 0 and is then read as a keyword.
        {__LINE__, "show_menu 1\nshow_menu x\n", &Settings::show_menu, 0, false,
         "c.cfg:2:12: error: undefined keyword: x\n"},
        {__LINE__, "show_menu\n", &Settings::show_menu, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_config_state();
        Read r = read_text("c.cfg", c.text);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(settings.*c.field, c.value);
    }
}

// There is deliberately no reset between the two reads: an explicit 0 must overwrite the earlier 1
// and not be taken for an absent setting.
TEST_F(ConfigFile, LaterFileSetsASettingBack) {
    std::string first = dir.write("first.cfg", "show_menu 1\n");
    std::string second = dir.write("second.cfg", "show_menu 0\n");
    EXPECT_TRUE(read_file(first).ok);
    EXPECT_EQ(settings.show_menu, 1);
    EXPECT_TRUE(read_file(second).ok);
    EXPECT_EQ(settings.show_menu, 0);
}

TEST_F(ConfigFile, ConfigVariablesLastValueWinsExactly) {
    Read r = read_text("v.cfg", "default_game first\n"
                                "default_game Klondike  # trailing blanks stay\n"
                                "default_theme \"plain\"  # quoted: the value alone\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, "");
    ASSERT_NE(get_config_var("default_game"), nullptr);
    // This pointer is kept across the hundred later calls of set_config_var, so storing new
    // entries must neither move nor overwrite the string it refers to.
    const std::string* game = get_config_var("default_game");
    EXPECT_EQ(*game, "Klondike  ");
    EXPECT_EQ(var("default_theme"), "plain");
    EXPECT_EQ(get_config_var("Default_game"), nullptr);
    EXPECT_EQ(get_config_var("default"), nullptr);
    // Setting a name again appends an entry and leaves the old one in place: two for default_game
    // and one for default_theme make three. The lookup therefore has to prefer the newest entry,
    // as the first still holds "first".
    ASSERT_EQ(config_variables.entries.size(), 3u);
    EXPECT_EQ(config_variables.entries[0].value, "first");

    // A value handed out stays valid while newer ones are set.
    for (int i = 0; i < 100; ++i)
        set_config_var("default_theme", std::to_string(i));
    EXPECT_EQ(*game, "Klondike  ");
    EXPECT_EQ(var("default_theme"), "99");
}

TEST_F(ConfigFile, PathValuesRelativeToTheFileAbsoluteUnchanged) {
    using Get = std::function<std::string()>;
    const Get scores = [] { return settings.scores_file.value_or("(null)"); };
    const Get stats = [] { return settings.stats_file.value_or("(null)"); };
    // Joins the list with a semicolon after each entry, which makes both the order and any
    // trailing blank in a name visible in the comparison.
    const Get games = [] {
        std::string all;
        for (const std::string& d : catalogues.game_dirs)
            all += d + ";";
        return all;
    };
    const Get themes = [] {
        std::string all;
        for (const std::string& d : catalogues.theme_dirs)
            all += d + ";";
        return all;
    };
    struct Case {
        int line;
        const char* file;
        const char* text;
        const Get* get;
        const char* value;
    };
    // The base is the directory of the file being read: "/base/dir/q.cfg" turns s.csv into
    // "/base/dir/s.csv", and a bare "q.cfg" gives "./s.csv". Directory lists put the last one
    // named first, hence c, /b, a. An unquoted value runs to the end of its line, so "t " keeps
    // its blank. These paths need not exist, as naming a directory does not read it.
    const Case cases[] = {
        {__LINE__, "/base/dir/q.cfg", "scores_file s.csv\n", &scores, "/base/dir/s.csv"},
        {__LINE__, "/base/dir/q.cfg", "scores_file /var/s.csv\n", &scores, "/var/s.csv"},
        {__LINE__, "/base/dir/q.cfg", "stats_file sub/st.csv", &stats, "/base/dir/sub/st.csv"},
        {__LINE__, "/base/dir/q.cfg", "stats_file \"/st.csv\"", &stats, "/st.csv"},
        {__LINE__, "q.cfg", "scores_file s.csv\n", &scores, "./s.csv"},
        {__LINE__, "/q.cfg", "stats_file st.csv\n", &stats, "/st.csv"},
        {__LINE__, "/base/q.cfg", "game_dir a\ngame_dir /b\ngame_dir c\n", &games,
         "/base/c;/b;/base/a;"},
        {__LINE__, "/base/q.cfg", "theme_dir t \n", &themes, "/base/t ;"},
        {__LINE__, "/base/q.cfg", "theme_dir /usr/share/t\n", &themes, "/usr/share/t;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_config_state();
        Read r = read_text(c.file, c.text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ((*c.get)(), c.value);
    }
}

TEST_F(ConfigFile, IncludesRelativeToTheIncludingFileOrAbsolute) {
    std::string abs_file = dir.write("other/abs.cfg", "show_menu 4\n");
    std::string top = dir.write("qarnrc", "show_score 1\n"
                                          "include sub/inner.cfg\n"
                                          "include " +
                                              abs_file +
                                              "\n"
                                              "stats 5\n");
    // The base directory has to change with each nested file: deeper.cfg is looked for in sub/,
    // giving 3, and not beside qarnrc, where the decoy would give 99. The base must also return to
    // the outer file's for the includes and settings that follow.
    dir.write("sub/inner.cfg", "smart_cursor 2\ninclude deeper.cfg\n");
    dir.write("sub/deeper.cfg", "alt_cursor 3\n");
    dir.write("deeper.cfg", "alt_cursor 99\n"); // would be read if taken from the top dir

    Read r = read_file(top);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(settings.show_score, 1);
    EXPECT_EQ(settings.smart_cursor, 2);
    EXPECT_EQ(settings.alt_cursor, 3);
    EXPECT_EQ(settings.show_menu, 4);
    EXPECT_EQ(settings.stats, 5);
    expect_between_files();
}

TEST_F(ConfigFile, FileThatCannotBeReadIsReportedWhereItIsIncluded) {
    dir.make_dir("sub");
    std::string top = dir.at("top.cfg");
    struct Case {
        int line;
        std::string text;
        std::string output;
    };
    const Case cases[] = {
        {__LINE__, "show_score 1\n  include missing.cfg\nshow_menu 1\n",
         top + ":3:1: error: " + dir.at("missing.cfg") + ": error: No such file or directory\n"},
        {__LINE__, "show_score 1\ninclude \"missing.cfg\"  # gone\nshow_menu 1",
         top + ":2:22: error: " + dir.at("missing.cfg") + ": error: No such file or directory\n"},
        {__LINE__, "show_score 1\ninclude sub\nshow_menu 1\n",
         top + ":3:1: error: " + dir.at("sub") + ": error: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_config_state();
        Read r = read_text(top, c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(settings.show_menu, 1); // reading went on
        expect_between_files();
    }

    // Read at the top level, the failure has no prefix and the read itself succeeds.
    reset_config_state();
    Read r = read_file(dir.at("missing.cfg"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, dir.at("missing.cfg") + ": error: No such file or directory\n");
}

TEST_F(ConfigFile, ErrorsCountForTheFileAndEveryFileIncludingIt) {
    dir.write("good.cfg", "show_score 1\n");
    dir.write("bad.cfg", "show_score 1\n  nope 5\nshow_menu 1\n");
    std::string outer = dir.at("outer.cfg");
    std::string bad = dir.at("bad.cfg");
    struct Case {
        int line;
        const char* text;
        bool ok;
        std::string output;
    };
    // In bad.cfg the unknown word nope is followed by 5, which cannot begin a word, so reading of
    // that file ends there and only one error appears. The including file carries on after it, as
    // the bogus row shows.
    const Case cases[] = {
        {__LINE__, "include good.cfg\n", true, ""},
        // An error before a good include still counts after it.
        {__LINE__, "alt_cursor 1\nbogus\ninclude good.cfg\n", false,
         outer + ":2:6: error: undefined keyword: bogus\n"},
        // Messages inside the nested file carry its name and position, and after it
        // the including file's prefix is in force again.
        {__LINE__, "include bad.cfg\n bogus\n", false,
         bad + ":2:7: error: undefined keyword: nope\n" + outer +
             ":2:7: error: undefined keyword: bogus\n"},
        {__LINE__, "include bad.cfg\ninclude good.cfg\n", false,
         bad + ":2:7: error: undefined keyword: nope\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_config_state();
        Read r = read_text(outer, c.text);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.output, c.output);
        // Both good.cfg and bad.cfg set this on their first line, before anything can go wrong, so
        // it proves in each row that the included file really was read.
        EXPECT_EQ(settings.show_score, 1);
    }

    // Each file's result is its own: a good file read after a bad one, or while the
    // flag is still set from earlier, succeeds and leaves the flag set.
    reset_config_state();
    EXPECT_FALSE(read_file(bad).ok);
    EXPECT_TRUE(reader_state.error);
    EXPECT_TRUE(read_file(dir.at("good.cfg")).ok);
    EXPECT_TRUE(reader_state.error);
}

TEST_F(ConfigFile, TopLevelStopsSilentlyAtWhatCannotBeginAWord) {
    // Each text sets show_score first and puts show_menu behind the stray character. A 1 in the
    // first and a 0 in the second show that reading ended exactly there, and the result stays true
    // because no error was raised.
    const char* texts[] = {
        "show_score 1\n42\nshow_menu 1\n", "show_score 1\n}\nshow_menu 1\n",
        "show_score 1\n{ show_menu 1 }\n", "show_score 1\n_show_menu 1\n",
        "show_score 1\n-1\nshow_menu 1\n", "show_score 1\n\xc3\xa9 show_menu 1\n",
        "show_score 1\n\"show_menu\" 1\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        reset_config_state();
        Read r = read_text("t.cfg", text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(settings.show_score, 1);
        EXPECT_EQ(settings.show_menu, 0);
    }
}

TEST_F(ConfigFile, WordsOfOtherLevelsAreUndefinedAtTheTopLevel) {
    struct Case {
        int line;
        const char* text;
        const char* output;
        int show_menu;
    };
    // An unknown word is reported and skipped alone, without its value. In the first row the 1
    // left over cannot begin a word and ends the reading, so show_menu stays 0; after "name foo"
    // both words are reported and the next line is read, giving 1. Keywords are case-sensitive, so
    // Show_menu is unknown too.
    const Case cases[] = {
        {__LINE__, "x 1\nshow_menu 1\n", "u.cfg:1:2: error: undefined keyword: x\n", 0},
        {__LINE__, "name foo\nshow_menu 1\n",
         "u.cfg:1:5: error: undefined keyword: name\n"
         "u.cfg:1:9: error: undefined keyword: foo\n",
         1},
        {__LINE__, "  Show_menu 1\n", "u.cfg:1:12: error: undefined keyword: Show_menu\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_config_state();
        Read r = read_text("u.cfg", c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(settings.show_menu, c.show_menu);
    }
}

// Each level includes itself before setting the variable, so the variables are set while the
// nesting unwinds. One entry per level shows that the refused include did not abandon the files
// above it, and that only the innermost level complained.
TEST_F(ConfigFile, SelfInclusionStopsAtTheNestingLimit) {
    std::string self = dir.write("self.cfg", "include self.cfg\ndefault_game x\n");
    Read r = read_file(self);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.output, self + ":2:1: error: " + self + ": error: includes nested too deeply\n");
    // Every level finished its own file.
    EXPECT_EQ(config_variables.entries.size(), static_cast<size_t>(MAX_INCLUDE_DEPTH));
    expect_between_files();

    // Through another file, the file at the limit names the one it could not include.
    reset_config_state();
    std::string a = dir.write("a.cfg", "include b.cfg\n");
    std::string b = dir.write("b.cfg", "include a.cfg\n");
    // a.cfg is read at the odd levels and b.cfg at the even ones, so the expected message, from
    // b.cfg about a.cfg, depends on MAX_INCLUDE_DEPTH being even.
    r = read_file(a);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.output, b + ":2:1: error: " + a + ": error: includes nested too deeply\n");
}

TEST_F(ConfigFile, FileIncludingItselfTwiceEndsAfterOneChainPerTopLevelInclude) {
    // Without a stop this would be 2^64 reads: once the limit is hit, the nested
    // files include nothing more until reading is back in the outermost file.
    std::string twice =
        dir.write("twice.cfg", "include twice.cfg\ninclude twice.cfg\ndefault_game x\n");
    Read r = read_file(twice);
    EXPECT_FALSE(r.ok);
    std::string line = twice + ":2:1: error: " + twice + ": error: includes nested too deeply\n";
    EXPECT_EQ(r.output, line + line);
    // The outermost file sets the variable once. Each of its two includes starts a chain of
    // MAX_INCLUDE_DEPTH - 1 nested files that set it once apiece, their second includes being
    // skipped without a message. With a limit of 64 that is 1 + 2 * 63 = 127.
    EXPECT_EQ(config_variables.entries.size(), 1u + 2u * (MAX_INCLUDE_DEPTH - 1));
    expect_between_files();

    // A later include of the outermost file nests normally again.
    reset_config_state();
    std::string deep = dir.write("deep.cfg", "include twice.cfg\n");
    dir.write("next.cfg", "include leaf.cfg\n");
    dir.write("leaf.cfg", "show_menu 1\n");
    // The chain under deep.cfg hits the limit and stops further nested includes. next.cfg then
    // needs a nested include of its own to reach leaf.cfg, so show_menu becomes 1 only if the stop
    // was lifted on return to the outermost file.
    r = read_text(dir.at("top.cfg"), "include deep.cfg\ninclude next.cfg\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(settings.show_menu, 1);
}

TEST_F(ConfigFile, BadInputNeverStopsTheReader) {
    // An unterminated quote takes the rest of the file as the value.
    Read r = read_text("q.cfg", "default_game \"open\nshow_menu 1\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(var("default_game"), "open\nshow_menu 1\n");
    EXPECT_EQ(settings.show_menu, 0);

    // Random mixtures of tokens, stray bytes and missing files: each read ends, with
    // no file current afterwards.
    const std::vector<std::string> pieces = {"include ",
                                             "include nowhere\n",
                                             "game_dir ",
                                             "default_theme ",
                                             "show_menu ",
                                             "\"",
                                             "#",
                                             "\n",
                                             "\r",
                                             " ",
                                             "x",
                                             "9",
                                             "-",
                                             "{",
                                             "}",
                                             "+",
                                             "\xff",
                                             "\x80",
                                             std::string(1, '\0'),
                                             "scores_file ",
                                             "99999999"};
    // A fixed seed, with the remainder taken directly from the generator, gives the same 300 texts
    // on each run and with each standard library, so a failing round can be repeated. A text has
    // between 0 and 39 pieces.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        reset_config_state();
        // The output is captured only to keep it out of the test log; which messages a random text
        // causes is not checked.
        testing::internal::CaptureStdout();
        read_config_text(dir.at("fuzz.cfg"), text);
        testing::internal::GetCapturedStdout();
        expect_between_files();
    }
}

// The tests below read game and theme blocks, handed to the block parsers.

TEST_F(ConfigFile, BlocksAtTheTopLevelRegisterAndReadingGoesOn) {
    Read r = read_text("b.cfg", "game { name \"g\" }\ntheme { name \"t\" }\nshow_score 1\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, "");
    // The find functions search just what is registered already. get_game could read directories
    // and empty the list, which would blur what the block itself did.
    EXPECT_NE(find_game("g"), nullptr);
    EXPECT_NE(find_theme("t"), nullptr);
    EXPECT_EQ(settings.show_score, 1);

    // A block left open ends at the end of the file with the message there.
    reset_config_state();
    r = read_text("b.cfg", "show_score 1\ngame { name \"open\"\n");
    EXPECT_FALSE(r.ok);
    // The end of the input appears in the message as the character '\xff'. The game is still
    // registered with the name read so far, so an unclosed block fails the read without losing its
    // contents.
    EXPECT_EQ(r.output, "b.cfg:3:2: error: unexpected '\xff', expected '}'\n");
    EXPECT_NE(find_game("open"), nullptr);
    expect_between_files();
}

} // namespace
} // namespace qarn
