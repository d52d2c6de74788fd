#pragma once

#include <QString>

// The interface language. The program's texts are written in Russian; English comes
// from the translation compiled into the client.
enum class TZxLanguage { Russian, English };

// The root's language setting ("Ru", "En"; case and the long names are forgiven). Anything
// unknown is Russian, the language the texts are written in.
TZxLanguage LanguageFromSetting(const QString &setting);
// What the root's setting holds for the language.
QString LanguageSetting(TZxLanguage language);

// Makes every text that is translated from now on speak the language, Qt's own buttons
// and dialogs included; replaces what an earlier call installed. False when the
// translation could not be loaded (the texts then stay Russian).
bool UseInterfaceLanguage(TZxLanguage language);
