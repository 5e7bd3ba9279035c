#pragma once
// The chat's voice for screen readers outside the page. The web engine of this Qt
// passes no live region of a page on to the accessibility bus, so each reading the
// chat announces also appears as a notification object of its own beside the chat
// view: readers speak a notification when it appears (and keep it in their history).
// One object per reading, so that a reader that looks a moment later still finds the
// text it was told about.

#include <QString>
#include <QWidget>

namespace tarnelo::chat {

class ChatNotice : public QWidget {
    Q_OBJECT
public:
    ChatNotice(const QString &text, QWidget *parent);

    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace tarnelo::chat
