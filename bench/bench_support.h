// What the benchmarks share: the bundled classic theme, the dealt two-deck game they
// draw and play, the processor time they measure, what a finished child process
// used, for the benchmarks that compare whole programs run in turn, and the worker
// processes that the benchmarks of the solver share their deals out to.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_records.h"
#include "screen/glyphs.h"

namespace qarn::bench {

// Two decks: ten tableaus of six cards (the top one face up), a waste, eight
// foundations on the top row and the stock with the rest.
inline GameRule two_deck_game() {
    GameRule game;
    game.decks = 2;
    auto add = [&](PileKind kind, int x, int y, int deal, int hide) {
        auto rule = make_pile_rule(kind);
        rule->x = static_cast<int16_t>(x);
        rule->y = static_cast<int16_t>(y);
        rule->deal = static_cast<int16_t>(deal);
        rule->hide = static_cast<int16_t>(hide);
        game.piles.push_back(std::move(rule));
    };
    for (int x = 0; x < 10; ++x)
        add(PileKind::tableau, x, 1, 6, -1);
    add(PileKind::waste, 1, 0, 0, 0);
    for (int x = 2; x < 10; ++x)
        add(PileKind::foundation, x, 0, 0, 0);
    add(PileKind::stock, 0, 0, DEAL_REST, 0);
    return game;
}

// The bundled classic theme, converted for the terminal; null, with a message on
// standard error, when it cannot be read.
inline Theme* classic_theme() {
    const char* theme_file = QARN_SOURCE_DIR "/themes/classic";
    Theme* theme = read_config_file(theme_file) ? find_theme("classic") : nullptr;
    if (!theme) {
        std::fprintf(stderr, "cannot read the classic theme from %s\n", theme_file);
        return nullptr;
    }
    convert_theme_utf8(*theme);
    return theme;
}

inline double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// What a finished process used: processor time (user and system) and its peak
// resident memory; status as waitpid gives it.
struct ProcessFigures {
    double cpu_seconds = 0;
    double peak_mb = 0;
    int status = 0;
};

inline ProcessFigures wait_for_process(pid_t pid) {
    ProcessFigures figures;
    rusage usage{};
    while (wait4(pid, &figures.status, 0, &usage) < 0)
        if (errno != EINTR) return figures;
    figures.cpu_seconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
    return figures;
}

// In a child process: becomes the program args[0] with its arguments, or ends.
[[noreturn]] inline void exec_program(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs a program with its standard input from /dev/null and its output (standard
// output and error) to output_path, and waits for it.
inline ProcessFigures run_process(const std::vector<std::string>& args,
                                  const char* output_path = "/dev/null") {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(output_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        exec_program(args);
    }
    if (pid < 0) return ProcessFigures{0, 0, -1};
    return wait_for_process(pid);
}

inline bool exited_cleanly(const ProcessFigures& figures) {
    return WIFEXITED(figures.status) && WEXITSTATUS(figures.status) == 0;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs two programs in turn, `pairs` times after one run of each that is not
// counted (a first in every other pair, b first in the rest), and keeps the figures
// of every counted run. The ratio of a figure is the median of its ratios pair by
// pair, so that it holds while the machine's speed drifts.
struct PairedRuns {
    std::vector<ProcessFigures> a, b;
    bool clean = true; // every run exited with status 0

    template <typename Figure>
    double ratio(Figure figure) const {
        std::vector<double> ratios;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (figure(b[i]) > 0) ratios.push_back(figure(a[i]) / figure(b[i]));
        return median(ratios);
    }
    template <typename Figure>
    static double median_of(const std::vector<ProcessFigures>& runs, Figure figure) {
        std::vector<double> values;
        for (const ProcessFigures& run : runs)
            values.push_back(figure(run));
        return median(values);
    }
};

template <typename RunA, typename RunB>
PairedRuns run_paired(int pairs, RunA run_a, RunB run_b) {
    PairedRuns runs;
    run_a();
    run_b();
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            runs.a.push_back(run_a());
            runs.b.push_back(run_b());
        } else {
            runs.b.push_back(run_b());
            runs.a.push_back(run_a());
        }
        runs.clean = runs.clean && exited_cleanly(runs.a.back()) && exited_cleanly(runs.b.back());
    }
    return runs;
}

// Shares work out among `workers` child processes (the engine's state is per
// process): worker w runs work(w, out), writing lines to a temporary file of its own.
// Once every worker has ended, each line they wrote (up to 255 bytes) goes to
// `line`, worker by worker. A worker that cannot be started is left out, and so are
// its lines.
template <typename Work, typename Line>
void run_in_workers(int workers, Work work, Line line) {
    std::vector<std::FILE*> files;
    std::vector<pid_t> pids;
    for (int w = 0; w < workers; w++) {
        std::FILE* out = std::tmpfile();
        if (!out) break;
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            work(w, out);
            std::fclose(out);
            _exit(0);
        }
        if (pid < 0) {
            std::fclose(out);
            break;
        }
        files.push_back(out);
        pids.push_back(pid);
    }
    for (size_t w = 0; w < files.size(); w++) {
        int status = 0;
        while (waitpid(pids[w], &status, 0) < 0 && errno == EINTR) {
        }
        std::rewind(files[w]);
        char text[256];
        while (std::fgets(text, sizeof text, files[w]))
            line(static_cast<const char*>(text));
        std::fclose(files[w]);
    }
}

inline double cpu_of(const ProcessFigures& figures) {
    return figures.cpu_seconds;
}
inline double memory_of(const ProcessFigures& figures) {
    return figures.peak_mb;
}

} // namespace qarn::bench
