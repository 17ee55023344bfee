// Fuzz entry point of the settings file: the input is setup.ini as found on
// the disk; keys are read, one is written into a new section, a section is
// replaced, and every write that reports success must read back, leaving the
// plain values of other sections as they were.
#include "fuzz/fuzzsupport.h"
#include "platform/profilefile.h"

#include <QTemporaryDir>

namespace {

bool plainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lum::profile;
    const QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString ini = dir.filePath(QStringLiteral("setup.ini"));
    lum::fuzz::writeFile(ini, lum::fuzz::bytes(data, size));

    const QString timeout = readString(ini, QStringLiteral("ZUDAK_SZERVER"), QStringLiteral("IDOKORLAT"));
    (void)readString(ini, QStringLiteral("ZUDAK"), QStringLiteral("Login"), QStringLiteral("-"));
    if (writeString(ini, QStringLiteral("KONVERTALAS"), QStringLiteral("IDO"), QStringLiteral("5")))
        lum::fuzz::check(readString(ini, QStringLiteral("KONVERTALAS"), QStringLiteral("IDO")) == QStringLiteral("5"),
                         "a key written reads back");
    if (writeSection(ini, QStringLiteral("ZUDAK"),
                     {{QStringLiteral("Login"), QStringLiteral("dr.teszt")},
                      {QStringLiteral("Password"), QStringLiteral("jelszó")}})) {
        lum::fuzz::check(readString(ini, QStringLiteral("ZUDAK"), QStringLiteral("Login"))
                             == QStringLiteral("dr.teszt"),
                         "a section written reads back");
        lum::fuzz::check(readString(ini, QStringLiteral("ZUDAK"), QStringLiteral("Password"))
                             == QStringLiteral("jelszó"),
                         "a letter of the code page reads back");
    }
    // A value of plain ASCII reads the same whatever the code page.
    if (plainAscii(timeout))
        lum::fuzz::check(readString(ini, QStringLiteral("ZUDAK_SZERVER"), QStringLiteral("IDOKORLAT")) == timeout,
                         "a value of another section is not changed by a write");
    return 0;
}
