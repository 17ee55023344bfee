#pragma once

#include "platform/sha256.h"

#include <QByteArray>
#include <QString>
#include <memory>

#include <sys/types.h>

// Writing a whole file so that a failure never leaves half a file or a short
// file in place: the bytes go to a temporary file beside it (the file's name
// followed by ".lumaren-tmp-" and six random characters), every byte is
// checked as written and flushed to the disk, and only then does the temporary
// file take the file's place. A failed step removes the temporary file and
// leaves the old file as it was. Temporary files of the same file left by an
// earlier write that was interrupted (a crash, a power cut) are removed at the
// next write.
namespace lum::files {

// The step that failed.
enum class Step {
    None,
    Open,   // the file or a temporary file beside it could not be made
    Write,  // the bytes could not all be written or flushed (full disk, size limit)
    Rename, // the temporary file could not take the file's place
};

struct ReplaceResult {
    int error = 0; // the system's error number (errno) of the failed step; 0 on success
    Step step = Step::None;
    bool ok() const { return step == Step::None; }
};

// Replaces the file's content by the bytes. An existing file keeps its
// permissions; a created one gets newMode less the process's umask: owner-only
// unless asked otherwise, since the files written this way (reports to the
// fund, their lists, settings, key files) hold patient data or secrets. On a
// file system without permissions the file stays owner-only. An existing file
// that may not be written is not replaced. A symbolic link is followed: the
// file it points to is replaced.
ReplaceResult replaceFile(const QString &path, const QByteArray &bytes, mode_t newMode = 0600);

// The same write in steps, for bytes that come while they are made (a report
// written as its records are): the temporary file is made at once and takes
// the bytes as they come, the disk beginning to write each part as it is
// given; finish() flushes and closes it, commit() lets it take the file's
// place. Until commit() the file is untouched; a replacement dropped before
// it removes its temporary file. After a failed step every later step fails
// with the same result.
class Replacement {
public:
    explicit Replacement(const QString &path, mode_t newMode = 0600);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool write(const char *bytes, qsizetype size); // false once a step failed
    ReplaceResult finish();
    // Finishes first if need be. The folder is flushed after the rename,
    // unless its caller flushes it once for several files given their names.
    enum class FolderFlush { Now, Later };
    ReplaceResult commit(FolderFlush flush = FolderFlush::Now);
    const ReplaceResult &result() const { return m_result; }
    // The file's name (links followed) and the temporary file's, in the
    // system's encoding; the temporary's empty when it could not be made.
    const QByteArray &target() const { return m_target; }
    const QByteArray &temporary() const { return m_temporary; }
    // Asked before the first write: the bytes are summed (SHA-256) as they
    // come, so that the file can later be told by what it holds.
    void sumAsWritten();
    // Asked before the first write, for a copy written beside another file
    // with the very same bytes (each part given to both): its sum is the
    // other file's, which are summed once.
    void sumLike(const Replacement &original);
    // The sum of the bytes written (empty unless asked) and their count.
    QByteArray sum() const;
    qint64 written() const { return m_written; }

private:
    ReplaceResult fail(Step step);

    QByteArray m_target; // the file's name, links followed
    QByteArray m_temporary;
    int m_fd = -1;
    qint64 m_flushedTo = 0; // bytes the disk was told to write
    qint64 m_written = 0;
    std::unique_ptr<Sha256> m_sum;
    const Replacement *m_sumOf = nullptr;
    bool m_committed = false;
    ReplaceResult m_result;
};

// The start of the temporary files' names of the file (for the clean-up).
QString temporaryPrefix(const QString &path);

// Makes the names given or taken in the folder last across a power cut; a
// folder that cannot be flushed is passed over.
void syncFolder(const QByteArray &folder);
// Writes every byte to the descriptor, again after a short write; 0, or the
// errno of the write that failed (ENOSPC for a disk that took nothing).
int writeAll(int fd, const QByteArray &bytes);
// Makes a file that did not exist, holding the bytes (none: empty), owner
// only, its name flushed with its folder; false with errno set when it cannot.
bool makeNewFile(const QByteArray &path, const QByteArray &bytes = {});
// A random id of sixteen hexadecimal digits, for names no other run takes.
QByteArray randomId();

} // namespace lum::files
