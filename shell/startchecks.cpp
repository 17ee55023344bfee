/*
 * Answers the main window's start-up questions with one short query each against the program's
 * database files. It checks whether Biztell holds the current transaction format and reads the
 * first-row settings flags of EGYEBPAR and Beallitasok, along with the writes that clear them. It
 * also checks whether the institution, workstation, doctor, unit, intervention and diagnosis
 * tables hold any row. Each flag reader and its writer address the row with the lowest rowid, so a
 * clear lands on the row that was read. Only databaseFormat turns a DbError into a result; the
 * others leave it to the caller.
 */
#include "shell/startchecks.h"

#include "data/database.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::shell::checks {

using lum::data::DbFile;

Format databaseFormat()
{
    // The checks run in order: file present, table present (its name compared without regard to
    // case), then the column. A missing table and a DbError both give Unreadable, while a table
    // without the column gives NeedsConversion.
    if (!lum::data::fileExists(DbFile::Biztell))
        return Format::BiztellMissing;
    try {
        if (!lum::data::hasRow(DbFile::Biztell,
                               QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
                               {QStringLiteral("Tranzakciok")}))
            return Format::Unreadable;
        QSqlQuery columns = lum::data::exec(DbFile::Biztell, QStringLiteral("PRAGMA table_info(Tranzakciok)"));
        while (columns.next())
            if (columns.value(1).toString() == QLatin1String("TAJ")) // case matters here
                return Format::Current;
        return Format::NeedsConversion;
    } catch (const lum::data::DbError &) {
        return Format::Unreadable;
    }
}

bool transparencyOption()
{
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT Attunes FROM EGYEBPAR ORDER BY rowid LIMIT 1"));
    // No row means no stored choice, and transparency then counts as on.
    if (!q.next())
        return true;
    // A Yes/No column: any non-zero value is Yes; an empty value counts as No.
    return q.value(0).toInt() != 0;
}

void switchTransparencyOff()
{
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("UPDATE EGYEBPAR SET Attunes = 0 WHERE rowid = (SELECT rowid FROM EGYEBPAR ORDER BY rowid LIMIT 1)"));
}

bool institutionMissing()
{
    return !lum::data::hasRow(DbFile::Lumdata, QStringLiteral("SELECT 1 FROM intezet LIMIT 1"));
}

bool workstationMissing()
{
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito ORDER BY rowid LIMIT 1"));
    return !q.next() || q.value(0).toString().trimmed().isEmpty();
}

std::optional<bool> firstStartFlag()
{
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT Elso_inditas FROM Beallitasok ORDER BY rowid LIMIT 1"));
    // Returning nullopt lets the caller tell a table without rows from a flag already cleared to
    // 0.
    if (!q.next())
        return std::nullopt;
    // "not False": an empty value counts as set.
    return q.value(0).isNull() || q.value(0).toInt() != 0;
}

void clearFirstStartFlag()
{
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("UPDATE Beallitasok SET Elso_inditas = 0 WHERE rowid = (SELECT rowid FROM Beallitasok ORDER BY rowid LIMIT 1)"));
}

bool doctorsEmpty()
{
    return !lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM Orvosok LIMIT 1"));
}

bool unitsEmpty()
{
    return !lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM Szakrend LIMIT 1"));
}

bool interventionsEmpty()
{
    return !lum::data::hasRow(DbFile::Beav, QStringLiteral("SELECT 1 FROM BEAV LIMIT 1"));
}

bool diagnosesEmpty()
{
    return !lum::data::hasRow(DbFile::Diagnos, QStringLiteral("SELECT 1 FROM DIAGNOS LIMIT 1"));
}

} // namespace lum::shell::checks
