#include "zxlanguage.h"

#include "zxservermessages.h"
#include "zxservermessagetranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
QList<QPointer<QTranslator>> g_installed;

void RemoveInstalled()
{
    for (const QPointer<QTranslator> &translator : std::as_const(g_installed)) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    g_installed.clear();
}

bool Install(const QString &fileName, const QString &directory)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(fileName, directory)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    g_installed.append(translator);
    return true;
}
} // namespace

TZxLanguage LanguageFromSetting(const QString &setting)
{
    const QString name = setting.trimmed().toLower();
    if (name == u"en" || name == u"eng" || name == u"english" || name.startsWith(u"en_") || name.startsWith(u"en-"))
        return TZxLanguage::English;
    return TZxLanguage::Russian;
}

QString LanguageSetting(TZxLanguage language)
{
    return language == TZxLanguage::English ? QStringLiteral("En") : QStringLiteral("Ru");
}

bool UseInterfaceLanguage(TZxLanguage language)
{
    RemoveInstalled();
    SetServerMessageTranslator({});
    if (language == TZxLanguage::English) {
        if (!Install(QStringLiteral("qira_en.qm"), QStringLiteral(":/qira/i18n")))
            return false;
        // The server tells every client in Russian; an English one translates what it hears.
        SetServerMessageTranslator([](const QString &message) { return TZxServerMessages::English().Translate(message); });
        return true;
    }
    // Qt's own buttons and dialogs say "Отмена", not "Cancel"; without the system's
    // translation files they stay in English, which is all that is lost.
    Install(QStringLiteral("qtbase_ru.qm"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return true;
}
