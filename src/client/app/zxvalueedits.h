#pragma once

#include <QDateEdit>
#include <QLineEdit>
#include <QVariant>

// A number box that may hold no value. It takes a decimal point or a comma; Value()
// is a double, or invalid when the box is empty.
class TZxNumberEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TZxNumberEdit(QWidget *parent = nullptr);
    QVariant Value() const;
    void Clear() { clear(); }
};

// A date picker (with a calendar) that may hold no date: Value() is a QDate, or invalid
// when the box shows nothing.
class TZxDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TZxDateEdit(QWidget *parent = nullptr);
    QVariant Value() const;
    void SetValue(const QDate &date) { setDate(date.isValid() ? date : minimumDate()); }
    void Clear() { setDate(minimumDate()); }
};
