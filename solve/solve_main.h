// qarn-solve: reads the configuration as qarn does, deals a game from a seed as qarn
// deals it, and searches each deal for a winning sequence of player actions. Every
// solution is replayed on a fresh deal before it is reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/game_records.h"
#include "solve/search.h"

namespace qarn {

// Exit statuses, also listed in the usage text.
constexpr int SOLVE_WON = 0;          // every deal was won
constexpr int SOLVE_ERROR = 1;        // bad option, configuration, game name, faulty solution
constexpr int SOLVE_NOT_WINNABLE = 2; // some deal cannot be won, none undecided
constexpr int SOLVE_UNDECIDED = 3;    // some deal reached the memory or time cap

struct SolveOptions {
    std::optional<std::string> config_path; // -c
    uint16_t seed = 0;                      // -s, else the clock's low 16 bits
    int count = 1;                          // -n
    SearchLimits limits;                    // -m, -t
    bool verbose = false;                   // -v: print the solutions
    std::optional<std::string> game_name;   // the first operand
};

struct SolveOptionsResult {
    SolveOptions options;
    std::optional<int> exit_status; // set when the options already ended the run
};

// Reads argv with getopt; options stop at the first operand. Prints the usage text
// for -h, and an error with a hint for a malformed option.
SolveOptionsResult read_solve_options(int argc, char** argv, uint16_t clock_seed);
void print_solve_usage(const char* program);

// Replays actions on a fresh deal of the seed; true when the engine accepts every one
// and the deal ends won. The actions in words, up to the first refused, go to `words`.
bool replay_solution(const GameRule& game, uint16_t seed, const std::vector<Action>& actions,
                     bool utf8, std::vector<std::string>& words);

// One deal: dealt from the seed, searched, the solution replayed; prints its line
// (and the actions with `verbose`). Returns the deal's exit status.
int solve_seed(const GameRule& game, uint16_t seed, const SolveOptions& options, bool utf8);

// The whole program; returns the exit status.
int solve_main(int argc, char** argv);

} // namespace qarn
