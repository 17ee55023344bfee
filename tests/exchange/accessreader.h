#pragma once

// What the tests that read Access files share: limits for the reader's child
// process that end a runaway read quickly, and a real Access file with one
// changed byte that sends the library into an endless loop.
#include "exchange/accessdb.h"
#include "tests/support/workfolder.h"

#include <QFile>
#include <QString>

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

} // namespace lum::test
