// Files that the program writes and the records it reads, opened and replaced so that
// nothing is lost and nothing waits: a file that is not a regular file (a FIFO would
// wait for its other end, /dev/zero never ends) is refused before it is read, and a
// file is replaced whole through a temporary file beside it, so that a failure at any
// point (a full disk, a size limit, a crash) leaves the old one as it was.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace qarn {

// The error of a refused file that is not a regular file, and its text.
constexpr int NOT_REGULAR_FILE = -1;
constexpr const char* MSG_NOT_REGULAR_FILE = "not a regular file";

// The text of an error of open_regular_stream: the system's, or MSG_NOT_REGULAR_FILE.
const char* open_error_text(int error);

// Opens a file with open(2) `flags` without waiting on it (O_NONBLOCK stays set),
// refusing anything but a regular file: it is looked at before it is opened, unless
// `looked` says the caller has just seen it to be a regular file (in its directory's
// listing), and again once open, in case it was swapped meanwhile. The descriptor,
// with `info` set to the file's status, or -1 with `error` set to errno or
// NOT_REGULAR_FILE (EISDIR for a directory); the descriptor is the caller's to close.
int open_regular(const std::string& path, int flags, int& error, struct stat& info,
                 bool looked = false);

// Opens a file with open(2) `flags` (O_RDONLY, O_RDWR, or O_WRONLY | O_APPEND,
// O_CREAT allowed) as a stream, without waiting on it, refusing anything but a
// regular file. Null on failure, with `error` set to errno or NOT_REGULAR_FILE; the
// stream is the caller's to close.
std::FILE* open_regular_stream(const std::string& path, int flags, int& error);

// True when the mode of the file at `path` lets this user write it: the owner's,
// group's or others' write bit, whichever applies, for every user (root included,
// so that a file made read-only is kept). True when there is no such file.
bool mode_allows_writing(const std::string& path);

// The file a path names, through symbolic links, so that replacing it replaces the
// file and not a link to it.
std::string link_target(const std::string& path);

struct ReplaceFailure {
    int error = 0;        // 0: the file was replaced
    std::string path;     // the file that failed: the temporary one, or the file itself
    bool opening = false; // the failure was in opening, not in writing
};

// Replaces the file at `path` (through links) with `text`: written to the temporary
// file `path`.tmp beside it (one fixed name, so that a writer killed part-way leaves
// one such file that the next removes), flushed to the disk, and renamed over it,
// keeping its mode. A file whose mode does not let this user write it is not
// replaced (EACCES): renaming over it would ignore its mode, and another user's file
// in a shared directory would become this user's. Two writers at once must hold a
// lock of their own around it.
ReplaceFailure replace_file(const std::string& path, std::string_view text);

} // namespace qarn
