#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTableView;

namespace lum::data {
class PagedModel;
}

// The sick-pay case list "Táppénzes esetek": every case of TAPPENZ in a
// read-only grid, and "Tovább", which prepares the sick-pay frame of the
// entry window's current sheet. No menu or button of the program opens it.
namespace lum::sheet {

class EntryWindow;

// The statement of the grid: the columns of TAPPENZ under their captions,
// in the table's order.
QString tappenzListaSql();

class TappenzListaForm : public QWidget {
    Q_OBJECT
public:
    // entry: the entry window whose sheet "Tovább" prepares (may be nullptr).
    explicit TappenzListaForm(EntryWindow *entry = nullptr, QWidget *parent = nullptr);
    ~TappenzListaForm() override;

    QTableView *grid() const { return m_grid; }
    // "Tovább": the case preparation for the entry window's sheet.
    void Tovabb_Click();

protected:
    // The first activation tells a list that could not be read.
    void changeEvent(QEvent *event) override;

private:
    QTableView *m_grid = nullptr;
    lum::data::PagedModel *m_source = nullptr;
    EntryWindow *m_entry = nullptr;
    QPointer<QWidget> m_entryWidget;
    // Why the cases could not be read, until it is told.
    QString m_unreadable;
};

} // namespace lum::sheet
