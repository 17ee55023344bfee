#pragma once

#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QFrame;

namespace lum::ui {
class MaskedEdit;
}
namespace lum::data {
class PagedModel;
}

// The patient history "Kórtörténet": the patient's stored sheets in a date
// interval, newest first, the intervention lines of the chosen sheet and the
// name of the chosen intervention. It only reads.
namespace lum::sheet {

class EntryWindow;
struct PatientHistoryRequest;

// The statement of the sheet list: every shown column of the BETEG rows of
// the TAJ whose visit date (its first 11 characters) lies between tol and ig,
// both included, compared as text; newest first. Values are bound.
struct KortortenetLekerdezes {
    QString sql;
    QVariantList values;
};
KortortenetLekerdezes kortortenetLekerdezes(const QString &taj, const QString &tol, const QString &ig);
// The number of sheets the statement lists.
int kortortenetDarab(const QString &taj, const QString &tol, const QString &ig);

class KortortenetForm : public QWidget {
    Q_OBJECT
public:
    explicit KortortenetForm(QWidget *parent = nullptr);
    ~KortortenetForm() override;

    // The open window, or nullptr.
    static KortortenetForm *instance();

    // The opener: the window it enables again when it closes (with honnan "AMBLAP").
    void setOpener(QWidget *opener);

    // Controls by object name (text fields, the date masks, panels).
    QLineEdit *field(const QString &name) const;
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text);
    QTableView *Lista() const { return m_lista; }
    QTableView *DBGrid1() const { return m_dbgrid1; }

    // The search (button "Feldolgozás", Enter in Ig).
    void Command4_Click();
    // Activation: size, widths, centred.
    void Form_Activate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Beteg_Data_Reposition();
    void Euszolg_Data_Reposition();

    QGroupBox *PaciensFrame = nullptr;
    QGroupBox *IdoszakFrame = nullptr;
    QFrame *Vonal1 = nullptr;
    QLabel *m_listaCaption = nullptr;
    QLabel *m_gridCaption = nullptr;
    QTableView *m_lista = nullptr;
    QTableView *m_dbgrid1 = nullptr;
    QHash<QString, QWidget *> m_controls;
    lum::data::PagedModel *Beteg_Data = nullptr;
    lum::data::PagedModel *Euszolg_Data = nullptr;
    QSqlDatabase m_db;
    QPointer<QWidget> m_opener;
};

// The entry window's "<Ctrl-K> Kórtört.": the history shown modeless with the
// opener's mark "AMBLAP", the patient fields and the interval of the request,
// and searched. The entry window disables itself afterwards; the history
// enables it again when it closes.
KortortenetForm *openPatientHistory(EntryWindow &entry, const PatientHistoryRequest &request);

} // namespace lum::sheet
