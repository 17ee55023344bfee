/*
 * Lists a patient's stored sheets in a multi-select window and prints one combined settlement
 * statement over the ones selected. The list is read from BETEG by TAJ. The unfinished-only box
 * rereads it, and the select-all state is applied again after each reread. The print button passes
 * the selected identifiers and a copy of the entry window's record to Elsz_Nyil_Nyom. Because the
 * entry window is held through a QPointer, printing and re-enabling are skipped once it is gone.
 */
#include "documents/amblapokform.h"

#include "data/database.h"
#include "documents/output.h"
#include "documents/statement.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "sheet/lumad.h"
#include "shell/childwindows.h"
#include "shell/lookups.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>

namespace lum::documents {

QStringList amblapokEntries(const QString &taj, bool onlyUnfinished)
{
    // ORDER BY rowid, added below, keeps the sheets in the order they were stored.
    QString sql = QStringLiteral("SELECT Azonosito, SZAKREND, F_DATUM FROM BETEG WHERE SZEM_SZAM = ?");
    if (onlyUnfinished)
        sql += QStringLiteral(" AND ElszNyil = '50'");
    QSqlQuery &q = lum::data::prepared(lum::data::DbFile::Lumdata, sql + QStringLiteral(" ORDER BY rowid"));
    q.addBindValue(taj);
    lum::data::exec(q);
    QList<QStringList> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    // Every row is copied out and the prepared query finished before the name lookups run, so no
    // read stays open on it while they query.
    q.finish();
    QStringList out;
    // The identifier leads each entry, followed by ": ", which selectedSheets relies on.
    for (const QStringList &r : rows)
        out << r.at(0) + QStringLiteral(": ") + lum::shell::Szakrend_Neve(r.at(1)) + QStringLiteral(", ") + r.at(2) +
                   QStringLiteral(", ") + lum::shell::Ellatasok_Listaja(r.at(0));
    return out;
}

amblapokForm::amblapokForm(lum::sheet::lumad *entry, const QString &taj, const QString &paciensLine, QWidget *parent)
    : QWidget(parent, Qt::Window), m_entry(entry)
{
    setObjectName(QStringLiteral("amblapokForm"));
    setWindowTitle(QStringLiteral("Ambuláns adatlapok"));
    setAttribute(Qt::WA_DeleteOnClose);
    lum::ui::FormBuilder f(this);
    SSPanel1 = f.panel(QStringLiteral("SSPanel1"), QStringLiteral("Páciens:"), {120, 120, 1000, 330});
    paciens = f.panel(QStringLiteral("paciens"), paciensLine, {1140, 120, 8400, 330}, Qt::AlignLeft | Qt::AlignVCenter);
    befejezetlenek = f.check(QStringLiteral("befejezetlenek"),
                             QStringLiteral("Csak a befejezetlen ellátások (elszámolási nyilatkozat = 50)"), {120, 540, 6000, 285});
    osszesjelol = f.check(QStringLiteral("osszesjelol"), QStringLiteral("Összes kijelölése"), {6240, 540, 3300, 285});
    amblapokList = f.make<QListWidget>(QStringLiteral("amblapokList"), {120, 900, 9420, 4200});
    amblapokList->setSelectionMode(QAbstractItemView::MultiSelection);
    Command1 = f.button(QStringLiteral("Command1"), QStringLiteral("Nyomtatás"), {8040, 5220, 1500, 400});
    // Sizes are given in twips and converted to pixels for the current screen.
    resize(lum::screen::twipsToPixelsX(9660), lum::screen::twipsToPixelsY(5760));
    connect(befejezetlenek, &QCheckBox::clicked, this, [this] { befejezetlenek_Click(); });
    connect(osszesjelol, &QCheckBox::clicked, this, [this] { osszesjelol_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Elsz_Nyil_Ossz(); });
    fill(taj);
}

void amblapokForm::fill(const QString &taj)
{
    amblapokList->clear();
    try {
        amblapokList->addItems(amblapokEntries(taj, befejezetlenek->isChecked()));
    } catch (const lum::data::DbError &e) {
        // The list stays empty, so nothing can be composed from it.
        lum::ui::msgBox(failureMessage(e), lum::ui::Exclamation);
    }
}

void amblapokForm::selectAll(bool on)
{
    for (int i = 0; i < amblapokList->count(); ++i)
        amblapokList->item(i)->setSelected(on);
}

void amblapokForm::befejezetlenek_Click()
{
    // The TAJ is taken back from the first nine characters of the patient line, so that line must
    // start with it.
    fill(paciens->text().left(9));
    // Refilling drops every selection, so the select-all box's state is applied again.
    selectAll(osszesjelol->isChecked());
}

void amblapokForm::osszesjelol_Click()
{
    const bool on = osszesjelol->isChecked();
    // The caption tells what the next click will do.
    osszesjelol->setText(on ? QStringLiteral("Összes kijelölés megszüntetése") : QStringLiteral("Összes kijelölése"));
    selectAll(on);
}

QStringList amblapokForm::selectedSheets() const
{
    QStringList ids;
    for (int i = 0; i < amblapokList->count(); ++i)
        if (amblapokList->item(i)->isSelected())
            ids << amblapokList->item(i)->text().left(10);
    return ids;
}

void amblapokForm::Elsz_Nyil_Ossz()
{
    const QStringList ids = selectedSheets();
    if (m_entry) {
        // The record is copied before composing, so the document is built from the sheet as it
        // stood at the click.
        const lum::sheet::SheetRecord rec = m_entry->record();
        composeAndOutput([&](lum::print::qcPrinter &doc) {
            Elsz_Nyil_Nyom(doc, rec, lum::sheet::lumad::ElszNyilMeret(), &ids);
        });
    }
    // The window closes whether or not a statement was composed.
    close();
}

void amblapokForm::showEvent(QShowEvent *event)
{
    // Shown by the program, not restored from the task bar: a window brought
    // back stays where the user left it.
    if (const QScreen *s = screen(); s && !event->spontaneous()) {
        const QRect r = s->availableGeometry();
        // Example: an available area of 1920×1040 at origin (0, 0) and a 600×400 window put the
        // top-left corner at (660, 320).
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
    QWidget::showEvent(event);
}

void amblapokForm::closeEvent(QCloseEvent *event)
{
    // Re-enables the entry window only if it still exists.
    if (m_entry)
        m_entry->setEnabled(true);
    QWidget::closeEvent(event);
}

void openCombinedStatement(lum::sheet::lumad &entry, const QString &taj, const QString &paciensLine)
{
    // Created without a parent; WA_DeleteOnClose makes it delete itself when closed.
    auto *w = new amblapokForm(&entry, taj, paciensLine);
    // Opened over the entry window, it stays above it and closes with it: the
    // statement is composed from that window's sheet.
    lum::shell::openFor(w, &entry);
    w->show();
}

} // namespace lum::documents
