// The lexer's readers, called in an order the input chooses, over the same text held
// in memory and read from a file through a window of a chosen size: both must give
// the same tokens at the same positions.
//
// Input: one byte of window size, a script of reader calls up to the first NUL byte,
// then the text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/lexer.h"
#include "fuzz_support.h"

using namespace qarn;

namespace {

constexpr Keyword keywords[] = {
    {"theme", KW_THEME},     {"game", KW_GAME}, {"name", KW_NAME}, {"repeat", KW_REPEAT},
    {"tableau", KW_TABLEAU}, {"x", KW_X},       {"utf8", KW_UTF8},
};

// Runs the script over the source; every result goes into the trace.
std::string run_script(Source& src, std::string_view script) {
    reset_reader_state();
    reset_lex_budget();
    reader_state.file_name = "fuzz";
    std::string trace;
    std::vector<SourcePosition> saved;
    auto note = [&](const std::string& what) {
        trace += what;
        trace += '@' + std::to_string(reader_state.line) + ':' +
                 std::to_string(reader_state.column) + ';';
    };
    // The script is run until the text is read, at most a few times over.
    for (int round = 0; round < 4; ++round) {
        for (char op : script) {
            switch (static_cast<uint8_t>(op) % 12) {
            case 0: {
                int c = read_char(src);
                note("c" + std::to_string(c));
                if (static_cast<uint8_t>(op) & 0x80) unread_char(c, src);
                break;
            }
            case 1:
                skip_blank(src);
                note("b");
                break;
            case 2: note("w" + read_word(src).value_or("-")); break;
            case 3: note("v" + read_value(src)); break;
            case 4: note("i" + std::to_string(read_int(src))); break;
            case 5: note("o" + std::to_string(read_offset(src, static_cast<int16_t>(op)))); break;
            case 6: {
                std::optional<std::string> name;
                int16_t n = read_int_or_word(src, name);
                note("n" + std::to_string(n) + name.value_or("-"));
                break;
            }
            case 7: note("k" + std::to_string(read_keyword(src, keywords))); break;
            case 8: note("e" + std::to_string(expect_char('{', src))); break;
            case 9:
                saved.push_back(save_position(src));
                note("s");
                break;
            case 10:
                if (!saved.empty()) {
                    note("r" + std::to_string(restore_position(src, saved.back())));
                    saved.pop_back();
                }
                break;
            case 11: note("E" + std::to_string(reader_state.error)); break;
            }
        }
        int c = read_char(src);
        if (c == END_OF_FILE) break;
        unread_char(c, src);
        if (script.empty()) break;
    }
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t window = 1 + static_cast<uint8_t>(input[0]) % 64;
    input.remove_prefix(1);
    size_t nul = input.find('\0');
    std::string_view script =
        nul == std::string_view::npos ? input.substr(0, 0) : input.substr(0, nul);
    std::string_view text = nul == std::string_view::npos ? input : input.substr(nul + 1);
    if (script.size() > 256) script = script.substr(0, 256);

    Source in_memory{std::string(text), 0};
    std::string expected = run_script(in_memory, script);

    int fd = memfd_create("fuzz-lexer", 0);
    fuzz::check(fd >= 0, "memfd_create");
    fuzz::check(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "write");
    Source from_file;
    from_file.fd = fd;
    from_file.file_size = text.size();
    from_file.window = window;
    std::string got = run_script(from_file, script);
    close(fd);
    fuzz::check(got == expected, "a file read through a window lexes as the same text in memory");
    fuzz::check(from_file.bytes.size() <= window, "the window stays its size");
    return 0;
}
