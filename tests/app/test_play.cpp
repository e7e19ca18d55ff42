#include <gtest/gtest.h>

#include <clocale>

#include "app/play.h"

namespace qarn {
namespace {

TEST(PlayLoop, UnboundKeysAreNamedInThreeForms) {
    std::setlocale(LC_ALL, "C");
    struct Case {
        int line;
        int key;
        const char* text;
    };
    const Case cases[] = {
        {__LINE__, 'x', "Unbound key: x (120)"},
        {__LINE__, '~', "Unbound key: ~ (126)"},
        {__LINE__, 2, "Unbound key: ^B"}, // control-B
        {__LINE__, 0, "Unbound key: ^@"}, // a NUL from the terminal
        {__LINE__, 31, "Unbound key: ^_"},
        {__LINE__, 127, "Unbound key: (127)"}, // delete is not graphic
        {__LINE__, 200, "Unbound key: (200)"}, // nor is an eight-bit byte in C
        {__LINE__, 266, "Unbound key: (266)"}, // F2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(unbound_key_text(c.key), c.text);
    }
}

} // namespace
} // namespace qarn
