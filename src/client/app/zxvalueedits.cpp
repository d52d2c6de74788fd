/*
 * Input boxes that can stand empty: a number box that reads a dot or comma decimal, and a date box
 * whose minimum date marks "no date".
 */
#include "zxvalueedits.h"

#include "zxbase.h"

#include <QRegularExpressionValidator>

TZxNumberEdit::TZxNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    // Empty text and surrounding spaces pass the validator, so the box can be cleared.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\s*-?\\d*([.,]\\d*)?\\s*$")), this));
    setAlignment(Qt::AlignRight);
}

QVariant TZxNumberEdit::Value() const
{
    QString text = ZxTrim(this->text());
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVariant(value) : QVariant();
}

TZxDateEdit::TZxDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The earliest date stands for "no date" and shows as a blank box.
    setMinimumDate(QDate(1753, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    Clear();
}

QVariant TZxDateEdit::Value() const { return date() == minimumDate() ? QVariant() : QVariant(date()); }
