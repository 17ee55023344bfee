#pragma once

#include <QList>
#include <QString>
#include <optional>

// The intervention lines of a sheet (EUSZOLG). Lines are written when they
// are added and removed when they are deleted, not by the save of the sheet.
namespace lum::sheet {

struct BeavSor {
    qint64 rowid = 0;  // identifies the line for a delete
    QString Azonosito; // sheet identifier
    QString Beav;      // intervention code
    QString Menny;     // quantity as text
    QString BeavJelleg; // kind A, V, C or D (empty for old rows)
};

// The lines of a sheet in stored order (one indexed read).
QList<BeavSor> beavatkozasok(const QString &azonosito);
int beavatkozasDb(const QString &azonosito);

enum class Felvetel {
    Felveve,        // the line is stored
    NincsMennyiseg, // "Mennyiség kitöltése kötelező!"
    HibasMennyiseg, // the quantity is not a number (a lone comma)
    NincsJelleg,    // "Jelleg kitöltése kötelező!"
    NincsKod,       // "Nincs ilyen kód a beavatkozás törzsben!"
};
// The add ("Felvesz"): checks the quantity, the kind and the code (untrimmed,
// exactly as typed) in that order, showing the message of the first failure,
// then stores the line under the sheet identifier. In correction mode the
// stored sheet's report flags are cleared with it, so that the change is
// reported again.
Felvetel Beavatkozas_Felvesz(const QString &azonosito, const QString &kod, const QString &menny,
                             const QString &jelleg, bool javitas);

// The delete: without a current line shows "Nincs kijelölve törlendő
// beavatkozás!"; otherwise asks "Tényleg törölni akarja?" and deletes on Yes.
// Returns true when a line was deleted. Clears the report flags in
// correction mode.
bool Beavatkozas_Torol(std::optional<qint64> rowid, const QString &azonosito, bool javitas);

// A new sheet left without being stored: its lines are removed, so that they
// cannot attach to the next sheet that gets the same identifier. Lines of a
// stored sheet (a BETEG row with the identifier) are never touched.
void Beavatkozasok_Elvet(const QString &azonosito);

} // namespace lum::sheet
