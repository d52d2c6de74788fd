#pragma once

#include <QString>
#include <exception>

// The common error base type of the system. Every failure that an operation may catch
// and report carries a class name (the error kind, as users see it in error texts) and
// a message. Errors from the document server keep the server's class name.
class EZxError : public std::exception
{
public:
    EZxError(QString className, QString message);

    const QString &className() const { return m_className; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_className;
    QString m_message;
    QByteArray m_what;
};

// A text that is not a number, a date or another expected form.
class EConvertError : public EZxError
{
public:
    explicit EConvertError(QString message);
};

// A local file could not be read or written.
class EInOutError : public EZxError
{
public:
    explicit EInOutError(QString message);
};

// A step abandoned on purpose after the user has been told why; reporting paths stay
// silent for it.
class EAbort : public EZxError
{
public:
    EAbort();
};

// A phrase of the error-text convention: what failed. It keeps the source text and
// translates it each time it is read, so that a phrase held in a static still follows
// the translator installed after start-up. As a QString it starts with a space.
class ZxPhraseText
{
public:
    constexpr explicit ZxPhraseText(const char *source) : m_source(source) {}
    QString text() const;
    operator QString() const { return text(); }

private:
    const char *m_source;
};

inline QString operator+(const QString &left, const ZxPhraseText &phrase) { return left + phrase.text(); }

namespace ZxPhrase {
inline constexpr ZxPhraseText RemoteCall{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка вызова удаленной процедуры.")};
inline constexpr ZxPhraseText RemoteRun{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка выполнения удаленной процедуры.")};
inline constexpr ZxPhraseText LocalStep{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка выполнения процедуры.")};
inline constexpr ZxPhraseText FileTransfer{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка пересылки файла.")};
inline constexpr ZxPhraseText FileSend{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка отправки файла.")};
inline constexpr ZxPhraseText FileOpen{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка открытия файла.")};
inline constexpr ZxPhraseText FileCopy{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка копирования файла.")};
inline constexpr ZxPhraseText FileSave{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка сохранения файла.")};
inline constexpr ZxPhraseText SaveOrSend{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка сохранения/передачи файла.")};
inline constexpr ZxPhraseText Save{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка сохранения.")};
inline constexpr ZxPhraseText Thumbnail{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка создания миниатюры.")};
inline constexpr ZxPhraseText Connect{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка подключения.")};
inline constexpr ZxPhraseText SettingsSave{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка сохранения настроек.")};
inline constexpr ZxPhraseText SettingsRestore{QT_TRANSLATE_NOOP("ZxPhrase", "Ошибка востановления настроек.")};
} // namespace ZxPhrase

// The error text of a caught failure: class name, ". Функция " + routine + ".", the
// phrase and, when withMessage is set, "\r" and the error's own message.
QString ZxErrorText(const EZxError &error, const QString &routine, const QString &phrase,
                    bool withMessage = true);
