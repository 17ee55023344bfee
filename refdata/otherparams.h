#pragma once

#include "refdata/outcome.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

// The other parameters: the one row of EGYEBPAR (notice offer, the five user
// fields of the sheet, transparency) and five sections of setup.ini (VENY,
// ADATLAP_DEF, ELSZNYILNYOM, FRISSITES, AKVO), with the practice system's
// provider list and the bulk transfer of patients to it.
namespace lum::refdata {

// The first row of EGYEBPAR as stored.
struct EgyebparRow {
    QVariant ambErt;
    std::array<QVariant, 5> felhNev;
    std::array<QVariant, 5> felhHossz;
    bool attunes = true;
};
// No value when the table has no row; throws DbError when it cannot be read.
std::optional<EgyebparRow> loadEgyebpar();
// What the window tells when the row cannot be read, before the reason: its
// fields are not offered, and a store leaves the row as it is.
inline const QString kEgyebparUnreadable =
    QStringLiteral("Az ambuláns értesítés, a felhasználói mezők és az ablakáttűnés beállítása nem olvasható be, "
                   "ezért most nem módosítható!");

// The values of the window, as they stand in its fields.
struct OtherParams {
    // The EGYEBPAR fields below hold what was read (or the table was empty);
    // false: the row could not be read, and a store leaves it as stored.
    bool egyebparRead = true;
    QString combo1;                    // "Igen" / "Nem"
    std::array<QString, 5> felhNev;    // Text7 ... Text11
    std::array<QString, 5> felhHossz;  // Text12 ... Text16
    bool check1 = true;                // transparency
    QString rect, recb;                // prescription margins
    QString defBeavtip;                // default intervention kind
    bool amblapFteltunt = false;       // notice without forint values
    QString elsznyilnyom = QStringLiteral("A4");
    QString webcim, proxyCim, proxyPort;
    bool proxyHasznalat = false;
    bool akvoSzink = false;
    QString akvoEleresiUt;
    QString defSzolg = QStringLiteral("0"); // item data of the chosen provider, "0" when none
};

// The values of setup.ini as the window's load reads them (each cut to 39
// characters). Flags that the file leaves open keep the value given.
// akvoSzolgText gets DEF_SZOLG, which the window shows as the provider list's text.
void readIniParams(OtherParams &params, QString *akvoSzolgText = nullptr);

// Leaving the notice choice: "Igen" or "Nem" without regard to letter case
// becomes that word; anything else becomes "Igen".
QString normalizeAmbErt(const QString &text);
// Leaving the kind field: the text in capitals.
QString beavTipCapitals(const QString &text);
// A kind that the sheet knows: "A", "V", "C" or "D".
bool isBeavTip(const QString &text);

// Field numbers for the focus after a refused store.
enum OtherParamsField { FieldUser1 = 1, FieldRect = 10, FieldRecb = 11, FieldDefBeavtip = 12 };

// The checks of the store, the first failing one.
Outcome checkOtherParams(const OtherParams &params);
// Checks, writes the EGYEBPAR row (only when it was read) and saves the five
// sections. The outcome is the success message, or the check or write that
// failed.
Outcome storeOtherParams(const OtherParams &params);
inline const QString kStoreSucceeded = QStringLiteral("Adatok eltárolása sikeres!");

// The practice system.
struct AkvoProvider {
    QString text; // name, " ", doctor code, " ", unit code
    qint64 id = 0;
};
// The provider list and the bulk transfer work on the practice system's
// database, which the exchange library reaches; it fills these links when the
// program starts. While a link is empty its button does nothing.
struct PracticeSystemLinks {
    // The providers of AKVO.mdb in a folder; on failure the outcome's message
    // (the list then stays as it was).
    std::function<Outcome(const QString &folder, QList<AkvoProvider> *providers)> providers;
    // Passes every patient to the provider (no value: no entry selected);
    // progress(done, total) after each patient. The outcome is the final message.
    std::function<Outcome(bool syncOn, const QString &folder, std::optional<qint64> provider,
                          const std::function<void(int done, int total)> &progress)>
        transfer;
};
PracticeSystemLinks &practiceSystemLinks();

} // namespace lum::refdata
