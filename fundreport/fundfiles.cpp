#include "fundreport/fundfiles.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/ansitext.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/process.h"
#include "platform/replacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace lum::fundreport {

ReportError::ReportError(int n) : std::runtime_error("report step failed"), number(n) {}

std::optional<Institution> readInstitution()
{
    QSqlQuery q = lum::data::exec(lum::data::DbFile::Lumdata,
                                  QStringLiteral("SELECT Int_nev, Gyogyi_kod, Szakrend_kod, Kvf_kod, Adoig_szam, "
                                                 "Bankszamla FROM intezet ORDER BY rowid LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    Institution i;
    i.Int_nev = q.value(0);
    i.Gyogyi_kod = q.value(1);
    i.Szakrend_kod = q.value(2);
    i.Kvf_kod = q.value(3);
    i.Adoig_szam = q.value(4);
    i.Bankszamla = q.value(5);
    return i;
}

QString fieldWithoutReportForm(const Institution &institution)
{
    static const QRegularExpression kvf(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression tax(QStringLiteral("^[0-9]{8}-[0-9]-[0-9]{2}$"));
    static const QRegularExpression bank(QStringLiteral("^[0-9]{8}-[0-9]{8}-(?:[0-9]{8}| {8})$"));
    if (!kvf.match(institution.Kvf_kod.toString()).hasMatch())
        return kFundCodeField;
    if (!tax.match(institution.Adoig_szam.toString()).hasMatch())
        return QStringLiteral("Adóigazgatási azon. szám");
    if (!bank.match(institution.Bankszamla.toString()).hasMatch())
        return QStringLiteral("Bankszámlaszám");
    return {};
}

QString noInstitutionText(const QString &field)
{
    if (field.isEmpty())
        return kNoInstitution;
    return kNoInstitution + QStringLiteral("\r\nHibás mező: ") + field;
}

QString inFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

int createEmptyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return lum::err::errorNumberFor(file.error(), path);
    file.close();
    return 0;
}

namespace {

// The number the report handlers test for a failed step of a file written
// whole: as the ANSI writer numbers it, and a write that fails on a volume
// without room left for its bytes is a full disk.
int numberOf(const lum::files::ReplaceResult &result, const QString &path, qsizetype size)
{
    const int number = lum::text::writeFailureNumber(path, result);
    if (number == lum::err::DiskNotReady && result.step == lum::files::Step::Write) {
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        if (volume.isValid() && volume.isReady() && volume.bytesAvailable() < size + 4096)
            return errnum::DiskFull;
    }
    return number;
}

} // namespace

struct StagedFiles::Staged {
    Staged(const QString &p, qsizetype s) : path(p), size(s), file(p) {}
    QString path;
    qsizetype size;
    lum::files::Replacement file;
};

StagedFiles::StagedFiles() = default;
StagedFiles::~StagedFiles() = default;

int StagedFiles::stage(const QString &path, const QByteArray &bytes)
{
    m_files.push_back(std::make_unique<Staged>(path, bytes.size()));
    lum::files::Replacement &file = m_files.back()->file;
    file.write(bytes.constData(), bytes.size());
    const int number = numberOf(file.finish(), path, bytes.size());
    if (number != 0)
        m_failedPath = path;
    return number;
}

int StagedFiles::place()
{
    for (size_t i = 0; i < m_files.size(); ++i) {
        const Staged &f = *m_files[i];
        const int number = numberOf(m_files[i]->file.commit(), f.path, f.size);
        if (number == 0)
            continue;
        // Together or not at all: the files placed before it go again.
        for (size_t j = 0; j < i; ++j)
            QFile::remove(m_files[j]->path);
        m_failedPath = f.path;
        return number;
    }
    return 0;
}

int writeWholeFile(const QString &path, const QByteArray &bytes)
{
    StagedFiles file;
    int result = file.stage(path, bytes);
    if (result == 0)
        result = file.place();
    if (result != 0)
        return result;
    // A file of another size under the final name is a failed write,
    // whatever the writer reported (a write cut short by a full disk or a
    // file-size limit): the earlier file, if any, is still there, whole.
    if (QFileInfo(path).size() != bytes.size())
        return errnum::DiskFull;
    return 0;
}

namespace {

bool sameFile(const QString &from, const QString &to)
{
    const QString source = QFileInfo(from).canonicalFilePath();
    return !source.isEmpty() && source == QFileInfo(to).canonicalFilePath();
}

} // namespace

int copyReplacing(const QString &from, const QString &to)
{
    if (sameFile(from, to))
        return 0;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return lum::err::errorNumberFor(in.error(), from);
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return lum::err::errorNumberFor(in.error(), from);
    return writeWholeFile(to, bytes);
}

int withRetry(const std::function<int()> &operation)
{
    constexpr int kTries = 5;
    int result = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Beside the window: a large file's write and sync to the disk take a
        // noticeable part of a second, in which the window repaints.
        lum::process::runBeside([&] { result = operation(); });
        if (result != lum::err::PermissionDenied)
            return result;
        QCoreApplication::processEvents();
    }
    return result;
}

void removeArchiverLeftovers(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("ARJTEMP.$*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive))
        QFile::remove(dir.filePath(name));
}

int packArchive(const QString &folder, const QString &fileName, const QString &archiveName)
{
    const QString temporary = archiveName + QStringLiteral(".tmp");
    const QString temporaryPath = inFolder(folder, temporary);
    const QString archivePath = inFolder(folder, archiveName);
    // What an archiver killed in an earlier run left behind goes first, and
    // whatever a failed run made goes with it.
    removeArchiverLeftovers(folder);
    QFile::remove(temporaryPath);
    auto fail = [&](int number) {
        QFile::remove(temporaryPath);
        removeArchiverLeftovers(folder);
        return number;
    };
    // -2d: DOS-compatible headers; -i: no progress indicator; -y: no questions.
    const int packed = lum::process::runAndWait(
        kArchiver,
        {QStringLiteral("a"), QStringLiteral("-2d"), QStringLiteral("-i"), QStringLiteral("-y"), temporary, fileName},
        folder);
    if (packed == lum::process::kNotStarted)
        return fail(lum::err::FileNotFound);
    if (packed == 5)
        return fail(errnum::DiskFull);
    if (packed != 0 || !QFileInfo::exists(temporaryPath))
        return fail(lum::err::PathFileAccess);
    const int tested = lum::process::runAndWait(
        kArchiver, {QStringLiteral("t"), QStringLiteral("-i"), QStringLiteral("-y"), temporary}, folder);
    if (tested != 0)
        return fail(lum::err::PathFileAccess);
    // arj makes the archive as the umask lets it; the packed report holds
    // patient data, so it is the owner's only (a previous archive keeps its mode).
    struct stat previous {};
    const bool replaces = ::stat(QFile::encodeName(archivePath).constData(), &previous) == 0;
    ::chmod(QFile::encodeName(temporaryPath).constData(), replaces ? previous.st_mode & 07777 : 0600);
    // rename(2) replaces the previous archive in one step.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(archivePath).constData()) != 0)
        return fail(lum::err::fromErrno(errno));
    return 0;
}

namespace {

QString runFailureText(int number)
{
    return number == lum::err::DiskNotReady
               ? QStringLiteral("Nem található az elérési útvonal!")
               : QStringLiteral("Hiba történt! Leválogatás nem futtatható") + QString::number(number);
}

// The text with reasonLines, when there are any, on lines of their own below it.
QString withLines(QString text, const QStringList &reasonLines)
{
    for (const QString &line : reasonLines)
        text += QLatin1Char('\n') + line;
    return text;
}

// A file error's cause as a line of its own below a message; none where the
// number does not tell it.
QStringList fileReasonLine(int number)
{
    const QString reason = fileErrorReason(number);
    return reason.isEmpty() ? QStringList() : QStringList{reason};
}

// The writer's failure message; reasonLines, when there are any, on lines of their own below it.
void showWriterFailureText(int number, const QStringList &reasonLines, QWidget *parent, FailureNumber shown)
{
    if (number == lum::err::DiskNotReady || number == lum::err::PathNotFound) {
        lum::ui::msgBox(QStringLiteral("A megadott útvonal hibás!"), lum::ui::OkOnly | int(lum::ui::Critical),
                        QString(), parent);
        return;
    }
    const QString text = QStringLiteral("Hiba történt az adatkiírás során!")
                         + (shown == FailureNumber::Shown ? QString::number(number) : QString());
    lum::ui::msgBox(withLines(text, reasonLines), lum::ui::OkOnly | int(lum::ui::Critical),
                    QStringLiteral("Hiba mentés közben"), parent);
}

} // namespace

QString fileErrorReason(int number)
{
    return number == errnum::DiskFull ? lum::err::kDiskFullText : QString();
}

void showRunFailure(int number, QWidget *parent)
{
    const QStringList reason = number == lum::err::DiskNotReady ? QStringList() : fileReasonLine(number);
    lum::ui::msgBox(withLines(runFailureText(number), reason), lum::ui::OkOnly | int(lum::ui::Critical), QString(),
                    parent);
}

int numberOf(const lum::data::DbError &error)
{
    return error.number != 0 ? error.number : lum::err::PathFileAccess;
}

namespace {

// What the user reads of a database error, below the run's own words and
// number: the file in use, a full disk, a read-only file, or the engine's
// number in a sentence; never SQLite's English text.
QStringList reasonLine(const lum::data::DbError &error)
{
    const QString reason = lum::data::userReason(error);
    return reason.isEmpty() ? QStringList() : QStringList{reason};
}

} // namespace

void showRunFailure(const lum::data::DbError &error, QWidget *parent)
{
    lum::ui::msgBox(withLines(runFailureText(numberOf(error)), reasonLine(error)),
                    lum::ui::OkOnly | int(lum::ui::Critical), QString(), parent);
}

void showWriterFailure(int number, QWidget *parent, FailureNumber shown)
{
    showWriterFailureText(number, fileReasonLine(number), parent, shown);
}

void showWriterFailure(const lum::data::DbError &error, QWidget *parent, FailureNumber shown)
{
    showWriterFailureText(numberOf(error), reasonLine(error), parent, shown);
}

void showUnflaggedDelivery(const lum::data::DbError &error, QWidget *parent, FailureNumber shown)
{
    showWriterFailureText(numberOf(error), reasonLine(error) << kDeliveredUnflagged, parent, shown);
}

} // namespace lum::fundreport
