#pragma once
// The ban dialog `TfrmBanUser` and the mute dialog `TfrmMuteUser`: created once, given
// a target at every opening, they send one order and close.

#include <QDialog>
#include <functional>

#include "moderationlines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tarnelo::admin {

using LineSender = std::function<bool(const QString &line)>;

// The texts come from the language tables (the windows register their rows); the
// controls carry the names the rows use.
class TfrmBanUser : public QDialog {
    Q_OBJECT
public:
    TfrmBanUser(LineSender send, QWidget *parent = nullptr);

    // The target and who sends; resets the dialog to its opening state.
    void setTarget(const ModerationTarget &target, const Sender &sender);
    bool machineChosen() const;
    // "Server ban" is offered to the ranks that may ban from the whole server (8 and
    // 9); ticked, "Ban" also hands the target to `serverBan` (which checks the
    // privilege and sends the server-wide ban). Set before showing; unticked each time.
    void setServerBanOffered(bool offered);
    std::function<void(const ModerationTarget &)> serverBan;

    QLabel *lblTitle = nullptr;
    QLabel *Label1 = nullptr; // "User :"
    QLabel *lblUN = nullptr;  // the target's name, coloured by rank
    QLabel *imgAvatar = nullptr;
    QToolButton *btnMachine = nullptr; // image toggles of the ban type
    QToolButton *btnAddress = nullptr;
    QLabel *Label3 = nullptr; // "Machine ID"
    QLabel *Label4 = nullptr; // "IP Address"
    QLabel *Label5 = nullptr; // "Ban by :", over the two ban types
    QLabel *Label2 = nullptr; // "Duration :"
    QComboBox *cmbTime = nullptr;
    QCheckBox *chkSvrBan = nullptr; // "Server ban"
    QPushButton *btnBan = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void banClick();

    LineSender m_send;
    ModerationTarget m_target;
    Sender m_sender;
};

class TfrmMuteUser : public QDialog {
    Q_OBJECT
public:
    TfrmMuteUser(LineSender send, QWidget *parent = nullptr);

    // The boxes keep their state from one use to the next.
    void setTarget(const ModerationTarget &target, const Sender &sender);

    QLabel *lblTitle = nullptr;
    QLabel *Label1 = nullptr; // "User :"
    QLabel *lblUN = nullptr;
    QLabel *imgAvatar = nullptr;
    QCheckBox *chkText = nullptr;
    QCheckBox *chkVoice = nullptr;
    QCheckBox *chkPrivate = nullptr;
    QCheckBox *chkWebcam = nullptr;
    QLabel *Label5 = nullptr; // "Duration :"
    QComboBox *cmbTime = nullptr;
    QPushButton *btnBan = nullptr; // "Mute"
    QPushButton *btnCancel = nullptr;

private:
    void muteClick();

    LineSender m_send;
    ModerationTarget m_target;
    Sender m_sender;
};

// The target's name coloured by rank and its avatar picture.
void showTarget(QLabel *name, QLabel *avatar, const ModerationTarget &target);

} // namespace tarnelo::admin
