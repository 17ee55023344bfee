/*
 * Builds the fixed-width fund report files and their cover notes from a working table of the
 * Lumseged database. buildReport counts the table's rows, writes the header lines, then reads the
 * rows in rowid order through RowReader and lays out each one with layoutRecord, using the regular
 * or the correction field list. While it writes the records, it totals rows and points per unit:
 * points are each slot's quantity times the code's value from the BEAV table. The units are kept
 * in a map keyed by the folded code, so they come out in ascending order and feed the cover note.
 * ambRecord and amkRecord lay out single QVariant rows by the same rules.
 */
#include "fundreport/ambfile.h"

#include "data/collation.h"
#include "data/database.h"
#include "platform/ansitext.h"
#include "platform/datetext.h"
#include "platform/numbers.h"
#include "fundreport/period.h"
#include "fundreport/sqliterows.h"
#include "shell/lookups.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSqlQuery>
#include <cmath>

using lum::data::DbFile;

namespace lum::fundreport {
namespace {

// How a field is filled to its width: right-aligned behind blanks (R) or
// zeros (Z); a diagnosis (D) of blanks only, however long, is a blank
// field; a log number of a corrected record (E) that is Null or zero is a
// blank field, any other number is filled with zeros.
enum Fill { R, Z, D, E };

// One field of a record: the working-table column it reads, its width in characters, how it is
// filled, and whether a Null value stops the report with MissingValue.
struct Field {
    int column;    // position in the working table
    int width;
    Fill fill;
    bool required;
};

// The fields both report records share (positions 1 to 194); Bno uses
// `diagnosis` (the correction record blanks a diagnosis of blanks only).
QList<Field> sharedLayout(Fill diagnosis)
{
    // The fields are listed in record order, which is not column order: the diagnoses (18 to 22)
    // come first, then the six slots (37 to 54), then columns 23 to 36. The widths add up to 194:
    // 100 for these eighteen, 25 for the diagnoses, 48 for the slots, 7 for the single flags and
    // 14 for the last seven.
    QList<Field> f = {
        {0, 9, R, true},   // R_azon
        {1, 5, R, false},  // Orv_azon
        {2, 9, R, false},  // Bek
        {3, 5, R, false},  // Borv_azon
        {4, 9, Z, false},  // Badat
        {5, 8, R, false},  // Bdatum
        {6, 8, Z, true},   // Naplo
        {7, 8, R, false},  // Datum
        {8, 4, R, false},  // Ora
        {9, 3, R, false},  // Allampol
        {10, 9, R, false}, // Taj
        {11, 1, R, false}, // Az_tip
        {12, 1, R, false}, // Nem
        {13, 8, R, false}, // Szul
        {14, 4, R, false}, // Irszam
        {15, 2, R, false}, // Terkat
        {16, 6, R, false}, // Rterdij
        {17, 1, R, false}, // Ell_tip
    };
    for (int d = 0; d < 5; ++d)
        f << Field{18 + d, 5, diagnosis, false}; // Bno_1 .. Bno_5
    // Each slot takes three consecutive columns, widths 5, 2 and 1; slot 2, for example, reads
    // columns 43, 44 and 45. All three are required, so a Null anywhere in any slot stops the
    // report.
    for (int s = 0; s < 6; ++s)
        f << Field{37 + 3 * s, 5, R, true} << Field{38 + 3 * s, 2, R, true} << Field{39 + 3 * s, 1, R, true};
    for (int c = 23; c <= 29; ++c)
        f << Field{c, 1, R, false}; // Tova, Labor, Rtg, Ctmr, Fizioter, K_kep, Utkltg
    f << Field{30, 2, R, false}  // Baleset
      << Field{31, 2, Z, false}  // Recept
      << Field{32, 2, Z, false}  // Gyogyseg
      << Field{33, 2, Z, false}  // Gyogyfurd
      << Field{34, 2, R, false}  // Elsznyil
      << Field{35, 2, R, false}  // Termen
      << Field{36, 2, R, false}; // Termod
    return f;
}

// The regular record (positions 1 to 194).
const QList<Field> &recordLayout()
{
    // Built once, on the first call, and returned by reference, so every record reuses the same
    // list.
    static const QList<Field> layout = sharedLayout(R);
    return layout;
}

// The correction record: the shared fields, then the correction mark and
// the corrected record's identifier, log number and date (195 to 220).
const QList<Field> &correctionLayout()
{
    // Only the diagnoses change their filling to D, so a blank-only diagnosis longer than five
    // characters becomes blanks instead of failing as too long; the four appended fields bring the
    // record to 220.
    static const QList<Field> layout = sharedLayout(D) + QList<Field>{
        {55, 1, R, false}, // Jav
        {56, 9, R, false}, // Er_azon
        {57, 8, E, false}, // Enaplo
        {58, 8, R, false}, // Edatum
    };
    return layout;
}

// Trimming as QString::trimmed does (every kind of white space, at both
// ends); ASCII values, nearly all, without a QString.
QByteArrayView trimmedAscii(QByteArrayView v)
{
    // The white space QString::trimmed removes in ASCII: the blank, and the codes 9 to 13 (tab to
    // carriage return).
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype from = 0, to = v.size();
    while (from < to && space(v[from]))
        ++from;
    while (to > from && space(v[to - 1]))
        --to;
    return v.sliced(from, to - from);
}

bool isBlankText(QByteArrayView v)
{
    // Values that isAscii accepts are trimmed as bytes; the rest go through QString so that other
    // white space is trimmed as well.
    return isAscii(v) ? trimmedAscii(v).isEmpty() : QString::fromUtf8(v).trimmed().isEmpty();
}

// A log number that reads as zero ("0", "00000000", nothing) means none.
bool isZeroNumber(QByteArrayView value)
{
    // Empty or blank input counts as zero, because no character fails the loop; "0 0" does not,
    // since the trim keeps its inner blank.
    if (!isAscii(value)) {
        for (const QChar c : QString::fromUtf8(value).trimmed())
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
    for (const char c : trimmedAscii(value))
        if (c != '0')
            return false;
    return true;
}

// Empty input is not digits; layoutRecord never asks about it, because isZeroNumber has already
// taken an empty value as zero.
bool isDigitsOnly(QByteArrayView value)
{
    if (value.isEmpty())
        return false;
    for (const char c : value)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A record laid out as UTF-8 (one byte a character for ASCII values) from
// a row that tells isNull(column) and text(column) (UTF-8).
template <class Row>
void layoutRecord(QByteArray &line, const QList<Field> &layout, const Row &row)
{
    line.clear();
    for (const Field &f : layout) {
        // Null is tested before the text is read: a required field fails, and any other field
        // becomes blanks whatever its filling.
        if (row.isNull(f.column)) {
            if (f.required)
                throw ReportError(errnum::MissingValue);
            line.append(f.width, ' ');
            continue;
        }
        const QByteArrayView value = row.text(f.column);
        if (f.fill == D && isBlankText(value)) {
            line.append(f.width, ' ');
            continue;
        }
        // An E value that is not zero must be digits only, and this test does not trim, so " 123"
        // fails with NotANumber. "1234" in the 8-wide Enaplo becomes "00001234".
        if (f.fill == E) {
            if (isZeroNumber(value)) {
                line.append(f.width, ' ');
                continue;
            }
            // Anything but digits has no meaning as a log number.
            if (!isDigitsOnly(value))
                throw ReportError(errnum::NotANumber);
        }
        // A value longer than its field is never cut: it fails with TooLong.
        const qsizetype size = charCount(value);
        if (size > f.width)
            throw ReportError(errnum::TooLong);
        // The padding goes in front, so values are right-aligned: "42" in a 5-wide Z field becomes
        // "00042", and in an R field it becomes "   42".
        line.append(f.width - size, f.fill == Z || f.fill == E ? '0' : ' ');
        line.append(value);
    }
}

// A row of QVariants read as the record layout reads a working-table row.
struct VariantRow {
    // Every text is made up front, so text() can return a view into `texts`; the row is held by
    // pointer, so a VariantRow is used only while its list lives.
    explicit VariantRow(const QVariantList &row)
    {
        for (const QVariant &v : row)
            texts << (v.isNull() ? QByteArray() : v.toString().toUtf8());
        values = &row;
    }
    bool isNull(int column) const { return values->at(column).isNull(); }
    QByteArrayView text(int column) const { return texts.at(column); }
    const QVariantList *values = nullptr;
    QList<QByteArray> texts;
};

QString layoutVariantRow(const QList<Field> &layout, const QVariantList &row)
{
    QByteArray line;
    // The temporary VariantRow lives until the end of the full expression, which covers the whole
    // layout.
    layoutRecord(line, layout, VariantRow(row));
    return QString::fromUtf8(line);
}

constexpr int kSlotCode = 37;     // Who_1; slot s at 37 + 3s

QString textOrEmpty(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString reportBaseName(const Institution &institution)
{
    return QStringLiteral("lum") + institution.Kvf_kod.toString();
}

QStringList headerLines(const Institution &institution, const QString &periodCode, qint64 records)
{
    const QString tax = textOrEmpty(institution.Adoig_szam);
    const QString bank = textOrEmpty(institution.Bankszamla);
    // The count is checked before any line is made, so a count over kMaxRecords fails with
    // TooLong.
    if (records > kMaxRecords)
        throw ReportError(errnum::TooLong);
    // The tax number and the account are cut at fixed offsets: tax characters 0 to 7 and 9 form
    // the second line, and 11 to 12 start the third; the account gives three 8-character groups
    // from 0, 9 and 18. A short value yields empty pieces rather than failing.
    return {
        textOrEmpty(institution.Szakrend_kod).left(4) + QStringLiteral("00000") + textOrEmpty(institution.Kvf_kod)
            + QLatin1Char(' '),
        tax.left(8) + tax.mid(9, 1),
        tax.mid(11, 2) + QLatin1Char(' ') + periodCode,
        lum::text::fixedZero(records, 7),
        bank.left(8) + QLatin1Char(' '),
        bank.mid(9, 8) + QLatin1Char(' '),
        bank.mid(18, 8) + QLatin1Char(' '),
        QString(),
    };
}

QString ambRecord(const QVariantList &row)
{
    return layoutVariantRow(recordLayout(), row);
}

QString amkRecord(const QVariantList &row)
{
    return layoutVariantRow(correctionLayout(), row);
}

QString groupedWhole(double value)
{
    // Halves go away from zero (2.5 to 3, -2.5 to -3), and a value that rounds to zero gives an
    // empty text, not "0".
    const double rounded = std::round(value); // a half away from zero
    if (rounded == 0)
        return {};
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    // A blank goes before every third digit from the right, so 1234567 becomes "1 234 567";
    // stopping above position 0 keeps any blank off the front.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

QString percentText(qint64 done, qint64 total)
{
    // The share is kept in hundredths of a percent: 1 of 3 is 3333 hundredths, shown as "33,33 %".
    // A zero total gives "0,00 %" instead of a division by zero.
    const double share = total > 0 ? double(done) / double(total) * 100.0 : 0.0;
    const qint64 hundredths = std::llround(share * 100.0);
    // groupedWhole leaves zero empty, so a share under one percent gets its "0" back here.
    QString whole = groupedWhole(double(hundredths / 100));
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return whole + QLatin1Char(',') + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'))
        + QStringLiteral(" %");
}

// Codes are folded before they become keys; Null codes are skipped, and among rows that fold alike
// the first in rowid order keeps its points.
PointTable PointTable::read()
{
    PointTable t;
    QSqlQuery q = lum::data::exec(DbFile::Beav, QStringLiteral("SELECT BEAV_KOD, NEMET_PONT FROM BEAV ORDER BY rowid"));
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        const QString key = lum::data::huFold(q.value(0).toString());
        if (!t.byFoldedCode.contains(key))
            t.byFoldedCode.insert(key, q.value(1).toDouble());
    }
    return t;
}

double PointTable::points(const QString &code) const
{
    // An unknown code is worth 0 points, so its slot still counts as an intervention but adds
    // nothing.
    return byFoldedCode.value(lum::data::huFold(code), 0.0);
}

QStringList coverNoteLines(const Institution &institution, const QString &periodText, const QDate &made,
                           const QList<UnitTotal> &units, double totalPoints, qint64 interventions)
{
    QStringList l;
    l << QStringLiteral("Készült: ") + lum::dates::toText(made) + QString(40, QLatin1Char(' ')) + QStringLiteral("Lapszám: 1/1")
      << QStringLiteral("Kísérőjegyzék") << QStringLiteral("az egységes járóbeteg adatszolgáltatáshoz")
      << QStringLiteral("Az intézet neve: ") + textOrEmpty(institution.Int_nev)
      << QStringLiteral("   azonosító kódja: ") + textOrEmpty(institution.Gyogyi_kod)
      << QStringLiteral("   finanszírozási KVF kódja: ") + textOrEmpty(institution.Kvf_kod)
      << QStringLiteral("   adóigazgatási azonosító száma: ") + textOrEmpty(institution.Adoig_szam)
      << QStringLiteral("   pénzforgalmi jelzőszáma: ") + textOrEmpty(institution.Bankszamla)
      << QStringLiteral("Elszámolási időszak: ") + periodText << QStringLiteral(" ")
      << QStringLiteral("Munkahely") + QString(30, QLatin1Char(' ')) + QStringLiteral("Beküldött rekordok száma")
             + QString(5, QLatin1Char(' ')) + QStringLiteral("Pontszám")
      << QString(80, QLatin1Char('_'));
    for (const UnitTotal &u : units) {
        const QString name = lum::shell::Szakrend_Neve(u.code);
        // Here a name over 30 characters stops the whole report with TooLong; the correction note
        // cuts the name instead.
        if (name.size() > 30)
            throw ReportError(errnum::TooLong);
        l << u.code + QLatin1Char(' ') + name.leftJustified(30, QLatin1Char(' ')) + QString::number(u.rows)
                 + QString(15, QLatin1Char(' ')) + groupedWhole(u.points);
    }
    l << QString() << QString()
      << QString(29, QLatin1Char(' ')) + QStringLiteral("Összesen: ") + QString(15, QLatin1Char(' ')) + groupedWhole(totalPoints)
      << QString() << QString() << QStringLiteral("A jelentett beavatkozások száma: ") + QString::number(interventions)
      << QString() << QString() << QStringLiteral("Beküldött mágneslemezek száma: ........") << QString() << QString()
      << QStringLiteral("A javítás visszavonást ....          plusz kifizetést .... eredményez.") << QString() << QString()
      << QStringLiteral("      ......................             ......................")
      << QStringLiteral("  az adatszolgáltatásért felelôs              intézetvezetô");
    return l;
}

namespace {

// Both reports from their working table in stored order: the record of the
// kind per row, the units in ascending code with their rows and points.
RegularReport buildReport(ReportKind kind, const Institution &institution, const QString &periodText,
                          const QDate &made, const Progress &progress)
{
    const bool correction = kind == ReportKind::Correction;
    const QString table = workingTable(kind);
    RegularReport r;
    r.baseName = reportBaseName(institution);
    // The count comes first: it bounds the report, sizes the buffer and ends an empty table with a
    // report that has no file, units or note.
    r.records = lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
    if (r.records > kMaxRecords)
        throw ReportError(errnum::TooLong);
    if (r.records == 0)
        return r;

    const PointTable points = PointTable::read();
    const int width = correction ? kCorrectionRecordWidth : kRecordWidth;
    QByteArray bytes = lum::text::crlfLines(headerLines(institution, periodCode(periodText), r.records));
    // Each record takes its width plus two bytes for its CRLF.
    bytes.reserve(bytes.size() + r.records * (width + 2));

    const QStringList columns = workingColumns(kind);
    // A Field's column is a position in this SELECT, in workingColumns order; column 0 serves both
    // as the first record field and as the unit key below.
    RowReader q(handleOf(lum::data::db(DbFile::Lumseged)),
                QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(columns.join(QStringLiteral("\", \"")), table));
    const QList<Field> &layout = correction ? correctionLayout() : recordLayout();
    QMap<QString, UnitTotal> units; // ascending unit code
    // The same codes and quantities come back on most rows: each text is
    // folded, looked up or read as a number once.
    QHash<QByteArray, UnitTotal *> unitOf;
    QHash<QByteArray, double> pointsOf;
    QHash<QByteArray, std::optional<double>> quantityOf;
    QByteArray line;
    line.reserve(width);
    qint64 written = 0;
    QElapsedTimer sinceShown;
    sinceShown.start();
    if (progress)
        progress(0, int(r.records));
    while (q.step()) {
        layoutRecord(line, layout, q);
        appendCp1250(bytes, line);
        bytes += "\r\n";

        const QByteArray unitText = q.text(0).toByteArray();
        // The first time a text is met, it is folded and its total is found or made in `units`. A
        // pointer into the QMap stays valid as other keys are added, so it can be cached. Texts
        // that fold alike share one total, named by the first spelling seen.
        UnitTotal *&unit = unitOf[unitText];
        if (!unit) {
            const QString unitCode = QString::fromUtf8(unitText);
            unit = &units[lum::data::huFold(unitCode)];
            if (unit->rows == 0)
                unit->code = unitCode;
        }
        ++unit->rows;
        // Only slots with a non-blank code count as interventions; each one adds the code's points
        // times its quantity to the row's unit, e.g. 120 points times 2 adds 240.
        for (int s = 0; s < 6; ++s) {
            const QByteArrayView code = q.text(kSlotCode + 3 * s);
            if (isBlankText(code))
                continue;
            ++r.interventions;
            const QByteArray quantityText = q.text(kSlotCode + 3 * s + 1).toByteArray();
            auto quantity = quantityOf.constFind(quantityText);
            if (quantity == quantityOf.cend())
                quantity = quantityOf.insert(quantityText, lum::text::typedNumber(QString::fromUtf8(quantityText)));
            // A quantity that typedNumber cannot read is stored as an empty optional and stops the
            // report with NotANumber.
            if (!*quantity)
                throw ReportError(errnum::NotANumber);
            const QByteArray codeText = code.toByteArray();
            auto point = pointsOf.constFind(codeText);
            if (point == pointsOf.cend())
                point = pointsOf.insert(codeText, points.points(QString::fromUtf8(codeText)));
            unit->points += *point * **quantity;
        }
        ++written;
        // The first call shows 0 before any row; after that, progress is shown at most every
        // kProgressEveryMs, and always on the last row so the bar reaches its end.
        if (progress && (sinceShown.elapsed() >= kProgressEveryMs || written == r.records)) {
            progress(int(written), int(r.records));
            sinceShown.restart();
        }
    }
    r.reportFile = bytes;
    // The map gives the units in ascending folded-code order, and the total is the sum of the unit
    // lines the note prints.
    for (const UnitTotal &u : units) {
        r.units << u;
        r.totalPoints += u.points;
    }
    r.coverNote = lum::text::crlfLines(
        correction ? correctionNoteLines(institution, periodText, made, r.units, r.totalPoints, r.interventions)
                   : coverNoteLines(institution, periodText, made, r.units, r.totalPoints, r.interventions));
    return r;
}

} // namespace

RegularReport buildRegularReport(const Institution &institution, const QString &periodText, const QDate &made,
                                 const Progress &progress)
{
    return buildReport(ReportKind::Regular, institution, periodText, made, progress);
}

// The same build on the correction working table, with the settlement text and the correction
// note.
RegularReport buildCorrectionReport(const Institution &institution, const QString &settlementText, const QDate &made,
                                    const Progress &progress)
{
    return buildReport(ReportKind::Correction, institution, settlementText, made, progress);
}

QStringList correctionNoteLines(const Institution &institution, const QString &settlementText, const QDate &made,
                                const QList<UnitTotal> &units, double totalPoints, qint64 interventions)
{
    // One line of 71 dots and a blank, printed three times in a row below.
    const QString dots71 = QString(71, QLatin1Char('.')) + QLatin1Char(' ');
    QStringList l;
    l << QStringLiteral("Készült: ") + lum::dates::toText(made) + QString(40, QLatin1Char(' ')) + QStringLiteral("Lapszám: 1/1")
      << QStringLiteral("Kísérőjegyzék Pót- és vagy Korrekciós jelentésről")
      << QStringLiteral("az egységes járóbeteg adatszolgáltatáshoz")
      << QStringLiteral("Pótjelentés ....  Korrekciós jelentés ....") << QStringLiteral(" ")
      << QStringLiteral("Az intézet neve: ") + textOrEmpty(institution.Int_nev)
      << QStringLiteral("   azonosító kódja: ") + textOrEmpty(institution.Gyogyi_kod)
      << QStringLiteral("   finanszírozási KVF kódja: ") + textOrEmpty(institution.Kvf_kod)
      << QStringLiteral("   adóigazgatási azonosító száma: ") + textOrEmpty(institution.Adoig_szam)
      << QStringLiteral("   pénzforgalmi jelzőszáma: ") + textOrEmpty(institution.Bankszamla)
      << QStringLiteral("Elszámolási időszak: ") + settlementText << QStringLiteral(" ")
      << QStringLiteral("Munkahely") + QString(32, QLatin1Char(' ')) + QStringLiteral("Beküldött rekordok száma")
             + QString(5, QLatin1Char(' ')) + QStringLiteral("Pontszám")
      << QString(80, QLatin1Char('_'));
    for (const UnitTotal &u : units) {
        const QString fullName = lum::shell::Szakrend_Neve(u.code);
        // Every unit keeps its line: a long name is cut to its column.
        const QString name = fullName.left(30);
        // Unlike the regular note, the gap before the points is 5 blanks, not 15, and the heading
        // has 32 blanks after its first word, not 30.
        l << u.code + QLatin1Char(' ') + name.leftJustified(30, QLatin1Char(' ')) + QString::number(u.rows)
                 + QString(5, QLatin1Char(' ')) + groupedWhole(u.points);
    }
    l << QString() << QString()
      << QString(29, QLatin1Char(' ')) + QStringLiteral("Összesen: ") + QString(15, QLatin1Char(' ')) + groupedWhole(totalPoints)
      << QString() << QString() << QStringLiteral("A jelentett beavatkozások száma: ") + QString::number(interventions)
      << QString() << QString() << QStringLiteral("Beküldött mágneslemezek száma: ........") << QString() << QString()
      << QStringLiteral("A Pót és/vagy korrekciós jelentés leadásának oka: ") << dots71 << dots71 << dots71
      << QString() << QString()
      << QStringLiteral("A javítás visszavonást ....          plusz kifizetést .... eredményez.") << QString() << QString()
      << QStringLiteral("      ......................             ......................")
      << QStringLiteral("  az adatszolgáltatásért felelôs              intézetvezetô");
    return l;
}

} // namespace lum::fundreport
