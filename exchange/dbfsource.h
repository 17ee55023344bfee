#pragma once

#include "exchange/sourcedb.h"

#include <QByteArray>
#include <QString>

// The tables of a dBASE program: one ".dbf" file per table in one folder
// (memo texts in a ".dbt" file beside it), read as a SourceDb. Deleted
// records are skipped; text is decoded by the code page that the header's
// language driver names (CP852 when it names none: the DOS programs wrote
// Central European text in it), with blanks trimmed at the end only.
// Value types: C text (a blank field is null), N and F numbers (whole numbers as qint64, others as
// double; blank is null), D dates (QDate; blank is null, a date that is not
// one stays text), L logical (bool; "?" or blank is null), M memo text,
// I 32-bit whole numbers; any other type comes as its raw bytes.
namespace lum::exchange {

// The folder's tables, named after their files without ".dbf". Throws
// SourceError when the folder does not exist.
std::unique_ptr<SourceDb> openDbfFolder(const QString &folder);

// The code page name (for QStringDecoder) of a dBASE language driver byte.
QByteArray dbfCodePage(quint8 languageDriver);

} // namespace lum::exchange
