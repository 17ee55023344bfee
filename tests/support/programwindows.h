#pragma once

// The whole program's windows over a working folder of their own, as the
// window tests of tests/app/ start them: a fresh folder with its databases,
// the date and time fixed, a setup.ini of the given text, every subsystem's
// windows registered and a main window shown under the name the child-window
// protocol knows ("lumindul"). Header only: the tests that use it link the
// application library.
#include "app/windows.h"
#include "platform/clock.h"
#include "platform/setupini.h"
#include "search/modindulform.h"
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"
#include "shell/openings.h"
#include "tests/support/programswitch.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace lum::test {

// The window system's close, as the window manager sends it for the close
// box or Alt+F4: the close event that the application hands to the native
// window, which passes it on to the widget as a spontaneous close. (Qt takes
// QWindow::close() for the program's own close, like QWidget::close().)
inline void windowSystemClose(QWidget *window)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(window->windowHandle(), &event);
    settleEvents();
}

// The folder's setup.ini, of the given text, is the program's settings file.
inline bool useSetupIni(const WorkFolder &folder, const QByteArray &text)
{
    lum::settings::setIniPath(folder.file(QStringLiteral("setup.ini")));
    QFile ini(folder.file(QStringLiteral("setup.ini")));
    return ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
}

// The menu item's window, opened as the menu opens it on the given day, and
// active as the user sees it; nullptr when none opened.
inline QWidget *openMenuItem(const QString &item, const QDate &today)
{
    QWidget *w = lum::shell::openChild(lum::shell::openingForItem(item, today));
    if (w)
        (void)QTest::qWaitForWindowActive(w);
    settleEvents();
    return w;
}

// The sheet search window's answer to what the user did, once it has come
// (a look-up of a held file gives up after the busy time-out).
inline bool searchAnswered(QWidget *window)
{
    auto *search = qobject_cast<lum::search::modindulForm *>(window);
    return search && QTest::qWaitFor([search] { return !search->keresesFolyamatban(); }, 20000);
}

// The first sheet of the sheet search's list loaded into the entry window as
// the user loads it: the search window opened from its menu item, its answer
// waited for, Tab to the sheet list and Enter. The entry window once it is
// active and shows that sheet, else null.
inline lum::sheet::lumad *loadListedSheet(const QDate &today, const QString &azonosito)
{
    QWidget *search = openMenuItem(QStringLiteral("admod"), today);
    if (!searchAnswered(search) || !clickInto(search) || !tabTo(QStringLiteral("DBGrid1")) || !pressKey(Qt::Key_Return))
        return nullptr;
    lum::sheet::lumad *entry = lum::sheet::lumad::instance();
    return entry && QTest::qWaitForWindowActive(entry) && lum::sheet::lumad::text(entry->SSPanel54) == azonosito
               ? entry
               : nullptr;
}

class ProgramWindows {
public:
    ProgramWindows(const QDateTime &now, const QByteArray &setupIni) : m_clock(now)
    {
        useSetupIni(m_folder, setupIni);
        lum::app::registerAllWindows();
        m_main.setObjectName(QStringLiteral("lumindul"));
        lum::shell::setMainWindow(&m_main);
        m_main.show();
    }
    ~ProgramWindows()
    {
        lum::shell::setMainWindow(nullptr);
        lum::settings::setIniPath(QString());
    }
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    QWidget &main() { return m_main; }
    // Closes every shown window but the main window, as the user would,
    // until none is left (a window may hold another open for a round).
    void closeOtherWindows()
    {
        for (int round = 0; round < 3; ++round) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != &m_main)
                    w->close();
            lum::test::settleEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    WorkFolder &folder() { return m_folder; }

private:
    WorkFolder m_folder;
    lum::clock::FixedClock m_clock;
    QWidget m_main;
};

} // namespace lum::test
