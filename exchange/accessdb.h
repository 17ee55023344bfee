#pragma once

#include "exchange/sourcedb.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// Access (Jet) database files, read through mdbtools' library in a child
// process.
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

// Access files are read in a child process: the program's own executable
// started with the reader sub-command (runAccessReader), which streams the
// tables and rows over a pipe. A damaged file can make the library loop or
// take memory without end; in the child that ends at its limits of memory and
// processor time, or when it sends nothing for too long, and the file is
// reported as not readable, while the program goes on.
inline constexpr char kReadAccessCommand[] = "--read-access";

struct AccessReaderLimits {
    qint64 memoryBytes = qint64(1) << 30; // the child's address space
    int cpuSeconds = 900;                 // the child's processor time
    int quietSeconds = 60;                // the longest wait for its next frame
};
AccessReaderLimits accessReaderLimits();
void setAccessReaderLimits(const AccessReaderLimits &limits);

// Called every few tenths of a second while the program waits for the
// reader's next frame (the silence limit above still applies), so that a
// window showing the wait can repaint; none by default.
void setAccessReaderWaiting(std::function<void()> waiting);

// The executable that runs the reader; by default this program's own
// (QCoreApplication::applicationFilePath()). Tests name the built program.
void setAccessReaderProgram(const QString &path);

// The reader's stream is frames of a 32-bit big-endian length and that many
// bytes: a kind byte, then, all numbers big-endian and each text a 32-bit
// byte count and its UTF-8 bytes,
//   'T' a table: its name, a 32-bit count of columns and their names, its
//       row count (64-bit);
//   'R' a row: a 32-bit count of values, each a tag byte and its value:
//       'N' null, 'S' text, 'I' a 64-bit whole number, 'D' a double (its
//       64 bits), 'B' a bool (one byte, 0 or 1), 'd' a date (its 64-bit
//       Julian day), 't' a date and time (64-bit milliseconds since 1970,
//       UTC), 'Y' bytes (a 32-bit count and the bytes);
//   'E' the end: all was sent;
//   'X' the reader's refusal: the text for the user.
// Nothing nests, so no frame can make its reading go deep, and a count of
// more than 4096 columns or values is no frame.
// clang-format off
struct AccessReaderFrame { char kind = 0; /* 'T', 'R', 'E', 'X' */ QString text; QStringList columns; qint64 rows = 0; QVariantList values; };
// clang-format on
// One frame of the reader's stream (its bytes after the length), or nothing when it is no frame.
std::optional<AccessReaderFrame> decodeAccessReaderFrame(const QByteArray &payload);

// The reader sub-command: "PROGRAM --read-access FILE" streams the file's
// tables, "PROGRAM --read-access FILE TABLE" the rows of one table, to the
// standard output. Called by main() before any application object exists.
int runAccessReader(int argc, char **argv);

// Opens an Access file for reading (through the reader's child process).
// A database password is not needed:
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
