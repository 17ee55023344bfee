#pragma once

#include "data/pagedmodel.h"
#include "search/sheetsearch.h"

#include <QWidget>
#include <deque>
#include <functional>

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

class LookUpThread;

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
    // Whether a look-up of the search field or a move button has not
    // answered yet (the list moves when it does).
    bool keresesFolyamatban() const;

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
    void Kivalaszt(); // the hand-over

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a look-up found: the patient of the name mode and the sheet.
    struct Valasz {
        Talalat paciens;
        Talalat lap;
    };
    // Starts the look-up of the search text (the patient first in the name
    // mode when `ujPaciens`), superseding the one under way; the answer moves
    // the lists when it comes, `utana` then runs with it.
    // `varhat`: a list that could not be read is read again waiting for a
    // held file, and the failure told (a step); a keystroke waits for nothing.
    void keres(Irany irany, bool ujPaciens, bool varhat, std::function<void(const Valasz &)> utana = {});
    void lep(Irany irany);
    void aktualis(int row);
    int aktualisSor() const;
    // The count panel: the list's rows, nothing for a list that was not read.
    void darab(const QString &elotag = QString());
    // The list the window opens with: every sheet by visit date and time.
    // Throws DbError when the sheets cannot be read.
    void kezdoLista();
    // Whether the sheet list is read: a list whose opening or last reading
    // failed is read again now (the opening's list, or the list as last asked
    // for). With `varhat` a held file is waited for and a failure told;
    // without, it fails at once, untold.
    bool listaBeolvasva(bool varhat);
    // Opens the patient list unless it is open; false (told) when the
    // patients could not be read.
    bool paciensLista();
    // A search or a step that could not read the sheets, told with the
    // reason; the window goes on.
    void nemSikerult(const lum::data::DbError &error);

    KeresesiMod m_mod = KeresesiMod::Taj;
    LookUpThread *m_keresesek = nullptr;
    // Steps ("<<", ">>", "I<", ">I") pressed while a look-up was under way:
    // each is taken in turn once the answer before it is on the screen (or
    // the look-up failed), so it moves from where the list then stands.
    std::deque<Irany> m_lepesek;
    void kovetkezoLepes();
    // The look-up under way and the steps behind it are given up: the list
    // was read anew, or the user moved it or took a sheet meanwhile.
    void elvet();
};

void registerWindows();

} // namespace lum::search
