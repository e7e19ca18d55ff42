/*
 * Gives fuzz targets a fresh start for an input and turns raw bytes into parts, file names and
 * files on disk. A target calls reset_all_state before it parses, since catalogues, settings and
 * engine state outlive a single input. A failed redirection of standard output aborts just as
 * check does, while make_dir and write pass over file system errors so that an odd name does not
 * end the run.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "engine/engine_state.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn::fuzz {

void reset_all_state() {
    reset_reader_state();
    reset_settings();
    reset_config_variables();
    reset_catalogues();
    reset_lex_budget();
    reset_repeat_reading();
    clear_history();
    reset_engine_state();
    reset_view_state();
    reset_terminal_state();
}

void silence_stdout() {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

std::string captured_stdout(const std::function<void()>& run) {
    // One memory file serves every call; it is created on the first.
    static const int file = [] {
        int fd = memfd_create("qarn-fuzz-stdout", MFD_CLOEXEC);
        if (fd < 0) std::abort();
        return fd;
    }();
    // Text still buffered belongs to the old target and would otherwise land in the capture.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    // The file still holds the previous capture, so it is emptied and its offset set back to 0.
    if (saved < 0 || ftruncate(file, 0) != 0 || lseek(file, 0, SEEK_SET) != 0 ||
        dup2(file, STDOUT_FILENO) < 0)
        std::abort();
    run();
    // Flushed before the descriptor is switched back, or the tail of the output would miss the
    // file.
    std::fflush(stdout);
    if (dup2(saved, STDOUT_FILENO) < 0) std::abort();
    close(saved);
    std::string text(static_cast<size_t>(lseek(file, 0, SEEK_END)), '\0');
    if (pread(file, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
    return text;
}

std::vector<std::string> split_parts(std::string_view input, size_t max_parts) {
    // Starts with one part, so parts[0] exists even for empty input. With max_parts 2,
    // "a\n%%\nb\n%%\nc" gives "a" and "b\n%%\nc": the last part keeps further separators.
    std::vector<std::string> parts(1);
    constexpr std::string_view separator = "\n%%\n";
    while (parts.size() < max_parts) {
        size_t at = input.find(separator);
        if (at == std::string_view::npos) break;
        parts.back().assign(input.substr(0, at));
        parts.emplace_back();
        input.remove_prefix(at + separator.size());
    }
    parts.back().assign(input);
    return parts;
}

ScratchDir::ScratchDir() {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    // The process id keeps fuzzers running side by side out of each other's files.
    path = base + "/qarn-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
}

void ScratchDir::clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

void ScratchDir::make_dir(const std::string& relative) const {
    std::error_code ignored;
    std::filesystem::create_directories(path + "/" + relative, ignored);
}

std::string ScratchDir::write(const std::string& relative, std::string_view text) const {
    std::filesystem::path file = path + "/" + relative;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.string();
}

std::string file_name_from(std::string_view text) {
    std::string name;
    for (char c : text) {
        if (name.size() >= 16) break;
        // Dropping '/' keeps the name inside its directory: "../a b" becomes "..ab".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (plain) name.push_back(c);
    }
    if (name.empty() || name == "." || name == "..") name = "x";
    return name;
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void skip_keyword(Source& src, const char* keyword) {
    skip_blank(src);
    // Saved after the blanks, so a different first word is still there for the parser.
    SourcePosition start = save_position(src);
    std::optional<std::string> word = read_word(src);
    if (!word || *word != keyword) restore_position(src, start);
}

} // namespace qarn::fuzz
