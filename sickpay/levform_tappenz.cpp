/*
 * Builds the weekly sick-pay report window and drives a run from it. The typed unit, doctor,
 * leader, year and week go through checkInput, and a passing input goes to runReport together with
 * the fixed output folder and today's date; runReport's progress and delivery callbacks come back
 * into this window. m_running is set for the whole run and blocks a second run, the path picker,
 * re-centring on activation and closing the window. Command3_Click opens the path picker and then
 * empties the stored output folder.
 */
#include "sickpay/levform_tappenz.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/sqlerror.h"
#include "fundreport/ambfile.h"
#include "fundreport/extraction.h"
#include "fundreport/fundfiles.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "platform/sha256.h"
#include "shell/longrun.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "shell/programvalues.h"
#include "sickpay/weekly.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace lum::sickpay {
namespace {

// A label drawn as a sunken panel, used for the captions and the record count of this window.
QLabel *panel(const ui::FormBuilder &b, const QString &name, const QString &text, ui::Twips at)
{
    QLabel *l = b.label(name, text, at);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

// A name shown beside a code: a single blank for a code that is not found.
QString unitName(const QString &code)
{
    // The code is trimmed first, so spaces typed around it do not hide the unit.
    const auto u = lum::lookup::unit(code.trimmed());
    return u ? u->name : QStringLiteral(" ");
}
QString doctorName(const QString &code)
{
    return lum::lookup::doctorName(code.trimmed()).value_or(QStringLiteral(" "));
}

} // namespace

Levform_tappenz::Levform_tappenz(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Levform_tappenz"));
    // The run sums its files: the digest is looked up as the window opens.
    lum::files::Sha256::prepare();
    setWindowTitle(QStringLiteral("Táppénzes jelentéskészítés (heti)"));
    ui::FormBuilder b(this);

    // Never shown. A run started while its text is neither "0" nor "1" does nothing.
    Label1 = b.label(QStringLiteral("Label1"), QString(), {0, 0, 100, 100});
    Label1->hide();
    SSPanel1 = panel(b, QStringLiteral("SSPanel1"), QStringLiteral("Szakrendelő:"), {120, 120, 1800, 345});
    Text1 = b.edit(QStringLiteral("Text1"), {1980, 120, 1400, 345}, 9);
    Label5 = b.label(QStringLiteral("Label5"), QString(), {3480, 120, 4600, 345});
    SSPanel2 = panel(b, QStringLiteral("SSPanel2"), QStringLiteral("Orvoskód:"), {120, 520, 1800, 345});
    Text2 = b.edit(QStringLiteral("Text2"), {1980, 520, 1400, 345}, 5);
    Label6 = b.label(QStringLiteral("Label6"), QString(), {3480, 520, 4600, 345});
    SSPanel3 = panel(b, QStringLiteral("SSPanel3"), QStringLiteral("Vezető orvos:"), {120, 920, 1800, 345});
    Text3 = b.edit(QStringLiteral("Text3"), {1980, 920, 1400, 345}, 5);
    Label7 = b.label(QStringLiteral("Label7"), QString(), {3480, 920, 4600, 345});
    SSPanel4 = panel(b, QStringLiteral("SSPanel4"), QStringLiteral("Jelentés hete:"), {120, 1320, 1800, 345});
    Text4 = b.edit(QStringLiteral("Text4"), {1980, 1320, 800, 345}, 4);
    Text5 = b.edit(QStringLiteral("Text5"), {2880, 1320, 500, 345}, 2);
    Command1 = b.button(QStringLiteral("Command1"), QStringLiteral("Leválogatás"), {8280, 120, 2040, 465});
    Command3 = b.button(QStringLiteral("Command3"), QStringLiteral("Mentési út..."), {8280, 660, 2040, 405});
    SSPanel6 = panel(b, QStringLiteral("SSPanel6"), QStringLiteral("Output rekord:"), {120, 1800, 1800, 345});
    SSPanel7 = panel(b, QStringLiteral("SSPanel7"), QStringLiteral("0"), {1980, 1800, 1400, 345});
    SSPanel7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SSPanel11 = panel(b, QStringLiteral("SSPanel11"), QString(), {5040, 1800, 5280, 345});
    SSPanel13 = b.label(QStringLiteral("SSPanel13"), QString(), {5040, 2180, 5280, 300});
    SSPanel14 = b.label(QStringLiteral("SSPanel14"), QString(), {5040, 2480, 5280, 300}, Qt::AlignLeft | Qt::AlignTop);
    SSPanel15 = b.label(QStringLiteral("SSPanel15"), QString(), {5040, 2780, 5280, 300}, Qt::AlignLeft | Qt::AlignTop);
    Label2 = b.label(QStringLiteral("Label2"), QString(), {120, 3100, 4200, 285});
    Label3 = b.label(QStringLiteral("Label3"), QString(), {4400, 3100, 2400, 285});
    Label4 = b.label(QStringLiteral("Label4"), QString(), {6900, 3100, 2400, 285});
    ProgressBar1 = b.make<QProgressBar>(QStringLiteral("ProgressBar1"), {120, 3420, 10200, 300});
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    // Sizes are in twips (1440 to the inch). The size is set again on each activation outside a
    // run.
    screen::resizeTwips(this, 10530, 4100);

    for (QLineEdit *f : {Text1, Text2, Text3, Text4, Text5})
        ui::applyFocusStyle(f);
    ui::makeNumeric(Text4);
    ui::makeNumeric(Text5);
    // The key handlers chain Text1 to Text5 forward and back. Text1's backward entry stays put,
    // and Text5's first entry starts a run instead of moving on.
    ui::setFieldKeys(Text1, {ui::focusTo(Text2), ui::focusTo(Text2), ui::noMove(), {}});
    ui::setFieldKeys(Text2, {ui::focusTo(Text3), ui::focusTo(Text3), ui::focusTo(Text1), {}});
    ui::setFieldKeys(Text3, {ui::focusTo(Text4), ui::focusTo(Text4), ui::focusTo(Text2), {}});
    ui::setFieldKeys(Text4, {ui::focusTo(Text5), ui::focusTo(Text5), ui::focusTo(Text3), {}});
    ui::setFieldKeys(Text5, {[this] { Tappenz_Leval_Futtat(); }, ui::noMove(), ui::focusTo(Text4), {}});
    // The names follow the codes when a field is left.
    connect(Text1, &QLineEdit::editingFinished, this, [this] { showName(Label5, unitName, Text1->text()); });
    connect(Text2, &QLineEdit::editingFinished, this, [this] { showName(Label6, doctorName, Text2->text()); });
    connect(Text3, &QLineEdit::editingFinished, this, [this] { showName(Label7, doctorName, Text3->text()); });

    Text4->setText(QString::number(lum::clock::today().year()));
    // The output folder starts at the removable medium, as the diskette of old.
    const QString medium = shell::defaultOutputFolder();
    // An empty result is stored as it is, and the panel shows the no-diskette text. runReport then
    // uses the working folder as its output.
    shell::setKimenetiUtvonal(medium);
    SSPanel11->setText(medium.isEmpty() ? shell::kNincsFloppy : medium);

    connect(Command1, &QPushButton::clicked, this, &Levform_tappenz::Tappenz_Leval_Futtat);
    connect(Command3, &QPushButton::clicked, this, &Levform_tappenz::Command3_Click);
}

// lookUp is unitName or doctorName. A DbError from it blanks the label and shows a message instead
// of escaping the editingFinished handler.
void Levform_tappenz::showName(QLabel *label, QString (*lookUp)(const QString &), const QString &code)
{
    try {
        label->setText(lookUp(code));
    } catch (const data::DbError &e) {
        // The table cannot be read now (another program holds the file):
        // no name, and the message window says why.
        label->setText(QStringLiteral(" "));
        shell::Uzenet_Mutat(kNameUnreadable + QStringLiteral("\r\n") + data::userReason(e), this);
    }
}

void Levform_tappenz::changeEvent(QEvent *event)
{
    // Skipped during a run, so the window keeps its place while the progress loop processes
    // events.
    if (ui::isActivation(this, event) && !m_running) {
        screen::resizeTwips(this, 10530, 4100);
        screen::centre(this);
    }
    QWidget::changeEvent(event);
}

void Levform_tappenz::showProgress(const QString &phase, int done, int total)
{
    // done == 1 marks a phase's first case: the total and the bar's range are set only then, and
    // qMax keeps the range at least 0..1. Example with 250 cases: case 1 shows "250" and sets the
    // range to 0..250. Cases 2 to 249 are shown only once kProgressEveryMs has passed since the
    // last showing, and case 250 is always shown.
    if (done == 1) {
        Label4->setText(QString::number(total));
        ProgressBar1->setRange(0, qMax(total, 1));
    }
    // Shown at the start and end of a phase and every kProgressEveryMs
    // between: a repaint after every case took most of a run's time.
    if (done != 1 && done != total && m_sinceShown.isValid() && m_sinceShown.elapsed() < fundreport::kProgressEveryMs)
        return;
    m_sinceShown.start();
    ProgressBar1->setValue(done);
    Label2->setText(phase + QString::number(done));
    Label3->setText(fundreport::percentText(done, total));
    // Repaints without handling keys or clicks, so the user cannot start anything in the middle of
    // a run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Levform_tappenz::Tappenz_Leval_Futtat()
{
    if (m_running)
        return;
    const QString mode = Label1->text();
    if (mode != u"0" && mode != u"1")
        return;
    m_running = true;
    // Pointer's destructor restores the cursor on every return path below, including the early
    // returns through finish.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Pointer {
        ~Pointer() { QApplication::restoreOverrideCursor(); }
    } pointer;
    // finish re-enables only the two buttons. The fields, disabled once the input passes, stay
    // disabled, so a later run sends the same values again.
    const auto finish = [this](const QString &message, QWidget *field = nullptr) {
        m_running = false;
        Command1->setEnabled(true);
        Command3->setEnabled(true);
        shell::Uzenet_Mutat(message, this, field);
    };

    Checked checked;
    try {
        checked = checkInput({mode, Text1->text(), Text2->text(), Text3->text(), Text4->text(), Text5->text()});
    } catch (const data::DbError &e) {
        // A lookup that cannot read its table ends here, before any field or button is disabled.
        return finish(selectionFailureText(data::userReason(e)));
    }
    if (!checked.input) {
        // The correction is typed over the refused value, not into the field
        // the focus happened to be in.
        QWidget *const fields[] = {nullptr, Text1, Text2, Text3, Text4, Text5};
        // The array's order must follow TypedField's values, with index 0 for the failures that
        // name no field: the institution and fund-code checks.
        return finish(checked.message, fields[int(checked.field)]);
    }

    for (QLineEdit *f : {Text1, Text2, Text3, Text4, Text5})
        f->setEnabled(false);
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    Label2->clear();
    Label3->clear();

    // The run and its closing message: a close of the main window waits for them.
    const shell::LongRun longRun;
    Feedback fb;
    fb.progress = [this](const QString &phase, int done, int total) { showProgress(phase, done, total); };
    // Runs after the copies into the output folder have begun and before they are waited for. The
    // main window's SSCommand1 stays disabled until runReport returns.
    fb.delivering = [this] {
        shell::Uzenet_Mutat(QStringLiteral("Adatbázis tömörítése..."), this);
        if (shell::nemform *w = shell::nemform::instance())
            w->SSCommand1->setEnabled(false);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Runs on the GUI thread. The window stays responsive only through showProgress's
    // processEvents.
    const RunResult r = runReport(*checked.input, shell::fixedOutputFolder(), lum::clock::today(), fb);
    if (shell::nemform *w = shell::nemform::instance())
        w->SSCommand1->setEnabled(true);
    // A run with no records leaves the previous count on the panel.
    if (r.rows > 0)
        SSPanel7->setText(QString::number(r.rows));
    finish(r.end == RunEnd::Done ? kDone : r.message);
}

void Levform_tappenz::Command3_Click()
{
    if (m_running)
        return;
    // The folder is emptied after the picker is shown. SSPanel11 keeps whatever text it had here.
    shell::showOpenform(this, QStringLiteral("2"));
    shell::setKimenetiUtvonal(QString());
}

void Levform_tappenz::closeEvent(QCloseEvent *event)
{
    // A run in progress refuses the close, since the run's state and callbacks belong to this
    // window.
    if (m_running) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace lum::sickpay
