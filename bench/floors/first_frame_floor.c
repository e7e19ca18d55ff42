/* The floor of qarn's start: a bare ncursesw program that puts the same first frame on
 * the terminal as qarn does, cell for cell, with the same colours and input modes, then
 * waits for a key and ends. It reads the frame from the file start_bench writes
 * (screen_dump.h), in one read. Usage: first_frame_floor DUMP */
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wchar.h>

#include "screen_dump.h"

static char* read_dump(const char* path, size_t* size) {
    int fd = open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return NULL;
    char* bytes = malloc((size_t)info.st_size);
    if (bytes && read(fd, bytes, (size_t)info.st_size) != info.st_size) {
        free(bytes);
        bytes = NULL;
    }
    close(fd);
    *size = (size_t)info.st_size;
    return bytes;
}

int main(int argc, char** argv) {
    size_t size = 0;
    char* bytes = argc == 2 ? read_dump(argv[1], &size) : NULL;
    const struct screen_dump_header* header = (const void*)bytes;
    if (!bytes || size < sizeof *header || header->magic != SCREEN_DUMP_MAGIC) {
        fprintf(stderr, "usage: first_frame_floor DUMP (a screen written by start_bench)\n");
        return 1;
    }
    const struct screen_dump_color* colors = (const void*)(header + 1);
    const struct screen_dump_pair* pairs = (const void*)(colors + header->colors);
    const struct screen_dump_cell* cells = (const void*)(pairs + header->pairs);

    setlocale(LC_ALL, "");
    initscr();
    if (header->pairs > 0 && has_colors() && start_color() == OK) {
        use_default_colors();
        for (int i = 0; i < header->colors; ++i)
            init_extended_color(colors[i].color, colors[i].red, colors[i].green, colors[i].blue);
        for (int i = 0; i < header->pairs; ++i)
            init_extended_pair(pairs[i].pair, pairs[i].fg, pairs[i].bg);
    }
    raw();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(header->cursor_visible);
    mousemask(BUTTON1_CLICKED | BUTTON3_CLICKED, NULL);
    set_escdelay(25);
    wbkgd(stdscr, ' ' | COLOR_PAIR(header->background_pair));
    for (int i = 0; i < header->cells; ++i) {
        wchar_t text[SCREEN_DUMP_TEXT + 1] = {0};
        for (int k = 0; k < SCREEN_DUMP_TEXT; ++k)
            text[k] = (wchar_t)cells[i].text[k];
        cchar_t cell;
        setcchar(&cell, text, cells[i].attributes, (short)cells[i].pair, NULL);
        mvwadd_wch(stdscr, cells[i].row, cells[i].col, &cell);
    }
    wmove(stdscr, header->cursor_row, header->cursor_col);
    wgetch(stdscr);
    endwin();
    free(bytes);
    return 0;
}
