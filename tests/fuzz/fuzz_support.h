// Shared by the fuzz targets: a reset of every piece of process-wide state, a scratch
// directory for the files an input becomes, the split of an input into parts, and a
// check that stops the run with a message when an invariant does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/lexer.h"

namespace qarn::fuzz {

// Resets the reader, the settings, the variables, the catalogues, the read budget,
// the engine, the view and the terminal layer's state.
void reset_all_state();

// Sends standard output (where configuration errors go) to /dev/null.
void silence_stdout();

// Runs `run` with standard output sent to a file of its own, and returns what it got.
std::string captured_stdout(const std::function<void()>& run);

// The input cut at every line "%%" (the separator is dropped).
std::vector<std::string> split_parts(std::string_view input, size_t max_parts);

// A directory of this process, emptied by clear().
struct ScratchDir {
    std::string path;
    ScratchDir();
    void clear() const;
    // Makes a directory below this one.
    void make_dir(const std::string& relative) const;
    // Writes a file (making its directory) and returns its path.
    std::string write(const std::string& relative, std::string_view text) const;
};

// A file name from text: letters, digits, '.', '-' and '_' only, at most 16 bytes,
// never "." or ".."; "x" when nothing is left.
std::string file_name_from(std::string_view text);

// Moves the source past the keyword when the input starts with it (after blanks),
// so that the files of the language serve as seeds for a block's contents.
void skip_keyword(Source& src, const char* keyword);

// Aborts with the message when the condition does not hold.
void check(bool condition, const char* what);

// Reads numbers from a byte string, 0 when it is used up.
struct ByteReader {
    std::string_view bytes;
    size_t pos = 0;
    bool empty() const { return pos >= bytes.size(); }
    uint8_t byte() { return empty() ? 0 : static_cast<uint8_t>(bytes[pos++]); }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};

} // namespace qarn::fuzz
