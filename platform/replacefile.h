#pragma once

#include <QByteArray>
#include <QString>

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

// The start of the temporary files' names of the file (for the clean-up).
QString temporaryPrefix(const QString &path);

} // namespace lum::files
