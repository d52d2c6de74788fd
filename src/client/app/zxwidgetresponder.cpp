/*
 * Shows the application's message boxes as modal QMessageBox dialogs over the active window, all
 * built by showBox. okCancelBox turns the answer into IdOk or IdCancel, and errorWindow passes on
 * to ShowErrorWinModal.
 */
#include "zxwidgetresponder.h"

#include "zxapplication.h"
#include "zxerror_win.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace {

int showBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
            QMessageBox::StandardButtons buttons)
{
    // Only the text passes through DisplayText; the caption is shown as given.
    QMessageBox box(icon, caption, DisplayText(text), buttons, QApplication::activeWindow());
    // When there is a Cancel button, Escape answers Cancel.
    if (buttons & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    return box.exec();
}

} // namespace

void TZxWidgetResponder::errorBox(const QString &text)
{
    showBox(QMessageBox::Critical, QCoreApplication::translate("TZxWidgetResponder", "Ошибка"), text,
            QMessageBox::Ok);
}

void TZxWidgetResponder::infoBox(const QString &text)
{
    showBox(QMessageBox::Information, QCoreApplication::translate("TZxWidgetResponder", "Информация"), text,
            QMessageBox::Ok);
}

int TZxWidgetResponder::okCancelBox(const QString &caption, const QString &text)
{
    const int answer = showBox(QMessageBox::Information, caption, text,
                               QMessageBox::Ok | QMessageBox::Cancel);
    // Any answer other than Ok, Escape included, counts as cancel.
    return answer == QMessageBox::Ok ? IdOk : IdCancel;
}

void TZxWidgetResponder::errorWindow(const QString &title, const QString &message, const QString &buttons)
{
    ShowErrorWinModal(title, message, buttons);
}

void TZxWidgetResponder::plainBox(const QString &text)
{
    // Plain boxes and uncaught-error boxes use the application title as their caption.
    showBox(QMessageBox::NoIcon, ZxApplicationTitle, text, QMessageBox::Ok);
}

void TZxWidgetResponder::uncaughtBox(const QString &text)
{
    showBox(QMessageBox::Critical, ZxApplicationTitle, text, QMessageBox::Ok);
}
