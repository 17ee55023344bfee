#pragma once

#include "data/database.h"
#include "sheet/sheetrecord.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAbstractItemModel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QCheckBox;

namespace lum::ui {
class MaskedEdit;
}

namespace lum::sheet::lumadui {
template <class Base>
class Field;
class Panel;
class Button;
} // namespace lum::sheet::lumadui

namespace lum::sheet {

struct TappenzElokeszites;

// The entry window "Ambuláns adatlap": one ambulatory sheet while it is entered
// or corrected. Its fields are the sheet's working record; setRecord() writes a
// prepared or loaded record into them (running each field's change rule as any
// write does), record() reads them back for the save and the documents.
//
// Field rules: a change rule runs on every change of a field's text; a leave
// rule runs when the field loses the focus to another field of the window (not
// when the window itself loses the focus) and, when it refuses, shows its
// message and gives the field the focus again. The leave rule runs right after
// the focus has moved (queued), so the field that took the focus meanwhile sees
// it come back without running its own leave rule.
class lumad : public QWidget {
    Q_OBJECT
public:
    explicit lumad(QWidget *parent = nullptr);
    ~lumad() override;

    // The single instance while the window is open (nullptr otherwise).
    static lumad *instance();

    // The main window, enabled again when this window closes.
    void setMainWindow(QWidget *mainWindow);

    // Writes every field of the record, in the order of the new-sheet preparation.
    void setRecord(const SheetRecord &record);
    SheetRecord record() const;
    // The sheet's EU data, which the EU-sheet window edits in place.
    EuSheet &euSheet() { return m_eu; }

    // Text of a text field, masked field or panel (the controls are the
    // typed members below).
    static QString text(const QWidget *control);
    // Writes a field as the program does (its change rule runs).
    static void setText(QWidget *control, const QString &text);

    // Window-level values.
    QString AmbErt() const { return m_ambErt; }
    int FokuszVissza() const { return m_fokuszVissza; }
    int FtEl() const { return m_ftEl; }
    QString AlapBeavJelleg() const { return m_alapBeavJelleg; }
    int ListaNyitva() const { return m_listaNyitva; }
    // Alt_eng, the window's hidden general enabling flag ("Általános
    // engedélyező"): showing a new or a stored sheet (openSheet) and F1 in
    // Text31, Text8, Text39, Text40 and Text41 set it on; nothing turns it
    // off. While it is off the sick-pay start mode and kind are checked on
    // leaving.
    bool Alt_eng() const;
    void setAlt_eng(bool on);
    // Setting copies taken at every activation.
    static QString ZudakLogin();
    static QString ZudakJelszo();
    static QString ElszNyilMeret();
    static int AkvoSzinkBe();
    static QString AkvoUtvonal();

    // The activation steps (settings, frames placed, focus by FokuszVissza).
    // Runs by itself whenever the window becomes active.
    void Form_Activate();

    // Companion write-backs.
    void pickIntervention(const QString &code, const QString &name);
    void cancelInterventionPick();
    void pickDiagnosis(int field, const QString &code, const QString &name);
    void cancelDiagnosisPick(int field);
    void pickCitizenship(const QString &rov, const QString &orszag);
    // The answer of the online check: the transaction code, the two panels'
    // captions and colours, and the status panel's tooltip (the explanation
    // while the status is "N", emptied otherwise).
    void setOnlineCheckResult(const QString &transaction, const QString &status, const QString &feeDue,
                              const QString &explanation = QString());
    // While the online check runs, nothing its answer belongs to changes:
    // the TAJ field takes no typing and opens no pick list, the sheet is not
    // stored (the save says why), leaving the TAJ asks nothing, and the
    // check button turns into the cancel button "X", which runs cancel. The
    // check ends with endOnlineCheck: after its answer, its time-out or the
    // cancel. A second check does not start meanwhile.
    void beginOnlineCheck(std::function<void()> cancel);
    void endOnlineCheck();
    bool onlineCheckRunning() const { return bool(m_cancelOnlineCheck); }
    // The focus back to the TAJ field, its text selected (the check refused the TAJ).
    void focusTajField();

    // The text fields of the sick-pay frame, for the frame's field rules.
    QList<QLineEdit *> sickPayFields() const;

    // The intervention lines of the sheet: reloads the grid from EUSZOLG.
    void refreshInterventions();
    int interventionRowCount() const;
    QString getFunkcBeavKod(int keyCode) const;

    // Actions of buttons and key panels (click handlers).
    void SSCommand5_Click();      // add the intervention line
    void SSCommand6_Click();      // delete the current line
    void Command1_Click();        // online check
    void SSCommand3_Click();      // EU sheet
    void SSPanel38_Click();       // patient history
    void OsszElszNyilButton_Click();
    void SSCommand1_Click();      // prescription header
    void SSPanel41_Click();        // other-data frame
    void SSPanel42_Click();        // note frame
    void SSPanel44_Click();        // store
    void SSPanel45_Click();        // exit
    void Command2_Click();         // close the pick list
    void Command6_Click();         // sick-pay frame "Tárol"
    void tappenz_command_Click();  // "Táppénzes adatok...": the frame, filled again when the sheet changed
    void List7_DblClick();         // pick
    void openCalendar(QWidget *button);
    void MonthView1_DateClick(const QDate &date);

    // The sick-pay case preparation for the current sheet (Tappenz_Eset), then
    // the sick-pay frame shown when the fitness-for-work code is above 0 and
    // the preparation refused nothing, else the button "Táppénzes adatok..."
    // hidden. The fitness-for-work field runs it on leaving, the sick-pay
    // case list's "Tovább" directly.
    void prepareSickPayCase();

    // The leave rule of a field, run directly (the save runs the one of the
    // field that holds the focus when the user has edited it since its last
    // accepted check). False when it refused the value.
    bool runLeaveRule(QWidget *field);
    // Name of the field that holds the focus, or the empty text.
    QString focusedField() const;

    // The function that stores the sheet; the default calls the save of the
    // sheet and, for a new sheet, asks for the next one.
    using StoreHandler = std::function<void(lumad &)>;
    static void setStoreHandler(StoreHandler handler);
    // The function that prepares the next new sheet (Uj), called after the
    // save when the user asks for a new patient.
    using NewSheetHandler = std::function<void()>;
    static void setNewSheetHandler(NewSheetHandler handler);
    static void startNewSheet();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Tab and Shift-Tab pass over what the user cannot see or type into.
    bool focusNextPrevChild(bool next) override;

private:
    void build();
    void loadForm();
    void connectRules();

    // focus handling
    void focusIn(QWidget *field, Qt::FocusReason reason);
    void focusOut(QWidget *field, Qt::FocusReason reason);
    void refuse(QWidget *field, const QString &message, const QString &title, int icon);
    void giveFocus(QWidget *field); // a move made by the program
    void refocus(QWidget *field);   // back to a field whose value was refused
    void moveFocus(QWidget *field, bool refusal);
    // A field of this window (text, masked or note field), not another control.
    bool isField(const QWidget *control) const;
    // The field that holds the focus, or nullptr.
    QWidget *focusedControl() const;
    // The control that shows a field of the sheet record (nullptr for none).
    QWidget *controlOf(QString SheetRecord::*field) const;
    // The target field of a pick list, by the list's number (nullptr for none).
    QWidget *pickTarget(int valasztoKod) const;
    void setLook(QWidget *field, bool focused);
    bool keepsCaret(const QWidget *field) const;
    static bool wholeTextSelected(const QLineEdit *field);
    bool fieldKey(QWidget *field, QKeyEvent *event);
    bool windowKey(QKeyEvent *event);
    void moveTo(QWidget *field);
    // The field a key move (Enter, Down, Up) reaches from a field of the
    // navigation table: the first one along the move that is shown and open
    // for typing; nullptr when there is none.
    QWidget *moveTarget(QWidget *field, int key) const;
    // A control the focus may rest on: shown, enabled, and not lying under a
    // frame opened over the fields.
    bool reachable(const QWidget *control) const;
    // The frames that open over the fields: sick-pay, other data, note, pick list.
    QList<QWidget *> overlays() const;
    // The one of them that lies on top, nullptr when none is open.
    QWidget *openOverlay() const;
    bool coveredByOverlay(const QWidget *control) const;
    static bool shown(const QWidget *control);

    // change rules
    void Text15_Change();
    void Text5_Change();
    void Text19_Change();
    void Text52_Change();
    bool keepStoredPlace(const QString &postcode);
    bool storedPlaceBelongs(const QString &postcode);
    void diagnosisChange(int n);
    // Runs a field's change rule. Its look-ups never wait for a file another
    // program holds: the keys are taken at once, and a look-up that meets a
    // lock leaves the field's companions as they stand and is done again
    // when the field is left (waiting there and telling the lock, as the
    // leave rules do) or at the field's next change that finds the file free.
    void runChangeRule(QWidget *field, const std::function<void()> &rule);
    // The change rule of a field that has one with a look-up, run again.
    void lookUpAgain(QWidget *field);
    // Diagnosis n (1 to 5): its code field and name panel (nullptr outside
    // 1 to 5), and the number of a diagnosis code field (0 for another control).
    QLineEdit *diagnosisField(int n) const;
    QLabel *diagnosisName(int n) const;
    int diagnosisNumber(const QWidget *control) const;

    // leave rules
    bool leaveRule(QWidget *field);
    bool Text15_Leave();
    bool Text5_Leave();
    bool Text11_Leave();
    bool Text25_Leave();
    bool diagnosisLeave(int n);
    bool Text36_Leave();
    bool BeavJelleg_Leave();

    // F1
    void openList(QWidget *field);
    void fillList(int valasztoKod, const QString &title, const QStringList &entries);
    void fillList(int valasztoKod, const QString &title, QAbstractItemModel *entries);
    void openCodePicker(QWidget *field, int mode, int fokusz);
    // Reads the rows of a list of table rows (or opens the code picker over
    // its table); a table that cannot be read is told and the list not
    // opened (false), the focus staying in the field.
    bool readListRows(QWidget *field, const std::function<void()> &read);
    void functionKey(int keyCode);

    void Tappenz_Eset();
    // The frame prepared again, keeping what its fields hold, when the sheet
    // has changed since it was filled (the frame is not shown by it). False
    // when the preparation refused the case.
    bool refreshSickPayFrame();
    // Writes a preparation's frame into the controls: values, the parent's
    // and the correction fields shown, the groups open for typing.
    void showSickPayPreparation(const SheetRecord &rec, const TappenzElokeszites &e);
    void showParentFields(const SheetRecord &rec);
    // The frame's fields open for typing: those the save stores for an
    // opening or a closing.
    void enableSickPayFields(bool nyitas, bool zaras);
    void showSickPayFrame();
    // The sick-pay frame's groups: the opening, the closing and the
    // correction markers with their labels.
    QList<QWidget *> openingFields() const;
    QList<QWidget *> closingFields() const;
    QList<QWidget *> correctionMarkers() const;
    void gridRowChanged();
    void setKeyPanelColours(QLabel *hovered);

public:
    using TextField = lumadui::Field<QLineEdit>;
    using MaskField = lumadui::Field<lum::ui::MaskedEdit>;
    using NoteField = lumadui::Field<QPlainTextEdit>;
    using Panel = lumadui::Panel;
    using Button = lumadui::Button;

    // --- the controls, each under its name in the window's definition; the
    // rule tables and the companions reach them through these members ---
    // header and institution
    Panel *SSPanel55 = nullptr, *SSPanel1 = nullptr, *SSPanel54 = nullptr, *SSPanel2 = nullptr, *intcim = nullptr;
    // correction block
    QGroupBox *Frame1 = nullptr;
    TextField *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;
    MaskField *MaskEdBox1 = nullptr;
    Button *Command11 = nullptr;
    // patient block
    QGroupBox *Frame2 = nullptr;
    TextField *Text4 = nullptr, *Text5 = nullptr, *Text6 = nullptr, *Text7 = nullptr, *Text8 = nullptr,
              *Text9 = nullptr, *Text10 = nullptr, *KGYSzam = nullptr;
    MaskField *KGYLe = nullptr, *MaskEdBox2 = nullptr, *MaskEdBox3 = nullptr;
    Button *Command3 = nullptr, *Command9 = nullptr;
    // sheet block
    QGroupBox *Frame3 = nullptr;
    TextField *Text11 = nullptr, *Text13 = nullptr, *Text12 = nullptr, *Text70 = nullptr, *Text73 = nullptr,
              *Text14 = nullptr, *Text15 = nullptr, *Text16 = nullptr, *Text17 = nullptr, *Text19 = nullptr,
              *Text71 = nullptr, *Text20 = nullptr, *Text21 = nullptr, *Text22 = nullptr, *Text52 = nullptr,
              *Text48 = nullptr, *Text74 = nullptr, *VizDijOsszeg = nullptr, *Text75 = nullptr, *Text72 = nullptr;
    MaskField *BeutaloKelte = nullptr, *MaskEdBox4 = nullptr;
    Panel *jogviszony = nullptr, *VizDijKot = nullptr;
    Button *Command1 = nullptr, *Command10 = nullptr;
    QLabel *SSPanel20 = nullptr, *Label10 = nullptr;
    // diagnoses 1 to 5 and their names
    TextField *Text31 = nullptr, *Text32 = nullptr, *Text33 = nullptr, *Text34 = nullptr, *Text35 = nullptr;
    Panel *SSPanel36 = nullptr, *SSPanel39 = nullptr, *SSPanel57 = nullptr, *SSPanel58 = nullptr, *SSPanel59 = nullptr;
    // interventions
    QGroupBox *Frame4 = nullptr;
    TextField *Text36 = nullptr, *Text37 = nullptr, *BeavJelleg = nullptr;
    Panel *SSPanel96 = nullptr, *beavnev = nullptr;
    Button *SSCommand5 = nullptr, *SSCommand6 = nullptr;
    QTableWidget *DBGrid1 = nullptr;
    // user fields
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    TextField *Text65 = nullptr, *Text66 = nullptr, *Text67 = nullptr, *Text68 = nullptr, *Text69 = nullptr;
    // side buttons and key panels
    Button *SSCommand3 = nullptr, *tappenz_command = nullptr, *ElszNyilButton = nullptr, *VizDijNyomtat = nullptr,
           *OsszElszNyilButton = nullptr, *SSCommand1 = nullptr;
    Panel *SSPanel40 = nullptr, *SSPanel43 = nullptr, *SSPanel41 = nullptr, *SSPanel42 = nullptr, *SSPanel38 = nullptr,
          *SSPanel44 = nullptr, *SSPanel45 = nullptr;
    // hidden holders
    QLabel *tranzkod = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TextField *Text77 = nullptr;
    QCheckBox *m_altEng = nullptr; // Alt_eng
    // The cancel of the online check under way; empty while none runs.
    std::function<void()> m_cancelOnlineCheck;
    // other data
    QGroupBox *SSFrame2 = nullptr;
    TextField *Text18 = nullptr, *Text23 = nullptr, *Text24 = nullptr, *Text25 = nullptr, *Text26 = nullptr,
              *Text27 = nullptr, *Text28 = nullptr, *Text29 = nullptr, *Text30 = nullptr;
    Button *Command8 = nullptr;
    // F1 pick list
    QGroupBox *SSFrame3 = nullptr;
    Panel *SSPanel35 = nullptr;
    Button *Command2 = nullptr;
    QListView *List7 = nullptr;
    // sick-pay frame
    QGroupBox *SSFrame6 = nullptr;
    Panel *SSPanel61 = nullptr, *SSPanel63 = nullptr, *SSPanel65 = nullptr, *SSPanel87 = nullptr, *SSPanel88 = nullptr,
          *SSPanel89 = nullptr, *SSPanel90 = nullptr, *SSPanel91 = nullptr, *SSPanel92 = nullptr, *SSPanel93 = nullptr;
    TextField *Text38 = nullptr, *Text39 = nullptr, *Text40 = nullptr, *Text41 = nullptr, *Text42 = nullptr,
              *Text43 = nullptr, *Text44 = nullptr, *Text45 = nullptr, *Text46 = nullptr, *Text47 = nullptr,
              *Text50 = nullptr, *Text51 = nullptr;
    MaskField *MaskEdBox5 = nullptr, *MaskEdBox6 = nullptr;
    QLabel *SSPanel62_1 = nullptr, *SSPanel62_2 = nullptr;
    QCheckBox *Check1 = nullptr;
    Button *Command6 = nullptr, *SSCommand2 = nullptr, *Command4 = nullptr;
    // note
    QGroupBox *SSFrame7 = nullptr;
    Panel *SSPanel_note = nullptr;
    NoteField *Text49 = nullptr;
    Button *Command5 = nullptr;
    // calendar
    QCalendarWidget *MonthView1 = nullptr;

private:
    QList<Panel *> m_keyPanels;
    QList<qint64> m_gridRows;

    EuSheet m_eu;
    QString m_ambErt;
    int m_fokuszVissza = 0;
    int m_ftEl = 0;
    QString m_alapBeavJelleg;
    int m_listaNyitva = 0;
    QString m_tappenzAlap; // the sheet's values the sick-pay frame was filled from
    bool m_tappenzHiba = false;
    // The town stored with the patient (or the loaded sheet) for its postcode.
    struct StoredPlace {
        QString postcode, place;
    } m_storedPlace;

    // focus bookkeeping
    QWidget *m_refocusing = nullptr; // field that a refused leave rule sends the focus back to
    bool m_inLeaveRule = false;
    // Fields whose change rule's look-up met a lock, with its failure (see runChangeRule).
    QHash<QWidget *, lum::data::DbError> m_lookUpsPending;
    bool m_loaded = false;
    bool m_stored = false;
    bool m_closing = false;
    QPointer<QWidget> m_mainWindow;
};

} // namespace lum::sheet
