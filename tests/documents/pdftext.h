#pragma once

// Reading a rendered document back: poppler's text and word positions.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace lum::test::pdf {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (0: every page), columns kept.
inline QString text(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return run(QStringLiteral("/usr/bin/pdftotext"), args << pdf << QStringLiteral("-"));
}

inline int pages(const QString &pdf)
{
    const QString out = run(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct Word {
    QString text;
    double xMin, yMin; // points from the page's top left corner
    int page;
};

// Every word with its position.
inline QList<Word> words(const QString &pdf)
{
    const QString html = run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<Word> out;
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble(), page});
    }
    return out;
}

// The first word with this text (text empty when there is none).
inline Word word(const QList<Word> &all, const QString &text, int page = 0)
{
    for (const Word &w : all)
        if (w.text == text && (page == 0 || w.page == page))
            return w;
    return {};
}

inline double mm(double points) { return points * 25.4 / 72.0; }

} // namespace lum::test::pdf
