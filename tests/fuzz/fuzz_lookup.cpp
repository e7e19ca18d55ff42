// The lazy lookup in the catalogues. The input is cut at lines "%%": the first part
// holds the game name and the theme name on two lines, every further part is a file
// whose first line is its name, in the games directory (first letter g), the themes
// directory (t) or the configuration (c); a name that begins with "fifo" makes a
// FIFO there instead, which a lookup must refuse without waiting on it.
#include <sys/stat.h>

#include <string>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "fuzz_support.h"

using namespace qarn;

namespace {

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

std::string first_line(std::string& text) {
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text = end == std::string::npos ? "" : text.substr(end + 1);
    return line;
}

template <typename Record> void check_found(const Record* found, const std::string& name) {
    if (found) fuzz::check(found->name && *found->name == name, "a lookup finds its name");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::reset_all_state();
    scratch().clear();
    std::vector<std::string> parts = fuzz::split_parts(input, 9);
    std::string wanted_game = first_line(parts[0]);
    std::string wanted_theme = first_line(parts[0]);
    std::string config;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string name = fuzz::file_name_from(first_line(parts[i]));
        const char* folder = name[0] == 't' ? "themes/" : name[0] == 'c' ? "" : "games/";
        std::string relative = folder + name;
        if (name.rfind("fifo", 0) == 0) {
            // Never opened here: a FIFO of the same name may exist already.
            std::string path = scratch().path + "/" + relative;
            scratch().make_dir(folder);
            std::remove(path.c_str());
            mkfifo(path.c_str(), 0600);
        } else if (name[0] == 'c') {
            config += parts[i] + "\n";
        } else {
            scratch().write(relative, parts[i]);
        }
    }
    scratch().write("games/.keep", "");
    scratch().write("themes/.keep", "");
    read_config_text(scratch().path + "/qarnrc", config);
    add_game_dir(scratch().path, "games");
    add_theme_dir(scratch().path, "themes");

    check_found(get_theme(wanted_theme), wanted_theme);
    check_found(get_game(wanted_game), wanted_game);
    check_found(get_game(wanted_game), wanted_game); // again, now that the lists changed
    load_all_games();
    load_all_themes();
    check_found(find_game(wanted_game), wanted_game);
    return 0;
}
