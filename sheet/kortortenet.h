#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <exception>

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

class KortortenetForm : public QWidget {
    Q_OBJECT
public:
    explicit KortortenetForm(QWidget *parent = nullptr);
    ~KortortenetForm() override;

    // The open window, or nullptr.
    static KortortenetForm *instance();

    // The opener: the window it enables again when it closes (with honnan "AMBLAP").
    void setOpener(QWidget *opener);

    // --- the controls, each under its name in the window's definition ---
    // patient frame (filled by the opener)
    QGroupBox *PaciensFrame = nullptr;
    QLineEdit *TAJ = nullptr, *All = nullptr, *Nev = nullptr, *Irsz = nullptr, *Telepules = nullptr, *Cim = nullptr,
              *Anyja = nullptr;
    // interval frame
    QGroupBox *IdoszakFrame = nullptr;
    lum::ui::MaskedEdit *Tol = nullptr, *Ig = nullptr;
    QPushButton *Command4 = nullptr;
    QLabel *db = nullptr; // the number of sheets found
    QFrame *Vonal1 = nullptr;
    // the sheet list, the intervention lines and the intervention's name
    QTableView *Lista = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLabel *beavnev = nullptr;
    // the opener's mark ("AMBLAP": the entry window)
    QLabel *honnan = nullptr;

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
    // The intervention list and the name shown for no sheet.
    void showNoLines();
    // A list whose rows could not be read, told with the reason.
    void tellUnreadable(const std::exception &error);

    // The fields in the order Enter, Down and Up walk them.
    QList<QWidget *> fieldOrder() const;

    QLabel *m_listaCaption = nullptr;
    QLabel *m_gridCaption = nullptr;
    lum::data::PagedModel *Beteg_Data = nullptr;
    lum::data::PagedModel *Euszolg_Data = nullptr;
    QSqlDatabase m_db;
    QPointer<QWidget> m_opener;
    // While the search moves to the newest sheet: the move reads no lines.
    bool m_searching = false;
};

// The entry window's "<Ctrl-K> Kórtört.": the history shown modeless with the
// opener's mark "AMBLAP", the patient fields and the interval of the request,
// and searched. The entry window disables itself afterwards; the history
// enables it again when it closes.
KortortenetForm *openPatientHistory(EntryWindow &entry, const PatientHistoryRequest &request);

} // namespace lum::sheet
