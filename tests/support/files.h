#pragma once

// Files in tests: reading them whole, and comparing them byte for byte with
// the expected (golden) files checked in beside the tests.
#include <QByteArray>
#include <QString>
#include <QtTest>

namespace lum::test {

// The bytes of a file; "<cannot read PATH>" when it cannot be read, so that a
// missing file never equals an expected content, not even the empty one.
QByteArray readFile(const QString &path);

// An expected file of the source tree ("tests/<folder>/golden/..."). A missing
// one stops the test program: it must fail, never pass by being generated.
QByteArray goldenFile(const QString &relative);

// The first line where two files of the fund differ, both shown as text
// (Windows-1250).
QString firstDifference(const QByteArray &actual, const QByteArray &expected);

} // namespace lum::test

// Compares two files byte for byte and names the first differing line.
#define COMPARE_BYTES(actual, expected)                                                                                \
    do {                                                                                                               \
        const QByteArray a_ = (actual), e_ = (expected);                                                               \
        if (a_ != e_)                                                                                                  \
            QFAIL(qPrintable(lum::test::firstDifference(a_, e_)));                                                     \
    } while (0)
