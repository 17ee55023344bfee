#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace lum::sheet {
class lumad;
}

namespace lum::documents {

// The list entries of a patient's stored sheets: identifier, ": ", unit name,
// ", ", visit date, ", ", the interventions; only the unfinished ones
// (settlement-statement code "50") when asked.
QStringList amblapokEntries(const QString &taj, bool onlyUnfinished);

// The sheet list of the combined settlement statement, "Ambuláns adatlapok":
// the user selects sheets and prints one statement over them. The entry
// window is disabled while it is open and enabled again when it closes; the
// list closes with its entry window, so a print is always composed from it.
class amblapokForm : public QWidget {
    Q_OBJECT
public:
    amblapokForm(lum::sheet::lumad *entry, const QString &taj, const QString &paciensLine, QWidget *parent = nullptr);

    QLabel *SSPanel1 = nullptr;
    QLabel *paciens = nullptr;
    QCheckBox *befejezetlenek = nullptr;
    QCheckBox *osszesjelol = nullptr;
    QListWidget *amblapokList = nullptr;
    QPushButton *Command1 = nullptr;

    // The identifiers of the selected entries, in list order.
    QStringList selectedSheets() const;
    void befejezetlenek_Click();
    void osszesjelol_Click();
    void Elsz_Nyil_Ossz();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fill(const QString &taj);
    void selectAll(bool on);
    QPointer<lum::sheet::lumad> m_entry;
};

// Opens the list for the entry window (the combined statement's link).
void openCombinedStatement(lum::sheet::lumad &entry, const QString &taj, const QString &paciensLine);

} // namespace lum::documents
