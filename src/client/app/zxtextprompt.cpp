/*
 * Asks for one line of text, either in a dialog or through an answerer set in advance.
 */
#include "zxtextprompt.h"

#include <QInputDialog>

TZxTextPrompt::Answerer TZxTextPrompt::s_answerer;

void TZxTextPrompt::SetAnswerer(Answerer answerer) { s_answerer = std::move(answerer); }

std::optional<QString> TZxTextPrompt::Ask(QWidget *parent, const QString &title, const QString &label, const QString &text)
{
    // An answerer replaces the dialog entirely and never sees the prefilled text.
    if (s_answerer)
        return s_answerer(title, label);
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}
