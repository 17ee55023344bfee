#include "sickpay/weekly.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/sqlerror.h"
#include "fundreport/fundfiles.h"
#include "fundreport/outputfolder.h"
#include "fundreport/runrecord.h"
#include "platform/ansitext.h"
#include "platform/datetext.h"
#include "platform/replaceset.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <optional>
#include <utility>

using lum::data::DbFile;

namespace lum::sickpay {
namespace {

const QString kBegunList = QStringLiteral("KULDOTPF.txt");
const QString kClosedList = QStringLiteral("KULDOTPK.txt");

bool isDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

bool hasSeparator(const QString &text)
{
    return text.contains(u'/') || text.contains(u'\\');
}

// The plain text form of a stored value; a missing value stays missing.
QVariant asText(const QVariant &value)
{
    if (value.isNull())
        return {};
    return value.toString();
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A file of the run that could not be written, by its name and number, with
// its cause on a line below where the number tells it.
QString writeFailureText(const QString &name, const lum::fundreport::FileResult &failure)
{
    const QString text = QStringLiteral("Hiba történt a(z) %1 írásakor! (%2)").arg(name).arg(failure.number);
    const QString cause = lum::fundreport::fileErrorReason(failure);
    return cause.isEmpty() ? text : text + QStringLiteral("\r\n") + cause;
}

// The rows of Leval_tp, thirteen values each, in the order they were added.
QList<QVariantList> levalRows()
{
    QSqlQuery q =
        lum::data::exec(DbFile::Lumseged,
                        QStringLiteral("SELECT JELTIP, TNAPLO, ELOZONAPLO, TAJSZAM, GYERTAJ, TNEM, ELETKOR, TDIAG, "
                                       "FELVMOD, TAPJELL, KKALLKEZD, KKALLVEG, MEGSZMOD FROM Leval_tp ORDER BY rowid"));
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < 13; ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// The report record's forms: the value trimmed, then padded.
QString right(const QVariant &value, int width)
{
    return lum::text::fixedRight(textOf(value).trimmed(), width);
}
QString zeros(const QVariant &value, int width)
{
    return lum::text::fixedZero(textOf(value).trimmed(), width);
}

} // namespace

Checked checkInput(const Typed &typed)
{
    RunInput in;
    in.mode = typed.mode;
    in.unit = typed.unit.trimmed();
    in.doctor = typed.doctor.trimmed();
    in.leader = typed.leader.trimmed();
    in.year = typed.year.trimmed();
    in.week = typed.week.trimmed();

    const auto unit = lum::lookup::unit(in.unit);
    if (!unit || unit->name.trimmed().isEmpty())
        return {std::nullopt, kNoUnit, TypedField::Unit};
    // The code stands whole in the header and in part in the file name.
    if (in.unit.size() != 9 || hasSeparator(in.unit))
        return {std::nullopt, kBadUnitCode, TypedField::Unit};
    in.unitName = unit->name;
    const auto doctor = lum::lookup::doctorName(in.doctor);
    if (!doctor || doctor->trimmed().isEmpty() || in.doctor.size() > 5)
        return {std::nullopt, kNoDoctor, TypedField::Doctor};
    in.doctorName = *doctor;
    if (in.hasLeader()) {
        const auto leader = lum::lookup::doctorName(in.leader);
        if (!leader || leader->trimmed().isEmpty() || in.leader.size() > 5)
            return {std::nullopt, kNoLeader, TypedField::Leader};
        in.leaderName = *leader;
    }
    if (in.week.size() < 2)
        return {std::nullopt, kBadWeek, TypedField::Week};
    if (in.week.size() != 2 || !isDigits(in.week) || in.week.toInt() < 1 || in.week.toInt() > 53)
        return {std::nullopt, kNoSuchWeek, TypedField::Week};
    if (in.year.size() != 4 || !isDigits(in.year))
        return {std::nullopt, kBadYear, TypedField::Year};

    const auto institution = lum::fundreport::readInstitution();
    if (!institution)
        return {std::nullopt, lum::fundreport::kNoInstitution};
    in.institutionName = textOf(institution->Int_nev);
    in.fundCode = textOf(institution->Kvf_kod).trimmed();
    if (in.fundCode.isEmpty() || hasSeparator(in.fundCode) || in.fundCode.startsWith(u'.'))
        return {std::nullopt, kBadFundCode};
    return {in, QString()};
}

QString selectionFailureText(const QString &reason)
{
    return QStringLiteral("Hiba történt a leválogatás során!\r\n") + reason;
}

QString weekKey(const RunInput &input)
{
    return input.year.mid(2, 2) + input.week;
}

QString recordKind(Step step, const QString &jav, const QString &trl)
{
    if (jav != u"0")
        return QStringLiteral("K");
    if (trl != u"0")
        return QStringLiteral("T");
    return step == Step::Begun ? QStringLiteral("F") : QStringLiteral("M");
}

QList<Case> selectCases(Step step, const RunInput &input, const QString &jav, const QString &trl)
{
    const bool begun = step == Step::Begun;
    QString sql = QStringLiteral("SELECT Tnaploszam, ELOZONAPLO, TTAJSZAM, Gyertaj, Tnem, Eletkor, Tdiag, Felvmod, "
                                 "Tapjell, Kkallkezd, Kkallveg, Megszmod FROM TAPPENZ WHERE %1 = ? AND Jav = ? "
                                 "AND Tszakrend = ? AND Trl = ?")
                      .arg(begun ? QStringLiteral("Thet") : QStringLiteral("Thetveg"));
    QVariantList values{weekKey(input), jav, input.unit, trl};
    if (!begun)
        sql += QStringLiteral(" AND Megszmod > ''");
    if (input.hasLeader()) {
        sql += QStringLiteral(" AND TRIM(TTAJSZAM) > ''");
    } else {
        sql += QStringLiteral(" AND TTAJSZAM > '' AND %1 = ?")
                   .arg(begun ? QStringLiteral("Kezdorvkod") : QStringLiteral("Zaroorvkod"));
        values << input.doctor;
    }
    sql += QStringLiteral(" ORDER BY rowid"); // stored order, whatever index serves the week
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, sql, values);
    QList<Case> cases;
    while (q.next()) {
        Case c;
        c.naplo = q.value(0);
        c.elozo = q.value(1);
        c.taj = q.value(2);
        c.gyertaj = q.value(3);
        c.nem = q.value(4);
        c.kor = q.value(5);
        c.diag = q.value(6);
        c.felvmod = q.value(7);
        c.tapjell = q.value(8);
        c.kezd = q.value(9);
        c.veg = q.value(10);
        c.megszmod = q.value(11);
        cases << c;
    }
    return cases;
}

QVariant asYmd(const QVariant &date)
{
    if (date.isNull())
        return {};
    const QString t = date.toString();
    return t.mid(0, 4) + t.mid(5, 2) + t.mid(8, 2);
}

QVariantList levalRow(Step step, const QString &kind, const Case &c)
{
    const QVariant blank = QStringLiteral(" ");
    if (step == Step::Begun)
        return {kind,    asText(c.naplo), blank,     c.taj,         c.gyertaj, asText(c.nem), asText(c.kor),
                c.diag,  c.felvmod,       c.tapjell, asYmd(c.kezd), blank,     blank};
    return {kind,   asText(c.naplo), asText(c.elozo), c.taj,         c.gyertaj,     asText(c.nem), asText(c.kor),
            c.diag, c.felvmod,       c.tapjell,       asYmd(c.kezd), asYmd(c.veg), c.megszmod};
}

QString caseLine(Step step, int number, const Case &c)
{
    using lum::text::fixedRight;
    using lum::text::fixedZero;
    const QString head = fixedRight(QString::number(number), 5);
    const QString naplo = fixedZero(textOf(c.naplo), 4);
    const QString gyertaj = fixedRight(textOf(c.gyertaj), 9);
    if (step == Step::Begun)
        return head + QStringLiteral(".    ") + naplo + blanks(6) + textOf(c.taj) + blanks(2) + gyertaj + blanks(3)
               + fixedRight(textOf(c.kor), 2) + blanks(6) + textOf(c.nem) + blanks(6) + textOf(c.felvmod) + blanks(7)
               + textOf(c.tapjell) + blanks(4) + textOf(c.diag) + blanks(3) + textOf(asYmd(c.kezd));
    return head + QStringLiteral(".  ") + naplo + blanks(8) + textOf(c.taj) + blanks(2) + gyertaj + blanks(5)
           + textOf(asYmd(c.veg)) + blanks(5) + textOf(c.megszmod);
}

QStringList listLines(Step step, const RunInput &input, const QDate &made, const QList<Case> &cases)
{
    const bool begun = step == Step::Begun;
    const QString date = lum::dates::toText(made);
    QStringList l;
    l << QStringLiteral("Készült: ") + date + blanks(40) + QStringLiteral("Lapszám: 1/1") << QStringLiteral("Kísérőjegyzék")
      << QStringLiteral(" Heti jelentés a keresôképtelen állományba vett esetekrôl") << QString() << QString()
      << input.week + QStringLiteral(". naptári hét") << QString() << QString()
      << QStringLiteral(" Intézmény, praxis megnevezése: ") + input.institutionName
      << QStringLiteral("Működési kódja: ") + input.unit << QString() << QString();
    if (begun)
        l << QStringLiteral("Sorszám    Tp.      Keresőképt.  Gyermek      Beteg      Felv.    TP.   BNO    K.k. áll.")
          << QStringLiteral("          napló         TAJ        TAJ   életkor  neme    mód   jelleg         kezdete")
          << QString(91, QLatin1Char('-'));
    else
        l << QStringLiteral("Sorszám    Tp.      Keresőképt.  Gyermek     K.k. áll.   Megsz.")
          << QStringLiteral("          napló         TAJ        TAJ         vége       mód") << QString(64, QLatin1Char('-'));
    int number = 0;
    for (const Case &c : cases)
        l << caseLine(step, ++number, c);
    l << QString() << QString()
      << QStringLiteral("Orvos neve: ") + input.doctorName + blanks(40) + QStringLiteral("Pecsét száma: ") + input.doctor
      << QString() << QString() << QStringLiteral("Dátum: ") + date << QString() << QString()
      << QStringLiteral("      ......................             ......................")
      << QStringLiteral("          orvos aláírása                    pecsét lenyomata");
    return l;
}

QString reportFileName(const RunInput &input)
{
    return (input.mode == u"1" ? QStringLiteral("k1") : QStringLiteral("k0")) + input.unit.mid(0, 2) + input.unit.mid(5, 4)
           + QLatin1Char('.') + input.year.right(1) + input.week;
}

QString headerLine(const RunInput &input, const QDate &made, int records)
{
    using lum::text::fixedLeft;
    const QString name = input.hasLeader() ? input.leaderName : input.doctorName;
    const QString code = input.hasLeader() ? input.leader : input.doctor;
    return input.week + input.year + fixedLeft(input.unitName.left(50), 50) + input.unit + fixedLeft(name.left(30), 30)
           + lum::text::fixedRight(code, 5) + made.toString(QStringLiteral("yyyyMMdd"))
           + lum::text::fixedZero(QString::number(records), 3);
}

QString recordLine(const QVariantList &r)
{
    return textOf(r.value(0)).left(1).leftJustified(1) + zeros(r.value(1), 4) + zeros(r.value(2), 4) + right(r.value(3), 9)
           + right(r.value(4), 9) + right(r.value(5), 1) + zeros(r.value(6), 2) + right(r.value(7), 5) + right(r.value(8), 1)
           + right(r.value(9), 1) + right(r.value(10), 8) + right(r.value(11), 8) + right(r.value(12), 1);
}

RunResult runReport(const RunInput &input, const lum::mounts::FixedFolder &outputFolder, const QDate &made,
                    const Feedback &feedback)
{
    using lum::fundreport::inFolder;
    RunResult result;
    const auto progress = [&](const QString &phase, int done, int total) {
        if (feedback.progress)
            feedback.progress(phase, done, total);
    };
    struct Call {
        Step step;
        QString jav, trl;
    };
    QList<Call> calls;
    if (input.mode == u"0")
        calls = {{Step::Begun, QStringLiteral("0"), QStringLiteral("0")}, {Step::Closed, QStringLiteral("0"), QStringLiteral("0")}};
    else
        calls = {{Step::Begun, QStringLiteral("1"), QStringLiteral("0")},
                 {Step::Closed, QStringLiteral("1"), QStringLiteral("0")},
                 {Step::Begun, QStringLiteral("0"), QStringLiteral("1")}};

    const QString work = lum::data::workingFolder();
    // The files of a run killed between their names are made one run's first.
    lum::fundreport::settleKilledRuns();
    const QString out = outputFolder.path.trimmed().isEmpty() ? work : outputFolder.path;
    // The record marks the output folder: nothing is written anywhere when
    // the medium the window showed is gone.
    if (const auto there = lum::fundreport::outputFolderThere(outputFolder); !there.ok()) {
        result.error = there.number;
        result.message = writeFailureText(reportFileName(input), there);
        return result;
    }
    // The files the run writes in both folders, for the next start should it
    // be killed.
    QStringList written;
    for (const QString &folder : {work, out})
        for (const QString &name : {reportFileName(input), kBegunList, kClosedList})
            written << inFolder(folder, name);
    // Made beside the window while the cases are selected, which writes
    // nothing; it is made before the run's first write.
    const lum::fundreport::RunRecord record(lum::fundreport::RunKind::Weekly, written,
                                            lum::fundreport::RunRecord::Meanwhile::Made);
    // The run's files by name, as written into the working folder and then
    // copied into the output folder.
    QList<std::pair<QString, QByteArray>> files;
    try {
        // Leval_tp holds this run's rows or, when anything fails, the last run's.
        QList<Case> begun, closed;
        QList<QVariantList> rows;
        QList<QList<Case>> selected;
        for (const Call &call : calls)
            selected << selectCases(call.step, input, call.jav, call.trl);
        // The record stands before the run's first write, the working table's.
        record.runId();
        {
            lum::data::Transaction t(DbFile::Lumseged);
            lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM Leval_tp"));
            QSqlQuery &insert = lum::data::prepared(
                DbFile::Lumseged, QStringLiteral("INSERT INTO Leval_tp (JELTIP, TNAPLO, ELOZONAPLO, TAJSZAM, GYERTAJ, TNEM, "
                                                 "ELETKOR, TDIAG, FELVMOD, TAPJELL, KKALLKEZD, KKALLVEG, MEGSZMOD) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (qsizetype i = 0; i < calls.size(); ++i) {
                const Call &call = calls[i];
                const QList<Case> &cases = selected[i];
                const QString kind = recordKind(call.step, call.jav, call.trl);
                const QString phase = call.step == Step::Begun ? QStringLiteral("Kiírtak: ") : QStringLiteral("Lezártak: ");
                int done = 0;
                for (const Case &c : cases) {
                    const QVariantList row = levalRow(call.step, kind, c);
                    for (int i = 0; i < row.size(); ++i)
                        insert.bindValue(i, row.at(i));
                    lum::data::exec(insert);
                    progress(phase, ++done, int(cases.size()));
                }
                (call.step == Step::Begun ? begun : closed) << cases;
            }
            // The report file's rows, in the order they were added, read
            // before any file is made: from the first file on, nothing is
            // left that another program's lock could fail.
            rows = levalRows();
            t.commit();
        }
        result.rows = int(rows.size());
        result.reportFile = reportFileName(input);

        // Every file whole in memory first: a value that does not fit its
        // field stops the run before any file is made. In a correction run
        // the begun-case list shows the corrections and then the deletions,
        // as the report file does.
        QStringList lines{headerLine(input, made, result.rows)};
        int done = 0;
        for (const QVariantList &row : rows) {
            lines << recordLine(row);
            progress(QStringLiteral("Lemezre írás: "), ++done, result.rows);
        }
        files = {
            {kBegunList, lum::text::crlfLines(listLines(Step::Begun, input, made, begun))},
            {kClosedList, lum::text::crlfLines(listLines(Step::Closed, input, made, closed))},
            {result.reportFile, lum::text::crlfLines(lines)}};

        // The working folder's files take their names together or not at
        // all: a run told as failed leaves the earlier ones there.
        lum::files::ReplacementSet set = lum::fundreport::reportFileSet(lum::files::SettleFirst::No, record.runId());
        lum::fundreport::NamedBytes paths;
        for (const auto &[name, bytes] : files)
            paths.append({inFolder(work, name), bytes});
        const lum::fundreport::FileResult placed = lum::fundreport::replaceTogether(set, paths);
        if (!placed.ok()) {
            result.error = placed.number;
            result.message = writeFailureText(QFileInfo(set.failedPath()).fileName(), placed);
            return result;
        }
    } catch (const lum::text::FieldOverflow &e) {
        result.error = lum::fundreport::errnum::TooLong;
        result.message = QStringLiteral("A(z) \"%1\" érték nem fér el a %2 karakteres mezőben, a jelentés nem készült el!")
                             .arg(e.value)
                             .arg(e.width);
        return result;
    } catch (const lum::data::DbError &e) {
        result.message = selectionFailureText(lum::data::userReason(e));
        return result;
    }

    // Delivery: the marker, then the copies; every failure is told, with its
    // cause where its number tells it.
    // The files that failed with one number are told on one line, the
    // number once after them.
    QList<std::pair<int, QStringList>> failures;
    QStringList causes;
    const auto failed = [&](const QString &name, const lum::fundreport::FileResult &failure) {
        if (failures.isEmpty() || failures.last().first != failure.number)
            failures.append(std::pair<int, QStringList>(failure.number, QStringList()));
        failures.last().second << name;
        const QString cause = lum::fundreport::fileErrorReason(failure);
        if (!cause.isEmpty() && !causes.contains(cause))
            causes << cause;
    };
    // The output folder is asked beside the window, its links resolved
    // there: a share that stopped answering is told, never waited for. That
    // answer is the marker's first ask, and the copies' once the marker was
    // made there (the folder answered then); after a marker that failed the
    // copies ask again.
    const lum::mounts::Volume outVolume = lum::mounts::askFolder(out);
    const QString marker = input.fundCode + QStringLiteral(".id");
    const auto markerMade = lum::fundreport::createEmptyFileIn(outputFolder, outVolume, inFolder(out, marker));
    if (!markerMade.ok())
        failed(marker, markerMade);
    // The copies take their names together, as the files did: a delivery
    // that fails leaves the earlier report's files in the output folder, and
    // tells each of them as not copied.
    const QStringList names{result.reportFile, kBegunList, kClosedList};
    std::optional<lum::fundreport::StartedInOutputFolder> copying;
    if (!outVolume.answered) {
        for (const QString &name : names)
            failed(name, lum::fundreport::folderNotAnswering());
    } else if (outVolume.canonicalPath.isEmpty() || outVolume.canonicalPath != QFileInfo(work).canonicalFilePath()) {
        lum::fundreport::NamedBytes copies;
        for (const QString &name : names)
            for (const auto &[made, bytes] : files)
                if (made == name)
                    copies.append({inFolder(out, name), bytes});
        // Written and given their names on a helper thread, begun before
        // the box is painted and waited for after it: a folder that stops
        // answering meanwhile is told, and the copies left then take no name
        // once it answers again (their temporary files go).
        copying.emplace(outputFolder, markerMade.ok() ? &outVolume : nullptr, out,
                        [copies, outputFolder, runId = record.runId()](const std::atomic<bool> &gaveUp) {
                            lum::files::ReplacementSet set =
                                lum::fundreport::reportFileSet(lum::files::SettleFirst::No, runId);
                            return lum::fundreport::replaceTogether(set, copies, [&] {
                                return gaveUp ? lum::fundreport::folderNotAnswering()
                                              : lum::fundreport::outputFolderThere(outputFolder);
                            });
                        });
    }
    if (feedback.delivering)
        feedback.delivering();
    if (copying)
        if (const lum::fundreport::FileResult copied = copying->result(); !copied.ok())
            for (const QString &name : names)
                failed(name, copied);
    if (!failures.isEmpty()) {
        QStringList lines;
        for (const auto &[number, names] : failures)
            lines << QStringLiteral("%1 (%2)").arg(names.join(QStringLiteral(", "))).arg(number);
        result.end = RunEnd::Undelivered;
        result.message =
            QStringLiteral("A jelentés elkészült a munkakönyvtárban, de a kimeneti mappába nem került át:\r\n")
            + (lines + causes).join(QStringLiteral("\r\n"));
        return result;
    }
    result.end = RunEnd::Done;
    return result;
}

} // namespace lum::sickpay
