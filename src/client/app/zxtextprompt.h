#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asks for one line of text. Tests answer it in advance with SetAnswerer; nothing
// comes back for Cancel.
class TZxTextPrompt
{
public:
    using Answerer = std::function<std::optional<QString>(const QString &title, const QString &label)>;

    static std::optional<QString> Ask(QWidget *parent, const QString &title, const QString &label, const QString &text = {});
    static void SetAnswerer(Answerer answerer);

private:
    static Answerer s_answerer;
};
