/*
 * Execute returns the installed chooser's answer when one is set, and otherwise opens Qt's save
 * dialog over the active window, starting from the suggested name.
 */
#include "savefiledialog.h"

#include <QApplication>
#include <QFileDialog>

TSaveFileDialog::Chooser TSaveFileDialog::s_chooser;

void TSaveFileDialog::SetChooser(Chooser chooser) { s_chooser = std::move(chooser); }

QString TSaveFileDialog::Execute(const QString &title, const QString &suggested)
{
    if (s_chooser)
        return s_chooser(title, suggested);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested);
}
