#include "platform/profilefile.h"
#include "platform/ansitext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace lum::profile {
namespace {

// One line of the file as it stands on disk: its bytes without the line end,
// and the line end itself ("\r\n", "\n" or nothing for a last unended line).
struct Line {
    QByteArray text;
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
    const QString text = trimBlanks(text::fromCp1250(line.text));
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(QStringView(text).mid(1, close - 1));
}

bool isBlankLine(const Line &line)
{
    return trimBlanks(text::fromCp1250(line.text)).isEmpty();
}

// Key name and value of a key line; false for comments and lines without '='.
bool splitKey(const Line &line, QString *key, QString *value)
{
    const QString text = text::fromCp1250(line.text);
    const QString trimmed = trimBlanks(text);
    if (trimmed.startsWith(u';'))
        return false;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = trimBlanks(QStringView(text).left(eq));
    if (value)
        *value = trimBlanks(QStringView(text).mid(eq + 1));
    return true;
}

// Where the section stands: the header line, and the line after its last line
// (the next header or the end of the file).
struct Span {
    qsizetype header = -1;
    qsizetype end = -1;
};

Span findSection(const Document &doc, const QString &section)
{
    Span span;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const std::optional<QString> name = headerName(doc.lines[i]);
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(*name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = doc.lines.size();
    return span;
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

// Reads the file into lines; a missing file gives an empty document. False
// when the file exists but cannot be read.
bool load(const QString &path, Document *doc, bool *exists = nullptr)
{
    doc->lines.clear();
    QFile file(path);
    const bool present = QFileInfo::exists(path);
    if (exists)
        *exists = present;
    if (!present)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', from);
        Line line;
        if (lf < 0) {
            line.text = bytes.mid(from);
            from = bytes.size();
        } else {
            line.text = bytes.mid(from, lf - from);
            line.end = "\n";
            from = lf + 1;
        }
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.end.prepend('\r');
        }
        doc->lines.append(line);
    }
    return true;
}

bool save(const QString &path, Document doc, bool existed)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        bytes += doc.lines[i].text;
        // A last line without a line end gets one when lines follow it now.
        bytes += doc.lines[i].end.isEmpty() && i + 1 < doc.lines.size() ? QByteArray("\r\n")
                                                                       : doc.lines[i].end;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!existed && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // QSaveFile::commit() does not see an error of the final flush of its
    // buffer (a full disk, a size limit) and would put the short file in place:
    // flush first and check.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.commit();
}

Line newLine(const QString &text)
{
    return Line{text::toCp1250(text), QByteArrayLiteral("\r\n")};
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

// The section's header index, appending the section at the end when missing.
Span ensureSection(Document *doc, const QString &section)
{
    Span span = findSection(*doc, section);
    if (span.header >= 0)
        return span;
    doc->lines.append(newLine(u'[' + section + u']'));
    return Span{doc->lines.size() - 1, doc->lines.size()};
}

} // namespace

QString readString(const QString &file, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    Document doc;
    if (!load(file, &doc))
        return defaultValue;
    const Span span = findSection(doc, section);
    if (span.header < 0)
        return defaultValue;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        QString name, value;
        if (splitKey(doc.lines[i], &name, &value) && sameName(name, key))
            return value;
    }
    return defaultValue;
}

bool writeString(const QString &file, const QString &section, const QString &key,
                 const QString &value)
{
    if (!validSection(section) || !validKey(key) || hasLineBreak(value))
        return false;
    Document doc;
    bool existed = false;
    if (!load(file, &doc, &existed))
        return false;
    const Span span = ensureSection(&doc, section);
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        QString name;
        if (splitKey(doc.lines[i], &name, nullptr) && sameName(name, key)) {
            Line line = keyLine(key, value);
            if (!doc.lines[i].end.isEmpty())
                line.end = doc.lines[i].end;
            doc.lines[i] = line;
            return save(file, doc, existed);
        }
    }
    doc.lines.insert(contentEnd(doc, span), keyLine(key, value));
    return save(file, doc, existed);
}

bool writeSection(const QString &file, const QString &section, const QList<Entry> &entries)
{
    if (!validSection(section))
        return false;
    for (const Entry &e : entries)
        if (!validKey(e.key) || hasLineBreak(e.value))
            return false;
    Document doc;
    bool existed = false;
    if (!load(file, &doc, &existed))
        return false;
    const Span span = ensureSection(&doc, section);
    const qsizetype end = contentEnd(doc, span);
    doc.lines.remove(span.header + 1, end - span.header - 1);
    qsizetype at = span.header + 1;
    for (const Entry &e : entries)
        doc.lines.insert(at++, keyLine(e.key, e.value));
    return save(file, doc, existed);
}

} // namespace lum::profile
