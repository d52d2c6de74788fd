/*
 * Builds the update frame: a connection panel and a progress panel. The connection fields start
 * from the update centre in the settings, or from the build default when that entry cannot be
 * read. The frame's own TdmZxUpdates drives the progress panel through the TZxUpdateView methods.
 * Pressing connect closes any earlier connection, fills the parameters from the fields, opens the
 * connection and runs the version check. Every EZxError from these steps ends in one information
 * box, and the connection is closed afterwards either way.
 */
#include "frmzxupdates.h"

#include "zxbase.h"
#include "zxerror.h"
#include "zxinifile.h"
#include "zxmess.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the widget, so creating and naming fit in one expression.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TfrmZxUpdates::TfrmZxUpdates(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmZxUpdates"));
    // The frame is both the view passed to the update module and the module's QObject parent, so
    // the module lives as long as the frame.
    dmZxUpdates = new TdmZxUpdates(this, this);

    paConnection = named(new QWidget(this), "paConnection");
    lbConnection = named(new QLabel(tr("Подключение к системе обновления"), paConnection), "lbConnection");
    QFont heading = lbConnection->font();
    heading.setBold(true);
    heading.setUnderline(true);
    lbConnection->setFont(heading);
    edServer = named(new QLineEdit(paConnection), "edServer");
    edPortServer = named(new QLineEdit(paConnection), "edPortServer");
    cbProtocol = named(new QComboBox(paConnection), "cbProtocol");
    cbProtocol->addItems({QStringLiteral("TCP"), QStringLiteral("HTTP"), QStringLiteral("HTTPS")});
    btnConnect = named(new QPushButton(tr("Подключиться"), paConnection), "btnConnect");
    btnConnect->setToolTip(tr("Подключиться к системе обновления"));
    auto *form = new QFormLayout;
    auto *lbServer = named(new QLabel(tr("&Сервер"), paConnection), "lbServer");
    auto *lbPort = named(new QLabel(tr("&Порт"), paConnection), "lbPort");
    auto *lbProtocol = named(new QLabel(tr("П&ротокол"), paConnection), "lbProtocol");
    lbServer->setBuddy(edServer);
    lbPort->setBuddy(edPortServer);
    lbProtocol->setBuddy(cbProtocol);
    form->addRow(lbServer, edServer);
    form->addRow(lbPort, edPortServer);
    form->addRow(lbProtocol, cbProtocol);
    auto *connection = new QVBoxLayout(paConnection);
    connection->addWidget(lbConnection);
    connection->addLayout(form);
    connection->addWidget(btnConnect, 0, Qt::AlignLeft);

    paProgress = named(new QWidget(this), "paProgress");
    lbFileName = named(new QLabel(tr("Файл: "), paProgress), "lbFileName");
    lbTotalSize = named(new QLabel(tr("Общий размер:"), paProgress), "lbTotalSize");
    lbSended = named(new QLabel(tr("Передано:"), paProgress), "lbSended");
    pbProgress = named(new QProgressBar(paProgress), "pbProgress");
    pbProgress->setTextVisible(false);
    pbProgress->setAccessibleName(tr("Ход получения обновления"));
    auto *progress = new QVBoxLayout(paProgress);
    progress->addWidget(lbFileName);
    progress->addWidget(lbTotalSize);
    progress->addWidget(lbSended);
    progress->addWidget(pbProgress);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paConnection);
    layout->addWidget(paProgress);
    layout->addStretch();

    // Starting from the build default keeps the fields filled when the settings entry fails to
    // parse. The failure text is kept and reported by the next check instead of here.
    TZxUpdateCentre centre = TZxUpdateCentre::BuildDefault();
    try {
        centre = TZxUpdateCentre::FromSettings();
    } catch (const EZxError &error) {
        m_settingsError = error.message();
    }
    edServer->setText(centre.Server);
    edPortServer->setText(centre.Port);
    // The protocol text is trimmed and upper-cased before matching, so " https " selects HTTPS; an
    // unknown text selects HTTP.
    const int protocol = cbProtocol->findText(ZxTrim(centre.Protocol).toUpper());
    cbProtocol->setCurrentIndex(protocol >= 0 ? protocol : cbProtocol->findText(QStringLiteral("HTTP")));
    connect(btnConnect, &QPushButton::clicked, this, &TfrmZxUpdates::btnConnectClick);
}

QString TfrmZxUpdates::ProtocolParam(const QString &choice)
{
    // Any choice other than TCP or HTTPS, including an empty one, gives the HTTP parameter.
    if (choice == QStringLiteral("TCP"))
        return QStringLiteral("Protocol=tcp/ip");
    // Asked for by name, HTTPS is kept: falling back to plain HTTP would drop the
    // encryption the user chose without a word.
    if (choice == QStringLiteral("HTTPS"))
        return QStringLiteral("Protocol=https");
    return QStringLiteral("Protocol=http");
}

void TfrmZxUpdates::ConnectUpdateServer()
{
    TZxConnection &connection = dmZxUpdates->cnUpdateCli;
    try {
        // Closing first lets a repeated check start over with the fields' current values.
        connection.Close();
        // The stored settings error is raised inside the try, so it reaches the same message box
        // as a connection failure.
        if (!m_settingsError.isEmpty())
            throw EConvertError(m_settingsError);
        // The parameter list is assigned whole rather than appended to. The parameter from
        // TrustedCertParam is added only when HTTPS is chosen and that text is not empty.
        connection.Params() = {QStringLiteral("DriverID=DS"), QStringLiteral("Port=") + ZxTrim(edPortServer->text()),
                               QStringLiteral("Server=") + ZxTrim(edServer->text()),
                               ProtocolParam(cbProtocol->currentText())};
        // A site's update centre may sign its own certificate, as its document server may.
        if (const QString trusted = TrustedCertParam(); cbProtocol->currentText() == QStringLiteral("HTTPS") && !trusted.isEmpty())
            connection.Params().append(trusted);
        connection.Open();
        // CheckVersion runs while the connection is open; an EZxError it raises lands in the same
        // message box.
        dmZxUpdates->CheckVersion();
    } catch (const EZxError &error) {
        InfoBox(tr("Не удалось подключиться к центу обновлений! \rИз-за этого могут быть проблемы с получением "
                   "обновления программного обеспечения.\r\r%1")
                    .arg(error.message()));
    }
    // Runs after success and after a reported EZxError; an exception of any other type leaves
    // before reaching it.
    connection.Close();
}

void TfrmZxUpdates::btnConnectClick() { ConnectUpdateServer(); }

// These view methods only pass texts and numbers on to the progress widgets; the update module
// calls them during a download.
void TfrmZxUpdates::ShowProgress(bool visible) { paProgress->setVisible(visible); }

void TfrmZxUpdates::SetProgressFileName(const QString &text) { lbFileName->setText(text); }

void TfrmZxUpdates::SetProgressTotalSize(const QString &text) { lbTotalSize->setText(text); }

void TfrmZxUpdates::SetProgressSended(const QString &text) { lbSended->setText(text); }

void TfrmZxUpdates::SetProgressMax(qint32 max) { pbProgress->setMaximum(max); }

void TfrmZxUpdates::SetProgressPosition(qint32 position) { pbProgress->setValue(position); }
