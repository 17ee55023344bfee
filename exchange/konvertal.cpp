#include "exchange/konvertal.h"

#include "data/attached.h"
#include "data/collation.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/conversionreasons.h"
#include "exchange/dbfsource.h"
#include "exchange/owntables.h"
#include "platform/clock.h"
#include "platform/fileerrors.h"
#include "platform/process.h"
#include "platform/replacefile.h"
#include "refdata/workstation.h"
#include "sheet/closinglinks.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace lum::exchange {
namespace {

using data::DbFile;

constexpr int kMessageLines = 30; // lines of not-taken data that a message lists

using data::quoted;

QString rowText(const QString &table, qint64 row)
{
    return QStringLiteral("%1, %2. sor").arg(table).arg(row);
}

// The number a failure of a file shows: another program's lock and a file
// that may not be written as a file that cannot be written (70), a full disk
// as one (61), a missing file as one (3024), any other as `otherwise`.
int konvNumber(const data::DbError &e, int otherwise)
{
    if (data::isInUse(e) || (e.engineCode & 0xff) == SQLITE_READONLY)
        return kErrAccessDenied;
    if (e.number == err::DiskFull)
        return kErrDiskFull;
    if (e.number == err::FileNotFound)
        return kErrFileNotFound;
    return e.number ? e.number : otherwise;
}

// A failure of the database file itself (a full disk, another program's
// lock, a read-only or failing disk), told in the user's words: it names no
// row, for no row is its cause.
KonvError fileFailure(const data::DbError &e, int otherwise = kErrDiskError)
{
    return KonvError(konvNumber(e, otherwise), data::userReason(e));
}

// A file the run could not make, copy or rename (errno): a full disk told as
// one, anything else as the file that could not be written, with what failed.
KonvError fileOperationFailure(int errnoValue, const QString &what)
{
    return KonvError(err::fromErrno(errnoValue) == err::DiskFull ? kErrDiskFull : kErrAccessDenied,
                     fileFailureText(what, errnoValue));
}

// Why a write failed. A row that its table refuses by the table's own rules
// (a key it already holds, a required column left empty, a value too big or
// of the wrong kind for a key) is one row that the run may pass over; any
// other failure (a full disk, another program's lock, a failing disk, a file
// that cannot be written) ends the run, for the database may already have
// taken back the whole transaction, and blames no row.
struct WriteFailure {
    QString text; // in the user's words
    int number = 0;
    bool rowRefused = false;
    bool failed() const { return number != 0; }
};

WriteFailure writeFailure(const data::DbError &e, const RefusingTable &table, const QStringList &columns,
                          const QVariantList &values)
{
    if (const std::optional<RowRefusal> refusal = rowRefusal(table, e, columns, values))
        return {refusal->reason, refusal->duplicateIdentifier ? kErrDuplicateKey : kErrTypeMismatch, true};
    const KonvError failure = fileFailure(e);
    return {failure.detail, failure.number, false};
}

// Runs a write of the run through the connection's cached statement: the
// database's error, or nothing.
std::optional<data::DbError> runWrite(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = data::prepared(db, sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    std::optional<data::DbError> failure;
    if (!q.exec())
        failure = data::sqlError(q.lastError(), sql);
    q.finish();
    return failure;
}

// A write that must succeed (a counter, a flag): any failure ends the run,
// a refused value named with where it was written.
void write(QSqlDatabase db, const QString &sql, const QVariantList &values, const QString &where)
{
    const std::optional<data::DbError> e = runWrite(db, sql, values);
    if (!e)
        return;
    const WriteFailure f = writeFailure(*e, RefusingTable{db, QStringLiteral("main"), QString()}, {}, {});
    throw f.rowRefused ? KonvError(f.number, QStringLiteral("%1: %2").arg(where, f.text)) : KonvError(f.number, f.text);
}

// The run's one transaction. It takes the write lock of its files at its
// start, so another program's write lock ends the run before anything is
// read; its commit fails with the file's reason (another program still
// reading it, a disk that fills at the end). Whatever ends it uncommitted (a
// failed statement, a failed commit, any exception) takes it back whole at
// once: the connection, for the DOS run the program's own, is never left
// inside it.
class RunTransaction {
public:
    explicit RunTransaction(QSqlDatabase db) : m_db(db)
    {
        statement(QStringLiteral("BEGIN IMMEDIATE"));
        m_open = true;
    }
    ~RunTransaction() { rollback(); }
    RunTransaction(const RunTransaction &) = delete;
    RunTransaction &operator=(const RunTransaction &) = delete;
    // Beside: through the connection's pump (data::execBeside), for a
    // commit that writes a whole new file to the disk.
    void commit(bool beside = false)
    {
        try {
            statement(QStringLiteral("COMMIT"), beside);
        } catch (const KonvError &) {
            rollback();
            throw;
        }
        m_open = false;
    }

private:
    void statement(const QString &sql, bool beside = false)
    {
        try {
            if (beside)
                data::execBeside(m_db, sql);
            else
                data::exec(m_db, sql);
        } catch (const data::DbError &e) {
            throw fileFailure(e);
        }
    }
    void rollback()
    {
        if (!m_open)
            return;
        m_open = false;
        // A transaction the database took back itself (a full disk) has
        // nothing left to take back: that refusal is no failure.
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase m_db;
    bool m_open = false;
};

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

    TargetTable(const KonvTarget &target, const QString &wanted) : m_db(target.db), m_schema(target.schema)
    {
        const QString schema = quoted(target.schema);
        // A file that cannot be read (another program's lock, a damaged
        // file) is told as such, never as a table it lacks.
        QSqlQuery q = readTarget(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)")
                .arg(schema),
            {wanted});
        if (!q.next())
            throw KonvError(kErrTableNotFound, QStringLiteral("A(z) %1 tábla nem található.").arg(wanted));
        m_name = q.value(0).toString();
        m_sql = schema + QLatin1Char('.') + quoted(m_name);
        QSqlQuery info = readTarget(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoted(m_name)));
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
    // The table's name in a statement, with the file it is in.
    const QString &sql() const { return m_sql; }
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
        QSqlQuery q = readTarget(QStringLiteral("SELECT COUNT(*) FROM ") + m_sql);
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    // Stores a row of the given columns; the others keep their defaults.
    // Why it was not stored, or nothing when it was.
    WriteFailure insert(const QList<QPair<int, QVariant>> &values) const
    {
        QStringList names, marks, columns;
        QList<QVariant> bound;
        for (const auto &[column, value] : values) {
            names << quoted(m_columns.at(column).name);
            columns << m_columns.at(column).name;
            marks << QStringLiteral("?");
            bound << value;
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_sql)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_sql, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        const std::optional<data::DbError> e = runWrite(m_db, sql, bound);
        return e ? writeFailure(*e, RefusingTable{m_db, m_schema, m_name}, columns, bound) : WriteFailure{};
    }

private:
    // A read of the target; a failure is the file's.
    QSqlQuery readTarget(const QString &sql, const QVariantList &values = {}) const
    {
        try {
            return data::exec(m_db, sql, values);
        } catch (const data::DbError &e) {
            throw fileFailure(e, kErrBadFormat);
        }
    }

    QSqlDatabase m_db;
    QString m_schema;
    QString m_name;
    QString m_sql;
    QList<Column> m_columns;
};

// A value as its target column takes it, or why it cannot.
struct Fitted {
    QVariant value; // null: nothing to write (the column keeps its default)
    QString reason; // not empty: the value cannot be taken
    int number = 0; // the error number of the reason
};

constexpr double kPastInt64 = 9223372036854775808.0; // 2^63, the first number past 64 bits

QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

// A number written out in decimals, as a dBASE file or a text holds it (a
// sign, digits with a decimal point or comma, an exponent): its value is
// ±digits × 10^exponent, the digits without leading or trailing zeros (none
// for zero). Nothing is rounded, so a column can be asked whether it keeps
// the number exactly.
struct Decimal {
    bool negative = false;
    QString digits;
    qint64 exponent = 0;
    bool operator==(const Decimal &) const = default;
};

std::optional<Decimal> decimalOf(QString text)
{
    constexpr qint64 kExponentBound = qint64(1) << 40; // far past any number a column keeps
    text = text.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        d.negative = text.at(i++) == u'-';
    QString mantissa;
    qint64 fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            mantissa += c;
            fraction += point ? 1 : 0;
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mantissa.isEmpty())
        return std::nullopt;
    qint64 exponent = 0;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
            negativeExponent = text.at(i++) == u'-';
        const qsizetype first = i;
        for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
            exponent = qMin(exponent * 10 + text.at(i).digitValue(), kExponentBound);
        if (i == first)
            return std::nullopt;
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < mantissa.size() && mantissa.at(lead) == u'0')
        ++lead;
    qsizetype end = mantissa.size();
    while (end > lead && mantissa.at(end - 1) == u'0')
        --end;
    d.digits = mantissa.mid(lead, end - lead);
    d.exponent = d.digits.isEmpty() ? 0 : exponent - fraction + (mantissa.size() - end);
    d.negative = d.negative && !d.digits.isEmpty();
    return d;
}

// Why a number does not fit a column, or nothing when it does.
enum class NumberFault { None, NotWhole, OutOfRange, Inexact };

// The whole number a decimal is, when 64 bits hold it exactly.
NumberFault wholeNumberOf(const Decimal &d, qint64 *out)
{
    constexpr int kDigits = 19; // of 2^63
    if (d.digits.isEmpty()) {
        *out = 0;
        return NumberFault::None;
    }
    if (d.exponent < 0)
        return NumberFault::NotWhole; // its last digit is not zero: a fraction is left
    if (d.digits.size() + d.exponent > kDigits)
        return NumberFault::OutOfRange;
    const QString text =
        (d.negative ? QStringLiteral("-") : QString()) + d.digits + QString(qsizetype(d.exponent), u'0');
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok ? NumberFault::None : NumberFault::OutOfRange;
}

// The double a decimal is, when a double column keeps it: the double, written
// with as many significant digits as the decimal has, is the decimal (0.1 and
// 2^63 are kept, 2^53 + 1 and 2^63 + 1 are not).
NumberFault realNumberOf(const Decimal &d, const QString &text, double *out)
{
    constexpr qsizetype kExactDigits = 767; // the most significant digits a double's exact value has
    QString c = text.trimmed();
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return NumberFault::OutOfRange;
    bool kept = d.digits.isEmpty() && v == 0;
    if (!d.digits.isEmpty() && d.digits.size() <= kExactDigits) {
        std::string written(kExactDigits + 32, '\0');
        const auto [end, error] = std::to_chars(written.data(), written.data() + written.size(), v,
                                                std::chars_format::scientific, int(d.digits.size()) - 1);
        kept = error == std::errc() && decimalOf(QString::fromLatin1(written.data(), end - written.data())) == d;
    }
    if (!kept)
        return v == 0 || std::fabs(v) < std::numeric_limits<double>::min() ? NumberFault::OutOfRange
                                                                           : NumberFault::Inexact;
    *out = v;
    return NumberFault::None;
}

// A number rounded to nothing: the whole number a double is, or nothing when
// it is not one (a fraction, NaN, an infinity) or lies outside what 64 bits
// hold.
NumberFault wholeNumberOf(double d, qint64 *out)
{
    if (!std::isfinite(d) || d >= kPastInt64 || d < -kPastInt64)
        return NumberFault::OutOfRange;
    if (std::trunc(d) != d)
        return NumberFault::NotWhole;
    *out = qint64(d);
    return NumberFault::None;
}

Fitted fit(const QVariant &value, const TargetTable::Column &column)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.typeId();
    // A value is named as the source holds it: a number given as text with
    // its own digits, never as this program would write it.
    const auto refuse = [&](int number, const QString &why) { return Fitted{{}, why, number}; };
    const auto wrongKind = [&] {
        return refuse(kErrTypeMismatch, QStringLiteral("„%1” nem illik a mezőbe").arg(value.toString()));
    };
    const auto fault = [&](NumberFault f) {
        switch (f) {
        case NumberFault::NotWhole:
            return refuse(kErrTypeMismatch, QStringLiteral("„%1” nem egész szám").arg(value.toString()));
        case NumberFault::Inexact:
            return refuse(kErrNumericOverflow,
                          QStringLiteral("„%1” több jegyű, mint amit a mező pontosan megtart").arg(value.toString()));
        case NumberFault::OutOfRange:
        case NumberFault::None: break;
        }
        return refuse(kErrNumericOverflow, QStringLiteral("„%1” kívül esik a mező tartományán").arg(value.toString()));
    };
    // A text that is no decimal number: one that reads as no number at all
    // (NaN, an infinity) lies outside every column's range.
    const auto notDecimal = [&] {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok && !std::isfinite(d) ? fault(NumberFault::OutOfRange) : wrongKind();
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
        qint64 v = 0;
        if (type == QMetaType::Bool)
            return {value.toBool() ? 1 : 0, {}, 0};
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const NumberFault f = wholeNumberOf(value.toDouble(), &v);
            return f == NumberFault::None ? Fitted{v, {}, 0} : fault(f);
        }
        if (type == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return {};
            const std::optional<Decimal> d = decimalOf(value.toString());
            if (!d)
                return notDecimal();
            const NumberFault f = wholeNumberOf(*d, &v);
            return f == NumberFault::None ? Fitted{v, {}, 0} : fault(f);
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
            const std::optional<Decimal> d = decimalOf(value.toString());
            if (!d)
                return notDecimal();
            double v = 0;
            const NumberFault f = realNumberOf(*d, value.toString(), &v);
            return f == NumberFault::None ? Fitted{v, {}, 0} : fault(f);
        }
        if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QByteArray)
            return wrongKind();
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt
            || type == QMetaType::ULongLong) {
            // A whole number of more than 53 bits may have no double of its own.
            const double d = value.toDouble();
            const bool exact = type == QMetaType::ULongLong ? d < 2 * kPastInt64 && quint64(d) == value.toULongLong()
                                                            : d < kPastInt64 && qint64(d) == value.toLongLong();
            return exact ? Fitted{d, {}, 0} : fault(NumberFault::Inexact);
        }
        if (!std::isfinite(value.toDouble()))
            return fault(NumberFault::OutOfRange);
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

// Source failures (a file that cannot be read) end the run with a number:
// a file another program holds as one that cannot be read now (70).
template <class F>
auto reading(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const SourceError &e) {
        if (e.number == err::PermissionDenied)
            throw KonvError(kErrAccessDenied, e.text());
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

qint64 Konvertal(const SourceDb &source, const QString &sourceTable, const KonvTarget &target,
                 const QString &targetTable, int row, const KonvFeedback &feedback, QStringList *notTaken,
                 bool advanceLast, const std::function<bool(const QVariantList &)> &passOver)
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
            if (passOver && passOver(values)) {
                if (advanceLast || index < total)
                    step(feedback, row, index);
                return true;
            }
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
            const WriteFailure refused = to.insert(fields);
            if (!refused.failed()) {
                ++stored;
            } else if (!refused.rowRefused) {
                throw KonvError(refused.number, refused.text); // the file's failure, not the row's
            } else {
                const QString line =
                    QStringLiteral("%1: a sor nem került át (%2)").arg(rowText(from, index), refused.text);
                if (!notTaken)
                    throw KonvError(refused.number, line);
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
        const WriteFailure refused = m_table.insert(m_values);
        if (!refused.failed())
            return;
        if (!refused.rowRefused)
            throw KonvError(refused.number, refused.text); // the file's failure, not the row's
        throw KonvError(
            refused.number,
            QStringLiteral("%1: a(z) %2 tábla nem fogadta el a sort (%3)").arg(m_where, m_table.name(), refused.text));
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

void Konvertal_beteg(const SourceDb &source, const QString &sourceTable, const KonvTarget &target, int row,
                     const KonvFeedback &feedback, QStringList &notTaken, QSet<QString> *passedOver,
                     QSet<QString> *storedSheets)
{
    const QString from = reading([&] { return sourceName(source, sourceTable); });
    const TargetTable beteg(target, QStringLiteral("BETEG"));
    const TargetTable paciensek(target, QStringLiteral("Paciensek"));
    const TargetTable utolsok(target, QStringLiteral("Utolsok"));
    const QStringList columns = reading([&] { return source.columns(from); });
    const auto column = [&](const QString &name) {
        if (const int i = columnIndex(columns, name); i >= 0)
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

    const QSqlDatabase db = target.db;
    qint64 index = 0;
    QSet<QString> storedNow; // sheets this run stored
    reading([&] {
        source.readRows(from, [&](const QVariantList &v) {
            ++index;
            const QString where = rowText(from, index);
            const auto value = [&](const char *name) { return v.value(at.value(QString::fromLatin1(name))); };
            const QString azonosito = textOf(value("AZONOSITO"));
            // A sheet converted before (the same DOS data a second time) is
            // not stored again, and brings no patient and no lines.
            QSqlQuery &known =
                data::prepared(db, QStringLiteral("SELECT 1 FROM %1 WHERE Azonosito = ? LIMIT 1").arg(beteg.sql()));
            known.addBindValue(azonosito);
            data::exec(known);
            const bool stored = known.next();
            known.finish();
            if (stored) {
                notTaken << QStringLiteral("%1: a(z) %2 adatlap már megvan, nem került át újra.").arg(where, azonosito);
                if (passedOver && !storedNow.contains(azonosito))
                    passedOver->insert(azonosito);
                step(feedback, row, index);
                return true;
            }

            // The patient of the identifier, whatever its type; rows without
            // one never share a patient.
            const QVariant taj = tajOf(value("SZEM_SZAM"));
            std::optional<qint64> patient = lookup::patientByIdentifier(db, paciensek.sql(), taj.toString());
            if (!patient) {
                QSqlQuery &q = data::prepared(
                    db, QStringLiteral("SELECT rowid, UTPaciens FROM %1 ORDER BY rowid LIMIT 1").arg(utolsok.sql()));
                data::exec(q);
                if (!q.next())
                    throw KonvError(kErrNoCurrentRow, QStringLiteral("Az Utolsok táblában nincs sor."));
                const qint64 counterRow = q.value(0).toLongLong();
                const qint64 last = q.value(1).toLongLong();
                q.finish();
                if (last == std::numeric_limits<qint64>::max())
                    throw KonvError(kErrNumericOverflow,
                                    QStringLiteral("%1: az Utolsok.UTPaciens számláló (%2) nem növelhető tovább.")
                                        .arg(where)
                                        .arg(last));
                const qint64 id = last + 1;
                write(db, QStringLiteral("UPDATE %1 SET UTPaciens = ? WHERE rowid = ?").arg(utolsok.sql()),
                      {id, counterRow}, where);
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
            s.set(QStringLiteral("PaciensID"), *patient); // the whole number: no sheet loses its patient
            s.set(QStringLiteral("F_IDO"), dosVisitTime(value("F_IDO")));
            s.set(QStringLiteral("NOTE"), value("SZABAD"));
            s.store();
            storedNow.insert(azonosito);
            if (storedSheets)
                storedSheets->insert(azonosito);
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
constexpr int kDosLinesRow = 5;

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
    const int at = columnIndex(columns, column);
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

// The last sheet identifier that a conversion stores over `current`: the
// converted installation's own, whose first three characters name that
// workstation (another workstation tells its exports apart by them). A
// higher running number of `current` is kept only where it was issued under
// the same workstation (compared as the identifiers are, letter case
// ignored): a lower counter would hand out identifiers that its sheets
// already carry, while another workstation's numbers are no concern of the
// converted one. Empty when `candidate` is no identifier and `current`
// stays; what was not taken goes to notTaken.
QString carriedEndAzon(const QString &current, const QString &candidate, const QString &where, QStringList &notTaken)
{
    constexpr int kPrefix = 3; // the workstation identifier in front
    const qint64 offered = runningNumber(candidate);
    if (offered < 0) {
        notTaken << QStringLiteral("%1: „%2” nem adatlap-azonosító, nem került át.").arg(where, candidate);
        return {};
    }
    const qint64 now = runningNumber(current);
    if (now > offered && data::huCompare(current.left(kPrefix), candidate.left(kPrefix)) == 0) {
        notTaken << QStringLiteral("%1: „%2” nem került át, a mostani utolsó adatlap-azonosító (%3) nagyobb.")
                        .arg(where, candidate, current);
        return candidate.left(kPrefix) + current.mid(kPrefix);
    }
    return candidate;
}

// The last sheet identifier that a 1.x run stores: the file's own, carried
// as above. A file whose counter is no identifier (empty, Null or not a
// number) gets the one that its sheets tell: its workstation identifier and
// the highest running number among the file's sheets issued under it (letter
// case ignored, as identifiers are compared). Keeping the replaced file's
// counter would give the converted workstation another one's prefix, and
// the exchange would then refuse that other workstation's files as its own.
// When the file names no workstation that can issue identifiers nothing can
// tell the counter: Null, listed in notTaken.
QVariant version1EndAzon(const SourceDb &source, const QString &gepazon, const QString &endAzon, const QString &current,
                         QStringList &notTaken)
{
    const QString where = QStringLiteral("AZONOSIT, END_AZON");
    if (!endAzon.trimmed().isEmpty()) {
        const QString carried = carriedEndAzon(current, endAzon, where, notTaken);
        if (!carried.isEmpty())
            return carried;
    }
    if (refdata::gepazonFault(gepazon) != refdata::GepazonFault::None) {
        notTaken << QStringLiteral("%1: az utolsó adatlap-azonosító nem vehető át, a gépazonosító („%2”) hibás.")
                        .arg(where, gepazon);
        return {};
    }
    const QString from = reading([&] { return sourceName(source, QStringLiteral("beteg")); });
    const int at = columnIndex(reading([&] { return source.columns(from); }), QStringLiteral("Azonosito"));
    qint64 highest = 0;
    if (at >= 0)
        reading([&] {
            source.readRows(from, [&](const QVariantList &row) {
                const QString id = textOf(row.value(at));
                if (data::huCompare(id.left(refdata::kGepazonLength), gepazon) == 0)
                    highest = std::max(highest, runningNumber(id));
                return true;
            });
            return 0;
        });
    // Nothing of the file is left out when the folder's own higher number of
    // the same workstation is kept.
    QStringList kept;
    return carriedEndAzon(current, gepazon + QStringLiteral("%1").arg(highest, 7, 10, QLatin1Char('0')), where, kept);
}

void dosEndAzon(const SourceDb &source, const KonvTarget &target, QStringList &notTaken)
{
    const TargetTable azonosit(target, QStringLiteral("Azonosit"));
    QSqlQuery q = data::exec(
        target.db, QStringLiteral("SELECT rowid, End_azon FROM %1 ORDER BY rowid LIMIT 1").arg(azonosit.sql()));
    if (!q.next())
        return; // a target without its row is left as it is
    const qint64 rowid = q.value(0).toLongLong();
    const QString current = q.value(1).toString();
    q.finish();
    const QString candidate = textOf(firstValue(source, QStringLiteral("AZONOSIT"), QStringLiteral("END_AZON")));
    const QString carried = carriedEndAzon(current, candidate, QStringLiteral("AZONOSIT, END_AZON"), notTaken);
    if (carried.isEmpty() || carried == current)
        return;
    const Fitted f = fit(carried, azonosit.columns().at(azonosit.indexOf(QStringLiteral("End_azon"))));
    if (!f.reason.isEmpty()) {
        notTaken << QStringLiteral("AZONOSIT, END_AZON: %1").arg(f.reason);
        return;
    }
    write(target.db, QStringLiteral("UPDATE %1 SET End_azon = ? WHERE rowid = ?").arg(azonosit.sql()), {f.value, rowid},
          QStringLiteral("AZONOSIT, END_AZON"));
}

// The name lummod.mdb has in the connection of a DOS run that writes both files.
constexpr char kAttachedSchema[] = "lummod";

// A second database file attached to a run's connection for the run: a
// transaction over both then commits both or neither (SQLite does so for
// attached files in rollback-journal mode, the mode of every file of ours).
// Detached however the run ends.
class Attachment {
public:
    Attachment(QSqlDatabase db, DbFile file) : m_attached(attach(db, file)) {}

private:
    static data::Attached attach(const QSqlDatabase &db, DbFile file)
    {
        if (!data::fileExists(file))
            throw KonvError(kErrFileNotFound,
                            QStringLiteral("Nem található a(z) %1 állomány!").arg(data::fileName(file)));
        try {
            return data::Attached(db, QString::fromLatin1(kAttachedSchema), file);
        } catch (const data::DbError &e) {
            const KonvError failure = fileFailure(e, kErrBadFormat);
            throw KonvError(failure.number, QStringLiteral("%1: %2").arg(data::fileName(file), failure.detail));
        }
    }
    data::Attached m_attached;
};

// A run killed during its commit can leave SQLite's super-journal of the
// two files behind (harmless, but SQLite never removes it). Once this
// connection has read both files, any journal that a killed run left has
// been rolled back, so no journal needs a super-journal any more and the
// run removes what is left of them.
void removeStaleSuperJournals(QSqlDatabase db, bool attached)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master"))
        || (attached
            && !q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master")
                           .arg(quoted(QString::fromLatin1(kAttachedSchema))))))
        return;
    q.finish();
    const QDir folder(data::workingFolder());
    const QStringList names = {data::fileName(DbFile::Lumdata) + QStringLiteral("-mj*"),
                               data::fileName(DbFile::Lummod) + QStringLiteral("-mj*")};
    for (const QString &name : folder.entryList(names, QDir::Files))
        QFile::remove(folder.filePath(name));
}

// The DOS intervention lines. A line goes in only with its sheet: when the
// run took the sheets, with a sheet that it stored (sheetsStored); when it
// did not, with a sheet that lumdata.mdb holds. The lines of a sheet that
// the run did not store again (converted before) stay behind with it in one
// line of the list; every other line left behind (its sheet not taken, or
// none named) is listed.
void dosLines(const SourceDb &source, const KonvTarget &target, const KonvFeedback &feedback,
              const QSet<QString> &sheetsPassedOver, const QSet<QString> *sheetsStored, QStringList &notTaken)
{
    const DosStep &s = kDosSteps[kDosLinesRow];
    const QString from = reading([&] { return sourceName(source, QString::fromLatin1(s.source)); });
    const QStringList columns = reading([&] { return source.columns(from); });
    const int sheetColumn = columnIndex(columns, QStringLiteral("AZONOSITO"));
    const TargetTable beteg(target, QStringLiteral("BETEG"));
    const auto sheetHeld = [&](const QString &sheet) {
        QSqlQuery &q =
            data::prepared(target.db, QStringLiteral("SELECT 1 FROM %1 WHERE Azonosito = ? LIMIT 1").arg(beteg.sql()));
        q.addBindValue(sheet);
        data::exec(q);
        const bool held = q.next();
        q.finish();
        return held;
    };
    qint64 line = 0, linesPassedOver = 0;
    const auto passOver = [&](const QVariantList &values) {
        ++line;
        const QString sheet = sheetColumn < 0 ? QString() : textOf(values.value(sheetColumn));
        if (sheetsPassedOver.contains(sheet)) {
            ++linesPassedOver;
            return true;
        }
        if (sheet.isEmpty()) {
            notTaken << QStringLiteral("%1: a tétel nem nevez adatlapot, nem került át.").arg(rowText(from, line));
            return true;
        }
        if (sheetsStored ? sheetsStored->contains(sheet) : sheetHeld(sheet))
            return false;
        notTaken << QStringLiteral("%1: a(z) %2 adatlap nem került át, a tétele sem.").arg(rowText(from, line), sheet);
        return true;
    };
    Konvertal(source, from, target, QString::fromLatin1(s.target), kDosLinesRow, feedback, &notTaken, true, passOver);
    if (linesPassedOver > 0)
        notTaken << QStringLiteral("%1: %2 tétel nem került át újra, adatlapjuk már megvolt.")
                        .arg(from)
                        .arg(linesPassedOver);
}

QSqlDatabase targetDatabase(DbFile file)
{
    try {
        return data::db(file);
    } catch (const data::DbError &e) {
        throw KonvError(konvNumber(e, kErrBadFormat),
                        QStringLiteral("%1: %2").arg(data::fileName(file), data::userReason(e)));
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

// A template kept (another program held it) is no row left out: every row
// went over, and the line below names only the file that stayed.
KonvMessage finishedMessage(const KonvResult &r)
{
    const QString kept = r.templateKept.isEmpty() ? QString() : QLatin1Char('\n') + r.templateKept;
    if (r.notTaken.isEmpty())
        return {QStringLiteral("Konvertálás sikeresen lezajlott!") + kept, 64, QString()};
    return {notTakenText(r.notTaken) + kept, 48, QStringLiteral("Figyelmeztetés")};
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
        std::array<bool, kKonvRows> runs = ticked;
        if (runs[kDosEuRow] && !fileInFolder(dir, QStringLiteral("EU_adatl.dbf")))
            runs[kDosEuRow] = false;
        bool lumdataRows = false, lummodRows = false;
        for (int i = 0; i < kKonvRows; ++i)
            if (runs[i])
                (kDosSteps[i].file == DbFile::Lummod ? lummodRows : lumdataRows) = true;
        if (!lumdataRows && !lummodRows)
            return r;

        // Both files through one connection, so that they commit together.
        const DbFile host = lumdataRows ? DbFile::Lumdata : DbFile::Lummod;
        const QSqlDatabase db = targetDatabase(host);
        std::optional<Attachment> lummod;
        if (lumdataRows && lummodRows)
            lummod.emplace(db, DbFile::Lummod);
        const auto targetOf = [&](DbFile file) {
            return file == host ? KonvTarget(db) : KonvTarget(db, QString::fromLatin1(kAttachedSchema));
        };
        const std::unique_ptr<DbfSource> source = reading([&] { return openDbfFolder(dir); });
        qsizetype damageListed = 0;
        QSet<QString> sheetsPassedOver;
        std::optional<QSet<QString>> sheetsStored; // when the run takes the sheets
        removeStaleSuperJournals(db, lummod.has_value());
        RunTransaction tx(db);
        for (int i = 0; i < kKonvRows; ++i) {
            if (!runs[i])
                continue;
            const DosStep &s = kDosSteps[i];
            const KonvTarget target = targetOf(s.file);
            if (i == 0)
                dosEndAzon(*source, target, r.notTaken);
            else if (i == kDosSheetRow)
                Konvertal_beteg(*source, QString::fromLatin1(s.source), target, i, feedback, r.notTaken,
                                &sheetsPassedOver, &sheetsStored.emplace());
            else if (i == kDosLinesRow)
                dosLines(*source, target, feedback, sheetsPassedOver, sheetsStored ? &*sheetsStored : nullptr,
                         r.notTaken);
            else
                Konvertal(*source, QString::fromLatin1(s.source), target, QString::fromLatin1(s.target), i, feedback,
                          &r.notTaken);
            const QStringList damage = source->damage();
            r.notTaken << damage.mid(damageListed);
            damageListed = damage.size();
            r.done[i] = true;
            if (feedback.done)
                feedback.done(i);
        }
        if (host == DbFile::Lumdata) // the closing sheets' links, with the rows
            lum::sheet::zarasKapcsolatokLevezetese(db);
        tx.commit();
    } catch (const KonvError &e) {
        failWith(r, e.number, e.detail);
    } catch (const data::DbError &e) {
        failWith(r, konvNumber(e, kErrBadFormat), data::userReason(e));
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

// The program's own tables of a source that is one of its own files (the
// working folder's, say), with their rows as the source has them: the run
// takes every sheet and case they name. A template without a table that
// the source has ends the run, which then takes nothing.
void carryOwnTables(const SourceDb &source, QSqlDatabase target)
{
    for (const OwnTable &t : ownLumdataTables()) {
        if (reading([&] { return source.findTable(t.name); }).isEmpty())
            continue;
        makeOwnTable(target, t);
        Konvertal(source, t.name, target, t.name, 0, {}, nullptr);
    }
}

// How long the replacement waits for another program's transaction on
// lumdata.mdb to end: a commit under way ends within it, a program that goes
// on reading or writing holds the file. The template is deleted under the
// same wait.
constexpr int kReplacementLockWaitMs = 1000;
// How often the window's events run while a file is copied beside it.
constexpr int kBesideSliceMs = 10;

// A database file's lock, taken on an SQLite connection of its own and held
// while the object lives. Shared: no other program writes the file (one in
// the middle of a write is waited for), so what is read of it is a whole
// database. Exclusive: no other program (another workstation's, a backup,
// the sqlite3 tool) is inside a transaction on the file, and none can begin
// one, so none reads or writes a file that a rename or a deletion takes away
// from under it. The wait is the data layer's (progress.h): on the thread of
// the windows they stay painted while it lasts. A file still held when it
// ends throws the lock's DbError (in use).
class FileLock {
public:
    enum Kind { Shared, Exclusive };
    FileLock(const QString &path, Kind kind, int waitMs)
    {
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            data::waitForLocks(m_db, waitMs);
            // A read inside the transaction takes the shared lock and holds
            // it to the transaction's end (a journal another program's cut
            // write left is rolled back first).
            rc = sqlite3_exec(m_db,
                              kind == Exclusive ? "BEGIN EXCLUSIVE"
                                                : "BEGIN; SELECT count(*) FROM sqlite_master",
                              nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            const data::DbError e = data::sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
            close();
            throw e;
        }
    }
    ~FileLock() { close(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Copies the locked file into `to`, whole or not at all (as
    // files::Replacement writes a file), while the lock holds. The bytes
    // are read through the descriptor SQLite opened and locked, never one
    // of our own: the system's record locks belong to the process, and the
    // close of ANY descriptor of the file drops every one of them, so a copy
    // read through a second descriptor would let another program write the
    // file from the copy's end on, its rows then in neither file. (SQLite
    // defers the closes of the descriptors it opened itself while the file
    // is locked; it cannot defer ours.) The copy is the file byte for byte,
    // as a second name of it would keep it. `what` names the copy in a
    // failure: a read the disk refused ends it with 3043, a write with the
    // system's error (a full disk with 61).
    void copyTo(const QString &to, const QString &what) const
    {
        sqlite3_file *file = nullptr;
        sqlite3_int64 size = 0;
        int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
        if (rc == SQLITE_OK)
            rc = file && file->pMethods ? file->pMethods->xFileSize(file, &size) : SQLITE_IOERR;
        files::Replacement copy(to, 0600);
        constexpr sqlite3_int64 kPart = sqlite3_int64(1) << 20;
        QByteArray part(int(std::min(size, kPart)), Qt::Uninitialized);
        for (sqlite3_int64 at = 0; rc == SQLITE_OK && at < size && copy.result().ok(); at += kPart) {
            const int n = int(std::min(size - at, kPart));
            rc = file->pMethods->xRead(file, part.data(), n, at);
            if (rc == SQLITE_OK)
                copy.write(part.constData(), n);
        }
        if (rc != SQLITE_OK)
            throw KonvError(kErrDiskError, QStringLiteral("%1: %2").arg(what, data::userReason(data::sqliteError(
                                                                                   rc, QStringLiteral("copy")))));
        if (const files::ReplaceResult kept = copy.commit(); !kept.ok())
            throw fileOperationFailure(kept.error, what);
    }

private:
    void close()
    {
        if (!m_db)
            return;
        // Nothing was written: the lock goes with the transaction.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        data::forgetLockWait(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    sqlite3 *m_db = nullptr;
};

// The copy of the template ld2.mdb that a 1.x run fills, beside it; the
// template itself is only read, so it stays empty whatever becomes of a run.
// The copy takes the place of lumdata.mdb as the run's last step; a run that
// fails removes it, and one left by a run that was killed (with its journal)
// is removed when the next run starts.
class FilledTemplate {
public:
    FilledTemplate()
        : m_path(files::temporaryPrefix(data::pathInWorkingFolder(data::fileName(DbFile::Ld2)))
                 + QStringLiteral("filled"))
    {
    }
    ~FilledTemplate()
    {
        close();
        if (!m_placed)
            remove();
    }
    FilledTemplate(const FilledTemplate &) = delete;
    FilledTemplate &operator=(const FilledTemplate &) = delete;

    const QString &path() const { return m_path; }

    // A fresh copy of the template, opened. The template is read under its
    // own lock, waited for as every file of the program is: another
    // program's write (a large one already in the file) is never copied
    // half done, and a template still held is told as in use (70).
    QSqlDatabase create()
    {
        remove();
        const QString ld2 = data::pathInWorkingFolder(data::fileName(DbFile::Ld2));
        try {
            FileLock(ld2, FileLock::Shared, data::kBusyTimeoutMs)
                .copyTo(m_path, QStringLiteral("A(z) %1 nem másolható").arg(ld2));
        } catch (const data::DbError &e) {
            throw KonvError(konvNumber(e, kErrBadFormat),
                            QStringLiteral("A(z) %1 nem olvasható: %2").arg(ld2, data::userReason(e)));
        }
        m_open = true;
        return data::openPath(m_path, connectionName());
    }
    void close()
    {
        if (m_open)
            data::closePath(connectionName());
        m_open = false;
    }
    void placed() { m_placed = true; }

private:
    static QString connectionName() { return QStringLiteral("lum-konv:filled"); }
    void remove() const
    {
        QFile::remove(m_path + QStringLiteral("-journal"));
        QFile::remove(m_path);
    }
    QString m_path;
    bool m_open = false;
    bool m_placed = false;
};

// The dated copies of lumdata.mdb that a run killed on a file system
// without second names left under their temporary names (the name of the
// copy followed by the temporary mark of files::Replacement): the copy never
// took its name, so lumdata.mdb is still the file it copied.
void removeUnfinishedDatedCopies()
{
    static const QRegularExpression dated(QStringLiteral(R"(^lumdata_\d{8}_\d{6}(_\d+)?\.mdb)"));
    const QDir folder(data::workingFolder());
    for (const QString &name : folder.entryList({QStringLiteral("lumdata_*.mdb.*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = dated.match(name);
        const QString path = folder.absoluteFilePath(name);
        if (m.hasMatch() && path.startsWith(files::temporaryPrefix(folder.absoluteFilePath(m.captured(0)))))
            QFile::remove(path);
    }
}

// Puts the filled copy of the template in the place of lumdata.mdb in one
// rename, so a complete lumdata.mdb exists at every moment, old or new; the
// replaced file stays under a dated name (a second name of the same file,
// made before the rename, or on a file system without second names a copy
// read under the lock), and the template goes once the rename is done.
// The old file's exclusive lock is held from before the dated name is made
// until after the rename: a file another program reads or writes is not
// replaced (it would go on with the old file, and its writes would fail),
// and nothing another program writes falls between the dated copy and the
// new file.
void replaceLumdata(const QString &filled, KonvResult &r)
{
    const QString lumdata = data::pathInWorkingFolder(data::fileName(DbFile::Lumdata));
    const QString ld2 = data::pathInWorkingFolder(data::fileName(DbFile::Ld2));
    QString dated;
    std::optional<FileLock> lock;
    if (QFileInfo::exists(lumdata)) {
        try {
            lock.emplace(lumdata, FileLock::Exclusive, kReplacementLockWaitMs);
        } catch (const data::DbError &e) {
            throw fileFailure(e, kErrAccessDenied);
        }
        const QDateTime when = clock::now();
        dated = data::pathInWorkingFolder(datedCopyName(when));
        for (int n = 2; QFileInfo::exists(dated); ++n)
            dated = data::pathInWorkingFolder(
                datedCopyName(when).replace(QStringLiteral(".mdb"), QStringLiteral("_%1.mdb").arg(n)));
        if (::link(QFile::encodeName(lumdata).constData(), QFile::encodeName(dated).constData()) != 0) {
            // The whole file read and written to the disk: beside the
            // window, whose events go on (the lock is the process's, whichever
            // thread reads through its descriptor).
            const QString what = QStringLiteral("A(z) %1 nem menthető el (%2)").arg(lumdata, dated);
            process::runBeside([&] { lock->copyTo(dated, what); }, data::runEventsWithoutInput, kBesideSliceMs);
        }
        QFile::setPermissions(filled, QFile::permissions(lumdata));
    }
    if (std::rename(QFile::encodeName(filled).constData(), QFile::encodeName(lumdata).constData()) != 0) {
        const int error = errno;
        if (!dated.isEmpty())
            QFile::remove(dated);
        throw fileOperationFailure(error, QStringLiteral("A(z) %1 nem cserélhető le").arg(lumdata));
    }
    // A connection that the window's events opened during the lock's wait
    // has the old file: it goes, and reopens on the new one at its next use.
    data::closeAll();
    lock.reset(); // the new file is in place: the old one is only the dated copy now
    if (!dated.isEmpty())
        r.datedCopy = dated;
    // The template is deleted only where no other program is inside a
    // transaction on it; one still held stays, and the run says so.
    try {
        const FileLock held(ld2, FileLock::Exclusive, kReplacementLockWaitMs);
        if (!QFile::remove(ld2))
            r.templateKept = QStringLiteral("A(z) %1 sablon megmaradt, nem törölhető.").arg(ld2);
    } catch (const data::DbError &e) {
        r.templateKept = data::isInUse(e)
                             ? QStringLiteral("A(z) %1 sablon megmaradt, mert egy másik program használja.").arg(ld2)
                             : QStringLiteral("A(z) %1 sablon megmaradt, nem törölhető: %2").arg(ld2, data::userReason(e));
    }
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
    FilledTemplate filled;
    try {
        removeUnfinishedDatedCopies();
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
            // keeps its number where it was issued under the same workstation.
            QString currentEndAzon;
            if (data::fileExists(DbFile::Lumdata))
                currentEndAzon = textOf(data::scalar(
                    DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT ORDER BY rowid LIMIT 1")));

            const std::unique_ptr<SourceDb> source = reading([&] { return openDatabaseSource(sourcePath); });
            const QSqlDatabase ld2 = filled.create();
            RunTransaction tx(ld2);

            label(0, QStringLiteral("Gépazonosító"));
            const QVariant gepazon = firstValue(*source, QStringLiteral("Gepazonosito"), QStringLiteral("Gepazon"));
            insertOne(ld2, QStringLiteral("Gepazonosito"), QStringLiteral("Gepazon"), gepazon);
            label(0, QStringLiteral("Azonosít"));
            const QString endAzon = textOf(firstValue(*source, QStringLiteral("AZONOSIT"), QStringLiteral("END_AZON")));
            insertOne(ld2, QStringLiteral("Azonosit"), QStringLiteral("End_azon"),
                      version1EndAzon(*source, textOf(gepazon), endAzon, currentEndAzon, r.notTaken));
            done(0);

            for (const Version1Step &s : kVersion1Copies) {
                Konvertal(*source, QString::fromLatin1(s.source), ld2, QString::fromLatin1(s.target), s.row, feedback,
                          nullptr, false);
                if (QByteArrayView(s.target) == "egyebpar") {
                    QSqlQuery q = data::exec(ld2, QStringLiteral("SELECT rowid FROM EGYEBPAR ORDER BY rowid LIMIT 1"));
                    if (!q.next())
                        throw KonvError(kErrNoCurrentRow, QStringLiteral("Az egyebpar táblában nincs sor."));
                    const qint64 first = q.value(0).toLongLong();
                    q.finish();
                    write(ld2, QStringLiteral("UPDATE EGYEBPAR SET Amb_ert = 'I' WHERE rowid = ?"), {first},
                          QStringLiteral("egyebpar"));
                }
                done(s.row);
            }
            carryOwnTables(*source, ld2);
            // From here on no row is counted: the window's events go on from
            // inside the statements, and the commit, which writes the whole
            // new file to the disk, runs beside the window.
            data::ProgressPump pump(ld2);
            // The closing links the source could not carry, worked out with the rows.
            lum::sheet::zarasKapcsolatokLevezetese(ld2, &pump);
            tx.commit(true);
        }
        // Every connection goes before the file is replaced; each reopens
        // on its next use, on the new file.
        filled.close();
        data::closeAll();
        replaceLumdata(filled.path(), r);
        filled.placed();
    } catch (const KonvError &e) {
        failWith(r, e.number, e.detail);
    } catch (const data::DbError &e) {
        failWith(r, konvNumber(e, kErrBadFormat), data::userReason(e));
    }
    return r;
}

} // namespace lum::exchange
