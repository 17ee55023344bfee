// The field rules of the entry window: keys, change rules, leave rules, the
// F1 pick list, the calendar, the intervention lines, the companion actions and
// the save, and the binding of the fields to the sheet record.
#include "sheet/lumad.h"

#include "platform/clock.h"
#include "platform/screen.h"
#include "sheet/newsheet.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "codes/kodlistak.h"
#include "sheet/lookups.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_rules.h"
#include "sheet/lumad_widgets.h"
#include "sheet/save.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace lum::sheet {

using lumadui::MaskField;
using lumadui::NoteField;
using lumadui::Panel;
using lumadui::TextField;
namespace ui = lum::ui;

// When this returns a set handler, SSPanel44_Click hands the whole save to it and skips
// Adatlap_Tarol.
lumad::StoreHandler &currentStoreHandler();

namespace {

// Message literals are UTF-8, so the accented Hungarian text reaches the message boxes intact.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// kHiba titles most refusals; kHibaFelkialto titles only the date refusal in leaveRule.
const QString kHiba = QStringLiteral("Hiba");
const QString kHibaFelkialto = QStringLiteral("Hiba!");

bool isEnter(int key)
{
    // Both the main Return key and the keypad Enter count, in List7 and in the fields.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Guards a database read of a field rule: a failing read must not take the
// window down; it counts as "nothing found".
template <class F>
auto guarded(F &&f, decltype(f()) fallback) -> decltype(f())
{
    // Only std::exception is caught, and the fallback must have f's return type. The chosen
    // fallback decides how a failed read counts: patientsEmpty with true makes Text15_Change leave
    // the block alone, while szakrendHas with false makes Text11_Leave refuse the unit.
    try {
        return f();
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------

void lumad::connectRules()
{
    // Each field type carries its own copy of the hooks, and all of them route focus changes into
    // this window's focusIn and focusOut.
    lumadui::FocusHooks hooks;
    hooks.in = [this](QWidget *w, Qt::FocusReason r) { focusIn(w, r); };
    hooks.out = [this](QWidget *w, Qt::FocusReason r) { focusOut(w, r); };
    for (QWidget *w : std::as_const(m_widgets)) {
        if (auto *t = dynamic_cast<TextField *>(w))
            t->hooks = hooks;
        else if (auto *m = dynamic_cast<MaskField *>(w))
            m->hooks = hooks;
        else if (auto *n = dynamic_cast<NoteField *>(w))
            n->hooks = hooks;
        w->installEventFilter(this);
    }
    // Every child, List7 and the frames' widgets included, passes its keys through eventFilter, so
    // the Ctrl shortcuts work wherever the focus is.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    connect(Text15, &QLineEdit::textChanged, this, [this] { Text15_Change(); });
    connect(Text5, &QLineEdit::textChanged, this, [this] { Text5_Change(); });
    connect(Text19, &QLineEdit::textChanged, this, [this] { Text19_Change(); });
    connect(Text52, &QLineEdit::textChanged, this, [this] { Text52_Change(); });
    // n is captured by value, so Text31 reports 1 and Text35 reports 5 to diagnosisChange.
    int n = 1;
    for (QLineEdit *diagnosis : {Text31, Text32, Text33, Text34, Text35}) {
        connect(diagnosis, &QLineEdit::textChanged, this, [this, n] { diagnosisChange(n); });
        ++n;
    }

    const auto onClick = [this](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(SSCommand5, [this] { SSCommand5_Click(); });
    onClick(SSCommand6, [this] { SSCommand6_Click(); });
    onClick(Command1, [this] { Command1_Click(); });
    onClick(SSCommand3, [this] { SSCommand3_Click(); });
    onClick(OsszElszNyilButton, [this] { OsszElszNyilButton_Click(); });
    onClick(SSCommand1, [this] { SSCommand1_Click(); });
    onClick(Command2, [this] { Command2_Click(); });
    // These buttons only hide their frames; closing SSFrame6 with Command4 or SSCommand2 skips the
    // check that Command6_Click runs.
    onClick(Command8, [this] { SSFrame2->hide(); });
    onClick(Command5, [this] { SSFrame7->hide(); });
    onClick(Command4, [this] { SSFrame6->hide(); });
    onClick(SSCommand2, [this] { SSFrame6->hide(); });
    onClick(Command6, [this] { Command6_Click(); });
    onClick(Command9, [this] { openCalendar(QStringLiteral("Command9")); });
    onClick(Command10, [this] { openCalendar(QStringLiteral("Command10")); });
    onClick(Command11, [this] { openCalendar(QStringLiteral("Command11")); });
    onClick(Command3, [this] { openCalendar(QStringLiteral("Command3")); });
    // The correction markers follow SSPanel55 on each click, shown only when it reads kJavitas,
    // before the sick-pay frame comes up.
    onClick(tappenz_command, [this] {
        const bool javitas = text(SSPanel55).trimmed() == kJavitas;
        for (QWidget *w : correctionMarkers())
            w->setVisible(javitas);
        showSickPayFrame();
    });
    onClick(VizDijNyomtat, [this] {
        if (companionLinks().visitFeeReceipt)
            companionLinks().visitFeeReceipt(*this);
    });
    onClick(ElszNyilButton, [this] {
        if (companionLinks().settlementStatement)
            companionLinks().settlementStatement(*this);
    });

    // Every panel gets hover colouring; SSPanel40 and SSPanel43 get a null click handler, so they
    // colour on hover but act on nothing.
    const auto onPanel = [this](Panel *p, std::function<void()> handler) {
        p->onClick = std::move(handler);
        p->onHover = [this, p] { setKeyPanelColours(p); };
    };
    onPanel(SSPanel38, [this] { SSPanel38_Click(); });
    onPanel(SSPanel40, nullptr);
    onPanel(SSPanel41, [this] { SSPanel41_Click(); });
    onPanel(SSPanel42, [this] { SSPanel42_Click(); });
    onPanel(SSPanel43, nullptr);
    onPanel(SSPanel44, [this] { SSPanel44_Click(); });
    onPanel(SSPanel45, [this] { SSPanel45_Click(); });

    connect(List7, &QListWidget::itemDoubleClicked, this, [this] { List7_DblClick(); });
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate &d) { MonthView1_DateClick(d); });
    // Moving the grid's current cell updates the intervention name shown in beavnev.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { gridRowChanged(); });
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool lumad::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are filtered; every other event takes the base path.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    // The window shortcuts are tried first, so they work even while List7 or a field has the
    // focus.
    if (windowKey(ke))
        return true;
    if (watched == List7) {
        if (isEnter(ke->key())) {
            List7_DblClick();
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            Command2_Click();
            return true;
        }
        // Other keys reach the list itself, so the arrow keys move its selection.
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    // The object-name lookup must give back this very widget, so an unregistered child that shares
    // a field's name gets no field rules.
    if (w && m_widgets.value(w->objectName()) == w && (qobject_cast<QLineEdit *>(w) || w == Text49))
        return fieldKey(w, ke);
    return QWidget::eventFilter(watched, event);
}

bool lumad::windowKey(QKeyEvent *e)
{
    // The window's key preview: Ctrl-E, K, N, W and X act as a click on their panel.
    if (!(e->modifiers() & Qt::ControlModifier) || (e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)))
        return false;
    // Only plain Ctrl gets here: Ctrl+Shift+E and Ctrl+Alt+E are left to the widget.
    switch (e->key()) {
    case Qt::Key_E:
        SSPanel41_Click();
        return true;
    case Qt::Key_K:
        SSPanel38_Click();
        return true;
    case Qt::Key_N:
        SSPanel42_Click();
        return true;
    case Qt::Key_W:
        SSPanel44_Click();
        return true;
    case Qt::Key_X:
        SSPanel45_Click();
        return true;
    default:
        return false;
    }
}

bool lumad::fieldKey(QWidget *field, QKeyEvent *e)
{
    const QString name = field->objectName();
    const int key = e->key();
    // Text49 opts out at once: it gets no F1 list, no moves and no key filter.
    if (field == Text49)
        return false;

    // F1 with any modifier held is not a list request.
    if (key == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        openList(name);
        return true;
    }
    if (name == QStringLiteral("Text36") && key >= Qt::Key_F2 && key <= Qt::Key_F9) {
        // Qt numbers F2 to F9 consecutively, so F2 gives 113 and F9 gives 120 as the code that
        // getFunkcBeavKod looks up.
        functionKey(113 + (key - Qt::Key_F2));
        return true;
    }
    static const QStringList egyebFields = {
        QStringLiteral("Text18"), QStringLiteral("Text23"), QStringLiteral("Text24"),
        QStringLiteral("Text25"), QStringLiteral("Text26"), QStringLiteral("Text27"),
        QStringLiteral("Text28"), QStringLiteral("Text29"), QStringLiteral("Text30")};
    // Escape in any of the nine other-data fields hides SSFrame2, the same as Command8.
    if (key == Qt::Key_Escape && egyebFields.contains(name)) {
        SSFrame2->hide();
        return true;
    }

    const bool enter = isEnter(key);
    const bool down = key == Qt::Key_Down;
    const bool up = key == Qt::Key_Up;
    if (enter || down || up) {
        // Moves that depend on the window.
        if (name == QStringLiteral("Text19") && (enter || down)) {
            // Text71 is skipped while hidden, and Text19_Change hides it unless the category is
            // "0R".
            moveTo(shown(QStringLiteral("Text71")) ? QStringLiteral("Text71") : QStringLiteral("Text20"));
            return true;
        }
        if (name == QStringLiteral("Text32") || name == QStringLiteral("Text33") || name == QStringLiteral("Text34")) {
            // Up goes to the previous diagnosis. Enter or Down goes to the next one, or to Text36
            // when this one is empty: Enter in an empty Text33 goes to Text36, and in a filled one
            // to Text34. Text31 and Text35 take their moves from the navigation table.
            const int n = name.mid(4).toInt();
            if (up)
                moveTo(QStringLiteral("Text%1").arg(n - 1));
            else
                moveTo(edit(name)->text().trimmed().isEmpty() ? QStringLiteral("Text36")
                                                               : QStringLiteral("Text%1").arg(n + 1));
            return true;
        }
        // The focus moves only to a shown neighbour within 65 to 69; at either end, or when the
        // neighbour is hidden, the key is swallowed and the focus stays.
        if (name.startsWith(QStringLiteral("Text")) && name.mid(4).toInt() >= 65 && name.mid(4).toInt() <= 69) {
            const int n = name.mid(4).toInt();
            if ((enter || down) && n < 69 && shown(QStringLiteral("Text%1").arg(n + 1)))
                moveTo(QStringLiteral("Text%1").arg(n + 1));
            else if (up && n > 65 && shown(QStringLiteral("Text%1").arg(n - 1)))
                moveTo(QStringLiteral("Text%1").arg(n - 1));
            return true;
        }
        if (name == QStringLiteral("Text36") && enter) {
            // Enter in the code field adds the line at once.
            SSCommand5_Click();
            return true;
        }
        if (name == QStringLiteral("Text37") && enter) {
            // The focus goes to BeavJelleg before the add. SSCommand5_Click puts it back on
            // Text36, except when it returns for NincsMennyiseg, NincsJelleg or HibasMennyiseg, or
            // on an exception; then the focus stays on BeavJelleg.
            moveTo(QStringLiteral("BeavJelleg"));
            SSCommand5_Click();
            return true;
        }
        if (const auto nav = lumadrules::navigation(name)) {
            // Each navigation entry names separate targets for Enter, Down and Up.
            moveTo(enter ? nav->enter : (down ? nav->down : nav->up));
            return true;
        }
        // Enter is swallowed even without a move; Up and Down with no move go on to the widget.
        return enter; // Enter never reaches a field that has no move
    }

    // Key filter of the numeric fields: digits, comma and Backspace.
    const QString t = e->text();
    // Only printable characters typed without Ctrl are tested. Control characters such as
    // Backspace have codes below 32 and pass untouched. A refused character is swallowed.
    if (!t.isEmpty() && t.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        if (!lumadrules::keyPassesFilter(name, t.at(0)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// F1: pick list, code picker, calendar
// ---------------------------------------------------------------------------

void lumad::fillList(int valasztoKod, const QString &title, const QStringList &entries)
{
    QWidget *frame = SSFrame3;
    frame->show();
    frame->raise();
    List7->clear();
    List7->addItems(entries);
    List7->show();
    // Label3 carries the list's code to List7_DblClick and Command2_Click, which read it back to
    // find where the pick goes.
    setText(Label3, QString::number(valasztoKod));
    setText(SSPanel35, title);
    // With the focus on List7, Enter and Escape reach the list branch of eventFilter.
    List7->setFocus(Qt::OtherFocusReason);
}

void lumad::openList(const QString &field)
{
    if (field == QStringLiteral("Text11")) {
        // While m_listaNyitva is 1, Text11_Leave accepts the unit field without checking it.
        m_listaNyitva = 1;
        // A failing read opens the list empty rather than failing the key press.
        fillList(7, u("Szakrendelő kódszótár"), guarded([] { return lumaddata::unitListEntries(); }, {}));
        return;
    }
    if (field == QStringLiteral("Text13")) {
        fillList(8, QStringLiteral("Orvosok"), guarded([] { return lumaddata::doctorListEntries(); }, {}));
        return;
    }
    if (field == QStringLiteral("Text15")) {
        fillList(18, u("Páciensek"), guarded([] { return lumaddata::patientListEntries(); }, {}));
        return;
    }
    // F1 in the main diagnosis, the citizenship and the sick-pay code fields
    // turns the general flag on.
    static const QStringList altEngFields = {QStringLiteral("Text31"), QStringLiteral("Text8"),
                                             QStringLiteral("Text39"), QStringLiteral("Text40"),
                                             QStringLiteral("Text41")};
    if (altEngFields.contains(field))
        setAlt_eng(true);
    if (field.startsWith(QStringLiteral("Text")) && field.mid(4).toInt() >= 31 && field.mid(4).toInt() <= 35) {
        // Text31 to Text35 give n from 1 to 5: Text31 opens mode 2 and returns to 1, and Text35
        // opens mode 6 and returns to 5. Text8 and Text36 have their own pairs below.
        const int n = field.mid(4).toInt() - 30;
        openCodePicker(n + 1, n);
        return;
    }
    if (field == QStringLiteral("Text36")) {
        openCodePicker(1, 7);
        return;
    }
    if (field == QStringLiteral("Text8")) {
        openCodePicker(7, 6);
        return;
    }
    if (field == QStringLiteral("MaskEdBox2")) {
        openCalendar(QStringLiteral("Command9"));
        return;
    }
    if (field == QStringLiteral("MaskEdBox4")) {
        openCalendar(QStringLiteral("Command10"));
        return;
    }
    if (field == QStringLiteral("MaskEdBox1")) {
        openCalendar(QStringLiteral("Command11"));
        return;
    }
    // Any other field opens its coded list when the codes table marks one; without one, F1 does
    // nothing.
    if (const codes::ValasztoLista *l = codes::valasztoListaMezohoz(field); l && l->kodlistas)
        fillList(l->valasztoKod, l->cim, codes::kodlista(l->lista));
}

void lumad::openCodePicker(int mode, int fokusz)
{
    if (!companionLinks().codePicker)
        return;
    // The return target is stored only when a picker link exists.
    m_fokuszVissza = fokusz;
    companionLinks().codePicker(*this, mode);
}

void lumad::List7_DblClick()
{
    // The frame is hidden first, so an unusable Label3 code still closes it without writing
    // anything.
    SSFrame3->hide();
    bool ok = false;
    const int code = text(Label3).toInt(&ok);
    const codes::ValasztoLista *l = ok ? codes::valasztoLista(code) : nullptr;
    if (!l)
        return;
    QListWidgetItem *item = List7->currentItem();
    // Only a selected current item counts; otherwise valasztas gets an empty entry.
    const QString entry = item && item->isSelected() ? item->text() : QString();
    setText(l->celMezo, codes::valasztas(code, entry));
    giveFocus(l->celMezo);
}

void lumad::Command2_Click()
{
    SSFrame3->hide();
    List7->hide();
    // Index 0 is unused, so the list code indexes the array directly: code 7 returns to Text11 and
    // code 8 to Text13, the fields that opened those lists. Code 18, the patient list, lies
    // outside 1 to 17, so Escape there moves no focus.
    static const char *targets[] = {nullptr,  "Text18", "Text23", "Text24", "Text25", "Text26",
                                    "Text27", "Text11", "Text13", "Text17", "Text16", "Text19",
                                    "Text20", "Text21", "Text22", "Text52", "Text40", "Text39"};
    bool ok = false;
    const int code = text(Label3).toInt(&ok);
    if (ok && code >= 1 && code <= 17)
        giveFocus(QString::fromLatin1(targets[code]));
}

void lumad::openCalendar(const QString &button)
{
    struct Cal {
        const char *button, *target;
        int left, top;
        bool today;
    };
    // The target tag written into Label2 is what MonthView1_DateClick maps back to a field.
    // Command11 keeps the last selected date instead of moving to today.
    static const Cal cals[] = {
        {"Command9", "1", 1830, 4170, true},
        {"Command10", "2", 8340, 2220, true},
        {"Command11", "3", 4230, 1030, false},
        {"Command3", "4", 4920, 3840, true},
    };
    // The button names are distinct, so at most one entry matches; an unknown name leaves the
    // calendar as it was.
    for (const Cal &c : cals) {
        if (button != QLatin1String(c.button))
            continue;
        if (c.today)
            MonthView1->setSelectedDate(lum::clock::today());
        lum::screen::setGeometryTwips(MonthView1, c.left, c.top, 3600, 2700);
        MonthView1->show();
        MonthView1->raise();
        setText(Label2, QString::fromLatin1(c.target));
    }
}

void lumad::MonthView1_DateClick(const QDate &date)
{
    static const QHash<QString, QString> targets = {
        {QStringLiteral("1"), QStringLiteral("MaskEdBox2")},
        {QStringLiteral("2"), QStringLiteral("MaskEdBox4")},
        {QStringLiteral("3"), QStringLiteral("MaskEdBox1")},
        {QStringLiteral("4"), QStringLiteral("KGYLe")},
    };
    // An unknown or empty tag writes nothing, but the calendar is hidden either way.
    const QString target = targets.value(text(Label2));
    if (!target.isEmpty()) {
        setText(target, lum::dates::toText(date));
        giveFocus(target);
    }
    MonthView1->hide();
}

// ---------------------------------------------------------------------------
// Change rules
// ---------------------------------------------------------------------------

void lumad::Text15_Change()
{
    // Any change of the TAJ drops the previous online result: both labels lose their text and
    // return to grey.
    const auto clearCheck = [this] {
        for (QLabel *p : {jogviszony, VizDijKot}) {
            p->setText(QString());
            p->setAutoFillBackground(true);
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window, QColor(212, 208, 200));
            p->setPalette(pal);
        }
    };
    // Resets the patient block to blank, with "HUN" in Text8, empty dates and no stored town for
    // keepStoredPlace.
    const auto emptyBlock = [this] {
        m_storedPlace = {};
        for (QLineEdit *e : {Text4, Text5, Text7, Text9, Text10, KGYSzam, Text16, Text17})
            setText(e, QString());
        setText(Text8, QStringLiteral("HUN"));
        setText(MaskEdBox4, lum::dates::kEmptyDate);
        setText(KGYLe, lum::dates::kEmptyDate);
        setText(jogviszony, QString());
        setText(VizDijKot, QString());
    };

    clearCheck();
    QLineEdit *taj = Text15;
    const QString typed = taj->text().trimmed();
    if (typed.isEmpty()) {
        emptyBlock();
        return;
    }
    // An empty patient table, or a failing read, leaves the block as the user typed it.
    if (guarded([] { return lumaddata::patientsEmpty(); }, true))
        return;
    const auto row = guarded([&] { return lumaddata::patientByTajPrefix(typed); },
                             std::optional<lumaddata::PatientRow>());
    // A prefix that matches no patient empties the block, so data from an earlier match does not
    // stay.
    if (!row) {
        emptyBlock();
        return;
    }
    setText(Text4, row->Neve);
    // The patient's stored town stands when the postcode list does not know
    // the postcode (a fresh installation has no postcodes at all).
    m_storedPlace = {row->Irszam.trimmed(), row->City};
    setText(Text5, row->Irszam);
    setText(Text7, row->Cim);
    setText(Text8, row->Allampol_rov);
    setText(Text9, row->Anyja_neve);
    setText(Text10, row->Leanykori_neve);
    setText(KGYSzam, row->KgySzam);
    // A NULL KgyLe and the underscore form of the empty date both show as kEmptyDate.
    setText(KGYLe, row->kgyLeNull || row->KgyLe == lum::dates::kEmptyDateUnderscore
                                         ? lum::dates::kEmptyDate
                                         : row->KgyLe);
    const int n = int(typed.size());
    taj->setText(row->TAJ); // runs this rule once more for the whole number
    // Worked: typed "123" and stored TAJ "123456789". The field gets the whole number with the six
    // characters after the third selected, so the next keystroke replaces the completed tail.
    taj->setSelection(n, std::max(0, int(taj->text().size()) - n));
    // Only the first character of Azon_tipus and of Nem is shown.
    setText(Text16, row->Azon_tipus.left(1));
    setText(Text17, row->Nem.left(1));
    setText(MaskEdBox4, row->Szul_dat);
}

void lumad::Text5_Change()
{
    const QString typed = text(Text5).trimmed();
    if (typed.isEmpty()) {
        // Clearing the postcode clears the town.
        setText(Text6, QString());
        return;
    }
    // Without a postcode table, or when its read fails, only the patient's stored town can fill
    // Text6.
    if (guarded([] { return lumaddata::irszEmpty(); }, true)) {
        keepStoredPlace(typed);
        return;
    }
    // While the user types, any postcode that starts with the text supplies the town; Text5_Leave
    // later uses the exact postcode.
    const auto place = guarded([&] { return lumaddata::placeByPostcodePrefix(typed); }, std::optional<QString>());
    if (place)
        setText(Text6, *place);
    else if (!keepStoredPlace(typed))
        setText(Text6, QString());
}

// Both sides are compared trimmed, so a stored "1111" matches a typed " 1111 ". An empty stored
// postcode matches nothing. Returns whether the stored town was written.
bool lumad::keepStoredPlace(const QString &postcode)
{
    // A look-up that finds nothing never empties the town stored with the
    // patient or the sheet for this very postcode.
    if (m_storedPlace.postcode.isEmpty() || postcode.trimmed() != m_storedPlace.postcode)
        return false;
    setText(Text6, m_storedPlace.place);
    return true;
}

void lumad::Text19_Change()
{
    // The comparison is exact after trimming, so "0r" does not count.
    const bool reszleges = text(Text19).trimmed() == QStringLiteral("0R");
    setText(SSPanel20, reszleges ? u("Térítési kategória/Részl. té. díj:") : u("Térítési kategória:"));
    Label10->setVisible(reszleges);
    Text71->setVisible(reszleges);
    // A hidden Text71 is emptied, so it keeps no value behind a hidden field.
    if (!reszleges)
        setText(Text71, QString());
}

void lumad::Text52_Change()
{
    // The button hides only for the exact text "0"; an empty field shows it.
    SSCommand3->setVisible(text(Text52).trimmed() != QStringLiteral("0"));
}

void lumad::diagnosisChange(int n)
{
    static const char *panels[] = {"SSPanel36", "SSPanel39", "SSPanel57", "SSPanel58", "SSPanel59"};
    // n from 1 to 5 maps to Text31 to Text35 and to the panels in order: n = 2 reads Text32 and
    // writes SSPanel39. An empty code clears the panel without a read.
    const QString code = text(QStringLiteral("Text%1").arg(30 + n)).trimmed();
    const auto name = code.isEmpty() ? std::optional<QString>()
                                     : guarded([&] { return lumaddata::diagnosisName(code); }, std::optional<QString>());
    setText(QString::fromLatin1(panels[n - 1]), name.value_or(QString()));
}

// ---------------------------------------------------------------------------
// Leave rules
// ---------------------------------------------------------------------------

bool lumad::runLeaveRule(const QString &field)
{
    // A rule's message box or refocus can move the focus and ask for another leave rule; while one
    // rule runs, nested requests are accepted without running.
    if (m_inLeaveRule)
        return true;
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        // The destructor clears the flag on every return path, and also when a rule throws.
        ~Guard() { flag = false; }
    } guard(m_inLeaveRule);

    const bool accepted = leaveRule(field);
    // An accepted value needs no second check until the user edits it again
    // (the save checks the focused field only when it was edited).
    if (accepted)
        if (QLineEdit *e = edit(field))
            e->setModified(false);
    // Refused values keep their modified flag, so SSPanel44_Click checks them again.
    return accepted;
}

bool lumad::leaveRule(const QString &field)
{
    // The named fields are tested first; the general coded and date checks below see only fields
    // that none of them claims, and a field that no branch knows is accepted.
    if (field == QStringLiteral("Text15"))
        return Text15_Leave();
    if (field == QStringLiteral("Text5"))
        return Text5_Leave();
    if (field == QStringLiteral("Text11"))
        return Text11_Leave();
    if (field == QStringLiteral("Text25"))
        return Text25_Leave();
    if (field == QStringLiteral("Text36"))
        return Text36_Leave();
    if (field == QStringLiteral("BeavJelleg"))
        return BeavJelleg_Leave();
    if (field.startsWith(QStringLiteral("Text")) && field.mid(4).toInt() >= 31 && field.mid(4).toInt() <= 35)
        return diagnosisLeave(field.mid(4).toInt() - 30);
    if (field == QStringLiteral("Text9")) {
        if (text(field).trimmed().isEmpty()) {
            refuse(field, u("Kötelezően kitöltendő adat!"), kHiba, ui::Critical);
            return false;
        }
        return true;
    }
    // A blank value becomes "0", and these fields are always accepted.
    if (field == QStringLiteral("Text3") || field == QStringLiteral("Text28") || field == QStringLiteral("Text29")
        || field == QStringLiteral("Text30") || field == QStringLiteral("Text71")) {
        if (text(field).trimmed().isEmpty())
            setText(field, QStringLiteral("0"));
        return true;
    }
    if (lumadrules::codedCheck(field)) {
        const lumadrules::LeaveResult r = lumadrules::leaveCoded(field, text(field));
        // The rule's replacement text is written before the verdict, so it lands even on a refused
        // value; Text48 is then set to "10" after the message.
        if (r.newText)
            setText(field, *r.newText);
        if (!r.accepted) {
            ui::msgBox(r.message, ui::Critical, kHiba, this);
            if (field == QStringLiteral("Text48"))
                setText(field, QStringLiteral("10"));
            refocus(field);
            return false;
        }
        return true;
    }
    // leaveDate returns a message only for a refused date; no message accepts the value.
    if (const auto message = lumadrules::leaveDate(field, text(field))) {
        refuse(field, *message, kHibaFelkialto, ui::Critical);
        return false;
    }
    return true;
}

bool lumad::Text15_Leave()
{
    const QString taj = text(Text15);
    if (taj.trimmed().isEmpty())
        return true;
    // TAJ_Ellenor's outcome does not decide acceptance; this rule accepts any non-empty TAJ.
    TAJ_Ellenor(taj);
    // The offer appears only while jogviszony is empty, which Text15_Change ensures after each TAJ
    // change, so a number whose result is showing is not offered again.
    if (text(jogviszony).trimmed().isEmpty()) {
        if (ui::msgBox(u("Akarja a TAJ jogviszonyt leellenőrizni most?"), int(ui::YesNo) | ui::Question, QString(), this)
            == ui::Yes)
            Command1_Click();
    }
    return true;
}

bool lumad::Text5_Leave()
{
    // With no postcode table, leaving accepts the postcode without touching the town.
    if (guarded([] { return lumaddata::irszEmpty(); }, true))
        return true;
    const QString postcode = text(Text5);
    // Leaving uses the exact postcode, while typing matched by prefix.
    const auto place = guarded([&] { return lumaddata::placeByPostcode(postcode); }, std::optional<QString>());
    if (place)
        setText(Text6, *place);
    else if (!keepStoredPlace(postcode))
        setText(Text6, QString());
    return true;
}

bool lumad::Text11_Leave()
{
    // The check is skipped while the unit list flag is set, in correction mode and for an empty
    // field.
    if (m_listaNyitva == 1)
        return true;
    if (text(SSPanel55).trimmed() == kJavitas)
        return true;
    const QString unit = text(Text11);
    if (unit.trimmed().isEmpty())
        return true;
    // A failing emptiness read counts as an empty table and skips the check; a failing membership
    // read counts as not found and refuses the code.
    if (!guarded([] { return lumaddata::szakrendEmpty(); }, true)
        && !guarded([&] { return lumaddata::szakrendHas(unit); }, false)) {
        ui::msgBox(u("Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!"), ui::Critical, kHiba, this);
        setText(Text11, QString());
        refocus(QStringLiteral("Text11"));
        return false;
    }
    // When the proposal read fails, the fallback puts "1" into Text14 and leaves Text13 alone. A
    // proposal without a doctor also leaves Text13, but Text14 is always overwritten.
    const auto ajanlat = guarded([&] { return egysegAjanlat(unit.trimmed()); }, EgysegAjanlat{QStringLiteral("1"), {}});
    if (ajanlat.orvos)
        setText(Text13, *ajanlat.orvos);
    setText(Text14, ajanlat.naplo);
    return true;
}

bool lumad::diagnosisLeave(int n)
{
    const QString field = QStringLiteral("Text%1").arg(30 + n);
    const QString code = text(field);
    if (code.trimmed().isEmpty())
        return true;
    // The fallback " " trims to empty, so a failing read refuses the code just as an unknown code
    // is refused.
    const QString nev = guarded([&] { return Visszaad_Diagnos(code); }, QStringLiteral(" "));
    if (nev.trimmed().isEmpty()) {
        ui::msgBox(u("Nincs ilyen 'BNO kód'!"), ui::Critical, kHiba, this);
        setText(field, QString());
        refocus(field);
        return false;
    }
    return true;
}

bool lumad::Text36_Leave()
{
    const QString code = text(Text36);
    if (code.trimmed().isEmpty())
        return true;
    // As in diagnosisLeave, a failing read counts as an unknown code.
    const QString nev = guarded([&] { return Visszaad_beav(code); }, QStringLiteral(" "));
    if (nev.trimmed().isEmpty()) {
        ui::msgBox(u("Nincs ilyen 'Beavatkozás kód'!"), ui::Critical, kHiba, this);
        setText(Text36, QString());
        refocus(QStringLiteral("Text36"));
        return false;
    }
    return true;
}

bool lumad::BeavJelleg_Leave()
{
    const QString kind = text(BeavJelleg);
    static const QStringList kinds = {QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("D")};
    // The kind is compared untrimmed, so " A" is refused and reset to "A", while an all-blank
    // field is accepted.
    if (kind.trimmed().isEmpty() || kinds.contains(kind))
        return true;
    ui::msgBox(u("Nincs ilyen típusú 'Beavatkozás jelleg'!"), ui::Critical, kHiba, this);
    setText(BeavJelleg, QStringLiteral("A"));
    refocus(QStringLiteral("BeavJelleg"));
    return false;
}

bool lumad::Text25_Leave()
{
    // The sick-pay data needs the TAJ and then the main diagnosis; each missing one sends the
    // focus to its own field instead of Text25.
    if (text(Text15).trimmed().isEmpty()) {
        ui::msgBox(u("A táppénzes adatok kitöltéséhez meg kell adni a páciens adatokat!"), ui::Critical, kHiba, this);
        refocus(QStringLiteral("Text15"));
        return false;
    }
    if (text(Text31).trimmed().isEmpty()) {
        ui::msgBox(u("A táppénzes adatok kitöltéséhez meg kell a fődiagnózist!"), ui::Critical, kHiba, this);
        refocus(QStringLiteral("Text31"));
        return false;
    }
    prepareSickPayCase();
    // m_tappenzHiba is set by Tappenz_Eset, which prepareSickPayCase has just run.
    if (m_tappenzHiba) {
        refocus(QStringLiteral("Text25"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sick-pay frame
// ---------------------------------------------------------------------------

void lumad::prepareSickPayCase()
{
    Tappenz_Eset();
    // The frame opens only for a positive code from Text25 with no preparation error; otherwise
    // the button that reopens the frame is hidden. In Nyitas mode, Tappenz_Eset may already have
    // shown the frame.
    const int k = keresokepessegKod(text(Text25));
    if (k > 0 && !m_tappenzHiba)
        showSickPayFrame();
    else
        tappenz_command->hide();
}

void lumad::Tappenz_Eset()
{
    // rec is a snapshot that sheet::Tappenz_Eset may change; its frame fields are written back
    // below.
    SheetRecord rec = record();
    TappenzElokeszites e;
    try {
        e = sheet::Tappenz_Eset(rec);
    } catch (const std::exception &) {
        // On a throw, e falls back to its defaults, while rec is still written back with whatever
        // it holds.
        e = {};
    }
    // Write back the frame.
    setText(SSPanel63, rec.SSPanel63);
    setText(SSPanel65, rec.SSPanel65);
    setText(SSPanel87, rec.SSPanel87);
    setText(SSPanel88, rec.SSPanel88);
    setText(SSPanel89, rec.SSPanel89);
    setText(SSPanel90, rec.SSPanel90);
    setText(SSPanel91, rec.SSPanel91);
    setText(SSPanel92, rec.SSPanel92);
    setText(SSPanel93, rec.SSPanel93);
    setText(Text38, rec.Text38);
    setText(Text39, rec.Text39);
    setText(Text40, rec.Text40);
    setText(Text41, rec.Text41);
    setText(Text42, rec.Text42);
    setText(Text43, rec.Text43);
    setText(Text44, rec.Text44);
    setText(Text45, rec.Text45);
    setText(Text46, rec.Text46);
    setText(Text47, rec.Text47);
    setText(MaskEdBox5, rec.MaskEdBox5);
    setText(MaskEdBox6, rec.MaskEdBox6);
    setText(Text50, rec.Text50);
    setText(Text51, rec.Text51);

    m_tappenzHiba = e.hiba;
    // m_betegKor changes only when the case opens.
    if (e.mod == TappenzElokeszites::Nyitas)
        m_betegKor = e.betegKor;
    for (QWidget *w : {Text42, Text46, Text47})
        w->setVisible(e.szuloMezok);
    for (QWidget *w : correctionMarkers())
        w->setVisible(e.javitasMezok);
    // Only Nyitas and Zaras decide which group is open for typing; other modes leave both groups
    // as they were.
    if (e.mod == TappenzElokeszites::Nyitas || e.mod == TappenzElokeszites::Zaras) {
        for (QWidget *w : openingFields())
            w->setEnabled(e.nyitoMezok);
        for (QWidget *w : closingFields())
            w->setEnabled(e.zaroMezok);
    }
    if (e.mod == TappenzElokeszites::Nyitas)
        showSickPayFrame();
}

void lumad::showSickPayFrame()
{
    // The frame lies over the other-data frame, whose fitness-for-work field
    // opens it, and takes the focus into its first field open for typing.
    QWidget *frame = SSFrame6;
    const bool wasShown = !frame->isHidden();
    frame->show();
    frame->raise();
    // Reopening a frame that already holds the focus keeps the focus where it is.
    if (wasShown && frame->isAncestorOf(focusWidget()))
        return;
    // Otherwise the first enabled, not hidden field wins, with the opening group first: when the
    // opening group is disabled, MaskEdBox6 gets the focus.
    for (const QList<QWidget *> &group : {openingFields(), closingFields()})
        for (QWidget *field : group)
            if (field->isEnabled() && !field->isHidden()) {
                giveFocus(field->objectName());
                return;
            }
}

QList<QWidget *> lumad::openingFields() const
{
    return {Text40, Text41, MaskEdBox5, Text43, Text44};
}

QList<QWidget *> lumad::closingFields() const
{
    return {MaskEdBox6, Text39, Text45};
}

QList<QWidget *> lumad::correctionMarkers() const
{
    return {SSPanel62_1, SSPanel62_2, Text50, Text51};
}

void lumad::Command6_Click()
{
    const SheetRecord rec = record();
    // Whether Text46 is shown tells the check whether the parent fields count.
    const auto hiany = Tappenz_Tarol_Ellenoriz(rec, shown(QStringLiteral("Text46")));
    if (hiany) {
        ui::msgBox(hiany->uzenet, ui::Critical, kHiba, this);
        giveFocus(hiany->mezo);
        return;
    }
    SSFrame6->hide();
    // After a passing check the frame hides, and tappenz_command stays available to reopen it.
    tappenz_command->show();
}

// ---------------------------------------------------------------------------
// Interventions
// ---------------------------------------------------------------------------

QString lumad::getFunkcBeavKod(int keyCode) const
{
    return guarded([&] { return lumaddata::getFunkcBeavKod(keyCode); }, QString());
}

void lumad::functionKey(int keyCode)
{
    // The key's code is written even when it is empty, and an empty code also clears the name.
    setText(Text36, getFunkcBeavKod(keyCode));
    const QString code = text(Text36).trimmed();
    if (code.isEmpty()) {
        setText(SSPanel96, QString());
        return;
    }
    // A code with no matching name leaves SSPanel96 unchanged.
    if (const auto nev = guarded([&] { return lumaddata::beavNameByPrefix(code); }, std::optional<QString>()))
        setText(SSPanel96, *nev);
}

void lumad::refreshInterventions()
{
    // SSPanel54 holds the id of the sheet whose lines are listed.
    const QString id = text(SSPanel54);
    const QList<BeavSor> rows = guarded([&] { return beavatkozasok(id); }, QList<BeavSor>());
    // Blocking the grid's signals keeps currentCellChanged from firing gridRowChanged for each row
    // as it is filled.
    QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(0);
    m_gridRows.clear();
    DBGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const BeavSor &r = rows.at(i);
        const QStringList cells = {r.Azonosito, r.Beav, r.Menny, r.BeavJelleg};
        for (int c = 0; c < 4; ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        // m_gridRows stays parallel to the grid rows; SSCommand6_Click turns the current row into
        // a rowid through it.
        m_gridRows << r.rowid;
    }
    if (!rows.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
    block.unblock();
    // One explicit call after unblocking shows the name for row 0, or empties the name when there
    // are no lines.
    gridRowChanged();
}

int lumad::interventionRowCount() const
{
    return DBGrid1->rowCount();
}

void lumad::gridRowChanged()
{
    const int row = DBGrid1->currentRow();
    // Column 1 holds the code, following the cell order Azonosito, Beav, Menny, BeavJelleg.
    QTableWidgetItem *item = row >= 0 ? DBGrid1->item(row, 1) : nullptr;
    if (!item) {
        setText(beavnev, QString());
        return;
    }
    const auto nev =
        guarded([&] { return lumaddata::beavNameExact(item->text().trimmed()); }, std::optional<QString>());
    setText(beavnev, nev.value_or(QString()));
}

void lumad::SSCommand5_Click()
{
    const bool javitas = text(SSPanel55).trimmed() == kJavitas;
    Felvetel f = Felvetel::NincsKod;
    try {
        f = Beavatkozas_Felvesz(text(SSPanel54), text(Text36),
                                text(Text37), text(BeavJelleg), javitas);
    } catch (const std::exception &e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Critical, kHiba, this);
        return;
    }
    if (f == Felvetel::NincsMennyiseg || f == Felvetel::NincsJelleg || f == Felvetel::HibasMennyiseg)
        return; // the line keeps what was typed, the focus stays
    // After a line is added, the entry fields return to their defaults: "1" in Text37 and
    // m_alapBeavJelleg in BeavJelleg.
    if (f == Felvetel::Felveve) {
        refreshInterventions();
        setText(Text36, QString());
        setText(Text37, QStringLiteral("1"));
        setText(BeavJelleg, m_alapBeavJelleg);
        setText(SSPanel96, QString());
    }
    // Any other result, NincsKod included, also returns the focus to Text36.
    giveFocus(QStringLiteral("Text36"));
}

void lumad::SSCommand6_Click()
{
    const int row = DBGrid1->currentRow();
    std::optional<qint64> rowid;
    // With no current row, or a row beyond m_gridRows, Beavatkozas_Torol gets an empty rowid.
    if (row >= 0 && row < m_gridRows.size())
        rowid = m_gridRows.at(row);
    const bool javitas = text(SSPanel55).trimmed() == kJavitas;
    bool deleted = false;
    try {
        deleted = Beavatkozas_Torol(rowid, text(SSPanel54), javitas);
    } catch (const std::exception &e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Critical, kHiba, this);
        return;
    }
    // Only a deletion clears the name and reloads the grid.
    if (deleted) {
        setText(beavnev, QString());
        refreshInterventions();
    }
}

// ---------------------------------------------------------------------------
// Companion buttons and panels
// ---------------------------------------------------------------------------

void lumad::Command1_Click()
{
    // A blank TAJ stops here with a message, and no companion link runs.
    if (text(Text15).trimmed().isEmpty()) {
        ui::msgBox(u("Nincs kitöltve a TAJ szám!"), ui::Critical, QString(), this);
        return;
    }
    if (companionLinks().onlineCheck)
        companionLinks().onlineCheck(*this);
}

// This overload sets no tooltip; each label gets its text and the background chosen below.
void lumad::setOnlineCheckResult(const QString &transaction, const QString &status, const QString &feeDue)
{
    setText(tranzkod, transaction);
    // "N" and "I" each get their own background, and anything else gets the grey that clearCheck
    // uses.
    const auto colour = [](const QString &code) {
        if (code == QStringLiteral("N"))
            return QColor(245, 118, 131);
        if (code == QStringLiteral("I"))
            return QColor(133, 190, 163);
        return QColor(212, 208, 200);
    };
    for (const auto &[p, value] : {std::pair{jogviszony, status}, std::pair{VizDijKot, feeDue}}) {
        p->setText(value);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, colour(value));
        p->setPalette(pal);
    }
}

void lumad::SSCommand3_Click()
{
    // The EU-sheet window pre-fills the sheet's EU data itself (the fields
    // the program filled, so a second opening keeps what the user typed there).
    if (!companionLinks().euSheet)
        return;
    // The window is disabled before the link runs, whereas the three handlers below disable it
    // after.
    setEnabled(false);
    companionLinks().euSheet(*this, m_eu);
}

void lumad::SSPanel38_Click()
{
    const QString taj = text(Text15);
    if (taj.trimmed().isEmpty()) {
        ui::msgBox(u("Nem adott meg TAJ számot!"), ui::Exclamation, QString(), this);
        return;
    }
    if (!companionLinks().patientHistory)
        return;
    PatientHistoryRequest r;
    r.TAJ = taj;
    r.All = text(Text8);
    r.Nev = text(Text4);
    r.Irsz = text(Text5);
    r.Telepules = text(Text6);
    r.Cim = text(Text7);
    r.Anyja = text(Text9);
    const QString today = lum::dates::toText(lum::clock::today());
    // The previous year's number is followed by characters 5–6 and 8–9 of today's text, so for a
    // yyyy.mm.dd. text the range runs from one year back to today.
    r.Tol = QString::number(lum::clock::today().year() - 1) + QLatin1Char('.') + today.mid(5, 2) + QLatin1Char('.')
            + today.mid(8, 2) + QLatin1Char('.');
    r.Ig = today;
    companionLinks().patientHistory(*this, r);
    setEnabled(false);
}

void lumad::OsszElszNyilButton_Click()
{
    const QString taj = text(Text15);
    if (taj.trimmed().isEmpty()) {
        ui::msgBox(u("Nincs kitöltve a TAJ szám!"), ui::Critical, QString(), this);
        return;
    }
    if (!companionLinks().combinedStatement)
        return;
    CombinedStatementRequest r;
    // The request's TAJ is trimmed, while the caption uses the field as typed.
    r.taj = taj.trimmed();
    r.paciens = taj + QLatin1Char(' ') + text(Text4) + QLatin1Char(' ') + text(Text5)
                + QStringLiteral(" - ") + text(Text6) + QStringLiteral(", ")
                + text(Text7);
    companionLinks().combinedStatement(*this, r);
    setEnabled(false);
}

void lumad::SSCommand1_Click()
{
    struct Check {
        bool failed;
        const char *message;
        const char *field;
    };
    // All checks are built at once, and only the first failure in order is reported, with the
    // focus going to the named field.
    const Check checks[] = {
        {text(Text4).trimmed().isEmpty(), "Név nincs kitöltve!", "Text4"},
        {text(Text5).trimmed().isEmpty() || text(Text6).trimmed().isEmpty()
             || text(Text7).trimmed().isEmpty(),
         "Lakóhely kitöltése helytelen!", "Text5"},
        {text(Text15).trimmed().isEmpty(), "TAJ nincs kitöltve!", "Text15"},
        {text(MaskEdBox4) == lum::dates::kEmptyDate, "Születési dátum nincs kitöltve!", "MaskEdBox4"},
    };
    for (const Check &c : checks) {
        if (c.failed) {
            ui::msgBox(u(c.message), ui::Critical, QString(), this);
            giveFocus(QString::fromLatin1(c.field));
            return;
        }
    }
    if (!companionLinks().prescription)
        return;
    PrescriptionHeader h;
    h.RNev = text(Text4);
    h.RCime = text(Text5) + QStringLiteral(" - ") + text(Text6) + QStringLiteral(", ")
              + text(Text7);
    // "ab.c" becomes "a  b  c": dots are dropped and two spaces follow each character, with the
    // last pair trimmed.
    for (const QChar c : text(MaskEdBox4))
        if (c != QLatin1Char('.'))
            h.RSzuletesiIdo += QString(c) + QStringLiteral("  ");
    h.RSzuletesiIdo = h.RSzuletesiIdo.trimmed();
    h.RTajSzam = text(Text15);
    h.BNO_1 = text(Text31);
    h.Rmenny2 = QStringLiteral("1");
    h.RDatum = lum::dates::toText(lum::clock::today()).trimmed();
    // A log number longer than eight characters is passed whole.
    const QString naplo = text(Text14);
    // Zeros fill up to eight characters, counted on the untrimmed text: "123" becomes "00000123".
    h.Naploszam = QString(std::max(0, 8 - int(naplo.size())), QLatin1Char('0')) + naplo.trimmed();
    companionLinks().prescription(*this, h);
    setEnabled(false);
}

void lumad::SSPanel41_Click()
{
    QWidget *f = SSFrame2;
    f->show();
    f->raise();
    // Escape in the frame's fields and Command8 hide it again.
    giveFocus(QStringLiteral("Text18"));
}

void lumad::SSPanel42_Click()
{
    QWidget *f = SSFrame7;
    f->show();
    f->raise();
    // Text49 gets the focus directly, and fieldKey lets all of its keys through.
    Text49->setFocus(Qt::OtherFocusReason);
}

void lumad::SSPanel45_Click()
{
    close();
}

void lumad::pickIntervention(const QString &code, const QString &name)
{
    setText(Text36, code);
    setText(SSPanel96, name);
    giveFocus(QStringLiteral("Text37"));
}

void lumad::cancelInterventionPick()
{
    giveFocus(QStringLiteral("Text37"));
}

void lumad::pickDiagnosis(int field, const QString &code, const QString &name)
{
    static const char *panels[] = {"SSPanel36", "SSPanel39", "SSPanel57", "SSPanel58", "SSPanel59"};
    // Numbers outside 1 to 5 are ignored; 2 writes Text32 and SSPanel39.
    if (field < 1 || field > 5)
        return;
    setText(QStringLiteral("Text%1").arg(30 + field), code);
    setText(QString::fromLatin1(panels[field - 1]), name);
    giveFocus(QStringLiteral("Text%1").arg(30 + field));
}

void lumad::cancelDiagnosisPick(int field)
{
    if (field < 1 || field > 5)
        return;
    // Unlike the intervention cancel, this empties the code field.
    setText(QStringLiteral("Text%1").arg(30 + field), QString());
    giveFocus(QStringLiteral("Text%1").arg(30 + field));
}

void lumad::pickCitizenship(const QString &rov, const QString &orszag)
{
    setText(Text8, rov);
    // The country name is kept only as the tooltip.
    Text8->setToolTip(orszag);
    giveFocus(QStringLiteral("Text8"));
}

// ---------------------------------------------------------------------------
// The save
// ---------------------------------------------------------------------------

void lumad::SSPanel44_Click()
{
    // Ctrl-W and a click on the panel leave the focus where it is, so the
    // leave check of that field runs first when the user has edited it since
    // it was last checked; a refused value stops the save. A field that only
    // holds the focus (the activation puts it into the unit field) is not
    // left and runs nothing: the unit's proposal must not overwrite the
    // doctor and log number at the save.
    const QString focused = focusedField();
    // With no focused field, or when edit finds no line edit for it, nothing is rechecked.
    QLineEdit *focusedEdit = focused.isEmpty() ? nullptr : edit(focused);
    if (focusedEdit && focusedEdit->isModified() && !runLeaveRule(focused))
        return;
    // A set store handler takes over the save entirely, and no record is built here.
    if (currentStoreHandler()) {
        currentStoreHandler()(*this);
        return;
    }
    // The record is a snapshot, and context carries m_ambErt and the links' save hooks into
    // Adatlap_Tarol.
    SheetRecord rec = record();
    SaveContext context;
    context.ambErt = m_ambErt;
    context.hooks = companionLinks().saveHooks;
    TarolasValasz v;
    try {
        v = Adatlap_Tarol(rec, context);
    } catch (const std::exception &e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Critical, kHiba, this);
        return;
    }
    // A refusal moves the focus to the named field when it names one.
    if (v.eredmeny == TarolasEredmeny::Elutasitva) {
        if (v.elutasitas && !v.elutasitas->mezo.isEmpty())
            giveFocus(v.elutasitas->mezo);
        return;
    }
    // Any result other than a refusal or a store ends here silently.
    if (v.eredmeny != TarolasEredmeny::Tarolva)
        return;
    // The save may have filled a field (the child's TAJ of a parent's case).
    setText(Text42, rec.Text42);
    // m_stored is set only after a completed store.
    m_stored = true;
    // The window closes, and then a new sheet starts, only when the save asks to close.
    if (v.bezar) {
        close();
        if (v.ujLap)
            startNewSheet();
    }
}

} // namespace lum::sheet
