#include "shell/gridroutines.h"

#include "platform/dialogs.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

namespace lum::shell {

int selectedColumn(const QTableView *grid)
{
    if (!grid || !grid->selectionModel())
        return -1;
    const QModelIndexList columns = grid->selectionModel()->selectedColumns();
    return columns.isEmpty() ? -1 : columns.first().column();
}

void Oszlop_Rendez(lum::data::PagedModel &model, int selectedColumn, const QString &mode, QWidget *parent)
{
    if (selectedColumn < 0) {
        ui::msgBox(QStringLiteral("Nincs kijelölve oszlop!"), int(ui::OkOnly) | int(ui::Exclamation),
                   QStringLiteral("Figyelmeztetés"), parent);
        return;
    }
    if (mode == QLatin1String("CS"))
        model.setOrder(selectedColumn, true);
    else if (mode == QLatin1String("N"))
        model.setOrder(selectedColumn, false);
    else
        model.refresh();
}

void Oszlop_Rendez(lum::data::PagedModel &model, QTableView *grid, const QString &mode)
{
    Oszlop_Rendez(model, selectedColumn(grid), mode, grid);
}

bool Oszlop_Szukit(lum::data::PagedModel &model, int selectedColumn, const QString &mode, QWidget *parent)
{
    if (selectedColumn < 0 || selectedColumn >= model.columns().size()) {
        ui::msgBox(QStringLiteral("Jelöljön ki oszlopot!"), int(ui::OkOnly) | int(ui::Critical), QStringLiteral("Hiba"), parent);
        return false;
    }
    const QString answer = ui::inputBox(QStringLiteral("Kérem az értéket, amire szűkíteni akar!"),
                                        QStringLiteral("Adatkérés"), QString(), nullptr, parent);
    if (answer.trimmed().isEmpty()) {
        model.reset();
        return true;
    }
    const lum::data::Narrowing n = lum::data::narrowingFor(model.columns().at(selectedColumn), mode, answer);
    if (n.none)
        model.refresh();
    else
        model.setFilter(n.condition, n.values);
    return true;
}

bool Oszlop_Szukit(QTableView *grid, lum::data::PagedModel &model, const QString &mode)
{
    const bool done = Oszlop_Szukit(model, selectedColumn(grid), mode, grid);
    if (done && grid)
        grid->setFocus();
    return done;
}

void Szoveg_Kijelol(QLineEdit *field)
{
    if (field)
        field->setSelection(0, int(field->text().size()));
}

QColor colourFromBgrText(const QString &text)
{
    const qlonglong v = text.trimmed().toLongLong();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void Cella_Szinez(int column, int row, const QString &backColour, const QString &foreColour, bool bold, QTableWidget *grid)
{
    if (!grid || column < 0 || row < 0 || column >= grid->columnCount() || row >= grid->rowCount())
        return;
    grid->setCurrentCell(row, column);
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setBackground(colourFromBgrText(backColour));
    item->setForeground(colourFromBgrText(foreColour));
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

void Sor_Oszlop_Szinez(const QString &mode, int first, int last, int fixed, const QString &backColour,
                       const QString &foreColour, bool bold, QTableWidget *grid)
{
    if (mode == u"sor") {
        for (int i = first; i <= last; ++i)
            Cella_Szinez(i, fixed, backColour, foreColour, bold, grid);
    } else if (mode == u"oszlop") {
        for (int i = first; i <= last; ++i)
            Cella_Szinez(fixed, i, backColour, foreColour, bold, grid);
    }
}

} // namespace lum::shell
