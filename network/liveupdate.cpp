/*
 * Reads the update settings from the FRISSITES section of setup.ini and the installed table
 * versions from the Verziok table, then judges the text of a server's version file against them.
 * readUpdateSettings and readInstalledVersions gather the local side. filesOf maps an item to its
 * fixed paths. judgeProgramVersion and judgeTableVersion each turn one version file's text into a
 * verdict. Both reject text that looksLikeVersion refuses, and compare what remains as plain text
 * with isGreaterText.
 */
#include "network/liveupdate.h"

#include "data/database.h"
#include "platform/setupini.h"
#include "shell/programvalues.h"

#include <QSqlQuery>

namespace lum::network {
namespace {

const QString kSection = QStringLiteral("FRISSITES");
// The top of the port range; readUpdateSettings turns anything above it into 0.
constexpr int kMaxPort = 65535;
// How many characters of the program's version the check compares.
constexpr int kComparedProgramChars = 4;

// A setting that holds a whole number: blank, or not a number, is 0.
int wholeNumberSetting(const QString &key)
{
    // readValue's text is trimmed before conversion, and a failed toInt is discarded through ok,
    // so "abc" and a blank value both give 0.
    const QString text = settings::readValue(kSection, key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString versionField(const QSqlQuery &row, int column)
{
    const QString text = row.value(column).toString();
    // An empty field becomes "0", so a server text such as "1.0" compares as greater than a table
    // that has no version yet.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

UpdateSettings readUpdateSettings()
{
    UpdateSettings s;
    s.FrissUrl = settings::readValue(kSection, QStringLiteral("URL"));
    s.ProxyHasznal = wholeNumberSetting(QStringLiteral("PROXY_ENG"));
    s.ProxyNev = settings::readValue(kSection, QStringLiteral("PROXY_NEV"));
    s.ProxyPort = wholeNumberSetting(QStringLiteral("PROXY_PORT"));
    // Example: 70000 or -1 becomes 0, while 8080 is kept; a blank or non-numeric port already
    // arrived here as 0.
    if (s.ProxyPort < 1 || s.ProxyPort > kMaxPort)
        s.ProxyPort = 0;
    return s;
}

// The ItemFiles are built once on the first call and live for the whole program, so the returned
// references never dangle.
const ItemFiles &filesOf(UpdateItem item)
{
    static const ItemFiles program{QStringLiteral("Program:"), QStringLiteral("/verzio.txt"),
                                   QStringLiteral("/lumaren.exe"), QStringLiteral("/Upgrade/lumaren.exe")};
    static const ItemFiles interventions{QStringLiteral("Beavatkozás törzs:"), QStringLiteral("/verzio_beav.txt"),
                                         QStringLiteral("/beav.mdb"), QStringLiteral("/Upgrade/beav.mdb")};
    static const ItemFiles diagnoses{QStringLiteral("Diagnózis törzs:"), QStringLiteral("/verzio_diagnos.txt"),
                                     QStringLiteral("/diagnos.mdb"), QStringLiteral("/Upgrade/diagnos.mdb")};
    static const ItemFiles drugs{QStringLiteral("Gyógyszer törzs:"), QStringLiteral("/verzio_gyogysz.txt"),
                                 QStringLiteral("/gyogysz2.mdb"), QStringLiteral("/Upgrade/gyogysz2.mdb")};
    switch (item) {
    case UpdateItem::Program: return program;
    case UpdateItem::Interventions: return interventions;
    case UpdateItem::Diagnoses: return diagnoses;
    // Drugs breaks out to the shared return, so any value the switch does not match also gets the
    // drug files.
    case UpdateItem::Drugs: break;
    }
    return drugs;
}

InstalledVersions readInstalledVersions()
{
    InstalledVersions v;
    // Only the first row is read; a database error is not caught here and reaches the caller.
    QSqlQuery q = data::exec(data::DbFile::Lumdata, QStringLiteral("SELECT beav, diagnos, gyogysz FROM Verziok"));
    if (q.next()) {
        v.beav = versionField(q, 0);
        v.diagnos = versionField(q, 1);
        v.gyogysz = versionField(q, 2);
    }
    return v;
}

QString programVersion()
{
    return shell::kVersion;
}

bool isGreaterText(const QString &a, const QString &b)
{
    // QString compares UTF-16 code units from the left, the shorter prefix first.
    return QString::compare(a, b, Qt::CaseSensitive) > 0;
}

bool looksLikeVersion(const QString &text)
{
    // isDigit is only the first test; the loop then allows only ASCII digits and '.', so "2.25"
    // passes while ".5" and "2.25\r\n" fail.
    if (text.isEmpty() || text.size() > kMaxVersionLength || !text.front().isDigit())
        return false;
    for (const QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    return true;
}

VersionVerdict judgeProgramVersion(const QString &text)
{
    if (text.isEmpty() || !looksLikeVersion(text))
        return {};
    // The "v" makes the server text take the same form as programVersion's, so the last four
    // characters line up.
    const QString server = QLatin1Char('v') + text;
    // Example: "2.30" becomes "v2.30", whose last four characters "2.30" beat "2.25" at the third
    // character ('3' > '2'), so it is newer.
    return {true, server,
            isGreaterText(server.right(kComparedProgramChars), programVersion().right(kComparedProgramChars))};
}

VersionVerdict judgeTableVersion(const QString &text, const QString &installed)
{
    // A one-character text such as "7" is rejected even though it looks like a version. Example:
    // "12" against an installed "9" is not newer, because '1' < '9' as text.
    if (text.size() < 2 || !looksLikeVersion(text))
        return {};
    return {true, text, isGreaterText(text, installed)};
}

} // namespace lum::network
