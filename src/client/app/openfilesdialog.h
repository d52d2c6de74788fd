#pragma once

#include <QStringList>

#include <functional>

// Picks files with the system's open-file dialog, several at once. Tests answer it in
// advance with SetChooser; an empty list is Cancel.
class TOpenFilesDialog
{
public:
    using Chooser = std::function<QStringList(const QString &title)>;

    static QStringList Execute(const QString &title);
    static void SetChooser(Chooser chooser);

private:
    static Chooser s_chooser;
};
