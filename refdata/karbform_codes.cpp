/*
 * Builds the edit frames of the code tables and the intervention picker, wires their keys, fills
 * them from the browser's current row and stores what the user typed. fillCodeFrame copies a row
 * of Data1 into a frame's boxes, or clears them for a new row. Each Rögzít button collects the box
 * texts, takes its target from codeFrameTarget and hands the store function's Outcome to
 * afterStore, with a lambda that turns a field number into the box to focus. Each Kilép button
 * only calls closeFrame. The picker's model beav is opened lazily by ensurePicker; Text13, KerPar
 * and Command7 move its current row, and pickIntervention copies the chosen code back into Text13.
 */
#include "data/pagedmodel.h"
#include "data/sqlerror.h"
#include "refdata/karbform.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// The edit frames of the code tables (postcodes, units, doctors,
// citizenships, referrers, function keys) and the intervention picker of the
// function-key frame.
namespace lum::refdata {

// Positions and sizes are in twips. Each frame's title label at the top right stays empty here and
// gets its text from fillCodeFrame. The third argument of edit is the per-box limit given in each
// section.
void karbform::buildCodeFrames()
{
    // Postcodes.
    SSFrame1 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame1"), {0, 0, 5200, 1900}, true);
    const ui::FormBuilder irsz(SSFrame1);
    Label4 = irsz.label(QStringLiteral("Label4"), QString(), {2800, 90, 2300, 300});
    Text1 = irsz.edit(QStringLiteral("Text1"), {}, 4);
    Text2 = irsz.edit(QStringLiteral("Text2"), {}, 30);
    // Rows sit 420 twips apart, starting at y 450, so the buttons at 1350 fall below the second
    // row.
    frameRow(irsz, QStringLiteral("Irányítószám:"), Text1, 450, 1700, 800);
    frameRow(irsz, QStringLiteral("Helységnév:"), Text2, 870, 1700, 3300);
    SSCommand1 = irsz.button(QStringLiteral("SSCommand1"), QStringLiteral("Rögzít"), {1700, 1350, 1300, 400});
    SSCommand2 = irsz.button(QStringLiteral("SSCommand2"), QStringLiteral("Kilép"), {3100, 1350, 1300, 400});

    // Units.
    SSFrame6 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame6"), {0, 0, 5600, 4900}, true);
    const ui::FormBuilder units(SSFrame6);
    Label6 = units.label(QStringLiteral("Label6"), QString(), {3200, 90, 2300, 300});
    const QStringList unitCaptions = {QStringLiteral("Rendelő kód:"), QStringLiteral("Rendelő név:"),
                                      QStringLiteral("Szorzó:"),      QStringLiteral("S:"),
                                      QStringLiteral("St:"),          QStringLiteral("Orvoskód:"),
                                      QStringLiteral("NORV"),         QStringLiteral("GOND"),
                                      QStringLiteral("NGOND")};
    // One limit per caption, in the same order as the nine unitCaptions; the loop relies on both
    // having nine entries.
    const int unitLimits[] = {9, 30, 10, 1, 2, 4, 4, 4, 4};
    for (int i = 0; i < 9; ++i) {
        Text14.append(units.edit(QStringLiteral("Text14(%1)").arg(i), {}, unitLimits[i]));
        // Row y is 450 + i * 420, so the ninth box (i = 8) sits at 3810, above the buttons at
        // 4320; only the name box (i = 1) is wide.
        frameRow(units, unitCaptions.at(i), Text14.at(i), 450 + i * 420, 1700, i == 1 ? 3600 : 1500);
    }
    // The multiplier box; fillCodeFrame writes multiplierText into it rather than the raw column
    // value.
    ui::makeNumeric(Text14.at(2));
    SSCommand11 = units.button(QStringLiteral("SSCommand11"), QStringLiteral("Rögzít"), {1700, 4320, 1300, 400});
    SSCommand12 = units.button(QStringLiteral("SSCommand12"), QStringLiteral("Kilép"), {3100, 4320, 1300, 400});

    // Doctors.
    SSFrame2 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame2"), {0, 0, 5600, 3050}, true);
    const ui::FormBuilder doctors(SSFrame2);
    Label5 = doctors.label(QStringLiteral("Label5"), QString(), {3200, 90, 2300, 300});
    const QStringList doctorCaptions = {QStringLiteral("Orvoskód:"), QStringLiteral("Orvos neve:"),
                                        QStringLiteral("Kód:"), QStringLiteral("Beosztás:"), QStringLiteral("Rang:")};
    const int doctorLimits[] = {5, 30, 5, 30, 30};
    for (int i = 0; i < 5; ++i) {
        Text3.append(doctors.edit(QStringLiteral("Text3(%1)").arg(i), {}, doctorLimits[i]));
        // The two code boxes (0 and 2) are narrow; the fifth row lands at 450 + 4 * 420 = 2130,
        // above the buttons at 2520.
        frameRow(doctors, doctorCaptions.at(i), Text3.at(i), 450 + i * 420, 1700, (i == 0 || i == 2) ? 1000 : 3600);
    }
    ui::makeNumeric(Text3.at(2));
    SSCommand3 = doctors.button(QStringLiteral("SSCommand3"), QStringLiteral("Rögzít"), {1700, 2520, 1300, 400});
    SSCommand4 = doctors.button(QStringLiteral("SSCommand4"), QStringLiteral("Kilép"), {3100, 2520, 1300, 400});

    // Citizenships.
    SSFrame3 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame3"), {0, 0, 6000, 1900}, true);
    const ui::FormBuilder citizenships(SSFrame3);
    Label8 = citizenships.label(QStringLiteral("Label8"), QString(), {3600, 90, 2300, 300});
    Text8 = citizenships.edit(QStringLiteral("Text8"), {}, 37);
    Text9 = citizenships.edit(QStringLiteral("Text9"), {}, 3);
    frameRow(citizenships, QStringLiteral("Ország név:"), Text8, 450, 1500, 4300);
    frameRow(citizenships, QStringLiteral("Rövidítés:"), Text9, 870, 1500, 700);
    SSCommand5 = citizenships.button(QStringLiteral("SSCommand5"), QStringLiteral("Rögzít"), {1500, 1350, 1300, 400});
    SSCommand6 = citizenships.button(QStringLiteral("SSCommand6"), QStringLiteral("Kilép"), {2900, 1350, 1300, 400});

    // Referrers.
    SSFrame4 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame4"), {0, 0, 9200, 1900}, true);
    const ui::FormBuilder referrers(SSFrame4);
    Label3 = referrers.label(QStringLiteral("Label3"), QString(), {6800, 90, 2300, 300});
    Text10 = referrers.edit(QStringLiteral("Text10"), {}, 9);
    Text11 = referrers.edit(QStringLiteral("Text11"), {}, 65);
    frameRow(referrers, QStringLiteral("Beküldő kód:"), Text10, 450, 1500, 1400);
    frameRow(referrers, QStringLiteral("Beküldő név:"), Text11, 870, 1500, 7500);
    SSCommand7 = referrers.button(QStringLiteral("SSCommand7"), QStringLiteral("Rögzít"), {1500, 1350, 1300, 400});
    SSCommand8 = referrers.button(QStringLiteral("SSCommand8"), QStringLiteral("Kilép"), {2900, 1350, 1300, 400});

    // Function keys.
    SSFrame5 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame5"), {0, 0, 7600, 2300}, true);
    const ui::FormBuilder keys(SSFrame5);
    Label7 = keys.label(QStringLiteral("Label7"), QString(), {5200, 90, 2300, 300});
    // Passed no limit, unlike the other boxes; its text comes from functionKeyPressed or
    // fillCodeFrame, not from typing.
    Text12 = keys.edit(QStringLiteral("Text12"), {});
    Text13 = keys.edit(QStringLiteral("Text13"), {}, 5);
    frameRow(keys, QStringLiteral("Billentyű (F2 - F9):"), Text12, 450, 2200, 900);
    // Shows the name of the key whose code is in Text12, kept current by the textChanged
    // connection below.
    Bill = keys.label(QStringLiteral("Bill"), QString(), {3200, 420, 700, 330});
    Bill->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label16 = keys.label(QStringLiteral("Label16"),
                         QStringLiteral("Billentyű lenyomása esetén a billentyű kódja fog a mezőben megjelenni!"),
                         {4000, 380, 3500, 600});
    Label16->setWordWrap(true);
    frameRow(keys, QStringLiteral("Beavatkozás kód:"), Text13, 1050, 2200, 900);
    // Opens or closes the intervention picker, the same as F1 in Text13.
    Command5 = keys.button(QStringLiteral("Command5"), QStringLiteral("..."), {3200, 1020, 500, 330});
    SSCommand9 = keys.button(QStringLiteral("SSCommand9"), QStringLiteral("Rögzít"), {2200, 1650, 1300, 400});
    SSCommand10 = keys.button(QStringLiteral("SSCommand10"), QStringLiteral("Kilép"), {3600, 1650, 1300, 400});

    connect(SSCommand1, &QPushButton::clicked, this, &karbform::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &karbform::SSCommand2_Click);
    connect(SSCommand11, &QPushButton::clicked, this, &karbform::SSCommand11_Click);
    connect(SSCommand12, &QPushButton::clicked, this, &karbform::SSCommand12_Click);
    connect(SSCommand3, &QPushButton::clicked, this, &karbform::SSCommand3_Click);
    connect(SSCommand4, &QPushButton::clicked, this, &karbform::SSCommand4_Click);
    connect(SSCommand5, &QPushButton::clicked, this, &karbform::SSCommand5_Click);
    connect(SSCommand6, &QPushButton::clicked, this, &karbform::SSCommand6_Click);
    connect(SSCommand7, &QPushButton::clicked, this, &karbform::SSCommand7_Click);
    connect(SSCommand8, &QPushButton::clicked, this, &karbform::SSCommand8_Click);
    connect(SSCommand9, &QPushButton::clicked, this, &karbform::SSCommand9_Click);
    connect(SSCommand10, &QPushButton::clicked, this, &karbform::SSCommand10_Click);
    connect(Command5, &QPushButton::clicked, this, &karbform::Command5_Click);
    // Runs on every change of Text12, including the ones made by fillCodeFrame and
    // functionKeyPressed, so Bill always follows the key field.
    connect(Text12, &QLineEdit::textChanged, this, [this] { Bill->setText(functionKeyName(Text12->text())); });
    // Typing an intervention code moves the picker's current row to the first matching code.
    connect(Text13, &QLineEdit::textChanged, this, &karbform::Text13_Change);
}

void karbform::buildPicker()
{
    // The model is created here but not opened; ensurePicker opens the BEAV table on first use.
    beavFrame = ui::FormBuilder(this).raisedPanel(QStringLiteral("beavFrame"), {0, 0, 10400, 4300}, true);
    const ui::FormBuilder b(beavFrame);
    Label18 = b.label(QStringLiteral("Label18"), QStringLiteral("Beavatkozás kódok"), {120, 60, 3000, 300});
    Label19 = b.label(QStringLiteral("Label19"), QStringLiteral("Keresés:"), {120, 420, 900, 300});
    KerPar = b.edit(QStringLiteral("KerPar"), {1050, 390, 3000, 330});
    Command7 = b.button(QStringLiteral("Command7"), QStringLiteral("Következő találat"), {4200, 370, 2000, 380});
    Command6 = b.button(QStringLiteral("Command6"), QStringLiteral("X"), {9900, 60, 380, 330});
    Label20 = b.label(QStringLiteral("Label20"),
                      QStringLiteral("Dupla kattintással vagy az Enter-rel válasszon egy beavatkozás kódot!"),
                      {120, 820, 10000, 300});
    beav = new data::PagedModel(this);
    beav->setObjectName(QStringLiteral("beav"));
    DBGrid2 = b.make<QTableView>(QStringLiteral("DBGrid2"), {120, 1180, 10150, 3000});
    DBGrid2->setModel(beav);
    // A read-only grid with single whole-row selection, so the current index's row is the one
    // pickIntervention takes.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    ui::applyFocusStyle(KerPar);
    connect(KerPar, &QLineEdit::textChanged, this, &karbform::KerPar_Change);
    connect(Command7, &QPushButton::clicked, this, &karbform::Command7_Click);
    // Closing with X only hides the frame; the model stays open, so showing it again reads
    // nothing.
    connect(Command6, &QPushButton::clicked, beavFrame, &QWidget::hide);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &karbform::pickIntervention);
    // Enter in the picker grid picks like a double-click; the other key slots stay empty.
    ui::setFieldKeys(DBGrid2, {[this] { pickIntervention(); }, {}, {}, {}});
}

// The FieldKeys slots are, in order, Enter, Down, Up and a handler for any key that returns true
// when it took the key. Every box first gets the focus style, then its keys.
void karbform::setupCodeFrameKeys()
{
    // A chain of boxes: Enter or Down to the next, Up to the previous (nothing
    // in the first box); the caller changes the departures before installing.
    auto chain = [](const QList<QLineEdit *> &boxes) {
        // The last box of a chain gets no Enter or Down action here, so each caller sets those for
        // its last box.
        QList<ui::FieldKeys> keys(boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            if (i + 1 < boxes.size()) {
                keys[i].enter = ui::focusTo(boxes.at(i + 1));
                keys[i].down = ui::focusTo(boxes.at(i + 1));
            }
            keys[i].up = i > 0 ? ui::focusTo(boxes.at(i - 1)) : ui::noMove();
        }
        return keys;
    };
    auto install = [](const QList<QLineEdit *> &boxes, const QList<ui::FieldKeys> &keys) {
        for (int i = 0; i < boxes.size(); ++i)
            ui::setFieldKeys(boxes.at(i), keys.at(i));
    };
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Text2, Text8, Text9, Text10, Text11, Text12, Text13})
        ui::applyFocusStyle(w);
    for (QLineEdit *e : Text14)
        ui::applyFocusStyle(e);
    for (QLineEdit *e : Text3)
        ui::applyFocusStyle(e);

    ui::setFieldKeys(Text1, {ui::focusTo(Text2), ui::focusTo(Text2), ui::noMove(), {}});
    // Enter or Down in the place-name box saves the postcode frame; Up goes back to the code box.
    ui::setFieldKeys(Text2, {[this] { SSCommand1_Click(); }, [this] { SSCommand1_Click(); }, ui::focusTo(Text1), {}});
    ui::setFieldKeys(Text8, {ui::focusTo(Text9), ui::focusTo(Text9), ui::noMove(), {}});
    ui::setFieldKeys(Text9, {[this] { SSCommand5_Click(); }, [this] { SSCommand5_Click(); }, ui::focusTo(Text8), {}});
    ui::setFieldKeys(Text10, {ui::focusTo(Text11), ui::focusTo(Text11), ui::noMove(), {}});
    // In the referrer name only Enter saves; Down stays put, unlike the postcode and citizenship
    // frames.
    ui::setFieldKeys(Text11, {[this] { SSCommand7_Click(); }, ui::noMove(), ui::focusTo(Text10), {}});
    QList<ui::FieldKeys> units = chain(Text14);
    units[8].enter = ui::noMove(); // the last unit box stores nothing and moves nowhere
    units[8].down = ui::noMove();
    install(Text14, units);
    QList<ui::FieldKeys> doctors = chain(Text3);
    // Enter or Down in the doctors' last box saves the frame.
    doctors[4].enter = [this] { SSCommand3_Click(); };
    doctors[4].down = [this] { SSCommand3_Click(); };
    install(Text3, doctors);
    // The key field takes no typed characters: F2 to F9 write their code.
    ui::setFieldKeys(Text12, {{}, {}, {}, [this](QKeyEvent *e) { return functionKeyPressed(e); }});
    // In the intervention code, Enter and Down stay, Up returns to the key field, and only F1
    // without modifiers toggles the picker; other keys reach the box.
    ui::setFieldKeys(Text13, {ui::noMove(), ui::noMove(), ui::focusTo(Text12), [this](QKeyEvent *e) {
                              if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
                                  Command5_Click();
                                  return true;
                              }
                              return false;
                          }});
}

// In modify mode boxes are filled by column position, so each frame's box order must match its
// table's columns. The function-key frame is the exception: it reads FUNKCIO and BEAVKOD by name.
// When adding, boxes are cleared and the first box takes focus, except the function-key frame in
// modify mode, which sets no focus.
void karbform::fillCodeFrame(EditFrame frame, bool modify, int row)
{
    const QString title = frameTitle(modify);
    auto value = [this, row](int column) { return blankSafe(Data1->value(row, column)); };
    auto named = [this, row](const QString &column) { return Data1->value(row, column); };
    switch (frame) {
    case EditFrame::Irsz:
        Label4->setText(title);
        ui::setTextWhole(Text1, modify ? value(0) : QString());
        ui::setTextWhole(Text2, modify ? value(1) : QString());
        Text1->setFocus();
        break;
    case EditFrame::Szakrend:
        Label6->setText(title);
        for (int i = 0; i < 9; ++i) {
            if (modify)
                ui::setTextWhole(Text14.at(i), i == 2 ? multiplierText(Data1->value(row, 2)) : value(i));
            else
                ui::setTextWhole(Text14.at(i), i == 2 ? QStringLiteral("0,000") : (i >= 4 ? QStringLiteral("0") : QString()));
        }
        Text14.at(0)->setFocus();
        break;
    case EditFrame::Orvosok:
        Label5->setText(title);
        for (int i = 0; i < 5; ++i)
            ui::setTextWhole(Text3.at(i), modify ? value(i) : QString());
        Text3.at(0)->setFocus();
        break;
    case EditFrame::Allampol:
        Label8->setText(title);
        ui::setTextWhole(Text8, modify ? value(0) : QString());
        ui::setTextWhole(Text9, modify ? value(1) : QString());
        Text8->setFocus();
        break;
    case EditFrame::Bekuldo:
        Label3->setText(title);
        ui::setTextWhole(Text10, modify ? value(0) : QString());
        ui::setTextWhole(Text11, modify ? value(1) : QString());
        Text10->setFocus();
        break;
    case EditFrame::Funkcio:
        Label7->setText(title);
        // The stored FUNKCIO value is turned into the key's code by functionKeyCode; setting
        // Text12 also fires the connection that fills Bill.
        ui::setTextWhole(Text12, modify ? blankSafe(functionKeyCode(named(QStringLiteral("FUNKCIO")).toString())) : QString());
        ui::setTextWhole(Text13, modify ? blankSafe(named(QStringLiteral("BEAVKOD"))) : QString());
        if (!modify)
            Text12->setFocus();
        break;
    default: break;
    }
}

// The edit mode of the code-table frames: "M" changes the row the frame was
// opened for, anything else adds a row.
RowTarget karbform::codeFrameTarget() const
{
    RowTarget target = frameTarget();
    if (Label2->text() != QLatin1String("M"))
        target.rowId = -1;
    return target;
}

void karbform::SSCommand1_Click()
{
    const RowTarget target = codeFrameTarget();
    // Any field number other than IrszText1 puts the focus on Text2.
    afterStore(storeIrsz(target, Text1->text(), Text2->text()), -1,
               [this](int f) -> QWidget * { return f == IrszText1 ? Text1 : Text2; });
}

void karbform::SSCommand2_Click() { closeFrame(); }

void karbform::SSCommand11_Click()
{
    const RowTarget target = codeFrameTarget();
    QStringList boxes;
    for (QLineEdit *e : Text14)
        boxes << e->text();
    // The field number is used directly as an index into Text14, so storeSzakrend's field numbers
    // must stay in 0 to 8.
    afterStore(storeSzakrend(target, boxes), -1, [this](int f) -> QWidget * { return Text14.at(f); });
}

void karbform::SSCommand12_Click() { closeFrame(); }

void karbform::SSCommand3_Click()
{
    const RowTarget target = codeFrameTarget();
    QStringList boxes;
    for (QLineEdit *e : Text3)
        boxes << e->text();
    // storeOrvosok can report the row id of an existing duplicate here; it stays -1 when none is
    // reported and goes to afterStore with the outcome.
    qint64 existing = -1;
    const Outcome outcome = storeOrvosok(target, boxes, &existing);
    afterStore(outcome, existing, [this](int f) -> QWidget * { return Text3.at(f); });
}

void karbform::SSCommand4_Click() { closeFrame(); }

void karbform::SSCommand5_Click()
{
    const RowTarget target = codeFrameTarget();
    afterStore(storeAllampol(target, Text8->text(), Text9->text()), -1,
               [this](int f) -> QWidget * { return f == AllampolText8 ? Text8 : Text9; });
}

void karbform::SSCommand6_Click() { closeFrame(); }

void karbform::SSCommand7_Click()
{
    const RowTarget target = codeFrameTarget();
    // No box mapping is passed, so a refusal here moves the focus to no particular box.
    afterStore(storeBekuldo(target, Text10->text(), Text11->text()), -1, {});
}

void karbform::SSCommand8_Click() { closeFrame(); }

void karbform::SSCommand9_Click()
{
    const RowTarget target = codeFrameTarget();
    qint64 existing = -1;
    // The store receives the key name shown in Bill as well as the key code and intervention code.
    const Outcome outcome = storeFunkcio(target, Bill->text(), Text12->text(), Text13->text(), &existing);
    afterStore(outcome, existing, [this](int f) -> QWidget * { return f == FunkcioText12 ? Text12 : Text13; });
}

void karbform::SSCommand10_Click() { closeFrame(); }

// ---------------------------------------------------------------------------
// Function keys and the intervention picker

bool karbform::functionKeyPressed(QKeyEvent *e)
{
    // Modifiers and Tab pass through (false) so Shift+F-key combinations can be pressed and focus
    // can leave the box without a refusal.
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    if (key >= Qt::Key_F2 && key <= Qt::Key_F9 && e->modifiers() == Qt::NoModifier) {
        // Qt's F-key codes are consecutive, so the code is 113 plus the offset from F2: F2 gives
        // 113, F5 gives 116, F9 gives 120.
        Text12->setText(QString::number(113 + (key - Qt::Key_F2)));
        return true;
    }
    // Any other key, F2 to F9 with a modifier included, clears the field and its name and is
    // refused; returning true keeps the character out of the box.
    Text12->clear();
    Bill->clear();
    ui::refuseAt(Text12, QStringLiteral("Nem engedélyezett billentyű!"), ui::Exclamation);
    return true;
}

void karbform::ensurePicker()
{
    // Opens only while the model has no table, so a failed open is tried again at the next use.
    if (beav->table().isEmpty()) {
        try {
            beav->open(data::DbFile::Beav, QStringLiteral("BEAV"));
            const QStringList headings = {QStringLiteral("Kód"), QStringLiteral("Megnevezés"), QStringLiteral("Pontszám"),
                                          QStringLiteral("SPACE19"), QStringLiteral("SPACE20"), QStringLiteral("Típus")};
            // Headings go by position and stop at the model's column count, so a table with fewer
            // columns just gets fewer headings.
            for (int i = 0; i < headings.size() && i < beav->columnCount(); ++i)
                beav->setHeading(i, headings.at(i));
            // SPACE19 is hidden by name, so it is found even if the column order differs from the
            // heading list.
            const int space19 = beav->columnIndex(QStringLiteral("SPACE19"));
            if (space19 >= 0)
                DBGrid2->setColumnHidden(space19, true);
            fitColumns(DBGrid2);
        } catch (const data::DbError &e) {
            // On a read error the message box is shown and the model stays unopened; callers carry
            // on, and Command5 shows the empty picker.
            ui::msgBox(data::userReason(e), ui::Critical, QStringLiteral("Hiba"), this);
        }
    }
}

void karbform::pickerMoveTo(qint64 rowId)
{
    // A negative row (the id is not in the model, or a search returned -1) leaves the grid where
    // it was.
    const int row = beav->rowOf(rowId);
    if (row < 0)
        return;
    const QModelIndex index = beav->index(row, 0);
    DBGrid2->setCurrentIndex(index);
    DBGrid2->scrollTo(index);
}

void karbform::Command5_Click()
{
    // The button toggles: a visible picker is hidden without reading anything.
    if (beavFrame->isVisible()) {
        beavFrame->hide();
        return;
    }
    ensurePicker();
    beavFrame->show();
    // Raised so the picker lies above the function-key frame it is opened from.
    beavFrame->raise();
}

void karbform::Text13_Change()
{
    // A blank or all-space code does not move the picker; a read error during the search is
    // ignored so typing goes on.
    if (Text13->text().trimmed().isEmpty())
        return;
    ensurePicker();
    try {
        pickerMoveTo(firstInterventionWithPrefix(Text13->text()));
    } catch (const data::DbError &) {
    }
}

void karbform::KerPar_Change()
{
    if (KerPar->text().trimmed().isEmpty())
        return;
    ensurePicker();
    try {
        // Each edit of the search text searches again from the start (-1), so narrowing the text
        // can move the match backwards.
        pickerMoveTo(nextInterventionMatch(KerPar->text(), -1));
    } catch (const data::DbError &) {
    }
}

void karbform::Command7_Click()
{
    if (KerPar->text().trimmed().isEmpty())
        return;
    ensurePicker();
    try {
        const QModelIndex current = DBGrid2->currentIndex();
        // The next search starts after the current row's id, or from the start when the grid has
        // no current row.
        const qint64 after = current.isValid() ? beav->rowId(current.row()) : -1;
        pickerMoveTo(nextInterventionMatch(KerPar->text(), after));
    } catch (const data::DbError &) {
    }
}

void karbform::pickIntervention()
{
    const QModelIndex current = DBGrid2->currentIndex();
    if (!current.isValid())
        return;
    // Writing the code into Text13 also fires Text13_Change, which moves the picker to that same
    // code before it is hidden.
    Text13->setText(beav->value(current.row(), QStringLiteral("BEAV_KOD")).toString());
    beavFrame->hide();
}

} // namespace lum::refdata
