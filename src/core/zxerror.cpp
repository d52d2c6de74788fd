/*
 * Builds the error texts: each error keeps its kind and message as given, and ZxErrorText composes
 * the user-visible report from them.
 */
#include "zxerror.h"

#include <QCoreApplication>

EZxError::EZxError(QString className, QString message)
    : m_className(std::move(className)), m_message(std::move(message)),
      m_what((m_className + QStringLiteral(": ") + m_message).toUtf8())
{
}

EConvertError::EConvertError(QString message)
    : EZxError(QStringLiteral("EConvertError"), std::move(message))
{
}

EInOutError::EInOutError(QString message)
    : EZxError(QStringLiteral("EInOutError"), std::move(message))
{
}

// EAbort's message is fixed and untranslated.
EAbort::EAbort() : EZxError(QStringLiteral("EAbort"), QStringLiteral("Operation aborted")) {}

QString ZxPhraseText::text() const { return u' ' + QCoreApplication::translate("ZxPhrase", m_source); }

QString ZxErrorText(const EZxError &error, const QString &routine, const QString &phrase,
                    bool withMessage)
{
    QString text = QCoreApplication::translate("ZxErrorText", "%1. Функция %2.").arg(error.className(), routine)
                   + phrase;
    if (withMessage)
        text += u'\r' + error.message();
    return text;
}
