#pragma once
// The panel over the room while the connection is being made again (`PnlReconnect`):
// a marquee and the attempt counter.

#include <QFrame>

class QLabel;
class QProgressBar;

namespace tarnelo::room {

class ReconnectPanel : public QFrame {
    Q_OBJECT
public:
    explicit ReconnectPanel(QWidget *parent = nullptr);

    // Centres the panel over its parent.
    void centre();

    QLabel *lblReconnect = nullptr;
    QProgressBar *prgReconnect = nullptr;
    QLabel *lblAttemps = nullptr;
};

} // namespace tarnelo::room
