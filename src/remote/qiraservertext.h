#pragma once

#include <QString>
#include <QtGlobal>

// A text the server sends to a client for a person to read. The server answers clients
// of every language with the same Russian text; a client in another language looks it up
// in translations/qira_en_server.ts, where lupdate gathers every text written as
//   QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "..."))
// Texts a client parses, logs for the operator and SQL stay plain literals.
inline QString QiraServerText(const char *text) { return QString::fromUtf8(text); }
