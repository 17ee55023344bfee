#pragma once

#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "refdata/codeframes.h"
#include "refdata/tables.h"

#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;

namespace lum::ui {
class MaskedEdit;
}
namespace lum::data {
class PagedModel;
}

namespace lum::refdata {

// A command panel of the browser: a caption that runs its command when clicked.
class CommandPanel : public QLabel {
    Q_OBJECT
public:
    explicit CommandPanel(QWidget *parent = nullptr);
    void setTextColour(const QColor &colour);
    QColor textColour() const { return m_colour; }
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_colour;
};

// The table browser "Szervíz tevékenységek": one of nineteen tables in a
// read-only grid, with navigation, sorting, narrowing, deleting and the edit
// frames of the tables that users maintain. The main window writes the table
// index into the hidden label Label9 after showing the window; every
// activation loads that table.
//
// The window's code lives in four files along its sections: the browser
// (karbform.cpp), the code-table frames with the intervention picker
// (karbform_codes.cpp), the patient frame (karbform_patient.cpp) and the own
// drug frame (karbform_drugs.cpp).
class karbform : public QWidget {
    Q_OBJECT
public:
    explicit karbform(QWidget *parent = nullptr);
    ~karbform() override;

    // The browser.
    QComboBox *Combo1;
    QTableView *DBGrid1;
    data::PagedModel *Data1;
    QLabel *DBGrid1Caption;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13;
    QPushButton *Command1, *Command2, *Command3, *Command4;
    CommandPanel *SSPanel1, *SSPanel3, *SSPanel4, *SSPanel5, *SSPanel6;
    QMenu *dmenu;
    QAction *novekvorendezes, *csokkenomenu, *szukreszmenu, *szukteljesmenu, *mindmenu;

    // Postcodes.
    QFrame *SSFrame1;
    QLineEdit *Text1, *Text2;
    QPushButton *SSCommand1, *SSCommand2;
    // Units.
    QFrame *SSFrame6;
    QList<QLineEdit *> Text14;
    QPushButton *SSCommand11, *SSCommand12;
    // Doctors.
    QFrame *SSFrame2;
    QList<QLineEdit *> Text3;
    QPushButton *SSCommand3, *SSCommand4;
    // Citizenships.
    QFrame *SSFrame3;
    QLineEdit *Text8, *Text9;
    QPushButton *SSCommand5, *SSCommand6;
    // Referrers.
    QFrame *SSFrame4;
    QLineEdit *Text10, *Text11;
    QPushButton *SSCommand7, *SSCommand8;
    // Function keys.
    QFrame *SSFrame5;
    QLineEdit *Text12, *Text13;
    QLabel *Bill;
    QLabel *Label16; // the hint beside the key field
    QPushButton *Command5, *SSCommand9, *SSCommand10;
    // The intervention picker of the function-key frame.
    QFrame *beavFrame;
    QLabel *Label18, *Label19, *Label20; // title, "Keresés:", the hint
    QLineEdit *KerPar;
    QPushButton *Command7, *Command6;
    QTableView *DBGrid2;
    data::PagedModel *beav;
    // Patients.
    QFrame *SSFrame7;
    QLabel *Label14, *Allam;
    QList<QLineEdit *> Text15;
    QComboBox *Combo3, *Combo2;
    ui::MaskedEdit *MaskEdBox1, *MaskEdBox2;
    QPushButton *SSCommand14, *SSCommand13;
    // Own drugs.
    QFrame *SajgyogyszFrame;
    QLabel *Label15;
    QComboBox *Forma;
    QLineEdit *Nev, *Sz, *Mennyiseg, *TTT;
    QLabel *Label17; // "Sz. :"
    ui::MultiLineEdit *Alkalmazas;
    QPushButton *SSCommand16, *SSCommand15;

    // The window's operations, as the controls and keys run them.
    void Form_Activate();
    void Combo1_Click();                   // loads the chosen table
    void Karb_Tilt();
    void Karb_Enged();
    void Command2_Click();                 // first
    void Command3_Click();                 // previous
    void Command4_Click();                 // next
    void Command1_Click();                 // last
    void sort(const QString &mode);        // "N", "CS"
    void narrow(const QString &mode);      // "R", "T"
    // The popup menu from the keyboard (the Menu key, Shift+F10): for the
    // grid's current column, under its heading.
    void openMenuAtCurrentColumn();
    void mindmenu_Click();
    void SSPanel3_Click();                 // Modify
    void SSPanel4_Click();                 // New
    void SSPanel5_Click();                 // Delete
    void SSPanel6_Click();                 // Exit

    // Saves and cancels of the frames.
    void SSCommand1_Click();
    void SSCommand2_Click();
    void SSCommand11_Click();
    void SSCommand12_Click();
    void SSCommand3_Click();
    void SSCommand4_Click();
    void SSCommand5_Click();
    void SSCommand6_Click();
    void SSCommand7_Click();
    void SSCommand8_Click();
    void SSCommand9_Click();
    void SSCommand10_Click();
    void SSCommand14_Click();
    void SSCommand13_Click();
    void SSCommand16_Click();
    void SSCommand15_Click();
    void Command5_Click();                 // shows or hides the picker
    void Command7_Click();                 // next match in the picker
    void pickIntervention();               // double-click or Enter in the picker

    // The grid's current row (0-based, -1 when none) and selected column.
    int currentRow() const;
    void setCurrentRow(int row);
    int selectedColumn() const { return m_selectedColumn; }
    void setSelectedColumn(int column);
    // The table shown, by the grid's caption; nullptr before the first load.
    const BrowsedTable *shownTable() const;
    // The frame that is open, EditFrame::None when none.
    EditFrame openFrame() const { return m_openFrame; }

    // How refusals are shown: the shared message window, which disables this
    // window until it closes. Without one, a message box.
    using MessageWindow = std::function<void(const QString &text, QWidget *caller)>;
    static void setMessageWindow(MessageWindow show);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The title label of a frame: "Módosítás" or "Új felvétele".
    static QString frameTitle(bool modify);
    // One row of a frame: its caption at the left, its box at x (twips).
    static void frameRow(const ui::FormBuilder &frame, const QString &caption, QWidget *box, int y, int x, int width);
    void buildBrowser();
    void buildCodeFrames();
    void buildPatientFrame();
    void buildDrugFrame();
    void buildPicker();
    void setupCodeFrameKeys();
    void setupPatientKeys();
    void setupDrugKeys();
    // Whether the list is read: a table whose opening or last reading failed
    // (a file another program holds) is read now, at the user's next sort,
    // narrowing or modify, which that reading stands for (false).
    bool tableRead();
    // The same for a step (first, last, previous, next row), which goes
    // where it says once the list is read: one press of "Ugrás a végére"
    // reads the list and goes to its end.
    bool readForStep();
    void showRows(bool narrowed);
    // The position counter: the current row counted from 1, "0" without one;
    // no counts for a list that was not read.
    void showPosition();
    void fitColumns(QTableView *grid, bool widenOnly = false);
    void setNavigationLocked(bool locked);
    void openFrameFor(const BrowsedTable &table, bool modify);
    void fillFrame(EditFrame frame, bool modify, int row);
    void fillCodeFrame(EditFrame frame, bool modify, int row);
    void fillPatientFrame(bool modify, int row);
    void fillDrugFrame(bool modify, int row);
    void placeFrame(QFrame *frame, bool functionKeyNew);
    QFrame *frameWidget(EditFrame frame) const;
    void closeFrame();
    // fieldOf: the box of a field number of the frame, for the focus after a refusal.
    void afterStore(const Outcome &outcome, qint64 duplicateRow, const std::function<QWidget *(int)> &fieldOf);
    RowTarget frameTarget() const;
    RowTarget codeFrameTarget() const;
    void showMessageWindow(const QString &text);
    void paintPanels(CommandPanel *hovered);
    bool functionKeyPressed(QKeyEvent *event);
    void Text13_Change();
    void KerPar_Change();
    void ensurePicker();
    void pickerMoveTo(qint64 rowId);

    int m_selectedColumn = -1;
    int m_gridHeight = 0; // the grid's height as laid out; it shows as many whole rows as fit in it
    EditFrame m_openFrame = EditFrame::None;
    qint64 m_frameRow = -1;
    int m_frameTable = -1;
    bool m_loadingCombo = false;
    QList<CommandPanel *> m_panels;
};

} // namespace lum::refdata
