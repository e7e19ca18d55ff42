// Helpers for the configuration tests: sources made from text, a temporary directory
// that removes itself, and a reset of every piece of process-wide configuration state.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_parser.h"
#include "config/lexer.h"

namespace qarn::testing_support {

inline void reset_config_state() {
    reset_reader_state();
    reset_settings();
    reset_config_variables();
    reset_catalogues();
    reset_lex_budget();
    reset_repeat_reading();
}

// Text to lex as the file `file_name`, from a fresh reader state.
inline Source make_source(std::string text, const char* file_name) {
    reset_reader_state();
    reader_state.file_name = file_name;
    return Source{std::move(text), 0};
}

// What the readers have left unread.
inline std::string rest(const Source& src) {
    return src.bytes.substr(src.pos);
}

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
struct TempDir {
    std::string path;

    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qarn-config-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path = made;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string at(std::string_view relative) const { return path + "/" + std::string(relative); }

    // Writes text into the file `relative`, making its directories; returns its path.
    std::string write(std::string_view relative, std::string_view text) const {
        std::filesystem::path file = at(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return file.string();
    }

    std::string make_dir(std::string_view relative) const {
        std::filesystem::create_directories(at(relative));
        return at(relative);
    }
};

} // namespace qarn::testing_support
