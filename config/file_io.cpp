/*
 * Opens files only when they are regular ones, and replaces a file's contents so that a failure
 * leaves the old ones in place. open_regular does the checked open, and open_regular_stream wraps
 * its descriptor in a stdio stream. replace_file resolves links, asks mode_allows_writing, fills a
 * temporary file beside the target, then renames it over the target.
 */
#include "config/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qarn {

namespace {

// The append test comes first, so O_APPEND with O_RDWR gives "ab". "wb" truncates nothing here:
// fdopen leaves that to the flags of the open.
const char* stream_mode(int flags) {
    if (flags & O_APPEND) return "ab";
    if ((flags & O_ACCMODE) == O_RDWR) return "rb+";
    if ((flags & O_ACCMODE) == O_WRONLY) return "wb";
    return "rb";
}

bool in_group(gid_t group) {
    if (group == getegid()) return true;
    int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // If this second call fails, count is -1 and the max below makes the range empty, so the
    // answer is false.
    count = getgroups(count, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), group) !=
           groups.begin() + std::max(count, 0);
}

// Writes all of text; false with errno set when a write fails.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        // A write may take only part: after 4 of 10 bytes, the next turn sends the other 6.
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

const char* open_error_text(int error) {
    return error == NOT_REGULAR_FILE ? MSG_NOT_REGULAR_FILE : std::strerror(error);
}

int open_regular(const std::string& path, int flags, int& error, struct stat& info,
                 bool looked) {
    // Something that is there and is not a regular file is not even opened: opening a
    // device may act on it.
    auto refusal = [&info] { return S_ISDIR(info.st_mode) ? EISDIR : NOT_REGULAR_FILE; };
    if (!looked && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = refusal();
        return -1;
    }
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Judged on the descriptor, since the path may name something else by now; O_NONBLOCK kept the
    // open from waiting on a FIFO put there meanwhile.
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = refusal();
    else
        return fd;
    close(fd);
    return -1;
}

std::FILE* open_regular_stream(const std::string& path, int flags, int& error) {
    struct stat info;
    int fd = open_regular(path, flags, error, info);
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = fdopen(fd, stream_mode(flags));
    if (!stream) {
        error = errno;
        close(fd);
    }
    return stream;
}

bool mode_allows_writing(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return true;
    // Only the first matching class counts: the owner of a 0466 file gets false, though group and
    // others may write.
    if (info.st_uid == geteuid()) return info.st_mode & S_IWUSR;
    if (in_group(info.st_gid)) return info.st_mode & S_IWGRP;
    return info.st_mode & S_IWOTH;
}

std::string link_target(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

ReplaceFailure replace_file(const std::string& path, std::string_view text) {
    std::string target = link_target(path);
    // Renaming needs write permission on the directory, not on the file, so without this test a
    // read-only file would be replaced.
    if (!mode_allows_writing(target)) return {EACCES, path, true};
    std::string temp = target + ".tmp";
    // What a writer killed part-way left; never followed if it is a link.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return {errno, temp, true};
    struct stat old;
    // The new file starts as 0666 less the umask; copying the old mode keeps a 0600 file from
    // becoming 0644.
    if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    // Everything must be on the disk before the new file takes the old one's name.
    int error = 0;
    if (!write_all(fd, text) || fsync(fd) != 0) error = errno ? errno : EIO;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (!error) return {};
    unlink(temp.c_str());
    return {error, path, false};
}

} // namespace qarn
