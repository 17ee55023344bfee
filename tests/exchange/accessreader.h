#pragma once

// What the tests that read Access files share: limits for the reader's child
// process that end a runaway read quickly, a real Access file with one
// changed byte that sends the library into an endless loop, the reader's
// frames written by hand, and a reader that serves tables a test gives.
#include "exchange/accessdb.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtEndian>
#include <cstring>

namespace lum::test {

inline const exchange::AccessReaderLimits kAccessReaderTestLimits{qint64(384) << 20, 5, 30};

// The Jet 3 fixture with the byte at 98248 changed from 0x00 to 0xCE, at
// targetPath.
inline QString damagedAccessFile(const QString &targetPath)
{
    constexpr qint64 kDamagedOffset = 98248;
    QFile::remove(targetPath);
    QFile file(targetPath);
    if (!QFile::copy(sourcePath(QStringLiteral("tests/exchange/fixtures/access/V1997-test.mdb")), targetPath)
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.open(QIODevice::ReadWrite)
        || !file.seek(kDamagedOffset) || file.write("\xCE", 1) != 1)
        qFatal("cannot make the damaged Access file %s", qPrintable(targetPath));
    return targetPath;
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The pieces of a reader frame, written here by hand: big-endian numbers,
// texts as a 32-bit byte count and their UTF-8 bytes.
namespace frames {
inline QByteArray u32(quint32 n)
{
    QByteArray b(4, '\0');
    qToBigEndian(n, b.data());
    return b;
}
inline QByteArray u64(quint64 n)
{
    QByteArray b(8, '\0');
    qToBigEndian(n, b.data());
    return b;
}
inline QByteArray text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return u32(quint32(utf8.size())) + utf8;
}
inline QByteArray real(double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof(bits));
    return u64(bits);
}
// A frame with its length in front, as the stream carries it.
inline QByteArray framed(const QByteArray &payload)
{
    return u32(quint32(payload.size())) + payload;
}
} // namespace frames

// A table as the serving reader below gives it: values null, text, whole
// numbers, doubles and Yes/No.
struct ServedTable {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
};

// A reader program in dir that gives the tables whatever file it is asked
// for, written as the real reader's frames. mdbtools, under the real reader,
// cannot write Access files, so a test that needs an Access file with given
// tables and rows reads one through this. Returns the program's path.
inline QString servingAccessReader(const QString &dir, const QList<ServedTable> &tables)
{
    using namespace frames;
    QByteArray list;
    for (int i = 0; i < tables.size(); ++i) {
        const ServedTable &t = tables.at(i);
        QByteArray table = "T" + text(t.name) + u32(quint32(t.columns.size()));
        for (const QString &c : t.columns)
            table += text(c);
        list += framed(table + u64(quint64(t.rows.size())));
        QByteArray rows;
        for (const QVariantList &row : t.rows) {
            QByteArray r = "R" + u32(quint32(row.size()));
            for (const QVariant &v : row) {
                switch (v.typeId()) {
                case QMetaType::UnknownType: r += "N"; break;
                case QMetaType::Bool: r += "B" + QByteArray(1, v.toBool() ? '\1' : '\0'); break;
                case QMetaType::Double: r += "D" + real(v.toDouble()); break;
                case QMetaType::Int:
                case QMetaType::LongLong: r += "I" + u64(quint64(v.toLongLong())); break;
                default: r += "S" + text(v.toString());
                }
            }
            rows += framed(r);
        }
        writeBytes(QDir(dir).filePath(QStringLiteral("rows-%1.bin").arg(i)), rows + framed("E"));
    }
    writeBytes(QDir(dir).filePath(QStringLiteral("tables.bin")), list + framed("E"));
    // "PROGRAM --read-access FILE" lists the tables, "... FILE TABLE" gives the rows.
    QString script =
        QStringLiteral("#!/bin/sh\ncd '%1' || exit 1\nif [ \"$#\" -ge 3 ]; then\n  case \"$3\" in\n").arg(dir);
    for (int i = 0; i < tables.size(); ++i)
        script += QStringLiteral("    '%1') exec cat rows-%2.bin ;;\n").arg(tables.at(i).name).arg(i);
    script += QStringLiteral("  esac\n  exit 1\nfi\nexec cat tables.bin\n");
    const QString program = QDir(dir).filePath(QStringLiteral("serving-reader.sh"));
    writeBytes(program, script.toUtf8());
    if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qFatal("cannot make %s runnable", qPrintable(program));
    return program;
}

// A file that the program takes for an Access file by its header (Jet 4);
// only a serving reader can give its tables.
inline void writeAccessLookalike(const QString &path)
{
    QFile::remove(path);
    writeBytes(path, QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(4077, '\0'));
}

} // namespace lum::test
