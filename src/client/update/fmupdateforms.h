#pragma once

#include "zxform.h"

class QTimer;
class TfrmZxUpdates;

// The window of the start-up update check: shows the update frame with the build's
// update centre, runs the check by itself shortly after it opens, and closes when the
// check is over.
class TfmUpdateForms : public Tzxforms
{
    Q_OBJECT

public:
    explicit TfmUpdateForms(QWidget *parent = nullptr);

    void tmShowTimer();
    void frmZxUpdatesbtnConnectClick();

    // The start-up check, when an update centre is set for this client: shows the window
    // modally and returns false when an accepted update is ending the program.
    static bool RunAtStart(QWidget *parent);

    TfrmZxUpdates *frmZxUpdates = nullptr;
    QTimer *tmShow = nullptr;
};
