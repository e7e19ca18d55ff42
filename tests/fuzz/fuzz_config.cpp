// A whole configuration with its includes: the input is cut at lines "%%" into up to
// four files a, b, c and d of a scratch directory (and the games and themes folders
// beside them, for any part whose first line names one), and a is read as the
// configuration file. The directories it names below the scratch directory are then
// read, and every game and theme listed is looked at.
#include <string>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "fuzz_support.h"

using namespace qarn;

namespace {

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

// Keeps only the directories inside the scratch directory: the input must not send
// the reader through the whole machine.
void keep_scratch_dirs(std::vector<std::string>& dirs, std::vector<std::string>& keys) {
    std::vector<std::string> kept, kept_keys;
    for (size_t i = 0; i < dirs.size(); i++)
        if (dirs[i].rfind(scratch().path + "/", 0) == 0 &&
            dirs[i].find("..") == std::string::npos) {
            kept.push_back(dirs[i]);
            kept_keys.push_back(keys[i]);
        }
    dirs = kept;
    keys = kept_keys;
}

template <typename Record> void look_at(const std::vector<Record*>& list) {
    for (const Record* r : list) {
        fuzz::check(r->name.has_value(), "only named records are listed");
        fuzz::check(r->name->find('\0') == std::string::npos, "names hold no NUL byte");
    }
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
    std::vector<std::string> parts = fuzz::split_parts(input, 6);
    const char* names[] = {"a", "b", "c", "d", "games/g", "themes/t"};
    for (size_t i = 0; i < parts.size(); ++i)
        scratch().write(names[i], parts[i]);

    read_config_file(scratch().path + "/a");
    fuzz::check(reader_state.include_depth == 0, "reading ends outside every file");
    fuzz::check(!reader_state.file_name, "no file is current after the read");
    for (const auto& game : catalogues.games_owned)
        fuzz::check(game->piles.size() <= static_cast<size_t>(MAX_PILE_BLOCKS), "pile limit");
    keep_scratch_dirs(catalogues.game_dirs, catalogues.game_dir_keys);
    keep_scratch_dirs(catalogues.theme_dirs, catalogues.theme_dir_keys);
    load_all_games();
    load_all_themes();
    look_at(list_games());
    look_at(list_themes());
    fuzz::check(catalogues.games_owned.size() <= MAX_GAMES, "game limit");
    fuzz::check(catalogues.themes_owned.size() <= MAX_THEMES, "theme limit");
    fuzz::check(lex_budget.lexed <= MAX_LEXED_BYTES, "read budget");
    return 0;
}
