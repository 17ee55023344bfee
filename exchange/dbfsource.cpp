#include "exchange/dbfsource.h"

#include "exchange/conversionreasons.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <optional>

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
        throw SourceError(
            QStringLiteral("A(z) %1 nem olvasható: %2").arg(path, fileReadFailureReason(f.error(), path)));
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

QString unreadableMemo(const QString &why)
{
    return QStringLiteral("a memó nem olvasható (%1)").arg(why);
}

// Blanks that end a text and are not kept with it (trimEnd).
bool blank(char c)
{
    return c == ' ' || c == '\0';
}

// A memo text as the reader found it in the memo file: where it starts, where
// it ends (its end mark, its length, or the end of the file) and the place of
// its last byte that is not a blank; nothing of it is held.
struct MemoSpan {
    qint64 from = 0;
    qint64 end = 0;
    qint64 lastKept = -1; // the last byte that is not a blank, -1 when none
    bool marked = true;   // a dBASE III text that ends at its end mark
};

class MemoFile {
public:
    MemoFile(const QString &path, const QByteArray &codePage, qint64 limit) : m_codePage(codePage), m_limit(limit)
    {
        if (path.isEmpty())
            return;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            throw SourceError(
                QStringLiteral("A(z) %1 nem olvasható: %2").arg(path, fileReadFailureReason(m_file.error(), path)));
        m_size = m_file.size();
        const QByteArray head = m_file.read(kHeaderSize);
        // dBASE IV keeps its block size in the header; dBASE III uses 512.
        if (head.size() >= 22) {
            const quint16 size = qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(head.constData()) + 20);
            if (size >= 64 && head.at(16) != 0x03)
                m_blockSize = size;
        }
    }

    // The memo text of a block, trimmed at its end; *damage says why a memo
    // that the record points to is not given (nothing is then returned). A
    // text longer than the limit is never held whole: only as many bytes as
    // the limit's characters can take are kept while the rest is passed
    // over, so memory stays the same whatever the memo file holds.
    QString read(qint64 block, QString *damage)
    {
        if (block <= 0)
            return {};
        if (!m_file.isOpen()) {
            *damage = unreadableMemo(QStringLiteral("nincs memóállomány"));
            return {};
        }
        // A pointer past the file's last block reads nothing (and a wide
        // memo field can hold a number whose byte place would not even fit).
        if (block > (m_size - 1) / m_blockSize || !m_file.seek(block * m_blockSize)) {
            *damage = unreadableMemo(memoPastTheEnd());
            return {};
        }
        const qint64 at = block * m_blockSize;
        const QByteArray start = m_file.read(8);
        MemoSpan span;
        if (start.size() == 8 && uchar(start.at(0)) == 0xFF && uchar(start.at(1)) == 0xFF && start.at(2) == 0x08
            && start.at(3) == 0x00) {
            const quint32 length = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(start.constData()) + 4);
            // The length is believed only as far as the file goes: a damaged
            // length never becomes an allocation of its size.
            const qint64 text = qMax<qint64>(qint64(length) - 8, 0);
            if (text > m_size - (at + 8)) {
                *damage = unreadableMemo(
                    QStringLiteral("a memó hossza (%1 bájt) túlnyúlik a memóállomány végén").arg(length));
                return {};
            }
            span = {at + 8, at + 8 + text, lastKeptBefore(at + 8, at + 8 + text), true};
        } else {
            span = dbase3Span(at);
        }
        if (!span.marked) {
            *damage = unreadableMemo(QStringLiteral("a memónak nincs záró jele, a memóállomány végéig tart"));
            return {};
        }
        // Every character takes at most four bytes: past them the text is
        // longer than the limit whatever its code page.
        const qint64 bytes = span.lastKept + 1 - span.from;
        QString text;
        if (bytes > 0 && bytes <= keptBytes() && m_file.seek(span.from)) {
            QStringDecoder decode(m_codePage.constData());
            text = trimEnd(decode(m_file.read(bytes)));
        }
        if (bytes > keptBytes() || text.size() > m_limit) {
            *damage = QStringLiteral("a memó hosszabb %1 karakternél").arg(m_limit);
            return {};
        }
        return text;
    }

private:
    qint64 keptBytes() const { return m_limit * 4; }

    // The last byte before `end` from `from` on that is not a blank, read
    // backwards a block of the file at a time; -1 when there is none.
    qint64 lastKeptBefore(qint64 from, qint64 end)
    {
        while (end > from) {
            const qint64 begin = qMax(from, end - kMemoReadChunk);
            if (!m_file.seek(begin))
                return -1;
            const QByteArray chunk = m_file.read(end - begin);
            for (qsizetype i = chunk.size() - 1; i >= 0; --i)
                if (!blank(chunk.at(i)))
                    return begin + i;
            if (chunk.size() < end - begin)
                return -1;
            end = begin;
        }
        return -1;
    }

    // dBASE III: the text runs to the first end-of-file mark. The texts found
    // before (the one that runs to the file's end without a mark, and the
    // last one searched) answer for a text that starts inside them, and a
    // search that meets one of them takes its end from it: a text pointed at
    // again is not searched anew, and a memo file without marks is searched
    // once.
    MemoSpan dbase3Span(qint64 at)
    {
        for (const std::optional<MemoSpan> &known : {m_unmarked, m_last})
            if (known && at >= known->from && at < known->end)
                return {at, known->end, known->lastKept >= at ? known->lastKept : -1, known->marked};
        MemoSpan span{at, m_size, -1, false};
        // Where a text found before begins, the search can stop.
        qint64 stop = m_size;
        std::optional<MemoSpan> joined;
        for (const std::optional<MemoSpan> &known : {m_unmarked, m_last})
            if (known && known->from > at && known->from < stop)
                stop = known->from, joined = known;
        qint64 pos = at;
        bool found = false;
        if (m_file.seek(at)) {
            while (pos < stop) {
                const QByteArray chunk = m_file.read(qMin(kMemoReadChunk, stop - pos));
                if (chunk.isEmpty())
                    break;
                qsizetype length = chunk.indexOf('\x1A');
                found = length >= 0;
                if (!found)
                    length = chunk.size();
                for (qsizetype i = length - 1; i >= 0; --i)
                    if (!blank(chunk.at(i))) {
                        span.lastKept = pos + i;
                        break;
                    }
                pos += length;
                if (found)
                    break;
            }
        }
        if (found) {
            span.end = pos;
            span.marked = true;
        } else if (joined && pos == stop) {
            span.end = joined->end;
            span.marked = joined->marked;
            if (joined->lastKept >= 0)
                span.lastKept = joined->lastKept;
        }
        (span.marked ? m_last : m_unmarked) = span;
        return span;
    }

    QFile m_file;
    QByteArray m_codePage;
    qint64 m_limit;
    qint64 m_size = 0;
    qint64 m_blockSize = kDbase3MemoBlock;
    std::optional<MemoSpan> m_unmarked; // the text that runs to the file's end without a mark
    std::optional<MemoSpan> m_last;     // the last text searched that ends at its mark
};

QVariant fieldValue(const Field &field, const QByteArray &raw, QStringDecoder &decode, MemoFile &memo, QString *damage)
{
    const QString text = trimEnd(decode(raw));
    switch (field.type) {
    case 'C': return text.isEmpty() ? QVariant() : QVariant(text); // a blank field has no value
    case 'N':
    case 'F': {
        // A whole number that 64 bits hold is that number; any other value
        // stays the text the file holds, so that nothing is rounded before
        // the column it goes into decides what it can take, and a value it
        // cannot take is named as the file writes it.
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(t);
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
                *damage = unreadableMemo(memoPastTheEnd());
                return QVariant();
            }
        }
        if (block <= 0)
            return QVariant();
        const QString memoText = memo.read(block, damage);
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
    DbfFolder(const QString &folder, qint64 memoLimit) : m_dir(folder), m_memoLimit(memoLimit)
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

    // Counting reads no value, so no memo is searched for it.
    qint64 rowCount(const QString &table) const override
    {
        qint64 n = 0;
        records(table, false, [&n](const QVariantList &) {
            ++n;
            return true;
        });
        return n;
    }

    void readRows(const QString &table, const std::function<bool(const QVariantList &)> &row) const override
    {
        records(table, true, row);
    }

    QStringList damage() const override { return m_damage; }

private:
    // The table's records that are not deleted, with their values or (for a
    // count) without.
    void records(const QString &table, bool withValues, const std::function<bool(const QVariantList &)> &row) const
    {
        const TableFile t = header(table);
        QFile f(t.path);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(t.headerLength))
            throw SourceError(
                QStringLiteral("A(z) %1 nem olvasható: %2").arg(t.path, fileReadFailureReason(f.error(), t.path)));
        MemoFile memo(t.memoPath, t.codePage, m_memoLimit);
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
            for (const Field &field : withValues ? t.fields : QList<Field>()) {
                QString damage;
                values << fieldValue(field, record.mid(1 + field.offset, field.length), decode, memo, &damage);
                if (!damage.isEmpty())
                    note(QStringLiteral("%1, %2. sor, %3: %4, nem került át.")
                             .arg(QFileInfo(t.path).completeBaseName())
                             .arg(index)
                             .arg(field.name, damage));
            }
            if (!row(values))
                return;
        }
    }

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
    qint64 m_memoLimit;
    mutable QStringList m_damage;
    mutable QSet<QString> m_seen;
};

} // namespace

std::unique_ptr<DbfSource> openDbfFolder(const QString &folder, qint64 memoLimit)
{
    return std::make_unique<DbfFolder>(folder, memoLimit);
}

} // namespace lum::exchange
