// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a child process with LD_PRELOAD, this records what the child does to the files
// under one folder: every open (mkstemp's too), write, truncate, sync, rename, link, unlink, mkdir and close,
// in the order it happened, each once it succeeded. Lines written to standard output are kept
// in the same order, so the replay knows which operations came before the child said "done".
//
// Environment: VELMORA_FSRECORD_ROOT the folder (absolute, without symbolic links);
// VELMORA_FSRECORD_LOG the log of operations, one tab-separated line each; the written bytes
// go to the same name with ".data" appended. Without them, nothing is recorded.
//
// Log lines (PATH absolute; FD the descriptor the open returned; DATA an offset into .data):
//   open  PATH FLAGS CREATED ISDIR FD     write FD OFFSET LENGTH DATA     trunc FD SIZE
//   truncpath PATH SIZE     sync FD     close FD     rename FROM TO FLAGS
//   link FROM TO     unlink PATH     mkdir PATH     out TEXT
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Each exported wrapper below stands in for the C library call of the same name: it takes the one
// Recorder's lock, turns the paths it was given into absolute ones under the root, calls the real
// function found through RTLD_NEXT, and appends one tab-separated line to the log only if that
// call succeeded. Written bytes go to the .data file, and the line keeps their offset there. The
// descriptor map is filled by opens and the mkstemp family and emptied by close. Writes,
// truncations and syncs are logged only for descriptors in that map, and openat resolves relative
// paths through it.
template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using FdFn = int (*)(int);
using FtruncFn = int (*)(int, off_t);
using TruncFn = int (*)(const char*, off_t);
using RenameFn = int (*)(const char*, const char*);
using RenameatFn = int (*)(int, const char*, int, const char*);
using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned int);
using PathFn = int (*)(const char*);
using UnlinkatFn = int (*)(int, const char*, int);
using LinkFn = int (*)(const char*, const char*);
using LinkatFn = int (*)(int, const char*, int, const char*, int);
using MkdirFn = int (*)(const char*, mode_t);

// Shared by every wrapper; recorder() builds it on first use. The mutex is recursive, so a thread
// already holding it can take it again without deadlocking.
struct Recorder {
    std::recursive_mutex lock;
    std::string root;
    int log = -1;
    int data = -1;
    // Running total of bytes kept, counted from zero. keep() hands out the total before adding, so
    // a 10-byte write and then a 5-byte one are logged with DATA 0 and 10.
    off_t dataSize = 0;
    // True only when both variables were set and both files opened; tracked() and every path check
    // test it, so without it the child runs with nothing logged.
    bool on = false;
    std::unordered_map<int, std::string> fds; // descriptors open on files under the root
    std::string pendingOut;                   // standard output not yet ended by a newline
    // Resolved once here: the constructor needs the real open for the log files, and line() and
    // keep() need the real write, so the log's own writes never come back through the write
    // wrapper.
    WriteFn realWrite = next<WriteFn>("write");
    OpenFn realOpen = next<OpenFn>("open");

    // Without either variable, or either real function, the recorder stays off and the descriptors
    // stay -1.
    Recorder() {
        const char* rootEnv = std::getenv("VELMORA_FSRECORD_ROOT");
        const char* logEnv = std::getenv("VELMORA_FSRECORD_LOG");
        if (rootEnv == nullptr || logEnv == nullptr || realWrite == nullptr || realOpen == nullptr) {
            return;
        }
        root = rootEnv;
        // Trailing slashes go so that `root + '/'` in under() matches, as in "/tmp/x//" becoming
        // "/tmp/x"; a lone "/" is kept.
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        // O_CLOEXEC keeps these descriptors from being inherited by a program the child executes.
        log = realOpen(logEnv, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        data = realOpen((std::string(logEnv) + ".data").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        on = log >= 0 && data >= 0;
    }

    void line(const std::string& text) {
        const std::string whole = text + '\n';
        if (realWrite(log, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size())) {
            std::abort(); // a log with a hole would prove nothing
        }
    }

    // Returns where in .data these bytes begin; the caller puts that offset in its write line.
    off_t keep(const void* bytes, size_t size) {
        if (realWrite(data, bytes, size) != static_cast<ssize_t>(size)) {
            std::abort();
        }
        const off_t at = dataSize;
        dataSize += static_cast<off_t>(size);
        return at;
    }

    // Purely lexical: it drops empty parts and "." and pops a part for each "..", without looking
    // at the disk, so symbolic links are never resolved. "/a/./b//../c" becomes "/a/c", and a ".."
    // at the top is dropped, so "/.." becomes "/". The loop runs while start equals the size, so
    // the last part after the final slash is still taken.
    static std::string normal(const std::string& path) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string part = path.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty()) {
                    parts.pop_back();
                }
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        std::string result;
        for (const auto& part : parts) {
            result += '/' + part;
        }
        return result.empty() ? "/" : result;
    }

    // The absolute path, or "" when it lies outside the root.
    std::string under(int dirfd, const char* path) {
        if (path == nullptr) {
            return {};
        }
        std::string full;
        if (path[0] == '/') {
            full = path;
        } else if (dirfd == AT_FDCWD) {
            // A working directory longer than this buffer makes getcwd fail, and the path then
            // counts as outside the root.
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd) == nullptr) {
                return {};
            }
            full = std::string(cwd) + '/' + path;
        } else {
            const auto it = fds.find(dirfd);
            if (it == fds.end()) {
                return {};
            }
            full = it->second + '/' + path;
        }
        full = normal(full);
        // Comparing with root plus a slash keeps "/tmp/rootx" from passing as inside "/tmp/root";
        // the root itself passes.
        return full == root || full.compare(0, root.size() + 1, root + '/') == 0 ? full : std::string();
    }

    bool tracked(int fd) const { return on && fds.count(fd) != 0; }
};

// A function-local static is constructed on first call, and C++ makes that construction
// thread-safe, so it exists whichever wrapper runs first.
Recorder& recorder() {
    static Recorder instance;
    return instance;
}

// The variadic mode is read only when open's contract says one was passed. O_TMPFILE is compared
// whole because its value includes the O_DIRECTORY bit.
int openMode(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

// Whether the path existed is checked before the call, so CREATED is 1 only when this open made
// the file. Paths outside the root count as existing, but they are never logged.
int recordOpen(int dirfd, const char* path, int flags, mode_t mode) {
    static const auto realOpenat = next<OpenatFn>("openat");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string full = r.on ? r.under(dirfd, path) : std::string();
    struct stat before {};
    const bool existed = full.empty() || lstat(full.c_str(), &before) == 0;
    const int fd = realOpenat(dirfd, path, flags, mode);
    if (fd >= 0 && !full.empty()) {
        struct stat st {};
        // ISDIR lets the replay tell a sync of the folder from a sync of a file.
        const bool dir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        // Entered before the line is written, so later writes, syncs, closes and openat calls on
        // this number find it.
        r.fds[fd] = full;
        r.line("open\t" + full + '\t' + std::to_string(flags) + '\t' + (existed ? "0" : "1") + '\t' +
               (dir ? "1" : "0") + '\t' + std::to_string(fd));
    }
    return fd;
}

// Takes no lock of its own; every caller already holds the recorder's lock. Failed and zero-length
// writes are ignored.
void recordWrite(int fd, const void* buf, ssize_t written, off_t offset) {
    Recorder& r = recorder();
    if (written <= 0) {
        return;
    }
    if (fd == STDOUT_FILENO && r.on) {
        // Standard output is buffered until a newline, so a line written in pieces is logged once,
        // whole. Text after the last newline is never logged.
        r.pendingOut.append(static_cast<const char*>(buf), static_cast<size_t>(written));
        std::size_t end = 0;
        while ((end = r.pendingOut.find('\n')) != std::string::npos) {
            r.line("out\t" + r.pendingOut.substr(0, end));
            r.pendingOut.erase(0, end + 1);
        }
        return;
    }
    if (r.tracked(fd)) {
        // The bytes are kept first, so their offset in .data is known when the line is written.
        const off_t at = r.keep(buf, static_cast<size_t>(written));
        r.line("write\t" + std::to_string(fd) + '\t' + std::to_string(offset) + '\t' + std::to_string(written) + '\t' +
               std::to_string(at));
    }
}

// Logged only when both ends lie under the root; a rename or link into or out of the folder leaves
// no line.
void recordTwo(const char* kind, const std::string& from, const std::string& to, const std::string& extra = {}) {
    if (!from.empty() && !to.empty()) {
        recorder().line(std::string(kind) + '\t' + from + '\t' + to + extra);
    }
}

// mkostemp makes its file through the C library's own open, out of the recorder's sight: the
// file it made is recorded as an open that created it.
int recordTemporary(char* pattern, int flags) {
    // The patterns of mkstemp and mkstemp64 also arrive here, with flags 0.
    static const auto realMkostemp = next<int (*)(char*, int)>("mkostemp");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const int fd = realMkostemp(pattern, flags);
    // After a successful call the pattern holds the name that was made, so that name is the path
    // recorded.
    const std::string full = fd >= 0 && r.on ? r.under(AT_FDCWD, pattern) : std::string();
    if (!full.empty()) {
        r.fds[fd] = full;
        // The logged flags add those mkostemp opens with, and CREATED 1, ISDIR 0 mark a new
        // regular file.
        r.line("open\t" + full + '\t' + std::to_string(O_RDWR | O_CREAT | O_EXCL | flags) + "\t1\t0\t" +
               std::to_string(fd));
    }
    return fd;
}

} // namespace

extern "C" {

int mkostemp(char* pattern, int flags) {
    return recordTemporary(pattern, flags);
}

int mkostemp64(char* pattern, int flags) {
    return recordTemporary(pattern, flags);
}

// mkstemp(p) is handled as mkostemp(p, 0).
int mkstemp(char* pattern) {
    return recordTemporary(pattern, 0);
}

int mkstemp64(char* pattern) {
    return recordTemporary(pattern, 0);
}

// The 64-bit variant below behaves the same way.
int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    return recordOpen(AT_FDCWD, path, flags, static_cast<mode_t>(mode));
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    return recordOpen(AT_FDCWD, path, flags, static_cast<mode_t>(mode));
}

// A relative path here resolves against the path recorded when `dirfd` was opened.
int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    return recordOpen(dirfd, path, flags, static_cast<mode_t>(mode));
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    return recordOpen(dirfd, path, flags, static_cast<mode_t>(mode));
}

// What a program built with _FORTIFY_SOURCE calls for an open without a mode whose flags are not
// known when it is compiled; the flags then hold no O_CREAT.
int __open_2(const char* path, int flags) {
    // No mode is passed on, since these flags carry no O_CREAT.
    return recordOpen(AT_FDCWD, path, flags, 0);
}

int __open64_2(const char* path, int flags) {
    return recordOpen(AT_FDCWD, path, flags, 0);
}

int __openat_2(int dirfd, const char* path, int flags) {
    return recordOpen(dirfd, path, flags, 0);
}

int __openat64_2(int dirfd, const char* path, int flags) {
    return recordOpen(dirfd, path, flags, 0);
}

ssize_t write(int fd, const void* buf, size_t count) {
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    // Only a tracked descriptor is asked for its position; for standard output and other
    // descriptors the offset is 0 and goes unused.
    const off_t before = r.tracked(fd) ? lseek(fd, 0, SEEK_CUR) : 0;
    const ssize_t written = r.realWrite(fd, buf, count);
    // With O_APPEND the data went to the end, wherever the offset stood before.
    const off_t after = r.tracked(fd) && written > 0 ? lseek(fd, 0, SEEK_CUR) : before;
    // The logged offset is the position after the write minus its length: a 20-byte O_APPEND write
    // to a 500-byte file ends at 520 and is logged at 500, wherever the offset stood before.
    recordWrite(fd, buf, written, after - written);
    return written;
}

// The offset is given, and pwrite leaves the file position alone, so no lseek is needed.
ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static const auto real = next<PwriteFn>("pwrite");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const ssize_t written = real(fd, buf, count, offset);
    recordWrite(fd, buf, written, offset);
    return written;
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    static const auto real = next<PwriteFn>("pwrite64");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const ssize_t written = real(fd, buf, count, offset);
    recordWrite(fd, buf, written, offset);
    return written;
}

// Resolved on each call because one helper serves both symbol names.
static int truncateFd(const char* name, int fd, off_t size) {
    const auto real = next<FtruncFn>(name);
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const int rc = real(fd, size);
    if (rc == 0 && r.tracked(fd)) {
        r.line("trunc\t" + std::to_string(fd) + '\t' + std::to_string(size));
    }
    return rc;
}

int ftruncate(int fd, off_t size) {
    return truncateFd("ftruncate", fd, size);
}

int ftruncate64(int fd, off_t size) {
    return truncateFd("ftruncate64", fd, size);
}

int truncate(const char* path, off_t size) {
    static const auto real = next<TruncFn>("truncate");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const int rc = real(path, size);
    // There is no descriptor to look up, so the line carries the path itself.
    const std::string full = r.on ? r.under(AT_FDCWD, path) : std::string();
    if (rc == 0 && !full.empty()) {
        r.line("truncpath\t" + full + '\t' + std::to_string(size));
    }
    return rc;
}

// fsync and fdatasync log the same "sync" line; only a tracked descriptor's sync is logged.
static int syncFd(const char* name, int fd) {
    const auto real = next<FdFn>(name);
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const int rc = real(fd);
    if (rc == 0 && r.tracked(fd)) {
        r.line("sync\t" + std::to_string(fd));
    }
    return rc;
}

int fsync(int fd) {
    return syncFd("fsync", fd);
}

int fdatasync(int fd) {
    return syncFd("fdatasync", fd);
}

int close(int fd) {
    static const auto real = next<FdFn>("close");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    // Read before the real close, so that only a tracked descriptor leaves a close line.
    const bool was = r.tracked(fd);
    const int rc = real(fd);
    if (was) {
        // Closed either way: POSIX leaves the descriptor unspecified after a failed close.
        r.line("close\t" + std::to_string(fd));
        // Dropping the number lets a later open that reuses it map to its own path.
        r.fds.erase(fd);
    }
    return rc;
}

// The tool writes its results through stdio, whose own writes never come through write() above.
size_t fwrite(const void* buf, size_t size, size_t count, FILE* stream) {
    using FwriteFn = size_t (*)(const void*, size_t, size_t, FILE*);
    // Only standard output is recorded. Its bytes are logged when fwrite is called, not when stdio
    // flushes them, which keeps them in call order with the file operations.
    static const auto real = next<FwriteFn>("fwrite");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const size_t written = real(buf, size, count, stream);
    if (stream == stdout) {
        // Bytes are items returned times item size; the offset is ignored for standard output.
        recordWrite(STDOUT_FILENO, buf, static_cast<ssize_t>(written * size), 0);
    }
    return written;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = next<Renameat2Fn>("renameat2");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    // Both paths are resolved before the call, and the line is written only if it succeeded.
    const std::string a = r.on ? r.under(fromDir, from) : std::string();
    const std::string b = r.on ? r.under(toDir, to) : std::string();
    const int rc = real(fromDir, from, toDir, to, flags);
    if (rc == 0) {
        // renameat2's flags go into the line; the two plain renames below log 0.
        recordTwo("rename", a, b, '\t' + std::to_string(flags));
    }
    return rc;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = next<RenameatFn>("renameat");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string a = r.on ? r.under(fromDir, from) : std::string();
    const std::string b = r.on ? r.under(toDir, to) : std::string();
    const int rc = real(fromDir, from, toDir, to);
    if (rc == 0) {
        recordTwo("rename", a, b, "\t0");
    }
    return rc;
}

int rename(const char* from, const char* to) {
    static const auto real = next<RenameFn>("rename");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string a = r.on ? r.under(AT_FDCWD, from) : std::string();
    const std::string b = r.on ? r.under(AT_FDCWD, to) : std::string();
    const int rc = real(from, to);
    if (rc == 0) {
        recordTwo("rename", a, b, "\t0");
    }
    return rc;
}

// Logged as "link FROM TO"; the flags are not written to the log.
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto real = next<LinkatFn>("linkat");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string a = r.on ? r.under(fromDir, from) : std::string();
    const std::string b = r.on ? r.under(toDir, to) : std::string();
    const int rc = real(fromDir, from, toDir, to, flags);
    if (rc == 0) {
        recordTwo("link", a, b);
    }
    return rc;
}

int link(const char* from, const char* to) {
    static const auto real = next<LinkFn>("link");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string a = r.on ? r.under(AT_FDCWD, from) : std::string();
    const std::string b = r.on ? r.under(AT_FDCWD, to) : std::string();
    const int rc = real(from, to);
    if (rc == 0) {
        recordTwo("link", a, b);
    }
    return rc;
}

int unlinkat(int dirfd, const char* path, int flags) {
    static const auto real = next<UnlinkatFn>("unlinkat");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    // under() is lexical, so resolving before the removal still yields the path.
    const std::string full = r.on ? r.under(dirfd, path) : std::string();
    const int rc = real(dirfd, path, flags);
    if (rc == 0 && !full.empty()) {
        r.line("unlink\t" + full);
    }
    return rc;
}

int unlink(const char* path) {
    static const auto real = next<PathFn>("unlink");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string full = r.on ? r.under(AT_FDCWD, path) : std::string();
    const int rc = real(path);
    if (rc == 0 && !full.empty()) {
        r.line("unlink\t" + full);
    }
    return rc;
}

// Paths are resolved against the working directory only.
int mkdir(const char* path, mode_t mode) {
    static const auto real = next<MkdirFn>("mkdir");
    Recorder& r = recorder();
    std::lock_guard guard(r.lock);
    const std::string full = r.on ? r.under(AT_FDCWD, path) : std::string();
    const int rc = real(path, mode);
    if (rc == 0 && !full.empty()) {
        r.line("mkdir\t" + full);
    }
    return rc;
}

} // extern "C"
