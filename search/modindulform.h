#pragma once

#include "data/pagedmodel.h"
#include "search/sheetsearch.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTableView;

namespace lum::search {

// The sheet search window "Beteg azonosítása": the stored sheets in a
// read-only list, four incremental search modes, and the hand-over of the
// chosen sheet to the entry window for correction.
class modindulForm : public QWidget {
    Q_OBJECT
public:
    explicit modindulForm(QWidget *parent = nullptr);
    ~modindulForm() override;

    QLabel *SSPanel1, *SSPanel2, *SSPanel3, *SSPanel4, *Label1, *Label2;
    QTableView *DBGrid1, *PaciensGrid;
    QLabel *PaciensGridCaption; // the patient list's caption
    QGroupBox *Frame1, *EvszamBox;
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    QLineEdit *Text1;
    QComboBox *Evszam;
    QPushButton *Command4, *Command2, *Command1, *Command3;
    QPushButton *SSCommand1, *SSCommand2, *SSCommand3;
    QCheckBox *Indulas;
    QMenu *dmenu;
    QAction *novekvomenu, *csokkenomenu, *reszszukitmenu, *szukteljesmenu, *mindmenu;

    lum::data::PagedModel Beteg_Data;
    lum::data::PagedModel Paciens;
    QString ValasztottAzon;

    KeresesiMod mod() const { return m_mod; }

    void Form_Activate();
    void Option_Click(KeresesiMod mod);
    void Text1_Change();
    void Evszam_Click();
    void Command4_Click(); // first match
    void Command2_Click(); // previous match
    void Command1_Click(); // next match
    void Command3_Click(); // last match
    void Szukites();       // Enter in the search field
    void Menu(QAction *item);
    void Kivalaszt();      // the hand-over

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lep(Irany irany);
    void aktualis(int row);
    int aktualisSor() const;
    void darab(const QString &elotag = QString());
    void paciensLista();
    std::optional<Feltetel> nevesTajFeltetel(bool keres);

    KeresesiMod m_mod = KeresesiMod::Taj;
};

void registerWindows();

} // namespace lum::search
