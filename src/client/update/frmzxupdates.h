#pragma once

#include "dmzxupdates.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The update centre's connection settings and the download's progress panel; runs the
// update check of its own TdmZxUpdates.
class TfrmZxUpdates : public QWidget, public TZxUpdateView
{
    Q_OBJECT

public:
    explicit TfrmZxUpdates(QWidget *parent = nullptr);

    // Connects with the fields' settings, runs the check, reports any failure of either
    // in one message, and disconnects.
    void ConnectUpdateServer();
    void btnConnectClick();

    // The Protocol parameter for the list's choice.
    static QString ProtocolParam(const QString &choice);

    void ShowProgress(bool visible) override;
    void SetProgressFileName(const QString &text) override;
    void SetProgressTotalSize(const QString &text) override;
    void SetProgressSended(const QString &text) override;
    void SetProgressMax(qint32 max) override;
    void SetProgressPosition(qint32 position) override;

    TdmZxUpdates *dmZxUpdates = nullptr;
    QWidget *paConnection = nullptr;
    QLabel *lbConnection = nullptr;
    QLineEdit *edServer = nullptr;
    QLineEdit *edPortServer = nullptr;
    QComboBox *cbProtocol = nullptr;
    QPushButton *btnConnect = nullptr;
    QWidget *paProgress = nullptr;
    QLabel *lbFileName = nullptr;
    QLabel *lbTotalSize = nullptr;
    QLabel *lbSended = nullptr;
    QProgressBar *pbProgress = nullptr;

private:
    // A settings entry that could not be read; the check reports it.
    QString m_settingsError;
};
