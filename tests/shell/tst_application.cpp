// The program's last net: an exception that escapes a slot or an event
// handler is told (in Hungarian, never the statement), logged and survived.
#include "data/sqlerror.h"
#include "platform/dialogs.h"
#include "shell/application.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

// Each test runs under the lum::shell::Application built in main, so an exception thrown from a
// slot reaches that application's handler instead of ending the process.
class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void escapedFailuresAreToldAndSurvived_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("told");
        // Kind 0 is a SQLite busy error (code 5), which is told as the general failure line plus
        // the data layer's in-use text, joined by a newline.
        QTest::newRow("a held file") << 0 << lum::shell::kUnexpectedFailure + u'\n' + lum::data::kInUseText;
        QTest::newRow("another database failure")
            << 1
            << lum::shell::kUnexpectedFailure + QStringLiteral("\nHiba történt az adatbázis használata közben! (1)");
        // A failure that is not a database error is told with the general line only.
        QTest::newRow("anything else") << 2 << lum::shell::kUnexpectedFailure;
    }
    void escapedFailuresAreToldAndSurvived()
    {
        QFETCH(int, kind);
        QFETCH(QString, told);
        const auto fail = [kind] {
            if (kind == 0)
                throw lum::data::sqliteError(5, QStringLiteral("database is locked"),
                                             QStringLiteral("SELECT REND_NEV, SZORZO FROM SZAKREND"));
            if (kind == 1)
                throw lum::data::sqliteError(1, QStringLiteral("no such table: SZAKREND"),
                                             QStringLiteral("SELECT REND_NEV FROM SZAKREND"));
            throw std::runtime_error("out of something");
        };
        // The script collects every message box raised while it lives, so the test can compare
        // texts afterwards instead of waiting on a dialog.
        lum::ui::Script script;
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Leválogatás"), &window);
        int clicks = 0;
        // The lambda captures by reference; clicks counts slot entries, which shows whether clicks
        // still arrive after a throw.
        QObject::connect(button, &QPushButton::clicked, [&] {
            ++clicks;
            fail();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A click whose slot throws, and a timer whose slot throws.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("escaped")));
        // Each escaped exception must log one warning containing "escaped", and the matching
        // ignoreMessage has to come before the event that produces it.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("escaped")));
        bool fired = false;
        // With the window as context, the lambda runs from the event loop rather than from a
        // widget's input handling, which covers a second path out of the handler.
        QTimer::singleShot(0, &window, [&] {
            fired = true;
            fail();
        });
        // QTRY_VERIFY keeps spinning the event loop until the timer's slot has run.
        QTRY_VERIFY(fired);
        // The click and the timer each produce exactly one message with the same text, and the
        // last one is titled and marked as critical.
        QCOMPARE(script.texts(), QStringList({told, told}));
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));

        // The window goes on taking the user's clicks.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("escaped")));
        QTest::mouseClick(button, Qt::LeftButton);
        // The count of 2 proves that the first throw did not break the button's connection.
        QCOMPARE(clicks, 2);
        QVERIFY(window.isVisible());
    }
};

int main(int argc, char **argv)
{
    // The application has to exist before qExec; it is the object that catches what escapes the
    // slots, and the fixed 96 DPI keeps widget sizes the same on every machine.
    lum::shell::Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
