// Every item of the main window's menu table, opened on the real windows as
// the program registers them, in a sample working folder: each opening names
// a registered window, and every control it writes, shows, hides, moves or
// focuses (the mode field included) is a control of that window. The openings
// name controls by text, so only the real windows can tell a wrong name.
#include "app/windows.h"
#include "data/workfolder.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "shell/openings.h"
#include "tests/support/workfolder.h"

#include <QPointer>
#include <QtTest>

using lum::shell::FieldSetting;
using lum::shell::Opening;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lum::shell::Opening)

namespace {

const QDate kToday(2026, 12, 14);

// The warnings of the protocol about a control that is not there.
QStringList g_missing;
QtMessageHandler g_previous = nullptr;

void collectMissing(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("has no control")) || message.contains(QLatin1String("has no mode field")))
        g_missing << message;
    if (g_previous)
        g_previous(type, context, message);
}

// The items of the table that open a window through the protocol, with their
// openings; the institution question of the activation check as well.
QList<QPair<QString, Opening>> openings()
{
    QList<QPair<QString, Opening>> all;
    for (const lum::shell::MenuEntry &entry : lum::shell::menuTree()) {
        const Opening o = lum::shell::openingForItem(entry.name, kToday);
        if (o.isValid())
            all.append({entry.name, o});
    }
    all.append({QStringLiteral("institution question"), lum::shell::institutionQuestionOpening()});
    return all;
}

bool hasControl(const QWidget *window, const QString &name)
{
    return window->objectName() == name || window->findChild<QWidget *>(name);
}

} // namespace

class TestMenuOpenings : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(m_folder->path(), true), QString());
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(kToday, QTime(9, 30)));
        // As the program registers them: every subsystem's, then the shell's own.
        lum::app::registerAllWindows();
        lum::shell::registerShellWindows();
        g_previous = qInstallMessageHandler(collectMissing);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
        lum::settings::setIniPath(QString());
        m_clock.reset();
        m_folder.reset();
    }

    // The table covers the menu: every item that opens a window is here.
    void theTableOpensWindows() { QVERIFY(openings().size() > 30); }

    void everyOpeningNamesControlsTheWindowHas_data()
    {
        QTest::addColumn<Opening>("opening");
        for (const auto &[item, opening] : openings())
            QTest::newRow(qPrintable(item)) << opening;
    }
    void everyOpeningNamesControlsTheWindowHas()
    {
        QFETCH(Opening, opening);
        lum::ui::Script boxes;
        QVERIFY2(lum::shell::isRegistered(opening.window), qPrintable(opening.window + u" is not registered"_s));

        // By name, before anything runs: the mode field and every control of
        // every setting.
        {
            QWidget *window = lum::shell::loadWindow(opening.window);
            QVERIFY(window);
            QStringList unknown;
            if (!opening.modeField.isEmpty() && !hasControl(window, opening.modeField))
                unknown << opening.modeField;
            for (const QList<FieldSetting> &group : opening.settings)
                for (const FieldSetting &s : group)
                    if (!s.field.isEmpty() && !hasControl(window, s.field))
                        unknown << s.field;
            delete window;
            QVERIFY2(unknown.isEmpty(),
                     qPrintable(opening.window + u" has no control named "_s + unknown.join(u", "_s)));
        }

        // And opened as the menu opens it, with no warning of a missing control.
        QWidget main;
        main.setObjectName(QStringLiteral("lumindul"));
        lum::shell::setMainWindow(&main);
        main.show();
        g_missing.clear();
        QPointer<QWidget> child = lum::shell::openChild(opening);
        QVERIFY2(child, qPrintable(opening.window + u" did not open: "_s + boxes.texts().join(u" / "_s)));
        QCoreApplication::processEvents();
        const QStringList missing = g_missing;
        child->close();
        QTRY_VERIFY(!child);
        lum::shell::setMainWindow(nullptr);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u"\n"_s)));
    }
};

QTEST_MAIN(TestMenuOpenings)
#include "tst_menuopenings.moc"
