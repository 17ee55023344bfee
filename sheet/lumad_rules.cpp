#include "sheet/lumad_rules.h"

#include <QDate>
#include <QHash>

namespace lum::sheet::lumadrules {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QHash<QString, Nav> &navTable()
{
    static const QHash<QString, Nav> table = [] {
        QHash<QString, Nav> t;
        const auto add = [&t](const char *f, const char *enter, const char *down, const char *up) {
            t.insert(s(f), Nav{s(enter), s(down), s(up)});
        };
        // sheet head and patient block
        add("Text11", "Text13", "Text13", "Text1");
        add("Text13", "Text12", "Text12", "Text11");
        add("Text12", "Text70", "Text70", "Text13");
        add("Text70", "Text73", "Text73", "Text12");
        add("Text73", "BeutaloKelte", "BeutaloKelte", "Text70");
        add("BeutaloKelte", "Text14", "Text14", "Text73");
        add("Text14", "Text15", "Text15", "BeutaloKelte");
        add("Text15", "Text16", "Text16", "Text14");
        add("Text16", "Text4", "Text4", "Text15");
        add("Text4", "Text5", "Text5", "Text16");
        add("Text5", "Text6", "Text6", "Text4");
        add("Text6", "Text7", "Text7", "Text5");
        add("Text7", "Text8", "Text8", "Text6");
        add("Text8", "Text9", "Text9", "Text7");
        add("Text9", "Text10", "Text10", "Text8");
        add("Text10", "KGYSzam", "KGYSzam", "Text9");
        add("KGYSzam", "KGYLe", "KGYLe", "Text10");
        add("KGYLe", "MaskEdBox2", "MaskEdBox2", "KGYSzam");
        add("MaskEdBox2", "MaskEdBox3", "MaskEdBox3", "KGYLe");
        add("MaskEdBox3", "Text17", "Text17", "MaskEdBox2");
        add("Text17", "MaskEdBox4", "MaskEdBox4", "Text16");
        add("MaskEdBox4", "Text19", "Text19", "Text17");
        add("Text71", "Text20", "Text20", "Text19");
        add("Text20", "Text21", "Text21", "Text19");
        add("Text21", "Text22", "Text22", "Text20");
        add("Text22", "Text52", "Text52", "Text21");
        add("Text52", "Text48", "Text48", "Text22");
        add("Text48", "Text31", "Text31", "Text52");
        add("Text31", "Text32", "Text32", "Text48");
        add("Text35", "Text36", "Text36", "Text34");
        add("Text36", "", "Text37", "Text35");
        add("Text37", "BeavJelleg", "BeavJelleg", "Text36");
        add("BeavJelleg", "", "", "Text37");
        // correction block
        add("Text1", "Text2", "Text2", "Text11");
        add("Text2", "MaskEdBox1", "MaskEdBox1", "Text1");
        add("MaskEdBox1", "Text3", "Text3", "Text2");
        add("Text3", "Text11", "Text11", "MaskEdBox1");
        // other-data frame
        add("Text18", "Text23", "Text23", "");
        add("Text23", "Text24", "Text24", "Text18");
        add("Text24", "Text25", "Text25", "Text23");
        add("Text25", "Text26", "Text26", "Text24");
        add("Text26", "Text27", "Text27", "Text25");
        add("Text27", "Text28", "Text28", "Text26");
        add("Text28", "Text29", "Text29", "Text27");
        add("Text29", "Text30", "Text30", "Text28");
        add("Text30", "", "", "Text29");
        // sick-pay frame
        add("Text40", "Text41", "Text41", "");
        add("Text41", "MaskEdBox5", "MaskEdBox5", "Text40");
        add("MaskEdBox5", "Text43", "Text43", "Text41");
        add("Text43", "Text44", "Text44", "MaskEdBox5");
        add("Text44", "", "", "Text43");
        return t;
    }();
    return table;
}

} // namespace

std::optional<Nav> navigation(const QString &field)
{
    const auto it = navTable().constFind(field);
    if (it == navTable().constEnd())
        return std::nullopt;
    return *it;
}

bool digitsOnly(const QString &field)
{
    static const QStringList fields = {
        QStringLiteral("Text5"),  QStringLiteral("Text16"), QStringLiteral("Text17"), QStringLiteral("Text13"),
        QStringLiteral("Text14"), QStringLiteral("Text1"),  QStringLiteral("Text37"), QStringLiteral("Text18"),
        QStringLiteral("Text23"), QStringLiteral("Text24"), QStringLiteral("Text25"), QStringLiteral("Text26"),
        QStringLiteral("Text27"), QStringLiteral("Text28"), QStringLiteral("Text29"), QStringLiteral("Text30"),
    };
    return fields.contains(field);
}

bool keyPassesFilter(const QString &field, QChar c)
{
    if (!digitsOnly(field))
        return true;
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QChar(8);
}

std::optional<CodedCheck> codedCheck(const QString &field)
{
    static const QHash<QString, CodedCheck> table = {
        {QStringLiteral("Text19"), {codes::Kodlista::Terites, QStringLiteral("01"), s("Nincs ilyen típusú 'Térítési kategória'!")}},
        {QStringLiteral("Text20"), {codes::Kodlista::Baleset, QStringLiteral("00"), s("Nincs ilyen típusú 'Baleset'!")}},
        {QStringLiteral("Text21"), {codes::Kodlista::EllTipus, QStringLiteral("1"), s("Nincs ilyen típusú 'Ellátás'!")}},
        {QStringLiteral("Text22"), {codes::Kodlista::Tovakuldes, QStringLiteral("0"), s("Nincs ilyen típusú 'Továbbküldés kód'!")}},
        {QStringLiteral("Text52"), {codes::Kodlista::EuLap, QStringLiteral("0"), s("Nincs ilyen típusú 'EU adatlap kód'!")}},
        {QStringLiteral("Text48"), {codes::Kodlista::ElszNyil, QString(), s("Nincs ilyen típusú 'Elszámolási nyilatkozat'!")}},
    };
    const auto it = table.constFind(field);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

LeaveResult leaveCoded(const QString &field, const QString &text)
{
    LeaveResult r;
    const auto check = codedCheck(field);
    if (!check)
        return r;
    if (text.trimmed().isEmpty()) {
        if (!check->emptyBecomes.isEmpty())
            r.newText = check->emptyBecomes;
        return r;
    }
    if (codes::kodListaban(check->lista, text))
        return r;
    r.message = check->message;
    return r;
}

bool isCalendarDate(const QString &maskText)
{
    if (maskText.size() != 11)
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!maskText.at(i).isDigit())
            return false;
    if (maskText.at(4) != QLatin1Char('.') || maskText.at(7) != QLatin1Char('.') || maskText.at(10) != QLatin1Char('.'))
        return false;
    return QDate(maskText.left(4).toInt(), maskText.mid(5, 2).toInt(), maskText.mid(8, 2).toInt()).isValid();
}

bool isDateFrom1860(const QString &maskText)
{
    bool ok = false;
    const int year = maskText.left(4).toInt(&ok);
    if (!ok || maskText.left(4).trimmed().size() != 4 || year < 1860)
        return false;
    return isCalendarDate(maskText);
}

std::optional<QString> leaveDate(const QString &field, const QString &maskText)
{
    const bool empty = maskText == QStringLiteral("    .  .  .");
    if (field == QStringLiteral("MaskEdBox2")) {
        if (!isCalendarDate(maskText))
            return s("Hibás a felviteli dátum, kérem javítsa!");
    } else if (field == QStringLiteral("KGYLe")) {
        if (!empty && !isCalendarDate(maskText))
            return s("Hibás a felviteli dátum, kérem javítsa!");
    } else if (field == QStringLiteral("BeutaloKelte")) {
        if (!empty && !isDateFrom1860(maskText))
            return s("Hibás a beutaló kelte, kérem javítsa!");
    } else if (field == QStringLiteral("MaskEdBox4")) {
        if (!isDateFrom1860(maskText))
            return s("Hibás a születési dátum, kérem javítsa!");
    }
    return std::nullopt;
}

} // namespace lum::sheet::lumadrules
