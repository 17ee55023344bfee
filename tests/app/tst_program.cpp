// The whole program: started in a fresh sample working folder on the
// offscreen platform, it shows its main window and quits cleanly by its exit
// menu, releasing the folder for the next start.
#include "app/windows.h"
#include "data/workfolder.h"
#include "platform/dialogs.h"
#include "platform/singleinstance.h"
#include "shell/lumindul.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void startsAndQuitsByTheExitMenu()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(folder.path(), true), QString());

        lum::app::registerAllWindows();
        lum::ui::Script script;
        script.answer(lum::ui::Yes); // "Valóban ki akar lépni?"
        bool sawMainWindow = false;
        QTimer::singleShot(300, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *main = qobject_cast<lum::shell::lumindul *>(w); main && main->isVisible()) {
                    sawMainWindow = true;
                    main->exitQuestion();
                }
            }
        });
        // A test must never hang: give up after a while.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(20000);

        const int code = lum::shell::runProgram();
        QVERIFY(sawMainWindow);
        QCOMPARE(code, 0);
        QVERIFY(script.texts().contains(QStringLiteral("Valóban ki akar lépni?")));
        // The sample folder is complete: no start-up warning was shown.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Valóban ki akar lépni?")});
        // The folder is free again for the next start.
        lum::SingleInstance next(folder.path());
        QVERIFY(!next.anotherWasRunning());
    }

    // A copy on another machine ended without closing (a power cut, a kill)
    // and left its lock in the shared folder: the start is refused as ever,
    // and the message says which machine holds the lock and which file to
    // delete when the program does not run there. The lock is not taken over.
    void lockOfAnotherMachineIsNamed()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(folder.path(), true), QString());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("lumaren.lock"));
        const QByteArray left = "4242\nlumaren\nRENDELO-2\n";
        {
            QFile lock(path);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(left);
        }
        lum::app::registerAllWindows();
        lum::ui::Script script;
        script.answer(lum::ui::No);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(20000);

        QCOMPARE(lum::shell::runProgram(), 0);
        QCOMPARE(script.shown().size(), 1);
        const QStringList lines = script.last().text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("A program már fut egy példányban!"));
        QVERIFY2(lines.size() == 2 && lines.at(1).contains(QStringLiteral(" RENDELO-2 "))
                     && lines.at(1).contains(QDir::toNativeSeparators(path)),
                 qPrintable(script.last().text));
        QCOMPARE(script.last().title, QStringLiteral("Figyelmeztetés"));
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), left);
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
