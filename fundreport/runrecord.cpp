#include "fundreport/runrecord.h"

#include "data/database.h"
#include "fundreport/fundfiles.h"
#include "platform/dialogs.h"
#include "platform/replacefile.h"
#include "platform/replaceset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace lum::fundreport {
namespace {

constexpr char kHeader[] = "lumaren-run 1";
constexpr char kEnd[] = "end";

QString recordName(RunKind kind)
{
    switch (kind) {
    case RunKind::Regular:
        return QStringLiteral(".lumaren-run-regular");
    case RunKind::Correction:
        return QStringLiteral(".lumaren-run-correction");
    case RunKind::Eu:
        return QStringLiteral(".lumaren-run-eu");
    case RunKind::Weekly:
        break;
    }
    return QStringLiteral(".lumaren-run-weekly");
}

constexpr RunKind kKinds[] = {RunKind::Regular, RunKind::Correction, RunKind::Eu, RunKind::Weekly};

// The names the reports give their files: a record names no other file, and
// one that does (not written by a run) has that name passed over.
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
    bool delivery = false;
    QString outputFolder;
    QStringList archives;
    qint64 size = -1;
    QByteArray checksum; // SHA-256, hex
    ReportKind kind = ReportKind::Regular;
    QList<qint64> sheetRows;
};

QByteArray line(const char *key, const QString &value)
{
    return QByteArray(key) + ' ' + value.toUtf8().toPercentEncoding() + '\n';
}

QByteArray recordText(const QStringList &paths, const Delivery *delivery)
{
    QByteArray text = QByteArray(kHeader) + '\n';
    for (const QString &path : paths)
        text += line("file", QFileInfo(path).absoluteFilePath());
    if (delivery) {
        text += line("output", delivery->outputFolder);
        for (const QString &path : delivery->archives)
            text += line("archive", QFileInfo(path).absoluteFilePath());
        text += "size " + QByteArray::number(delivery->archive.size()) + '\n';
        text += "sha256 " + QCryptographicHash::hash(delivery->archive, QCryptographicHash::Sha256).toHex() + '\n';
        text += QByteArray("flags ") + (delivery->kind == ReportKind::Regular ? "regular" : "correction");
        for (const qint64 row : delivery->sheetRows)
            text += ' ' + QByteArray::number(row);
        text += '\n';
    }
    return text + kEnd + '\n';
}

// A record as written whole; nothing for one that is not.
std::optional<Parsed> readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 3 || lines.first() != kHeader || !lines.takeLast().isEmpty() || lines.takeLast() != kEnd)
        return std::nullopt;
    Parsed p;
    for (const QByteArray &l : lines.mid(1)) {
        const qsizetype space = l.indexOf(' ');
        const QByteArray key = l.left(space), value = space < 0 ? QByteArray() : l.mid(space + 1);
        const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        if (key == "file") {
            p.files << text;
        } else if (key == "output") {
            p.delivery = true;
            p.outputFolder = text;
        } else if (key == "archive") {
            p.archives << text;
        } else if (key == "size") {
            p.size = value.toLongLong();
        } else if (key == "sha256") {
            p.checksum = value;
        } else if (key == "flags") {
            const QList<QByteArray> words = value.split(' ');
            p.kind = words.value(0) == "correction" ? ReportKind::Correction : ReportKind::Regular;
            for (const QByteArray &w : words.mid(1))
                p.sheetRows << w.toLongLong();
        }
    }
    return p;
}

// The bytes of every journal a set left in the folder (still to be settled).
QList<QByteArray> journalsLeft(const QDir &folder)
{
    return files::journalTexts(folder.path());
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
         folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System)) {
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

// Whether the archive at one of its paths is the delivery's.
bool deliveredInPlace(const Parsed &p)
{
    for (const QString &path : p.archives) {
        QFile f(path);
        if (f.size() != p.size || !f.open(QIODevice::ReadOnly))
            continue;
        QCryptographicHash sum(QCryptographicHash::Sha256);
        if (sum.addData(&f) && sum.result().toHex() == p.checksum)
            return true;
    }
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

RunRecord::RunRecord(RunKind kind, const QStringList &paths, const Delivery *delivery)
    : m_path(QDir(lum::data::workingFolder()).absoluteFilePath(recordName(kind)))
{
    if (!files::replaceFile(m_path, recordText(paths, delivery)).ok())
        m_path.clear();
}

RunRecord::~RunRecord()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void removeKilledRunFiles(const QString &workingFolder)
{
    const QDir work(workingFolder);
    const QList<QByteArray> journals = journalsLeft(work);
    for (const RunKind kind : kKinds) {
        const QString record = work.absoluteFilePath(recordName(kind));
        // A record killed while it was written.
        removeTemporaries(record, {});
        if (!QFileInfo::exists(record))
            continue;
        const std::optional<Parsed> p = readRecord(record);
        bool allThere = true;
        if (p)
            for (const QString &path : p->files)
                if (isReportName(QFileInfo(path).fileName()))
                    allThere = removeTemporaries(path, journals) && allThere;
        if (!p || (allThere && !p->delivery))
            QFile::remove(record);
    }
}

void tellUnflaggedDeliveries(const QString &workingFolder, QWidget *parent)
{
    const QDir work(workingFolder);
    // The files in place are not settled yet: the set decides later.
    if (!journalsLeft(work).isEmpty())
        return;
    bool handled = false; // a delivery's record was told and put down to its files
    for (const RunKind kind : {RunKind::Regular, RunKind::Correction}) {
        const QString record = work.absoluteFilePath(recordName(kind));
        const std::optional<Parsed> p = readRecord(record);
        if (!p || !p->delivery)
            continue;
        handled = true;
        if (deliveredInPlace(*p) && !flagsStored(*p))
            lum::ui::msgBox(kDeliveredUnflaggedAtStart.arg(QFileInfo(p->archives.value(p->archives.size() - 1)).fileName(),
                                                           QDir::toNativeSeparators(p->outputFolder)),
                            lum::ui::OkOnly | int(lum::ui::Exclamation), QStringLiteral("Figyelmeztetés"), parent);
        // Told once: what is left of the record is its files' clean-up.
        if (!files::replaceFile(record, recordText(p->files, nullptr)).ok())
            QFile::remove(record);
    }
    // The settle before cleaned up after every other record.
    if (handled)
        removeKilledRunFiles(workingFolder);
}

} // namespace lum::fundreport
