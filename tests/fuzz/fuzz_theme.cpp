// A theme block and its UTF-8 conversion: the input is what follows the keyword
// `theme` (a leading "theme" is skipped). Conversion must leave one byte per screen
// column and keep within the theme's limits.
#include <string>

#include "config/catalogue.h"
#include "config/lexer.h"
#include "config/theme_parser.h"
#include "fuzz_support.h"
#include "screen/glyphs.h"

using namespace qarn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::reset_all_state();
    reader_state.file_name = "fuzz";
    Source src{text, 0};
    fuzz::skip_keyword(src, "theme");
    parse_theme(src);

    for (const auto& theme : catalogues.themes_owned) {
        fuzz::check(theme->color_definitions.size() <= MAX_COLOR_DEFINITIONS, "colour limit");
        for (const CardFace* face : {&theme->empty, &theme->back, &theme->red, &theme->black})
            fuzz::check(face->texts.size() <= MAX_FACE_TEXTS, "text limit");
        std::optional<std::string> before = theme->heart;
        bool utf8 = theme->utf8 != 0;
        convert_theme_utf8(*theme);
        fuzz::check(theme->utf8 == 0, "conversion clears the flag");
        if (utf8 && before)
            fuzz::check(theme->heart->size() <= before->size(), "conversion never lengthens");
        Card heart;
        heart.suit = HEART;
        heart.rank = 1;
        suit_glyph(&heart, *theme);
    }
    return 0;
}
