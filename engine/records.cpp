#include "engine/records.h"

#include <fcntl.h>
#include <sys/file.h>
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
#include "config/file_io.h"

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
    int error = 0;
    File file(open_regular_stream(*path, O_RDWR, error));
    if (!file && error != NOT_REGULAR_FILE)
        file.reset(open_regular_stream(*path, O_WRONLY | O_APPEND | O_CREAT, error));
    if (file) return true;
    std::printf("%s: %s\n", path->c_str(), open_error_text(error));
    return false;
}

// The stats file as read: absent (no stats file set), missing (no file yet: the
// totals start empty), unreadable (reported; nothing may be written over it).
enum class StatsSource { unset, read, missing, unreadable };

StatsSource load_stats(std::vector<StatsRecord>& list) {
    if (!settings.stats_file) return StatsSource::unset;
    const std::string& path = *settings.stats_file;
    int error = 0;
    File file(open_regular_stream(path, O_RDONLY, error));
    if (!file) {
        report("Error: Stats file could not be opened: %s: %s", path.c_str(),
               open_error_text(error));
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

void add_stats_line(std::string& text, const StatsRecord& r) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",%ld,%ld,%ld,%ld,%ld,", static_cast<long>(r.played),
                  static_cast<long>(r.won), static_cast<long>(r.total_time),
                  static_cast<long>(r.best_time), static_cast<long>(r.best_score));
    text += record_name(r.game);
    text += numbers;
    text += time_field(r.first_played);
    text += ',';
    text += time_field(r.last_played);
    text += '\n';
}

// The lock beside the stats file ("stats.csv.lock", made once and kept), held from
// the read of the stats to the rename of their new file, so that programs ending
// games at the same time lose no update. Closing it releases the lock.
struct StatsLock {
    int fd = -1;
    StatsLock() = default;
    StatsLock(const StatsLock&) = delete;
    StatsLock& operator=(const StatsLock&) = delete;
    ~StatsLock() {
        if (fd >= 0) close(fd);
    }
};

// A program that holds a lock for longer is stuck; the lock is then given up.
constexpr int LOCK_WAIT_MS = 5000;

// Takes the advisory lock of an open file, waiting up to LOCK_WAIT_MS; false (errno
// set) when it cannot be had.
bool lock_file(int fd) {
    for (int waited = 0;; waited++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= LOCK_WAIT_MS) return false;
        usleep(1000);
    }
}

// Takes the lock for the stats file; false (reported) when it cannot be had.
bool lock_stats(StatsLock& lock) {
    std::string path = link_target(*settings.stats_file) + ".lock";
    lock.fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (lock.fd >= 0 && lock_file(lock.fd)) return true;
    report("Error: Stats file could not be opened: %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// Appends a line to the scores file with one write, so that no other line gets into
// the middle of it; when that fails part-way (a full disk, a size limit), the file
// is cut back to its old length, so that no half line is left for the next one to be
// glued to. The file is locked meanwhile, so that the cut takes nobody else's line.
// Returns 0 or the error.
int append_line(int fd, const std::string& line) {
    lock_file(fd); // without it, the line is still written whole
    struct stat before;
    if (fstat(fd, &before) != 0) return errno;
    std::string_view rest = line;
    ssize_t written;
    // One write; only when that stops short, another tells why.
    for (int tries = 0; tries < 2 && !rest.empty(); tries++) {
        do
            written = write(fd, rest.data(), rest.size());
        while (written < 0 && errno == EINTR);
        if (written <= 0) break;
        rest.remove_prefix(static_cast<size_t>(written));
    }
    if (rest.empty()) return 0;
    int error = written < 0 ? errno : ENOSPC;
    if (ftruncate(fd, before.st_size) != 0) {
        // The half line stays: nothing more can be done about it.
    }
    return error;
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
    std::string text;
    for (const StatsRecord& r : list)
        add_stats_line(text, r);
    ReplaceFailure failed = replace_file(*settings.stats_file, text);
    if (!failed.error) return true;
    report(failed.opening ? "Error: Stats file could not be opened: %s: %s"
                          : "Error: Stats file could not be written: %s: %s",
           failed.path.c_str(), std::strerror(failed.error));
    return false;
}

bool record_result(const std::string& game, bool won, int32_t score, int32_t duration,
                   StatsRecord* stats) {
    if (stats) stats->best_time = stats->best_score = -1;
    if (!settings.scores_file) return true;
    const std::string& path = *settings.scores_file;
    int error = 0;
    // A scores file made read-only is kept as it is, whoever plays.
    File scores(mode_allows_writing(path)
                    ? open_regular_stream(path, O_WRONLY | O_APPEND | O_CREAT, error)
                    : (error = EACCES, nullptr));
    if (!scores) {
        report("Error: Scores file could not be opened: %s: %s", path.c_str(),
               open_error_text(error));
        return false;
    }
    int64_t now = std::time(nullptr);
    std::optional<std::string> when = format_utc_time(now);
    if (!when) {
        report("Saving score failed: %s", std::strerror(errno));
        return true;
    }
    std::string name = record_name(game);
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, ",%d,%ld,%ld\n", won ? 1 : 0, static_cast<long>(score),
                  static_cast<long>(duration));
    if (int failed = append_line(fileno(scores.get()), *when + "," + name + numbers))
        report("Saving score failed: %s", std::strerror(failed));
    scores.reset();

    StatsLock lock;
    if (settings.stats_file && !lock_stats(lock)) return true; // the totals stay as they are
    std::vector<StatsRecord> list;
    StatsSource source = load_stats(list);
    if (source == StatsSource::unreadable) return true; // the kept totals stay untouched
    StatsRecord& updated = update_stats(list, name, won, score, duration, now);
    if (stats) *stats = updated;
    if (source != StatsSource::unset) write_stats(list);
    return true;
}

} // namespace qarn
