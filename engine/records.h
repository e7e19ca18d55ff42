// The scores and stats files: where they live, their line formats, the record
// reader for both, appending a result and updating the running totals.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

// One line of the stats file: the running totals of one game.
struct StatsRecord {
    StatsRecord* next = nullptr; // the next record of the in-memory list (not stored)
    std::string game;
    int32_t played = 0;
    int32_t won = 0;
    int32_t total_time = 0;
    int32_t best_time = -1;
    int32_t best_score = -1;
    int64_t first_played = 0;
    int64_t last_played = 0;
};

// Records a finished deal: won (with `stats` filled with the game's totals after
// it) or abandoned after its clock started (`stats` null). Returns false when the
// scores file cannot be opened.
bool record_result(const std::string& game, bool won, int32_t score, int32_t duration,
                   StatsRecord* stats);

} // namespace qarn
