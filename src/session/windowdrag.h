#pragma once
// Moves a frameless window while the left button drags one of its handles (a title
// strip, a title label, the window's own background).
//
// The move is the platform's own (QWindow::startSystemMove): on Wayland a window cannot
// place itself, QWidget::move is ignored there, and only the compositor may move it; on
// X11 the window manager does it as it does for framed windows (snapping, edges of the
// work area). Where the platform has no such move (X11 without a window manager, the
// offscreen platform), the window follows the mouse by itself.

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace tarnelo {

class WindowDrag : public QObject {
public:
    explicit WindowDrag(QWidget *window) : QObject(window), m_window(window) {}
    void attach(QWidget *handle) { handle->installEventFilter(this); }
    // While this says no, the handles do not move the window (a maximised window).
    void setAllowed(std::function<bool()> allowed) { m_allowed = std::move(allowed); }
    // True between a press that the window follows by itself and its release.
    bool followingMouse() const { return m_following; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || (m_allowed && !m_allowed()))
                break;
            if (QWindow *handle = m_window->windowHandle(); handle && handle->startSystemMove()) {
                m_following = false;
                return true;
            }
            m_following = true;
            m_from = mouse->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_following && (mouse->buttons() & Qt::LeftButton)) {
                m_window->move(mouse->globalPosition().toPoint() - m_from);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            m_following = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    QPoint m_from;
    bool m_following = false;
    std::function<bool()> m_allowed;
};

} // namespace tarnelo
