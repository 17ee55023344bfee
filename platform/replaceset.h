#pragma once

#include "platform/replacefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

// Files that are replaced together (a report with its lists, a report and
// its copy in the output folder): all of them take their names, or none
// does and every earlier file stays as it was.
//
// Each file is written whole under its temporary name first (Replacement of
// replacefile.h). Only when every one is on the disk does commit() write the
// set's first entry: appended, flushed, to the record of the report run the
// set belongs to (`.lumaren-rec-<id>` in the journal folder, an entry log,
// each of the set's entries there tagged with the set's number within the
// run), or, for a set without a run, as the first entry of a journal of
// its own in the journal folder (a log, entrylog.h). It lists the set's
// folders and
// each file's folder, name and the six characters of its temporary name
// (which name the file's forms: `<name>.lumaren-tmp-XXXXXX` and the earlier
// file kept as `<name>.lumaren-old-XXXXXX`), with the size and SHA-256 sum of
// the new file and of the earlier one. A file is told by what it holds,
// never by its device or inode number, which a FAT or exFAT medium gives
// anew at every mount. A journal of its own is named `.lumaren-journal-XXXXXX`, which
// the release before the one that wrote `.lumaren-set-XXXXXX` journals does
// not take for its own (it drops such a journal it cannot read); journals
// under the earlier name are read as well. Then every other folder of the
// set gets a marker of the set (`<journal>.<id>`, the id written in the
// journal, the journal folder's path in it; `<record>.<n>` for a set of a
// run's record), but where the set belongs to a report run whose mark is
// there (`.lumaren-mark-<id>`, the set's id the run's): the mark stands for
// the marker. The set takes the entry that names are being given; every
// later state of the set is an entry appended after it too, flushed, never
// a file beside it. The earlier files are kept
// (a second name, a hard link, or the earlier file renamed aside where the
// file system has no second names) and the new ones take their names, one
// after the other. When every file has its name the kept earlier files go;
// then the set takes the entry that the names are settled, and the markers
// go, then the journal (a set of a run's record takes the entry that it is
// over instead; the record goes with its run, never before its sets). A file that cannot take
// its name puts back every earlier file and removes the new ones: the
// folders hold what they held. An earlier file that cannot go back under its
// name (the name refused twice where there are no second names) stays under
// its kept name, which keptPaths() gives. A folder that goes away while the
// names are given (a medium pulled out) leaves the journal as a kill does,
// and the failure says so (ENODEV).
//
// A run killed between the names (a power cut) leaves its journal; the next
// set with the same journal folder settles it before it begins (or
// recoverSets): every new file that has its name stays when all of them do,
// otherwise the earlier files are put back as a failed run does. Either way
// the folders then hold the files of one run. A journal acts only on the
// forms of its files' names, only on names the sets of its folder give (its
// NameRule), and in a folder other than its own only where the set's marker
// shows that the folder is the one it wrote to: a removable medium taken out
// (its mount folder empty) or another medium at that path makes the journal
// wait for a later start.
//
// A later set never has its files undone by a journal that waits: before
// any of its names, it settles the part of every waiting journal of its
// journal folder that is in a folder where it gives one of that part's names
// (the part's files alone, then never acted on again: the journal's entry
// `taken` with the folder's number). Once it has given its names, a part that
// waits for a folder not there whose every name it gave is waited for without
// a word (an entry `again`), settled when its medium is back. A journal of
// plain text, with its state in note files beside it (`<journal>.names`,
// `.done`, `.taken-<n>`, `.again-<n>`, as the release before kept them), is
// read as well, and written again as a log before a state is added to it. Markers of journals that are gone go from
// its folders.
namespace lum::files {

// Whether a set of the journal folder gives a file this name; a journal
// that names any other file is never acted on. Empty: every plain name.
using NameRule = std::function<bool(const QString &name)>;
// Whether a folder of a waiting set other than the journal folder may be
// looked at: one that did not answer when asked (a share whose server went
// away, a stopped FUSE mount) waits, as a medium taken out does, and is
// never touched. Empty: every folder may.
using Reachable = std::function<bool(const QByteArray &folder)>;

// The mark a report run makes, before it writes there, in each folder of
// its files other than its working folder, followed by the run's id.
inline constexpr char kRunMarkPrefix[] = ".lumaren-mark-";
// The record a report run keeps in its working folder (an entry log),
// followed by the run's id: a set of the run keeps its entries there.
inline constexpr char kRunRecordPrefix[] = ".lumaren-rec-";

// Whether an entry of a run's record is one of its sets' (the run's own
// entries are the others).
bool isSetEntryKind(const QByteArray &kind);
// Whether a run's record holds a set that is not over (settled, or waiting
// for a folder): the record must not go before it.
bool setsLeftIn(const QString &runRecord);

// Whether a new set settles the journals left in its folder first: a run
// that settled them at its start, and has left none since, need not again.
enum class SettleFirst { Yes, No };

class ReplacementSet {
public:
    // Settles a journal left in journalFolder first (recoverSets), unless
    // told not to. A set given runId belongs to the report run of that id,
    // whose mark (kRunMarkPrefix and the id) is in the set's other folders:
    // the set takes the run's id for its own and the mark for its marker,
    // making none where the mark is, and keeps its entries in the run's
    // record (kRunRecordPrefix and the id) where that is in the journal
    // folder. No id, or no such record: the set's own id, journal and
    // markers.
    explicit ReplacementSet(const QString &journalFolder, NameRule names = {}, Reachable reachable = {},
                            SettleFirst settle = SettleFirst::Yes, const QByteArray &runId = {});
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
    // After a failed commit: where the earlier files stay that could not go
    // back under their names, or that wait under their kept names for a
    // folder that went away; empty when every one is back.
    QStringList keptPaths() const { return m_keptPaths; }

    struct Entry;

private:
    ReplaceResult failAt(size_t index, const ReplaceResult &result);

    QByteArray m_journalFolder;
    NameRule m_names;
    Reachable m_reachable;
    QByteArray m_runId;
    std::vector<std::unique_ptr<Entry>> m_files;
    QString m_failedPath;
    QStringList m_keptPaths;
    bool m_committed = false;
};

// A journal that recoverSets kept for a later start.
struct WaitingSet {
    QString journal;   // the journal's path
    QString folder;    // the folder of the set that is not there now; empty: the journal is not acted on
    // The names of the set's files in that folder; for a journal not acted
    // on, the paths of the files it names that no set of its folder gives
    // (empty: the journal cannot be read).
    QStringList files;
};

// Settles every journal that a killed set left in the folder (see above).
// Returns the journals kept: a folder of the set that is not there now (a
// removable medium taken out, another one in its place), one entry for each
// such folder (but one a later set gave every name of again); a journal
// that cannot be read where names may have been given, or that names a file
// the rule refuses, which is never dropped nor acted on.
QList<WaitingSet> recoverSets(const QString &journalFolder, const NameRule &names = {},
                             const Reachable &reachable = {});

// The folders other than the journal folder that the journals left in it
// name: those a settle would look at.
QStringList journalFolders(const QString &journalFolder);

// The bytes of every journal left in the folder that is still to be settled
// or told: one that waits only for folders a later set gave every name of
// again is not. For a clean-up that must leave alone what a journal names.
QList<QByteArray> journalTexts(const QString &journalFolder);

} // namespace lum::files
