#pragma once

class QToolButton;
class QWidget;

// Menus that a person without a mouse can open. A widget whose menu is asked for by
// customContextMenuRequested opens it with Shift+F10 or the menu key, at the current
// item of a list or tree; a button with a drop-down opens it with Alt+Down, Down or F4.
void EnableKeyboardContextMenu(QWidget *widget);
void EnableKeyboardDropDown(QToolButton *button);
