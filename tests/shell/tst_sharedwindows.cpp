// The shared windows: the message window, the path picker and the about box.
#include "data/database.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/screen.h"
#include "shell/childwindows.h"
#include "shell/frmabout.h"
#include "shell/lumindul.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "shell/programvalues.h"
#include "shell/translations.h"
#include "tests/support/textfit.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

using namespace lum::shell;

namespace {

// A caller of the picker: the fields the picker writes back into.
QWidget *makeCaller(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    // Each label and line edit is named after a field the picker writes into and starts with the
    // text "earlier", so a test can tell whether the picker wrote into it or left it alone.
    for (const char *panel : {"SSPanel11", "SSPanel13", "SSPanel14", "SSPanel15", "utvonal"}) {
        auto *l = new QLabel(QStringLiteral("earlier"), w);
        l->setObjectName(QString::fromLatin1(panel));
    }
    for (const char *field : {"Text1", "Akvo_eleresi_ut"}) {
        auto *e = new QLineEdit(QStringLiteral("earlier"), w);
        e->setObjectName(QString::fromLatin1(field));
    }
    return w;
}

// Every name here gets a makeCaller factory in initTestCase, and cleanup deletes whichever of them
// is still loaded after each test.
const QStringList kCallers = {QStringLiteral("levForm"), QStringLiteral("Levform_tappenz"), QStringLiteral("KonvForm"),
                              QStringLiteral("OsszeMasolasForm"), QStringLiteral("Egyebparform")};

// Creates an empty file, or truncates an existing one; the file closes when f goes out of scope. A
// QVERIFY failure here returns from touch only, so the calling test records the failure but keeps
// running.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// Holds the tests for the message window (nemform through Uzenet_Mutat), the path picker (openform
// through showOpenform and the picker:: functions) and frmAbout, each checked through the controls
// and free functions the shell exposes.
class TestSharedWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. The lambda captures name by value, so each registered
    // factory builds a caller with its own object name when loadWindow asks for it.
    void initTestCase()
    {
        registerShellWindows();
        for (const QString &name : kCallers)
            registerWindow(name, [name] { return makeCaller(name); });
    }
    // Runs after every test function and every data row. It deletes the callers, the picker and
    // the message window still loaded, and clears kimenetiUtvonal, so each test starts with
    // nothing loaded and an empty path.
    void cleanup()
    {
        for (const QString &name : kCallers + QStringList{QStringLiteral("openform")})
            if (QWidget *w = loadedWindow(name))
                delete w;
        if (nemform::instance())
            delete nemform::instance();
        setKimenetiUtvonal(QString());
    }

    // --- message window

    void messageWindowDisablesItsCallerUntilClosed_data()
    {
        QTest::addColumn<int>("closing"); // 0 OK button, else the key
        QTest::newRow("OK") << 0;
        QTest::newRow("Enter on OK") << int(Qt::Key_Return);
        QTest::newRow("Esc on OK") << int(Qt::Key_Escape);
    }
    // Checks that the caller stays disabled while the message window is open and is enabled again
    // by each of the three ways of closing it.
    void messageWindowDisablesItsCallerUntilClosed()
    {
        QFETCH(int, closing);
        QWidget browser, other;
        browser.show();
        // other starts disabled and is never passed in, so the last check shows that closing the
        // message enables only its own caller.
        other.setEnabled(false);
        Uzenet_Mutat(QStringLiteral("Kódszótár nem módosítható!"), &browser);
        nemform *w = nemform::instance();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Figyelmeztetés"));
        QCOMPARE(w->SSPanel1->text(), QStringLiteral("Kódszótár nem módosítható!"));
        QVERIFY(!browser.isEnabled());
        if (closing == 0) {
            w->SSCommand1->click();
        } else {
            // The focus goes to OK first so that the Enter or Esc key reaches the button rather
            // than another widget.
            w->SSCommand1->setFocus();
            QTest::keyClick(w->SSCommand1, Qt::Key(closing));
        }
        // Lets pending close and deletion events run, so the instance checks below see the window
        // already unloaded.
        QCoreApplication::processEvents();
        QVERIFY(!nemform::instance()); // unloaded
        QVERIFY(browser.isEnabled());
        QVERIFY(!other.isEnabled()); // nothing else enabled as a side effect
    }

    // A second Uzenet_Mutat reuses the open window: it replaces the text and disables the new
    // caller. OK is left switched off, yet Esc still closes the window, while an ordinary key such
    // as A leaves it loaded.
    void messageWindowSecondCallReplacesTextAndCaller()
    {
        QWidget first, second;
        Uzenet_Mutat(QStringLiteral("Adatbázis tömörítése..."), &first);
        nemform *w = nemform::instance();
        w->SSCommand1->setEnabled(false); // a caller may switch OK off while it works
        Uzenet_Mutat(QStringLiteral("Nem módosítható!"), &second);
        QCOMPARE(nemform::instance(), w);
        QCOMPARE(w->SSPanel1->text(), QStringLiteral("Nem módosítható!"));
        QVERIFY(!second.isEnabled());
        QTest::keyClick(w, Qt::Key_A); // other keys do nothing
        QVERIFY(nemform::instance());
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(second.isEnabled());
    }

    // The message window and the path picker stay above the window that
    // asked for them (transient windows of it), so a click on that disabled
    // window cannot hide them; a message without a caller stays above the
    // main window.
    void sharedWindowsStayAboveTheirCaller()
    {
        // setMainWindow gives caller-less messages their parent. It is reset to nullptr at the end
        // because main is a stack widget that dies with this test.
        QWidget main, browser, second;
        setMainWindow(&main);
        Uzenet_Mutat(QStringLiteral("Nem módosítható!"), &browser);
        nemform *w = nemform::instance();
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), browser.windowHandle());
        Uzenet_Mutat(QStringLiteral("Kódszótár nem módosítható!"), &second);
        QCOMPARE(w->windowHandle()->transientParent(), second.windowHandle());
        // Passing no caller moves the same window's transient parent to the registered main
        // window.
        Uzenet_Mutat(QStringLiteral("Adatbázis tömörítése..."), nullptr);
        QCOMPARE(w->windowHandle()->transientParent(), main.windowHandle());
        w->close();
        QCoreApplication::processEvents();

        QWidget *lev = loadWindow(QStringLiteral("levForm"));
        lev->show();
        // Mode "1" on levForm; the returned picker must be transient for the caller that opened
        // it.
        openform *picker = showOpenform(lev, QStringLiteral("1"));
        QVERIFY(picker && picker->windowHandle());
        QCOMPARE(picker->windowHandle()->transientParent(), lev->windowHandle());
        picker->close();
        setMainWindow(nullptr);
    }

    // The message window takes the size of its text: a run's failure with its
    // cause and the files kept aside shows every line whole, inside the
    // window and above the OK button, also when the caller writes the text
    // into the panel while the window is shown; a short text keeps the
    // design size; a line longer than the screen wraps within it.
    void messageWindowShowsEveryLineOfItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written"); // into the panel of a window shown, else through Uzenet_Mutat
        // Three CRLF-separated parts: the report lines, the shared removed-medium text, and one
        // long line of renamed files that is expected to wrap.
        const QString weekly =
            QStringLiteral("A jelentés elkészült a munkakönyvtárban, de a kimeneti mappába nem került át:\r\n"
                           "1201.id, k0121001.007, KULDOTPF.txt, KULDOTPK.txt (68)\r\n")
            + lum::err::kMediumRemovedText
            + QStringLiteral("\r\nAz előző fájlok megmaradtak, de más néven: /media/pendrive/k0121001.007.lumaren-old-"
                             "Ab12Cd, /media/pendrive/KULDOTPF.txt.lumaren-old-Ab12Cd, /media/pendrive/KULDOTPK.txt."
                             "lumaren-old-Ab12Cd");
        QTest::newRow("short") << QStringLiteral("Leválogatás kész") << false;
        QTest::newRow("weekly report not delivered") << weekly << false;
        QTest::newRow("written into the panel") << weekly << true;
        QTest::newRow("closing words of two lines") << QStringLiteral(
            "Adatbázis tömörítése kész, a jelentés elkészült!\r\nKérem várjon, amíg a felbukkanó ablak automatikusan "
            "bezáródik!") << true;
        // Forty blanks each replaced by "szöveg " make one 280-character line with no CRLF, which
        // the row expects to be wider than the screen.
        QTest::newRow("a line longer than the screen") << QString(40, u' ').replace(u' ', QStringLiteral("szöveg "))
                                                       << false;
    }
    void messageWindowShowsEveryLineOfItsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, written);
        QWidget caller;
        caller.show();
        // For the written rows, the window opens with a short text and then gets the long one in
        // its panel, so the test covers resizing after setText while the window is already shown.
        Uzenet_Mutat(written ? QStringLiteral("Adatbázis tömörítése...") : text, &caller);
        nemform *w = nemform::instance();
        QVERIFY(w);
        if (written) {
            w->SSPanel1->setText(text);
            QCoreApplication::processEvents();
        }
        const QLabel *panel = w->SSPanel1;
        const QRect place = panel->contentsRect();
        const QFontMetrics metrics(panel->font());
        // Estimates the lines the panel needs. Each CRLF-separated line as wide as the panel or
        // narrower counts as one. A wider line counts as its word-wrapped bounding height divided
        // by the line spacing: if the wrapped height is 3 line spacings, it counts 3.
        int lines = 0;
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            const int width = metrics.horizontalAdvance(line);
            if (width <= place.width())
                ++lines;
            else // wrapped at the panel's width
                lines += metrics.boundingRect(QRect(0, 0, place.width(), 100000), Qt::TextWordWrap, line).height()
                         / metrics.lineSpacing();
        }
        // Every counted line must fit in the panel's contents height; the failure message prints
        // the count, the spacing and the height.
        QVERIFY2(lines * metrics.lineSpacing() <= place.height(),
                 qPrintable(QStringLiteral("%1 lines of %2 px in %3 px").arg(lines).arg(metrics.lineSpacing()).arg(
                     place.height())));
        // The panel and the OK button must both lie inside the window, and the button must start
        // at or below the panel's bottom edge, so they do not overlap.
        QVERIFY(w->rect().contains(panel->geometry()));
        QVERIFY(w->rect().contains(w->SSCommand1->geometry()));
        QVERIFY(w->SSCommand1->y() >= panel->geometry().bottom());
        const QRect screen = w->screen()->availableGeometry();
        QVERIFY2(w->width() <= screen.width(), qPrintable(QString::number(w->width())));
        // The design size is 6000 by 1800 twips, converted by the shell's own screen scaling.
        const QSize design(lum::screen::twipsToPixelsX(6000), lum::screen::twipsToPixelsY(1800));
        // Only the "short" row (16 characters) is under 20. It must keep exactly the design size,
        // while every longer text may only grow and must be re-centred horizontally within 1 px of
        // the screen's centre.
        if (text.size() < 20) {
            QCOMPARE(w->size(), design);
        } else {
            QVERIFY(w->width() >= design.width() && w->height() >= design.height());
            // Grown, it is centred on the screen again.
            QVERIFY(qAbs(w->frameGeometry().center().x() - w->screen()->geometry().center().x()) <= 1);
        }
        w->close();
        QCoreApplication::processEvents();
    }

    // The shared windows show their captions whole in the places they give them.
    void captionsFitTheirPlaces()
    {
        QWidget caller;
        Uzenet_Mutat(QStringLiteral("Adatbázis tömörítése..."), &caller);
        // cutTexts lists the captions that do not fit their widgets; an empty list means every
        // caption shows whole.
        QCOMPARE(lum::test::cutTexts(nemform::instance()), QStringList());
        nemform::instance()->close();
        QCoreApplication::processEvents();

        // The picker is opened in mode "4" without a caller; any cut captions are printed, joined
        // by ';', if the check fails.
        openform *picker = showOpenform(nullptr, QStringLiteral("4"));
        QVERIFY2(lum::test::cutTexts(picker).isEmpty(), qPrintable(lum::test::cutTexts(picker).join(u';')));
        picker->close();
        QCoreApplication::processEvents();

        auto *about = new frmAbout;
        about->show();
        QVERIFY2(lum::test::cutTexts(about).isEmpty(), qPrintable(lum::test::cutTexts(about).join(u';')));
        delete about;
    }

    // Qt's own texts are Hungarian: the standard buttons of every dialog.
    void qtTextsAreHungarian()
    {
        // Without the Qt catalogue, the button texts below would stay English, so the test stops
        // here with the package name as its message.
        QVERIFY2(lum::shell::installQtTranslations(), "qtbase_hu (Debian's qt6-translations-l10n) is not installed");
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                                 | QDialogButtonBox::No);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Mégse"));
        // The & is stripped because a translated text may carry a mnemonic marker.
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Igen"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Nem"));
    }

    void messageWindowStartsWithItsDesignText()
    {
        // Built directly rather than through Uzenet_Mutat, so the panel still holds the text set
        // in the window's design.
        auto *w = new nemform;
        QCOMPARE(w->SSPanel1->text(), QStringLiteral("A kódszótár nem módosítható!"));
        delete w;
    }

    // --- path picker

    void pickerRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The rows show that dropTrailingSeparator removes at most one trailing '/', never
        // shortens "/" itself, trims trailing blanks before looking for the separator, and returns
        // empty text unchanged.
        QTest::newRow("folder with separator") << "/home/adat/" << "/home/adat";
        QTest::newRow("folder without") << "/home/adat" << "/home/adat";
        QTest::newRow("two separators lose one") << "/home/adat//" << "/home/adat/";
        QTest::newRow("root of root + separator") << "//" << "/";
        QTest::newRow("root stays") << "/" << "/";
        QTest::newRow("trailing blanks: length of trimmed text") << "/adat/  " << "/adat";
        QTest::newRow("empty") << "" << "";
    }
    void pickerRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(picker::dropTrailingSeparator(text), expected);
    }

    void pickerPatterns()
    {
        // Modes "1" and "2" list text files, "3" dbf files, and "4" and "5" one fixed database
        // name each; an empty mode falls back to *.txt.
        QCOMPARE(picker::filePattern(QStringLiteral("1")), QStringLiteral("*.txt"));
        QCOMPARE(picker::filePattern(QStringLiteral("2")), QStringLiteral("*.txt"));
        QCOMPARE(picker::filePattern(QStringLiteral("3")), QStringLiteral("*.dbf"));
        QCOMPARE(picker::filePattern(QStringLiteral("4")), QStringLiteral("osszedata.mdb"));
        QCOMPARE(picker::filePattern(QStringLiteral("5")), QStringLiteral("AKVO.mdb"));
        QCOMPARE(picker::filePattern(QString()), QStringLiteral("*.txt"));
    }

    void pickerAcceptForTheFundReport()
    {
        // The picker is expected to start in this empty working folder, so the files touched here
        // are the only ones it lists.
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        touch(folder.file(QStringLiteral("kuldo.TXT")));
        touch(folder.file(QStringLiteral("b.txt")));
        touch(folder.file(QStringLiteral("c.dat")));
        QWidget *lev = loadWindow(QStringLiteral("levForm"));
        lev->show();
        openform *p = showOpenform(lev, QStringLiteral("1"));
        QVERIFY(!lev->isEnabled());
        p->Form_Activate();
        QCOMPARE(p->Text1->text(), folder.path()); // no trailing separator
        // In mode "1" the folder and drive lists are both 5625 twips wide.
        QCOMPARE(p->Dir1->width(), lum::screen::twipsToPixelsX(5625));
        QCOMPARE(p->Drive1->width(), lum::screen::twipsToPixelsX(5625));
        QStringList files;
        for (int i = 0; i < p->File1->count(); ++i)
            files << p->File1->item(i)->text();
        // c.dat is left out and the upper-case kuldo.TXT is still listed, so *.txt matches
        // regardless of case.
        QCOMPARE(files, (QStringList{QStringLiteral("b.txt"), QStringLiteral("kuldo.TXT")}));

        // Accepting unloads the picker, writes the folder with one '/' appended into SSPanel11 and
        // kimenetiUtvonal, and enables the caller again.
        p->Command1_Click();
        QCoreApplication::processEvents();
        QVERIFY(!loadedWindow(QStringLiteral("openform")));
        QCOMPARE(controlText(lev, QStringLiteral("SSPanel11")), folder.path() + u'/');
        QCOMPARE(kimenetiUtvonal(), folder.path() + u'/');
        QVERIFY(lev->isEnabled());
        // SSPanel13 names the mount root that QStorageInfo finds for the folder.
        const QString root = QStorageInfo(folder.path()).rootPath();
        QCOMPARE(controlText(lev, QStringLiteral("SSPanel13")), QStringLiteral("Meghajtó: ") + root + QStringLiteral(" - "));
        // Sizes in kilobytes, digits grouped by threes with a blank.
        static const QRegularExpression total(QStringLiteral("^Teljes lemezterület: \\d{1,3}( \\d{3})* kb \r\n$"));
        static const QRegularExpression free(QStringLiteral("^Szabad lemezterület: \\d{1,3}( \\d{3})* kb \r\n$"));
        // Both size panels must match the pattern, such as "12 345 678 kb \r\n"; an ungrouped
        // "12345678" would fail.
        QVERIFY2(total.match(controlText(lev, QStringLiteral("SSPanel14"))).hasMatch(),
                 qPrintable(controlText(lev, QStringLiteral("SSPanel14"))));
        QVERIFY2(free.match(controlText(lev, QStringLiteral("SSPanel15"))).hasMatch(),
                 qPrintable(controlText(lev, QStringLiteral("SSPanel15"))));
    }

    // The picker appends its separator without checking for one already there, so a typed "/x/"
    // comes out as "/x//" in both the panel and kimenetiUtvonal.
    void pickerTypedPathWithSeparatorGetsASecondOne()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QWidget *lev = loadWindow(QStringLiteral("Levform_tappenz"));
        openform *p = showOpenform(lev, QStringLiteral("2"));
        p->Form_Activate();
        p->Text1->setText(folder.path() + u'/');
        p->Command1_Click();
        QCOMPARE(controlText(lev, QStringLiteral("SSPanel11")), folder.path() + QStringLiteral("//"));
        QCOMPARE(kimenetiUtvonal(), folder.path() + QStringLiteral("//"));
    }

    // The root keeps its "/" in Text1, and accepting appends another one, giving "//".
    void pickerRootFolder()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QWidget *lev = loadWindow(QStringLiteral("levForm"));
        openform *p = showOpenform(lev, QStringLiteral("1"));
        p->Form_Activate();
        p->Dir1->setPath(QStringLiteral("/"));
        QCOMPARE(p->Text1->text(), QStringLiteral("/"));
        p->Command1_Click();
        QCOMPARE(controlText(lev, QStringLiteral("SSPanel11")), QStringLiteral("//"));
    }

    void pickerCancelAndCloseBoxChangeNothing_data()
    {
        QTest::addColumn<int>("closing");
        QTest::newRow("Mégse") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Esc") << 2;
    }
    // Cancel, the close box and Esc must all unload the picker and leave the caller's panel,
    // kimenetiUtvonal and the caller's enabled and visible state untouched.
    void pickerCancelAndCloseBoxChangeNothing()
    {
        QFETCH(int, closing);
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QDir(folder.path()).mkdir(QStringLiteral("jelentes"));
        // A known earlier path, so the test can see that closing without accepting does not
        // overwrite it.
        setKimenetiUtvonal(QStringLiteral("/media/usb/"));
        QWidget *lev = loadWindow(QStringLiteral("levForm"));
        openform *p = showOpenform(lev, QStringLiteral("1"));
        p->Form_Activate();
        // Moving into a subfolder changes Text1; the closing step below must not carry that change
        // out.
        p->Dir1->setPath(folder.file(QStringLiteral("jelentes")));
        QCOMPARE(p->Text1->text(), folder.file(QStringLiteral("jelentes")));
        if (closing == 1) {
            p->close();
        } else if (closing == 2) {
            p->activateWindow();
            // Waits until the picker is the active window, so that the Esc sent by pressKey
            // reaches it.
            QVERIFY(QTest::qWaitForWindowActive(p));
            QVERIFY(lum::test::pressKey(Qt::Key_Escape));
        } else {
            p->Command2_Click();
        }
        QCoreApplication::processEvents();
        QVERIFY(!loadedWindow(QStringLiteral("openform")));
        QCOMPARE(controlText(lev, QStringLiteral("SSPanel11")), QStringLiteral("earlier"));
        QCOMPARE(kimenetiUtvonal(), QStringLiteral("/media/usb/"));
        QVERIFY(lev->isEnabled());
        QVERIFY(lev->isVisible());
    }

    // Mode "4" on the exchange-copy caller: only the fixed database name is listed, matched
    // regardless of case, and masik.mdb is left out.
    void pickerExchangeDatabase()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        touch(folder.file(QStringLiteral("OsszeData.MDB")));
        touch(folder.file(QStringLiteral("masik.mdb")));
        QWidget *x = loadWindow(QStringLiteral("OsszeMasolasForm"));
        openform *p = showOpenform(x, QStringLiteral("4"));
        p->Form_Activate();
        // In this mode the folder list is 2865 twips wide, unlike the 5625 of mode "1".
        QCOMPARE(p->Dir1->width(), lum::screen::twipsToPixelsX(2865));
        QCOMPARE(p->File1->count(), 1);
        QCOMPARE(p->File1->item(0)->text(), QStringLiteral("OsszeData.MDB"));
        p->Command1_Click();
        // The utvonal field gets the folder as it is, while kimenetiUtvonal still gets a '/'
        // appended.
        QCOMPARE(controlText(x, QStringLiteral("utvonal")), folder.path()); // no separator added
        QVERIFY(controlText(x, QStringLiteral("SSPanel13")).startsWith(QStringLiteral("Meghajtó: ")));
        QCOMPARE(kimenetiUtvonal(), folder.path() + u'/');
    }

    void pickerConversionAndPracticeFolders()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // HOME points at a temporary folder, so akvoStartFolder resolves inside it; the old value
        // is restored once mode "5" is done.
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString akvo = picker::akvoStartFolder();
        QVERIFY(akvo.startsWith(home.path()));
        QVERIFY(QDir().mkpath(akvo));
        // The lower-case akvo.mdb is still the one file listed for the AKVO.mdb pattern.
        touch(akvo + QStringLiteral("/akvo.mdb"));

        QWidget *e = loadWindow(QStringLiteral("Egyebparform"));
        openform *p = showOpenform(e, QStringLiteral("5"));
        p->Form_Activate();
        QCOMPARE(p->Text1->text(), akvo);
        QCOMPARE(p->File1->count(), 1);
        p->Command1_Click();
        QCOMPARE(controlText(e, QStringLiteral("Akvo_eleresi_ut")), akvo);
        QCOMPARE(controlText(e, QStringLiteral("SSPanel13")), QStringLiteral("earlier")); // no panels for "5"

        // Without the practice system's folder the picker starts in the working folder.
        QVERIFY(QDir(akvo).removeRecursively());
        p = showOpenform(e, QStringLiteral("5"));
        p->Form_Activate();
        QCOMPARE(p->Text1->text(), folder.path());
        p->close();
        qputenv("HOME", oldHome);

        // The conversion window stays enabled and gets the folder as it is.
        QWidget *k = loadWindow(QStringLiteral("KonvForm"));
        // The third argument false leaves the caller enabled, as the next check shows; mode "3"
        // writes the folder into Text1 without a separator.
        p = showOpenform(k, QStringLiteral("3"), false);
        QVERIFY(k->isEnabled());
        p->Form_Activate();
        p->Command1_Click();
        QCOMPARE(controlText(k, QStringLiteral("Text1")), folder.path());
    }

    void pickerDriveChangeToAMissingFolderKeepsTheFolder()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        // script records the messages shown while it lives; the test reads their texts and the
        // last message's title afterwards.
        lum::ui::Script script;
        openform *p = showOpenform(nullptr, QStringLiteral("1"));
        p->Form_Activate();
        // A drive path that does not exist produces one "Hiba" message carrying code 53 and leaves
        // both the folder list and Text1 on the working folder.
        p->Drive1_Change(QStringLiteral("/nincs/ilyen/meghajto"));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt.A hibakód: 53 Tájékoztassa a rendszergazdát!")});
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QCOMPARE(p->Dir1->path(), folder.path());
        QCOMPARE(p->Text1->text(), folder.path());
    }

    void pickerFolderErrors()
    {
        // folderError returns 0 for an existing folder and 53 for a missing one, the same code
        // that the drive-change message carries.
        QCOMPARE(picker::folderError(QDir::tempPath()), 0);
        QCOMPARE(picker::folderError(QStringLiteral("/nincs/ilyen")), 53);
    }

    // --- about box

    void aboutBoxHistory()
    {
        auto *w = new frmAbout;
        QCOMPARE(w->windowTitle(), QStringLiteral("A programról"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral(" Verzókövetés:"));
        int versions = 0, changes = 0;
        QStringList lines;
        // Walks the history one block at a time. Blocks starting with 'v' must be bold version
        // headings, and every other block must be a plain change line.
        for (QTextBlock b = w->Rich1->document()->begin(); b.isValid(); b = b.next()) {
            lines << b.text();
            const bool bold = b.begin().fragment().charFormat().fontWeight() == QFont::Bold;
            if (b.text().startsWith(u'v')) {
                QVERIFY2(bold, qPrintable(b.text()));
                ++versions;
            } else {
                QVERIFY2(!bold, qPrintable(b.text()));
                ++changes;
            }
        }
        // 11 headings plus 23 changes make the 34 blocks that the closing test below expects on
        // each opening.
        QCOMPARE(versions, 11);
        QCOMPARE(changes, 23);
        QCOMPARE(lines.first(), kVersion);
        QCOMPARE(lines.at(1), QStringLiteral(" - Fejelés nyomtatás (régi receptíró használata csak fejelésre)"));
        QCOMPARE(lines.last(), QStringLiteral(" - adatlap: közgyógyigazolvány adatok kezelése."));
        // A trailing newline would end the text with an empty block, which the loop above would
        // count as a change.
        QVERIFY(!w->Rich1->toPlainText().endsWith(u'\n'));
        delete w;
    }

    void aboutBoxClosingEnablesTheMainWindow_data()
    {
        QTest::addColumn<int>("closing");
        QTest::newRow("OK") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("Enter") << 3;
    }
    void aboutBoxClosingEnablesTheMainWindow()
    {
        QFETCH(int, closing);
        lum::test::WorkFolder folder;
        // The database gets one intezet row before lumindul is built.
        lum::data::exec(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev) VALUES ('x')"));
        lumindul main;
        // Opens the box twice to check that a second opening rebuilds the history instead of
        // appending to it; that would give 68 blocks.
        for (int opening = 0; opening < 2; ++opening) {
            // The menu item "nevj" opens the about box and disables the main window while the box
            // is shown.
            main.runItem(QStringLiteral("nevj"));
            auto *about = qobject_cast<frmAbout *>(loadedWindow(QStringLiteral("frmAbout")));
            QVERIFY(about && about->isVisible());
            QVERIFY(!main.isEnabled());
            QCOMPARE(about->Rich1->document()->blockCount(), 34); // written once per opening
            if (closing == 1) {
                about->close();
            } else if (closing == 2) {
                about->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(about));
                // Esc is sent to the history box itself, so the box must still close when that box
                // has the focus.
                QTest::keyClick(about->Rich1, Qt::Key_Escape); // also from the history box
            } else if (closing == 3) {
                about->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(about));
                QVERIFY(lum::test::pressKey(Qt::Key_Return)); // wherever the focus stands
            } else {
                about->cmdOK->click();
            }
            QCoreApplication::processEvents();
            QVERIFY(main.isEnabled());
            QVERIFY(!loadedWindow(QStringLiteral("frmAbout")));
        }
    }
};

QTEST_MAIN(TestSharedWindows)
#include "tst_sharedwindows.moc"
