#include "fundreport/eureport.h"

#include "data/collation.h"
#include "data/database.h"
#include "data/readahead.h"
#include "fundreport/outputfolder.h"
#include "fundreport/period.h"
#include "fundreport/runrecord.h"
#include "fundreport/sqliterows.h"
#include "platform/ansitext.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/folderwork.h"
#include "platform/replacefile.h"
#include "platform/replaceset.h"
#include "print/document.h"
#include "print/textitem.h"
#include "print/units.h"
#include "shell/lookups.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

using lum::data::DbFile;

namespace lum::fundreport {
namespace {

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The report file and its copy in the output folder, written as the records
// come and given their names together, all on a helper thread
// (mounts::FolderWork): an output folder that stops answering meanwhile holds
// that thread, never the window, and the run is told once the folder does not
// answer when asked. The set and its files live and go on that thread; what
// is handed to it waits there, and once more than kBacklog waits the run
// waits for it (its events running), which also tells early a folder that
// does not answer. Given up, nothing more is written, and the set, never
// committed, removes its temporary files once the folder answers again.
class StreamedFiles {
public:
    // copyPath empty: the output folder is the working folder. The set is
    // the run's (its id, runId).
    StreamedFiles(const QString &copyPath, const QString &path, const QString &folder, const QByteArray &runId)
        : m_folder(folder)
    {
        auto holder = std::make_shared<Holder>();
        m_holder = holder;
        m_work.keep(holder);
        m_work.post([holder, copyPath, path, runId](const std::atomic<bool> &) {
            holder->files = std::make_unique<Files>(runId);
            Files &f = *holder->files;
            f.copy = copyPath.isEmpty() ? nullptr : &f.set.add(copyPath);
            f.file = &f.set.add(path);
            if (f.copy)
                f.copy->sumLike(*f.file); // the same bytes, summed once
        });
    }
    // Waits for the files to go (the temporary files of a set not committed).
    ~StreamedFiles()
    {
        if (m_stuck)
            return;
        m_work.post([holder = m_holder.lock()](const std::atomic<bool> &) {
            if (holder)
                holder->files.reset();
        });
        waitForWork();
    }
    StreamedFiles(const StreamedFiles &) = delete;
    StreamedFiles &operator=(const StreamedFiles &) = delete;

    void write(QByteArrayView part)
    {
        if (m_stuck || part.isEmpty())
            return;
        m_backlog += part.size();
        m_work.post([holder = m_holder.lock(), bytes = QByteArray(part.data(), part.size())](const std::atomic<bool> &) {
            if (!holder->files)
                return;
            Files &f = *holder->files;
            f.file->write(bytes.constData(), bytes.size());
            if (f.copy)
                f.copy->write(bytes.constData(), bytes.size());
        });
        if (m_backlog > kBacklog)
            waitForWork();
    }
    // Gives both files their names, or neither.
    FileResult commit(qsizetype size)
    {
        if (m_stuck)
            return folderNotAnswering();
        // Not made: the files are written again whole, which names the fault.
        auto end = std::make_shared<std::pair<FileResult, QStringList>>(FileResult{lum::err::PathFileAccess, 0},
                                                                        QStringList());
        m_work.post([holder = m_holder.lock(), end, size](const std::atomic<bool> &) {
            if (!holder->files)
                return;
            files::ReplacementSet &set = holder->files->set;
            end->first = fileResult(set.commit(), set.failedPath(), size);
            end->second = set.keptPaths();
        });
        waitForWork();
        if (m_stuck)
            return folderNotAnswering();
        m_keptPaths = end->second;
        return end->first;
    }
    // Whether the output folder did not answer while the files were written.
    bool notAnswering() const { return m_stuck; }
    QStringList keptPaths() const { return m_keptPaths; }

private:
    static constexpr qsizetype kBacklog = 8 << 20;
    struct Files {
        explicit Files(const QByteArray &runId) : set(reportFileSet(files::SettleFirst::No, runId)) {}
        // The run settled the killed runs as it began.
        files::ReplacementSet set;
        files::Replacement *copy = nullptr;
        files::Replacement *file = nullptr;
    };
    struct Holder {
        std::unique_ptr<Files> files;
    };

    void waitForWork()
    {
        m_backlog = 0;
        try {
            if (m_work.wait(m_folder) == mounts::FolderWork::End::NoAnswer)
                m_stuck = true;
        } catch (...) {
            // A step that could not run (no memory left): its later steps
            // are dropped, the commit is not made.
        }
    }

    QString m_folder;
    mounts::FolderWork m_work;
    // The thread's own: the window's thread never lets go of the last hold.
    std::weak_ptr<Holder> m_holder;
    qsizetype m_backlog = 0;
    bool m_stuck = false;
    QStringList m_keptPaths;
};

// A record's UTF-8 line, written into a buffer kept from one record to the
// next: no text is made or grown per field.
class LineWriter {
public:
    explicit LineWriter(QByteArray &room) : m_room(room) {}

    // Right-aligned behind blanks; a value longer than its field is refused.
    void put(QByteArrayView value, int width)
    {
        const qsizetype size = charCount(value);
        if (size > width)
            throw ReportError(errnum::TooLong);
        const qsizetype blanks = width - size;
        const qsizetype end = m_used + blanks + value.size();
        if (end > m_room.size())
            m_room.resize(std::max(end, 2 * m_room.size()));
        char *to = m_room.data() + m_used;
        std::memset(to, ' ', size_t(blanks));
        if (!value.isEmpty())
            std::memcpy(to + blanks, value.data(), size_t(value.size()));
        m_used = end;
    }
    QByteArrayView line() const { return {m_room.constData(), m_used}; }

private:
    QByteArray &m_room;
    qsizetype m_used = 0;
};

// Blanks only at both ends, as the name is typed.
QByteArrayView trimBlanks(QByteArrayView s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == ' ')
        ++from;
    while (to > from && s.at(to - 1) == ' ')
        --to;
    return s.sliced(from, to - from);
}

// The texts of one record, UTF-8, empty for a missing value.
struct EuTexts {
    bool dateMissing = false;
    QByteArrayView F_DATUM, NYOMT_JELL, MUNK_AZON, ELLAT_AZON, BIZT_SZAM, BIZT_ORSZ, BIZT_AZON, EKARTYA, EKARTYA_LE,
        NYOMT_TOL, NYOMT_IG, BIZT_NEV, BIZT_VAROS, BIZT_CIM;
    bool hasPatient = false;
    QByteArrayView Nem, Szul_dat, Neve;
};

// The surname (up to the first blank) and the given names (the rest).
std::pair<QByteArrayView, QByteArrayView> nameParts(QByteArrayView fullName)
{
    const QByteArrayView t = trimBlanks(fullName);
    const qsizetype p = t.indexOf(' ');
    if (p < 0)
        return {t, {}};
    return {t.first(p), t.sliced(p + 1)};
}

// Room kept from one record to the next.
struct EuRoom {
    QByteArray line, visit, birth, cardEnd, from, to, unit, gender, address;
};

QByteArrayView euLine(EuRoom &room, QByteArrayView periodCode, const EuTexts &s)
{
    if (s.dateMissing)
        throw ReportError(errnum::MissingValue);
    LineWriter line(room.line);
    const QByteArrayView visit = compactDate(s.F_DATUM, room.visit);
    line.put(periodCode, 6);
    line.put(s.NYOMT_JELL, 6);
    line.put(s.MUNK_AZON, 9);
    line.put(charsMid(s.MUNK_AZON, 5, 2, room.unit), 2);
    line.put(s.ELLAT_AZON, 9);
    line.put(visit, 8);
    line.put(visit, 8);
    line.put(s.BIZT_SZAM, 20);
    const auto [surname, givenNames] = nameParts(s.hasPatient ? s.Neve : QByteArrayView());
    line.put(s.hasPatient ? charsMid(s.Nem, 0, 1, room.gender) : QByteArrayView(), 1);
    line.put(s.hasPatient ? compactDate(s.Szul_dat, room.birth) : QByteArrayView(), 8);
    line.put(surname, 31);
    line.put(givenNames, 26);
    line.put(s.BIZT_ORSZ, 3);
    line.put(s.BIZT_AZON, 26);
    line.put(s.EKARTYA, 20);
    line.put(compactDate(s.EKARTYA_LE, room.cardEnd), 8);
    line.put(compactDate(s.NYOMT_TOL, room.from), 8);
    line.put(compactDate(s.NYOMT_IG, room.to), 8);
    line.put(s.BIZT_NEV, 30);
    room.address.resize(0);
    room.address.append(s.BIZT_VAROS).append(' ').append(s.BIZT_CIM);
    line.put(room.address, 40);
    return line.line();
}

// The code page's byte of each character of two UTF-8 bytes (U+0080 to
// U+07FF, every Hungarian letter), as the whole line's conversion gives it.
const std::array<char, 0x800> &twoByteChars()
{
    static const std::array<char, 0x800> table = [] {
        std::array<char, 0x800> t{};
        for (char16_t u = 0x80; u < 0x800; ++u)
            t[u] = lum::text::toCp1250(QString(QChar(u))).at(0);
        return t;
    }();
    return table;
}

constexpr quint64 kHighBits = 0x8080808080808080ull;

// Whether the next eight bytes are all ASCII.
bool asciiWord(const unsigned char *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return (word & kHighBits) == 0;
}

// The characters of a UTF-8 value made of ASCII and two-byte sequences
// only; -1 for any other byte, which Qt's rules decode instead.
qsizetype quickChars(QByteArrayView value)
{
    const auto *p = reinterpret_cast<const unsigned char *>(value.data());
    const auto *const end = p + value.size();
    qsizetype chars = 0;
    while (p != end) {
        if (end - p >= 8 && asciiWord(p)) {
            p += 8;
            chars += 8;
            continue;
        }
        if (*p < 0x80)
            ++p;
        else if (*p >= 0xC2 && *p <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80)
            p += 2;
        else
            return -1;
        ++chars;
    }
    return chars;
}

// Writes a value quickChars() took in the code page; returns the end.
char *writeQuick(char *to, QByteArrayView value)
{
    const auto &table = twoByteChars();
    const auto *p = reinterpret_cast<const unsigned char *>(value.data());
    const auto *const end = p + value.size();
    while (p != end) {
        if (end - p >= 8 && asciiWord(p)) {
            std::memcpy(to, p, 8);
            to += 8;
            p += 8;
        } else if (*p < 0x80) {
            *to++ = char(*p++);
        } else {
            *to++ = table[((p[0] & 0x1F) << 6) | (p[1] & 0x3F)];
            p += 2;
        }
    }
    return to;
}

bool isAsciiValue(QByteArrayView value)
{
    return quickChars(value) == value.size();
}

// Part of an ASCII text, cut at its end.
QByteArrayView asciiPart(QByteArrayView text, qsizetype from, qsizetype count)
{
    const qsizetype start = std::min(from, text.size());
    return text.sliced(start, std::min(count, text.size() - start));
}

// compactDate() of an ASCII date.
QByteArrayView asciiCompactDate(QByteArrayView date, char (&room)[8])
{
    qsizetype used = 0;
    for (const auto &[from, count] : {std::pair{0, 4}, std::pair{5, 2}, std::pair{8, 2}}) {
        const QByteArrayView part = asciiPart(date, from, count);
        if (!part.isEmpty())
            std::memcpy(room + used, part.data(), size_t(part.size()));
        used += part.size();
    }
    return {room, used};
}

// A record written straight into the file in the code page, field by field
// right-aligned behind blanks, as euLine() and the line's conversion make
// it: one byte a character, so a record takes its width and the line end.
// A value of any other character (three or four UTF-8 bytes, a malformed
// sequence) leaves the record to them, which decode it by Qt's rules; a
// value longer than its field is refused either way.
class QuickRecord {
public:
    explicit QuickRecord(char *to) : m_to(to) {}

    // false: a value the quick way does not take.
    bool put(std::initializer_list<QByteArrayView> parts, int width)
    {
        qsizetype chars = 0;
        for (const QByteArrayView part : parts) {
            const qsizetype n = quickChars(part);
            if (n < 0)
                return false;
            chars += n;
        }
        if (chars > width)
            throw ReportError(errnum::TooLong);
        std::memset(m_to, ' ', size_t(width - chars));
        m_to += width - chars;
        for (const QByteArrayView part : parts)
            m_to = writeQuick(m_to, part);
        return true;
    }
    void endLine()
    {
        *m_to++ = '\r';
        *m_to++ = '\n';
    }

private:
    char *m_to;
};

// euLine() and its conversion written at `to` (room for the record and its
// line end); false where a value needs the whole line's conversion.
bool quickEuLine(char *to, QByteArrayView periodCode, const EuTexts &s)
{
    if (s.dateMissing)
        throw ReportError(errnum::MissingValue);
    const QByteArrayView dates[] = {s.F_DATUM, s.EKARTYA_LE, s.NYOMT_TOL, s.NYOMT_IG, s.Szul_dat};
    for (const QByteArrayView date : dates)
        if (!isAsciiValue(date))
            return false;
    if (!isAsciiValue(s.MUNK_AZON) || (s.hasPatient && !isAsciiValue(s.Nem)))
        return false;
    char visitRoom[8], birthRoom[8], cardEndRoom[8], fromRoom[8], toRoom[8];
    const QByteArrayView visit = asciiCompactDate(s.F_DATUM, visitRoom);
    const auto [surname, givenNames] = nameParts(s.hasPatient ? s.Neve : QByteArrayView());
    const char blank = ' ';
    QuickRecord line(to);
    const bool quick = line.put({periodCode}, 6) && line.put({s.NYOMT_JELL}, 6) && line.put({s.MUNK_AZON}, 9)
                       && line.put({asciiPart(s.MUNK_AZON, 5, 2)}, 2) && line.put({s.ELLAT_AZON}, 9)
                       && line.put({visit}, 8) && line.put({visit}, 8) && line.put({s.BIZT_SZAM}, 20)
                       && line.put({s.hasPatient ? asciiPart(s.Nem, 0, 1) : QByteArrayView()}, 1)
                       && line.put({s.hasPatient ? asciiCompactDate(s.Szul_dat, birthRoom) : QByteArrayView()}, 8)
                       && line.put({surname}, 31) && line.put({givenNames}, 26) && line.put({s.BIZT_ORSZ}, 3)
                       && line.put({s.BIZT_AZON}, 26) && line.put({s.EKARTYA}, 20)
                       && line.put({asciiCompactDate(s.EKARTYA_LE, cardEndRoom)}, 8)
                       && line.put({asciiCompactDate(s.NYOMT_TOL, fromRoom)}, 8)
                       && line.put({asciiCompactDate(s.NYOMT_IG, toRoom)}, 8) && line.put({s.BIZT_NEV}, 30)
                       && line.put({s.BIZT_VAROS, QByteArrayView(&blank, 1), s.BIZT_CIM}, 40);
    if (quick)
        line.endLine();
    return quick;
}

// From this many sheets in the month its rows are read on a helper thread.
constexpr qint64 kReadAheadFromSheets = 2000;

// The sheets of a month with an EU sheet flag, their EU sheet and patient
// when they have one; in stored order.
const char *const kSelection =
    "SELECT b.F_datum, b.Szakrend, e.rowid, e.NYOMT_JELL, e.MUNK_AZON, e.ELLAT_AZON, e.BIZT_SZAM, e.BIZT_ORSZ, "
    "e.BIZT_AZON, e.EKARTYA, e.EKARTYA_LE, e.NYOMT_TOL, e.NYOMT_IG, e.BIZT_NEV, e.BIZT_VAROS, e.BIZT_CIM, "
    "p.ID, p.Nem, p.Szul_dat, p.Neve, b.rowid "
    "FROM BETEG b "
    "LEFT JOIN EU_ADATL e ON e.EU_AZON = b.Azonosito "
    "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
    // The month as a range of the visit date, which its index serves: the
    // index gives the month's rowids, SQLite sorts them, and the sheets are
    // read in that order, so no sort of the joined rows is needed.
    "WHERE b.rowid IN (SELECT rowid FROM BETEG WHERE F_datum >= ?1 AND F_datum < ?2) AND b.EU_LAP = '1' "
    "ORDER BY b.rowid";

QString euFileName(const Institution &institution)
{
    return QStringLiteral("LUM") + textOf(institution.Kvf_kod) + QStringLiteral(".INT");
}

} // namespace

NameParts splitName(const QString &fullName)
{
    const QByteArray utf8 = fullName.toUtf8();
    const auto [surname, givenNames] = nameParts(utf8);
    return {QString::fromUtf8(surname), QString::fromUtf8(givenNames)};
}

QString euRecord(const QString &periodCode, const EuSource &s)
{
    auto utf8 = [](const QVariant &v) { return v.isNull() ? QByteArray() : v.toString().toUtf8(); };
    const QByteArray texts[] = {utf8(s.F_DATUM),    utf8(s.NYOMT_JELL), utf8(s.MUNK_AZON), utf8(s.ELLAT_AZON),
                                utf8(s.BIZT_SZAM),  utf8(s.BIZT_ORSZ),  utf8(s.BIZT_AZON), utf8(s.EKARTYA),
                                utf8(s.EKARTYA_LE), utf8(s.NYOMT_TOL),  utf8(s.NYOMT_IG),  utf8(s.BIZT_NEV),
                                utf8(s.BIZT_VAROS), utf8(s.BIZT_CIM),   utf8(s.Nem),       utf8(s.Szul_dat),
                                utf8(s.Neve)};
    EuTexts t{s.F_DATUM.isNull(), texts[0],     texts[1],  texts[2],  texts[3],  texts[4],  texts[5],
              texts[6],           texts[7],     texts[8],  texts[9],  texts[10], texts[11], texts[12],
              texts[13],          s.hasPatient, texts[14], texts[15], texts[16]};
    EuRoom room;
    return QString::fromUtf8(euLine(room, periodCode.toUtf8(), t));
}

EuReport buildEuReport(const Institution &institution, const QString &month, const Progress &progress,
                       const FileMade &made)
{
    EuReport r;
    r.fileName = euFileName(institution);
    const QByteArray period = periodCode(month).toUtf8();
    const QVariantList range{month, nextMonth(month)};
    // The month's sheets, counted on the date index alone, with the rowids
    // they lie between: room for a record of each is taken at once (the file
    // is never moved while it grows, and pages it does not fill are never
    // touched), and they measure the progress.
    qint64 monthSheets = 0, firstRow = 0, lastRow = 0;
    {
        RowReader month(handleOf(lum::data::db(DbFile::Lumdata)),
                        QStringLiteral("SELECT COUNT(*), MIN(rowid), MAX(rowid) FROM BETEG WHERE F_datum >= ? AND "
                                       "F_datum < ?"),
                        range);
        if (month.step()) {
            monthSheets = month.integer(0);
            firstRow = month.integer(1);
            lastRow = month.integer(2);
        }
    }
    r.file.reserve((kEuRecordWidth + 2) * monthSheets);
    // One pass over the month: each record is made as its sheet is read. The
    // progress tells the month's sheets passed, as far as the rowid of the
    // sheet read shows it (the sheets are read in that order); the selected
    // sheets are known once the pass is over (a count before it would read
    // every sheet twice).
    if (progress)
        progress(0, int(monthSheets));
    QElapsedTimer sinceShown;
    sinceShown.start();
    // A month of many sheets is read ahead on a helper thread while its
    // records are made here.
    lum::data::ReadAhead q(lum::data::db(DbFile::Lumdata), QString::fromLatin1(kSelection), range,
                           monthSheets >= kReadAheadFromSheets, lum::data::ReadAhead::Texts::Utf8);
    qint64 rowAt = firstRow; // the rowid of the last sheet read
    auto shown = [&] {
        if (progress && sinceShown.elapsed() >= kProgressEveryMs && lastRow > firstRow) {
            progress(int(qMin(monthSheets - 1, monthSheets * (rowAt - firstRow) / (lastRow - firstRow))),
                     int(monthSheets));
            sinceShown.restart();
        }
    };
    QHash<QString, qsizetype> unitIndex;
    QHash<QByteArray, qsizetype> unitOfText; // each unit's text folded once
    EuRoom room;
    qint64 done = 0;
    qsizetype handedOn = 0; // the bytes of the file given to `made`
    constexpr qsizetype kPart = qsizetype(1) << 20;
    while (q.next(shown)) {
        ++done;
        rowAt = q.integer(20);
        shown();
        // A sheet without its EU sheet has nothing to report, and so is not
        // counted among the records the cover note says were sent.
        if (!q.isNull(2)) {
            EuTexts t;
            t.dateMissing = q.isNull(0);
            QByteArrayView *fields[] = {&t.F_DATUM,    nullptr,      nullptr,      &t.NYOMT_JELL, &t.MUNK_AZON,
                                        &t.ELLAT_AZON, &t.BIZT_SZAM, &t.BIZT_ORSZ, &t.BIZT_AZON,  &t.EKARTYA,
                                        &t.EKARTYA_LE, &t.NYOMT_TOL, &t.NYOMT_IG,  &t.BIZT_NEV,   &t.BIZT_VAROS,
                                        &t.BIZT_CIM,   nullptr,      &t.Nem,       &t.Szul_dat,   &t.Neve};
            for (int c = 0; c < 20; ++c)
                if (fields[c])
                    *fields[c] = q.utf8(c);
            t.hasPatient = !q.isNull(16);
            const qsizetype start = r.file.size();
            r.file.resize(start + kEuRecordWidth + 2);
            if (!quickEuLine(r.file.data() + start, period, t)) {
                r.file.resize(start);
                appendCp1250(r.file, euLine(room, period, t));
                r.file += "\r\n";
            }
            ++r.records;
            if (made && r.file.size() - handedOn >= kPart) {
                made(QByteArrayView(r.file).sliced(handedOn));
                handedOn = r.file.size();
            }
            const QByteArray unitText = q.utf8(1).toByteArray();
            auto known = unitOfText.constFind(unitText);
            if (known == unitOfText.cend()) {
                const QString unit = QString::fromUtf8(unitText);
                const QString key = lum::data::huFold(unit);
                auto it = unitIndex.constFind(key);
                if (it == unitIndex.cend()) {
                    it = unitIndex.insert(key, r.units.size());
                    r.units << EuUnit{unit, 0, {}};
                }
                known = unitOfText.insert(unitText, *it);
            }
            ++r.units[*known].sheets;
        }
    }
    r.sheets = done;
    if (made && r.file.size() > handedOn)
        made(QByteArrayView(r.file).sliced(handedOn));
    if (progress && r.sheets > 0)
        progress(int(r.sheets), int(r.sheets));
    return r;
}

void storeUnitCounts(const QList<EuUnit> &units)
{
    lum::data::Transaction t(DbFile::Lumseged);
    lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM Leval"));
    for (const EuUnit &u : units)
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO Leval (Szakrend, BekRekSzam) VALUES (?, ?)"),
                        {u.code, u.sheets});
    t.commit();
}

QList<EuUnit> readUnitCounts()
{
    QList<EuUnit> units;
    QSqlQuery q = lum::data::exec(DbFile::Lumseged, QStringLiteral("SELECT Szakrend, BekRekSzam FROM Leval ORDER BY rowid"));
    while (q.next())
        units << EuUnit{textOf(q.value(0)), q.value(1).toLongLong(), {}};
    return units;
}

EuRunResult runEuReport(const QString &month, const std::optional<FixedFolder> &outputFolder,
                        const RunFeedback &feedback)
{
    EuRunResult result;
    auto fail = [&](RunEnd end, int number) {
        result.end = end;
        result.number = number;
        if (number != 0)
            showWriterFailure(number, feedback.parent);
        return result;
    };
    auto failFile = [&](RunEnd end, const FileResult &file) {
        result.end = end;
        result.number = file.number;
        showWriterFailure(file, feedback.parent);
        return result;
    };
    auto failOn = [&](RunEnd end, const lum::data::DbError &e) {
        result.end = end;
        result.number = numberOf(e);
        showWriterFailure(e, feedback.parent);
        return result;
    };

    // The files of a run killed between their names are made one run's first.
    settleKilledRuns();

    // The fund code names the file: four digits, never a path.
    std::optional<Institution> institution;
    try {
        institution = readInstitution();
    } catch (const lum::data::DbError &e) {
        return failOn(RunEnd::NotRun, e);
    }
    static const QRegularExpression fundCode(QStringLiteral("^[0-9]{4}$"));
    if (!institution || !fundCode.match(textOf(institution->Kvf_kod)).hasMatch()) {
        lum::ui::msgBox(noInstitutionText(institution ? kFundCodeField : QString()),
                        lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba"), feedback.parent);
        return fail(RunEnd::NotRun, 0);
    }
    result.institution = *institution;

    // The file and its copy are written under their temporary names as the
    // records are made, so that at the end the disk has little left to do.
    // Where that fails in any way, the whole file is written again as it
    // always was, which tells what went wrong.
    const QString work = lum::data::workingFolder();
    const QString name = euFileName(*institution);
    const QString path = inFolder(work, name);
    const FixedFolder fixed = outputFolder.value_or(FixedFolder());
    const std::optional<QString> folder =
        resolveOutputFolder(outputFolder ? std::optional<QString>(fixed.path) : std::nullopt);
    // The folders are compared, the record marks the output folder and the
    // copy is written there as the records are made: a folder that does not
    // answer ends the run first. Its links are resolved where it is asked,
    // beside the window.
    mounts::Volume asked;
    if (folder) {
        asked = mounts::askFolder(QDir(*folder).absolutePath());
        if (!asked.answered)
            return failFile(RunEnd::NotRun, folderNotAnswering());
    }
    const QString outputResolved = asked.canonicalPath;
    // The copy in the output folder takes its name first (the likelier to
    // fail: a removable medium, a folder of another machine), then the
    // working folder's file; both or neither.
    const QString workResolved = QFileInfo(work).canonicalFilePath();
    const bool copied = folder && (workResolved.isEmpty() || workResolved != outputResolved);
    // The record marks the output folder and the copy is written there from
    // the first record on: only where the window showed the folder.
    // The folder has just answered: the table tells whether it is still there.
    if (const FileResult there = copied ? outputFolderThere(fixed, asked) : FileResult{}; !there.ok()) {
        result.end = RunEnd::NotRun;
        result.number = there.number;
        showWriterFailure(there, feedback.parent);
        return result;
    }
    // The files the run writes, for the next start should it be killed.
    const RunRecord record(RunKind::Eu, copied ? QStringList{inFolder(*folder, name), path} : QStringList{path});
    StreamedFiles streamed(copied ? inFolder(*folder, name) : QString(), path, copied ? *folder : work,
                           record.runId());
    const FileMade made = [&](QByteArrayView part) { streamed.write(part); };

    try {
        storeUnitCounts({});
        result.report = buildEuReport(*institution, month, feedback.writing, made);
    } catch (const ReportError &e) {
        return fail(RunEnd::Failed, e.number);
    } catch (const lum::data::DbError &e) {
        return failOn(RunEnd::Failed, e);
    }
    if (result.report.sheets == 0) {
        lum::ui::msgBox(kNoEuSheets, lum::ui::OkOnly | int(lum::ui::Exclamation), QString(), feedback.parent);
        result.end = RunEnd::NoData;
        return result;
    }

    // Everything the run and its cover note take from the databases is
    // taken before a file takes the report's name: a file another program
    // holds from now on fails the run with nothing under that name, and once
    // a file has it nothing is left that could fail the run but the files.
    if (feedback.delivering)
        feedback.delivering();
    try {
        storeUnitCounts(result.report.units);
        nameUnits(result.report.units);
    } catch (const lum::data::DbError &e) {
        return failOn(RunEnd::Failed, e);
    }
    if (!folder)
        return fail(RunEnd::Failed, int(lum::err::DiskNotReady));

    // Both files take their names together or not at all: a failed run
    // leaves the earlier report in both folders. Where the streamed files
    // fail in any way, both are written again whole, which names the fault.
    const QByteArray &bytes = result.report.file;
    const QString delivered = inFolder(*folder, name);
    // The copy was written as the records came: the names only while the
    // medium is still there.
    const auto stillThere = [copied, fixed] { return copied ? outputFolderThere(fixed) : FileResult{}; };
    FileResult done = stillThere();
    if (done.ok())
        done = streamed.commit(bytes.size());
    // A folder that stopped answering is not written again: told at once,
    // whether the streamed files met it or the ask before their names did.
    if (streamed.notAnswering() || isNotAnswering(done))
        return failFile(RunEnd::Failed, folderNotAnswering());
    if (!done.ok() && !isMediumGone(stillThere())) {
        const QStringList keptAt = streamed.keptPaths();
        done = withRetry([&]() -> FileResult {
            const QByteArray runId = record.runId();
            return besideInFolder(copied ? *folder : work, [=](const std::atomic<bool> &gaveUp) {
                files::ReplacementSet whole = reportFileSet(files::SettleFirst::Yes, runId);
                NamedBytes files{{path, bytes}};
                if (copied)
                    files.prepend({delivered, bytes});
                return replaceTogether(whole, files,
                                       [&] { return gaveUp ? folderNotAnswering() : stillThere(); });
            });
        }, Attempts::Here);
        if (done.keptAt.isEmpty())
            done.keptAt = keptAt;
    }
    if (!done.ok() && isMediumGone(stillThere())) {
        const QStringList keptAt = done.keptAt.isEmpty() ? streamed.keptPaths() : done.keptAt;
        done = mediumGone();
        done.keptAt = keptAt;
    }
    if (!done.ok())
        return failFile(RunEnd::Failed, done);
    result.end = RunEnd::Delivered;
    return result;
}

void nameUnits(QList<EuUnit> &units)
{
    for (EuUnit &u : units)
        u.name = lum::shell::Szakrend_Neve(u.code);
}

void Elap_Kisero_Nyom(print::qcPrinter &doc, const Institution &institution, const QString &monthText,
                      const QList<EuUnit> &units, const QDate &made)
{
    using print::escapeMarkup;
    const QString font = QStringLiteral("Times New Roman");
    auto add = [&](const QString &text, double size, bool bold, int alignment) {
        doc.AddText(text, font, size, bold, false, false, 0, alignment, 0, 0, QString());
    };
    print::setUpNumberedPages(doc, font);

    const QString blank = QStringLiteral(" ");
    const QString rule = blank + QString(87, QLatin1Char('_'));
    add(QStringLiteral("Az elszámoláson alapuló nemzetközi szerződés alapján történő ellátás"), 12, true, 1);
    add(QStringLiteral("Közösségi Szabály alapján történő ellátás adatszolgáltatásához"), 12, true, 1);
    add(blank, 12, false, 1);
    add(blank, 12, false, 1);
    add(QStringLiteral("Egészségügyi szolgáltató"), 12, true, 0);
    add(blank, 12, false, 1);
    add(QStringLiteral("neve: ") + escapeMarkup(textOf(institution.Int_nev)), 12, false, 0);
    add(QStringLiteral("ÁNTSZ azonosító kódja: ") + escapeMarkup(textOf(institution.Szakrend_kod)), 12, false, 0);
    add(QStringLiteral("KVF azonosító kódja: ") + escapeMarkup(textOf(institution.Kvf_kod)), 12, false, 0);
    add(QStringLiteral("Elszámolási időszak: ") + escapeMarkup(monthText.left(4)) + QStringLiteral(" év ")
            + escapeMarkup(monthText.mid(5, 2)) + QStringLiteral(" hónap"),
        12, false, 0);
    add(blank, 12, false, 1);
    add(rule, 12, false, 0);
    add(QStringLiteral("<LINDENT=1>Szervezeti egység</LINDENT><LINDENT=35>Ellátási forma</LINDENT>"
                       "<LINDENT=65>Szervezeti egység neve</LINDENT><LINDENT=155>Beküldött rekordok</LINDENT>"),
        10, true, 0);
    add(blank, 12, false, 0);
    add(QStringLiteral("<LINDENT=1>ÁNTSZ azonosítója</LINDENT><LINDENT=40>kódja</LINDENT><LINDENT=165>száma</LINDENT>"),
        10, true, 0);
    add(rule, 12, false, 0);
    for (const EuUnit &u : units) {
        add(QString(), 12, false, 0);
        // The unit name fills its own column: never longer than a unit name may be.
        const QString name = u.name.left(30);
        add(QStringLiteral("<LINDENT=2>") + escapeMarkup(u.code) + QStringLiteral("</LINDENT><LINDENT=42>")
                + escapeMarkup(u.code.mid(5, 2)) + QStringLiteral("</LINDENT><LINDENT=65>") + escapeMarkup(name)
                + QStringLiteral("</LINDENT><LINDENT=167>") + QString::number(u.sheets) + QStringLiteral("</LINDENT>"),
            12, false, 0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    add(blank, 12, false, 0);
    add(rule, 12, false, 0);
    add(blank, 12, false, 0);
    add(blank, 12, false, 1);
    add(QStringLiteral("Beküldött mágneslemezek száma:"), 12, false, 0);
    add(blank, 12, false, 1);
    add(blank, 12, false, 0);
    add(QStringLiteral("Kelt: ") + lum::dates::toText(made), 12, false, 0);
    for (int i = 0; i < 3; ++i)
        add(blank, 12, false, 0);
    add(QString(16, QLatin1Char(' ')) + QString(28, QLatin1Char('.')) + QString(78, QLatin1Char(' '))
            + QString(28, QLatin1Char('.')),
        12, false, 0);
    add(QString(11, QLatin1Char(' ')) + QStringLiteral("adatszolgáltatásért felelős") + QString(34, QLatin1Char(' '))
            + QStringLiteral("ph.") + QString(36, QLatin1Char(' ')) + QStringLiteral("intézmény vezető"),
        12, false, 0);
}

} // namespace lum::fundreport
