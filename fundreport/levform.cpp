#include "fundreport/levform.h"

#include "data/database.h"
#include "data/progress.h"
#include "fundreport/ambfile.h"
#include "fundreport/eureport.h"
#include "fundreport/period.h"
#include "fundreport/regular.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/sha256.h"
#include "print/document.h"
#include "shell/childwindows.h"
#include "shell/longrun.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "shell/programvalues.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace lum::fundreport {
namespace {

QHash<QString, levForm::ModeRun> &modeRuns()
{
    static QHash<QString, levForm::ModeRun> runs;
    return runs;
}

levForm::Preview &previewFunction()
{
    static levForm::Preview preview = [](print::qcPrinter &document) { document.Preview(); };
    return preview;
}

// The modes the window runs itself.
bool ownMode(const QString &mode)
{
    return mode == u"0" || mode == u"1" || mode == u"E";
}

// A "####.##" month field with a blank prompt.
ui::MaskedEdit *monthField(const ui::FormBuilder &b, const QString &name, ui::Twips at)
{
    return b.place(new ui::MaskedEdit(QStringLiteral("####.##"), QLatin1Char(' '), b.container()), name, at);
}

QLabel *panel(const ui::FormBuilder &b, const QString &name, const QString &text, ui::Twips at)
{
    QLabel *l = b.label(name, text, at);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

} // namespace

void levForm::setModeRun(const QString &mode, ModeRun run)
{
    modeRuns().insert(mode, std::move(run));
}

void levForm::setPreview(Preview preview)
{
    previewFunction() = preview ? std::move(preview) : [](print::qcPrinter &document) { document.Preview(); };
}

print::qcPrinter &levForm::JelentNyomtDok()
{
    if (!m_document)
        m_document = std::make_unique<print::qcPrinter>();
    return *m_document;
}

levForm::levForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("levForm"));
    // The run sums its files: the digest is looked up as the window opens.
    lum::files::Sha256::prepare();
    setWindowTitle(QStringLiteral("Havi jelentéskészítés  "));
    ui::FormBuilder b(this);

    Label1 = b.label(QStringLiteral("Label1"), QString(), {0, 0, 100, 100});
    Label1->hide();
    SSPanel1 = panel(b, QStringLiteral("SSPanel1"), QStringLiteral("Időszak (éééé.hh): "), {120, 120, 2500, 345});
    MaskEdBox1 = monthField(b, QStringLiteral("MaskEdBox1"), {2680, 120, 1000, 345});
    SSPanel2 = panel(b, QStringLiteral("SSPanel2"), QStringLiteral("-"), {3720, 120, 240, 345});
    SSPanel2->setAlignment(Qt::AlignCenter);
    MaskEdBox2 = monthField(b, QStringLiteral("MaskEdBox2"), {4000, 120, 1000, 345});
    Command1 = b.button(QStringLiteral("Command1"), QStringLiteral("Leválogatás"), {8280, 120, 2040, 465});
    SSPanel12 = panel(b, QStringLiteral("SSPanel12"), QStringLiteral("Elszámolási időszak (éééé.hh): "), {120, 540, 3500, 345});
    Elsz = monthField(b, QStringLiteral("Elsz"), {3680, 540, 1000, 345});
    SSPanel12->hide();
    Elsz->hide();
    Command3 = b.button(QStringLiteral("Command3"), QStringLiteral("Mentési út..."), {8280, 660, 2040, 405});

    const char *captions[] = {"Összes input rekord:", "Input rekord az adott időszakban: ", "Output rekord:",
                              "Összes beavatkozás (db):"};
    QLabel **captionPanels[] = {&SSPanel3, &SSPanel4, &SSPanel5, &SSPanel6};
    QLabel **valuePanels[] = {&SSPanel7, &SSPanel8, &SSPanel9, &SSPanel10};
    for (int i = 0; i < 4; ++i) {
        const int top = 1020 + i * 400;
        *captionPanels[i] = panel(b, QStringLiteral("SSPanel%1").arg(3 + i), QString::fromUtf8(captions[i]), {120, top, 3300, 345});
        *valuePanels[i] = panel(b, QStringLiteral("SSPanel%1").arg(7 + i), QStringLiteral("0"), {3480, top, 1300, 345});
        (*valuePanels[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    SSPanel11 = panel(b, QStringLiteral("SSPanel11"), QString(), {5040, 1140, 5280, 345});
    SSPanel13 = b.label(QStringLiteral("SSPanel13"), QString(), {5040, 1540, 5280, 300});
    // The space lines end with a line break: aligned to the top, so it adds nothing visible.
    SSPanel14 = b.label(QStringLiteral("SSPanel14"), QString(), {5040, 1860, 5280, 300}, Qt::AlignLeft | Qt::AlignTop);
    SSPanel15 = b.label(QStringLiteral("SSPanel15"), QString(), {5040, 2180, 5280, 300}, Qt::AlignLeft | Qt::AlignTop);
    Label2 = b.label(QStringLiteral("Label2"), QString(), {120, 2760, 4200, 285});
    Label3 = b.label(QStringLiteral("Label3"), QString(), {4400, 2760, 2400, 285});
    Label4 = b.label(QStringLiteral("Label4"), QString(), {6900, 2760, 2400, 285});
    ProgressBar1 = b.make<QProgressBar>(QStringLiteral("ProgressBar1"), {120, 3120, 10200, 300});
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false); // the labels above it tell the count and the percentage
    screen::resizeTwips(this, 10560, 4165);

    // The period fields: focus colours and whole-text selection, digits only,
    // Enter and the arrows move between them.
    for (ui::MaskedEdit *f : {MaskEdBox1, MaskEdBox2}) {
        ui::applyFocusStyle(f);
        ui::makeNumeric(f);
    }
    ui::applyFocusStyle(Elsz);
    ui::setFieldKeys(MaskEdBox1, {ui::focusTo(MaskEdBox2), ui::focusTo(MaskEdBox2), ui::noMove(), {}});
    ui::setFieldKeys(MaskEdBox2, {[this] {
                                      if (mode() == u"1")
                                          Elsz->setFocus();
                                  },
                                  ui::noMove(), ui::focusTo(MaskEdBox1), {}});
    ui::setFieldKeys(Elsz, {{}, {}, ui::focusTo(MaskEdBox2), {}});

    // The output folder starts at the removable medium, as the diskette of old.
    const QString medium = shell::defaultOutputFolder();
    shell::setKimenetiUtvonal(medium);
    SSPanel11->setText(medium.isEmpty() ? shell::kNincsFloppy : medium);

    connect(Command1, &QPushButton::clicked, this, &levForm::Leval_Futtat);
    connect(Command3, &QPushButton::clicked, this, &levForm::Command3_Click);
}

levForm::~levForm() = default;

QString levForm::mode() const
{
    return Label1->text();
}

std::optional<lum::mounts::FixedFolder> levForm::outputFolder() const
{
    if (SSPanel11->text() == shell::kNincsFloppy)
        return std::nullopt;
    return shell::fixedOutputFolder();
}

void levForm::changeEvent(QEvent *event)
{
    if (ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void levForm::Form_Activate()
{
    if (m_running)
        return;
    screen::resizeTwips(this, 10560, 4165);
    screen::centre(this);
    const QString m = mode();
    if (m.isEmpty())
        return;
    if (m == u"1") {
        SSPanel12->show();
        Elsz->show();
    }
    if (!ownMode(m) && !modeRuns().contains(m))
        Command1->setEnabled(false);
    // Proposed once: a typed period survives the path picker and message boxes.
    if (!m_periodProposed) {
        m_periodProposed = true;
        const PeriodDefaults d = defaultPeriods(m, lum::clock::today());
        MaskEdBox1->setMaskText(d.first);
        MaskEdBox2->setMaskText(d.last);
        Elsz->setMaskText(d.settlement);
    }
}

void levForm::setControlsEnabled(bool periods, bool buttons)
{
    MaskEdBox1->setEnabled(periods);
    MaskEdBox2->setEnabled(periods);
    Command1->setEnabled(buttons);
    Command3->setEnabled(buttons);
}

void levForm::showRunCounts(qint64 selected, qint64 records, std::optional<qint64> interventions)
{
    SSPanel8->setText(QString::number(selected));
    SSPanel9->setText(QString::number(records));
    SSPanel10->setText(interventions ? QString::number(*interventions) : QString());
}

void levForm::showStarting(const QString &what)
{
    // Busy until the run knows its count: the bar moves from the first moment.
    ProgressBar1->setRange(0, 0);
    Label2->setText(what);
    Label3->clear();
    showRunCounts(0, 0, 0);
    data::runEventsAndRepaint();
}

void levForm::showDelivering()
{
    // Writing the files, packing, delivery and the flags have no count to
    // show: the bar is busy until they are done, so the window shows the run
    // going on (the writer's count and percentage stay).
    m_writtenBar = {ProgressBar1->maximum(), ProgressBar1->value()};
    ProgressBar1->setRange(0, 0);
    data::runEventsAndRepaint();
}

void levForm::endBusy()
{
    // A run busy while it delivered leaves the bar as its writing did; one
    // that ended before it knew its count leaves an empty bar.
    if (ProgressBar1->maximum() == 0) {
        ProgressBar1->setRange(0, qMax(1, m_writtenBar.first));
        ProgressBar1->setValue(m_writtenBar.second);
    }
    m_writtenBar = {};
}

void levForm::showProgress(const QString &what, int done, int total)
{
    ProgressBar1->setRange(0, qMax(total, 1));
    ProgressBar1->setValue(done);
    Label2->setText(what + QString::number(done));
    Label3->setText(percentText(done, total));
    data::runEventsAndRepaint();
}

void levForm::Leval_Futtat()
{
    if (m_running)
        return;
    const QString m = mode();
    const PeriodProblem problem =
        checkPeriod(MaskEdBox1->maskText(), MaskEdBox2->maskText(), Elsz->maskText(), m == u"1", m != u"E");
    if (problem != PeriodProblem::None) {
        ui::MaskedEdit *field = problem == PeriodProblem::EmptyFirst || problem == PeriodProblem::BadFirst ? MaskEdBox1
                                : problem == PeriodProblem::EmptyLast || problem == PeriodProblem::BadLast ? MaskEdBox2
                                                                                                           : Elsz;
        ui::refuseAt(field, periodMessage(problem), ui::OkOnly | int(ui::Critical));
        return;
    }
    // The run, its messages and its preview: a close of the main window waits for them.
    const shell::LongRun longRun;
    if (const auto run = modeRuns().value(m)) {
        m_running = true;
        run(*this);
        m_running = false;
        return;
    }
    if (m == u"0" || m == u"1")
        runPackedReport(m == u"1");
    else if (m == u"E")
        EU_Jelent();
}

void levForm::runPackedReport(bool correction)
{
    m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setControlsEnabled(false, false);
    Elsz->setEnabled(false);
    showStarting(QStringLiteral("Előkészítés: "));
    // The window repaints also from inside the run's long statements and
    // while the archiver packs.
    const auto pumps = data::pumpsOn({data::DbFile::Lumdata, data::DbFile::Lumseged}, data::runEventsAndRepaint);
    const process::WaitingWhileRunning packing(data::runEventsAndRepaint);

    RunFeedback fb;
    fb.parent = this;
    fb.preparing = [this](int done, int total) {
        if (done == 0)
            Label4->setText(QString::number(total));
        showProgress(QStringLiteral("Előkészítés: "), done, total);
    };
    fb.writing = [this](int done, int total) {
        if (done == 0)
            SSPanel7->setText(QString::number(total));
        showProgress(QStringLiteral("Kiírás: "), done, total);
    };
    fb.delivering = [this] { showDelivering(); };
    fb.packing = [this](const QString &text) {
        shell::Uzenet_Mutat(text, this);
        if (shell::nemform *w = shell::nemform::instance())
            w->SSCommand1->setEnabled(false);
        data::runEventsAndRepaint();
    };
    fb.packed = [this](const QString &text, bool success) {
        shell::nemform *w = shell::nemform::instance();
        if (!w)
            return;
        w->SSCommand1->setEnabled(true);
        if (success)
            w->SSPanel1->setText(text);
        else
            w->close(); // the failure's own message follows
    };
    // The busy pointer goes back whatever way the run ends.
    struct Pointer {
        ~Pointer() { QApplication::restoreOverrideCursor(); }
    } pointer;
    const RunResult r = correction
        ? runCorrectionReport(MaskEdBox1->maskText(), MaskEdBox2->maskText(), Elsz->maskText(), outputFolder(), fb)
        : runRegularReport(MaskEdBox1->maskText(), MaskEdBox2->maskText(), outputFolder(), fb);
    m_running = false;
    endBusy();
    switch (r.end) {
    case RunEnd::Delivered:
        showRunCounts(r.extraction.sheets, r.report.records, r.report.interventions);
        setControlsEnabled(false, false); // one report per opening
        break;
    case RunEnd::NoData:
    case RunEnd::NotRun:
    case RunEnd::Failed:
        // Nothing was flagged: the window is ready for another run.
        setControlsEnabled(true, true);
        Elsz->setEnabled(true);
        if (r.end == RunEnd::NoData)
            ui::returnFocusTo(MaskEdBox1);
        break;
    }
}

// The EU report of the first period month: no write test, no flags; the
// window stays ready for another run.
void levForm::EU_Jelent()
{
    m_running = true;
    setControlsEnabled(false, false);
    showStarting(QStringLiteral("Kiírás: "));
    RunFeedback fb;
    fb.parent = this;
    // The month's sheets passed while the month is read; the selected sheets
    // once it has been (buildEuReport).
    fb.writing = [this](int done, int total) {
        if (done == total) {
            Label4->setText(QString::number(total));
            SSPanel7->setText(QString::number(total));
        }
        showProgress(QStringLiteral("Kiírás: "), done, total);
    };
    fb.delivering = [this] { showDelivering(); };
    EuRunResult r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Pointer {
            ~Pointer() { QApplication::restoreOverrideCursor(); }
        } pointer;
        const auto pumps = data::pumpsOn({data::DbFile::Lumdata, data::DbFile::Lumseged}, data::runEventsAndRepaint);
        // The window repaints also while the file is written and copied.
        const process::WaitingWhileRunning writing(data::runEventsAndRepaint);
        r = runEuReport(MaskEdBox1->maskText(), outputFolder(), fb);
        // From what the run took before its file was delivered: a file
        // another program holds now cannot make a delivered report a failure.
        if (r.end == RunEnd::Delivered)
            Elap_Kisero_Nyom(JelentNyomtDok(), r.institution, MaskEdBox1->maskText(), r.report.units,
                             lum::clock::today());
    }
    m_running = false;
    endBusy();
    setControlsEnabled(true, true);
    if (r.end == RunEnd::Delivered) {
        showRunCounts(r.report.sheets, r.report.records, std::nullopt);
        previewFunction()(JelentNyomtDok());
    } else if (r.end == RunEnd::NoData)
        ui::returnFocusTo(MaskEdBox1);
}

void levForm::Command3_Click()
{
    if (m_running)
        return;
    shell::showOpenform(this, QStringLiteral("1"));
}

void levForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace lum::fundreport
