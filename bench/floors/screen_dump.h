/* The file in which start_bench hands qarn's first frame to first_frame_floor: a
 * header, the colours and colour pairs the screen defines, then every cell that is not
 * the background, all in the machine's own byte order. Plain C, shared by both. */
#ifndef QARN_BENCH_SCREEN_DUMP_H
#define QARN_BENCH_SCREEN_DUMP_H

#include <stdint.h>

#define SCREEN_DUMP_MAGIC 0x71617231 /* "qar1" */
#define SCREEN_DUMP_TEXT 5           /* wide characters of one cell, as curses keeps them */

struct screen_dump_header {
    int32_t magic;
    int32_t rows, cols;
    int32_t cursor_row, cursor_col, cursor_visible;
    int32_t background_pair; /* the pair of the window's blank background */
    int32_t colors, pairs, cells;
};

struct screen_dump_color {
    int32_t color, red, green, blue;
};

struct screen_dump_pair {
    int32_t pair, fg, bg;
};

struct screen_dump_cell {
    int32_t row, col;
    int32_t text[SCREEN_DUMP_TEXT]; /* wide characters, 0 after the last */
    uint32_t attributes;            /* without the colour pair */
    int32_t pair;
};

#endif
