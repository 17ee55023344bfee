/*
 * Reads files whole and names the first line where two contents differ, shown as Windows-1250
 * text; an expected file that is absent aborts the whole test program.
 */
#include "tests/support/files.h"

#include "platform/ansitext.h"
#include "tests/support/workfolder.h"

#include <QFile>
#include <QFileInfo>

namespace lum::test {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + ">";
    return f.readAll();
}

QByteArray goldenFile(const QString &relative)
{
    const QString path = sourcePath(relative);
    if (!QFileInfo::exists(path))
        qFatal("missing expected file %s", qPrintable(path));
    return readFile(path);
}

QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        // A line past the end of the shorter list compares as empty, so "a" and "a\n" match line
        // by line and end in the closing message.
        const QByteArray x = a.value(i), y = e.value(i);
        if (x != y)
            return QStringLiteral("line %1:\n actual   [%2]\n expected [%3]")
                .arg(i + 1)
                .arg(lum::text::fromCp1250(x), lum::text::fromCp1250(y));
    }
    return QStringLiteral("same lines, different bytes");
}

} // namespace lum::test
