#pragma once

// The figures the window benchmarks print over several runs, and what a
// progress bar shows (header only: those programs link the widgets).
#include <QFile>
#include <QProgressBar>
#include <QString>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>
#include <vector>

namespace lum::bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median with the least and the most of the runs: "1234 (1200-1300)".
inline QString spread(const std::vector<double> &v, int decimals = 0)
{
    const auto [least, most] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(median(v), 0, 'f', decimals)
        .arg(*least, 0, 'f', decimals)
        .arg(*most, 0, 'f', decimals);
}

// The machine's load over the last minute (other builds share it).
inline QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0)) : QStringLiteral("?");
}

// The pixels of a bar's groove its value fills, as the style draws it;
// nothing while it is busy.
inline int filledPixels(QProgressBar *bar)
{
    const qint64 range = qint64(bar->maximum()) - bar->minimum();
    if (range <= 0)
        return 0;
    QStyleOptionProgressBar option;
    option.initFrom(bar);
    const int groove = bar->style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, bar).width();
    return int(groove * (qint64(bar->value()) - bar->minimum()) / range);
}

} // namespace lum::bench
