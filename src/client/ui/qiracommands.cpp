/*
 * Defines the client's command set and the menus built from it. QiraCommandDefs holds one static
 * table of command names, categories, translatable captions and picture numbers. AddQiraCommands
 * turns each entry into an action in a TZxActionList, with its translated caption and an SVG icon
 * from QiraCommandIcon. The QiraMenus functions return item lists written in a small language that
 * BuildQiraMenu interprets against that same action list. Every command name in those lists must
 * therefore have been added by AddQiraCommands first. Icons are drawn by a private engine that
 * renders each size and mode once and caches the result.
 */
#include "qiracommands.h"

#include "zxactions.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Category names for the two main command groups. They are passed to the action list as UTF-8.
const char *const Files = "Файловые операции";
const char *const Tree = "Дерево";

// Renders the SVG afresh for each size and mode, so that the pictures stay sharp at any
// scale and the disabled ones are greyed the same way in every style.
class TSvgIconEngine : public QIconEngine
{
public:
    // The path is kept so that clone can build an independent engine, with its own renderer and an
    // empty cache.
    explicit TSvgIconEngine(const QString &path) : m_path(path), m_renderer(path) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for device pixels rather than logical ones. A 16x16 rect at ratio 2 renders a 32x32
        // pixmap, which is drawn back into the 16x16 rect, so it stays sharp on high-DPI screens.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatioF(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // The key holds the size and the mode; a 32x32 disabled request is "32x32/1". The state is
        // left out, so on and off share one picture.
        const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
        if (const auto cached = m_rendered.constFind(key); cached != m_rendered.cend())
            return *cached;
        // Starts fully transparent so that areas the SVG does not cover stay see-through.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The SVG is scaled to the whole image, which is why actualSize offers only square sizes.
        m_renderer.render(&painter);
        // Painting must end before toDisabled rewrites the pixels directly.
        painter.end();
        if (mode == QIcon::Disabled)
            toDisabled(image);
        return m_rendered[key] = QPixmap::fromImage(image);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Squares the request on its smaller side. For example, 24x16 gives 16x16, so the
        // stretched SVG is never distorted.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QIconEngine *clone() const override { return new TSvgIconEngine(m_path); }

private:
    // Grey and faint, so that a disabled picture reads as disabled beside its greyed text.
    static void toDisabled(QImage &image)
    {
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Keeps two fifths of the opacity; integer arithmetic turns 255 into 102.
                const int alpha = qAlpha(line[x]) * 2 / 5;
                // The pixels are premultiplied, so the grey is rescaled from the old alpha to the
                // new one. An opaque pixel with grey 200 becomes 200*102/255 = 80 at alpha 102.
                // qMax avoids dividing by zero on fully transparent pixels, which stay 0.
                const int grey = qGray(line[x]) * alpha / qMax(1, qAlpha(line[x]));
                line[x] = qRgba(grey, grey, grey, alpha);
            }
        }
    }

    QString m_path;
    QSvgRenderer m_renderer;
    QHash<QString, QPixmap> m_rendered;
};

} // namespace

QIcon QiraCommandIcon(int image)
{
    // Covers the -1 used by most commands for "no picture": the action then gets a null icon.
    if (image < 0 || image >= QiraCommandImageCount)
        return {};
    // The number is padded to two digits, so picture 3 loads cmd03.svg from the resources.
    return QIcon(new TSvgIconEngine(QStringLiteral(":/qira/icons/cmd%1.svg").arg(image, 2, 10, QLatin1Char('0'))));
}

const QList<TQiraCommandDef> &QiraCommandDefs()
{
    // Built on the first call and shared afterwards. Each entry gives the action name, the
    // category, a caption marked for translation under the "QiraCommands" context (translated
    // later, when the actions are made), and a picture number or -1. Some captions repeat under
    // different names, for example "Просмотреть SQL" and "Права", so actions must be found by
    // name, not by caption.
    static const QList<TQiraCommandDef> defs = {
        {"alOpenFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Открыть файл"), -1},
        {"alDownloadFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Закачать файл на ПК"), -1},
        {"alGetWordk", Files, QT_TRANSLATE_NOOP("QiraCommands", "Взять в работу"), 3},
        {"alCancelChanges", Files, QT_TRANSLATE_NOOP("QiraCommands", "Отменить изменения"), 6},
        {"alOpenAs", Files, QT_TRANSLATE_NOOP("QiraCommands", "Открыть как"), -1},
        {"alCreateFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Создать файл"), -1},
        {"alUploadFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Загрузить файлы на сервер"), -1},
        {"alSearchFileGrid", Files, QT_TRANSLATE_NOOP("QiraCommands", "Найти файл"), -1},
        {"alCheckFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Сравнить файл с серверной версией"), 13},
        {"alFileInfo", Files, QT_TRANSLATE_NOOP("QiraCommands", "Информация о файле"), 9},
        {"alShowHistory", Files, QT_TRANSLATE_NOOP("QiraCommands", "История файла"), 10},
        {"alMoveFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Переместить файл"), -1},
        {"alDelFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Удалить файл"), -1},
        {"alUndoDelFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Восстановить удаленный файл"), -1},
        {"alSaveGrid", Files, QT_TRANSLATE_NOOP("QiraCommands", "Сохранить состояние таблицы"), 12},
        {"alRestoreGrid", Files, QT_TRANSLATE_NOOP("QiraCommands", "Восстановить таблицу"), -1},
        {"alResetGrid", Files, QT_TRANSLATE_NOOP("QiraCommands", "Сбросить настройки таблицы"), -1},
        {"alSettingsTable", Files, QT_TRANSLATE_NOOP("QiraCommands", "Настройки таблицы"), -1},
        {"alViewSQLTable", Files, QT_TRANSLATE_NOOP("QiraCommands", "Просмотреть SQL"), -1},
        {"alEditMode", Files, QT_TRANSLATE_NOOP("QiraCommands", "Режим редактирования"), -1},
        {"alShowDelFiles", Files, QT_TRANSLATE_NOOP("QiraCommands", "Показать удаленные файлы"), -1},
        {"alHideTree", Files, QT_TRANSLATE_NOOP("QiraCommands", "Скрыть дерево"), -1},
        {"alInsTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Вставить ветвь"), -1},
        {"acCheckinFullNode", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Сохранить на сервер и освободить всю ветвь (рекурсивно)"), 2},
        {"alCreateChildTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Создать подветвь"), -1},
        {"alCreateMaineNode", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Создать корневую ветвь"), -1},
        {"alSearch", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Найти каталог"), -1},
        {"alSearchFile", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Найти файл в каталоге"), -1},
        {"alDirInfo", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Информация о ветви"), -1},
        {"alMoveNode", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Переместить каталог"), -1},
        {"alGetAllFiles", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Получить все файлы в том числе во вложенных ветввях"), -1},
        {"alGetNode", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Получить все из каталога"), -1},
        {"alSaveNode", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Сохранить каталог"), -1},
        {"alSyncNode", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Синхронизировать каталог"), -1},
        {"alCheckData", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Сверить все данные"), -1},
        {"alViewSQL", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Просмотреть SQL"), -1},
        {"alUploadDir", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Загрузить каталог на сервер"), -1},
        {"alRights", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Права"), 7},
        {"alRefresh", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Обновить"), -1},
        {"alEditTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Режим редактирования"), -1},
        {"alDel", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Удалить ветвь"), -1},
        {"alShowDelNodes", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Показать удаленные ветви"), -1},
        {"alCheckIn", Files, QT_TRANSLATE_NOOP("QiraCommands", "Сохранить на сервер и освободить"), 0},
        {"alFilter", Files, QT_TRANSLATE_NOOP("QiraCommands", "Фильтр"), -1},
        {"alOpenDIr", Files, QT_TRANSLATE_NOOP("QiraCommands", "Открыть каталог"), -1},
        {"alUserInfo", Files, QT_TRANSLATE_NOOP("QiraCommands", "О пользователе"), -1},
        {"alSetRights", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Права"), -1},
        {"alRoles", "Администрирование", QT_TRANSLATE_NOOP("QiraCommands", "Виды прав"), -1},
        {"alUsers", "Администрирование", QT_TRANSLATE_NOOP("QiraCommands", "Пользователи"), -1},
        {"acDownloadAndOpen", Files, QT_TRANSLATE_NOOP("QiraCommands", "Закачать и открыть файл"), -1},
        {"acWorkAll", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Взять в работу всю ветвь файлов (рекурсивно)"), 5},
        {"alCancelFullTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Отменить изменения всех файлов ветви (рекурсивно)"), -1},
        {"acCheckLocalFiles", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Проверить на присутствие всех файлов на ПК для данной ветви"), -1},
        {"acCheckAllRecursive", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Проверить наличие файлов в ветви рекурсивно"), -1},
        {"alShowFilesRecursive", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Показать файлы ветви рекурсивно"), -1},
        {"alWorkTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Взять в работу все файлы ветви"), 4},
        {"alSaveTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Сохранить на сервер и освободить файлы ветви"), 1},
        {"alCancelTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Отменить изменения файлов ветви"), -1},
        {"alTree_Edit", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Редактировать ветвь"), -1},
        {"alTreeDel", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Удалить ветвь"), -1},
        {"alTreeDelFull", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Удалить ветвь физически (только для админа)"), -1},
        {"alRefreshTable", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Обновить таблицу"), -1},
        {"alFullDelFile", Files, QT_TRANSLATE_NOOP("QiraCommands", "Физическое удаление файла (только админ)"), -1},
        {"alFullDelFileAll", Files, QT_TRANSLATE_NOOP("QiraCommands", "Физическое удаление всех файлов (только админ)"), -1},
        {"alUndeleteTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Восстановить удаленную ветвь"), -1},
        {"alChangeUser", "Разное", QT_TRANSLATE_NOOP("QiraCommands", "Сменить пользователя"), -1},
        {"alCreatePreview", "Сервисные", QT_TRANSLATE_NOOP("QiraCommands", "Создать превью"), -1},
        {"alAllCreatePreview", "Сервисные", QT_TRANSLATE_NOOP("QiraCommands", "Создать превью для всех (рекурсивно)"), -1},
        // Added to the designed set: the whole branch compared with the server.
        {"acCompareTree", Tree, QT_TRANSLATE_NOOP("QiraCommands", "Сравнить файлы ветви с серверными версиями"), 13},
    };
    return defs;
}

void AddQiraCommands(TZxActionList &list)
{
    for (const TQiraCommandDef &def : QiraCommandDefs()) {
        // The caption is translated at this moment, so the translator must be installed before the
        // list is filled.
        TZxAction *action =
            list.add(QString::fromUtf8(def.name), QString::fromUtf8(def.category),
                     QCoreApplication::translate("QiraCommands", def.caption));
        action->setIcon(QiraCommandIcon(def.image));
    }
    // Assumes "alRights" has just been added by the loop; it is in the table above.
    list.action(QStringLiteral("alRights"))->setToolTip(QCoreApplication::translate("QiraCommands", "Назначить права на ветвь"));
}

void BuildQiraMenu(QMenu *menu, const TZxActionList &list, const QStringList &items)
{
    // The last menu on this stack receives each item. It starts with the top menu, a submenu
    // opener pushes onto it, and "<" pops back to the parent.
    QList<QMenu *> stack{menu};
    for (const QString &item : items) {
        QMenu *current = stack.last();
        // Item syntax: "-" is a separator, "> caption" opens a submenu with an optional " @n"
        // picture, "<" closes it, a quoted text is a disabled plain item, "*name" is a command
        // that also becomes the menu's default action, and any other text is a command name.
        if (item == QStringLiteral("-")) {
            current->addSeparator();
        } else if (item.startsWith(QStringLiteral("> "))) {
            // For "> Операции с файлами @11" the marker is found after the caption, so the caption
            // is "Операции с файлами" and the picture is 11, which loads cmd11.svg.
            const qsizetype picture = item.lastIndexOf(QStringLiteral(" @"));
            const QString caption = picture < 0 ? item.mid(2) : item.mid(2, picture - 2);
            // The UTF-8 temporary lives until the end of the statement, so its pointer is valid
            // for the translate call.
            QMenu *sub = current->addMenu(QCoreApplication::translate("QiraMenus", caption.toUtf8().constData()));
            if (picture >= 0)
                sub->setIcon(QiraCommandIcon(item.mid(picture + 2).toInt()));
            stack.append(sub);
        } else if (item == QStringLiteral("<")) {
            stack.removeLast();
        } else if (item.startsWith(u'"')) {
            // an item with a caption and no command
            QAction *plain = current->addAction(
                QCoreApplication::translate("QiraMenus", item.mid(1, item.size() - 2).toUtf8().constData()));
            // For example, "\"Создать превью\"" loses its first and last characters, and the item
            // is shown greyed with no command.
            plain->setEnabled(false);
        } else {
            const bool isDefault = item.startsWith(u'*');
            TZxAction *action = list.action(isDefault ? item.mid(1) : item);
            // Checks only in debug builds that every named command exists in the list.
            Q_ASSERT_X(action, "BuildQiraMenu", qPrintable(item));
            current->addAction(action);
            if (isDefault)
                current->setDefaultAction(action);
        }
    }
}

namespace QiraMenus {

// The item lists below name their submenus and plain items in Russian; these are their
// translations' keys.
[[maybe_unused]] const char *const Captions[] = {
    QT_TRANSLATE_NOOP("QiraMenus", "Операции с деревом"), QT_TRANSLATE_NOOP("QiraMenus", "Групповые операции"),
    QT_TRANSLATE_NOOP("QiraMenus", "Сервисные"), QT_TRANSLATE_NOOP("QiraMenus", "Операции с файлами"),
    QT_TRANSLATE_NOOP("QiraMenus", "Создать превью")};

// Item list for the tree's context menu. acWorkAll is the default item, and the three submenus
// each end with "<".
QStringList pmTree()
{
    return {QStringLiteral("*acWorkAll"), QStringLiteral("acCheckinFullNode"), QStringLiteral("alCancelFullTree"),
            QStringLiteral("-"), QStringLiteral("alShowFilesRecursive"), QStringLiteral("-"),
            QStringLiteral("> Операции с деревом"), QStringLiteral("alDirInfo"), QStringLiteral("-"),
            QStringLiteral("alInsTree"), QStringLiteral("alCreateChildTree"), QStringLiteral("alCreateMaineNode"),
            QStringLiteral("-"), QStringLiteral("alTree_Edit"), QStringLiteral("-"), QStringLiteral("alTreeDel"),
            QStringLiteral("alTreeDelFull"), QStringLiteral("-"), QStringLiteral("alShowDelNodes"),
            QStringLiteral("alUndeleteTree"), QStringLiteral("<"),
            QStringLiteral("> Групповые операции"), QStringLiteral("alWorkTree"), QStringLiteral("alSaveTree"),
            QStringLiteral("alCancelTree"), QStringLiteral("-"), QStringLiteral("alGetAllFiles"),
            QStringLiteral("acCheckAllRecursive"), QStringLiteral("-"), QStringLiteral("alGetNode"),
            QStringLiteral("acCheckLocalFiles"), QStringLiteral("acCompareTree"), QStringLiteral("<"),
            QStringLiteral("> Сервисные"), QStringLiteral("alAllCreatePreview"), QStringLiteral("<"),
            QStringLiteral("-"), QStringLiteral("alUploadDir"), QStringLiteral("-"),
            QStringLiteral("alSearch"), QStringLiteral("alSearchFile"), QStringLiteral("alMoveNode"),
            QStringLiteral("-"), QStringLiteral("alSaveNode"), QStringLiteral("alSyncNode"), QStringLiteral("alCheckData"),
            QStringLiteral("-"), QStringLiteral("alRights"), QStringLiteral("alRefresh"), QStringLiteral("alEditTree")};
}

// Item list for the file table's context menu, with alGetWordk as default. The disabled "Создать
// превью" line sits at the end of the "Операции с файлами" submenu, just before its "<".
QStringList pmGrid()
{
    return {QStringLiteral("*alGetWordk"), QStringLiteral("alCheckIn"), QStringLiteral("alCancelChanges"),
            QStringLiteral("-"), QStringLiteral("> Операции с файлами @11"), QStringLiteral("acDownloadAndOpen"),
            QStringLiteral("-"), QStringLiteral("alUploadFile"), QStringLiteral("alCreateFile"),
            QStringLiteral("alSearchFileGrid"), QStringLiteral("-"), QStringLiteral("alDownloadFile"),
            QStringLiteral("alOpenDIr"), QStringLiteral("alOpenFile"), QStringLiteral("alOpenAs"), QStringLiteral("-"),
            QStringLiteral("alMoveFile"), QStringLiteral("alDelFile"), QStringLiteral("alUndoDelFile"),
            QStringLiteral("-"), QStringLiteral("alFullDelFile"), QStringLiteral("alFullDelFileAll"),
            QStringLiteral("-"), QStringLiteral("\"Создать превью\""), QStringLiteral("<"),
            QStringLiteral("> Сервисные"), QStringLiteral("alCreatePreview"), QStringLiteral("<"), QStringLiteral("-"),
            QStringLiteral("alCheckFile"), QStringLiteral("alFileInfo"), QStringLiteral("alShowHistory"),
            QStringLiteral("-"), QStringLiteral("alSaveGrid"), QStringLiteral("alRestoreGrid"),
            QStringLiteral("alResetGrid"), QStringLiteral("alSettingsTable"), QStringLiteral("alViewSQLTable"),
            QStringLiteral("-"), QStringLiteral("alFilter"), QStringLiteral("alEditMode"),
            QStringLiteral("alShowDelFiles"), QStringLiteral("alHideTree"), QStringLiteral("alRefreshTable")};
}

// A shorter file menu with no submenus and no default item.
QStringList pmOpen()
{
    return {QStringLiteral("alGetWordk"), QStringLiteral("alCheckIn"), QStringLiteral("alCancelChanges"),
            QStringLiteral("-"), QStringLiteral("alOpenFile"), QStringLiteral("alDownloadFile"),
            QStringLiteral("alOpenDIr")};
}

// Tree commands together with the two administration commands, alRoles and alUsers.
QStringList pmTreeButton()
{
    return {QStringLiteral("alInsTree"), QStringLiteral("alCreateChildTree"), QStringLiteral("-"),
            QStringLiteral("alRights"), QStringLiteral("alRoles"), QStringLiteral("alUsers"), QStringLiteral("-"),
            QStringLiteral("alRefresh")};
}

// Each of these functions builds and returns a fresh list on every call.
QStringList pmUser() { return {QStringLiteral("alUserInfo"), QStringLiteral("alChangeUser")}; }

} // namespace QiraMenus
