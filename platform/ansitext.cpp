#include "platform/ansitext.h"
#include "platform/fileerrors.h"

#include "platform/replacefile.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace lum::text {
namespace {
// Unicode code points of the bytes 0x80 to 0xFF; 0 where the code page has none.
constexpr char16_t kHigh[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

// The byte of every UTF-16 unit: ASCII itself, the code page's own
// characters their byte, every other unit '?'. A table of all units, made
// once: a fund file converts every character of hundreds of thousands of
// lines through it.
const std::array<char, 0x10000> &byteTable()
{
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t;
        t.fill('?');
        for (int u = 0; u < 0x80; ++u)
            t[u] = char(u);
        for (int i = 0; i < 128; ++i)
            if (kHigh[i])
                t[kHigh[i]] = char(0x80 + i);
        return t;
    }();
    return table;
}

QString padded(const QString &value, int width, QChar fill, bool left)
{
    if (value.size() > width)
        throw FieldOverflow(value, width);
    const QString pad(width - value.size(), fill);
    return left ? value + pad : pad + value;
}
} // namespace

QByteArray toCp1250(const QString &text)
{
    const auto &table = byteTable();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (const QChar c : text)
        *to++ = table[c.unicode()];
    return out;
}

void appendUtf8AsCp1250(QByteArray &out, QByteArrayView utf8)
{
    const auto &table = byteTable();
    const qsizetype start = out.size();
    out.resize(start + utf8.size()); // never more bytes than the UTF-8 has
    char *to = out.data() + start;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = p + utf8.size();
    while (p != end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *to++ = char(c);
            ++p;
            continue;
        }
        const auto continuation = [&](qsizetype i) { return end - p > i && (p[i] & 0xC0) == 0x80; };
        char32_t u = 0;
        if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
            u = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if ((c & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
            u = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            p += 3;
        }
        // Anything else (a malformed or overlong sequence, a surrogate, a
        // character beyond 16 bits, a byte-order mark) is decoded by Qt's
        // own rules, the whole text at once.
        if (u < 0x80 || (c >= 0xE0 && u < 0x800) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFEFF) {
            out.resize(start);
            out.append(toCp1250(QString::fromUtf8(utf8)));
            return;
        }
        *to++ = table[u];
    }
    out.resize(to - out.data());
}

QString fromCp1250(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80)
            out.append(QChar(u));
        else
            out.append(kHigh[u - 0x80] ? QChar(kHigh[u - 0x80]) : QChar(0xFFFD));
    }
    return out;
}

QByteArray crlfLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += toCp1250(line);
        out += "\r\n";
    }
    return out;
}

int writeFailureNumber(const QString &path, const files::ReplaceResult &r)
{
    switch (r.step) {
    case files::Step::None:
        return err::None;
    case files::Step::Open:
        if (!QFileInfo(path).absoluteDir().exists())
            return err::PathNotFound;
        return err::fromErrno(r.error, QFileInfo::exists(path));
    case files::Step::Write: {
        // A full disk or a size limit (61), found part way or at the flush;
        // any other failure of the medium is a device that is not ready.
        const int number = err::fromErrno(r.error);
        return number == err::DiskFull ? number : int(err::DiskNotReady);
    }
    case files::Step::Rename:
        return err::fromErrno(r.error);
    }
    return err::PathFileAccess;
}

int writeBytesFile(const QString &path, const QByteArray &bytes)
{
    return writeFailureNumber(path, files::replaceFile(path, bytes));
}

int writeAnsiFile(const QString &path, const QStringList &lines)
{
    return writeBytesFile(path, crlfLines(lines));
}

FieldOverflow::FieldOverflow(const QString &v, int w)
    : std::runtime_error("value longer than its fixed-width field"), value(v), width(w)
{
}

QString fixedRight(const QString &value, int width)
{
    return padded(value, width, QLatin1Char(' '), false);
}

QString fixedZero(const QString &value, int width)
{
    return padded(value, width, QLatin1Char('0'), false);
}

QString fixedZero(qlonglong value, int width)
{
    if (value < 0)
        return QLatin1Char('-') + fixedZero(QString::number(-value), width - 1);
    return fixedZero(QString::number(value), width);
}

QString fixedLeft(const QString &value, int width)
{
    return padded(value, width, QLatin1Char(' '), true);
}

QString blankField(int width)
{
    return QString(width, QLatin1Char(' '));
}

} // namespace lum::text
