#include "zxservermessages.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Messages the server builds from its own texts nest a few levels at most; the bound
// only keeps a value that matches its own pattern from going on for ever.
constexpr int MaxNesting = 4;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A placeholder as QString::arg reads it: "%" and one or two digits. Its number, and
// the index after it; 0 when there is none at `at`.
int placeholderAt(const QString &text, qsizetype at, qsizetype *end)
{
    if (text.at(at) != u'%' || at + 1 >= text.size() || !isDigit(text.at(at + 1)))
        return 0;
    int number = text.at(at + 1).digitValue();
    qsizetype next = at + 2;
    if (next < text.size() && isDigit(text.at(next)))
        number = number * 10 + text.at(next++).digitValue();
    *end = next;
    return number;
}

QString groupName(int number) { return QStringLiteral("p%1").arg(number); }

// The text of the current element; lupdate writes control characters such as "\r" as
// <byte value="xd"/>.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (depth == 1)
                text += xml.text();
            break;
        case QXmlStreamReader::StartElement:
            if (depth == 1 && xml.name() == u"byte") {
                const QStringView value = xml.attributes().value(QLatin1String("value"));
                bool ok = false;
                const uint code = value.startsWith(u'x') ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok);
                if (ok && code <= 0xFFFF)
                    text += QChar(char16_t(code));
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

// Puts the values into the placeholders in one pass, so that a "%1" inside a value
// stays as it is.
QString fill(const QString &text, const QHash<int, QString> &values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = 0;
        const int number = placeholderAt(text, i, &end);
        if (number > 0 && values.contains(number)) {
            out += values.value(number);
            i = end;
        } else {
            out += text.at(i++);
        }
    }
    return out;
}

} // namespace

TZxServerMessages TZxServerMessages::FromTs(const QByteArray &ts)
{
    TZxServerMessages messages;
    QXmlStreamReader xml(ts);
    QString source;
    QString translation;
    bool finished = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"message") {
                source.clear();
                translation.clear();
                finished = false;
            } else if (xml.name() == u"source") {
                source = readText(xml);
            } else if (xml.name() == u"translation") {
                // "unfinished", "vanished" and "obsolete" are not the English yet.
                finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                translation = readText(xml);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"message") {
            if (finished && !source.isEmpty() && !translation.isEmpty())
                messages.add(source, translation);
        }
    }
    // The most specific text first: "%1: %2" must not take what a longer text describes.
    std::stable_sort(messages.m_patterns.begin(), messages.m_patterns.end(),
                     [](const TPattern &a, const TPattern &b) { return a.literalLength > b.literalLength; });
    return messages;
}

const TZxServerMessages &TZxServerMessages::English()
{
    static const TZxServerMessages english = [] {
        QFile file(QStringLiteral(":/qira/i18n/qira_en_server.ts"));
        return file.open(QIODevice::ReadOnly) ? FromTs(file.readAll()) : TZxServerMessages();
    }();
    return english;
}

void TZxServerMessages::add(const QString &source, const QString &translation)
{
    m_exact.insert(source, translation);
    TPattern pattern;
    QString regex;
    qsizetype literalFrom = 0;
    const auto literalUpTo = [&](qsizetype at) {
        const QString literal = source.mid(literalFrom, at - literalFrom);
        regex += QRegularExpression::escape(literal);
        pattern.literalLength += literal.size();
    };
    for (qsizetype i = 0; i < source.size();) {
        qsizetype end = 0;
        const int number = placeholderAt(source, i, &end);
        if (number == 0) {
            ++i;
            continue;
        }
        literalUpTo(i);
        // The same placeholder twice holds the same value twice.
        if (pattern.numbers.contains(number)) {
            regex += QStringLiteral("\\k<%1>").arg(groupName(number));
        } else {
            regex += QStringLiteral("(?<%1>.*?)").arg(groupName(number));
            pattern.numbers.append(number);
        }
        i = literalFrom = end;
    }
    literalUpTo(source.size());
    // Placeholders alone would match any message at all.
    if (pattern.numbers.isEmpty() || pattern.literalLength == 0)
        return;
    pattern.regex = QRegularExpression(QRegularExpression::anchoredPattern(regex),
                                       QRegularExpression::DotMatchesEverythingOption);
    // Compiled now: the table is shared by every thread that receives an error reply.
    pattern.regex.optimize();
    pattern.translation = translation;
    m_patterns.append(pattern);
}

QString TZxServerMessages::Translate(const QString &message) const { return translate(message, MaxNesting); }

QString TZxServerMessages::translate(const QString &message, int depth) const
{
    if (message.isEmpty())
        return message;
    const auto exact = m_exact.constFind(message);
    if (exact != m_exact.cend())
        return *exact;
    for (const TPattern &pattern : m_patterns) {
        const QRegularExpressionMatch match = pattern.regex.match(message);
        if (!match.hasMatch())
            continue;
        QHash<int, QString> values;
        for (int number : pattern.numbers) {
            const QString value = match.captured(groupName(number));
            values.insert(number, depth > 0 ? translate(value, depth - 1) : value);
        }
        return fill(pattern.translation, values);
    }
    return message;
}
