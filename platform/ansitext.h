#pragma once

#include "platform/replacefile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Text files in the system's ANSI code page of a Hungarian Windows workstation
// (Windows-1250) with CR LF line ends: the fund's report files, cover notes and
// setup.ini. Conversion is our own table, so the bytes never depend on the
// machine's locale or on which codecs Qt was built with.
namespace lum::text {

// Characters that Windows-1250 cannot hold become '?', as the system's own
// conversion did.
QByteArray toCp1250(const QString &text);
// Appends UTF-8 text as toCp1250(QString::fromUtf8(utf8)) would, without
// the two texts in between (a fund file's lines, hundreds of thousands).
void appendUtf8AsCp1250(QByteArray &out, QByteArrayView utf8);
QString fromCp1250(const QByteArray &bytes);

// Joins the lines with CR LF, each line ended (also the last one).
QByteArray crlfLines(const QStringList &lines);

// Writes the text file in one go (through a temporary file, then renamed; see
// replacefile.h). Returns 0 or the error number the report handlers test (see
// fileerrors.h); a write that could not put every byte on the disk is never 0
// and leaves the old file as it was.
int writeAnsiFile(const QString &path, const QStringList &lines);
// Writes bytes exactly as given, the same way.
int writeBytesFile(const QString &path, const QByteArray &bytes);
// The error number the report handlers test for a write of the file through
// a temporary file (replacefile.h) that failed at one of its steps; 0 when
// it did not fail.
int writeFailureNumber(const QString &path, const files::ReplaceResult &result);

// A value does not fit its fixed-width field.
class FieldOverflow : public std::runtime_error {
public:
    FieldOverflow(const QString &value, int width);
    QString value;
    int width;
};

// Fixed-width fields, measured in characters before encoding.
// Right-aligned, padded on the left with blanks.
QString fixedRight(const QString &value, int width);
// Right-aligned, padded on the left with zeros.
QString fixedZero(const QString &value, int width);
QString fixedZero(qlonglong value, int width);
// Left-aligned, padded on the right with blanks.
QString fixedLeft(const QString &value, int width);
// A missing value: the whole field blank.
QString blankField(int width);

} // namespace lum::text
