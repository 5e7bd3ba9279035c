/*
 * Gives each ChatNotice an accessible interface with the notification role whose name is the
 * notice text, through a factory registered once by the first constructor; the widget itself is a
 * one-pixel child kept under its siblings.
 */
#include "chatnotice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tarnelo::chat {

namespace {

class ChatNoticeAccessible : public QAccessibleWidget {
public:
    explicit ChatNoticeAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const ChatNotice *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *noticeInterface(const QString &className, QObject *object)
{
    // The factory answers only for ChatNotice objects; every other class gets nullptr, which
    // leaves it to Qt's own interfaces.
    if (className == QLatin1String("tarnelo::chat::ChatNotice") && object && object->isWidgetType())
        return new ChatNoticeAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ChatNotice::ChatNotice(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    // The static initializer runs once, so the factory is installed a single time however many
    // notices are created.
    static const bool installed = [] {
        QAccessible::installFactory(noticeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("chatNotice"));
    // Nothing to see or click: one transparent pixel in the corner, below the rest.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    show();
    lower();
}

} // namespace tarnelo::chat
