#pragma once

#include "exchange/sourcedb.h"

#include <QString>
#include <QVariant>
#include <memory>

// Access (Jet) database files, read through mdbtools' library.
//
// Values come as SourceDb promises them: text as QString (Jet 3 text is taken
// as Windows-1250, the code page of the machines these files come from);
// Byte, Integer and Long Integer as qint64; Single, Double and Currency as
// double (a Single as the decimal number Access shows, a Currency as its four
// decimals); Yes/No as bool; Binary, OLE Object and Replication ID as
// QByteArray (a Replication ID as its 16 stored bytes); a Decimal as the text of
// its number; Date/Time as a QDate when its time of day is midnight, otherwise a
// QDateTime to the millisecond, both with the day and time exactly as stored
// (no time zone applies: the QDateTime is in UTC so that no daylight-saving
// rule moves it); a field without a value as a null QVariant.
namespace lum::exchange {

// True when the file begins like an Access database: "Standard Jet DB" (Jet 3
// and 4, the .mdb files) or "Standard ACE DB" (Access 2007 and later) at
// offset 4. The name of the file plays no part.
bool isAccessFile(const QString &path);

// Opens an Access file for reading. A database password is not needed:
// the Jet 3 and Jet 4 password is only a check made by the Access engine, and
// the stored data are not encrypted by it, so mdbtools reads such a file as
// any other; the password given is therefore not checked.
// Throws SourceError when the file cannot be opened or is not an Access file.
std::unique_ptr<SourceDb> openAccessSource(const QString &path, const QString &password = QString());

// A stored Date/Time value (a double: whole days from 30 Dec 1899, the
// fraction the time of day) as the reader gives it; a null QVariant when the
// number is no date.
QVariant accessDateValue(double stored);

} // namespace lum::exchange
