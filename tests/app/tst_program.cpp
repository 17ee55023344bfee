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
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
