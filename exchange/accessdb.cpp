// mdbtools' header comes first, so that glib's names do not meet Qt's macros.
// It includes glib and the C library inside extern "C", where glib's C++
// parts cannot stand, so those are included before it (their guards then
// make its own includes empty).
#include <glib.h>
#include <iconv.h>
#include <locale.h>
#include <mdbtools.h>

#include "exchange/accessdb.h"

#include "platform/process.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lum::exchange {

namespace {

// Where the engine's name stands in the first page of every Access file.
constexpr qint64 kSignatureOffset = 4;
constexpr char kJetSignature[] = "Standard Jet DB";
constexpr char kAceSignature[] = "Standard ACE DB";
constexpr qint64 kSignatureLength = sizeof(kJetSignature) - 1;

// The longest text or memo value read whole, in UTF-8 bytes. mdbtools cuts a
// value at this size, so a value that reaches it is refused rather than cut.
constexpr size_t kTextLimitBytes = 1024 * 1024;
// An OLE field is read a data page at a time into its bound buffer.
constexpr size_t kOleChunkBytes = 64 * 1024;
// A Decimal field is bound to a buffer that receives the text of its number.
constexpr size_t kDecimalTextBytes = 256;

// Access dates count days from this day; the fraction is the time of day.
const QDate kAccessDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;
// Far beyond the years Access accepts (100 to 9999); only guards the arithmetic.
constexpr qint64 kLargestDayNumber = 100000000;
constexpr int kCurrencyScale = 10000;

QString sourceName(const QString &path) { return QFileInfo(path).fileName(); }

// A Single as Access shows it: its shortest decimal form, as a double.
double singleAsShown(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

qint64 littleEndian64(const unsigned char *bytes)
{
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return qint64(value);
}

struct TableFree {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

struct HandleClose {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};

// An Access file whose tables are learnt once, when it is opened.
class ListedSource : public SourceDb {
public:
    QStringList tables() const override
    {
        QStringList names;
        for (const Table &t : m_tables)
            names << t.name;
        return names;
    }
    QStringList columns(const QString &table) const override { return find(table).columns; }
    qint64 rowCount(const QString &table) const override { return find(table).rows; }

protected:
    struct Table {
        QString name;
        QStringList columns;
        qint64 rows = 0;
        MdbCatalogEntry *entry = nullptr; // in the process that reads the file
    };

    explicit ListedSource(const QString &path) : m_name(sourceName(path)) {}

    const Table &find(const QString &name) const
    {
        for (const Table &t : m_tables)
            if (t.name == name)
                return t;
        for (const Table &t : m_tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return t;
        throw SourceError(QStringLiteral("A(z) %1 állományban nincs %2 tábla.").arg(m_name, name));
    }

    QString m_name;
    std::vector<Table> m_tables;
};

// The reader itself, inside the process that runs it: the child process of
// the reader sub-command (below); the program never opens an Access file in
// its own process, so a damaged file cannot take it down.
class AccessSource final : public ListedSource {
public:
    explicit AccessSource(const QString &path) : ListedSource(path)
    {
        if (!QFileInfo::exists(path))
            throw SourceError(QStringLiteral("Nem található: %1").arg(path));
        if (!isAccessFile(path))
            throw SourceError(QStringLiteral("%1 nem Access-adatbázis.").arg(m_name));
        // Names and text come as UTF-8; Jet 3 files hold their text in the
        // Windows code page of the machine that wrote them, which for this
        // program's users is Windows-1250 (mdbtools would take Windows-1252).
        // mdbtools reads both settings when a file is opened.
        qputenv("MDB_ICONV", "UTF-8");
        qputenv("MDB_JET3_CHARSET", "CP1250");
        m_mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
        if (!m_mdb)
            throw SourceError(QStringLiteral("A(z) %1 Access-adatbázis nem nyitható meg.").arg(m_name));
        mdb_set_bind_size(m_mdb.get(), kTextLimitBytes);
        if (!mdb_read_catalog(m_mdb.get(), MDB_TABLE))
            throw SourceError(QStringLiteral("A(z) %1 táblái nem olvashatók.").arg(m_name));
        for (unsigned int i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
                continue;
            TablePtr table = readTable(entry);
            Table t;
            t.entry = entry;
            t.name = QString::fromUtf8(entry->object_name);
            t.rows = table->num_rows;
            for (unsigned int c = 0; c < table->num_cols; ++c)
                t.columns << QString::fromUtf8(column(table.get(), c)->name);
            m_tables.push_back(t);
        }
    }

    void readRows(const QString &tableName, const std::function<bool(const QVariantList &)> &row) const override
    {
        const Table &t = find(tableName);
        TablePtr table = readTable(t.entry);
        MdbHandle *mdb = m_mdb.get();
        const unsigned int count = table->num_cols;

        // OLE fields are read from their bound header; Decimal fields as the
        // text that mdbtools makes of them. Everything else is decoded from
        // the row's bytes below.
        std::vector<std::vector<char>> buffers(count);
        for (unsigned int c = 0; c < count; ++c) {
            MdbColumn *col = column(table.get(), c);
            if (col->col_type == MDB_OLE)
                buffers[c].resize(kOleChunkBytes);
            else if (col->col_type == MDB_NUMERIC)
                buffers[c].resize(kDecimalTextBytes);
            if (!buffers[c].empty())
                mdb_bind_column(table.get(), int(c + 1), buffers[c].data(), nullptr);
        }

        std::vector<MdbField> fields(count);
        QVariantList values;
        qint64 number = 0;
        mdb_rewind_table(table.get());
        while (mdb_fetch_row(table.get())) {
            ++number;
            // mdb_fetch_row has read the row before the current one; take it
            // apart again to learn which fields are null (an empty text and a
            // null are not the same, and the bound values do not tell them apart).
            int start = 0;
            size_t size = 0;
            if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0
                || mdb_crack_row(table.get(), start & 0x1fff, size, fields.data()) < int(count))
                throw rowError(t, number, QString());
            values = QVariantList(count);
            for (unsigned int f = 0; f < count; ++f) {
                const MdbField &field = fields[f];
                if (field.colnum < 0 || unsigned(field.colnum) >= count)
                    throw rowError(t, number, QString());
                MdbColumn *col = column(table.get(), unsigned(field.colnum));
                values[field.colnum] = value(t, number, col, field, buffers[field.colnum]);
            }
            if (!row(values))
                break;
        }
    }

private:
    static MdbColumn *column(MdbTableDef *table, unsigned int index)
    {
        return static_cast<MdbColumn *>(g_ptr_array_index(table->columns, index));
    }

    TablePtr readTable(MdbCatalogEntry *entry) const
    {
        TablePtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            throw SourceError(QStringLiteral("A(z) %1 állomány %2 táblája nem olvasható.")
                                  .arg(m_name, QString::fromUtf8(entry->object_name)));
        return table;
    }

    SourceError rowError(const Table &t, qint64 number, const QString &columnName) const
    {
        if (columnName.isEmpty())
            return SourceError(QStringLiteral("A(z) %1 állomány %2 táblájának %3. sora nem olvasható.")
                                   .arg(m_name, t.name)
                                   .arg(number));
        return SourceError(QStringLiteral("A(z) %1 állomány %2 táblájának %3. sorában a(z) %4 mező nem olvasható.")
                               .arg(m_name, t.name)
                               .arg(number)
                               .arg(columnName));
    }

    QVariant value(const Table &t, qint64 number, MdbColumn *col, const MdbField &field,
                   std::vector<char> &buffer) const
    {
        MdbHandle *mdb = m_mdb.get();
        // A Yes/No field keeps its value in the row's null mask: set means yes.
        if (col->col_type == MDB_BOOL)
            return QVariant(!field.is_null);
        if (field.is_null)
            return QVariant();
        // The field's bytes must lie in the row's page, and be as many as its type needs.
        if (field.start < 0 || field.siz < 0 || size_t(field.start) + size_t(field.siz) > sizeof(mdb->pg_buf))
            throw rowError(t, number, QString::fromUtf8(col->name));
        const unsigned char *bytes = mdb->pg_buf + field.start;
        const auto needs = [&](int length) {
            if (field.siz < length)
                throw rowError(t, number, QString::fromUtf8(col->name));
        };
        switch (col->col_type) {
        case MDB_BYTE:
            needs(1);
            return qint64(bytes[0]);
        case MDB_INT:
            needs(2);
            return qint64(qint16(mdb_get_int16(mdb->pg_buf, field.start)));
        case MDB_LONGINT:
        case MDB_COMPLEX:
            needs(4);
            return qint64(qint32(mdb_get_int32(mdb->pg_buf, field.start)));
        case MDB_FLOAT:
            needs(4);
            return singleAsShown(mdb_get_single(mdb->pg_buf, field.start));
        case MDB_DOUBLE:
            needs(8);
            return mdb_get_double(mdb->pg_buf, field.start);
        case MDB_MONEY:
            needs(8);
            return double(littleEndian64(bytes)) / kCurrencyScale;
        case MDB_DATETIME: {
            needs(8);
            const QVariant date = accessDateValue(mdb_get_double(mdb->pg_buf, field.start));
            if (date.isNull())
                throw rowError(t, number, QString::fromUtf8(col->name));
            return date;
        }
        case MDB_BINARY:
        case MDB_REPID:
            return QByteArray(reinterpret_cast<const char *>(bytes), field.siz);
        case MDB_TEXT:
        case MDB_MEMO: {
            char *text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, col->col_type, field.siz);
            const size_t length = text ? std::strlen(text) : 0;
            const QString result = QString::fromUtf8(text, qsizetype(length));
            g_free(text);
            if (length + 1 >= kTextLimitBytes)
                throw rowError(t, number, QString::fromUtf8(col->name));
            return result;
        }
        case MDB_NUMERIC:
            return QString::fromUtf8(buffer.data());
        case MDB_OLE: {
            size_t size = 0;
            void *data = mdb_ole_read_full(mdb, col, &size);
            const QByteArray result(static_cast<const char *>(data), qsizetype(size));
            free(data);
            return result;
        }
        default:
            throw rowError(t, number, QString::fromUtf8(col->name));
        }
    }

    std::unique_ptr<MdbHandle, HandleClose> m_mdb;
};

} // namespace

QVariant accessDateValue(double stored)
{
    // Before 30 Dec 1899 the whole part counts days back while the fraction
    // still counts forward from midnight, so the two are taken apart as
    // Access does.
    if (!std::isfinite(stored))
        return {};
    const double wholeDays = std::trunc(stored);
    if (std::fabs(wholeDays) > double(kLargestDayNumber))
        return {};
    qint64 days = qint64(wholeDays);
    qint64 ms = std::llround(std::fabs(stored - wholeDays) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += stored < 0 ? -1 : 1;
    }
    const QDate date = kAccessDayZero.addDays(days);
    if (!date.isValid())
        return {};
    if (ms == 0)
        return date;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

bool isAccessFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kSignatureOffset))
        return false;
    const QByteArray signature = file.read(kSignatureLength);
    return signature == QByteArray(kJetSignature) || signature == QByteArray(kAceSignature);
}

namespace {

// The reader's stream (the header tells its form).
enum class Frame : char {
    Table = 'T',
    Row = 'R',
    End = 'E',
    Error = 'X',
};
enum class Tag : char {
    Null = 'N',
    Text = 'S',
    Integer = 'I',
    Double = 'D',
    Bool = 'B',
    Date = 'd',
    DateTime = 't',
    Bytes = 'Y',
};
// A frame longer than this is a damaged stream, never a row of these files.
constexpr quint32 kLargestFrame = 256u * 1024 * 1024;
// More columns than any table of these files has (Access allows 255): a
// frame that counts more is damaged, and is refused before its values are
// gathered.
constexpr quint32 kMostColumns = 4096;
const QString kGarbled = QStringLiteral("az olvasó érthetetlen adatot küldött");

QString &readerProgram()
{
    static QString program;
    return program;
}

std::function<void()> &readerWaiting()
{
    static std::function<void()> waiting;
    return waiting;
}

AccessReaderLimits &readerLimits()
{
    static AccessReaderLimits limits;
    return limits;
}

// One frame's bytes, built value by value.
class FrameEncoder {
public:
    explicit FrameEncoder(Frame kind) { m_bytes.append(char(kind)); }
    void text(const QString &value) { bytes(value.toUtf8()); }
    void bytes(const QByteArray &value)
    {
        count(value.size());
        m_bytes.append(value);
    }
    void count(qsizetype n) { number(quint32(n)); }
    void integer(qint64 n) { number(quint64(n)); }
    void value(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType: tag(Tag::Null); return;
        case QMetaType::QString:
            tag(Tag::Text);
            text(v.toString());
            return;
        case QMetaType::LongLong:
            tag(Tag::Integer);
            integer(v.toLongLong());
            return;
        case QMetaType::Double: {
            const double d = v.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof(bits));
            tag(Tag::Double);
            number(bits);
            return;
        }
        case QMetaType::Bool:
            tag(Tag::Bool);
            m_bytes.append(char(v.toBool() ? 1 : 0));
            return;
        case QMetaType::QDate:
            tag(Tag::Date);
            integer(v.toDate().toJulianDay());
            return;
        case QMetaType::QDateTime:
            tag(Tag::DateTime);
            integer(v.toDateTime().toMSecsSinceEpoch());
            return;
        case QMetaType::QByteArray:
            tag(Tag::Bytes);
            bytes(v.toByteArray());
            return;
        default: throw SourceError(kGarbled); // the reader makes no other kind
        }
    }
    const QByteArray &payload() const { return m_bytes; }

private:
    void tag(Tag t) { m_bytes.append(char(t)); }
    template <typename N>
    void number(N n)
    {
        const N big = qToBigEndian(n);
        m_bytes.append(reinterpret_cast<const char *>(&big), sizeof(big));
    }
    QByteArray m_bytes;
};

// A frame's bytes read value by value; any read past the end, or a value
// of no known form, makes the whole frame no frame.
class FrameDecoder {
public:
    explicit FrameDecoder(const QByteArray &payload) : m_bytes(payload) {}
    bool sound() const { return m_sound; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    char byte()
    {
        const QByteArrayView b = take(1);
        return b.isEmpty() ? 0 : b.at(0);
    }
    quint32 count() { return number<quint32>(); }
    qint64 integer() { return qint64(number<quint64>()); }
    QByteArray bytes() { return take(count()).toByteArray(); }
    QString text()
    {
        const QByteArrayView utf8 = take(count());
        QString value = QString::fromUtf8(utf8);
        if (value.isNull() && m_sound)
            value = QString(QLatin1String("")); // an empty text is still a text
        return value;
    }
    QVariant value()
    {
        switch (Tag(byte())) {
        case Tag::Null: return QVariant();
        case Tag::Text: return text();
        case Tag::Integer: return integer();
        case Tag::Double: {
            const quint64 bits = number<quint64>();
            double d = 0;
            std::memcpy(&d, &bits, sizeof(d));
            return d;
        }
        case Tag::Bool: {
            const char b = byte();
            if (b != 0 && b != 1)
                break;
            return bool(b);
        }
        case Tag::Date: {
            const QDate date = QDate::fromJulianDay(integer());
            if (!date.isValid())
                break;
            return date;
        }
        case Tag::DateTime: {
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(integer(), Qt::UTC);
            if (!when.isValid())
                break;
            return when;
        }
        case Tag::Bytes: return bytes();
        }
        m_sound = false;
        return QVariant();
    }

private:
    QByteArrayView take(qint64 n)
    {
        if (!m_sound || n < 0 || n > m_bytes.size() - m_at) {
            m_sound = false;
            return {};
        }
        const QByteArrayView part = QByteArrayView(m_bytes).sliced(m_at, qsizetype(n));
        m_at += qsizetype(n);
        return part;
    }
    template <typename N>
    N number()
    {
        const QByteArrayView b = take(sizeof(N));
        return b.isEmpty() ? N(0) : qFromBigEndian<N>(b.data());
    }
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    bool m_sound = true;
};

class FrameWriter {
public:
    explicit FrameWriter(int fd) { m_out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle); }
    void write(const FrameEncoder &frame)
    {
        const QByteArray &payload = frame.payload();
        const quint32 length = qToBigEndian(quint32(payload.size()));
        m_out.write(reinterpret_cast<const char *>(&length), sizeof(length));
        m_out.write(payload);
    }
    void flush() { m_out.flush(); }

private:
    QFile m_out;
};

} // namespace

std::optional<AccessReaderFrame> decodeAccessReaderFrame(const QByteArray &payload)
{
    FrameDecoder in(payload);
    AccessReaderFrame frame;
    frame.kind = in.byte();
    switch (Frame(frame.kind)) {
    case Frame::Table: {
        frame.text = in.text();
        const quint32 columns = in.count();
        if (columns > kMostColumns)
            return std::nullopt;
        for (quint32 n = columns; n > 0 && in.sound(); --n)
            frame.columns << in.text();
        frame.rows = in.integer();
        if (frame.rows < 0)
            return std::nullopt;
        break;
    }
    case Frame::Row: {
        const quint32 values = in.count();
        if (values > kMostColumns)
            return std::nullopt;
        for (quint32 n = values; n > 0 && in.sound(); --n)
            frame.values << in.value();
        break;
    }
    case Frame::End: break;
    case Frame::Error: frame.text = in.text(); break;
    default: return std::nullopt;
    }
    if (!in.sound() || !in.atEnd())
        return std::nullopt;
    return frame;
}

namespace {

// The reader's child process, read frame by frame.
class ReaderProcess {
public:
    ReaderProcess(const QString &path, const QStringList &arguments) : m_name(sourceName(path))
    {
        const QString program = readerProgram().isEmpty() ? QCoreApplication::applicationFilePath() : readerProgram();
        const AccessReaderLimits limits = readerLimits();
        m_process.setProgram(program);
        m_process.setArguments(QStringList{QString::fromLatin1(kReadAccessCommand), path} + arguments);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // Bounds the child's memory and processor time; no core file keeps
        // the patient data it held.
        m_process.setChildProcessModifier([limits] {
            const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
            const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds)};
            const rlimit core{0, 0};
            setrlimit(RLIMIT_AS, &memory);
            setrlimit(RLIMIT_CPU, &cpu);
            setrlimit(RLIMIT_CORE, &core);
        });
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted(limits.quietSeconds * 1000))
            throw SourceError(
                QStringLiteral("A(z) %1 nem olvasható: az olvasó program (%2) nem indítható").arg(m_name, program));
    }
    ~ReaderProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    ReaderProcess(const ReaderProcess &) = delete;
    ReaderProcess &operator=(const ReaderProcess &) = delete;

    // The next frame. A reader that ends without its last frame (a crash, a
    // limit reached), falls silent for too long, or sends what is no frame,
    // is stopped and the file named; its refusal ends the reading with its
    // own text.
    AccessReaderFrame next()
    {
        const int quietMs = readerLimits().quietSeconds * 1000;
        quint32 length = 0;
        for (;;) {
            if (m_buffer.size() >= qsizetype(sizeof(length))) {
                length = qFromBigEndian<quint32>(m_buffer.constData());
                if (length > kLargestFrame)
                    fail(kGarbled);
                if (m_buffer.size() >= qsizetype(sizeof(length) + length))
                    break;
            }
            if (m_process.bytesAvailable() == 0 && !waitForOutput(quietMs)) {
                if (m_process.state() != QProcess::NotRunning)
                    fail(QStringLiteral("az olvasás %1 másodperc alatt sem haladt").arg(quietMs / 1000));
                if (m_process.bytesAvailable() == 0)
                    fail(QStringLiteral("az olvasás megszakadt"));
            }
            m_buffer += m_process.readAllStandardOutput();
        }
        std::optional<AccessReaderFrame> frame = decodeAccessReaderFrame(m_buffer.mid(sizeof(length), length));
        m_buffer.remove(0, sizeof(length) + length);
        if (!frame)
            fail(kGarbled);
        if (Frame(frame->kind) == Frame::Error) {
            stop();
            throw SourceError(frame->text);
        }
        return std::move(*frame);
    }

    // The frame just read is not what was asked for.
    void expect(bool sound)
    {
        if (!sound)
            fail(kGarbled);
    }

    [[noreturn]] void fail(const QString &reason)
    {
        stop();
        throw SourceError(QStringLiteral("A(z) %1 nem olvasható: %2").arg(m_name, reason));
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    // Waits up to quietMs for output, in slices with the waiting function
    // between them when there is one.
    bool waitForOutput(int quietMs)
    {
        return process::waitInSlices(
            m_process, quietMs, [this](int ms) { return m_process.waitForReadyRead(ms); }, readerWaiting());
    }

    QString m_name;
    QProcess m_process;
    QByteArray m_buffer;
};

// An Access file seen through the reader's child process: the tables at
// opening, then one child for each reading of a table's rows.
class ChildAccessSource final : public ListedSource {
public:
    explicit ChildAccessSource(const QString &path) : ListedSource(path), m_path(path)
    {
        if (!QFileInfo::exists(path))
            throw SourceError(QStringLiteral("Nem található: %1").arg(path));
        ReaderProcess reader(path, {});
        for (AccessReaderFrame frame = reader.next(); Frame(frame.kind) != Frame::End; frame = reader.next()) {
            reader.expect(Frame(frame.kind) == Frame::Table);
            Table t;
            t.name = frame.text;
            t.columns = frame.columns;
            t.rows = frame.rows;
            m_tables.push_back(t);
        }
    }

    void readRows(const QString &tableName, const std::function<bool(const QVariantList &)> &row) const override
    {
        const Table &t = find(tableName);
        ReaderProcess reader(m_path, {t.name});
        qint64 read = 0;
        for (AccessReaderFrame frame = reader.next(); Frame(frame.kind) != Frame::End; frame = reader.next()) {
            const QVariantList &values = frame.values;
            reader.expect(Frame(frame.kind) == Frame::Row && values.size() == t.columns.size());
            // A table that goes on past its own count is damaged (its pages
            // run in a circle): it would never end.
            if (++read > t.rows)
                reader.fail(QStringLiteral("a(z) %1 tábla több sort ad, mint amennyit nyilvántart").arg(t.name));
            if (!row(values))
                return;
        }
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<SourceDb> openAccessSource(const QString &path, const QString &password)
{
    Q_UNUSED(password); // not needed to read the file (see the header)
    return std::make_unique<ChildAccessSource>(path);
}

void setAccessReaderProgram(const QString &path)
{
    readerProgram() = path;
}

AccessReaderLimits accessReaderLimits()
{
    return readerLimits();
}

void setAccessReaderLimits(const AccessReaderLimits &limits)
{
    readerLimits() = limits;
}

void setAccessReaderWaiting(std::function<void()> waiting)
{
    readerWaiting() = std::move(waiting);
}

int runAccessReader(int argc, char **argv)
{
    int at = 1;
    while (at < argc && std::strcmp(argv[at], kReadAccessCommand) != 0)
        ++at;
    if (at + 1 >= argc) {
        std::fprintf(stderr, "usage: lumaren %s FILE [TABLE]\n", kReadAccessCommand);
        return 2;
    }
    // The frames go to the original standard output; anything the library
    // prints on its own goes to the error output instead.
    const int frames = ::dup(STDOUT_FILENO);
    if (frames < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    FrameWriter out(frames);
    const QString path = QFile::decodeName(argv[at + 1]);
    try {
        const AccessSource source(path);
        if (at + 2 < argc) {
            source.readRows(QString::fromLocal8Bit(argv[at + 2]), [&](const QVariantList &row) {
                FrameEncoder frame(Frame::Row);
                frame.count(row.size());
                for (const QVariant &value : row)
                    frame.value(value);
                out.write(frame);
                return true;
            });
        } else {
            for (const QString &table : source.tables()) {
                FrameEncoder frame(Frame::Table);
                frame.text(table);
                const QStringList columns = source.columns(table);
                frame.count(columns.size());
                for (const QString &column : columns)
                    frame.text(column);
                frame.integer(source.rowCount(table));
                out.write(frame);
            }
        }
        out.write(FrameEncoder(Frame::End));
    } catch (const SourceError &e) {
        FrameEncoder frame(Frame::Error);
        frame.text(e.text());
        out.write(frame);
    }
    out.flush();
    return 0;
}

} // namespace lum::exchange
