#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace lum {

// One copy of the program per working folder: a lock file held for the run.
// A second copy learns that another one was already running when it started.
// A lock left by a copy that is gone is taken over: one naming a process that
// no longer runs, and one whose owner cannot be read (empty or damaged, as a
// power cut right after a start leaves it) that no running copy holds. The
// lock's content is flushed to the disk when it is written.
// A lock that names another machine is that machine's copy: whether it still
// runs there cannot be seen from here, so it is never taken over; the
// message names the machine and the file to delete when no copy runs there.
// A folder in which the lock file cannot be made (read-only, missing, full) is
// told apart: the program cannot work there, and must say so rather than
// blame another copy.
class SingleInstance {
public:
    explicit SingleInstance(const QString &folder);
    ~SingleInstance();
    // True when another live copy held the lock when this one started.
    bool anotherWasRunning() const { return m_another; }
    // The machine the other copy's lock names when it is not this one
    // (empty for a copy on this machine).
    QString otherMachine() const { return m_otherMachine; }
    // The message for another copy; for a lock of another machine it goes on
    // with that machine's name and the lock file's path.
    QString anotherCopyText() const;
    // True when the lock file could not be made in the folder.
    bool folderNotWritable() const { return m_notWritable; }
    // The message for a folder that cannot be written; names the folder.
    QString folderNotWritableText() const;

private:
    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QString m_otherMachine;
    bool m_another = false;
    bool m_notWritable = false;
};

} // namespace lum
