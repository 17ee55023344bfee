/*
 * Answers the entry window's fixed per-field questions from constant tables: where Enter, Down and
 * Up lead, which keys a field lets through, which code list a coded field is checked against when
 * left, and whether a date field's mask text is acceptable when left. Each table row names its
 * field as a Control, a callable that gives that field's widget for a given window, so the tables
 * hold no widgets and serve whichever window asks. Every query walks its table and the first row
 * whose control, applied to the window, is the asked field decides. A null field or one in no row
 * gets the neutral answer: nullopt, false, a passing key or an empty LeaveResult.
 */
#include "sheet/lumad_rules.h"

#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"

#include <QDate>

namespace lum::sheet::lumadrules {

namespace {

// The messages hold accented characters, so their literals are read as UTF-8.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Fixed moves: the field, then where Enter, Down and Up lead.
struct NavRow {
    // field is the row's key; a null enter, down or up means that key has no fixed target from
    // this field.
    Control field, enter, down, up;
};
// A field absent here gets nullopt from navigation(), which differs from a listed field whose move
// is null.
const NavRow kNavigation[] = {
    // sheet head and patient block
    {control<&lumad::Text11>, control<&lumad::Text13>, control<&lumad::Text13>, control<&lumad::Text1>},
    {control<&lumad::Text13>, control<&lumad::Text12>, control<&lumad::Text12>, control<&lumad::Text11>},
    {control<&lumad::Text12>, control<&lumad::Text70>, control<&lumad::Text70>, control<&lumad::Text13>},
    {control<&lumad::Text70>, control<&lumad::Text73>, control<&lumad::Text73>, control<&lumad::Text12>},
    {control<&lumad::Text73>, control<&lumad::BeutaloKelte>, control<&lumad::BeutaloKelte>, control<&lumad::Text70>},
    {control<&lumad::BeutaloKelte>, control<&lumad::Text14>, control<&lumad::Text14>, control<&lumad::Text73>},
    {control<&lumad::Text14>, control<&lumad::Text15>, control<&lumad::Text15>, control<&lumad::BeutaloKelte>},
    {control<&lumad::Text15>, control<&lumad::Text16>, control<&lumad::Text16>, control<&lumad::Text14>},
    {control<&lumad::Text16>, control<&lumad::Text4>, control<&lumad::Text4>, control<&lumad::Text15>},
    {control<&lumad::Text4>, control<&lumad::Text5>, control<&lumad::Text5>, control<&lumad::Text16>},
    {control<&lumad::Text5>, control<&lumad::Text6>, control<&lumad::Text6>, control<&lumad::Text4>},
    {control<&lumad::Text6>, control<&lumad::Text7>, control<&lumad::Text7>, control<&lumad::Text5>},
    {control<&lumad::Text7>, control<&lumad::Text8>, control<&lumad::Text8>, control<&lumad::Text6>},
    {control<&lumad::Text8>, control<&lumad::Text9>, control<&lumad::Text9>, control<&lumad::Text7>},
    {control<&lumad::Text9>, control<&lumad::Text10>, control<&lumad::Text10>, control<&lumad::Text8>},
    {control<&lumad::Text10>, control<&lumad::KGYSzam>, control<&lumad::KGYSzam>, control<&lumad::Text9>},
    {control<&lumad::KGYSzam>, control<&lumad::KGYLe>, control<&lumad::KGYLe>, control<&lumad::Text10>},
    {control<&lumad::KGYLe>, control<&lumad::MaskEdBox2>, control<&lumad::MaskEdBox2>, control<&lumad::KGYSzam>},
    {control<&lumad::MaskEdBox2>, control<&lumad::MaskEdBox3>, control<&lumad::MaskEdBox3>, control<&lumad::KGYLe>},
    {control<&lumad::MaskEdBox3>, control<&lumad::Text17>, control<&lumad::Text17>, control<&lumad::MaskEdBox2>},
    {control<&lumad::Text17>, control<&lumad::MaskEdBox4>, control<&lumad::MaskEdBox4>, control<&lumad::Text16>},
    {control<&lumad::MaskEdBox4>, control<&lumad::Text19>, control<&lumad::Text19>, control<&lumad::Text17>},
    // The partial fee is shown for the payment category "0R" only; hidden, the move passes on to Text20.
    {control<&lumad::Text19>, control<&lumad::Text71>, control<&lumad::Text71>, control<&lumad::MaskEdBox4>},
    {control<&lumad::Text71>, control<&lumad::Text20>, control<&lumad::Text20>, control<&lumad::Text19>},
    {control<&lumad::Text20>, control<&lumad::Text21>, control<&lumad::Text21>, control<&lumad::Text19>},
    {control<&lumad::Text21>, control<&lumad::Text22>, control<&lumad::Text22>, control<&lumad::Text20>},
    {control<&lumad::Text22>, control<&lumad::Text52>, control<&lumad::Text52>, control<&lumad::Text21>},
    {control<&lumad::Text52>, control<&lumad::Text48>, control<&lumad::Text48>, control<&lumad::Text22>},
    {control<&lumad::Text48>, control<&lumad::Text31>, control<&lumad::Text31>, control<&lumad::Text52>},
    {control<&lumad::Text31>, control<&lumad::Text32>, control<&lumad::Text32>, control<&lumad::Text48>},
    {control<&lumad::Text35>, control<&lumad::Text36>, control<&lumad::Text36>, control<&lumad::Text34>},
    {control<&lumad::Text36>, nullptr, control<&lumad::Text37>, control<&lumad::Text35>},
    {control<&lumad::Text37>, control<&lumad::BeavJelleg>, control<&lumad::BeavJelleg>, control<&lumad::Text36>},
    {control<&lumad::BeavJelleg>, nullptr, nullptr, control<&lumad::Text37>},
    // correction block
    {control<&lumad::Text1>, control<&lumad::Text2>, control<&lumad::Text2>, control<&lumad::Text11>},
    {control<&lumad::Text2>, control<&lumad::MaskEdBox1>, control<&lumad::MaskEdBox1>, control<&lumad::Text1>},
    {control<&lumad::MaskEdBox1>, control<&lumad::Text3>, control<&lumad::Text3>, control<&lumad::Text2>},
    {control<&lumad::Text3>, control<&lumad::Text11>, control<&lumad::Text11>, control<&lumad::MaskEdBox1>},
    // other-data frame
    {control<&lumad::Text18>, control<&lumad::Text23>, control<&lumad::Text23>, nullptr},
    {control<&lumad::Text23>, control<&lumad::Text24>, control<&lumad::Text24>, control<&lumad::Text18>},
    {control<&lumad::Text24>, control<&lumad::Text25>, control<&lumad::Text25>, control<&lumad::Text23>},
    {control<&lumad::Text25>, control<&lumad::Text26>, control<&lumad::Text26>, control<&lumad::Text24>},
    {control<&lumad::Text26>, control<&lumad::Text27>, control<&lumad::Text27>, control<&lumad::Text25>},
    {control<&lumad::Text27>, control<&lumad::Text28>, control<&lumad::Text28>, control<&lumad::Text26>},
    {control<&lumad::Text28>, control<&lumad::Text29>, control<&lumad::Text29>, control<&lumad::Text27>},
    {control<&lumad::Text29>, control<&lumad::Text30>, control<&lumad::Text30>, control<&lumad::Text28>},
    {control<&lumad::Text30>, nullptr, nullptr, control<&lumad::Text29>},
    // sick-pay frame
    {control<&lumad::Text40>, control<&lumad::Text41>, control<&lumad::Text41>, nullptr},
    {control<&lumad::Text41>, control<&lumad::MaskEdBox5>, control<&lumad::MaskEdBox5>, control<&lumad::Text40>},
    {control<&lumad::MaskEdBox5>, control<&lumad::Text43>, control<&lumad::Text43>, control<&lumad::Text41>},
    {control<&lumad::Text43>, control<&lumad::Text44>, control<&lumad::Text44>, control<&lumad::MaskEdBox5>},
    {control<&lumad::Text44>, nullptr, nullptr, control<&lumad::Text43>},
};

// A null Control is never called; its move comes back as a null widget.
QWidget *controlOrNull(const lumad &window, Control c)
{
    return c ? c(window) : nullptr;
}

// The fields whose key filter lets only the digits, the comma and Backspace through.
const Control kDigitsOnly[] = {
    control<&lumad::Text5>,  control<&lumad::Text16>, control<&lumad::Text17>, control<&lumad::Text13>,
    control<&lumad::Text14>, control<&lumad::Text1>,  control<&lumad::Text37>, control<&lumad::Text18>,
    control<&lumad::Text23>, control<&lumad::Text24>, control<&lumad::Text25>, control<&lumad::Text26>,
    control<&lumad::Text27>, control<&lumad::Text28>, control<&lumad::Text29>, control<&lumad::Text30>,
};

// The date fields with a leave check of their own.
enum class DateCheck { Calendar, CalendarOrEmpty, From1860OrEmpty, From1860 };
// message is shown, read as UTF-8, only when the row's check refuses the text.
struct DateRow {
    Control field;
    DateCheck check;
    const char *message;
};
// Each date field appears once: leaveDate stops at the first matching row.
const DateRow kDates[] = {
    {control<&lumad::MaskEdBox2>, DateCheck::Calendar, "Hibás a felviteli dátum, kérem javítsa!"},
    {control<&lumad::KGYLe>, DateCheck::CalendarOrEmpty, "Hibás a felviteli dátum, kérem javítsa!"},
    {control<&lumad::BeutaloKelte>, DateCheck::From1860OrEmpty, "Hibás a beutaló kelte, kérem javítsa!"},
    {control<&lumad::MaskEdBox4>, DateCheck::From1860, "Hibás a születési dátum, kérem javítsa!"},
};

} // namespace

// Returns the three targets of the field's row, each possibly null, or nullopt when the field has
// no row.
std::optional<Nav> navigation(const lumad &window, const QWidget *field)
{
    for (const NavRow &row : kNavigation)
        if (field && row.field(window) == field)
            return Nav{controlOrNull(window, row.enter), controlOrNull(window, row.down),
                       controlOrNull(window, row.up)};
    return std::nullopt;
}

// A field in no row, and a null field, is not filtered.
bool digitsOnly(const lumad &window, const QWidget *field)
{
    for (const Control c : kDigitsOnly)
        if (field && c(window) == field)
            return true;
    return false;
}

// For example '.' in Text5 is refused, while any character in Text4 passes because Text4 is in no
// row.
bool keyPassesFilter(const lumad &window, const QWidget *field, QChar c)
{
    if (!digitsOnly(window, field))
        return true;
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QChar(8);
}

// Returns the code list, the default for an empty field and the refusal message of a coded field;
// nullopt for any other field.
std::optional<CodedCheck> codedCheck(const lumad &window, const QWidget *field)
{
    struct CodedRow {
        Control field;
        CodedCheck check;
    };
    // Built once on the first call. Only Text48 has no default, so an empty Text48 stays empty and
    // is not refused.
    static const CodedRow table[] = {
        {control<&lumad::Text19>,
         {codes::Kodlista::Terites, QStringLiteral("01"), s("Nincs ilyen típusú 'Térítési kategória'!")}},
        {control<&lumad::Text20>, {codes::Kodlista::Baleset, QStringLiteral("00"), s("Nincs ilyen típusú 'Baleset'!")}},
        {control<&lumad::Text21>, {codes::Kodlista::EllTipus, QStringLiteral("1"), s("Nincs ilyen típusú 'Ellátás'!")}},
        {control<&lumad::Text22>,
         {codes::Kodlista::Tovakuldes, QStringLiteral("0"), s("Nincs ilyen típusú 'Továbbküldés kód'!")}},
        {control<&lumad::Text52>,
         {codes::Kodlista::EuLap, QStringLiteral("0"), s("Nincs ilyen típusú 'EU adatlap kód'!")}},
        {control<&lumad::Text48>,
         {codes::Kodlista::ElszNyil, QString(), s("Nincs ilyen típusú 'Elszámolási nyilatkozat'!")}},
    };
    for (const CodedRow &row : table)
        if (field && row.field(window) == field)
            return row.check;
    return std::nullopt;
}

// A default-constructed LeaveResult means keep the text and show nothing; at most one of newText
// and message is set.
LeaveResult leaveCoded(const lumad &window, const QWidget *field, const QString &text)
{
    LeaveResult r;
    const auto check = codedCheck(window, field);
    if (!check)
        return r;
    // Blank or whitespace-only text is not looked up: it either takes the default (an empty Text19
    // becomes "01") or is left as it is.
    if (text.trimmed().isEmpty()) {
        if (!check->emptyBecomes.isEmpty())
            r.newText = check->emptyBecomes;
        return r;
    }
    // Text that is in the list is kept unchanged, and so is any text of a field without a coded
    // check.
    if (codes::kodListaban(check->lista, text))
        return r;
    r.message = check->message;
    return r;
}

// Accepts only the full mask shape "yyyy.mm.dd." holding a real day of the calendar.
bool isCalendarDate(const QString &maskText)
{
    // Eleven characters: four for the year, two each for month and day, and three dots.
    if (maskText.size() != 11)
        return false;
    // Positions 4, 7 and 10 are the dots, so any blank left in the mask fails here.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!maskText.at(i).isDigit())
            return false;
    if (maskText.at(4) != QLatin1Char('.') || maskText.at(7) != QLatin1Char('.') || maskText.at(10) != QLatin1Char('.'))
        return false;
    // QDate rejects days that do not exist: "2024.02.29." passes, while "2023.02.29." and
    // "2023.13.01." fail.
    return QDate(maskText.left(4).toInt(), maskText.mid(5, 2).toInt(), maskText.mid(8, 2).toInt()).isValid();
}

// Like isCalendarDate, with the year at least 1860: "1859.12.31." is refused, "1860.01.01."
// accepted.
bool isDateFrom1860(const QString &maskText)
{
    bool ok = false;
    const int year = maskText.left(4).toInt(&ok);
    // The year must be four characters once trimmed, so a partly typed year is refused before the
    // calendar check.
    if (!ok || maskText.left(4).trimmed().size() != 4 || year < 1860)
        return false;
    return isCalendarDate(maskText);
}

// Returns the row's message when the date is refused, and nullopt when it is accepted or the field
// has no date row.
std::optional<QString> leaveDate(const lumad &window, const QWidget *field, const QString &maskText)
{
    // The mask's text with no digit typed; only the rows with an "OrEmpty" check accept it, so
    // MaskEdBox2 and MaskEdBox4 cannot be left empty.
    const bool empty = maskText == QStringLiteral("    .  .  .");
    for (const DateRow &row : kDates) {
        if (!field || row.field(window) != field)
            continue;
        bool accepted = true;
        switch (row.check) {
        case DateCheck::Calendar: accepted = isCalendarDate(maskText); break;
        case DateCheck::CalendarOrEmpty: accepted = empty || isCalendarDate(maskText); break;
        case DateCheck::From1860OrEmpty: accepted = empty || isDateFrom1860(maskText); break;
        case DateCheck::From1860: accepted = isDateFrom1860(maskText); break;
        }
        // A refused date stops at its own row's message; the remaining rows are not looked at.
        if (!accepted)
            return s(row.message);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace lum::sheet::lumadrules
