// Input: a text. One that starts with "{" is a file-list request record as the client
// sends it: it is decoded like the server does, must survive the client's writer and the
// server's reader unchanged, and its filter and order go to the grammar. Any other text
// goes to the grammar as a filter and as an order. What the grammar accepts, written back
// in the client's form, must read as the same terms.
#include "fuzzsupport.h"

#include "qiraerrors.h"
#include "qirafiltergrammar.h"
#include "qirainfo.h"
#include "zxerror.h"
#include "zxmess.h"

#include <QDate>
#include <QStringList>

namespace {

using Grammar = TQiraFilterGrammar;
using Kind = TQiraFileCatalog::Kind;

// The decoder reports a text that is not JSON through the message hooks; the default
// responder would log every such input.
class SilentResponder final : public TZxMessageResponder
{
public:
    // Every hook does nothing, and questions answer Cancel, so no input prints anything or waits
    // for a person.
    void errorBox(const QString &) override {}
    void infoBox(const QString &) override {}
    int okCancelBox(const QString &, const QString &) override { return IdCancel; }
    void errorWindow(const QString &, const QString &, const QString &) override {}
    void plainBox(const QString &) override {}
    void uncaughtBox(const QString &) override {}
};

// Quotes in SQL style, doubling each single quote, e.g. O'Neil becomes 'O''Neil'.
QString quoted(const QString &value)
{
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// Writes terms back in the client's form, each as (f.column op value) joined by " and ", e.g. a
// Contains on a text column with value ab gives (f.name Like '%ab%').
QString filterText(const QList<Grammar::Term> &terms)
{
    QStringList parts;
    for (const Grammar::Term &term : terms) {
        QString value;
        switch (term.column->kind) {
        case Kind::Text:
            // Contains is written as Like with the value wrapped in %; any other op on text keeps
            // the bare value.
            value = quoted(term.op == Grammar::Op::Contains ? u'%' + term.value.toString() + u'%'
                                                            : term.value.toString());
            break;
        case Kind::Integer:
        case Kind::Decimal:
            // 17 significant digits make a double print back to the same value, e.g. 0.1 becomes
            // 0.10000000000000001.
            value = QString::number(term.value.toDouble(), 'g', 17);
            break;
        case Kind::DateTime: {
            const QDate date = term.value.toDate();
            // Dates are written as year.month.day without zero padding, e.g. 2024.1.5.
            value = quoted(QStringLiteral("%1.%2.%3").arg(date.year()).arg(date.month()).arg(date.day()));
            break;
        }
        }
        // Any op other than the three comparisons is written as Like, with spaces around it
        // because it is a word.
        const char *op = term.op == Grammar::Op::Equal            ? "="
                         : term.op == Grammar::Op::GreaterOrEqual ? ">="
                         : term.op == Grammar::Op::LessOrEqual    ? "<="
                                                                  : " Like ";
        parts.append(QStringLiteral("(f.%1%2%3)").arg(term.column->column.name, QString::fromLatin1(op), value));
    }
    return parts.join(QStringLiteral(" and "));
}

// Keys are written as f.column, with " desc" when descending, and joined by commas.
QString orderText(const QList<Grammar::SortKey> &keys)
{
    QStringList parts;
    for (const Grammar::SortKey &key : keys)
        parts.append(QStringLiteral("f.") + key.column->column.name + (key.descending ? QStringLiteral(" desc") : QString()));
    return parts.join(u',');
}

// Terms match only in the same order, with equal ops and values and the same column object,
// compared by pointer.
bool sameTerms(const QList<Grammar::Term> &a, const QList<Grammar::Term> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].column != b[i].column || a[i].op != b[i].op || a[i].value != b[i].value)
            return false;
    return true;
}

bool sameKeys(const QList<Grammar::SortKey> &a, const QList<Grammar::SortKey> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].column != b[i].column || a[i].descending != b[i].descending)
            return false;
    return true;
}

// Each accepted term must name a filterable column and carry a value typed for its kind: QString
// for text, QDate for dates, and double for both number kinds.
void checkTerms(const QList<Grammar::Term> &terms)
{
    for (const Grammar::Term &term : terms) {
        if (!term.column || !term.column->filterable)
            fuzzFinding("a term on a column that cannot be filtered");
        const bool typed = term.column->kind == Kind::Text       ? term.value.typeId() == QMetaType::QString
                           : term.column->kind == Kind::DateTime ? term.value.typeId() == QMetaType::QDate
                                                                 : term.value.typeId() == QMetaType::Double;
        if (!typed)
            fuzzFinding("a term's value is not of its column's kind");
    }
}

// Refused input ends here and is not a finding; accepted input is written back and must parse to
// the same terms, and a refusal of the written form is itself a finding.
void parseFilter(const QString &text)
{
    QList<Grammar::Term> terms;
    try {
        terms = Grammar::parseFilter(text);
    } catch (const EQiraRequestError &) {
        return;
    }
    checkTerms(terms);
    const QString written = filterText(terms);
    try {
        if (!sameTerms(Grammar::parseFilter(written), terms))
            fuzzFinding("the filter written back reads differently", written);
    } catch (const EQiraRequestError &error) {
        fuzzFinding("the filter written back is refused", written + u'\n' + error.message());
    }
}

void parseOrder(const QString &text)
{
    QList<Grammar::SortKey> keys;
    try {
        keys = Grammar::parseOrder(text);
    } catch (const EQiraRequestError &) {
        return;
    }
    for (const Grammar::SortKey &key : keys)
        if (!key.column || !key.column->sortable)
            fuzzFinding("a sort key on a column that cannot be sorted");
    const QString written = orderText(keys);
    try {
        if (!sameKeys(Grammar::parseOrder(written), keys))
            fuzzFinding("the order written back reads differently", written);
    } catch (const EQiraRequestError &error) {
        fuzzFinding("the order written back is refused", written + u'\n' + error.message());
    }
}

// Compares the listed fields of two request records, as read back after a round trip through the
// writer.
bool sameRecord(const TQiraFilter &a, const TQiraFilter &b)
{
    return a.TreeID == b.TreeID && a.FileID == b.FileID && a.IsShowDel == b.IsShowDel && a.IsShowAll == b.IsShowAll
           && a.CurrentPage == b.CurrentPage && a.KolRows == b.KolRows && a.IsPreview == b.IsPreview
           && a.IsRecursive == b.IsRecursive && a.order == b.order && a.filter == b.filter;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static so it outlives every call; it is reinstalled on each call.
    static SilentResponder responder;
    SetMessageResponder(&responder);
    // Invalid UTF-8 becomes replacement characters, so every byte string yields some text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (text.startsWith(u'{')) {
        TQiraFilter filter;
        try {
            // Text that does not decode as a record throws EConvertError and is skipped.
            filter = DecodeQiraFilter(text);
        } catch (const EConvertError &) {
            return 0;
        }
        // Round trip: the decoded record, written by the client's writer and read again, must
        // equal itself.
        if (!sameRecord(DecodeQiraFilter(GetQiraFilterJson(filter)), filter))
            fuzzFinding("the request record does not survive its writer and reader", GetQiraFilterJson(filter));
        parseFilter(filter.filter);
        parseOrder(filter.order);
    } else {
        // Plain text is tried both as a filter and as an order.
        parseFilter(text);
        parseOrder(text);
    }
    return 0;
}
