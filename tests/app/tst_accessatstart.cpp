// The whole program started in a working folder that holds a damaged Access
// file (one changed byte that sends the Access library into an endless loop
// taking memory): the built program's reader child is stopped at its limits,
// the start-up message names the file, the file is left as it was, and the
// main window opens.
#include "app/windows.h"
#include "data/database.h"
#include "data/workfolder.h"
#include "exchange/accessconversion.h"
#include "exchange/accessdb.h"
#include "platform/dialogs.h"
#include "shell/lumindul.h"
#include "tests/exchange/accessreader.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs the program as main() does, until its main window is on the screen
// (then it is closed); look is called four times a second meanwhile, also
// while the start-up works. Returns the program's exit code, 99 when no main
// window was seen within a minute.
int runUntilMainWindow(const std::function<void()> &look)
{
    bool sawMainWindow = false;
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, [&] {
        look();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<lum::shell::lumindul *>(w); main && main->isVisible()) {
                sawMainWindow = true;
                QApplication::exit(0);
            }
    });
    looking.start(250);
    QTimer watchdog; // a test must never hang
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(60000);
    const int code = lum::shell::runProgram(lum::exchange::convertWorkingFolderAtStart);
    lum::data::closeAll();
    return sawMainWindow ? code : 99;
}

} // namespace

class TestAccessAtStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { lum::app::registerAllWindows(); }

    // A reader that falls silent: from the first second a small window names
    // the file and counts the wait, repainting while the child is waited on;
    // at the silence limit the file is named and the main window opens.
    void aStalledReaderIsShownWhileItIsWaitedOn()
    {
        QTemporaryDir programs;
        const QString stalled = programs.filePath(QStringLiteral("stalled-reader"));
        {
            QFile script(stalled);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexec sleep 60\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        lum::exchange::setAccessReaderProgram(stalled);
        lum::exchange::setAccessReaderLimits({qint64(384) << 20, 5, 3});
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(folder.path(), true), QString());
        const QString access = folder.path() + QStringLiteral("/diagnos.mdb");
        QVERIFY(QFile::remove(access));
        lum::test::damagedAccessFile(access);

        lum::ui::Script script;
        QStringList shown; // what the window said at each look
        const int code = runUntilMainWindow([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"accessConversion" && w->isVisible())
                    shown << w->findChild<QLabel *>(QStringLiteral("file"))->text() + u'|'
                                 + w->findChild<QLabel *>(QStringLiteral("waiting"))->text();
        });
        lum::exchange::setAccessReaderLimits(lum::test::kAccessReaderTestLimits);
        QCOMPARE(code, 0);
        // Looked at four times a second through the three seconds of silence.
        QVERIFY2(shown.size() >= 8, qPrintable(shown.join(u'/')));
        QVERIFY(shown.first().startsWith(QStringLiteral("A(z) diagnos.mdb átalakítása...|")));
        QVERIFY2(shown.contains(QStringLiteral("A(z) diagnos.mdb átalakítása...|Várakozás az olvasóra: 2 mp")),
                 qPrintable(shown.join(u'/')));
        QCOMPARE(script.texts().value(0).section(u'.', 0, 1),
                 QStringLiteral("A(z) diagnos.mdb Access-adatbázis átalakítása nem sikerült: A(z) diagnos"));
        QVERIFY(script.texts().value(0).contains(QStringLiteral("az olvasás 3 másodperc alatt sem haladt")));
    }

    void aDamagedAccessFileIsNamedAndTheProgramStarts()
    {
        lum::exchange::setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM));
        lum::exchange::setAccessReaderLimits(lum::test::kAccessReaderTestLimits);
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(folder.path(), true), QString());
        // An installation's code table brought over, damaged on the way.
        const QString damaged = folder.path() + QStringLiteral("/diagnos.mdb");
        QVERIFY(QFile::remove(damaged));
        lum::test::damagedAccessFile(damaged);
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        file.close();

        lum::ui::Script script;
        const int code = runUntilMainWindow([] {});
        QCOMPARE(code, 0);
        QVERIFY(!script.texts().isEmpty());
        QVERIFY2(script.texts().first().startsWith(QStringLiteral(
                     "A(z) diagnos.mdb Access-adatbázis átalakítása nem sikerült: A(z) diagnos.mdb nem olvasható")),
                 qPrintable(script.texts().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    }
};

QTEST_MAIN(TestAccessAtStart)
#include "tst_accessatstart.moc"
