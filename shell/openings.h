#pragma once

#include "shell/childwindows.h"

#include <QDate>
#include <QList>
#include <QString>

// The main window's menu tree and what each item opens, with which mode.
namespace lum::shell {

struct MenuEntry {
    int level;        // 1: a menu of the menu bar (or a top-level item), 2 and 3: items under it
    QString name;     // object name of the item
    QString caption;  // as shown, with the & of its accelerator
    bool enabled = true;
};

// The menu tree in display order; the 19 items under "Adatbázisok
// karbantartása" stand in it at level 3.
const QList<MenuEntry> &menuTree();

// The table index that an item under "Adatbázisok karbantartása" passes to
// the table browser, or -1 for any other item.
int tableIndexOf(const QString &item);

// How a menu item (or the label and toolbar button that run it) opens its
// window; an invalid opening for items that open no window through the
// protocol (adfelv, konv221, konv28menu, kil and the items without operation).
// today gives the date folder of the daily backup.
Opening openingForItem(const QString &item, const QDate &today);

// The institution window as the activation check opens it: shown, then the
// main window disabled, never dimmed.
Opening institutionQuestionOpening();

} // namespace lum::shell
