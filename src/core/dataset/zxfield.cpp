/*
 * TZxField is a view of one column in its dataset's current row. It keeps only the dataset and a
 * column index, and every read and write goes through the dataset's private current-row accessors,
 * which it reaches as a friend. The As* readers turn the stored variant into a plain C++ value,
 * giving 0, false or an empty value for null.
 */
#include "zxfield.h"

#include "zxdataset.h"
#include "zxdataseterror.h"
#include "zxerror.h"

#include <QCoreApplication>

const TZxFieldDef &TZxField::Def() const
{
    // The definition is looked up by index each time, so it reflects whatever column list the
    // dataset holds now.
    return m_dataset->FieldDefs().at(m_index);
}

QVariant TZxField::Value() const
{
    // Nothing is cached here: each read goes to the dataset, so the field always follows the
    // cursor and any value set but not yet posted.
    return m_dataset->currentValue(m_index);
}

void TZxField::SetValue(const QVariant &value)
{
    m_dataset->setCurrentValue(m_index, value);
}

QVariant TZxField::OldValue() const
{
    // Gives the row's kept original value rather than what the current row shows.
    return m_dataset->currentOriginalValue(m_index);
}

QString TZxField::AsString() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return {};
    // A date-time is printed in ISO form with milliseconds, the same form coerceText stores when a
    // date-time is put into a text column.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

qint64 TZxField::AsInteger() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    bool ok = false;
    // Text is trimmed before parsing, so ' 42 ' reads as 42. Other kinds go through QVariant's own
    // conversion. Anything that fails, such as 'abc' or a Blob, raises EConvertError naming the
    // field and its shown text.
    const qint64 number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                                : value.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QCoreApplication::translate("TZxField", "Поле '%1': '%2' не является целым числом")
                                .arg(FieldName(), AsString()));
    return number;
}

double TZxField::AsFloat() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    bool ok = false;
    // '3.5' as text reads as 3.5. A value with no numeric reading raises EConvertError instead of
    // returning 0.
    const double number = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QCoreApplication::translate("TZxField", "Поле '%1': '%2' не является числом")
                                .arg(FieldName(), AsString()));
    return number;
}

bool TZxField::AsBoolean() const
{
    const QVariant value = Value();
    // Null reads as false rather than raising an error.
    return value.isValid() && value.toBool();
}

QDateTime TZxField::AsDateTime() const
{
    const QVariant value = Value();
    // Only a stored QDateTime is returned. Null or any other kind gives an invalid QDateTime.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QByteArray TZxField::AsBytes() const
{
    const QVariant value = Value();
    // Only a stored QByteArray is returned. Text is not converted to bytes and gives an empty
    // array.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void TZxField::SetPicture(bool picture)
{
    // Only Blob columns may be marked as pictures, while unmarking always passes. The hint signal
    // fires only when the flag actually changes.
    if (picture && DataType() != TZxFieldType::Blob)
        throw EZxDatasetError(QCoreApplication::translate("TZxField", "Поле '%1' типа %2 не может быть картинкой")
                                  .arg(FieldName(), ZxFieldTypeName(DataType())));
    if (m_picture == picture)
        return;
    m_picture = picture;
    emit m_dataset->fieldHintChanged(m_index);
}
