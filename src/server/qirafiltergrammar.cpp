/*
 * Parses the client's filter and sort texts into lists of typed terms and sort keys, checking each
 * column against the file catalog. Both entry points cap the text length and then drive one
 * Reader. The Reader is a cursor over the text that consumes tokens and turns any mismatch into an
 * EQiraRequestError carrying the position and the next 30 characters. A filter is a series of
 * terms of the form (f.column op value) joined by and; the column's Kind decides which operators
 * and which literal form are accepted. A sort order is f.column names separated by commas, each
 * optionally followed by desc, with no column repeated.
 */
#include "qirafiltergrammar.h"

#include "qiraerrors.h"
#include "qiraservertext.h"

#include <QDate>

#include <cmath>

namespace {

using Term = TQiraFilterGrammar::Term;
using Op = TQiraFilterGrammar::Op;
using Kind = TQiraFileCatalog::Kind;

// Longer than any term the client builds; keeps a hostile text from costing much.
constexpr qsizetype MaxFilterLength = 20000;

// Every code unit up to and including the space counts as blank, so tabs, newlines and other
// control characters are skipped too.
bool isSpace(QChar c) { return c.unicode() <= 32; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// ASCII letters only, so a Cyrillic letter ends an identifier.
bool isIdentChar(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isDigit(c) || c == u'_'; }

// Holds a reference to the text, not a copy, so the string passed in must outlive the Reader.
// m_pos only moves forward, except where setPos rewinds it before an error.
class Reader
{
public:
    Reader(const QString &text, const QString &what) : m_text(text), m_what(what) {}

    // Callers that rewind m_pos before calling this make the reported position and excerpt point
    // at the start of the bad token. The position shown is one-based.
    [[noreturn]] void fail(const QString &reason) const
    {
        const QString near = m_text.mid(m_pos, 30);
        const QString position = QString::number(m_pos + 1);
        // Whole sentences, not glued pieces, so that a client can translate them.
        if (near.isEmpty())
            throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: %2 (позиция %3, конец текста)"))
                                        .arg(m_what, reason, position));
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: %2 (позиция %3, текст \"%4\")"))
                                    .arg(m_what, reason, position, near));
    }

    void skipSpaces()
    {
        while (m_pos < m_text.size() && isSpace(m_text.at(m_pos)))
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this returns a null QChar, which matches none of the characters tested against
    // it, so callers need no bounds check.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // The match ignores letter case and fails when the word runs on into an identifier. With
    // "and", the input "andx" fails but "and(" succeeds. The boundary test applies only when the
    // word itself ends in an identifier character.
    bool takeWord(const QString &word)
    {
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (isIdentChar(peek(word.size())) && isIdentChar(word.back()))
            return false;
        m_pos += word.size();
        return true;
    }
    void expect(QChar c, const QString &reason)
    {
        if (!take(c))
            fail(reason);
    }

    // Needs a lower-case f followed directly by a dot, so "F.name" and "f .name" both fail.
    const TQiraFileCatalog::Entry *column()
    {
        if (!(take(u'f') && take(u'.')))
            fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "ожидается столбец вида f.имя")));
        const qsizetype start = m_pos;
        while (isIdentChar(peek()))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        if (name.isEmpty())
            fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "после \"f.\" нет имени столбца")));
        const TQiraFileCatalog::Entry *entry = TQiraFileCatalog::find(name);
        // Rewinds to the start of the name so that the error excerpt shows the unknown name rather
        // than what follows it.
        if (!entry) {
            m_pos = start;
            fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "столбец f.%1 не допускается")).arg(name));
        }
        return entry;
    }

    // A doubled quote inside stands for one quote, so 'it''s' yields it's; there are no other
    // escapes. Text runs until the closing quote, across any characters.
    QString quoted()
    {
        if (!take(u'\''))
            fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "ожидается значение в одинарных кавычках")));
        QString value;
        while (true) {
            if (atEnd())
                fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "незакрытая кавычка")));
            const QChar c = m_text.at(m_pos++);
            if (c == u'\'') {
                if (take(u'\''))
                    value += u'\'';
                else
                    return value;
            } else {
                value += c;
            }
        }
    }

    // Takes an optional sign, then digits. A dot or comma counts as the decimal separator,
    // normalized to a dot, only when a digit follows; an exponent is read only when it has digits.
    // So "1,5" gives 1.5 and ".5" gives 0.5, while "2e" reads as 2 and leaves the e for the caller
    // to reject.
    double number()
    {
        const qsizetype start = m_pos;
        QString normal;
        if (peek() == u'-' || peek() == u'+')
            normal += m_text.at(m_pos++);
        qsizetype digits = 0;
        while (isDigit(peek())) {
            normal += m_text.at(m_pos++);
            ++digits;
        }
        if ((peek() == u'.' || peek() == u',') && isDigit(peek(1))) {
            normal += u'.';
            ++m_pos;
            while (isDigit(peek())) {
                normal += m_text.at(m_pos++);
                ++digits;
            }
        }
        if (digits > 0 && (peek() == u'e' || peek() == u'E')) {
            qsizetype ahead = 1;
            if (peek(ahead) == u'+' || peek(ahead) == u'-')
                ++ahead;
            if (isDigit(peek(ahead))) {
                normal += u'e';
                m_pos += 1;
                if (peek() == u'+' || peek() == u'-')
                    normal += m_text.at(m_pos++);
                while (isDigit(peek()))
                    normal += m_text.at(m_pos++);
            }
        }
        bool ok = false;
        const double value = normal.toDouble(&ok);
        // A lone sign has no digits and fails, as does a value like 1e999 that overflows to
        // infinity. Rewinding makes the error point at the start of the whole number.
        if (digits == 0 || !ok || !std::isfinite(value)) {
            m_pos = start;
            fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "ожидается число")));
        }
        return value;
    }

    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }

private:
    const QString &m_text;
    QString m_what;
    qsizetype m_pos = 0;
};

// Expects year.month.day with a year of 1 to 4 digits and a month and day of 1 to 2 digits, digits
// only. QDate then judges the calendar, so a month of 13 or a day past the month's end fails.
QDate parseDate(const QString &text, bool *ok)
{
    *ok = false;
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3)
        return {};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString &p = parts.at(i);
        if (p.isEmpty() || p.size() > (i == 0 ? 4 : 2))
            return {};
        for (QChar c : p)
            if (!isDigit(c))
                return {};
        numbers[i] = p.toInt();
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    *ok = date.isValid();
    return date;
}

// Reads one parenthesized term. The column comes first so that its Kind can pick the allowed
// operators and the way the value is read. Only >=, <=, = and like exist; > or < alone is an
// error.
Term readTerm(Reader &r)
{
    r.skipSpaces();
    r.expect(u'(', QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "условие должно начинаться с \"(\"")));
    r.skipSpaces();
    Term term;
    term.column = r.column();
    const Kind kind = term.column->kind;
    const QString columnText = QStringLiteral("f.") + term.column->column.name;
    if (!term.column->filterable)
        r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "по столбцу %1 нельзя фильтровать")).arg(columnText));
    r.skipSpaces();
    if (r.take(u'>')) {
        r.expect(u'=', QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "после \">\" ожидается \"=\"")));
        term.op = Op::GreaterOrEqual;
    } else if (r.take(u'<')) {
        r.expect(u'=', QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "после \"<\" ожидается \"=\"")));
        term.op = Op::LessOrEqual;
    } else if (r.take(u'=')) {
        term.op = Op::Equal;
    } else if (r.takeWord(QStringLiteral("like"))) {
        term.op = Op::Contains;
    } else {
        r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "ожидается операция =, >=, <= или Like")));
    }
    r.skipSpaces();
    const qsizetype valueStart = r.pos();
    switch (kind) {
    case Kind::Text: {
        QString value = r.quoted();
        // The value must be wrapped in percent signs, which are stripped: '%abc%' stores abc, and
        // '%%' stores an empty string. Any percent or underscore inside the value stays in the
        // stored text.
        if (term.op == Op::Contains) {
            if (value.size() < 2 || !value.startsWith(u'%') || !value.endsWith(u'%')) {
                r.setPos(valueStart);
                r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "значение Like должно иметь вид '%текст%'")));
            }
            value = value.mid(1, value.size() - 2);
        }
        term.value = value;
        break;
    }
    case Kind::Integer:
    case Kind::Decimal:
        // Numbers and dates take only range bounds; to match exactly, a client joins a >= term and
        // a <= term with and.
        if (term.op == Op::Equal || term.op == Op::Contains)
            r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "для числового столбца %1 допустимы только >= и <="))
                       .arg(columnText));
        term.value = r.number();
        break;
    case Kind::DateTime: {
        if (term.op == Op::Equal || term.op == Op::Contains)
            r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "для столбца даты %1 допустимы только >= и <="))
                       .arg(columnText));
        const QString text = r.quoted();
        bool ok = false;
        const QDate date = parseDate(text, &ok);
        if (!ok) {
            r.setPos(valueStart);
            r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "ожидается дата вида 'год.месяц.день'")));
        }
        // Stored as a QDate with no time of day.
        term.value = date;
        break;
    }
    }
    r.skipSpaces();
    r.expect(u')', QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "ожидается \")\"")));
    return term;
}

} // namespace

// Empty or blank text yields no terms. Otherwise the terms must be joined by and, and anything
// after the last term is an error. The length check comes before any scanning.
QList<Term> TQiraFilterGrammar::parseFilter(const QString &text)
{
    QList<Term> terms;
    const QString what = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Недопустимое условие фильтра"));
    if (text.size() > MaxFilterLength)
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: текст длиннее %2 знаков"))
                                    .arg(what)
                                    .arg(MaxFilterLength));
    Reader r(text, what);
    r.skipSpaces();
    if (r.atEnd())
        return terms;
    while (true) {
        terms.append(readTerm(r));
        r.skipSpaces();
        if (r.atEnd())
            break;
        if (!r.takeWord(QStringLiteral("and")))
            r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "между условиями ожидается \"and\"")));
    }
    return terms;
}

// Blank text means no ordering. There is no asc keyword: writing it fails at the comma check.
QList<TQiraFilterGrammar::SortKey> TQiraFilterGrammar::parseOrder(const QString &text)
{
    QList<SortKey> keys;
    const QString what = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Недопустимый порядок сортировки"));
    if (text.size() > MaxFilterLength)
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: текст длиннее %2 знаков"))
                                    .arg(what)
                                    .arg(MaxFilterLength));
    Reader r(text, what);
    r.skipSpaces();
    if (r.atEnd())
        return keys;
    while (true) {
        r.skipSpaces();
        SortKey key;
        key.column = r.column();
        if (!key.column->sortable)
            r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "по столбцу f.%1 нельзя сортировать"))
                       .arg(key.column->column.name));
        const qsizetype afterColumn = r.pos();
        r.skipSpaces();
        // desc is recognized only after at least one blank; without one, any letters would already
        // belong to the column name, and a comma or end must follow.
        if (r.pos() > afterColumn && r.takeWord(QStringLiteral("desc")))
            key.descending = true;
        // Entries are compared by pointer, which works because find returns pointers into the
        // single static catalog list.
        for (const SortKey &earlier : keys)
            if (earlier.column == key.column)
                r.fail(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "столбец f.%1 указан дважды"))
                           .arg(key.column->column.name));
        keys.append(key);
        r.skipSpaces();
        if (r.atEnd())
            break;
        r.expect(u',', QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "между столбцами ожидается \",\"")));
    }
    return keys;
}
