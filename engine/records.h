// The scores and stats files: where they live, their line formats, the record
// reader for both, appending a result and updating the running totals.
//
// Both files are comma-separated text without a header or quoting; times are UTC in
// "%Y-%m-%dT%H:%M:%SZ". The scores file only grows. The stats file is rewritten
// whole through a temporary file beside it ("stats.csv.tmp") that is renamed over
// it, so a failure part-way leaves the previous statistics intact, under a lock on
// the file "stats.csv.lock" beside it, held from the read to the rename, so that
// programs ending games at the same time lose no update. A
// game name is recorded with "," and control characters (line breaks among them)
// replaced by "_", so that every line reads back as it was written and no record
// carries a terminal's control sequence.
//
// Failures during play are reported through RecordsState::report (the play loop
// shows them with the message pause); start-up failures are printed on standard
// output. Everything returned is the caller's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qarn {

// One line of the scores file.
struct ScoreRecord {
    int64_t time = 0; // when the game ended, seconds since 1970-01-01 00:00:00 UTC
    std::string game;
    int32_t won = 0;
    int32_t score = 0;
    int32_t duration = 0;
    bool operator==(const ScoreRecord&) const = default;
};

// One line of the stats file: the running totals of one game.
struct StatsRecord {
    std::string game;
    int32_t played = 0;
    int32_t won = 0;
    int32_t total_time = 0;
    int32_t best_time = -1;
    int32_t best_score = -1;
    int64_t first_played = 0;
    int64_t last_played = 0;
};

// Where failures during play go. With no reporter they are dropped, as the message
// pause drops them while the screen is not started.
struct RecordsState {
    void (*report)(const std::string& message) = nullptr;
};

extern RecordsState records_state;
void reset_records_state();

// Start-up: when the setting is on, gives the path its default place (`default_path`,
// the file beside the program; null when none can be formed) and creates the file
// empty if it is missing. Prints its failures; false on failure.
bool ensure_scores_file(const std::optional<std::string>& default_path);
bool ensure_stats_file(const std::optional<std::string>& default_path);

// Records a finished deal: won (with `stats` filled with the game's totals after
// it) or abandoned after its clock started (`stats` null). Returns false when the
// scores file cannot be opened.
bool record_result(const std::string& game, bool won, int32_t score, int32_t duration,
                   StatsRecord* stats);

// The name as it is recorded: "," and control characters become "_".
std::string record_name(std::string_view game);

// Adds one result to the totals of `game` (a new record goes in front) at time `now`
// and returns the updated record.
StatsRecord& update_stats(std::vector<StatsRecord>& list, const std::string& game, bool won,
                          int32_t score, int32_t duration, int64_t now);

// The stats file in file order; empty when no stats file is set or it cannot be read
// (which is reported).
std::vector<StatsRecord> read_stats();
// Replaces the stats file with the list; false (reported) when that failed, and then
// the file is as it was. True without a stats file.
bool write_stats(const std::vector<StatsRecord>& list);

// The next line of an open scores file; false at its end.
bool read_score_record(std::FILE* in, ScoreRecord& record);

// A destination of read_record: a text field ('s'), a 32-bit integer ('i') or a
// time ('t').
using RecordField = std::variant<std::string*, int32_t*, int64_t*>;

// Reads the next line with one field per type letter: 's' text as it is, 'i' an
// integer (0 without digits), 't' a UTC time (0 without a year; missing parts from
// the current time). Missing fields give "" and 0, extra fields are skipped, a field
// never reaches into the next line. Other letters skip a field; destinations of the
// wrong kind stay unchanged. False when no line is left.
bool read_record(std::FILE* in, std::string_view types, std::span<const RecordField> fields);

// A time as "%Y-%m-%dT%H:%M:%SZ", or null (errno set) when it cannot be written so.
std::optional<std::string> format_utc_time(int64_t time);

} // namespace qarn
