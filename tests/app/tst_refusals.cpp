// Every refusal of a typed value, in every window, driven as a user drives
// it: the window opened from its menu item, the fields reached with Enter,
// Down or Tab, the wrong value typed and the key or button that checks it
// pressed; the message answered with OK; then the correction typed at once.
// The correction must land in the field the message is about, over the
// refused text, and where the window stores the value, the stored value is
// the correction.
//
// The table lists every check that refuses a value the user typed: the leave
// rules, the stores and the buttons that check fields, window by window (every
// message box, message window and status line of the windows' rule code that
// refuses a field's value). A check that the user cannot reach by the keys or
// the mouse (another rule refuses the same value first, or the field never
// takes the focus) is named in the comment of its window with the reason
// instead of a row. Not in the table, as no typed value is refused: the
// questions, the messages of a run and of its result (a cost statement
// without sheets, a report's write errors), the choices that are not typed
// (the statistics' payment-category boxes, the conversion's database list,
// the practice system's provider, the column of a sort or a narrowing, the
// row of a delete, the exchange's target folder, picked with the path
// picker), and the TAJ check's own three messages, after which the TAJ stays
// and the focus moves on (the online check that follows refuses it: a row).
#include "app/windows.h"
#include "data/database.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "platform/setupini.h"
#include "print/frmprint.h"
#include "sheet/lumad.h"
#include "shell/childwindows.h"
#include "shell/nemform.h"
#include "shell/openings.h"
#include "tests/support/programwindows.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

using lum::data::DbFile;
using namespace lum::test;

namespace {

// The day the program's clock is fixed to in initTestCase, at 9:30, and the day openingForItem
// gets for each menu window; the dates typed in the rows (20261201, 20261214, 202612) lie in or
// near its month.
const QDate kToday(2026, 12, 14);
// The same value stands in sheetValue, in the stored-sheet inserts and in the open sick-pay case,
// so every window that looks up a patient by TAJ finds the row the case set up.
const QString kTaj = QStringLiteral("123456788");    // a valid TAJ
const QString kSheet = QStringLiteral("AB10000042"); // the next sheet's identifier

// A statement with the database file it runs on. A row's setup runs these with lum::data::exec
// before its window opens, and its check reads one with lum::data::scalar after the store keys. A
// default-constructed Sql has an empty statement, which ends a case after the shown-text check.
struct Sql {
    // Chooses the database that lum::data::exec and lum::data::scalar address; rows use Lumdata,
    // and Lummod for the table browser's frames.
    DbFile file;
    QString statement;
};

// Where the window tells the refusal.
enum class Told { Box, MessageWindow, StatusLine };

// One row of the table. The rows fill it by brace order (name, item, setup, steps, message, field,
// correction, holds, after, stored, value), so the field order is part of every row. A row that
// stops after holds leaves after, stored and value at their defaults. Its empty stored statement
// then ends the case once the corrected text is checked.
struct Refusal {
    // Becomes the tag of the data row in correctionTypedAfterTheRefusalIsKept_data, so it is what
    // a failure report names.
    QString name;
    // "frmPrint" is no menu item: the test builds the print dialog itself. Any other value except
    // "adfelv" goes to openingForItem. The item also picks the walk key, Down for "adfelv" and
    // Return for all others.
    QString item;           // the main window's menu item that opens the window ("adfelv": a new sheet)
    // Executed in order after baseData and before the window opens, so the window's first look-up
    // already sees these rows.
    QList<Sql> setup;       // rows the case needs beyond the base data
    QStringList steps;      // keys up to the refusal (see run())
    // Compared with the last message box's text, with the message window's SSPanel1, or with the
    // status-line label, as told selects.
    QString message;        // what the message says
    // Compared with focusedField(), so for an editable combo box this is the combo's name, not its
    // inner line edit's.
    QString field;          // the field the focus is in after OK
    // A correction that starts with '<' is run as a key step instead of typed, as the function-key
    // rows need ("<F2>").
    QString correction;     // typed right after
    // Compared with shownText of the focused widget. Masked date fields show the typed digits in
    // their display form, so "20261201" typed is held as "2026.12.01.".
    QString holds;          // what the field then holds
    // Run only when stored has a statement. Messages shown while these keys run are listed in the
    // failure text when nothing gets stored.
    QStringList after = {}; // keys that store the corrected value
    Sql stored = {};        // the stored value, by a query of one value
    // Compared as text with the stored value. The unit multiplier row types "1,5" and expects
    // "1.5", so this is the database's form, not the field's.
    QString value = {};     // ... which is the correction
    // Selects the branch of the switch in the test: a message box, the program's message window
    // answered with Enter, or a status label read in place.
    Told told = Told::Box;
    // The object name of the label read when told is StatusLine; only the institution rows set it,
    // to "SSPanel9".
    QString statusLine = {}; // the label of a status line
};

// The keys of a new sheet as a user types it, field by field down the window,
// until the intervention line: each step "Field=text" moves on with Down to
// the field and types the text.
const QStringList kSheetFields = {QStringLiteral("Text11"), QStringLiteral("Text15"), QStringLiteral("Text16"),
                                  QStringLiteral("Text4"),  QStringLiteral("Text5"),  QStringLiteral("Text7"),
                                  QStringLiteral("Text9"),  QStringLiteral("Text17"), QStringLiteral("MaskEdBox4"),
                                  QStringLiteral("Text31")};
// The order of the fields down the window (Down from the unit field).
const QStringList kDownOrder = {
    QStringLiteral("Text11"),     QStringLiteral("Text13"),     QStringLiteral("Text12"),
    QStringLiteral("Text70"),     QStringLiteral("Text73"),     QStringLiteral("BeutaloKelte"),
    QStringLiteral("Text14"),     QStringLiteral("Text15"),     QStringLiteral("Text16"),
    QStringLiteral("Text4"),      QStringLiteral("Text5"),      QStringLiteral("Text6"),
    QStringLiteral("Text7"),      QStringLiteral("Text8"),      QStringLiteral("Text9"),
    QStringLiteral("Text10"),     QStringLiteral("KGYSzam"),    QStringLiteral("KGYLe"),
    QStringLiteral("MaskEdBox2"), QStringLiteral("MaskEdBox3"), QStringLiteral("Text17"),
    QStringLiteral("MaskEdBox4"), QStringLiteral("Text19"),     QStringLiteral("Text71"),
    QStringLiteral("Text20"),     QStringLiteral("Text21"),     QStringLiteral("Text22"),
    QStringLiteral("Text52"),     QStringLiteral("Text48"),     QStringLiteral("Text31"),
    QStringLiteral("Text32"),     QStringLiteral("Text33"),     QStringLiteral("Text34"),
    QStringLiteral("Text35"),     QStringLiteral("Text36"),     QStringLiteral("Text37"),
    QStringLiteral("BeavJelleg")};

// The value a new sheet's field gets when a row does not replace it. Only the ten fields of
// kSheetFields have one. Any other name gives an empty string, but sheetSteps reaches other names
// only when the row's own values name them.
QString sheetValue(const QString &field)
{
    // Built once, on the first call, and shared by every later call.
    static const QHash<QString, QString> values = {
        {QStringLiteral("Text11"), QStringLiteral("0100")},
        {QStringLiteral("Text15"), kTaj},
        {QStringLiteral("Text16"), QStringLiteral("1")},
        {QStringLiteral("Text4"), QStringLiteral("Kovács János")},
        {QStringLiteral("Text5"), QStringLiteral("1111")},
        {QStringLiteral("Text7"), QStringLiteral("Fő utca 2.")},
        {QStringLiteral("Text9"), QStringLiteral("Nagy Mária")},
        {QStringLiteral("Text17"), QStringLiteral("1")},
        {QStringLiteral("MaskEdBox4"), QStringLiteral("19801103")},
        {QStringLiteral("Text31"), QStringLiteral("J0190")},
    };
    // QHash::value returns an empty QString for a field not in the table, so a "Field=" step for
    // it types nothing.
    return values.value(field);
}

// The steps of the sheet's fields from `from` (included) to `to` (excluded)
// in the order down the window, each field's value replaced by `typed` where
// it names the field. Leaving the TAJ asks for the online check: No.
QStringList sheetSteps(const QString &from, const QString &to, const QHash<QString, QString> &typed = {})
{
    // Each step is "Field=text": run() walks Down to the field and types the text; "?No" queues
    // the answer for the next message box.
    QStringList steps;
    // `from` must be a name in kDownOrder; the loop starts at its index.
    const qsizetype first = kDownOrder.indexOf(from);
    // An empty `to` runs to the end of kDownOrder. Otherwise `to` is excluded, so the caller types
    // that field itself, as leaving() does with the wrong value.
    const qsizetype last = to.isEmpty() ? kDownOrder.size() : kDownOrder.indexOf(to);
    for (qsizetype i = first; i < last; ++i) {
        const QString &field = kDownOrder.at(i);
        // A field that is neither in kSheetFields nor replaced by the row gets no step; the Down
        // presses of the next step pass over it.
        if (!kSheetFields.contains(field) && !typed.contains(field))
            continue;
        // The answer is queued before the TAJ step because leaving a filled TAJ asks for the
        // online check. A TAJ replaced by an empty or blank text asks nothing, and a queued answer
        // would be left unused. Traced for sheetSteps("Text11", "Text36"): Text11=0100, ?No,
        // Text15=123456788, Text16=1, Text4=Kovács János, Text5=1111, Text7=Fő utca 2., Text9=Nagy
        // Mária, Text17=1, MaskEdBox4=19801103, Text31=J0190.
        if (field == QStringLiteral("Text15") && typed.value(field, kTaj).trimmed().size() > 0)
            steps << QStringLiteral("?No");
        // The row's value wins over sheetValue. An empty row value gives "Field=", which moves to
        // the field and types nothing, so the field stays empty for the check that follows.
        steps << field + QLatin1Char('=') + typed.value(field, sheetValue(field));
    }
    return steps;
}

// The whole sheet up to the intervention code, with its line added.
QStringList sheetWithLine(const QHash<QString, QString> &typed = {})
{
    // Text36 is excluded from the walk, so the intervention code 11042 is typed there by its own
    // step, and Return adds the line to the sheet.
    return sheetSteps(QStringLiteral("Text11"), QStringLiteral("Text36"), typed)
           + QStringList{QStringLiteral("Text36=11042"), QStringLiteral("<Return>")};
}

// The save of a new sheet: the new patient is recorded, no next sheet.
const QStringList kStore = {QStringLiteral("?Yes"), QStringLiteral("?No"), QStringLiteral("<Ctrl+W>")};

// Shorthand for a query of the Lumdata database, the file most checks read.
Sql lumdata(const QString &statement)
{
    return {DbFile::Lumdata, statement};
}

// A leave rule of the entry window on the new sheet's way down: the wrong
// value typed in its turn and the field left with `key`; after the
// correction the rest of the sheet is typed and stored.
Refusal leaving(const QString &name, const QString &field, const QString &wrong, const QString &key,
                const QString &message, const QString &correction, const QString &holds, const QString &query,
                const QString &value, const QHash<QString, QString> &typed = {})
{
    // The field after the refused one in the walk order, or empty when the refused field is the
    // last (BeavJelleg).
    const qsizetype at = kDownOrder.indexOf(field);
    const QString next = at + 1 < kDownOrder.size() ? kDownOrder.at(at + 1) : QString();
    // The sheet up to, but not including, the refused field, with the row's replacements. The
    // wrong value and the leave key follow, which is where the refusal comes.
    QStringList steps = sheetSteps(QStringLiteral("Text11"), field, typed);
    steps << field + QLatin1Char('=') + wrong << key;
    // After the correction the walk goes on from the next field to the code field, then adds the
    // line and stores. For "lumad unit" (Text11) this is Text13 on to Text31, with the ?No before
    // Text15.
    QStringList after = next.isEmpty() ? QStringList() : sheetSteps(next, QStringLiteral("Text36"), typed);
    after << QStringLiteral("Text36=11042") << QStringLiteral("<Return>") << kStore;
    // The code field and the kind lie at or below Text36, where the line is added in another way,
    // so after is only the store; the two rows that use these fields set their own.
    if (kDownOrder.indexOf(field) >= kDownOrder.indexOf(QStringLiteral("Text36")))
        after = kStore;
    // Every leave rule is on a new sheet ("adfelv") with no setup rows, and told keeps its
    // default, a message box.
    return {name, QStringLiteral("adfelv"), {}, steps, message, field, correction, holds, after, lumdata(query), value};
}

// Built anew on each call. The data function takes only the names and the test takes its row by
// index from a second call, so both calls must give the same rows in the same order, which this
// code's fixed order keeps.
QList<Refusal> refusals()
{
    QList<Refusal> all;
    // The walk key of the entry window, used as the leave key of most leave rules.
    const QString down = QStringLiteral("<Down>");
    // Both templates read with no WHERE: init empties the tables and baseData adds no patient or
    // sheet. The one row present is therefore the one the case stored.
    const QString patient = QStringLiteral("SELECT %1 FROM Paciensek");
    const QString sheet = QStringLiteral("SELECT %1 FROM BETEG");

    // ---- The entry window, a new sheet: the leave rules. The coded fields
    // that take a default when left empty, the log number and the other-data
    // counts refuse nothing.
    all << leaving(QStringLiteral("lumad unit"), QStringLiteral("Text11"), QStringLiteral("9999"), down,
                   QStringLiteral("Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!"), QStringLiteral("0100"),
                   QStringLiteral("0100"), sheet.arg(QStringLiteral("Szakrend")), QStringLiteral("0100"));
    // The wrong value is empty: the mother's name left blank is what the leave rule refuses.
    all << leaving(QStringLiteral("lumad mother's name"), QStringLiteral("Text9"), QString(), down,
                   QStringLiteral("Kötelezően kitöltendő adat!"), QStringLiteral("Nagy Mária"),
                   QStringLiteral("Nagy Mária"), patient.arg(QStringLiteral("Anyja_neve")),
                   QStringLiteral("Nagy Mária"));
    // BeutaloKelte is not in kSheetFields, so the walk types Text11 only and then moves Down past
    // Text13, Text12, Text70 and Text73 to the referral date. The correction 20261201 is shown and
    // stored as "2026.12.01.".
    all << leaving(QStringLiteral("lumad referral date"), QStringLiteral("BeutaloKelte"), QStringLiteral("18591231"),
                   down, QStringLiteral("Hibás a beutaló kelte, kérem javítsa!"), QStringLiteral("20261201"),
                   QStringLiteral("2026.12.01."), sheet.arg(QStringLiteral("BeutaloKelte")),
                   QStringLiteral("2026.12.01."));
    // Month 13 makes the date impossible; the correction shows as "2027.12.31.".
    all << leaving(QStringLiteral("lumad card expiry"), QStringLiteral("KGYLe"), QStringLiteral("20271399"), down,
                   QStringLiteral("Hibás a felviteli dátum, kérem javítsa!"), QStringLiteral("20271231"),
                   QStringLiteral("2027.12.31."), patient.arg(QStringLiteral("KgyLe")), QStringLiteral("2027.12.31."));
    // Another month-13 date in the visit date field. Its correction, the day before kToday, is
    // stored in F_datum as "2026.12.13.".
    all << leaving(QStringLiteral("lumad visit date"), QStringLiteral("MaskEdBox2"), QStringLiteral("20261399"), down,
                   QStringLiteral("Hibás a felviteli dátum, kérem javítsa!"), QStringLiteral("20261213"),
                   QStringLiteral("2026.12.13."), sheet.arg(QStringLiteral("F_datum")), QStringLiteral("2026.12.13."));
    // A birth date in 1859 is refused just as the referral date of the same year is.
    all << leaving(QStringLiteral("lumad birth date"), QStringLiteral("MaskEdBox4"), QStringLiteral("18591231"), down,
                   QStringLiteral("Hibás a születési dátum, kérem javítsa!"), QStringLiteral("19801103"),
                   QStringLiteral("1980.11.03."), patient.arg(QStringLiteral("Szul_dat")),
                   QStringLiteral("1980.11.03."));
    // The payment category 99 is not among those the window knows; the correction 02 is stored in
    // Terites.
    all << leaving(QStringLiteral("lumad payment category"), QStringLiteral("Text19"), QStringLiteral("99"), down,
                   QStringLiteral("Nincs ilyen típusú 'Térítési kategória'!"), QStringLiteral("02"),
                   QStringLiteral("02"), sheet.arg(QStringLiteral("Terites")), QStringLiteral("02"));
    // The accident code is stored in two columns, so the query joins Baleset1 and Baleset2 with ||
    // and expects "16".
    all << leaving(QStringLiteral("lumad accident"), QStringLiteral("Text20"), QStringLiteral("99"), down,
                   QStringLiteral("Nincs ilyen típusú 'Baleset'!"), QStringLiteral("16"), QStringLiteral("16"),
                   sheet.arg(QStringLiteral("Baleset1 || Baleset2")), QStringLiteral("16"));
    // Visit type 9 refused, 2 stored in Ell_tip.
    all << leaving(QStringLiteral("lumad visit type"), QStringLiteral("Text21"), QStringLiteral("9"), down,
                   QStringLiteral("Nincs ilyen típusú 'Ellátás'!"), QStringLiteral("2"), QStringLiteral("2"),
                   sheet.arg(QStringLiteral("Ell_tip")), QStringLiteral("2"));
    // Onward referral code 9 refused, 1 stored in Tova.
    all << leaving(QStringLiteral("lumad onward referral"), QStringLiteral("Text22"), QStringLiteral("9"), down,
                   QStringLiteral("Nincs ilyen típusú 'Továbbküldés kód'!"), QStringLiteral("1"), QStringLiteral("1"),
                   sheet.arg(QStringLiteral("Tova")), QStringLiteral("1"));
    // The EU flag takes 0 here, so 2 is refused.
    all << leaving(QStringLiteral("lumad EU flag"), QStringLiteral("Text52"), QStringLiteral("2"), down,
                   QStringLiteral("Nincs ilyen típusú 'EU adatlap kód'!"), QStringLiteral("0"), QStringLiteral("0"),
                   sheet.arg(QStringLiteral("EU_LAP")), QStringLiteral("0"));
    // The refused statement becomes "10"; the correction replaces that.
    all << leaving(QStringLiteral("lumad settlement statement"), QStringLiteral("Text48"), QStringLiteral("x"), down,
                   QStringLiteral("Nincs ilyen típusú 'Elszámolási nyilatkozat'!"), QStringLiteral("20"),
                   QStringLiteral("20"), sheet.arg(QStringLiteral("ElszNyil")), QStringLiteral("20"));
    // One rule for the five diagnoses: each refused code is emptied.
    const QStringList diagnoses = {QStringLiteral("Text31"), QStringLiteral("Text32"), QStringLiteral("Text33"),
                                   QStringLiteral("Text34"), QStringLiteral("Text35")};
    // One row per diagnosis field: the diagnoses before the refused one get J0190, so each rule is
    // met in its own turn. For n = 2 the row types J0190 into Text31 and Text32 and X999 into
    // Text33, and expects K2900 in Diag3. Text34 and Text35 are then passed over, as neither is
    // named.
    for (int n = 0; n < diagnoses.size(); ++n) {
        QHash<QString, QString> before;
        // The loop runs zero times for the first diagnosis, whose J0190 comes from sheetValue
        // instead.
        for (int i = 0; i < n; ++i)
            before.insert(diagnoses.at(i), QStringLiteral("J0190"));
        // The row name counts from 1 ("lumad diagnosis 1" for Text31), as the Diag columns do.
        all << leaving(QStringLiteral("lumad diagnosis %1").arg(n + 1), diagnoses.at(n), QStringLiteral("X999"), down,
                       QStringLiteral("Nincs ilyen 'BNO kód'!"), QStringLiteral("K2900"), QStringLiteral("K2900"),
                       sheet.arg(QStringLiteral("Diag%1").arg(n + 1)), QStringLiteral("K2900"), before);
    }
    {
        // Leaving a code the table does not know empties it.
        Refusal r = leaving(QStringLiteral("lumad intervention code on leaving"), QStringLiteral("Text36"),
                            QStringLiteral("99999"), down, QStringLiteral("Nincs ilyen 'Beavatkozás kód'!"),
                            QStringLiteral("11020"), QStringLiteral("11020"),
                            QStringLiteral("SELECT Beav FROM EUSZOLG"), QStringLiteral("11020"));
        // Replaces the store-only after that leaving() gives Text36. The correction 11020 is typed
        // into the code field, Return adds the line and the store follows, so the last EUSZOLG row
        // holds 11020.
        r.after = QStringList{QStringLiteral("<Return>")} + kStore;
        all << r;
    }
    {
        // A kind outside the list becomes "A"; the correction replaces it and
        // the next line is added with it.
        Refusal r =
            leaving(QStringLiteral("lumad intervention kind"), QStringLiteral("BeavJelleg"), QStringLiteral("x"),
                    QStringLiteral("<Up>"), QStringLiteral("Nincs ilyen típusú 'Beavatkozás jelleg'!"),
                    QStringLiteral("V"), QStringLiteral("V"),
                    QStringLiteral("SELECT BeavJelleg FROM EUSZOLG ORDER BY rowid DESC LIMIT 1"), QStringLiteral("V"));
        // The whole sheet with its 11042 line, then the kind: "\b" erases one character before x
        // is typed, and Up leaves the field.
        r.steps = sheetWithLine() + QStringList{QStringLiteral("BeavJelleg=\bx"), QStringLiteral("<Up>")};
        // After V is typed, two Up presses and "=11020" with Return add a second line. The query
        // reads the newest line by rowid, so the kind stored with that line is checked.
        r.after = QStringList{QStringLiteral("<Up>"), QStringLiteral("<Up>"), QStringLiteral("=11020"),
                              QStringLiteral("<Return>")}
                  + kStore;
        all << r;
    }

    // ---- The entry window: the intervention line's add (Enter in the code
    // or the quantity field).
    const QStringList head = sheetSteps(QStringLiteral("Text11"), QStringLiteral("Text36"));
    // The newest intervention line by rowid, so a check reads the line the case added last.
    const QString lastLine = QStringLiteral("SELECT %1 FROM EUSZOLG ORDER BY rowid DESC LIMIT 1");
    // Return in the code field with 99999 asks the intervention table, and the add is refused.
    // Return again after the correction adds the line with 11020.
    all << Refusal{QStringLiteral("lumad intervention code not in the table"),
                   QStringLiteral("adfelv"),
                   {},
                   head + QStringList{QStringLiteral("Text36=99999"), QStringLiteral("<Return>")},
                   QStringLiteral("Nincs ilyen kód a beavatkozás törzsben!"),
                   QStringLiteral("Text36"),
                   QStringLiteral("11020"),
                   QStringLiteral("11020"),
                   QStringList{QStringLiteral("<Return>")} + kStore,
                   lumdata(lastLine.arg(QStringLiteral("Beav"))),
                   QStringLiteral("11020")};
    // The quantity keeps its caret on focus: its "1" is erased first.
    all << Refusal{
        QStringLiteral("lumad intervention without quantity"),
        QStringLiteral("adfelv"),
        {},
        head + QStringList{QStringLiteral("Text36=11042"), QStringLiteral("Text37=\b"), QStringLiteral("<Return>")},
        QStringLiteral("Mennyiség kitöltése kötelező!"),
        QStringLiteral("Text37"),
        QStringLiteral("2"),
        QStringLiteral("2"),
        QStringList{QStringLiteral("<Return>")} + kStore,
        lumdata(lastLine.arg(QStringLiteral("Menny"))),
        QStringLiteral("2")};
    // "\b," erases the quantity's 1 and types a comma, which is no number; 3 is then typed and
    // stored in Menny.
    all << Refusal{
        QStringLiteral("lumad intervention quantity no number"),
        QStringLiteral("adfelv"),
        {},
        head + QStringList{QStringLiteral("Text36=11042"), QStringLiteral("Text37=\b,"), QStringLiteral("<Return>")},
        QStringLiteral("Hibás a mennyiség!"),
        QStringLiteral("Text37"),
        QStringLiteral("3"),
        QStringLiteral("3"),
        QStringList{QStringLiteral("<Return>")} + kStore,
        lumdata(lastLine.arg(QStringLiteral("Menny"))),
        QStringLiteral("3")};
    // The kind is erased with one backspace. The two Up presses are followed by Return, which is
    // where the add checks the kind. After the correction, one Up and Return add the line with V.
    all << Refusal{QStringLiteral("lumad intervention without kind"),
                   QStringLiteral("adfelv"),
                   {},
                   head
                       + QStringList{QStringLiteral("Text36=11042"), QStringLiteral("BeavJelleg=\b"),
                                     QStringLiteral("<Up>"), QStringLiteral("<Up>"), QStringLiteral("<Return>")},
                   QStringLiteral("Jelleg kitöltése kötelező!"),
                   QStringLiteral("BeavJelleg"),
                   QStringLiteral("V"),
                   QStringLiteral("V"),
                   QStringList{QStringLiteral("<Up>"), QStringLiteral("<Return>")} + kStore,
                   lumdata(lastLine.arg(QStringLiteral("BeavJelleg"))),
                   QStringLiteral("V")};

    // ---- The entry window: the prescription button checks the patient
    // before the prescription window opens.
    const QString prescription = QStringLiteral("!SSCommand1");
    // The name is left empty by the walk, and the sheet gets its line before the prescription
    // button is clicked; the correction is then stored with the patient.
    all << Refusal{QStringLiteral("lumad prescription without name"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine({{QStringLiteral("Text4"), QString()}}) + QStringList{prescription},
                   QStringLiteral("Név nincs kitöltve!"),
                   QStringLiteral("Text4"),
                   QStringLiteral("Kovács János"),
                   QStringLiteral("Kovács János"),
                   kStore,
                   lumdata(patient.arg(QStringLiteral("Neve"))),
                   QStringLiteral("Kovács János")};
    // The postcode is empty when the prescription button checks the address; the focus goes to
    // Text5.
    all << Refusal{QStringLiteral("lumad prescription without address"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine({{QStringLiteral("Text5"), QString()}}) + QStringList{prescription},
                   QStringLiteral("Lakóhely kitöltése helytelen!"),
                   QStringLiteral("Text5"),
                   QStringLiteral("1111"),
                   QStringLiteral("1111"),
                   kStore,
                   lumdata(patient.arg(QStringLiteral("Irszam"))),
                   QStringLiteral("1111")};
    // No answer is queued for the empty TAJ. After the correction is typed, leaving the TAJ asks
    // for the online check, so after begins with ?No.
    all << Refusal{QStringLiteral("lumad prescription without TAJ"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine({{QStringLiteral("Text15"), QString()}}) + QStringList{prescription},
                   QStringLiteral("TAJ nincs kitöltve!"),
                   QStringLiteral("Text15"),
                   kTaj,
                   kTaj,
                   QStringList{QStringLiteral("?No")} + kStore,
                   lumdata(sheet.arg(QStringLiteral("Szem_szam"))),
                   kTaj};
    // The sheet is typed only up to the birth date, so there is no line yet either. After the
    // correction the walk goes on from Text19 and adds the line before the store.
    all << Refusal{QStringLiteral("lumad prescription without birth date"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetSteps(QStringLiteral("Text11"), QStringLiteral("MaskEdBox4")) + QStringList{prescription},
                   QStringLiteral("Születési dátum nincs kitöltve!"),
                   QStringLiteral("MaskEdBox4"),
                   QStringLiteral("19801103"),
                   QStringLiteral("1980.11.03."),
                   sheetSteps(QStringLiteral("Text19"), QStringLiteral("Text36"))
                       + QStringList{QStringLiteral("Text36=11042"), QStringLiteral("<Return>")} + kStore,
                   lumdata(patient.arg(QStringLiteral("Szul_dat"))),
                   QStringLiteral("1980.11.03.")};

    // ---- The entry window: the companions that need the TAJ (the online
    // check's button, the combined statement, the patient history).
    const QStringList withoutTaj = sheetWithLine({{QStringLiteral("Text15"), QString()}});
    // The corrected TAJ asks for the online check when it is left, so the store is preceded by No.
    const QStringList tajStore = QStringList{QStringLiteral("?No")} + kStore;
    // Shared by the three companion rows, all of which store the corrected TAJ with the sheet.
    const Sql storedTaj = lumdata(sheet.arg(QStringLiteral("Szem_szam")));
    // The online check's button is clicked with no TAJ typed; the refusal comes before any check
    // is made.
    all << Refusal{QStringLiteral("lumad online check without TAJ"),
                   QStringLiteral("adfelv"),
                   {},
                   withoutTaj + QStringList{QStringLiteral("!Command1")},
                   QStringLiteral("Nincs kitöltve a TAJ szám!"),
                   QStringLiteral("Text15"),
                   kTaj,
                   kTaj,
                   tajStore,
                   storedTaj,
                   kTaj};
    // The combined statement's button asks for the TAJ in the same words as the online check.
    all << Refusal{QStringLiteral("lumad combined statement without TAJ"),
                   QStringLiteral("adfelv"),
                   {},
                   withoutTaj + QStringList{QStringLiteral("!OsszElszNyilButton")},
                   QStringLiteral("Nincs kitöltve a TAJ szám!"),
                   QStringLiteral("Text15"),
                   kTaj,
                   kTaj,
                   tajStore,
                   storedTaj,
                   kTaj};
    // Ctrl+K opens the patient history, which has its own message for a missing TAJ.
    all << Refusal{QStringLiteral("lumad patient history without TAJ"),
                   QStringLiteral("adfelv"),
                   {},
                   withoutTaj + QStringList{QStringLiteral("<Ctrl+K>")},
                   QStringLiteral("Nem adott meg TAJ számot!"),
                   QStringLiteral("Text15"),
                   kTaj,
                   kTaj,
                   tajStore,
                   storedTaj,
                   kTaj};

    // ---- The entry window: the online check refuses a wrong TAJ (after the
    // TAJ check's own message, which refuses nothing, and Yes to its question).
    all << Refusal{QStringLiteral("lumad online check of a wrong TAJ"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetSteps(QStringLiteral("Text11"), QStringLiteral("Text15"))
                       + QStringList{QStringLiteral("?Ok"), QStringLiteral("?Yes"), QStringLiteral("Text15=123456789"),
                                     QStringLiteral("<Down>")},
                   QStringLiteral("Nem megfelelő a TAJ szám!"),
                   QStringLiteral("Text15"),
                   kTaj,
                   kTaj,
                   QStringList{QStringLiteral("?No")} + sheetSteps(QStringLiteral("Text16"), QStringLiteral("Text36"))
                       + QStringList{QStringLiteral("Text36=11042"), QStringLiteral("<Return>")} + kStore,
                   lumdata(sheet.arg(QStringLiteral("Szem_szam"))),
                   kTaj};

    // ---- The entry window: the save (Ctrl-W) of a new sheet. Its checks of
    // the coded fields with a default, of the mother's name and of the birth
    // date meet a value that the field's leave rule has refused or replaced
    // already in a new sheet; a stored sheet loaded for correction reaches
    // them (below).
    const QString save = QStringLiteral("<Ctrl+W>");
    // Builds a row for one check of the save: the whole sheet with its line and one field
    // replaced, then Ctrl+W. After is only the store, with No in front when the field is the TAJ,
    // whose leaving asks for the online check.
    const auto saving = [&](const QString &name, const QHash<QString, QString> &typed, const QString &message,
                            const QString &field, const QString &correction, const QString &holds, const QString &query,
                            const QString &value) {
        // Starts from the store, which begins with Yes and No; the TAJ's No is put in front of
        // these.
        QStringList after = kStore;
        if (field == QStringLiteral("Text15"))
            after.prepend(QStringLiteral("?No"));
        // Every save row is on a new sheet, with no setup, told in a message box.
        return Refusal{name,       QStringLiteral("adfelv"),
                       {},         sheetWithLine(typed) + QStringList{save},
                       message,    field,
                       correction, holds,
                       after,      lumdata(query),
                       value};
    };
    // The postcode left empty reaches the save; the message names the city of the address.
    all << saving(QStringLiteral("lumad save without postcode"), {{QStringLiteral("Text5"), QString()}},
                  QStringLiteral("Lakcím-Város nincs kitöltve!"), QStringLiteral("Text5"), QStringLiteral("1111"),
                  QStringLiteral("1111"), patient.arg(QStringLiteral("Irszam")), QStringLiteral("1111"));
    // With the unit empty the walk still passes on, and the save refuses it.
    all << saving(QStringLiteral("lumad save without unit"), {{QStringLiteral("Text11"), QString()}},
                  QStringLiteral("Szakrendelés nincs kitöltve!"), QStringLiteral("Text11"), QStringLiteral("0100"),
                  QStringLiteral("0100"), sheet.arg(QStringLiteral("Szakrend")), QStringLiteral("0100"));
    // With the TAJ empty no online check is asked on the way, so no answer is queued before the
    // save.
    all << saving(QStringLiteral("lumad save without TAJ"), {{QStringLiteral("Text15"), QString()}},
                  QStringLiteral("TAJ szám nincs kitöltve!"), QStringLiteral("Text15"), kTaj, kTaj,
                  sheet.arg(QStringLiteral("Szem_szam")), kTaj);
    // Text14 is not in kSheetFields; naming it in the row's values gives it a step, typing a
    // comma.
    all << saving(QStringLiteral("lumad save with a log number no number"),
                  {{QStringLiteral("Text14"), QStringLiteral(",")}}, QStringLiteral("Hibás naplósorszám!"),
                  QStringLiteral("Text14"), QStringLiteral("43"), QStringLiteral("43"),
                  sheet.arg(QStringLiteral("Naplo")), QStringLiteral("43"));
    // The identifier type left empty is refused at the save; the correction 1 is stored with the
    // patient.
    all << saving(QStringLiteral("lumad save without identifier type"), {{QStringLiteral("Text16"), QString()}},
                  QStringLiteral("Hibás azonosító típus!"), QStringLiteral("Text16"), QStringLiteral("1"),
                  QStringLiteral("1"), patient.arg(QStringLiteral("Azon_tipus")), QStringLiteral("1"));
    // The sex left empty reaches the save; 2 is typed and stored in Nem.
    all << saving(QStringLiteral("lumad save without sex"), {{QStringLiteral("Text17"), QString()}},
                  QStringLiteral("Nincs kitöltve a beteg neme!"), QStringLiteral("Text17"), QStringLiteral("2"),
                  QStringLiteral("2"), patient.arg(QStringLiteral("Nem")), QStringLiteral("2"));
    // The patient's name is checked again at the save.
    all << saving(QStringLiteral("lumad save without name"), {{QStringLiteral("Text4"), QString()}},
                  QStringLiteral("Beteg neve nincs kitöltve!"), QStringLiteral("Text4"), QStringLiteral("Kovács János"),
                  QStringLiteral("Kovács János"), patient.arg(QStringLiteral("Neve")), QStringLiteral("Kovács János"));
    // Text8 is not in kSheetFields; its step sends one backspace. The row expects the field to be
    // empty at the save and HUN to be stored after the correction.
    all << saving(QStringLiteral("lumad save without citizenship"), {{QStringLiteral("Text8"), QStringLiteral("\b")}},
                  QStringLiteral("Állampolgárság nincs kitöltve!"), QStringLiteral("Text8"), QStringLiteral("HUN"),
                  QStringLiteral("HUN"), patient.arg(QStringLiteral("Allampol_rov")), QStringLiteral("HUN"));
    // 2599 passes the mask but is no time of day. The correction 1015 shows as "10:15" and is
    // stored with seconds as "10:15:00".
    all << saving(
        QStringLiteral("lumad save with a wrong visit time"), {{QStringLiteral("MaskEdBox3"), QStringLiteral("2599")}},
        QStringLiteral("Nem megfelelő az ellátási idő!"), QStringLiteral("MaskEdBox3"), QStringLiteral("1015"),
        QStringLiteral("10:15"), sheet.arg(QStringLiteral("F_ido")), QStringLiteral("10:15:00"));
    // The EU flag 1 passes its leave rule, and the save then refuses the sheet, with the focus in
    // Text52.
    all << saving(QStringLiteral("lumad save with an empty EU sheet"),
                  {{QStringLiteral("Text52"), QStringLiteral("1")}}, QStringLiteral("Eu lap kitöltése helytelen!"),
                  QStringLiteral("Text52"), QStringLiteral("0"), QStringLiteral("0"),
                  sheet.arg(QStringLiteral("EU_LAP")), QStringLiteral("0"));
    // The sheet without its line: the save puts the focus in the code field, where 11042 and
    // Return add the line before the store.
    all << Refusal{QStringLiteral("lumad save without intervention line"),
                   QStringLiteral("adfelv"),
                   {},
                   head + QStringList{save},
                   QStringLiteral("Minimum egy Oeno kitöltése kötelező!"),
                   QStringLiteral("Text36"),
                   QStringLiteral("11042"),
                   QStringLiteral("11042"),
                   QStringList{QStringLiteral("<Return>")} + kStore,
                   lumdata(lastLine.arg(QStringLiteral("Beav"))),
                   QStringLiteral("11042")};
    // The partial fee of the payment category "0R": left empty (the save in
    // the payment category), or no number.
    all << Refusal{QStringLiteral("lumad save without partial fee"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine() + QStringList{QStringLiteral("^Text19"), QStringLiteral("=0R"), save},
                   QStringLiteral("Térítés részleges díja nincs kitöltve!"),
                   QStringLiteral("Text71"),
                   QStringLiteral("1500"),
                   QStringLiteral("1500"),
                   kStore,
                   lumdata(sheet.arg(QStringLiteral("TerReszlDij"))),
                   QStringLiteral("1500")};
    // Up from the sheet's end to the payment category, 0R typed, Down into the partial fee field,
    // and abc typed, which the save refuses as no number.
    all << Refusal{QStringLiteral("lumad save with a partial fee no number"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine()
                       + QStringList{QStringLiteral("^Text19"), QStringLiteral("=0R"), QStringLiteral("<Down>"),
                                     QStringLiteral("=abc"), save},
                   QStringLiteral("Hibás a térítés részleges díja!"),
                   QStringLiteral("Text71"),
                   QStringLiteral("1500"),
                   QStringLiteral("1500"),
                   kStore,
                   lumdata(sheet.arg(QStringLiteral("TerReszlDij"))),
                   QStringLiteral("1500")};

    // ---- The entry window: the fitness for work (other-data frame, Ctrl-E)
    // prepares the sick-pay case.
    const QStringList fitness = {QStringLiteral("<Ctrl+E>"), QStringLiteral("Text25=1"), down};
    // An open sick-pay case for the same TAJ and name. The fitness and closing rows put it in
    // place as setup, and the closing rows find it by its identifier AB10000001.
    const Sql openCase = lumdata(QStringLiteral(
        "INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tbetnev, Jav, Trl, Tnaploszam, Kkallkezd, Tszakrend) VALUES "
        "('AB10000001', '123456788', 'Kovács János', '0', '0', '480', '2026.12.01.', '0100')"));
    // A row that ends after the holds check: the fitness frame needs the TAJ before it opens, and
    // nothing is stored.
    all << Refusal{QStringLiteral("lumad fitness for work without TAJ"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine({{QStringLiteral("Text15"), QString()}}) + fitness,
                   QStringLiteral("A táppénzes adatok kitöltéséhez meg kell adni a páciens adatokat!"),
                   QStringLiteral("Text15"),
                   kTaj,
                   kTaj};
    // The main diagnosis is left empty by the row's values, and the fitness frame refuses to open.
    all << Refusal{QStringLiteral("lumad fitness for work without main diagnosis"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine({{QStringLiteral("Text31"), QString()}}) + fitness,
                   QStringLiteral("A táppénzes adatok kitöltéséhez meg kell a fődiagnózist!"),
                   QStringLiteral("Text31"),
                   QStringLiteral("J0190"),
                   QStringLiteral("J0190")};
    // With the case already open, fitness 1 is refused. The field is set back to 0, which the
    // store keeps in K_kep.
    all << Refusal{QStringLiteral("lumad fitness for work, case open already"),
                   QStringLiteral("adfelv"),
                   {openCase},
                   sheetWithLine() + fitness,
                   QStringLiteral("A páciens táppénzes állománya már nyitott!"),
                   QStringLiteral("Text25"),
                   QStringLiteral("0"),
                   QStringLiteral("0"),
                   kStore,
                   lumdata(sheet.arg(QStringLiteral("K_kep"))),
                   QStringLiteral("0")};
    // 3 closes a case, and there is none for this patient.
    all << Refusal{QStringLiteral("lumad fitness for work, no case to close"),
                   QStringLiteral("adfelv"),
                   {},
                   sheetWithLine() + QStringList{QStringLiteral("<Ctrl+E>"), QStringLiteral("Text25=3"), down},
                   QStringLiteral("Ez az eset nem zárható le, mert nem került még kiírásra!"),
                   QStringLiteral("Text25"),
                   QStringLiteral("0"),
                   QStringLiteral("0"),
                   kStore,
                   lumdata(sheet.arg(QStringLiteral("K_kep"))),
                   QStringLiteral("0")};

    // ---- The entry window: the sick-pay frame, its "Tárol" button and the
    // save's checks of the case. The frame's leave checks of the start mode
    // and the kind run only while the window's general flag is off, and
    // every opening of the window turns it on: no user meets them.
    const QString frameStore = QStringLiteral("!Command6");
    // With no WHERE: the new case is the only row in the sick-pay table, as no setup adds one.
    const QString tappenz = QStringLiteral("SELECT %1 FROM TAPPENZ");
    // The sheet with its line and the fitness frame open with 1, where the sick-pay fields begin.
    const QStringList opened = sheetWithLine() + fitness;
    // The four fields of a case begun, in the order the frame's Tárol button checks them.
    const QStringList begun = {QStringLiteral("Text40=I"), QStringLiteral("Text41=1"),
                               QStringLiteral("MaskEdBox5=20261214"), QStringLiteral("Text43=12345")};
    // Builds a row in which the first `typed` of the four fields are typed before Tárol, so
    // begun[typed] is the field missing. After is the rest of begun, Tárol and the store. For
    // typed = 1: Text40=I, Tárol; the refusal is about Text41; after, MaskEdBox5, Text43, Tárol
    // and the store follow the correction 1.
    const auto framed = [&](const QString &name, int typed, const QString &message, const QString &field,
                            const QString &correction, const QString &holds, const QString &column,
                            const QString &value) {
        // The steps walk with Down, as in all entry-window rows, to each sick-pay field.
        return Refusal{name,
                       QStringLiteral("adfelv"),
                       {},
                       opened + begun.mid(0, typed) + QStringList{frameStore},
                       message,
                       field,
                       correction,
                       holds,
                       begun.mid(typed + 1) + QStringList{frameStore} + kStore,
                       lumdata(tappenz.arg(column)),
                       value};
    };
    // Nothing typed: the start mode is the first missing field.
    all << framed(QStringLiteral("lumad sick pay without start mode"), 0, QStringLiteral("Kitöltetlen: FELVÉTELI MÓD!"),
                  QStringLiteral("Text40"), QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("Felvmod"),
                  QStringLiteral("I"));
    // The start mode typed, the kind missing.
    all << framed(QStringLiteral("lumad sick pay without kind"), 1, QStringLiteral("Kitöltetlen: TÁPPÉNZ JELLEG!"),
                  QStringLiteral("Text41"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Tapjell"),
                  QStringLiteral("1"));
    {
        // Walking on passes the start date, which is then left empty.
        Refusal r =
            framed(QStringLiteral("lumad sick pay without start date"), 2, QStringLiteral("Kitöltetlen: KEZDŐ DÁTUM!"),
                   QStringLiteral("MaskEdBox5"), QStringLiteral("20261214"), QStringLiteral("2026.12.14."),
                   QStringLiteral("Kkallkezd"), QStringLiteral("2026.12.14."));
        // The start date is walked past and the stamp typed, so only the date is missing when
        // Tárol checks.
        r.steps = opened + QStringList{begun.at(0), begun.at(1), begun.at(3), frameStore};
        // The correction fills the date, the only field left, so the row goes straight to Tárol
        // and the store.
        r.after = QStringList{frameStore} + kStore;
        all << r;
    }
    // All but the stamp typed; begun.mid(4) is empty, so after is Tárol and the store.
    all << framed(QStringLiteral("lumad sick pay without stamp"), 3, QStringLiteral("Kitöltetlen: ORVOS PECSÉTSZÁM!"),
                  QStringLiteral("Text43"), QStringLiteral("12345"), QStringLiteral("12345"),
                  QStringLiteral("Kezdorvkod"), QStringLiteral("12345"));
    {
        // A child's case is the parent's: the parent's name and TAJ.
        const QHash<QString, QString> child = {{QStringLiteral("MaskEdBox4"), QStringLiteral("20200101")}};
        // A birth date in 2020 makes the patient a child, and the frame then asks for the parent's
        // name and TAJ on top of the four fields.
        const QStringList childFrame = sheetWithLine(child) + fitness + begun;
        // The name is left empty. After the correction, Tab to the parent's TAJ, type it and press
        // Tárol; the case stores the parent's name in Tbetnev.
        all << Refusal{QStringLiteral("lumad sick pay of a child without parent's name"),
                       QStringLiteral("adfelv"),
                       {},
                       childFrame + QStringList{frameStore},
                       QStringLiteral("Kitöltetlen: SZÜLŐ NEVE!"),
                       QStringLiteral("Text46"),
                       QStringLiteral("Kiss Anna"),
                       QStringLiteral("Kiss Anna"),
                       QStringList{QStringLiteral("#Text47"), QStringLiteral("=111111110"), frameStore} + kStore,
                       lumdata(tappenz.arg(QStringLiteral("Tbetnev"))),
                       QStringLiteral("Kiss Anna")};
        // The name is typed after a Tab move and the TAJ is left empty; the parent's TAJ is stored
        // in TTAJSZAM.
        all << Refusal{QStringLiteral("lumad sick pay of a child without parent's TAJ"),
                       QStringLiteral("adfelv"),
                       {},
                       childFrame + QStringList{QStringLiteral("#Text46"), QStringLiteral("=Kiss Anna"), frameStore},
                       QStringLiteral("Kitöltetlen: SZÜLŐ TAJ!"),
                       QStringLiteral("Text47"),
                       QStringLiteral("111111110"),
                       QStringLiteral("111111110"),
                       QStringList{frameStore} + kStore,
                       lumdata(tappenz.arg(QStringLiteral("TTAJSZAM"))),
                       QStringLiteral("111111110")};
    }
    {
        // Closing the open case: the end mode, the stamp and the end date.
        const QStringList closing =
            sheetWithLine() + QStringList{QStringLiteral("<Ctrl+E>"), QStringLiteral("Text25=3"), down};
        // The three closing fields as Tab moves and typed text, joined in order to leave out one
        // at a time.
        const QStringList mode = {QStringLiteral("#Text39"), QStringLiteral("=K")};
        const QStringList stamp = {QStringLiteral("#Text45"), QStringLiteral("=12345")};
        const QStringList end = {QStringLiteral("#MaskEdBox6"), QStringLiteral("=20261220")};
        // The closing updates the open case set up as a row, so the check reads that case by its
        // identifier.
        const QString closed = QStringLiteral("SELECT %1 FROM TAPPENZ WHERE TAZON = 'AB10000001'");
        // Nothing of the closing typed: the end mode is missing first.
        all << Refusal{QStringLiteral("lumad sick pay closing without end mode"),
                       QStringLiteral("adfelv"),
                       {openCase},
                       closing + QStringList{frameStore},
                       QStringLiteral("Kitöltetlen: MEGSZÜNTETÉS MÓDJA!"),
                       QStringLiteral("Text39"),
                       QStringLiteral("K"),
                       QStringLiteral("K"),
                       stamp + end + QStringList{frameStore} + kStore,
                       lumdata(closed.arg(QStringLiteral("Megszmod"))),
                       QStringLiteral("K")};
        // The end mode typed, the stamp missing.
        all << Refusal{QStringLiteral("lumad sick pay closing without stamp"),
                       QStringLiteral("adfelv"),
                       {openCase},
                       closing + mode + QStringList{frameStore},
                       QStringLiteral("Kitöltetlen: ORVOS PECSÉTSZÁM!"),
                       QStringLiteral("Text45"),
                       QStringLiteral("12345"),
                       QStringLiteral("12345"),
                       end + QStringList{frameStore} + kStore,
                       lumdata(closed.arg(QStringLiteral("Zaroorvkod"))),
                       QStringLiteral("12345")};
        // End mode and stamp typed, the end date missing when Tárol checks.
        all << Refusal{QStringLiteral("lumad sick pay closing without end date"),
                       QStringLiteral("adfelv"),
                       {openCase},
                       closing + mode + stamp + QStringList{frameStore},
                       QStringLiteral("Kitöltetlen: ZÁRÓ DÁTUM!"),
                       QStringLiteral("MaskEdBox6"),
                       QStringLiteral("20261220"),
                       QStringLiteral("2026.12.20."),
                       QStringList{frameStore} + kStore,
                       lumdata(closed.arg(QStringLiteral("Kkallveg"))),
                       QStringLiteral("2026.12.20.")};
        // The save checks the closing date whether or not "Tárol" was pressed.
        all << Refusal{QStringLiteral("lumad save of a closing without end date"),
                       QStringLiteral("adfelv"),
                       {openCase},
                       closing + mode + stamp + QStringList{save},
                       QStringLiteral("Hibás a keresőképtelenség záró dátuma!"),
                       QStringLiteral("MaskEdBox6"),
                       QStringLiteral("20261220"),
                       QStringLiteral("2026.12.20."),
                       kStore,
                       lumdata(closed.arg(QStringLiteral("Kkallveg"))),
                       QStringLiteral("2026.12.20.")};
    }
    // The save's checks of a case begun.
    all << Refusal{QStringLiteral("lumad save of a case with a log number no number"),
                   QStringLiteral("adfelv"),
                   {},
                   opened + begun + QStringList{QStringLiteral("#Text38"), QStringLiteral("=,"), save},
                   QStringLiteral("Hibás a táppénzes naplósorszám!"),
                   QStringLiteral("Text38"),
                   QStringLiteral("502"),
                   QStringLiteral("502"),
                   kStore,
                   lumdata(tappenz.arg(QStringLiteral("Tnaploszam"))),
                   QStringLiteral("502")};
    // The case is begun without its start date, and the save refuses it where the frame's Tárol
    // was not pressed.
    all << Refusal{QStringLiteral("lumad save of a case without start date"),
                   QStringLiteral("adfelv"),
                   {},
                   opened + QStringList{begun.at(0), begun.at(1), begun.at(3), save},
                   QStringLiteral("Hibás a keresőképtelenség kezdő dátuma!"),
                   QStringLiteral("MaskEdBox5"),
                   QStringLiteral("20261214"),
                   QStringLiteral("2026.12.14."),
                   kStore,
                   lumdata(tappenz.arg(QStringLiteral("Kkallkezd"))),
                   QStringLiteral("2026.12.14.")};
    // A letter in the previous log number is refused at the save; 7 is stored in ELOZONAPLO.
    all << Refusal{QStringLiteral("lumad save of a case with a previous log number no number"),
                   QStringLiteral("adfelv"),
                   {},
                   opened + begun + QStringList{QStringLiteral("Text44=x"), save},
                   QStringLiteral("Hibás az előző naplósorszám!"),
                   QStringLiteral("Text44"),
                   QStringLiteral("7"),
                   QStringLiteral("7"),
                   kStore,
                   lumdata(tappenz.arg(QStringLiteral("ELOZONAPLO"))),
                   QStringLiteral("7")};

    // ---- The entry window, a stored sheet loaded for correction (the sheet
    // search: the TAJ typed, Tab to the list, Enter): the save's checks that
    // a new sheet never meets. Sheets converted from older data may hold such
    // values.
    const auto storedSheet = [](const QString &sheetColumns, const QString &sheetValues, const QString &patientColumns,
                                const QString &patientValues) {
        // Three inserts for a stored sheet: the sheet AB10000001 with its fixed columns, the
        // patient with ID 1, and one line. %1 takes the row's extra column names and %2 their
        // values, both lists beginning with a comma, so an empty pair adds nothing.
        return QList<Sql>{
            lumdata(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szakrend, Orvkod, Naplo, Szem_szam, "
                                   "F_datum, F_ido, Jav, Floppy, Floppy2, K_kep, EU_LAP, ElszNyil%1) VALUES "
                                   "('AB10000001', 1, '0100', '12345', 7, '123456788', '2026.12.10.', '09:00:00', '0', "
                                   "1, 1, '0', '0', '10'%2)")
                        .arg(sheetColumns, sheetValues)),
            lumdata(QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Azon_tipus, "
                                   "Nem%1) VALUES (1, '123456788', 'Kovács János', '1111', 'Budapest', 'Fő utca 2.', "
                                   "'HUN', '1', '1'%2)")
                        .arg(patientColumns, patientValues)),
            lumdata(QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES "
                                   "('AB10000001', '11042', 1, 'A')"))};
    };
    // The coded columns that the save checks on a loaded sheet; each correction row leaves one of
    // their five values empty.
    const QString codes = QStringLiteral(", Terites, Baleset1, Baleset2, Ell_tip, Tova");
    // The patient columns whose values the mother's name and birth date rows leave empty or wrong.
    const QString mother = QStringLiteral(", Anyja_neve, Szul_dat");
    // The TAJ typed into the search field, Tab to the sheet list and Enter loads the sheet. %lumad
    // waits for the entry window to be active, and the save then meets the stored values.
    const QStringList loaded = {QStringLiteral("=") + kTaj, QStringLiteral("#DBGrid1"), QStringLiteral("<Return>"),
                                QStringLiteral("%lumad"), save};
    // Every correction row opens the sheet search ("admod"), and its after is only the save, once
    // the correction is typed.
    const auto correcting = [&](const QString &name, const QList<Sql> &setup, const QString &message,
                                const QString &field, const QString &correction, const QString &holds, const Sql &query,
                                const QString &value) {
        return Refusal{name,  QStringLiteral("admod"), setup, loaded, message, field, correction,
                       holds, QStringList{save},       query, value};
    };
    // Reads the loaded sheet by its identifier, as the setup holds it.
    const QString stored = QStringLiteral("SELECT %1 FROM BETEG WHERE Azonosito = 'AB10000001'");
    // The payment category is stored empty, which the window loads as it stands, and the save
    // refuses.
    all << correcting(QStringLiteral("lumad correction without payment category"),
                      storedSheet(codes, QStringLiteral(", '', '0', '0', '1', '0'"), mother,
                                  QStringLiteral(", 'Nagy Mária', '1980.11.03.'")),
                      QStringLiteral("Térítési kategória nincs kitöltve!"), QStringLiteral("Text19"),
                      QStringLiteral("01"), QStringLiteral("01"), lumdata(stored.arg(QStringLiteral("Terites"))),
                      QStringLiteral("01"));
    // Both accident columns are empty; the query joins them, so the correction 00 is checked as
    // one text.
    all << correcting(QStringLiteral("lumad correction without accident"),
                      storedSheet(codes, QStringLiteral(", '01', '', '', '1', '0'"), mother,
                                  QStringLiteral(", 'Nagy Mária', '1980.11.03.'")),
                      QStringLiteral("Baleset mező nincs kitöltve!"), QStringLiteral("Text20"), QStringLiteral("00"),
                      QStringLiteral("00"), lumdata(stored.arg(QStringLiteral("Baleset1 || Baleset2"))),
                      QStringLiteral("00"));
    // The visit type is stored empty; the correction 1 is stored in Ell_tip.
    all << correcting(QStringLiteral("lumad correction without visit type"),
                      storedSheet(codes, QStringLiteral(", '01', '0', '0', '', '0'"), mother,
                                  QStringLiteral(", 'Nagy Mária', '1980.11.03.'")),
                      QStringLiteral("Ellátás típusa nincs kitöltve!"), QStringLiteral("Text21"), QStringLiteral("1"),
                      QStringLiteral("1"), lumdata(stored.arg(QStringLiteral("Ell_tip"))), QStringLiteral("1"));
    // The onward referral is stored empty; 0 is stored after the correction.
    all << correcting(QStringLiteral("lumad correction without onward referral"),
                      storedSheet(codes, QStringLiteral(", '01', '0', '0', '1', ''"), mother,
                                  QStringLiteral(", 'Nagy Mária', '1980.11.03.'")),
                      QStringLiteral("Továbbküldés nincs kitöltve!"), QStringLiteral("Text22"), QStringLiteral("0"),
                      QStringLiteral("0"), lumdata(stored.arg(QStringLiteral("Tova"))), QStringLiteral("0"));
    // The patient is stored with an empty mother's name and a valid birth date.
    all << correcting(
        QStringLiteral("lumad correction without mother's name"),
        storedSheet(codes, QStringLiteral(", '01', '0', '0', '1', '0'"), mother, QStringLiteral(", '', '1980.11.03.'")),
        QStringLiteral("Anyja neve nincs kitöltve!"), QStringLiteral("Text9"), QStringLiteral("Nagy Mária"),
        QStringLiteral("Nagy Mária"), lumdata(patient.arg(QStringLiteral("Anyja_neve"))), QStringLiteral("Nagy Mária"));
    // The birth date is NULL in the stored patient.
    all << correcting(QStringLiteral("lumad correction without birth date"),
                      storedSheet(codes, QStringLiteral(", '01', '0', '0', '1', '0'"), mother,
                                  QStringLiteral(", 'Nagy Mária', NULL")),
                      QStringLiteral("Születési dátum nincs kitöltve!"), QStringLiteral("MaskEdBox4"),
                      QStringLiteral("19801103"), QStringLiteral("1980.11.03."),
                      lumdata(patient.arg(QStringLiteral("Szul_dat"))), QStringLiteral("1980.11.03."));
    // 2009 is not a leap year, so 29 February of that year does not exist; the correction is
    // stored as "1980.11.03.".
    all << correcting(QStringLiteral("lumad correction with an impossible birth date"),
                      storedSheet(codes, QStringLiteral(", '01', '0', '0', '1', '0'"), mother,
                                  QStringLiteral(", 'Nagy Mária', '2009.02.29.'")),
                      QStringLiteral("Hibás a születési dátum, kérem javítsa!"), QStringLiteral("MaskEdBox4"),
                      QStringLiteral("19801103"), QStringLiteral("1980.11.03."),
                      lumdata(patient.arg(QStringLiteral("Szul_dat"))), QStringLiteral("1980.11.03."));

    // ---- The table browser's edit frames (New, Ctrl-U; saved with Enter in
    // the frame's last field or its "Rögzít" button).
    const QString newRow = QStringLiteral("<Ctrl+U>");
    // The table browser's frames store in Lummod.
    const auto lummod = [](const QString &statement) { return Sql{DbFile::Lummod, statement}; };
    // After New the focus is in the code field; the walk moves on to the place, and Return there
    // saves with the code empty. After the correction, @Text2 moves back to the place, and Return
    // saves.
    all << Refusal{QStringLiteral("karbform postcode without code"),
                   QStringLiteral("irszam"),
                   {},
                   {newRow, QStringLiteral("Text2=Pécs"), QStringLiteral("<Return>")},
                   QStringLiteral("Kitöltetlen: IRÁNYÍTÓSZÁM!"),
                   QStringLiteral("Text1"),
                   QStringLiteral("7621"),
                   QStringLiteral("7621"),
                   {QStringLiteral("@Text2"), QStringLiteral("<Return>")},
                   lummod(QStringLiteral("SELECT IRSZ FROM IRSZ WHERE Nev = 'Pécs'")),
                   QStringLiteral("7621")};
    // The code is typed into the focused field; one Return moves on, the second saves with the
    // place empty.
    all << Refusal{QStringLiteral("karbform postcode without place"),
                   QStringLiteral("irszam"),
                   {},
                   {newRow, QStringLiteral("=7621"), QStringLiteral("<Return>"), QStringLiteral("<Return>")},
                   QStringLiteral("Kitöltetlen: HELYSÉGNÉV!"),
                   QStringLiteral("Text2"),
                   QStringLiteral("Pécs"),
                   QStringLiteral("Pécs"),
                   {QStringLiteral("<Return>")},
                   lummod(QStringLiteral("SELECT Nev FROM IRSZ WHERE IRSZ = '7621'")),
                   QStringLiteral("Pécs")};
    // The unit frame saves with its button, not with Enter.
    const QString unitStore = QStringLiteral("!SSCommand11");
    // The control names carry their index, as "Text14(1)", and the walk steps use them as they
    // stand.
    all << Refusal{QStringLiteral("karbform unit without code"),
                   QStringLiteral("szakrendkarbm"),
                   {},
                   {newRow, QStringLiteral("Text14(1)=Fül-orr-gégészet"), unitStore},
                   QStringLiteral("Kitöltetlen: RENDELŐKÓD!"),
                   QStringLiteral("Text14(0)"),
                   QStringLiteral("0200"),
                   QStringLiteral("0200"),
                   {unitStore},
                   lummod(QStringLiteral("SELECT REND_KOD FROM SZAKREND WHERE REND_NEV = 'Fül-orr-gégészet'")),
                   QStringLiteral("0200")};
    all << Refusal{QStringLiteral("karbform unit without name"),
                   QStringLiteral("szakrendkarbm"),
                   {},
                   {newRow, QStringLiteral("=0200"), unitStore},
                   QStringLiteral("Kitöltetlen: RENDELŐNÉV!"),
                   QStringLiteral("Text14(1)"),
                   QStringLiteral("Fül-orr-gégészet"),
                   QStringLiteral("Fül-orr-gégészet"),
                   {unitStore},
                   lummod(QStringLiteral("SELECT REND_NEV FROM SZAKREND WHERE REND_KOD = '0200'")),
                   QStringLiteral("Fül-orr-gégészet")};
    // A comma alone is no number. The correction 1,5 is shown with a comma and stored as 1.5.
    all << Refusal{QStringLiteral("karbform unit multiplier no number"),
                   QStringLiteral("szakrendkarbm"),
                   {},
                   {newRow, QStringLiteral("=0200"), QStringLiteral("Text14(1)=Fül-orr-gégészet"),
                    QStringLiteral("Text14(2)=,"), unitStore},
                   QStringLiteral("Hibás érték: SZORZÓ!"),
                   QStringLiteral("Text14(2)"),
                   QStringLiteral("1,5"),
                   QStringLiteral("1,5"),
                   {unitStore},
                   lummod(QStringLiteral("SELECT SZORZO FROM SZAKREND WHERE REND_KOD = '0200'")),
                   QStringLiteral("1.5")};
    // A walk to this field ends the doctor frame, and Return there saves.
    const QString doctorStore = QStringLiteral("@Text3(4)");
    // The new doctor is looked up by name, so the row that leaves out the name checks that the
    // doctor was stored with the typed code.
    const Sql doctorCode = lummod(QStringLiteral("SELECT ORVKOD FROM ORVOSOK WHERE NEV = 'Dr. Kiss Anna'"));
    all << Refusal{QStringLiteral("karbform doctor without code"),
                   QStringLiteral("orvos"),
                   {},
                   {newRow, QStringLiteral("Text3(1)=Dr. Kiss Anna"), QStringLiteral("Text3(2)=3"), doctorStore,
                    QStringLiteral("<Return>")},
                   QStringLiteral("Kitöltetlen: ORVOSKÓD!"),
                   QStringLiteral("Text3(0)"),
                   QStringLiteral("54321"),
                   QStringLiteral("54321"),
                   {doctorStore, QStringLiteral("<Return>")},
                   doctorCode,
                   QStringLiteral("54321")};
    // The correction puts the name in, and the check finds the doctor by that name with code
    // 54321.
    all << Refusal{
        QStringLiteral("karbform doctor without name"),
        QStringLiteral("orvos"),
        {},
        {newRow, QStringLiteral("=54321"), QStringLiteral("Text3(2)=3"), doctorStore, QStringLiteral("<Return>")},
        QStringLiteral("Kitöltetlen: ORVOSNÉV!"),
        QStringLiteral("Text3(1)"),
        QStringLiteral("Dr. Kiss Anna"),
        QStringLiteral("Dr. Kiss Anna"),
        {doctorStore, QStringLiteral("<Return>")},
        doctorCode,
        QStringLiteral("54321")};
    // The numeric code is left empty, and the save refuses it.
    all << Refusal{QStringLiteral("karbform doctor without numeric code"),
                   QStringLiteral("orvos"),
                   {},
                   {newRow, QStringLiteral("=54321"), QStringLiteral("Text3(1)=Dr. Kiss Anna"), doctorStore,
                    QStringLiteral("<Return>")},
                   QStringLiteral("Kitöltetlen: KÓD!"),
                   QStringLiteral("Text3(2)"),
                   QStringLiteral("3"),
                   QStringLiteral("3"),
                   {doctorStore, QStringLiteral("<Return>")},
                   lummod(QStringLiteral("SELECT KOD FROM ORVOSOK WHERE ORVKOD = '54321'")),
                   QStringLiteral("3")};
    // A comma in the numeric code is refused as a wrong value.
    all << Refusal{QStringLiteral("karbform doctor numeric code no number"),
                   QStringLiteral("orvos"),
                   {},
                   {newRow, QStringLiteral("=54321"), QStringLiteral("Text3(1)=Dr. Kiss Anna"),
                    QStringLiteral("Text3(2)=,"), doctorStore, QStringLiteral("<Return>")},
                   QStringLiteral("Hibás érték: KÓD!"),
                   QStringLiteral("Text3(2)"),
                   QStringLiteral("3"),
                   QStringLiteral("3"),
                   {doctorStore, QStringLiteral("<Return>")},
                   lummod(QStringLiteral("SELECT KOD FROM ORVOSOK WHERE ORVKOD = '54321'")),
                   QStringLiteral("3")};
    // A new doctor whose code is taken: the code is typed again.
    all << Refusal{QStringLiteral("karbform doctor code taken"),
                   QStringLiteral("orvos"),
                   {},
                   {newRow, QStringLiteral("=12345"), QStringLiteral("Text3(1)=Dr. Kiss Anna"),
                    QStringLiteral("Text3(2)=3"), doctorStore, QStringLiteral("<Return>")},
                   QStringLiteral("Ilyen orvoskód már van az adatbázisban, újra nem rögzíthető!"),
                   QStringLiteral("Text3(0)"),
                   QStringLiteral("54321"),
                   QStringLiteral("54321"),
                   {doctorStore, QStringLiteral("<Return>")},
                   doctorCode,
                   QStringLiteral("54321")};
    // The abbreviation typed, the country left empty; after, @Text9 walks back to the abbreviation
    // and Return saves.
    all << Refusal{QStringLiteral("karbform citizenship without country"),
                   QStringLiteral("allam"),
                   {},
                   {newRow, QStringLiteral("Text9=ROU"), QStringLiteral("<Return>")},
                   QStringLiteral("Kitöltetlen: ORSZÁG NEVE!"),
                   QStringLiteral("Text8"),
                   QStringLiteral("Románia"),
                   QStringLiteral("Románia"),
                   {QStringLiteral("@Text9"), QStringLiteral("<Return>")},
                   lummod(QStringLiteral("SELECT ORSZAG FROM ALLAMPOL WHERE ROV = 'ROU'")),
                   QStringLiteral("Románia")};
    // The country typed into the focused field, two Returns save with no abbreviation.
    all << Refusal{QStringLiteral("karbform citizenship without abbreviation"),
                   QStringLiteral("allam"),
                   {},
                   {newRow, QStringLiteral("=Románia"), QStringLiteral("<Return>"), QStringLiteral("<Return>")},
                   QStringLiteral("Kitöltetlen: RÖVIDÍTÉS!"),
                   QStringLiteral("Text9"),
                   QStringLiteral("ROU"),
                   QStringLiteral("ROU"),
                   {QStringLiteral("<Return>")},
                   lummod(QStringLiteral("SELECT ROV FROM ALLAMPOL WHERE ORSZAG = 'Románia'")),
                   QStringLiteral("ROU")};
    // The key field takes F2 to F9 only: the correction is a key.
    const QString keyStore = QStringLiteral("!SSCommand9");
    // The newest function-key row. The key field shows "113" after F2 is pressed, and the row is
    // stored as "F2 - 113", as these rows expect.
    const Sql binding = lummod(QStringLiteral("SELECT FUNKCIO FROM FUNKCIO ORDER BY rowid DESC LIMIT 1"));
    // The code is typed after a Tab to its field, and the key field is left empty.
    all << Refusal{QStringLiteral("karbform function key without key"),
                   QStringLiteral("funkc"),
                   {},
                   {newRow, QStringLiteral("#Text13"), QStringLiteral("=11042"), keyStore},
                   QStringLiteral("Kitöltetlen: Billentyű kód!"),
                   QStringLiteral("Text12"),
                   QStringLiteral("<F2>"),
                   QStringLiteral("113"),
                   {keyStore},
                   binding,
                   QStringLiteral("F2 - 113")};
    // F2 pressed in the key field, the code left empty.
    all << Refusal{QStringLiteral("karbform function key without code"),
                   QStringLiteral("funkc"),
                   {},
                   {newRow, QStringLiteral("<F2>"), keyStore},
                   QStringLiteral("Kitöltetlen: Beavatkozás kód!"),
                   QStringLiteral("Text13"),
                   QStringLiteral("11042"),
                   QStringLiteral("11042"),
                   {keyStore},
                   lummod(QStringLiteral("SELECT BEAVKOD FROM FUNKCIO WHERE FUNKCIO = 'F2 - 113'")),
                   QStringLiteral("11042")};
    // A letter is not among the keys the field takes, and it is refused at once, with no button
    // pressed.
    all << Refusal{QStringLiteral("karbform function key not allowed"),
                   QStringLiteral("funkc"),
                   {},
                   {newRow, QStringLiteral("=a")},
                   QStringLiteral("Nem engedélyezett billentyű!"),
                   QStringLiteral("Text12"),
                   QStringLiteral("<F2>"),
                   QStringLiteral("113"),
                   {QStringLiteral("#Text13"), QStringLiteral("=11042"), keyStore},
                   binding,
                   QStringLiteral("F2 - 113")};
    // The setup binds F2 already, so F2 is refused. The correction F3 is stored as the newest row.
    all << Refusal{QStringLiteral("karbform function key bound already"),
                   QStringLiteral("funkc"),
                   {lummod(QStringLiteral("INSERT INTO FUNKCIO (FUNKCIO, BEAVKOD) VALUES ('F2 - 113', '11020')"))},
                   {newRow, QStringLiteral("<F2>"), QStringLiteral("#Text13"), QStringLiteral("=11042"), keyStore},
                   QStringLiteral("Ilyen funkció billentyű már van definiálva, újra nem rögzíthető!"),
                   QStringLiteral("Text12"),
                   QStringLiteral("<F3>"),
                   QStringLiteral("114"),
                   {keyStore},
                   binding,
                   QStringLiteral("F3 - 114")};
    // The patient frame: Enter down the fields, Enter in the citizenship stores.
    const QList<QPair<QString, QString>> patientFields = {{QStringLiteral("MaskEdBox1"), QStringLiteral("19801103")},
                                                          {QStringLiteral("Text15(1)"), QStringLiteral("Kiss Anna")},
                                                          {QStringLiteral("Text15(2)"), QStringLiteral("7621")},
                                                          {QStringLiteral("Text15(3)"), QStringLiteral("Pécs")},
                                                          {QStringLiteral("Text15(4)"), QStringLiteral("Fő u. 1.")},
                                                          {QStringLiteral("Text15(5)"), QStringLiteral("Nagy Mária")},
                                                          {QStringLiteral("Text15(7)"), QStringLiteral("HUN")}};
    // Index i of this list, of patientFields and of patientColumns belong to one field; the loop
    // relies on the three having the same order.
    const QStringList patientMessages = {QStringLiteral("Kitöltetlen: Születési dátum!"),
                                         QStringLiteral("Kitöltetlen: Név!"),
                                         QStringLiteral("Kitöltetlen: Irányitószám!"),
                                         QStringLiteral("Kitöltetlen: Lakhely!"),
                                         QStringLiteral("Kitöltetlen: Cim!"),
                                         QStringLiteral("Kitöltetlen: Anyja neve!"),
                                         QStringLiteral("Kitöltetlen: Állampolgárság!")};
    const QStringList patientColumns = {
        QStringLiteral("Szul_dat"), QStringLiteral("Neve"),       QStringLiteral("Irszam"),      QStringLiteral("City"),
        QStringLiteral("Cim"),      QStringLiteral("Anyja_neve"), QStringLiteral("Allampol_rov")};
    // One row per field left out: after New and the TAJ, every other field is walked to and typed,
    // then Return in the citizenship stores. For missing = 2 the postcode is passed over, and the
    // message "Kitöltetlen: Irányitószám!" is expected. 7621 is then typed and stored in Irszam.
    for (int missing = 0; missing < patientFields.size(); ++missing) {
        // The TAJ goes into the field focused after New, with no walk.
        QStringList steps = {newRow, QStringLiteral("=") + kTaj};
        for (int i = 0; i < patientFields.size(); ++i)
            if (i != missing)
                steps << patientFields.at(i).first + QLatin1Char('=') + patientFields.at(i).second;
        // Even when the citizenship is the field left out, the walk still ends in it, and Return
        // stores with it empty.
        steps << QStringLiteral("@Text15(7)") << QStringLiteral("<Return>");
        // The birth date field shows and stores the date in its dotted form; every other field
        // keeps its typed text.
        const QString value = missing == 0 ? QStringLiteral("1980.11.03.") : patientFields.at(missing).second;
        all << Refusal{QStringLiteral("karbform patient without ") + patientColumns.at(missing),
                       QStringLiteral("paciensmenu"),
                       {},
                       steps,
                       patientMessages.at(missing),
                       patientFields.at(missing).first,
                       patientFields.at(missing).second,
                       value,
                       {QStringLiteral("@Text15(7)"), QStringLiteral("<Return>")},
                       lumdata(patient.arg(patientColumns.at(missing))),
                       value};
    }
    // The own drug list frame: its boxes neither colour nor select on focus.
    const QString drugStore = QStringLiteral("!SSCommand16");
    // The form is read by the drug's name, so the rows check that the drug was stored with its
    // form.
    const Sql drugForm = {DbFile::Lummod, QStringLiteral("SELECT Forma FROM Gyogyszer WHERE Nev = 'Aspirin'")};
    const QStringList drugName = {QStringLiteral("#Nev"), QStringLiteral("=Aspirin")};
    const QStringList drugUse = {QStringLiteral("#Alkalmazas"), QStringLiteral("=napi 1")};
    // The form field is cleared with Ctrl+A and Backspace, as focusing it selects nothing; name
    // and use are then typed, and the button stores.
    all << Refusal{
        QStringLiteral("karbform drug without form"),
        QStringLiteral("sajgyogyszmenu"),
        {},
        QStringList{newRow, QStringLiteral("#Forma"), QStringLiteral("<Ctrl+A>"), QStringLiteral("<Backspace>")}
            + drugName + drugUse + QStringList{drugStore},
        QStringLiteral("Forma kitöltése kötelező!"),
        QStringLiteral("Forma"),
        QStringLiteral("Caps."),
        QStringLiteral("Caps."),
        {drugStore},
        drugForm,
        QStringLiteral("Caps.")};
    // A form longer than ten characters is refused; "Tablettaforma" has thirteen.
    all << Refusal{QStringLiteral("karbform drug form too long"),
                   QStringLiteral("sajgyogyszmenu"),
                   {},
                   QStringList{newRow, QStringLiteral("#Forma"), QStringLiteral("=Tablettaforma")} + drugName + drugUse
                       + QStringList{drugStore},
                   QStringLiteral("A forma maximum 10 karakter lehet!"),
                   QStringLiteral("Forma"),
                   QStringLiteral("Caps."),
                   QStringLiteral("Caps."),
                   {drugStore},
                   drugForm,
                   QStringLiteral("Caps.")};
    // The form is not touched, so the row expects the form the new drug started with ("Tabl.") to
    // be stored with the name typed as the correction.
    all << Refusal{QStringLiteral("karbform drug without name"),
                   QStringLiteral("sajgyogyszmenu"),
                   {},
                   QStringList{newRow} + drugUse + QStringList{drugStore},
                   QStringLiteral("Név kitöltése kötelező!"),
                   QStringLiteral("Nev"),
                   QStringLiteral("Aspirin"),
                   QStringLiteral("Aspirin"),
                   {drugStore},
                   drugForm,
                   QStringLiteral("Tabl.")};
    // The use is left empty and is read back from its own column.
    all << Refusal{QStringLiteral("karbform drug without use"),
                   QStringLiteral("sajgyogyszmenu"),
                   {},
                   QStringList{newRow} + drugName + QStringList{drugStore},
                   QStringLiteral("Alkalmazás, dózis kitöltése kötelező!"),
                   QStringLiteral("Alkalmazas"),
                   QStringLiteral("napi 1"),
                   QStringLiteral("napi 1"),
                   {drugStore},
                   {DbFile::Lummod, QStringLiteral("SELECT Alkalmazas FROM Gyogyszer WHERE Nev = 'Aspirin'")},
                   QStringLiteral("napi 1")};

    // ---- The workstation identifier: Enter stores it.
    const Sql workstation = lumdata(QStringLiteral("SELECT Gepazon FROM Gepazonosito"));
    // Del and two blanks: a text of blanks only is refused as empty.
    all << Refusal{QStringLiteral("gepazonform blanks only"),
                   QStringLiteral("gepazon"),
                   {},
                   {QStringLiteral("<Del>"), QStringLiteral("=  "), QStringLiteral("<Return>")},
                   QStringLiteral("Nem maradhat üresen a gépazonosító mező!"),
                   QStringLiteral("Text1"),
                   QStringLiteral("A12"),
                   QStringLiteral("A12"),
                   {QStringLiteral("<Return>")},
                   workstation,
                   QStringLiteral("A12")};
    // Two characters are refused; the identifier must have exactly three.
    all << Refusal{QStringLiteral("gepazonform two characters"),
                   QStringLiteral("gepazon"),
                   {},
                   {QStringLiteral("=AB"), QStringLiteral("<Return>")},
                   QStringLiteral("A gépazonosítónak pontosan három karakterből kell állnia!"),
                   QStringLiteral("Text1"),
                   QStringLiteral("A12"),
                   QStringLiteral("A12"),
                   {QStringLiteral("<Return>")},
                   workstation,
                   QStringLiteral("A12")};

    // ---- The institution: Enter in the KVF code stores. An empty field is
    // told in the status line, a code too short in a box.
    const auto institution = [&](const QString &name, const QString &field, const QString &typed,
                                 const QString &message, const QString &correction, const QString &column, bool box) {
        // Builds a row for one institution field: walk to it unless it is Text1, clear it, type
        // the value if there is one, then walk to Text8, where Return stores.
        QStringList steps;
        if (field != QStringLiteral("Text1"))
            steps << QStringLiteral("@") + field;
        // Select-all and Backspace empty the field whatever baseData put in it.
        steps << QStringLiteral("<Ctrl+A>") << QStringLiteral("<Backspace>");
        if (!typed.isEmpty())
            steps << QStringLiteral("=") + typed;
        // For the KVF field itself the walk to Text8 ends at once, as moveTo stops when the field
        // already has the focus.
        steps << QStringLiteral("@Text8") << QStringLiteral("<Return>");
        // Correction and holds are the same text; after walks back to Text8 and stores with
        // Return.
        Refusal r{name,
                  QStringLiteral("int"),
                  {},
                  steps,
                  message,
                  field,
                  correction,
                  correction,
                  {QStringLiteral("@Text8"), QStringLiteral("<Return>")},
                  lumdata(QStringLiteral("SELECT %1 FROM intezet").arg(column)),
                  correction};
        // Empty fields are told in the status line, a code too short in a message box; the
        // institution rows choose with `box`.
        if (!box) {
            r.told = Told::StatusLine;
            r.statusLine = QStringLiteral("SSPanel9");
        }
        return r;
    };
    // The status-line messages begin with a blank, and the row keeps it, as the label's text is
    // compared whole.
    all << institution(QStringLiteral("intad without name"), QStringLiteral("Text1"), QString(),
                       QStringLiteral(" Hiba: Az intézet neve mező üresen maradt!"), QStringLiteral("Teszt Rendelő"),
                       QStringLiteral("Int_nev"), false);
    all << institution(QStringLiteral("intad without GYÓGYINFOK code"), QStringLiteral("Text2"), QString(),
                       QStringLiteral(" Hiba: Az intézet GYÓGYINFOK kódja mező üresen maradt!"), QStringLiteral("4321"),
                       QStringLiteral("Gyogyi_kod"), false);
    all << institution(QStringLiteral("intad without doctor code"), QStringLiteral("Text3"), QString(),
                       QStringLiteral(" Hiba: Az ellátó orvos kódja mező üresen maradt!"), QStringLiteral("54321"),
                       QStringLiteral("Orv_kod"), false);
    all << institution(QStringLiteral("intad without unit code"), QStringLiteral("Text4"), QString(),
                       QStringLiteral(" Hiba: A szakrendelő kódja mező üresen maradt!"), QStringLiteral("020000002"),
                       QStringLiteral("Szakrend_kod"), false);
    all << institution(QStringLiteral("intad without place"), QStringLiteral("Text5"), QString(),
                       QStringLiteral(" Hiba: Az intézet helységneve mező üresen maradt!"), QStringLiteral("Pécs"),
                       QStringLiteral("City"), false);
    all << institution(QStringLiteral("intad without KVF code"), QStringLiteral("Text8"), QString(),
                       QStringLiteral(" Hiba: Az intézet KVF kódja mező üresen maradt!"), QStringLiteral("0202"),
                       QStringLiteral("Kvf_kod"), false);
    // Three digits where at least four are needed.
    all << institution(QStringLiteral("intad GYÓGYINFOK code too short"), QStringLiteral("Text2"),
                       QStringLiteral("123"), QStringLiteral("Hiba: az intézet GYÓGYINFOK kódja legalább 4 jegyű!"),
                       QStringLiteral("4321"), QStringLiteral("Gyogyi_kod"), true);
    // Four digits where the doctor code needs five.
    all << institution(QStringLiteral("intad doctor code too short"), QStringLiteral("Text3"), QStringLiteral("1234"),
                       QStringLiteral("Hiba: az ellátó orvos kódja 5 jegyű!"), QStringLiteral("54321"),
                       QStringLiteral("Orv_kod"), true);
    // Eight digits where the unit code needs nine.
    all << institution(QStringLiteral("intad unit code too short"), QStringLiteral("Text4"), QStringLiteral("12345678"),
                       QStringLiteral("Hiba: a szakrendelő kódja 9 jegyű!"), QStringLiteral("020000002"),
                       QStringLiteral("Szakrend_kod"), true);
    // Two digits where the KVF code needs four.
    all << institution(QStringLiteral("intad KVF code too short"), QStringLiteral("Text8"), QStringLiteral("12"),
                       QStringLiteral("Hiba: az intézet KVF kódja 4 jegyű!"), QStringLiteral("0202"),
                       QStringLiteral("Kvf_kod"), true);

    // ---- The other parameters: the default kind is checked on leaving it
    // (its check at the store meets only what the leave rule let pass); the
    // user fields' lengths and the prescription margins at the store.
    const QString paramsStore = QStringLiteral("!SSCommand1");
    // A name for user field 1 and a length of 40, which the store refuses; the correction 20 is
    // stored in Felh1_hossz.
    all << Refusal{QStringLiteral("Egyebparform user field length"),
                   QStringLiteral("egyebek"),
                   {},
                   {QStringLiteral("Text7=Beutaló"), QStringLiteral("Text12=40"), paramsStore},
                   QStringLiteral("Az 1. mező kitöltése helytelen!"),
                   QStringLiteral("Text12"),
                   QStringLiteral("20"),
                   QStringLiteral("20"),
                   {paramsStore},
                   lumdata(QStringLiteral("SELECT Felh1_hossz FROM EGYEBPAR")),
                   QStringLiteral("20")};
    // The default kind x is refused when Tab leaves the field; nothing is stored, so the row ends
    // after the holds check.
    all << Refusal{QStringLiteral("Egyebparform default intervention kind"),
                   QStringLiteral("egyebek"),
                   {},
                   {QStringLiteral("#def_beavtip"), QStringLiteral("=x"), QStringLiteral("<Tab>")},
                   QStringLiteral("Ilyen beavatkozás típus nincs!"),
                   QStringLiteral("def_beavtip"),
                   QStringLiteral("V"),
                   QStringLiteral("V")};
    // The margins' tab, brought to the front with Ctrl+Tab.
    const QStringList marginsTab = {QStringLiteral("#Combo1"), QStringLiteral("<Ctrl+Tab>"),
                                    QStringLiteral("<Ctrl+Tab>"), QStringLiteral("<Ctrl+Tab>")};
    // A comma as the top margin is refused by the store button; the row ends once 12 is typed.
    all << Refusal{QStringLiteral("Egyebparform prescription top margin"),
                   QStringLiteral("egyebek"),
                   {},
                   marginsTab + QStringList{QStringLiteral("#rect"), QStringLiteral("=,"), paramsStore},
                   QStringLiteral("A recept felső margó beállítása nem helyes!"),
                   QStringLiteral("rect"),
                   QStringLiteral("12"),
                   QStringLiteral("12")};
    // The same check for the left margin.
    all << Refusal{QStringLiteral("Egyebparform prescription left margin"),
                   QStringLiteral("egyebek"),
                   {},
                   marginsTab + QStringList{QStringLiteral("#recb"), QStringLiteral("=,"), paramsStore},
                   QStringLiteral("A recept bal margó beállítása nem helyes!"),
                   QStringLiteral("recb"),
                   QStringLiteral("12"),
                   QStringLiteral("12")};

    // ---- The statistics window: the interval, unit and month fields of
    // its three frames (a run's preview is no store). "Feldolgozás" pressed
    // before "Tovább" meets the day fields still disabled, with nothing typed
    // in them yet: the rows press it once they are open.
    const QStringList categoryStep = {QStringLiteral("#SSCheck1(0)"), QStringLiteral("<Space>"),
                                      QStringLiteral("#Command2"), QStringLiteral("<Space>")};
    // The first payment category is ticked and "Tovább" pressed, then the first day and the last
    // day are typed. A last day before the first is refused, with the focus on the last day.
    all << Refusal{QStringLiteral("statisztForm interval"),
                   QStringLiteral("betforg"),
                   {},
                   categoryStep
                       + QStringList{QStringLiteral("=20261201"), QStringLiteral("<Return>"),
                                     QStringLiteral("=20261101"), QStringLiteral("<Return>")},
                   QStringLiteral("Hibás dátumintervallum (ig>tól)!"),
                   QStringLiteral("MaskEdBox2"),
                   QStringLiteral("20261231"),
                   QStringLiteral("2026.12.31.")};
    // "Feldolgozás" with both day fields empty: the first day is refused.
    all << Refusal{QStringLiteral("statisztForm without first day"),
                   QStringLiteral("betforg"),
                   {},
                   categoryStep + QStringList{QStringLiteral("!Command4")},
                   QStringLiteral("Dátum: -tól kitöltése kötelező!"),
                   QStringLiteral("MaskEdBox1"),
                   QStringLiteral("20261201"),
                   QStringLiteral("2026.12.01.")};
    // The first day typed, the last day empty.
    all << Refusal{QStringLiteral("statisztForm without last day"),
                   QStringLiteral("betforg"),
                   {},
                   categoryStep + QStringList{QStringLiteral("=20261201"), QStringLiteral("!Command4")},
                   QStringLiteral("Dátum: -ig kitöltése kötelező!"),
                   QStringLiteral("MaskEdBox2"),
                   QStringLiteral("20261231"),
                   QStringLiteral("2026.12.31.")};
    // Both days typed and confirmed, where the unit fields begin.
    const QStringList days = categoryStep
                             + QStringList{QStringLiteral("=20261201"), QStringLiteral("<Return>"),
                                           QStringLiteral("=20261231"), QStringLiteral("<Return>")};
    // Return leaves the first unit empty, 0200 is typed as the last, and Return refuses the first.
    all << Refusal{QStringLiteral("statisztForm without first unit"),
                   QStringLiteral("betforg"),
                   {},
                   days + QStringList{QStringLiteral("<Return>"), QStringLiteral("=0200"), QStringLiteral("<Return>")},
                   QStringLiteral("Szakrendelő: -tól kitöltése kötelező!"),
                   QStringLiteral("Text1"),
                   QStringLiteral("0100"),
                   QStringLiteral("0100")};
    // The first unit typed, the last left empty with Return.
    all << Refusal{QStringLiteral("statisztForm without last unit"),
                   QStringLiteral("betforg"),
                   {},
                   days + QStringList{QStringLiteral("=0100"), QStringLiteral("<Return>"), QStringLiteral("<Return>")},
                   QStringLiteral("Szakrendelő: -ig kitöltése kötelező!"),
                   QStringLiteral("Text2"),
                   QStringLiteral("0200"),
                   QStringLiteral("0200")};
    // Months typed, two more Returns, then 99 as the payment category. Yes is queued before
    // Return: the message is a question, and Yes leaves the focus in Text5 for the correction.
    all << Refusal{QStringLiteral("statisztForm payment category"),
                   QStringLiteral("haviossz"),
                   {},
                   {QStringLiteral("=202612"), QStringLiteral("<Return>"), QStringLiteral("=202612"),
                    QStringLiteral("<Return>"), QStringLiteral("<Return>"), QStringLiteral("<Return>"),
                    QStringLiteral("=99"), QStringLiteral("?Yes"), QStringLiteral("<Return>")},
                   QStringLiteral("Nem megfelelő Térítési kategória kód! Beír másikat?"),
                   QStringLiteral("Text5"),
                   QStringLiteral("01"),
                   QStringLiteral("01")};
    // Nothing typed before the run button: the first month is missing.
    all << Refusal{QStringLiteral("statisztForm without first month"),
                   QStringLiteral("osszlisn"),
                   {},
                   {QStringLiteral("!Command6")},
                   QStringLiteral("Dátum: -tól kitöltése kötelező!"),
                   QStringLiteral("MaskEdBox5"),
                   QStringLiteral("202612"),
                   QStringLiteral("2026.12")};
    // The first month typed, the last empty.
    all << Refusal{QStringLiteral("statisztForm without last month"),
                   QStringLiteral("osszlisn"),
                   {},
                   {QStringLiteral("=202612"), QStringLiteral("!Command6")},
                   QStringLiteral("Dátum: -ig kitöltése kötelező!"),
                   QStringLiteral("MaskEdBox6"),
                   QStringLiteral("202612"),
                   QStringLiteral("2026.12")};
    // Both months confirmed with Return, and Return again with the workplace code empty.
    all << Refusal{QStringLiteral("statisztForm without unit"),
                   QStringLiteral("osszlisn"),
                   {},
                   {QStringLiteral("=202612"), QStringLiteral("<Return>"), QStringLiteral("=202612"),
                    QStringLiteral("<Return>"), QStringLiteral("<Return>")},
                   QStringLiteral("Munkahelykód kitöltése kötelező!"),
                   QStringLiteral("Text6"),
                   QStringLiteral("0100"),
                   QStringLiteral("0100")};

    // ---- The monthly report window and the flag reset: the period fields.
    const QString runReport = QStringLiteral("!Command1");
    // Del clears the first month before the run.
    all << Refusal{QStringLiteral("levForm without first month"),
                   QStringLiteral("er"),
                   {},
                   {QStringLiteral("<Del>"), runReport},
                   QStringLiteral("Hibás induló dátum!"),
                   QStringLiteral("MaskEdBox1"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // Month 13 is no month; the correction shows as "2026.11".
    all << Refusal{QStringLiteral("levForm first month no month"),
                   QStringLiteral("er"),
                   {},
                   {QStringLiteral("=202613"), runReport},
                   QStringLiteral("Hibás induló dátum!"),
                   QStringLiteral("MaskEdBox1"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // Return moves to the last month, and Del clears it.
    all << Refusal{QStringLiteral("levForm without last month"),
                   QStringLiteral("er"),
                   {},
                   {QStringLiteral("<Return>"), QStringLiteral("<Del>"), runReport},
                   QStringLiteral("Hibás vég dátum!"),
                   QStringLiteral("MaskEdBox2"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // 202610 is before the first month 202611, and the run refuses the last month.
    all << Refusal{QStringLiteral("levForm last month before the first"),
                   QStringLiteral("er"),
                   {},
                   {QStringLiteral("=202611"), QStringLiteral("<Return>"), QStringLiteral("=202610"), runReport},
                   QStringLiteral("Hibás vég dátum!"),
                   QStringLiteral("MaskEdBox2"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // Two Returns to the settlement month of the correction report, Del clears it.
    all << Refusal{QStringLiteral("levForm correction without settlement month"),
                   QStringLiteral("jav"),
                   {},
                   {QStringLiteral("<Return>"), QStringLiteral("<Return>"), QStringLiteral("<Del>"), runReport},
                   QStringLiteral("Hibás elszámolási időszak dátum!"),
                   QStringLiteral("Elsz"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // Month 00 is no month.
    all << Refusal{QStringLiteral("levForm correction settlement month no month"),
                   QStringLiteral("jav"),
                   {},
                   {QStringLiteral("<Return>"), QStringLiteral("<Return>"), QStringLiteral("=202600"), runReport},
                   QStringLiteral("Hibás elszámolási időszak dátum!"),
                   QStringLiteral("Elsz"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // A period without sheets to report: the period is typed again. (The
    // regular and the correction report return the same way once their
    // output folder, a removable medium, is ready.)
    all << Refusal{QStringLiteral("levForm EU report month without EU sheets"),
                   QStringLiteral("eujel"),
                   {},
                   {QStringLiteral("=202611"), runReport},
                   QStringLiteral("Ebben az időszakban nincs jelenthető E-lap!"),
                   QStringLiteral("MaskEdBox1"),
                   QStringLiteral("202610"),
                   QStringLiteral("2026.10")};
    // The flag reset runs with its first month empty.
    all << Refusal{QStringLiteral("flujForm without first month"),
                   QStringLiteral("flmen"),
                   {},
                   {runReport},
                   QStringLiteral("Nem adott meg -Tól értéket!"),
                   QStringLiteral("MaskEdBox1"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};
    // The first month typed and confirmed, the last empty.
    all << Refusal{QStringLiteral("flujForm without last month"),
                   QStringLiteral("flmen"),
                   {},
                   {QStringLiteral("=202611"), QStringLiteral("<Return>"), runReport},
                   QStringLiteral("Nem adott meg -Ig értéket!"),
                   QStringLiteral("MaskEdBox2"),
                   QStringLiteral("202611"),
                   QStringLiteral("2026.11")};

    // ---- The exchange window: the period of the export (Enter in its last
    // field starts it). The target folder is picked, not typed.
    all << Refusal{QStringLiteral("OsszeMasolasForm without first day"),
                   QStringLiteral("osszfloppmenu"),
                   {},
                   {QStringLiteral("#Ig"), QStringLiteral("=20261231"), QStringLiteral("<Return>")},
                   QStringLiteral("Időszak kitöltése helytelen!"),
                   QStringLiteral("Tol"),
                   QStringLiteral("20261201"),
                   QStringLiteral("2026.12.01.")};
    // The first day typed after Tab, two Returns with the last day empty; the Return in the last
    // field starts the export.
    all << Refusal{
        QStringLiteral("OsszeMasolasForm without last day"),
        QStringLiteral("osszfloppmenu"),
        {},
        {QStringLiteral("#Tol"), QStringLiteral("=20261201"), QStringLiteral("<Return>"), QStringLiteral("<Return>")},
        QStringLiteral("Időszak kitöltése helytelen!"),
        QStringLiteral("Ig"),
        QStringLiteral("20261231"),
        QStringLiteral("2026.12.31.")};

    // ---- The weekly sick-pay report: Enter in the week runs it; the
    // refusals come in the message window.
    const auto weekly = [&](const QString &name, const QStringList &typed, const QString &message, const QString &field,
                            const QString &correction) {
        // Builds a row of the weekly report: each value is typed over a cleared field and
        // confirmed with Return, and an empty value only clears. For "unknown unit" the steps are
        // 999, 12345, nothing for the leader, 2026 and 46; the last Return runs the report, and
        // the message window refuses the unit.
        QStringList steps;
        for (const QString &value : typed) {
            steps << QStringLiteral("<Ctrl+A>") << QStringLiteral("<Backspace>");
            if (!value.isEmpty())
                steps << QStringLiteral("=") + value;
            steps << QStringLiteral("<Return>");
        }
        // Correction and holds are the same text, and nothing is stored, so the row ends after the
        // holds check.
        Refusal r{name, QStringLiteral("hetjel"), {}, steps, message, field, correction, correction};
        // These refusals come in the program's message window, which the test answers with Enter.
        r.told = Told::MessageWindow;
        return r;
    };
    // A nine-character unit code and a doctor code that baseData puts in the tables, so only the
    // wrong value of each row is refused.
    const QString unit9 = QStringLiteral("010000001"), doctor = QStringLiteral("12345");
    // 999 is not in the unit table.
    all << weekly(QStringLiteral("Levform_tappenz unknown unit"),
                  {QStringLiteral("999"), doctor, {}, QStringLiteral("2026"), QStringLiteral("46")},
                  QStringLiteral("Ilyen szakrendelőkód nincs, írjon be másikat!"), QStringLiteral("Text1"), unit9);
    // 0100 is in the unit table, but the report needs nine characters.
    all << weekly(QStringLiteral("Levform_tappenz unit code not of 9"),
                  {QStringLiteral("0100"), doctor, {}, QStringLiteral("2026"), QStringLiteral("46")},
                  QStringLiteral("A szakrendelőkód 9 karakteres legyen, elválasztójel nélkül!"),
                  QStringLiteral("Text1"), unit9);
    // A doctor code not in the table.
    all << weekly(QStringLiteral("Levform_tappenz unknown doctor"),
                  {unit9, QStringLiteral("99999"), {}, QStringLiteral("2026"), QStringLiteral("46")},
                  QStringLiteral("Ilyen orvoskód nincs, írjon be másikat!"), QStringLiteral("Text2"), doctor);
    // The leader is optional, so it is left empty in the other rows; here it is a code not in the
    // table.
    all << weekly(QStringLiteral("Levform_tappenz unknown leader"),
                  {unit9, doctor, QStringLiteral("99999"), QStringLiteral("2026"), QStringLiteral("46")},
                  QStringLiteral("Ilyen orvoskód(vezető) nincs, írjon be másikat!"), QStringLiteral("Text3"), doctor);
    // A two-digit year is refused.
    all << weekly(QStringLiteral("Levform_tappenz short year"),
                  {unit9, doctor, {}, QStringLiteral("26"), QStringLiteral("46")},
                  QStringLiteral("Nem megfelelő az évszám formátuma! (4 számjegy)"), QStringLiteral("Text4"),
                  QStringLiteral("2026"));
    // A week of one digit is refused.
    all << weekly(QStringLiteral("Levform_tappenz one-digit week"),
                  {unit9, doctor, {}, QStringLiteral("2026"), QStringLiteral("6")},
                  QStringLiteral("Nem megfelelő a hétszám formátuma! (min. 2 karakter)"), QStringLiteral("Text5"),
                  QStringLiteral("46"));
    // 54 is past the last week, 53.
    all << weekly(QStringLiteral("Levform_tappenz week 54"),
                  {unit9, doctor, {}, QStringLiteral("2026"), QStringLiteral("54")},
                  QStringLiteral("Nem létező hétszám! (01-53)"), QStringLiteral("Text5"), QStringLiteral("46"));

    // ---- The sheet search: the search text after its two questions and the
    // name mode's "<<" past the patient's first sheet.
    const QList<Sql> twoSheets = {
        lumdata(QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, '123456788', 'Kovács János'), "
                               "(2, '111111110', 'Nagy Éva')")),
        lumdata(QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Szakrend) VALUES "
                               "('AB10000001', '123456788', '2026.12.01.', '09:00:00', '0100'), "
                               "('AB10000002', '111111110', '2026.12.02.', '09:00:00', '0100')"))};
    // Yes to the question, then Return with no text. The question comes again; the row expects it
    // as the last message, with the focus in the search field.
    all << Refusal{QStringLiteral("modindulForm narrowing without text"),
                   QStringLiteral("admod"),
                   twoSheets,
                   {QStringLiteral("?Yes"), QStringLiteral("<Return>")},
                   QStringLiteral("Kíván keresendő feltételt beírni?"),
                   QStringLiteral("Text1"),
                   kTaj,
                   kTaj};
    // The name mode, Kov typed and "<<" pressed: there is no earlier sheet for the patient.
    all << Refusal{QStringLiteral("modindulForm name mode, no earlier sheet"),
                   QStringLiteral("admod"),
                   twoSheets,
                   {QStringLiteral("!Option2"), QStringLiteral("=Kov"), QStringLiteral("!Command2")},
                   QStringLiteral("Nincs a feltételnek több megfelelő!"),
                   QStringLiteral("Text1"),
                   QStringLiteral("Nagy"),
                   QStringLiteral("Nagy")};
    // No is queued for the question, and ">>" finds no later sheet; the focus stays in the search
    // field for a new text.
    all << Refusal{
        QStringLiteral("modindulForm name mode, no later sheet"),
        QStringLiteral("admod"),
        twoSheets,
        {QStringLiteral("!Option2"), QStringLiteral("=Kov"), QStringLiteral("?No"), QStringLiteral("!Command1")},
        QStringLiteral("Nincs a feltételnek több megfelelő, folytathatom a keresést elölről?"),
        QStringLiteral("Text1"),
        QStringLiteral("Nagy"),
        QStringLiteral("Nagy")};

    // ---- The print dialog (opened by the preview's print button): the range.
    all << Refusal{QStringLiteral("frmPrint range from 0"),
                   QStringLiteral("frmPrint"),
                   {},
                   {QStringLiteral("#txtStart"), QStringLiteral("=0"), QStringLiteral("!cmdPrint")},
                   QStringLiteral("Please enter a valid page range."),
                   QStringLiteral("txtStart"),
                   QStringLiteral("2"),
                   QStringLiteral("2")};
    // The range's end erased with one Backspace; the row expects the end field to be empty and 4
    // to be typed.
    all << Refusal{QStringLiteral("frmPrint range without end"),
                   QStringLiteral("frmPrint"),
                   {},
                   {QStringLiteral("#txtEnd"), QStringLiteral("<Backspace>"), QStringLiteral("!cmdPrint")},
                   QStringLiteral("Please enter a valid page range."),
                   QStringLiteral("txtEnd"),
                   QStringLiteral("4"),
                   QStringLiteral("4")};

    // The rows in the order above; the data function's indexes refer to this order.
    return all;
}

// The text a field shows.
QString shownText(const QWidget *w)
{
    // A combo box shows its current text, whether it is editable or not.
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        // MaskedEdit is a QLineEdit whose text is read through lum::ui::fieldText. The row expects
        // this to be the display form: 20261201 typed holds "2026.12.01.".
        if (qobject_cast<const lum::ui::MaskedEdit *>(w))
            return lum::ui::fieldText(w);
        return edit->text();
    }
    // A field inside a combo box: the combo's text.
    if (w && w->parentWidget())
        if (const auto *combo = qobject_cast<const QComboBox *>(w->parentWidget()))
            return combo->currentText();
    // Any other widget, and a null one, shows nothing here, so a holds check on it fails unless
    // the row expects an empty text.
    return QString();
}

// The focused field's name; a combo box's line edit answers for its combo box.
QString focusedField()
{
    // An editable combo box's line edit has no name of its own and gets the focus. The combo box's
    // name answers for it, as the rows name the combo.
    QWidget *w = focusedWidget();
    if (w && w->objectName().isEmpty() && w->parentWidget() && qobject_cast<QComboBox *>(w->parentWidget()))
        return w->parentWidget()->objectName();
    // No focused widget gives an empty name, which no row's field matches.
    return w ? w->objectName() : QString();
}

// The first shown window or control of that name, searched window by window in the order
// QApplication lists them. A hidden match is passed over, which lets two windows use the same
// button name.
QWidget *findShown(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        for (QWidget *w : top->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

} // namespace

class TestRefusals : public QObject {
    Q_OBJECT
private:
    // Holds the program's windows and its fixed clock for the whole run; reset in cleanupTestCase.
    std::unique_ptr<ProgramWindows> m_program;
    // The program's main window, enabled again before each row.
    QWidget *m_main = nullptr;

    // Moves on with `key` until the named control has the focus.
    static bool moveTo(const QString &name, Qt::Key key)
    {
        // More presses than kDownOrder's 37 fields. A walk that never reaches its field ends here
        // instead of going round for ever.
        constexpr int kMostMoves = 40;
        // The loop stops as soon as the field has the focus, so a step naming the focused field
        // presses nothing.
        for (int i = 0; i < kMostMoves && focusedField() != name; ++i)
            if (!pressKey(key))
                return false;
        // False when the field was not reached in the allowed presses, which the caller reports
        // with the field it ended on.
        return focusedField() == name;
    }

    // The keys of a case: "Field=text" moves on (Down in the entry window,
    // Enter elsewhere) to the field and types the text; "=text" types into
    // the focused field; "<Key>" presses a key ("<Ctrl+W>", "<Shift+Tab>");
    // "@Field" moves on to the field; "^Field" moves up to it; "#Field" moves there with Tab; "!Name"
    // clicks a button; "%Window" waits for a window the keys opened; "?Yes",
    // "?No", "?Ok" answer the next message box.
    static void run(const QStringList &steps, Qt::Key walk, lum::ui::Script &script)
    {
        // QVERIFY2 inside this function returns only from run, so the caller checks
        // QTest::currentTestFailed after it.
        for (const QString &step : steps) {
            if (step.startsWith(u'<') && step.endsWith(u'>')) {
                // The text between the brackets, as "Ctrl+W" or "Shift+Tab", parsed as a key
                // sequence; its first key is pressed with its modifiers.
                const QKeyCombination key = QKeySequence::fromString(step.mid(1, step.size() - 2))[0];
                QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
                QVERIFY2(pressKey(key.key(), key.keyboardModifiers()), qPrintable(step));
            } else if (step.startsWith(u'?')) {
                // The answer is queued for the next message box; any text other than Yes or No
                // answers OK.
                const QString answer = step.mid(1);
                script.answer(answer == u"Yes" ? lum::ui::Yes : answer == u"No" ? lum::ui::No : lum::ui::Ok);
            } else if (step.startsWith(u'@')) {
                // '@' walks with the window's key (Down or Return), '^' with Up, '#' with Tab.
                QVERIFY2(moveTo(step.mid(1), walk), qPrintable(step + QStringLiteral(" from ") + focusedField()));
            } else if (step.startsWith(u'^')) {
                QVERIFY2(moveTo(step.mid(1), Qt::Key_Up), qPrintable(step + QStringLiteral(" from ") + focusedField()));
            } else if (step.startsWith(u'#')) {
                QVERIFY2(moveTo(step.mid(1), Qt::Key_Tab),
                         qPrintable(step + QStringLiteral(" from ") + focusedField()));
            } else if (step.startsWith(u'!')) {
                // The first shown control of that name in any window, clicked in its middle.
                QWidget *button = findShown(step.mid(1));
                QVERIFY2(button, qPrintable(step));
                QTest::mouseClick(button, Qt::LeftButton);
                settleEvents();
            } else if (step.startsWith(u'%')) {
                // A window the keys opened: the user goes on once it is shown.
                QWidget *opened = findShown(step.mid(1));
                QVERIFY2(opened, qPrintable(step));
                QVERIFY(QTest::qWaitForWindowActive(opened));
                settleEvents();
            } else if (step.startsWith(u'=')) {
                // "=text" types into whatever has the focus, with no move.
                QVERIFY(typeKeys(step.mid(1)));
            } else {
                // A step with no '=' or with '=' first is no field step; at > 0 catches it as a
                // broken row.
                const qsizetype at = step.indexOf(u'=');
                QVERIFY2(at > 0, qPrintable(step));
                QVERIFY2(moveTo(step.left(at), walk), qPrintable(step + QStringLiteral(" from ") + focusedField()));
                QVERIFY(typeKeys(step.mid(at + 1)));
            }
        }
    }

    // The rows every case builds on: the last sheet identifier and sick-pay log number, the
    // workstation, the institution, the other parameters, the last patient and the defaults. It
    // also fills the two interventions, two diagnoses, the units 0100 and 010000001, the doctor
    // 12345, the postcode 1111 and HUN.
    static void baseData()
    {
        const auto sql = [](DbFile file, const QString &statement) { lum::data::exec(file, statement); };
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM AZONOSIT"));
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM Utolsok"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES ('AB10000041', 500)"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('AB1')"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, City, "
                                            "Kvf_kod, irsz, cim, Bankszamla, Adoig_szam) VALUES ('Teszt Szakrendelő', "
                                            "'1234', '12345', '010000001', 'Budapest', '0201', '1111', 'Fő utca 1.', "
                                            "'11111111-22222222-33333333', '12345678-1-12')"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Amb_ert, Felh1_nev, Felh1_hossz, Attunes) "
                                            "VALUES ('N', '  ', 0, 0)"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Utolsok (UTPaciens) VALUES (41)"));
        // DEFAULT is an SQL keyword, so the table name is quoted.
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '12345', 41, 0)"));
        // 11042 and 11020 are the intervention codes typed in the rows; any other code the rows
        // type (99999) is refused.
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES "
                                         "('11042', 'Vizsgálat', 620.5), ('11020', 'Kötés', 100)"));
        sql(DbFile::Diagnos, QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES ('J0190', 'Arcüreg-gyulladás'), "
                                            "('K2900', 'Gyomorhurut')"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES "
                                           "('0100', 'Belgyógyászat', 1.5), ('010000001', 'Sebészet', 1)"));
        sql(DbFile::Lummod,
            QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV, KOD) VALUES ('12345', 'Dr. Teszt Elek', 1)"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('1111', 'Budapest')"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO ALLAMPOL (ORSZAG, ROV) VALUES ('Magyarország', 'HUN')"));
    }

    // Closes every shown window but the main one, three times over, so a window that is shown
    // while another closes is closed in the next round.
    static void closeWindows()
    {
        for (int round = 0; round < 3; ++round) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() != u"lumindul")
                    w->close();
            settleEvents();
        }
        QTest::qWait(1);
    }

private slots:
    // One program for the whole run: its clock reads kToday at 9:30, and its settings name the
    // default intervention kind A used by the lines.
    void initTestCase()
    {
        m_program = std::make_unique<ProgramWindows>(QDateTime(kToday, QTime(9, 30)),
                                                     "[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[AKVO]\r\nSZINK=  \r\n");
        m_main = &m_program->main();
    }
    void cleanupTestCase()
    {
        // The windows close before the program they belong to is destroyed.
        closeWindows();
        m_main = nullptr;
        m_program.reset();
    }
    // Each row starts on empty tables with only baseData, so one row's stored values never meet
    // another's checks.
    void init()
    {
        emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos, DbFile::Biztell,
                         DbFile::Gyogysz, DbFile::Gyogysz2});
        baseData();
        // A window left over from the previous row may have disabled the main window.
        m_main->setEnabled(true);
    }
    void cleanup() { closeWindows(); }

    void correctionTypedAfterTheRefusalIsKept_data()
    {
        // Only the row's index goes into the data; the test rebuilds the table and takes that row.
        QTest::addColumn<int>("row");
        const QList<Refusal> all = refusals();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).name)) << i;
    }
    void correctionTypedAfterTheRefusalIsKept()
    {
        QFETCH(int, row);
        // A copy of the row, built afresh for each case.
        const Refusal r = refusals().at(row);
        for (const Sql &s : r.setup)
            lum::data::exec(s.file, s.statement);
        lum::ui::Script script;
        QWidget *window = nullptr;
        std::unique_ptr<lum::print::frmPrint> dialog;
        // A new sheet opens through the operation "Uj", and the entry window is taken from
        // lumad::instance.
        if (r.item == u"adfelv") {
            QVERIFY(lum::shell::runOperation(QStringLiteral("Uj")));
            window = lum::sheet::lumad::instance();
        } else if (r.item == u"frmPrint") {
            // As the preview opens it for a document of five pages.
            dialog = std::make_unique<lum::print::frmPrint>();
            dialog->setPageCurrent(1);
            dialog->setPageMax(5);
            dialog->load();
            dialog->show();
            window = dialog.get();
        } else {
            // Any other item opens its window through the menu's opening for kToday.
            window = lum::shell::openChild(lum::shell::openingForItem(r.item, kToday));
        }
        // A window that did not open is reported with the messages shown on the way.
        QVERIFY2(window, qPrintable(script.texts().join(u'|')));
        QVERIFY(QTest::qWaitForWindowActive(window));
        settleEvents();
        // The entry window moves on with Down, all others with Return; the '@' and "Field=" steps
        // use this key.
        const Qt::Key walk = r.item == u"adfelv" ? Qt::Key_Down : Qt::Key_Return;

        // A failed step ends the case here, as run cannot return from the test itself.
        run(r.steps, walk, script);
        if (QTest::currentTestFailed())
            return;
        switch (r.told) {
        case Told::Box:
            // The sheet search answers from a thread of its own: its message
            // comes once the look-up has ended.
            QTRY_VERIFY2(!script.shown().isEmpty(), "no message");
            // Only the last message is compared, so messages shown earlier on the way (the TAJ
            // check's) do not end the case.
            QCOMPARE(script.last().text, r.message);
            // Every answer the row queued was used.
            QCOMPARE(script.pending(), 0);
            break;
        case Told::MessageWindow: {
            // The message window is taken through its instance, and the pointer turns null when
            // the window is deleted after its OK.
            QPointer<lum::shell::nemform> box = lum::shell::nemform::instance();
            QVERIFY2(box && box->isVisible(), "no message window");
            QCOMPARE(box->SSPanel1->text(), r.message);
            QVERIFY(QTest::qWaitForWindowActive(box));
            QVERIFY(pressKey(Qt::Key_Return)); // its OK
            // The message window must be gone and the refusing window active again before the
            // focus is checked.
            QTRY_VERIFY(!box);
            QVERIFY(QTest::qWaitForWindowActive(window));
            break;
        }
        case Told::StatusLine:
            // The status line is a label of the window itself, read with fieldText.
            QCOMPARE(lum::ui::fieldText(window->findChild<QWidget *>(r.statusLine)), r.message);
            break;
        }
        settleEvents();
        // The focus must be in the field the message is about, where the correction is typed.
        QCOMPARE(focusedField(), r.field);
        // Key fields take a key step as their correction, run with the same walk key.
        if (r.correction.startsWith(u'<'))
            run({r.correction}, walk, script); // a key field: the correction is a key
        else
            QVERIFY(typeKeys(r.correction));
        // The correction must have replaced the refused text: the field shows the correction
        // alone.
        QCOMPARE(shownText(focusedWidget()), r.holds);
        // Rows without a stored check end here.
        if (r.stored.statement.isEmpty())
            return;
        // Messages before this point belong to the refusal; those after it are kept for the
        // failure text.
        const qsizetype shown = script.shown().size();
        run(r.after, walk, script);
        if (QTest::currentTestFailed())
            return;
        QStringList later;
        for (qsizetype i = shown; i < script.shown().size(); ++i)
            later << script.shown().at(i).text;
        // An invalid value means the query found no row: the store did not happen.
        const QVariant stored = lum::data::scalar(r.stored.file, r.stored.statement);
        QVERIFY2(stored.isValid(), qPrintable(QStringLiteral("nothing stored; messages: ") + later.join(u'|')));
        // Compared as text, so a number column is checked in its database form ("1.5").
        QCOMPARE(stored.toString(), r.value);
    }
};

// Creates the application and runs the test class's slots with the command-line arguments.
QTEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
