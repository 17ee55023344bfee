// The seams tests control: clock, message and input boxes, starting programs,
// plus the small platform services (date text, masks, error numbers, lock).
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/fileerrors.h"
#include "platform/maskededit.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/singleinstance.h"
#include "tests/support/userkeys.h"
#include "tests/support/waitlimit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

class TestSeams : public QObject {
    Q_OBJECT
private slots:
    void clockCanBePinnedAndRestored()
    {
        const QDateTime moment(QDate(2026, 12, 27), QTime(9, 30, 0));
        {
            lum::clock::FixedClock pin(moment);
            QCOMPARE(lum::clock::today(), QDate(2026, 12, 27));
            QCOMPARE(lum::clock::time(), QTime(9, 30, 0));
            {
                lum::clock::FixedClock inner(moment.addDays(1));
                QCOMPARE(lum::clock::today(), QDate(2026, 12, 28));
            }
            QCOMPARE(lum::clock::today(), QDate(2026, 12, 27));
        }
        QVERIFY(qAbs(lum::clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void dateTextIsBuiltFromDateParts()
    {
        QCOMPARE(lum::dates::toText(QDate(2026, 1, 5)), QStringLiteral("2026.01.05."));
        QCOMPARE(lum::dates::toText(QDate()), lum::dates::kEmptyDate);
        QCOMPARE(lum::dates::kEmptyDate.size(), 11);
        QCOMPARE(lum::dates::fromText(QStringLiteral("2024.02.29.")), QDate(2024, 2, 29));
        QVERIFY(!lum::dates::fromText(QStringLiteral("2023.02.29.")).isValid());
        QVERIFY(!lum::dates::fromText(lum::dates::kEmptyDate).isValid());
        QVERIFY(!lum::dates::fromText(QStringLiteral("2024.1.5.")).isValid());
        QVERIFY(lum::dates::isEmptyDate(QStringLiteral("    .  .  .")));
        QVERIFY(lum::dates::isEmptyDate(QStringLiteral("____.__.__.")));
        QCOMPARE(lum::dates::compactDate(QStringLiteral("2026.12.14.")), QStringLiteral("20261214"));
        QCOMPARE(lum::dates::compactTime(QStringLiteral("09:30:00")), QStringLiteral("0930"));
        QCOMPARE(lum::dates::visitTime(QStringLiteral("09:30")), QStringLiteral("09:30:00"));
        QCOMPARE(lum::dates::period(2026, 3), QStringLiteral("202603"));
    }

    void maskedDateFieldReadsLikeTheOriginal()
    {
        lum::ui::MaskedEdit date(QStringLiteral("####.##.##."));
        QCOMPARE(date.maskText(), QStringLiteral("    .  .  ."));
        QVERIFY(date.isEmptyMask());
        date.setMaskText(QStringLiteral("2026.12.14."));
        QCOMPARE(date.maskText(), QStringLiteral("2026.12.14."));
        QVERIFY(!date.isEmptyMask());
        date.clearMask();
        QCOMPARE(date.maskText(), lum::dates::kEmptyDate);

        lum::ui::MaskedEdit underscored(QStringLiteral("####.##.##."), QLatin1Char('_'));
        QCOMPARE(underscored.maskText(), QStringLiteral("____.__.__."));

        lum::ui::MaskedEdit time(QStringLiteral("##:##:##"));
        QTest::keyClicks(&time, QStringLiteral("0930"));
        QCOMPARE(time.maskText(), QStringLiteral("09:30:  "));
        // letters are refused by the mask
        lum::ui::MaskedEdit typed(QStringLiteral("####.##.##."));
        QTest::keyClicks(&typed, QStringLiteral("20x26"));
        QCOMPARE(typed.maskText(), QStringLiteral("2026.  .  ."));
    }

    // A click into the empty part of a masked field, right of a separator,
    // must not leave the cursor where typed digits are dropped; a click among
    // typed digits stays where it was made.
    void maskedFieldClickedInItsEmptyPart_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("clickAt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty, clicked at the end") << QString() << 11 << "20261214"
                                                   << "2026.12.14.";
        QTest::newRow("empty, clicked in the day") << QString() << 9 << "2026"
                                                   << "2026.  .  .";
        QTest::newRow("year typed, clicked in the day") << "2026" << 10 << "1214"
                                                        << "2026.12.14.";
        QTest::newRow("filled, clicked on the month") << "20261214" << 5 << "0"
                                                      << "2026.02.14.";
    }
    void maskedFieldClickedInItsEmptyPart()
    {
        QFETCH(QString, before);
        QFETCH(int, clickAt);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        lum::ui::MaskedEdit date(QStringLiteral("####.##.##."));
        date.resize(200, 24);
        date.show();
        QVERIFY(QTest::qWaitForWindowExposed(&date));
        date.setText(before);
        // the point just right of the place's left edge
        date.setCursorPosition(clickAt);
        const QPoint at(date.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 1, date.height() / 2);
        date.setCursorPosition(0);
        QTest::mouseClick(&date, Qt::LeftButton, {}, at);
        if (before.size() == 8)
            QCOMPARE(date.cursorPosition(), clickAt); // among the digits: as clicked
        QTest::keyClicks(&date, typed);
        QCOMPARE(date.maskText(), after);
    }

    void scriptedMessageBoxesRecordAndAnswer()
    {
        lum::ui::Script script;
        script.answer(lum::ui::No);
        QCOMPARE(lum::ui::msgBox(QStringLiteral("Valóban ki akar lépni?"), lum::ui::YesNo | lum::ui::Question,
                                 QStringLiteral("Kilép")),
                 int(lum::ui::No));
        // no title: the program's own
        QCOMPARE(lum::ui::msgBox(QStringLiteral("Adatok eltárolása megtörtént!"), lum::ui::Information),
                 int(lum::ui::Ok));
        // unscripted Yes/No answers with its first button and is counted
        QCOMPARE(lum::ui::msgBox(QStringLiteral("?"), lum::ui::YesNo), int(lum::ui::Yes));
        QCOMPARE(script.shown().size(), 3);
        QCOMPARE(script.shown()[0].title, QStringLiteral("Kilép"));
        QCOMPARE(script.shown()[0].icon(), int(lum::ui::Question));
        QCOMPARE(script.shown()[0].buttons(), int(lum::ui::YesNo));
        QCOMPARE(script.shown()[1].title, QStringLiteral("lumaren"));
        QCOMPARE(script.unscripted(), 2);
    }

    void scriptedInputBox()
    {
        lum::ui::Script script;
        script.input(QStringLiteral("Kovács"));
        script.input(QStringLiteral("ignored"), false);
        bool ok = false;
        QCOMPARE(lum::ui::inputBox(QStringLiteral("Név:"), QString(), QString(), &ok), QStringLiteral("Kovács"));
        QVERIFY(ok);
        QCOMPARE(lum::ui::inputBox(QStringLiteral("Név:"), QString(), QString(), &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(script.texts(), QStringList({QStringLiteral("Név:"), QStringLiteral("Név:")}));
    }

    void withoutAScriptOffscreenNeverBlocks()
    {
        // The offscreen platform cannot show a dialog: the first button answers.
        QCOMPARE(lum::ui::msgBox(QStringLiteral("x"), lum::ui::YesNo | lum::ui::Critical), int(lum::ui::Yes));
        bool ok = true;
        QCOMPARE(lum::ui::inputBox(QStringLiteral("x"), QString(), QString(), &ok), QString());
        QVERIFY(!ok);
    }

    void programsStartByAbsolutePathOnly()
    {
        QVERIFY(!lum::process::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")}));
        QList<lum::process::StartRequest> started;
        {
            lum::process::StarterOverride record([&](const lum::process::StartRequest &r) {
                started.append(r);
                return true;
            });
            QVERIFY(lum::process::startDetached(QStringLiteral("/opt/x/arj"), {QStringLiteral("a"), QStringLiteral("x y.arj")}));
        }
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].arguments, QStringList({QStringLiteral("a"), QStringLiteral("x y.arj")}));
        QVERIFY(lum::process::besideExecutable(QStringLiteral("konvertal221.exe")).startsWith(QLatin1Char('/')));
    }

    // A program waited for lets a window repaint meanwhile (its waiting
    // function runs between slices); the exit status and the time-out hold.
    void aProgramWaitedForLetsTheWindowRepaint()
    {
        int calls = 0;
        {
            const lum::process::WaitingWhileRunning waiting([&] { ++calls; });
            QCOMPARE(lum::process::runAndWait(QStringLiteral("/bin/sh"),
                                              {QStringLiteral("-c"), QStringLiteral("sleep 0.5; exit 3")}),
                     3);
            QVERIFY2(calls >= 2, qPrintable(QString::number(calls)));
            QCOMPARE(lum::process::runAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("5")}, QString(), 300),
                     lum::process::kCrashed);
        }
        const int before = calls;
        QCOMPARE(
            lum::process::runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3")}),
            0);
        QCOMPARE(calls, before); // none once the object is gone
    }

    // A program that ends while the window's events run (the waiting
    // function, in which the window takes in the program's end) has ended
    // with its own status: never taken for one that did not end in time and
    // killed, as the archiver was under load. What it wrote is kept.
    void aProgramEndingDuringTheWindowsEventsKeepsItsStatus()
    {
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go")), pid = dir.filePath(QStringLiteral("pid"));
        bool endTakenIn = false;
        {
            const lum::process::WaitingWhileRunning waiting([&] {
                if (endTakenIn)
                    return;
                // The program ends only now, once told to, and the window's
                // events take its end in before the next slice of the wait.
                if (QFile told(go); !told.open(QIODevice::WriteOnly))
                    return;
                QDeadlineTimer limit(lum::test::kWaitLimitMs);
                QString proc;
                while (!limit.hasExpired()) {
                    QCoreApplication::processEvents();
                    if (proc.isEmpty()) {
                        QFile f(pid);
                        if (f.open(QIODevice::ReadOnly))
                            proc = QStringLiteral("/proc/") + QString::fromLatin1(f.readAll().trimmed());
                    } else if (!QFileInfo::exists(proc)) {
                        break;
                    }
                    QThread::msleep(5);
                }
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                endTakenIn = true;
            });
            QByteArray output;
            const QString script = QStringLiteral("echo $$ > pid.tmp && mv pid.tmp pid; "
                                                  "while [ ! -e go ]; do sleep 0.01; done; "
                                                  "echo \"Can't open lum1201.arj.tmp\"; exit 6");
            QCOMPARE(lum::process::runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir.path(),
                                              lum::test::kWaitLimitMs, &output),
                     6);
            QVERIFY(endTakenIn);
            QCOMPARE(output, QByteArray("Can't open lum1201.arj.tmp\n"));
        }
        // Without a window the output is kept the same way.
        QByteArray output;
        QCOMPARE(lum::process::runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo a; echo b >&2")},
                                          QString(), lum::test::kWaitLimitMs, &output),
                 0);
        QCOMPARE(output, QByteArray("a\nb\n"));
    }

    // Work run beside the window (a large file written and synced) lets it
    // repaint the same way, on a thread of its own: the waiting function runs
    // on the caller's thread while the work runs on another; an exception of
    // the work comes back to the caller; without a waiting function the work
    // simply runs.
    void workBesideTheWindowLetsItRepaint()
    {
        const std::thread::id caller = std::this_thread::get_id();
        int calls = 0;
        bool callsOnCaller = true;
        std::thread::id worker;
        {
            const lum::process::WaitingWhileRunning waiting([&] {
                ++calls;
                callsOnCaller = callsOnCaller && std::this_thread::get_id() == caller;
            });
            lum::process::runBeside([&] {
                worker = std::this_thread::get_id();
                std::this_thread::sleep_for(std::chrono::milliseconds(4 * lum::process::kWaitSliceMs));
            });
            QVERIFY2(calls >= 2, qPrintable(QString::number(calls)));
            QVERIFY(callsOnCaller);
            QVERIFY(worker != caller);
            bool thrown = false;
            try {
                lum::process::runBeside([] { throw std::runtime_error("disk full"); });
            } catch (const std::runtime_error &) {
                thrown = true;
            }
            QVERIFY(thrown);
        }
        lum::process::runBeside([&] { worker = std::this_thread::get_id(); });
        QCOMPARE(worker, caller);

        // Work started beside and waited for later: on a thread of its own;
        // the wait on the window's thread runs its events meanwhile, with no
        // waiting function set; the work's exception is thrown at the wait.
        std::atomic<bool> release{false};
        bool timerRan = false;
        lum::process::StartedBeside started([&] {
            worker = std::this_thread::get_id();
            // Released by the timer, which only events run; a wait that ran
            // none ends here after a while, and the test fails instead.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        QTimer::singleShot(2 * lum::process::kWaitSliceMs, [&] {
            timerRan = true;
            release = true;
        });
        started.wait();
        QVERIFY(timerRan);
        QVERIFY(worker != caller);
        started.wait(); // once waited, at once
        lum::process::StartedBeside failing([] { throw std::runtime_error("disk full"); });
        bool thrownAtWait = false;
        try {
            failing.wait();
        } catch (const std::runtime_error &) {
            thrownAtWait = true;
        }
        QVERIFY(thrownAtWait);
    }

    // A refusal gives the focus back to its field with the text selected, also
    // when the field's own leaving unselects it afterwards; but a key the user
    // has pressed since (typing ahead into the next field) is not undone.
    void refusedFieldTakesTheFocusBack()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *refused = new QLineEdit(QStringLiteral("54"), &window);
        auto *next = new QLineEdit(QStringLiteral("120"), &window);
        layout->addWidget(refused);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        next->setFocus();

        lum::ui::returnFocusTo(refused);
        refused->deselect(); // what a field's own focus-out does after the rule ran
        lum::test::settleEvents();
        QCOMPARE(QApplication::focusWidget(), refused);
        QCOMPARE(refused->selectedText(), QStringLiteral("54"));

        // Typed ahead: Tab to the next field before the queued repeat ran.
        lum::ui::returnFocusTo(refused);
        QTest::keyClick(refused, Qt::Key_Tab);
        lum::test::settleEvents();
        QCOMPARE(QApplication::focusWidget(), next);
    }

    void errorNumbers()
    {
        QCOMPARE(lum::err::fromErrno(ENOENT), 53);
        QCOMPARE(lum::err::fromErrno(ENOENT, false), 76);
        QCOMPARE(lum::err::fromErrno(EACCES), 70);
        QCOMPARE(lum::err::fromErrno(ENODEV), 68);
        QCOMPARE(lum::err::fromErrno(EIO), 71);
        QCOMPARE(lum::err::fromErrno(EINVAL), 75);
        QTemporaryDir dir;
        QCOMPARE(lum::err::errorNumberFor(QFileDevice::OpenError, dir.filePath(QStringLiteral("missing/x"))), 76);
        QCOMPARE(lum::err::errorNumberFor(QFileDevice::OpenError, dir.filePath(QStringLiteral("x"))), 53);
    }

    void twipsFollowTheLogicalDpi()
    {
        const int px = lum::screen::twipsToPixelsX(1440);
        QCOMPARE(px, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
        QCOMPARE(lum::screen::pixelsToTwipsX(px), 1440);
        QWidget w;
        lum::screen::setGeometryTwips(&w, 0, 0, 2880, 1440);
        QCOMPARE(w.width(), 2 * px);
        QVERIFY(lum::screen::setWindowAlpha(&w, 150));
        QCOMPARE(qRound(w.windowOpacity() * 255), 150);
    }

    void secondCopyInTheSameFolderIsDetected()
    {
        QTemporaryDir dir;
        lum::SingleInstance first(dir.path());
        QVERIFY(!first.anotherWasRunning());
        // A live holder of the lock (here: this process) counts as a running copy.
        lum::SingleInstance second(dir.path());
        QVERIFY(second.anotherWasRunning());
        // A copy in another working folder is a separate installation.
        QTemporaryDir other;
        lum::SingleInstance elsewhere(other.path());
        QVERIFY(!elsewhere.anotherWasRunning());
    }
};

QTEST_MAIN(TestSeams)
#include "tst_seams.moc"
