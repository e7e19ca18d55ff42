/* The floor of qarn's listings: reads every file of the directories named on the command
 * line whose name does not begin with a dot, as qarn reads a game or theme directory,
 * splits each into words (runs of letters, digits and underscores, the characters of
 * qarn's words), and prints one line per file: its name and its count of words.
 * Usage: read_floor DIRECTORY... */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

static char buffer[64 * 1024];

/* The words of one file, or -1 when it cannot be read. */
static long count_words(int dir_fd, const char* name) {
    int fd = openat(dir_fd, name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    long words = 0;
    int in_word = 0;
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            int word = is_word_byte((unsigned char)buffer[i]);
            words += word && !in_word;
            in_word = word;
        }
    }
    close(fd);
    return words;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        DIR* dir = opendir(argv[i]);
        if (!dir) {
            perror(argv[i]);
            continue;
        }
        struct dirent* entry;
        while ((entry = readdir(dir)) != NULL) {
            if (entry->d_name[0] == '.') continue;
            printf("%s %ld\n", entry->d_name, count_words(dirfd(dir), entry->d_name));
        }
        closedir(dir);
    }
    return 0;
}
