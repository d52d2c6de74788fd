#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <algorithm>
#include <cstdio>

// What every benchmark prints with: a line at once, and the median of its runs.

inline void say(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// "12.5, 13.0, 12.8": each run's figure.
inline QString runFigures(const QList<double> &values, int decimals)
{
    QStringList parts;
    for (double value : values)
        parts.append(QString::number(value, 'f', decimals));
    return parts.join(QStringLiteral(", "));
}

// "--name N" among the program's arguments; the fallback when absent.
inline int intOption(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}
