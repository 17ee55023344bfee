#pragma once

#include "data/database.h"
#include "data/pagedmodel.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The code picker: interventions, diagnoses and citizenships looked up by the
// beginning of their code or by a part of their name and handed back to the
// entry window.
namespace lum::sheet {

class EntryWindow;

// One of the three code tables of the picker.
struct KodTabla {
    lum::data::DbFile file;
    QString table;
    QString codeColumn;
    QString nameColumn;
    QStringList columns; // shown in the grid, in order
    QStringList headers; // their captions
};
// The table of a mode: 1 interventions, 2..6 diagnoses, 7 citizenships;
// nullptr for any other mode.
const KodTabla *kodTablaOfMode(int mode);

enum class KeresesFajta { Kod, Nev };

// The codes and names of a table in the table's own order, folded for
// searching, so that a search on every keystroke is a scan in memory. Only
// these two columns are held; the grid reads the other columns page by page.
class KodIndex {
public:
    // Reads the table; throws lum::data::DbError.
    void load(const QSqlDatabase &database, const KodTabla &table);
    int size() const { return int(m_rowids.size()); }
    qint64 rowid(int row) const { return m_rowids.at(row); }
    // Position of a stored row, or -1.
    int rowOf(qint64 rowid) const;
    // The first row from `from` on whose code begins with t (code search) or
    // whose name contains t (name search); letter case is ignored, every
    // character of t stands for itself. -1 when there is none.
    int find(KeresesFajta kind, const QString &t, int from = 0) const;

private:
    QList<qint64> m_rowids;
    QStringList m_codes;          // folded; null for a Null code
    QStringList m_names;          // folded; null for a Null name
};

// The grid of a mode shows the table through the one paged model
// (lum::data::PagedModel), in stored order: its rows stand in the same
// positions as the index's.

class lumad_kieg1 : public QWidget {
    Q_OBJECT
public:
    explicit lumad_kieg1(QWidget *parent = nullptr);
    ~lumad_kieg1() override;

    // The open picker, or nullptr.
    static lumad_kieg1 *instance();

    // What the entry window does on F1 in a code field: the picker shown for
    // the field's mode (1 interventions, 2..6 diagnosis fields 1..5, 7
    // citizenship), its search emptied, "Kódra" chosen, the title written,
    // the mode's grid shown and given the focus. Throws lum::data::DbError,
    // the picker left as it was, when the mode's table cannot be read.
    void setUp(EntryWindow *entry, int mode);

    // State.
    QString KeresoMod() const;   // SSPanel34
    QString BnoCel() const;      // SSPanel102
    int currentRow() const;      // current row of the mode's grid, -1 without
    QTableView *grid() const;    // the grid of the mode (nullptr without a mode)
    lum::data::PagedModel *model(int mode);
    // The search index of a mode's table (nullptr without a mode).
    const KodIndex *searchIndex(int mode) const;

    // Algorithms of the window.
    void Kereses();              // search (step 2)
    void Command1_Click();       // next hit
    void Valasztas();            // pick the current row
    void Megsem();               // Esc in the grid
    void KerPar2_Click();        // kind chosen (again)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    KeresesFajta fajta() const;
    int mode() const;
    void moveTo(int row);
    void showCurrent();
    QTableView *gridOfMode(int mode) const;
    // The mode's grid over its table and the table's search index, unless
    // it has them already; throws lum::data::DbError.
    void openTable(int mode);

    QFrame *SSFrame5 = nullptr;
    QLabel *SSPanel56 = nullptr;   // title strip
    QPushButton *Command3 = nullptr;
    QLabel *SSPanel94 = nullptr;   // current code
    QLabel *SSPanel95 = nullptr;   // current name
    QLineEdit *Text48 = nullptr;   // search text
    QComboBox *KerPar2 = nullptr;  // search kind
    QPushButton *Command1 = nullptr;
    QTableView *DBGrid3 = nullptr; // interventions
    QTableView *DBGrid2 = nullptr; // diagnoses
    QTableView *AllamGrid = nullptr;
    QLabel *SSPanel34 = nullptr;   // mode
    QLabel *SSPanel102 = nullptr;  // target diagnosis field

    QHash<QTableView *, lum::data::PagedModel *> m_models;
    QHash<QTableView *, std::shared_ptr<const KodIndex>> m_indexes;
    EntryWindow *m_entry = nullptr;
    QPointer<QWidget> m_entryWidget;
    bool m_closing = false;
};

// The entry window's F1 in a code field: creates the picker when none is
// open and sets it up for the mode. Throws lum::data::DbError when the mode's
// table cannot be read: no picker is left that was not open before.
lumad_kieg1 *openCodePicker(EntryWindow &entry, int mode);

} // namespace lum::sheet
