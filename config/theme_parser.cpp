/*
 * Reads a theme block by recursive descent: parse_theme hands the nested face blocks to
 * parse_card_face, which hands text blocks to parse_face_text. Each of the three loops looks up
 * the next setting in its own keyword table, so settings may come in any order, and on KW_NONE
 * expects the closing brace and finishes. Colors and text elements pile up newest first, to fixed
 * limits. The flags in theme_parse_state are shared by these functions and reset by parse_theme
 * before it reads anything, which gives one report per limit and theme.
 */
#include "config/theme_parser.h"

#include <memory>
#include <string>
#include <utility>

#include "config/catalogue.h"

namespace qarn {

namespace {

// The limits of one theme reported so far; reset for every theme block.
struct ThemeParseState {
    bool colors_reported = false;
    // Shared by the faces of a theme: when two of them pass the limit, only the first is reported.
    bool texts_reported = false;
};

ThemeParseState theme_parse_state;

// Reports a limit the first time it is met in the theme being read.
void report_once(bool& reported, const char* format, size_t limit) {
    // The format needs exactly one %zu, since limit is its single argument.
    if (!reported) report_error(format, limit);
    reported = true;
}

// A word added here also needs a case in parse_theme. Without one it falls to the default branch,
// and its value is then taken for the next keyword.
constexpr Keyword theme_keywords[] = {
    {"name", KW_NAME},
    {"title", KW_TITLE},
    {"heart", KW_HEART},
    {"diamond", KW_DIAMOND},
    {"spade", KW_SPADE},
    {"club", KW_CLUB},
    {"width", KW_WIDTH},
    {"height", KW_HEIGHT},
    {"empty", KW_EMPTY},
    {"back", KW_BACK},
    {"red", KW_RED},
    {"black", KW_BLACK},
    {"color", KW_COLOR},
    {"x_spacing", KW_X_SPACING},
    {"y_spacing", KW_Y_SPACING},
    {"x_margin", KW_X_MARGIN},
    {"y_margin", KW_Y_MARGIN},
    {"fg", KW_FG},
    {"bg", KW_BG},
    {"rank", KW_RANK},
    {"utf8", KW_UTF8},
};
constexpr KeywordTable theme_table{theme_keywords};
static_assert(theme_table.multiplier != 0, "every keyword has a slot of its own");

constexpr Keyword face_keywords[] = {
    {"top", KW_TOP},
    {"middle", KW_MIDDLE},
    {"bottom", KW_BOTTOM},
    {"fg", KW_FG},
    {"bg", KW_BG},
    {"left_padding", KW_LEFT_PADDING},
    {"right_padding", KW_RIGHT_PADDING},
    {"text", KW_TEXT},
};
constexpr KeywordTable face_table{face_keywords};
static_assert(face_table.multiplier != 0, "every keyword has a slot of its own");

constexpr Keyword text_keywords[] = {
    {"x", KW_X},
    {"y", KW_Y},
    {"align", KW_ALIGN},
    {"format", KW_FORMAT},
};
constexpr KeywordTable text_table{text_keywords};
static_assert(text_table.multiplier != 0, "every keyword has a slot of its own");

struct FormatWord {
    std::string_view word;
    TextFormat format;
};

constexpr FormatWord format_words[] = {
    {"rank_suit", TextFormat::rank_suit},
    {"suit_rank", TextFormat::suit_rank},
    {"suit", TextFormat::suit},
    {"rank", TextFormat::rank},
};

TextFormat parse_text_format(Source& src) {
    std::string storage;
    std::string_view v = read_value_view(src, storage);
    // Whole words are compared, so rank cannot match rank_suit and the order of the table does not
    // matter.
    for (const FormatWord& w : format_words)
        if (w.word == v) return w.format;
    return TextFormat::none;
}

// rank value: an integer 1 to 13, then the label; other numbers drop the label.
void parse_rank_label(Source& src, Theme& theme) {
    int16_t n = read_int(src);
    std::string label = read_value(src);
    // The label is already consumed when the range is checked, so a bad number does not leave it
    // behind for the keyword loop. With 11, slot 10 is overwritten and its default J is gone; 0
    // and 14 change nothing.
    if (n >= 1 && n <= 13) theme.rank_labels[static_cast<size_t>(n - 1)] = std::move(label);
}

// color value: (name | number) red green blue. A first token that is neither
// adds nothing and is left unread.
void parse_color(Source& src, Theme& theme) {
    skip_blank(src);
    int c = read_char(src);
    // Only a peek: read_int or read_word needs this character again as the start of its token.
    unread_char(c, src);
    std::optional<std::string> name;
    int16_t index = 0;
    if (is_digit(c)) {
        index = read_int(src);
    } else {
        name = read_word(src);
        if (!name) return;
    }
    // Three separate statements fix the reading order. As arguments of the call below, the reads
    // could run in any order and mix up the components.
    int16_t red = read_int(src);
    int16_t green = read_int(src);
    int16_t blue = read_int(src);
    add_color_definition(theme, std::move(name), index, red, green, blue);
}

} // namespace

void add_color_definition(Theme& theme, std::optional<std::string> name, int16_t index, int16_t red,
                          int16_t green, int16_t blue) {
    // With 256 definitions stored, the next one is dropped, so the earliest in the input are the
    // ones kept.
    if (theme.color_definitions.size() >= MAX_COLOR_DEFINITIONS) {
        report_once(theme_parse_state.colors_reported, "more than %zu colors in one theme",
                    MAX_COLOR_DEFINITIONS);
        return;
    }
    ColorDefinition definition;
    definition.name = std::move(name);
    definition.index = index;
    definition.red = red;
    definition.green = green;
    definition.blue = blue;
    // Inserting at the front means that a search from the start meets the latest definition of a
    // repeated color first.
    theme.color_definitions.insert(theme.color_definitions.begin(), std::move(definition));
}

// text block: '{' { x int | y int | align value | format value } '}'
FaceText parse_face_text(Source& src) {
    FaceText e;
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, text_table)) {
        case KW_X: e.x = read_int(src); break;
        case KW_Y: e.y = read_int(src); break;
        case KW_ALIGN: {
            std::string storage;
            // Any word but right, a misspelled one included, means left.
            e.align = read_value_view(src, storage) == "right" ? TextAlign::right : TextAlign::left;
            break;
        }
        case KW_FORMAT: e.format = parse_text_format(src); break;
        case KW_NONE:
            skip_blank(src);
            expect_char('}', src);
            return e;
        default: break;
        }
    }
}

// face block: '{' { face keyword value | text block } '}'
CardFace parse_card_face(Source& src) {
    CardFace f;
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, face_table)) {
        case KW_TOP: replace_string(f.top, src); break;
        case KW_MIDDLE: replace_string(f.middle, src); break;
        case KW_BOTTOM: replace_string(f.bottom, src); break;
        case KW_FG: f.colors.fg = read_int_or_word(src, f.colors.fg_name); break;
        case KW_BG: f.colors.bg = read_int_or_word(src, f.colors.bg_name); break;
        case KW_LEFT_PADDING: f.left_padding = read_int(src); break;
        case KW_RIGHT_PADDING: f.right_padding = read_int(src); break;
        case KW_TEXT: {
            // The block is read before the limit is checked, so a surplus element, such as the
            // 65th, is still consumed and the loop goes on after its closing brace.
            FaceText text = parse_face_text(src);
            if (f.texts.empty()) f.texts.reserve(4); // room for what a face usually has
            if (f.texts.size() < MAX_FACE_TEXTS)
                f.texts.insert(f.texts.begin(), text);
            else
                report_once(theme_parse_state.texts_reported,
                            "more than %zu text elements in one face", MAX_FACE_TEXTS);
            break;
        }
        case KW_NONE:
            skip_blank(src);
            expect_char('}', src);
            return f;
        default: break;
        }
    }
}

// theme block: '{' { theme keyword value | face keyword block } '}'
void parse_theme(Source& src) {
    theme_parse_state = ThemeParseState{};
    auto t = std::make_unique<Theme>();
    ColorPair& colors = t->default_colors;
    skip_blank(src);
    expect_char('{', src);
    for (;;) {
        switch (read_keyword(src, theme_table)) {
        case KW_NAME: replace_string(t->name, src); break;
        case KW_TITLE: replace_string(t->title, src); break;
        case KW_HEART: replace_string(t->heart, src); break;
        case KW_DIAMOND: replace_string(t->diamond, src); break;
        case KW_SPADE: replace_string(t->spade, src); break;
        case KW_CLUB: replace_string(t->club, src); break;
        case KW_WIDTH: t->width = read_int(src); break;
        case KW_HEIGHT: t->height = read_int(src); break;
        case KW_X_SPACING: t->x_spacing = read_int(src); break;
        case KW_Y_SPACING: t->y_spacing = read_int(src); break;
        case KW_X_MARGIN: t->x_margin = read_int(src); break;
        case KW_Y_MARGIN: t->y_margin = read_int(src); break;
        case KW_UTF8: t->utf8 = read_int(src); break;
        case KW_FG: colors.fg = read_int_or_word(src, colors.fg_name); break;
        case KW_BG: colors.bg = read_int_or_word(src, colors.bg_name); break;
        case KW_RANK: parse_rank_label(src, *t); break;
        case KW_COLOR: parse_color(src, *t); break;
        // A face block starts from a default CardFace and replaces the former one whole: a second
        // empty block that sets only top brings left_padding back to 1 and drops the earlier
        // texts.
        case KW_EMPTY: t->empty = parse_card_face(src); break;
        case KW_BACK: t->back = parse_card_face(src); break;
        case KW_RED: t->red = parse_card_face(src); break;
        case KW_BLACK: t->black = parse_card_face(src); break;
        case KW_NONE:
            skip_blank(src);
            expect_char('}', src);
            // Ownership leaves with the move, so neither t nor colors may be used after this call.
            register_theme(std::move(t));
            return;
        default: break;
        }
    }
}

} // namespace qarn
