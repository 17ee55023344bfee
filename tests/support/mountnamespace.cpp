#include "tests/support/mountnamespace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lum::test {

namespace {

ino_t mountNamespaceOf(const char *nsLink)
{
    struct stat st {};
    return ::stat(nsLink, &st) == 0 ? st.st_ino : 0;
}

// Kills every process of the namespace but this one; how many it found.
int killAllIn(ino_t ns)
{
    int found = 0;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return 0;
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 1 || *end != '\0' || pid == self)
            continue;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/%ld/ns/mnt", pid);
        if (mountNamespaceOf(link) != ns)
            continue;
        ++found;
        ::kill(pid_t(pid), SIGKILL);
    }
    ::closedir(proc);
    return found;
}

// The reaper: in a session of its own, away from the test's output, it
// waits until the pipe's other end, held by the test program alone, closes.
[[noreturn]] void reap(int fromTest, ino_t ns)
{
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(null, fd);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != fromTest)
            ::close(fd);
    for (char byte = 0;;) {
        const ssize_t got = ::read(fromTest, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    // Never the machine's own namespace, whatever went wrong before.
    if (ns == 0 || ns == mountNamespaceOf("/proc/1/ns/mnt"))
        ::_exit(0);
    // A process killed in the kernel's wait on a FUSE server goes once the
    // server has; processes may start others meanwhile: again until none is
    // left (at most about a minute).
    for (int pass = 0; pass < 3000 && killAllIn(ns) > 0; ++pass)
        ::usleep(20000);
    ::_exit(0);
}

[[gnu::constructor]] void ownMountNamespaceAtStart()
{
    if (::geteuid() != 0 || std::getenv(kMountNamespaceOwner))
        return;
    if (::unshare(CLONE_NEWNS) != 0)
        return;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    char owner[32];
    std::snprintf(owner, sizeof owner, "%ld", long(::getpid()));
    ::setenv(kMountNamespaceOwner, owner, 1);
    const ino_t ns = mountNamespaceOf("/proc/self/ns/mnt");
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    // Twice forked: the reaper is no child of the test, so that what ends
    // the test's tree of processes does not end it too.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(pipe[1]);
        if (::fork() == 0)
            reap(pipe[0], ns);
        ::_exit(0);
    }
    ::close(pipe[0]);
    if (middle > 0)
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {}
    // pipe[1] stays open until the program ends; its children do not get it.
}

} // namespace

} // namespace lum::test
