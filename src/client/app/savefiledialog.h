#pragma once

#include <QString>

#include <functional>

// Asks where to save a file with the system's save-file dialog, starting from a
// suggested name. Tests answer it in advance with SetChooser; an empty path is Cancel.
class TSaveFileDialog
{
public:
    using Chooser = std::function<QString(const QString &title, const QString &suggested)>;

    static QString Execute(const QString &title, const QString &suggested);
    static void SetChooser(Chooser chooser);

private:
    static Chooser s_chooser;
};
