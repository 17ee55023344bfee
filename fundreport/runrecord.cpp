#include "fundreport/runrecord.h"

#include "data/database.h"
#include "fundreport/fundfiles.h"
#include "platform/foldernames.h"
#include "platform/dialogs.h"
#include "platform/entrylog.h"
#include "platform/process.h"
#include "platform/replacefile.h"
#include "platform/replaceset.h"
#include "platform/sha256.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lum::fundreport {
namespace {

constexpr char kHeader[] = "lumaren-run 1";
constexpr char kEnd[] = "end";
// The run's mark in each folder of its files other than the working folder
// (the output medium), followed by the record's id: made before the run
// writes there, so that a folder without it is not the one the run wrote to
// (a medium taken out leaves its mount folder empty; another one may be in
// its place). It holds the working folder's path.
constexpr char kMarkPrefix[] = ".lumaren-mark-";
static_assert(std::string_view(kMarkPrefix) == files::kRunMarkPrefix, "the sets take the run's mark for their marker");
// The record of a run: `.lumaren-rec-` and the run's id (its marks' id), a
// log of entries (files::startLog): no earlier release takes such a name.
constexpr char kRecordPrefix[] = ".lumaren-rec-";
static_assert(std::string_view(kRecordPrefix) == files::kRunRecordPrefix, "the run's sets keep their entries in it");
constexpr int kIdChars = 16;
// The entries of a record, each a state of the run: its record written,
// its marks not all made yet; the record whole, its marks made (a later
// one, the record as it is left to wait); the run over, its marks going;
// only marks left, waiting for their medium (the text of the marks).
constexpr char kBegun[] = "begun", kNamed[] = "record", kEnded[] = "ended", kMarksEntry[] = "marks";
enum class State { Begun, Named, Ended, Marks };

// The names under which earlier versions kept their records: one file for
// each kind of run and state (`.lumaren-rec-<kind>`, with `.ended`,
// `.waiting-<id>`, `.marks-<id>` and a temporary name), and before those
// `.lumaren-run-<kind>`, which the releases before took for their own (they
// dropped such a record, leaving its mark and temporary files on the
// medium). Such a record is read and taken over as a record of today's
// (the same text); marks under the earlier name are read and removed where
// they are.
constexpr char kEarlierRecordPrefix[] = ".lumaren-run-";
constexpr char kEarlierMarkPrefix[] = ".lumaren-run.";
constexpr char kEndedSuffix[] = ".ended";
constexpr char kAsideInfix[] = ".waiting-";
constexpr char kMarksInfix[] = ".marks-";

QString kindName(RunKind kind)
{
    switch (kind) {
    case RunKind::Regular:
        return QStringLiteral("regular");
    case RunKind::Correction:
        return QStringLiteral("correction");
    case RunKind::Eu:
        return QStringLiteral("eu");
    case RunKind::Weekly:
        break;
    }
    return QStringLiteral("weekly");
}

QString recordPath(const QDir &work, const QByteArray &id)
{
    return work.absoluteFilePath(QLatin1String(kRecordPrefix) + QLatin1String(id));
}

constexpr RunKind kKinds[] = {RunKind::Regular, RunKind::Correction, RunKind::Eu, RunKind::Weekly};

// The names the reports give their files (the institution's code in them
// is any four characters the institution window takes): a record names no
// other file, and one that does (not written by a run) has that name passed
// over.
bool isReportName(const QString &name)
{
    return isReportFileName(name);
}

QString flagColumn(ReportKind kind)
{
    return kind == ReportKind::Regular ? QStringLiteral("Floppy") : QStringLiteral("Floppy2");
}

struct Parsed {
    QStringList files;
    QByteArray id; // the id of the run's marks; empty for a record without marks
    bool delivery = false;
    QByteArray deliveryLines; // as written, for a record written again
    // How the run found its files in its other folders: path -> "size mtime"
    // ("-1 0" for a file that was not there), and those lines as written.
    QHash<QString, QByteArray> seen;
    QByteArray seenLines;
    // The working folder the record was written in, and its line; empty in
    // a record of an earlier version.
    QString work;
    QByteArray workLine;
    // Of a record of marks only: what is known of its marks (MarksState).
    QByteArray marks;
    QString outputFolder;
    QStringList archives;
    qint64 size = -1;
    QByteArray checksum; // SHA-256, hex
    ReportKind kind = ReportKind::Regular;
    QList<qint64> sheetRows;
    QString run; // the kind of run (its first text names it)
};

QByteArray stateOf(const QFileInfo &info)
{
    return info.exists() ? QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch())
                         : QByteArrayLiteral("-1 0");
}

QByteArray line(const char *key, const QString &value)
{
    return QByteArray(key) + ' ' + value.toUtf8().toPercentEncoding() + '\n';
}

// How the files were in the folders the run marks before it wrote there: a
// folder found later without the run's mark but with its files as they were
// is the medium the run never marked, not another one at its path.
QByteArray seenText(const QStringList &paths, const QStringList &folders)
{
    QByteArray text;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!folders.contains(info.absolutePath()))
            continue;
        text += "seen " + info.absoluteFilePath().toUtf8().toPercentEncoding() + ' ' + stateOf(info) + '\n';
    }
    return text;
}

QByteArray deliveryText(const Delivery *delivery)
{
    if (!delivery)
        return {};
    QByteArray text = line("output", delivery->outputFolder);
    for (const QString &path : delivery->archives)
        text += line("archive", QFileInfo(path).absoluteFilePath());
    text += "size " + QByteArray::number(delivery->archive.size()) + '\n';
    text += "sha256 " + files::Sha256::hash(delivery->archive).toHex() + '\n';
    text += QByteArray("flags ") + (delivery->kind == ReportKind::Regular ? "regular" : "correction");
    // A month's sheets run to tens of thousands: each number written in
    // place, the room taken once.
    const qsizetype from = text.size();
    text.resize(from + delivery->sheetRows.size() * 21 + 1);
    char *at = text.data() + from;
    char *const end = text.data() + text.size();
    for (const qint64 row : delivery->sheetRows) {
        *at++ = ' ';
        at = std::to_chars(at, end, row).ptr;
    }
    *at++ = '\n';
    text.truncate(at - text.constData());
    return text;
}

QByteArray recordText(const QStringList &paths, const QByteArray &id, const QByteArray &delivery)
{
    QByteArray text = QByteArray(kHeader) + '\n';
    for (const QString &path : paths)
        text += line("file", QFileInfo(path).absoluteFilePath());
    if (!id.isEmpty())
        text += "mark " + id + '\n';
    return text + delivery + kEnd + '\n';
}

bool isId(const QByteArray &text)
{
    return text.size() == kIdChars && QByteArray::fromHex(text).toHex() == text;
}

// The text of a record with the kind of its run, for its first entry.
QByteArray withKind(const QByteArray &text, RunKind kind)
{
    return QByteArray(kHeader) + "\nkind " + kindName(kind).toLatin1() + text.mid(int(sizeof(kHeader)) - 1);
}

// A record's text as written whole; nothing for one that is not.
std::optional<Parsed> parseRecord(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.first() != kHeader || !lines.takeLast().isEmpty() || lines.takeLast() != kEnd)
        return std::nullopt;
    Parsed p;
    for (const QByteArray &l : lines.mid(1)) {
        const qsizetype space = l.indexOf(' ');
        const QByteArray key = l.left(space), value = space < 0 ? QByteArray() : l.mid(space + 1);
        const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        if (key == "file") {
            p.files << text;
        } else if (key == "mark") {
            if (!isId(value))
                return std::nullopt;
            p.id = value;
        } else if (key == "output") {
            p.delivery = true;
            p.outputFolder = text;
        } else if (key == "archive") {
            p.archives << text;
        } else if (key == "size") {
            p.size = value.toLongLong();
        } else if (key == "sha256") {
            p.checksum = value;
        } else if (key == "marks") {
            p.marks = value;
        } else if (key == "kind") {
            p.run = text;
        } else if (key == "work") {
            p.work = text;
            p.workLine = l + '\n';
            p.seenLines += p.workLine;
        } else if (key == "seen") {
            const qsizetype at = value.indexOf(' ');
            p.seen.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(value.left(at))), value.mid(at + 1));
            p.seenLines += l + '\n';
        } else if (key == "flags") {
            const QList<QByteArray> words = value.split(' ');
            p.kind = words.value(0) == "correction" ? ReportKind::Correction : ReportKind::Regular;
            for (const QByteArray &w : words.mid(1))
                p.sheetRows << w.toLongLong();
        }
        if (key == "output" || key == "archive" || key == "size" || key == "sha256" || key == "flags")
            p.deliveryLines += l + '\n';
    }
    return p;
}

// An earlier version's record file, as written whole.
std::optional<Parsed> readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseRecord(file.readAll());
}

const char *entryKind(State state)
{
    switch (state) {
    case State::Begun:
        return kBegun;
    case State::Named:
        return kNamed;
    case State::Ended:
        return kEnded;
    case State::Marks:
        break;
    }
    return kMarksEntry;
}

// A run's record as its entries leave it: the state its last entry gives,
// and the text of the last entry that has one (the record, or the marks
// left waiting).
struct Record {
    QString path;
    State state = State::Named;
    QByteArray text;
    Parsed p;
};

// Nothing for a record that cannot be read, or without a whole entry (its
// run killed as it wrote the first, before any file of it), or with an
// entry this version does not know (dropRecord keeps it). The entries of
// the run's sets are theirs (files::ReplacementSet), not the run's states.
std::optional<Record> readRunRecord(const QString &path)
{
    const std::optional<QList<files::LogEntry>> entries = files::readLog(path);
    if (!entries || entries->isEmpty())
        return std::nullopt;
    Record r{path, State::Named, {}, {}};
    QString kind;
    for (const files::LogEntry &entry : *entries) {
        if (files::isSetEntryKind(entry.kind))
            continue;
        bool known = false;
        for (const State state : {State::Begun, State::Named, State::Ended, State::Marks})
            if (entry.kind == entryKind(state)) {
                r.state = state;
                known = true;
            }
        if (!known)
            return std::nullopt;
        if (!entry.payload.isEmpty())
            r.text = entry.payload;
        if (kind.isEmpty())
            if (const std::optional<Parsed> first = parseRecord(entry.payload))
                kind = first->run;
    }
    const std::optional<Parsed> p = parseRecord(r.text);
    if (!p)
        return std::nullopt;
    r.p = *p;
    r.p.run = kind;
    return r;
}

// Whether a run's record holds an entry of a kind this version does not
// know (a later version's): it is left to that version, acted on by nothing.
bool holdsUnknownEntries(const QString &path)
{
    if (const std::optional<QList<files::LogEntry>> entries = files::readLog(path))
        for (const files::LogEntry &entry : *entries) {
            bool known = files::isSetEntryKind(entry.kind);
            for (const State state : {State::Begun, State::Named, State::Ended, State::Marks})
                known = known || entry.kind == entryKind(state);
            if (!known)
                return true;
        }
    return false;
}

// Removes a run's record, unless it holds a set of the run still to be
// settled or waiting (the set's entries are there, and it goes first), or
// an entry this version does not know. false when the record stays.
bool dropRecord(const QString &path)
{
    if (files::setsLeftIn(path) || holdsUnknownEntries(path))
        return false;
    return QFile::remove(path);
}

// Puts the run's record in a new state: its text, or the last one.
bool putState(const QString &path, State state, const QByteArray &text = {})
{
    return files::appendToLog(path, {entryKind(state), text});
}

// The records in the working folder, by their paths.
QStringList runRecords(const QDir &work)
{
    QStringList paths;
    for (const QString &name :
         files::filesMatching(work.path(), QString(QLatin1String(kRecordPrefix) + QString(kIdChars, u'?'))))
        if (isId(name.right(kIdChars).toLatin1()))
            paths << work.absoluteFilePath(name);
    return paths;
}

// The bytes of every journal a set left in the folder (still to be settled).
QList<QByteArray> journalsLeft(const QDir &folder)
{
    return files::journalTexts(folder.path());
}

// Whether a set still to be settled (its journal, or its entries in a
// run's record) is the run's (id): its marks stand for the set's markers,
// and the record waits until the set is settled before anything of it goes.
bool heldByJournal(const QList<QByteArray> &journals, const QByteArray &id)
{
    if (id.isEmpty())
        return false;
    for (const QByteArray &journal : journals)
        if (journal.contains(id))
            return true;
    return false;
}

// Removes the temporary files of the file that no journal names; false when
// its folder is not there.
bool removeTemporaries(const QString &path, const QList<QByteArray> &journals)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return false;
    static const QRegularExpression randomPart(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = QFileInfo(files::temporaryPrefix(path)).fileName();
    for (const QString &name :
         files::filesMatching(folder.path(), QString(prefix + QStringLiteral("??????")))) {
        if (!randomPart.match(name.mid(prefix.size())).hasMatch())
            continue;
        // A journal names a temporary file whole, or by its file's name and
        // the six characters of its temporary name in fields of their own; a
        // file that might be named is left to the set's settle.
        const QByteArray encoded = QFile::encodeName(name);
        const QByteArray target = QFile::encodeName(info.fileName());
        const QByteArray random = encoded.right(6);
        bool named = false;
        for (const QByteArray &journal : journals)
            named = named || journal.contains(encoded) || (journal.contains(target) && journal.contains(random));
        const QByteArray full = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (!named && ::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(full.constData());
    }
    return true;
}

// A folder's path with its links followed; as given when it is not there.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

// Whether two paths are one folder: by their links followed, or (a folder
// mounted at two places of the disk) by its device and inode, which a
// working folder on a disk keeps.
bool sameFolder(const QString &a, const QString &b)
{
    if (canonicalFolder(a) == canonicalFolder(b))
        return true;
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString markPath(const QString &folder, const QByteArray &id)
{
    return QDir(folder).filePath(QLatin1String(kMarkPrefix) + QLatin1String(id));
}

// The mark of the same id under the earlier release's name.
QByteArray earlierMarkOf(const QString &mark)
{
    const QFileInfo info(mark);
    return QFile::encodeName(info.dir().filePath(QLatin1String(kEarlierMarkPrefix)
                                                 + info.fileName().mid(int(sizeof(kMarkPrefix)) - 1)));
}

// Whether the run's mark is there, under today's name or the earlier one.
bool markThere(const QString &mark)
{
    return QFileInfo::exists(mark) || QFileInfo::exists(QFile::decodeName(earlierMarkOf(mark)));
}

// Removes the mark under either name: 0, or -1 with errno (ENOENT when it
// is under neither).
int unlinkMark(const QString &mark)
{
    if (::unlink(QFile::encodeName(mark).constData()) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return ::unlink(earlierMarkOf(mark).constData());
}

// The working folder that made the mark, where it is another than this one
// and is there (a copy of this working folder, whose record names the same
// run). A mark naming a folder that is gone (this one, moved) or none (cut
// as it was made) is this one's: empty.
QString otherOwnerOf(const QString &mark, const QString &workingFolder)
{
    for (const QByteArray &path : {QFile::encodeName(mark), earlierMarkOf(mark)}) {
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray owner = file.readLine(4096);
        if (!owner.endsWith('\n') || owner.size() < 2)
            return {};
        owner.chop(1);
        const QString folder = QFile::decodeName(owner);
        return QFileInfo(folder).isDir() && !sameFolder(folder, workingFolder) ? folder : QString();
    }
    return {};
}

bool markOfAnother(const QString &mark, const QString &workingFolder)
{
    return !otherOwnerOf(mark, workingFolder).isEmpty();
}

// The marks' names of either release in a folder.
QStringList markFilters()
{
    return {QLatin1String(kMarkPrefix) + QString(kIdChars, u'?'),
            QLatin1String(kEarlierMarkPrefix) + QString(kIdChars, u'?')};
}

// The folders of the files other than the working folder, in their order.
QStringList markedFolders(const QStringList &paths, const QString &workingFolder)
{
    const QString work = canonicalFolder(workingFolder);
    QStringList folders;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (canonicalFolder(folder) != work && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

void removeMarks(const QStringList &marks)
{
    for (const QString &mark : marks)
        unlinkMark(mark);
}

// Whether the folder looks like the mount folder of a medium taken out: not
// there, or empty. A mark that was to go from such a folder may still be on
// the medium.
bool looksTakenOut(const QString &folder)
{
    const QDir dir(folder);
    return !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The device of the file system a folder is on; 0 when it cannot be looked up.
dev_t deviceOf(const QString &folder)
{
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 ? st.st_dev : 0;
}

// Removes the marks; those whose folder looks like a medium taken out are
// returned, to wait for it: not there, empty, or (given the device each
// mark's folder was on when it was made) on another file system now, as
// the mount folder of a medium pulled out into which the run wrote on.
QStringList removeMarksOrWait(const QStringList &marks, const QList<dev_t> &devices = {})
{
    QStringList waiting;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const QString folder = QFileInfo(marks[i]).absolutePath();
        if (unlinkMark(marks[i]) != 0
            && (looksTakenOut(folder) || (i < devices.size() && devices[i] != deviceOf(folder))))
            waiting << marks[i];
    }
    return waiting;
}

QByteArray newId()
{
    static_assert(kIdChars == 16, "a run's id is a random id");
    return files::randomId();
}

// The files of earlier versions' records in the working folder.
QStringList earlierRecords(const QDir &work)
{
    QStringList names;
    for (const QString &name : files::filesMatching(
             work.path(), {QLatin1String(kRecordPrefix) + u'*', QLatin1String(kEarlierRecordPrefix) + u'*'}))
        if (!(name.size() == int(sizeof(kRecordPrefix)) - 1 + kIdChars && name.startsWith(QLatin1String(kRecordPrefix))
              && isId(name.right(kIdChars).toLatin1())))
            names << name;
    return names;
}

// Takes over the records that earlier versions left in the working folder
// (their runs killed): each becomes a record of today's in the state its
// name gave it, with the same text. Where two of them hold one run (one
// written as the other was going), the one further on wins: of marks only,
// under its name, aside (its delivery left to the run that set it aside),
// ended, being written. One that cannot be read goes, as it always did.
void takeOverEarlierRecords(const QDir &work)
{
    const QStringList names = earlierRecords(work);
    if (names.isEmpty())
        return;
    struct Earlier {
        int rank;
        QString name;
        RunKind kind;
        State state;
        bool aside;
    };
    QList<Earlier> found;
    for (const QString &name : names) {
        const bool earliest = name.startsWith(QLatin1String(kEarlierRecordPrefix));
        const QString rest = name.mid(int(earliest ? sizeof(kEarlierRecordPrefix) : sizeof(kRecordPrefix)) - 1);
        for (const RunKind kind : kKinds) {
            const QString kindText = kindName(kind);
            if (rest != kindText && !rest.startsWith(kindText + u'.'))
                continue;
            const QString suffix = rest.mid(kindText.size());
            const QString temporary = QFileInfo(files::temporaryPrefix(kindText)).fileName().mid(kindText.size());
            if (suffix.isEmpty()) {
                // The release before's record beside a record of its kind of the release after.
                const bool aside = earliest && names.contains(QLatin1String(kRecordPrefix) + kindText);
                found.append({aside ? 2 : 1, name, kind, State::Named, aside});
            } else if (suffix.startsWith(QLatin1String(kMarksInfix))) {
                found.append({0, name, kind, State::Marks, false});
            } else if (suffix.startsWith(QLatin1String(kAsideInfix))) {
                found.append({2, name, kind, State::Named, true});
            } else if (suffix == QLatin1String(kEndedSuffix)) {
                found.append({3, name, kind, State::Ended, false});
            } else if (suffix.startsWith(temporary) && suffix.size() == temporary.size() + 6) {
                found.append({4, name, kind, State::Begun, false});
            }
            break;
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Earlier &a, const Earlier &b) { return a.rank < b.rank; });
    for (const Earlier &e : found) {
        const QString from = work.absoluteFilePath(e.name);
        QFile file(from);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = file.readAll();
        file.close();
        const std::optional<Parsed> p = parseRecord(text);
        if (p) {
            // A record without marks has an id of its own: the same at every try.
            const QByteArray id = !p->id.isEmpty()
                                      ? p->id
                                      : files::Sha256::hash(e.name.toUtf8() + '\n' + text).toHex().left(kIdChars);
            const QString to = recordPath(work, id);
            if (!readRunRecord(to)) {
                dropRecord(to); // one cut as it was first written
                if (e.aside)
                    text.replace(p->deliveryLines, QByteArray());
                if (!files::startLog(to, {entryKind(e.state), withKind(text, e.kind)}))
                    continue;
            }
        }
        ::unlink(QFile::encodeName(from).constData());
    }
}

// The records written in another working folder than this one (the record
// names it): a copy of a working folder brings its records along, and so
// does a working folder moved elsewhere. The copy's record is the other
// folder's to settle: only its files' temporary names in this folder go
// here, then the record, and the other folders it names (their marks that
// other folder's) are not touched. A moved folder's record (the folder it
// names is gone) is this folder's: its paths of that folder become this
// one's.
void takeOverCopiedRecords(const QDir &work, const QList<QByteArray> &journals)
{
    const QByteArray herePrefix = (work.absolutePath() + u'/').toUtf8().toPercentEncoding();
    for (const QString &path : runRecords(work)) {
        const std::optional<Record> r = readRunRecord(path);
        if (!r)
            continue;
        const Parsed *p = &r->p;
        // A record without the line is known by the folder its marks name.
        QString from = p->work;
        if (from.isEmpty() && !p->id.isEmpty())
            for (const QString &folder : markedFolders(p->files, work.absolutePath()))
                if (from.isEmpty())
                    from = otherOwnerOf(markPath(folder, p->id), work.absolutePath());
        if (from.isEmpty() || sameFolder(from, work.absolutePath()))
            continue;
        if (QFileInfo(from).isDir()) {
            const QString copied = canonicalFolder(from);
            for (const QString &file : p->files)
                if (canonicalFolder(QFileInfo(file).absolutePath()) == copied
                    && isReportName(QFileInfo(file).fileName()))
                    removeTemporaries(work.filePath(QFileInfo(file).fileName()), journals);
            dropRecord(path);
            continue;
        }
        QByteArray text = r->text;
        text.replace(p->workLine, line("work", work.absolutePath()));
        text.replace((p->work + u'/').toUtf8().toPercentEncoding(), herePrefix);
        putState(path, r->state, text);
    }
}

// The ids of the records in the working folder whose runs may have files
// under temporary names, or marks waiting: their marks stay.
QByteArrayList recordIds(const QDir &work)
{
    QByteArrayList ids;
    for (const QString &path : runRecords(work))
        if (const std::optional<Record> r = readRunRecord(path);
            r && (r->state == State::Named || r->state == State::Marks) && !r->p.id.isEmpty())
            ids << r->p.id;
        else if (!r && holdsUnknownEntries(path)) // a later version's: its marks are its own
            ids << QFileInfo(path).fileName().right(kIdChars).toLatin1();
    return ids;
}

// Removes the marks of this working folder's runs that no record names any
// more (their record went while the folder was not there, or was removed by
// hand or by another version), and empty ones (a run killed as it wrote its
// mark, before its record had its name). A mark names its run's files in
// its folder after the working folder: what that run left there under
// their temporary names goes first.
void removeStrayMarks(const QString &folder, const QByteArray &owner, const QByteArrayList &ids,
                      const QList<QByteArray> &journals)
{
    const QDir dir(folder);
    for (const QString &name : files::filesMatching(dir.path(), markFilters())) {
        if (ids.contains(name.right(kIdChars).toLatin1()) || heldByJournal(journals, name.right(kIdChars).toLatin1()))
            continue;
        QFile mark(dir.filePath(name));
        if (!mark.open(QIODevice::ReadOnly) || mark.size() > 64 * 1024)
            continue;
        QList<QByteArray> lines = mark.readAll().split('\n');
        if (lines.size() == 1 ? !lines.first().isEmpty() : lines.first() + '\n' != owner)
            continue;
        for (const QByteArray &file : lines.mid(1)) {
            const QString fileName = QFile::decodeName(file);
            if (!fileName.isEmpty() && !fileName.contains(u'/') && isReportName(fileName))
                removeTemporaries(dir.filePath(fileName), journals);
        }
        ::unlink(QFile::encodeName(mark.fileName()).constData());
    }
}

// The names of the files in the folder, a line each, for its mark.
QByteArray namesIn(const QString &folder, const QStringList &paths)
{
    QByteArray names;
    for (const QString &path : paths)
        if (QFileInfo(path).absolutePath() == folder)
            names += QFile::encodeName(QFileInfo(path).fileName()) + '\n';
    return names;
}

// Makes the run's mark in the folder, flushed with it; false when it cannot.
bool makeMark(const QString &path, const QByteArray &owner)
{
    return files::makeNewFile(QFile::encodeName(path), owner);
}

// Keeps a record of the marks that wait for their medium, so the clean-up
// removes them once the medium is back (markedOnly): the files it names are
// those of the marks' folders, none of them under a temporary name (the run
// gave none there, or it ended). Nothing is kept when it cannot be written.
// What is known of the marks of a record of marks only: made and perhaps
// removed since (the run ended), made and still there (a medium pulled out
// during the run), or perhaps never made (killed around their making).
constexpr char kMarksEnding[] = "ending", kMarksMade[] = "made", kMarksMaybe[] = "maybe";

// The record (path) is put in the state of marks only, naming them; false
// when none waits or the entry cannot be written: the record is then done.
bool keepMarksFor(const QString &path, const QByteArray &id, const QStringList &files, const char *state,
                  const QByteArray &seenLines, const QStringList &waitingMarks)
{
    QStringList waiting;
    for (const QString &file : files)
        if (waitingMarks.contains(markPath(QFileInfo(file).absolutePath(), id)))
            waiting << file;
    return !waiting.isEmpty()
           && putState(path, State::Marks, recordText(waiting, id, "marks " + QByteArray(state) + '\n' + seenLines));
}

// The clean-up after a record of marks only: a mark goes where it is. A
// folder without it that looks like a medium taken out keeps the record
// waiting, silently. One with files lets the record go where the mark was
// made (the run ended and may have removed it; a medium pulled out during
// the run may have lost it: the medium back without it cannot be told from
// another one) or was never made (the files there as the run found them),
// and keeps it waiting otherwise (another medium in its place).
void removeWaitingMarks(const QString &path, const QString &workingFolder, const QList<QByteArray> &journals,
                        const std::pair<QString, QString> &moved = {})
{
    // Where moved is given, the files of its first folder are looked for in
    // the second (the same medium mounted at another path).
    const auto folderOf = [&](const QString &file) {
        const QString folder = QFileInfo(file).absolutePath();
        return !moved.first.isEmpty() && folder == moved.first ? moved.second : folder;
    };
    const std::optional<Record> r = readRunRecord(path);
    if (!r || r->p.id.isEmpty()) {
        dropRecord(path);
        return;
    }
    const Parsed *p = &r->p;
    // The mark shows the medium: what the run left there under a temporary
    // name (the medium pulled out while the run wrote its files, which could
    // not go then) goes before the mark, and every file of that folder is
    // done with.
    // A folder whose mark another working folder made (the record is a
    // copy's) is that folder's to settle: this record lets it go.
    QStringList marked, others;
    for (const QString &file : p->files) {
        const QString folder = folderOf(file);
        if (!others.contains(folder) && markOfAnother(markPath(folder, p->id), workingFolder))
            others << folder;
        if (others.contains(folder))
            continue;
        if (marked.contains(folder) || markThere(markPath(folder, p->id))) {
            if (!marked.contains(folder))
                marked << folder;
            if (isReportName(QFileInfo(file).fileName()))
                removeTemporaries(QDir(folder).filePath(QFileInfo(file).fileName()), journals);
        }
    }
    QStringList waiting;
    for (const QString &file : p->files) {
        const QString folder = folderOf(file);
        if (others.contains(folder) || unlinkMark(markPath(folder, p->id)) == 0 || errno != ENOENT
            || marked.contains(folder))
            continue;
        if (looksTakenOut(folder)) {
            waiting << file;
            continue;
        }
        bool gone = p->marks != kMarksMaybe;
        if (!gone) {
            gone = true;
            for (const QString &other : p->files)
                if (folderOf(other) == folder)
                    gone = gone && p->seen.contains(other) && p->seen.value(other) == stateOf(QFileInfo(other));
        }
        if (!gone)
            waiting << file;
    }
    if (waiting.isEmpty())
        dropRecord(path);
    else if (waiting.size() != p->files.size())
        putState(path, State::Marks, recordText(waiting, p->id, p->workLine));
}

// A record whose run gave none of its files a temporary name any more (it
// ended, or was killed before its marks were all made): only its marks are
// left to go, where their folders are, a mark whose medium is out waiting
// for it in the record's state of marks only; otherwise the record goes.
void removeEndedRecord(const QString &path, const QString &workingFolder, bool ended)
{
    const std::optional<Record> r = readRunRecord(path);
    if (const Parsed *p = r ? &r->p : nullptr; p && !p->id.isEmpty()) {
        QStringList marks;
        for (const QString &folder : markedFolders(p->files, workingFolder))
            if (!markOfAnother(markPath(folder, p->id), workingFolder))
                marks << markPath(folder, p->id);
        // Killed around the making of its marks, a mark not found may never
        // have been made (its folder as the run found it) or be on a medium
        // out while another is in its place (files of its own there): the
        // record of marks tells them apart by what the run saw there
        // (removeWaitingMarks, which the clean-up comes to next).
        QStringList waiting;
        if (ended) {
            waiting = removeMarksOrWait(marks);
        } else {
            for (const QString &mark : marks)
                if (unlinkMark(mark) != 0)
                    waiting << mark;
        }
        if (keepMarksFor(path, p->id, p->files, ended ? kMarksEnding : kMarksMaybe, p->seenLines, waiting))
            return;
    }
    dropRecord(path);
}

// The clean-up after one killed run's record: its files' temporary names
// go in every folder that is the one the run wrote to (the working folder,
// and a folder showing the run's mark); the record keeps the files of the
// folders that are not, and goes when none is left (a delivery's record
// stays for tellUnflaggedDeliveries, unless a later run of its kind set it
// aside).
// Where moved is given (a folder the record names, and the folder its mark
// is found in now: the same medium mounted at another path), the files of
// the first are looked for in the second.
void cleanUpAfter(const QString &path, const QString &workingFolder, const QList<QByteArray> &journals,
                  const std::pair<QString, QString> &moved = {})
{
    const std::optional<Record> r = readRunRecord(path);
    if (!r) {
        dropRecord(path);
        return;
    }
    const Parsed *p = &r->p;
    const bool delivery = p->delivery;
    if (p->id.isEmpty()) {
        // An earlier version's record, without marks: by whether its folders are there.
        bool allThere = true;
        for (const QString &file : p->files)
            if (isReportName(QFileInfo(file).fileName()))
                allThere = removeTemporaries(file, journals) && allThere;
        if (allThere && !delivery)
            dropRecord(path);
        return;
    }
    const QString work = canonicalFolder(workingFolder);
    QStringList waiting, marks;
    for (const QString &file : p->files) {
        QString folder = QFileInfo(file).absolutePath();
        if (!moved.first.isEmpty() && folder == moved.first)
            folder = moved.second;
        const bool marked = canonicalFolder(folder) != work;
        const QString mark = markPath(folder, p->id);
        // Another working folder's mark (this record is a copy's): that
        // folder's part is the other's, and this record lets it go.
        if (marked && markOfAnother(mark, workingFolder))
            continue;
        if (marked && !markThere(mark)) {
            waiting << file;
            continue;
        }
        if (isReportName(QFileInfo(file).fileName()))
            removeTemporaries(QDir(folder).filePath(QFileInfo(file).fileName()), journals);
        if (marked && !marks.contains(mark))
            marks << mark;
    }
    if (waiting.size() == p->files.size())
        return;
    // The marks of the folders done go once the record no longer names them.
    if (waiting.isEmpty() && !delivery) {
        if (!dropRecord(path))
            return;
    } else if (!putState(path, State::Named,
                         recordText(waiting, waiting.isEmpty() ? QByteArray() : p->id,
                                    p->workLine + (delivery ? p->deliveryLines : QByteArray())))) {
        return;
    }
    removeMarks(marks);
}

// The records of the working folder's killed runs whose mark is in the
// folder, which they name by another path whose mark is not there (the same
// medium mounted elsewhere): their part there is cleaned up after here, as
// at the path they name, before a later run writes there.
void cleanUpMovedMarks(const QString &folder, const QString &workingFolder)
{
    QStringList marks;
    for (const QString &name : files::filesMatching(folder, markFilters()))
        marks << name.right(kIdChars);
    if (marks.isEmpty())
        return;
    const QDir work(workingFolder);
    const QString own = canonicalFolder(workingFolder), here = canonicalFolder(folder);
    const QList<QByteArray> journals = journalsLeft(work);
    for (const QString &path : runRecords(work)) {
        const std::optional<Record> r = readRunRecord(path);
        if (!r || (r->state != State::Named && r->state != State::Marks))
            continue;
        const Parsed *p = &r->p;
        if (p->id.isEmpty() || !marks.contains(QLatin1String(p->id))
            || markOfAnother(markPath(folder, p->id), workingFolder) || heldByJournal(journals, p->id))
            continue;
        QStringList away;
        for (const QString &file : p->files) {
            const QString at = QFileInfo(file).absolutePath();
            const QString canonical = canonicalFolder(at);
            if (canonical != own && canonical != here && !away.contains(at) && !markThere(markPath(at, p->id)))
                away << at;
        }
        if (away.size() != 1)
            continue;
        if (r->state == State::Marks)
            removeWaitingMarks(path, workingFolder, journals, {away[0], folder});
        else
            cleanUpAfter(path, workingFolder, journals, {away[0], folder});
    }
}

// Whether every folder the record names answers (files::Reachable).
bool answers(const QString &path, const files::Reachable &reachable)
{
    if (!reachable)
        return true;
    const std::optional<Record> r = readRunRecord(path);
    if (!r)
        return true;
    for (const QString &file : r->p.files + r->p.archives)
        if (!reachable(QFile::encodeName(QFileInfo(file).absolutePath())))
            return false;
    return true;
}

// Whether the archive at one of its paths is the delivery's.
bool deliveredInPlace(const Parsed &p, const files::Reachable &reachable)
{
    for (const QString &path : p.archives)
        if ((!reachable || reachable(QFile::encodeName(QFileInfo(path).absolutePath()))) && QFileInfo(path).size() == p.size && files::Sha256::ofFile(path).value_or(QByteArray()).toHex() == p.checksum)
            return true;
    return false;
}

// The flags are stored all together or not at all, on sheets that had none:
// one of them flagged is the flags stored. A database that cannot be read
// tells nothing, so the user hears of the delivery.
bool flagsStored(const Parsed &p)
{
    if (p.sheetRows.isEmpty())
        return true;
    QByteArray rows = "[";
    for (const qint64 row : p.sheetRows)
        rows += QByteArray::number(row) + ',';
    rows.back() = ']';
    try {
        // One look for a month's sheets, the rows bound as one array.
        return lum::data::hasRow(lum::data::DbFile::Lumdata,
                                 QStringLiteral("SELECT 1 FROM BETEG WHERE rowid IN (SELECT value FROM json_each(?)) "
                                                "AND %1 = 1")
                                     .arg(flagColumn(p.kind)),
                                 {QString::fromLatin1(rows)});
    } catch (const lum::data::DbError &) {
    }
    return false;
}

} // namespace

RunRecord::RunRecord(RunKind kind, const QStringList &paths, const Delivery *delivery) : m_kind(kind), m_files(paths)
{
    lum::process::runBeside(making(delivery));
}

RunRecord::RunRecord(RunKind kind, const QStringList &paths, Meanwhile) : m_kind(kind), m_files(paths)
{
    m_making = std::make_unique<lum::process::StartedBeside>(making(nullptr));
}

std::function<void()> RunRecord::making(const Delivery *delivery)
{
    const QString workingFolder = lum::data::workingFolder();
    const QStringList folders = markedFolders(m_files, workingFolder);
    return [this, workingFolder, folders, delivery] {
        // The output folder is asked as the windows ask volumes before the
        // record touches it, and the record's work runs beside the window: a
        // share that stopped answering never holds the window's thread. A
        // folder that does not answer takes no mark, as one that is not there.
        bool answering = true;
        for (const QString &folder : folders)
            answering = answering && folderAnswers(folder).ok();
        make(workingFolder, folders, answering, delivery);
        // The record is named by the run's id.
        if (!m_path.isEmpty())
            m_runId = QFileInfo(m_path).fileName().right(kIdChars).toLatin1();
    };
}

QByteArray RunRecord::runId() const
{
    if (m_making)
        m_making->wait();
    return m_runId;
}

// A record of the kind still waiting for its folders (the medium of a run
// killed before is out) waits on under its own name, but what it delivered
// is this run's to deliver again: it is no longer told. One that waited for
// that word only goes.
static void setAsideRecordsOf(const QDir &work, RunKind kind)
{
    for (const QString &path : runRecords(work)) {
        const std::optional<Record> r = readRunRecord(path);
        if (!r || r->state != State::Named || r->p.run != kindName(kind))
            continue;
        if (r->p.files.isEmpty())
            dropRecord(path);
        else if (r->p.delivery)
            putState(path, State::Named, QByteArray(r->text).replace(r->p.deliveryLines, QByteArray()));
    }
}

void RunRecord::make(const QString &workingFolder, const QStringList &folders, bool answering,
                     const Delivery *delivery)
{
    const QStringList &paths = m_files;
    const QDir work(workingFolder);
    takeOverEarlierRecords(work);
    if (answering)
        for (const QString &folder : folders)
            cleanUpMovedMarks(folder, workingFolder);
    setAsideRecordsOf(work, m_kind);
    // The run's id names its record, and its marks where it has folders to mark.
    const QByteArray id = newId();
    const QString path = recordPath(work, id);
    const QByteArray workLine = line("work", work.absolutePath());
    if (answering) {
        m_seen = workLine + seenText(paths, folders);
        const QByteArray text = withKind(
            recordText(paths, folders.isEmpty() ? QByteArray() : id, m_seen + deliveryText(delivery)), m_kind);
        // The record is whole on the disk before the first mark, and the
        // marks are made before the record stands as made and the run
        // writes into their folders: a run killed before leaves the record
        // begun, naming the marks to remove; a record made waits for the
        // folders without its mark.
        if (folders.isEmpty()) {
            if (files::startLog(path, {kNamed, text}))
                m_path = path;
            return;
        }
        // The ids of the other records, read before this one is begun: its
        // own is no other run's, and a regular run's, which lists every
        // sheet it flags, takes a while to read.
        const QByteArrayList ids = recordIds(work);
        if (!files::startLog(path, {kBegun, text}))
            return;
        const QByteArray owner = QFile::encodeName(canonicalFolder(workingFolder)) + '\n';
        bool marked = true;
        for (const QString &folder : folders) {
            removeStrayMarks(folder, owner, ids, journalsLeft(work));
            const QString mark = markPath(folder, id);
            if (!makeMark(mark, owner + namesIn(folder, paths))) {
                marked = false;
                break;
            }
            m_marks << mark;
            m_devices << deviceOf(folder);
        }
        if (marked && putState(path, State::Named)) {
            m_path = path;
            m_id = id;
            return;
        }
        removeMarks(m_marks);
        m_marks.clear();
        m_devices.clear();
        // A folder that takes no mark (not there, full, read-only), which
        // the run will not write either: the record then goes by whether
        // its folders are there.
        if (putState(path, State::Named, recordText(paths, {}, workLine + deliveryText(delivery))))
            m_path = path;
        return;
    }
    // Folders that do not answer take no mark either.
    if (files::startLog(path, {kNamed, withKind(recordText(paths, {}, workLine + deliveryText(delivery)), m_kind)}))
        m_path = path;
}

RunRecord::~RunRecord()
{
    if (m_making) {
        try {
            m_making->wait();
        } catch (...) {
            // Nothing was made that could be ended.
        }
    }
    if (m_path.isEmpty())
        return;
    // Put down as ended before its marks go: a run killed in between leaves
    // its marks to the next clean-up, never a record waiting for a mark gone.
    const QString workingFolder = lum::data::workingFolder();
    // A set of the run left its journal (its folder went away as it gave
    // its names): the marks stand for its markers until it is settled.
    if (heldByJournal(journalsLeft(QDir(workingFolder)), m_runId)) {
        putState(m_path, State::Ended);
        return;
    }
    if (m_marks.isEmpty()) {
        dropRecord(m_path);
        return;
    }
    // Beside the window: the marks' folders may be on a medium or a share.
    lum::process::runBeside([&] {
        if (!putState(m_path, State::Ended)) {
            dropRecord(m_path);
            removeMarks(m_marks);
            return;
        }
        // A medium pulled out during the run keeps its mark: the record of it
        // waits for the medium, as a killed run's does. So does a mark whose
        // folder does not answer now (a share whose server went away): the
        // folders are asked first, as the windows ask volumes.
        QStringList marks, silent;
        QList<dev_t> devices;
        for (qsizetype i = 0; i < m_marks.size(); ++i) {
            if (folderAnswers(QFileInfo(m_marks[i]).absolutePath()).ok()) {
                marks << m_marks[i];
                devices << m_devices.value(i);
            } else {
                silent << m_marks[i];
            }
        }
        if (!keepMarksFor(m_path, m_id, m_files, kMarksMade, m_seen, removeMarksOrWait(marks, devices) + silent))
            dropRecord(m_path);
    });
}

void removeKilledRunFiles(const QString &workingFolder, const files::Reachable &reachable)
{
    const QDir work(workingFolder);
    takeOverEarlierRecords(work);
    const QList<QByteArray> journals = journalsLeft(work);
    takeOverCopiedRecords(work, journals);
    // A record naming a folder that does not answer waits for it. The
    // records are taken by their states, each state once over all of them:
    // ended, then begun (those two may leave marks waiting), then of marks
    // only, then made.
    for (const State state : {State::Ended, State::Begun, State::Marks, State::Named}) {
        for (const QString &path : runRecords(work)) {
            const std::optional<Record> r = readRunRecord(path);
            if (!r) {
                // Cut as its first entry was written (no file of its run
                // was), or not ours.
                if (state == State::Ended)
                    dropRecord(path);
                continue;
            }
            if (r->state != state || !answers(path, reachable) || heldByJournal(journals, r->p.id))
                continue;
            switch (state) {
            case State::Ended:
            case State::Begun:
                removeEndedRecord(path, workingFolder, state == State::Ended);
                break;
            case State::Marks:
                removeWaitingMarks(path, workingFolder, journals);
                break;
            case State::Named:
                cleanUpAfter(path, workingFolder, journals);
                break;
            }
        }
    }
}

QStringList recordFolders(const QString &workingFolder)
{
    const QDir work(workingFolder);
    const QString own = canonicalFolder(workingFolder);
    // Earlier versions' records too, not taken over yet.
    QList<Parsed> records;
    for (const QString &path : runRecords(work))
        if (const std::optional<Record> r = readRunRecord(path))
            records << r->p;
    for (const QString &name : earlierRecords(work))
        if (const std::optional<Parsed> p = readRecord(work.filePath(name)))
            records << *p;
    QStringList folders;
    for (const Parsed &p : records)
        for (const QString &file : p.files + p.archives) {
            const QString folder = QFileInfo(file).absolutePath();
            // The working folder by its path as the record gives it.
            if (!folders.contains(folder) && folder != own && folder != work.absolutePath())
                folders << folder;
        }
    return folders;
}

void tellUnflaggedDeliveries(const QString &workingFolder, const files::Reachable &reachable, QWidget *parent)
{
    const QDir work(workingFolder);
    // The files in place are not settled yet: the set decides later.
    if (!journalsLeft(work).isEmpty())
        return;
    bool handled = false; // a delivery's record was told and put down to its files
    for (const RunKind kind : {RunKind::Regular, RunKind::Correction})
        for (const QString &record : runRecords(work)) {
            const std::optional<Record> r = readRunRecord(record);
            if (!r || r->state != State::Named || r->p.run != kindName(kind) || !r->p.delivery)
                continue;
            const Parsed *p = &r->p;
            handled = true;
            // The archive in the output folder is read beside the window: the
            // folder answered a moment ago, but may have stopped since.
            bool inPlace = false;
            lum::process::runBeside([&] { inPlace = deliveredInPlace(*p, reachable); });
            if (inPlace && !flagsStored(*p))
                lum::ui::msgBox(
                    kDeliveredUnflaggedAtStart.arg(QFileInfo(p->archives.value(p->archives.size() - 1)).fileName(),
                                                   QDir::toNativeSeparators(p->outputFolder)),
                    lum::ui::OkOnly | int(lum::ui::Exclamation), QStringLiteral("Figyelmeztetés"), parent);
            // Told once: what is left of the record is its files' clean-up.
            if (!putState(record, State::Named, recordText(p->files, p->id, p->workLine)))
                dropRecord(record);
        }
    // The settle before cleaned up after every other record.
    if (handled)
        lum::process::runBeside([&] { removeKilledRunFiles(workingFolder, reachable); });
}

} // namespace lum::fundreport
