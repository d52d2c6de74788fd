/*
 * Puts the update frame in a fixed-size modal window for the start-up check. The connection fields
 * are locked to the configured update centre. A timer presses the connect button 300 ms after
 * construction, and the window closes as soon as the frame's check returns. RunAtStart skips the
 * window when the configured server is blank, and tells its caller whether the program may keep
 * running.
 */
#include "fmupdateforms.h"

#include "dmzxupdates.h"
#include "frmzxupdates.h"
#include "zxbase.h"
#include "zxerror.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

TfmUpdateForms::TfmUpdateForms(QWidget *parent) : Tzxforms(QStringLiteral("TfmUpdateForms"), parent)
{
    FormCreate();
    setWindowTitle(tr("Обновление программы"));
    SetDesignedSize(550, 244);
    setFixedSize(550, 244);
    frmZxUpdates = new TfrmZxUpdates(this);
    frmZxUpdates->edServer->setEnabled(false);
    frmZxUpdates->edPortServer->setEnabled(false);
    frmZxUpdates->cbProtocol->setEnabled(false);
    frmZxUpdates->paProgress->hide();
    // The frame's own click handler is detached, so one click runs only this window's handler.
    // That handler calls the frame's check once and then closes the window.
    disconnect(frmZxUpdates->btnConnect, nullptr, frmZxUpdates, nullptr);
    connect(frmZxUpdates->btnConnect, &QPushButton::clicked, this, &TfmUpdateForms::frmZxUpdatesbtnConnectClick);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(frmZxUpdates);
    frmZxUpdates->btnConnect->setFocus();

    tmShow = new QTimer(this);
    tmShow->setObjectName(QStringLiteral("tmShow"));
    tmShow->setInterval(300);
    connect(tmShow, &QTimer::timeout, this, &TfmUpdateForms::tmShowTimer);
    tmShow->start();
}

void TfmUpdateForms::tmShowTimer()
{
    // Stopped before clicking, so the timer fires only once; the click goes through the handler
    // connected in the constructor.
    tmShow->stop();
    frmZxUpdates->btnConnect->click();
}

void TfmUpdateForms::frmZxUpdatesbtnConnectClick()
{
    // The timer's click and one by hand must not run two checks.
    tmShow->stop();
    frmZxUpdates->btnConnect->setEnabled(false);
    frmZxUpdates->btnConnectClick();
    close();
}

bool TfmUpdateForms::RunAtStart(QWidget *parent)
{
    try {
        // A server that is empty or only spaces means no update centre is set, and start-up goes
        // on without a check.
        if (ZxTrim(TZxUpdateCentre::FromSettings().Server).isEmpty())
            return true;
    } catch (const EZxError &) {
        // The window's check reports the unreadable entry.
    }
    (new TfmUpdateForms(parent))->exec();
    // Restarting is true once an accepted update has asked the program to end, so the caller is
    // told to stop.
    return !TdmZxUpdates::Restarting();
}
