// The one rule of when a window's activation rule runs: on its first
// activation after it is shown and whenever it becomes active after another
// window of the program; not when the user comes back from another program
// (except for a window that asks for it, the main window), nor after one of
// the program's message or input boxes or a pop-up.
#include "platform/activation.h"
#include "platform/fieldkeys.h"
#include "tests/support/programswitch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using lum::ui::ProgramReturn;
using namespace lum::test;

namespace {

// A window that counts the runs of its activation rule.
class Probe : public QWidget {
public:
    explicit Probe(ProgramReturn programReturn) : m_programReturn(programReturn)
    {
        new QLineEdit(this);
        list = new QComboBox(this);
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    }
    QComboBox *list;
    int activations = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (lum::ui::isActivation(this, event, m_programReturn))
            ++activations;
        QWidget::changeEvent(event);
    }

private:
    ProgramReturn m_programReturn;
};

} // namespace

class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void runsOnlyFromWithinTheProgram_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("window");     // activations of an ordinary window
        QTest::addColumn<int>("mainWindow"); // of a window that also counts a return from another program
        const auto row = [](const char *name, const char *steps, int window, int mainWindow) {
            QTest::newRow(name) << QString::fromLatin1(steps).split(QLatin1Char(' '), Qt::SkipEmptyParts) << window
                                << mainWindow;
        };
        row("first showing", "", 1, 1);
        row("another program", "away back", 1, 2);
        row("another program twice", "away back away back", 1, 3);
        row("another window of the program", "window back", 2, 2);
        row("another program, then another window", "away window back", 2, 2);
        row("another window, then another program", "window away back", 2, 2);
        row("a window without a field", "bare back", 2, 2);
        row("a disabled window of the program", "disabled back", 1, 2);
        row("a message box", "box back", 1, 1);
        row("an input box", "input back", 1, 1);
        row("a message box, then another program", "box back away back", 1, 2);
        row("a pop-up menu", "menu back", 1, 1);
        row("the list of a combo box", "list back", 1, 1);
        row("shown again by the program", "hide show back", 2, 2);
    }
    void runsOnlyFromWithinTheProgram()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, window);
        QFETCH(int, mainWindow);
        for (const auto &[programReturn, expected] :
             {std::pair{ProgramReturn::NoActivation, window}, std::pair{ProgramReturn::Activation, mainWindow}}) {
            Probe w(programReturn);
            w.show();
            QVERIFY(clickInto(&w));
            QCOMPARE(w.activations, 1);
            QWidget other;
            new QLineEdit(&other);
            QWidget bare; // nothing in it takes the focus (an about box)
            for (const QString &step : std::as_const(steps)) {
                if (step == u"away") {
                    QVERIFY(useAnotherProgram());
                } else if (step == u"back") {
                    QVERIFY(clickInto(&w));
                } else if (step == u"window" || step == u"bare") {
                    QWidget *into = step == u"window" ? &other : &bare;
                    into->show();
                    QVERIFY(clickInto(into));
                } else if (step == u"disabled") {
                    // Its child is open over it; a click still brings it to the front.
                    other.setEnabled(false);
                    other.show();
                    QVERIFY(clickInto(&other));
                } else if (step == u"box" || step == u"input") {
                    std::unique_ptr<QDialog> box;
                    if (step == u"box")
                        box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("t"),
                                                            QStringLiteral("x"));
                    else
                        box = std::make_unique<QInputDialog>();
                    box->show();
                    QVERIFY(clickInto(box.get()));
                } else if (step == u"menu") {
                    QMenu menu(&w);
                    menu.addAction(QStringLiteral("x"));
                    menu.popup(w.mapToGlobal(QPoint(10, 10)));
                    QTRY_VERIFY(menu.isVisible());
                    settleEvents();
                    menu.hide();
                } else if (step == u"list") {
                    w.list->showPopup();
                    QTRY_VERIFY(w.list->view()->isVisible());
                    settleEvents();
                    w.list->hidePopup();
                } else if (step == u"hide") {
                    w.hide();
                    settleEvents();
                } else if (step == u"show") {
                    w.show();
                }
            }
            QCOMPARE(w.activations, expected);
        }
    }

    // A field whose text is selected when the user enters it keeps the caret
    // when the user comes back from another program, so that typing goes on
    // where it stopped; coming back from another window of the program, it is
    // entered again.
    void fieldKeepsItsCaretThroughAnotherProgram()
    {
        QWidget w;
        auto *first = new QLineEdit(&w);
        auto *field = new QLineEdit(&w);
        field->setObjectName(QStringLiteral("field"));
        lum::ui::applyFocusStyle(first);
        lum::ui::applyFocusStyle(field);
        w.show();
        QVERIFY(clickInto(&w));
        QVERIFY(pressKey(Qt::Key_Tab));
        QCOMPARE(focusedName(), QStringLiteral("field"));
        QVERIFY(typeKeys(QStringLiteral("abc")));
        QVERIFY(useAnotherProgram());
        QVERIFY(clickInto(&w));
        QVERIFY(typeKeys(QStringLiteral("d")));
        QCOMPARE(field->text(), QStringLiteral("abcd"));

        QWidget other;
        new QLineEdit(&other);
        other.show();
        QVERIFY(clickInto(&other));
        QVERIFY(clickInto(&w));
        QVERIFY(typeKeys(QStringLiteral("x")));
        QCOMPARE(field->text(), QStringLiteral("x"));
    }

    // Each window keeps its own account: the window left for another program
    // was active last, the one shown meanwhile counts its first activation.
    void eachWindowOnItsOwn()
    {
        Probe first(ProgramReturn::NoActivation);
        first.show();
        QVERIFY(clickInto(&first));
        Probe second(ProgramReturn::NoActivation);
        second.show();
        QVERIFY(clickInto(&second));
        QVERIFY(useAnotherProgram());
        QVERIFY(clickInto(&second));
        QCOMPARE(second.activations, 1);
        QVERIFY(clickInto(&first));
        QCOMPARE(first.activations, 2);
        QVERIFY(useAnotherProgram());
        QVERIFY(clickInto(&second));
        QCOMPARE(second.activations, 2);
    }
};

QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
