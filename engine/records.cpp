#include "engine/records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "config/config_file.h"

namespace qarn {

RecordsState records_state;

void reset_records_state() {
    records_state = RecordsState{};
}

namespace {

constexpr const char* STATS_TYPES = "siiiiitt";

// Formats a message of the program (a literal format) and hands it to the reporter.
__attribute__((format(printf, 1, 2))) void report(const char* format, ...) {
    if (!records_state.report) return;
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    records_state.report(buffer);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int32_t saturated_add(int32_t a, int64_t b) {
    int64_t sum = a + b;
    return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

bool ensure_file(int enabled, std::optional<std::string>& path,
                 const std::optional<std::string>& default_path, const char* file_name) {
    if (!enabled) return true;
    if (!path) {
        if (!default_path) {
            std::printf("Could not find a place to put %s\n", file_name);
            return false;
        }
        path = *default_path;
    }
    // Appending creates a missing file empty and never shortens one that exists.
    File file(std::fopen(path->c_str(), "rb+"));
    if (!file) file.reset(std::fopen(path->c_str(), "ab"));
    if (file) return true;
    std::printf("%s: %s\n", path->c_str(), std::strerror(errno));
    return false;
}

// The stats file as read: absent (no stats file set), missing (no file yet: the
// totals start empty), unreadable (reported; nothing may be written over it).
enum class StatsSource { unset, read, missing, unreadable };

StatsSource load_stats(std::vector<StatsRecord>& list) {
    if (!settings.stats_file) return StatsSource::unset;
    const std::string& path = *settings.stats_file;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        int error = errno;
        report("Error: Stats file could not be opened: %s: %s", path.c_str(), std::strerror(error));
        return error == ENOENT ? StatsSource::missing : StatsSource::unreadable;
    }
    StatsRecord r;
    const RecordField fields[] = {&r.game,      &r.played,     &r.won,          &r.total_time,
                                  &r.best_time, &r.best_score, &r.first_played, &r.last_played};
    while (read_record(file.get(), STATS_TYPES, fields))
        list.push_back(r);
    if (std::ferror(file.get())) {
        // A directory opens like a file and fails only when it is read.
        report("Error: Stats file could not be opened: %s: %s", path.c_str(), std::strerror(errno));
        list.clear();
        return StatsSource::unreadable;
    }
    return StatsSource::read;
}

// A time field of a stats line; empty (reported) when the time cannot be written.
std::string time_field(int64_t time) {
    std::optional<std::string> text = format_utc_time(time);
    if (text) return *text;
    report("Saving score failed: %s", std::strerror(errno));
    return {};
}

void write_stats_line(std::FILE* out, const StatsRecord& r) {
    std::string name = record_name(r.game);
    std::fprintf(out, "%s,%ld,%ld,%ld,%ld,%ld,", name.c_str(), static_cast<long>(r.played),
                 static_cast<long>(r.won), static_cast<long>(r.total_time),
                 static_cast<long>(r.best_time), static_cast<long>(r.best_score));
    std::string first = time_field(r.first_played);
    std::string last = time_field(r.last_played);
    std::fprintf(out, "%s,%s\n", first.c_str(), last.c_str());
}

// The file a path names, through symbolic links, so that the rename replaces the
// file and not a link to it.
std::string link_target(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

} // namespace

bool ensure_scores_file(const std::optional<std::string>& default_path) {
    return ensure_file(settings.scores, settings.scores_file, default_path, "scores.csv");
}

bool ensure_stats_file(const std::optional<std::string>& default_path) {
    return ensure_file(settings.stats, settings.stats_file, default_path, "stats.csv");
}

std::string record_name(std::string_view game) {
    std::string name(game);
    for (char& c : name)
        if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    return name;
}

StatsRecord& update_stats(std::vector<StatsRecord>& list, const std::string& game, bool won,
                          int32_t score, int32_t duration, int64_t now) {
    std::string name = record_name(game);
    auto it = list.begin();
    while (it != list.end() && it->game != name)
        ++it;
    if (it == list.end()) {
        StatsRecord fresh;
        fresh.game = name;
        fresh.first_played = now;
        it = list.insert(list.begin(), std::move(fresh));
    }
    StatsRecord& r = *it;
    r.played = saturated_add(r.played, 1);
    r.won = saturated_add(r.won, won ? 1 : 0);
    r.total_time = saturated_add(r.total_time, duration);
    if (won) {
        if (r.best_time < 0 || duration < r.best_time) r.best_time = duration;
        if (score > r.best_score) r.best_score = score;
    }
    r.last_played = now;
    return r;
}

std::vector<StatsRecord> read_stats() {
    std::vector<StatsRecord> list;
    load_stats(list);
    return list;
}

bool write_stats(const std::vector<StatsRecord>& list) {
    if (!settings.stats_file) return true;
    std::string target = link_target(*settings.stats_file);
    // The process id keeps two programs that finish at once out of each other's file.
    std::string temp = target + "." + std::to_string(getpid()) + ".tmp";
    File out(std::fopen(temp.c_str(), "wb"));
    if (!out) {
        report("Error: Stats file could not be opened: %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    struct stat old;
    if (stat(target.c_str(), &old) == 0) fchmod(fileno(out.get()), old.st_mode & 07777);
    for (const StatsRecord& r : list)
        write_stats_line(out.get(), r);

    // Everything must be on the disk before the new file takes the old one's name.
    int error = 0;
    if (std::fflush(out.get()) != 0 || std::ferror(out.get()) || fsync(fileno(out.get())) != 0)
        error = errno ? errno : EIO;
    if (std::fclose(out.release()) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (!error) return true;
    std::remove(temp.c_str());
    report("Error: Stats file could not be written: %s: %s", settings.stats_file->c_str(),
           std::strerror(error));
    return false;
}

bool record_result(const std::string& game, bool won, int32_t score, int32_t duration,
                   StatsRecord* stats) {
    if (stats) stats->best_time = stats->best_score = -1;
    if (!settings.scores_file) return true;
    const std::string& path = *settings.scores_file;
    File scores(std::fopen(path.c_str(), "ab"));
    if (!scores) {
        report("Error: Scores file could not be opened: %s: %s", path.c_str(),
               std::strerror(errno));
        return false;
    }
    int64_t now = std::time(nullptr);
    std::optional<std::string> when = format_utc_time(now);
    if (!when) {
        report("Saving score failed: %s", std::strerror(errno));
        return true;
    }
    std::string name = record_name(game);
    std::fprintf(scores.get(), "%s,%s,%d,%ld,%ld\n", when->c_str(), name.c_str(), won ? 1 : 0,
                 static_cast<long>(score), static_cast<long>(duration));
    errno = 0;
    if (std::fclose(scores.release()) != 0)
        report("Saving score failed: %s", std::strerror(errno ? errno : EIO));

    std::vector<StatsRecord> list;
    StatsSource source = load_stats(list);
    if (source == StatsSource::unreadable) return true; // the kept totals stay untouched
    StatsRecord& updated = update_stats(list, name, won, score, duration, now);
    if (stats) *stats = updated;
    if (source != StatsSource::unset) write_stats(list);
    return true;
}

} // namespace qarn
