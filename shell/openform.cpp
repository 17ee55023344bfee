/*
 * Implements the folder picker window and its helper rules. showOpenform loads the window, shows
 * it above its caller and writes a request code into the hidden label fajta. Each activation
 * centres the window, picks a start folder and gives it to the DirList, whose changed signal makes
 * the file list and the path text follow. A drive change probes the drive's folder, retrying a
 * bounded number of times, and reports failures by message box. "Megnyit" writes the path into the
 * caller's field and drive panels through the Caller table, and closeEvent stores the output path
 * and shows the caller again.
 */
#include "shell/openform.h"

#include "data/database.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/formbuilder.h"
#include "platform/mounts.h"
#include "platform/numbers.h"
#include "platform/screen.h"
#include "shell/childwindows.h"
#include "shell/programvalues.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStorageInfo>
#include <cerrno>
#include <dirent.h>

namespace lum::shell {
namespace picker {

// The whole string is compared, so "03" or "3 " fall through to the *.txt default. listFiles calls
// this with the code held in fajta at that moment.
QString filePattern(const QString &code)
{
    if (code == u"3")
        return QStringLiteral("*.dbf");
    if (code == u"4")
        return QStringLiteral("osszedata.mdb");
    if (code == u"5")
        return QStringLiteral("AKVO.mdb");
    return QStringLiteral("*.txt");
}

QString dropTrailingSeparator(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text that does not end in "/" once trimmed comes back unchanged, whitespace included, and so
    // does the root "/" alone.
    if (!trimmed.endsWith(QLatin1Char('/')) || trimmed == u"/")
        return text;
    // The test runs on the trimmed copy but the cut is taken from the original text. Example:
    // "/srv/data/" has a trimmed size of 10, and left(9) gives "/srv/data".
    return text.left(trimmed.size() - 1);
}

QString akvoStartFolder()
{
    // This is a fixed path under the home folder. Form_Activate checks that it exists before
    // starting there.
    return QDir::homePath() + QStringLiteral("/.wine/drive_c/Program Files/AKVO/Adatok");
}

QString driveOf(const QString &path)
{
    const QStorageInfo info(path);
    // An invalid QStorageInfo falls back to "/". The result is compared with Drive1's entries,
    // both here and in the constructor.
    return info.isValid() ? info.rootPath() : QStringLiteral("/");
}

QString currentFolderOfDrive(const QString &driveRoot)
{
    const QString work = lum::data::workingFolder();
    // Example: with the working folder at /srv/data on the mount /srv, "/srv" gives /srv/data and
    // "/media/usb" gives "/media/usb".
    return driveOf(work) == driveRoot ? work : driveRoot;
}

// The check has two stages. The volume query comes first, so an unanswered or not-ready volume
// yields DeviceUnavailable before opendir is tried. Otherwise opendir's errno is translated by
// lum::err::fromErrno. The handle is closed at once, because only whether the folder opens is
// tested.
int folderError(const QString &folder)
{
    // A drive that does not answer is a drive with no disk in it.
    const lum::mounts::Volume volume = lum::mounts::askVolume(folder);
    // A volume that answered but is invalid still goes on to opendir. Only a valid volume that is
    // not ready counts as having no disk.
    if (!volume.answered || (volume.valid && !volume.ready))
        return lum::err::DeviceUnavailable;
    const QByteArray native = QFile::encodeName(folder);
    DIR *d = ::opendir(native.constData());
    if (!d)
        return lum::err::fromErrno(errno);
    ::closedir(d);
    return 0;
}

DrivePanels drivePanels(const QString &folder)
{
    DrivePanels p;
    // Blank or relative text gives valid == false, so Command1_Click leaves the caller's panels
    // alone.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isAbsolute())
        return p;
    const lum::mounts::Volume info = lum::mounts::askVolume(folder);
    if (!info.answered || !info.valid || !info.ready)
        return p;
    // Grouped as every number the program shows ("264 212 084"), whatever the machine's locale.
    auto kb = [](qint64 bytes) { return lum::text::groupedDigits(std::llround(double(bytes) / 1024.0)); };
    // Each kilobyte count is rounded to the nearest whole number, so 1536 bytes gives llround(1.5)
    // = 2. The total and free lines end in CR LF.
    p.drive = QStringLiteral("Meghajtó: ") + info.rootPath + QStringLiteral(" - ");
    p.total = QStringLiteral("Teljes lemezterület: ") + kb(info.bytesTotal) + QStringLiteral(" kb \r\n");
    p.free = QStringLiteral("Szabad lemezterület: ") + kb(info.bytesAvailable) + QStringLiteral(" kb \r\n");
    // This is set only after all three captions are filled. It is the flag Command1_Click tests.
    p.valid = true;
    return p;
}

} // namespace picker

namespace {

// The caller of each request code, and the field the chosen folder goes into.
struct Caller {
    // The object name passed to loadedWindow to find the caller.
    const char *window;
    // The control in the caller that receives the chosen text.
    const char *field;
    // When true, a "/" is appended to the text written into the field.
    bool addSeparator;
    // When true, the caller's SSPanel13 to SSPanel15 receive the drive panels.
    bool panels;
};

// Codes "1" to "5" pick table rows by position, so "1" gives levForm and "5" gives Egyebparform.
// Any other code gives nullptr, and then Command1_Click and closeEvent touch no caller window.
const Caller *callerOf(const QString &code)
{
    static const Caller callers[] = {
        {"levForm", "SSPanel11", true, true},
        {"Levform_tappenz", "SSPanel11", true, true},
        {"KonvForm", "Text1", false, false},
        {"OsszeMasolasForm", "utvonal", false, true},
        {"Egyebparform", "Akvo_eleresi_ut", false, false},
    };
    bool ok = false;
    const int n = code.toInt(&ok);
    // The size check rejects forms such as "03" or "+3", which toInt would still read as 3.
    return ok && n >= 1 && n <= 5 && code.size() == 1 ? &callers[n - 1] : nullptr;
}

// The most folderError probes Drive1_Change makes while the result stays FileNotFound or
// PermissionDenied.
constexpr int kDriveRetries = 3;

} // namespace

DirList::DirList(QWidget *parent) : QListWidget(parent)
{
    // Each item holds its absolute folder under Qt::UserRole. Because of this, double-clicking an
    // ancestor, the current folder or a subfolder navigates there whatever the indented display
    // text says.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        setPath(item->data(Qt::UserRole).toString());
    });
}

void DirList::setPath(const QString &path)
{
    m_path = QDir::cleanPath(path);
    clear();
    // The chain from the root down to the folder, indented, then its subfolders.
    QStringList chain;
    // Each pass climbs one level, and prepend keeps the root first. For /home/u/docs the chain is
    // /, /home, /home/u, /home/u/docs.
    for (QDir d(m_path);; ) {
        chain.prepend(d.absolutePath());
        // The loop stops at the root, or earlier when cdUp cannot enter the parent.
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString &folder : chain) {
        // QFileInfo gives the root an empty fileName, so "/" is shown as itself.
        const QString name = folder == u"/" ? folder : QFileInfo(folder).fileName();
        // Two spaces of indentation per level: the root has 0, /home has 2, /home/u has 4.
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(Qt::UserRole, folder);
        item->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        ++depth;
    }
    // The last chain item is the folder itself. item() returns null on an empty list, which guards
    // the call.
    if (QListWidgetItem *current = item(count() - 1))
        setCurrentItem(current);
    // Subfolders sit one level deeper than the folder, since depth was incremented past it. Hidden
    // folders are left out because QDir::Hidden is not requested.
    const QStringList subfolders = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &sub : subfolders) {
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, this);
        item->setData(Qt::UserRole, QDir(m_path).absoluteFilePath(sub));
        item->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    }
    // This is emitted on every call, even for the same path. Dir1_Change then refreshes the file
    // list and the text.
    emit changed();
}

openform::openform(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("openform"));
    setWindowTitle(QStringLiteral("Megnyitás"));
    setFixedSize(lum::screen::twipsToPixelsX(7200), lum::screen::twipsToPixelsY(3180));

    // The places are measured for an 8-point face; the desktop's wider
    // default face would cut "Választott elérési út:".
    setFont(lum::ui::formFont(QStringLiteral("Arial"), 8));
    lum::ui::FormBuilder b(this);
    Drive1 = b.combo(QStringLiteral("Drive1"), {60, 210, 5625, 315});
    // Read from the mount table; a mount that does not answer is listed as a
    // drive with no disk in it and never holds the window.
    QStringList roots = lum::mounts::volumeFolders(lum::mounts::mountTable());
    // Duplicates are removed so that indexOf matches a single entry. If the working folder's mount
    // is not listed, the index is -1 and the first entry is chosen.
    roots.removeDuplicates();
    roots.sort();
    Drive1->addItems(roots);
    const int current = int(roots.indexOf(picker::driveOf(lum::data::workingFolder())));
    Drive1->setCurrentIndex(current >= 0 ? current : 0);

    File1 = b.make<QListWidget>(QStringLiteral("File1"), {2970, 533, 2715, 1845});
    Dir1 = b.make<DirList>(QStringLiteral("Dir1"), {60, 510, 2865, 1890});
    Label1 = b.label(QStringLiteral("Label1"), QStringLiteral("Választott elérési út:"), {60, 2460, 1815, 225});
    Text1 = b.edit(QStringLiteral("Text1"), {60, 2730, 5595, 285});
    Command1 = b.button(QStringLiteral("Command1"), QStringLiteral("Megnyit"), {5790, 150, 1245, 525});
    Command2 = b.button(QStringLiteral("Command2"), QStringLiteral("Mégse"), {5790, 840, 1245, 525});
    // megse and fajta are hidden labels that hold state. megse set to "Igen" marks a cancel, and
    // fajta holds the request code.
    megse = b.label(QStringLiteral("megse"), QStringLiteral("megse"), {});
    megse->hide();
    fajta = b.label(QStringLiteral("fajta"), QString(), {});
    fajta->hide();

    // activated fires only on user choice, so the constructor's setCurrentIndex does not probe any
    // drive.
    connect(Drive1, &QComboBox::activated, this, [this](int index) { Drive1_Change(Drive1->itemText(index)); });
    connect(Dir1, &DirList::changed, this, &openform::Dir1_Change);
    connect(Command1, &QPushButton::clicked, this, &openform::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &openform::Command2_Click);
    // Esc cancels, as "Mégse" does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &openform::Command2_Click);
}

void openform::changeEvent(QEvent *event)
{
    // This runs on every activation, so returning to the window resets the start folder and the
    // text.
    if (lum::ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void openform::Form_Activate()
{
    lum::screen::centre(this);
    const QString code = fajta->text();
    // Codes other than "4" and "5" widen Dir1 to 5625 twips and raise it over File1, which starts
    // at 2970. Codes "4" and "5" keep the narrower list, so the file list beside it stays visible.
    if (code != u"5" && code != u"4") {
        Drive1->resize(lum::screen::twipsToPixelsX(5625), Drive1->height());
        Dir1->resize(lum::screen::twipsToPixelsX(5625), Dir1->height());
        Dir1->raise();
    }
    Text1->clear();
    QString start = picker::currentFolderOfDrive(Drive1->currentText());
    if (code == u"5") {
        // Where the practice system's folder is missing, the picker starts
        // in the working folder.
        start = picker::akvoStartFolder();
        if (!QFileInfo(start).isDir())
            start = lum::data::workingFolder();
    }
    // The text is built from m_filePath, which listFiles set during this setPath. Example:
    // "/srv/data" + "/" + nothing selected gives "/srv/data/", trimmed back to "/srv/data". For
    // the root, "//" becomes "/".
    Dir1->setPath(start); // Dir1_Change lists the files and fills the text
    QString selected;
    if (QListWidgetItem *item = File1->currentItem(); item && item->isSelected())
        selected = item->text();
    Text1->setText(picker::dropTrailingSeparator(m_filePath + QLatin1Char('/') + selected));
}

void openform::listFiles(const QString &folder)
{
    // Form_Activate reads this when it builds the path text.
    m_filePath = folder;
    File1->clear();
    // Names match the pattern without regard to case, as on Windows.
    const QStringList names = QDir(folder).entryList({picker::filePattern(fajta->text())}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    File1->addItems(names);
}

void openform::Dir1_Change()
{
    listFiles(Dir1->path());
    // Any text the user typed is overwritten by the new folder's path.
    Text1->setText(picker::dropTrailingSeparator(Dir1->path()));
}

void openform::Drive1_Change(const QString &driveRoot)
{
    const QString folder = picker::currentFolderOfDrive(driveRoot);
    int error = 0;
    // Only FileNotFound and PermissionDenied are retried, with pending events processed between
    // attempts. Success or any other error ends the loop at once.
    for (int attempt = 0; attempt < kDriveRetries; ++attempt) {
        error = picker::folderError(folder);
        if (error != lum::err::FileNotFound && error != lum::err::PermissionDenied)
            break;
        QCoreApplication::processEvents(); // and try again, a bounded number of times
    }
    if (error == 0) {
        Dir1->setPath(folder);
        return;
    }
    // The folder list, the file list and the text keep the previous folder.
    if (error == lum::err::DeviceUnavailable)
        lum::ui::msgBox(kNincsFloppy, lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba"), this);
    else if (error != lum::err::PathFileAccess)
        lum::ui::msgBox(QStringLiteral("Hiba történt.A hibakód: %1 Tájékoztassa a rendszergazdát!").arg(error),
                        lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba"), this);
}

void openform::Command1_Click()
{
    // This flag lets closeEvent tell "Megnyit" apart from other ways of closing.
    m_accepted = true;
    // The output path stays empty while the caller's field is written. It is set to the plain text
    // afterwards, and closeEvent then replaces it with the text plus "/".
    setKimenetiUtvonal(QString());
    const QString text = Text1->text();
    const Caller *caller = callerOf(fajta->text());
    QWidget *window = caller ? loadedWindow(QString::fromLatin1(caller->window)) : nullptr;
    if (window) {
        // For levForm and Levform_tappenz, "/srv/out" is written as "/srv/out/". The other callers
        // get the text as it is.
        setControlText(window, QString::fromLatin1(caller->field), caller->addSeparator ? text + QLatin1Char('/') : text);
        window->setEnabled(true);
        // The drive panels; a folder whose file system cannot be read leaves them as they were.
        if (caller->panels) {
            // Panels are updated only for codes "1", "2" and "4", the rows whose panels flag is
            // true.
            const picker::DrivePanels p = picker::drivePanels(text);
            if (p.valid) {
                setControlText(window, QStringLiteral("SSPanel13"), p.drive);
                setControlText(window, QStringLiteral("SSPanel14"), p.total);
                setControlText(window, QStringLiteral("SSPanel15"), p.free);
            }
        }
    }
    setKimenetiUtvonal(text);
    close();
}

void openform::Command2_Click()
{
    // Marking the cancel in megse makes closeEvent skip setting the output path.
    megse->setText(QStringLiteral("Igen"));
    close();
}

void openform::closeEvent(QCloseEvent *event)
{
    // Only "Megnyit" leaves "megse" untouched: the close box is a cancel, so
    // that the output folder never differs from what the caller's panel shows.
    if (m_accepted && megse->text() != u"Igen" && !Text1->text().trimmed().isEmpty())
        setKimenetiUtvonal(Text1->text() + QLatin1Char('/'));
    // The caller is shown and enabled again however the window closes, which undoes the disabling
    // done by showOpenform.
    if (const Caller *caller = callerOf(fajta->text())) {
        if (QWidget *window = loadedWindow(QString::fromLatin1(caller->window))) {
            window->show();
            window->setEnabled(true);
            window->activateWindow();
            window->raise();
        }
    }
    QWidget::closeEvent(event);
}

openform *showOpenform(QWidget *caller, const QString &code, bool disableCaller)
{
    // If the window does not load as an openform, nullptr is returned and the caller stays
    // enabled.
    auto *picker = qobject_cast<openform *>(loadWindow(QStringLiteral("openform")));
    if (!picker)
        return nullptr;
    // Above its caller, which waits disabled under it.
    keepAbove(picker, caller);
    picker->show();
    picker->raise();
    picker->activateWindow();
    // The code is written after the window is shown. Every handler reads it from fajta at the time
    // it runs.
    picker->fajta->setText(code);
    // closeEvent's setEnabled(true) on the caller window reverses this.
    if (caller && disableCaller)
        caller->setEnabled(false);
    return picker;
}

} // namespace lum::shell
