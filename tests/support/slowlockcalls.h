#pragma once

// Every lock call of this process's SQLite takes longer while the object
// lives, as on a working folder on a network share, where each lock call is
// a round trip to the server. SQLite's file layer lets a program replace the
// system calls it makes (the unix VFS's xSetSystemCall): fcntl is replaced by
// one that sleeps before each lock command (F_SETLK, F_SETLKW, F_GETLK and
// their open-file-description forms) and passes every call on. In the
// process itself, so the sanitizer builds need no preloaded library, and
// the other program of a test (the sqlite3 tool, a child) keeps its speed.
// Set and undone while no statement runs.
#include <QThread>
#include <atomic>
#include <cstdarg>
#include <fcntl.h>
#include <sqlite3.h>

namespace lum::test {

class SlowLockCalls {
public:
    explicit SlowLockCalls(int delayMs) : m_vfs(sqlite3_vfs_find(nullptr))
    {
        s_delayMs = delayMs;
        s_calls = 0;
        if (!m_vfs || m_vfs->iVersion < 3 || !m_vfs->xSetSystemCall || !m_vfs->xGetSystemCall)
            return;
        s_fcntl = reinterpret_cast<Fcntl>(m_vfs->xGetSystemCall(m_vfs, "fcntl"));
        m_set =
            s_fcntl
            && m_vfs->xSetSystemCall(m_vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&slowFcntl)) == SQLITE_OK;
    }
    ~SlowLockCalls()
    {
        if (m_set)
            m_vfs->xSetSystemCall(m_vfs, "fcntl", nullptr); // SQLite's own again
    }
    SlowLockCalls(const SlowLockCalls &) = delete;
    SlowLockCalls &operator=(const SlowLockCalls &) = delete;

    // Whether SQLite took the replacement.
    bool isSet() const { return m_set; }
    // The lock calls slowed so far.
    static int calls() { return s_calls.load(); }

private:
    using Fcntl = int (*)(int, int, ...);

    static bool isLockCommand(int command)
    {
        switch (command) {
        case F_SETLK:
        case F_SETLKW:
        case F_GETLK:
#ifdef F_OFD_SETLK
        case F_OFD_SETLK:
        case F_OFD_SETLKW:
        case F_OFD_GETLK:
#endif
            return true;
        default: return false;
        }
    }

    // The third argument is taken as the C library takes it: one pointer's
    // worth, whatever the command.
    static int slowFcntl(int fd, int command, ...)
    {
        va_list args;
        va_start(args, command);
        void *argument = va_arg(args, void *);
        va_end(args);
        if (isLockCommand(command)) {
            ++s_calls;
            QThread::msleep(s_delayMs.load());
        }
        return s_fcntl(fd, command, argument);
    }

    sqlite3_vfs *m_vfs;
    bool m_set = false;
    inline static Fcntl s_fcntl = nullptr;
    inline static std::atomic<int> s_delayMs = 0;
    inline static std::atomic<int> s_calls = 0;
};

} // namespace lum::test
