/*
 * Opens menus from the keyboard through one event filter installed on the widget or button it
 * serves. The filter is parented to that widget, so the two are deleted together. On a tool button
 * with a menu, the drop-down keys open the menu. On any other widget whose menu policy is
 * CustomContextMenu, the context keys emit customContextMenuRequested at a point found by
 * menuPoint. A key it handles returns true and never reaches the widget.
 */
#include "zxkeyboardmenus.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QToolButton>

namespace {

bool isContextMenuKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

bool isDropDownKey(const QKeyEvent *key)
{
    // The keypad flag is dropped, so the Down key on the number pad counts as well.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Down && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier))
           || (key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier);
}

// Where the menu opens: under the current item, or in the middle of the widget. The
// point is in the coordinates customContextMenuRequested uses (a view's viewport).
QPoint menuPoint(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        const QRect item = view->visualRect(view->currentIndex());
        // With no current index the rect is invalid; an item scrolled out of view fails the
        // intersect test; both open at the viewport's centre.
        if (item.isValid() && view->viewport()->rect().intersects(item))
            return QPoint(item.left() + qMin(item.width() / 2, 40), item.center().y());
        return view->viewport()->rect().center();
    }
    return widget->rect().center();
}

class TKeyboardMenus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // A tool button handles only its drop-down keys; the context keys are left to the button
        // itself.
        if (auto *button = qobject_cast<QToolButton *>(watched)) {
            if (!button->menu() || !isDropDownKey(key))
                return false;
            button->showMenu();
            return true;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !isContextMenuKey(key) || widget->contextMenuPolicy() != Qt::CustomContextMenu)
            return false;
        emit widget->customContextMenuRequested(menuPoint(widget));
        return true;
    }
};

} // namespace

void EnableKeyboardContextMenu(QWidget *widget) { widget->installEventFilter(new TKeyboardMenus(widget)); }

void EnableKeyboardDropDown(QToolButton *button) { button->installEventFilter(new TKeyboardMenus(button)); }
