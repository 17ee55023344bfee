#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The table reads of the entry window's field rules: patient and postcode
// completion while typing, the unit check and its defaults, the F1 lists of
// table rows, the function-key bindings and the window's load-time settings.
// Every typed value reaches SQL as a bound parameter.
namespace lum::sheet::lumaddata {

// The columns of a patient row that fill the patient block.
struct PatientRow {
    QString TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, Leanykori_neve;
    QString KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat;
    bool kgyLeNull = false;
};

bool patientsEmpty();
// The first patient (lowest TAJ) whose TAJ begins with the prefix; an indexed range read.
std::optional<PatientRow> patientByTajPrefix(const QString &prefix);
// The F1 patient list: TAJ, " - ", name, ": ", postcode, " - ", city, ", ",
// street, one entry per patient in stored order, as a list model that reads
// the patients page by page as the list shows them (it never reads or lays
// out every patient to open). Throws lum::data::DbError.
QAbstractItemModel *patientListModel(QObject *parent);

bool irszEmpty();
std::optional<QString> placeByPostcodePrefix(const QString &prefix);
std::optional<QString> placeByPostcode(const QString &postcode);
bool postcodeHasPlace(const QString &postcode, const QString &place);

bool szakrendEmpty();
bool szakrendHas(const QString &code);
QStringList unitListEntries();   // REND_KOD - REND_NEV
QStringList doctorListEntries(); // ORVKOD - NEV

// BEAVKOD bound to a function key (FUNKCIO text from its sixth character on
// equals the key code), or the empty text.
QString getFunkcBeavKod(int keyCode);
// Name of the first intervention whose code begins with the prefix.
std::optional<QString> beavNameByPrefix(const QString &prefix);
// Name of the intervention with exactly this code (untrimmed).
std::optional<QString> beavNameExact(const QString &code);
std::optional<QString> diagnosisName(const QString &code);

// EGYEBPAR as the window reads it at load.
struct UserField {
    QString name;   // untrimmed
    int length = 0; // 0: no limit
    bool shown = false;
};
struct OtherParams {
    bool hasRow = false;
    QString ambErt;
    std::array<UserField, 5> fields{};
};
OtherParams otherParams();

} // namespace lum::sheet::lumaddata
