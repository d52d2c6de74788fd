#include "qiracommands.h"

#include "zxactions.h"

#include <QHash>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const char *const Files = "Файловые операции";
const char *const Tree = "Дерево";

// Renders the SVG afresh for each size and mode, so that the pictures stay sharp at any
// scale and the disabled ones are greyed the same way in every style.
class TSvgIconEngine : public QIconEngine
{
public:
    explicit TSvgIconEngine(const QString &path) : m_path(path), m_renderer(path) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatioF(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
        if (const auto cached = m_rendered.constFind(key); cached != m_rendered.cend())
            return *cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_renderer.render(&painter);
        painter.end();
        if (mode == QIcon::Disabled)
            toDisabled(image);
        return m_rendered[key] = QPixmap::fromImage(image);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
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
                const int alpha = qAlpha(line[x]) * 2 / 5;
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
    if (image < 0 || image >= QiraCommandImageCount)
        return {};
    return QIcon(new TSvgIconEngine(QStringLiteral(":/qira/icons/cmd%1.svg").arg(image, 2, 10, QLatin1Char('0'))));
}

const QList<TQiraCommandDef> &QiraCommandDefs()
{
    static const QList<TQiraCommandDef> defs = {
        {"alOpenFile", Files, "Открыть файл", -1},
        {"alDownloadFile", Files, "Закачать файл на ПК", -1},
        {"alGetWordk", Files, "Взять в работу", 3},
        {"alCancelChanges", Files, "Отменить изменения", 6},
        {"alOpenAs", Files, "Открыть как", -1},
        {"alCreateFile", Files, "Создать файл", -1},
        {"alUploadFile", Files, "Загрузить файлы на сервер", -1},
        {"alSearchFileGrid", Files, "Найти файл", -1},
        {"alCheckFile", Files, "Сравнить файл с серверной версией", 13},
        {"alFileInfo", Files, "Информация о файле", 9},
        {"alShowHistory", Files, "История файла", 10},
        {"alMoveFile", Files, "Переместить файл", -1},
        {"alDelFile", Files, "Удалить файл", -1},
        {"alUndoDelFile", Files, "Восстановить удаленный файл", -1},
        {"alSaveGrid", Files, "Сохранить состояние таблицы", 12},
        {"alRestoreGrid", Files, "Восстановить таблицу", -1},
        {"alResetGrid", Files, "Сбросить настройки таблицы", -1},
        {"alSettingsTable", Files, "Настройки таблицы", -1},
        {"alViewSQLTable", Files, "Просмотреть SQL", -1},
        {"alEditMode", Files, "Режим редактирования", -1},
        {"alShowDelFiles", Files, "Показать удаленные файлы", -1},
        {"alHideTree", Files, "Скрыть дерево", -1},
        {"alInsTree", Tree, "Вставить ветвь", -1},
        {"acCheckinFullNode", Tree, "Сохранить на сервер и освободить всю ветвь (рекурсивно)", 2},
        {"alCreateChildTree", Tree, "Создать подветвь", -1},
        {"alCreateMaineNode", Tree, "Создать корневую ветвь", -1},
        {"alSearch", Tree, "Найти каталог", -1},
        {"alSearchFile", Tree, "Найти файл в каталоге", -1},
        {"alDirInfo", Tree, "Информация о ветви", -1},
        {"alMoveNode", Tree, "Переместить каталог", -1},
        {"alGetAllFiles", Tree, "Получить все файлы в том числе во вложенных ветввях", -1},
        {"alGetNode", Tree, "Получить все из каталога", -1},
        {"alSaveNode", Tree, "Сохранить каталог", -1},
        {"alSyncNode", Tree, "Синхронизировать каталог", -1},
        {"alCheckData", Tree, "Сверить все данные", -1},
        {"alViewSQL", Tree, "Просмотреть SQL", -1},
        {"alUploadDir", Tree, "Загрузить каталог на сервер", -1},
        {"alRights", Tree, "Права", 7},
        {"alRefresh", Tree, "Обновить", -1},
        {"alEditTree", Tree, "Режим редактирования", -1},
        {"alDel", Tree, "Удалить ветвь", -1},
        {"alShowDelNodes", Tree, "Показать удаленные ветви", -1},
        {"alCheckIn", Files, "Сохранить на сервер и освободить", 0},
        {"alFilter", Files, "Фильтр", -1},
        {"alOpenDIr", Files, "Открыть каталог", -1},
        {"alUserInfo", Files, "О пользователе", -1},
        {"alSetRights", Tree, "Права", -1},
        {"alRoles", "Администрирование", "Виды прав", -1},
        {"alUsers", "Администрирование", "Пользователи", -1},
        {"acDownloadAndOpen", Files, "Закачать и открыть файл", -1},
        {"acWorkAll", Tree, "Взять в работу всю ветвь файлов (рекурсивно)", 5},
        {"alCancelFullTree", Tree, "Отменить изменения всех файлов ветви (рекурсивно)", -1},
        {"acCheckLocalFiles", Tree, "Проверить на присутствие всех файлов на ПК для данной ветви", -1},
        {"acCheckAllRecursive", Tree, "Проверить наличие файлов в ветви рекурсивно", -1},
        {"alShowFilesRecursive", Tree, "Показать файлы ветви рекурсивно", -1},
        {"alWorkTree", Tree, "Взять в работу все файлы ветви", 4},
        {"alSaveTree", Tree, "Сохранить на сервер и освободить файлы ветви", 1},
        {"alCancelTree", Tree, "Отменить изменения файлов ветви", -1},
        {"alTree_Edit", Tree, "Редактировать ветвь", -1},
        {"alTreeDel", Tree, "Удалить ветвь", -1},
        {"alTreeDelFull", Tree, "Удалить ветвь физически (только для админа)", -1},
        {"alRefreshTable", Tree, "Обновить таблицу", -1},
        {"alFullDelFile", Files, "Физическое удаление файла (только админ)", -1},
        {"alFullDelFileAll", Files, "Физическое удаление всех файлов (только админ)", -1},
        {"alUndeleteTree", Tree, "Восстановить удаленную ветвь", -1},
        {"alChangeUser", "Разное", "Сменить пользователя", -1},
        {"alCreatePreview", "Сервисные", "Создать превью", -1},
        {"alAllCreatePreview", "Сервисные", "Создать превью для всех (рекурсивно)", -1},
        // Added to the designed set: the whole branch compared with the server.
        {"acCompareTree", Tree, "Сравнить файлы ветви с серверными версиями", 13},
    };
    return defs;
}

void AddQiraCommands(TZxActionList &list)
{
    for (const TQiraCommandDef &def : QiraCommandDefs()) {
        TZxAction *action =
            list.add(QString::fromUtf8(def.name), QString::fromUtf8(def.category), QString::fromUtf8(def.caption));
        action->setIcon(QiraCommandIcon(def.image));
    }
    list.action(QStringLiteral("alRights"))->setToolTip(QStringLiteral("Назначить права на ветвь"));
}

void BuildQiraMenu(QMenu *menu, const TZxActionList &list, const QStringList &items)
{
    QList<QMenu *> stack{menu};
    for (const QString &item : items) {
        QMenu *current = stack.last();
        if (item == QStringLiteral("-")) {
            current->addSeparator();
        } else if (item.startsWith(QStringLiteral("> "))) {
            const qsizetype picture = item.lastIndexOf(QStringLiteral(" @"));
            QMenu *sub = current->addMenu(picture < 0 ? item.mid(2) : item.mid(2, picture - 2));
            if (picture >= 0)
                sub->setIcon(QiraCommandIcon(item.mid(picture + 2).toInt()));
            stack.append(sub);
        } else if (item == QStringLiteral("<")) {
            stack.removeLast();
        } else if (item.startsWith(u'"')) {
            // an item with a caption and no command
            QAction *plain = current->addAction(item.mid(1, item.size() - 2));
            plain->setEnabled(false);
        } else {
            const bool isDefault = item.startsWith(u'*');
            TZxAction *action = list.action(isDefault ? item.mid(1) : item);
            Q_ASSERT_X(action, "BuildQiraMenu", qPrintable(item));
            current->addAction(action);
            if (isDefault)
                current->setDefaultAction(action);
        }
    }
}

namespace QiraMenus {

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

QStringList pmOpen()
{
    return {QStringLiteral("alGetWordk"), QStringLiteral("alCheckIn"), QStringLiteral("alCancelChanges"),
            QStringLiteral("-"), QStringLiteral("alOpenFile"), QStringLiteral("alDownloadFile"),
            QStringLiteral("alOpenDIr")};
}

QStringList pmTreeButton()
{
    return {QStringLiteral("alInsTree"), QStringLiteral("alCreateChildTree"), QStringLiteral("-"),
            QStringLiteral("alRights"), QStringLiteral("alRoles"), QStringLiteral("alUsers"), QStringLiteral("-"),
            QStringLiteral("alRefresh")};
}

QStringList pmUser() { return {QStringLiteral("alUserInfo"), QStringLiteral("alChangeUser")}; }

} // namespace QiraMenus
