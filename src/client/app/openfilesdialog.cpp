/*
 * Execute returns the installed chooser's answer when one is set, and otherwise opens Qt's open
 * dialog for several files over the active window.
 */
#include "openfilesdialog.h"

#include <QApplication>
#include <QFileDialog>

TOpenFilesDialog::Chooser TOpenFilesDialog::s_chooser;

void TOpenFilesDialog::SetChooser(Chooser chooser) { s_chooser = std::move(chooser); }

QStringList TOpenFilesDialog::Execute(const QString &title)
{
    if (s_chooser)
        return s_chooser(title);
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title);
}
