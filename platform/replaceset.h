#pragma once

#include "platform/replacefile.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include <sys/types.h>

// Files that are replaced together (a report with its lists, a report and
// its copy in the output folder): all of them take their names, or none
// does and every earlier file stays as it was.
//
// Each file is written whole under its temporary name first (Replacement of
// replacefile.h). Only when every one is on the disk does commit() write a
// journal into the journal folder, flushed, that lists each file's
// temporary name, its name, the name that keeps the earlier file (a second
// name of it, a hard link, or the earlier file renamed where the file system
// has no second names) and which file is the new one. Then the earlier files
// are kept under those names and the new ones take their names, one after
// the other. When every file has its name the kept earlier files go and the
// journal last. A file that cannot take its name puts back every earlier file
// and removes the new ones: the folders hold what they held.
//
// A run killed between the names (a power cut) leaves its journal; the next
// set with the same journal folder settles it before it begins (or
// recoverSets): every new file that has its name stays when all of them do,
// otherwise the earlier files are put back as a failed run does. Either way
// the folders then hold the files of one run.
namespace lum::files {

class ReplacementSet {
public:
    // Settles a journal left in journalFolder first (recoverSets).
    explicit ReplacementSet(const QString &journalFolder);
    ~ReplacementSet(); // a set not committed removes its temporary files
    ReplacementSet(const ReplacementSet &) = delete;
    ReplacementSet &operator=(const ReplacementSet &) = delete;

    // A file of the set written in steps, as its bytes come; the files
    // take their names in the order added.
    Replacement &add(const QString &path, mode_t newMode = 0600);
    // A file of the set written whole at once (added, written and flushed).
    // A second file of the same name (a copy into the folder it came from)
    // is the first one: nothing more is written.
    ReplaceResult stage(const QString &path, const QByteArray &bytes, mode_t newMode = 0600);
    // Gives every file its name, or none. The result of the file that could
    // not (failedPath), or of the journal (failedPath the first file).
    ReplaceResult commit();
    // The path of the file whose step failed, as it was given.
    QString failedPath() const { return m_failedPath; }

    struct Entry;

private:
    ReplaceResult failAt(size_t index, const ReplaceResult &result);

    QByteArray m_journalFolder;
    std::vector<std::unique_ptr<Entry>> m_files;
    QString m_failedPath;
    bool m_committed = false;
};

// Settles every journal that a killed set left in the folder (see above).
// A journal whose files lie in a folder that is not there now (a removable
// medium taken out) is kept for a later run.
void recoverSets(const QString &journalFolder);

} // namespace lum::files
