// Files that try to hang or exhaust the reader: FIFOs, devices and sockets where a
// configuration file is expected, large files, names with NUL bytes, and files that
// make more records than any real configuration.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "config/theme_parser.h"
#include "config_test_support.h"

namespace qarn {
namespace {

using testing_support::reset_config_state;
using testing_support::TempDir;

struct Read {
    bool ok;
    std::string output;
};

Read read_file(const std::string& path) {
    testing::internal::CaptureStdout();
    bool ok = read_config_file(path);
    return {ok, testing::internal::GetCapturedStdout()};
}

Read read_text(const std::string& path, const std::string& text) {
    testing::internal::CaptureStdout();
    bool ok = read_config_text(path, text);
    return {ok, testing::internal::GetCapturedStdout()};
}

// While it lives, opens the FIFO for writing after a while and closes it again, so
// that a reader that waits on the FIFO sees its end instead of waiting forever.
struct FifoUnblocker {
    std::string path;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;

    explicit FifoUnblocker(std::string fifo) : path(std::move(fifo)) {
        thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            if (done.wait_for(lock, std::chrono::seconds(3), [this] { return finished; })) return;
            int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        });
    }
    ~FifoUnblocker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }
};

std::string make_socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound ? path : "";
}

class HostileFiles : public testing::Test {
  protected:
    void SetUp() override {
        reset_config_state();
        ASSERT_FALSE(dir.path.empty());
        fifo = dir.at("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    void TearDown() override { reset_config_state(); }
    TempDir dir;
    std::string fifo;
};

TEST_F(HostileFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    FifoUnblocker unblocker(fifo);
    std::string socket_path = make_socket(dir.at("sock"));
    ASSERT_FALSE(socket_path.empty());
    std::string link = dir.at("zero-link"); // a name that leads to a device
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    struct Case {
        int line;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {__LINE__, fifo, "not a regular file"},
        {__LINE__, "/dev/null", "not a regular file"},
        {__LINE__, "/dev/zero", "not a regular file"},
        {__LINE__, socket_path, "not a regular file"},
        {__LINE__, link, "not a regular file"},
        {__LINE__, dir.make_dir("sub"), "Is a directory"},
        {__LINE__, dir.at("missing"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Read directly, as -c does: the message has no prefix and the read is true.
        reset_config_state();
        Read direct = read_file(c.path);
        EXPECT_EQ(direct.output, c.path + ": error: " + c.reason + "\n");
        EXPECT_TRUE(direct.ok);
        // Included: the including file's position, and an error of that file.
        std::string rc = dir.write("rc", "include " + c.path + "\nshow_score 1\n");
        Read included = read_file(rc);
        EXPECT_EQ(included.output, rc + ":2:1: error: " + c.path + ": error: " + c.reason + "\n");
        EXPECT_FALSE(included.ok);
        EXPECT_EQ(settings.show_score, 1); // reading went on after the include
    }
}

TEST_F(HostileFiles, LookupByNameRefusesAFifoAndGoesOnSearching) {
    FifoUnblocker unblocker(fifo);
    dir.write("games/other", "game { name fifo\ntitle Found\n}\n");
    ASSERT_EQ(rename(fifo.c_str(), dir.at("games/fifo").c_str()), 0);
    add_game_dir(dir.path, "games");
    read_text(dir.at("rc"), "game { name mine\n}\n");
    EXPECT_TRUE(file_exists(dir.at("games/fifo"))); // exists, and is never opened
    EXPECT_FALSE(is_regular_file(dir.at("games/fifo")));
    testing::internal::CaptureStdout();
    GameRule* game = get_game("fifo");
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, dir.at("games/fifo") + ": error: not a regular file\n" +
                          "Warning: file \"fifo\" not found, searching all game files\n");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->title, "Found");
    // Nothing was read from the FIFO, so the games listed before are listed still.
    EXPECT_NE(find_game("mine"), nullptr);
}

// A file is read a window at a time: a repeat that goes back across windows reads
// the same bytes again, and the whole file is never held in memory.
TEST_F(HostileFiles, LargeFileIsReadAWindowAtATime) {
    std::string filler(3 * SOURCE_WINDOW, ' ');
    for (size_t i = 100; i < filler.size(); i += 100)
        filler[i] = '\n';
    std::string text = "game { name big\nrepeat 3 {" + filler + "tableau { x 0+1 } }\n" + filler +
                       "title \"" + std::string(SOURCE_WINDOW + 5, 't') + "\" }\n";
    std::string path = dir.write("big", text);
    Read r = read_file(path);
    EXPECT_EQ(r.output, "");
    GameRule* game = find_game("big");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->piles.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(game->piles[i]->x, i);
    EXPECT_EQ(game->title->size(), SOURCE_WINDOW + 5);

    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    reset_reader_state();
    Source src;
    src.fd = fd;
    src.file_size = text.size();
    size_t count = 0;
    size_t largest = 0;
    while (read_char(src) != END_OF_FILE) {
        ++count;
        largest = std::max(largest, src.bytes.capacity());
    }
    close(fd);
    EXPECT_EQ(count, text.size());
    EXPECT_LE(largest, SOURCE_WINDOW + 64);
}

// What a repeat reads again counts towards what one run may read, so a small file
// cannot make the reader lex for hours.
TEST_F(HostileFiles, ReadingAgainIsBoundedForTheRun) {
    std::string comment = "#" + std::string(1 << 20, 'c') + "\n";
    std::string text = "game { name slow\nrepeat 4096 { repeat 4096 {" + comment + "} } }\n" +
                       "game { name after\n}\n";
    Read r = read_text(dir.at("slow"), text);
    EXPECT_EQ(r.output,
              dir.at("slow") + ":3:2: error: more than 256 MiB of configuration read in one run\n");
    EXPECT_NE(find_game("slow"), nullptr);
    EXPECT_NE(find_game("after"), nullptr);
    EXPECT_LE(lex_budget.lexed, MAX_LEXED_BYTES);
}

TEST_F(HostileFiles, NameWithANulByteIsKeptUpToIt) {
    using namespace std::string_literals;
    std::string text = "game { name \"x\0y\" title t\0u\n }\ntheme { name z\0w\n }\n"s;
    Read r = read_text(dir.at("nul"), text);
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(list_games().size(), 1u);
    EXPECT_EQ(*list_games()[0]->name, "x");
    EXPECT_EQ(*list_games()[0]->title, "t");
    EXPECT_EQ(find_game("x"), list_games()[0]);
    ASSERT_EQ(list_themes().size(), 1u);
    EXPECT_EQ(find_theme("z"), list_themes()[0]);
    EXPECT_EQ(list_themes()[0]->name->size(), 1u);
}

TEST_F(HostileFiles, AGameMakesNoMoreThanItsPileLimit) {
    std::string blocks;
    for (int i = 0; i < 400; ++i)
        blocks += "tableau{}";
    std::string text = "game { name a\nrepeat 32767 { " + blocks + " } }\n";
    Read r = read_text(dir.at("piles"), text);
    // Reported at the keyword of the 501st block: the second pass, its 101st block.
    EXPECT_EQ(r.output, dir.at("piles") + ":2:" + std::to_string(14 + 101 * 9) +
                            ": error: more than 500 pile blocks in one game\n");
    GameRule* game = find_game("a");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->piles.size(), static_cast<size_t>(MAX_PILE_BLOCKS));
}

TEST_F(HostileFiles, ARunKeepsNoMoreGamesThemesAndColorsThanItsLimits) {
    std::string text;
    for (size_t i = 0; i <= MAX_GAMES; ++i)
        text += "game{name g\n}\n";
    for (size_t i = 0; i <= MAX_THEMES; ++i)
        text += "theme{name t\n}\n";
    text += "theme { name colors\n";
    for (size_t i = 0; i <= MAX_COLOR_DEFINITIONS + 1; ++i)
        text += "color c 1 2 3\n";
    text += "red {";
    for (size_t i = 0; i <= MAX_FACE_TEXTS + 1; ++i)
        text += "text {x 1}";
    text += "} }\n";
    Read r = read_text(dir.at("many"), text);
    // Each refusal at the end of the block that passes the limit.
    const std::string file = dir.at("many");
    EXPECT_EQ(r.output, file + ":" + std::to_string(2 * MAX_GAMES + 2) +
                            ":2: error: more than 2000 games in one run\n" + file + ":" +
                            std::to_string(2 * (MAX_GAMES + MAX_THEMES) + 4) +
                            ":2: error: more than 1000 themes in one run\n" + file + ":" +
                            std::to_string(2 * (MAX_GAMES + MAX_THEMES) + 4 + 258) +
                            ":14: error: more than 256 colors in one theme\n" + file + ":" +
                            std::to_string(2 * (MAX_GAMES + MAX_THEMES) + 4 + 260) + ":" +
                            std::to_string(6 + 65 * 10) +
                            ": error: more than 64 text elements in one face\n");
    EXPECT_EQ(catalogues.games_owned.size(), MAX_GAMES);
    EXPECT_EQ(catalogues.themes_owned.size(), MAX_THEMES);
}

} // namespace
} // namespace qarn
