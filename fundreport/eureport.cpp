#include "fundreport/eureport.h"

#include "data/collation.h"
#include "data/database.h"
#include "platform/ansitext.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "print/document.h"
#include "print/textitem.h"
#include "print/units.h"
#include "fundreport/period.h"
#include "shell/lookups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

using lum::data::DbFile;

namespace lum::fundreport {
namespace {

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Right-aligned behind blanks; a value longer than its field is refused.
void put(QString &line, const QString &value, int width)
{
    if (value.size() > width)
        throw ReportError(errnum::TooLong);
    line += QString(width - value.size(), QLatin1Char(' '));
    line += value;
}

// Characters 1-4, 6-7 and 9-10 of a stored date: yyyymmdd.
QString compact(const QVariant &date)
{
    const QString s = textOf(date);
    return s.mid(0, 4) + s.mid(5, 2) + s.mid(8, 2);
}

// Blanks only at both ends, as the name is typed.
QString trimBlanks(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

int numberOf(const lum::data::DbError &e)
{
    return e.number != 0 ? e.number : lum::err::PathFileAccess;
}

// The sheets of a month with an EU sheet flag, their EU sheet and patient
// when they have one; in stored order.
const char *const kSelection =
    "SELECT b.F_datum, b.Szakrend, e.rowid, e.NYOMT_JELL, e.MUNK_AZON, e.ELLAT_AZON, e.BIZT_SZAM, e.BIZT_ORSZ, "
    "e.BIZT_AZON, e.EKARTYA, e.EKARTYA_LE, e.NYOMT_TOL, e.NYOMT_IG, e.BIZT_NEV, e.BIZT_VAROS, e.BIZT_CIM, "
    "p.ID, p.Nem, p.Szul_dat, p.Neve "
    "FROM BETEG b "
    "LEFT JOIN EU_ADATL e ON e.EU_AZON = b.Azonosito "
    "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
    // The month as a range of the visit date, which its index serves.
    "WHERE b.F_datum >= ? AND b.F_datum < ? AND b.EU_LAP = '1' "
    "ORDER BY b.rowid";

} // namespace

NameParts splitName(const QString &fullName)
{
    const QString t = trimBlanks(fullName);
    const qsizetype p = t.indexOf(QLatin1Char(' '));
    if (p < 0)
        return {t, QString()};
    return {t.left(p), t.mid(p + 1)};
}

QString euRecord(const QString &periodCode, const EuSource &s)
{
    if (s.F_DATUM.isNull())
        throw ReportError(errnum::MissingValue);
    QString line;
    line.reserve(kEuRecordWidth);
    put(line, periodCode, 6);
    put(line, textOf(s.NYOMT_JELL), 6);
    put(line, textOf(s.MUNK_AZON), 9);
    put(line, textOf(s.MUNK_AZON).mid(5, 2), 2);
    put(line, textOf(s.ELLAT_AZON), 9);
    put(line, compact(s.F_DATUM), 8);
    put(line, compact(s.F_DATUM), 8);
    put(line, textOf(s.BIZT_SZAM), 20);
    const NameParts name = splitName(s.hasPatient ? textOf(s.Neve) : QString());
    put(line, s.hasPatient ? textOf(s.Nem).left(1) : QString(), 1);
    put(line, s.hasPatient ? compact(s.Szul_dat) : QString(), 8);
    put(line, name.surname, 31);
    put(line, name.givenNames, 26);
    put(line, textOf(s.BIZT_ORSZ), 3);
    put(line, textOf(s.BIZT_AZON), 26);
    put(line, textOf(s.EKARTYA), 20);
    put(line, compact(s.EKARTYA_LE), 8);
    put(line, compact(s.NYOMT_TOL), 8);
    put(line, compact(s.NYOMT_IG), 8);
    put(line, textOf(s.BIZT_NEV), 30);
    put(line, textOf(s.BIZT_VAROS) + QLatin1Char(' ') + textOf(s.BIZT_CIM), 40);
    return line;
}

EuReport buildEuReport(const Institution &institution, const QString &month, const Progress &progress)
{
    EuReport r;
    r.fileName = QStringLiteral("LUM") + textOf(institution.Kvf_kod) + QStringLiteral(".INT");
    const QString period = periodCode(month);
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QString::fromLatin1(kSelection), {month, nextMonth(month)});
    // Read whole first, so that the progress knows its total.
    struct Selected {
        EuSource source;
        QString unit;
        bool hasEuSheet = false;
    };
    QList<Selected> selected;
    while (q.next()) {
        Selected sel;
        EuSource &s = sel.source;
        s.F_DATUM = q.value(0);
        sel.unit = textOf(q.value(1));
        sel.hasEuSheet = !q.value(2).isNull();
        if (sel.hasEuSheet) {
            s.NYOMT_JELL = q.value(3);
            s.MUNK_AZON = q.value(4);
            s.ELLAT_AZON = q.value(5);
            s.BIZT_SZAM = q.value(6);
            s.BIZT_ORSZ = q.value(7);
            s.BIZT_AZON = q.value(8);
            s.EKARTYA = q.value(9);
            s.EKARTYA_LE = q.value(10);
            s.NYOMT_TOL = q.value(11);
            s.NYOMT_IG = q.value(12);
            s.BIZT_NEV = q.value(13);
            s.BIZT_VAROS = q.value(14);
            s.BIZT_CIM = q.value(15);
            s.hasPatient = !q.value(16).isNull();
            s.Nem = q.value(17);
            s.Szul_dat = q.value(18);
            s.Neve = q.value(19);
        }
        selected << sel;
    }
    r.sheets = selected.size();
    if (progress)
        progress(0, int(r.sheets));
    QHash<QString, qsizetype> unitIndex;
    QElapsedTimer sinceShown;
    sinceShown.start();
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const Selected &sel = selected.at(i);
        // A sheet without its EU sheet has nothing to report, and so is not
        // counted among the records the cover note says were sent.
        if (sel.hasEuSheet) {
            r.file += lum::text::toCp1250(euRecord(period, sel.source));
            r.file += "\r\n";
            ++r.records;
            const QString key = lum::data::huFold(sel.unit);
            const auto it = unitIndex.constFind(key);
            if (it == unitIndex.cend()) {
                unitIndex.insert(key, r.units.size());
                r.units << EuUnit{sel.unit, 1};
            } else {
                ++r.units[*it].sheets;
            }
        }
        if (progress && (sinceShown.elapsed() >= 200 || i + 1 == selected.size())) {
            progress(int(i + 1), int(r.sheets));
            sinceShown.restart();
        }
    }
    return r;
}

void storeUnitCounts(const QList<EuUnit> &units)
{
    lum::data::Transaction t(DbFile::Lumseged);
    lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM Leval"));
    for (const EuUnit &u : units)
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO Leval (Szakrend, BekRekSzam) VALUES (?, ?)"),
                        {u.code, u.sheets});
    t.commit();
}

QList<EuUnit> readUnitCounts()
{
    QList<EuUnit> units;
    QSqlQuery q = lum::data::exec(DbFile::Lumseged, QStringLiteral("SELECT Szakrend, BekRekSzam FROM Leval ORDER BY rowid"));
    while (q.next())
        units << EuUnit{textOf(q.value(0)), q.value(1).toLongLong()};
    return units;
}

EuRunResult runEuReport(const QString &month, const std::optional<QString> &outputFolder, const RunFeedback &feedback)
{
    EuRunResult result;
    auto fail = [&](RunEnd end, int number) {
        result.end = end;
        result.number = number;
        if (number != 0)
            showWriterFailure(number, feedback.parent);
        return result;
    };

    // The fund code names the file: four digits, never a path.
    std::optional<Institution> institution;
    try {
        institution = readInstitution();
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::NotRun, numberOf(e));
    }
    static const QRegularExpression fundCode(QStringLiteral("^[0-9]{4}$"));
    if (!institution || !fundCode.match(textOf(institution->Kvf_kod)).hasMatch()) {
        lum::ui::msgBox(kNoInstitution, lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba"), feedback.parent);
        return fail(RunEnd::NotRun, 0);
    }

    try {
        storeUnitCounts({});
        result.report = buildEuReport(*institution, month, feedback.writing);
    } catch (const ReportError &e) {
        return fail(RunEnd::Failed, e.number);
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::Failed, numberOf(e));
    }
    if (result.report.sheets == 0) {
        lum::ui::msgBox(kNoEuSheets, lum::ui::OkOnly | int(lum::ui::Exclamation), QString(), feedback.parent);
        result.end = RunEnd::NoData;
        return result;
    }

    // Complete or not at all under its name, then counted, then delivered.
    const QString work = lum::data::workingFolder();
    const QString name = result.report.fileName;
    int done = withRetry([&] { return writeWholeFile(inFolder(work, name), result.report.file); });
    if (done != 0)
        return fail(RunEnd::Failed, done);
    try {
        storeUnitCounts(result.report.units);
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::Failed, numberOf(e));
    }
    const std::optional<QString> folder = resolveOutputFolder(outputFolder);
    done = folder ? withRetry([&] { return copyReplacing(inFolder(work, name), inFolder(*folder, name)); })
                  : int(lum::err::DiskNotReady);
    if (done != 0)
        return fail(RunEnd::Failed, done);
    result.end = RunEnd::Delivered;
    return result;
}

void Elap_Kisero_Nyom(print::qcPrinter &doc, const Institution &institution, const QString &monthText,
                      const QList<EuUnit> &units, const QDate &made)
{
    using print::escapeMarkup;
    const QString font = QStringLiteral("Times New Roman");
    auto add = [&](const QString &text, double size, bool bold, int alignment) {
        doc.AddText(text, font, size, bold, false, false, 0, alignment, 0, 0, QString());
    };
    print::setUpNumberedPages(doc, font);

    const QString blank = QStringLiteral(" ");
    const QString rule = blank + QString(87, QLatin1Char('_'));
    add(QStringLiteral("Az elszámoláson alapuló nemzetközi szerződés alapján történő ellátás"), 12, true, 1);
    add(QStringLiteral("Közösségi Szabály alapján történő ellátás adatszolgáltatásához"), 12, true, 1);
    add(blank, 12, false, 1);
    add(blank, 12, false, 1);
    add(QStringLiteral("Egészségügyi szolgáltató"), 12, true, 0);
    add(blank, 12, false, 1);
    add(QStringLiteral("neve: ") + escapeMarkup(textOf(institution.Int_nev)), 12, false, 0);
    add(QStringLiteral("ÁNTSZ azonosító kódja: ") + escapeMarkup(textOf(institution.Szakrend_kod)), 12, false, 0);
    add(QStringLiteral("KVF azonosító kódja: ") + escapeMarkup(textOf(institution.Kvf_kod)), 12, false, 0);
    add(QStringLiteral("Elszámolási időszak: ") + escapeMarkup(monthText.left(4)) + QStringLiteral(" év ")
            + escapeMarkup(monthText.mid(5, 2)) + QStringLiteral(" hónap"),
        12, false, 0);
    add(blank, 12, false, 1);
    add(rule, 12, false, 0);
    add(QStringLiteral("<LINDENT=1>Szervezeti egység</LINDENT><LINDENT=35>Ellátási forma</LINDENT>"
                       "<LINDENT=65>Szervezeti egység neve</LINDENT><LINDENT=155>Beküldött rekordok</LINDENT>"),
        10, true, 0);
    add(blank, 12, false, 0);
    add(QStringLiteral("<LINDENT=1>ÁNTSZ azonosítója</LINDENT><LINDENT=40>kódja</LINDENT><LINDENT=165>száma</LINDENT>"),
        10, true, 0);
    add(rule, 12, false, 0);
    for (const EuUnit &u : units) {
        add(QString(), 12, false, 0);
        // The unit name fills its own column: never longer than a unit name may be.
        const QString name = lum::shell::Szakrend_Neve(u.code).left(30);
        add(QStringLiteral("<LINDENT=2>") + escapeMarkup(u.code) + QStringLiteral("</LINDENT><LINDENT=42>")
                + escapeMarkup(u.code.mid(5, 2)) + QStringLiteral("</LINDENT><LINDENT=65>") + escapeMarkup(name)
                + QStringLiteral("</LINDENT><LINDENT=167>") + QString::number(u.sheets) + QStringLiteral("</LINDENT>"),
            12, false, 0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    add(blank, 12, false, 0);
    add(rule, 12, false, 0);
    add(blank, 12, false, 0);
    add(blank, 12, false, 1);
    add(QStringLiteral("Beküldött mágneslemezek száma:"), 12, false, 0);
    add(blank, 12, false, 1);
    add(blank, 12, false, 0);
    add(QStringLiteral("Kelt: ") + lum::dates::toText(made), 12, false, 0);
    for (int i = 0; i < 3; ++i)
        add(blank, 12, false, 0);
    add(QString(16, QLatin1Char(' ')) + QString(28, QLatin1Char('.')) + QString(78, QLatin1Char(' '))
            + QString(28, QLatin1Char('.')),
        12, false, 0);
    add(QString(11, QLatin1Char(' ')) + QStringLiteral("adatszolgáltatásért felelős") + QString(34, QLatin1Char(' '))
            + QStringLiteral("ph.") + QString(36, QLatin1Char(' ')) + QStringLiteral("intézmény vezető"),
        12, false, 0);
}

} // namespace lum::fundreport
