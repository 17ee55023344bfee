#pragma once

#include "exchange/sourcedb.h"

#include <QByteArray>
#include <QString>

// The tables of a dBASE program: one ".dbf" file per table in one folder
// (memo texts in a ".dbt" file beside it), read as a SourceDb. Deleted
// records are skipped; text is decoded by the code page that the header's
// language driver names (CP852 when it names none: the DOS programs wrote
// Central European text in it), with blanks trimmed at the end only.
// Value types: C text (a blank field is null), N and F numbers (a whole
// number that 64 bits hold as qint64, any other value as the text the file
// holds, so that nothing is rounded before its column decides; blank is
// null), D dates (QDate; blank is null, a date that is not one stays text),
// L logical (bool; "?" or blank is null), M memo text, I 32-bit whole
// numbers; any other type comes as its raw bytes.
// A damaged file gives what it holds and says what it could not give
// (damage()): records that the header counts but the file does not hold,
// memo texts that are missing, run past the end of the memo file or are
// longer than a column keeps. Memory stays the same whatever the size of a
// memo file: a memo is never held beyond the characters a column keeps.
namespace lum::exchange {

// The longest memo text that is read: what a memo column of the Access files
// the data went into kept (65,535 characters); a longer one is damage.
inline constexpr qint64 kDbfMemoCharacters = 65535;

class DbfSource : public SourceDb {
public:
    // What the files read so far could not give, one line each, each once,
    // in the order met: rows and values that a conversion did not take.
    virtual QStringList damage() const = 0;
};

// The folder's tables, named after their files without ".dbf"; memo texts
// longer than memoLimit characters are damage. Throws SourceError when the
// folder does not exist.
std::unique_ptr<DbfSource> openDbfFolder(const QString &folder, qint64 memoLimit = kDbfMemoCharacters);

// The code page name (for QStringDecoder) of a dBASE language driver byte.
QByteArray dbfCodePage(quint8 languageDriver);

} // namespace lum::exchange
