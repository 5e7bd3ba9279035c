#pragma once
// Roles of the program's windows for assistive technology. Qt gives a top-level
// window built on a plain QWidget the role of a client area (a "filler" to AT-SPI),
// so a screen reader does not announce it as a window at all; alerts and toasts are
// dialogs or fillers unless told otherwise.

#include <QAccessible>

class QWidget;

namespace tarnelo {

// Installs the factory that gives windows their roles: a window marked with
// setAccessibleRole keeps that role; any other plain top-level widget is a frame,
// or a dialog when it is one. Once per program; later calls do nothing.
void installAccessibleRoles();

// Marks a widget with the role readers should see (AlertMessage for alerts and
// toasts, Notification, …). Takes effect for interfaces made after the call.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Tells readers an alert came up (or came up again with a new text): the widget's
// accessible name and description are the words they say.
void announceAlert(QWidget *alert);

} // namespace tarnelo
