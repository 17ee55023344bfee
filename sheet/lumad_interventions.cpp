// The entry window's intervention lines: function keys, the grid and adding
// and deleting a line.
#include "sheet/lumad_internal.h"

#include "codes/kodlistak.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "sheet/interventions.h"
#include "sheet/lookups.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_rules.h"
#include "sheet/lumad_widgets.h"
#include "sheet/newsheet.h"
#include "sheet/save.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>

namespace lum::sheet {


// ---------------------------------------------------------------------------
// Interventions
// ---------------------------------------------------------------------------

QString lumad::getFunkcBeavKod(int keyCode) const
{
    // A failing read gives an empty code, which functionKey shows as an empty name. guarded still
    // rethrows a file held by another program while a leave or change rule runs.
    return guarded([&] { return lumaddata::getFunkcBeavKod(keyCode); }, QString());
}

void lumad::functionKey(int keyCode)
{
    // Puts into the code field the code stored for the pressed function key; F2 arrives as 113.
    setText(Text36, getFunkcBeavKod(keyCode));
    const QString code = text(Text36).trimmed();
    if (code.isEmpty()) {
        setText(SSPanel96, QString());
        return;
    }
    // When the look-up finds no name, the name panel keeps its previous text.
    if (const auto nev = guarded([&] { return lumaddata::beavNameByPrefix(code); }, std::optional<QString>()))
        setText(SSPanel96, *nev);
}

// Rebuilds the grid for the sheet id in SSPanel54. m_gridRows holds each grid row's rowid in the
// same order, and SSCommand6_Click relies on that to delete the right line.
void lumad::refreshInterventions()
{
    const QString id = text(SSPanel54);
    const QList<BeavSor> rows = guarded([&] { return beavatkozasok(id); }, QList<BeavSor>());
    // Signals stay blocked while rows are rebuilt, so gridRowChanged runs once at the end instead
    // of for every cell.
    QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(0);
    m_gridRows.clear();
    DBGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const BeavSor &r = rows.at(i);
        const QStringList cells = {r.Azonosito, r.Beav, r.Menny, r.BeavJelleg};
        for (int c = 0; c < 4; ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        m_gridRows << r.rowid;
    }
    if (!rows.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
    block.unblock();
    gridRowChanged();
}

int lumad::interventionRowCount() const
{
    return DBGrid1->rowCount();
}

void lumad::gridRowChanged()
{
    const int row = DBGrid1->currentRow();
    // Column 1 holds the intervention code; with no current row or no item, the name is cleared.
    QTableWidgetItem *item = row >= 0 ? DBGrid1->item(row, 1) : nullptr;
    if (!item) {
        setText(beavnev, QString());
        return;
    }
    const auto nev =
        guarded([&] { return lumaddata::beavNameExact(item->text().trimmed()); }, std::optional<QString>());
    setText(beavnev, nev.value_or(QString()));
}

void lumad::SSCommand5_Click()
{
    // Correction mode is on when SSPanel55 shows kJavitas; it is passed to the add and delete
    // calls.
    const bool javitas = text(SSPanel55).trimmed() == kJavitas;
    Felvetel f = Felvetel::NincsKod;
    try {
        f = Beavatkozas_Felvesz(text(SSPanel54), text(Text36),
                                text(Text37), text(BeavJelleg), javitas);
    } catch (const std::exception &e) {
        // On an exception the typed values stay, so the user can retry.
        ui::msgBox(lum::data::userReason(e), ui::Critical, kHiba, this);
        return;
    }
    // The line keeps what was typed; the focus goes to the field the message
    // was about.
    if (f == Felvetel::NincsMennyiseg || f == Felvetel::HibasMennyiseg) {
        refocus(Text37);
        return;
    }
    if (f == Felvetel::NincsJelleg) {
        refocus(BeavJelleg);
        return;
    }
    if (f == Felvetel::NincsKod) {
        // The code field keeps its caret on focus; the refused code is
        // selected whole, so that the correction replaces it instead of
        // running into the field's length.
        refocus(Text36);
        return;
    }
    // Only a successful add reloads the grid and resets the inputs: empty code, quantity 1 and the
    // default kind.
    refreshInterventions();
    setText(Text36, QString());
    setText(Text37, QStringLiteral("1"));
    setText(BeavJelleg, m_alapBeavJelleg);
    setText(SSPanel96, QString());
    giveFocus(Text36);
}

void lumad::SSCommand6_Click()
{
    const int row = DBGrid1->currentRow();
    std::optional<qint64> rowid;
    // The rowid stays empty when no row is current or the row lies past m_gridRows;
    // Beavatkozas_Torol gets it as it is.
    if (row >= 0 && row < m_gridRows.size())
        rowid = m_gridRows.at(row);
    const bool javitas = text(SSPanel55).trimmed() == kJavitas;
    bool deleted = false;
    try {
        deleted = Beavatkozas_Torol(rowid, text(SSPanel54), javitas);
    } catch (const std::exception &e) {
        ui::msgBox(lum::data::userReason(e), ui::Critical, kHiba, this);
        return;
    }
    // The name panel is cleared and the grid reloaded only when something was deleted.
    if (deleted) {
        setText(beavnev, QString());
        refreshInterventions();
    }
}

} // namespace lum::sheet
