/*
 * Builds the password-setting window with two masked inputs and the "Установить пароль" and
 * "Отмена" buttons. Dialog runs it modally and hands back the trimmed first entry only on
 * acceptance. btnOkClick accepts only when both trimmed entries are non-empty and equal; otherwise
 * it reports the problem and leaves the window open.
 */
#include "fmzxsetpasswd.h"

#include "zxbase.h"
#include "zxmess.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmZxSetPasswds::TfmZxSetPasswds(QWidget *parent) : Tzxforms(QStringLiteral("TfmZxSetPasswds"), parent)
{
    // Unlike the sign-in window, this one runs the base creation step before building its own
    // widgets.
    FormCreate();
    setWindowTitle(tr("Установка пароля"));
    SetDesignedSize(384, 106);
    // The fixed size equals the designed size, so the window cannot be resized.
    setFixedSize(384, 106);

    auto *paPassword = new QWidget(this);
    paPassword->setObjectName(QStringLiteral("paPassword"));
    edPasswd1 = new QLineEdit(paPassword);
    edPasswd1->setObjectName(QStringLiteral("edPasswd1"));
    edPasswd1->setEchoMode(QLineEdit::Password);
    edPasswd2 = new QLineEdit(paPassword);
    edPasswd2->setObjectName(QStringLiteral("edPasswd2"));
    edPasswd2->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(paPassword);
    form->addRow(tr("Пароль"), edPasswd1);
    form->addRow(tr("Повторите пароль"), edPasswd2);

    auto *paButton = new QWidget(this);
    paButton->setObjectName(QStringLiteral("paButton"));
    paButton->setFixedHeight(35);
    btnOk = new QPushButton(tr("Установить пароль"), paButton);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    Button1 = new QPushButton(tr("Отмена"), paButton);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout(paButton);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(btnOk);
    buttons->addWidget(Button1);
    buttons->addStretch();
    connect(btnOk, &QPushButton::clicked, this, &TfmZxSetPasswds::btnOkClick);
    // Cancel goes straight to QDialog::reject, so Dialog returns Rejected and leaves the caller's
    // Passwd untouched.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paPassword, 1);
    layout->addWidget(paButton);
}

int TfmZxSetPasswds::Dialog(QString &Passwd)
{
    const int result = exec();
    // Passwd is written only on acceptance; on any other result it keeps whatever the caller put
    // in it.
    if (result == QDialog::Accepted)
        Passwd = ZxTrim(edPasswd1->text());
    return result;
}

void TfmZxSetPasswds::btnOkClick()
{
    // Both entries are trimmed, so spaces alone count as empty and "  abc " matches "abc"; the
    // password handed back has no surrounding spaces either.
    const QString first = ZxTrim(edPasswd1->text());
    const QString second = ZxTrim(edPasswd2->text());
    if (first.isEmpty()) {
        ErrorBox(tr("Пароль не может быть пустым!"));
        return;
    }
    if (second.isEmpty()) {
        ErrorBox(tr("Укажите пароль во 2-м поле!"));
        // Focus moves only for the empty second field; the other two errors leave it where it was.
        edPasswd2->setFocus();
        return;
    }
    if (first != second) {
        ErrorBox(tr("Введенные пароли не совпадают в обоих полях!\rУкажите одинаковый пароль в обоих полях."));
        return;
    }
    accept();
}
