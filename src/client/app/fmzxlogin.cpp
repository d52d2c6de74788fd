/*
 * Builds the sign-in window and drives sign-in through it. Auth shows it modally and, only after
 * acceptance, passes the trimmed login and password to the client data's Auth, inside a copy of
 * that client data's connection info. The constructor fills the fields from the password store and
 * starts a 300 ms timer that stops itself on its first timeout; if auto-login is allowed and
 * "Запомнить пароль" is checked, it presses "Войти" itself. btnOkClick refuses blank fields,
 * stores or wipes the remembered credentials, then accepts, while every rejection also ends the
 * application.
 */
#include "fmzxlogin.h"

#include "dmqiraclientdatas.h"
#include "zxapplication.h"
#include "zxbase.h"
#include "zxmess.h"
#include "zxpasswordstore.h"
#include "zxroot.h"
#include "zxstyles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfmZxLogins::TfmZxLogins(QWidget *parent) : Tzxforms(QStringLiteral("TfmZxLogins"), parent)
{
    // This window's creation replaces the base step: no style or tray set-up.
    setWindowTitle(tr("Авторизація"));
    SetDesignedSize(648, 191);

    auto *paLogin = new QWidget(this);
    paLogin->setObjectName(QStringLiteral("paLogin"));
    auto *imLogin = new QLabel(paLogin);
    imLogin->setObjectName(QStringLiteral("imLogin"));
    imLogin->setPixmap(ZxAppIcon().pixmap(128, 128));
    imLogin->setFixedWidth(241);
    imLogin->setAlignment(Qt::AlignCenter);

    auto *lbLabel = new QLabel(QStringLiteral("Qira® App"), paLogin);
    lbLabel->setObjectName(QStringLiteral("lbLabel"));
    QFont labelFont(QStringLiteral("Times New Roman"));
    labelFont.setStyleHint(QFont::Serif);
    labelFont.setBold(true);
    labelFont.setPixelSize(27);
    lbLabel->setFont(labelFont);

    lbVersion = new QLabel(paLogin);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    QFont versionFont = font();
    versionFont.setBold(true);
    lbVersion->setFont(versionFont);

    auto *lbUser = new QLabel(tr("Пользователь"), paLogin);
    lbUser->setObjectName(QStringLiteral("lbUser"));
    edLogin = new QLineEdit(paLogin);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    auto *lbPassword = new QLabel(tr("Пароль"), paLogin);
    lbPassword->setObjectName(QStringLiteral("lbPassword"));
    edPassword = new QLineEdit(paLogin);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    cbSaveAuth = new QCheckBox(tr("Запомнить пароль"), paLogin);
    cbSaveAuth->setObjectName(QStringLiteral("cbSaveAuth"));

    auto *fields = new QGridLayout;
    // The title and version span both columns; the labels sit in column 0, the inputs in column 1,
    // and the checkbox under the inputs.
    fields->addWidget(lbLabel, 0, 0, 1, 2);
    fields->addWidget(lbVersion, 1, 0, 1, 2);
    fields->addWidget(lbUser, 2, 0);
    fields->addWidget(edLogin, 2, 1);
    fields->addWidget(lbPassword, 3, 0);
    fields->addWidget(edPassword, 3, 1);
    fields->addWidget(cbSaveAuth, 4, 1);
    auto *loginLayout = new QHBoxLayout(paLogin);
    loginLayout->addWidget(imLogin);
    // The stretch factor of 1 gives the fields all spare width, since the image column is fixed at
    // 241 px.
    loginLayout->addLayout(fields, 1);

    auto *paTools = new QWidget(this);
    paTools->setObjectName(QStringLiteral("paTools"));
    paTools->setFixedHeight(35);
    btnOk = new QPushButton(tr("Войти"), paTools);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("Отмена"), paTools);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *tools = new QHBoxLayout(paTools);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->addStretch();
    tools->addWidget(btnOk);
    tools->addWidget(btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfmZxLogins::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfmZxLogins::btnCancelClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paLogin, 1);
    layout->addWidget(paTools);

    // Auth overwrites this flag with its argument before exec, so the timer, whose timeout is only
    // handled once an event loop runs, sees the caller's choice.
    IsAutoLogin = true;
    lbVersion->setText(tr("Версія: %1").arg(Tzxroot::Instance()->Ver->Version));
    // Must run after cbSaveAuth, edLogin and edPassword exist, because it writes the restored
    // values straight into them.
    RestoreAuth();

    tmLogin = new QTimer(this);
    tmLogin->setObjectName(QStringLiteral("tmLogin"));
    tmLogin->setInterval(300);
    connect(tmLogin, &QTimer::timeout, this, &TfmZxLogins::tmLoginTimer);
    tmLogin->start();
}

bool TfmZxLogins::Auth(TdmQiraClientDatas *CliData, bool AutoLogin)
{
    // Only User and Password of the copied connection info are replaced below; its other settings
    // pass through unchanged.
    TConnectDs connect = CliData->ConnectInfo();
    IsAutoLogin = AutoLogin;
    // Any result but acceptance returns false without calling the client data's Auth.
    if (exec() != QDialog::Accepted)
        return false;
    connect.User = ZxTrim(edLogin->text());
    connect.Password = ZxTrim(edPassword->text());
    return CliData->Auth(connect);
}

void TfmZxLogins::btnOkClick()
{
    if (ZxTrim(edLogin->text()).isEmpty()) {
        ErrorBox(tr("Логин не может быть пустым!"));
        return;
    }
    if (ZxTrim(edPassword->text()).isEmpty()) {
        ErrorBox(tr("Пароль не может быть пустым!"));
        return;
    }
    // Runs only after both checks pass, so blank credentials are never stored; it saves the
    // untrimmed text, while Auth sends the trimmed one.
    SaveAuth();
    accept();
}

void TfmZxLogins::btnCancelClick() { reject(); }

void TfmZxLogins::reject()
{
    // Escape and the close box leave the program without a connection as "Отмена" does.
    TerminateApplication();
    // TerminateApplication runs its handler or queues a quit, so the base reject still closes the
    // dialog first and exec returns Rejected.
    Tzxforms::reject();
}

void TfmZxLogins::tmLoginTimer()
{
    // Stopping first makes this run once, so the automatic press happens at most once per window.
    tmLogin->stop();
    // click() emits clicked and so goes through btnOkClick's checks; a remembered login with a
    // blank password shows the error instead of signing in.
    if (IsAutoLogin && cbSaveAuth->isChecked())
        btnOk->click();
}

void TfmZxLogins::SaveAuth()
{
    const bool remember = cbSaveAuth->isChecked();
    // With the box unchecked it saves false with an empty login and password, replacing anything
    // remembered before.
    TZxPasswordStore().Save({remember, remember ? edLogin->text() : QString(), remember ? edPassword->text() : QString()});
}

void TfmZxLogins::RestoreAuth()
{
    // The restored values fill the window as they are, the checkbox included, which in turn
    // decides whether the timer signs in.
    const TZxRememberedAuth auth = TZxPasswordStore().Restore();
    cbSaveAuth->setChecked(auth.SaveAuth);
    edLogin->setText(auth.Login);
    edPassword->setText(auth.Password);
}
