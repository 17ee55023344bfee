#include "platform/profilefile.h"
#include "platform/ansitext.h"
#include "platform/replacefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <mutex>
#include <optional>

namespace lum::profile {
namespace {

// One line of the file: its bytes as they will be written (without the line
// end), the text they stand for, and the line end itself ("\r\n", "\n" or
// nothing for a last unended line). Lines that no write changes keep their
// bytes, so a Windows-1250 file stays byte for byte what it was.
struct Line {
    QByteArray bytes;
    QString text;
    QByteArray end;
};

struct Document {
    QList<Line> lines;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from).toString();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name when the line is a section header ("[name]", blanks allowed
// around it and around the name).
std::optional<QString> headerName(const Line &line)
{
    const QString text = trimBlanks(line.text);
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(QStringView(text).mid(1, close - 1));
}

bool isBlankLine(const Line &line)
{
    return trimBlanks(line.text).isEmpty();
}

// Key name and value of a key line; false for comments and lines without '='.
bool splitKey(const Line &line, QString *key, QString *value)
{
    const QString &text = line.text;
    if (trimBlanks(text).startsWith(u';'))
        return false;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = trimBlanks(QStringView(text).left(eq));
    if (value)
        *value = trimBlanks(QStringView(text).mid(eq + 1));
    return true;
}

// Where one section stands: the header line, and the line after its last line
// (the next header or the end of the file).
struct Span {
    qsizetype header = -1;
    qsizetype end = -1;
};

// Every section of the name, in file order: a name that stands twice (in any
// letter case) is one section spread over two places.
QList<Span> findSections(const Document &doc, const QString &section)
{
    QList<Span> spans;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const std::optional<QString> name = headerName(doc.lines[i]);
        if (!name)
            continue;
        if (!spans.isEmpty() && spans.last().end < 0)
            spans.last().end = i;
        if (sameName(*name, section))
            spans.append(Span{i, -1});
    }
    if (!spans.isEmpty() && spans.last().end < 0)
        spans.last().end = doc.lines.size();
    return spans;
}

// The end of the section's content: the blank lines that close the section
// (before the next header) stay where they are.
qsizetype contentEnd(const Document &doc, const Span &span)
{
    qsizetype end = span.end;
    while (end > span.header + 1 && isBlankLine(doc.lines[end - 1]))
        --end;
    return end;
}

// Whether the bytes are UTF-8 that holds more than ASCII: such a file was
// saved by an editor that does not know the code page, and its letters are
// read as UTF-8. Windows-1250 text with accented letters is practically never
// valid UTF-8 (a lone byte above 0x7F is not).
bool isUtf8Text(QByteArrayView bytes)
{
    bool high = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    if (!high)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

enum class CodePage { Windows1250, Utf8 };

// The code page each file was read in during this run, with the digest of the
// bytes it was in then (or that a write gave it). Guessed over the whole file
// at every read, a Windows-1250 file whose only bytes that were not valid
// UTF-8 a write removed would read as UTF-8 next time, and letters elsewhere
// that happen to form UTF-8 pairs ("\xC9\x96", "É–") would change meaning and
// be written back as '?'. A file whose bytes are still the ones known (only
// this program wrote it since) keeps its code page; one changed by someone
// else (an editor that saved it as UTF-8) is guessed anew.
class KnownCodePages {
public:
    static KnownCodePages &instance()
    {
        static KnownCodePages known;
        return known;
    }
    CodePage codePage(const QString &path, QByteArrayView bytes)
    {
        const QByteArray digest = digestOf(bytes);
        const std::lock_guard lock(m_mutex);
        const auto it = m_known.constFind(path);
        if (it != m_known.cend() && it->digest == digest)
            return it->page;
        const CodePage page = isUtf8Text(bytes) ? CodePage::Utf8 : CodePage::Windows1250;
        m_known.insert(path, {digest, page});
        return page;
    }
    // What a write left in the file: its bytes, in Windows-1250.
    void written(const QString &path, QByteArrayView bytes)
    {
        const QByteArray digest = digestOf(bytes);
        const std::lock_guard lock(m_mutex);
        m_known.insert(path, {digest, CodePage::Windows1250});
    }

private:
    struct Known {
        QByteArray digest;
        CodePage page = CodePage::Windows1250;
    };
    static QByteArray digestOf(QByteArrayView bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    std::mutex m_mutex;
    QHash<QString, Known> m_known;
};

// Reads the file into lines; a missing file gives an empty document. False
// when the file exists but cannot be read. A UTF-8 byte-order mark is
// skipped; a UTF-8 file gets the Windows-1250 bytes of its text, so that the
// next write puts it back into the code page.
bool load(const QString &path, Document *doc)
{
    doc->lines.clear();
    QFile file(path);
    if (!QFileInfo::exists(path))
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const bool utf8 = KnownCodePages::instance().codePage(QFileInfo(path).absoluteFilePath(), bytes) == CodePage::Utf8;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', from);
        Line line;
        if (lf < 0) {
            line.bytes = bytes.mid(from);
            from = bytes.size();
        } else {
            line.bytes = bytes.mid(from, lf - from);
            line.end = "\n";
            from = lf + 1;
        }
        if (line.bytes.endsWith('\r')) {
            line.bytes.chop(1);
            line.end.prepend('\r');
        }
        if (utf8) {
            line.text = QString::fromUtf8(line.bytes);
            line.bytes = text::toCp1250(line.text);
        } else {
            line.text = text::fromCp1250(line.bytes);
        }
        doc->lines.append(line);
    }
    return true;
}

bool save(const QString &path, const Document &doc)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        bytes += doc.lines[i].bytes;
        // A last line that ends without a line feed (nothing, or a bare CR
        // that no reader takes for a line end) gets a whole one when lines
        // follow it now, so an appended line always stands on its own.
        const QByteArray &end = doc.lines[i].end;
        bytes += !end.endsWith('\n') && i + 1 < doc.lines.size() ? QByteArray("\r\n") : end;
    }
    // A created file is the owner's only; an existing one keeps its permissions.
    if (!files::replaceFile(path, bytes, 0600).ok())
        return false;
    KnownCodePages::instance().written(QFileInfo(path).absoluteFilePath(), bytes);
    return true;
}

Line newLine(const QString &text)
{
    const QByteArray bytes = text::toCp1250(text);
    return Line{bytes, text::fromCp1250(bytes), QByteArrayLiteral("\r\n")};
}

Line keyLine(const QString &key, const QString &value)
{
    return newLine(key + u'=' + value);
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

bool validSection(const QString &section)
{
    return !trimBlanks(section).isEmpty() && !hasLineBreak(section) && !section.contains(u']');
}

bool validKey(const QString &key)
{
    const QString name = trimBlanks(key);
    return !name.isEmpty() && !hasLineBreak(key) && !key.contains(u'=') && !name.startsWith(u';')
        && !name.startsWith(u'[');
}

// The places of the section, appending the section at the end when missing.
QList<Span> ensureSection(Document *doc, const QString &section)
{
    const QList<Span> spans = findSections(*doc, section);
    if (!spans.isEmpty())
        return spans;
    doc->lines.append(newLine(u'[' + section + u']'));
    return {Span{doc->lines.size() - 1, doc->lines.size()}};
}

} // namespace

QString readString(const QString &file, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    Document doc;
    if (!load(file, &doc))
        return defaultValue;
    for (const Span &span : findSections(doc, section)) {
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            QString name, value;
            if (splitKey(doc.lines[i], &name, &value) && sameName(name, key))
                return value;
        }
    }
    return defaultValue;
}

bool writeString(const QString &file, const QString &section, const QString &key,
                 const QString &value)
{
    if (!validSection(section) || !validKey(key) || hasLineBreak(value))
        return false;
    Document doc;
    if (!load(file, &doc))
        return false;
    const QList<Span> spans = ensureSection(&doc, section);
    for (const Span &span : spans) {
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            QString name;
            if (splitKey(doc.lines[i], &name, nullptr) && sameName(name, key)) {
                Line line = keyLine(key, value);
                if (!doc.lines[i].end.isEmpty())
                    line.end = doc.lines[i].end;
                doc.lines[i] = line;
                return save(file, doc);
            }
        }
    }
    doc.lines.insert(contentEnd(doc, spans.first()), keyLine(key, value));
    return save(file, doc);
}

bool writeSection(const QString &file, const QString &section, const QList<Entry> &entries)
{
    if (!validSection(section))
        return false;
    for (const Entry &e : entries)
        if (!validKey(e.key) || hasLineBreak(e.value))
            return false;
    Document doc;
    if (!load(file, &doc))
        return false;
    const QList<Span> spans = ensureSection(&doc, section);
    // The later places of the section go whole, so that afterwards the file
    // holds the section once, with exactly these keys (no value of an earlier
    // copy, such as a password in clear text, stays behind).
    for (qsizetype s = spans.size() - 1; s > 0; --s)
        doc.lines.remove(spans[s].header, spans[s].end - spans[s].header);
    const Span &span = spans.first();
    const qsizetype end = contentEnd(doc, span);
    doc.lines.remove(span.header + 1, end - span.header - 1);
    qsizetype at = span.header + 1;
    for (const Entry &e : entries)
        doc.lines.insert(at++, keyLine(e.key, e.value));
    return save(file, doc);
}

} // namespace lum::profile
