#pragma once
// The room window's status bar (`pnlTB`): own status, head count, room and own name,
// who holds the microphone, version.

#include <QFrame>

class QPushButton;

namespace tarnelo::room {

class RoomStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit RoomStatusBar(QWidget *parent = nullptr);

    // Shows a text that may carry names from the network as it is: "&" is no shortcut.
    void setPlainText(QPushButton *button, const QString &text);
    // The text last given to setPlainText (or the caption).
    static QString plainText(const QPushButton *button);

    // The computed texts in a language (`language` as the menu has it).
    void showRoomName(const QString &language, const QString &arabicName, const QString &englishName);
    void showCount(const QString &language, int count);
    void showUserName(const QString &language, const QString &ownName);
    // The rows a language table sets ("1" Arabic, else English).
    void applyTableRows(const QString &code, const QString &arabicName, const QString &englishName,
                        const QString &ownName, int count);

    QPushButton *btnStatus = nullptr;
    QPushButton *btnCount = nullptr;
    QPushButton *btnRoomName = nullptr;
    QPushButton *btnUserName = nullptr;
    QPushButton *btnTalking = nullptr;
    QPushButton *btnVer = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFitted(QPushButton *button);
};

} // namespace tarnelo::room
