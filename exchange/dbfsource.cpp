#include "exchange/dbfsource.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace lum::exchange {

QByteArray dbfCodePage(quint8 languageDriver)
{
    switch (languageDriver) {
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B: return "IBM437";
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37: return "IBM850";
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
    case 0x64: return "IBM852";
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59: return "windows-1252";
    case 0x08:
    case 0x17:
    case 0x66: return "IBM865";
    case 0x24: return "IBM860";
    case 0x1C: return "IBM863";
    case 0x26:
    case 0x65: return "IBM866";
    case 0x67: return "IBM861";
    case 0x6A: return "IBM737";
    case 0x6B: return "IBM857";
    case 0x7D: return "windows-1255";
    case 0x7E: return "windows-1256";
    case 0xC8: return "windows-1250";
    case 0xC9: return "windows-1251";
    case 0xCA: return "windows-1254";
    case 0xCB: return "windows-1253";
    case 0xF0: return "UTF-8";
    default: return "IBM852"; // no driver named: the DOS programs wrote CP852
    }
}

namespace {

constexpr int kHeaderSize = 32;
constexpr int kFieldDescriptorSize = 32;
constexpr int kLanguageDriverOffset = 29;
constexpr char kFieldTerminator = 0x0D;
constexpr char kDeletedMark = '*';
constexpr int kDbase3MemoBlock = 512;
constexpr qint64 kMemoReadChunk = 64 * 1024;

struct Field {
    QString name;
    char type = 'C';
    int offset = 0; // within the record, after the deletion mark
    int length = 0;
    int decimals = 0;
};

struct TableFile {
    QString path;
    QString memoPath;
    QList<Field> fields;
    int headerLength = 0;
    int recordLength = 0;
    qint64 records = 0;  // the whole records the file holds
    qint64 promised = 0; // the records its header counts
    qint64 held = 0;     // the whole records the file holds, counted or not
    QByteArray codePage;
};

QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QChar(0)))
        --n;
    return s.left(n);
}

TableFile readHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("A(z) %1 nem olvasható: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(kHeaderSize);
    if (head.size() < kHeaderSize)
        throw SourceError(QStringLiteral("A(z) %1 nem dBASE állomány.").arg(path));
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    TableFile t;
    t.path = path;
    t.records = qFromLittleEndian<quint32>(h + 4);
    t.headerLength = qFromLittleEndian<quint16>(h + 8);
    t.recordLength = qFromLittleEndian<quint16>(h + 10);
    t.codePage = dbfCodePage(h[kLanguageDriverOffset]);
    if (t.headerLength < kHeaderSize + 1 || t.recordLength < 1 || t.headerLength > f.size())
        throw SourceError(QStringLiteral("A(z) %1 nem dBASE állomány.").arg(path));
    const QByteArray descriptors = f.read(t.headerLength - kHeaderSize);
    QStringDecoder decode(t.codePage.constData());
    int offset = 0;
    for (qsizetype at = 0; at + kFieldDescriptorSize <= descriptors.size() && descriptors.at(at) != kFieldTerminator;
         at += kFieldDescriptorSize) {
        const QByteArray d = descriptors.mid(at, kFieldDescriptorSize);
        Field field;
        QByteArray name = d.left(11);
        const qsizetype nul = name.indexOf('\0');
        if (nul >= 0)
            name.truncate(nul);
        field.name = QString(decode(name)).trimmed();
        field.type = char(QChar::fromLatin1(d.at(11)).toUpper().toLatin1());
        field.length = uchar(d.at(16));
        field.decimals = uchar(d.at(17));
        if (field.type == 'C') // long text fields keep the high byte of their length in the decimals
            field.length += field.decimals * 256, field.decimals = 0;
        field.offset = offset;
        offset += field.length;
        t.fields << field;
    }
    if (offset + 1 > t.recordLength)
        throw SourceError(QStringLiteral("A(z) %1 mezőleírása hibás.").arg(path));
    // A header that promises more records than the file holds is believed
    // only as far as the file goes (the reader says so: damage()).
    const qint64 room = (f.size() - t.headerLength) / t.recordLength;
    t.promised = t.records;
    t.held = qMax<qint64>(room, 0);
    t.records = qMin(t.records, t.held);
    const QFileInfo info(path);
    const QDir dir = info.dir();
    for (const QString &entry : dir.entryList(QDir::Files))
        if (QFileInfo(entry).completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0
            && QFileInfo(entry).suffix().compare(QLatin1String("dbt"), Qt::CaseInsensitive) == 0)
            t.memoPath = dir.absoluteFilePath(entry);
    return t;
}

QString memoPastTheEnd()
{
    return QStringLiteral("a memó a memóállomány végén túlra mutat");
}

class MemoFile {
public:
    explicit MemoFile(const QString &path)
    {
        if (path.isEmpty())
            return;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            throw SourceError(QStringLiteral("A(z) %1 nem olvasható: %2").arg(path, m_file.errorString()));
        const QByteArray head = m_file.read(kHeaderSize);
        // dBASE IV keeps its block size in the header; dBASE III uses 512.
        if (head.size() >= 22) {
            const quint16 size = qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(head.constData()) + 20);
            if (size >= 64 && head.at(16) != 0x03)
                m_blockSize = size;
        }
    }

    // The memo text of a block; *damage says why a memo that the record
    // points to cannot be read (nothing is then returned).
    QByteArray read(qint64 block, QString *damage)
    {
        if (block <= 0)
            return {};
        if (!m_file.isOpen()) {
            *damage = QStringLiteral("nincs memóállomány");
            return {};
        }
        // A pointer past the file's last block reads nothing (and a wide
        // memo field can hold a number whose byte place would not even fit).
        if (block > (m_file.size() - 1) / m_blockSize || !m_file.seek(block * m_blockSize)) {
            *damage = memoPastTheEnd();
            return {};
        }
        const qint64 at = block * m_blockSize;
        QByteArray start = m_file.read(8);
        if (start.size() == 8 && uchar(start.at(0)) == 0xFF && uchar(start.at(1)) == 0xFF && start.at(2) == 0x08
            && start.at(3) == 0x00) {
            const quint32 length = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(start.constData()) + 4);
            // The length is believed only as far as the file goes: a damaged
            // length never becomes an allocation of its size.
            const qint64 text = qMax<qint64>(qint64(length) - 8, 0);
            if (text > m_file.size() - m_file.pos()) {
                *damage = QStringLiteral("a memó hossza (%1 bájt) túlnyúlik a memóállomány végén").arg(length);
                return {};
            }
            return m_file.read(text);
        }
        // dBASE III: the text runs to the first end-of-file mark. Each byte
        // is searched once; a text that runs to the end of the file without
        // its mark is damaged, and so is every text that starts after it.
        if (at >= m_unmarkedFrom) {
            *damage = unmarked();
            return {};
        }
        QByteArray text = start;
        qsizetype searched = 0;
        for (;;) {
            const qsizetype end = text.indexOf('\x1A', searched);
            if (end >= 0)
                return text.left(end);
            searched = text.size();
            const QByteArray more = m_file.read(kMemoReadChunk);
            if (more.isEmpty()) {
                m_unmarkedFrom = at;
                *damage = unmarked();
                return {};
            }
            text += more;
        }
    }

private:
    static QString unmarked() { return QStringLiteral("a memónak nincs záró jele, a memóállomány végéig tart"); }

    QFile m_file;
    qint64 m_blockSize = kDbase3MemoBlock;
    qint64 m_unmarkedFrom = std::numeric_limits<qint64>::max(); // no end mark from here to the file's end
};

QVariant fieldValue(const Field &field, const QByteArray &raw, QStringDecoder &decode, MemoFile &memo, QString *damage)
{
    const QString text = trimEnd(decode(raw));
    switch (field.type) {
    case 'C': return text.isEmpty() ? QVariant() : QVariant(text); // a blank field has no value
    case 'N':
    case 'F': {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        if (field.decimals == 0 && !t.contains(QLatin1Char('.'))) {
            const qint64 v = t.toLongLong(&ok);
            if (ok)
                return v;
        }
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(t);
    }
    case 'D': {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant(t);
    }
    case 'L': {
        const QChar c = text.trimmed().isEmpty() ? QChar() : text.trimmed().at(0).toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('I'))
            return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N'))
            return false;
        return QVariant();
    }
    case 'M': {
        qint64 block = 0;
        if (raw.size() == 4) {
            block = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(raw.constData()));
        } else {
            const QByteArray digits = raw.trimmed();
            bool ok = false;
            block = digits.toLongLong(&ok);
            // A number of more digits than any block of a file can have.
            if (!ok && !digits.isEmpty()
                && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                *damage = memoPastTheEnd();
                return QVariant();
            }
        }
        if (block <= 0)
            return QVariant();
        QStringDecoder memoDecode(decode.name());
        const QString memoText = trimEnd(memoDecode(memo.read(block, damage)));
        return memoText.isEmpty() ? QVariant() : QVariant(memoText);
    }
    case 'I':
        if (raw.size() == 4)
            return qint64(qFromLittleEndian<qint32>(reinterpret_cast<const uchar *>(raw.constData())));
        return QVariant();
    default: return raw;
    }
}

class DbfFolder final : public DbfSource {
public:
    explicit DbfFolder(const QString &folder) : m_dir(folder)
    {
        if (!QFileInfo(folder).isDir())
            throw SourceError(QStringLiteral("A(z) %1 mappa nem létezik.").arg(folder));
    }

    QStringList tables() const override
    {
        QStringList names;
        for (const QFileInfo &f : m_dir.entryInfoList(QDir::Files, QDir::Name))
            if (f.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
                names << f.completeBaseName();
        return names;
    }

    QStringList columns(const QString &table) const override
    {
        QStringList names;
        for (const Field &f : header(table).fields)
            names << f.name;
        return names;
    }

    qint64 rowCount(const QString &table) const override
    {
        qint64 n = 0;
        readRows(table, [&n](const QVariantList &) {
            ++n;
            return true;
        });
        return n;
    }

    void readRows(const QString &table, const std::function<bool(const QVariantList &)> &row) const override
    {
        const TableFile t = header(table);
        QFile f(t.path);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(t.headerLength))
            throw SourceError(QStringLiteral("A(z) %1 nem olvasható: %2").arg(t.path, f.errorString()));
        MemoFile memo(t.memoPath);
        QStringDecoder decode(t.codePage.constData());
        if (!decode.isValid())
            throw SourceError(
                QStringLiteral("A(z) %1 kódlapja (%2) nem olvasható.").arg(t.path, QString::fromLatin1(t.codePage)));
        const QString file = QFileInfo(t.path).fileName();
        if (t.promised > t.records)
            note(QStringLiteral("%1: a fejléc szerint %2 sor van benne, de csak %3 teljes; %4 sor nem került át.")
                     .arg(file)
                     .arg(t.promised)
                     .arg(t.records)
                     .arg(t.promised - t.records));
        // Records past the header's count (an append that did not reach the
        // header) are not the table's; they are not read, and said so.
        if (t.held > t.promised && t.recordLength > 1)
            note(QStringLiteral("%1: a fejléc szerint %2 sor van benne, de %3 teljes sort tart; %4 sor nem került át.")
                     .arg(file)
                     .arg(t.promised)
                     .arg(t.held)
                     .arg(t.held - t.promised));
        QVariantList values;
        qint64 index = 0; // of the rows given, as the conversions count them
        for (qint64 i = 0; i < t.records; ++i) {
            const QByteArray record = f.read(t.recordLength);
            if (record.size() < t.recordLength)
                throw SourceError(QStringLiteral("A(z) %1 csonka.").arg(t.path));
            if (record.at(0) == kDeletedMark)
                continue;
            ++index;
            values.clear();
            for (const Field &field : t.fields) {
                QString damage;
                values << fieldValue(field, record.mid(1 + field.offset, field.length), decode, memo, &damage);
                if (!damage.isEmpty())
                    note(QStringLiteral("%1, %2. sor, %3: a memó nem olvasható (%4), nem került át.")
                             .arg(QFileInfo(t.path).completeBaseName())
                             .arg(index)
                             .arg(field.name, damage));
            }
            if (!row(values))
                return;
        }
    }

    QStringList damage() const override { return m_damage; }

private:
    TableFile header(const QString &table) const
    {
        const QString stored = findTable(table);
        if (stored.isEmpty())
            throw SourceError(
                QStringLiteral("Nem található: %1").arg(m_dir.absoluteFilePath(table + QStringLiteral(".dbf"))));
        for (const QFileInfo &f : m_dir.entryInfoList(QDir::Files))
            if (f.completeBaseName() == stored && f.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
                return readHeader(f.absoluteFilePath());
        throw SourceError(QStringLiteral("Nem található: %1").arg(table));
    }

    void note(const QString &line) const
    {
        if (!m_seen.contains(line)) {
            m_seen.insert(line);
            m_damage << line;
        }
    }

    QDir m_dir;
    mutable QStringList m_damage;
    mutable QSet<QString> m_seen;
};

} // namespace

std::unique_ptr<DbfSource> openDbfFolder(const QString &folder)
{
    return std::make_unique<DbfFolder>(folder);
}

} // namespace lum::exchange
