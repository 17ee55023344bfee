#include "exchange/konvertal.h"

#include "data/database.h"
#include "exchange/dbfsource.h"
#include "platform/clock.h"
#include "sheet/tajcheck.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace lum::exchange {
namespace {

using data::DbFile;

constexpr int kMessageLines = 30; // lines of not-taken data that a message lists

using data::quoted;

QString rowText(const QString &table, qint64 row)
{
    return QStringLiteral("%1, %2. sor").arg(table).arg(row);
}

// The columns of a table of one of our database files, with the kind and
// length their declarations give.
class TargetTable {
public:
    enum Kind { Text, Integer, Real, Any };
    struct Column {
        QString name;
        Kind kind = Any;
        int maxLength = 0; // 0: no limit
    };

    TargetTable(QSqlDatabase db, const QString &wanted) : m_db(db)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
        q.addBindValue(wanted);
        if (!q.exec() || !q.next())
            throw KonvError(kErrTableNotFound, QStringLiteral("A(z) %1 tábla nem található.").arg(wanted));
        m_name = q.value(0).toString();
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA table_info(") + quoted(m_name) + QLatin1Char(')')))
            throw KonvError(kErrTableNotFound, info.lastError().text());
        static const QRegularExpression length(QStringLiteral("\\((\\d+)\\)"));
        while (info.next()) {
            Column c;
            c.name = info.value(1).toString();
            const QString type = info.value(2).toString().toUpper();
            if (type.startsWith(QLatin1String("TEXT")) || type.startsWith(QLatin1String("CHAR"))
                || type.startsWith(QLatin1String("VARCHAR"))) {
                c.kind = Text;
                const auto m = length.match(type);
                if (m.hasMatch())
                    c.maxLength = m.captured(1).toInt();
            } else if (type.startsWith(QLatin1String("INT"))) {
                c.kind = Integer;
            } else if (type.startsWith(QLatin1String("REAL")) || type.startsWith(QLatin1String("DOUBLE"))
                       || type.startsWith(QLatin1String("NUM"))) {
                c.kind = Real;
            }
            m_columns << c;
        }
    }

    const QString &name() const { return m_name; }
    const QList<Column> &columns() const { return m_columns; }
    int indexOf(const QString &column) const
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    qint64 rowCount() const
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(m_name)) || !q.next())
            throw KonvError(kErrTableNotFound, q.lastError().text());
        return q.value(0).toLongLong();
    }

    // Stores a row of the given columns; the others keep their defaults.
    // The database's refusal text, or the empty text when stored.
    QString insert(const QList<QPair<int, QVariant>> &values) const
    {
        QStringList names, marks;
        for (const auto &[column, value] : values) {
            names << quoted(m_columns.at(column).name);
            marks << QStringLiteral("?");
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_name))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(m_name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QSqlQuery &q = data::prepared(m_db, sql);
        for (const auto &[column, value] : values)
            q.addBindValue(value);
        if (!q.exec()) {
            const QString text = q.lastError().databaseText();
            q.finish();
            return text.isEmpty() ? q.lastError().text() : text;
        }
        q.finish();
        return {};
    }

private:
    QSqlDatabase m_db;
    QString m_name;
    QList<Column> m_columns;
};

// A value as its target column takes it, or why it cannot.
struct Fitted {
    QVariant value; // null: nothing to write (the column keeps its default)
    QString reason; // not empty: the value cannot be taken
    int number = 0; // the error number of the reason
};

QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> realNumber(QString text)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

Fitted fit(const QVariant &value, const TargetTable::Column &column)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.typeId();
    const auto refuse = [&](int number, const QString &why) { return Fitted{{}, why, number}; };
    const auto wrongKind = [&] {
        return refuse(kErrTypeMismatch, QStringLiteral("„%1” nem illik a mezőbe").arg(value.toString()));
    };
    switch (column.kind) {
    case TargetTable::Text: {
        QString text;
        if (type == QMetaType::QString)
            text = value.toString();
        else if (type == QMetaType::QDate)
            text = value.toDate().toString(QStringLiteral("yyyy.MM.dd."));
        else if (type == QMetaType::QDateTime)
            text = value.toDateTime().date().toString(QStringLiteral("yyyy.MM.dd."));
        else if (type == QMetaType::Bool)
            text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else if (type == QMetaType::Double || type == QMetaType::Float)
            text = numberText(value.toDouble());
        else if (type == QMetaType::QByteArray)
            return refuse(kErrTypeMismatch, QStringLiteral("ismeretlen típusú érték"));
        else
            text = value.toString();
        if (column.maxLength > 0 && text.size() > column.maxLength)
            return refuse(kErrFieldTooSmall,
                          QStringLiteral("„%1” hosszabb %2 karakternél").arg(text).arg(column.maxLength));
        return {text, {}, 0};
    }
    case TargetTable::Integer: {
        if (type == QMetaType::Bool)
            return {value.toBool() ? 1 : 0, {}, 0};
        if (type == QMetaType::Double || type == QMetaType::Float)
            return {qRound64(value.toDouble()), {}, 0};
        if (type == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return {};
            if (const auto v = wholeNumber(value.toString()))
                return {*v, {}, 0};
            if (const auto d = realNumber(value.toString()))
                return {qRound64(*d), {}, 0};
            return wrongKind();
        }
        if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QByteArray)
            return wrongKind();
        return {value.toLongLong(), {}, 0};
    }
    case TargetTable::Real: {
        if (type == QMetaType::Bool)
            return {value.toBool() ? 1.0 : 0.0, {}, 0};
        if (type == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return {};
            if (const auto d = realNumber(value.toString()))
                return {*d, {}, 0};
            return wrongKind();
        }
        if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QByteArray)
            return wrongKind();
        return {value.toDouble(), {}, 0};
    }
    case TargetTable::Any: break;
    }
    return {value, {}, 0};
}

QString sourceName(const SourceDb &source, const QString &table)
{
    const QString stored = source.findTable(table);
    if (stored.isEmpty())
        throw KonvError(kErrFileNotFound, QStringLiteral("A(z) %1 tábla nem található.").arg(table));
    return stored;
}

// Source failures (a file that cannot be read) end the run with a number.
template <class F>
auto reading(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const SourceError &e) {
        throw KonvError(e.text().startsWith(QLatin1String("Nem található")) ? kErrFileNotFound : kErrBadFormat,
                        e.text());
    }
}

void report(const KonvFeedback &fb, int row, qint64 total)
{
    if (fb.start)
        fb.start(row, total);
}
void step(const KonvFeedback &fb, int row, qint64 value)
{
    if (fb.advance)
        fb.advance(row, value);
}

} // namespace

qint64 runningNumber(const QString &identifier)
{
    const QString digits = identifier.mid(3, 7).trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

QString dosVisitTime(const QVariant &dosTime)
{
    static const QString kNoTime = QStringLiteral("11:11");
    if (dosTime.isNull() || !dosTime.isValid())
        return kNoTime;
    const QString dos = dosTime.toString();
    const QString t = dos.trimmed();
    if (t.isEmpty() || t == u":" || t.size() != 5)
        return kNoTime;
    if (dos.size() >= 3 && dos.at(2) == QLatin1Char(':'))
        return dos;
    return dos.left(2) + QLatin1Char(':') + dos.right(2);
}

qint64 Konvertal(const SourceDb &source, const QString &sourceTable, QSqlDatabase target, const QString &targetTable,
                 int row, const KonvFeedback &feedback, QStringList *notTaken, bool advanceLast)
{
    const QString from = reading([&] { return sourceName(source, sourceTable); });
    const TargetTable to(target, targetTable);
    const QStringList sourceColumns = reading([&] { return source.columns(from); });
    const qint64 total = reading([&] { return source.rowCount(from); });
    if (total == 0)
        return 0;
    report(feedback, row, total);

    const int common = int(qMin(sourceColumns.size(), to.columns().size()));
    if (sourceColumns.size() > common) {
        const QString dropped = sourceColumns.mid(common).join(QStringLiteral(", "));
        if (!notTaken)
            throw KonvError(
                kErrFieldNotFound,
                QStringLiteral("%1: a(z) %2 oszlopnak nincs helye a(z) %3 táblában.").arg(from, dropped, to.name()));
        *notTaken
            << QStringLiteral("%1: a(z) %2 oszlopnak nincs helye a(z) %3 táblában.").arg(from, dropped, to.name());
    }

    qint64 index = 0, stored = 0;
    reading([&] {
        source.readRows(from, [&](const QVariantList &values) {
            ++index;
            QList<QPair<int, QVariant>> fields;
            for (int i = 0; i < common && i < values.size(); ++i) {
                const Fitted f = fit(values.at(i), to.columns().at(i));
                if (!f.reason.isEmpty()) {
                    const QString line =
                        QStringLiteral("%1, %2: %3").arg(rowText(from, index), to.columns().at(i).name, f.reason);
                    if (!notTaken)
                        throw KonvError(f.number, line);
                    *notTaken << line;
                    continue;
                }
                if (!f.value.isNull())
                    fields << qMakePair(i, f.value);
            }
            const QString refused = to.insert(fields);
            if (refused.isEmpty()) {
                ++stored;
            } else {
                const QString line = QStringLiteral("%1: a sor nem került át (%2)").arg(rowText(from, index), refused);
                if (!notTaken)
                    throw KonvError(refused.contains(QLatin1String("UNIQUE")) ? kErrDuplicateKey : kErrTypeMismatch,
                                    line);
                *notTaken << line;
            }
            if (advanceLast || index < total)
                step(feedback, row, index);
            return true;
        });
        return 0;
    });
    return stored;
}

namespace {

// The DOS sheet columns that the sheet row takes unchanged, by name.
const QStringList &unchangedSheetColumns()
{
    static const QStringList names = {
        QStringLiteral("AZONOSITO"), QStringLiteral("SZAKREND"), QStringLiteral("IGENYLO"),
        QStringLiteral("ORVKOD"),    QStringLiteral("NAPLO"),    QStringLiteral("TERITES"),
        QStringLiteral("DIAG1"),     QStringLiteral("DIAG2"),    QStringLiteral("DIAG3"),
        QStringLiteral("DIAG4"),     QStringLiteral("DIAG5"),    QStringLiteral("F_DATUM"),
        QStringLiteral("FLOPPY"),    QStringLiteral("FLOPPY2"),  QStringLiteral("TIPUS"),
        QStringLiteral("ELL_TIP"),   QStringLiteral("BALESET1"), QStringLiteral("BALESET2"),
        QStringLiteral("TOVA"),      QStringLiteral("LABOR"),    QStringLiteral("RTG"),
        QStringLiteral("CTMR"),      QStringLiteral("FIZIO"),    QStringLiteral("K_KEP"),
        QStringLiteral("UTKLTG"),    QStringLiteral("RECEPT"),   QStringLiteral("GYOGYSEG"),
        QStringLiteral("GYOGYFURD"), QStringLiteral("FELH1"),    QStringLiteral("FELH2"),
        QStringLiteral("FELH3"),     QStringLiteral("FELH4"),    QStringLiteral("FELH5"),
        QStringLiteral("JAV"),       QStringLiteral("ER_AZON"),  QStringLiteral("ENAPLO"),
        QStringLiteral("EDATUM"),    QStringLiteral("T_DATUM"),  QStringLiteral("T_IDO"),
        QStringLiteral("BEUT_BNO"),  QStringLiteral("EU_LAP"),
    };
    return names;
}

// A row of a target table built column by column; a value that its column
// cannot take ends the run, naming the row and the column.
class RowBuilder {
public:
    RowBuilder(const TargetTable &table, QString where) : m_table(table), m_where(std::move(where)) {}
    void set(const QString &column, const QVariant &value)
    {
        const int i = m_table.indexOf(column);
        if (i < 0)
            throw KonvError(kErrFieldNotFound,
                            QStringLiteral("A(z) %1 táblának nincs %2 oszlopa.").arg(m_table.name(), column));
        const Fitted f = fit(value, m_table.columns().at(i));
        if (!f.reason.isEmpty())
            throw KonvError(f.number, QStringLiteral("%1, %2: %3").arg(m_where, column, f.reason));
        if (!f.value.isNull())
            m_values << qMakePair(i, f.value);
    }
    void store() const
    {
        const QString refused = m_table.insert(m_values);
        if (!refused.isEmpty())
            throw KonvError(
                refused.contains(QLatin1String("UNIQUE")) ? kErrDuplicateKey : kErrTypeMismatch,
                QStringLiteral("%1: a(z) %2 tábla nem fogadta el a sort (%3)").arg(m_where, m_table.name(), refused));
    }

private:
    const TargetTable &m_table;
    QString m_where;
    QList<QPair<int, QVariant>> m_values;
};

QString textOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    return v.toString();
}

// The first nine characters of the DOS TAJ column; no value stays no value.
QVariant tajOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return textOf(v).left(9);
}

} // namespace

void Konvertal_beteg(const SourceDb &source, const QString &sourceTable, QSqlDatabase target, int row,
                     const KonvFeedback &feedback, QStringList &notTaken)
{
    const QString from = reading([&] { return sourceName(source, sourceTable); });
    const TargetTable beteg(target, QStringLiteral("BETEG"));
    const TargetTable paciensek(target, QStringLiteral("Paciensek"));
    const TargetTable utolsok(target, QStringLiteral("Utolsok"));
    const QStringList columns = reading([&] { return source.columns(from); });
    const auto column = [&](const QString &name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw KonvError(kErrFieldNotFound, QStringLiteral("A(z) %1 táblának nincs %2 oszlopa.").arg(from, name));
    };
    QHash<QString, int> at;
    for (const QString &name : unchangedSheetColumns())
        at.insert(name, column(name));
    for (const char *name : {"SZEM_SZAM", "AZTIP", "NEM", "Szul", "Beteg_neve", "IR_SZAM", "City", "Utca", "Anyja_neve",
                             "Leanykori", "Allampol", "F_IDO", "SZABAD"})
        at.insert(QString::fromLatin1(name), column(QString::fromLatin1(name)));

    const qint64 total = reading([&] { return source.rowCount(from); });
    if (total == 0)
        return;
    report(feedback, row, total);

    qint64 index = 0;
    reading([&] {
        source.readRows(from, [&](const QVariantList &v) {
            ++index;
            const QString where = rowText(from, index);
            const auto value = [&](const char *name) { return v.value(at.value(QString::fromLatin1(name))); };
            const QVariant azonosito = value("AZONOSITO");
            // A sheet converted before (the same DOS data a second time) is
            // not stored again, and brings no patient.
            QSqlQuery &known = data::prepared(
                target, QStringLiteral("SELECT 1 FROM \"%1\" WHERE Azonosito = ? LIMIT 1").arg(beteg.name()));
            known.addBindValue(textOf(azonosito));
            data::exec(known);
            const bool stored = known.next();
            known.finish();
            if (stored) {
                notTaken << QStringLiteral("%1: a(z) %2 adatlap már megvan, nem került át újra.")
                                .arg(where, textOf(azonosito));
                step(feedback, row, index);
                return true;
            }

            const QVariant taj = tajOf(value("SZEM_SZAM"));
            std::optional<qint64> patient;
            // Only a valid TAJ names a patient: rows without one (or with a
            // mistyped one) never share a patient by an empty or wrong number.
            if (sheet::TAJ_Ervenyes(taj.toString())) {
                QSqlQuery &q = data::prepared(
                    target,
                    QStringLiteral("SELECT ID FROM \"%1\" WHERE TAJ = ? ORDER BY rowid LIMIT 1").arg(paciensek.name()));
                q.addBindValue(taj.toString());
                data::exec(q);
                if (q.next())
                    patient = q.value(0).toLongLong();
                q.finish();
            }
            if (!patient) {
                QSqlQuery &q = data::prepared(
                    target,
                    QStringLiteral("SELECT rowid, UTPaciens FROM \"%1\" ORDER BY rowid LIMIT 1").arg(utolsok.name()));
                data::exec(q);
                if (!q.next())
                    throw KonvError(kErrNoCurrentRow, QStringLiteral("Az Utolsok táblában nincs sor."));
                const qint64 counterRow = q.value(0).toLongLong();
                const qint64 id = q.value(1).toLongLong() + 1;
                q.finish();
                data::exec(target,
                           QStringLiteral("UPDATE \"%1\" SET UTPaciens = ? WHERE rowid = ?").arg(utolsok.name()),
                           {id, counterRow});
                RowBuilder p(paciensek, where);
                p.set(QStringLiteral("ID"), id);
                p.set(QStringLiteral("TAJ"), taj);
                p.set(QStringLiteral("Azon_Tipus"), value("AZTIP"));
                p.set(QStringLiteral("Nem"), value("NEM"));
                p.set(QStringLiteral("Szul_dat"), textOf(value("Szul")) + QLatin1Char('.'));
                p.set(QStringLiteral("Neve"), value("Beteg_neve"));
                p.set(QStringLiteral("Irszam"), value("IR_SZAM"));
                p.set(QStringLiteral("City"), value("City"));
                p.set(QStringLiteral("Cim"), value("Utca"));
                p.set(QStringLiteral("Anyja_neve"), value("Anyja_neve"));
                p.set(QStringLiteral("Leanykori_neve"), value("Leanykori"));
                p.set(QStringLiteral("Allampol_rov"), value("Allampol"));
                p.store();
                patient = id;
            }

            RowBuilder s(beteg, where);
            for (const QString &name : unchangedSheetColumns())
                s.set(name, v.value(at.value(name)));
            s.set(QStringLiteral("SZEM_SZAM"), taj);
            s.set(QStringLiteral("PaciensID"), qint64(qint32(*patient)));
            s.set(QStringLiteral("F_IDO"), dosVisitTime(value("F_IDO")));
            s.set(QStringLiteral("NOTE"), value("SZABAD"));
            s.store();
            step(feedback, row, index);
            return true;
        });
        return 0;
    });
}

namespace {

// One row of the DOS run: the dBASE table and where its rows go.
struct DosStep {
    const char *source;
    DbFile file;
    const char *target;
};
constexpr DosStep kDosSteps[kKonvRows] = {
    {"AZONOSIT", DbFile::Lumdata, "Azonosit"}, {"bekuldo", DbFile::Lummod, "Bekuldo"},
    {"beteg", DbFile::Lumdata, "beteg"},       {"default", DbFile::Lumdata, "default"},
    {"EU_adatl", DbFile::Lumdata, "eu_adatl"}, {"euszolg", DbFile::Lumdata, "euszolg"},
    {"funkcio", DbFile::Lummod, "funkcio"},    {"orvosok", DbFile::Lummod, "orvosok"},
    {"szakrend", DbFile::Lummod, "szakrend"},  {"tappenz", DbFile::Lumdata, "tappenz"},
};
constexpr int kDosSheetRow = 2;
constexpr int kDosEuRow = 4;

bool fileInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The value of a column of the first row of a source table.
QVariant firstValue(const SourceDb &source, const QString &table, const QString &column)
{
    const QString from = reading([&] { return sourceName(source, table); });
    const QStringList columns = reading([&] { return source.columns(from); });
    int at = -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0)
        throw KonvError(kErrFieldNotFound, QStringLiteral("A(z) %1 táblának nincs %2 oszlopa.").arg(from, column));
    std::optional<QVariant> value;
    reading([&] {
        source.readRows(from, [&](const QVariantList &row) {
            value = row.value(at);
            return false;
        });
        return 0;
    });
    if (!value)
        throw KonvError(kErrNoCurrentRow, QStringLiteral("A(z) %1 táblában nincs sor.").arg(from));
    return *value;
}

// The last sheet identifier that a conversion may store over `current`: a
// conversion raises the counter, it never lowers it (a lower counter would
// hand out identifiers that sheets already carry). Empty when `current`
// stays; the reason then goes to notTaken.
QString raisedEndAzon(const QString &current, const QString &candidate, const QString &where, QStringList &notTaken)
{
    const qint64 now = runningNumber(current);
    const qint64 offered = runningNumber(candidate);
    if (offered < 0) {
        notTaken << QStringLiteral("%1: „%2” nem adatlap-azonosító, nem került át.").arg(where, candidate);
        return {};
    }
    if (offered > now)
        return candidate;
    if (offered < now)
        notTaken << QStringLiteral("%1: „%2” nem került át, a mostani utolsó adatlap-azonosító (%3) nagyobb.")
                        .arg(where, candidate, current);
    return {};
}

void dosEndAzon(const SourceDb &source, QSqlDatabase target, QStringList &notTaken)
{
    const TargetTable azonosit(target, QStringLiteral("Azonosit"));
    QSqlQuery q(target);
    if (!q.exec(QStringLiteral("SELECT rowid, End_azon FROM \"%1\" ORDER BY rowid LIMIT 1").arg(azonosit.name())))
        throw KonvError(kErrTableNotFound, q.lastError().text());
    if (!q.next())
        return; // a target without its row is left as it is
    const qint64 rowid = q.value(0).toLongLong();
    const QString current = q.value(1).toString();
    q.finish();
    const QString candidate = textOf(firstValue(source, QStringLiteral("AZONOSIT"), QStringLiteral("END_AZON")));
    const QString raised = raisedEndAzon(current, candidate, QStringLiteral("AZONOSIT, END_AZON"), notTaken);
    if (raised.isEmpty())
        return;
    const Fitted f = fit(raised, azonosit.columns().at(azonosit.indexOf(QStringLiteral("End_azon"))));
    if (!f.reason.isEmpty()) {
        notTaken << QStringLiteral("AZONOSIT, END_AZON: %1").arg(f.reason);
        return;
    }
    data::exec(target, QStringLiteral("UPDATE \"%1\" SET End_azon = ? WHERE rowid = ?").arg(azonosit.name()),
               {f.value, rowid});
}

QSqlDatabase targetDatabase(DbFile file)
{
    try {
        return data::db(file);
    } catch (const data::DbError &e) {
        throw KonvError(e.number == 53 ? kErrFileNotFound : kErrBadFormat,
                        QStringLiteral("%1: %2").arg(data::fileName(file), e.reason.isEmpty() ? e.message : e.reason));
    }
}

void failWith(KonvResult &r, int number, const QString &detail)
{
    r.failed = true;
    r.number = number;
    r.detail = detail;
    r.done.fill(false); // the transaction took back what the finished rows wrote
}

QString messageWithDetail(const QString &head, const QString &detail)
{
    return detail.isEmpty() ? head : head + QLatin1Char('\n') + detail;
}

QString notTakenText(const QStringList &lines)
{
    QString text = QStringLiteral("A konvertálás lezajlott, de nem minden adat került át:");
    for (int i = 0; i < lines.size() && i < kMessageLines; ++i)
        text += QLatin1Char('\n') + lines.at(i);
    if (lines.size() > kMessageLines)
        text += QStringLiteral("\n... és még %1 tétel.").arg(lines.size() - kMessageLines);
    return text;
}

KonvMessage finishedMessage(const KonvResult &r)
{
    if (r.notTaken.isEmpty())
        return {QStringLiteral("Konvertálás sikeresen lezajlott!"), 64, QString()};
    return {notTakenText(r.notTaken), 48, QStringLiteral("Figyelmeztetés")};
}

} // namespace

KonvMessage dosRunMessage(const KonvResult &r)
{
    if (r.failed)
        return {messageWithDetail(QStringLiteral("Hiba történt a konvertálás során! -") + QString::number(r.number),
                                  r.detail),
                16, QStringLiteral("Hiba")};
    return finishedMessage(r);
}

KonvMessage version1RunMessage(const KonvResult &r)
{
    if (r.failed && r.number == kErrFileNotFound)
        return {messageWithDetail(QStringLiteral("Nem található a ld2.mdb állomány! -") + QString::number(r.number),
                                  r.detail),
                16, QStringLiteral("Hiba")};
    if (r.failed)
        return {messageWithDetail(QStringLiteral("Hiba történt a konvertálás során: ") + QString::number(r.number),
                                  r.detail),
                16, QString()};
    return finishedMessage(r);
}

KonvResult runDosConversion(const QString &folder, const std::array<bool, kKonvRows> &ticked,
                            const KonvFeedback &feedback)
{
    KonvResult r;
    const QString dir = folder.trimmed();
    try {
        if (std::find(ticked.begin(), ticked.end(), true) != ticked.end() && !QFileInfo(dir).isDir())
            throw KonvError(kErrFileNotFound, QStringLiteral("Nem található a mappa: %1").arg(dir));
        std::optional<data::Transaction> lumdata, lummod;
        std::unique_ptr<SourceDb> source;
        for (int i = 0; i < kKonvRows; ++i) {
            if (!ticked[i])
                continue;
            if (i == kDosEuRow && !fileInFolder(dir, QStringLiteral("EU_adatl.dbf")))
                continue;
            if (!source)
                source = reading([&] { return openDbfFolder(dir); });
            const DosStep &s = kDosSteps[i];
            const QSqlDatabase target = targetDatabase(s.file);
            std::optional<data::Transaction> &tx = s.file == DbFile::Lummod ? lummod : lumdata;
            if (!tx)
                tx.emplace(target);
            if (i == 0)
                dosEndAzon(*source, target, r.notTaken);
            else if (i == kDosSheetRow)
                Konvertal_beteg(*source, QString::fromLatin1(s.source), target, i, feedback, r.notTaken);
            else
                Konvertal(*source, QString::fromLatin1(s.source), target, QString::fromLatin1(s.target), i, feedback,
                          &r.notTaken);
            r.done[i] = true;
            if (feedback.done)
                feedback.done(i);
        }
        if (lumdata)
            lumdata->commit();
        if (lummod)
            lummod->commit();
    } catch (const KonvError &e) {
        failWith(r, e.number, e.detail);
    } catch (const data::DbError &e) {
        failWith(r, e.number == 53 ? kErrFileNotFound : (e.number ? e.number : kErrBadFormat),
                 e.reason.isEmpty() ? e.message : e.reason);
    }
    return r;
}

QString datedCopyName(const QDateTime &when)
{
    return QStringLiteral("lumdata_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".mdb");
}

namespace {

// One table of the 1.x run: source, target, progress row.
struct Version1Step {
    const char *source;
    const char *target;
    int row;
};
constexpr Version1Step kVersion1Copies[] = {
    {"Intezet", "Intezet", 0},     {"utolsok", "utolsok", 0},   {"beteg", "beteg", 2},     {"default", "default", 3},
    {"egyebpar", "egyebpar", 6},   {"Eu_adatl", "Eu_adatl", 4}, {"Euszolg", "Euszolg", 5}, {"Tappenz", "Tappenz", 9},
    {"Paciensek", "Paciensek", 7}, {"Receptek", "Receptek", 8},
};

void insertOne(QSqlDatabase target, const QString &table, const QString &column, const QVariant &value)
{
    const TargetTable t(target, table);
    RowBuilder b(t, t.name());
    b.set(column, value);
    b.store();
}

// Puts ld2.mdb in the place of lumdata.mdb: a complete lumdata.mdb exists at
// every moment (the copy of ld2.mdb takes its place in one rename), and the
// replaced file stays as a dated copy beside it.
void replaceLumdata(KonvResult &r)
{
    const QString lumdata = data::pathInWorkingFolder(data::fileName(DbFile::Lumdata));
    const QString ld2 = data::pathInWorkingFolder(data::fileName(DbFile::Ld2));
    const QString temp = lumdata + QStringLiteral(".lumaren-tmp-") + QUuid::createUuid().toString(QUuid::Id128).left(6);
    if (!QFile::copy(ld2, temp)) {
        QFile::remove(temp);
        throw KonvError(kErrAccessDenied, QStringLiteral("A(z) %1 nem másolható.").arg(ld2));
    }
    QString dated;
    if (QFileInfo::exists(lumdata)) {
        const QDateTime when = clock::now();
        dated = data::pathInWorkingFolder(datedCopyName(when));
        for (int n = 2; QFileInfo::exists(dated); ++n)
            dated = data::pathInWorkingFolder(
                datedCopyName(when).replace(QStringLiteral(".mdb"), QStringLiteral("_%1.mdb").arg(n)));
        if (!QFile::copy(lumdata, dated)) {
            QFile::remove(temp);
            QFile::remove(dated);
            throw KonvError(kErrAccessDenied, QStringLiteral("A(z) %1 nem menthető el: %2.").arg(lumdata, dated));
        }
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(lumdata).constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        if (!dated.isEmpty())
            QFile::remove(dated);
        throw KonvError(
            kErrAccessDenied,
            QStringLiteral("A(z) %1 nem cserélhető le: %2").arg(lumdata, QString::fromLocal8Bit(strerror(error))));
    }
    if (!QFile::remove(ld2))
        r.notTaken << QStringLiteral(
                          "A(z) %1 nem törölhető; a következő konvertálás előtt az üres sablonra kell cserélni.")
                          .arg(ld2);
    if (!dated.isEmpty())
        r.datedCopy = dated;
}

} // namespace

KonvResult runVersion1Conversion(const QString &folder, const KonvFeedback &feedback)
{
    KonvResult r;
    const QString dir = folder.trimmed();
    const auto done = [&](int row) {
        r.done[row] = true;
        if (feedback.done)
            feedback.done(row);
    };
    const auto label = [&](int row, const QString &text) {
        if (feedback.label)
            feedback.label(row, text);
    };
    try {
        {
            if (!QFileInfo(dir).isDir())
                throw KonvError(kErrBadPath, QStringLiteral("A(z) %1 mappa nem létezik.").arg(dir));
            const QString sourcePath = QDir(dir).absoluteFilePath(data::fileName(DbFile::Lumdata));
            if (!QFileInfo::exists(sourcePath))
                throw KonvError(kErrFileNotFound, QStringLiteral("Nem található: %1").arg(sourcePath));
            if (!data::fileExists(DbFile::Ld2))
                throw KonvError(
                    kErrFileNotFound,
                    QStringLiteral("Nem található: %1").arg(data::pathInWorkingFolder(data::fileName(DbFile::Ld2))));
            // The counter of the data file being replaced: the converted one
            // may only raise it.
            QString currentEndAzon;
            if (data::fileExists(DbFile::Lumdata))
                currentEndAzon = textOf(data::scalar(
                    DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT ORDER BY rowid LIMIT 1")));

            const std::unique_ptr<SourceDb> source = reading([&] { return openDatabaseSource(sourcePath); });
            const QSqlDatabase ld2 = targetDatabase(DbFile::Ld2);
            data::Transaction tx(ld2);

            label(0, QStringLiteral("Gépazonosító"));
            insertOne(ld2, QStringLiteral("Gepazonosito"), QStringLiteral("Gepazon"),
                      firstValue(*source, QStringLiteral("Gepazonosito"), QStringLiteral("Gepazon")));
            label(0, QStringLiteral("Azonosít"));
            const QString endAzon = textOf(firstValue(*source, QStringLiteral("AZONOSIT"), QStringLiteral("END_AZON")));
            const QString raised =
                raisedEndAzon(currentEndAzon, endAzon, QStringLiteral("AZONOSIT, END_AZON"), r.notTaken);
            insertOne(ld2, QStringLiteral("Azonosit"), QStringLiteral("End_azon"),
                      raised.isEmpty() ? currentEndAzon : raised);
            done(0);

            for (const Version1Step &s : kVersion1Copies) {
                Konvertal(*source, QString::fromLatin1(s.source), ld2, QString::fromLatin1(s.target), s.row, feedback,
                          nullptr, false);
                if (QByteArrayView(s.target) == "egyebpar") {
                    QSqlQuery q(ld2);
                    if (!q.exec(QStringLiteral("SELECT rowid FROM EGYEBPAR ORDER BY rowid LIMIT 1")) || !q.next())
                        throw KonvError(kErrNoCurrentRow, QStringLiteral("Az egyebpar táblában nincs sor."));
                    const qint64 first = q.value(0).toLongLong();
                    q.finish();
                    data::exec(ld2, QStringLiteral("UPDATE EGYEBPAR SET Amb_ert = 'I' WHERE rowid = ?"), {first});
                }
                done(s.row);
            }
            tx.commit();
        }
        // Every connection goes before the file is replaced; each reopens
        // on its next use, on the new file.
        data::closeAll();
        replaceLumdata(r);
    } catch (const KonvError &e) {
        failWith(r, e.number, e.detail);
    } catch (const data::DbError &e) {
        failWith(r, e.number == 53 ? kErrFileNotFound : (e.number ? e.number : kErrBadFormat),
                 e.reason.isEmpty() ? e.message : e.reason);
    }
    return r;
}

} // namespace lum::exchange
