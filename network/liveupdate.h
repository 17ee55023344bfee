#pragma once

#include <QString>

#include <array>

// The live update: which versions are installed, which the update server
// offers, and what counts as newer. Plain functions, so the rules are tested
// without a window or a network; the transfers are in updatetransfer.h, the
// window is FrissitForm.
namespace lum::network {

// The FRISSITES section of setup.ini (written by the other-parameters window),
// read each time the update window loads.
struct UpdateSettings {
    QString FrissUrl;     // base address of the update server, no trailing "/"
    int ProxyHasznal = 0; // 1 or more: the version reads go through the named proxy
    QString ProxyNev;     // host of that proxy
    int ProxyPort = 0;    // its port
};

// Reads URL, PROXY_ENG, PROXY_NEV and PROXY_PORT. Values are taken whole.
// A blank number, or one that is not a whole number, counts as 0; so does a
// port outside 1..65535.
UpdateSettings readUpdateSettings();

// The items of the window, top to bottom; the version files are read in
// another order (kSearchOrder).
enum class UpdateItem { Program, Interventions, Diagnoses, Drugs };
inline constexpr std::array<UpdateItem, 4> kItems = {UpdateItem::Program, UpdateItem::Interventions,
                                                     UpdateItem::Diagnoses, UpdateItem::Drugs};
inline constexpr std::array<UpdateItem, 4> kSearchOrder = {UpdateItem::Program, UpdateItem::Drugs,
                                                           UpdateItem::Diagnoses, UpdateItem::Interventions};

struct ItemFiles {
    QString label;       // the label panel's text
    QString versionFile; // appended to the base address
    QString serverFile;  // appended to the base address
    QString savedAs;     // under the working folder
};
const ItemFiles &filesOf(UpdateItem item);

// The installed versions of the three supplied databases, from the first row
// of `Verziok` (lumdata.mdb); "0" each when the table has no row, and "0" for
// an empty field. Throws data::DbError when the table cannot be read.
struct InstalledVersions {
    QString beav = QStringLiteral("0");
    QString diagnos = QStringLiteral("0");
    QString gyogysz = QStringLiteral("0");
};
InstalledVersions readInstalledVersions();

// The program's own version as the window shows it ("v2.25").
QString programVersion();

// Compares as the version check always has: character codes from the left, a
// longer text that begins with the shorter one is the greater.
bool isGreaterText(const QString &a, const QString &b);

// Whether a version file's text is a version at all: digits and points only,
// starting with a digit, at most kMaxVersionLength characters. An error page
// or a file with a line end is not.
inline constexpr int kMaxVersionLength = 20;
bool looksLikeVersion(const QString &text);

// What the search makes of one version file's text.
struct VersionVerdict {
    bool accepted = false; // false: the version-check error, the item stays as it was
    QString shown;         // the server panel's text
    bool newer = false;    // the tick
};
// Program: the server version is "v" and the text; empty is an error. Only
// the last four characters are compared with those of the program's version,
// so "10.00" (compared as "0.00") is not newer than "2.25".
VersionVerdict judgeProgramVersion(const QString &text);
// Code tables: fewer than 2 characters is an error; newer when greater, as
// text, than the installed version shown.
VersionVerdict judgeTableVersion(const QString &text, const QString &installed);

// The message of a version file that is empty, too short or not a version.
inline const QString kVersionCheckError = QStringLiteral("Hiba lépett fel a verzióellenőrzés során!");

} // namespace lum::network
