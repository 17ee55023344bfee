#include "platform/replaceset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lum::files {
namespace {

constexpr char kJournalPrefix[] = ".lumaren-set-";
constexpr char kKeptInfix[] = ".lumaren-old-";
constexpr char kJournalHeader[] = "lumaren-set 1";
constexpr char kJournalEnd[] = "end";

// One file of a set as its journal lists it.
struct Named {
    QByteArray temporary, target, kept; // kept: empty when there was no earlier file
    dev_t device = 0;                   // the new file: the temporary's identity, which its name keeps
    ino_t inode = 0;
};

bool exists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

bool isNew(const Named &n)
{
    struct stat st {};
    return ::stat(n.target.constData(), &st) == 0 && st.st_dev == n.device && st.st_ino == n.inode;
}

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat x {}, y {};
    return ::stat(a.constData(), &x) == 0 && ::stat(b.constData(), &y) == 0 && x.st_dev == y.st_dev
           && x.st_ino == y.st_ino;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Makes the names given or taken in a folder last across a power cut.
void syncFolder(const QByteArray &folder)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void syncFolders(const std::vector<Named> &files, const QByteArray &journalFolder)
{
    QSet<QByteArray> folders{journalFolder};
    for (const Named &n : files)
        folders.insert(folderOf(n.target));
    for (const QByteArray &f : folders)
        syncFolder(f);
}

// Puts the earlier files back and takes the new ones away, whatever part of
// the names was given: each earlier file kept goes back under its name unless
// the name holds a file of another program by now; a new file with no earlier
// one goes; the temporary files go.
void putBack(const std::vector<Named> &files)
{
    for (const Named &n : files) {
        if (!n.kept.isEmpty() && exists(n.kept)) {
            if (!exists(n.target) || isNew(n) || sameFile(n.target, n.kept))
                ::rename(n.kept.constData(), n.target.constData());
            // Two names of one file: the rename leaves both.
            if (exists(n.kept))
                ::unlink(n.kept.constData());
        } else if (n.kept.isEmpty() && isNew(n)) {
            ::unlink(n.target.constData());
        }
        if (exists(n.temporary))
            ::unlink(n.temporary.constData());
    }
}

// Every new file has its name: only the earlier files kept are left to go.
void letGo(const std::vector<Named> &files)
{
    for (const Named &n : files) {
        if (!n.kept.isEmpty() && exists(n.kept))
            ::unlink(n.kept.constData());
        if (exists(n.temporary))
            ::unlink(n.temporary.constData());
    }
}

QByteArray journalText(const std::vector<Named> &files)
{
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    for (const Named &n : files)
        for (const QByteArray &field :
             {n.temporary, n.target, n.kept, QByteArray::number(qulonglong(n.device)), QByteArray::number(qulonglong(n.inode))})
            text += field + '\0';
    return text + kJournalEnd + '\n';
}

// The files of a journal; nothing when it is not whole (a run killed while it
// wrote it had changed nothing yet).
std::optional<std::vector<Named>> readJournal(const QByteArray &text)
{
    const QByteArray header = QByteArray(kJournalHeader) + '\n';
    const QByteArray end = QByteArray(kJournalEnd) + '\n';
    if (!text.startsWith(header) || !text.endsWith(end))
        return std::nullopt;
    const QByteArray body = text.mid(header.size(), text.size() - header.size() - end.size());
    QList<QByteArray> fields = body.split('\0');
    if (fields.isEmpty() || !fields.takeLast().isEmpty() || fields.size() % 5 != 0)
        return std::nullopt;
    std::vector<Named> files;
    for (qsizetype i = 0; i < fields.size(); i += 5) {
        Named n{fields[i], fields[i + 1], fields[i + 2], dev_t(fields[i + 3].toULongLong()),
                ino_t(fields[i + 4].toULongLong())};
        if (n.temporary.isEmpty() || n.target.isEmpty())
            return std::nullopt;
        files.push_back(n);
    }
    return files;
}

// Writes the journal flushed to the disk; its path, or empty with errno set.
QByteArray writeJournal(const QByteArray &folder, const std::vector<Named> &files)
{
    QByteArray path = folder + '/' + kJournalPrefix + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    const QByteArray text = journalText(files);
    int error = 0;
    qsizetype done = 0;
    while (error == 0 && done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n == 0 ? ENOSPC : errno;
        else
            done += n;
    }
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.constData());
        errno = error;
        return {};
    }
    syncFolder(folder);
    return path;
}

// Settles one journal; false when a folder of its files is not there.
bool settle(const QByteArray &journal)
{
    QFile file(QFile::decodeName(journal));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<std::vector<Named>> files = readJournal(file.readAll());
    file.close();
    if (files) {
        for (const Named &n : *files)
            if (!QFileInfo(QFile::decodeName(folderOf(n.target))).isDir())
                return false;
        bool whole = true;
        for (const Named &n : *files)
            whole = whole && isNew(n);
        if (whole)
            letGo(*files);
        else
            putBack(*files);
        syncFolders(*files, folderOf(journal));
    }
    ::unlink(journal.constData());
    syncFolder(folderOf(journal));
    return true;
}

// A key of a file's place: two paths of one file in one folder are one file.
QString placeOf(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

} // namespace

struct ReplacementSet::Entry {
    Entry(const QString &p, mode_t mode) : path(p), place(placeOf(p)), file(p, mode) {}
    QString path, place;
    Replacement file;
};

void recoverSets(const QString &journalFolder)
{
    const QDir folder(journalFolder);
    const QStringList journals = folder.entryList({QLatin1String(kJournalPrefix) + QStringLiteral("??????")},
                                                  QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : journals)
        settle(QFile::encodeName(folder.absoluteFilePath(name)));
}

ReplacementSet::ReplacementSet(const QString &journalFolder)
    : m_journalFolder(QFile::encodeName(QFileInfo(journalFolder).absoluteFilePath()))
{
    recoverSets(journalFolder);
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
    std::vector<Named> named;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const Replacement &f = m_files[i]->file;
        Named n;
        n.temporary = f.temporary();
        n.target = f.target();
        struct stat st {};
        if (::stat(n.temporary.constData(), &st) != 0)
            return failAt(i, {errno, Step::Write});
        n.device = st.st_dev;
        n.inode = st.st_ino;
        if (exists(n.target))
            n.kept = n.target + kKeptInfix + n.temporary.right(6);
        named.push_back(n);
    }
    if (named.empty())
        return {};
    const QByteArray journal = writeJournal(m_journalFolder, named);
    if (journal.isEmpty())
        return failAt(0, {errno ? errno : EIO, Step::Write});

    const auto fail = [&](size_t index, const ReplaceResult &result) {
        putBack(named);
        syncFolders(named, m_journalFolder);
        ::unlink(journal.constData());
        syncFolder(m_journalFolder);
        return failAt(index, result);
    };
    // The earlier files are kept under a second name; where the file system
    // has none, the earlier file itself takes the kept name until the new
    // one has its name.
    for (size_t i = 0; i < named.size(); ++i) {
        const Named &n = named[i];
        if (n.kept.isEmpty())
            continue;
        if (::link(n.target.constData(), n.kept.constData()) != 0
            && ::rename(n.target.constData(), n.kept.constData()) != 0)
            return fail(i, {errno, Step::Rename});
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        const ReplaceResult r = m_files[i]->file.commit();
        if (!r.ok())
            return fail(i, r);
    }
    m_committed = true;
    letGo(named);
    syncFolders(named, m_journalFolder);
    ::unlink(journal.constData());
    syncFolder(m_journalFolder);
    return {};
}

} // namespace lum::files
