// The records reader on hostile scores and stats files: the input is read as a
// scores file ("tsiii") and as a stats file ("siiiiitt"). Every record comes from a
// line of its own, no text field holds a separator, and the stats read are written
// back and read again as they were (names as they are recorded, times that can be
// written).
#include <cstdio>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "engine/records.h"
#include "fuzz_support.h"

using namespace qarn;

namespace {

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

// Years 0 to 9999: the times that read back as they are written.
bool round_trips(int64_t time) {
    return time >= -62167219200 && time < 253402300800;
}

size_t lines_of(std::string_view text) {
    size_t lines = 0;
    bool in_line = false;
    for (char c : text) {
        if (c == '\n') {
            lines += in_line;
            in_line = false;
        } else {
            in_line = true;
        }
    }
    return lines + in_line;
}

void check_text(const std::string& text) {
    fuzz::check(text.find(',') == std::string::npos && text.find('\n') == std::string::npos,
                "a text field holds no separator");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::reset_all_state();
    reset_records_state();
    size_t lines = lines_of(text);

    std::FILE* in = fmemopen(text.data(), text.size(), "rb");
    if (!in) return 0;
    ScoreRecord score;
    size_t scores = 0;
    while (read_score_record(in, score)) {
        check_text(score.game);
        fuzz::check(++scores <= lines, "one scores record per line at most");
    }
    std::fclose(in);

    std::string stats_path = scratch().write("stats.csv", text);
    settings.stats_file = stats_path;
    std::vector<StatsRecord> list = read_stats();
    fuzz::check(list.size() <= lines, "one stats record per line at most");
    for (const StatsRecord& r : list)
        check_text(r.game);
    fuzz::check(write_stats(list), "the stats are written back");
    std::vector<StatsRecord> again = read_stats();
    fuzz::check(again.size() == list.size(), "the stats read back whole");
    for (size_t i = 0; i < list.size(); i++) {
        const StatsRecord &a = list[i], &b = again[i];
        fuzz::check(b.game == record_name(a.game), "a name reads back as it is recorded");
        fuzz::check(a.played == b.played && a.won == b.won && a.total_time == b.total_time &&
                        a.best_time == b.best_time && a.best_score == b.best_score,
                    "the counters read back");
        if (round_trips(a.first_played))
            fuzz::check(a.first_played == b.first_played, "a time reads back");
        if (round_trips(a.last_played))
            fuzz::check(a.last_played == b.last_played, "a time reads back");
    }
    return 0;
}
