// Reading the configuration: `qarn -l` over a game directory of 10,000 files and
// `qarn -T` over a theme directory of 1,000 files, against read_floor, a bare C program
// that reads the same files and splits them into words. The files are the bundled
// games and themes, copied in turn with a name of their own each; qarn reads every one
// and lists as many as one run keeps (MAX_GAMES, with one message for the rest). Both
// are whole processes, run in turn with their output thrown away: the figure is the
// processor time (user and system) of each run, as the kernel counts it, the median of
// paired runs, and its ratio against the floor. Usage: read_bench [pairs]
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "config/catalogue.h"

namespace {

using namespace qarn;

std::vector<std::string> file_texts(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.push_back(text.str());
    }
    return texts;
}

// The text with the value of its first "name" line made unique by a suffix.
std::string renamed(const std::string& text, size_t copy) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        size_t word = text.find_first_not_of(" \t", at);
        if (word < end && text.compare(word, 5, "name ") == 0)
            return text.substr(0, end) + "_" + std::to_string(copy) + text.substr(end);
        at = end + 1;
    }
    return text;
}

// Writes `count` files into dir, the texts in turn, each renamed; false on failure.
bool write_copies(const std::string& dir, const std::vector<std::string>& texts, size_t count) {
    if (texts.empty() || mkdir(dir.c_str(), 0700) != 0) return false;
    for (size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%05zu", i);
        std::ofstream out(dir + name, std::ios::binary);
        out << renamed(texts[i % texts.size()], i);
        if (!out) return false;
    }
    return true;
}

// Whether a listing run once names one game or theme per file, up to the number that
// one run keeps (`kept`), and reports nothing else than that limit.
bool listing_is_whole(const std::string& listing_path, size_t files, size_t kept,
                      const char* what) {
    std::ifstream in(listing_path);
    std::string line;
    size_t listed = 0;
    bool errors = false;
    while (std::getline(in, line)) {
        if (line.find(" error: ") != std::string::npos) {
            errors = errors || line.find(" in one run") == std::string::npos;
        } else if (line.find(" - ") != std::string::npos) {
            ++listed;
        }
    }
    size_t expected = std::min(files, kept);
    if (errors || listed != expected) {
        std::fprintf(stderr, "read_bench: %s listed %zu of %zu%s\n", what, listed, expected,
                     errors ? ", with errors" : "");
        return false;
    }
    return true;
}

void report(const char* what, const bench::PairedRuns& runs, double target) {
    std::printf("%s, CPU: qarn %.1f ms, floor %.1f ms: %.2fx the floor (target <= %.2fx)\n", what,
                bench::PairedRuns::median_of(runs.a, bench::cpu_of) * 1e3,
                bench::PairedRuns::median_of(runs.b, bench::cpu_of) * 1e3,
                runs.ratio(bench::cpu_of), target);
}

} // namespace

int main(int argc, char** argv) {
    int pairs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (pairs <= 0) pairs = 20;
    const size_t game_files = 10000, theme_files = 1000;
    char made[] = "/tmp/qarn-read-bench.XXXXXX";
    if (!mkdtemp(made)) {
        std::perror("read_bench: temporary directory");
        return 1;
    }
    const std::string dir = made, games = dir + "/games", themes = dir + "/themes";
    const std::string config = dir + "/qarnrc", listing = dir + "/listing";
    bool ready = write_copies(games, file_texts(QARN_SOURCE_DIR "/games"), game_files) &&
                 write_copies(themes, file_texts(QARN_SOURCE_DIR "/themes"), theme_files);
    if (ready) {
        std::ofstream out(config);
        out << "game_dir games\ntheme_dir themes\n";
        ready = static_cast<bool>(out);
    }
    if (!ready) std::fprintf(stderr, "read_bench: cannot write the files in %s\n", made);

    bool measured = false;
    if (ready) {
        bench::run_process({QARN_BINARY, "-c", config, "-l"}, listing.c_str());
        bool games_whole = listing_is_whole(listing, game_files, MAX_GAMES, "qarn -l");
        bench::run_process({QARN_BINARY, "-c", config, "-T"}, listing.c_str());
        bool themes_whole = listing_is_whole(listing, theme_files, MAX_THEMES, "qarn -T");
        if (games_whole && themes_whole) {
            bench::PairedRuns list_games = bench::run_paired(
                pairs, [&] { return bench::run_process({QARN_BINARY, "-c", config, "-l"}); },
                [&] { return bench::run_process({READ_FLOOR, games}); });
            bench::PairedRuns list_themes = bench::run_paired(
                pairs, [&] { return bench::run_process({QARN_BINARY, "-c", config, "-T"}); },
                [&] { return bench::run_process({READ_FLOOR, themes}); });
            measured = list_games.clean && list_themes.clean;
            if (measured) {
                std::printf("%d paired runs, medians:\n", pairs);
                report("qarn -l over 10,000 game files", list_games, 1.8);
                report("qarn -T over 1,000 theme files", list_themes, 1.8);
            } else {
                std::fprintf(stderr, "read_bench: a run did not end with status 0\n");
            }
        }
    }
    std::string remove = "rm -rf '" + dir + "'";
    if (std::system(remove.c_str()) != 0)
        std::fprintf(stderr, "read_bench: %s failed\n", remove.c_str());
    return measured ? 0 : 1;
}
