#pragma once
#include <QApplication>

namespace tarnelo {

// An error that escapes an event handler is dropped here, so that one bad event
// never ends the program.
class SafeApplication : public QApplication {
    Q_OBJECT
public:
    SafeApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    qint64 droppedErrors() const { return m_dropped; }

private:
    qint64 m_dropped = 0;
};

}  // namespace tarnelo
