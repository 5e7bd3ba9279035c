#pragma once
// Moves a frameless window while the left button drags one of its handles (a title
// strip, a title label).

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>

namespace tarnelo {

class WindowDrag : public QObject {
public:
    explicit WindowDrag(QWidget *window) : QObject(window), m_window(window) {}
    void attach(QWidget *handle) { handle->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            m_from =
                static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton)
                m_window->move(mouse->globalPosition().toPoint() - m_from);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    QPoint m_from;
};

} // namespace tarnelo
