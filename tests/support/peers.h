#pragma once

// What a test needs from outside the program (a CUPS queue, the archiver, the
// loopback SOAP server's packages, a tmpfs mount...). On a developer's machine
// a missing peer skips the case and says why; where peers are required (CI, or
// LUMAREN_REQUIRE_PEERS) it fails it, so that nothing passes untested.
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace lum::test {

// True when the environment says every peer must be there: CI or
// LUMAREN_REQUIRE_PEERS set to anything but "", "0" or "false".
bool peersRequired();

// A temporary folder that the test process cannot write into: its permission
// bits taken away, and when that does not stop us (root) a read-only tmpfs
// mounted over it. Restored and removed when the object goes.
class UnwritableFolder {
public:
    UnwritableFolder();
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;
    QString path() const { return m_dir.path(); }
    // False when neither way could lock the folder here.
    bool isLocked() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace lum::test

// Continues the test when `available` holds; otherwise skips it with the
// reason, or fails it when peers are required. A macro because QSKIP and QFAIL
// return from the test function.
#define REQUIRE_PEER(available, reason)                                                                                \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            const QString why_ = QString(reason);                                                                      \
            if (lum::test::peersRequired())                                                                            \
                QFAIL(qPrintable(QStringLiteral("required peer missing: ") + why_));                                   \
            QSKIP(qPrintable(why_));                                                                                   \
        }                                                                                                              \
    } while (0)
