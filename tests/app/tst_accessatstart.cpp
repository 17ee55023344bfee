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
#include <QTimer>
#include <QtTest>

class TestAccessAtStart : public QObject {
    Q_OBJECT
private slots:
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

        lum::app::registerAllWindows();
        lum::ui::Script script;
        bool sawMainWindow = false;
        QTimer::singleShot(300, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *main = qobject_cast<lum::shell::lumindul *>(w); main && main->isVisible())
                    sawMainWindow = true;
            QApplication::exit(0);
        });
        // A test must never hang: give up after a while.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(120000);

        const int code = lum::shell::runProgram(lum::exchange::convertWorkingFolderAtStart);
        lum::data::closeAll();
        QCOMPARE(code, 0);
        QVERIFY(sawMainWindow);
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
