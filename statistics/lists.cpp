// A list line is put together from many pieces: each line is built in one
// allocation.
#define QT_USE_QSTRINGBUILDER
#include "statistics/lists.h"
#include "statistics/selection.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "print/document.h"
#include "print/units.h"
#include "shell/lookups.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <cmath>
#include <optional>

namespace lum::statistics {
namespace {

using print::appendEscaped;
using print::escapeMarkup;
using print::qcPrinter;
using text::generalNumber;
using text::wholeGrouped;

const QString kFont = QStringLiteral("Times New Roman");
const QString kEnd = QStringLiteral("</LINDENT>");
const QString kCr = QString(QChar(13));
const QString kNoData = QStringLiteral("Nincs nyomtatható adat!");
// Room for a visit-fee line of long names, reserved at once.
constexpr qsizetype kVisitFeeLineChars = 160;

// Alignment codes of the print engine.
enum { Left = 0, Centre = 1 };

void add(qcPrinter &doc, const QString &text, double size, bool bold = false, int align = Left, bool italic = false,
         bool underline = false)
{
    doc.AddText(text, kFont, size, bold, italic, underline, 0, align);
}

QString ind(int mm)
{
    // Made once: a year's list writes a dozen of them per sheet.
    static const std::array<QString, 256> tags = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < int(t.size()); ++i)
            t[size_t(i)] = QStringLiteral("<LINDENT=%1>").arg(i);
        return t;
    }();
    return mm >= 0 && mm < int(tags.size()) ? tags[size_t(mm)] : QStringLiteral("<LINDENT=%1>").arg(mm);
}

// A stored value as text (a missing value as nothing), escaped for the mark-up.
QString txt(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}
QString esc(const QVariant &v)
{
    return escapeMarkup(txt(v));
}
QString escLeft(const QVariant &v, int length)
{
    return escapeMarkup(txt(v).left(length));
}
// An identifier right-aligned in nine places; a longer one is printed whole.
QString padded9(const QVariant &v)
{
    const QString s = txt(v);
    return QString(qMax(0, 9 - int(s.size())), QLatin1Char(' ')) + escapeMarkup(s);
}

// How a list's work divides: SQLite's instructions per sheet its selection
// passes (counting, reading and sorting the sheets and their lines), and the
// part of the bar's kBarSteps the selection fills before the rows are read,
// as the selection's part of the run's time; both measured on a provider's
// year (bench/stats_bench).
struct Estimate {
    qint64 instructionsPerSheet;
    int selectionShare;
};
constexpr Estimate kTrafficLogEstimate{185, 330};
constexpr Estimate kReferrerSummaryEstimate{95, 540};
constexpr Estimate kInterventionsByUnitEstimate{125, 950}; // its few rows are read at once
constexpr Estimate kReferrerListEstimate{290, 600};
constexpr Estimate kCostStatementEstimate{204, 300}; // one patient's sheets: short whatever the estimate
constexpr Estimate kCombinedListEstimate{112, 950}; // grouped in one statement
constexpr Estimate kVisitFeesEstimate{25, 100};     // the rows come as they are read

// The progress of one list, reported on a scale of kBarSteps. The selection
// (the counts, the sort before a sorted query's first row, the filling of the
// scratch table) is work inside SQLite's statements: a pump on the
// selection's connection calls back from inside them, and the selection's
// share of the scale fills by the work done against an estimate: the sheets
// the selection's statements pass (told by the selection once it has chosen
// how to read them; until then the whole table) times the instructions the
// list's statements take per sheet passed. So the bar moves from the first
// moment and the window's events run throughout. The rows read then fill the
// rest. Without a progress function nothing is pumped or reported.
class RunProgress {
public:
    static constexpr int kBarSteps = 1000;

    RunProgress(const Progress &progress, const Estimate &estimate) : m_progress(progress), m_estimate(estimate)
    {
        if (!m_progress)
            return;
        expect(sheetTableRows());
        // Called back at every pump of SQLite: the window decides how often
        // its events run.
        m_pump.emplace(
            selectionDb(), [this] { selecting(); }, 0);
        show(0);
        m_stalled.start();
    }
    // What the selection tells once it knows the sheets it passes.
    Planned planned()
    {
        if (!m_progress)
            return {};
        return [this](qint64 sheets) { expect(sheets, m_pump->callbacks()); };
    }
    // `done` of `total` rows of the list read. The last steps of the bar are
    // kept for the step before the last row is counted (reading past it
    // frees a sort); the last row fills the bar.
    void rows(qint64 done, qint64 total)
    {
        if (!m_progress)
            return;
        m_reading = true;
        const int room = kBarSteps - m_estimate.selectionShare - kTailSteps;
        const qint64 part = total > 0 ? room * qBound<qint64>(0, done, total) / total : room;
        m_rowsValue = done >= total ? kBarSteps : m_estimate.selectionShare + int(part);
        m_value = qMax(m_value, m_rowsValue);
        keepPace();
        m_progress(m_value, kBarSteps);
    }
    // The list is complete: the bar full.
    void finished()
    {
        if (!m_progress)
            return;
        m_reading = true;
        show(kBarSteps);
    }
    // While the rows are read on a helper thread and none is ready: its work
    // so far (data::ReadAhead::work) counts with the selection's own, until
    // the first row.
    void waiting(qint64 helperWork)
    {
        if (!m_progress)
            return;
        m_helperWork = helperWork;
        if (!m_reading)
            selecting();
        else {
            keepPace();
            m_progress(m_value, kBarSteps);
        }
    }

private:
    void expect(qint64 sheets, qint64 doneSoFar = 0)
    {
        m_expected = qMax<qint64>(
            1, doneSoFar + sheets * m_estimate.instructionsPerSheet / data::ProgressPump::kInstructionsPerCall);
    }
    void selecting()
    {
        if (!m_reading) {
            const int share = m_estimate.selectionShare;
            const qint64 done = m_pump->callbacks() + m_helperWork;
            // The estimated work fills three quarters of the share; the rest
            // is for what it does not see (the steps that call nothing back,
            // work beyond the estimate).
            const qint64 estimated = share * 3 / 4 * done / m_expected;
            const int measured = int(qMin<qint64>(share * 3 / 4, estimated));
            m_value = qMax(m_value, measured);
        }
        // Once rows are read they move the bar; the call still lets the
        // window's events run during a long step.
        keepPace();
        m_progress(m_value, kBarSteps);
    }
    // The bar keeps a least pace of a step every kPaceMs: where nothing moved
    // it for that long (a step of SQLite that calls nothing back, such as the
    // emptying of a table, a commit, a sort's merge or its freeing after the
    // last row; a stretch where the work moves the bar slower than the pace;
    // work beyond the estimate), it goes on by one step. While selecting it
    // never reaches the end of the selection's share; while rows are read it
    // leads what they show by a few steps at most (a bar far ahead would
    // stand while they catch up), and only a step running beside the window
    // (the freeing of a sort after the last row) goes on through the tail
    // kept for it. Steps of a fraction of a pixel spend no more of the bar
    // than the pace needs, and the measured work moves the bar on from
    // wherever it is as soon as it is ahead.
    void keepPace()
    {
        const int ceiling = !m_reading              ? m_estimate.selectionShare - 1
            : m_pump && m_pump->besideRunning() ? kBarSteps - 1
                                                : m_rowsValue + kLeadSteps;
        if (m_value > m_movedAt) {
            m_movedAt = m_value;
            m_stalled.start();
        } else if (!m_stalled.isValid() || m_stalled.elapsed() >= kPaceMs) {
            if (m_value < ceiling)
                ++m_value;
            m_movedAt = m_value;
            m_stalled.start();
        }
    }
    // The window's bars have about 300 pixels for the scale, of which the
    // list fills 95 %: five steps make at least one pixel, so at this pace,
    // with the window's events let through every 40 ms, the bar is painted
    // moving within about 140 ms of its last move, and a share of 330 steps
    // lasts over 6 s of SQLite's work that does not move it. The tail lasts
    // over half a second.
    static constexpr int kPaceMs = 20;
    static constexpr int kTailSteps = 30;
    static constexpr int kLeadSteps = 8;
    void show(int value)
    {
        m_value = value;
        m_progress(m_value, kBarSteps);
    }

    const Progress &m_progress;
    const Estimate m_estimate;
    std::optional<data::ProgressPump> m_pump;
    qint64 m_expected = 1;
    qint64 m_helperWork = 0;
    int m_value = 0;
    int m_rowsValue = 0;     // where the rows read put the bar
    int m_movedAt = 0;       // the value at the bar's last move
    QElapsedTimer m_stalled; // since it last moved
    bool m_reading = false;
};

// Heading lines 5 to 10 of the monthly lists (modes 3 and 4).
void monthHeading(qcPrinter &doc, const MonthSelection &sel, const QString &rangeLabel)
{
    add(doc, QStringLiteral(" "), 12, true, Centre);
    add(doc, QStringLiteral("Készült: ") + dates::toText(clock::today()), 12, true, Centre);
    add(doc, QStringLiteral("Időszak: ") + escapeMarkup(sel.fromMonth) + QStringLiteral(" - ") + escapeMarkup(sel.toMonth), 11);
    add(doc, QStringLiteral("Térítési kategória: ") + escapeMarkup(sel.category), 11);
    add(doc, rangeLabel + escapeMarkup(sel.fromCode) + QStringLiteral(" - ") + escapeMarkup(sel.toCode), 11);
    add(doc, QStringLiteral(" "), 12, true, Centre);
}

// Column heading lines 11 to 14 of the monthly lists.
void monthColumns(qcPrinter &doc)
{
    add(doc, QStringLiteral("Eset: "), 12, true, Left);
    add(doc, QStringLiteral(" ") + kCr, 12, true, Centre);
    add(doc, QStringLiteral("WHO") + ind(10) + QStringLiteral("Megnevezés") + kEnd + ind(90) + QStringLiteral("Mennyiség") + kEnd
                 + ind(120) + QStringLiteral("Pontszám") + kEnd + ind(150) + QStringLiteral("Összesen(Ft)") + kEnd + kCr,
        10, true);
    add(doc, ind(110) + QStringLiteral("Egységre") + kEnd + ind(130) + QStringLiteral("Összesen") + kEnd + kCr, 10, true);
}

// The report frame of modes 7 and 8: set-up, institution line, title, period
// and unit line.
void unitFrame(qcPrinter &doc, const QString &title, const UnitSelection &sel, const QString &unitLine)
{
    pageSetUp(doc);
    add(doc, QStringLiteral(" "), 12, false, Centre);
    add(doc, QStringLiteral("Készült: ") + dates::toText(clock::today()), 12, false, Left);
    add(doc, QStringLiteral(" "), 12, false, Centre);
    const Institution inst = institution();
    add(doc, escapeMarkup(inst.name) + QStringLiteral(", ") + escapeMarkup(inst.city), 12, false, Centre);
    add(doc, QStringLiteral(" "), 12, false, Centre);
    add(doc, title, 12, true, Centre);
    add(doc, QStringLiteral(" "), 12, true, Centre);
    add(doc, QStringLiteral("Időszak: ") + escapeMarkup(sel.fromMonth) + QStringLiteral(" - ") + escapeMarkup(sel.toMonth), 11);
    add(doc, unitLine, 11);
    add(doc, QStringLiteral(" "), 12, true, Centre);
}

// Four running sums of the cost statement, in the order of its columns.
struct Sums {
    double quantity = 0, unitPoints = 0, points = 0, forints = 0;
    void operator+=(const Sums &o)
    {
        quantity += o.quantity;
        unitPoints += o.unitPoints;
        points += o.points;
        forints += o.forints;
    }
};

QString costSums(const QString &label, int labelAt, const Sums &s, QString (*fmt)(double))
{
    return ind(labelAt) + label + kEnd + ind(80) + fmt(s.quantity) + kEnd + ind(110) + fmt(s.unitPoints) + kEnd + ind(130)
           + fmt(s.points) + kEnd + ind(150) + fmt(s.forints) + kEnd + kCr;
}

} // namespace

bool ter_ell(const std::array<bool, 11> &boxes, int from, int to)
{
    bool ticked = false;
    for (int i = qMax(0, from); i <= to && i < 11; ++i)
        if (boxes[size_t(i)])
            ticked = true;
    return ticked;
}

QStringList selectedCategories(const std::array<bool, 11> &boxes, bool allCategories)
{
    QStringList codes;
    for (int i = 0; i < 11; ++i)
        if (allCategories || boxes[size_t(i)])
            codes << kCategories[size_t(i)];
    return codes;
}

bool intervalValid(const QString &fromDay, const QString &toDay)
{
    const QDate from = dates::fromText(fromDay);
    const QDate to = dates::fromText(toDay);
    return from.isValid() && to.isValid() && from <= to;
}

bool categoryCodeValid(const QString &typed)
{
    const QString code = typed.trimmed();
    for (const QString &c : kCategories)
        if (c == code)
            return true;
    return false;
}

void pageSetUp(qcPrinter &doc)
{
    print::setUpNumberedPages(doc, kFont);
}

void reportSetUp(qcPrinter &doc, double bodySize, const QString &title)
{
    pageSetUp(doc);
    add(doc, QStringLiteral(" "), bodySize, false, Centre);
    add(doc, QStringLiteral("Készült: ") + dates::toText(clock::today()), bodySize, false, Left);
    add(doc, QStringLiteral(" "), bodySize, false, Centre);
    add(doc, title, bodySize, true, Centre);
}

// ---------------------------------------------------------------- mode 1

void BetForg_naplo_Nyom(qcPrinter &doc, const DaySelection &sel, const Progress &progress)
{
    reportSetUp(doc, 11, QStringLiteral("Ambuláns betegforgalmi napló"));
    add(doc, QStringLiteral(" "), 11, false, Centre);
    add(doc, escapeMarkup(sel.fromDay) + QStringLiteral(" - ") + escapeMarkup(sel.toDay), 11, false, Centre);
    add(doc, QStringLiteral(" "), 11, false, Centre);
    add(doc, QStringLiteral(" "), 11, false, Centre);

    RunProgress steps(progress, kTrafficLogEstimate);
    TrafficLog log(sel, steps.planned());
    if (log.sheetCount() == 0) {
        ui::msgBox(kNoData, ui::Critical, QStringLiteral("Hiba"));
        return;
    }
    const int total = log.sheetCount();
    steps.rows(0, total);

    auto unitLines = [&](const TrafficLog::Sheet &s) {
        add(doc, QStringLiteral("<b>Munkahely: ") + ind(30) + escapeMarkup(s.unit) + QStringLiteral(" ") + escapeMarkup(s.unitName)
                     + QStringLiteral("</LINDENT></b>") + kCr,
            11);
    };
    auto categoryLine = [&](const TrafficLog::Sheet &s) {
        add(doc, QStringLiteral("<b>Kategória: ") + ind(30) + escapeMarkup(s.category) + QStringLiteral("</LINDENT></b>") + kCr, 11);
    };
    const QString rule = QString(81, QLatin1Char('_')) + kCr;

    TrafficLog::Sheet s;
    bool more = log.next(s);
    unitLines(s);
    categoryLine(s);
    add(doc, QStringLiteral("Ssz.<LINDENT=13>Neve</LINDENT><LINDENT=40>Tip.</LINDENT><LINDENT=50>Ellát. idő</LINDENT>"
                            "<LINDENT=83>TAJ/Tip</LINDENT><LINDENT=105>NEM/Szül. idő</LINDENT>"
                            "<LINDENT=130>Beküldő</LINDENT><LINDENT=150>BNO</LINDENT>")
                 + kCr,
        9);
    add(doc, rule, 11);

    qint64 count = 0;
    while (more) {
        const QVariantList &v = s.values;
        using C = TrafficLog::Col;
        add(doc, txt(v[C::Naplo]) + ind(13) + esc(v[C::Neve]) + kEnd + ind(40) + esc(v[C::EllTip]) + kEnd + ind(50)
                     + esc(v[C::FDatum]) + QStringLiteral(" - ") + esc(v[C::FIdo]) + kEnd + ind(83) + padded9(v[C::SzemSzam])
                     + QStringLiteral("/") + esc(v[C::AzonTipus]) + kEnd + ind(105) + esc(v[C::Nem]) + QStringLiteral("/")
                     + esc(v[C::SzulDat]) + kEnd + ind(130) + esc(v[C::Igenylo]) + kEnd + ind(150) + esc(v[C::Diag1])
                     + QStringLiteral(", ") + esc(v[C::Diag2]) + kEnd + kCr,
            9);
        add(doc, QStringLiteral("Tov.: ") + esc(v[C::Tova]) + ind(15) + QStringLiteral("Bale.: ") + esc(v[C::Baleset1])
                     + esc(v[C::Baleset2]) + kEnd + ind(35) + QStringLiteral("Orvos: ") + esc(v[C::Orvkod]) + kEnd + kCr,
            9);
        add(doc, QStringLiteral("Labor: ") + esc(v[C::Labor]) + ind(15) + QStringLiteral("Rtg.: ") + esc(v[C::Rtg]) + kEnd + ind(30)
                     + QStringLiteral("CT-MR: ") + esc(v[C::Ctmr]) + kEnd + ind(50) + QStringLiteral("Fizio.: ") + esc(v[C::Fizio])
                     + kEnd + ind(70) + QStringLiteral("K.képt.: ") + esc(v[C::KKep]) + kEnd + ind(90) + QStringLiteral("Utiktg: ")
                     + esc(v[C::Utkltg]) + kEnd + ind(110) + QStringLiteral("Vény: ") + esc(v[C::Recept]) + kEnd + ind(130)
                     + QStringLiteral("Segéde.: ") + esc(v[C::Gyogyseg]) + kEnd + ind(150) + QStringLiteral("Gyógyf.: ")
                     + esc(v[C::Gyogyfurd]) + kEnd + kCr,
            9);
        QString interventions;
        for (const TrafficLog::Line &l : s.lines)
            interventions += escapeMarkup(l.code) + QStringLiteral(" (") + escapeMarkup(l.quantity) + QStringLiteral("), ");
        add(doc, QStringLiteral("Beavatkozások: ") + interventions + kCr, 9);
        add(doc, QStringLiteral(" ") + kCr, 9);

        const QString unit = s.unit, category = s.category;
        more = log.next(s);
        if (more) {
            if (s.unit != unit) {
                add(doc, QStringLiteral(" ") + kCr, 11);
                add(doc, QStringLiteral("Ssz.<LINDENT=10>Neve</LINDENT><LINDENT=40>Tip.</LINDENT><LINDENT=50>Ellát. idő</LINDENT>"
                                        "<LINDENT=83>TAJ/Tip</LINDENT><LINDENT=100>NEM/Születési idő</LINDENT>"
                                        "<LINDENT=130>Beküldő</LINDENT><LINDENT=150>BNO</LINDENT>")
                             + kCr,
                    9);
                add(doc, rule, 11);
                unitLines(s);
                categoryLine(s);
            } else if (s.category != category) {
                add(doc, QStringLiteral(" ") + kCr, 11);
                categoryLine(s);
            }
        }
        ++count;
        steps.rows(count, total);
    }
    add(doc, QStringLiteral(" "), 11, true);
    add(doc, QStringLiteral("Munkahely összesen:  ") + QString::number(count), 11, true);
}

// ---------------------------------------------------------------- mode 2

void Rend_teljesites_nyom(qcPrinter &doc)
{
    reportSetUp(doc, 12, QStringLiteral("Havi összesítő az orvosi rendelés teljesítményéről"));
}

// ---------------------------------------------------------------- mode 3

void Bekuldok_havi_nyom(qcPrinter &doc, const MonthSelection &sel, const Progress &progress)
{
    reportSetUp(doc, 12, QStringLiteral("Havi összesítő a beküldőkről"));
    monthHeading(doc, sel, QStringLiteral("Beküldő: "));

    const SelectionFiles files; // the scratch table is read after its fill
    RunProgress steps(progress, kReferrerSummaryEstimate);
    const ScratchFill filled = fillScratch(sel, ScratchKey::Referrer, steps.planned());
    const int sheets = filled.sheets;
    if (sheets == 0) {
        ui::msgBox(kNoData, ui::Critical);
        return;
    }
    monthColumns(doc);

    QSqlQuery q = scratchByReferrer();
    if (!q.next()) {
        throwIfFailed(q);
        return;
    }
    QString referrer = txt(q.value(0));
    add(doc, escapeMarkup(referrer), 10, true);
    qint64 lines = 0;
    double refQuantity = 0, refPoints = 0, refForints = 0;
    double allQuantity = 0, allUnitPoints = 0, allPoints = 0, allForints = 0;
    auto subtotal = [&] {
        add(doc, QStringLiteral("Szakrendelő összesen:") + ind(90) + wholeGrouped(refQuantity) + kEnd + ind(130)
                     + wholeGrouped(refPoints) + kEnd + ind(150) + wholeGrouped(refForints) + kEnd + kCr,
            10);
        add(doc, QString(), 10);
    };
    for (;;) {
        // IGENYLO, Beav, Menny, name, points, multiplier
        const double quantity = q.value(2).toDouble();
        const double unitPoints = q.value(4).toDouble();
        const double points = quantity * unitPoints;
        const double forints = points * q.value(5).toDouble();
        refQuantity += quantity;
        refPoints += points;
        refForints += forints;
        allQuantity += quantity;
        allUnitPoints += unitPoints;
        allPoints += points;
        allForints += forints;
        add(doc, esc(q.value(1)) + ind(10) + escLeft(q.value(3), 55) + kEnd + ind(110) + wholeGrouped(unitPoints) + kEnd + ind(90)
                     + wholeGrouped(quantity) + kEnd + ind(130) + wholeGrouped(points) + kEnd + ind(150) + wholeGrouped(forints)
                     + kEnd + kCr,
            10);
        steps.rows(++lines, filled.lines);
        if (!q.next())
            break;
        const QString next = txt(q.value(0));
        if (next != referrer) {
            subtotal();
            refQuantity = refPoints = refForints = 0;
            referrer = next;
            add(doc, escapeMarkup(referrer), 10, true);
        }
    }
    throwIfFailed(q);
    subtotal();
    add(doc, QStringLiteral("Összesen: ") + QStringLiteral("<LINDENT=10></LINDENT>") + ind(90) + wholeGrouped(allQuantity) + kEnd
                 + ind(110) + wholeGrouped(allUnitPoints) + kEnd + ind(130) + wholeGrouped(allPoints) + kEnd + ind(150)
                 + wholeGrouped(allForints) + kEnd + kCr,
        10, true);
}

// ---------------------------------------------------------------- mode 4

void Elvegz_beav_nyom(qcPrinter &doc, const MonthSelection &sel, const Progress &progress)
{
    reportSetUp(doc, 12, QStringLiteral("Összesített lista az elvégzett beavatkozásokról"));
    monthHeading(doc, sel, QStringLiteral("Szakrendelő: "));

    const SelectionFiles files; // the scratch table is read after its fill
    RunProgress steps(progress, kInterventionsByUnitEstimate);
    const int sheets = fillScratch(sel, ScratchKey::Unit, steps.planned()).sheets;
    if (sheets == 0) {
        ui::msgBox(kNoData, ui::Critical);
        return;
    }
    monthColumns(doc);

    QSqlQuery q = scratchByUnit();
    if (!q.next()) {
        throwIfFailed(q);
        return;
    }
    // szakrend, beav, mennyiseg, name, points, multiplier, unit name
    auto unitOpening = [&] {
        add(doc, QStringLiteral("Szakrendelő: ") + esc(q.value(0)) + QStringLiteral(" - ") + esc(q.value(6)), 11);
        add(doc, QStringLiteral(" "), 12, true, Centre);
    };
    struct Totals {
        double unitPoints = 0, quantity = 0, points = 0;
        qint64 forints = 0; // sums of whole forints: 64 bits, a large provider's year never overflows
    } unit, all;
    auto sumLine = [&](const QString &label, const Totals &t, bool bold) {
        add(doc, label + QStringLiteral("<LINDENT=10></LINDENT>") + ind(110) + wholeGrouped(t.unitPoints) + kEnd + ind(90)
                     + wholeGrouped(t.quantity) + kEnd + ind(130) + wholeGrouped(t.points) + kEnd + ind(150)
                     + wholeGrouped(double(t.forints)) + kEnd + kCr,
            10, bold);
    };
    unitOpening();
    QString current = txt(q.value(0));
    for (;;) {
        const double quantity = q.value(2).toDouble();
        const double unitPoints = q.value(4).toDouble();
        const double points = quantity * unitPoints;
        // Half to even, as the forints of a line have always been rounded.
        const qint64 forints = qint64(std::nearbyint(points * q.value(5).toDouble()));
        for (Totals *t : {&unit, &all}) {
            t->unitPoints += unitPoints;
            t->quantity += quantity;
            t->points += points;
            t->forints += forints;
        }
        add(doc, esc(q.value(1)) + ind(10) + escLeft(q.value(3), 55) + kEnd + ind(110) + wholeGrouped(unitPoints) + kEnd + ind(90)
                     + wholeGrouped(quantity) + kEnd + ind(130) + wholeGrouped(points) + kEnd + ind(150)
                     + wholeGrouped(double(forints)) + kEnd + kCr,
            10);
        if (!q.next())
            break;
        if (txt(q.value(0)) != current) {
            sumLine(QStringLiteral("Szakrendelő összesen:"), unit, false);
            unit = Totals{};
            add(doc, QStringLiteral(" "), 12, true, Centre);
            unitOpening();
            current = txt(q.value(0));
        }
    }
    throwIfFailed(q);
    sumLine(QStringLiteral("Szakrendelő összesen:"), unit, false);
    add(doc, QStringLiteral(" "), 12, true, Centre);
    sumLine(QStringLiteral("Összesen:"), all, true);
    steps.finished();
}

// ---------------------------------------------------------------- mode 5

void Bekuldok_lumaren_nyom(qcPrinter &doc, const DaySelection &sel, const Progress &progress)
{
    reportSetUp(doc, 12, QStringLiteral("Lumaren lista a beküldőkről"));
    add(doc, QStringLiteral(" "), 12, false, Centre);
    add(doc, escapeMarkup(sel.fromDay) + QStringLiteral(" - ") + escapeMarkup(sel.toDay), 12, false, Centre);
    add(doc, QStringLiteral(" "), 12, false, Centre);
    add(doc, QStringLiteral(" "), 12, false, Centre);

    RunProgress steps(progress, kReferrerListEstimate);
    ReferrerList list(sel, steps.planned());
    if (list.sheetCount() == 0) {
        ui::msgBox(kNoData, ui::Critical, QStringLiteral("Hiba"));
        return;
    }
    const int total = list.sheetCount();
    steps.rows(0, total);

    auto referrerHeading = [&](const ReferrerList::Sheet &s) {
        add(doc, QStringLiteral("<b>Beküldő: ") + ind(30) + escapeMarkup(s.referrer) + QStringLiteral("</LINDENT></b>") + kCr, 12);
    };
    auto categoryHeading = [&](const ReferrerList::Sheet &s) {
        add(doc, QStringLiteral("<b>Kategória: ") + ind(30) + escapeMarkup(s.category) + QStringLiteral("</LINDENT></b>") + kCr, 12);
    };

    ReferrerList::Sheet s;
    bool more = list.next(s);
    referrerHeading(s);
    categoryHeading(s);
    add(doc, QStringLiteral("Ssz.<LINDENT=10>Neve</LINDENT><LINDENT=50>Ellát. idő</LINDENT><LINDENT=83>TAJ/Tip</LINDENT>"
                            "<LINDENT=110>NEM/Születési idő</LINDENT><LINDENT=150>Munkahely</LINDENT>")
                 + kCr,
        10);
    add(doc, QString(81, QLatin1Char('_')) + kCr, 12);

    qint64 count = 0;
    while (more) {
        using C = ReferrerList::Col;
        const QVariantList &v = s.values;
        if (s.patientFound)
            add(doc, txt(v[C::Naplo]) + ind(10) + esc(v[C::Neve]) + kEnd + ind(50) + esc(v[C::FDatum]) + QStringLiteral(", ")
                         + esc(v[C::FIdo]) + kEnd + ind(83) + padded9(v[C::SzemSzam]) + QStringLiteral("/") + esc(v[C::AzonTipus])
                         + kEnd + ind(110) + esc(v[C::Nem]) + QStringLiteral("/") + esc(v[C::SzulDat]) + kEnd + ind(150)
                         + esc(v[C::Szakrend]) + kEnd + kCr,
                10);
        else
            add(doc, txt(v[C::Naplo]) + QStringLiteral("<LINDENT=10></LINDENT>") + ind(50) + esc(v[C::FDatum])
                         + QStringLiteral(", ") + esc(v[C::FIdo]) + kEnd + ind(83) + padded9(v[C::SzemSzam]) + QStringLiteral("/")
                         + esc(v[C::Aztip]) + kEnd + ind(150) + esc(v[C::Szakrend]) + kEnd + kCr,
                10);
        QString diagnoses;
        if (!txt(v[C::Diag1]).trimmed().isEmpty())
            diagnoses = esc(v[C::Diag1]);
        for (int c = C::Diag2; c <= C::Diag5; ++c)
            if (!txt(v[c]).trimmed().isEmpty())
                diagnoses += QStringLiteral(",") + esc(v[c]);
        // The label is about 12 mm wide in 10-point Times: the codes start at
        // the 15 mm stop of the intervention codes below, not inside the label.
        add(doc, QStringLiteral("BNO-k: <LINDENT=15> ") + diagnoses + kEnd + kCr, 10);
        add(doc, kCr, 10);
        for (const ReferrerList::Line &l : s.lines)
            add(doc, ind(5) + escapeMarkup(l.code) + ind(15) + escapeMarkup(l.name.left(90)) + kEnd + kEnd + ind(140)
                         + escapeMarkup(l.quantity) + QStringLiteral("*") + generalNumber(l.points) + kEnd + kCr,
                10);
        ++count;
        steps.rows(count, total);

        const QString referrer = s.referrer, category = s.category;
        const bool referrerNull = s.referrerNull, categoryNull = s.categoryNull;
        more = list.next(s);
        if (more) {
            // A comparison with a missing value on either side counts as false.
            const bool referrerDiffers = !referrerNull && !s.referrerNull && s.referrer != referrer;
            const bool referrerSame = !referrerNull && !s.referrerNull && s.referrer == referrer;
            const bool categoryDiffers = !categoryNull && !s.categoryNull && s.category != category;
            if (referrerDiffers) {
                add(doc, QStringLiteral(" ") + kCr, 12);
                referrerHeading(s);
                categoryHeading(s);
            }
            if (categoryDiffers && referrerSame) {
                add(doc, QStringLiteral(" ") + kCr, 12);
                categoryHeading(s);
            }
        }
    }
    add(doc, QStringLiteral(" "), 12, true);
    add(doc, QStringLiteral("Beküldők összesen:  ") + QString::number(count), 12, true);
}

// ---------------------------------------------------------------- mode 6

void Egyeni_koltseg_nyom(qcPrinter &doc, const UnitSelection &sel, const Progress &progress)
{
    reportSetUp(doc, 10, QStringLiteral("Egyéni szolgáltatás és ráfordított költség kimutatás"));
    add(doc, QStringLiteral(" "), 10, false, Centre);
    const Institution inst = institution();
    add(doc, QStringLiteral("INTÉZMÉNYI ADATOK:"), 10);
    add(doc, QStringLiteral("  neve:</LINDENT><LINDENT=50>") + escapeMarkup(inst.name) + kEnd + kCr, 10);
    add(doc, QStringLiteral("  kódja:</LINDENT><LINDENT=50> </LINDENT>") + kCr, 10);
    add(doc, QStringLiteral("  bankszámlaszáma:</LINDENT><LINDENT=50>") + escapeMarkup(inst.account) + kEnd + kCr, 10);
    add(doc, QStringLiteral("  adóigazgatási azonosító száma:</LINDENT><LINDENT=50>") + escapeMarkup(inst.taxNumber) + kEnd
                 + QStringLiteral(" ") + kCr,
        10);
    add(doc, QString(99, QLatin1Char('_')), 10, false, Centre);

    RunProgress steps(progress, kCostStatementEstimate);
    CostStatement st(sel);
    if (st.sheetCount() == 0) {
        ui::msgBox(QStringLiteral("Nincs ilyen TAJ számú beteg!"), ui::Critical);
        return;
    }
    const int total = st.sheetCount();
    steps.rows(0, total);

    CostStatement::Sheet s;
    bool more = st.next(s);
    // The first sheet's patient heads the statement; without a patient row
    // the block stays empty.
    const Patient p = patientById(s.patientId);
    add(doc, QStringLiteral("BETEG ADATOK:"), 10);
    add(doc, QStringLiteral("  neve:</LINDENT><LINDENT=50>") + escapeMarkup(p.name) + kEnd + kCr, 10);
    add(doc, QStringLiteral("  TAJ:</LINDENT><LINDENT=50>") + escapeMarkup(p.taj) + kEnd + kCr, 10);
    add(doc, QStringLiteral("  lakcíme:</LINDENT><LINDENT=50>") + escapeMarkup(p.postcode) + QStringLiteral(" - ")
                 + escapeMarkup(p.city) + QStringLiteral(", ") + escapeMarkup(p.address) + kEnd + kCr,
        10);
    const QString bar = QString(100, QLatin1Char('_'));
    add(doc, bar, 10, false, Centre);

    auto unitHeading = [&](const CostStatement::Sheet &sh) {
        add(doc, QStringLiteral("Munkahely: ") + escapeMarkup(sh.unit) + QStringLiteral(" ") + escapeMarkup(sh.unitName), 12, true,
            Left, true);
    };
    auto fmtGeneral = [](double v) { return generalNumber(v); };
    auto fmtWhole = [](double v) { return wholeGrouped(v); };
    unitHeading(s);
    QString current = s.unit;
    Sums sheet, unit, statement;
    int done = 0;
    while (more) {
        add(doc, ind(5) + escapeMarkup(s.date) + kEnd + kCr, 10, false, Left, false, true);
        add(doc, QStringLiteral(" "), 10, false, Centre);
        add(doc, QStringLiteral("<LINDENT=10>Kezelt diagnózisok: </LINDENT>") + kCr, 10, true);
        for (int i = 0; i < 5; ++i) {
            if (i > 0 && (s.diagNull[i] || s.diag[i].trimmed().isEmpty()))
                continue;
            add(doc, ind(10) + escapeMarkup(s.diag[i]) + QStringLiteral(" ") + escapeMarkup(s.diagName[i]) + kEnd + kCr, 10);
        }
        add(doc, QStringLiteral(" "), 10, false, Centre);
        add(doc, QStringLiteral("<LINDENT=10>Beavatkozások: </LINDENT><LINDENT=80>Mennyiség</LINDENT>"
                                "<LINDENT=120>Pontszám</LINDENT><LINDENT=150>Összeg</LINDENT>")
                     + kCr,
            10, true);
        add(doc, QStringLiteral("<LINDENT=110>Egységre</LINDENT><LINDENT=130>Összesen</LINDENT>") + kCr, 10, true);
        for (const CostStatement::Line &l : s.lines) {
            const double points = l.quantity * l.points;
            const double forints = points * s.multiplier;
            sheet += Sums{l.quantity, l.points, points, forints};
            add(doc, ind(10) + escapeMarkup(l.code) + QStringLiteral(" ") + escapeMarkup(l.name.left(45)) + kEnd + ind(80)
                         + generalNumber(l.quantity) + kEnd + ind(110) + generalNumber(l.points) + kEnd + ind(130)
                         + generalNumber(points) + kEnd + ind(150) + generalNumber(forints) + kEnd + kCr,
                8);
        }
        steps.rows(++done, total);
        more = st.next(s);
        if (more && s.unit != current) {
            unit += sheet;
            add(doc, costSums(QStringLiteral("Nap összesen: "), 40, sheet, fmtGeneral), 10, true);
            add(doc, costSums(QStringLiteral("Munkahely összesen: "), 30, unit, fmtGeneral), 10, true);
            statement += unit;
            sheet = unit = Sums{};
            current = s.unit;
            add(doc, QStringLiteral(" "), 10, false, Centre);
            unitHeading(s);
            add(doc, QStringLiteral(" "), 10, false, Centre);
        } else if (more) {
            unit += sheet;
            add(doc, costSums(QStringLiteral("Nap összesen: "), 40, sheet, fmtGeneral), 10, true);
            sheet = Sums{};
        }
    }
    add(doc, QStringLiteral(" "), 10, false, Centre);
    add(doc, costSums(QStringLiteral("Nap összesen: "), 40, sheet, fmtGeneral), 10, true);
    unit += sheet;
    statement += unit;
    add(doc, costSums(QStringLiteral("Munkahely összesen: "), 30, unit, fmtGeneral), 10, true);
    add(doc, QStringLiteral(" "), 10, false, Centre);
    add(doc, bar, 10, false, Centre);
    add(doc, costSums(QStringLiteral("Költség összesen: "), 30, statement, fmtWhole), 12, true);
}

// ---------------------------------------------------------------- mode 7

void Ossz_lista_nyom(qcPrinter &doc, const UnitSelection &sel, const Progress &progress)
{
    unitFrame(doc, QStringLiteral("Összesített lista az ellátott ambuláns és fekvőbeteg esetekről"), sel,
              QStringLiteral("Szakrendelő: ") + escapeMarkup(sel.code));
    add(doc, QStringLiteral("<LINDENT=120>Beavatkozás mennyisége </LINDENT>") + kCr, 11, true);
    add(doc, QStringLiteral("Who<LINDENT=15>Megnevezés</LINDENT><LINDENT=105> ambuláns</LINDENT>"
                            "<LINDENT=134> fekvőbeteg</LINDENT><LINDENT=160> összesen</LINDENT>")
                 + kCr,
        11, true);

    auto cells = [&](double amb, double inp, double all) -> QString {
        return QStringLiteral("<LINDENT=105>  ") + wholeGrouped(amb) + QStringLiteral(" </LINDENT>") + QStringLiteral("<LINDENT=134>  ")
               + wholeGrouped(inp) + QStringLiteral(" </LINDENT>") + QStringLiteral("<LINDENT=160>  ") + wholeGrouped(all) + kEnd
               + kCr;
    };
    double ambTotal = 0, inpTotal = 0;
    RunProgress steps(progress, kCombinedListEstimate);
    CombinedList list(sel, steps.planned());
    const int total = list.rowCount();
    steps.rows(0, total);
    int done = 0;
    CombinedList::Row row;
    bool more = list.next(row);
    double amb = 0, inp = 0;
    while (more) {
        if (!row.codeNull) {
            if (row.category == QLatin1String("06"))
                inp += std::nearbyint(row.quantity);
            else
                amb += row.quantity;
        }
        steps.rows(++done, total);
        const CombinedList::Row current = row;
        more = list.next(row);
        if (current.codeNull)
            continue;
        if (!more || row.codeNull || row.code != current.code) {
            const double lineTotal = std::nearbyint(amb + inp);
            add(doc, escapeMarkup(current.code) + ind(15) + escapeMarkup(current.name.left(60)) + kEnd + cells(amb, inp, lineTotal), 10);
            ambTotal += amb;
            inpTotal += inp;
            amb = inp = 0;
        }
    }
    add(doc, QString(), 10, true);
    add(doc, QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT>") + cells(ambTotal, inpTotal, std::nearbyint(ambTotal + inpTotal)),
        10, true);
}

// ---------------------------------------------------------------- mode 8

void VizDijStat_Nyom(qcPrinter &doc, const UnitSelection &sel, const Progress &progress)
{
    unitFrame(doc, QStringLiteral("Vizitdíj statisztika"), sel,
              QStringLiteral("Szakrendelő: ") + escapeMarkup(sel.code) + QStringLiteral(" - ")
                  + escapeMarkup(shell::Szakrend_Neve(sel.code)));
    add(doc, QStringLiteral("Név<LINDENT=80>Ellátás ideje</LINDENT><LINDENT=110> Orvos</LINDENT><LINDENT=150> Összeg (Ft)</LINDENT>")
                 + kCr,
        11, true);

    RunProgress steps(progress, kVisitFeesEstimate);
    VisitFees fees(sel, steps.planned());
    double sum = 0;
    // While the rows are still read, the window goes on painting.
    const std::function<void()> waiting = [&] { steps.waiting(fees.readWork()); };
    VisitFees::Row r;
    while (fees.next(r, waiting)) {
        if (!r.amountNull)
            sum += r.amount;
        // A year's list has a million of these lines: each is put together in
        // one text, its values escaped as they are appended.
        QString line;
        line.reserve(kVisitFeeLineChars);
        if (r.patientFound) {
            appendEscaped(line, r.patientName);
            line += u" (";
            appendEscaped(line, r.patientTaj);
            line += u')';
        } else {
            line += u"-1";
        }
        line += ind(80);
        appendEscaped(line, r.date);
        line += u' ';
        appendEscaped(line, r.time.left(5));
        line += kEnd;
        line += u"<LINDENT=110>  ";
        appendEscaped(line, r.doctor);
        line += u" </LINDENT><LINDENT=150>  ";
        if (!r.amountNull)
            line += wholeGrouped(r.amount);
        line += u" </LINDENT>";
        line += kCr;
        add(doc, line, 10);
        steps.rows(fees.done(), fees.total());
    }
    steps.finished();
    add(doc, QString(), 10, true);
    add(doc, QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>  ") + wholeGrouped(sum)
                 + QStringLiteral(" Ft </LINDENT>") + kCr,
        10, true);
}

// ---------------------------------------------------------------- runs

const std::vector<StatListEntry> &statLists()
{
    using F = StatFrame;
    using L = StatList;
    static const std::vector<StatListEntry> lists = {
        {L::TrafficLog, F::Days,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { BetForg_naplo_Nyom(d, f.days, p); }},
        {L::PerformanceTitle, F::Months,
         [](qcPrinter &d, const RunFields &, const Progress &) { Rend_teljesites_nyom(d); }},
        {L::ReferrerSummary, F::Months,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { Bekuldok_havi_nyom(d, f.months, p); }},
        {L::InterventionsByUnit, F::Months,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { Elvegz_beav_nyom(d, f.months, p); }},
        {L::ReferrerList, F::Days,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { Bekuldok_lumaren_nyom(d, f.days, p); }},
        {L::CostStatement, F::Unit,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { Egyeni_koltseg_nyom(d, f.unit, p); }},
        {L::CombinedList, F::Unit,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { Ossz_lista_nyom(d, f.unit, p); }},
        {L::VisitFees, F::Unit,
         [](qcPrinter &d, const RunFields &f, const Progress &p) { VizDijStat_Nyom(d, f.unit, p); }},
    };
    return lists;
}

const StatListEntry *statListOf(int mode)
{
    for (const StatListEntry &e : statLists())
        if (int(e.list) == mode)
            return &e;
    return nullptr;
}

bool runReport(int mode, qcPrinter &doc, const RunFields &f, const Progress &progress)
{
    const StatListEntry *list = statListOf(mode);
    if (!list)
        return false;
    try {
        list->compose(doc, f, progress);
    } catch (const data::DbError &e) {
        // A half-built list is never shown: the database stopped answering.
        ui::msgBox(data::withInUse(QStringLiteral("Hiba lépett fel a nyomtatás során!") + QString::number(e.number), e),
                   ui::Exclamation);
        return false;
    } catch (const print::PrintError &e) {
        ui::msgBox(QStringLiteral("Hiba lépett fel a nyomtatás során!") + QString::number(e.number), ui::Exclamation);
        return false;
    }
    return true;
}

} // namespace lum::statistics
