/*
 * Holds helpers for grids over a PagedModel and for QTableWidget grids. Sorting and narrowing act
 * on the grid's selected column and report a missing selection in a message box. Column fitting
 * measures only the rows on the screen; on a hidden grid it waits for the first Show and then fits
 * once. Cell colours come from integer texts whose low byte is red, the next byte green and the
 * third blue.
 */
#include "shell/gridroutines.h"

#include "platform/dialogs.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace lum::shell {

// Counts only fully selected columns. Returns -1 when there is no grid, no selection model or no
// such column, and the first entry otherwise.
int selectedColumn(const QTableView *grid)
{
    if (!grid || !grid->selectionModel())
        return -1;
    const QModelIndexList columns = grid->selectionModel()->selectedColumns();
    return columns.isEmpty() ? -1 : columns.first().column();
}

// A mode of "CS" calls setOrder with true and "N" with false; any other mode only refreshes the
// model.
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

// Returns false only when the column is missing or out of range. A blank or whitespace-only answer
// resets the model and still counts as done. Otherwise, a narrowing that yields none refreshes the
// model instead of filtering.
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
        model.setFilter(n.condition, n.values, n.column);
    return true;
}

bool Oszlop_Szukit(QTableView *grid, lum::data::PagedModel &model, const QString &mode)
{
    // The focus goes back to the grid only when something was done.
    const bool done = Oszlop_Szukit(model, selectedColumn(grid), mode, grid);
    if (done && grid)
        grid->setFocus();
    return done;
}

namespace {

// Fits a grid once, after it has been shown and laid out.
class FitWhenShown : public QObject {
public:
    // Parented to the grid, so it is destroyed with the grid if no Show ever arrives.
    FitWhenShown(QTableView *grid, int widest, bool widenOnly) : QObject(grid), m_widest(widest), m_widenOnly(widenOnly)
    {
        grid->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // The QPointer and the grid as timer context both drop the deferred fit if the grid is
            // destroyed first. The zero timeout lets layout finish before the columns are
            // measured.
            QPointer<QTableView> grid(static_cast<QTableView *>(watched));
            const int widest = m_widest;
            const bool widenOnly = m_widenOnly;
            QTimer::singleShot(0, grid, [grid, widest, widenOnly] {
                if (grid && grid->isVisible())
                    fitColumnsToScreen(grid, widest, widenOnly);
            });
            // Removing the filter and deleting later make the fit happen only once. Returning
            // false lets the Show event proceed as usual.
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    int m_widest;
    bool m_widenOnly;
};

} // namespace

void fitColumnsToScreen(QTableView *grid, int widest, bool widenOnly)
{
    if (!grid || !grid->model())
        return;
    // If a pending fitter already exists, a second call made while the grid is hidden is dropped
    // and the first call's limits apply.
    if (!grid->isVisible()) {
        // Hidden, a view measures every row of its model instead of a screen.
        for (QObject *child : grid->children())
            if (dynamic_cast<FitWhenShown *>(child))
                return;
        new FitWhenShown(grid, widest, widenOnly);
        return;
    }
    QHeaderView *header = grid->horizontalHeader();
    header->setResizeContentsPrecision(0); // the rows on the screen, none besides
    const QAbstractItemView *view = grid;  // (the table view's own measure is not public)
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // The larger of the content and header hints is capped at widest: with content 80, header
        // 120 and widest 100, the column gets 100. With widenOnly the column is changed only when
        // this is wider than its current width.
        const int wanted = std::min(widest, std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)));
        if (!widenOnly || wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}

void Szoveg_Kijelol(QLineEdit *field)
{
    // Selects the whole text, so the next typing replaces it.
    if (field)
        field->setSelection(0, int(field->text().size()));
}

// The text "255" gives red (255, 0, 0) and "16711680" gives blue (0, 0, 255). Bits above the third
// byte are ignored, and text that is not a number converts to 0, giving black.
QColor colourFromBgrText(const QString &text)
{
    const qlonglong v = text.trimmed().toLongLong();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void Cella_Szinez(int column, int row, const QString &backColour, const QString &foreColour, bool bold, QTableWidget *grid)
{
    // A missing grid or a cell outside the grid is ignored silently.
    if (!grid || column < 0 || row < 0 || column >= grid->columnCount() || row >= grid->rowCount())
        return;
    // As a side effect, the coloured cell becomes the grid's current cell.
    grid->setCurrentCell(row, column);
    QTableWidgetItem *item = grid->item(row, column);
    // An empty cell has no item, so one is created to carry the colours.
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
    // With "sor", first to last are columns in row fixed; with "oszlop" they are rows in column
    // fixed. Any other mode, or a first greater than last, colours nothing.
    if (mode == u"sor") {
        for (int i = first; i <= last; ++i)
            Cella_Szinez(i, fixed, backColour, foreColour, bold, grid);
    } else if (mode == u"oszlop") {
        for (int i = first; i <= last; ++i)
            Cella_Szinez(fixed, i, backColour, foreColour, bold, grid);
    }
}

} // namespace lum::shell
