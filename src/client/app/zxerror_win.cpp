/*
 * Shows an error as a modal window with a critical icon, a bold wrapped title and a read-only grey
 * text box for the message, closed by one button. ShowErrorWinModal builds the window over the
 * active window and hands it to ErrDialog. ErrDialog fills the title and text and blocks until the
 * window closes, after which the base window's exec frees it. Line ends are normalised to \n
 * before the message is shown.
 */
#include "zxerror_win.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Windows line ends (\r\n) and lone \r both become \n; the pair is replaced first, otherwise
// "a\r\nb" would turn into "a\n\nb", with an empty line between.
QString DisplayText(const QString &text)
{
    QString display = text;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(u'\r', u'\n');
    return display;
}

TfmzxError_Wins::TfmzxError_Wins(QWidget *parent) : Tzxforms(QStringLiteral("TfmzxError_Wins"), parent)
{
    FormCreate();
    setWindowTitle(QStringLiteral("Error"));
    // Replaces the base window's default size with 736 by 314, centred on the primary screen.
    SetDesignedSize(736, 314);

    auto *lmIcon = new QLabel(this);
    lmIcon->setObjectName(QStringLiteral("lmIcon"));
    lmIcon->setFixedWidth(77);
    lmIcon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The current style's critical-message icon, drawn at 64 by 64 and aligned to the top of a
    // 77-pixel column.
    lmIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));

    auto *paError = new QWidget(this);
    paError->setObjectName(QStringLiteral("paError"));
    lbTitle = new QLabel(paError);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setWordWrap(true);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    lbTitle->setFont(titleFont);
    meErr = new QPlainTextEdit(paError);
    meErr->setObjectName(QStringLiteral("meErr"));
    meErr->setReadOnly(true);
    // The scroll bar is always shown, so the text width stays the same whether or not the message
    // overflows.
    meErr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = meErr->palette();
    memoPalette.setColor(QPalette::Base, QColor(233, 233, 233));
    meErr->setPalette(memoPalette);
    auto *errorLayout = new QVBoxLayout(paError);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->addWidget(lbTitle);
    errorLayout->addWidget(meErr, 1);

    auto *paTools = new QWidget(this);
    paTools->setObjectName(QStringLiteral("paTools"));
    paTools->setFixedHeight(35);
    btnOk = new QPushButton(tr("Закрыть"), paTools);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(105, 25);
    auto *toolsLayout = new QHBoxLayout(paTools);
    toolsLayout->addWidget(btnOk);
    toolsLayout->addStretch();
    connect(btnOk, &QPushButton::clicked, this, &QDialog::reject);

    auto *body = new QHBoxLayout;
    body->addWidget(lmIcon);
    body->addWidget(paError, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(paTools);
}

int TfmzxError_Wins::ErrDialog(const QString &TitleErr, const QString &MessErr, const QString &)
{
    lbTitle->setText(TitleErr);
    meErr->setPlainText(DisplayText(MessErr));
    return exec();
}

void ShowErrorWinModal(const QString &title, const QString &message, const QString &buttons)
{
    // The window frees itself when it closes (base window behaviour).
    auto *window = new TfmzxError_Wins(QApplication::activeWindow());
    // ErrDialog returns only after the window has closed, and by then exec has scheduled its
    // deletion, so the pointer must not be used afterwards.
    window->ErrDialog(title, message, buttons);
}
