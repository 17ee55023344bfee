#pragma once

#include "fundreport/extraction.h"
#include "platform/process.h"
#include "platform/replaceset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include <sys/types.h>

class QWidget;

// What a report run in progress leaves in the working folder for the next
// start, should it be killed (a power cut): the record of the run
// (`.lumaren-rec-<id>`, the run's id). It is written, flushed, before the
// first of the run's files is written and goes when the run is over,
// whatever its outcome, so a record found by a later run or start is that
// of a run that was killed. It is a log (platform/entrylog.h): its first
// entry is the record, every later state of the run one entry appended and
// flushed (its marks made, the run ended, marks left waiting for their
// medium, the files left to wait for), never a new file; the state of a run
// is its entries read in order.
//
// It names the report files the run writes in both folders: a run killed
// before its files took their names leaves them under their temporary names
// (`<name>.lumaren-tmp-…`), on the output medium too, and the next start or
// report run removes exactly those, after the sets killed between their names
// are settled (a temporary file a waiting set still names is left to it).
// Every folder of the run other than the working folder gets the run's mark
// (`.lumaren-mark-<id>`, the id in the record) before the run writes there:
// a folder without it (a removable medium taken out leaves its mount folder
// empty; another medium may be in its place) is not the one the run wrote
// to, and the record waits for it as a set's journal does, however many
// starts and runs go by; the mark goes with the record's last file there.
//
// A regular or correction report also records what it delivers (its archive's
// size and checksum, where the archive goes) and the sheets it flags; its
// record stays until the flags are stored. When the next start finds that the
// archive in place is that run's and the sheets were not flagged, it tells the
// user once that the report was delivered without its flags (a report that
// must not be sent, but made again).
namespace lum::fundreport {

// The kinds of run (a working folder has one copy of the program, whose
// report runs go one after the other). A record that still waits for its
// medium when a run of its kind begins waits on, but no longer tells its
// delivery: the later run delivers again.
enum class RunKind { Regular, Correction, Eu, Weekly };

// What a packed report delivers and the sheets it flags.
struct Delivery {
    QString outputFolder;   // as the run was given it
    QStringList archives;   // the archive's paths, the working folder's and the output folder's
    QByteArray archive;     // its bytes
    ReportKind kind = ReportKind::Regular;
    QList<qint64> sheetRows;
};

// The record of one run, written at construction (nothing when it cannot
// be: the run is no worse off than without it) and removed when it goes.
class RunRecord {
public:
    RunRecord(RunKind kind, const QStringList &paths, const Delivery *delivery = nullptr);
    // Made beside the caller, who goes on meanwhile with what touches none of
    // the run's files nor its folders (its selection in the databases);
    // runId() waits until it is made.
    enum class Meanwhile { Made };
    RunRecord(RunKind kind, const QStringList &paths, Meanwhile);
    ~RunRecord();
    RunRecord(const RunRecord &) = delete;
    RunRecord &operator=(const RunRecord &) = delete;

    // The run's id (its record's, and its marks' where it made them; empty
    // where it has no record): the run's sets keep their entries in its
    // record and take its mark for their marker (reportFileSet).
    QByteArray runId() const;

private:
    // The folders asked, then the record made (beside the window).
    std::function<void()> making(const Delivery *delivery);
    // The record and its marks, beside the window once the folders answered.
    void make(const QString &workingFolder, const QStringList &folders, bool answering, const Delivery *delivery);

    QString m_path;
    QStringList m_marks; // the marks made in the run's other folders
    QList<dev_t> m_devices; // the file system each mark's folder was on
    RunKind m_kind;
    QByteArray m_id;     // the marks' id
    QByteArray m_runId;  // the record's id
    QStringList m_files; // the run's files, as the record names them
    QByteArray m_seen;   // how the run found them in its other folders
    mutable std::unique_ptr<lum::process::StartedBeside> m_making; // a record made meanwhile
};

// Removes the temporary files of the report files that the records of killed
// runs name, in every folder that is the one the run wrote to (its mark shows
// it), but those a set's journal still names; a record goes once its folders
// were all there. A delivery's record stays for tellUnflaggedDeliveries.
// Call after files::recoverSets.
// A record naming a folder that does not answer (files::Reachable) waits.
void removeKilledRunFiles(const QString &workingFolder, const files::Reachable &reachable = {});
// The folders other than the working folder that the records left in it
// name: those the clean-up would look at.
QStringList recordFolders(const QString &workingFolder);

// The start's word on a report delivered whose flags were not stored (its
// run killed in between): once, for each record of such a delivery whose
// archive is in place; a record waits while a set's journal is left. Reads
// the sheets' flags (after the start's conversion).
inline const QString kDeliveredUnflaggedAtStart = QStringLiteral(
    "A legutóbbi leválogatás megszakadt, miután a jelentés (%1) a kimeneti mappában (%2) elkészült, de mielőtt a "
    "benne szereplő lapok jelentett jelzése mentésre került.\nEzt a jelentést ne küldje el, hanem futtassa újra a "
    "leválogatást: az újra elkészíti a jelentést és megjelöli a lapokat.");
void tellUnflaggedDeliveries(const QString &workingFolder, const files::Reachable &reachable = {},
                             QWidget *parent = nullptr);

} // namespace lum::fundreport
