#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

// Translates the Russian messages the document server sends, with the source and
// translation pairs of a Qt Linguist file. The server fills its texts' "%1", "%2"…
// before sending, so a message is looked up as it is first, then matched against every
// text with placeholders: the values found in their places go into the translation, and
// a value that is itself a server text (such as the operation named before "only an
// administrator may do this") is translated too. A message the file does not know comes
// back as it is.
class TZxServerMessages
{
public:
    // The pairs of a .ts file; texts without a finished translation are left out.
    static TZxServerMessages FromTs(const QByteArray &ts);
    // The English of the server's texts compiled into the client.
    static const TZxServerMessages &English();

    QString Translate(const QString &message) const;
    qsizetype Count() const { return m_exact.size(); }

private:
    struct TPattern
    {
        QRegularExpression regex;
        // The placeholder number of each capture group, in the order of the groups.
        QList<int> numbers;
        QString translation;
        // Characters of the text outside placeholders: the more there are, the more
        // specific the text, and the sooner it is tried.
        qsizetype literalLength = 0;
    };

    void add(const QString &source, const QString &translation);
    QString translate(const QString &message, int depth) const;

    QHash<QString, QString> m_exact;
    QList<TPattern> m_patterns;
};
