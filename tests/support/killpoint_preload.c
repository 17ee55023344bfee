/* Loaded into a child process with LD_PRELOAD, for tests of what a run
 * leaves behind when it dies or when the disk fills. It counts the calls
 * that change files (write, pwrite, writev, sendfile, copy_file_range, fsync,
 * fdatasync, ftruncate and close on a regular file; rename, link and
 * unlink) and:
 *
 *   LUM_KILLPOINT_AT=N       kills the process (SIGKILL) at the N-th such call,
 *                            before the call is made;
 *   LUM_KILLPOINT_REPORT=F   writes the number of calls, and of the bytes
 *                            written to regular files, into F when the
 *                            process ends normally;
 *   LUM_DISK_BUDGET=B        lets the writes to regular files put B bytes in
 *                            all, then writes part of a write and refuses the
 *                            rest with ENOSPC, as a full disk does;
 *   LUM_KILLPOINT_NO_LINKS=1 refuses every hard link with EPERM, as a file
 *                            system without second names of a file (FAT) does;
 *   LUM_KILLPOINT_PAUSE_RENAME_TO=NAME and LUM_KILLPOINT_PAUSE_MS=MS
 *                            sleep MS milliseconds before every rename onto a
 *                            file named NAME (its last path component), as a
 *                            loaded machine or a slow disk may: what another
 *                            process can do just before a rename is then seen.
 *   LUM_KILLPOINT_REFUSE_RENAME_TO=NAME
 *                            refuses every rename onto a file named NAME (its
 *                            last path component) with EACCES, as a medium
 *                            that refuses a name does.
 *   LUM_KILLPOINT_DETACH_AT=N and LUM_KILLPOINT_DETACH=FOLDER
 *                            at the N-th call, before it, unmounts the file
 *                            system mounted at FOLDER lazily (umount -l, as
 *                            root), as a medium pulled out does, and goes on:
 *                            every later call under FOLDER finds its mount
 *                            folder, empty, or nothing.
 *   LUM_KILLPOINT_NAMES=F    writes a line into F for each call that gives,
 *                            takes or removes a name (rename, link, unlink):
 *                            its number, the call and the path it names.
 *   LUM_KILLPOINT_WRITES=F   writes a line into F for each call that writes,
 *                            flushes, cuts or closes a file: its number, the
 *                            call and the file's path.
 *
 * Standard input, output and error, pipes and sockets are not counted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static atomic_long calls;
static atomic_llong bytes;
static long killAt;
static long detachAt;
static const char *detachFolder;
static int noLinks;
static const char *pauseRenameTo; /* NULL: no pause */
static const char *refuseRenameTo; /* NULL: none refused */
static long pauseMs;
static int namesFd = -1;
static int writesFd = -1;
static long long budget = -1; /* bytes the disk still takes; -1: no limit */
static atomic_flag budgetLock = ATOMIC_FLAG_INIT;

__attribute__((constructor)) static void setUp(void)
{
    const char *at = getenv("LUM_KILLPOINT_AT");
    killAt = at ? atol(at) : 0;
    const char *d = getenv("LUM_KILLPOINT_DETACH_AT");
    detachAt = d ? atol(d) : 0;
    detachFolder = getenv("LUM_KILLPOINT_DETACH");
    const char *b = getenv("LUM_DISK_BUDGET");
    budget = b ? atoll(b) : -1;
    const char *l = getenv("LUM_KILLPOINT_NO_LINKS");
    noLinks = l && l[0] == '1';
    pauseRenameTo = getenv("LUM_KILLPOINT_PAUSE_RENAME_TO");
    refuseRenameTo = getenv("LUM_KILLPOINT_REFUSE_RENAME_TO");
    const char *p = getenv("LUM_KILLPOINT_PAUSE_MS");
    pauseMs = p ? atol(p) : 0;
    const char *names = getenv("LUM_KILLPOINT_NAMES");
    if (names)
        namesFd = open(names, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char *writes = getenv("LUM_KILLPOINT_WRITES");
    if (writes)
        writesFd = open(writes, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static void point(void)
{
    const long n = atomic_fetch_add(&calls, 1) + 1;
    if (killAt > 0 && n == killAt)
        raise(SIGKILL);
    if (detachAt > 0 && n == detachAt && detachFolder)
        umount2(detachFolder, MNT_DETACH);
}

/* Whether the last component of `path` is `name`. */
static int named(const char *path, const char *name)
{
    if (!path || !name)
        return 0;
    const char *slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, name) == 0;
}

/* The pause before a rename onto `to`, when it is the file asked for. */
static void pauseBeforeRename(const char *to)
{
    if (!pauseRenameTo || pauseMs <= 0 || !to)
        return;
    const char *slash = strrchr(to, '/');
    if (strcmp(slash ? slash + 1 : to, pauseRenameTo) != 0)
        return;
    struct timespec left = {pauseMs / 1000, (pauseMs % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        ;
}

/* A kill point that names a file: noted before the call. */
static void namePoint(const char *call, const char *path)
{
    if (namesFd >= 0) {
        char line[4200];
        const int length = snprintf(line, sizeof line, "%ld %s %s\n", (long)atomic_load(&calls) + 1, call, path);
        if (length > 0)
            REAL(write)(namesFd, line, (size_t)(length < (int)sizeof line ? length : (int)sizeof line - 1));
    }
    point();
}

static int regularFile(int fd)
{
    struct stat st;
    return fd > 2 && fd != namesFd && fd != writesFd && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

/* A kill point that writes to, flushes or closes a file: noted before the call. */
static void filePoint(const char *call, int fd)
{
    if (writesFd >= 0) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        path[n > 0 ? n : 0] = '\0';
        char line[4200];
        const int length = snprintf(line, sizeof line, "%ld %s %s\n", (long)atomic_load(&calls) + 1, call, path);
        if (length > 0)
            REAL(write)(writesFd, line, (size_t)(length < (int)sizeof line ? length : (int)sizeof line - 1));
    }
    point();
}

/* How many of `wanted` bytes the disk takes; 0 with errno ENOSPC when none. */
static size_t room(size_t wanted)
{
    atomic_fetch_add(&bytes, (long long)wanted);
    if (budget < 0)
        return wanted;
    while (atomic_flag_test_and_set(&budgetLock))
        ;
    size_t granted = budget < (long long)wanted ? (size_t)budget : wanted;
    budget -= (long long)granted;
    atomic_flag_clear(&budgetLock);
    if (granted == 0 && wanted > 0)
        errno = ENOSPC;
    return granted;
}

ssize_t write(int fd, const void *buf, size_t count)
{
    if (!regularFile(fd))
        return REAL(write)(fd, buf, count);
    filePoint("write", fd);
    const size_t n = room(count);
    if (n == 0 && count > 0)
        return -1;
    return REAL(write)(fd, buf, n);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    if (!regularFile(fd))
        return REAL(pwrite)(fd, buf, count, offset);
    filePoint("pwrite", fd);
    const size_t n = room(count);
    if (n == 0 && count > 0)
        return -1;
    return REAL(pwrite)(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset)
{
    if (!regularFile(fd))
        return REAL(pwrite64)(fd, buf, count, offset);
    filePoint("pwrite64", fd);
    const size_t n = room(count);
    if (n == 0 && count > 0)
        return -1;
    return REAL(pwrite64)(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    if (!regularFile(fd))
        return REAL(writev)(fd, iov, iovcnt);
    filePoint("writev", fd);
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    const size_t n = room(total);
    if (n == 0 && total > 0)
        return -1;
    if (n == total)
        return REAL(writev)(fd, iov, iovcnt);
    /* A partial write: the first n bytes only. */
    size_t left = n;
    ssize_t written = 0;
    for (int i = 0; i < iovcnt && left > 0; ++i) {
        const size_t part = iov[i].iov_len < left ? iov[i].iov_len : left;
        const ssize_t w = REAL(write)(fd, iov[i].iov_base, part);
        if (w < 0)
            return written > 0 ? written : -1;
        written += w;
        left -= (size_t)w;
        if ((size_t)w < part)
            break;
    }
    return written;
}

ssize_t sendfile(int out, int in, off_t *offset, size_t count)
{
    if (!regularFile(out))
        return REAL(sendfile)(out, in, offset, count);
    filePoint("sendfile", out);
    const size_t n = room(count);
    if (n == 0 && count > 0)
        return -1;
    return REAL(sendfile)(out, in, offset, n);
}

ssize_t sendfile64(int out, int in, off64_t *offset, size_t count)
{
    if (!regularFile(out))
        return REAL(sendfile64)(out, in, offset, count);
    filePoint("sendfile64", out);
    const size_t n = room(count);
    if (n == 0 && count > 0)
        return -1;
    return REAL(sendfile64)(out, in, offset, n);
}

ssize_t copy_file_range(int in, off64_t *inOffset, int out, off64_t *outOffset, size_t count, unsigned int flags)
{
    if (!regularFile(out))
        return REAL(copy_file_range)(in, inOffset, out, outOffset, count, flags);
    filePoint("copy_file_range", out);
    const size_t n = room(count);
    if (n == 0 && count > 0)
        return -1;
    return REAL(copy_file_range)(in, inOffset, out, outOffset, n, flags);
}

int fsync(int fd)
{
    if (regularFile(fd))
        filePoint("fsync", fd);
    return REAL(fsync)(fd);
}

int fdatasync(int fd)
{
    if (regularFile(fd))
        filePoint("fdatasync", fd);
    return REAL(fdatasync)(fd);
}

int ftruncate(int fd, off_t length)
{
    if (regularFile(fd))
        filePoint("ftruncate", fd);
    return REAL(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    if (regularFile(fd))
        filePoint("ftruncate64", fd);
    return REAL(ftruncate64)(fd, length);
}

int close(int fd)
{
    if (regularFile(fd))
        filePoint("close", fd);
    return REAL(close)(fd);
}

int rename(const char *from, const char *to)
{
    namePoint("rename", from);
    pauseBeforeRename(to);
    if (named(to, refuseRenameTo)) {
        errno = EACCES;
        return -1;
    }
    return REAL(rename)(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    namePoint("renameat", from);
    pauseBeforeRename(to);
    if (named(to, refuseRenameTo)) {
        errno = EACCES;
        return -1;
    }
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    namePoint("renameat2", from);
    pauseBeforeRename(to);
    if (named(to, refuseRenameTo)) {
        errno = EACCES;
        return -1;
    }
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    namePoint("link", to);
    if (noLinks) {
        errno = EPERM;
        return -1;
    }
    return REAL(link)(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    namePoint("linkat", to);
    if (noLinks) {
        errno = EPERM;
        return -1;
    }
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    namePoint("unlink", path);
    return REAL(unlink)(path);
}

int unlinkat(int dir, const char *path, int flags)
{
    namePoint("unlinkat", path);
    return REAL(unlinkat)(dir, path, flags);
}

__attribute__((destructor)) static void report(void)
{
    const char *path = getenv("LUM_KILLPOINT_REPORT");
    if (!path)
        return;
    char text[64];
    const int length =
        snprintf(text, sizeof text, "%ld %lld\n", (long)atomic_load(&calls), (long long)atomic_load(&bytes));
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    killAt = 0;
    budget = -1;
    REAL(write)(fd, text, (size_t)length);
    REAL(close)(fd);
}
