#pragma once

// Steps of the tests of tests/app that drive the statistics window on the
// sample working folder. Header only: for tests that link Qt's Test module.
#include "shell/lumindul.h"
#include "shell/childwindows.h"
#include "statistics/statisztform.h"
#include "tests/support/userkeys.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

namespace lum::test {

// The traffic log window opened from the main window's menu, its first frame
// filled as a user fills it for the sample's month (payment category 01,
// November 2026, units 120101001 to 120150001); the focus in the last field,
// where Enter runs the list. Null when the window did not open.
inline lum::statistics::statisztForm *trafficLogOfNovember(lum::shell::lumindul &main)
{
    main.item(QStringLiteral("betforg"))->trigger();
    auto *stats = qobject_cast<lum::statistics::statisztForm *>(
        lum::shell::loadedWindow(QStringLiteral("statisztForm")));
    if (!stats)
        return nullptr;
    [&] {
        QTRY_VERIFY(stats->isActiveWindow());
        // Payment category 01, ticked by a click on its box.
        QTest::mouseClick(stats->SSCheck1[0], Qt::LeftButton, {}, QPoint(6, stats->SSCheck1[0]->height() / 2));
        QTest::mouseClick(stats->Command2, Qt::LeftButton);
        QCOMPARE(focusedName(), QStringLiteral("MaskEdBox1"));
        for (const char *value : {"20261101", "20261130", "120101001"})
            QVERIFY(typeKeys(QString::fromLatin1(value)) && pressKey(Qt::Key_Return));
        QVERIFY(typeKeys(QStringLiteral("120150001")));
        QCOMPARE(focusedName(), QStringLiteral("Text2"));
    }();
    return QTest::currentTestFailed() ? nullptr : stats;
}

} // namespace lum::test
