#include "exchange/accessconversion.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/accessdb.h"
#include "exchange/conversionreasons.h"
#include "exchange/owntables.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/replacefile.h"
#include "sheet/closinglinks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace lum::exchange {

namespace {

// The message lists at most this many lines of each kind; the rest are counted.
constexpr int kListedLines = 15;
// A value quoted in the report is cut to this many characters.
constexpr int kQuotedChars = 40;
// The table of the row counts that a file keeps for its largest tables.
const QString kRowCountTable = QStringLiteral("lum_rowcount");

enum class Affinity { Text, Integer, Real, Any };

struct TargetColumn {
    QString name;
    Affinity affinity = Affinity::Any;
    bool notNull = false;
    QString defaultSql; // the schema's own default, used for a null into a NOT NULL column
};

using data::quoted;

Affinity affinityOf(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CLOB")))
        return Affinity::Text;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Any;
}

QList<TargetColumn> targetColumns(QSqlDatabase database, const QString &table)
{
    QList<TargetColumn> columns;
    QSqlQuery q = data::exec(database, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)"),
                             {table});
    while (q.next()) {
        TargetColumn c;
        c.name = q.value(0).toString();
        c.affinity = affinityOf(q.value(1).toString());
        c.notNull = q.value(2).toInt() != 0;
        c.defaultSql = q.value(3).toString();
        columns << c;
    }
    return columns;
}

// The program writes dates as text "yyyy.mm.dd." (a time of day after it).
QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy.MM.dd.")); }

QString dateTimeText(const QDateTime &moment)
{
    QString text = dateText(moment.date()) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("hh:mm:ss"));
    if (moment.time().msec() != 0)
        text += moment.time().toString(QStringLiteral(".zzz"));
    return text;
}

QString numberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<qint64> integerOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> realOf(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.')); // a decimal comma, as Hungarian Windows wrote it
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QString shownValue(const QVariant &value)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::QByteArray: text = QStringLiteral("%1 bájt bináris adat").arg(value.toByteArray().size()); break;
    case QMetaType::QDate: text = dateText(value.toDate()); break;
    case QMetaType::QDateTime: text = dateTimeText(value.toDateTime()); break;
    case QMetaType::Double: text = numberText(value.toDouble()); break;
    default: text = value.toString();
    }
    if (text.size() > kQuotedChars)
        text = text.left(kQuotedChars) + QStringLiteral("...");
    return text;
}

// The value to write into a column of the given type. A value that does not
// fit is written as it is (SQLite keeps any value in any column), and
// *misfit tells why it does not fit.
QVariant storedValue(const QVariant &value, Affinity affinity, QString *misfit)
{
    misfit->clear();
    if (value.isNull())
        return value;
    const int type = value.typeId();
    const bool isDate = type == QMetaType::QDate || type == QMetaType::QDateTime;
    const QVariant asText = type == QMetaType::QDate       ? QVariant(dateText(value.toDate()))
                            : type == QMetaType::QDateTime ? QVariant(dateTimeText(value.toDateTime()))
                                                           : value;
    if (type == QMetaType::QByteArray) {
        if (affinity != Affinity::Any)
            *misfit = QStringLiteral("bináris adat");
        return value;
    }
    if (type == QMetaType::Bool)
        return qint64(value.toBool() ? 1 : 0);
    switch (affinity) {
    case Affinity::Any:
    case Affinity::Text:
        if (type == QMetaType::Double)
            return numberText(value.toDouble());
        if (type == QMetaType::LongLong || type == QMetaType::Int)
            return QString::number(value.toLongLong());
        return asText;
    case Affinity::Integer:
        if (type == QMetaType::LongLong || type == QMetaType::Int)
            return value.toLongLong();
        if (type == QMetaType::Double) {
            const double d = value.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
                return qint64(d);
            *misfit = QStringLiteral("nem egész szám");
            return d;
        }
        if (isDate) {
            *misfit = QStringLiteral("dátum egész szám helyén");
            return asText;
        }
        if (const auto n = integerOf(value.toString()))
            return *n;
        *misfit = QStringLiteral("nem egész szám");
        return value;
    case Affinity::Real:
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double)
            return value.toDouble();
        if (isDate) {
            *misfit = QStringLiteral("dátum szám helyén");
            return asText;
        }
        if (const auto d = realOf(value.toString()))
            return *d;
        *misfit = QStringLiteral("nem szám");
        return value;
    }
    return value;
}

class ConversionFailed {
public:
    explicit ConversionFailed(QString text) : text(std::move(text)) {}
    QString text;
};

// A row the table did not take: one it refuses by its own rules (an
// identifier it holds) named with its place and why; any other failure (a
// full disk, another program's lock) is the file's, told as such.
[[noreturn]] void refused(QSqlDatabase database, const QString &table, qint64 row, const data::DbError &error,
                          const QStringList &columns, const QVariantList &values)
{
    const std::optional<RowRefusal> refusal =
        rowRefusal(RefusingTable{database, QStringLiteral("main"), table}, error, columns, values);
    if (!refusal)
        throw error;
    throw ConversionFailed(
        QStringLiteral("a(z) %1 tábla %2. sora nem írható be: %3").arg(table).arg(row).arg(refusal->reason));
}

// How often the rows taken are told while a table is copied.
constexpr qint64 kProgressIntervalMs = 100;

void copyTable(const SourceDb &source, const QString &sourceTable, QSqlDatabase database, const QString &targetTable,
               ConversionReport &report, const ConversionProgress &progress)
{
    QElapsedTimer sinceTold;
    sinceTold.start();
    const auto tell = [&](qint64 rows) {
        if (progress && (rows == 0 || sinceTold.elapsed() >= kProgressIntervalMs)) {
            progress(targetTable, rows);
            sinceTold.restart();
        }
    };
    tell(0);
    const QList<TargetColumn> target = targetColumns(database, targetTable);
    const QStringList sourceColumns = source.columns(sourceTable);

    // Each source column to the target column of the same name, case aside.
    QList<int> from;        // source position of each written column
    QList<TargetColumn> to; // the column it is written to
    for (int i = 0; i < sourceColumns.size(); ++i) {
        const QString &name = sourceColumns.at(i);
        int match = -1;
        for (int j = 0; j < target.size() && match < 0; ++j)
            if (target.at(j).name.compare(name, Qt::CaseInsensitive) == 0)
                match = j;
        if (match < 0) {
            report.notTaken << QStringLiteral("%1.%2 oszlop").arg(sourceTable, name);
            continue;
        }
        from << i;
        to << target.at(match);
    }

    const qint64 sourceRows = source.rowCount(sourceTable);
    qint64 read = 0;
    if (!from.isEmpty()) {
        QStringList names;
        QStringList places;
        for (const TargetColumn &c : to) {
            names << quoted(c.name);
            // The schema's default stands in for a null where the column takes none.
            places << (c.notNull && !c.defaultSql.isEmpty() ? QStringLiteral("COALESCE(?, %1)").arg(c.defaultSql)
                                                            : QStringLiteral("?"));
        }
        QSqlQuery insert(database);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted(targetTable), names.join(QLatin1String(", ")), places.join(QLatin1String(", ")));
        if (!insert.prepare(sql))
            throw data::sqlError(insert.lastError(), sql);
        QStringList written; // the written columns' names
        for (const TargetColumn &c : to)
            written << c.name;
        QString misfit;
        source.readRows(sourceTable, [&](const QVariantList &row) {
            ++read;
            for (int k = 0; k < from.size(); ++k) {
                const QVariant &value = row.value(from.at(k));
                insert.bindValue(k, storedValue(value, to.at(k).affinity, &misfit));
                if (!misfit.isEmpty())
                    report.misfits << QStringLiteral("%1 %2. sor, %3: \"%4\" (%5)")
                                          .arg(targetTable)
                                          .arg(read)
                                          .arg(to.at(k).name, shownValue(value), misfit);
            }
            if (!insert.exec())
                refused(database, targetTable, read, data::sqlError(insert.lastError(), sql), written,
                        insert.boundValues());
            tell(read);
            return true;
        });
    } else {
        // No column in common: the rows are counted, none can be written.
        source.readRows(sourceTable, [&](const QVariantList &) {
            tell(++read);
            return true;
        });
        if (read > 0)
            report.notTaken << QStringLiteral("%1 tábla %2 sora (nincs közös oszlop)").arg(sourceTable).arg(read);
    }

    QSqlQuery count = data::exec(database, QStringLiteral("SELECT COUNT(*) FROM ") + quoted(targetTable));
    const qint64 writtenRows = count.next() ? count.value(0).toLongLong() : -1;
    count.finish();
    report.tables << TableCopy{targetTable, sourceRows, writtenRows};
    const qint64 expected = from.isEmpty() ? 0 : read;
    if (writtenRows != expected || (!from.isEmpty() && read != sourceRows))
        throw ConversionFailed(QStringLiteral("a(z) %1 tábla sorainak száma nem egyezik (forrás: %2, olvasva: %3, beírva: %4)")
                                   .arg(targetTable)
                                   .arg(sourceRows)
                                   .arg(read)
                                   .arg(writtenRows));
}

// A name beside path that no file has: "<name>.access-<date>", then "-2", "-3" ...
QString freeKeptName(const QString &path)
{
    const QString base = path + QStringLiteral(".access-") + lum::clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

std::filesystem::path fsPath(const QString &path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

// Copies a file under a new name, whole or not at all (a temporary file
// beside it that takes the name when every byte is on the disk), readable by
// its owner only: the system's error number (errno) of a step that failed,
// 0 when done.
int copyWhole(const QString &from, const QString &to)
{
    constexpr qint64 kBlock = qint64(1) << 16;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return EACCES;
    files::Replacement out(to, 0600);
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), kBlock);
        if (n < 0)
            return EIO;
        if (n == 0)
            break;
        if (!out.write(block.constData(), n))
            return out.result().error;
    }
    return out.commit().error;
}

} // namespace

ConversionReport copyIntoSchema(const SourceDb &source, const QString &schema, const QString &targetPath,
                                const ConversionProgress &progress, const QList<OwnTable> &ownTables)
{
    ConversionReport report;
    report.file = QFileInfo(targetPath).fileName();
    if (QFileInfo::exists(targetPath)) {
        report.error = QStringLiteral("%1 már létezik").arg(targetPath);
        return report;
    }
    {
        // An empty file is an empty SQLite database; openPath registers the
        // collation. It will hold patient data: readable by its owner only.
        const int fd = ::open(QFile::encodeName(targetPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            report.error = fileFailureText(QStringLiteral("A(z) %1 nem hozható létre").arg(targetPath), errno);
            return report;
        }
        ::close(fd);
    }
    const QString connection = QStringLiteral("lum-convert:") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        QSqlDatabase database = data::openPath(targetPath, connection);
        data::setFilePageSize(database);
        {
            data::Transaction transaction(database);
            data::execScript(database, schema);
            QStringList targets = database.tables(QSql::Tables);
            targets.removeIf([](const QString &t) { return t.startsWith(QLatin1String("sqlite_")); });
            QStringList filled;
            for (const QString &table : source.tables()) {
                // The counts the new file keeps are its own, counted by its
                // triggers as the rows of the counted tables are written.
                if (table.compare(kRowCountTable, Qt::CaseInsensitive) == 0)
                    continue;
                QString target;
                for (const QString &t : targets)
                    if (t.compare(table, Qt::CaseInsensitive) == 0)
                        target = t;
                if (const OwnTable *own = findOwnTable(ownTables, table); target.isEmpty() && own) {
                    makeOwnTable(database, *own);
                    target = own->name;
                    targets << target;
                }
                if (target.isEmpty()) {
                    report.notTaken << QStringLiteral("%1 tábla (%2 sor)").arg(table).arg(source.rowCount(table));
                    continue;
                }
                // A table the source has holds the source's rows only: not
                // the rows a new file starts with (the first-start flag).
                data::exec(database, QStringLiteral("DELETE FROM ") + quoted(target));
                copyTable(source, table, database, target, report, progress);
                filled << target;
            }
            // A table the source lacks keeps what a new file starts with;
            // only one that stays without rows is named as left empty.
            for (const QString &t : targets)
                if (!filled.contains(t)
                    && !data::exec(database, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(t))).next())
                    report.leftEmpty << t;
            // Through the data layer's own statement: a commit that fails
            // (a disk that fills at the end) keeps the database's reason.
            transaction.commitBeside();
        }
    } catch (const ConversionFailed &e) {
        report.error = e.text;
    } catch (const SourceError &e) {
        report.error = e.text();
    } catch (const data::DbError &e) {
        report.error = data::userReason(e);
    }
    data::closePath(connection);
    if (!report.converted())
        QFile::remove(targetPath);
    return report;
}

bool convertAccessFile(const QString &path, data::DbFile dbFile, ConversionReport *report,
                       const ConversionProgress &progress)
{
    // Every start asks this of every database file: the schema is only read
    // for a file that is an Access file.
    return isAccessFile(path)
           && convertAccessFile(path, data::schemaSql(dbFile), report, progress, ownTablesOf(dbFile));
}

bool convertAccessFile(const QString &path, const QString &schema, ConversionReport *report,
                       const ConversionProgress &progress, const QList<OwnTable> &ownTables)
{
    if (!isAccessFile(path))
        return false;
    const QString converting = path + QStringLiteral(".converting");
    // A file under this name can only be left from an interrupted conversion.
    QFile::remove(converting);
    ConversionReport result;
    try {
        const std::unique_ptr<SourceDb> source = openAccessSource(path);
        result = copyIntoSchema(*source, schema, converting, progress, ownTables);
    } catch (const SourceError &e) {
        result.error = e.text();
    }
    result.file = QFileInfo(path).fileName();

    if (result.converted()) {
        // Nothing may hold the file open when it is replaced: the program's
        // connections reopen on their next use (the source is closed above).
        data::closeAll();
        const QString kept = freeKeptName(path);
        std::error_code error;
        // The converted file keeps the mode the installation gave the file.
        const std::filesystem::perms mode = std::filesystem::status(fsPath(path), error).permissions();
        if (!error)
            std::filesystem::permissions(fsPath(converting), mode, error);
        QString failed = QStringLiteral("A(z) %1 jogai nem vehetők át").arg(QFileInfo(path).fileName());
        if (!error) {
            // A second name of the same file, or where the file system has
            // none, a copy.
            failed = QStringLiteral("Az eredeti állomány nem menthető el %1 néven").arg(QFileInfo(kept).fileName());
            std::filesystem::create_hard_link(fsPath(path), fsPath(kept), error);
            if (error)
                error.assign(copyWhole(path, kept), std::generic_category());
        }
        if (!error) {
            failed = QStringLiteral("A(z) %1 nem cserélhető le").arg(QFileInfo(path).fileName());
            std::filesystem::rename(fsPath(converting), fsPath(path), error);
        }
        if (error) {
            QFile::remove(kept);
            result.error = fileFailureText(failed, error.value());
        } else {
            // The kept original is a copy the program made of patient data:
            // readable by its owner only.
            std::filesystem::permissions(
                fsPath(kept), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
            result.keptCopy = QFileInfo(kept).fileName();
        }
    }
    if (!result.converted())
        QFile::remove(converting);
    if (report)
        *report = result;
    return true;
}

QList<ConversionReport> convertAccessFilesOfWorkingFolder(const std::function<void(const QString &file)> &starting,
                                                          const ConversionProgress &progress)
{
    QList<ConversionReport> reports;
    for (const data::DbFile file : data::kSuppliedFiles) {
        // Every start asks this of every database file: the schema is only
        // read, and the window only told, for a file that is an Access file.
        const QString path = data::pathInWorkingFolder(data::fileName(file));
        if (!isAccessFile(path))
            continue;
        if (starting)
            starting(data::fileName(file));
        ConversionReport report;
        if (convertAccessFile(path, data::schemaSql(file), &report, progress, ownTablesOf(file)))
            reports << report;
        if (file == data::DbFile::Lumdata && report.converted() && !report.file.isEmpty()) {
            // The closing sheets of the earlier program get their links.
            try {
                lum::sheet::zarasKapcsolatokLevezetese();
            } catch (const data::DbError &) {
                // left to the start-up step, which tries again
            }
        }
    }
    return reports;
}

namespace {

void appendListed(QStringList &lines, const QString &heading, const QStringList &items)
{
    if (items.isEmpty())
        return;
    lines << heading;
    for (int i = 0; i < items.size() && i < kListedLines; ++i)
        lines << QStringLiteral("   ") + items.at(i);
    if (items.size() > kListedLines)
        lines << QStringLiteral("   ... és még %1 további.").arg(items.size() - kListedLines);
}

} // namespace

QString conversionMessage(const QList<ConversionReport> &reports)
{
    QStringList lines;
    for (const ConversionReport &r : reports) {
        if (!lines.isEmpty())
            lines << QString();
        if (!r.converted()) {
            // A reason that is a sentence of its own (the full-disk text) keeps its own stop.
            const bool stopped = r.error.endsWith(QLatin1Char('.')) || r.error.endsWith(QLatin1Char('!'));
            lines << QStringLiteral(
                         "A(z) %1 Access-adatbázis átalakítása nem sikerült: %2%3 Az állomány változatlan maradt.")
                         .arg(r.file, r.error, stopped ? QString() : QStringLiteral("."));
            continue;
        }
        lines << QStringLiteral("A(z) %1 Access-adatbázis át lett alakítva a program formátumára; az eredeti állomány "
                                "%2 néven megmaradt.")
                     .arg(r.file, r.keptCopy);
        QStringList counts;
        for (const TableCopy &t : r.tables)
            counts << QStringLiteral("%1: %2 sor").arg(t.table).arg(t.writtenRows);
        if (!counts.isEmpty())
            lines << QStringLiteral("Átvett sorok: ") + counts.join(QStringLiteral(", ")) + QLatin1Char('.');
        appendListed(lines, QStringLiteral("Nem került át (a program formátumában nincs helye):"), r.notTaken);
        appendListed(lines, QStringLiteral("Az oszlop típusához nem illő, változatlanul átírt értékek:"), r.misfits);
        appendListed(lines, QStringLiteral("Az eredetiben nem volt meg, üresen maradt:"), r.leftEmpty);
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// What the start-up shows while it converts: the file, its table and rows,
// and how long the reader has been silent. It is shown before the main
// window and repaints from the conversion's progress and from the waits for
// the reader; it cannot be closed (the conversion ends on its own, the
// reader at its silence limit).
class ConversionWindow : public QWidget {
public:
    ConversionWindow() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("accessConversion"));
        setWindowTitle(QStringLiteral("Lumaren"));
        auto *layout = new QVBoxLayout(this);
        auto *heading = new QLabel(QStringLiteral("Az Access-adatbázisok átalakítása a program formátumára"), this);
        m_file = new QLabel(this);
        m_file->setObjectName(QStringLiteral("file"));
        m_rows = new QLabel(this);
        m_rows->setObjectName(QStringLiteral("rows"));
        m_waiting = new QLabel(this);
        m_waiting->setObjectName(QStringLiteral("waiting"));
        for (QLabel *l : {heading, m_file, m_rows, m_waiting}) {
            l->setMinimumWidth(kTextWidthPixels);
            layout->addWidget(l);
        }
        setAccessReaderWaiting([this] { showWaiting(); });
    }
    ~ConversionWindow() override { setAccessReaderWaiting({}); }

    void showFile(const QString &file)
    {
        m_file->setText(QStringLiteral("A(z) %1 átalakítása...").arg(file));
        m_rows->clear();
        m_waiting->clear();
        m_sinceFrame.start();
        if (!isVisible()) {
            show();
            raise();
        }
        repaintNow();
    }
    void showRows(const QString &table, qint64 rows)
    {
        m_rows->setText(QStringLiteral("%1 tábla: %2 sor átvéve").arg(table).arg(rows));
        m_waiting->clear();
        m_sinceFrame.start();
        repaintNow();
    }

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }

private:
    static constexpr int kTextWidthPixels = 420;

    void showWaiting()
    {
        const qint64 seconds = m_sinceFrame.elapsed() / 1000;
        if (seconds > 0)
            m_waiting->setText(QStringLiteral("Várakozás az olvasóra: %1 mp").arg(seconds));
        repaintNow();
    }
    static void repaintNow() { data::runEventsWithoutInput(); }

    QLabel *m_file = nullptr;
    QLabel *m_rows = nullptr;
    QLabel *m_waiting = nullptr;
    QElapsedTimer m_sinceFrame;
};

} // namespace

void convertWorkingFolderAtStart()
{
    QList<ConversionReport> reports;
    {
        // Made for the first Access file met, and only where windows can be shown.
        std::optional<ConversionWindow> window;
        const bool windows = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
        reports = convertAccessFilesOfWorkingFolder(
            [&](const QString &file) {
                if (windows && !window)
                    window.emplace();
                if (window)
                    window->showFile(file);
            },
            [&](const QString &table, qint64 rows) {
                if (window)
                    window->showRows(table, rows);
            });
    }
    if (reports.isEmpty())
        return;
    bool clean = true;
    for (const ConversionReport &r : reports)
        clean = clean && r.converted() && r.notTaken.isEmpty() && r.misfits.isEmpty();
    lum::ui::msgBox(conversionMessage(reports), lum::ui::OkOnly | (clean ? lum::ui::Information : lum::ui::Exclamation));
}

} // namespace lum::exchange
