#include "platform/replaceset.h"

#include "platform/entrylog.h"
#include "platform/foldernames.h"
#include "platform/sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lum::files {
namespace {

// The journals this release writes; the release before it dropped any
// journal of the earlier name that it could not read.
constexpr char kJournalPrefix[] = ".lumaren-journal-";
constexpr char kEarlierJournalPrefix[] = ".lumaren-set-"; // still read
constexpr char kTemporaryInfix[] = ".lumaren-tmp-";
constexpr char kKeptInfix[] = ".lumaren-old-";
// A journal is a log (entrylog.h): its first entry the set's text, every
// later state of the set one entry appended to it, never a file beside it.
constexpr char kSetEntry[] = "set";
// The notes of a set's state: names are being given; the names are settled;
// and, with a folder's number, a later set has settled the journal's files
// in that folder and named its own there (the journal never acts on them
// again), or has given every one of their names again elsewhere while that
// folder was not there (the part waits without a word).
constexpr char kNamesNote[] = "names";
constexpr char kDoneNote[] = "done";
constexpr char kTakenNote[] = "taken";
constexpr char kAgainNote[] = "again";
// A set kept in its run's record (rather than a journal of its own) is over
// once its names are settled and its markers gone: its journal would go.
constexpr char kOverNote[] = "over";
// Where a journal of the release before, plain text with its notes as files
// beside it (`<journal>.names`, `.done`, `.taken-<n>`, `.again-<n>`), is
// written again as a log before it takes a note.
constexpr char kAsLogSuffix[] = ".log";
constexpr char kJournalHeader[] = "lumaren-set 2";
constexpr char kJournalEnd[] = "end";
constexpr int kSuffixChars = 6; // what mkstemp puts in place of "XXXXXX"
constexpr int kIdChars = 16;

// One file of a set as its journal lists it.
struct Named {
    int folder = 0;    // the set's folder it is in
    QByteArray name;   // its name there
    QByteArray suffix; // the six characters of its temporary name, which its kept name shares
    qint64 newSize = 0;
    QByteArray newSum;
    bool hadEarlier = false;
    qint64 earlierSize = 0;
    QByteArray earlierSum;
    // The names made of the above in the folder.
    QByteArray target, temporary, kept;
};

// A set as its journal lists it: its id, its folders (the first the
// journal's own) and its files.
struct Journal {
    QByteArray id;
    QList<QByteArray> folders;
    std::vector<Named> files;
};

// Where a set's entries live: a journal of its own, or the record of the
// report run it belongs to, among the run's entries, each of its entries
// tagged with the set's number within the run (a run's sets go one after
// the other, each numbered after the last one its record holds).
struct SetLog {
    QByteArray path; // the journal, or the run's record
    int number = 0;  // the set's number in the run's record; 0: a journal of its own
    bool inRecord() const { return number > 0; }
};

bool exists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat x {}, y {};
    return ::stat(a.constData(), &x) == 0 && ::stat(b.constData(), &y) == 0 && x.st_dev == y.st_dev
           && x.st_ino == y.st_ino;
}

// The SHA-256 sum of a file's bytes; empty when it cannot be read.
QByteArray sumOf(const QByteArray &path)
{
    return Sha256::ofFile(QFile::decodeName(path)).value_or(QByteArray());
}

// Whether the file holds these bytes: its size, then its sum.
bool holds(const QByteArray &path, qint64 size, const QByteArray &sum)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size && sumOf(path) == sum;
}

bool holdsNew(const Named &n)
{
    return holds(n.target, n.newSize, n.newSum);
}

bool holdsEarlier(const Named &n)
{
    return n.hadEarlier && holds(n.target, n.earlierSize, n.earlierSum);
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray inFolder(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder's path with every link followed; as given when it has none.
QByteArray canonicalFolder(const QByteArray &folder)
{
    char resolved[PATH_MAX];
    return ::realpath(folder.constData(), resolved) ? QByteArray(resolved) : folder;
}


// The set's folders whose names changed: each folder of its files and of
// its markers; the journal's own only where it holds files of the set.
void syncFolders(const Journal &journal)
{
    for (qsizetype i = 0; i < journal.folders.size(); ++i) {
        bool changed = i > 0;
        for (const Named &n : journal.files)
            changed = changed || n.folder == i;
        if (changed)
            syncFolder(journal.folders[i]);
    }
}

// A set's paths: its journal and the markers named after it.
struct SetPaths {
    SetLog journal;
    QList<QByteArray> markers; // by folder; the journal's folder has none
    // The mark of the run the set belongs to, by folder: the set's id is the
    // run's, and the run's mark, where it is, stands for the set's marker.
    QList<QByteArray> runMarks;
};

SetPaths pathsOf(const SetLog &log, const Journal &journal)
{
    SetPaths p{log, {}, {}};
    // A set of a run's record is named by the record and its number there.
    const QByteArray markerName = log.path.mid(log.path.lastIndexOf('/') + 1) + '.'
                                  + (log.inRecord() ? QByteArray::number(log.number) : journal.id);
    for (qsizetype i = 0; i < journal.folders.size(); ++i) {
        p.markers << (i == 0 ? QByteArray() : inFolder(journal.folders[i], markerName));
        p.runMarks << (i == 0 ? QByteArray() : inFolder(journal.folders[i], kRunMarkPrefix + journal.id));
    }
    return p;
}

// A note of a set's state: its kind, and the folder's number for those of
// a folder.
struct Note {
    const char *kind;
    int folder = -1;
};

QByteArray payloadOf(const Note &note)
{
    return note.folder < 0 ? QByteArray() : QByteArray::number(note.folder);
}

QByteArray keyOf(const QByteArray &kind, const QByteArray &payload)
{
    return payload.isEmpty() ? kind : kind + ' ' + payload;
}

// The file the release before kept the note in beside its journal.
QByteArray noteFile(const QByteArray &journalPath, const Note &note)
{
    return journalPath + '.' + note.kind + (note.folder < 0 ? QByteArray() : '-' + payloadOf(note));
}

// A set's entries in a run's record carry the set's number before their
// payload ("<n>" or "<n> <payload>").
QByteArray tagged(const SetLog &log, const QByteArray &payload)
{
    if (!log.inRecord())
        return payload;
    const QByteArray number = QByteArray::number(log.number);
    return payload.isEmpty() ? number : number + ' ' + payload;
}

// The number a set's entry of a record is tagged with, and its payload
// after it; 0 for an entry that is not a set's.
int tagOf(const LogEntry &entry, QByteArray *payload = nullptr)
{
    if (!isSetEntryKind(entry.kind))
        return 0;
    const qsizetype space = entry.payload.indexOf(' ');
    const QByteArray number = space < 0 ? entry.payload : entry.payload.left(space);
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok || n <= 0 || number.startsWith('+') || number.startsWith('0'))
        return 0;
    if (payload)
        *payload = space < 0 ? QByteArray() : entry.payload.mid(space + 1);
    return n;
}

// A set's journal as read: the set's text and the notes of its state.
struct JournalFile {
    bool read = false;      // the file could be read
    bool log = false;       // written as a log
    QByteArray bytes;       // the file's bytes
    QByteArray text;        // the set's text: a plain journal's bytes, a log's first entry
    QList<QByteArray> notes; // the log's notes, by keyOf
};

JournalFile readJournalFile(const SetLog &log)
{
    JournalFile j;
    QFile file(QFile::decodeName(log.path));
    if (!file.open(QIODevice::ReadOnly))
        return j;
    j.read = true;
    j.bytes = file.readAll();
    j.log = j.bytes.startsWith('#');
    if (log.inRecord()) {
        // The set's own entries among the run's, its text the first.
        bool begun = false;
        for (const LogEntry &entry : logEntries(j.bytes)) {
            QByteArray payload;
            if (tagOf(entry, &payload) != log.number)
                continue;
            if (!begun && entry.kind == kSetEntry)
                j.text = payload;
            else if (begun)
                j.notes << keyOf(entry.kind, payload);
            begun = begun || entry.kind == kSetEntry;
        }
        return j;
    }
    j.text = j.bytes;
    if (!j.log)
        return j;
    // A log without the set's text whole is read as nothing of a set.
    const QList<LogEntry> entries = logEntries(j.bytes);
    if (entries.isEmpty() || entries[0].kind != kSetEntry)
        return j;
    j.text = entries[0].payload;
    for (qsizetype i = 1; i < entries.size(); ++i)
        j.notes << keyOf(entries[i].kind, entries[i].payload);
    return j;
}

// Whether the journal, as read, or a note file of the release before
// beside it holds the note.
bool noted(const JournalFile &journal, const SetLog &log, const Note &note)
{
    return (!log.inRecord() && exists(noteFile(log.path, note)))
           || journal.notes.contains(keyOf(note.kind, payloadOf(note)));
}

// The same, the journal read now: after a note was added.
bool noted(const SetLog &log, const Note &note)
{
    return noted(readJournalFile(log), log, note);
}

// The note files the release before may have left beside the journal of a
// set of so many folders.
QList<QByteArray> noteFiles(const QByteArray &journalPath, qsizetype folders)
{
    QList<QByteArray> files{noteFile(journalPath, {kNamesNote}), noteFile(journalPath, {kDoneNote})};
    for (int i = 0; i < folders; ++i)
        files << noteFile(journalPath, {kTakenNote, i}) << noteFile(journalPath, {kAgainNote, i});
    return files;
}

// A plain journal of the release before becomes a log holding its text and
// every note found beside it: written whole under a name of its own, then
// put in the journal's place; the note files go after (one left by a kill
// says what the log says).
bool asLog(const QByteArray &journalPath, const QByteArray &text, qsizetype folders)
{
    const QByteArray next = journalPath + kAsLogSuffix;
    ::unlink(next.constData());
    if (!startLog(QFile::decodeName(next), {kSetEntry, text}))
        return false;
    QList<QByteArray> found;
    for (const QByteArray &file : noteFiles(journalPath, folders)) {
        if (!exists(file))
            continue;
        found << file;
        const QByteArray note = file.mid(journalPath.size() + 1);
        const qsizetype dash = note.indexOf('-');
        if (!appendToLog(QFile::decodeName(next), dash < 0 ? LogEntry{note, {}} : LogEntry{note.left(dash), note.mid(dash + 1)})) {
            const int error = errno;
            ::unlink(next.constData());
            errno = error;
            return false;
        }
    }
    if (::rename(next.constData(), journalPath.constData()) != 0) {
        const int error = errno;
        ::unlink(next.constData());
        errno = error;
        return false;
    }
    syncFolder(folderOf(journalPath));
    for (const QByteArray &file : found)
        ::unlink(file.constData());
    return true;
}

// Appends the note to the set's journal (or its run's record), flushed;
// false with errno set when it cannot. In a run's record a note may leave
// its flush to the next one (Flush::WithNext).
bool addNote(const SetLog &log, qsizetype folders, const Note &note, Flush flush = Flush::Now)
{
    if (log.inRecord())
        return appendToLog(QFile::decodeName(log.path), {note.kind, tagged(log, payloadOf(note))}, flush);
    const JournalFile j = readJournalFile(log);
    if (!j.read) {
        errno = ENOENT;
        return false;
    }
    if (!j.log && !asLog(log.path, j.text, folders))
        return false;
    return appendToLog(QFile::decodeName(log.path), {note.kind, payloadOf(note)});
}

// Whether the folder shows that it is the one the set wrote to: the set's
// marker, or the mark of its run.
bool markedFor(const SetPaths &paths, int folder)
{
    return exists(paths.markers[folder]) || exists(paths.runMarks[folder]);
}

void makeNames(Journal &journal)
{
    for (Named &n : journal.files) {
        n.target = inFolder(journal.folders[n.folder], n.name);
        n.temporary = n.target + kTemporaryInfix + n.suffix;
        n.kept = n.hadEarlier ? n.target + kKeptInfix + n.suffix : QByteArray();
    }
}

// Whether another run wrote into the folder after the set was cut: one of
// the set's names there holds bytes that are neither the set's new ones nor
// the earlier ones, nor its kept or temporary file under a second name.
bool writtenOverSince(const Journal &journal, int folder)
{
    for (const Named &n : journal.files)
        if (n.folder == folder && exists(n.target) && !holdsNew(n) && !holdsEarlier(n)
            && (n.kept.isEmpty() || !sameFile(n.target, n.kept)) && !sameFile(n.target, n.temporary))
            return true;
    return false;
}

// Puts the earlier files back and takes the new ones away, whatever part of
// the names was given: each earlier file kept goes back under its name; a
// new file with no earlier one goes; the temporary files go. A kept name goes
// only when the file under the name is the earlier one (a second name of it,
// or its very bytes); an earlier file that could not go back stays under its
// kept name; those names are returned. A folder another run wrote into since
// (writtenOverSince) is that run's: nothing is put back or removed there but
// the set's own kept and temporary names. Only the files of one folder,
// where folder is given.
QStringList putBack(const Journal &journal, int folder = -1)
{
    QList<int> overwritten;
    for (int f = 0; f < journal.folders.size(); ++f)
        if ((folder < 0 || f == folder) && writtenOverSince(journal, f))
            overwritten << f;
    QStringList stay;
    for (const Named &n : journal.files) {
        if (folder >= 0 && n.folder != folder)
            continue;
        if (overwritten.contains(n.folder)) {
            for (const QByteArray &own : {n.kept, n.temporary})
                if (!own.isEmpty() && exists(own))
                    ::unlink(own.constData());
            continue;
        }
        if (!n.kept.isEmpty() && exists(n.kept)) {
            if (!exists(n.target) || holdsNew(n) || sameFile(n.target, n.kept) || holdsEarlier(n))
                ::rename(n.kept.constData(), n.target.constData());
            // Two names of one file: the rename leaves both.
            if (exists(n.kept) && (sameFile(n.target, n.kept) || holdsEarlier(n)))
                ::unlink(n.kept.constData());
            if (exists(n.kept))
                stay << QFile::decodeName(n.kept);
        } else if (!n.hadEarlier && holdsNew(n)) {
            ::unlink(n.target.constData());
        }
        if (exists(n.temporary))
            ::unlink(n.temporary.constData());
    }
    return stay;
}

// Every new file has its name: only the earlier files kept are left to go
// (of one folder, where folder is given).
void letGo(const Journal &journal, int folder = -1)
{
    for (const Named &n : journal.files) {
        if (folder >= 0 && n.folder != folder)
            continue;
        if (!n.kept.isEmpty() && exists(n.kept))
            ::unlink(n.kept.constData());
        if (exists(n.temporary))
            ::unlink(n.temporary.constData());
    }
}

// The names are settled (or were never given): the journal says so, then
// the set's temporary files, its markers and its journal go. A folder gone
// meanwhile (there() false: a medium pulled out) keeps its marker, and the
// journal stays to remove it once the folder is back.
// Whether the set may have made markers of its own, and left files under
// their temporary names: a set under way knows it made no marker (its run's
// mark stood for them) and, once every file took its name, that none is
// left, which spares looking for them on a medium where each look is slow.
enum class Markers { Maybe, None };
enum class Temporaries { Maybe, None };

void finish(const Journal &journal, const SetPaths &paths, const std::function<bool()> &there = {},
            Markers made = Markers::Maybe, Temporaries temporaries = Temporaries::Maybe)
{
    // Flushed before a marker goes. In a run's record with no marker of the
    // set's own (its run's mark stands for them) the note that the set is
    // over follows at once and flushes both.
    bool markers = false;
    if (made == Markers::Maybe)
        for (const QByteArray &marker : paths.markers)
            markers = markers || (!marker.isEmpty() && exists(marker));
    const bool doneFlushed = markers || !paths.journal.inRecord();
    addNote(paths.journal, journal.folders.size(), {kDoneNote}, doneFlushed ? Flush::Now : Flush::WithNext);
    // The folders are flushed where a name went: no temporary nor marker is
    // left there once the set is over.
    bool removed = false;
    for (const Named &n : journal.files)
        if (temporaries == Temporaries::Maybe && exists(n.temporary))
            removed = ::unlink(n.temporary.constData()) == 0 || removed;
    for (const QByteArray &marker : paths.markers)
        if (made == Markers::Maybe && !marker.isEmpty())
            removed = ::unlink(marker.constData()) == 0 || removed;
    if (removed)
        syncFolders(journal);
    if (there && !there()) {
        if (!doneFlushed)
            flushLog(QFile::decodeName(paths.journal.path));
        return;
    }
    if (paths.journal.inRecord()) {
        // The record is the run's: the set's last entry says it is over.
        addNote(paths.journal, journal.folders.size(), {kOverNote});
        return;
    }
    ::unlink(paths.journal.path.constData());
    syncFolder(journal.folders[0]);
    // What a kill left of a journal made a log.
    QList<QByteArray> left = noteFiles(paths.journal.path, journal.folders.size());
    left << paths.journal.path + kAsLogSuffix;
    for (const QByteArray &file : left)
        if (exists(file))
            ::unlink(file.constData());
}

QByteArray sizeField(bool present, qint64 size)
{
    return present ? QByteArray::number(size) : QByteArray();
}

QByteArray journalText(const Journal &journal)
{
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    QList<QByteArray> fields{journal.id, QByteArray::number(journal.folders.size())};
    fields += journal.folders;
    for (const Named &n : journal.files)
        fields << QByteArray::number(n.folder) << n.name << n.suffix << QByteArray::number(n.newSize)
               << n.newSum.toHex() << sizeField(n.hadEarlier, n.earlierSize) << n.earlierSum.toHex();
    for (const QByteArray &field : fields)
        text += field + '\0';
    return text + kJournalEnd + '\n';
}

bool isHex(const QByteArray &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isSuffix(const QByteArray &text)
{
    if (text.size() != kSuffixChars)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// A name in a folder, never a path: no slash, not "." or "..".
bool isPlainName(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

bool isFolderPath(const QByteArray &path)
{
    return path.startsWith('/') && QFile::encodeName(QDir::cleanPath(QFile::decodeName(path))) == path;
}

std::optional<qint64> sizeOf(const QByteArray &field)
{
    bool ok = false;
    const qint64 size = field.toLongLong(&ok);
    return ok && size >= 0 ? std::optional(size) : std::nullopt;
}

// The set a journal lists; nothing when it is not whole or names anything
// but plain names in its own folders.
std::optional<Journal> readJournal(const QByteArray &text)
{
    const QByteArray header = QByteArray(kJournalHeader) + '\n';
    const QByteArray end = QByteArray(kJournalEnd) + '\n';
    if (!text.startsWith(header) || !text.endsWith(end) || text.size() < header.size() + end.size())
        return std::nullopt;
    const QByteArray body = text.mid(header.size(), text.size() - header.size() - end.size());
    QList<QByteArray> fields = body.split('\0');
    if (fields.size() < 3 || !fields.takeLast().isEmpty())
        return std::nullopt;
    Journal journal;
    journal.id = fields.takeFirst();
    bool ok = false;
    const int folders = fields.takeFirst().toInt(&ok);
    if (!isHex(journal.id, kIdChars) || !ok || folders < 1 || fields.size() < folders)
        return std::nullopt;
    journal.folders = fields.mid(0, folders);
    fields.remove(0, folders);
    for (const QByteArray &f : journal.folders)
        if (!isFolderPath(f))
            return std::nullopt;
    constexpr int kFields = 7;
    if (fields.isEmpty() || fields.size() % kFields != 0)
        return std::nullopt;
    for (qsizetype i = 0; i < fields.size(); i += kFields) {
        Named n;
        n.folder = fields[i].toInt(&ok);
        n.name = fields[i + 1];
        n.suffix = fields[i + 2];
        const std::optional<qint64> newSize = sizeOf(fields[i + 3]);
        n.newSum = QByteArray::fromHex(fields[i + 4]);
        n.hadEarlier = !fields[i + 5].isEmpty();
        const std::optional<qint64> earlierSize = n.hadEarlier ? sizeOf(fields[i + 5]) : std::optional<qint64>(0);
        n.earlierSum = QByteArray::fromHex(fields[i + 6]);
        if (!ok || n.folder < 0 || n.folder >= folders || !isPlainName(n.name) || !isSuffix(n.suffix) || !newSize
            || !earlierSize || !isHex(fields[i + 4], 64) || (n.hadEarlier ? !isHex(fields[i + 6], 64) : !fields[i + 6].isEmpty()))
            return std::nullopt;
        n.newSize = *newSize;
        n.earlierSize = *earlierSize;
        journal.files.push_back(n);
    }
    return journal;
}

// Starts the set's entries: in the record of its run (the run of runId in
// the journal folder, where that is a log with a whole entry), the set
// numbered after the last one there; otherwise a journal of its own, a log
// under a name of its own, flushed with its folder. Its place, or an empty
// path with errno set.
SetLog writeJournal(const Journal &journal, const QByteArray &runId, Flush flush)
{
    if (!runId.isEmpty()) {
        const QByteArray record = inFolder(journal.folders[0], kRunRecordPrefix + runId);
        const std::optional<QList<LogEntry>> entries = readLog(QFile::decodeName(record));
        if (entries && !entries->isEmpty()) {
            SetLog log{record, 1};
            for (const LogEntry &entry : *entries)
                log.number = std::max(log.number, tagOf(entry) + 1);
            if (!appendToLog(QFile::decodeName(record), {kSetEntry, tagged(log, journalText(journal))}, flush))
                return {};
            return log;
        }
    }
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = kJournalPrefix;
        for (int i = 0; i < kSuffixChars; ++i)
            name += kChars[QRandomGenerator::system()->bounded(int(sizeof kChars - 1))];
        const QByteArray path = inFolder(journal.folders[0], name);
        if (startLog(QFile::decodeName(path), {kSetEntry, journalText(journal)}))
            return {path};
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// A set's note or marker: a file that did not exist (see makeNewFile).
bool makeMark(const QByteArray &path, const QByteArray &bytes = {})
{
    return makeNewFile(path, bytes);
}

// Whether the folder holds one of the set's own names: a temporary or kept
// name of its files, which no other folder has.
bool hasOwnNames(const Journal &journal, int folder)
{
    for (const Named &n : journal.files)
        if (n.folder == folder && (exists(n.temporary) || (!n.kept.isEmpty() && exists(n.kept))))
            return true;
    return false;
}

// Whether every file of the set in the folder holds its new bytes.
bool holdsAllNew(const Journal &journal, int folder)
{
    for (const Named &n : journal.files)
        if (n.folder == folder && !holdsNew(n))
            return false;
    return true;
}

// Whether nothing of the set is left to settle in the folder: none of its
// own names there, and every one of its files there holding the new bytes,
// or every one the earlier bytes. So a journal kept in a copy of the working
// folder whose set another copy settled (its marker gone) ends.
bool settledIn(const Journal &journal, int folder)
{
    if (hasOwnNames(journal, folder))
        return false;
    bool allNew = true, allEarlier = true;
    for (const Named &n : journal.files)
        if (n.folder == folder) {
            allNew = allNew && holdsNew(n);
            allEarlier = allEarlier && holdsEarlier(n);
        }
    return allNew || allEarlier;
}

// Whether a file of the set in the folder holds the new or the earlier bytes.
bool holdsItsBytes(const Journal &journal, int folder)
{
    for (const Named &n : journal.files)
        if (n.folder == folder && (holdsNew(n) || holdsEarlier(n)))
            return true;
    return false;
}

bool hasFilesIn(const Journal &journal, int folder)
{
    for (const Named &n : journal.files)
        if (n.folder == folder)
            return true;
    return false;
}

QList<WaitingSet> waitingFor(const Journal &journal, const SetPaths &paths,
                             const QList<int> &folders)
{
    QList<WaitingSet> waiting;
    for (const int f : folders) {
        if (noted(paths.journal, {kAgainNote, f}))
            continue; // made again by a later set: settled when back, never told
        WaitingSet w{QFile::decodeName(paths.journal.path), QFile::decodeName(journal.folders[f]), {}};
        for (const Named &n : journal.files)
            if (n.folder == f)
                w.files << QFile::decodeName(n.name);
        waiting << w;
    }
    return waiting;
}

// A file's bytes (a marker's); empty when it cannot be read.
QByteArray fileBytes(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The set's text of a journal; empty when it cannot be read.
QByteArray journalBytes(const SetLog &log)
{
    return readJournalFile(log).text;
}

// A journal of the folder as its settle sees it: its names made, its files
// in folders a later set has taken over left out. Nothing when it cannot
// be read.
std::optional<Journal> journalOf(const JournalFile &file, const SetLog &log,
                                 const QByteArray &journalFolder)
{
    std::optional<Journal> journal = readJournal(file.text);
    if (!journal)
        return std::nullopt;
    journal->folders[0] = journalFolder;
    makeNames(*journal);
    QList<bool> taken;
    for (int f = 0; f < journal->folders.size(); ++f)
        taken << noted(file, log, {kTakenNote, f});
    std::erase_if(journal->files, [&](const Named &n) { return taken[n.folder]; });
    return journal;
}

// The paths of the journal's files whose names no set of its folder gives.
QStringList refusedNames(const Journal &journal, const NameRule &names)
{
    QStringList refused;
    if (names)
        for (const Named &n : journal.files)
            if (!names(QFile::decodeName(n.name)))
                refused << QFile::decodeName(n.target);
    return refused;
}

// Settles the journal's files in one folder alone, the way a whole set's
// are: the new files stay where each of them has its name (or the names
// are settled already), otherwise the earlier files are put back.
void settlePart(const Journal &journal, const SetPaths &paths, int folder)
{
    if (!noted(paths.journal, {kDoneNote}) && noted(paths.journal, {kNamesNote})) {
        bool whole = true;
        for (const Named &n : journal.files)
            whole = whole && (n.folder != folder || holdsNew(n));
        if (!whole) {
            putBack(journal, folder);
            syncFolder(journal.folders[folder]);
            return;
        }
    }
    letGo(journal, folder);
    syncFolder(journal.folders[folder]);
}

// Settles one journal; the folders it waits for, or the journal itself when
// it cannot be read or names what no set of its folder gives, and is kept.
QList<WaitingSet> settle(const SetLog &log, const QByteArray &journalFolder, const NameRule &names,
                         const Reachable &reachable)
{
    const QByteArray &journalPath = log.path;
    const QList<WaitingSet> unreadable{{QFile::decodeName(journalPath), QString(), {}}};
    const JournalFile file = readJournalFile(log);
    if (!file.read)
        return unreadable;
    std::optional<Journal> journal = journalOf(file, log, journalFolder);
    // A set's entry in a run's record is whole or not there at all.
    if (!journal && log.inRecord())
        return unreadable;
    if (!journal) {
        // A journal of ours cut short (a power cut while it was written)
        // with no names given after it: nothing but its temporary files was
        // made, and they go at the next write of their files. A log holds
        // no note before its first entry is whole; one cut within that
        // entry's text is kept all the same, as any other: the folders may
        // hold two runs' files.
        const QByteArray header = QByteArray(kJournalHeader) + '\n';
        const QByteArray logHead = QByteArray("#") + kSetEntry + ' ';
        const qsizetype eol = file.bytes.indexOf('\n');
        const bool ours = file.log ? (file.bytes.startsWith(logHead) || logHead.startsWith(file.bytes))
                                         && (eol < 0 || eol == file.bytes.size() - 1)
                                   : file.text.startsWith(header) || header.startsWith(file.text);
        if (!ours || exists(noteFile(journalPath, {kNamesNote})))
            return unreadable;
        ::unlink(journalPath.constData());
        ::unlink(noteFile(journalPath, {kDoneNote}).constData());
        syncFolder(journalFolder);
        return {};
    }
    // A journal that names files no set gives (a program's database, a
    // file of another program) was not written by a set: it touches nothing.
    if (const QStringList refused = refusedNames(*journal, names); !refused.isEmpty())
        return {{QFile::decodeName(journalPath), QString(), refused}};
    const SetPaths paths = pathsOf(log, *journal);

    // A folder that does not answer is never looked at: the set waits for it.
    QList<int> absent;
    for (int i = 1; reachable && i < journal->folders.size(); ++i)
        if (hasFilesIn(*journal, i) && !reachable(journal->folders[i]))
            absent << i;
    if (!absent.isEmpty())
        return waitingFor(*journal, paths, absent);
    if (noted(file, log, {kDoneNote})) {
        // The names are settled; only the set's markers and notes are left
        // to go. A folder whose marker went already shows the set's files
        // (every new one had its name); one that shows nothing of the set,
        // neither those nor the earlier ones, is another (a medium in the
        // place of the set's) and is waited for. Where a later set gave the
        // same names again, only the set's new files, every one, show its
        // folder.
        for (int i = 1; i < journal->folders.size(); ++i) {
            if (!hasFilesIn(*journal, i) || markedFor(paths, i))
                continue;
            if (noted(file, log, {kAgainNote, i}) ? !holdsAllNew(*journal, i)
                                       : !hasOwnNames(*journal, i) && !holdsItsBytes(*journal, i))
                absent << i;
        }
    } else if (noted(file, log, {kNamesNote})) {
        // Names may have been given: every folder must be the one the set
        // wrote to, as its marker shows, unless nothing is left to do there.
        for (int i = 1; i < journal->folders.size(); ++i)
            if (hasFilesIn(*journal, i) && !markedFor(paths, i) && !settledIn(*journal, i))
                absent << i;
    } else {
        // No name given yet: the set's temporary files are in each of its
        // folders, which may have their marker already.
        for (int i = 1; i < journal->folders.size(); ++i)
            if (hasFilesIn(*journal, i) && !markedFor(paths, i) && !hasOwnNames(*journal, i)
                && !settledIn(*journal, i))
                absent << i;
    }
    if (!absent.isEmpty())
        return waitingFor(*journal, paths, absent);

    if (noted(file, log, {kNamesNote})) {
        bool whole = true;
        for (const Named &n : journal->files)
            whole = whole && holdsNew(n);
        if (whole)
            letGo(*journal);
        else
            putBack(*journal);
        syncFolders(*journal);
    }
    finish(*journal, paths);
    return {};
}

// The journals of the folder, by name; those of the earlier name first.
QStringList journalsIn(const QDir &folder)
{
    QStringList names;
    for (const char *prefix : {kEarlierJournalPrefix, kJournalPrefix})
        names += filesMatching(folder.path(), QString(QLatin1String(prefix) + QStringLiteral("??????")));
    return names;
}

// The numbers of the sets a run's record holds that are not over.
QList<int> setsNotOver(const QList<LogEntry> &entries)
{
    QList<int> begun, over;
    for (const LogEntry &entry : entries) {
        const int n = tagOf(entry);
        if (n > 0 && entry.kind == kSetEntry && !begun.contains(n))
            begun << n;
        else if (n > 0 && entry.kind == kOverNote)
            over << n;
    }
    begun.removeIf([&](int n) { return over.contains(n); });
    return begun;
}

// The sets still to be settled whose entries are in the folder: its
// journals, then the sets of its runs' records that are not over.
QList<SetLog> setsIn(const QDir &folder, const QByteArray &at)
{
    QList<SetLog> sets;
    for (const QString &name : journalsIn(folder))
        sets << SetLog{inFolder(at, QFile::encodeName(name))};
    for (const QString &name :
         filesMatching(folder.path(), QString(QLatin1String(kRunRecordPrefix) + QString(kIdChars, u'?')))) {
        const QByteArray path = inFolder(at, QFile::encodeName(name));
        if (const std::optional<QList<LogEntry>> entries = readLog(QFile::decodeName(path)))
            for (const int n : setsNotOver(*entries))
                sets << SetLog{path, n};
    }
    return sets;
}

// Removes the note files of the release before (and a log being made of its
// journal) beside a journal that is gone: a kill just before the last one's
// turn, or a journal deleted by hand (one that could not be read, once the
// report was made again).
void removeNotesLeft(const QDir &folder, const QByteArray &at)
{
    static const QRegularExpression note(
        QStringLiteral("^(\\.lumaren-(?:set|journal)-[^/]{6})\\.(?:%1|%2|(?:%3|%4)-[0-9]+|%5)$")
            .arg(QLatin1String(kNamesNote), QLatin1String(kDoneNote), QLatin1String(kTakenNote),
                 QLatin1String(kAgainNote), QLatin1String(kAsLogSuffix + 1)));
    bool removed = false;
    for (const QString &name : filesMatching(folder.path(), u".lumaren-*")) {
        const QRegularExpressionMatch m = note.match(name);
        if (m.hasMatch() && !folder.exists(m.captured(1))) {
            ::unlink(inFolder(at, QFile::encodeName(name)).constData());
            removed = true;
        }
    }
    if (removed)
        syncFolder(at);
}

// A key of a file's place: two paths of one file in one folder are one file.
QString placeOf(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

QByteArray newId()
{
    static_assert(kIdChars == 16, "a set's id is a random id");
    return randomId();
}

// The journal with the folder its set's marker is in now, where that is a
// folder of the later set at another path than the journal names (the
// medium mounted elsewhere); nothing when no marker of it is found so (nor,
// the names settled, every one of its new files), or more than one of its
// folders could be the one.
std::optional<std::pair<Journal, int>> movedTo(const Journal &journal, const SetPaths &paths, const Journal &later,
                                               const Reachable &reachable)
{
    QList<int> missing;
    for (int f = 1; f < journal.folders.size(); ++f) {
        if (reachable && !reachable(journal.folders[f]))
            return std::nullopt; // whether its marker is there is not known
        if (hasFilesIn(journal, f) && !markedFor(paths, f))
            missing << f;
    }
    if (missing.size() != 1)
        return std::nullopt;
    const int f = missing[0];
    const QByteArray markerName = paths.markers[f].mid(paths.markers[f].lastIndexOf('/') + 1);
    const QByteArray runMarkName = kRunMarkPrefix + journal.id;
    for (qsizetype l = 1; l < later.folders.size(); ++l) {
        const QByteArray &folder = later.folders[l];
        if (journal.folders.contains(folder))
            continue;
        Journal moved = journal;
        moved.folders[f] = folder;
        makeNames(moved);
        // Once its names are settled the set's marker may have gone: its
        // folder is then known by every one of its new files.
        if (exists(inFolder(folder, markerName)) || exists(inFolder(folder, runMarkName))
            || (noted(paths.journal, {kDoneNote}) && holdsAllNew(moved, f)))
            return std::pair{moved, f};
    }
    return std::nullopt;
}

// A later set takes over from the journals that wait in its journal
// folder. Before any of its names (its journal not written yet), a part of
// one in a folder that is there and where the later set gives one of the
// part's names is settled alone and left to the later set: the journal
// never acts on that folder again, so it can never undo the later set's
// files. A journal with every part taken over ends. Once every one of its
// names is given (madeAgain), a part in a folder that is not there whose
// every name the later set gave is waited for without a word.
ReplaceResult takeOver(const Journal &later, const NameRule &names, const Reachable &reachable, bool madeAgain = false)
{
    const QByteArray &at = later.folders[0];
    const auto givesIn = [&](const QByteArray &folder, const QByteArray &name) {
        for (const Named &n : later.files)
            if (n.name == name && (folder.isEmpty() || later.folders[n.folder] == folder))
                return true;
        return false;
    };
    for (const SetLog &path : setsIn(QDir(QFile::decodeName(at)), at)) {
        std::optional<Journal> journal = journalOf(readJournalFile(path), path, at);
        if (!journal || !refusedNames(*journal, names).isEmpty())
            continue; // never acted on
        // The same medium mounted at another path than the set's: the set's
        // marker in a folder of the later set shows it.
        const std::optional<std::pair<Journal, int>> moved = movedTo(*journal, pathsOf(path, *journal), later, reachable);
        if (moved)
            journal = moved->first;
        const SetPaths paths = pathsOf(path, *journal);
        for (int f = 0; f < journal->folders.size(); ++f) {
            bool oneName = false, everyName = hasFilesIn(*journal, f);
            for (const Named &n : journal->files)
                if (n.folder == f) {
                    oneName = oneName || givesIn(journal->folders[f], n.name);
                    everyName = everyName && givesIn({}, n.name);
                }
            const bool there = f == 0 || (moved && moved->second == f)
                               || ((!reachable || reachable(journal->folders[f])) && markedFor(paths, f));
            if (madeAgain) {
                if (!there && everyName && !noted(path, {kAgainNote, f})
                    && !addNote(path, journal->folders.size(), {kAgainNote, f}))
                    return {errno ? errno : EIO, Step::Open};
            } else if (there && oneName) {
                settlePart(*journal, paths, f);
                if (!addNote(path, journal->folders.size(), {kTakenNote, f}))
                    return {errno ? errno : EIO, Step::Open};
                if (f > 0)
                    ::unlink(paths.markers[f].constData());
            }
        }
        const std::optional<Journal> left = journalOf(readJournalFile(path), path, at);
        if (left && left->files.empty())
            finish(*left, pathsOf(path, *left));
    }
    return {};
}

// Removes from a folder of a set the markers of sets of its journal folder
// whose journal will never act on the folder: gone (deleted by hand, or by
// the release before, which dropped one it could not read), unreadable, or
// naming files no set gives. A marker of another journal folder's set stays.
void removeMarkersLeft(const QByteArray &folder, const QByteArray &journalFolder, const NameRule &names)
{
    const QDir dir(QFile::decodeName(folder));
    for (const QString &name : filesMatching(dir.path(), u".lumaren-*")) {
        // Only a journal's or a record's name can start a marker's (a run's
        // mark is none): the patterns are compiled where there is one.
        if (!name.startsWith(u".lumaren-set-") && !name.startsWith(u".lumaren-journal-")
            && !name.startsWith(QLatin1String(kRunRecordPrefix)))
            continue;
        static const QRegularExpression marker(
            QStringLiteral("^(\\.lumaren-(?:set|journal)-[^/]{6})\\.([0-9a-f]{%1})$").arg(kIdChars));
        // The marker of a set of a run's record: the record's name and the set's number.
        static const QRegularExpression recordMarker(
            QStringLiteral("^(%1[0-9a-f]{%2})\\.([1-9][0-9]{0,8})$").arg(QRegularExpression::escape(QLatin1String(kRunRecordPrefix))).arg(kIdChars));
        QRegularExpressionMatch m = marker.match(name);
        const bool inRecord = !m.hasMatch();
        if (inRecord)
            m = recordMarker.match(name);
        if (!m.hasMatch())
            continue;
        const QByteArray path = inFolder(folder, QFile::encodeName(name));
        const QByteArray owner = fileBytes(path);
        if (!owner.isEmpty() && owner != journalFolder)
            continue;
        const SetLog log{inFolder(journalFolder, QFile::encodeName(m.captured(1))), inRecord ? m.captured(2).toInt() : 0};
        const JournalFile file = readJournalFile(log);
        const std::optional<Journal> journal = journalOf(file, log, journalFolder);
        if (journal && (inRecord ? !noted(file, log, {kOverNote}) : journal->id == m.captured(2).toLatin1())
            && refusedNames(*journal, names).isEmpty())
            continue;
        ::unlink(path.constData());
    }
}

// Whether the folder is still the one it was (a medium pulled out leaves
// its mount folder, or nothing, or a file system that refuses every call).
bool stillThere(const QByteArray &folder, const struct stat &was)
{
    struct stat st {};
    return ::stat(folder.constData(), &st) == 0 && st.st_dev == was.st_dev && st.st_ino == was.st_ino;
}

bool isEarlier(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file, unchanged as far as the file system tells.
bool sameState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size
           && sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

// An earlier file of a set read and summed on a thread of its own while the
// set's new file is written: a report and its copy replace earlier ones of
// tens of megabytes, whose sums the commit would otherwise wait for at its
// end. The commit takes the sum only where the file under the name is
// plainly the one read: the same file with the same size and times before
// the read, after it and at the commit, and last changed before the new
// file's temporary was made beside it. The two times come from one clock,
// the file system's, to its precision (two seconds on FAT), so a change
// after the read could not show the time read. Elsewhere the commit reads
// the file again.
class EarlierRead {
public:
    // Files smaller than this are summed at the commit: a thread costs more.
    static constexpr qint64 kFrom = qint64(1) << 20;

    EarlierRead(const QByteArray &target, const QByteArray &temporary)
        : m_target(target), m_temporary(temporary), m_thread([this] { read(); })
    {
    }
    ~EarlierRead()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    EarlierRead(const EarlierRead &) = delete;
    EarlierRead &operator=(const EarlierRead &) = delete;

    // The sum, where the file now under the name (as lstat gives it) is the
    // one read; nothing where it must be read again.
    std::optional<QByteArray> sumOf(const struct stat &now)
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_sum.isEmpty() || !sameState(m_before, m_after) || !sameState(m_before, now)
            || !isEarlier(m_before.st_mtim, m_made.st_mtim) || !isEarlier(m_before.st_ctim, m_made.st_ctim))
            return std::nullopt;
        return m_sum;
    }

private:
    void read()
    {
        if (::stat(m_temporary.constData(), &m_made) != 0)
            return;
        const int fd = ::open(m_target.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        if (::fstat(fd, &m_before) == 0 && S_ISREG(m_before.st_mode)) {
            Sha256 sum;
            QByteArray part(qsizetype(kFrom), Qt::Uninitialized);
            ssize_t got = 0;
            while (!m_stop && (got = ::read(fd, part.data(), size_t(part.size()))) > 0)
                sum.addData(QByteArrayView(part.constData(), got));
            if (!m_stop && got == 0 && ::fstat(fd, &m_after) == 0)
                m_sum = sum.result();
        }
        ::close(fd);
    }

    const QByteArray m_target, m_temporary;
    std::atomic<bool> m_stop{false};
    struct stat m_made {}, m_before {}, m_after {};
    QByteArray m_sum;
    std::thread m_thread; // last: it reads the members above
};

} // namespace

bool isSetEntryKind(const QByteArray &kind)
{
    for (const char *set : {kSetEntry, kNamesNote, kDoneNote, kTakenNote, kAgainNote, kOverNote})
        if (kind == set)
            return true;
    return false;
}

bool setsLeftIn(const QString &runRecord)
{
    const std::optional<QList<LogEntry>> entries = readLog(runRecord);
    return entries && !setsNotOver(*entries).isEmpty();
}

struct ReplacementSet::Entry {
    Entry(const QString &p, mode_t mode) : path(p), place(placeOf(p)), file(p, mode)
    {
        file.sumAsWritten();
        struct stat st {};
        if (!file.temporary().isEmpty() && ::lstat(file.target().constData(), &st) == 0 && S_ISREG(st.st_mode)
            && st.st_size >= EarlierRead::kFrom) {
            try {
                earlier = std::make_unique<EarlierRead>(file.target(), file.temporary());
            } catch (const std::system_error &) {
                // No thread to be had: the commit reads it.
            }
        }
    }
    QString path, place;
    Replacement file;
    std::unique_ptr<EarlierRead> earlier; // the earlier file read meanwhile, if large
};

QList<WaitingSet> recoverSets(const QString &journalFolder, const NameRule &names, const Reachable &reachable)
{
    const QDir folder(journalFolder);
    const QByteArray at = canonicalFolder(QFile::encodeName(folder.absolutePath()));
    QList<WaitingSet> waiting;
    for (const SetLog &log : setsIn(folder, at))
        waiting += settle(log, at, names, reachable);
    removeNotesLeft(folder, at);
    return waiting;
}

QStringList journalFolders(const QString &journalFolder)
{
    const QDir folder(journalFolder);
    const QByteArray at = QFile::encodeName(folder.absolutePath());
    QStringList folders;
    for (const SetLog &log : setsIn(folder, at))
        if (const std::optional<Journal> journal = readJournal(journalBytes(log)))
            for (const QByteArray &f : journal->folders.mid(1))
                if (!folders.contains(QFile::decodeName(f)))
                    folders << QFile::decodeName(f);
    return folders;
}

QList<QByteArray> journalTexts(const QString &journalFolder)
{
    const QDir folder(journalFolder);
    const QByteArray at = canonicalFolder(QFile::encodeName(folder.absolutePath()));
    QList<QByteArray> texts;
    for (const SetLog &path : setsIn(folder, at)) {
        const JournalFile file = readJournalFile(path);
        const std::optional<Journal> journal = journalOf(file, path, at);
        bool told = !journal;
        if (journal)
            for (const Named &n : journal->files)
                told = told || !noted(file, path, {kAgainNote, n.folder});
        if (told)
            texts << file.text;
    }
    return texts;
}

ReplacementSet::ReplacementSet(const QString &journalFolder, NameRule names, Reachable reachable, SettleFirst settle,
                               const QByteArray &runId)
    : m_journalFolder(canonicalFolder(QFile::encodeName(QFileInfo(journalFolder).absoluteFilePath()))),
      m_names(std::move(names)), m_reachable(std::move(reachable)), m_runId(isHex(runId, kIdChars) ? runId : QByteArray())
{
    if (settle == SettleFirst::Yes)
        recoverSets(journalFolder, m_names, m_reachable);
}

ReplacementSet::~ReplacementSet() = default;

Replacement &ReplacementSet::add(const QString &path, mode_t newMode)
{
    m_files.push_back(std::make_unique<Entry>(path, newMode));
    return m_files.back()->file;
}

ReplaceResult ReplacementSet::stage(const QString &path, const QByteArray &bytes, mode_t newMode)
{
    const QString place = placeOf(path);
    for (const auto &e : m_files)
        if (e->place == place)
            return e->file.result();
    Replacement &file = add(path, newMode);
    file.write(bytes.constData(), bytes.size());
    const ReplaceResult result = file.finish();
    if (!result.ok())
        m_failedPath = path;
    return result;
}

ReplaceResult ReplacementSet::failAt(size_t index, const ReplaceResult &result)
{
    m_failedPath = m_files[index]->path;
    return result;
}

ReplaceResult ReplacementSet::commit()
{
    if (m_committed)
        return {};
    // Every file whole under its temporary name before anything has a name.
    for (size_t i = 0; i < m_files.size(); ++i) {
        const ReplaceResult r = m_files[i]->file.finish();
        if (!r.ok())
            return failAt(i, r);
    }
    if (m_files.empty())
        return {};
    Journal journal;
    journal.id = m_runId.isEmpty() ? newId() : m_runId;
    journal.folders << m_journalFolder;
    std::vector<size_t> firstIn{0}; // the first file of each folder, for a failure of its marker
    for (size_t i = 0; i < m_files.size(); ++i) {
        const Replacement &f = m_files[i]->file;
        const QByteArray folder = canonicalFolder(folderOf(f.target()));
        Named n;
        n.folder = int(journal.folders.indexOf(folder));
        if (n.folder < 0) {
            n.folder = int(journal.folders.size());
            journal.folders << folder;
            firstIn.push_back(i);
        }
        n.name = f.target().mid(f.target().lastIndexOf('/') + 1);
        n.suffix = f.temporary().right(kSuffixChars);
        n.newSize = f.written();
        n.newSum = f.sum();
        journal.files.push_back(n);
    }
    makeNames(journal);
    // No journal left waiting may undo these files once they have their
    // names. Its settle may put back or remove the very files these replace,
    // so what they hold is read only after it.
    if (const ReplaceResult taken = takeOver(journal, m_names, m_reachable); !taken.ok())
        return failAt(0, taken);
    QStringList earlier;
    std::vector<size_t> earlierOf;
    for (size_t i = 0; i < journal.files.size(); ++i) {
        Named &n = journal.files[i];
        struct stat st {};
        if (::lstat(n.target.constData(), &st) == 0) {
            n.hadEarlier = true;
            n.earlierSize = st.st_size;
            const std::unique_ptr<EarlierRead> &read = m_files[i]->earlier;
            if (const std::optional<QByteArray> sum = read ? read->sumOf(st) : std::nullopt) {
                n.earlierSum = *sum;
                continue;
            }
            earlier << QFile::decodeName(n.target);
            earlierOf.push_back(i);
        }
    }
    const std::vector<Sha256::FileSum> earlierSums = Sha256::ofFiles(earlier);
    for (size_t k = 0; k < earlierOf.size(); ++k) {
        if (!earlierSums[k].sum)
            return failAt(earlierOf[k], {earlierSums[k].error, Step::Open});
        journal.files[earlierOf[k]].earlierSum = *earlierSums[k].sum;
    }
    makeNames(journal);
    std::vector<struct stat> places(size_t(journal.folders.size()));
    for (qsizetype f = 0; f < journal.folders.size(); ++f) {
        if (f > 0)
            removeMarkersLeft(journal.folders[f], journal.folders[0], m_names);
        if (::stat(journal.folders[f].constData(), &places[size_t(f)]) != 0)
            return failAt(firstIn[size_t(f)], {errno, Step::Open});
    }
    const auto gone = [&] {
        for (qsizetype f = 0; f < journal.folders.size(); ++f)
            if (!stillThere(journal.folders[f], places[size_t(f)]))
                return true;
        return false;
    };
    // Where the run's mark stands in every other folder, nothing is made
    // between the set's entry and its names entry, which flushes both.
    bool marked = true;
    for (qsizetype f = 1; f < journal.folders.size(); ++f)
        marked = marked && exists(inFolder(journal.folders[f], kRunMarkPrefix + journal.id));
    const SetLog log = writeJournal(journal, m_runId, marked ? Flush::WithNext : Flush::Now);
    if (log.path.isEmpty())
        return failAt(0, {errno ? errno : EIO, Step::Write});
    const SetPaths paths = pathsOf(log, journal);
    bool setFlushed = !marked || !log.inRecord();

    // A folder gone while the set is under way (a medium pulled out): the
    // journal stays as a kill leaves it, to be settled once the folder is
    // back; the earlier files wait under their kept names meanwhile.
    std::vector<bool> keptMade(journal.files.size());
    const auto waitForFolder = [&](size_t index) {
        for (size_t i = 0; i < journal.files.size(); ++i) {
            const Named &n = journal.files[i];
            if (keptMade[i] && (exists(n.kept) || !stillThere(journal.folders[n.folder], places[size_t(n.folder)])))
                m_keptPaths << QFile::decodeName(n.kept);
        }
        return failAt(index, {ENODEV, Step::Rename});
    };
    // Each other folder is marked as the set's before any name is given
    // there, so that a settle knows it from another medium at its path: by
    // its run's mark, or where that is not there, a marker of its own.
    Markers markersMade = Markers::None;
    const auto makeMarker = [&](qsizetype f) {
        // The set's entry is on the disk before its marker is.
        if (!setFlushed && !flushLog(QFile::decodeName(log.path)))
            return false;
        setFlushed = true;
        markersMade = Markers::Maybe;
        return makeMark(paths.markers[f], journal.folders[0]);
    };
    for (qsizetype f = 1; f < journal.folders.size(); ++f)
        if (!stillThere(journal.folders[f], places[size_t(f)])
            || (!exists(paths.runMarks[f]) && !makeMarker(f))) {
            const int error = errno;
            if (gone())
                return waitForFolder(firstIn[size_t(f)]);
            finish(journal, paths);
            return failAt(firstIn[f], {error, Step::Open});
        }
    if (!addNote(paths.journal, journal.folders.size(), {kNamesNote})) {
        const int error = errno;
        if (gone())
            return waitForFolder(0);
        finish(journal, paths, {}, markersMade);
        return failAt(0, {error, Step::Write});
    }

    const auto fail = [&](size_t index, const ReplaceResult &result) {
        if (gone())
            return waitForFolder(index);
        m_keptPaths = putBack(journal);
        syncFolders(journal);
        finish(journal, paths, {}, markersMade);
        return failAt(index, result);
    };
    // The earlier files are kept under a second name; where the file system
    // has none, the earlier file itself takes the kept name until the new
    // one has its name.
    for (size_t i = 0; i < journal.files.size(); ++i) {
        const Named &n = journal.files[i];
        if (n.kept.isEmpty())
            continue;
        if (::link(n.target.constData(), n.kept.constData()) != 0
            && ::rename(n.target.constData(), n.kept.constData()) != 0)
            return fail(i, {errno, Step::Rename});
        keptMade[i] = true;
    }
    // Their folders are flushed once all have their names (the settle tells
    // each file by its bytes, whatever order the names reached the disk in).
    for (size_t i = 0; i < m_files.size(); ++i) {
        const ReplaceResult r = m_files[i]->file.commit(Replacement::FolderFlush::Later);
        if (!r.ok())
            return fail(i, r);
    }
    m_committed = true;
    letGo(journal);
    syncFolders(journal);
    // Every name given; a folder gone before its kept files went leaves the
    // journal to settle them once it is back.
    if (!gone())
        finish(journal, paths, [&] { return !gone(); }, markersMade, Temporaries::None);
    takeOver(journal, m_names, m_reachable, true);
    return {};
}

} // namespace lum::files
