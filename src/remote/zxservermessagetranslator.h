#pragma once

#include <QString>

#include <functional>

// The document server answers every client in Russian, whatever language the client
// speaks; a client in another language translates the messages of the server's error
// replies as they arrive. Installed once for the process, applied on every thread.
using TZxServerMessageTranslator = std::function<QString(const QString &)>;

// Replaces the translator; an empty one keeps the server's messages as they are.
void SetServerMessageTranslator(TZxServerMessageTranslator translator);

// The message as the installed translator renders it.
QString TranslateServerMessage(const QString &message);
