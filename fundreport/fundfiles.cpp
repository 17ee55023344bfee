#include "fundreport/fundfiles.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "fundreport/runrecord.h"
#include "platform/ansitext.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/foldernames.h"
#include "platform/mounts.h"
#include "platform/process.h"
#include "platform/replacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>
#include <memory>
#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <unistd.h>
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

FileResult fileResult(const lum::files::ReplaceResult &result, const QString &path, qsizetype size)
{
    int number = lum::text::writeFailureNumber(path, result);
    if (number == lum::err::DiskNotReady && result.step == lum::files::Step::Write) {
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        // A medium without room whose file system says otherwise (a FAT
        // medium through FUSE refuses the write as a permission): the cause
        // is the full disk.
        if (volume.isValid() && volume.isReady() && volume.bytesAvailable() < size + 4096)
            return {errnum::DiskFull, ENOSPC};
    }
    return {number, number == 0 ? 0 : result.error};
}

FileResult createEmptyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (!QFileInfo(path).absoluteDir().exists())
            return {lum::err::PathNotFound, error};
        return {lum::err::fromErrno(error, QFileInfo::exists(path)), error};
    }
    ::close(fd);
    return {};
}

FileResult writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const FileResult result = fileResult(lum::files::replaceFile(path, bytes), path, bytes.size());
    if (!result.ok())
        return result;
    // A file of another size under the final name is a failed write,
    // whatever the writer reported (a write cut short by a full disk or a
    // file-size limit): the earlier file, if any, is still there, whole.
    if (QFileInfo(path).size() != bytes.size())
        return {errnum::DiskFull, ENOSPC};
    return {};
}

namespace {

// Reads a file whole (the archive the archiver made).
FileResult readWholeFile(const QString &path, QByteArray &bytes)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {lum::err::errorNumberFor(in.error(), path), 0};
    bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return {lum::err::errorNumberFor(in.error(), path), 0};
    return {};
}

} // namespace

bool isReportFileName(const QString &name)
{
    // Matched by hand: a pattern compiled at a run's first set costs more
    // than the run's names.
    const auto anyBut = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (name.at(i) == u'/')
                return false;
        return true;
    };
    const auto digits = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (name.at(i) < u'0' || name.at(i) > u'9')
                return false;
        return true;
    };
    const QStringView tail = QStringView(name).mid(7);
    if (name.size() == 11 && name.startsWith(u"lum") && anyBut(3, 4)
        && (tail == u".amb" || tail == u".amk" || tail == u".arj"))
        return true;
    if (name.size() == 11 && name.startsWith(u"LUM") && anyBut(3, 4) && tail == u".INT")
        return true;
    if (name.size() == 12 && name.at(0) == u'k' && (name.at(1) == u'0' || name.at(1) == u'1') && anyBut(2, 6)
        && name.at(8) == u'.' && digits(9, 3))
        return true;
    return name == u"kuldo.txt" || name == u"kuldo2.txt" || name == u"KULDOTPF.txt" || name == u"KULDOTPK.txt";
}

namespace {

// Which of the folders answer: each is asked as the windows ask a volume, on
// a helper thread with a time limit, so a share or mount that does not
// answer never holds the caller. A folder not among them is not asked.
lum::files::Reachable answering(QStringList folders)
{
    folders.removeDuplicates();
    if (folders.isEmpty())
        return {};
    const QList<lum::mounts::Volume> answers = lum::mounts::askFolders(folders);
    auto silent = std::make_shared<QSet<QString>>();
    for (qsizetype i = 0; i < folders.size(); ++i)
        if (!answers.value(i).answered)
            silent->insert(folders[i]);
    if (silent->isEmpty())
        return {};
    return [silent](const QByteArray &folder) { return !silent->contains(QFile::decodeName(folder)); };
}

} // namespace

lum::files::ReplacementSet reportFileSet(lum::files::SettleFirst settle, const QByteArray &runId)
{
    const QString work = lum::data::workingFolder();
    return lum::files::ReplacementSet(work, isReportFileName, answering(lum::files::journalFolders(work)), settle,
                                      runId);
}

lum::files::Reachable answeringFoldersOfKilledRuns()
{
    const QString work = lum::data::workingFolder();
    return answering(lum::files::journalFolders(work) + recordFolders(work));
}

QList<lum::files::WaitingSet> settleKilledRuns(const lum::files::Reachable &reachable)
{
    const QString work = lum::data::workingFolder();
    // Beside the window: the folders were asked a moment before, and one
    // that stops answering since holds a helper thread, not the window.
    QList<lum::files::WaitingSet> waiting;
    lum::process::runBeside([&] {
        waiting = lum::files::recoverSets(work, isReportFileName, reachable);
        removeKilledRunFiles(work, reachable);
    });
    return waiting;
}

QList<lum::files::WaitingSet> settleKilledRuns()
{
    // What a run leaves to settle is named in the working folder by files
    // of its own (records, journals and their notes, earlier releases'
    // names, every one ".lumaren-…"): where there is none, one listing
    // tells that nothing waits.
    if (lum::files::filesMatching(lum::data::workingFolder(), u".lumaren-*").isEmpty())
        return {};
    return settleKilledRuns(answeringFoldersOfKilledRuns());
}

void tellWaitingSets(const QList<lum::files::WaitingSet> &waiting)
{
    QStringList folders, journals, foreign;
    // Cut after cut with the medium out, each run's journal waits for files
    // of the same folder (the same ones, or those of another report into
    // it): one line for the folder names each of them once.
    QStringList waitedFor;
    QHash<QString, QStringList> filesOf;
    for (const lum::files::WaitingSet &w : waiting) {
        QStringList files;
        for (const QString &file : w.files)
            files << QDir::toNativeSeparators(file);
        if (!w.folder.isEmpty()) {
            const QString folder = QDir::cleanPath(w.folder);
            if (!waitedFor.contains(folder))
                waitedFor << folder;
            QStringList &named = filesOf[folder];
            for (const QString &file : files)
                if (!named.contains(file))
                    named << file;
        } else if (files.isEmpty()) {
            journals << QDir::toNativeSeparators(w.journal);
        } else {
            foreign << QDir::toNativeSeparators(w.journal) + QStringLiteral(": ") + files.join(QStringLiteral(", "));
        }
    }
    for (const QString &folder : waitedFor)
        folders << QDir::toNativeSeparators(folder) + QStringLiteral(": ") + filesOf.value(folder).join(QStringLiteral(", "));
    QStringList parts;
    if (!folders.isEmpty())
        parts << QStringLiteral("Egy megszakadt jelentéskészítés fájljai arra a lemezre várnak, amelyre a jelentés "
                                "készült:\n")
                     + folders.join(u'\n')
                     + QStringLiteral("\nA mappa most nem érhető el, vagy másik lemez van a helyén. Helyezze be azt a "
                                      "lemezt, majd indítsa újra a programot! Ha az a lemez elveszett, vagy "
                                      "újraformázták, készítse el újra a jelentést: ez az üzenet akkor többé nem "
                                      "jelenik meg.");
    if (!foreign.isEmpty())
        parts << QStringLiteral("Egy megszakadt jelentéskészítés naplója olyan fájlokat is megnevez, amelyeket "
                                "egyetlen jelentés sem ír:\n")
                     + foreign.join(u'\n')
                     + QStringLiteral("\nA program a naplót nem hajtotta végre, a fájlokhoz nem nyúlt. Ellenőrizze a "
                                      "fájlokat, majd törölje a naplót!");
    if (!journals.isEmpty())
        parts << QStringLiteral("Egy megszakadt jelentéskészítés naplója nem olvasható:\n") + journals.join(u'\n')
                     + QStringLiteral("\nA munkakönyvtár és a kimeneti mappa jelentésfájljai két futásból is "
                                      "származhatnak: készítse el újra a jelentést, majd törölje a naplót!");
    if (!parts.isEmpty())
        lum::ui::msgBox(parts.join(QStringLiteral("\n\n")), lum::ui::OkOnly | int(lum::ui::Exclamation));
}

FileResult replaceTogether(lum::files::ReplacementSet &set, const NamedBytes &files,
                           const std::function<FileResult()> &beforeNames)
{
    for (const auto &[path, bytes] : files)
        if (const FileResult r = fileResult(set.stage(path, bytes), path, bytes.size()); !r.ok())
            return r;
    if (beforeNames)
        if (const FileResult r = beforeNames(); !r.ok())
            return r;
    FileResult result = fileResult(set.commit(), set.failedPath());
    result.keptAt = set.keptPaths();
    return result;
}

FileResult withRetry(const std::function<FileResult()> &operation, Attempts attempts)
{
    constexpr int kTries = 5;
    FileResult result;
    QStringList keptAt; // earlier files an attempt left aside stay named
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Beside the window: a large file's write and sync to the disk take a
        // noticeable part of a second, in which the window repaints.
        if (attempts == Attempts::Here)
            result = operation();
        else
            lum::process::runBeside([&] { result = operation(); });
        if (keptAt.isEmpty())
            keptAt = result.keptAt;
        if (result.number != lum::err::PermissionDenied)
            break;
        QCoreApplication::processEvents();
    }
    if (!result.ok() && result.keptAt.isEmpty())
        result.keptAt = keptAt;
    return result;
}

FileResult folderAnswers(const QString &folder)
{
    if (!lum::mounts::answers(QDir(folder).absolutePath()))
        return {lum::err::DeviceUnavailable, ETIMEDOUT};
    return {};
}

FileResult withRetryIn(const QString &folder, const std::function<FileResult()> &operation)
{
    if (const FileResult asked = folderAnswers(folder); !asked.ok())
        return asked;
    return withRetry(operation);
}

namespace {

// The folders in which the archiver packs, one per run, inside the working folder.
const QString kPackingFolders = QStringLiteral(".lumaren-pack-*");

} // namespace

void removeArchiverLeftovers(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("ARJTEMP.$*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive))
        QFile::remove(dir.filePath(name));
    for (const QString &name : dir.entryList({kPackingFolders}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(dir.filePath(name)).removeRecursively();
}

namespace {

QString &archiverProgram()
{
    static QString program = kArchiver;
    return program;
}

// The most the archiver's words take of a message: its last lines, each cut
// to what a message box shows on one line.
constexpr int kArchiverLines = 3;
constexpr int kArchiverLineLength = 100;

} // namespace

ArchiverStandIn::ArchiverStandIn(const QString &program) : m_previous(std::exchange(archiverProgram(), program)) {}

ArchiverStandIn::~ArchiverStandIn()
{
    archiverProgram() = m_previous;
}

QStringList archiverWords(const QByteArray &output)
{
    static const QRegularExpression lineEnds(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    // Its banner and its count of files say nothing of a failure.
    static const QRegularExpression noise(
        QStringLiteral("^(ARJ(32)? v.*Copyright.*|[0-9]+ file\\(s\\)|[-=]+)$"));
    QStringList words;
    for (QString line : QString::fromLocal8Bit(output).split(lineEnds, Qt::SkipEmptyParts)) {
        line = line.replace(controls, QStringLiteral(" ")).simplified();
        if (line.isEmpty() || noise.match(line).hasMatch())
            continue;
        if (line.size() > kArchiverLineLength)
            line = line.left(kArchiverLineLength - 1) + QChar(0x2026);
        words << line;
    }
    return words.mid(std::max<qsizetype>(0, words.size() - kArchiverLines));
}

FileResult packArchive(const QString &folder, const QByteArray &report, const QString &fileName,
                       const QString &archiveName, QByteArray &archive)
{
    // What an archiver killed in an earlier run left behind goes first.
    removeArchiverLeftovers(folder);
    QByteArray made = QFile::encodeName(inFolder(folder, QStringLiteral(".lumaren-pack-XXXXXX")));
    if (!::mkdtemp(made.data())) {
        const int error = errno;
        return {lum::err::fromErrno(error), error};
    }
    const QString packing = QFile::decodeName(made);
    struct Gone {
        QString path;
        ~Gone() { QDir(path).removeRecursively(); }
    } gone{packing};
    // The report under its own name for the archiver, which stores that
    // name; a work copy only, which the folder takes with it (beside the
    // window: a large report takes a noticeable moment).
    const QString named = inFolder(packing, fileName);
    int written = 0;
    lum::process::runBeside([&] {
        QFile copy(named);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(report) != report.size() || !copy.flush())
            written = lum::err::errorNumberFor(copy.error(), named);
    });
    if (written != 0)
        return {written, 0};
    const QString program = archiverProgram();
    const QString temporary = archiveName + QStringLiteral(".tmp");
    QByteArray output;
    // -2d: DOS-compatible headers; -i: no progress indicator; -y: no questions.
    const int packed = lum::process::runAndWait(
        program, {QStringLiteral("a"), QStringLiteral("-2d"), QStringLiteral("-i"), QStringLiteral("-y"), temporary, fileName},
        packing, 120000, &output);
    const QString temporaryPath = inFolder(packing, temporary);
    if (packed == lum::process::kNotStarted)
        return {lum::err::FileNotFound, 0};
    if (packed == 5)
        return {errnum::DiskFull, ENOSPC};
    if (packed != 0 || !QFileInfo::exists(temporaryPath))
        return {lum::err::PathFileAccess, 0, {}, archiverWords(output)};
    const int tested = lum::process::runAndWait(
        program, {QStringLiteral("t"), QStringLiteral("-i"), QStringLiteral("-y"), temporary}, packing, 120000, &output);
    if (tested != 0)
        return {lum::err::PathFileAccess, 0, {}, archiverWords(output)};
    return readWholeFile(temporaryPath, archive);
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

// A file error's cause as a line of its own below a message; none where
// nothing tells it.
QStringList fileReasonLine(const FileResult &result)
{
    const QString reason = fileErrorReason(result);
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

QString fileErrorReason(int number, int error)
{
    const QString reason = number == 0 ? QString() : lum::err::reasonOf(error);
    if (!reason.isEmpty())
        return reason;
    // A failure is never told by its number alone.
    switch (number) {
    case errnum::DiskFull:
        return lum::err::kDiskFullText;
    case lum::err::FileNotFound:
        return lum::err::kFileNotFoundText;
    case lum::err::PathFileAccess:
        return lum::err::kPathFileAccessText;
    case lum::err::PathNotFound:
        return lum::err::kPathNotFoundText;
    case lum::err::PermissionDenied:
        return lum::err::kNoPermissionText;
    case lum::err::DeviceUnavailable:
        return lum::err::kMediumRemovedText;
    default:
        return {};
    }
}

QString fileErrorReason(const FileResult &result)
{
    // The archiver's own words tell more than the number's general text.
    QString reason = result.said.isEmpty()
                         ? fileErrorReason(result.number, result.error)
                         : QStringLiteral("A tömörítő program (ARJ) üzenete:\n") + result.said.join(u'\n');
    if (!result.keptAt.isEmpty()) {
        QStringList kept;
        for (const QString &path : result.keptAt)
            kept << QDir::toNativeSeparators(path);
        reason += (reason.isEmpty() ? QString() : QStringLiteral("\n"))
                  + (kept.size() == 1 ? QStringLiteral("Az előző fájl megmaradt, de más néven: ")
                                      : QStringLiteral("Az előző fájlok megmaradtak, de más néven: "))
                  + kept.join(QStringLiteral(", "));
    }
    return reason;
}

void showRunFailure(int number, QWidget *parent)
{
    showRunFailure(FileResult{number, 0}, parent);
}

void showRunFailure(const FileResult &result, QWidget *parent)
{
    const QStringList reason = result.number == lum::err::DiskNotReady ? QStringList() : fileReasonLine(result);
    lum::ui::msgBox(withLines(runFailureText(result.number), reason), lum::ui::OkOnly | int(lum::ui::Critical),
                    QString(), parent);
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
    showWriterFailure(FileResult{number, 0}, parent, shown);
}

void showWriterFailure(const FileResult &result, QWidget *parent, FailureNumber shown)
{
    showWriterFailureText(result.number, fileReasonLine(result), parent, shown);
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
