/*
 * Builds the update window: four rows (program, interventions, diagnoses, drugs), each with a tick
 * box, an installed-version panel, a server-version panel and a label, kept in m_rows in that
 * order. search() starts a VersionSearch whose versionRead signals fill the server panels through
 * applyVersion, which also ticks the rows judged newer. download() then walks m_rows through
 * downloadFrom, copying one ticked item at a time through the single UrlDownload of CopyURLToFile.
 * Each finished copy's callback starts the next one, so copies never overlap. Both runs disable
 * the two buttons and report their end through searchEnded or downloadsEnded.
 */
#include "network/frissitform.h"

#include "data/database.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/numbers.h"
#include "platform/screen.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace lum::network {
namespace {

// Layout in twips, given to FormBuilder and screen::resizeTwips. Rows start at 660 and each is 480
// below the one before, so the fourth row's top is 660 + 3 × 480 = 2100 and its bottom 2475, which
// stays inside the 2700-high frame.
constexpr int kWindowWidthTwips = 9000;
constexpr int kWindowHeightTwips = 3900;
constexpr int kRowHeightTwips = 375;
constexpr int kRowStepTwips = 480;
constexpr int kFirstRowTopTwips = 660;
constexpr int kTickLeftTwips = 240;
constexpr int kLabelLeftTwips = 600;
constexpr int kLabelWidthTwips = 3000;
constexpr int kInstalledLeftTwips = 3780;
constexpr int kServerLeftTwips = 6180;
constexpr int kVersionWidthTwips = 2280;

} // namespace

// The amount is the grouped written count; " / " and the grouped announced size are added only
// when announced is zero or more. So written 4096 with announced -1 gives the caption, a space,
// the grouped count and " bájt". An empty caption gives the amount alone.
QString downloadCaption(const QString &caption, qint64 written, qint64 announced)
{
    QString amount = text::groupedDigits(written);
    if (announced >= 0)
        amount += QStringLiteral(" / ") + text::groupedDigits(announced);
    amount += QStringLiteral(" bájt");
    return caption.isEmpty() ? amount : caption + QLatin1Char(' ') + amount;
}

FrissitForm::FrissitForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrissitForm"));
    setWindowTitle(QStringLiteral("Frissítés"));
    ui::FormBuilder b(this);
    m_updates = b.frame(QStringLiteral("updatesFrame"), QStringLiteral("Elérhető frissítések"), {120, 120, 8640, 2700});
    const ui::FormBuilder f = b.in(m_updates);
    m_installedHeading = f.label(QStringLiteral("installedHeading"), QStringLiteral("Jelenlegi"),
                                 {kInstalledLeftTwips, 300, kVersionWidthTwips, 285}, Qt::AlignCenter);
    m_serverHeading = f.label(QStringLiteral("serverHeading"), QStringLiteral("Web"),
                              {kServerLeftTwips, 300, kVersionWidthTwips, 285}, Qt::AlignCenter);

    // Pairs each update item with its widgets' object names and with the addresses of the public
    // members that receive them. One loop can then fill both the members and m_rows.
    struct RowNames {
        UpdateItem item;
        const char *tick, *installed, *server, *label;
        QCheckBox **tickMember;
        QLabel **installedMember, **serverMember, **labelMember;
    };
    const RowNames names[] = {
        {UpdateItem::Program, "sprog", "jprog", "wprog", "SSPanel7", &sprog, &jprog, &wprog, &SSPanel7},
        {UpdateItem::Interventions, "sbeav", "jbeav", "wbeav", "SSPanel5", &sbeav, &jbeav, &wbeav, &SSPanel5},
        {UpdateItem::Diagnoses, "sdiag", "jdiagnos", "wdiagnos", "SSPanel1", &sdiag, &jdiagnos, &wdiagnos, &SSPanel1},
        {UpdateItem::Drugs, "sgyogysz", "jgyogysz", "wgyogysz", "SSPanel3", &sgyogysz, &jgyogysz, &wgyogysz, &SSPanel3},
    };
    // top grows by kRowStepTwips per row; each tick box sits 45 twips below its row top, beside
    // the 375-high panels.
    int top = kFirstRowTopTwips;
    for (const RowNames &n : names) {
        *n.tickMember = f.check(QString::fromLatin1(n.tick), QString(), {kTickLeftTwips, top + 45, 300, 285});
        *n.labelMember =
            f.panel(QString::fromLatin1(n.label), filesOf(n.item).label,
                    {kLabelLeftTwips, top, kLabelWidthTwips, kRowHeightTwips}, Qt::AlignLeft | Qt::AlignVCenter);
        *n.installedMember = f.panel(QString::fromLatin1(n.installed), QString(),
                                     {kInstalledLeftTwips, top, kVersionWidthTwips, kRowHeightTwips});
        *n.serverMember = f.panel(QString::fromLatin1(n.server), QString(),
                                  {kServerLeftTwips, top, kVersionWidthTwips, kRowHeightTwips});
        // m_rows keeps the order of names; downloadFrom follows it, so the program file is fetched
        // first and the drug table last.
        m_rows.append({n.item, *n.tickMember, *n.installedMember, *n.serverMember, *n.labelMember});
        top += kRowStepTwips;
    }
    Command2 = b.button(QStringLiteral("Command2"), kSearchCaption, {120, 2940, 4260, 495});
    Command3 = b.button(QStringLiteral("Command3"), QStringLiteral("Elérhető frissítések letöltése és installálása"),
                        {4500, 2940, 4260, 495});
    screen::resizeTwips(this, kWindowWidthTwips, kWindowHeightTwips);

    // Loading: the settings, the installed versions, empty server panels.
    m_settings = readUpdateSettings();
    // The installed texts must be in place before any search, because applyVersion judges a
    // table's server version against its installed panel's text.
    jprog->setText(programVersion());
    const InstalledVersions installed = readInstalledVersions();
    jbeav->setText(installed.beav);
    jdiagnos->setText(installed.diagnos);
    jgyogysz->setText(installed.gyogysz);
    for (const Row &r : m_rows)
        r.server->clear();

    // The buttons are the only way into search and download; each one disables both buttons until
    // its run ends.
    connect(Command2, &QPushButton::clicked, this, &FrissitForm::search);
    connect(Command3, &QPushButton::clicked, this, &FrissitForm::download);
}

FrissitForm::~FrissitForm()
{
    // Before the widgets go: a transfer must not report into a half-destroyed window.
    delete m_search;
    delete m_download;
}

// Centres the window each time isActivation accepts the event, then passes the event to QWidget so
// its default handling still runs.
void FrissitForm::changeEvent(QEvent *event)
{
    if (ui::isActivation(this, event))
        screen::centre(this);
    QWidget::changeEvent(event);
}

// A linear search over the four rows. An item not found yields the first (program) row, so callers
// always get a reference while m_rows is non-empty, which the constructor ensures.
const FrissitForm::Row &FrissitForm::rowOf(UpdateItem item) const
{
    for (const Row &r : m_rows)
        if (r.item == item)
            return r;
    return m_rows.front();
}

void FrissitForm::search()
{
    Command2->setEnabled(false);
    Command2->setText(kSearching);
    Command3->setEnabled(false);
    // Any earlier search is deleted before the new one is made, so only one VersionSearch reports
    // into the window at a time.
    delete m_search;
    m_search = new VersionSearch(m_settings, this);
    connect(m_search, &VersionSearch::versionRead, this, &FrissitForm::applyVersion);
    // On success the caption and both buttons come back first, and searchEnded is emitted last,
    // once the buttons are usable again.
    connect(m_search, &VersionSearch::finished, this, [this] {
        Command2->setText(kSearchCaption);
        Command2->setEnabled(true);
        Command3->setEnabled(true);
        emit searchEnded();
    });
    // A failed read ends the search without a message; the buttons stay as
    // they are until the window is opened again.
    connect(m_search, &VersionSearch::failed, this, [this] { emit searchEnded(); });
    m_search->start();
}

// The program's version is judged on its own; a table's is judged against its installed panel. A
// rejected version shows kVersionCheckError and leaves the row as it was. An accepted one shows
// verdict.shown and sets the tick to verdict.newer, which also clears a tick when the server's
// version is not newer.
void FrissitForm::applyVersion(UpdateItem item, const QString &text)
{
    const Row &row = rowOf(item);
    const VersionVerdict verdict =
        item == UpdateItem::Program ? judgeProgramVersion(text) : judgeTableVersion(text, row.installed->text());
    if (!verdict.accepted) {
        ui::msgBox(kVersionCheckError, ui::OkOnly | int(ui::Critical), QString(), this);
        return;
    }
    row.server->setText(verdict.shown);
    row.tick->setChecked(verdict.newer);
}

void FrissitForm::CopyURLToFile(const QString &address, const QString &file, QLabel *label,
                                std::function<void(const TransferError &)> done)
{
    // The caption is taken before the label is overwritten, so every progress update starts from
    // the plain text; downloadFrom's callback restores it afterwards.
    const QString caption = label->text();
    label->setText(downloadCaption(caption, 0, -1));
    // One copier for the window: a copy may start from the end of the previous one.
    if (!m_download)
        m_download = new UrlDownload(this);
    // disconnect() drops every connection made for the previous copy, so no earlier label or
    // callback hears this one. The progress lambda keeps the download pointer so it can ask for
    // the announced size at each step.
    m_download->disconnect();
    UrlDownload *download = m_download;
    connect(m_download, &UrlDownload::progress, label, [label, caption, download](qint64 written) {
        label->setText(downloadCaption(caption, written, download->announcedBytes()));
    });
    connect(m_download, &UrlDownload::finished, this, [done](const TransferError &e) { done(e); });
    m_download->start(address, file);
}

void FrissitForm::download()
{
    const auto ticked = [](const Row &r) { return r.tick->checkState() == Qt::Checked; };
    // The folder is checked only when something is ticked. With nothing ticked, downloadFrom finds
    // no row, brings the buttons back and emits downloadsEnded with no message, since m_downloaded
    // stays 0.
    if (std::any_of(m_rows.cbegin(), m_rows.cend(), ticked) && !QFileInfo(upgradeFolder()).isDir()) {
        // The program never makes the folder: whoever looks after the
        // workstation decides where the downloads go.
        ui::msgBox(kNoUpgradeFolder.arg(QDir::toNativeSeparators(upgradeFolder())), ui::OkOnly | int(ui::Critical),
                   QString(), this);
        return;
    }
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    // The count is reset for each run, so the finished message shows only when at least one file
    // of this run arrived.
    m_downloaded = 0;
    downloadFrom(0);
}

QString FrissitForm::upgradeFolder()
{
    // The folder is the directory part of the program file's savedAs path under the working
    // folder. Changing that path moves the place that download() checks and that the finished
    // message names.
    return QFileInfo(data::workingFolder() + filesOf(UpdateItem::Program).savedAs).absolutePath();
}

// Skips unticked rows from index on. Each copy's callback calls downloadFrom(index + 1), so the
// run moves from row to row through callbacks, one copy at a time, until the rows run out or a
// copy fails.
void FrissitForm::downloadFrom(int index)
{
    while (index < m_rows.size() && m_rows[index].tick->checkState() != Qt::Checked)
        ++index;
    if (index >= m_rows.size()) {
        Command2->setEnabled(true);
        Command3->setEnabled(true);
        if (m_downloaded > 0)
            ui::msgBox(kDownloadsFinished.arg(QDir::toNativeSeparators(upgradeFolder())),
                       ui::OkOnly | int(ui::Information), QString(), this);
        emit downloadsEnded();
        return;
    }
    // row and files are copied into the callback, so it still has them after this call has
    // returned.
    const Row row = m_rows[index];
    const ItemFiles &files = filesOf(row.item);
    CopyURLToFile(m_settings.FrissUrl + files.serverFile, data::workingFolder() + files.savedAs, row.label,
                  [this, row, files, index](const TransferError &e) {
                      // The label gets its plain caption back whether the copy succeeded or
                      // failed.
                      row.label->setText(files.label);
                      if (e.ok()) {
                          // Clearing the tick of an arrived item makes a later run skip it.
                          row.tick->setChecked(false);
                          ++m_downloaded;
                          downloadFrom(index + 1);
                          return;
                      }
                      // The failed item keeps its tick; the run stops here.
                      ui::msgBox(e.message, ui::OkOnly | int(ui::Critical), QString(), this);
                      Command2->setEnabled(true);
                      Command3->setEnabled(true);
                      emit downloadsEnded();
                  });
}

} // namespace lum::network
