/*
 * A tree view that hands key presses, mouse presses, drag movement and drops to callbacks set by
 * its owner, and tells its own branch drags apart from others by a token of this process id and
 * this view's address. It accepts only its own drags and drags of file ids, always as moves.
 */
#include "zxtreeview.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

const QString TZxTreeView::MimeType = QStringLiteral("application/x-qira-branch-drag");
const QString TZxTreeView::FilesMimeType = QStringLiteral("application/x-qira-file-ids");

TZxTreeView::TZxTreeView(QWidget *parent)
    : QTreeView(parent),
      m_token(QByteArray::number(QCoreApplication::applicationPid()) + ':'
              + QByteArray::number(quintptr(this), 16))
{
}

QMimeData *TZxTreeView::DragMimeData() const
{
    auto *data = new QMimeData;
    data->setData(MimeType, m_token);
    return data;
}

bool TZxTreeView::IsOwnDrag(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (!data || data->data(MimeType) != m_token)
        return false;
    // Within a real drag the source is known; a drag of another widget is not ours even
    // when it carries our format.
    QObject *source = event->source();
    // A missing source still passes, since the token, which holds this process id and view
    // address, has already matched.
    return !source || source == this || source == viewport();
}

bool TZxTreeView::IsFilesDrag(const QDropEvent *event)
{
    return event->mimeData() && event->mimeData()->hasFormat(FilesMimeType);
}

QStringList TZxTreeView::DraggedFiles(const QDropEvent *event)
{
    if (!IsFilesDrag(event))
        return {};
    // Ids are separated by line breaks; empty pieces, such as after a trailing break, are dropped.
    return QString::fromUtf8(event->mimeData()->data(FilesMimeType)).split(u'\n', Qt::SkipEmptyParts);
}

void TZxTreeView::keyPressEvent(QKeyEvent *event)
{
    // A callback returning true consumes the key; otherwise the default handling, such as arrow
    // navigation, runs.
    if (OnKeyDown && OnKeyDown(event)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TZxTreeView::mousePressEvent(QMouseEvent *event)
{
    // The callback sees the press position before the default handling changes the selection or
    // starts a drag.
    if (OnMouseDown)
        OnMouseDown(event->position().toPoint());
    QTreeView::mousePressEvent(event);
}

void TZxTreeView::startDrag(Qt::DropActions)
{
    // The frame knows the dragged branch from the mouse press; the data only proves
    // where the drag comes from.
    auto *drag = new QDrag(this);
    drag->setMimeData(DragMimeData());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void TZxTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (IsOwnDrag(event) || IsFilesDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TZxTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // Without a callback every drag movement is refused.
    if (OnDragOver && OnDragOver(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TZxTreeView::dropEvent(QDropEvent *event)
{
    // The drop is accepted as a move before the callback runs, whatever the callback then does.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (OnDragDrop)
        OnDragDrop(event);
}

void TZxTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // The view's own input moves the current index first, into what it selects.
    const QModelIndexList chosen = selected.indexes();
    // When something other than the view's input selected an item without moving the current
    // index, the current index is moved to the first selected item without changing the selection,
    // so readers of the current index follow the selection.
    if (!chosen.isEmpty() && !selected.contains(currentIndex()))
        selectionModel()->setCurrentIndex(chosen.first(), QItemSelectionModel::NoUpdate);
}
