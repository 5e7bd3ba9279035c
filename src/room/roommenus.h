#pragma once
// The room window's menu bar: File, Options and Help with their entries. It owns the
// local options (checkable entries) and turns clicks into signals; the frame decides
// what they do.

#include <QFrame>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

namespace tarnelo::room {

class RoomMenus : public QFrame {
    Q_OBJECT
public:
    explicit RoomMenus(QWidget *parent = nullptr);

    // The checked entry `LG1` … `LG4` ("1" … "4"), empty when none is.
    QString checkedLanguage() const;
    // Checks the entry for a language code; false for a code without an entry.
    bool checkLanguage(const QString &code);

    // Checks the status entry of a status code ("0" … "5" as 0 … 5) and no other.
    void markStatus(int state);

    bool noSoundAlerts() const;
    bool noSoundWhileTalking() const;
    bool noRoomNotices() const;
    bool imagesDisabled() const;

    QToolButton *mnuFile = nullptr;
    QToolButton *mnuOptions = nullptr;
    QToolButton *menuHelp = nullptr;
    QMenu *FileMenu = nullptr;
    QMenu *OptionsMenu = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *MenuItem1 = nullptr; // Clear Text Chat
    QAction *MenuItem2 = nullptr; // Save Text Chat
    QMenu *MenuItem3 = nullptr;   // Language
    QAction *LG1 = nullptr, *LG2 = nullptr, *LG3 = nullptr, *LG4 = nullptr;
    QAction *MenuItem4 = nullptr;  // Audio Settings
    QAction *MenuItem14 = nullptr; // Exit
    QAction *MenuItem17 = nullptr; // Reject Private Messages
    QMenu *Status1 = nullptr;      // Status
    QAction *statusItems[6] = {};  // Available1, Away1, Busy1, Phone2, Eating1, Sleeping2
    QAction *mnuNoSoundAlerts = nullptr;
    QAction *MnuNoSoundWTalk = nullptr;
    QAction *ShowRoomNotices1 = nullptr;
    QAction *DisableImg = nullptr;
    QAction *mnuChangePW = nullptr;
    QAction *MenuItem20 = nullptr; // About The Room
    QAction *MenuItem31 = nullptr; // About
    QAction *F1 = nullptr;         // Online Help
    QAction *MenuItem33 = nullptr; // Facebook

signals:
    void languageChosen(const QString &code);
    void statusChosen(int state);
    void aboutRequested(bool roomPage, const QString &caption);

private:
    void buildFileMenu();
    void buildOptionsMenu();
    void buildHelpMenu();

    QActionGroup *m_languageGroup = nullptr;
};

} // namespace tarnelo::room
