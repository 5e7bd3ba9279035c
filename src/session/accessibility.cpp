/*
 * Installs one accessibility factory. It gives a marked widget the role stored in a dynamic
 * property, and gives plain top-level QWidget or QFrame windows a window or dialog role.
 * setAccessibleRole installs the factory before it marks, and announceAlert sends an alert event
 * only while assistive technology is active.
 */
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>

namespace tarnelo {

namespace {

const char *const kRoleProperty = "tarneloAccessibleRole";

// The first class of Qt's own above the widget's class (our classes live in the
// tarnelo namespace).
const QMetaObject *qtBase(const QMetaObject *mo)
{
    // Skips every class whose name starts with "tarnelo::", so a subclass of one of our subclasses
    // still reaches the Qt class.
    while (mo && QByteArray(mo->className()).startsWith("tarnelo::"))
        mo = mo->superClass();
    return mo;
}

QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Asked once per class up the chain; only the widget's own class decides.
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant marked = widget->property(kRoleProperty);
    // A marked role wins over every check below, whether or not the widget is top-level.
    if (marked.isValid())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(marked.toInt()));
    if (!widget->isWindow() || qobject_cast<QMenu *>(widget) || qobject_cast<QMainWindow *>(widget) ||
        qobject_cast<QDialog *>(widget))
        return nullptr;
    const QMetaObject *base = qtBase(widget->metaObject());
    // Only windows built directly on QWidget or QFrame get a role here; all others are left to Qt.
    if (base != &QWidget::staticMetaObject && base != &QFrame::staticMetaObject)
        return nullptr;
    const bool dialog = (widget->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog;
    return new QAccessibleWidget(widget, dialog ? QAccessible::Dialog : QAccessible::Window);
}

} // namespace

void installAccessibleRoles()
{
    // The static's initializer runs only once, so later calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(&windowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    installAccessibleRoles();
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void announceAlert(QWidget *alert)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace tarnelo
