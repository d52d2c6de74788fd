/*
 * Gives every window its shared behaviour: a top-level dialog in the design font that is deleted
 * on close. Its outer bounds are written to the FormSettings section, under its setting id, when
 * it is destroyed, and are read back each time the program shows it. FormCreate adds a tray icon,
 * so minimising can hide the window into the tray and activating the icon brings it back. exec
 * suspends delete-on-close for the modal run and schedules deletion afterwards. ReadSettings and
 * WriteSettings are virtual, so subclasses can keep their own values in the same keeper.
 */
#include "zxform.h"

#include "settingskeeper.h"
#include "zxerror.h"
#include "zxinifile.h"
#include "zxapplication.h"
#include "zxstyles.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
const QString FormSection = QStringLiteral("FormSettings");
const QString BoundsGroup = QStringLiteral("Bounds");
} // namespace

Tzxforms::Tzxforms(const QString &settingId, QWidget *parent)
    : QDialog(parent, Qt::Window), m_settingId(settingId)
{
    setObjectName(settingId);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPixelSize(11);
    designFont.setStyleHint(QFont::SansSerif);
    setFont(designFont);
    // A default that windows calling SetDesignedSize later, such as the error window, replace.
    SetDesignedSize(920, 508);
}

Tzxforms::~Tzxforms()
{
    // A destructor must not throw: a settings file that cannot be written loses only
    // this window's bounds, so the failure is logged.
    try {
        SaveSettings();
    } catch (const EZxError &error) {
        qWarning().noquote() << "Window bounds not saved:" << error.message();
    }
}

QPushButton *Tzxforms::AddCloseRow(QBoxLayout *layout, const char *name)
{
    auto *button = new QPushButton(tr("Закрыть"), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    return button;
}

QLineEdit *Tzxforms::AddReadOnlyField(QFormLayout *form, const char *name, const QString &caption, const QColor &ground)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ground);
    edit->setPalette(palette);
    edit->setAccessibleName(caption);
    form->addRow(caption, edit);
    return edit;
}

void Tzxforms::SetDesignedSize(int width, int height)
{
    resize(width, height);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centring uses the client size that was passed: for 920 by 508 on an available area
        // centred at (960, 520), the top-left goes to (500, 266).
        move(area.center() - QPoint(width / 2, height / 2));
    }
}

int Tzxforms::exec()
{
    const bool freeOnClose = testAttribute(Qt::WA_DeleteOnClose);
    // Without this, closing the modal window would delete it inside QDialog::exec; deleteLater
    // waits for the event loop, so the controls outlive the return.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = QDialog::exec();
    if (freeOnClose)
        deleteLater();
    return result;
}

void Tzxforms::FormCreate()
{
    TZxStyles::InitStyle();
    // The icon is created hidden; it is shown only once the window has gone into the tray.
    m_tiApp = new QSystemTrayIcon(ZxAppIcon(), this);
    m_tiApp->setToolTip(ZxApplicationTitle);
    connect(m_tiApp, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single click (Trigger) and a double click both restore the window.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            tiAppDblClick();
    });
}

void Tzxforms::FormShow() { LoadSettings(); }

void Tzxforms::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for instance when the window is restored;
    // only shows that the program asks for reload the bounds.
    if (!event->spontaneous())
        FormShow();
}

void Tzxforms::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_hiddenInTray && m_tiApp
        && QSystemTrayIcon::isSystemTrayAvailable()) {
        // Leave the state change first; hiding inside it confuses some window managers.
        QTimer::singleShot(0, this, &Tzxforms::ApplicationEventsMinimize);
    }
}

void Tzxforms::ApplicationEventsMinimize()
{
    if (!m_tiApp || !QSystemTrayIcon::isSystemTrayAvailable())
        return; // without a tray the window stays on the task bar, never lost
    // Set before the state change below, whose WindowStateChange event would otherwise schedule
    // another trip into the tray.
    m_hiddenInTray = true;
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    m_tiApp->show();
    m_tiApp->showMessage(ZxApplicationTitle,
                         tr("Приложение сворачивается в трей. Двойной клик на иконке приложения возле часов "
                            "развернет обратно окно."),
                         QSystemTrayIcon::Information);
}

void Tzxforms::tiAppDblClick()
{
    if (m_tiApp)
        m_tiApp->hide();
    // Cleared before showing, so a later minimise hides the window into the tray again.
    m_hiddenInTray = false;
    show();
    // Only the minimised bit is removed, so a window that was maximised before minimising comes
    // back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void Tzxforms::LoadSettings()
{
    ReadSettings(TSettingsKeeper::fromJson(ReadSettingsEntry(FormSection, GetSeettingID())));
}

void Tzxforms::SaveSettings()
{
    // A fresh keeper rewrites the whole entry, so a window closed while maximised stores no Bounds
    // group and next time keeps its designed size and place.
    TSettingsKeeper keeper;
    WriteSettings(keeper);
    WriteSettingsEntry(FormSection, GetSeettingID(), keeper.toJson());
}

void Tzxforms::ReadSettings(const TSettingsKeeper &keeper)
{
    const TSettingsKeeper *bounds = keeper.TryGetSubsettingsValue(BoundsGroup);
    // Moving a maximised window would take it out of that state.
    if (!bounds || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Bounds are the outer frame; the frame's own margins are those of this window now.
    const QSize margins = frameGeometry().size() - size();
    QPoint position = pos();
    QSize outer = frameGeometry().size();
    // Each of the four values is optional; a missing one keeps the current position or outer size.
    if (const auto left = bounds->TryGetIntegerValue(QStringLiteral("Left")))
        position.setX(int(*left));
    if (const auto top = bounds->TryGetIntegerValue(QStringLiteral("Top")))
        position.setY(int(*top));
    if (const auto width = bounds->TryGetIntegerValue(QStringLiteral("Width")))
        outer.setWidth(int(*width));
    if (const auto height = bounds->TryGetIntegerValue(QStringLiteral("Height")))
        outer.setHeight(int(*height));
    move(position);
    resize(outer - margins);
}

void Tzxforms::WriteSettings(TSettingsKeeper &keeper) const
{
    // A maximised frame fills the screen, so no bounds are recorded for it.
    if (isMaximized())
        return;
    // The frame includes the title bar and borders, the outer bounds that ReadSettings expects.
    const QRect outer = frameGeometry();
    TSettingsKeeper bounds;
    bounds.addInteger(QStringLiteral("Left"), outer.x());
    bounds.addInteger(QStringLiteral("Top"), outer.y());
    bounds.addInteger(QStringLiteral("Width"), outer.width());
    bounds.addInteger(QStringLiteral("Height"), outer.height());
    keeper.addGroup(BoundsGroup, std::move(bounds));
}
