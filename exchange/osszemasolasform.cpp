/*
 * Exports the sheets of a period into the exchange file and copies it to a folder, optionally into
 * a prepared dated backup folder. It also imports an exchange file from the chosen folder. Indit's
 * caption selects the action: "Leválogatás" or "Napi mentés" run exportTo, and "Összemásolás" runs
 * FloppyCopy. beginRun and endRun bracket every run through a scope guard. m_running blocks a
 * second start, a folder change and a close while a run goes on. Progress callbacks write into one
 * bar, and m_sinceRepaint limits how often events are processed.
 */
#include "exchange/osszemasolasform.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/exchangedb.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/fileerrors.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "shell/longrun.h"
#include "shell/openform.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace lum::exchange {
namespace {

constexpr int kWidthTwips = 10560;
constexpr int kHeightTwips = 2520;
constexpr int kMarkSizePixels = 32;
// The bar repaints at most this often while a run goes on.
constexpr int kRepaintMs = 50;

// %1 takes the error number.
const QString kAccessDenied = QStringLiteral("Hozzáférés tiltva! (%1)\r\n Válaszzon másik útvonalat!");

} // namespace

OsszeMasolasForm::OsszeMasolasForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OsszeMasolasForm"));
    setWindowTitle(QStringLiteral("Összemásolás"));
    ui::FormBuilder b(this);

    tipus = b.label(QStringLiteral("tipus"), QString(), {0, 0, 100, 100});
    tipus->hide();
    SSPanel1 = b.label(QStringLiteral("SSPanel1"), QStringLiteral("Időszak (éééé.hh): "), {240, 240, 2200, 345},
                       Qt::AlignRight | Qt::AlignVCenter);
    Tol = b.masked(QStringLiteral("Tol"), QStringLiteral("####.##.##."), {2520, 240, 1300, 345});
    SSPanel2 = b.label(QStringLiteral("SSPanel2"), QStringLiteral("-"), {3860, 240, 280, 345});
    Ig = b.masked(QStringLiteral("Ig"), QStringLiteral("####.##.##."), {4180, 240, 1300, 345});
    SSPanel3 = b.label(QStringLiteral("SSPanel3"), QStringLiteral("Elérési út: "), {240, 720, 1300, 345},
                       Qt::AlignRight | Qt::AlignVCenter);
    utvonal = b.panel(QStringLiteral("utvonal"), QString(), {1600, 720, 6400, 345}, Qt::AlignLeft | Qt::AlignVCenter);
    // Indit starts without a caption; Indit_Click acts only on one of three captions, so a click
    // on a button with any other caption does nothing.
    Indit = b.button(QStringLiteral("Indit"), QString(), {8160, 240, 2160, 465});
    UtGomb = b.button(QStringLiteral("UtGomb"), QString(), {8160, 780, 2160, 405});
    Nulla =
        b.label(QStringLiteral("Nulla"), QStringLiteral("0"), {240, 1320, 1200, 255}, Qt::AlignLeft | Qt::AlignVCenter);
    Akt = b.label(QStringLiteral("Akt"), QString(), {3420, 1320, 1400, 255});
    Maximum = b.label(QStringLiteral("Maximum"), QString(), {6800, 1320, 1200, 255}, Qt::AlignRight | Qt::AlignVCenter);
    OsszAllapot = b.make<QProgressBar>(QStringLiteral("OsszAllapot"), {240, 1620, 7760, 300});
    OsszAllapot->setTextVisible(false);
    OsszAllapot->setRange(0, 1);
    OsszAllapot->setValue(0);
    OK = b.label(QStringLiteral("OK"), QString(), {8960, 1380, 600, 600});
    OK->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(kMarkSizePixels));
    OK->hide();

    screen::resizeTwips(this, kWidthTwips, kHeightTwips);
    screen::centre(this);
    // The target folder starts as the working folder.
    utvonal->setText(data::workingFolder());
    Akt->setText(QStringLiteral("0"));
    Maximum->setText(QStringLiteral("0"));

    for (ui::MaskedEdit *f : {Tol, Ig})
        ui::applyFocusStyle(f);
    // Period field keys: Tol sends the focus on to Ig, and Ig either starts Indit's action or goes
    // back to Tol.
    ui::setFieldKeys(Tol, {ui::focusTo(Ig), ui::focusTo(Ig), {}, {}});
    ui::setFieldKeys(Ig, {[this] { Indit_Click(); }, {}, ui::focusTo(Tol), {}});
    connect(Indit, &QPushButton::clicked, this, &OsszeMasolasForm::Indit_Click);
    connect(UtGomb, &QPushButton::clicked, this, &OsszeMasolasForm::UtGomb_Click);
}

void OsszeMasolasForm::changeEvent(QEvent *event)
{
    // The focus moves to Tol only outside a run.
    if (ui::isActivation(this, event) && !m_running) {
        // The import hides the period: then the focus stays where it is.
        if (Tol->isVisibleTo(this) && Tol->isEnabled())
            Tol->setFocus();
    }
    QWidget::changeEvent(event);
}

void OsszeMasolasForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void OsszeMasolasForm::Indit_Click()
{
    const QString caption = Indit->text();
    if (caption == u"Leválogatás")
        FloppyCreate();
    else if (caption == u"Összemásolás")
        FloppyCopy();
    else if (caption == u"Napi mentés")
        NapiFloppy();
}

void OsszeMasolasForm::UtGomb_Click()
{
    if (m_running)
        return;
    shell::showOpenform(this, QStringLiteral("4"));
    // The shown folder is cleared. Until it is set again, an export stops with its no-folder
    // message and an import gets an empty source path.
    utvonal->clear();
}

void OsszeMasolasForm::showProgress(int value, int maximum, const QString &label)
{
    // A maximum of at least 1 avoids a busy-looking 0 to 0 bar, and the value is clamped to it.
    OsszAllapot->setRange(0, std::max(maximum, 1));
    OsszAllapot->setValue(std::min(value, std::max(maximum, 1)));
    Maximum->setText(QString::number(maximum));
    Akt->setText(label);
    // Events are processed the first time, then after at least 50 ms, and always at the first and
    // last step, so the bar's ends are shown.
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= kRepaintMs || value == 0 || value == maximum)
        repaintDuringRun();
}

void OsszeMasolasForm::showCopyProgress(int pagesDone, int pages)
{
    // The copy is the last of the steps: the bar moves through it page by page.
    const int scale = std::max(pages, 1);
    // The page copy fills the last of the kExportSteps segments. With S steps and 200 pages, the
    // range is 0 to S * 200 and page 50 shows at (S - 1) * 200 + 50.
    OsszAllapot->setRange(0, kExportSteps * scale);
    OsszAllapot->setValue((kExportSteps - 1) * scale + std::min(pagesDone, scale));
    Akt->setText(QString::number(kExportSteps));
    Maximum->setText(QString::number(kExportSteps));
    // No isValid check is made here: the export's closing showProgress, at value equal to maximum,
    // has already started the timer.
    if (m_sinceRepaint.elapsed() >= kRepaintMs || pagesDone >= pages)
        repaintDuringRun();
}

void OsszeMasolasForm::repaintDuringRun()
{
    data::runEventsWithoutInput();
    m_sinceRepaint.start();
}

void OsszeMasolasForm::FloppyCreate()
{
    exportTo(false);
}

void OsszeMasolasForm::NapiFloppy()
{
    exportTo(true);
}

// A run disables the buttons and shows the wait cursor until it ends,
// however it ends.
void OsszeMasolasForm::beginRun()
{
    // The OK mark of an earlier success is hidden, so it cannot stand for this run.
    m_running = true;
    Indit->setEnabled(false);
    UtGomb->setEnabled(false);
    OK->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void OsszeMasolasForm::endRun()
{
    QApplication::restoreOverrideCursor();
    m_running = false;
    Indit->setEnabled(true);
    UtGomb->setEnabled(true);
}

void OsszeMasolasForm::exportTo(bool backup)
{
    if (m_running)
        return;
    // Both period fields must be filled; an empty mask is refused at the field itself.
    for (ui::MaskedEdit *field : {Tol, Ig})
        if (field->isEmptyMask()) {
            ui::refuseAt(field, QStringLiteral("Időszak kitöltése helytelen!"), ui::Critical);
            return;
        }
    if (utvonal->text().trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Nem adott meg cél útvonalat!"), ui::Critical, QString(), this);
        return;
    }
    // The export, the copy and their messages: a close of the main window waits for them.
    const shell::LongRun longRun;
    beginRun();
    // endRun runs on every return and on any exception, so the cursor and buttons are always
    // restored.
    const auto end = qScopeGuard([this] { endRun(); });
    // The export's statements take seconds over a large period: the window
    // repaints from inside them.
    auto pumps = data::pumpsOn({data::DbFile::Lumdata}, [this] { repaintDuringRun(); });

    try {
        fillExchangeDatabase(Tol->maskText(), Ig->maskText(), [this](int value, int maximum, const QString &label) {
            showProgress(value, maximum, label);
        });
    } catch (const data::DbError &e) {
        // The export reads the sheets and writes the exchange file: a file
        // another program holds is named.
        const QString reason = reasonNamingHeld(
            e, {data::pathInWorkingFolder(data::fileName(data::DbFile::Lumdata)),
                data::pathInWorkingFolder(kExchangeFileName)});
        ui::msgBox(QStringLiteral("Hiba történt a leválogatás során!\r\n") + reason, ui::Critical, QString(), this);
        return;
    }
    // The bar is shown full before the copy starts.
    showProgress(kExportSteps, kExportSteps, QString::number(kExportSteps));

    QString folder = utvonal->text().trimmed();
    int error = 0;
    BackupFolder prepared;
    if (backup) {
        // The first backup fixes the base folder for this window. Later backups build their dated
        // folder from it, not from the dated path that utvonal then shows.
        if (m_backupBase.isEmpty())
            m_backupBase = folder;
        prepared = prepareBackupFolder(m_backupBase);
        error = prepared.error;
        // Only a prepared path without an error replaces the target folder.
        if (!prepared.path.isEmpty() && error == 0) {
            folder = prepared.path;
            utvonal->setText(folder);
        }
    }
    CopyResult copied;
    if (error == 0) {
        copied = copyExchangeFile(folder, [this](int pagesDone, int pages) { showCopyProgress(pagesDone, pages); });
        error = copied.error;
    }
    pumps.clear();
    if (error != 0) {
        // A failed backup leaves no empty dated folder behind.
        discardBackupFolder(prepared);
        // The exchange file held by another program is no fault of the
        // chosen folder: it is named, and no other folder is asked for.
        if (copied.inUse) {
            ui::msgBox(QStringLiteral("Hiba: %1\r\n").arg(error) + copied.reason, ui::OkOnly, QString(), this);
            return;
        }
        ui::msgBox(QStringLiteral("Hiba: %1").arg(error), ui::OkOnly, QString(), this);
        // A permission error adds a second message that asks for another folder.
        if (error == err::PermissionDenied)
            ui::msgBox(kAccessDenied.arg(error), ui::Critical, QString(), this);
        return;
    }
    ui::msgBox(QStringLiteral("Az összemásolás elkészült a ") + folder + QLatin1Char('/') + kExchangeFileName
                   + QStringLiteral(" állományba!"),
               ui::Information, QString(), this);
    OK->show();
}

void OsszeMasolasForm::FloppyCopy()
{
    if (m_running)
        return;
    // The import and its message: a close of the main window waits for them.
    const shell::LongRun longRun;
    beginRun();
    ImportResult r;
    {
        const auto end = qScopeGuard([this] { endRun(); });
        const QString folder = utvonal->text().trimmed();
        // An empty folder passes an empty source path to the import.
        const QString source = folder.isEmpty() ? QString() : QDir(folder).filePath(kExchangeFileName);
        const auto pumps = data::pumpsOn({data::DbFile::Lumdata}, [this] { repaintDuringRun(); });
        try {
            r = importExchangeFile(
                source, [this](int value, int maximum, const QString &label) { showProgress(value, maximum, label); });
        } catch (const data::DbError &e) {
            // A DbError becomes a Failed result with the user's reason, so it takes the same
            // message path as other failures.
            r.end = ImportResult::End::Failed;
            r.message = data::userReason(e);
        }
    }
    if (r.done()) {
        ui::msgBox(importDoneText(r), ui::Information, QString(), this);
        return;
    }
    // An empty workstation identifier is told without an icon.
    const bool plain = r.end == ImportResult::End::NoWorkstation && r.message == u"Üres a gépazonosító!";
    ui::msgBox(r.message, plain ? ui::OkOnly : ui::Critical, QString(), this);
}

} // namespace lum::exchange
